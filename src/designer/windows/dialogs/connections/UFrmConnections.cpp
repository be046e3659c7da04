#include "UFrmConnections.h"

#include "UCoClasses.h"
#include "UConnectionsModel.h"
#include "UFuncs.h"
#include "USettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kConnectionCaption = QStringLiteral("Conexão");
}

TFrmConnections::TFrmConnections(TRptConnections& connections, TConDrivers& drivers, TSettings* settings,
                                 QWidget* parent)
    : QDialog(parent), FConnections(connections), FDrivers(drivers), FSettings(settings)
{
    setWindowTitle(QStringLiteral("Conexões de Bancos de Dados"));

    auto* top = new QHBoxLayout;
    cboConnections = new QComboBox(this);
    cboConnections->setMinimumWidth(220);
    btnSave = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("&Salvar"), this);
    btnDelete = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("&Remover"), this);
    btnDelete->setEnabled(false);
    top->addWidget(new QLabel(QStringLiteral("Conexão:"), this));
    top->addWidget(cboConnections, 1);
    top->addWidget(btnSave);
    top->addWidget(btnDelete);

    auto* pages = new QTabWidget(this);
    auto* pageConn = new QWidget(pages);
    auto* form = new QFormLayout(pageConn);
    edtDatabase = new QLineEdit(pageConn);
    edtUsername = new QLineEdit(pageConn);
    edtPassword = new QLineEdit(pageConn);
    edtPassword->setEchoMode(QLineEdit::Password);
    chkSavePwd = new QCheckBox(QStringLiteral("Salvar senha"), pageConn);
    edtSchema = new QLineEdit(pageConn);
    form->addRow(QStringLiteral("Banco de Dados:"), edtDatabase);
    form->addRow(QStringLiteral("Nome de Usuário:"), edtUsername);
    form->addRow(QStringLiteral("Senha:"), edtPassword);
    form->addRow(QString(), chkSavePwd);
    form->addRow(QStringLiteral("Schema:"), edtSchema);
    pages->addTab(pageConn, QStringLiteral("Configurações da Conexão"));

    auto* pageDriver = new QWidget(pages);
    auto* dl = new QVBoxLayout(pageDriver);
    vleParams = new TValueListGrid(QStringLiteral("Parâmetro"), QStringLiteral("Valor"), pageDriver);
    auto* driverRow = new QHBoxLayout;
    cboSelDriver = new QComboBox(pageDriver);
    btnDriverSettings = new QPushButton(QIcon::fromTheme(QStringLiteral("preferences-other")),
                                        QStringLiteral("Configurar Drivers"), pageDriver);
    driverRow->addWidget(new QLabel(QStringLiteral("Alterar Driver Base"), pageDriver));
    driverRow->addWidget(cboSelDriver, 1);
    driverRow->addWidget(btnDriverSettings);
    dl->addWidget(vleParams, 1);
    dl->addLayout(driverRow);
    pages->addTab(pageDriver, QStringLiteral("Parâmetros e Driver"));

    btnConnect = new QToolButton(this);
    btnConnect->setText(QStringLiteral("&Conectar"));
    btnConnect->setIcon(QIcon::fromTheme(QStringLiteral("network-connect")));
    btnConnect->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnConnect->setPopupMode(QToolButton::MenuButtonPopup);
    btnConnect->setMinimumHeight(btnSave->sizeHint().height());
    auto* mnuAdvConnect = new QMenu(btnConnect);
    connect(mnuAdvConnect->addAction(QStringLiteral("Conectar")), &QAction::triggered, this, [this] { btnConnectClick(); });
    connect(mnuAdvConnect->addAction(QStringLiteral("Conectar e Gerar consulta")), &QAction::triggered, this,
            [this] { mnuFastConnectClick(); });
    btnConnect->setMenu(mnuAdvConnect);
    btnCancel = new QPushButton(QStringLiteral("C&ancelar"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnConnect);
    bottom->addWidget(btnCancel);

    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(pages, 1);
    l->addLayout(bottom);
    resize(560, 380);

    connect(cboConnections, &QComboBox::currentIndexChanged, this, [this] { cboConnectionsSelect(); });
    connect(cboSelDriver, &QComboBox::activated, this, [this] { cboSelDriverSelect(); });
    connect(chkSavePwd, &QCheckBox::clicked, this, [this] { chkSavePwdClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnConnect, &QToolButton::clicked, this, [this] { btnConnectClick(); });
    connect(btnDriverSettings, &QPushButton::clicked, this, [this] { btnDriverSettingsClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    bool save = true;
    if (FSettings) {
        FSettings->SelectSection();
        save = FSettings->ReadBool(QString::fromLatin1(kKeySaveConnsPassword), true);
    }
    chkSavePwd->setChecked(save);
    FConnections.SavePasswords = save;
    FillDrivers();
    FillConnections();
}

void TFrmConnections::FillConnections()
{
    const QSignalBlocker block(cboConnections);
    cboConnections->clear();
    cboConnections->addItem(QString::fromUtf8(kNewConnectionItem), QVariant::fromValue<void*>(nullptr));
    for (int i = 0; i < FConnections.Count(); ++i)
        cboConnections->addItem(FConnections.GetItem(i)->name, QVariant::fromValue<void*>(FConnections.GetItem(i)));
    cboConnections->setCurrentIndex(0);
    cboConnectionsSelect();
}

void TFrmConnections::FillDrivers()
{
    cboSelDriver->clear();
    for (int i = 0; i < FDrivers.Count(); ++i)
        cboSelDriver->addItem(FDrivers.GetItem(i)->name);
    cboSelDriver->setCurrentIndex(-1);
}

void TFrmConnections::showEvent(QShowEvent* event)
{
    // The driver list is shared with the driver window, which may have
    // added or removed drivers since the last showing.
    const QString remembered = cboSelDriver->currentText();
    FillDrivers();
    SelectDriverByName(remembered);
    QDialog::showEvent(event);
}

TRptConnection* TFrmConnections::SelectedConnection() const
{
    return static_cast<TRptConnection*>(cboConnections->currentData().value<void*>());
}

TConDriver* TFrmConnections::SelectedDriver() const
{
    // Items hold names: a driver removed elsewhere is simply not found.
    if (cboSelDriver->currentIndex() < 0)
        return nullptr;
    const QString name = cboSelDriver->currentText();
    for (int i = 0; i < FDrivers.Count(); ++i)
        if (FDrivers.GetItem(i)->name == name)
            return FDrivers.GetItem(i);
    return nullptr;
}

void TFrmConnections::SelectConnection(const TRptConnection* connection)
{
    const int i = cboConnections->findData(QVariant::fromValue<void*>(const_cast<TRptConnection*>(connection)));
    cboConnections->setCurrentIndex(std::max(0, i));
    cboConnectionsSelect();
}

void TFrmConnections::SelectDriverByName(const QString& name)
{
    cboSelDriver->setCurrentIndex(name.isEmpty() ? -1 : cboSelDriver->findText(name));
}

void TFrmConnections::cboConnectionsSelect()
{
    const TRptConnection* c = SelectedConnection();
    const TConnectionEdits e = c ? TConnectionEdits::From(*c) : TConnectionEdits{};
    edtDatabase->setText(e.Database);
    edtUsername->setText(e.User);
    edtPassword->setText(e.Password);
    edtSchema->setText(e.Schema);
    vleParams->SetLines(e.Params);
    SelectDriverByName(c && c->driver ? c->driver->name : QString());
    btnDelete->setEnabled(c != nullptr);
}

void TFrmConnections::cboSelDriverSelect()
{
    if (const TConDriver* d = SelectedDriver())
        vleParams->SetLines(d->parameters);
}

void TFrmConnections::chkSavePwdClick()
{
    if (FSettings) {
        FSettings->SelectSection();
        FSettings->WriteBool(QString::fromLatin1(kKeySaveConnsPassword), chkSavePwd->isChecked());
    }
    FConnections.SavePasswords = chkSavePwd->isChecked();
}

void TFrmConnections::storeEdits(TRptConnection& into) const
{
    const TConnectionEdits e{edtDatabase->text(), edtUsername->text(), edtPassword->text(), edtSchema->text(),
                             vleParams->Lines()};
    StoreConnectionEdits(e, SelectedDriver(), into);
}

void TFrmConnections::writeList()
{
    try {
        FConnections.SaveToFile();
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), {}, plat::MB_ICONERROR);
    }
}

void TFrmConnections::btnSaveClick()
{
    if (edtDatabase->text().isEmpty()) {
        ShowMessageBox(QString::fromUtf8(kNoDatabase), {}, plat::MB_ICONINFORMATION);
        return;
    }
    if (TRptConnection* c = SelectedConnection()) {
        storeEdits(*c);
    } else {
        QString name;
        if (AskName(this, QStringLiteral("Nova Conexão"), QStringLiteral("Insira o nome da nova conexão"), name)) {
            TRptConnection* c = FConnections.AddNew();
            c->name = name;
            storeEdits(*c);
            if (!SaveWithNewEntry(FConnections, c))
                return;
            FillConnections();
            SelectConnection(c);
            return;
        }
    }
    writeList();
}

void TFrmConnections::btnDeleteClick()
{
    TRptConnection* c = SelectedConnection();
    if (!c)
        return;
    FConnections.Remove(c);
    FillConnections();
    writeList();
}

void TFrmConnections::connectSelected(bool thenQuery)
{
    TRptConnection* c = SelectedConnection();
    if (!c) {
        ShowMessageBox(QString::fromUtf8(kSelectSavedConnection), kConnectionCaption, plat::MB_ICONINFORMATION,
                       plat::MB_OK, plat::MB_DEFBUTTON1, 0, false);
        return;
    }
    storeEdits(*c);
    if (!c->driver || !c->driver->IsComplete()) {
        ShowMessageBox(QString::fromUtf8(kNoBaseDriver), kConnectionCaption, plat::MB_ICONERROR, plat::MB_OK,
                       plat::MB_DEFBUTTON1, 0, false);
        return;
    }
    if (!Connect || !Connect(FConnections.IndexOf(c)))
        return;
    if (thenQuery && SingleTableQuery)
        SingleTableQuery();
    accept();
}

void TFrmConnections::btnDriverSettingsClick()
{
    const QString remembered = cboSelDriver->currentText();
    if (ConfigureDrivers)
        ConfigureDrivers();
    FillDrivers();
    SelectDriverByName(remembered);
}
