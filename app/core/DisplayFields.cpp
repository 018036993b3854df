#include "DisplayFields.h"

#include <swephexp.h>

#include <cmath>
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

// The fields in the order of filling.
constexpr int kFillOrder[] = {
    IDC_DATE_LINE,     IDC_STANDARD_TIME,   IDC_LOCAL_TIME,   IDC_JULIAN_TIME,
    IDC_AYANAMSHA,     IDC_SIDEREAL_TIME,   IDC_SAMVATSARA,   IDC_SUNRISE,
    IDC_SUNSET,        IDC_GHATIS_SUNRISE,  IDC_GHATIS_SUNSET, IDC_ASCENDANT,
    IDC_WEEKDAY,       IDC_RAHU_KALAM,      IDC_YAMA_KALAM,   IDC_GULIKA_KALAM,
    IDC_SOLAR_MONTH,   IDC_LUNAR_MONTH,     IDC_VAARAM,       IDC_VAARADHIPATHI,
    IDC_TITHI,         IDC_TITHI_TATVA,     IDC_NAKSHATRA,    IDC_NAKSHATRA_ADHIPATHI,
    IDC_YOGA,          IDC_KARANA,          IDC_MUHURTA,      IDC_HORA,
    IDC_KAALA,         IDC_NITYA_DEVI,      IDC_CHANDRA_KALA, IDC_MANTRA_LINE,
    IDC_SUN,           IDC_MOON,            IDC_MARS,         IDC_MERCURY,
    IDC_JUPITER,       IDC_VENUS,           IDC_SATURN,       IDC_RAHU,
    IDC_KETU,
};
static_assert(std::size(kFillOrder) == kFieldCount);

// A field's name is its row's label; the two fields without a row have their own.
constexpr const char *FieldName(int id) {
    if (id == IDC_DATE_LINE)
        return "Date";
    if (id == IDC_MANTRA_LINE)
        return "Nitya Mantra";
    for (const Row &row : kRows)
        if (row.editId == id)
            return row.label;
    return nullptr;
}

constexpr std::array<FieldInfo, kFieldCount> MakeFields() {
    std::array<FieldInfo, kFieldCount> fields{};
    for (int i = 0; i < kFieldCount; ++i)
        fields[i] = {kFillOrder[i], FieldName(kFillOrder[i])};
    return fields;
}

// Every field once, and each one a field of the window.
constexpr bool EachFieldOnceWithAName() {
    for (int i = 0; i < kFieldCount; ++i) {
        if (FieldName(kFillOrder[i]) == nullptr)
            return false;
        for (int j = 0; j < i; ++j)
            if (kFillOrder[j] == kFillOrder[i])
                return false;
    }
    return true;
}
static_assert(EachFieldOnceWithAName());
// Every row's field is filled: the 39 rows, the date line and the mantra line.
static_assert(std::size(kRows) + 2 == kFieldCount);

}  // namespace

const std::array<FieldInfo, kFieldCount> kFields = MakeFields();

int FieldIndex(int controlId) {
    for (int i = 0; i < kFieldCount; ++i)
        if (kFields[i].controlId == controlId)
            return i;
    return -1;
}

namespace {

const char *const MonthAbbreviations[] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static_assert(std::size(MonthAbbreviations) == 13);

const char *const WeekdayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                    "Friday", "Saturday", "Sunday"};
static_assert(std::size(WeekdayNames) == 7);

// Graha text buffers of the nine planet fields, by Swiss Ephemeris body.
constexpr int kPlanetBuffers[] = {SE_SUN,     SE_MOON,  SE_MARS,   SE_MERCURY,    SE_JUPITER,
                                  SE_VENUS,   SE_SATURN, SE_MEAN_NODE, SE_MEAN_NODE + 1};
static_assert(std::size(kPlanetBuffers) == 9);
static_assert(SE_MEAN_NODE + 1 < ZODREL_PLANET_TEXT_COUNT);

