// The text of a location query, the one home of its two marks: a row per
// place, closed by "^", its fields City#CountryName#Latitude#Longitude#TimeZone.
// CAtlasUtil writes it; the location dialog reads it (app/core/LocationRows.h).
#pragma once

#include <QChar>
#include <QString>

namespace location {

inline constexpr QChar kFieldSeparator = u'#';
inline constexpr QChar kRowEnd = u'^';

// Appends one row: the first field, each further one after a separator, then
// the row's end.
template <class Fields>
void AppendRow(QString &result, const QString &first, const Fields &rest) {
    result += first;
    for (const QString &field : rest) {
        result += kFieldSeparator;
        result += field;
    }
    result += kRowEnd;
}

}  // namespace location
