// Week lord, the three kalams, hora, kaala and muhurta: how the boundary
// tables of the calculation are searched and read.
#include "ephemeris.h"
#include "internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The tables of the traditional week are indexed from Sunday; the record
// counts weekdays from Monday (0) to Sunday (6).
const int SundayBasedWeekdays[] = {1, 2, 3, 4, 5, 6, 0};
static_assert(std::size(SundayBasedWeekdays) == 7);

// Eighths of the daytime, counted from 0 at sunrise, by Sunday-based weekday.
const int RahuKalamParts[] = {7, 1, 6, 4, 5, 3, 2};
const int YamaKalamParts[] = {4, 3, 2, 1, 0, 6, 5};
const int GulikaKalamParts[] = {6, 5, 4, 3, 2, 1, 0};
// Lord of the first hora / first kaala after sunrise, as indices into
// HoraLords / KaalaLords, by Sunday-based weekday.
const int HoraFirstLords[] = {0, 3, 6, 2, 5, 1, 4};
const int KaalaFirstLords[] = {0, 6, 1, 3, 2, 4, 5};
static_assert(std::size(RahuKalamParts) == 7 && std::size(YamaKalamParts) == 7 &&
              std::size(GulikaKalamParts) == 7 && std::size(HoraFirstLords) == 7 &&
              std::size(KaalaFirstLords) == 7);

// By Monday-based weekday.
const char *const WeekLords[] = {"Moon", "Mars", "Mercury", "Jupiter", "Venus", "Saturn", "Sun"};
static_assert(std::size(WeekLords) == 7);

// The hora lords follow the descending order of the planetary spheres.
const char *const HoraLords[] = {"Sun", "Venus", "Mercury", "Moon", "Saturn", "Jupiter", "Mars"};
static_assert(std::size(HoraLords) == 7);

const char *const KaalaLords[] = {"Sun",   "Mars",   "Jupiter", "Mercury",
                                  "Venus", "Saturn", "Moon",    "Rahu"};
static_assert(std::size(KaalaLords) == 8);

const char *const MuhurtaNames[] = {
    "Rudra",           "Ahi",                 "Mitra",
    "Pitri",           "Vasu",                "Ambu/Vara",
    "Visvadeva",       "Abhijit/Vidhi",       "Vidhata/Sathamukhi",
    "Puruhuta",        "Indragni/Vahini",     "Nirriti/Naktanchara",
    "Varuna",          "Aryaman",             "Bhaga",
    "Girisa",          "Ajapada",             "Ahirbudhnya",
    "Pushan",          "Aswi",                "Yama",
    "Agni",            "Vidhaatri/Vidhatru",  "Chanda",
    "Aditi",           "Jeeva",               "Vishnu",
    "Arka/Yumigadyuti", "Tvashtri/Tayasthur", "Maruta/Samdram"};
static_assert(std::size(MuhurtaNames) == 30);

const char *const MuhurtaStars[] = {
    "Aridra",    "Aslesha",     "Anuradha",       "Makha",          "Dhanishta",
    "PoorvaShada", "UttaraShada", "Abhijit",      "Rohini",         "Jyestha",
    "Vishaka",   "Moola",       "Satabisha",      "UttaraPhalguni", "PoorvaPhalguni",
    "Aridra",    "PoorvaBhadra", "UttaraBhadra",  "Revati",         "Ashvini",
    "Bharani",   "Krittika",    "Rohini",         "Mrigashira",     "Punarvasu",
    "Pushya",    "Sravana",     "Hasta",          "Chitra",         "Swati"};
static_assert(std::size(MuhurtaStars) == 30);

// The record's weekday brought into 0-6, whatever a caller wrote there.
int MondayBased(int weekday) { return ((weekday % 7) + 7) % 7; }

int SundayBased(const AlmanacContext &context) {
    return SundayBasedWeekdays[MondayBased(context.vedicWeekday)];
}

using zodrel::ClockTime;

// Local clock time of a boundary (a UT Julian day), truncated to the second.
ClockTime ClockOf(const AlmanacContext &context, double boundary) {
    return zodrel::SplitHours(zodrel::HourOfDay(boundary + context.timeZone / 24.0));
}

