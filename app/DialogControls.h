// What the option dialogs share: the dialog-unit grid of a dialog font,
// controls placed on it and named by their numeric ids, the typing limits of
// an edit, and check boxes and radio buttons whose text wraps.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QRadioButton>
#include <QRect>
#include <QValidator>
#include <QWidget>

#include <functional>

// The frame of every dialog and message box: a caption and a close box, no
// minimise or maximise button. A window manager that iconifies a dialog takes
// its owner with it, and the owner would then hide to the tray behind the
// dialog's back.
inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;
// Sets that frame before the dialog is first shown. The flags become Motif
// hints; openbox honours them for the frame as a whole only and still offers
// every dialog a minimise, which the main window answers (see OnSysCommand).
void SetDialogFrame(QDialog *dialog);

// The modality of a dialog about to run: modal to the windows it sits on,
// not to the whole program. The tray icon is a window of its own, and an
// application-modal dialog would swallow its clicks: a dialog minimised
// while the main window is hidden could then never be brought back. A
// dialog without an owner has nothing to be modal to and stays
// application-modal.
void SetDialogModality(QDialog *dialog);

// A modal dialog as the class library runs one: DoModal returns IDOK or
// IDCANCEL, OnInitDialog runs once when the dialog is first shown, and Esc,
// the close box and reject() end it with IDCANCEL. Enter presses the default
// button (see RouteCalendarEnter for a month calendar).
class CModalDialog : public QDialog {
public:
    explicit CModalDialog(QWidget *parent = nullptr) : QDialog(parent) { SetDialogFrame(this); }

    int DoModal() {
        SetDialogModality(this);
        return exec();
    }

protected:
    virtual bool OnInitDialog() { return true; }
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool m_bInitialized = false;
};

// Dialog units of a font: a horizontal unit is a quarter of the average
// character width (of "A".."Z" and "a".."z", rounded as Windows rounds it),
// a vertical unit an eighth of the character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int w, int h) const;

private:
    int m_baseX;
    int m_baseY;
};

// Names a control by its id: object name "1025" and property "controlId".
void SetControlId(QWidget *control, int id);

// Creates a T as a child of parent at a rectangle in dialog units; id 0
// leaves it unnamed.
template <class T>
T *PlaceControl(QWidget *parent, const DialogUnits &units, int id, int x, int y, int w, int h) {
    auto *control = new T(parent);
    control->setGeometry(units.Rect(x, y, w, h));
    if (id != 0)
        SetControlId(control, id);
    return control;
}

// The typing limits of an edit: at most `limit` characters, and with
// digitsOnly no character but 0-9. Only typing is refused: QLineEdit never
// rejects text the program sets, and while such a text breaks the limits the
// user may edit it freely (unlike setMaxLength, which would cut it).
class TypingLimitValidator : public QValidator {
public:
    TypingLimitValidator(int limit, bool digitsOnly, QObject *parent);
    State validate(QString &input, int &pos) const override;

private:
    int m_limit;
    bool m_digitsOnly;
};

// A check box whose text wraps inside its rectangle, the indicator centred
// vertically at its left; a click anywhere on it toggles it.
class MultiLineCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

// The same for a radio button.
class MultiLineRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

class QCalendarWidget;
class QComboBox;
class QPushButton;

// Enter in a month calendar of a dialog. Its day grid has no Enter action of
// its own: there Enter presses defaultButton, with the day the grid shows
// selected. Its year box takes the typed year on Enter and then lets the key
// go on, by when the box is hidden and the focus has moved elsewhere: the key
// stops at the calendar and never reaches the default button.
void RouteCalendarEnter(QCalendarWidget *calendar, QPushButton *defaultButton);

// PageUp and PageDown in a month calendar's day grid press its arrow
// buttons: the page turns as by the mouse and leaves the day to select on
// the new page to the calendar's currentPageChanged. Qt's own keys move the
// selection itself a month on, clamped to a shorter month, which its owner
// cannot tell from a day the user picked.
void TurnCalendarPagesWithKeys(QCalendarWidget *calendar);

// The focus back in a month calendar's day grid when its year box closes
// while it holds the focus (Enter or Esc there). Qt passes it on to the next
// control of the dialog, where the keys that follow would land unseen.
void ReturnFocusFromYearBox(QCalendarWidget *calendar);

// Writing a combo box's text the way the class library's data exchange does:
// select the first item that begins with text, case-insensitively (an empty
// text never matches); with no match an editable box takes the text into its
// edit field and a drop-down list keeps its selection.
void WriteComboText(QComboBox *combo, const QString &text);
// Reading it back: the edit field's text of an editable box, else the text of
// the selected item (empty with no selection).
QString ReadComboText(const QComboBox *combo);

// The click that closes the open list of combo (a click outside the list)
// also acts where it lands in the dialog, as a click on the box's own
// button only closes it. Left alone, the window system swallows that click:
// the open list holds the pointer.
void LetClosingClickAct(QComboBox *combo);

// The font of the option dialogs' templates: "MS Shell Dlg", 8 points.
QFont ShellDialogFont();

// Runs a settings save from an OK handler. A failure is shown, "COM ERROR %s"
// with the error's text or the exception's message, and goes no further: no
// error may leave a handler of the event loop.
void SaveReportingErrors(const std::function<void()> &save);
