/*
 * Turns the settings and the almanac library's results into the main window's field texts.
 * WriteInputs copies the settings (ayanamsha, moment, place, zone, local mean time and daylight
 * saving) into an AlmanacContext. CalculateTexts then has the library compute the day into that
 * record and fills each field, in table order, through the field's own text function, all of them
 * sharing one scratch buffer. RefreshTexts runs the two in that order. The table holds each
 * field's ids, name, label and field rectangles, control kind, font, group and text function;
 * WellFormed checks it when compiling, and FieldIndex finds a row by control id.
 */
#include "DisplayFields.h"

#include <swephexp.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BoundedAtoi.h"
#include "CGlobalSettings.h"
#include "Clock.h"
#include "ControlIds.h"

namespace display {

namespace {

using namespace mainwindow;

// Index 0 is empty so that months 1 to 12 index the array directly; MonthAbbreviation returns an
// empty text outside 0..12.
const char *const MonthAbbreviations[] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static_assert(std::size(MonthAbbreviations) == 13);

// Index 0 is Monday and index 6 Sunday; WeekdayName returns an empty text for any other index.
const char *const WeekdayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                    "Friday", "Saturday", "Sunday"};
static_assert(std::size(WeekdayNames) == 7);

// Ketu's row reads planetText one slot past the mean node, so the library's count of planet texts
// must leave room for that slot.
static_assert(SE_MEAN_NODE + 1 < ZODREL_PLANET_TEXT_COUNT);

// Settings arrive wide and are read as numbers from their narrow form.
int Number(const QString &text) {
    return BoundedAtoi(text);
}

// A zone text as the library reads it: narrow, at most 4 characters.
std::string ZoneText(const QString &text) {
    // Only the first 4 bytes survive: "Eastern" becomes "East".
    return text.toLatin1().left(4).toStdString();
}

QString Widen(const char *text) {
    // Each byte of a library text becomes one character.
    return QString::fromLatin1(text);
}

QString Hms(double hours, TextBuffer &buffer) {
    int h = 0, m = 0, s = 0;
    Zodrel_GetHMS(hours, &h, &m, &s);
    // Two-digit fields, zero-padded: 6, 5, 9 give "06:05:09".
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, m, s);
    return Widen(buffer);
}

// A library getter's line; the buffer cleared first, so that no stale line
// shows if the getter writes none.
QString Line(TextBuffer &buffer, auto &&write) {
    std::memset(buffer, 0, sizeof buffer);
    write();
    // A getter that fills the buffer to its end without a terminator still yields a bounded
    // string.
    buffer[ZODREL_TEXT_SIZE - 1] = '\0';
    return Widen(buffer);
}

// The moment and the day's sunset on the clock of the day's sunrise, as the
// ghati counts take them: past 24 once local midnight has passed since it.
struct SunriseClock {
    double now, sunset;
};
// Example: sunrise 6.25 and 19.0 hours since it give now = 25.25, past local midnight; a daytime
// of 12.0 gives sunset = 18.25.
SunriseClock OnSunriseClock(const AlmanacContext &context) {
    double daytime = 0.0;
    const double since = Zodrel_GetHoursSinceSunrise(&context, &daytime);
    return {context.sunrise + since, context.sunrise + daytime};
}

// The texts of the fields, one function a field.

QString DateLine(AlmanacContext &context, TextBuffer &buffer) {
    // Day 5 and month 3 give "05-Mar-" followed by the year; a month outside 1..12 leaves the
    // middle part empty.
    std::snprintf(buffer, sizeof buffer, "%02d-%s-%02d", context.day,
                  MonthAbbreviation(context.month), context.year);
    return Widen(buffer);
}

// The moment exactly as read, before any zone arithmetic.
QString StandardTime(AlmanacContext &context, TextBuffer &buffer) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", context.hour, context.minute,
                  context.second);
    return Widen(buffer);
}

QString JulianTime(AlmanacContext &context, TextBuffer &buffer) {
    // Eight decimal places, and at least 11 characters wide, padded with leading spaces when
    // shorter.
    std::snprintf(buffer, sizeof buffer, "%11.8f", context.julianDayUT);
    return Widen(buffer);
}

// A record value in hours as a clock time.
template <double AlmanacContext::*hours>
QString ClockTime(AlmanacContext &context, TextBuffer &buffer) {
    // The template argument picks which hours member of the record is shown, so a single function
    // serves sunrise, sunset, local and sidereal time.
    return Hms(context.*hours, buffer);
}

