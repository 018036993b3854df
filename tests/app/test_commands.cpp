// The main window's commands on the offscreen platform: its two menus, the
// tray icon's messages, the mantra toggle, the option dialogs around the init
// step, and what each of the five ways out leaves behind. The offscreen
// platform has no tray host, so minimising here shows the no-tray behaviour;
// hiding to a real tray is the Xvfb script's part.
#include "ControlIds.h"
#include "CGlobalSettings.h"
#include "CTevrinDlg.h"
#include "Clock.h"
#include "MessageBox.h"
#include "MessageBoxBinding.h"
#include "MainWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace mainwindow;

constexpr int ID_TRAY_LOCATION = CTevrinDlg::ID_TRAY_LOCATION_OPTIONS;
constexpr int ID_TRAY_DATE_TIME = CTevrinDlg::ID_TRAY_DATE_TIME_OPTIONS;
constexpr int ID_TRAY_ABOUT = CTevrinDlg::ID_TRAY_ABOUT;

class Commands : public MainWindowTest {
protected:
    static void StoreFixedMoment() {
        StoreSettings([](CGlobalSettings &s) {
            s.m_strUseUserDateTime = QStringLiteral("1");
            s.m_strUserDate = QStringLiteral("2024-05-07");
            s.m_strUserTime = QStringLiteral("06:00:00");
        });
    }
    static QByteArray SettingsFile() {
        QFile file(QStringLiteral("Tevrin.settings"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs act on the next modal dialog as soon as it is up (over below, when
    // one is given).
    static void WhenModal(std::function<void(QDialog &)> act, const QDialog *below = nullptr) {
        auto *poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act, below] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog != below) {
                poll->stop();
                poll->deleteLater();
                act(*dialog);
            }
        });
        poll->start(10);
    }
    static void Click(QDialog &dialog, int id) {
        auto *button = dialog.findChild<QPushButton *>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    // DoModal with during run inside its loop; a run that does not end within
    // ten seconds is ended with -1.
    static int RunModal(CTevrinDlg &dlg, const std::function<void()> &during) {
        QTimer::singleShot(0, &dlg, during);
        QTimer::singleShot(10000, &dlg, [&dlg] { dlg.EndDialog(-1); });
        return dlg.DoModal();
    }
};

struct Item {
    int id;  // 0: separator
    const char *text;
};

void ExpectItems(const QMenu *menu, const std::vector<Item> &items) {
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), qsizetype(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const QAction *action = actions[qsizetype(i)];
        if (items[i].id == 0) {
            EXPECT_TRUE(action->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(action->objectName(), QString::number(items[i].id));
        EXPECT_EQ(action->text(), QLatin1String(items[i].text));
        // "&&" shows one ampersand and makes no mnemonic.
        if (action->text().contains(QLatin1Char('&'))) {
            EXPECT_EQ(action->iconText(), QString(action->text()).replace("&&", "&"));
        }
        EXPECT_FALSE(action->isCheckable());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
}

TEST_F(Commands, MenuBarAndTrayMenuHoldTheirItemsInOrder) {
    CTevrinDlg dlg;
    const QList<QAction *> bar = dlg.m_pMenuBar->actions();
    ASSERT_EQ(bar.size(), 1);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("More"));
    ExpectItems(bar[0]->menu(), {{32771, "Location Options"},
                                 {32780, "Date && Time Options"},
                                 {32772, "About..."},
                                 {0, nullptr},
                                 {32774, "Exit"}});
    ASSERT_EQ(dlg.m_trayMenu.actions().size(), 1);
    EXPECT_EQ(dlg.m_trayMenu.actions()[0]->text(), QStringLiteral("Restore"));
    ExpectItems(dlg.TrayPopup(), {{32775, "Restore"},
                                  {32776, "Location Options"},
                                  {32781, "Date && Time Options"},
                                  {0, nullptr},
                                  {32778, "About"},
                                  {32779, "Exit"}});
}

TEST_F(Commands, TrayDoubleClickInitialisesRefreshesAndShows) {
    CTevrinDlg dlg;
    ASSERT_TRUE(dlg.isHidden());
    // A single click or the middle button: nothing.
    dlg.OnTrayActivated(QSystemTrayIcon::Trigger);
    dlg.OnTrayActivated(QSystemTrayIcon::MiddleClick);
    EXPECT_FALSE(dlg.IsContextPrepared());
    EXPECT_TRUE(dlg.isHidden());

    dlg.OnTrayActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(dlg.isHidden());
    EXPECT_TRUE(dlg.IsContextPrepared());
    EXPECT_TRUE(dlg.m_record.Timer().isActive());
    EXPECT_EQ(dlg.m_record.Timer().interval(), 1000);
    EXPECT_EQ(dlg.FieldText(IDC_STANDARD_TIME), QStringLiteral("06:00:00"));
    EXPECT_EQ(dlg.FieldText(IDC_DATE_LINE), QStringLiteral("07-May-2024"));
    // Again while shown: the record is closed and prepared anew, one timer.
    dlg.OnTrayActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(dlg.IsContextPrepared());
    EXPECT_EQ(CFont::LiveCount(), 2);
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
}

TEST_F(Commands, TrayRightClickOpensThePopupLeftOfTheCursor) {
    CTevrinDlg dlg;
    QCursor::setPos(600, 300);
    const QPoint cursor = QCursor::pos();
    dlg.OnTrayActivated(QSystemTrayIcon::Context);
    QMenu *popup = dlg.TrayPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->geometry().right() + 1, cursor.x());
    EXPECT_EQ(popup->geometry().top(), cursor.y());
    popup->hide();
}

TEST_F(Commands, NityaDeviFocusTogglesTheMantraLine) {
    StoreFixedMoment();
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    QWidget *mantra = dlg.Control(IDC_MANTRA_LINE);
    QWidget *field = dlg.Control(IDC_NITYA_DEVI);
    ASSERT_NE(mantra, nullptr);
    ASSERT_NE(field, nullptr);
    mantra->hide();
    auto focus = [field](Qt::FocusReason reason) {
        QFocusEvent event(QEvent::FocusIn, reason);
        QApplication::sendEvent(field, &event);
    };
    focus(Qt::TabFocusReason);
    EXPECT_TRUE(dlg.m_bMantraVisible);
    EXPECT_FALSE(mantra->isHidden());
    focus(Qt::MouseFocusReason);
    EXPECT_FALSE(dlg.m_bMantraVisible);
    EXPECT_TRUE(mantra->isHidden());
    // A closing menu giving the focus back is no new focus of the field.
    focus(Qt::PopupFocusReason);
    EXPECT_TRUE(mantra->isHidden());
    // Another field's focus changes nothing.
    QFocusEvent other(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(dlg.Control(IDC_CHANDRA_KALA), &other);
    EXPECT_TRUE(mantra->isHidden());
}

TEST_F(Commands, TabIntoNityaDeviShowsTheMantraAndAClickThereChangesNothing) {
    StoreFixedMoment();
    CTevrinDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QWidget *mantra = dlg.Control(IDC_MANTRA_LINE);
    auto *nityaDevi = dlg.Control(IDC_NITYA_DEVI);
    auto *before = dlg.Control(IDC_KAALA);  // "Kaala", the field before it
    before->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(nityaDevi->hasFocus());
    EXPECT_FALSE(mantra->isHidden());
    QTest::mouseClick(nityaDevi, Qt::LeftButton);  // already focused: no new focus
    EXPECT_FALSE(mantra->isHidden());
    QTest::keyClick(nityaDevi, Qt::Key_Tab);  // leave ...
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);  // ... and return
    ASSERT_TRUE(nityaDevi->hasFocus());
    EXPECT_TRUE(mantra->isHidden());
}

TEST_F(Commands, MinimiseWithoutATrayHostKeepsTheWindowAndItsTimer) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    CTevrinDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    dlg.OnSysCommand(CTevrinDlg::SC_MINIMIZE);
    EXPECT_FALSE(dlg.isHidden());
    EXPECT_TRUE(dlg.m_record.Timer().isActive());
    EXPECT_TRUE(dlg.IsContextPrepared());
    // Through the window state, as the minimise box reports it.
    dlg.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_FALSE(dlg.isHidden());
    EXPECT_TRUE(dlg.m_record.Timer().isActive());
    EXPECT_TRUE(dlg.IsContextPrepared());
    dlg.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(dlg.isMinimized());
}

