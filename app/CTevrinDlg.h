// The main window: the almanac of the moment in 41 fields, refreshed on a
// timer. A fixed-size top-level widget run modally by DoModal on its own
// event loop, so that hiding it (to the tray) does not end the program.
#pragma once

#include <QIcon>
#include <QFont>
#include <QHash>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <optional>

#include "DialogControls.h"
#include "DisplayFields.h"
#include "LibraryRecord.h"
#include "TrayHostWatch.h"

class QAction;
class QEventLoop;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;

// A display font owned by the dialog. Counts the live instances so that tests
// can see that every init step releases the previous pair.
class CFont {
public:
    explicit CFont(const QFont &font);
    ~CFont();
    CFont(const CFont &) = delete;
    CFont &operator=(const CFont &) = delete;

    const QFont &Font() const { return m_font; }
    static int LiveCount();

private:
    QFont m_font;
};

class CTevrinDlg : public QWidget {
    Q_OBJECT

public:
    CTevrinDlg();
    ~CTevrinDlg() override;

    // Initialises the window, shows it and runs until EndDialog; returns the
    // result given to EndDialog (IDOK or IDCANCEL). When the run ends the timer
    // stops, the record is closed and the tray icon removed.
    int DoModal();
    // Ends the modal run with result (IDOK = 1, IDCANCEL = 2).
    void EndDialog(int result);
    // The class library's defaults: end with IDOK / IDCANCEL, nothing else.
    void OnOK();
    void OnCancel();

    // Window icons, tray icon, centring, hidden mantra line, then the init step.
    bool OnInitDialog();
    // The init step: fonts, settings (defaults saved on a first run), library
    // record, one refresh, and in system-clock mode the refresh timer. Closes
    // a prepared record (and stops the timer) first. Failures end in a box.
    void InitializeDisplay();
    // Fills the fields from the settings and the library; skipped while the
    // record is cleared.
    void RefreshDisplay();
    // The refresh interval in seconds: TimeOut held to 1 .. kMaxTimerSeconds.
    int GetRefreshInterval();
    void OnTimer();
    // Removes the tray icon; the window is done.
    void OnDestroy();

    bool IsContextPrepared() const { return m_record.IsPrepared(); }
    // The control with a dialog id (fields, labels, mantra line, group box).
    QWidget *Control(int id) const;
    // The text of a field or of the mantra line.
    QString FieldText(int id) const;
    // Dialog units to pixels by the dialog font, as the dialog template uses them.
    QRect DialogRect(int x, int y, int width, int height) const;
    bool IsModalRunning() const { return m_pModalLoop != nullptr; }

    // --- Commands, tray icon and shut-down paths (CTevrinDlgCommands.cpp) ---
    static constexpr unsigned IDM_ABOUTBOX = 0x10;
    static constexpr unsigned SC_MINIMIZE = 0xF020;
    enum CommandId : int {
        ID_LOCATION_OPTIONS = 32771,       // menu bar
        ID_ABOUT = 32772,                  // menu bar
        ID_EXIT = 32774,                   // menu bar
        ID_TRAY_RESTORE = 32775,
        ID_TRAY_LOCATION_OPTIONS = 32776,
        ID_TRAY_ABOUT = 32778,
        ID_TRAY_EXIT = 32779,
        ID_DATE_TIME_OPTIONS = 32780,      // menu bar
        ID_TRAY_DATE_TIME_OPTIONS = 32781,
    };
    // The about item (IDM_ABOUTBOX) or hiding to the tray (SC_MINIMIZE, only
    // while a tray icon is shown; otherwise the window just stays minimised).
    void OnSysCommand(unsigned nID);
    // The tray icon. Double-click: init step, refresh, show. Context (right
    // button): the tray menu with its right edge at the cursor. Others: nothing.
    // While a dialog is open any click only brings that dialog (and the boxes
    // over it) back to the front, un-minimised and focused.
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void OnNityaDeviFocus();
    void OnAbout();
    void OnLocationOptions();
    void OnDateTimeOptions();
    void OnTrayLocationOptions();
    void OnTrayDateTimeOptions();
    void OnRestore();
    void OnExit();
    void OnTrayExit();
    void OnClose();
    // The tray host ended. While the window is hidden to the tray that
    // leaves no way back, so the window comes back by itself, with any dialog
    // that runs un-minimised, on top and active; the init step runs once no
    // dialog does.
    void OnTrayHostGone();
    // The menu item of a command id (menu bar or tray menu), or null.
    QAction *Command(int id) const;
    // The tray menu's one popup, whose items the tray icon opens.
    QMenu *TrayPopup() const;
    // --- end of commands ---

    // Members in the order the program's design gives them.
    QIcon m_hIcon;
    QMenu m_trayMenu;
    QSystemTrayIcon m_nid;
    bool m_bMantraVisible = false;
    // The library record and its refresh timer.
    display::LibraryRecord m_record;
    CFont *m_pLargeFont = nullptr;
    CFont *m_pSmallFont = nullptr;

    QMenuBar *m_pMenuBar = nullptr;
    // The tray host, watched from the window's first show to its end.
    TrayHostWatch m_trayHost;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Commands: minimise to the tray, the "Nitya Devi" field's focus.
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void CreateMenus();
    // Every signal-to-handler wiring of the window, in message-map order.
    void ConnectMessageMap();
    void CreateFonts();
    void ShowPlanetPositions(const display::DisplayTexts &texts);
    // Puts the texts of one group of fields on their controls.
    void ShowFields(const display::DisplayTexts &texts, display::FieldGroup group);
    // Commands (CTevrinDlgCommands.cpp).
    void BuildMenus();
    void ShowWindowShown();
    void HideToTray();
    // The modal top and the dialogs under it down to this window, bottom first.
    QList<QWidget *> DialogStack(QWidget *top) const;
    // Un-minimises, shows and raises the modal top and the dialogs under it
    // down to this window, and gives top the focus.
    void BringDialogsBack(QWidget *top);
    // Closes every open popup (menu, drop-down list), the top one first.
    void ClosePopups();
    // The init step after the tray went, run once the dialogs have ended.
    void InitAfterDialogs(QWidget *top);
    void OnTrayLossDialogEnded();
    void ReleaseFonts();
    // What the Exit paths leave behind: timer stopped, record closed, fonts released.
    void ReleaseRun();
    void PostOk();

    QWidget *m_pClient = nullptr;  // the dialog's client area below the menu bar
    QLabel *m_pMantraLine = nullptr;
    QGroupBox *m_pPlanetGroup = nullptr;
    QHash<int, QLineEdit *> m_fields;
    QHash<int, QWidget *> m_controls;
    std::optional<DialogUnits> m_units;  // of the dialog font, set with the controls

    QEventLoop *m_pModalLoop = nullptr;
    int m_nModalResult = 0;
    bool m_bEndRequested = false;
    bool m_bHiddenToTray = false;
    // From the window's return after the tray went until its dialogs end.
    bool m_bTrayLossDialogs = false;
};
