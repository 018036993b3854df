// The program's one message box: caption "Tevrin", an OK button and the
// exclamation icon. The program binds it to QMessageBox at start; tests bind a
// recorder, so every box is asserted by its text. Unbound, the text goes to
// standard error.
#pragma once

#include <QString>
#include <functional>

constexpr unsigned MB_OK = 0x0u;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

using MessageBoxHandler = std::function<void(const QString &text)>;

// Installs the handler and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows text; always answers IDOK.
int AfxMessageBox(const QString &text, unsigned type = MB_OK);
