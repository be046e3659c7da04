#include "UFrmConsts.h"

#include "UDialogParts.h"
#include "UFuncs.h"
#include "UScript.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kMaxNameLength = 255;

// Deletes the current row of the metadata grid with the Delete key.
class TRowDeleter : public QObject {
public:
    using QObject::QObject;
    std::function<void()> OnDelete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && OnDelete) {
            OnDelete();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

TFrmConsts::TFrmConsts(TScripting& scripting, QWidget* parent)
    : QDialog(parent)
    , FScripting(&scripting)
{
    setWindowTitle(QStringLiteral("Constantes"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    clbConstants = new QListWidget(this);
    clbConstants->setMinimumWidth(180);
    edtName = new QLineEdit(this);
    edtName->setMaxLength(kMaxNameLength);
    edtValue = new QLineEdit(this);
    vleMeta = new QTableWidget(0, 2, this);
    vleMeta->setHorizontalHeaderLabels({QStringLiteral("Chave"), QStringLiteral("Valor")});
    vleMeta->horizontalHeader()->setStretchLastSection(true);
    vleMeta->verticalHeader()->hide();
    vleMeta->setColumnWidth(0, 120);
    auto* deleter = new TRowDeleter(vleMeta);
    deleter->OnDelete = [this] {
        const int row = vleMeta->currentRow();
        if (row >= 0 && row < vleMeta->rowCount() - 1) {
            vleMeta->removeRow(row);
            vleMetaStringsChange();
        }
    };
    vleMeta->installEventFilter(deleter);

    btnNew = new QPushButton(QStringLiteral("&Nova"), this);
    btnDelSelected = new QPushButton(QStringLiteral("&Remover marcados"), this);
    MakeOkCancel(this, btnOk, btnCancel);
    // Enter in the fields must not run the question of OK.
    btnOk->setDefault(false);
    btnOk->setAutoDefault(false);

    auto* nameLabel = new QLabel(QStringLiteral("No&me:"), this);
    nameLabel->setBuddy(edtName);
    auto* valueLabel = new QLabel(QStringLiteral("&Valor:"), this);
    valueLabel->setBuddy(edtValue);
    auto* metaLabel = new QLabel(QStringLiteral("Meta&data:"), this);
    metaLabel->setBuddy(vleMeta);

    auto* left = new QVBoxLayout;
    left->addWidget(clbConstants, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(btnNew);
    listButtons->addWidget(btnDelSelected);
    left->addLayout(listButtons);
    auto* right = new QVBoxLayout;
    right->addWidget(nameLabel);
    right->addWidget(edtName);
    right->addWidget(valueLabel);
    right->addWidget(edtValue);
    right->addWidget(metaLabel);
    right->addWidget(vleMeta, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* buttons = ButtonRow({btnOk, btnCancel});
    auto* main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(buttons);
    setFixedSize(560, 360);

    connect(clbConstants, &QListWidget::currentRowChanged, this, [this] { clbConstantsClick(); });
    connect(edtName, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (FLoading || !FWorkList->SelectedConst())
            return;
        FWorkList->SetName(t);
        if (QListWidgetItem* item = clbConstants->item(FWorkList->Selected()))
            item->setText(t);
    });
    connect(edtValue, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!FLoading)
            FWorkList->SetValue(t);
    });
    connect(vleMeta, &QTableWidget::itemChanged, this, [this] { vleMetaStringsChange(); });
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnDelSelected, &QPushButton::clicked, this, [this] { btnDelSelectedClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    FillList();
}

TFrmConsts::~TFrmConsts() = default;

void TFrmConsts::FillList()
{
    FLoading = true;
    clbConstants->clear();
    FWorkList = std::make_unique<TConstsModel>(FScripting->Constants());
    for (const QString& n : FWorkList->Names()) {
        auto* item = new QListWidgetItem(n, clbConstants);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    FLoading = false;
    ClearFields();
}

void TFrmConsts::ClearFields()
{
    FLoading = true;
    edtName->clear();
    edtValue->clear();
    vleMeta->setRowCount(0);
    ensureBlankRow();
    FLoading = false;
}

void TFrmConsts::ensureBlankRow()
{
    // The last row is always blank: typing a key there adds a pair.
    const int n = vleMeta->rowCount();
    const QTableWidgetItem* last = n > 0 ? vleMeta->item(n - 1, 0) : nullptr;
    if (n == 0 || (last && !last->text().isEmpty())) {
        const bool was = FLoading;
        FLoading = true;
        vleMeta->insertRow(n);
        vleMeta->setItem(n, 0, new QTableWidgetItem);
        vleMeta->setItem(n, 1, new QTableWidgetItem);
        FLoading = was;
    }
}

void TFrmConsts::showSelected()
{
    ClearFields();
    const TConst* c = FWorkList->SelectedConst();
    if (!c)
        return;
    FLoading = true;
    edtName->setText(c->Name());
    edtValue->setText(c->Value());
    vleMeta->setRowCount(0);
    for (const auto& [k, v] : FWorkList->Metadata()) {
        const int r = vleMeta->rowCount();
        vleMeta->insertRow(r);
        vleMeta->setItem(r, 0, new QTableWidgetItem(k));
        vleMeta->setItem(r, 1, new QTableWidgetItem(v));
    }
    ensureBlankRow();
    FLoading = false;
}

void TFrmConsts::clbConstantsClick()
{
    if (FLoading)
        return;
    FWorkList->Select(clbConstants->currentRow());
    showSelected();
}

void TFrmConsts::vleMetaStringsChange()
{
    if (FLoading)
        return;
    TConstsModel::TPairs pairs;
    for (int r = 0; r < vleMeta->rowCount(); ++r) {
        const QTableWidgetItem* k = vleMeta->item(r, 0);
        const QTableWidgetItem* v = vleMeta->item(r, 1);
        if (k && !k->text().isEmpty())
            pairs.emplace_back(k->text(), v ? v->text() : QString());
    }
    if (const QString repeated = RepeatedMetadataKey(pairs); !repeated.isEmpty()) {
        ShowMessageBox(QStringLiteral("A chave \"%1\" já existe.").arg(repeated), QString(), plat::MB_ICONWARNING);
        showSelected();
        return;
    }
    FWorkList->SetMetadata(pairs);
    ensureBlankRow();
}

void TFrmConsts::btnNewClick()
{
    ClearFields();
    const int index = FWorkList->New();
    FLoading = true;
    auto* item = new QListWidgetItem(FWorkList->WorkList().GetItem(index)->Name(), clbConstants);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    clbConstants->setCurrentRow(index);
    FLoading = false;
    showSelected();
}

void TFrmConsts::btnDelSelectedClick()
{
    std::vector<int> ticked;
    for (int i = 0; i < clbConstants->count(); ++i)
        if (clbConstants->item(i)->checkState() == Qt::Checked)
            ticked.push_back(i);
    FLoading = true;
    FWorkList->DeleteChecked(ticked);
    for (auto it = ticked.rbegin(); it != ticked.rend(); ++it)
        delete clbConstants->takeItem(*it);
    clbConstants->setCurrentRow(-1);
    FLoading = false;
    ClearFields();
}

void TFrmConsts::btnOkClick()
{
    if (ShowMessageBox(QStringLiteral("Modificar?"), QString(), plat::MB_ICONQUESTION, plat::MB_YESNO,
                       plat::MB_DEFBUTTON2)
        != plat::IDYES)
        return;
    FWorkList->Apply(FScripting->Constants());
    accept();
}
