#include "DialogControls.h"

#include "ComError.h"
#include "MessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QFontMetrics>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QPointer>
#include <QWindow>

namespace {

int MulDiv(int value, int numerator, int denominator) {
    // Rounded to nearest like the Windows MulDiv the templates were drawn with.
    const long long product = static_cast<long long>(value) * numerator;
    return static_cast<int>((product + denominator / 2) / denominator);
}

void PaintWrapped(QAbstractButton &button, QStyle::PrimitiveElement indicator,
                  QStyle::SubElement indicatorRect) {
    QStylePainter painter(&button);
    QStyleOptionButton option;
    option.initFrom(&button);
    option.state |= button.isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (button.isDown())
        option.state |= QStyle::State_Sunken;
    const QRect whole = option.rect;
    option.rect = button.style()->subElementRect(indicatorRect, &option, &button);
    painter.drawPrimitive(indicator, option);

    const int gap = button.fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const QRect textRect = whole.adjusted(option.rect.right() + gap, 0, 0, 0);
    painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         button.palette(), button.isEnabled(), button.text(),
                         QPalette::WindowText);
    if (button.hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(&button);
        focus.rect = painter.boundingRect(textRect, Qt::AlignLeft | Qt::AlignVCenter |
                                                        Qt::TextWordWrap, button.text());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace

void SetDialogFrame(QDialog *dialog) {
    dialog->setWindowFlags(kDialogWindowFlags);
}

void CModalDialog::showEvent(QShowEvent *event) {
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void SetDialogModality(QDialog *dialog) {
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
}

void CModalDialog::reject() { done(IDCANCEL); }

DialogUnits::DialogUnits(const QFont &font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = std::max(1, (letters / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.height());
}

int DialogUnits::X(int units) const { return MulDiv(units, m_baseX, 4); }
int DialogUnits::Y(int units) const { return MulDiv(units, m_baseY, 8); }

QRect DialogUnits::Rect(int x, int y, int w, int h) const {
    return QRect(X(x), Y(y), X(w), Y(h));
}

void SetControlId(QWidget *control, int id) {
    control->setObjectName(QString::number(id));
    control->setProperty("controlId", id);
}

TypingLimitValidator::TypingLimitValidator(int limit, bool digitsOnly, QObject *parent)
    : QValidator(parent), m_limit(limit), m_digitsOnly(digitsOnly) {}

QValidator::State TypingLimitValidator::validate(QString &input, int &) const {
    if (input.size() > m_limit)
        return Invalid;
    if (m_digitsOnly) {
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
    }
    return Acceptable;
}

void MultiLineCheckBox::paintEvent(QPaintEvent *) {
    PaintWrapped(*this, QStyle::PE_IndicatorCheckBox, QStyle::SE_CheckBoxIndicator);
}

bool MultiLineCheckBox::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void MultiLineRadioButton::paintEvent(QPaintEvent *) {
    PaintWrapped(*this, QStyle::PE_IndicatorRadioButton, QStyle::SE_RadioButtonIndicator);
}

bool MultiLineRadioButton::hitButton(const QPoint &pos) const { return rect().contains(pos); }

void WriteComboText(QComboBox *combo, const QString &text) {
    if (!text.isEmpty()) {
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
                combo->setCurrentIndex(i);
                return;
            }
        }
    }
    if (combo->isEditable())
        combo->setEditText(text);
}

QString ReadComboText(const QComboBox *combo) {
    if (combo->isEditable())
        return combo->currentText();
    return combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
}

namespace {

// Watches the list's popup window for a press outside it.
class ClosingClickFilter : public QObject {
public:
    explicit ClosingClickFilter(QComboBox *combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        auto *popup = static_cast<QWidget *>(watched);
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPointF global = press->globalPosition();
        if (popup->rect().contains(popup->mapFromGlobal(global).toPoint()))
            return false;  // a click in the list picks as usual
        // Qt's own replay of such a press, which some platforms ask for, is
        // turned off: the press is replayed here on every platform, once, and
        // at once, before its release arrives.
        popup->setAttribute(Qt::WA_NoMouseReplay);
        m_combo->hidePopup();
        QWidget *dialog = m_combo->window();
        QWidget *target = QApplication::widgetAt(global.toPoint());
        QWindow *window = dialog->windowHandle();
        if (!target || target == m_combo || target->window() != dialog || !window)
            return true;
        // As the press would have, had the list not been open: the dialog
        // active (again: the list may have taken the activation with it) and
        // the focus where the click lands.
        dialog->activateWindow();
        GiveClickFocus(target);
        const QPointF local = window->mapFromGlobal(global);
        QMouseEvent replay(QEvent::MouseButtonPress, local, local, global, press->button(),
                           press->buttons(), press->modifiers(), press->pointingDevice());
        QCoreApplication::sendEvent(window, &replay);
        return true;
    }

private:
    // The focus a press from the window system gives on its way in, which a
    // press sent by the program does not: to the first widget from the one
    // clicked upwards that takes the focus by click, unless one that already
    // has it comes first.
    static void GiveClickFocus(QWidget *target) {
        for (QWidget *w = target; w; w = w->parentWidget()) {
            QWidget *proxy = w;
            while (proxy->focusProxy())
                proxy = proxy->focusProxy();
            const auto takes = [](const QWidget *x) {
                return (x->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
            };
            if (w->isEnabled() && takes(w) && takes(proxy)) {
                w->setFocus(Qt::MouseFocusReason);
                return;
            }
            if (w->isWindow() || proxy->hasFocus())
                return;
        }
    }

    QComboBox *m_combo;
};

}  // namespace

namespace {

// Watches a calendar and its day grid for Enter.
class CalendarEnterFilter : public QObject {
public:
    CalendarEnterFilter(QCalendarWidget *calendar, QWidget *days, QPushButton *defaultButton)
        : QObject(calendar), m_days(days), m_defaultButton(defaultButton) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // At the calendar itself the key comes up from a part that left it
        // unhandled, such as the year box that has just taken its year.
        event->accept();
        if (watched == m_days && m_defaultButton)
            m_defaultButton->click();
        return true;
    }

private:
    QWidget *m_days;
    QPointer<QPushButton> m_defaultButton;
};

}  // namespace

void RouteCalendarEnter(QCalendarWidget *calendar, QPushButton *defaultButton) {
    // The day grid is the calendar's one item view.
    auto *days = calendar->findChild<QAbstractItemView *>();
    auto *filter = new CalendarEnterFilter(calendar, days, defaultButton);
    calendar->installEventFilter(filter);
    if (days)
        days->installEventFilter(filter);
}

namespace {

// Turns PageUp and PageDown in a calendar's day grid into clicks on its
// arrow buttons, which do nothing at the ends of the range.
class CalendarPageKeysFilter : public QObject {
public:
    CalendarPageKeysFilter(QCalendarWidget *calendar, QAbstractButton *previous, QAbstractButton *next)
        : QObject(calendar), m_previous(previous), m_next(next) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        QAbstractButton *arrow = key == Qt::Key_PageUp ? m_previous.data()
                                 : key == Qt::Key_PageDown ? m_next.data()
                                                           : nullptr;
        if (!arrow)
            return false;
        arrow->click();
        event->accept();
        return true;
    }

private:
    QPointer<QAbstractButton> m_previous;
    QPointer<QAbstractButton> m_next;
};

// Watches a calendar's year box for hiding while it has the focus. At the
// hide event the box still holds it; Qt moves it on only after the event,
// and then only if the box still holds it.
class YearBoxFocusFilter : public QObject {
public:
    YearBoxFocusFilter(QCalendarWidget *calendar, QWidget *yearBox, QWidget *days)
        : QObject(calendar), m_yearBox(yearBox), m_days(days) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Hide && m_yearBox->hasFocus() && m_days)
            m_days->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QWidget *m_yearBox;
    QPointer<QWidget> m_days;
};

}  // namespace

