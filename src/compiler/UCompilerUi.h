#pragma once

// The compiler's windows as the data module sees them: no designer
// windows, a small progress window during a print, a modal preview, and
// the print settings windows of the targets. Messages go through the
// platform's message boxes, as in the designer.

#include "UDesignerUi.h"
#include "UPreviewDedicatePrint.h"
#include "UThermalPrint.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class TFrmCompilerPrinting;

// The windows a compiler run may show. Every member has a desktop
// default; tests and runs without a display replace them.
struct TCompilerWindows {
    // Printers, raw transport and the settings dialogs of the thermal
    // targets.
    TThermalPrintServices Thermal = DefaultThermalPrintServices();
    // The page printer's dialog; null: the platform's print dialog.
    TPrintDialogLink* PrintDialog = nullptr;
    // The preview's page-range window; null: the real window.
    TPageRangeDialogLink* PageRange = nullptr;
    // Shows the previewed pages and returns when the user closed the
    // window; empty: the compiler's preview window.
    std::function<void(const std::vector<QImage>& pages)> ShowPreview;
};

class TCompilerUi : public THeadlessDesignerUi {
public:
    explicit TCompilerUi(TCompilerWindows windows = {});
    ~TCompilerUi() override;

    void ShowProgress(TPrintProgressModel& progress) override;
    void CloseProgress() override;
    TThermalPrintServices ThermalServices() override { return FWindows.Thermal; }
    TPrintDialogLink* PrintDialog() override { return FWindows.PrintDialog; }
    TPreviewPageSink& PreviewPages() override { return *FPages; }
    TPageRangeDialogLink* PageRangeDialog() override { return FWindows.PageRange; }
    // Modal: returns when the user closed the preview.
    void ShowPreview() override;
    void ClearPreviewPages() override { FPages = std::make_unique<TPreviewPageList>(); }

private:
    TCompilerWindows FWindows;
    std::unique_ptr<TPreviewPageList> FPages = std::make_unique<TPreviewPageList>();
    std::unique_ptr<TFrmCompilerPrinting> FProgress;
};
