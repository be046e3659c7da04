#pragma once

// The compiler's data module: the label document, the main SQL connection
// and the print commands, without settings and without designer windows.
// Logging, debug images and print results on the design surface are off;
// prints are not counted.

#include "App.UI.FrmMain.h"
#include "UDesignerCallbacks.h"
#include "UFrmPrintPreviewDialog.h"
#include "USqlConnection.h"
#include "UThermalPrint.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class TGLabel;
class TPrintDialogLink;
class QWidget;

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

// Previews of more pages than this ask for a page range first; smaller
// ones show every page at once.
inline constexpr int kPreviewRangeAskAbove = 14;

// The page-range choice of the compiler's preview: `inner` is asked only
// above kPreviewRangeAskAbove pages; otherwise all pages are taken.
class TCompilerPageRange : public TPageRangeDialogLink {
public:
    explicit TCompilerPageRange(TPageRangeDialogLink& inner)
        : FInner(inner)
    {
    }
    bool Execute(TPageRangeModel& model) override;

private:
    TPageRangeDialogLink& FInner;
};

class TCompilerDataModule : public ICompilerDataModule, public TDesignerCallbacks {
public:
    explicit TCompilerDataModule(TCompilerWindows windows = {});
    ~TCompilerDataModule() override;
    TCompilerDataModule(const TCompilerDataModule&) = delete;
    TCompilerDataModule& operator=(const TCompilerDataModule&) = delete;

    void OpenLabelFile(const QString& path) override;
    TConstList& Constants() override;
    TEtiquetaInformations& Information() override;
    TSqlConnection& Connection() override { return FConnection; }
    TSqlDataSet& DataSet() override { return FDataSet; }
    QString TryConnect() override;
    void Print(TCompilerMode mode) override;

    // Closes the main connection, clears its driver name and the schema.
    void ResetConnection();
    // Runs the label's stored query; failures stay quiet while the stored
    // query is run automatically.
    void ActionExecSQL();

    TGLabel* Document() const { return FDocument; }
    bool Printing() const { return FPrinting; }

private:
    void runPrint(TCompilerMode mode);

    TCompilerWindows FWindows;
    TSqlConnection FConnection;
    TSqlDataSet FDataSet;
    TGLabel* FDocument = nullptr;
    bool FRunStoredQuery = false;
    bool FPrinting = false;
};
