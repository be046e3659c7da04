#include "UFrmMainWexfold.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace zut {

namespace {

// While the lock is wanted but not yet granted, the grabs are asked for
// this often; once held, they are asserted again at the slower pace.
constexpr int kGrabRetryMs = 100;
constexpr int kGrabKeepMs = 1000;

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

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

    // The whole screen, also where no window manager maximises windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());

    grabTimer_ = new QTimer(this);
    connect(grabTimer_, &QTimer::timeout, this, [this] {
        if (lockWanted_)
            grabTimer_->setInterval(TryGrab() ? kGrabKeepMs : kGrabRetryMs);
    });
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

void TfrmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A window manager may minimise the backdrop; while input is locked it
    // comes straight back.
    if (event->type() == QEvent::WindowStateChange && lockWanted_ && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] {
            if (lockWanted_) {
                setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
                show();
                raise();
            }
        });
}

bool TfrmMain::TryGrab()
{
    xcb_connection_t* c = x11Connection();
    // A grab on a window that is not mapped and exposed yet is refused.
    if (!c || !isVisible() || !windowHandle() || !windowHandle()->isExposed())
        return false;
    const auto window = xcb_window_t(winId());
    // Our own windows (the boxes) keep their events; everything else is ours.
    const xcb_grab_keyboard_cookie_t kc =
        xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const auto pointerEvents = uint16_t(XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                                        | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW
                                        | XCB_EVENT_MASK_LEAVE_WINDOW);
    const xcb_grab_pointer_cookie_t pc = xcb_grab_pointer(c, 1, window, pointerEvents, XCB_GRAB_MODE_ASYNC,
                                                          XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    const std::unique_ptr<xcb_grab_keyboard_reply_t, FreeDeleter> kr(xcb_grab_keyboard_reply(c, kc, nullptr));
    const std::unique_ptr<xcb_grab_pointer_reply_t, FreeDeleter> pr(xcb_grab_pointer_reply(c, pc, nullptr));
    keyboardHeld_ = kr && kr->status == XCB_GRAB_STATUS_SUCCESS;
    pointerHeld_ = pr && pr->status == XCB_GRAB_STATUS_SUCCESS;
    return IsInputLocked();
}

void TfrmMain::LockInput()
{
    if (!x11Connection())
        return;
    lockWanted_ = true;
    grabTimer_->start(TryGrab() ? kGrabKeepMs : kGrabRetryMs);
}

void TfrmMain::UnlockInput()
{
    const bool wanted = lockWanted_;
    lockWanted_ = false;
    grabTimer_->stop();
    xcb_connection_t* c = x11Connection();
    if (!c || !(wanted || keyboardHeld_ || pointerHeld_))
        return;
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    keyboardHeld_ = pointerHeld_ = false;
}

} // namespace zut
