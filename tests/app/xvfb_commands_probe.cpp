// Tevrin with an in-process test hook for the desktop test of its commands:
// the program exactly as main() runs it, plus a timer that rewrites, ten
// times a second, what the program's state is (file named by the argument):
//   window <X id> visible <0|1> minimized <0|1>
//   timer <active 0|1> <interval ms>   prepared <0|1>   fonts <live count>
//   tray <available> <visible> <x> <y> <w> <h>
//   mantra <0|1>
//   field <name>=<text>                (every field of the main window)
//   id <name> <number>                 (the ids the script clicks and reads)
//   modal <X id> <title>               (an open option dialog or about box)
//   origin <x> <y>                     (its top-left corner where the program
//                                       believes it is: the window manager may
//                                       have put it elsewhere without saying)
//   control <id> <x> <y> <w> <h>       (its controls, global pixels)
//   text <id> <text>                   (its edits and lists)
//   items <id> <count> <popup shown 0|1> (its lists)
//   checked <id> <0|1>                 (its check boxes)
//   calendar <year shown> <selected yyyy-MM-dd> <year box open 0|1>
//   calpart <yearbutton|days> <x> <y> <w> <h> (the calendar's year and day grid)
//   focus <object name>                (the focus widget of the modal)
//   menu <item id> <x> <y> <w> <h>     (items of every open menu)
//   menubar More <x> <y> <w> <h>
//   popup <visible> <x> <y> <w> <h> <items>
//   exposed <X id>                     (each exposed window, painted: Qt paints
//                                       a window while it handles its exposure)
//   states <n>                         (window-state changes of its windows so far)
//   edits <n>                          (increases with every state change)
// The xdotool script reads it to find where to click and what happened.
#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "ControlIds.h"
#include "CTevrinApp.h"
#include "CTevrinDlg.h"
#include "MessageBox.h"
#include "MessageBoxBinding.h"
#include "ProbeReport.h"

