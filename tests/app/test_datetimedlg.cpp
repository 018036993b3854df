// The date and time options dialog on the offscreen platform: what the stored
// texts open it on, what OK stores, that Cancel writes nothing, and where
// Enter is OK (the time box, the day grid, a check box) and where it is not
// (the calendar's year box).
#include "ControlIds.h"
#include "CDateTimeOptions.h"
#include "CGlobalSettings.h"
#include "Clock.h"
#include "MessageBox.h"
#include "QtTestMain.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

namespace {

using namespace datetimedlg;

// 2031-08-19 14:15:16 local time: the moment "now" for every dialog here.
std::time_t PinnedNow() {
    std::tm local{};
    local.tm_year = 2031 - 1900;
    local.tm_mon = 7;
    local.tm_mday = 19;
    local.tm_hour = 14;
    local.tm_min = 15;
    local.tm_sec = 16;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

class DateTimeDlgTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_GlobalSettings.SetDefaults();
        m_oldClock = SetClockSource(PinnedNow);
    }
    void TearDown() override {
        SetClockSource(m_oldClock);
        DialogTest::TearDown();
    }
    static QCalendarWidget *Calendar(const QWidget &dlg) { return Control<QCalendarWidget>(dlg, IDC_CALENDAR); }
    static QTimeEdit *Time(const QWidget &dlg) { return Control<QTimeEdit>(dlg, IDC_TIME); }
    static QRadioButton *SystemClock(const QWidget &dlg) { return Control<QRadioButton>(dlg, IDC_SYSTEM_CLOCK); }
    static QRadioButton *UserClock(const QWidget &dlg) { return Control<QRadioButton>(dlg, IDC_USER_CLOCK); }
    static QCheckBox *UseLmt(const QWidget &dlg) { return Control<QCheckBox>(dlg, IDC_USE_LMT); }

    void Store(const char *date, const char *time, const char *useUser, const char *useLmt) {
        g_GlobalSettings.m_strUserDate = QString::fromLatin1(date);
        g_GlobalSettings.m_strUserTime = QString::fromLatin1(time);
        g_GlobalSettings.m_strUseUserDateTime = QString::fromLatin1(useUser);
        g_GlobalSettings.m_strUseLMT = QString::fromLatin1(useLmt);
    }

    // The setting holds value, in memory and in the settings file.
    static void ExpectSaved(QString CGlobalSettings::*member, const char *value) {
        EXPECT_EQ(g_GlobalSettings.*member, QLatin1String(value));
        CGlobalSettings reread;
        LoadSettings(reread);
        EXPECT_EQ(reread.*member, QLatin1String(value));
    }

    static void ClickOk(const QWidget &dlg) {
        QTest::mouseClick(Control<QPushButton>(dlg, IDOK), Qt::LeftButton);
    }

    ClockSource m_oldClock;
};

