/*
 * Stores the picked day and clamps it to each month's length.
 */
#include "PickedDay.h"

#include <algorithm>

namespace datetimedlg {

void PickedDay::Pick(const QDate &date) {
    if (date.isValid())
        m_day = date.day();
}

QDate PickedDay::OnPage(int year, int month) const {
    const QDate first(year, month, 1);
    if (m_day < 1 || !first.isValid())
        return QDate();
    // A picked 31 on a 28-day page gives min(31, 28), the 28th.
    return QDate(year, month, std::min(m_day, first.daysInMonth()));
}

}  // namespace datetimedlg
