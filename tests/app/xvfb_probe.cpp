// Tevrin with an in-process test hook: the program exactly as main() runs it,
// plus a timer that, once the window has been up for a while, writes what it
// shows to the file named by the one argument:
//   window <X window id>          tray <available> <visible> <x> <y> <w> <h>
//   field <name>=<text>           (one line per field, UTF-8)
//   setting <key>=<value>         (the settings in memory, bytes escaped)
// The program itself takes no arguments; the probe is for the desktop test.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "CTevrinApp.h"
#include "CTevrinDlg.h"
#include "MessageBoxBinding.h"
#include "ProbeReport.h"

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    BindMessageBoxToQt();
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("probe.txt");

    QTimer poll;
    QElapsedTimer shown;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<CTevrinDlg *>(theApp.m_pMainWnd);
        if (!dlg || !dlg->isVisible())
            return;
        if (!shown.isValid())
            shown.start();
        if (shown.elapsed() < 1500)  // let the window manager and the tray settle
            return;
        poll.stop();
        QByteArray report;
        report += "window " + QByteArray::number(quint64(dlg->winId())) + "\n";
        const QRect tray = dlg->m_nid.geometry();
        report += QStringLiteral("tray %1 %2 %3 %4 %5 %6\n")
                      .arg(int(QSystemTrayIcon::isSystemTrayAvailable()))
                      .arg(int(dlg->m_nid.isVisible()))
                      .arg(tray.x()).arg(tray.y()).arg(tray.width()).arg(tray.height())
                      .toUtf8();
        report += FieldLines(*dlg);
        report += SettingLines(g_GlobalSettings);
        WriteReport(output, report);
    });
    poll.start(100);

    theApp.InitInstance();
    return 0;
}
