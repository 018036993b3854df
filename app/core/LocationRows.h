// The location query's result (LocationResult.h) read into the location
// dialog's place list and field texts.
#pragma once

#include <QString>
#include <QStringList>

namespace location {

// One row of a location query result read into the dialog's field texts.
struct PlaceFields {
    QString city;         // city, ", " and country name
    QString zoneDir;      // "E" or "W"
    QString zoneHours;    // "%02d"
    QString zoneMinutes;  // "%02d"
    QString latDir;       // "N" or "S"
    QString latDeg;
    QString latMin;
    QString longDir;      // "E" or "W"
    QString longDeg;
    QString longMin;
};

// Time zone in decimal hours with a point ("5.5", "-3.5"): direction "E" for
// zero and above, else "W"; hours and minutes of the magnitude truncated,
// never rounded. Empty or unreadable text reads as 0.
void ParseTimeZone(const QString &token, QString &dir, QString &hours, QString &minutes);

// Degrees, a direction letter, minutes ("12N59", "122W25"): the first
// `positive` letter, else the first `negative` letter, splits the text
// (case-sensitive). With neither the direction is `negative`, the degrees 0
// and the whole text is read as minutes.
void ParseAngle(const QString &token, QChar positive, QChar negative, QString &dir,
                QString &degrees, QString &minutes);

// City#Country#Latitude#Longitude#TimeZone; missing fields read as empty.
PlaceFields ParseLocationRow(const QString &row);

// The place list's entry of a row: city, ", " and country name.
QString PlaceName(const QString &row);

// The rows of a result, as a CToken on "^" hands them out (the
// text trimmed, each row after the first trimmed at its left), in one pass:
// the tokenizer copies the rest of the text for every row, which for the
// whole atlas took seconds.
QStringList ResultRows(const QString &result);

// The row at position (from 0) of a result, or an empty text when the result
// has fewer rows.
QString LocationRowAt(const QString &result, int position);

}  // namespace location
