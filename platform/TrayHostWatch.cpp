#include "TrayHostWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace {

template <class T>
struct FreeReply {
    T *reply;
    ~FreeReply() { std::free(reply); }
    T *operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

std::uint32_t InternAtom(xcb_connection_t *connection, const std::string &name) {
    const FreeReply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.c_str()), nullptr)};
    return reply ? reply->atom : 0;
}

// The number of the screen whose root window is root, or -1.
int ScreenOfRoot(xcb_connection_t *connection, std::uint32_t root) {
    int number = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it), ++number) {
        if (it.data->root == root)
            return number;
    }
    return -1;
}

}  // namespace

TrayHostWatch::TrayHostWatch(QObject *parent) : QObject(parent) {}

TrayHostWatch::~TrayHostWatch() {
    if (m_connection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayHostWatch::Start(WId window) {
    if (m_connection || !qGuiApp)
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return;

    xcb_generic_error_t *error = nullptr;
    const FreeReply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(
        connection, xcb_query_tree(connection, xcb_window_t(window)), &error)};
    std::free(error);
    if (!tree)
        return;
    const int screen = ScreenOfRoot(connection, tree->root);
    if (screen < 0)
        return;
    const std::uint32_t selection =
        InternAtom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
    const std::uint32_t manager = InternAtom(connection, "MANAGER");
    if (!selection || !manager)
        return;

    m_connection = connection;
    m_root = tree->root;
    m_selection = selection;
    m_manager = manager;
    // MANAGER is sent to the root window's StructureNotify listeners. Qt
    // listens there itself; what it selected stays selected.
    if (!SelectEvents(m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
        m_connection = nullptr;
        return;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_host = WatchOwner();
}

bool TrayHostWatch::SelectEvents(std::uint32_t window, std::uint32_t mask) {
    xcb_generic_error_t *error = nullptr;
    const FreeReply<xcb_get_window_attributes_reply_t> attributes{xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), &error)};
    std::free(error);
    if (!attributes)
        return false;
    // The mask is this client's own; every bit in it is kept.
    const std::uint32_t wanted = attributes->your_event_mask | mask;
    if (wanted == attributes->your_event_mask)
        return true;
    // Checked, so that a window gone meanwhile is answered here and not
    // reported by Qt as an X error.
    error = xcb_request_check(m_connection, xcb_change_window_attributes_checked(
                                                m_connection, window, XCB_CW_EVENT_MASK, &wanted));
    const bool selected = error == nullptr;
    std::free(error);
    return selected;
}

std::uint32_t TrayHostWatch::WatchOwner() {
    const FreeReply<xcb_get_selection_owner_reply_t> reply{xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr)};
    const std::uint32_t owner = reply ? reply->owner : 0;
    // A host whose window went between the two requests is no host.
    if (owner == 0 || !SelectEvents(owner, XCB_EVENT_MASK_STRUCTURE_NOTIFY))
        return 0;
    return owner;
}

bool TrayHostWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Handled after Qt's own handling: its tray icon learns of the host too.
    switch (event->response_type & 0x7F) {
    case XCB_DESTROY_NOTIFY: {
        const std::uint32_t window = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        if (window != 0 && window == m_host)
            QMetaObject::invokeMethod(
                this, [this, window] { OnHostDestroyed(window); }, Qt::QueuedConnection);
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->type == m_manager && client->format == 32) {
            const std::uint32_t selection = client->data.data32[1];
            QMetaObject::invokeMethod(
                this, [this, selection] { OnManager(selection); }, Qt::QueuedConnection);
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void TrayHostWatch::OnHostDestroyed(std::uint32_t window) {
    if (window != m_host)
        return;  // a host that had already given the tray to another
    m_host = 0;
    emit HostGone();
}

void TrayHostWatch::OnManager(std::uint32_t selection) {
    if (selection != m_selection)
        return;  // another screen's tray, or another selection's manager
    const std::uint32_t owner = WatchOwner();
    if (owner == m_host)
        return;
    m_host = owner;
    if (owner)
        emit HostBack();
    else
        emit HostGone();
}
