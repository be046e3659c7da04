#pragma once

// The driver window: the saved driver definitions, edited and written to
// "drivers.ini". The library fields are kept as the file holds them; no
// library named there is ever loaded.

#include "UValueListGrid.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TConDriver;
class TConDrivers;

class TFrmConDrivers : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConDrivers(TConDrivers& drivers, QWidget* parent = nullptr);

    void FillDrivers();
    TConDriver* SelectedDriver() const;
    void SelectDriver(const TConDriver* driver);
    void btnSaveClick();
    void btnDeleteClick();

    TNamePrompt AskName = DefaultNamePrompt();

    QComboBox* cboDrivers;
    QPushButton* btnSave;
    QPushButton* btnDelete;
    QPushButton* btnOK;
    QLineEdit* edtDriverFunc;
    QLineEdit* edtLibraryName;
    QLineEdit* edtVendorLib;
    TValueListGrid* vleDriverParams;

private:
    void cboDriversSelect();
    void writeList();

    TConDrivers& FDrivers;
};