// Settings arrive wide and are read as numbers from their narrow form.
int Number(const QString &text) {
    return BoundedAtoi(text);
}

// A zone text as the library reads it: narrow, at most 4 characters.
std::string ZoneText(const QString &text) {
    return text.toLatin1().left(4).toStdString();
}

using Buffer = char[ZODREL_TEXT_SIZE];

QString Widen(const char *text) {
    return QString::fromLatin1(text);
}

QString Hms(double hours, Buffer &buffer) {
    int h = 0, m = 0, s = 0;
    Zodrel_GetHMS(hours, &h, &m, &s);
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, m, s);
    return Widen(buffer);
}

using Getter = void (*)(AlmanacContext *, char *);
QString Text(Getter getter, AlmanacContext &context, Buffer &buffer) {
    std::memset(buffer, 0, sizeof buffer);  // no stale line if the getter writes none
    getter(&context, buffer);
    buffer[ZODREL_TEXT_SIZE - 1] = '\0';
    return Widen(buffer);
}

// The moment on the clock of the day's sunrise: localTime, or localTime + 24
// once the date has changed since that sunrise. The ghati counts see clock
// hours only, and on a day whose sunrise comes later on the clock than the
// last one the clock passes the last sunrise's time before the Sun is up;
// the record's Julian day of that sunrise tells the two apart.
double ClockSinceSunrise(const AlmanacContext &context) {
    const double elapsed = (context.julianDayUT - context.sunriseJulianDay) * 24.0;
    const double days = std::round((context.sunrise + elapsed - context.localTime) / 24.0);
    return std::fabs(days) <= 3.0 ? context.localTime + 24.0 * days : context.localTime;
}

}  // namespace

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
    const int n = Number(settings.GetAyanamsha());
    if (n >= 1) {
        context.ayanamshaIndex = n;
        swe_set_sid_mode(n, 0.0, 0.0);
        context.epheFlags = ZODREL_FLAGS_SIDEREAL;
    } else {
        context.ayanamshaIndex = 0;
        context.epheFlags = ZODREL_FLAGS_TROPICAL;
    }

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

    context.localTime = Zodrel_ConvertTimeToDecimal(moment.hour, moment.minute, moment.second);
    context.longitude = Zodrel_ConvertLongitudeToDecimal(longitudeDegrees, longitudeMinutes, 0,
                                                         longitudeDirection.c_str());
    context.latitude = Zodrel_ConvertLatitudeToDecimal(latitudeDegrees, latitudeMinutes, 0,
                                                       latitudeDirection.c_str());
    context.altitude = 0.0;

    const bool zoneMode =
        settings.GetUseLMT().compare(QLatin1String("0"), Qt::CaseInsensitive) == 0;
    if (zoneMode) {
        context.timeZone =
            Zodrel_ConvertTimeZoneToDecimal(zoneHours, zoneMinutes, 0, zoneDirection.c_str());
        context.lmtMode = 0;
    } else {
        context.lmtMode = 1;
        context.timeZone = context.longitude / 15.0;
    }
    // Read in any mode, applied only in zone mode; compared exactly.
    const bool daylightSaving = settings.GetDST() == QLatin1String("YES");
    if (zoneMode && daylightSaving)
        context.timeZone += 1.0;
}

