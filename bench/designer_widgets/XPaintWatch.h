#pragma once

// Watches an X server for the moment a program's window is first drawn.
//
// A poll of the window list (xdotool search --sync) only sees a mapped
// window, at the poll's own interval, and says nothing of what is on it.
// This watcher listens on the root window instead: every new top-level
// window gets a damage object the moment it is created, so no drawing can
// slip past, and a window counts once it is mapped and carries the
// program's _NET_WM_PID. The times are those the events arrive at, on the
// caller's clock.

#include <QElapsedTimer>
#include <QString>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#include <map>
#include <set>

class XPaintWatch {
public:
    struct Times {
        qint64 mappedNs = -1;  // first window of the program mapped
        qint64 firstPaintNs = -1; // first drawing into a mapped window of the program
        qint64 settledNs = -1; // last drawing before the program stayed quiet
    };

    XPaintWatch()
    {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_)) {
            why_ = QStringLiteral("no X display");
            return;
        }
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (!ext || !ext->present) {
            why_ = QStringLiteral("the X server has no DAMAGE extension");
            return;
        }
        damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = atom("_NET_WM_PID");
        xcb_flush(conn_);
    }
    ~XPaintWatch()
    {
        for (const auto& [window, damage] : damages_)
            xcb_damage_destroy(conn_, damage);
        if (conn_)
            xcb_disconnect(conn_);
    }
    XPaintWatch(const XPaintWatch&) = delete;
    XPaintWatch& operator=(const XPaintWatch&) = delete;

    // Empty when the watcher works; else why it can't.
    QString why() const { return why_; }

    // Follows the windows of `pid` until they have been quiet for quietMs
    // after their first drawing, or timeoutMs have passed on `clock`.
    Times waitFor(pid_t pid, const QElapsedTimer& clock, int timeoutMs, int quietMs)
    {
        Times t;
        pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
        for (;;) {
            const qint64 now = clock.nsecsElapsed();
            if (now > qint64(timeoutMs) * 1000000)
                break;
            if (t.settledNs >= 0 && now - t.settledNs > qint64(quietMs) * 1000000)
                break;
            while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
                handle(e, pid, clock.nsecsElapsed(), t);
                free(e);
            }
            if (xcb_connection_has_error(conn_))
                break;
            ::poll(&p, 1, 5);
        }
        forget();
        return t;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        free(r);
        return a;
    }

    pid_t windowPid(xcb_window_t w)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = 0;
        if (r && xcb_get_property_value_length(r) >= 4)
            pid = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(r)));
        free(r);
        return pid;
    }

    void handle(xcb_generic_event_t* e, pid_t pid, qint64 now, Times& t)
    {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* c = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (c->parent != root_ || damages_.count(c->window))
                return;
            const xcb_damage_damage_t d = xcb_generate_id(conn_);
            xcb_damage_create(conn_, d, c->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            damages_[c->window] = d;
            xcb_flush(conn_);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (m->event == root_ && windowPid(m->window) == pid) {
                mapped_.insert(m->window);
                if (t.mappedNs < 0)
                    t.mappedNs = now;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* d = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
            mapped_.erase(d->window);
            damages_.erase(d->window);
        } else if (type == damageEvent_) {
            const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            // Re-arm: a non-empty report comes once until the damage is taken.
            xcb_damage_subtract(conn_, d->damage, XCB_NONE, XCB_NONE);
            xcb_flush(conn_);
            if (!mapped_.count(d->drawable))
                return;
            if (t.firstPaintNs < 0)
                t.firstPaintNs = now;
            t.settledNs = now;
        }
    }

    // Damage objects of windows that outlive a run (or died with it) go.
    void forget()
    {
        for (const auto& [window, damage] : damages_)
            xcb_damage_destroy(conn_, damage);
        damages_.clear();
        mapped_.clear();
        xcb_flush(conn_);
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn_))
            free(e);
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    uint8_t damageEvent_ = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> damages_;
    std::set<xcb_window_t> mapped_;
    QString why_;
};
