#pragma once

// The page-range window of the print preview: all pages, or a range from
// one page to another.

#include <QDialog>

class QRadioButton;
class QSpinBox;

// What the window shows and returns, without the widgets.
class TPageRangeModel {
public:
    void SetLimits(int minimum, int maximum);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

    bool AllPages = true;
    int FromPage = 1;
    int ToPage = 1;

    // Entering either page box chooses a range.
    void EnterPageBox() { AllPages = false; }
    // Confirming: a range that ends before it starts becomes the one page
    // where it ends.
    void Accept();

private:
    int minimum_ = 1;
    int maximum_ = 1;
};

// How the preview target asks for the range; the preview window supplies
// the real window, tests a stand-in.
class TPageRangeDialogLink {
public:
    virtual ~TPageRangeDialogLink() = default;
    // Shows the choice modally; false when cancelled.
    virtual bool Execute(TPageRangeModel& model) = 0;
};

class TFrmPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPrintPreviewDialog(QWidget* parent = nullptr);

    // Model into the widgets, and back (Accept rule included).
    void Load(const TPageRangeModel& model);
    void Store(TPageRangeModel& model) const;

    QRadioButton* optAllPages = nullptr;
    QRadioButton* optInterval = nullptr;
    QSpinBox* sedtFromPage = nullptr;
    QSpinBox* sedtToPage = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The real window as the preview target's range link.
class TPageRangeDialog : public TPageRangeDialogLink {
public:
    explicit TPageRangeDialog(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }
    bool Execute(TPageRangeModel& model) override;

private:
    QWidget* parent_;
};
