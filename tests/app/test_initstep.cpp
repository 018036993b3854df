// The main window's init step, refresh timer and modal run, offscreen.
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>

#include "ControlIds.h"
#include "CGlobalSettings.h"
#include "CSettingsDlg.h"
#include "CTevrinDlg.h"
#include "Clock.h"
#include "MessageBox.h"
#include "MainWindowTest.h"

namespace {

using namespace mainwindow;

// Adds to MainWindowTest only the path of Tevrin.settings inside the fixture's m_dir, where the
// tests below expect the init step to read and write the settings file.
class InitStep : public MainWindowTest {
protected:
    QString SettingsPath() const { return QDir(m_dir.path()).filePath("Tevrin.settings"); }
};

}  // namespace

// Starts with no settings file: the step must write the defaults, show the city's almanac for the
// pinned clock moment without any box, and run a repeating one-second timer that picks up a moved
// clock.
TEST_F(InitStep, FirstRunWritesDefaultsShowsBangaloreAndTicksEverySecond) {
    ASSERT_FALSE(QFile::exists(SettingsPath()));
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("|").toStdString();
    ASSERT_TRUE(QFile::exists(SettingsPath()));
    CGlobalSettings stored;
    LoadSettings(stored);
    EXPECT_TRUE(stored.m_bLoaded);
    EXPECT_EQ(stored.GetCity(), "Bangalore, India");
    EXPECT_EQ(stored.GetUserDate(), "2024-05-07");  // today by the pinned clock

    EXPECT_TRUE(dlg.IsContextPrepared());
    EXPECT_TRUE(dlg.m_record.Timer().isActive());
    EXPECT_EQ(dlg.m_record.Timer().interval(), 1000);
    EXPECT_EQ(dlg.FieldText(IDC_DATE_LINE), "07-May-2024");
    EXPECT_EQ(dlg.FieldText(IDC_STANDARD_TIME), "06:00:00");
    EXPECT_EQ(dlg.FieldText(IDC_AYANAMSHA), QString::fromLatin1("24\xB0 11' 50\""));  // Lahiri
    // 77° 35′ east is stored as degrees and minutes, so the context must hold 77 + 35/60 =
    // 77.58333… decimal degrees.
    EXPECT_NEAR(dlg.m_record.Context().longitude, 77.0 + 35.0 / 60.0, 1e-9);

    // A tick refreshes from the clock.
    SetClockSource([] { return kClockMoment + 5; });
    // 1300 ms leaves room for one 1000 ms tick plus 300 ms of slack; that tick reads the new
    // source, kClockMoment + 5, so the field goes from 06:00:00 to 06:00:05.
    QTest::qWait(1300);
    EXPECT_EQ(dlg.FieldText(IDC_STANDARD_TIME), "06:00:05");
}

TEST_F(InitStep, FixedMomentRefreshesOnceAndStartsNoTimer) {
    StoreSettings([](CGlobalSettings &s) {
        s.m_strUseUserDateTime = "1";
        s.m_strUserDate = "2024-05-07";
        s.m_strUserTime = "06:00:00";
    });
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    EXPECT_TRUE(m_boxes.isEmpty());
    // With UseUserDateTime "1" the step refreshes once for the stored moment and leaves the timer
    // stopped.
    EXPECT_FALSE(dlg.m_record.Timer().isActive());
    EXPECT_EQ(dlg.FieldText(IDC_VAARAM), "Monday");   // Vaaram: sunrise is 9 s later
    EXPECT_EQ(dlg.FieldText(IDC_WEEKDAY), "Tuesday");  // Weekday
    // Typed text stays, as nothing refreshes any more.
    qobject_cast<QLineEdit *>(dlg.Control(IDC_STANDARD_TIME))->setText("typed");
    // An hour ahead on the clock, then a wait: any refresh would overwrite "typed", so the check
    // shows that none runs.
    SetClockSource([] { return kClockMoment + 3600; });
    QTest::qWait(100);
    EXPECT_EQ(dlg.FieldText(IDC_STANDARD_TIME), "typed");
}

