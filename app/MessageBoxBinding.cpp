#include "MessageBoxBinding.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "CTevrinApp.h"
#include "DialogControls.h"
#include "MessageBox.h"

void BindMessageBoxToQt() {
    SetMessageBoxHandler([](const QString &text) {
        // Over the dialog that runs, else over the active window, else over
        // the main window (hidden or not), so that it has an owner to be
        // modal to and the tray icon can bring it back.
        QWidget *owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        if (!owner)
            owner = theApp.m_pMainWnd;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tevrin"), text, QMessageBox::NoButton,
                        owner);
        // A button of our own, not the standard OK: styles that give standard
        // buttons icons (a green check) would put one on it.
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        SetDialogFrame(&box);
        SetDialogModality(&box);
        box.exec();
    });
}
