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

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

std::string Iso(const QDate &date) { return date.toString(Qt::ISODate).toStdString(); }

// What the user does on the calendar, as the steps of a walk.
using CalendarStep = std::function<void(CDateTimeOptions &)>;

QWidget *CalendarPart(const CDateTimeOptions &dlg, const char *name) {
    auto *part = dlg.findChild<QCalendarWidget *>()->findChild<QWidget *>(QLatin1String(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
}

QTableView *DayGrid(const CDateTimeOptions &dlg) {
    return static_cast<QTableView *>(CalendarPart(dlg, "qt_calendar_calendarview"));
}

CalendarStep ShowPage(int year, int month) {
    return [=](CDateTimeOptions &dlg) { dlg.findChild<QCalendarWidget *>()->setCurrentPage(year, month); };
}

CalendarStep Arrow(const char *name) {
    return [=](CDateTimeOptions &dlg) {
        QTest::mouseClick(CalendarPart(dlg, name), Qt::LeftButton);
    };
}

// A month of the month button's menu.
CalendarStep MonthMenu(int month) {
    return [=](CDateTimeOptions &dlg) {
        auto *button = static_cast<QToolButton *>(CalendarPart(dlg, "qt_calendar_monthbutton"));
        ASSERT_NE(button->menu(), nullptr);
        for (QAction *action : button->menu()->actions()) {
            if (action->data().toInt() == month) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no month " << month << " in the menu";
    };
}

CalendarStep GridKey(Qt::Key key) {
    return [=](CDateTimeOptions &dlg) {
        DayGrid(dlg)->setFocus();
        QTest::keyClick(DayGrid(dlg), key);
    };
}

// One notch of the wheel over the grid: towards the user is the next month.
CalendarStep Wheel(int notches) {
    return [=](CDateTimeOptions &dlg) {
        QWidget *viewport = DayGrid(dlg)->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    };
}

// The year box opened with a click on the year, the year typed, Enter.
CalendarStep YearBox(const char *year) {
    return [=](CDateTimeOptions &dlg) {
        QTest::mouseClick(CalendarPart(dlg, "qt_calendar_yearbutton"), Qt::LeftButton);
        auto *box = static_cast<QSpinBox *>(CalendarPart(dlg, "qt_calendar_yearedit"));
        ASSERT_TRUE(box->isVisible());
        box->selectAll();
        QTest::keyClicks(box, year);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(box->isVisible());
    };
}

// A click on a day of the grid: of the month shown, or of the months before
// and after it in the first and last rows. The grid shows at least one day
// of the month before, so the first cell that reads 1 is the month's first.
CalendarStep ClickDay(QDate date) {
    return [=](CDateTimeOptions &dlg) {
        QTableView *grid = DayGrid(dlg);
        const QAbstractItemModel *model = grid->model();
        int first = -1;  // cells counted row by row over the six weeks
        for (int row = 1; row < model->rowCount() && first < 0; ++row)
            for (int column = 1; column < model->columnCount() && first < 0; ++column)
                if (model->index(row, column).data().toInt() == 1)
                    first = (row - 1) * 7 + column - 1;
        ASSERT_GE(first, 0);
        const auto *calendar = dlg.findChild<QCalendarWidget *>();
        const QDate shownFirst(calendar->yearShown(), calendar->monthShown(), 1);
        const qint64 cell = first + shownFirst.daysTo(date);
        ASSERT_TRUE(cell >= 0 && cell < 42) << Iso(date) << " is not in the grid";
        const QModelIndex index = model->index(1 + int(cell) / 7, 1 + int(cell) % 7);
        ASSERT_EQ(index.data().toInt(), date.day());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(index).center());
    };
}

struct WalkStep {
    CalendarStep step;
    QDate shows;  // selected after the step
};

struct WalkCase {
    const char *name;
    const char *stored;
    std::vector<WalkStep> steps;
    const char *saved;  // by OK after the last step
};

// The day of the month the user picked (a click, the keys of the grid, the
// day the dialog opened on) is kept from month to month: a shorter month
// shows its last day, a longer one the picked day again, however the month
// changes. The grid's keys then move on from the day shown.
TEST_F(DateTimeDlgTest, TheDayPickedIsKeptThroughShorterMonths) {
    const QDate jan31(2027, 1, 31), feb28(2027, 2, 28), mar31(2027, 3, 31);
    const WalkCase cases[] = {
        {"the page set, February and back", "2027-01-31",
         {{ShowPage(2027, 2), feb28}, {ShowPage(2027, 1), jan31}}, "2027-01-31"},
        {"the page set, February then March", "2027-01-31",
         {{ShowPage(2027, 2), feb28}, {ShowPage(2027, 3), mar31}}, "2027-03-31"},
        {"the arrows, February and back", "2027-01-31",
         {{Arrow("qt_calendar_nextmonth"), feb28}, {Arrow("qt_calendar_prevmonth"), jan31}}, "2027-01-31"},
        {"the arrows, February then March", "2027-01-31",
         {{Arrow("qt_calendar_nextmonth"), feb28}, {Arrow("qt_calendar_nextmonth"), mar31}}, "2027-03-31"},
        {"the month menu, February and back", "2027-01-31",
         {{MonthMenu(2), feb28}, {MonthMenu(1), jan31}}, "2027-01-31"},
        {"the month menu, February, April, March", "2027-01-31",
         {{MonthMenu(2), feb28}, {MonthMenu(4), QDate(2027, 4, 30)}, {MonthMenu(3), mar31}}, "2027-03-31"},
        {"PageDown, PageUp", "2027-01-31",
         {{GridKey(Qt::Key_PageDown), feb28}, {GridKey(Qt::Key_PageUp), jan31}}, "2027-01-31"},
        {"PageDown twice", "2027-01-31",
         {{GridKey(Qt::Key_PageDown), feb28}, {GridKey(Qt::Key_PageDown), mar31}}, "2027-03-31"},
        {"the wheel, February and back", "2027-01-31",
         {{Wheel(1), feb28}, {Wheel(-1), jan31}}, "2027-01-31"},
        {"the wheel, February then March", "2027-01-31",
         {{Wheel(1), feb28}, {Wheel(1), mar31}}, "2027-03-31"},
        {"the year box, 29 February to a common year and back", "2028-02-29",
         {{YearBox("2027"), feb28}, {YearBox("2028"), QDate(2028, 2, 29)}}, "2028-02-29"},
        {"the page set, 29 February to a common year and back", "2028-02-29",
         {{ShowPage(2027, 2), feb28}, {ShowPage(2028, 2), QDate(2028, 2, 29)}}, "2028-02-29"},
        // A pick on the shorter month is the day from then on.
        {"a click on the 27th of February", "2027-01-31",
         {{GridKey(Qt::Key_PageDown), feb28}, {ClickDay(QDate(2027, 2, 27)), QDate(2027, 2, 27)},
          {GridKey(Qt::Key_PageDown), QDate(2027, 3, 27)}}, "2027-03-27"},
        {"a click on the 28th that stands in for the 31st", "2027-01-31",
         {{Arrow("qt_calendar_nextmonth"), feb28}, {ClickDay(feb28), feb28},
          {Arrow("qt_calendar_nextmonth"), QDate(2027, 3, 28)}}, "2027-03-28"},
        {"Left on February's last day", "2027-01-31",
         {{GridKey(Qt::Key_PageDown), feb28}, {GridKey(Qt::Key_Left), QDate(2027, 2, 27)},
          {GridKey(Qt::Key_PageUp), QDate(2027, 1, 27)}}, "2027-01-27"},
        {"End on February", "2027-02-10",
         {{GridKey(Qt::Key_End), feb28}, {GridKey(Qt::Key_PageDown), QDate(2027, 3, 28)}}, "2027-03-28"},
        {"Right past the month's end, then PageUp", "2027-01-31",
         {{GridKey(Qt::Key_Right), QDate(2027, 2, 1)}, {GridKey(Qt::Key_PageUp), QDate(2027, 1, 1)}},
         "2027-01-01"},
        {"a click on a day of the next month", "2027-01-31",
         {{ClickDay(QDate(2027, 2, 1)), QDate(2027, 2, 1)}, {ShowPage(2027, 1), QDate(2027, 1, 1)}},
         "2027-01-01"},
        {"a click on the day shown, then away and back", "2027-01-31",
         {{ClickDay(jan31), jan31}, {ShowPage(2027, 2), feb28}, {ShowPage(2027, 1), jan31}}, "2027-01-31"},
        // The keys move from the day the grid shows, not from the day the
        // shorter month showed.
        {"Right after February and back", "2027-01-31",
         {{GridKey(Qt::Key_PageDown), feb28}, {GridKey(Qt::Key_PageUp), jan31},
          {GridKey(Qt::Key_Right), QDate(2027, 2, 1)}}, "2027-02-01"},
        {"Up after the arrows", "2027-01-31",
         {{Arrow("qt_calendar_nextmonth"), feb28}, {Arrow("qt_calendar_prevmonth"), jan31},
          {GridKey(Qt::Key_Up), QDate(2027, 1, 24)}}, "2027-01-24"},
        // The ends of the range: no page beyond them.
        {"PageDown on the last month", "2300-12-31",
         {{GridKey(Qt::Key_PageDown), QDate(2300, 12, 31)}}, "2300-12-31"},
        {"PageUp on the first month", "1929-01-15",
         {{GridKey(Qt::Key_PageUp), QDate(1929, 1, 15)}}, "1929-01-15"},
    };
    for (const auto &c : cases) {
        Store(c.stored, "06:00:00", "1", "0");
        CDateTimeOptions dlg;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg)) << c.name;
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i].step(dlg);
            // The page and the day selected on it.
            const QDate page(Calendar(dlg)->yearShown(), Calendar(dlg)->monthShown(), 1);
            EXPECT_EQ(Iso(Calendar(dlg)->selectedDate()), Iso(c.steps[i].shows)) << c.name << ", step " << i + 1;
            EXPECT_EQ(page.toString("yyyy-MM").toStdString(), c.steps[i].shows.toString("yyyy-MM").toStdString())
                << c.name << ", step " << i + 1;
        }
        ClickOk(dlg);
        EXPECT_EQ(g_GlobalSettings.m_strUserDate.toStdString(), c.saved) << c.name;
    }
}

