// The print commands of the data module: one pattern for the page
// printer, the preview and the three printer languages, and the picture
// check.

#include "UMainDataModule.h"

#include "UEPLDedicatePrint.h"
#include "UFuncs.h"
#include "UFrmPrintPreviewDialog.h"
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

namespace {

// The compiler's page range: small previews show every page at once, only
// larger ones ask (`ask`, or the preview's own window when null).
class TSmallPreviewRange : public TPageRangeDialogLink {
public:
    explicit TSmallPreviewRange(TPageRangeDialogLink* ask) : FAsk(ask) {}
    bool Execute(TPageRangeModel& model) override
    {
        if (model.Maximum() > kPreviewRangeAskAbove) {
            if (FAsk)
                return FAsk->Execute(model);
            TPageRangeDialog window;
            return window.Execute(model);
        }
        model.AllPages = true;
        model.FromPage = model.Minimum();
        model.ToPage = model.Maximum();
        return true;
    }

private:
    TPageRangeDialogLink* FAsk;
};

} // namespace

std::optional<QString> TMainDataModule::runPrint(std::unique_ptr<TBaseDedicatePrint> target, bool countPrint,
                                                const std::function<void(TBaseDedicatePrint& target)>& onRan,
                                                TPrintOutcome& outcome)
{
    FPrintManager->Finish();
    // Whatever the designer's settings file says, a compiler run writes
    // no log and nothing into the user's folder.
    TPrintManager::TSettingsReader designerReader;
    if (compilerBuild()) {
        designerReader = FPrintManager->SettingsReader();
        FPrintManager->SetSettingsReader([](const QString&, bool) { return false; });
    }
    setBits(anPrinting, true);
    TPrintProgressModel progress([this] { FUi->ProcessEvents(); });
    FPrintManager->OnProgress = [&progress](TPrintManager&, bool& abort, int percent) {
        progress.Progress(abort, percent);
    };
    FUi->ShowProgress(progress);
    TBaseDedicatePrint* raw = target.get();

    QString failure;
    bool failed = false;
    int ran = 0;
    try {
        if (countPrint && FSettings) {
            // Saving writes the whole section: count on top of what is stored.
            FSettings->LoadReport();
            FSettings->IncReportCounter(FLabel->Page().GetLabelWidth(), FLabel->Page().GetLabelHeight());
            FSettings->SaveReport();
        }
        ran = FConnection.Connected() ? FPrintManager->Print(*FLabel, std::move(target))
                                                : FPrintManager->PrintStatic(*FLabel, std::move(target));
        if (ran && onRan)
            onRan(*raw);
    } catch (const std::exception& e) {
        failed = true;
        failure = UserMessage(e);
    } catch (...) {
        failed = true;
    }
    FUi->CloseProgress();
    FPrintManager->OnProgress = nullptr;
    FPrintManager->Finish();
    if (compilerBuild())
        FPrintManager->SetSettingsReader(std::move(designerReader));
    setBits(anPrinting, false);
    repaint();
    if (failed)
        outcome = TPrintOutcome::Failed;
    else if (!ran)
        outcome = TPrintOutcome::Cancelled;
    else if (progress.AbortRequested())
        outcome = TPrintOutcome::Aborted;
    else
        outcome = TPrintOutcome::Printed;
    if (failed)
        return failure;
    return std::nullopt;
}

void TMainDataModule::reportPrintFailure(const QString& failure)
{
    FUi->Message(QStringLiteral("Falha na impressão!\r\n") + failure, QString::fromUtf8(kPrintingCaption),
                 TMessageIcon::Error);
}

std::optional<QString> TMainDataModule::PrintLabel(TPrintKind kind)
{
    // One print at a time: the progress window pumps events while it runs.
    if (!FLabel || Printing())
        return std::nullopt;
    const bool data = FConnection.Connected();
    const bool preview = kind == TPrintKind::Preview;
    std::optional<TSmallPreviewRange> smallPreviews;
    TPageRangeDialogLink* range = FUi->PageRangeDialog();
    if (preview && compilerBuild())
        range = &smallPreviews.emplace(range);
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
            target = std::make_unique<TPreviewDedicatePrint>(FUi->PreviewPages(), range);
        else
            target = std::make_unique<TPreviewDedicatePrintNoDB>(FUi->PreviewPages(), range);
        break;
    case TPrintKind::EPL2: target = std::make_unique<TEPLDedicatePrint>(FUi->ThermalServices()); break;
    case TPrintKind::ZPL2: target = std::make_unique<TZPL2DedicatePrint>(FUi->ThermalServices()); break;
    case TPrintKind::PPLA: target = std::make_unique<TPPLADedicatePrint>(FUi->ThermalServices()); break;
    }
    // The compiler's preview is modal and waits for the user: it comes
    // once the progress window is gone and the print has ended.
    bool previewAfterRun = false;
    TPrintOutcome outcome = TPrintOutcome::Printed;
    std::optional<QString> failure = runPrint(
        std::move(target), kind == TPrintKind::Printer,
        [this, preview, &previewAfterRun](TBaseDedicatePrint&) {
            if (!preview)
                return;
            if (compilerBuild())
                previewAfterRun = true;
            else
                FUi->ShowPreview();
        },
        outcome);
    if (previewAfterRun) {
        try {
            FUi->ShowPreview();
        } catch (const std::exception& e) {
            failure = UserMessage(e);
            outcome = TPrintOutcome::Failed;
        }
    }
    // Set after the preview: a print run from its buttons has ended by now.
    FLastPrintOutcome = outcome;
    if (!failure)
        return std::nullopt;
    // A failed preview leaves no half-built pages behind.
    if (preview)
        FUi->ClearPreviewPages();
    reportPrintFailure(*failure);
    return failure;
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
    TPrintOutcome outcome = TPrintOutcome::Printed;
    const std::optional<QString> failure = runPrint(
        std::move(target), false,
        [this](TBaseDedicatePrint& t) {
            QStringList lines = static_cast<TPictureCheckPrint&>(t).Messages();
            if (lines.isEmpty())
                lines << QStringLiteral("< Nenhum problema! >");
            FUi->ShowPictureCheckResult(lines);
        },
        outcome);
    if (failure)
        reportPrintFailure(*failure);
}