TEST_F(InitStep, RefreshIntervalIsKeptAsStoredWithinTheTimersRangeAndAnUntouchedDialogKeepsIt) {
    struct Case {
        const char *timeOut;
        int seconds;         // the interval in use
        const char *stored;  // what OK in the Location dialog writes
    };
    // Read the atoi way, then at least 1 (a 0 ms timer would keep a core
    // busy) and at most 2147483, the most whole seconds whose milliseconds
    // an int holds; above 60 as stored, while the dialog offers 1 to 60. An
    // interval the dialog offers it stores as its entry; any other, left
    // untouched, as it was.
    const Case cases[] = {
        {"0", 1, "0"},       {"", 1, ""},           {"abc", 1, "abc"},        {"NaN", 1, "NaN"},
        {"-5", 1, "-5"},     {"1", 1, "1"},         {"7x", 7, "7"},           {" 60", 60, "60"},
        {"61", 61, "61"},    {"120", 120, "120"},   {"600", 600, "600"},      {"2147483", 2147483, "2147483"},
        {"2147484", 2147483, "2147484"}, {"99999999999", 2147483, "99999999999"},
        {"-99999999999", 1, "-99999999999"},
    };
    for (const Case &c : cases) {
        // Each case stores only the TimeOut text; the global is reset so that this case's stored
        // value, not the previous one's, is what the step loads.
        StoreSettings([&](CGlobalSettings &s) { s.m_strTimeOut = c.timeOut; });
        g_GlobalSettings = CGlobalSettings();
        CTevrinDlg dlg;
        dlg.InitializeDisplay();
        EXPECT_EQ(dlg.GetRefreshInterval(), c.seconds) << c.timeOut;
        EXPECT_TRUE(dlg.m_record.Timer().isActive()) << c.timeOut;
        // For example, 2147483 s gives 2147483000 ms, under the int limit 2147483647; 2147484 s
        // would give 2147484000, so that case runs at 2147483 s.
        EXPECT_EQ(dlg.m_record.Timer().interval(), 1000 * c.seconds) << c.timeOut;
        EXPECT_EQ(g_GlobalSettings.m_strTimeOut, QLatin1String(c.timeOut));  // kept as stored

        // The Location dialog's OK, nothing touched: the next init step runs
        // at the same interval.
        {
            // The OK button is found by its object name, the number IDOK; the block ends the
            // dialog before the file is read back.
            CSettingsDlg settings;
            settings.show();
            settings.findChild<QPushButton *>(QString::number(IDOK))->click();
        }
        CGlobalSettings reread;
        LoadSettings(reread);
        EXPECT_EQ(reread.m_strTimeOut, QLatin1String(c.stored)) << c.timeOut;
        // A second step reads what OK wrote: " 60" came back as "60" and still yields 60 s, while
        // "2147484", written unchanged, is still held to 2147483 s.
        dlg.InitializeDisplay();
        EXPECT_EQ(dlg.m_record.Timer().interval(), 1000 * c.seconds) << c.timeOut;
        dlg.m_record.Timer().stop();
    }
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("|").toStdString();
}

TEST_F(InitStep, FailingSettingsLoadShowsComErrorAndStopsTheStep) {
    // A damaged settings file that cannot be moved aside: the load raises.
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Tevrin><GlobalSettings>");
    file.close();
    // mkpath makes the .bad folder with a child in it, so a non-empty folder, not a file, sits
    // where the damaged file would be moved.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("Tevrin.settings.bad/keep"));

    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].startsWith("COM ERROR ")) << m_boxes[0].toStdString();
    // The box must carry some text after the "COM ERROR " prefix, not the prefix alone.
    EXPECT_GT(m_boxes[0].size(), QString("COM ERROR ").size());
    EXPECT_FALSE(dlg.IsContextPrepared());
    EXPECT_EQ(dlg.m_record.Context().horaTable, nullptr);
    EXPECT_FALSE(dlg.m_record.Timer().isActive());
    EXPECT_EQ(dlg.FieldText(IDC_DATE_LINE), "");
    // A tick in this state changes nothing.
    dlg.RefreshDisplay();
    EXPECT_EQ(dlg.FieldText(IDC_STANDARD_TIME), "");
}

TEST_F(InitStep, UnreadableWorkingFolderShowsTheErrorAndRunsNothing) {
    QTemporaryDir doomed;
    std::filesystem::current_path(doomed.path().toStdString());
    // After removing the folder the process stands in, getcwd fails; the step must show its box
    // before loading the settings.
    ASSERT_TRUE(QDir().rmdir(doomed.path()));
    char probe[8];
    ASSERT_EQ(getcwd(probe, sizeof probe), nullptr);

    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].startsWith("Error in Initialization")) << m_boxes[0].toStdString();
    EXPECT_FALSE(g_GlobalSettings.m_bLoaded);  // the settings were not touched
    EXPECT_FALSE(dlg.IsContextPrepared());
    EXPECT_FALSE(dlg.m_record.Timer().isActive());
    // No fonts are left alive here, against the two a successful step keeps (see the
    // repeated-steps test).
    EXPECT_EQ(CFont::LiveCount(), 0);
}

