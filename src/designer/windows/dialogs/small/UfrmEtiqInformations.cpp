#include "UfrmEtiqInformations.h"

#include "UDialogParts.h"
#include <QGridLayout>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmEtiqInfo::TfrmEtiqInfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Informações da Etiqueta"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    WhiteBackground(this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    int slot = 0;
    const auto edit = [&](const QString& caption, int maxLength, int span) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(maxLength);
        auto* l = new QLabel(caption, this);
        l->setBuddy(e);
        const int row = (slot / 2) * 2, col = slot % 2;
        grid->addWidget(l, row, col, 1, span);
        grid->addWidget(e, row + 1, col, 1, span);
        slot += span;
        return e;
    };
    edtNomeReport = edit(QStringLiteral("Nome do arquivo de etiqueta"), kEtiqInfoMaxName, 2);
    edtDescReport = edit(QStringLiteral("Descrição"), kEtiqInfoMaxDescription, 2);
    edtModulo = edit(QStringLiteral("Módulo"), kEtiqInfoMaxModule, 1);
    edtMenuPai = edit(QStringLiteral("Menu Pai"), kEtiqInfoMaxParentMenu, 1);
    edtAutor = edit(QStringLiteral("Autor"), kEtiqInfoMaxAuthor, 1);
    edtRevisor = edit(QStringLiteral("Revisor"), kEtiqInfoMaxRevisor, 1);
    edtComentario = edit(QStringLiteral("Comentário"), kEtiqInfoMaxComment, 2);

    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setFlat(true);
    btnOk->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok")));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel->setFlat(true);
    btnCancel->setIcon(QIcon::fromTheme(QStringLiteral("dialog-cancel")));
    for (QPushButton* b : {btnOk, btnCancel})
        b->setMinimumWidth(90);
    auto* buttons = ButtonRow({btnOk, btnCancel});
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch();
    main->addLayout(buttons);
    setFixedSize(460, sizeHint().height());

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEtiqInfo::LoadInfo(const TEtiquetaInformations& info)
{
    const TEtiqInfoFields f = ::LoadInfo(info);
    // The limits hold for typing; a longer text from a file is shown whole
    // so that OK does not cut it.
    const auto show = [](QLineEdit* e, int limit, const QString& text) {
        e->setMaxLength(std::max<int>(limit, int(text.size())));
        e->setText(text);
    };
    show(edtNomeReport, kEtiqInfoMaxName, f.Name);
    show(edtDescReport, kEtiqInfoMaxDescription, f.Description);
    show(edtModulo, kEtiqInfoMaxModule, f.Module);
    show(edtMenuPai, kEtiqInfoMaxParentMenu, f.ParentMenu);
    show(edtAutor, kEtiqInfoMaxAuthor, f.Author);
    show(edtRevisor, kEtiqInfoMaxRevisor, f.Revisor);
    show(edtComentario, kEtiqInfoMaxComment, f.Comment);
}

TEtiqInfoFields TfrmEtiqInfo::Fields() const
{
    TEtiqInfoFields f;
    f.Name = edtNomeReport->text();
    f.Description = edtDescReport->text();
    f.Module = edtModulo->text();
    f.ParentMenu = edtMenuPai->text();
    f.Author = edtAutor->text();
    f.Revisor = edtRevisor->text();
    f.Comment = edtComentario->text();
    return f;
}

bool TfrmEtiqInfo::StoreInfo(TEtiquetaInformations& info) const { return ::StoreInfo(Fields(), info); }
