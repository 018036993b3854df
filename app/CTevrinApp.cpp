#include "CTevrinApp.h"

#include <QApplication>

#include "CTevrinDlg.h"

CTevrinApp theApp;

bool CTevrinApp::InitInstance() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kTevrinProductName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kTevrinVersion));
    // No display name: the window system would append it to every caption.
    // The window hides to the tray; that must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    CTevrinDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}
