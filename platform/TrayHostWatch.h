// The tray host seen from the X events alone, so that a program waiting in
// the tray is woken only when the host changes. The host is the owner of the
// selection _NET_SYSTEM_TRAY_S<screen>: its window's DestroyNotify says it
// is gone, and a new host announces itself with a MANAGER client message on
// the root window. Off X11 (Qt's offscreen platform, Wayland) Start does
// nothing and no signal comes.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <qwindowdefs.h>

#include <cstdint>

struct xcb_connection_t;

class TrayHostWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TrayHostWatch(QObject *parent = nullptr);
    ~TrayHostWatch() override;
    TrayHostWatch(const TrayHostWatch &) = delete;
    TrayHostWatch &operator=(const TrayHostWatch &) = delete;

    // Watches the tray of the screen that window (a native X window) is on,
    // from now until the end. Once only; later calls change nothing.
    void Start(WId window);
    // Whether Start found an X connection to watch.
    bool IsWatching() const { return m_connection != nullptr; }
    // The current host's window, 0 when there is none.
    std::uint32_t HostWindow() const { return m_host; }

signals:
    // Emitted from the event loop, after Qt has seen the event itself.
    void HostGone();
    void HostBack();

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // Reads the selection's owner and selects its StructureNotify; 0 when no
    // host runs (or its window went before it could be watched).
    std::uint32_t WatchOwner();
    void OnHostDestroyed(std::uint32_t window);
    void OnManager(std::uint32_t selection);
    // Adds mask to this client's event mask on window; false when the window
    // does not exist.
    bool SelectEvents(std::uint32_t window, std::uint32_t mask);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_selection = 0;  // _NET_SYSTEM_TRAY_S<screen>
    std::uint32_t m_manager = 0;    // MANAGER
    std::uint32_t m_host = 0;
};