// After the year box closes on Enter or Esc, the keys go to the day grid
// again: they move the day, and the time stays as it was. Tab out of the box
// goes on to the time box, as Tab does.
TEST_F(DateTimeDlgTest, TheYearBoxGivesTheKeysBackToTheDayGrid) {
    const struct {
        const char *name;
        Qt::Key closes;
        Qt::Key then;
        const char *savedDate;
        const char *savedTime;
    } cases[] = {
        {"Enter, Right", Qt::Key_Return, Qt::Key_Right, "2027-05-08", "06:00:00"},
        {"Enter, Up", Qt::Key_Return, Qt::Key_Up, "2027-04-30", "06:00:00"},
        {"Enter, Down", Qt::Key_Return, Qt::Key_Down, "2027-05-14", "06:00:00"},
        // Esc keeps the year shown before.
        {"Esc, Right", Qt::Key_Escape, Qt::Key_Right, "2024-05-08", "06:00:00"},
        {"Tab, Up", Qt::Key_Tab, Qt::Key_Up, "2027-05-07", "07:00:00"},
    };
    for (const auto &c : cases) {
        Store("2024-05-07", "06:00:00", "1", "0");
        CDateTimeOptions dlg;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg)) << c.name;
        SCOPED_TRACE(c.name);
        QTest::mouseClick(CalendarPart(dlg, "qt_calendar_yearbutton"), Qt::LeftButton);
        auto *box = static_cast<QSpinBox *>(CalendarPart(dlg, "qt_calendar_yearedit"));
        ASSERT_TRUE(box->hasFocus()) << c.name;
        box->selectAll();
        QTest::keyClicks(box, "2027");
        QTest::keyClick(box, c.closes);
        EXPECT_FALSE(box->isVisible()) << c.name;
        ASSERT_TRUE(dlg.isVisible()) << c.name;
        QWidget *expected = c.closes == Qt::Key_Tab ? static_cast<QWidget *>(Time(dlg)) : DayGrid(dlg);
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.name;
        // The keys as the user types them: to the focus widget.
        QTest::keyClick(QApplication::focusWidget(), c.then);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dlg.result(), IDOK) << c.name;
        ExpectSaved(&CGlobalSettings::m_strUserDate, c.savedDate);
        ExpectSaved(&CGlobalSettings::m_strUserTime, c.savedTime);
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