TEST_F(InitStep, LongWorkingFolderIsUsedWhole) {
    std::filesystem::path deep = std::filesystem::current_path();
    for (int i = 0; i < 12; ++i)
        deep /= std::string(60, char('a' + i));
    std::filesystem::create_directories(deep);
    // Twelve names of 60 letters plus their separators add 12 × 61 = 732 characters, so the path
    // passes 700 whatever the starting folder.
    ASSERT_GT(deep.string().size(), 700u);
    std::filesystem::current_path(deep);
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(std::filesystem::exists(deep / "Tevrin.settings"));
    EXPECT_EQ(dlg.FieldText(IDC_DATE_LINE), "07-May-2024");  // no ephe here: the built-in model
}

TEST_F(InitStep, RepeatedStepsKeepOnePreparationOneFontPairOneTimer) {
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    ASSERT_EQ(CFont::LiveCount(), 2);
    for (int i = 0; i < 20; ++i)  // warm up caches and the allocator
        dlg.InitializeDisplay();
    // uordblks is glibc's count of heap bytes in use. At some 13 KB a leak per step, 200 steps
    // would add about 2.6 MB, far over the 200 KB bound, while ordinary allocator noise stays
    // under it.
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 200; ++i)
        dlg.InitializeDisplay();
    const size_t after = mallinfo2().uordblks;
    EXPECT_EQ(CFont::LiveCount(), 2);
    EXPECT_TRUE(dlg.IsContextPrepared());
    EXPECT_TRUE(dlg.m_record.Timer().isActive());
    // A leaked preparation is some 13 KB (tables and 24 text buffers).
    EXPECT_LT(after, before + 200 * 1024) << "heap grew by " << (after - before);
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(InitStep, FontsAndColoursOfTheFields) {
    CTevrinDlg dlg;
    dlg.InitializeDisplay();
    const QFont large = dlg.Control(IDC_DATE_LINE)->font();
    EXPECT_TRUE(large.italic());
    EXPECT_EQ(large.weight(), QFont::Bold);
    EXPECT_TRUE(large.fixedPitch());
    // The date line must use the window's large font object itself, and the listed fields must use
    // its small one.
    EXPECT_EQ(large, dlg.m_pLargeFont->Font());
    for (int id : {IDC_STANDARD_TIME, IDC_WEEKDAY, IDC_LOCAL_TIME, IDC_JULIAN_TIME, IDC_AYANAMSHA,
                   IDC_SIDEREAL_TIME, IDC_SAMVATSARA, IDC_SUNRISE, IDC_SUNSET, IDC_GHATIS_SUNRISE,
                   IDC_GHATIS_SUNSET, IDC_ASCENDANT, IDC_RAHU_KALAM, IDC_YAMA_KALAM,
                   IDC_GULIKA_KALAM}) {
        EXPECT_EQ(dlg.Control(id)->font(), dlg.m_pSmallFont->Font()) << id;
        EXPECT_FALSE(dlg.Control(id)->font().italic()) << id;
    }
    for (int id : {IDC_SOLAR_MONTH, IDC_TITHI, IDC_SUN, IDC_KETU, IDC_STANDARD_TIME_LABEL,
                   IDC_MANTRA_LINE})
        EXPECT_NE(dlg.Control(id)->font().weight(), QFont::Bold) << id;
    // Reads each control's Text colour. The date line and standard time carry their own colours;
    // the other fields shown take the dialog's.
    auto text = [&](int id) { return dlg.Control(id)->palette().color(QPalette::Text); };
    EXPECT_EQ(text(IDC_DATE_LINE), QColor(250, 70, 50));
    EXPECT_EQ(text(IDC_STANDARD_TIME), QColor(234, 126, 47));
    EXPECT_EQ(text(IDC_WEEKDAY), dlg.palette().color(QPalette::Text));
    EXPECT_EQ(text(IDC_SOLAR_MONTH), dlg.palette().color(QPalette::Text));
}