struct ExitCase {
    const char *name;
    std::function<void(CTevrinDlg &)> act;
    int result;
    bool saves;
    bool timerRuns;  // after the handler, inside the run
    bool prepared;   // after the handler
    int fonts;       // alive after the handler and after the run
};

TEST_F(Commands, EachWayOutDoesItsOwnCleanUp) {
    const auto key = [](int k) {
        return [k](CTevrinDlg &dlg) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(dlg.Control(IDC_NAKSHATRA), &press);
        };
    };
    const ExitCase cases[] = {
        {"close box", [](CTevrinDlg &dlg) { dlg.close(); }, IDCANCEL, true, false, false, 2},
        {"menu Exit", [](CTevrinDlg &dlg) { dlg.Command(32774)->trigger(); }, IDOK, false, false, false, 0},
        {"tray Exit", [](CTevrinDlg &dlg) { dlg.Command(32779)->trigger(); }, IDOK, false, true, true, 0},
        {"Enter", key(Qt::Key_Return), IDOK, false, false, false, 0},
        {"Esc", key(Qt::Key_Escape), IDCANCEL, false, false, false, 0},
    };
    for (const auto &c : cases) {
        StoreSettings([](CGlobalSettings &) {});
        const QByteArray before = SettingsFile();
        CTevrinDlg dlg;
        const int result = RunModal(dlg, [&] {
            EXPECT_TRUE(dlg.m_nid.isVisible()) << c.name;
            g_GlobalSettings.m_strCity = QStringLiteral("Changed, Elsewhere");
            c.act(dlg);
            EXPECT_EQ(dlg.m_record.Timer().isActive(), c.timerRuns) << c.name;
            EXPECT_EQ(dlg.IsContextPrepared(), c.prepared) << c.name;
            EXPECT_EQ(CFont::LiveCount(), c.fonts) << c.name;
        });
        EXPECT_EQ(result, c.result) << c.name;
        const QByteArray after = SettingsFile();
        EXPECT_EQ(after != before, c.saves) << c.name;
        EXPECT_EQ(after.contains("Changed, Elsewhere"), c.saves) << c.name;
        // Whatever the way out, the run leaves no timer and no record behind.
        EXPECT_FALSE(dlg.m_record.Timer().isActive()) << c.name;
        EXPECT_FALSE(dlg.IsContextPrepared()) << c.name;
        EXPECT_EQ(CFont::LiveCount(), c.fonts) << c.name;
        EXPECT_FALSE(dlg.m_nid.isVisible()) << c.name;  // the tray icon is gone
        EXPECT_TRUE(m_boxes.isEmpty()) << c.name;
    }
}

