#include "FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace mainwindow {

namespace {

// The window manager answers within a few milliseconds; the start must not
// hang on one that never does.
constexpr auto kAnswerWait = std::chrono::milliseconds(250);
constexpr auto kPollPause = std::chrono::milliseconds(2);
// Larger than any border or title bar: such a value is not a frame's.
constexpr std::uint32_t kMaxExtent = 1000;

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window manager lists the request among the hints it supports.
bool Offers(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t supported, xcb_atom_t request) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        if (atoms[i] == request)
            return true;
    return false;
}

// _NET_FRAME_EXTENTS of the window (left, right, top, bottom), once set.
std::optional<QMargins> ReadExtents(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t extents,
                                    qreal ratio) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4 * int(sizeof(std::uint32_t)))
        return std::nullopt;
    const auto *v = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < 4; ++i)
        if (v[i] > kMaxExtent)
            return std::nullopt;
    // The window system counts device pixels, the window device-independent ones.
    const auto scaled = [ratio](std::uint32_t pixels) { return int(std::lround(pixels / ratio)); };
    return QMargins(scaled(v[0]), scaled(v[2]), scaled(v[1]), scaled(v[3]));
}

}  // namespace

std::optional<QMargins> RequestFrameExtents(QWidget &window) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_atom_t request = InternAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = InternAtom(connection, "_NET_FRAME_EXTENTS");
    const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
        !Offers(connection, tree->root, supported, request))
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    // Qt reads the connection's events on a thread of its own: the answer is
    // looked for in the property rather than waited for as an event.
    const qreal ratio = window.devicePixelRatioF() > 0 ? window.devicePixelRatioF() : 1.0;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    for (;;) {
        if (auto margins = ReadExtents(connection, id, extents, ratio))
            return margins;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(kPollPause);
    }
}

}  // namespace mainwindow
