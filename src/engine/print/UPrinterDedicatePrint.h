#pragma once

// Page printer targets: labels laid out in the cells of sheets printed
// through the system's printers (CUPS destinations, or a PDF file), and the
// design preview target that only prepares the objects.

#include "UPageLayout.h"
#include "UPrintManQuorvel.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// What the print dialog shows and returns.
struct TPrintDialogState {
    int MinPage = 1;
    int MaxPage = 1;
    int FromPage = 1;
    int ToPage = 1;
    // Copies the user asked for.
    int Copies = 1;
    // True when the user chose a page range rather than all pages.
    bool PageRange = false;
};

// The designer's print dialog as the printer target sees it. Execute shows
// it modally on `printer` (choosing the destination, possibly a PDF file)
// and fills `state`; false when cancelled.
class TPrintDialogLink {
public:
    virtual ~TPrintDialogLink() = default;
    virtual bool Execute(QPrinter& printer, TPrintDialogState& state) = 0;
};

// The platform's print dialog.
class TQtPrintDialog : public TPrintDialogLink {
public:
    explicit TQtPrintDialog(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }
    bool Execute(QPrinter& printer, TPrintDialogState& state) override;

private:
    QWidget* parent_;
};

class TPrinterDedicatePrint : public TBaseDedicatePrint {
public:
    // `dialog` is not owned; without one the platform's dialog is used.
    explicit TPrinterDedicatePrint(TPrintDialogLink* dialog = nullptr);
    ~TPrinterDedicatePrint() override;

    QString ClassName() const override { return QStringLiteral("TPrinterDedicatePrint"); }
    int GetProgress() override { return progress_; }
    void Prepare() override;
    void PrintLabel(TLabelBody& body) override;
    void StartJob() override;
    void EndJob() override;
    int LabelDone() override;
    bool NewCopy() override;
    bool Setup() override;
    bool MustStop(bool abort) override;
    bool UsesCells() const override { return true; }
    void NextCell() override;

    // ---- what tests and the print command read
    QPrinter& Printer() { return *printer_; }
    const TPrintDialogState& DialogState() const { return dialog_; }
    int PageNumber() const { return page_; }
    bool AllPages() const { return allPages_; }
    int FirstPage() const { return firstPage_; }
    int LastPage() const { return lastPage_; }
    // Sheets started on the printer in this job.
    int SheetsStarted() const { return sheets_; }

protected:
    virtual void NewPage();
    void ResetPosition();
    void SetClip();
    void ClearClip();
    void SkipJumpLabels();
    // Labels the page count of the dialog is worked out from (jump labels
    // not included).
    virtual std::int64_t LabelsOfJob();
    int progressCount_ = 0;
    int progress_ = 0;
    std::int64_t labelsPrinted_ = 0;

private:
    void startSheetFor(int page);
    bool pagePrinted(int page) const { return allPages_ || (page >= firstPage_ && page <= lastPage_); }
    void releaseDevice(bool abandon);

    TPrintDialogLink* dialogLink_;
    std::unique_ptr<TQtPrintDialog> ownDialog_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    TPrintDialogState dialog_;
    TCellWalker walker_;
    TPrintOrigin margins_; // at the screen resolution
    QPoint start_;
    int printerRes_ = 0;
    int screenRes_ = 96;
    int labelWidthScreen_ = 0;
    int labelHeightScreen_ = 0;
    int pageCount_ = 1;
    int page_ = 1;
    int firstPage_ = 1;
    int lastPage_ = 1;
    bool allPages_ = true;
    // The page whose labels the open sheet holds; 0 while it is blank. A
    // sheet is started when a label is drawn for another page, so labels
    // beyond the page count of the dialog still get sheets of their own and
    // no blank sheet trails a full last page.
    int sheetPage_ = 0;
    int sheets_ = 0;
    QImage debugPage_;
    std::unique_ptr<QPainter> debugPainter_;
};

// The printer target for a label without data.
class TPrinterDedicatePrintNoDB : public TPrinterDedicatePrint {
public:
    using TPrinterDedicatePrint::TPrinterDedicatePrint;
    QString ClassName() const override { return QStringLiteral("TPrinterDedicatePrintNoDB"); }
    int LabelDone() override;

protected:
    std::int64_t LabelsOfJob() override;
};

// Runs the objects' print preparation for the current record and nothing
// else, so the design surface shows that record's data.
class TDesignPreviewDedicatePrint : public TBaseDedicatePrint {
public:
    QString ClassName() const override { return QStringLiteral("TDesignPreviewDedicatePrint"); }
    void Prepare() override {}
    void StartJob() override {}
    void EndJob() override {}
    int LabelDone() override { return 0; }
    bool NewCopy() override { return false; }
};

// Progress percentage of `done` out of `total`, truncated, within 0..100.
int ProgressPercent(std::int64_t done, std::int64_t total);
