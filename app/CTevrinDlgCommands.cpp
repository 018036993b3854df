// The main window's behaviour towards the user: the menu bar and the tray
// menu with their commands, hiding to the tray and coming back, the mantra
// toggle, and the ways in which the program ends. Each path does its own part
// of the clean-up:
//
//   path          stops timer  closes record  saves  fonts  result
//   Close         yes          yes            yes    no     IDCANCEL
//   menu Exit     yes          yes            no     yes    IDOK
//   tray Exit     no           no             no     yes    IDOK
//   Enter / Esc   yes          yes            no     yes    IDOK / IDCANCEL
//
// The end of the run stops the timer and closes the record on every path.
#include "CTevrinDlg.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QWindowStateChangeEvent>

#include "CAboutDlg.h"
#include "CDateTimeOptions.h"
#include "CGlobalSettings.h"
#include "CSettingsDlg.h"
#include "ControlIds.h"
#include "DialogControls.h"

namespace {

struct MenuItem {
    int id;  // 0: a separator
    const char *text;
};

// Menu 130, the menu bar's one popup "More".
constexpr MenuItem kMoreMenu[] = {
    {CTevrinDlg::ID_LOCATION_OPTIONS, "Location Options"},
    {CTevrinDlg::ID_DATE_TIME_OPTIONS, "Date && Time Options"},
    {CTevrinDlg::ID_ABOUT, "About..."},
    {0, nullptr},
    {CTevrinDlg::ID_EXIT, "Exit"},
};

// Menu 134, the tray menu's popup; its title "Restore" is never shown.
constexpr MenuItem kTrayMenu[] = {
    {CTevrinDlg::ID_TRAY_RESTORE, "Restore"},
    {CTevrinDlg::ID_TRAY_LOCATION_OPTIONS, "Location Options"},
    {CTevrinDlg::ID_TRAY_DATE_TIME_OPTIONS, "Date && Time Options"},
    {0, nullptr},
    {CTevrinDlg::ID_TRAY_ABOUT, "About"},
    {CTevrinDlg::ID_TRAY_EXIT, "Exit"},
};

void AddItems(QMenu *menu, const MenuItem *first, const MenuItem *last) {
    for (const MenuItem *item = first; item != last; ++item) {
        if (item->id == 0) {
            menu->addSeparator();
            continue;
        }
        // "&&" shows one ampersand; no item has a mnemonic.
        QAction *action = menu->addAction(QString::fromLatin1(item->text));
        action->setObjectName(QString::number(item->id));
        action->setData(item->id);
    }
}

}  // namespace

void CTevrinDlg::BuildMenus() {
    QMenu *more = m_pMenuBar->addMenu(QStringLiteral("More"));
    AddItems(more, std::begin(kMoreMenu), std::end(kMoreMenu));
    QMenu *popup = m_trayMenu.addMenu(QStringLiteral("Restore"));
    AddItems(popup, std::begin(kTrayMenu), std::end(kTrayMenu));
}

QAction *CTevrinDlg::Command(int id) const {
    const QString name = QString::number(id);
    if (QAction *action = m_pMenuBar->findChild<QAction *>(name))
        return action;
    return m_trayMenu.findChild<QAction *>(name);
}

QMenu *CTevrinDlg::TrayPopup() const {
    const QList<QAction *> items = m_trayMenu.actions();
    return items.isEmpty() ? nullptr : items.first()->menu();
}

void CTevrinDlg::OnSysCommand(unsigned nID) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlg(this);
        dlg.DoModal();
    } else if (nID == SC_MINIMIZE) {
        // Hidden without a tray icon the window could never come back: then it
        // stays minimised by the window manager, its timer running.
        if (!QSystemTrayIcon::isSystemTrayAvailable() || !m_nid.isVisible())
            return;
        // A dialog is up (the window manager iconified it with its owner):
        // the window must not hide under it, whose run it is waiting for.
        // Both come back instead.
        if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
            ShowWindowShown();
            BringDialogsBack(dialog);
            return;
        }
        HideToTray();
    }
}

void CTevrinDlg::HideToTray() {
    hide();
    m_record.Stop();
    m_bHiddenToTray = true;
}

void CTevrinDlg::OnTrayHostGone() {
    if (!m_bHiddenToTray)
        return;
    // A popup open over a dialog holds the pointer and the keyboard: the
    // window manager would then leave the window on top of its own dialog,
    // or the keyboard with the window. Closed first, the dialog comes back
    // on top and active, as with no popup.
    ClosePopups();
    QWidget *dialog = QApplication::activeModalWidget();
    if (dialog == this)
        dialog = nullptr;
    ShowWindowShown();
    if (dialog) {
        m_bTrayLossDialogs = true;
        BringDialogsBack(dialog);
        // The init step waits for the dialog's end, as it does for a tray click.
        InitAfterDialogs(dialog);
        return;
    }
    InitializeDisplay();
}