// A style that gives the standard buttons of dialogs icons, as the themes of
// some desktops do; set for the life of the object.
class StandardButtonIcons {
public:
    StandardButtonIcons() : m_previous(QApplication::style()->name()) {
        QApplication::setStyle(new Style(QStyleFactory::create(m_previous)));
    }
    ~StandardButtonIcons() { QApplication::setStyle(QStyleFactory::create(m_previous)); }

private:
    class Style : public QProxyStyle {
    public:
        using QProxyStyle::QProxyStyle;
        int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                      QStyleHintReturn *data) const override {
            if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
                return 1;
            return QProxyStyle::styleHint(hint, option, widget, data);
        }
    };
    QString m_previous;
};

TEST_F(Commands, DialogsAndMessageBoxesHaveTheirOwnCaptionACloseBoxNoMinimiseAndPlainButtons) {
    // A minimise button on a dialog iconified its owner with it, which then hid
    // to the tray out of reach; the captions are the dialogs' own. Under a
    // style that decorates standard buttons, every button shows its text only.
    const StandardButtonIcons icons;
    {
        QDialogButtonBox standard(QDialogButtonBox::Ok);
        ASSERT_FALSE(standard.button(QDialogButtonBox::Ok)->icon().isNull());  // the style at work
    }
    struct Case {
        const char *caption;
        std::function<void(CTevrinDlg &)> open;
    };
    const Case cases[] = {
        {"Settings....", [](CTevrinDlg &dlg) { dlg.Command(32771)->trigger(); }},
        {"Date & Time Options", [](CTevrinDlg &dlg) { dlg.Command(32780)->trigger(); }},
        {"About Tevrin", [](CTevrinDlg &dlg) { dlg.Command(32772)->trigger(); }},
        {"Tevrin", [](CTevrinDlg &) {
             const MessageBoxHandler recorder = SetMessageBoxHandler(nullptr);
             BindMessageBoxToQt();
             AfxMessageBox(QStringLiteral("No such location in DB"), MB_OK);
             SetMessageBoxHandler(recorder);
         }},
    };
    StoreSettings([](CGlobalSettings &) {});
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    for (const auto &c : cases) {
        bool seen = false;
        WhenModal([&](QDialog &dialog) {
            seen = true;
            EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.caption));
            const Qt::WindowFlags flags = dialog.windowFlags();
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << c.caption;
            EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << c.caption;  // only the hints below
            EXPECT_TRUE(flags & Qt::WindowTitleHint) << c.caption;
            EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << c.caption;
            EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << c.caption;
            EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << c.caption;
            const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
            EXPECT_FALSE(buttons.isEmpty()) << c.caption;
            for (const QPushButton *button : buttons) {
                EXPECT_TRUE(button->icon().isNull()) << c.caption << " " << button->text().toStdString();
                EXPECT_FALSE(button->text().isEmpty()) << c.caption;
            }
            dialog.reject();
        });
        c.open(dlg);
        EXPECT_TRUE(seen) << c.caption;
    }
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("|").toStdString();
}