QString GhatisSinceSunrise(AlmanacContext &context, TextBuffer &buffer) {
    const SunriseClock clock = OnSunriseClock(context);
    // The moment comes from the sunrise clock, so a time after midnight counts on past 24 rather
    // than restarting at 0.
    const double ghatis = Zodrel_GetGhatisSinceSunRise(clock.now, context.sunrise, clock.sunset);
    // The width 2 never pads, since three decimals already make five characters: 5.0 prints as
    // "5.000".
    std::snprintf(buffer, sizeof buffer, "%02.3f", ghatis);
    return Widen(buffer);
}

QString GhatisSinceSunset(AlmanacContext &context, TextBuffer &buffer) {
    const SunriseClock clock = OnSunriseClock(context);
    const double ghatis = Zodrel_GetGhatisSinceSunSet(clock.now, context.sunrise, clock.sunset);
    // A count that is zero or below shows six dashes instead of a number.
    if (!(ghatis > 0.0))  // NaN as well
        return QStringLiteral("------");
    std::snprintf(buffer, sizeof buffer, "%02.3f", ghatis);
    return Widen(buffer);
}

// The ascendant's text; the ascendant itself is kept in the record.
QString Ascendant(AlmanacContext &context, TextBuffer &buffer) {
    double ascendant = 0.0;
    // The getter writes both the text and the ascendant; Line clears the same buffer that the
    // lambda passes on.
    const QString text = Line(buffer, [&] {
        Zodrel_GetLagnaWithString(context.julianDayUT, context.latitude, context.longitude,
                                  context.epheFlags, &ascendant, buffer);
    });
    // Stored after the text is taken, whether or not the getter wrote a line.
    context.lagnaLongitude = ascendant;
    return text;
}

template <int AlmanacContext::*weekday>
QString Weekday(AlmanacContext &context, TextBuffer &) {
    // A weekday outside 0..6 shows as an empty text.
    return QLatin1String(WeekdayName(context.*weekday));
}

template <void (*getter)(AlmanacContext *, char *)>
QString Library(AlmanacContext &context, TextBuffer &buffer) {
    // Any getter shaped (record, buffer) becomes a table entry with no wrapper of its own.
    return Line(buffer, [&] { getter(&context, buffer); });
}

QString Nakshatra(AlmanacContext &context, TextBuffer &buffer) {
    // Reads the moon's longitude from the record, which only holds it once
    // Zodrel_CalculateBasicInfoParameters has run; CalculateTexts calls that first.
    return Line(buffer, [&] { Zodrel_GetMoonsNakshatra(context.moonLongitude, &context, buffer); });
}

QString NakshatraLord(AlmanacContext &context, TextBuffer &buffer) {
    return Line(buffer, [&] { Zodrel_GetNakshatradhipathi(context.moonLongitude, buffer); });
}

// A graha line, from the record's own buffer of a Swiss Ephemeris body.
template <int body>
QString Planet(AlmanacContext &context, TextBuffer &) {
    // A null planetText, or a null entry in it, gives an empty text; qstrnlen stops at
    // ZODREL_TEXT_SIZE bytes, so an unterminated line is cut there.
    const char *line = context.planetText ? context.planetText[body] : nullptr;
    return line ? QString::fromLatin1(line, qstrnlen(line, ZODREL_TEXT_SIZE)) : QString();
}

using enum FieldControl;
using enum FieldFont;
using enum FieldGroup;
// The label rectangle of the two rows whose label id is 0. The rows below are in filling order,
// not screen order: Ayanamsha at y 107 comes before Sid Time at y 90.
constexpr UnitRect kNoLabel{0, 0, 0, 0};