namespace {

// The location dialog's controls and the menu commands the script uses, under
// their names in the program, so that no script holds a number.
struct NamedId {
    const char *name;
    int id;
};
// The name is the id's own, spelt by the compiler.
#define NAMED(scope, id) NamedId{#id, scope id}
constexpr NamedId kNamedIds[] = {
    NAMED(, IDOK), NAMED(, IDCANCEL),
    NAMED(settingsdlg::, IDC_SEARCH), NAMED(settingsdlg::, IDC_CITY),
    NAMED(settingsdlg::, IDC_LONG_DEG), NAMED(settingsdlg::, IDC_LAT_DEG),
    NAMED(settingsdlg::, IDC_ZONE_HOURS), NAMED(settingsdlg::, IDC_ZONE_MINUTES),
    NAMED(settingsdlg::, IDC_DST), NAMED(settingsdlg::, IDC_REFRESH),
    NAMED(CTevrinDlg::, ID_LOCATION_OPTIONS), NAMED(CTevrinDlg::, ID_ABOUT),
    NAMED(CTevrinDlg::, ID_EXIT), NAMED(CTevrinDlg::, ID_DATE_TIME_OPTIONS),
    NAMED(CTevrinDlg::, ID_TRAY_RESTORE), NAMED(CTevrinDlg::, ID_TRAY_LOCATION_OPTIONS),
    NAMED(CTevrinDlg::, ID_TRAY_DATE_TIME_OPTIONS), NAMED(CTevrinDlg::, ID_TRAY_EXIT),
};
#undef NAMED

QByteArray Rect(const QRect &r) {
    return QByteArray::number(r.x()) + ' ' + QByteArray::number(r.y()) + ' ' +
           QByteArray::number(r.width()) + ' ' + QByteArray::number(r.height());
}

QRect GlobalRect(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The calendar's state and where its year button and day grid are. The parts
// are Qt's own children, found by the names Qt gives them.
QByteArray CalendarLines(const QCalendarWidget &calendar) {
    const auto *yearBox = calendar.findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
    QByteArray out = "calendar " + QByteArray::number(calendar.yearShown()) + ' ' +
                     calendar.selectedDate().toString(Qt::ISODate).toUtf8() + ' ' +
                     QByteArray::number(int(yearBox && yearBox->isVisible())) + "\n";
    const struct {
        const char *part;
        const char *name;
    } parts[] = {{"yearbutton", "qt_calendar_yearbutton"}, {"days", "qt_calendar_calendarview"}};
    for (const auto &p : parts) {
        const auto *w = calendar.findChild<QWidget *>(QLatin1String(p.name));
        if (w && w->isVisible())
            out += QByteArray("calpart ") + p.part + ' ' + Rect(GlobalRect(w)) + "\n";
    }
    return out;
}

QByteArray Report(CTevrinDlg &dlg) {
    QByteArray out;
    out += "window " + QByteArray::number(quint64(dlg.winId())) + " visible " +
           QByteArray::number(int(dlg.isVisible())) + " minimized " +
           QByteArray::number(int(dlg.isMinimized())) + "\n";
    out += "timer " + QByteArray::number(int(dlg.m_record.Timer().isActive())) + ' ' +
           QByteArray::number(dlg.m_record.Timer().interval()) + "\n";
    out += "prepared " + QByteArray::number(int(dlg.IsContextPrepared())) + "\n";
    out += "fonts " + QByteArray::number(CFont::LiveCount()) + "\n";
    out += "tray " + QByteArray::number(int(QSystemTrayIcon::isSystemTrayAvailable())) + ' ' +
           QByteArray::number(int(dlg.m_nid.isVisible())) + ' ' + Rect(dlg.m_nid.geometry()) + "\n";
    out += "mantra " + QByteArray::number(int(dlg.m_bMantraVisible)) + "\n";
    out += FieldLines(dlg);
    for (const NamedId &named : kNamedIds)
        out += QByteArray("id ") + named.name + ' ' + QByteArray::number(named.id) + "\n";

    if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        out += "modal " + QByteArray::number(quint64(modal->winId())) + ' ' +
               modal->windowTitle().toUtf8() + "\n";
        const QPoint origin = modal->mapToGlobal(QPoint(0, 0));
        out += "origin " + QByteArray::number(origin.x()) + ' ' + QByteArray::number(origin.y()) + "\n";
        for (QWidget *control : modal->findChildren<QWidget *>()) {
            bool isId = false;
            const int id = control->objectName().toInt(&isId);
            if (!isId || !control->isVisible())
                continue;
            out += "control " + QByteArray::number(id) + ' ' + Rect(GlobalRect(control)) + "\n";
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                out += "text " + QByteArray::number(id) + ' ' + edit->text().toUtf8() + "\n";
            else if (auto *combo = qobject_cast<QComboBox *>(control)) {
                out += "text " + QByteArray::number(id) + ' ' + combo->currentText().toUtf8() + "\n";
                out += "items " + QByteArray::number(id) + ' ' + QByteArray::number(combo->count()) + ' ' +
                       QByteArray::number(int(combo->view()->isVisible())) + "\n";
            } else if (auto *check = qobject_cast<QCheckBox *>(control))
                out += "checked " + QByteArray::number(id) + ' ' + QByteArray::number(int(check->isChecked())) + "\n";
            else if (auto *calendar = qobject_cast<QCalendarWidget *>(control))
                out += CalendarLines(*calendar);
        }
        if (QWidget *focus = modal->focusWidget())
            out += "focus " + focus->objectName().toUtf8() + "\n";
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(top);
        if (!menu || !menu->isVisible())
            continue;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QRect r = menu->actionGeometry(action).translated(menu->pos());
            out += "menu " + action->objectName().toUtf8() + ' ' + Rect(r) + "\n";
        }
    }
    if (QAction *more = dlg.m_pMenuBar->actions().value(0)) {
        const QRect r = dlg.m_pMenuBar->actionGeometry(more);
        out += "menubar More " + Rect(r.translated(dlg.m_pMenuBar->mapToGlobal(QPoint(0, 0)))) + "\n";
    }
    if (QMenu *popup = dlg.TrayPopup())
        out += "popup " + QByteArray::number(int(popup->isVisible())) + ' ' + Rect(popup->geometry()) +
               ' ' + QByteArray::number(popup->actions().size()) + "\n";
    return out;
}

// The windows of the program that are exposed, in the order of their ids.
QByteArray ExposedLines() {
    QList<quint64> ids;
    for (const QWidget *top : QApplication::topLevelWidgets())
        if (const QWindow *window = top->windowHandle(); window && window->isExposed())
            ids.append(quint64(top->internalWinId()));
    std::sort(ids.begin(), ids.end());
    QByteArray out;
    for (const quint64 id : ids)
        out += "exposed " + QByteArray::number(id) + "\n";
    return out;
}

// Counts the window-state changes (minimised, restored) of every window of
// the program: a script that asks the window manager to minimise one waits
// for the program to have seen it.
class StateChangeCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    BindMessageBoxToQt();
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("state.txt");

    StateChangeCounter states;
    application.installEventFilter(&states);

    QTimer poll;
    QByteArray last;
    int edits = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<CTevrinDlg *>(theApp.m_pMainWnd);
        if (!dlg)
            return;
        const QByteArray report =
            Report(*dlg) + ExposedLines() + "states " + QByteArray::number(states.count) + "\n";
        if (report == last)
            return;
        last = report;
        WriteReport(output, report + "edits " + QByteArray::number(++edits) + "\n");
    });
    poll.start(100);

    theApp.InitInstance();
    return 0;
}
