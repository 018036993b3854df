#include "CAtlasUtil.h"

#include "ComError.h"
#include "LocationResult.h"
#include "MdbLike.h"
#include "MdbTable.h"
#include "MessageBox.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <filesystem>

namespace {

struct Place {
    QString city;
    QString fields[4];  // CountryName, Latitude, Longitude, TimeZone
};

QString Text(const mdbtable::Field &f) { return f ? *f : QString(); }

// Jet compares keys of a join without regard to case.
QString JoinKey(const QString &s) { return s.toCaseFolded(); }

QString Format(const std::vector<Place> &places) {
    QString out;
    for (const Place &p : places) location::AppendRow(out, p.city, p.fields);
    return out;
}

void ShowError(const QString &text) {
    AfxMessageBox(QStringLiteral("Error in querying the location DB::") + text + QStringLiteral("::"), MB_OK);
}

}  // namespace

QString CAtlasUtil::QueryLocations(QString searchText) {
    std::vector<Place> places;
    if (searchText.size() > kMaxSearchChars) return QString();
    try {
        const std::filesystem::path path = std::filesystem::current_path() / "Atlas" / "Locations.mdb";
        mdbtable::Database db(path);

        // Folded code -> names; inserted backwards so that a look-up yields
        // duplicate codes in table order.
        QMultiHash<QString, QString> countries;
        std::vector<std::pair<QString, QString>> countryRows;
        db.Scan("Countries", {"CountryCode", "CountryName"}, [&](std::vector<mdbtable::Field> &row) {
            if (row[0]) countryRows.emplace_back(JoinKey(*row[0]), Text(row[1]));
            return true;
        });
        for (auto it = countryRows.rbegin(); it != countryRows.rend(); ++it) countries.insert(it->first, it->second);

        const mdblike::Pattern pattern(searchText + QLatin1Char('%'));
        db.ScanFiltered(
            "Cities", {"City", "Country", "Latitude", "Longitude", "TimeZone"},
            [&](const mdbtable::Field &city) { return city && pattern.Matches(*city); },
            [&](std::vector<mdbtable::Field> &row) {
                if (!row[1]) return;  // NULL never joins
                const QString key = JoinKey(*row[1]);
                for (auto it = countries.find(key); it != countries.end() && it.key() == key; ++it)
                    places.push_back({*row[0], {it.value(), Text(row[2]), Text(row[3]), Text(row[4])}});
            });
    } catch (const CComError &e) {
        ShowError(e.ErrorMessage());
    } catch (const std::filesystem::filesystem_error &e) {  // e.g. the working folder was removed
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    // A fixed dictionary order, whatever the user's locale: accents and case
    // sort beside the base letter; equal names keep their table order.
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(places.begin(), places.end(),
                     [&](const Place &a, const Place &b) { return collator.compare(a.city, b.city) < 0; });
    return Format(places);
}