// Part of a boundary table holding the moment: the first k in [first, last]
// with table[k] <= jd < table[k + 1], else fallback.
int FindPart(const double *table, int first, int last, double jd, int fallback) {
    for (int k = first; k <= last; ++k)
        if (table[k] <= jd && jd < table[k + 1]) return k;
    return fallback;
}

void WriteKalam(const AlmanacContext &context, const int (&parts)[7], char *text) {
    const int part = parts[SundayBased(context)];
    const ClockTime start = ClockOf(context, context.kaalaTable[part]);
    const ClockTime end = ClockOf(context, context.kaalaTable[part + 1]);
    std::snprintf(text, ZODREL_TEXT_SIZE, "%02d:%02d:%02d to %02d:%02d:%02d", start.hour,
                  start.minute, start.second, end.hour, end.minute, end.second);
}

void WriteTill(const AlmanacContext &context, const char *name, double end, char *text) {
    const ClockTime clock = ClockOf(context, end);
    std::snprintf(text, ZODREL_TEXT_SIZE, "%s till %02d:%02d:%02d", name, clock.hour,
                  clock.minute, clock.second);
}

}  // namespace

extern "C" {

ZODREL_API void Zodrel_GetVedicWeekLord(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    std::snprintf(text, ZODREL_TEXT_SIZE, "%s", WeekLords[MondayBased(context->vedicWeekday)]);
}

ZODREL_API void Zodrel_GetRahuKalam(AlmanacContext *context, char *text) {
    if (zodrel::BeginText(context, text)) WriteKalam(*context, RahuKalamParts, text);
}

ZODREL_API void Zodrel_GetYamaKalam(AlmanacContext *context, char *text) {
    if (zodrel::BeginText(context, text)) WriteKalam(*context, YamaKalamParts, text);
}

ZODREL_API void Zodrel_GetGulikaKalam(AlmanacContext *context, char *text) {
    if (zodrel::BeginText(context, text)) WriteKalam(*context, GulikaKalamParts, text);
}

ZODREL_API void Zodrel_GetHora(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    const int i = FindPart(context->horaTable, 0, 22, context->julianDayUT, 23);
    const char *lord = HoraLords[(HoraFirstLords[SundayBased(*context)] + i) % 7];
    WriteTill(*context, lord, context->horaTable[i + 1], text);
}

ZODREL_API void Zodrel_GetKaala(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    // Day or night counted from the day's sunrise: a sunset after local
    // midnight reads smaller than the sunrise on the clock.
    const zodrel::DayHours hours = zodrel::HoursOfDay(*context);
    const bool daytime = hours.sinceSunrise < hours.sunset;
    const double jd = context->julianDayUT;
    // By day a moment outside every day part falls to the first night part.
    const int i = daytime ? FindPart(context->kaalaTable, 0, 7, jd, 8)
                          : FindPart(context->kaalaTable, 8, 15, jd, 15);
    const char *lord = KaalaLords[(KaalaFirstLords[SundayBased(*context)] + i) % 8];
    WriteTill(*context, lord, context->kaalaTable[i + 1], text);
}

ZODREL_API void Zodrel_GetMuhurta(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    // The name follows the hours since sunrise, the end the table; near a
    // boundary the two may differ by one.
    const zodrel::DayHours hours = zodrel::HoursOfDay(*context);
    const double part = std::floor(hours.sinceSunrise / hours.nextSunrise * 30.0);
    // Sun events that are not the moment's can put the quotient outside the
    // day: keep the nearest muhurta (NaN counts as the first).
    const int n = part >= 29.0 ? 29 : (part >= 0.0 ? static_cast<int>(part) : 0);
    const int i = FindPart(context->muhurtaTable, 0, 28, context->julianDayUT, 29);
    const ClockTime end = ClockOf(*context, context->muhurtaTable[i + 1]);
    std::snprintf(text, ZODREL_TEXT_SIZE, "%s (%s) till %02d:%02d:%02d", MuhurtaNames[n],
                  MuhurtaStars[n], end.hour, end.minute, end.second);
}

}  // extern "C"
