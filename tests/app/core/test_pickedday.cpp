// The day a month calendar keeps from month to month, held against month
// lengths counted here by the Gregorian rule.
#include "PickedDay.h"

#include <gtest/gtest.h>

namespace {

using datetimedlg::PickedDay;

int MonthLength(int year, int month) {
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kLengths[month - 1];
}

struct Page {
    int year;
    int month;
    QDate selected;
};

struct WalkCase {
    const char *name;
    QDate picked;
    Page pages[6];  // visited in order; a year of 0 ends the walk
};

// The walks the user takes: a shorter month in between never shortens the
// day on the months after it.
TEST(PickedDay, ShorterMonthsOnTheWayDoNotShortenTheDay) {
    const WalkCase cases[] = {
        {"31 January, February and back",
         QDate(2027, 1, 31),
         {{2027, 2, QDate(2027, 2, 28)}, {2027, 1, QDate(2027, 1, 31)}}},
        {"31 January, February, March, April, May",
         QDate(2027, 1, 31),
         {{2027, 2, QDate(2027, 2, 28)},
          {2027, 3, QDate(2027, 3, 31)},
          {2027, 4, QDate(2027, 4, 30)},
          {2027, 5, QDate(2027, 5, 31)}}},
        {"29 February 2028, the year before and back",
         QDate(2028, 2, 29),
         {{2027, 2, QDate(2027, 2, 28)}, {2028, 2, QDate(2028, 2, 29)}, {2028, 3, QDate(2028, 3, 29)}}},
        {"30 January, February of a leap year, March",
         QDate(2024, 1, 30),
         {{2024, 2, QDate(2024, 2, 29)}, {2024, 3, QDate(2024, 3, 30)}}},
        {"century years: 1900 and 2100 are common, 2000 leap",
         QDate(1999, 12, 31),
         {{1900, 2, QDate(1900, 2, 28)}, {2000, 2, QDate(2000, 2, 29)}, {2100, 2, QDate(2100, 2, 28)}}},
        {"a day every month has stays",
         QDate(1929, 1, 1),
         {{1929, 2, QDate(1929, 2, 1)}, {2300, 12, QDate(2300, 12, 1)}}},
        {"28 stays on every month",
         QDate(2300, 12, 28),
         {{2301, 2, QDate(2301, 2, 28)}, {1928, 4, QDate(1928, 4, 28)}}},
    };
    for (const auto &c : cases) {
        PickedDay day;
        day.Pick(c.picked);
        for (const Page &page : c.pages) {
            if (page.year == 0)
                break;
            EXPECT_EQ(day.OnPage(page.year, page.month), page.selected)
                << c.name << ": " << page.year << "-" << page.month;
            EXPECT_EQ(day.Day(), c.picked.day()) << c.name;  // the pages change no pick
        }
    }
}

// Every page of the calendar's range, for every day that can be picked: the
// picked day where the month has it, else the month's last day.
TEST(PickedDay, EveryPageOfTheRangeTakesThePickedDayOrTheLast) {
    for (int picked = 1; picked <= 31; ++picked) {
        PickedDay day;
        day.Pick(QDate(2027, 1, picked));
        for (int year = 1929; year <= 2300; ++year) {
            for (int month = 1; month <= 12; ++month) {
                const int expected = std::min(picked, MonthLength(year, month));
                ASSERT_EQ(day.OnPage(year, month), QDate(year, month, expected))
                    << picked << " on " << year << "-" << month;
            }
        }
    }
}

TEST(PickedDay, TheLastPickCountsAndNothingElse) {
    PickedDay day;
    // Before a pick there is nothing to select.
    EXPECT_EQ(day.Day(), 0);
    EXPECT_FALSE(day.OnPage(2027, 2).isValid());
    day.Pick(QDate());
    EXPECT_EQ(day.Day(), 0);

    day.Pick(QDate(2027, 1, 31));
    day.Pick(QDate(2027, 2, 28));  // the last day of February, picked: 28 from now on
    EXPECT_EQ(day.OnPage(2027, 3), QDate(2027, 3, 28));
    day.Pick(QDate());  // not a date: the pick stays
    EXPECT_EQ(day.Day(), 28);
    day.Pick(QDate(2027, 3, 30));
    EXPECT_EQ(day.OnPage(2027, 2), QDate(2027, 2, 28));
    EXPECT_EQ(day.OnPage(2027, 5), QDate(2027, 5, 30));

    // Pages that are no month select nothing.
    const struct {
        int year, month;
    } noMonths[] = {{2027, 0}, {2027, 13}, {2027, -1}, {0, 1}};
    for (const auto &p : noMonths)
        EXPECT_FALSE(day.OnPage(p.year, p.month).isValid()) << p.year << "-" << p.month;
}

}  // namespace
