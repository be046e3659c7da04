#include "UCompilerDataModule.h"

#include "MessageBox.h"
#include "UEPLDedicatePrint.h"
#include "UFileStreamer.h"
#include "UFrmCompilerPreview.h"
#include "UFrmCompilerPrinting.h"
#include "ULabel.h"
#include "ULabelFile.h"
#include "UPPLADedicatePrint.h"
#include "UPreviewDedicatePrint.h"
#include "UPrintManQuorvel.h"
#include "UPrinterDedicatePrint.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "UUIHandler.h"
#include "UZPL2DedicatePrint.h"

#include <QCoreApplication>

namespace {

constexpr char kMsgNoConnection[] = "Nenhuma conexão configurada.";
constexpr char kMsgConnectFailed[] = "Não foi possível se conectar ao banco de dados, o seguinte erro foi retornado:";
constexpr char kMsgPrintFailed[] = "Falha na impressão!";

} // namespace

bool TCompilerPageRange::Execute(TPageRangeModel& model)
{
    if (model.Maximum() > kPreviewRangeAskAbove)
        return FInner.Execute(model);
    model.AllPages = true;
    model.FromPage = model.Minimum();
    model.ToPage = model.Maximum();
    return true;
}

TCompilerDataModule::TCompilerDataModule(TCompilerWindows windows)
    : FWindows(std::move(windows))
{
    FDataSet.Connection = &FConnection;
    TSqlDataSet* dataSet = &FDataSet;
    TGLabel::SetResultSetManagerHooks([dataSet] { return GetResultSetManager(dataSet); },
                                      [](TResultSetManager*) { FreeResultSetManager(); });
    SetDesignerCallbacks(this);
}

TCompilerDataModule::~TCompilerDataModule()
{
    GetPrintManager().Finish();
    FreeGLabel();
    FDocument = nullptr;
    TGLabel::SetResultSetManagerHooks({}, {});
    SetDesignerCallbacks(nullptr);
    GetScripting().ClearConstants();
}

void TCompilerDataModule::OpenLabelFile(const QString& path)
{
    // Every label starts from a fresh document, query and connection, so
    // nothing of the label opened before (in a listing) carries over.
    FDocument = nullptr;
    FreeGLabel();
    ResetConnection();
    FConnection.Params.clear();
    GetScripting().ClearConstants();
    TGLabel* doc = GetGLabel();
    auto surface = std::make_unique<TUIHandler>(*doc);
    TUIHandler* ui = surface.get();
    ui->PaintingLocked = true;
    ui->SetDesignPrintRes(false);
    doc->SetDesignSurface(std::move(surface));

    TLabelFileParts parts;
    parts.Surface = ui;
    parts.Database = doc->Manager();
    parts.Scripting = &GetScripting();
    LoadLabelFile(GetFileStreamer(), path, *doc, parts);
    ui->PaintingLocked = false;
    FDocument = doc;
    FRunStoredQuery = true;
}

TConstList& TCompilerDataModule::Constants()
{
    return GetScripting().Constants();
}

TEtiquetaInformations& TCompilerDataModule::Information()
{
    return GetGLabel()->Information();
}

void TCompilerDataModule::ResetConnection()
{
    FConnection.Close();
    FConnection.DriverName.clear();
    FDataSet.SchemaName.clear();
}

QString TCompilerDataModule::TryConnect()
{
    QString failure;
    try {
        if (FConnection.DriverName.isEmpty())
            throw EDatabaseError(QString::fromUtf8(kMsgNoConnection));
        QCoreApplication::processEvents();
        FConnection.Open();
    } catch (const std::exception& e) {
        failure = ExceptionMessage(e);
    }
    if (!failure.isEmpty()) {
        plat::messageBoxHandler().show(QString::fromUtf8(kMsgConnectFailed) + QStringLiteral("\r\n") + failure,
                                       QStringLiteral("Conexão"), plat::MB_ICONERROR);
        ResetConnection();
        return failure;
    }
    SetModified(true);
    if (FRunStoredQuery && FConnection.Connected()) {
        ActionExecSQL();
        FRunStoredQuery = false;
    }
    return {};
}

