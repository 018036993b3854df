#include "MessageBoxBinding.h"

#include <QApplication>
#include <QMessageBox>

#include "MessageBox.h"

void BindMessageBoxToQt() {
    SetMessageBoxHandler([](const QString &text) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Tevrin"), text,
                             QMessageBox::Ok);
    });
}
