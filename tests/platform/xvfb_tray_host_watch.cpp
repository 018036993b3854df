// The tray host watch against a real X server (Xvfb): the test plays the
// tray host itself on a connection of its own, owning the selection
// _NET_SYSTEM_TRAY_S<screen> with a window and announcing it with MANAGER
// as a host does. Run once on the xcb platform and once on the offscreen
// platform, where the watch must stay out of the way (the script picks each
// run's cases). Absent signals are checked after a later event that does
// signal: the X server delivers events in order.
#include "TrayHostWatch.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWaitMs = 5000;

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The test's own connection, standing for the tray host's process.
class HostConnection {
public:
    HostConnection() : m_connection(xcb_connect(nullptr, &m_screen)) {
        int number = 0;
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
             xcb_screen_next(&it), ++number) {
            if (number == m_screen)
                m_root = it.data->root;
        }
    }
    ~HostConnection() { xcb_disconnect(m_connection); }
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    bool Ok() const { return !xcb_connection_has_error(m_connection) && m_root != 0; }
    xcb_connection_t *Get() const { return m_connection; }
    xcb_window_t Root() const { return m_root; }

    xcb_atom_t Atom(const std::string &name) const {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(name.size()), name.c_str()),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    xcb_atom_t TraySelection() const { return Atom("_NET_SYSTEM_TRAY_S" + std::to_string(m_screen)); }

    xcb_window_t NewWindow() const {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    // Takes selection with window and tells the root window's listeners.
    void Announce(xcb_atom_t selection, xcb_window_t owner) const {
        xcb_set_selection_owner(m_connection, owner, selection, XCB_CURRENT_TIME);
        SendManager(selection, owner);
    }
    void SendManager(xcb_atom_t selection, xcb_window_t owner) const {
        SendToRoot(Atom("MANAGER"), selection, owner);
    }
    // A client message of type to the root window's StructureNotify listeners.
    void SendToRoot(xcb_atom_t type, std::uint32_t selection = 0, std::uint32_t owner = 0) const {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_root;
        event.type = type;
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = selection;
        event.data.data32[2] = owner;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }
    void Destroy(xcb_window_t window) const {
        xcb_destroy_window(m_connection, window);
        xcb_flush(m_connection);
    }
    // A round trip: everything sent before has reached the server.
    void Sync() const { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    int m_screen = 0;
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

// Sees a client message of one type arrive in the application.
class MessageSeen : public QAbstractNativeEventFilter {
public:
    explicit MessageSeen(xcb_atom_t type) : m_type(type) { qApp->installNativeEventFilter(this); }
    ~MessageSeen() override { qApp->removeNativeEventFilter(this); }
    bool seen = false;

protected:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<const xcb_client_message_event_t *>(event)->type == m_type)
            seen = true;
        return false;
    }

private:
    xcb_atom_t m_type;
};

// A watch started on a window of the application, with its two signals counted.
class TrayHostWatchX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OnX11()) << "the xcb platform's cases (under Xvfb)";
        ASSERT_TRUE(m_host.Ok());
        m_selection = m_host.TraySelection();
        ASSERT_NE(m_selection, XCB_ATOM_NONE);
        m_window.create();
    }
    void TearDown() override {
        // No host is left to the next case.
        for (xcb_window_t w : m_hostWindows)
            m_host.Destroy(w);
        m_host.Sync();
    }
    xcb_window_t NewHost() {
        const xcb_window_t w = m_host.NewWindow();
        m_hostWindows.push_back(w);
        m_host.Announce(m_selection, w);
        m_host.Sync();
        return w;
    }
    void EndHost(xcb_window_t w) {
        m_host.Destroy(w);
        m_host.Sync();
        std::erase(m_hostWindows, w);
    }
    // Everything the host sent before has been read and acted on by the
    // application: a marker message sent last has arrived, and what the
    // watch queued for the events before it has run.
    void AllRead() {
        MessageSeen marker(m_host.Atom("TEVRIN_TEST_MARKER"));
        m_host.SendToRoot(m_host.Atom("TEVRIN_TEST_MARKER"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return marker.seen; }, kWaitMs));
        QCoreApplication::sendPostedEvents();
    }
    void Start() {
        m_watch = std::make_unique<TrayHostWatch>();
        m_gone = std::make_unique<QSignalSpy>(m_watch.get(), &TrayHostWatch::HostGone);
        m_back = std::make_unique<QSignalSpy>(m_watch.get(), &TrayHostWatch::HostBack);
        m_watch->Start(m_window.winId());
        ASSERT_TRUE(m_watch->IsWatching());
    }

    HostConnection m_host;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    QWindow m_window;
    std::vector<xcb_window_t> m_hostWindows;
    std::unique_ptr<TrayHostWatch> m_watch;
    std::unique_ptr<QSignalSpy> m_gone;
    std::unique_ptr<QSignalSpy> m_back;
};