void TCompilerDataModule::ActionExecSQL()
{
    TResultSetManager* rs = FDocument ? FDocument->Manager() : nullptr;
    if (!rs || rs->SQLText.trimmed().isEmpty())
        return;
    try {
        rs->Open();
    } catch (const std::exception& e) {
        if (!FRunStoredQuery)
            plat::messageBoxHandler().show(QStringLiteral("Erro na consulta SQL.\r\n") + ExceptionMessage(e), QString(),
                                           plat::MB_ICONERROR);
    }
}

void TCompilerDataModule::Print(TCompilerMode mode)
{
    if (!FDocument)
        throw EPrintError(QStringLiteral("Nenhuma etiqueta aberta."));
    TPrintManager& pm = GetPrintManager();
    pm.Finish();
    FPrinting = true;
    try {
        runPrint(mode);
    } catch (const std::exception& e) {
        pm.Finish();
        FPrinting = false;
        plat::messageBoxHandler().show(QString::fromUtf8(kMsgPrintFailed) + QStringLiteral("\r\n") + ExceptionMessage(e),
                                       QStringLiteral("Impressão"), plat::MB_ICONERROR);
        throw;
    }
    pm.Finish();
    FPrinting = false;
}

void TCompilerDataModule::runPrint(TCompilerMode mode)
{
    TPrintManager& pm = GetPrintManager();
    // No settings file: no diagnostic log, no debug images.
    pm.SetSettingsReader([](const QString&, bool) { return false; });
    TFrmCompilerPrinting progress;
    pm.OnProgress = [&progress](TPrintManager&, bool& abort, int percent) { progress.PrintProgress(abort, percent); };
    // The window only lives for this job: the manager must not call it
    // afterwards.
    const TScopeExit forget([&pm] { pm.OnProgress = nullptr; });
    progress.show();
    const bool connected = FConnection.Connected();
    TGLabel& label = *FDocument;
    const auto run = [&](std::unique_ptr<TBaseDedicatePrint> target) {
        return connected ? pm.Print(label, std::move(target)) : pm.PrintStatic(label, std::move(target));
    };

    switch (mode) {
    case TCompilerMode::Preview: {
        TPreviewPageList pages;
        // The target draws into `pages`: free it before they go.
        const TScopeExit finish([&pm] { pm.Finish(); });
        std::unique_ptr<TPageRangeDialog> ownRange;
        TPageRangeDialogLink* inner = FWindows.PageRange;
        if (!inner) {
            ownRange = std::make_unique<TPageRangeDialog>();
            inner = ownRange.get();
        }
        TCompilerPageRange range(*inner);
        std::unique_ptr<TBaseDedicatePrint> target;
        if (connected)
            target = std::make_unique<TPreviewDedicatePrint>(pages, &range);
        else
            target = std::make_unique<TPreviewDedicatePrintNoDB>(pages, &range);
        if (run(std::move(target))) {
            pm.Finish();
            FPrinting = false;
            progress.close();
            if (FWindows.ShowPreview)
                FWindows.ShowPreview(pages.Pages());
            else
                ShowCompilerPreview(pages.Pages());
        }
        break;
    }
    case TCompilerMode::Zpl2:
        run(std::make_unique<TZPL2DedicatePrint>(FWindows.Thermal));
        break;
    case TCompilerMode::Ppla:
        run(std::make_unique<TPPLADedicatePrint>(FWindows.Thermal));
        break;
    case TCompilerMode::Epl2:
        run(std::make_unique<TEPLDedicatePrint>(FWindows.Thermal));
        break;
    default:
        if (connected)
            run(std::make_unique<TPrinterDedicatePrint>(FWindows.PrintDialog));
        else
            run(std::make_unique<TPrinterDedicatePrintNoDB>(FWindows.PrintDialog));
        break;
    }
}
