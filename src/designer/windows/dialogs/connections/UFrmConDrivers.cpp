#include "UFrmConDrivers.h"

#include "UCoClasses.h"
#include "UConnectionsModel.h"
#include "UFuncs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmConDrivers::TFrmConDrivers(TConDrivers& drivers, QWidget* parent)
    : QDialog(parent), FDrivers(drivers)
{
    setWindowTitle(QStringLiteral("Drivers de Conexão"));
    auto* top = new QHBoxLayout;
    cboDrivers = new QComboBox(this);
    cboDrivers->setMinimumWidth(220);
    btnSave = new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("&Salvar"), this);
    btnDelete = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("&Remover"), this);
    btnDelete->setEnabled(false);
    top->addWidget(new QLabel(QStringLiteral("Driver:"), this));
    top->addWidget(cboDrivers, 1);
    top->addWidget(btnSave);
    top->addWidget(btnDelete);

    auto* settings = new QGroupBox(QStringLiteral(" Configurações do Driver "), this);
    auto* form = new QFormLayout(settings);
    edtDriverFunc = new QLineEdit(settings);
    edtLibraryName = new QLineEdit(settings);
    edtVendorLib = new QLineEdit(settings);
    form->addRow(QStringLiteral("Função do Driver:"), edtDriverFunc);
    form->addRow(QStringLiteral("Biblioteca Interna:"), edtLibraryName);
    form->addRow(QStringLiteral("Biblioteca Cliente:"), edtVendorLib);

    auto* params = new QGroupBox(QStringLiteral(" Parâmetros do Driver "), this);
    auto* pl = new QVBoxLayout(params);
    vleDriverParams = new TValueListGrid(QStringLiteral("Parâmetro"), QStringLiteral("Valor Padrão"), params);
    pl->addWidget(vleDriverParams);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);

    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(settings);
    l->addWidget(params, 1);
    l->addLayout(bottom);
    resize(520, 460);

    connect(cboDrivers, &QComboBox::currentIndexChanged, this, [this] { cboDriversSelect(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    FillDrivers();
}

void TFrmConDrivers::FillDrivers()
{
    const QSignalBlocker block(cboDrivers);
    cboDrivers->clear();
    cboDrivers->addItem(QString::fromUtf8(kNewDriverItem), QVariant::fromValue<void*>(nullptr));
    for (int i = 0; i < FDrivers.Count(); ++i)
        cboDrivers->addItem(FDrivers.GetItem(i)->name, QVariant::fromValue<void*>(FDrivers.GetItem(i)));
    cboDrivers->setCurrentIndex(0);
    cboDriversSelect();
}

TConDriver* TFrmConDrivers::SelectedDriver() const
{
    return static_cast<TConDriver*>(cboDrivers->currentData().value<void*>());
}

void TFrmConDrivers::SelectDriver(const TConDriver* driver)
{
    const int i = cboDrivers->findData(QVariant::fromValue<void*>(const_cast<TConDriver*>(driver)));
    cboDrivers->setCurrentIndex(std::max(0, i));
    cboDriversSelect();
}

void TFrmConDrivers::cboDriversSelect()
{
    const TConDriver* d = SelectedDriver();
    const TDriverEdits e = d ? TDriverEdits::From(*d) : TDriverEdits{};
    edtDriverFunc->setText(e.DriverFunc);
    edtLibraryName->setText(e.LibraryName);
    edtVendorLib->setText(e.VendorLib);
    vleDriverParams->SetLines(e.Params);
    btnDelete->setEnabled(d != nullptr);
}

void TFrmConDrivers::writeList()
{
    try {
        FDrivers.SaveToFile();
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), {}, plat::MB_ICONERROR);
    }
}

void TFrmConDrivers::btnSaveClick()
{
    const TDriverEdits e{edtDriverFunc->text(), edtLibraryName->text(), edtVendorLib->text(), vleDriverParams->Lines()};
    if (!e.Complete()) {
        ShowMessageBox(QString::fromUtf8(kDriverFieldsNeeded), {}, plat::MB_ICONWARNING);
        return;
    }
    if (TConDriver* d = SelectedDriver()) {
        StoreDriverEdits(e, *d);
    } else {
        QString name;
        if (AskName(this, QStringLiteral("Novo Driver"), QStringLiteral("Insira o nome do novo driver"), name)) {
            TConDriver* d = FDrivers.AddNew();
            d->name = name;
            StoreDriverEdits(e, *d);
            if (!SaveWithNewEntry(FDrivers, d))
                return;
            FillDrivers();
            SelectDriver(d);
            return;
        }
    }
    writeList();
}

void TFrmConDrivers::btnDeleteClick()
{
    TConDriver* d = SelectedDriver();
    if (!d)
        return;
    FDrivers.Remove(d);
    FillDrivers();
    writeList();
}
