// The day of the month that a month calendar keeps while the user moves from
// month to month: the day of the last pick (a click, the keys in the day
// grid, the date the dialog opened on). Every month that has that day shows
// it; a shorter month shows its last day instead, and moving on to a longer
// month brings the picked day back: 31 January, then February selects the
// 28th, then March the 31st.
#pragma once

#include <QDate>

namespace datetimedlg {

class PickedDay {
public:
    // The day of date becomes the picked day; an invalid date changes nothing.
    void Pick(const QDate &date);
    // The picked day of the month, 0 before the first pick.
    int Day() const { return m_day; }
    // The date to select on the page of month `month` of `year`: the picked
    // day, or the month's last day where the month is shorter. Invalid
    // before the first pick and for a page that is no month.
    QDate OnPage(int year, int month) const;

private:
    int m_day = 0;
};

}  // namespace datetimedlg
