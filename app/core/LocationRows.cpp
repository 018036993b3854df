/*
 * Splits a location query result into rows and turns a row into the location dialog's texts.
 * ResultRows cuts the result at kRowEnd in one scan, and LocationRowAt picks a row from it.
 * ParseLocationRow reads a row's five fields in order through CToken, then passes the zone to
 * ParseTimeZone and both angles to ParseAngle. Those two format hours, degrees and minutes as
 * two-digit texts.
 */
#include "LocationRows.h"

#include "BoundedAtoi.h"
#include "CToken.h"
#include "LocationResult.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// atof with a point as the decimal sign whatever the process locale; text
// that holds no number, or an infinite or not-a-number value, reads as 0.
double ReadDecimal(const QString &text) {
    const QByteArray narrow = text.toLatin1();
    const char *first = narrow.constData();
    const char *last = first + narrow.size();
    // Skips the leading blanks that atof skips (space, and tab through carriage return), because
    // from_chars accepts neither them nor a leading '+'.
    while (first < last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    if (first < last && *first == '+')
        ++first;
    double value = 0.0;
    // Text after the number is ignored, as with atof: "5.5h" reads as 5.5.
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

QString TwoDigits(int value) { return QString::asprintf("%02d", value); }

// A row's fields, handed out in order; a missing one is empty.
CToken RowFields(const QString &row) { return CToken(row, QString(location::kFieldSeparator)); }

QString JoinPlaceName(const QString &city, const QString &country) {
    return city + QStringLiteral(", ") + country;
}

}  // namespace

namespace location {

void ParseTimeZone(const QString &token, QString &dir, QString &hours, QString &minutes) {
    double v = ReadDecimal(token);
    if (v >= 0) {
        dir = QStringLiteral("E");
    } else {
        dir = QStringLiteral("W");
        v = -v;
    }
    // A zone is at most a day; far larger values would not fit an int.
    v = std::min(v, 1.0e6);
    // For "-5.5" the direction is W and v is 5.5, so h = 5 and m = 0.5 * 60 = 30, giving "05" and
    // "30"; 5.99 gives 59.4 minutes, truncated to 59.
    const int h = static_cast<int>(v);
    const int m = static_cast<int>((v - h) * 60.0);
    hours = TwoDigits(h);
    minutes = TwoDigits(m);
}

void ParseAngle(const QString &token, QChar positive, QChar negative, QString &dir,
                QString &degrees, QString &minutes) {
    // For "122W25" with E then W: there is no 'E', and 'W' stands at 3, so the degrees come from
    // "122" and the minutes from "25".
    qsizetype k = token.indexOf(positive);
    if (k >= 0) {
        dir = positive;
    } else {
        k = token.indexOf(negative);
        dir = negative;
    }
    const QString degreeText = k >= 0 ? token.left(k) : QString();
    const QString minuteText = k >= 0 ? token.mid(k + 1) : token;
    degrees = TwoDigits(BoundedAtoi(degreeText));
    minutes = TwoDigits(BoundedAtoi(minuteText));
}

PlaceFields ParseLocationRow(const QString &row) {
    CToken fields = RowFields(row);
    const QString city = fields.GetNextToken();
    const QString country = fields.GetNextToken();
    const QString latitude = fields.GetNextToken();
    const QString longitude = fields.GetNextToken();
    const QString zone = fields.GetNextToken();

    PlaceFields place;
    ParseTimeZone(zone, place.zoneDir, place.zoneHours, place.zoneMinutes);
    ParseAngle(latitude, QLatin1Char('N'), QLatin1Char('S'), place.latDir, place.latDeg,
               place.latMin);
    ParseAngle(longitude, QLatin1Char('E'), QLatin1Char('W'), place.longDir, place.longDeg,
               place.longMin);
    place.city = JoinPlaceName(city, country);
    return place;
}

QString PlaceName(const QString &row) {
    CToken fields = RowFields(row);
    const QString city = fields.GetNextToken();
    return JoinPlaceName(city, fields.GetNextToken());
}

QStringList ResultRows(const QString &result) {
    QStringList rows;
    QStringView rest = QStringView(result).trimmed();
    // A trailing kRowEnd adds no empty row: after "a^b^" the rest is empty and the loop ends with
    // two rows.
    while (!rest.isEmpty()) {
        const qsizetype hit = rest.indexOf(kRowEnd);
        if (hit < 0) {
            rows << rest.toString();
            break;
        }
        rows << rest.left(hit).toString();
        // Only the next row's leading whitespace is dropped. Its trailing whitespace stays unless
        // it ends the whole trimmed text.
        rest = rest.mid(hit + 1);
        qsizetype start = 0;
        while (start < rest.size() && rest.at(start).isSpace())
            ++start;
        rest = rest.mid(start);
    }
    return rows;
}

QString LocationRowAt(const QString &result, int position) {
    // value() gives an empty text for any position outside the list, negative ones included.
    return ResultRows(result).value(position);
}

}  // namespace location
