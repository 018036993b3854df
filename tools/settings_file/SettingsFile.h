// Settings files for tests and desktop scripts: the settings a first run
// saves (the defaults, with today's date), changed by "Key=value" overrides,
// written by the program's own settings writer so that they match what it
// stores byte for byte.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The stored properties as (key, value) in storing order, after applying
// each override in turn. An override without '=' or naming no stored key
// throws std::invalid_argument.
std::vector<std::pair<QString, QString>> SettingsProperties(const QStringList &overrides = {});

// Those settings written to path, replacing it. Errors of the writer
// (CComError, CException) and bad overrides reach the caller.
void WriteSettingsFile(const QString &path, const QStringList &overrides = {});
