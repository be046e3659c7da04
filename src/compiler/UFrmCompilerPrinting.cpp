#include "UFrmCompilerPrinting.h"

#include "UPrintProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmCompilerPrinting::TFrmCompilerPrinting(TPrintProgressModel& progress, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , FProgress(progress)
{
    setWindowTitle(QString::fromUtf8(kPrintingCaption));
    auto* layout = new QVBoxLayout(this);
    lblMsg = new QLabel(this);
    QFont bold = lblMsg->font();
    bold.setBold(true);
    lblMsg->setFont(bold);
    lblMsg->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblMsg);
    pbWaiting = new QProgressBar(this);
    pbWaiting->setTextVisible(false);
    layout->addWidget(pbWaiting);
    btnAbort = new QPushButton(QString::fromUtf8(kPrintingAbortButton), this);
    connect(btnAbort, &QPushButton::clicked, this, [this] {
        btnAbort->setEnabled(false);
        FProgress.RequestAbort();
    });
    layout->addWidget(btnAbort, 0, Qt::AlignCenter);
    setFixedSize(320, 120);
    connect(&progress, &TPrintProgressModel::Changed, this, &TFrmCompilerPrinting::refresh);
    refresh();
}

void TFrmCompilerPrinting::refresh()
{
    lblMsg->setText(FProgress.Message());
    if (FProgress.Marquee()) {
        pbWaiting->setRange(0, 0);
    } else {
        pbWaiting->setRange(0, 100);
        pbWaiting->setValue(FProgress.Position());
    }
    // The abort button stops taking clicks once a stop was asked for.
    btnAbort->setEnabled(FProgress.AbortEnabled() && !FProgress.AbortRequested());
    if (FProgress.ErrorState())
        pbWaiting->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #c62828; }"));
    repaint();
}
