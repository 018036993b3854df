// The application: runs the main window modally and ends with it.
#pragma once

class QWidget;

// Version information of the program.
inline constexpr const char *kTevrinProductName = "Tevrin";
inline constexpr const char *kTevrinVersion = "1.0.0.1";
inline constexpr const char *kTevrinDescription = "Tevrin: Small utility to show vedic local time";

class CTevrinApp {
public:
    CTevrinApp() = default;

    // Names the application, runs CTevrinDlg on this function's stack until
    // it ends, and returns false: there is no message loop of the
    // application's own afterwards. Needs a QApplication.
    bool InitInstance();

    // The running main window, or null.
    QWidget *m_pMainWnd = nullptr;
};

// Constructed before g_GlobalSettings (this object comes earlier in the link).
extern CTevrinApp theApp;
