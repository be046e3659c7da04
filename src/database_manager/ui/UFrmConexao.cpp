#include "UFrmConexao.h"

#include "DobrunUtils.h"
#include "UMainDataModule.h"

#include "MessageBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace dobrun {

TfrmConexao::TfrmConexao(TMainDataModule& dm, QWidget* parent)
    : QDialog(parent)
    , dm_(dm)
{
    setWindowTitle(QStringLiteral("Localizar Banco de Dados"));
    auto* intro = new QLabel(QStringLiteral("Click em Procurar para localizar o banco de dados Interbase (Firebird). "
                                            "Opcionalmente você pode criar um novo banco de dados."));
    intro->setWordWrap(true);

    edtBanco = new QLineEdit;
    edtBanco->setMinimumWidth(320);
    btnAbrirBancoDestino = new QPushButton(QStringLiteral("&Procurar..."));
    btnLocalDB = new QPushButton(QStringLiteral("BD Local"));
    edtUser = new QLineEdit;
    edtSenha = new QLineEdit;
    edtSenha->setEchoMode(QLineEdit::Password);
    btnTestarCon = new QPushButton(QStringLiteral("&Testar conexão"));
    btnTestarCon->setEnabled(false);
    btnNovoBanco = new QPushButton(QStringLiteral("&Criar um novo banco"));
    btnNovoBanco->setToolTip(QStringLiteral("Criar um novo banco de dados com estas configurações"));
    btnNovoBanco->setEnabled(false);
    chbEmbeddedDriver = new QCheckBox(QStringLiteral("Usar Driver Embutido"));
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"));

    auto* grid = new QGridLayout;
    auto* lblBanco = new QLabel(QStringLiteral("Local do banco de dados:"));
    lblBanco->setBuddy(edtBanco);
    grid->addWidget(lblBanco, 0, 0, 1, 3);
    grid->addWidget(edtBanco, 1, 0);
    grid->addWidget(btnAbrirBancoDestino, 1, 1);
    grid->addWidget(btnLocalDB, 1, 2);
    auto* lblUser = new QLabel(QStringLiteral("Usuário:"));
    lblUser->setBuddy(edtUser);
    auto* lblSenha = new QLabel(QStringLiteral("Senha:"));
    lblSenha->setBuddy(edtSenha);
    auto* creds = new QGridLayout;
    creds->addWidget(lblUser, 0, 0);
    creds->addWidget(lblSenha, 0, 1);
    creds->addWidget(edtUser, 1, 0);
    creds->addWidget(edtSenha, 1, 1);
    grid->addLayout(creds, 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);

    auto* tools = new QHBoxLayout;
    tools->addWidget(chbEmbeddedDriver);
    tools->addStretch();
    tools->addWidget(btnTestarCon);
    tools->addWidget(btnNovoBanco);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancelar);

    auto* root = new QVBoxLayout(this);
    root->addWidget(intro);
    root->addSpacing(6);
    root->addLayout(grid);
    root->addLayout(tools);
    root->addSpacing(6);
    root->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(edtBanco, &QLineEdit::textChanged, this, &TfrmConexao::edtBancoChange);
    connect(edtUser, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtUser->cursorPosition();
        edtUser->setText(t.toUpper());
        edtUser->setCursorPosition(pos);
    });
    connect(btnAbrirBancoDestino, &QPushButton::clicked, this, &TfrmConexao::btnAbrirBancoDestinoClick);
    connect(btnLocalDB, &QPushButton::clicked, this, &TfrmConexao::btnLocalDBClick);
    connect(btnTestarCon, &QPushButton::clicked, this, &TfrmConexao::btnTestarConClick);
    connect(btnNovoBanco, &QPushButton::clicked, this, &TfrmConexao::btnNovoBancoClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmConexao::btnOKClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TfrmConexao::FormCreate()
{
    const TConnectionSettings s = dm_.ReadSettings();
    edtBanco->setText(s.database);
    edtUser->setText(s.user);
    edtSenha->setText(s.password);
    unopenedPassword_ = s.unopenedPassword;
    chbEmbeddedDriver->setChecked(s.embedded);
    edtBancoChange();
}

void TfrmConexao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (unopenedPassword_.isEmpty() || unopenedTold_)
        return;
    unopenedTold_ = true;
    // After the window is up, so the box stands over it.
    QTimer::singleShot(0, this, [] {
        plat::messageBoxHandler().show(
            QStringLiteral("Não foi possível ler a senha protegida de \"dobrun.ini\": a chave de proteção está "
                           "ausente ou danificada. A senha gravada será mantida; informe-a novamente para "
                           "substituí-la."),
            QString(), plat::MB_OK | plat::MB_ICONWARNING);
    });
}

void TfrmConexao::edtBancoChange()
{
    btnTestarCon->setEnabled(!edtBanco->text().trimmed().isEmpty());
    btnNovoBanco->setEnabled(btnTestarCon->isEnabled());
}

void TfrmConexao::btnAbrirBancoDestinoClick()
{
    const QString all = QStringLiteral("Todos os arquivos suportados (*.fdb *.gdb *.FDB *.GDB)");
    QFileDialog dlg(this, windowTitle());
    dlg.setNameFilters({QStringLiteral("Arquivos Firebird (*.fdb *.FDB)"),
                        QStringLiteral("Arquivos interbase (*.gdb *.GDB)"), all});
    dlg.selectNameFilter(all);
    dlg.setDefaultSuffix(QStringLiteral("gdb"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        edtBanco->setText(QFileInfo(dlg.selectedFiles().first()).absoluteFilePath());
}

void TfrmConexao::btnLocalDBClick()
{
    edtBanco->setText(dm_.DefaultDatabase());
}

void TfrmConexao::btnTestarConClick()
{
    dm_.SetConnectionParams(edtBanco->text(), edtUser->text(), chbEmbeddedDriver->isChecked(), edtSenha->text());
    try {
        dm_.Open();
        ShowInfo(QStringLiteral("Conexão estabelicida com sucesso!"));
        dm_.Close();
    } catch (const EDbError& e) {
        ShowError(ErrorBoxText(e.message()));
    }
}

void TfrmConexao::btnNovoBancoClick()
{
    dm_.CreateDatabaseFile(edtBanco->text());
}

void TfrmConexao::btnOKClick()
{
    try {
        dm_.WriteSettings({edtBanco->text(), edtUser->text(), edtSenha->text(), chbEmbeddedDriver->isChecked(),
                           unopenedPassword_});
        if (!edtSenha->text().isEmpty())
            unopenedPassword_.clear(); // replaced by the one typed
    } catch (const std::exception& e) {
        ShowError(ErrorBoxText(QString::fromUtf8(e.what())));
    }
    if (edtBanco->text().trimmed().isEmpty()) {
        ShowError(QStringLiteral("O banco de dados não foi especificado."));
        return;
    }
    dm_.SetConnectionParams(edtBanco->text(), edtUser->text(), chbEmbeddedDriver->isChecked(), edtSenha->text());
    accept();
}

} // namespace dobrun
