#pragma once

// The connection window: the saved connections of "connections.ini", their
// driver entries and parameters, and the connect into the designer.

#include "UValueListGrid.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TConDriver;
class TConDrivers;
class TRptConnection;
class TRptConnections;
class TSettings;

class TFrmConnections : public QDialog {
    Q_OBJECT
public:
    TFrmConnections(TRptConnections& connections, TConDrivers& drivers, TSettings* settings, QWidget* parent = nullptr);

    // Applies the saved connection at the index to the main connection and
    // connects; true when connected afterwards.
    std::function<bool(int index)> Connect;
    std::function<void()> SingleTableQuery;
    std::function<void()> ConfigureDrivers;
    TNamePrompt AskName = DefaultNamePrompt();

    void FillConnections();
    void FillDrivers();
    TRptConnection* SelectedConnection() const;
    TConDriver* SelectedDriver() const;
    void SelectConnection(const TRptConnection* connection);
    void SelectDriverByName(const QString& name);

    void btnSaveClick();
    void btnDeleteClick();
    void btnConnectClick() { connectSelected(false); }
    void mnuFastConnectClick() { connectSelected(true); }
    void btnDriverSettingsClick();
    void chkSavePwdClick();

    QComboBox* cboConnections;
    QToolButton* btnConnect;
    QPushButton* btnSave;
    QPushButton* btnDelete;
    QPushButton* btnCancel;
    QLineEdit* edtDatabase;
    QLineEdit* edtUsername;
    QLineEdit* edtPassword;
    QCheckBox* chkSavePwd;
    QLineEdit* edtSchema;
    TValueListGrid* vleParams;
    QComboBox* cboSelDriver;
    QPushButton* btnDriverSettings;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cboConnectionsSelect();
    void cboSelDriverSelect();
    void storeEdits(TRptConnection& into) const;
    void writeList();
    void connectSelected(bool thenQuery);

    TRptConnections& FConnections;
    TConDrivers& FDrivers;
    TSettings* FSettings;
};