TEST_F(Commands, CloseWithAFailingSaveReportsAndStillEnds) {
    StoreSettings([](CGlobalSettings &) {});
    CTevrinDlg dlg;
    const int result = RunModal(dlg, [&] {
        // The settings file's place is taken by a folder: the save fails.
        QFile::remove(QStringLiteral("Tevrin.settings"));
        std::filesystem::create_directory("Tevrin.settings");
        dlg.close();
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("COM ERROR "))) << m_boxes[0].toStdString();
    EXPECT_GT(m_boxes[0].size(), 10);
    EXPECT_FALSE(dlg.m_record.Timer().isActive());
}

TEST_F(Commands, CloseWhileHiddenSavesAndEnds) {
    StoreSettings([](CGlobalSettings &) {});
    CTevrinDlg dlg;
    const int result = RunModal(dlg, [&] {
        dlg.hide();
        g_GlobalSettings.m_strTimeOut = QStringLiteral("9");
        dlg.close();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(SettingsFile().contains("<TimeOut>9</TimeOut>"));
}

// While a dialog of the tray menu runs with the window hidden, minimised by
// the window manager (with a box over it or not), every kind of click on the
// tray icon brings it back un-minimised and on top, and does nothing else:
// no menu, no init step, the window stays hidden. The dialog then still
// works.
TEST_F(Commands, WhileADialogRunsTheTrayIconOnlyBringsItBack) {
    struct Case {
        int command;
        bool box;  // "No such location in DB" over the dialog
        QSystemTrayIcon::ActivationReason reason;
    };
    const Case cases[] = {
        {ID_TRAY_LOCATION, false, QSystemTrayIcon::Context},
        {ID_TRAY_LOCATION, true, QSystemTrayIcon::Trigger},
        {ID_TRAY_DATE_TIME, false, QSystemTrayIcon::DoubleClick},
        {ID_TRAY_DATE_TIME, true, QSystemTrayIcon::MiddleClick},
        {ID_TRAY_ABOUT, false, QSystemTrayIcon::Trigger},
    };
    StoreSettings([](CGlobalSettings &) {});
    const MessageBoxHandler recorder = SetMessageBoxHandler(nullptr);
    BindMessageBoxToQt();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << (c.box ? " with the box" : "") << ", reason " << c.reason);
        CTevrinDlg dlg;  // hidden, its record cleared, as after hiding to the tray
        bool checked = false;
        const auto trayClick = [&](QWidget &top, const QList<QWidget *> &minimised) {
            for (QWidget *w : minimised)
                w->setWindowState(Qt::WindowMinimized);
            dlg.OnTrayActivated(c.reason);
            for (QWidget *w : minimised)
                EXPECT_FALSE(w->isMinimized()) << w->windowTitle().toStdString();
            EXPECT_TRUE(top.isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &top);
            EXPECT_FALSE(dlg.TrayPopup()->isVisible());
            EXPECT_TRUE(dlg.isHidden());
            EXPECT_FALSE(dlg.IsContextPrepared());
            checked = true;
        };
        WhenModal([&](QDialog &dialog) {
            if (c.box) {
                WhenModal(
                    [&](QDialog &box) {
                        trayClick(box, {&dialog, &box});
                        box.accept();
                    },
                    &dialog);
                AfxMessageBox(QStringLiteral("No such location in DB"), MB_OK);
                EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
            } else {
                trayClick(dialog, {&dialog});
            }
            Click(dialog, IDOK);
        });
        QFile::remove(QStringLiteral("Tevrin.settings"));
        dlg.Command(c.command)->trigger();
        EXPECT_TRUE(checked);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // OK saved (the about box saves nothing).
        EXPECT_EQ(QFile::exists(QStringLiteral("Tevrin.settings")), c.command != ID_TRAY_ABOUT);
    }
    SetMessageBoxHandler(recorder);
    // With no dialog the clicks are the icon's own again.
    CTevrinDlg dlg;
    dlg.OnTrayActivated(QSystemTrayIcon::Context);
    EXPECT_TRUE(dlg.TrayPopup()->isVisible());
    dlg.TrayPopup()->hide();
}

