#include "UFrmCompilerPrinting.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCompilerPrinting::TFrmCompilerPrinting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QString::fromUtf8("Impressão"));
    auto* layout = new QVBoxLayout(this);
    lblMsg = new QLabel(QStringLiteral("Aguardando..."), this);
    QFont bold = lblMsg->font();
    bold.setBold(true);
    lblMsg->setFont(bold);
    lblMsg->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblMsg);
    pbWaiting = new QProgressBar(this);
    pbWaiting->setRange(0, 0); // running, no percentage yet
    pbWaiting->setTextVisible(false);
    layout->addWidget(pbWaiting);
    btnAbort = new QPushButton(QStringLiteral("&Abortar"), this);
    connect(btnAbort, &QPushButton::clicked, this, &TFrmCompilerPrinting::btnAbortClick);
    layout->addWidget(btnAbort, 0, Qt::AlignCenter);
    setFixedSize(320, 120);
}

void TFrmCompilerPrinting::btnAbortClick()
{
    FAbort = true;
    QCoreApplication::processEvents();
}

void TFrmCompilerPrinting::PrintProgress(bool& abort, int percent)
{
    QCoreApplication::processEvents();
    if (!FStarted) {
        FStarted = true;
        lblMsg->setText(QStringLiteral("Imprimindo..."));
        repaint();
    }
    if (percent < 0) {
        pbWaiting->setRange(0, 0);
    } else {
        pbWaiting->setRange(0, 100);
        pbWaiting->setValue(std::min(percent, 100));
        if (percent >= 100) {
            btnAbort->setEnabled(false);
            lblMsg->setText(QStringLiteral("Terminado."));
        }
    }
    abort = FAbort;
    if (FAbort) {
        btnAbort->setEnabled(false);
        lblMsg->setText(QStringLiteral("Abortando... Aguarde."));
        pbWaiting->setRange(0, 100);
        pbWaiting->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #c62828; }"));
    }
    QCoreApplication::processEvents();
}