void TurnCalendarPagesWithKeys(QCalendarWidget *calendar) {
    // Qt's names of the grid and of the arrows.
    auto *days = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview"));
    auto *previous = calendar->findChild<QAbstractButton *>(QStringLiteral("qt_calendar_prevmonth"));
    auto *next = calendar->findChild<QAbstractButton *>(QStringLiteral("qt_calendar_nextmonth"));
    if (days && previous && next)
        days->installEventFilter(new CalendarPageKeysFilter(calendar, previous, next));
}

void ReturnFocusFromYearBox(QCalendarWidget *calendar) {
    auto *yearBox = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_yearedit"));
    auto *days = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview"));
    if (yearBox && days)
        yearBox->installEventFilter(new YearBoxFocusFilter(calendar, yearBox, days));
}

void LetClosingClickAct(QComboBox *combo) {
    // The list's popup window, made with the view.
    combo->view()->window()->installEventFilter(new ClosingClickFilter(combo));
}

QFont ShellDialogFont() {
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    return font;
}

void SaveReportingErrors(const std::function<void()> &save) {
    try {
        save();
    } catch (const CComError &e) {
        AfxMessageBox(QStringLiteral("COM ERROR %1").arg(e.ErrorMessage()), MB_OK);
    } catch (const CException &e) {
        AfxMessageBox(e.GetErrorMessage(), MB_OK);
    }
}