void CTevrinDlg::InitAfterDialogs(QWidget *top) {
    // The bottom dialog runs on the stack of the handler that opened it, and
    // the boxes over it end before it: its destruction is the end of them all.
    const QList<QWidget *> stack = DialogStack(top);
    connect(stack.isEmpty() ? top : stack.first(), &QObject::destroyed, this,
            &CTevrinDlg::OnTrayLossDialogEnded, Qt::QueuedConnection);
}

void CTevrinDlg::OnTrayLossDialogEnded() {
    // Another dialog may have opened meanwhile (the tray icon's menu).
    if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        InitAfterDialogs(dialog);
        return;
    }
    m_bTrayLossDialogs = false;
    InitializeDisplay();
}

void CTevrinDlg::ClosePopups() {
    // A popup that refuses to close ends the loop.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
}

void CTevrinDlg::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // Back after the tray went, the window is mapped anew under its
        // dialogs, and a window manager may activate it after the dialog
        // took the focus (icewm does, when a list of the dialog was open):
        // the dialog takes it back, for the window is blocked.
        if (m_bTrayLossDialogs && isActiveWindow()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog != this)
                        BringDialogsBack(dialog);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    if ((windowState() & Qt::WindowMinimized) && !(change->oldState() & Qt::WindowMinimized)) {
        // Hiding inside the state change would fight the window manager.
        QMetaObject::invokeMethod(
            this, [this] { OnSysCommand(SC_MINIMIZE); }, Qt::QueuedConnection);
    }
}

bool CTevrinDlg::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn && watched == m_fields.value(mainwindow::IDC_NITYA_DEVI)) {
        // A closing menu hands the focus back; that is no new focus of the field.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            OnNityaDeviFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void CTevrinDlg::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    // While a dialog runs, every click on the icon brings it back, whatever
    // the window manager did to it; the menu and the init step wait for its
    // end, as they would run inside its loop.
    if (QWidget *dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        BringDialogsBack(dialog);
        return;
    }
    if (reason == QSystemTrayIcon::DoubleClick) {
        InitializeDisplay();
        RefreshDisplay();
        ShowWindowShown();
    } else if (reason == QSystemTrayIcon::Context) {
        if (QMenu *popup = TrayPopup()) {
            // Right edge at the cursor.
            const QPoint cursor = QCursor::pos();
            popup->popup(cursor - QPoint(popup->sizeHint().width(), 0));
        }
    }
}

QList<QWidget *> CTevrinDlg::DialogStack(QWidget *top) const {
    QList<QWidget *> stack;
    for (QWidget *w = top; w && w != this; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        stack.prepend(w);
    return stack;
}

void CTevrinDlg::BringDialogsBack(QWidget *top) {
    // The dialog and every box above it, from the bottom up, so that the
    // one on top ends up on top and focused. The main window keeps its state.
    for (QWidget *w : DialogStack(top)) {
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        w->raise();
    }
    top->activateWindow();
}

void CTevrinDlg::ShowWindowShown() {
    m_bHiddenToTray = false;
    // A window hidden while minimised comes back in its normal state.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CTevrinDlg::OnNityaDeviFocus() {
    m_bMantraVisible = !m_bMantraVisible;
    m_pMantraLine->setVisible(m_bMantraVisible);
}

void CTevrinDlg::OnAbout() {
    CAboutDlg dlg(this);
    dlg.DoModal();
}

void CTevrinDlg::OnLocationOptions() {
    m_record.Stop();
    {
        CSettingsDlg dlg(this);
        dlg.DoModal();
    }
    InitializeDisplay();
}

void CTevrinDlg::OnDateTimeOptions() {
    m_record.Stop();
    {
        CDateTimeOptions dlg(this);
        dlg.DoModal();
    }
    InitializeDisplay();
}

void CTevrinDlg::OnTrayLocationOptions() {
    CSettingsDlg dlg(this);
    dlg.DoModal();
}

void CTevrinDlg::OnTrayDateTimeOptions() {
    CDateTimeOptions dlg(this);
    dlg.DoModal();
}

void CTevrinDlg::OnRestore() {
    ShowWindowShown();
    InitializeDisplay();
}

void CTevrinDlg::ReleaseFonts() {
    // The fields keep their own copies of the fonts, so the window still draws.
    delete m_pLargeFont;
    m_pLargeFont = nullptr;
    delete m_pSmallFont;
    m_pSmallFont = nullptr;
}

void CTevrinDlg::PostOk() {
    QMetaObject::invokeMethod(this, &CTevrinDlg::OnOK, Qt::QueuedConnection);
}

void CTevrinDlg::ReleaseRun() {
    m_record.Stop();
    // No COM apartment exists here to leave.
    ReleaseFonts();
}

void CTevrinDlg::OnExit() {
    ReleaseRun();
    PostOk();
}

void CTevrinDlg::OnTrayExit() {
    ReleaseFonts();
    PostOk();
}

void CTevrinDlg::OnClose() {
    m_record.Stop();
    // A save that fails is reported, and the window still closes: one that
    // cannot be closed would be worse.
    SaveReportingErrors([] { SaveSettings(g_GlobalSettings); });
    OnCancel();
}
