#include "CDateTimeOptions.h"

#include "CGlobalSettings.h"
#include "ControlIds.h"
#include "Clock.h"
#include "MessageBox.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCharFormat>
#include <QTimeEdit>

#include <algorithm>

using namespace datetimedlg;

namespace {

// The weekday headers in a font small enough for their whole short names:
// the template's calendar is narrower than the names in the dialog font. The
// week numbers and the seven days share the width; each cell keeps the item
// margins on both sides.
void FitWeekdayHeaders(QCalendarWidget *calendar) {
    constexpr int kColumns = 8;
    const int margins = 2 * (calendar->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int room = calendar->width() / kColumns - margins - 2;  // 2: the view's frame
    QFont font = calendar->font();
    const QLocale locale = calendar->locale();
    for (int step = 0; step < 20; ++step) {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            widest = std::max(widest, metrics.horizontalAdvance(
                                          locale.dayName(day, QLocale::ShortFormat)));
        if (widest <= room || font.pointSizeF() <= 5.0)
            break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    QTextCharFormat format = calendar->headerTextFormat();
    format.setFont(font);
    calendar->setHeaderTextFormat(format);
}

bool InRange(const QDate &date) {
    return date.isValid() && date >= CDateTimeOptions::MinimumDate() &&
           date <= CDateTimeOptions::MaximumDate();
}

}  // namespace

CDateTimeOptions::CDateTimeOptions(QWidget *parent) : CModalDialog(parent) {
    const LocalDateTime now = LocalNow();
    m_date = QDate(now.year, now.month, now.day);
    m_time = QTime(now.hour, now.minute, now.second);
    setWindowTitle(QStringLiteral("Date & Time Options"));
    setFont(ShellDialogFont());
    CreateControls();
}

CDateTimeOptions::~CDateTimeOptions() = default;

void CDateTimeOptions::CreateControls() {
    const DialogUnits du(font());
    setFixedSize(du.X(330), du.Y(193));

    auto *ok = PlaceControl<QPushButton>(this, du, IDOK, 193, 163, 50, 14);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    auto *cancel = PlaceControl<QPushButton>(this, du, IDCANCEL, 253, 163, 50, 14);
    cancel->setText(QStringLiteral("Cancel"));
    PlaceControl<QGroupBox>(this, du, 0, 19, 18, 286, 138)
        ->setTitle(QStringLiteral("Date Time Settings"));
    PlaceControl<QGroupBox>(this, du, 0, 29, 29, 140, 118)->setTitle(QStringLiteral("Date"));
    m_calDate = PlaceControl<QCalendarWidget>(this, du, IDC_CALENDAR, 35, 39, 128, 102);
    m_calDate->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calDate->setFirstDayOfWeek(Qt::Monday);
    m_calDate->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    FitWeekdayHeaders(m_calDate);
    RouteCalendarEnter(m_calDate, ok);
    TurnCalendarPagesWithKeys(m_calDate);
    ReturnFocusFromYearBox(m_calDate);
    m_calDays = m_calDate->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"));
    PlaceControl<QGroupBox>(this, du, 0, 178, 29, 118, 119)->setTitle(QStringLiteral("Time"));
    m_timeEdit = PlaceControl<QTimeEdit>(this, du, IDC_TIME, 187, 124, 98, 15);
    m_timeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_timeEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_radSystemClock = PlaceControl<MultiLineRadioButton>(this, du, IDC_SYSTEM_CLOCK, 187, 45, 100, 27);
    m_radSystemClock->setText(QStringLiteral("Use System Date and Time"));
    m_radUserClock = PlaceControl<QRadioButton>(this, du, IDC_USER_CLOCK, 187, 81, 98, 13);
    m_radUserClock->setText(QStringLiteral("Use This Date and Time "));
    m_chkUseLMT = PlaceControl<MultiLineCheckBox>(this, du, IDC_USE_LMT, 22, 154, 166, 29);
    m_chkUseLMT->setText(QStringLiteral(
        "  Use LMT and ignore TimeZone of Location settings (useful for older dates)."));

    // Template order is the tab order; the group boxes take no focus.
    setTabOrder(ok, cancel);
    setTabOrder(cancel, m_calDate);
    setTabOrder(m_calDate, m_timeEdit);
    setTabOrder(m_timeEdit, m_radSystemClock);
    setTabOrder(m_radSystemClock, m_radUserClock);
    setTabOrder(m_radUserClock, m_chkUseLMT);

    connect(ok, &QPushButton::clicked, this, &CDateTimeOptions::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &CDateTimeOptions::reject);
    connect(m_calDate, &QCalendarWidget::currentPageChanged, this,
            &CDateTimeOptions::OnCalendarPageChanged);
    connect(m_calDate, &QCalendarWidget::selectionChanged, this,
            &CDateTimeOptions::OnCalendarSelectionChanged);
    connect(m_calDate, &QCalendarWidget::clicked, this, &CDateTimeOptions::OnCalendarClicked);
    if (m_calDays)
        connect(m_calDays->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &CDateTimeOptions::OnCalendarCursorMoved);
}

void CDateTimeOptions::OnCalendarPageChanged(int year, int month) {
    // A day picked on another page (a click on a day of the next month, an
    // arrow key past the month's end) brings its page along, selected
    // already; selectionChanged follows and records it. Any other new page
    // leaves the selection where it was: it moves to the picked day there,
    // or to the last day of a shorter month, as in the month calendar of the
    // template, so that OK stores the day the grid marks.
    const QDate selected = m_calDate->selectedDate();
    if (selected.year() == year && selected.month() == month)
        return;
    SelectOnCalendar(m_pickedDay.OnPage(year, month));
}

void CDateTimeOptions::OnCalendarSelectionChanged() {
    m_pickedDay.Pick(m_calDate->selectedDate());
}

void CDateTimeOptions::OnCalendarClicked(QDate date) {
    // Also a click on the day selected already, such as the last day of a
    // shorter month that stands in for the picked one.
    m_pickedDay.Pick(date);
}

void CDateTimeOptions::OnCalendarCursorMoved() {
    // Qt puts the focus cell of a new page on the old page's day, clamped
    // to the new month, after the page's handler has selected the kept day:
    // the cell goes back to the selection, which the grid's keys then move
    // from. (A press on the grid moves the cell as well and is put back the
    // same way; the day under the pointer at the release is selected all
    // the same.)
    QItemSelectionModel *cells = m_calDays->selectionModel();
    const QModelIndexList selected = cells->selectedIndexes();
    const QModelIndex current = cells->currentIndex();
    if (selected.size() == 1 && current.isValid() && current != selected.first())
        cells->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
}

void CDateTimeOptions::SelectOnCalendar(const QDate &date) {
    // The dialog's own selection is no pick: the calendar's signals wait.
    if (!date.isValid())
        return;
    const QSignalBlocker quiet(m_calDate);
    m_calDate->setSelectedDate(date);
}

bool CDateTimeOptions::OnInitDialog() {
    // The first exchange shows the constructor's values, then the range.
    UpdateData(false);
    m_calDate->setDateRange(MinimumDate(), MaximumDate());
    LoadDateTimeOptions();
    // The day the dialog opens on is the first pick, also when the calendar
    // showed it already and so signalled no change.
    m_pickedDay.Pick(m_calDate->selectedDate());
    return true;
}

void CDateTimeOptions::UpdateData(bool saveAndValidate) {
    if (saveAndValidate) {
        m_date = m_calDate->selectedDate();
        m_nClockSource = m_radSystemClock->isChecked() ? 0 : m_radUserClock->isChecked() ? 1 : -1;
        m_time = m_timeEdit->time();
        m_bUseLMT = m_chkUseLMT->isChecked();
        return;
    }
    if (InRange(m_date))
        m_calDate->setSelectedDate(m_date);
    // A radio group written with no valid index clears both buttons.
    m_radSystemClock->setAutoExclusive(false);
    m_radUserClock->setAutoExclusive(false);
    m_radSystemClock->setChecked(m_nClockSource == 0);
    m_radUserClock->setChecked(m_nClockSource == 1);
    m_radSystemClock->setAutoExclusive(true);
    m_radUserClock->setAutoExclusive(true);
    if (m_time.isValid())
        m_timeEdit->setTime(m_time);
    m_chkUseLMT->setChecked(m_bUseLMT);
}

void CDateTimeOptions::LoadDateTimeOptions() {
    CGlobalSettings &s = g_GlobalSettings;
    const LocalDateTime fixed = s.FixedMoment();
    m_date = QDate(fixed.year, fixed.month, fixed.day);
    m_time = QTime(fixed.hour, fixed.minute, fixed.second);

    m_bUseLMT = s.GetUseLMT().compare(QLatin1String("1"), Qt::CaseInsensitive) == 0;
    UpdateData(false);

    const bool systemClock = s.UsesSystemClock();
    m_radSystemClock->setChecked(systemClock);
    m_radUserClock->setChecked(!systemClock);
}

void CDateTimeOptions::SaveDateTimeOptions() {
    UpdateData(true);
    CGlobalSettings &s = g_GlobalSettings;
    s.m_strUserDate =
        QString::asprintf("%04d-%02d-%02d", m_date.year(), m_date.month(), m_date.day());
    s.m_strUserTime =
        QString::asprintf("%02d:%02d:%02d", m_time.hour(), m_time.minute(), m_time.second());
    s.m_strUseUserDateTime = m_radSystemClock->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    s.m_strUseLMT = m_bUseLMT ? QStringLiteral("1") : QStringLiteral("0");
    SaveSettings(s);
}

void CDateTimeOptions::OnBnClickedOk() {
    // A failed save is reported; the values stay in effect for this run.
    SaveReportingErrors([this] { SaveDateTimeOptions(); });
    UpdateData(true);
    done(IDOK);
}
