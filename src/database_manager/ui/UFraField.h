#pragma once

// One column row of the table designer.

#include "UTableDesign.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace dobrun {

class TFraField : public QFrame {
    Q_OBJECT
public:
    explicit TFraField(QWidget* parent = nullptr);

    QLineEdit* ledtFieldName;
    QLabel* lblFieldType;
    QComboBox* cboFieldType;
    QLabel* lblMaxChar;
    QSpinBox* sedtMaxChar;
    QToolButton* sbtnDelMe;
    QCheckBox* chkMarkDel;

    void SetFieldName(const QString& name);
    void SelectFieldType(const QString& typeText);
    void SetSizeVisible(bool visible);
    void SetMaxChars(const QString& text);
    void SetFieldState(std::uint8_t state);
    // Shows a column whose type the designer does not offer.
    void SetReadOnlyType(const QString& sqlType);
    void LoadRow(const TFieldRow& row);

    // The row as the user left it.
    TFieldRow Row() const;
    std::uint8_t State() const { return row_.state; }

signals:
    // The row asks to be taken out of the dialog.
    void removeRequested(TFraField* self);

private:
    void DefValuesChange();
    void cboFieldTypeSelect(int index);

    TFieldRow row_;
    bool loading_ = false;
};

} // namespace dobrun
