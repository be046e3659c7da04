#include "UFrmMainWexfold.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <cmath>

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("wexfold"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetBackground(this, BackdropColour());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(false);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    Label1 = new QLabel(QStringLiteral("Não é permitido operar o computador durante a atualização. Aguarde..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    Label1->setFont(big);
    layout->addWidget(Image1, 1);
    layout->addWidget(Label1, 0);
}

TfrmMain::~TfrmMain()
{
    // The updater window frees input through the backdrop as it goes, so it
    // must go while the backdrop is still whole.
    delete child_.data();
    UnlockInput();
}

void TfrmMain::SetBackground(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

void TfrmMain::SetCentredChild(QWidget* child)
{
    child_ = child;
    FormResize();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmMain::FormResize()
{
    if (!child_)
        return;
    const int left = int(std::lround(width() / 2.0 - child_->width() / 2.0));
    const int top = int(std::lround(height() / 2.0 - child_->height() / 2.0));
    child_->move(left, top);
}

void TfrmMain::LockInput()
{
    // Only X11 lets a window take the whole desktop's input.
    if (QGuiApplication::platformName() != u"xcb")
        return;
    if (QWidget::keyboardGrabber() != this)
        grabKeyboard();
    if (QWidget::mouseGrabber() != this)
        grabMouse();
}

void TfrmMain::UnlockInput()
{
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}
