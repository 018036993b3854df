#include "MessageBoxBinding.h"

#include <QApplication>
#include <QMessageBox>

#include "DialogControls.h"
#include "MessageBox.h"

void BindMessageBoxToQt() {
    SetMessageBoxHandler([](const QString &text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tevrin"), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        SetDialogFrame(&box);
        box.exec();
    });
}