TEST_F(InitStep, LayoutKeepsTheTemplateProportions) {
    CTevrinDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Tevrin");
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());  // no resizing
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    // 42 controls found by id; edits of one column share x and width.
    for (int id : {IDC_DATE_LINE, IDC_STANDARD_TIME, IDC_WEEKDAY, IDC_LOCAL_TIME, IDC_JULIAN_TIME,
                   IDC_AYANAMSHA, IDC_SIDEREAL_TIME, IDC_SAMVATSARA, IDC_SUNRISE, IDC_SUNSET,
                   IDC_GHATIS_SUNRISE, IDC_GHATIS_SUNSET, IDC_ASCENDANT, IDC_RAHU_KALAM,
                   IDC_YAMA_KALAM, IDC_GULIKA_KALAM, IDC_SOLAR_MONTH, IDC_LUNAR_MONTH, IDC_VAARAM,
                   IDC_VAARADHIPATHI, IDC_TITHI, IDC_TITHI_TATVA, IDC_NAKSHATRA,
                   IDC_NAKSHATRA_ADHIPATHI, IDC_YOGA, IDC_KARANA, IDC_MUHURTA, IDC_HORA, IDC_KAALA,
                   IDC_NITYA_DEVI, IDC_CHANDRA_KALA, IDC_MANTRA_LINE, IDC_PLANET_GROUP, IDC_SUN,
                   IDC_MOON, IDC_MARS, IDC_MERCURY, IDC_JUPITER, IDC_VENUS, IDC_SATURN, IDC_RAHU,
                   IDC_KETU})
        ASSERT_NE(dlg.Control(id), nullptr) << id;
    const QRect standard = dlg.Control(IDC_STANDARD_TIME)->geometry();
    const QRect solar = dlg.Control(IDC_SOLAR_MONTH)->geometry();
    // Geometry is compared with DialogRect of the same four template numbers, so the check holds
    // at any unit size.
    EXPECT_EQ(standard, dlg.DialogRect(75, 27, 81, 12));
    EXPECT_EQ(dlg.Control(IDC_PLANET_GROUP)->geometry(), dlg.DialogRect(387, 28, 212, 202));
    // 137 vs 81 units wide: the middle column is that much wider.
    EXPECT_NEAR(double(solar.width()) / standard.width(), 137.0 / 81.0, 0.05);
    EXPECT_EQ(dlg.Control(IDC_MANTRA_LINE)->geometry(), dlg.DialogRect(19, 289, 590, 30));
    // Tab order: ascending ids from 1004.
    QWidget *w = dlg.Control(IDC_STANDARD_TIME);
    int previous = IDC_STANDARD_TIME;
    // Walks the focus chain from the standard time edit, skipping widgets without a controlId or
    // that are not line edits. Ids must rise until the chain wraps back to the start, and
    // IDC_AYANAMSHA must be the last before the wrap; 40 steps bound the walk.
    for (int i = 0; i < 40; ++i) {
        w = w->nextInFocusChain();
        while (!w->property("controlId").isValid() || !qobject_cast<QLineEdit *>(w))
            w = w->nextInFocusChain();
        const int id = w->property("controlId").toInt();
        if (id == IDC_STANDARD_TIME)
            break;
        EXPECT_GT(id, previous);
        previous = id;
    }
    EXPECT_EQ(previous, IDC_AYANAMSHA);
}

TEST_F(InitStep, ModalRunOutlivesHidingAndEndsWithTheResult) {
    StoreSettings([](CGlobalSettings &s) { s.m_strUseUserDateTime = "1"; });
    CTevrinDlg dlg;
    bool stillRunningHidden = false;
    // The window is hidden at 50 ms; at 150 ms the modal loop must still be running. The window is
    // then shown again and Escape is sent to the tithi field, which must end the run with
    // IDCANCEL.
    QTimer::singleShot(50, &dlg, [&] { dlg.hide(); });
    QTimer::singleShot(150, &dlg, [&] {
        stillRunningHidden = dlg.IsModalRunning() && !dlg.isVisible();
        dlg.show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dlg.Control(IDC_TITHI), &escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillRunningHidden);
    EXPECT_FALSE(dlg.m_bMantraVisible);
    EXPECT_TRUE(dlg.Control(IDC_MANTRA_LINE)->isHidden());
    // The check reads one pixel of the 32-pixel window icon, at (16, 28).
    EXPECT_EQ(dlg.windowIcon().pixmap(32).toImage().pixelColor(16, 28), QColor(0x1c, 0x5a, 0xa6));
    EXPECT_EQ(dlg.m_nid.icon().pixmap(32).size(), QSize(32, 32));
    EXPECT_FALSE(dlg.m_nid.isVisible());  // the tray icon went with the window
    EXPECT_EQ(dlg.m_nid.toolTip(), "Tevrin");

    // A second modal run on the same window; Return sent to the standard time edit must end it
    // with IDOK.
    QTimer::singleShot(50, &dlg, [&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dlg.Control(IDC_STANDARD_TIME), &enter);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

int main(int argc, char **argv) { return RunQtTests(argc, argv); }
