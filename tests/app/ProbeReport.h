// The desktop probes' report file. A script polls it while the probe rewrites
// it, so the new text goes to a side file that rename(2) then puts in place in
// one step: a reader finds the old report or the new one, never no file and
// never half a file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

#include "CGlobalSettings.h"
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

// The settings in memory, one line each: "setting <key>=<value>", the value's
// UTF-8 bytes with every byte outside printable ASCII, and the backslash,
// written as \xHH, so that a script compares control characters and a
// leading byte-order mark exactly.
inline QByteArray SettingLines(CGlobalSettings &settings) {
    QByteArray lines;
    CStringList keys;
    settings.GetPropertyNames(keys);
    for (const CString &key : keys) {
        CPropertyValue value(key);
        settings.GetProperty(key, value);
        lines += "setting " + key.toUtf8() + '=';
        for (const char byte : value.GetText().toUtf8()) {
            const auto b = static_cast<unsigned char>(byte);
            if (b < 0x20 || b >= 0x7F || b == '\\') lines += "\\x" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
            else lines += byte;
        }
        lines += '\n';
    }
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