// The fields in the order of filling. Labels stand left of their field; the
// left column takes the small font.
constexpr std::array<FieldInfo, kFieldCount> kTable = {{
    {IDC_DATE_LINE, "Date", 0, kNoLabel, {16, 3, 84, 17}, FramelessEdit, Large, Almanac, DateLine},
    {IDC_STANDARD_TIME, "Standard Time", IDC_STANDARD_TIME_LABEL, {25, 28, 50, 11}, {75, 27, 81, 12}, Edit, Small, Almanac, StandardTime},
    {IDC_LOCAL_TIME, "Local Time", IDC_LOCAL_TIME_LABEL, {25, 60, 48, 11}, {75, 58, 81, 12}, Edit, Small, Almanac, ClockTime<&AlmanacContext::trueLocalTime>},
    {IDC_JULIAN_TIME, "Jul Time", IDC_JULIAN_TIME_LABEL, {25, 77, 46, 11}, {75, 74, 81, 12}, Edit, Small, Almanac, JulianTime},
    {IDC_AYANAMSHA, "Ayanamsha", IDC_AYANAMSHA_LABEL, {25, 111, 46, 11}, {75, 107, 81, 12}, Edit, Small, Almanac, Library<Zodrel_GetAyanamsha>},
    {IDC_SIDEREAL_TIME, "Sid Time", IDC_SIDEREAL_TIME_LABEL, {25, 93, 46, 11}, {75, 90, 81, 12}, Edit, Small, Almanac, ClockTime<&AlmanacContext::siderealTime>},
    {IDC_SAMVATSARA, "Samvatsara", IDC_SAMVATSARA_LABEL, {25, 127, 46, 11}, {75, 124, 81, 12}, Edit, Small, Almanac, Library<Zodrel_GetVedicYear>},
    {IDC_SUNRISE, "Sun Rise", IDC_SUNRISE_LABEL, {25, 142, 48, 11}, {75, 140, 82, 12}, Edit, Small, Almanac, ClockTime<&AlmanacContext::sunrise>},
    {IDC_SUNSET, "Sun Set", IDC_SUNSET_LABEL, {25, 158, 48, 11}, {75, 156, 82, 12}, Edit, Small, Almanac, ClockTime<&AlmanacContext::sunset>},
    {IDC_GHATIS_SUNRISE, "Ghatis SR", IDC_GHATIS_SUNRISE_LABEL, {25, 174, 48, 11}, {75, 172, 82, 12}, Edit, Small, Almanac, GhatisSinceSunrise},
    {IDC_GHATIS_SUNSET, "Ghatis SS", IDC_GHATIS_SUNSET_LABEL, {25, 190, 48, 11}, {75, 188, 81, 12}, Edit, Small, Almanac, GhatisSinceSunset},
    {IDC_ASCENDANT, "Ascendant", IDC_ASCENDANT_LABEL, {25, 206, 48, 11}, {75, 204, 82, 12}, Edit, Small, Almanac, Ascendant},
    {IDC_WEEKDAY, "Weekday", IDC_WEEKDAY_LABEL, {25, 44, 48, 11}, {75, 43, 81, 12}, Edit, Small, Almanac, Weekday<&AlmanacContext::weekday>},
    {IDC_RAHU_KALAM, "Rahu Kalam", IDC_RAHU_KALAM_LABEL, {25, 221, 48, 11}, {75, 221, 81, 12}, Edit, Small, Almanac, Library<Zodrel_GetRahuKalam>},
    {IDC_YAMA_KALAM, "Yama Kalam", IDC_YAMA_KALAM_LABEL, {25, 237, 48, 11}, {75, 237, 81, 12}, Edit, Small, Almanac, Library<Zodrel_GetYamaKalam>},
    {IDC_GULIKA_KALAM, "Gulika Kalam", IDC_GULIKA_KALAM_LABEL, {25, 253, 48, 11}, {75, 252, 81, 12}, Edit, Small, Almanac, Library<Zodrel_GetGulikaKalam>},
    {IDC_SOLAR_MONTH, "Solar Month", IDC_SOLAR_MONTH_LABEL, {175, 31, 48, 11}, {222, 31, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetSolarMonth>},
    {IDC_LUNAR_MONTH, "Lunar Month", IDC_LUNAR_MONTH_LABEL, {176, 46, 48, 11}, {222, 46, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetLunarMonth>},
    {IDC_VAARAM, "Vaaram", IDC_VAARAM_LABEL, {175, 63, 48, 11}, {222, 62, 137, 12}, Edit, Dialog, Almanac, Weekday<&AlmanacContext::vedicWeekday>},
    {IDC_VAARADHIPATHI, "Vaaradhipathi", IDC_VAARADHIPATHI_LABEL, {175, 80, 48, 11}, {222, 78, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetVedicWeekLord>},
    {IDC_TITHI, "Tidhi", IDC_TITHI_LABEL, {175, 96, 48, 11}, {222, 94, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetTidhi>},
    {IDC_TITHI_TATVA, "Tidhi Tatva", IDC_TITHI_TATVA_LABEL, {175, 112, 48, 11}, {222, 110, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetTidhiTatva>},
    {IDC_NAKSHATRA, "Nakshatra", IDC_NAKSHATRA_LABEL, {175, 128, 48, 11}, {222, 126, 137, 12}, Edit, Dialog, Almanac, Nakshatra},
    {IDC_NAKSHATRA_ADHIPATHI, "Nak Adhipathi", IDC_NAKSHATRA_ADHIPATHI_LABEL, {175, 144, 48, 11}, {222, 142, 137, 12}, Edit, Dialog, Almanac, NakshatraLord},
    {IDC_YOGA, "Yoga", IDC_YOGA_LABEL, {175, 160, 48, 11}, {222, 158, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetYoga>},
    {IDC_KARANA, "Karana", IDC_KARANA_LABEL, {175, 176, 48, 11}, {222, 174, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetKarana>},
    {IDC_MUHURTA, "Muhurta", IDC_MUHURTA_LABEL, {175, 192, 48, 11}, {222, 190, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetMuhurta>},
    {IDC_HORA, "Hora", IDC_HORA_LABEL, {175, 208, 48, 11}, {222, 206, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetHora>},
    {IDC_KAALA, "Kaala", IDC_KAALA_LABEL, {175, 224, 48, 11}, {222, 222, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetKaala>},
    {IDC_NITYA_DEVI, "Nitya Devi", IDC_NITYA_DEVI_LABEL, {175, 240, 48, 11}, {222, 238, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetNityaDevi>},
    {IDC_CHANDRA_KALA, "Chandra Kala", IDC_CHANDRA_KALA_LABEL, {175, 256, 48, 11}, {222, 254, 137, 12}, Edit, Dialog, Almanac, Library<Zodrel_GetChandraKala>},
    {IDC_MANTRA_LINE, "Nitya Mantra", 0, kNoLabel, {19, 289, 590, 30}, StaticText, Dialog, Almanac, Library<Zodrel_GetNityaDeviMantra>},
    {IDC_SUN, "Sun", IDC_SUN_LABEL, {405, 47, 33, 11}, {433, 45, 144, 12}, Edit, Dialog, Planets, Planet<SE_SUN>},
    {IDC_MOON, "Moon", IDC_MOON_LABEL, {405, 65, 33, 11}, {433, 63, 143, 12}, Edit, Dialog, Planets, Planet<SE_MOON>},
    {IDC_MARS, "Mars", IDC_MARS_LABEL, {405, 85, 33, 11}, {433, 82, 144, 12}, Edit, Dialog, Planets, Planet<SE_MARS>},
    {IDC_MERCURY, "Mercury", IDC_MERCURY_LABEL, {405, 104, 33, 11}, {433, 102, 144, 12}, Edit, Dialog, Planets, Planet<SE_MERCURY>},
    {IDC_JUPITER, "Jupiter", IDC_JUPITER_LABEL, {405, 123, 33, 11}, {433, 121, 144, 12}, Edit, Dialog, Planets, Planet<SE_JUPITER>},
    {IDC_VENUS, "Venus", IDC_VENUS_LABEL, {405, 143, 33, 11}, {433, 141, 144, 12}, Edit, Dialog, Planets, Planet<SE_VENUS>},
    {IDC_SATURN, "Saturn", IDC_SATURN_LABEL, {405, 164, 33, 11}, {433, 162, 144, 12}, Edit, Dialog, Planets, Planet<SE_SATURN>},
    {IDC_RAHU, "Rahu", IDC_RAHU_LABEL, {405, 185, 33, 11}, {433, 183, 144, 12}, Edit, Dialog, Planets, Planet<SE_MEAN_NODE>},
    {IDC_KETU, "Ketu", IDC_KETU_LABEL, {405, 206, 33, 11}, {433, 204, 144, 12}, Edit, Dialog, Planets, Planet<SE_MEAN_NODE + 1>},
}};

// A compile-time string equality: "ab" against "abc" stops at the first string's terminator and
// compares it with 'c', giving false.
constexpr bool SameText(const char *a, const char *b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Every row a field with a name; no control id, label id or name
// twice; the planet group last, so that ShowPlanetPositions ends the filling.
constexpr bool WellFormed() {
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldInfo &f = kTable[i];
        if (f.name == nullptr)
            return false;
        // Once a Planets row has appeared, a later row of any other group fails the check.
        if (i > 0 && kTable[i - 1].group == Planets && f.group != Planets)
            return false;
        for (int j = 0; j < i; ++j) {
            const FieldInfo &g = kTable[j];
            // Label id 0 is exempt from the duplicate check, so Date and Nitya Mantra may both
            // lack a label.
            if (g.controlId == f.controlId || SameText(g.name, f.name) ||
                g.controlId == f.labelId || f.controlId == g.labelId ||
                (f.labelId != 0 && g.labelId == f.labelId))
                return false;
        }
    }
    return true;
}
// A table that breaks these rules stops the build.
static_assert(WellFormed());

}  // namespace

const std::array<FieldInfo, kFieldCount> kFields = kTable;

// A linear search over the table; -1 when no row has that control id.
int FieldIndex(int controlId) {
    for (int i = 0; i < kFieldCount; ++i)
        if (kFields[i].controlId == controlId)
            return i;
    return -1;
}

const char *MonthAbbreviation(int month) {
    if (month < 0 || month >= static_cast<int>(std::size(MonthAbbreviations)))
        return "";
    return MonthAbbreviations[month];
}

const char *WeekdayName(int weekday) {
    if (weekday < 0 || weekday >= static_cast<int>(std::size(WeekdayNames)))
        return "";
    return WeekdayNames[weekday];
}

void WriteInputs(CGlobalSettings &settings, AlmanacContext &context) {
    // A value of 1 or more selects sidereal mode, and swe_set_sid_mode sets the Swiss Ephemeris's
    // process-wide sidereal mode to it; 0 or below, such as "0", gives tropical positions.
    const int n = Number(settings.GetAyanamsha());
    if (n >= 1) {
        context.ayanamshaIndex = n;
        swe_set_sid_mode(n, 0.0, 0.0);
        context.epheFlags = ZODREL_FLAGS_SIDEREAL;
    } else {
        context.ayanamshaIndex = 0;
        context.epheFlags = ZODREL_FLAGS_TROPICAL;
    }

    // Either the system clock's local time at this call or the moment stored in the settings.
    const LocalDateTime moment = settings.UsesSystemClock() ? LocalNow() : settings.FixedMoment();
    context.year = moment.year;
    context.month = moment.month;
    context.day = moment.day;
    context.hour = moment.hour;
    context.minute = moment.minute;
    context.second = moment.second;

    const std::string zoneDirection = ZoneText(settings.GetTimeZoneZone());
    const std::string longitudeDirection = ZoneText(settings.GetLongitudeZone());
    const std::string latitudeDirection = ZoneText(settings.GetLatitudeZone());

    const int zoneHours = Number(settings.GetTimeZoneHH());
    const int zoneMinutes = Number(settings.GetTimeZoneMM());
    const int longitudeDegrees = Number(settings.GetLongitudeHH());
    const int longitudeMinutes = Number(settings.GetLongitudeMM());
    const int latitudeDegrees = Number(settings.GetLatitudeHH());
    const int latitudeMinutes = Number(settings.GetLatitudeMM());

    // Hours as a decimal, computed from the same moment stored above.
    context.localTime = Zodrel_ConvertTimeToDecimal(moment.hour, moment.minute, moment.second);
    context.longitude = Zodrel_ConvertLongitudeToDecimal(longitudeDegrees, longitudeMinutes, 0,
                                                         longitudeDirection.c_str());
    context.latitude = Zodrel_ConvertLatitudeToDecimal(latitudeDegrees, latitudeMinutes, 0,
                                                       latitudeDirection.c_str());
    context.altitude = 0.0;

    // Only a text equal to "0" selects zone mode; any other value, including an empty one, gives
    // local mean time.
    const bool zoneMode =
        settings.GetUseLMT().compare(QLatin1String("0"), Qt::CaseInsensitive) == 0;
    if (zoneMode) {
        context.timeZone =
            Zodrel_ConvertTimeZoneToDecimal(zoneHours, zoneMinutes, 0, zoneDirection.c_str());
        context.lmtMode = 0;
    } else {
        context.lmtMode = 1;
        // The zone follows the longitude at 15 degrees an hour: a longitude of 82.5 gives 5.5.
        context.timeZone = context.longitude / 15.0;
    }
    // Read in any mode, applied only in zone mode; compared exactly.
    const bool daylightSaving = settings.GetDST() == QLatin1String("YES");
    // A "YES" in local mean time mode is ignored.
    if (zoneMode && daylightSaving)
        context.timeZone += 1.0;
}

DisplayTexts CalculateTexts(AlmanacContext &context) {
    // The library fills the record before any field reads it.
    Zodrel_CalculateBasicInfoParameters(&context);
    DisplayTexts texts;
    // One zero-initialised buffer serves every field in turn; a field's text is copied out before
    // the next one reuses it.
    TextBuffer buffer{};
    // Table order matters: Ascendant stores lagnaLongitude before the planet rows, which come
    // last.
    for (int i = 0; i < kFieldCount; ++i)
        texts[i] = kFields[i].text(context, buffer);
    return texts;
}

DisplayTexts RefreshTexts(CGlobalSettings &settings, AlmanacContext &context) {
    // The inputs must be written before the texts are calculated, or the record would still hold
    // the previous moment and place.
    WriteInputs(settings, context);
    return CalculateTexts(context);
}

}  // namespace display
