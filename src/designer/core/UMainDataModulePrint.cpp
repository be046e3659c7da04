// The print commands of the data module: one pattern for the page
// printer, the preview and the three printer languages, and the picture
// check.

#include "UMainDataModule.h"

#include "UEPLDedicatePrint.h"
#include "ULabel.h"
#include "UPPLADedicatePrint.h"
#include "UPictureCheckPrint.h"
#include "UPreviewDedicatePrint.h"
#include "UPrintProgress.h"
#include "UPrinterDedicatePrint.h"
#include "UPrintManQuorvel.h"
#include "USettings.h"
#include "UUIHandler.h"
#include "UZPL2DedicatePrint.h"

std::optional<QString> TMainDataModule::runPrint(std::unique_ptr<TBaseDedicatePrint> target, bool countPrint,
                                                const std::function<void(TBaseDedicatePrint& target)>& onRan)
{
    FPrintManager->Finish();
    setBits(anPrinting, true);
    TPrintProgressModel progress([this] { FUi->ProcessEvents(); });
    FPrintManager->OnProgress = [&progress](TPrintManager&, bool& abort, int percent) {
        progress.Progress(abort, percent);
    };
    FUi->ShowProgress(progress);
    TBaseDedicatePrint* raw = target.get();

    QString failure;
    bool failed = false;
    try {
        if (countPrint && FSettings) {
            // Saving writes the whole section: count on top of what is stored.
            FSettings->LoadReport();
            FSettings->IncReportCounter(FLabel->Page().GetLabelWidth(), FLabel->Page().GetLabelHeight());
            FSettings->SaveReport();
        }
        const int ran = FConnection.Connected() ? FPrintManager->Print(*FLabel, std::move(target))
                                                : FPrintManager->PrintStatic(*FLabel, std::move(target));
        if (ran && onRan)
            onRan(*raw);
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
    }
    FUi->CloseProgress();
    FPrintManager->OnProgress = nullptr;
    FPrintManager->Finish();
    setBits(anPrinting, false);
    repaint();
    if (failed)
        return failure;
    return std::nullopt;
}

void TMainDataModule::reportPrintFailure(const QString& failure)
{
    FUi->Message(QStringLiteral("Falha na impressão!\r\n") + failure, QString::fromUtf8(kPrintingCaption),
                 TMessageIcon::Error);
}

void TMainDataModule::PrintLabel(TPrintKind kind)
{
    // One print at a time: the progress window pumps events while it runs.
    if (!FLabel || Printing())
        return;
    const bool data = FConnection.Connected();
    std::unique_ptr<TBaseDedicatePrint> target;
    switch (kind) {
    case TPrintKind::Printer:
        if (data)
            target = std::make_unique<TPrinterDedicatePrint>(FUi->PrintDialog());
        else
            target = std::make_unique<TPrinterDedicatePrintNoDB>(FUi->PrintDialog());
        break;
    case TPrintKind::Preview:
        if (data)
            target = std::make_unique<TPreviewDedicatePrint>(FUi->PreviewPages(), FUi->PageRangeDialog());
        else
            target = std::make_unique<TPreviewDedicatePrintNoDB>(FUi->PreviewPages(), FUi->PageRangeDialog());
        break;
    case TPrintKind::EPL2: target = std::make_unique<TEPLDedicatePrint>(FUi->ThermalServices()); break;
    case TPrintKind::ZPL2: target = std::make_unique<TZPL2DedicatePrint>(FUi->ThermalServices()); break;
    case TPrintKind::PPLA: target = std::make_unique<TPPLADedicatePrint>(FUi->ThermalServices()); break;
    }
    const bool preview = kind == TPrintKind::Preview;
    const std::optional<QString> failure =
        runPrint(std::move(target), kind == TPrintKind::Printer, [this, preview](TBaseDedicatePrint&) {
            if (preview)
                FUi->ShowPreview();
        });
    if (!failure)
        return;
    // A failed preview leaves no half-built pages behind.
    if (preview)
        FUi->ClearPreviewPages();
    reportPrintFailure(*failure);
}

void TMainDataModule::CheckPictures()
{
    if (!FLabel || Printing())
        return;
    bool advanced = false;
    if (!FUi->ChoosePictureCheck(advanced))
        return;
    auto target = std::make_unique<TPictureCheckPrint>();
    target->CheckLoading = advanced;
    const std::optional<QString> failure = runPrint(std::move(target), false, [this](TBaseDedicatePrint& t) {
        QStringList lines = static_cast<TPictureCheckPrint&>(t).Messages();
        if (lines.isEmpty())
            lines << QStringLiteral("< Nenhum problema! >");
        FUi->ShowPictureCheckResult(lines);
    });
    if (failure)
        reportPrintFailure(*failure);
}