TEST_F(Commands, RestoreShowsAndRunsTheInitStepOnce) {
    CTevrinDlg dlg;
    dlg.OnInitDialog();
    for (int i = 0; i < 3; ++i)
        dlg.Command(32775)->trigger();
    EXPECT_FALSE(dlg.isHidden());
    EXPECT_TRUE(dlg.IsContextPrepared());
    EXPECT_TRUE(dlg.m_record.Timer().isActive());
    EXPECT_EQ(CFont::LiveCount(), 2);
}

TEST_F(Commands, MenuBarOptionsStopEverythingAndRunTheInitStepAfterCancel) {
    CTevrinDlg dlg;
    dlg.OnInitDialog();
    ASSERT_TRUE(dlg.m_record.Timer().isActive());
    // A change on disk that only the init step after the dialog can pick up.
    StoreSettings([](CGlobalSettings &s) { s.m_strTimeOut = QStringLiteral("5"); });
    for (int id : {32771, 32780}) {
        bool stoppedDuring = false;
        WhenModal([&](QDialog &dialog) {
            stoppedDuring = !dlg.m_record.Timer().isActive() && !dlg.IsContextPrepared();
            Click(dialog, IDCANCEL);
        });
        dlg.Command(id)->trigger();
        EXPECT_TRUE(stoppedDuring) << id;
        EXPECT_TRUE(dlg.IsContextPrepared()) << id;
        EXPECT_TRUE(dlg.m_record.Timer().isActive()) << id;
        EXPECT_EQ(dlg.m_record.Timer().interval(), 5000) << id;
    }
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
}

TEST_F(Commands, MenuBarLocationOptionsOkShowsTheNewPlace) {
    StoreFixedMoment();
    CTevrinDlg dlg;
    dlg.OnInitDialog();
    const QString bangaloreSunrise = dlg.FieldText(IDC_SUNRISE);
    ASSERT_FALSE(bangaloreSunrise.isEmpty());
    WhenModal([](QDialog &dialog) {
        // Typed as the user may type them: far-out degrees and no zone at all.
        dialog.findChild<QLineEdit *>(QString::number(settingsdlg::IDC_LONG_DEG))->setText(QStringLiteral("999"));
        dialog.findChild<QLineEdit *>(QString::number(settingsdlg::IDC_ZONE_HOURS))->clear();
        dialog.findChild<QLineEdit *>(QString::number(settingsdlg::IDC_ZONE_MINUTES))->clear();
        Click(dialog, IDOK);
    });
    dlg.Command(32771)->trigger();
    EXPECT_TRUE(dlg.IsContextPrepared());
    EXPECT_FALSE(dlg.m_record.Timer().isActive());  // fixed moment: no timer
    EXPECT_TRUE(SettingsFile().contains("<LongitudeHH>999</LongitudeHH>"));
    EXPECT_TRUE(SettingsFile().contains("<TimeZoneHH></TimeZoneHH>") ||
                SettingsFile().contains("<TimeZoneHH/>"));
    EXPECT_NE(dlg.FieldText(IDC_SUNRISE), bangaloreSunrise);
    EXPECT_EQ(dlg.FieldText(IDC_STANDARD_TIME), QStringLiteral("06:00:00"));
    EXPECT_FALSE(dlg.FieldText(IDC_TITHI).isEmpty());
    // Later refreshes of such values go on working too.
    for (int i = 0; i < 3; ++i)
        dlg.RefreshDisplay();
    EXPECT_EQ(dlg.FieldText(IDC_DATE_LINE), QStringLiteral("07-May-2024"));
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
}

