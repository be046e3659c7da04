// The shipped updater on a real X server without a window manager, seen
// from a second X client: the backdrop covers the screen, and while the
// update runs nobody else can take the keyboard or the pointer.

#include "SilentListener.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}


// Another program on the same display.
class OtherClient {
public:
    OtherClient() : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~OtherClient() { xcb_disconnect(c_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool ok() const { return screen_ != nullptr; }
    QSize screenSize() const { return {screen_->width_in_pixels, screen_->height_in_pixels}; }

    // Tries both grabs on the root window, gives back what it got, and
    // returns the two answers of the X server.
    std::pair<uint8_t, uint8_t> tryGrabs()
    {
        auto kb = reply(xcb_grab_keyboard_reply(
            c_, xcb_grab_keyboard(c_, 0, screen_->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        auto ptr = reply(xcb_grab_pointer_reply(
            c_, xcb_grab_pointer(c_, 0, screen_->root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                 XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        return {kb ? kb->status : uint8_t(0xff), ptr ? ptr->status : uint8_t(0xff)};
    }

    // The geometry of the mapped top-level window with this title; empty
    // when there is none.
    QRect mappedWindow(const QByteArray& title)
    {
        auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, screen_->root), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            auto attrs = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr));
            if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            auto name = reply(xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
            if (!name)
                continue;
            const QByteArray text(static_cast<const char*>(xcb_get_property_value(name.get())),
                                  xcb_get_property_value_length(name.get()));
            if (text != title)
                continue;
            auto g = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, children[i]), nullptr));
            if (g)
                return QRect(g->x, g->y, g->width, g->height);
        }
        return {};
    }

private:
    xcb_connection_t* c_;
    xcb_screen_t* screen_ = nullptr;
};

} // namespace

TEST(WexfoldDesktop, TheBackdropCoversTheScreenAndHoldsTheInputWhileTheRunLasts)
{
    OtherClient other;
    if (!other.ok())
        GTEST_SKIP() << "no X display";
    updtest::SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    testsupport::TempDir dir;
    const QString program = dir.file("wexfold");
    ASSERT_TRUE(QFile::copy(RAVUNA_WEXFOLD_BIN, program));
    // Each of the two service calls hangs until its five-second limit.
    const QByteArray base = "https://127.0.0.1:" + QByteArray::number(silent.port()) + "/";
    testsupport::writeAll(dir.file("wexfold.ini"),
                          "[geral]\nurlApi=" + base + "\nurlPackages=" + base + "\nrequestTimeoutSeconds=5\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("OAUTH_TOKEN", "t");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, {"/codLicenca=1", "/versaoId=2"});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer clock;
    clock.start();

    QRect backdrop;
    while (backdrop.isEmpty() && clock.elapsed() < 10000) {
        QThread::msleep(50);
        backdrop = other.mappedWindow("wexfold");
    }
    EXPECT_EQ(backdrop, QRect(QPoint(0, 0), other.screenSize())) << "the backdrop is " << backdrop.width() << " x " << backdrop.height() << " at "
        << backdrop.x() << ", " << backdrop.y();

    // Locked soon after the window is on the screen, and it stays locked.
    std::pair<uint8_t, uint8_t> grabs{};
    const qint64 mappedAt = clock.elapsed();
    while (clock.elapsed() - mappedAt < 4000) {
        grabs = other.tryGrabs();
        if (grabs.first == XCB_GRAB_STATUS_ALREADY_GRABBED && grabs.second == XCB_GRAB_STATUS_ALREADY_GRABBED)
            break;
        QThread::msleep(20);
    }
    ASSERT_EQ(grabs, std::make_pair(uint8_t(XCB_GRAB_STATUS_ALREADY_GRABBED), uint8_t(XCB_GRAB_STATUS_ALREADY_GRABBED)))
        << "another program could take the keyboard or the pointer";
    for (int i = 0; i < 10; ++i) {
        QThread::msleep(200);
        EXPECT_EQ(other.tryGrabs(), grabs) << "the lock slipped at " << clock.elapsed() << " ms";
    }

    // Both calls time out, the run ends with input free and the windows
    // open; a grab of another program then succeeds.
    while (clock.elapsed() < 40000) {
        grabs = other.tryGrabs();
        if (grabs.first == XCB_GRAB_STATUS_SUCCESS && grabs.second == XCB_GRAB_STATUS_SUCCESS)
            break;
        QThread::msleep(100);
    }
    EXPECT_EQ(grabs, std::make_pair(uint8_t(XCB_GRAB_STATUS_SUCCESS), uint8_t(XCB_GRAB_STATUS_SUCCESS)))
        << "input stayed locked after the run";
    EXPECT_EQ(p.state(), QProcess::Running);

    ::kill(pid_t(p.processId()), SIGTERM);
    const bool ended = p.waitForFinished(10000);
    if (!ended)
        p.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // The service never answered: no success.
    EXPECT_EQ(p.exitCode(), 1);
}
