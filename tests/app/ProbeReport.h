// The desktop probes' report file. A script polls it while the probe rewrites
// it, so the new text goes to a side file that rename(2) then puts in place in
// one step: a reader finds the old report or the new one, never no file and
// never half a file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

#include "CTevrinDlg.h"
#include "DisplayFields.h"

// The main window's fields by their names, in the order of filling, one line
// each: "field <name>=<text>" (UTF-8). A name holds no "=", so a script
// takes the text after the first one.
inline QByteArray FieldLines(const CTevrinDlg &dlg) {
    QByteArray lines;
    for (const display::FieldInfo &field : display::kFields)
        lines += QByteArray("field ") + field.name + '=' + dlg.FieldText(field.controlId).toUtf8() + '\n';
    return lines;
}

inline void WriteReport(const QString &path, const QByteArray &report) {
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly)) return;
    const bool written = file.write(report) == report.size();
    file.close();
    if (written) std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData());
}