DisplayTexts CalculateTexts(AlmanacContext &context) {
    Zodrel_CalculateBasicInfoParameters(&context);

    DisplayTexts texts;
    int next = 0;
    auto put = [&](QString text) { texts[next++] = std::move(text); };
    Buffer buffer{};

    std::snprintf(buffer, sizeof buffer, "%02d-%s-%02d", context.day,
                  MonthAbbreviation(context.month), context.year);
    put(Widen(buffer));
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", context.hour, context.minute,
                  context.second);
    put(Widen(buffer));
    put(Hms(context.trueLocalTime, buffer));
    std::snprintf(buffer, sizeof buffer, "%11.8f", context.julianDayUT);
    put(Widen(buffer));
    put(Text(Zodrel_GetAyanamsha, context, buffer));
    put(Hms(context.siderealTime, buffer));
    put(Text(Zodrel_GetVedicYear, context, buffer));
    put(Hms(context.sunrise, buffer));
    put(Hms(context.sunset, buffer));

    const double now = ClockSinceSunrise(context);
    // A sunset after local midnight reads smaller than the sunrise: on the
    // sunrise's clock it comes a day later.
    const double sunset =
        context.sunset < context.sunrise ? context.sunset + 24.0 : context.sunset;
    const double sinceRise = Zodrel_GetGhatisSinceSunRise(now, context.sunrise, sunset);
    std::snprintf(buffer, sizeof buffer, "%02.3f", sinceRise);
    put(Widen(buffer));
    const double sinceSet =
        Zodrel_GetGhatisSinceSunSet(now, context.sunrise, sunset);
    if (sinceSet > 0.0) {  // false for NaN as well
        std::snprintf(buffer, sizeof buffer, "%02.3f", sinceSet);
        put(Widen(buffer));
    } else {
        put(QStringLiteral("------"));
    }

    double ascendant = 0.0;
    std::memset(buffer, 0, sizeof buffer);
    Zodrel_GetLagnaWithString(context.julianDayUT, context.latitude, context.longitude,
                              context.epheFlags, &ascendant, buffer);
    buffer[ZODREL_TEXT_SIZE - 1] = '\0';
    context.lagnaLongitude = ascendant;
    put(Widen(buffer));

    put(QLatin1String(WeekdayName(context.weekday)));
    put(Text(Zodrel_GetRahuKalam, context, buffer));
    put(Text(Zodrel_GetYamaKalam, context, buffer));
    put(Text(Zodrel_GetGulikaKalam, context, buffer));
    put(Text(Zodrel_GetSolarMonth, context, buffer));
    put(Text(Zodrel_GetLunarMonth, context, buffer));
    put(QLatin1String(WeekdayName(context.vedicWeekday)));
    put(Text(Zodrel_GetVedicWeekLord, context, buffer));
    put(Text(Zodrel_GetTidhi, context, buffer));
    put(Text(Zodrel_GetTidhiTatva, context, buffer));
    std::memset(buffer, 0, sizeof buffer);
    Zodrel_GetMoonsNakshatra(context.moonLongitude, &context, buffer);
    buffer[ZODREL_TEXT_SIZE - 1] = '\0';
    put(Widen(buffer));
    std::memset(buffer, 0, sizeof buffer);
    Zodrel_GetNakshatradhipathi(context.moonLongitude, buffer);
    buffer[ZODREL_TEXT_SIZE - 1] = '\0';
    put(Widen(buffer));
    put(Text(Zodrel_GetYoga, context, buffer));
    put(Text(Zodrel_GetKarana, context, buffer));
    put(Text(Zodrel_GetMuhurta, context, buffer));
    put(Text(Zodrel_GetHora, context, buffer));
    put(Text(Zodrel_GetKaala, context, buffer));
    put(Text(Zodrel_GetNityaDevi, context, buffer));
    put(Text(Zodrel_GetChandraKala, context, buffer));
    put(Text(Zodrel_GetNityaDeviMantra, context, buffer));

    // The graha lines live in the record's own buffers.
    for (int body : kPlanetBuffers) {
        const char *line = context.planetText ? context.planetText[body] : nullptr;
        put(line ? QString::fromLatin1(line, qstrnlen(line, ZODREL_TEXT_SIZE)) : QString());
    }
    Q_ASSERT(next == kFieldCount);
    return texts;
}

DisplayTexts RefreshTexts(CGlobalSettings &settings, AlmanacContext &context) {
    WriteInputs(settings, context);
    return CalculateTexts(context);
}

}  // namespace display
