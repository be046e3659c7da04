#pragma once

// "Importar CSV": the table name, text delimiter, separator or fixed
// widths (with a visual width wizard over a sample of the file), field
// names and trimming, with a preview that follows every change after a
// short pause.

#include "UCsvToFdbConverter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStandardItemModel;
class QTableWidget;
class QTimer;

namespace dobrun {

class TfrmProgress;
class TSampleLine;

class TFrmCSVSettings : public QDialog {
    Q_OBJECT
public:
    TFrmCSVSettings(TfrmProgress& progress, QWidget* parent = nullptr);

    QLabel* lblFilePath;
    QLineEdit* ledtTableName;
    QComboBox* cboDelimiter;
    QComboBox* cboEncoding; // the file's character encoding
    QCheckBox* chbTrimFields;
    QRadioButton* optNonFixedWidth;
    QRadioButton* optSepTab;
    QRadioButton* optSepSpace;
    QRadioButton* optSepOther;
    QComboBox* cboSeparator;
    QRadioButton* optFixedWidth;
    QLineEdit* edtWidths;
    QScrollArea* scrollSample;
    QHeaderView* hcWidths;
    TSampleLine* lblSampleLine;
    QPushButton* btnNewSection;
    QRadioButton* rdbFirstLineNames;
    QRadioButton* rdbManualNames;
    QLineEdit* edtNomesCampos;
    QGroupBox* gpxPreview;
    QTableWidget* gridPreview;
    QSpinBox* spnLimitRecords;
    QPushButton* btnSwitchPreview;
    QTimer* timerPreview;

    int CharWidth = 8;
    // The wizard opens maximised; the screenshot driver keeps a fixed size.
    bool MaximizeOnShow = true;
    bool PreviewReady = false;
    bool PreviewDirty = false;

    // Shows the wizard for the converter; on OK its settings go back into
    // the converter. Returns the dialog's result.
    int ShowSettings(TCSVToFDBConverter& converter);

    void SetFilePath(const QString& path);
    void SetTableName(const QString& name);
    void SetQuoteChar(std::optional<QChar> c);
    void SetSeparator(QChar c);
    void SetEncoding(TCsvEncoding e);
    void SetFirstLineNames(bool v);
    void SetTrimFields(bool v);
    void SetFixedWidth(bool v);
    void SetColumnWidths(const TCSVFileColumnsWidth& widths);
    void SetSampleLine(const QString& sample);
    void SetConverter(TCSVToFDBConverter* c);
    void ResetSettings();

    QString GetTableName();
    std::optional<QChar> GetQuoteChar() const;
    QChar GetSeparator() const;
    TCsvEncoding GetEncoding() const;
    bool GetFixedWidth() const;
    bool GetFirstLineNames() const;
    bool GetTrimFields() const;
    TCSVFileColumnsWidth GetColumnWidths();
    TCSVFieldNames GetManualFieldNames() const;

    void SchedulePreview();
    void RefreshPreview();
    bool ValidateSettings();
    void LoadSettings();
    void NewSection(int chars);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void sectionResized(int logical, int oldSize, int newSize);
    void rewriteWidthsText();
    int sampleChars() const;
    QString sectionText(int start, int count) const;
    void switchPreview();

    TfrmProgress& progress_;
    TCSVToFDBConverter* converter_ = nullptr;
    QStandardItemModel* sections_;
    QWidget* options_;
    QString filePath_;
    bool snapping_ = false;
};

} // namespace dobrun
