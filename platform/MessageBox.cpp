/*
 * Sends each message to one replaceable handler in a function-local static, or to standard error
 * when none is set; the type argument is ignored.
 */
#include "MessageBox.h"

#include <cstdio>
#include <utility>

namespace {
MessageBoxHandler &Handler() {
    static MessageBoxHandler handler;
    return handler;
}
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

int AfxMessageBox(const QString &text, unsigned) {
    if (Handler())
        Handler()(text);
    else
        std::fprintf(stderr, "Tevrin: %s\n", text.toUtf8().constData());
    return IDOK;
}
