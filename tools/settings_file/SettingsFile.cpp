/*
 * Starts from the defaults, applies the Key=value overrides in order, and then either returns the
 * stored properties as text pairs or writes them to a file with CXMLSerializer.
 */
#include "SettingsFile.h"

#include "CGlobalSettings.h"
#include "CXMLSerializer.h"

#include <stdexcept>

namespace {
CGlobalSettings FirstRunWith(const QStringList &overrides) {
    CGlobalSettings settings;
    settings.SetDefaults();
    for (const QString &item : overrides) {
        const qsizetype equals = item.indexOf(u'=');
        const QString key = item.left(equals);
        // With no '=', equals is -1, so the equals < 0 test rejects the item before SetProperty
        // runs. Only the first '=' splits, so "A=b=c" sets key A to "b=c". A false from
        // SetProperty also throws.
        if (equals < 0 || !settings.SetProperty(key, CPropertyValue(key, item.mid(equals + 1))))
            throw std::invalid_argument("not a Key=value of a stored setting: " + item.toStdString());
    }
    return settings;
}
}  // namespace

std::vector<std::pair<QString, QString>> SettingsProperties(const QStringList &overrides) {
    CGlobalSettings settings = FirstRunWith(overrides);
    CStringList keys;
    settings.GetPropertyNames(keys);
    std::vector<std::pair<QString, QString>> properties;
    // The pairs follow the order GetPropertyNames gives, and each value is read back through
    // GetProperty as text.
    for (const QString &key : keys) {
        CPropertyValue value(key);
        settings.GetProperty(key, value);
        properties.emplace_back(key, value.GetText());
    }
    return properties;
}

void WriteSettingsFile(const QString &path, const QStringList &overrides) {
    CGlobalSettings settings = FirstRunWith(overrides);
    CXMLSerializer serializer(path, QStringLiteral("Tevrin"), false);
    serializer.Write(&settings);
}
