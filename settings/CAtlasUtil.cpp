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
#include <iterator>

namespace {

struct Place {
    QString city;
    QString fields[4];  // CountryName, Latitude, Longitude, TimeZone
};

QString Text(const mdbtable::Field &f) { return f ? *f : QString(); }

// Jet compares keys of a join without regard to case.
QString JoinKey(const QString &s) { return s.toCaseFolded(); }

// A fixed dictionary order, whatever the user's locale: accents and case
// sort beside the base letter; equal names keep their table order. Each
// name's collation key is computed once, so that a search returning the
// whole atlas does not collate two names at every comparison. The keys
// order as QCollator::compare does, which also puts an empty name before
// any other, even one the collation ignores entirely.
// Returns the rows' indices in that order.
std::vector<std::size_t> NameOrder(const std::vector<Place> &places) {
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed {
        QCollatorSortKey key;
        bool empty;
        std::size_t row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        keyed.push_back({collator.sortKey(places[i].city), places[i].city.isEmpty(), i});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.empty != b.empty) return a.empty;
        return a.key.compare(b.key) < 0;
    });
    std::vector<std::size_t> order;
    order.reserve(keyed.size());
    for (const Keyed &k : keyed) order.push_back(k.row);
    return order;
}

// The rows in name order as the result text.
QString Format(const std::vector<Place> &places) {
    qsizetype size = 0;
    for (const Place &p : places) {
        // The city, a separator before each further field, the row's end.
        size += p.city.size() + static_cast<qsizetype>(std::size(p.fields)) + 1;
        for (const QString &f : p.fields) size += f.size();
    }
    QString out;
    out.reserve(size);  // one allocation for the whole atlas, not a growth each few rows
    for (std::size_t row : NameOrder(places)) location::AppendRow(out, places[row].city, places[row].fields);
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
    return Format(places);
}
