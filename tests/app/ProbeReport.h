// The desktop probes' report file. A script polls it while the probe rewrites
// it, so the new text goes to a side file that rename(2) then puts in place in
// one step: a reader finds the old report or the new one, never no file and
// never half a file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

inline void WriteReport(const QString &path, const QByteArray &report) {
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly)) return;
    const bool written = file.write(report) == report.size();
    file.close();
    if (written) std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData());
}
