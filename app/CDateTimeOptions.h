// The date and time options dialog (resource 136): the computer's clock or
// one fixed date and time, and local mean time. OK writes UserDate, UserTime,
// UseUserDateTime and UseLMT into g_GlobalSettings and saves the settings
// file; Cancel, Esc and the close box write nothing.
#pragma once

#include "DialogControls.h"
#include "PickedDay.h"

#include <QDate>
#include <QTime>

class QAbstractItemView;
class QCalendarWidget;
class QCheckBox;
class QRadioButton;
class QTimeEdit;

class CDateTimeOptions : public CModalDialog {
public:
    explicit CDateTimeOptions(QWidget *parent = nullptr);
    ~CDateTimeOptions() override;

    void LoadDateTimeOptions();
    void SaveDateTimeOptions();
    void OnBnClickedOk();
    // A new month or year shown (the year box, the month list, the arrows,
    // PageUp and PageDown, the wheel), or a day picked on another page.
    void OnCalendarPageChanged(int year, int month);
    // A day picked: a click, the keys of the day grid, the date the dialog
    // opens on.
    void OnCalendarSelectionChanged();
    void OnCalendarClicked(QDate date);
    // The day grid's focus cell moved.
    void OnCalendarCursorMoved();

    // The calendar accepts these days and no others.
    static QDate MinimumDate() { return QDate(1929, 1, 1); }
    static QDate MaximumDate() { return QDate(2300, 12, 31); }

    // Members as the data exchange fills them. A date or time that is not
    // valid (or a date outside the calendar's range) is never shown: the
    // control keeps what it had.
    QDate m_date;
    int m_nClockSource = 0;  // 0 the computer's clock, 1 the fixed moment
    bool m_bUseLMT = false;
    QTime m_time;

protected:
    bool OnInitDialog() override;

private:
    void CreateControls();
    void UpdateData(bool saveAndValidate);
    void SelectOnCalendar(const QDate &date);

    QRadioButton *m_radSystemClock = nullptr;
    QRadioButton *m_radUserClock = nullptr;
    QCalendarWidget *m_calDate = nullptr;
    QAbstractItemView *m_calDays = nullptr;  // the calendar's day grid
    QTimeEdit *m_timeEdit = nullptr;
    QCheckBox *m_chkUseLMT = nullptr;
    // The day of the month that moving to another month keeps.
    datetimedlg::PickedDay m_pickedDay;
};