TEST_F(Commands, TrayOptionsOnlyRunTheDialog) {
    CTevrinDlg dlg;
    dlg.OnInitDialog();
    bool runningDuring = false;
    WhenModal([&](QDialog &dialog) {
        runningDuring = dlg.m_record.Timer().isActive() && dlg.IsContextPrepared();
        auto *refresh = dialog.findChild<QComboBox *>(QString::number(settingsdlg::IDC_REFRESH));
        refresh->setCurrentIndex(4);  // 5 seconds
        Click(dialog, IDOK);
    });
    dlg.Command(32776)->trigger();
    EXPECT_TRUE(runningDuring);
    EXPECT_TRUE(dlg.m_record.Timer().isActive());
    EXPECT_EQ(dlg.m_record.Timer().interval(), 1000);  // until the next init step
    EXPECT_EQ(g_GlobalSettings.m_strTimeOut, QStringLiteral("5"));
    EXPECT_TRUE(SettingsFile().contains("<TimeOut>5</TimeOut>"));

    WhenModal([](QDialog &dialog) { Click(dialog, IDCANCEL); });
    dlg.Command(32781)->trigger();
    EXPECT_TRUE(dlg.m_record.Timer().isActive());
    EXPECT_TRUE(dlg.IsContextPrepared());

    dlg.Command(32775)->trigger();  // Restore: the init step takes the new interval
    EXPECT_EQ(dlg.m_record.Timer().interval(), 5000);
}

TEST_F(Commands, MenuBarDateTimeOptionsOkSwitchesToTheFixedMoment) {
    CTevrinDlg dlg;
    dlg.OnInitDialog();
    ASSERT_TRUE(dlg.m_record.Timer().isActive());
    WhenModal([](QDialog &dialog) {
        dialog.findChild<QRadioButton *>(QString::number(datetimedlg::IDC_USER_CLOCK))->setChecked(true);
        Click(dialog, IDOK);
    });
    dlg.Command(32780)->trigger();
    EXPECT_FALSE(dlg.m_record.Timer().isActive());
    EXPECT_TRUE(SettingsFile().contains("<UseUserDateTime>1</UseUserDateTime>"));
    EXPECT_EQ(dlg.FieldText(IDC_STANDARD_TIME), g_GlobalSettings.m_strUserTime);
}

TEST_F(Commands, AboutFromEveryPlaceLeavesTheStateAlone) {
    CTevrinDlg dlg;
    dlg.OnInitDialog();
    const QByteArray before = SettingsFile();
    const std::function<void()> opens[] = {
        [&] { dlg.Command(32772)->trigger(); },
        [&] { dlg.Command(32778)->trigger(); },
        [&] { dlg.OnSysCommand(CTevrinDlg::IDM_ABOUTBOX); },
        [&] { dlg.OnSysCommand(CTevrinDlg::IDM_ABOUTBOX | 0x3); },  // low bits are masked off
    };
    for (const auto &open : opens) {
        QString title;
        WhenModal([&](QDialog &dialog) {
            title = dialog.windowTitle();
            Click(dialog, IDOK);
        });
        open();
        EXPECT_EQ(title, QStringLiteral("About Tevrin"));
        EXPECT_TRUE(dlg.m_record.Timer().isActive());
        EXPECT_TRUE(dlg.IsContextPrepared());
    }
    EXPECT_EQ(SettingsFile(), before);
}

}  // namespace

int main(int argc, char **argv) { return RunQtTests(argc, argv); }