TEST_F(TrayHostWatchX11, AHostRunningAtStartIsWatchedUntilItsWindowGoes) {
    const xcb_window_t host = NewHost();
    Start();
    EXPECT_EQ(m_watch->HostWindow(), host);
    EndHost(host);
    ASSERT_TRUE(m_gone->wait(kWaitMs));
    EXPECT_EQ(m_watch->HostWindow(), 0u);
    EXPECT_EQ(m_back->count(), 0);
}

TEST_F(TrayHostWatchX11, AHostStartingLaterIsBackAndItsEndIsSeen) {
    Start();
    EXPECT_EQ(m_watch->HostWindow(), 0u);
    const xcb_window_t first = NewHost();
    ASSERT_TRUE(m_back->wait(kWaitMs));
    EXPECT_EQ(m_watch->HostWindow(), first);
    EndHost(first);
    ASSERT_TRUE(m_gone->wait(kWaitMs));
    // And again: the second host is watched as the first was.
    const xcb_window_t second = NewHost();
    ASSERT_TRUE(m_back->wait(kWaitMs));
    EXPECT_EQ(m_watch->HostWindow(), second);
    EndHost(second);
    ASSERT_TRUE(m_gone->wait(kWaitMs));
    EXPECT_EQ(m_gone->count(), 2);
    EXPECT_EQ(m_back->count(), 2);
}

TEST_F(TrayHostWatchX11, AHostThatHandedTheTrayOnEndsUnnoticed) {
    const xcb_window_t old = NewHost();
    Start();
    const xcb_window_t successor = NewHost();  // takes the selection while old still runs
    ASSERT_TRUE(m_back->wait(kWaitMs));
    EXPECT_EQ(m_watch->HostWindow(), successor);
    EndHost(old);
    EndHost(successor);
    ASSERT_TRUE(m_gone->wait(kWaitMs));
    EXPECT_EQ(m_gone->count(), 1);
    EXPECT_EQ(m_back->count(), 1);
}

TEST_F(TrayHostWatchX11, OtherEventsChangeNothing) {
    const xcb_window_t host = NewHost();
    Start();
    // Another selection's manager, another screen's tray, a MANAGER naming a
    // window that owns nothing, and a window of the application's own that
    // goes (Qt hears its DestroyNotify).
    const xcb_window_t stranger = m_host.NewWindow();
    m_hostWindows.push_back(stranger);
    m_host.SendManager(m_host.Atom("_XSETTINGS_S0"), stranger);
    m_host.SendManager(m_host.Atom("_NET_SYSTEM_TRAY_S7"), stranger);
    m_host.SendManager(m_selection, stranger);
    {
        QWindow own;
        own.create();
    }
    // The application's own requests reach the server before the marker.
    xcb_connection_t *qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    AllRead();
    EXPECT_EQ(m_watch->HostWindow(), host);
    EXPECT_EQ(m_back->count(), 0);
    EXPECT_EQ(m_gone->count(), 0);
    EndHost(host);
    ASSERT_TRUE(m_gone->wait(kWaitMs));
    EXPECT_EQ(m_gone->count(), 1);
    EXPECT_EQ(m_back->count(), 0);
}

TEST_F(TrayHostWatchX11, AHostGoneBeforeItCouldBeWatchedIsNoHost) {
    Start();
    // The host's window ends before its MANAGER is read: the selection has
    // no owner by then.
    const xcb_window_t brief = NewHost();
    EndHost(brief);
    AllRead();
    EXPECT_EQ(m_watch->HostWindow(), 0u);
    EXPECT_EQ(m_back->count(), 0);
    const xcb_window_t lasting = NewHost();
    ASSERT_TRUE(m_back->wait(kWaitMs));
    EXPECT_EQ(m_watch->HostWindow(), lasting);
    EXPECT_EQ(m_back->count(), 1);
    EXPECT_EQ(m_gone->count(), 0);
}

TEST_F(TrayHostWatchX11, QtKeepsWhatItSelectedOnTheRootWindow) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t *qt = x11->connection();
    auto mask = [&] {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            qt, xcb_get_window_attributes(qt, m_host.Root()), nullptr);
        const std::uint32_t m = reply ? reply->your_event_mask : 0;
        std::free(reply);
        return m;
    };
    const std::uint32_t before = mask();
    Start();
    const std::uint32_t after = mask();
    EXPECT_EQ(after & before, before);
    EXPECT_NE(after & XCB_EVENT_MASK_STRUCTURE_NOTIFY, 0u);
}

TEST(TrayHostWatchOffscreen, StartDoesNothing) {
    ASSERT_FALSE(OnX11()) << "the offscreen platform's case";
    TrayHostWatch watch;
    QWindow window;
    window.create();
    watch.Start(window.winId());
    EXPECT_FALSE(watch.IsWatching());
    EXPECT_EQ(watch.HostWindow(), 0u);
}

}  // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
