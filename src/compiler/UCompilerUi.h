#pragma once

// The compiler's windows as the data module sees them: the designer's
// progress window during a print, the designer's preview window shown
// modally, and the print settings windows of the targets. Messages go
// through the platform's message boxes, as in the designer.

#include "UDesignerUi.h"
#include "UMainDataModule.h"
#include "UPreviewDedicatePrint.h"
#include "UThermalPrint.h"

#include <functional>
#include <memory>

class TActionCatalog;
class TFrmPrinting;
class TFrmPrintPreview;

namespace tessik {

// The windows a compiler run may show. Every member has a desktop
// default; runs without a display replace them.
struct TCompilerWindows {
    // Printers, raw transport and the settings dialogs of the thermal
    // targets.
    TThermalPrintServices Thermal = DefaultThermalPrintServices();
    // The page printer's dialog; null: the platform's print dialog.
    TPrintDialogLink* PrintDialog = nullptr;
    // The preview's page-range window; null: the real window.
    TPageRangeDialogLink* PageRange = nullptr;
    // Shows the preview window, which holds the run's pages, and returns
    // once it is closed; empty: modal on the screen.
    std::function<void(TFrmPrintPreview& window)> ShowPreview;
};

class TCompilerUi : public THeadlessDesignerUi {
public:
    explicit TCompilerUi(TCompilerWindows windows = {});
    ~TCompilerUi() override;

    // The preview window's print buttons run these commands; without them
    // it has none. Set before the first preview.
    void SetPrintActions(TActionCatalog* actions) { FActions = actions; }

    void ShowProgress(TPrintProgressModel& progress) override;
    void CloseProgress() override;
    TThermalPrintServices ThermalServices() override { return FWindows.Thermal; }
    TPrintDialogLink* PrintDialog() override { return FWindows.PrintDialog; }
    TPreviewPageSink& PreviewPages() override;
    TPageRangeDialogLink* PageRangeDialog() override { return FWindows.PageRange; }
    // Modal: returns when the user closed the preview.
    void ShowPreview() override;
    void ClearPreviewPages() override;

    // Null until the first preview creates it.
    TFrmPrintPreview* PreviewWindow() const { return FPreview.get(); }

private:
    TFrmPrintPreview& previewWindow();

    TCompilerWindows FWindows;
    TActionCatalog* FActions = nullptr;
    std::unique_ptr<TFrmPrintPreview> FPreview;
    // May be a child of the preview window: goes first.
    std::unique_ptr<TFrmPrinting> FProgress;
};

// The compiler's data module with the windows it shows, made together so
// that the preview window's print buttons are the module's commands.
class TCompilerModule {
public:
    explicit TCompilerModule(TCompilerWindows windows = {});

    TCompilerUi& Ui() { return FUi; }
    TMainDataModule& DataModule() { return FDataModule; }

private:
    TCompilerUi FUi;
    TMainDataModule FDataModule;
};

} // namespace tessik
