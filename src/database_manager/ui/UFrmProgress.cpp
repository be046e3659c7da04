#include "UFrmProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace dobrun {

TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Impressão"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    lblMsg = new QLabel(QStringLiteral("Aguardando..."));
    QFont f = lblMsg->font();
    f.setBold(true);
    lblMsg->setFont(f);
    lblMsg->setAlignment(Qt::AlignCenter);
    pbWaiting = new QProgressBar;
    btnAbort = new QPushButton(QStringLiteral("&Abortar"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblMsg);
    root->addWidget(pbWaiting);
    root->addWidget(btnAbort, 0, Qt::AlignHCenter);
    setFixedSize(360, 130);
    // Back in front whenever the program is activated again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive && isVisible())
            raise();
    });
    connect(btnAbort, &QPushButton::clicked, this, [this] {
        Aborted = true;
        if (OnAbort)
            OnAbort();
        QApplication::processEvents();
    });
}

void TfrmProgress::StartProgress(const QString& caption, const QString& message, int maximum)
{
    setWindowTitle(caption);
    lblMsg->setText(message);
    pbWaiting->setRange(0, qMax(maximum, 1));
    pbWaiting->setValue(0);
    Aborted = false;
    show();
    raise();
    QApplication::processEvents();
}

void TfrmProgress::StepProgress(int position, int maximum)
{
    pbWaiting->setRange(0, qMax(maximum, 1));
    pbWaiting->setValue(qMin(position, qMax(maximum, 1)));
    raise();
    QApplication::processEvents();
}

} // namespace dobrun
