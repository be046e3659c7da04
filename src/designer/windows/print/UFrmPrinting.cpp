#include "UFrmPrinting.h"

#include "UPrintProgress.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmPrinting::TFrmPrinting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QString::fromUtf8(kPrintingCaption));
    setModal(false);
    FText = new QLabel(QString::fromUtf8(kPrintingWaiting), this);
    FBar = new QProgressBar(this);
    FBar->setTextVisible(false);
    FAbort = new QPushButton(QString::fromUtf8(kPrintingAbortButton), this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("document-print")).pixmap(32, 32));
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->addWidget(FText);
    right->addWidget(FBar);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FAbort);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addLayout(buttons);
    setFixedSize(360, sizeHint().height());
    connect(FAbort, &QPushButton::clicked, this, [this] {
        if (FModel)
            FModel->RequestAbort();
    });
}

void TFrmPrinting::Follow(TPrintProgressModel* model)
{
    if (FModel)
        disconnect(FModel, nullptr, this, nullptr);
    FModel = model;
    if (FModel) {
        connect(FModel, &TPrintProgressModel::Changed, this, [this] { mirror(); });
        connect(FModel, &QObject::destroyed, this, [this] { FModel = nullptr; });
        mirror();
    }
}

void TFrmPrinting::mirror()
{
    if (!FModel)
        return;
    FText->setText(FModel->Message());
    if (FModel->Marquee()) {
        FBar->setRange(0, 0);
    } else {
        FBar->setRange(0, 100);
        FBar->setValue(FModel->Position());
    }
    FBar->setStyleSheet(FModel->ErrorState() ? QStringLiteral("QProgressBar::chunk { background: rgb(200, 40, 40); }")
                                             : QString());
    FAbort->setEnabled(FModel->AbortEnabled());
}

void TFrmPrinting::closeEvent(QCloseEvent* event) { event->ignore(); }

void TFrmPrinting::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this one stays until the print ends.
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}
