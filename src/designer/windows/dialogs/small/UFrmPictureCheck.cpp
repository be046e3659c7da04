#include "UFrmPictureCheck.h"

#include "UDialogParts.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFrmPictureCheck::TFrmPictureCheck(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Verificar imagens"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    rdgCheckType = new QGroupBox(QStringLiteral("Método de verificação:"), this);
    optFast = new QRadioButton(QStringLiteral("Rápido (caminho de arquivo)"), rdgCheckType);
    optAdvanced = new QRadioButton(QStringLiteral("Avançado (caminho e conteúdo do arquivo)"), rdgCheckType);
    optAdvanced->setChecked(true);
    auto* types = new QVBoxLayout(rdgCheckType);
    types->addWidget(optFast);
    types->addWidget(optAdvanced);

    grpFailFiles = new QGroupBox(QStringLiteral("Arquivos com problemas:"), this);
    memFailFiles = new QPlainTextEdit(grpFailFiles);
    memFailFiles->setReadOnly(true);
    memFailFiles->setLineWrapMode(QPlainTextEdit::NoWrap);
    memFailFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memFailFiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* fails = new QVBoxLayout(grpFailFiles);
    fails->addWidget(memFailFiles);

    MakeOkCancel(this, btnOk, btnCancel);
    auto* buttons = ButtonRow({btnOk, btnCancel});
    auto* main = new QVBoxLayout(this);
    main->addWidget(rdgCheckType);
    main->addWidget(grpFailFiles, 1);
    main->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetResultMode(false);
}

QStringList TFrmPictureCheck::GetProblemLines() const
{
    const QString text = memFailFiles->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFrmPictureCheck::SetProblemLines(const QStringList& lines) { memFailFiles->setPlainText(lines.join('\n')); }

bool TFrmPictureCheck::IsAdvanced() const { return optAdvanced->isChecked(); }

void TFrmPictureCheck::SetResultMode(bool on)
{
    FResultMode = on;
    rdgCheckType->setEnabled(!on);
    btnCancel->setVisible(!on);
    // The problem list has room only in the result state.
    grpFailFiles->setVisible(on);
    setFixedSize(420, on ? kPictureCheckResultHeight : kPictureCheckChoiceHeight);
}
