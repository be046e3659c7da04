#pragma once

// "Localizar Banco de Dados": where the database is, who connects and
// whether the embedded engine is used; can test the connection and create
// a new database from the template.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace dobrun {

class TMainDataModule;

class TfrmConexao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConexao(TMainDataModule& dm, QWidget* parent = nullptr);

    QLineEdit* edtBanco;
    QPushButton* btnAbrirBancoDestino;
    QPushButton* btnLocalDB;
    QLineEdit* edtUser;
    QLineEdit* edtSenha;
    QPushButton* btnTestarCon;
    QPushButton* btnNovoBanco;
    QCheckBox* chbEmbeddedDriver;
    QPushButton* btnOK;
    QPushButton* btnCancelar;

    void FormCreate();
    void edtBancoChange();
    void btnAbrirBancoDestinoClick();
    void btnLocalDBClick();
    void btnTestarConClick();
    void btnNovoBancoClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMainDataModule& dm_;
    QString unopenedPassword_; // see TConnectionSettings
    bool unopenedTold_ = false;
};

} // namespace dobrun