TEST_F(DateTimeDlgTest, ControlsAsTheTemplateGivesThem) {
    CDateTimeOptions dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Date & Time Options"));
    EXPECT_EQ(Calendar(dlg)->minimumDate(), QDate(1929, 1, 1));
    EXPECT_EQ(Calendar(dlg)->maximumDate(), QDate(2300, 12, 31));
    EXPECT_EQ(Calendar(dlg)->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
    EXPECT_EQ(Time(dlg)->displayFormat(), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(SystemClock(dlg)->text(), QStringLiteral("Use System Date and Time"));
    EXPECT_EQ(UserClock(dlg)->text(), QStringLiteral("Use This Date and Time "));
    EXPECT_EQ(UseLmt(dlg)->text(),
              QStringLiteral("  Use LMT and ignore TimeZone of Location settings (useful for "
                             "older dates)."));
    EXPECT_TRUE(Control<QPushButton>(dlg, IDOK)->isDefault());
    EXPECT_TRUE(SaveScreenshot(dlg, QStringLiteral("datetime_dialog")));
}

TEST_F(DateTimeDlgTest, StoredMomentOpensAndOkWritesItBack) {
    Store("2024-05-07", "06:00:00", "1", "0");
    CDateTimeOptions dlg;
    dlg.show();
    EXPECT_EQ(Calendar(dlg)->selectedDate(), QDate(2024, 5, 7));
    EXPECT_EQ(Time(dlg)->time(), QTime(6, 0, 0));
    EXPECT_FALSE(SystemClock(dlg)->isChecked());
    EXPECT_TRUE(UserClock(dlg)->isChecked());
    EXPECT_FALSE(UseLmt(dlg)->isChecked());
    ClickOk(dlg);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(g_GlobalSettings.m_strUserDate, QStringLiteral("2024-05-07"));
    EXPECT_EQ(g_GlobalSettings.m_strUserTime, QStringLiteral("06:00:00"));
    EXPECT_EQ(g_GlobalSettings.m_strUseUserDateTime, QStringLiteral("1"));
    EXPECT_EQ(g_GlobalSettings.m_strUseLMT, QStringLiteral("0"));

    CGlobalSettings reread;
    LoadSettings(reread);
    EXPECT_EQ(reread.m_strUserDate, QStringLiteral("2024-05-07"));
    EXPECT_EQ(reread.m_strUserTime, QStringLiteral("06:00:00"));
    EXPECT_EQ(reread.m_strUseUserDateTime, QStringLiteral("1"));
    EXPECT_EQ(reread.m_strCity, QStringLiteral("Bangalore, India"));
    EXPECT_TRUE(m_boxes.isEmpty());
}

struct StoredCase {
    const char *date;
    const char *time;
    QDate shownDate;
    QTime shownTime;
    const char *savedDate;
    const char *savedTime;
};

TEST_F(DateTimeDlgTest, StoredTextsAreReadPieceByPiece) {
    const QDate today(2031, 8, 19);
    const QTime now(14, 15, 16);
    const StoredCase cases[] = {
        {"2024-5-7", "6:30", QDate(2024, 5, 7), QTime(6, 30, 0), "2024-05-07", "06:30:00"},
        {" 2024 - 05 -7 ", "23:59:59", QDate(2024, 5, 7), QTime(23, 59, 59), "2024-05-07", "23:59:59"},
        // Not a date or not a time: the control keeps the moment of opening.
        {"2024/05/07", "24:00:00", today, now, "2031-08-19", "14:15:16"},
        {"2023-02-29", "x", today, QTime(0, 0, 0), "2031-08-19", "00:00:00"},
        {"", "", today, QTime(0, 0, 0), "2031-08-19", "00:00:00"},
        // Outside the calendar's range: not shown either.
        {"1900-01-01", "12:00:00", today, QTime(12, 0, 0), "2031-08-19", "12:00:00"},
        {"2301-01-01", "12:00:00", today, QTime(12, 0, 0), "2031-08-19", "12:00:00"},
        {"1929-01-01", "00:00:01", QDate(1929, 1, 1), QTime(0, 0, 1), "1929-01-01", "00:00:01"},
        {"99999999999-1-1", "-1:00:00", today, now, "2031-08-19", "14:15:16"},
    };
    for (const auto &c : cases) {
        Store(c.date, c.time, "1", "0");
        CDateTimeOptions dlg;
        dlg.show();
        EXPECT_EQ(Calendar(dlg)->selectedDate(), c.shownDate) << c.date;
        EXPECT_EQ(Time(dlg)->time(), c.shownTime) << c.time;
        ClickOk(dlg);
        EXPECT_EQ(g_GlobalSettings.m_strUserDate, QLatin1String(c.savedDate)) << c.date;
        EXPECT_EQ(g_GlobalSettings.m_strUserTime, QLatin1String(c.savedTime)) << c.time;
    }
}

struct FlagCase {
    const char *stored;
    bool checked;
    const char *saved;
};

TEST_F(DateTimeDlgTest, ClockSourceAndLmtFlags) {
    const FlagCase clockCases[] = {
        {"0", true, "0"}, {"1", false, "1"}, {"", false, "1"}, {"x", false, "1"}, {"00", false, "1"},
    };
    for (const auto &c : clockCases) {
        Store("2024-05-07", "06:00:00", c.stored, "0");
        CDateTimeOptions dlg;
        dlg.show();
        EXPECT_EQ(SystemClock(dlg)->isChecked(), c.checked) << c.stored;
        EXPECT_NE(UserClock(dlg)->isChecked(), c.checked) << c.stored;
        ClickOk(dlg);
        EXPECT_EQ(g_GlobalSettings.m_strUseUserDateTime, QLatin1String(c.saved)) << c.stored;
    }
    const FlagCase lmtCases[] = {
        {"1", true, "1"}, {"0", false, "0"}, {"2", false, "0"}, {"yes", false, "0"}, {"", false, "0"},
    };
    for (const auto &c : lmtCases) {
        Store("2024-05-07", "06:00:00", "1", c.stored);
        CDateTimeOptions dlg;
        dlg.show();
        EXPECT_EQ(UseLmt(dlg)->isChecked(), c.checked) << c.stored;
        ClickOk(dlg);
        EXPECT_EQ(g_GlobalSettings.m_strUseLMT, QLatin1String(c.saved)) << c.stored;
    }
}

TEST_F(DateTimeDlgTest, ChoicesOfTheUserAreStored) {
    Store("2024-05-07", "06:00:00", "0", "0");
    CDateTimeOptions dlg;
    dlg.show();
    Calendar(dlg)->setSelectedDate(QDate(2024, 2, 29));
    Time(dlg)->setTime(QTime(7, 5, 9));
    QTest::mouseClick(UserClock(dlg), Qt::LeftButton);
    QTest::mouseClick(UseLmt(dlg), Qt::LeftButton);
    EXPECT_FALSE(SystemClock(dlg)->isChecked());
    ClickOk(dlg);
    EXPECT_EQ(g_GlobalSettings.m_strUserDate, QStringLiteral("2024-02-29"));
    EXPECT_EQ(g_GlobalSettings.m_strUserTime, QStringLiteral("07:05:09"));
    EXPECT_EQ(g_GlobalSettings.m_strUseUserDateTime, QStringLiteral("1"));
    EXPECT_EQ(g_GlobalSettings.m_strUseLMT, QStringLiteral("1"));
    // Nothing but the four values changed.
    EXPECT_EQ(g_GlobalSettings.m_strCity, QStringLiteral("Bangalore, India"));
    EXPECT_EQ(g_GlobalSettings.m_strTimeOut, QStringLiteral("1"));
}

// A new page selects the same day there, the last of a shorter month, within
// the range: OK stores the day the grid marks.
TEST_F(DateTimeDlgTest, TheSelectionFollowsThePage) {
    struct PageCase {
        const char *stored;
        const char *button;  // Qt's name of the calendar's arrow
        const char *saved;
    };
    const PageCase cases[] = {
        {"2024-01-31", "qt_calendar_nextmonth", "2024-02-29"},
        {"2023-03-31", "qt_calendar_prevmonth", "2023-02-28"},
        {"2024-07-15", "qt_calendar_nextmonth", "2024-08-15"},
        {"1929-01-20", "qt_calendar_prevmonth", "1929-01-20"},
        {"2300-12-31", "qt_calendar_nextmonth", "2300-12-31"},
    };
    for (const auto &c : cases) {
        Store(c.stored, "06:00:00", "1", "0");
        CDateTimeOptions dlg;
        dlg.show();
        auto *arrow = Calendar(dlg)->findChild<QWidget *>(QLatin1String(c.button));
        ASSERT_NE(arrow, nullptr) << c.button;
        QTest::mouseClick(arrow, Qt::LeftButton);
        ClickOk(dlg);
        EXPECT_EQ(g_GlobalSettings.m_strUserDate, QLatin1String(c.saved)) << c.stored;
    }
}

TEST_F(DateTimeDlgTest, TheCalendarRefusesDaysOutsideItsRange) {
    CDateTimeOptions dlg;
    dlg.show();
    Calendar(dlg)->setSelectedDate(QDate(1928, 12, 31));
    EXPECT_GE(Calendar(dlg)->selectedDate(), QDate(1929, 1, 1));
    Calendar(dlg)->setSelectedDate(QDate(2301, 1, 1));
    EXPECT_LE(Calendar(dlg)->selectedDate(), QDate(2300, 12, 31));
}

TEST_F(DateTimeDlgTest, CancelEscAndCloseWriteNothing) {
    Store("2024-05-07", "06:00:00", "1", "0");
    for (int how = 0; how < 3; ++how) {
        CDateTimeOptions dlg;
        dlg.show();
        Calendar(dlg)->setSelectedDate(QDate(2025, 1, 2));
        QTest::mouseClick(SystemClock(dlg), Qt::LeftButton);
        QTest::mouseClick(UseLmt(dlg), Qt::LeftButton);
        if (how == 0)
            QTest::mouseClick(Control<QPushButton>(dlg, IDCANCEL), Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
        EXPECT_EQ(dlg.result(), IDCANCEL) << how;
        EXPECT_EQ(g_GlobalSettings.m_strUserDate, QStringLiteral("2024-05-07")) << how;
        EXPECT_EQ(g_GlobalSettings.m_strUseUserDateTime, QStringLiteral("1")) << how;
        EXPECT_EQ(g_GlobalSettings.m_strUseLMT, QStringLiteral("0")) << how;
        EXPECT_FALSE(QFile::exists(QStringLiteral("Tevrin.settings"))) << how;
    }
}

struct EnterCase {
    const char *name;
    // Puts the focus where Enter goes and types there; returns that widget.
    std::function<QWidget *(CDateTimeOptions &)> focus;
    bool ends;
    std::function<void(CDateTimeOptions &)> check;  // after Enter
};

TEST_F(DateTimeDlgTest, EnterInTheYearBoxStaysThereAndElsewhereIsOk) {
    const EnterCase cases[] = {
        {"year box",
         [](CDateTimeOptions &dlg) -> QWidget * {
             QTest::mouseClick(Calendar(dlg)->findChild<QWidget *>("qt_calendar_yearbutton"),
                               Qt::LeftButton);
             auto *year = Calendar(dlg)->findChild<QSpinBox *>("qt_calendar_yearedit");
             EXPECT_TRUE(year && year->isVisible());
             if (!year)
                 return nullptr;
             year->selectAll();
             QTest::keyClicks(year, "2040");
             return year;
         },
         false,
         [](CDateTimeOptions &dlg) {
             EXPECT_EQ(Calendar(dlg)->yearShown(), 2040);
             EXPECT_EQ(Calendar(dlg)->selectedDate(), QDate(2040, 5, 7));
             EXPECT_FALSE(Calendar(dlg)->findChild<QSpinBox *>("qt_calendar_yearedit")->isVisible());
         }},
        // The time box has no Enter of its own: Enter is OK, with the time
        // as typed.
        {"time",
         [](CDateTimeOptions &dlg) -> QWidget * {
             Time(dlg)->setFocus();
             Time(dlg)->setSelectedSection(QDateTimeEdit::HourSection);
             QTest::keyClicks(Time(dlg), "19");
             return Time(dlg);
         },
         true,
         [](CDateTimeOptions &) { ExpectSaved(&CGlobalSettings::m_strUserTime, "19:00:00"); }},
        {"day cells",
         [](CDateTimeOptions &dlg) -> QWidget * {
             auto *days = Calendar(dlg)->findChild<QWidget *>("qt_calendar_calendarview");
             days->setFocus();
             QTest::keyClick(days, Qt::Key_Right);
             return days;
         },
         // The grid has no Enter of its own either: OK, with the day it shows.
         true,
         [](CDateTimeOptions &) { ExpectSaved(&CGlobalSettings::m_strUserDate, "2024-05-08"); }},
        {"check box", [](CDateTimeOptions &dlg) -> QWidget * {
             UseLmt(dlg)->setFocus();
             return UseLmt(dlg);
         },
         true,
         [](CDateTimeOptions &) {
             EXPECT_EQ(g_GlobalSettings.m_strUserTime, QStringLiteral("06:00:00"));
         }},
    };
    for (const auto &c : cases) {
        QFile::remove(QStringLiteral("Tevrin.settings"));
        Store("2024-05-07", "06:00:00", "1", "0");
        CDateTimeOptions dlg;
        dlg.show();
        dlg.activateWindow();
        // Active, so that focus moves as on a desktop when the year box hides.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg)) << c.name;
        QWidget *target = c.focus(dlg);
        ASSERT_NE(target, nullptr) << c.name;
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(dlg.isVisible(), !c.ends) << c.name;
        EXPECT_EQ(dlg.result(), c.ends ? IDOK : 0) << c.name;
        EXPECT_EQ(QFile::exists(QStringLiteral("Tevrin.settings")), c.ends) << c.name;
        c.check(dlg);
        if (!c.ends) {
            // The dialog goes on, and OK still ends it.
            ClickOk(dlg);
            EXPECT_EQ(dlg.result(), IDOK) << c.name;
        }
    }
}

TEST_F(DateTimeDlgTest, WeekdayHeadersShowTheirWholeShortNames) {
    CDateTimeOptions dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto *view = Calendar(dlg)->findChild<QTableView *>("qt_calendar_calendarview");
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel *model = view->model();
    // The item delegate keeps a margin on each side of a cell's text and
    // elides what does not fit between them.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    QStringList shown;
    for (int column = 1; column < model->columnCount(); ++column) {
        const QModelIndex header = model->index(0, column);
        const QString name = header.data(Qt::DisplayRole).toString();
        shown << name;
        const QFont font = qvariant_cast<QFont>(header.data(Qt::FontRole));
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(name) + margins, view->columnWidth(column))
            << name.toStdString();
    }
    EXPECT_EQ(shown.join(' '), QStringLiteral("Mon Tue Wed Thu Fri Sat Sun"));
}

TEST_F(DateTimeDlgTest, AFailingSaveIsReportedAndTheDialogEnds) {
    std::filesystem::create_directory("Tevrin.settings");
    Store("2024-05-07", "06:00:00", "1", "0");
    CDateTimeOptions dlg;
    dlg.show();
    ClickOk(dlg);
    EXPECT_EQ(dlg.result(), IDOK);
    ASSERT_EQ(m_boxes.size(), 1);
    EXPECT_TRUE(m_boxes[0].startsWith(QStringLiteral("COM ERROR "))) << m_boxes[0].toStdString();
}

}  // namespace

int main(int argc, char **argv) { return RunQtTests(argc, argv); }
