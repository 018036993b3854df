// Months, Ugadi and samvatsara, nitya devi, chandra kala and ayanamsha.
#include "ephemeris.h"
#include "internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const char *const RasiNames[] = {"Mesha", "Vrushabha", "Mithuna",    "Karka",
                                 "Simha", "Kanya",     "Tula",       "Vrushchika",
                                 "Dhanu", "Makar",     "Kumbha",     "Meena"};
static_assert(std::size(RasiNames) == 12);

const char *const LunarMonthNames[] = {
    "Madhu/Chaitra",     "Madhava/Vaishakha",    "Shukra/Jyaishtha", "Shuchi/Aashadha",
    "Nabah/Shravana",    "Nabhasya/Bhaadrapada", "Isha/Asvina",      "Urja/Kartika",
    "Sahas/Margashira",  "Sahasya/Pausha",       "Tapah/Maagha",     "Tapasya/Phaalguna"};
static_assert(std::size(LunarMonthNames) == 12);

// By tithi index: the waning fortnight runs through the devis and kalas of the
// waxing one in reverse, so 15 + k mirrors 14 - k.
const char *const NityaDeviNames[] = {
    "Kaameswari ",     "Bhaga Maalini ",        "Nitya Klinna ",   "Bherunda ",
    "Vahni Vaasini ",  "Maha Vajreswari ",      "Shiva Dooti (Roudri) ",
    "Tvarita ",        "Kula Sundari ",         "Nitya ",          "Neela Pataaka ",
    "Vijaya ",         "Sarva Mangala ",        "Jwaalaa Malini ", "Chidroopa (Chitra) ",
    "Chidroopa (Chitra) ", "Jwaalaa Malini ",   "Sarva Mangala ",  "Vijaya ",
    "Neela Pataaka ",  "Nitya ",                "Kula Sundari ",   "Tvarita ",
    "Shiva Dooti (Roudri) ", "Maha Vajreswari ", "Vahni Vaasini ", "Bherunda ",
    "Nitya Klinna ",   "Bhaga Maalini ",        "Kaameswari "};
static_assert(std::size(NityaDeviNames) == 30);

const char *const ChandraKalaNames[] = {
    "Manada",  "Poosha",  "Tusthi",    "Pusthi", "Rati",   "Dhruti",      "Sasichini",
    "Chandrika", "Kanta", "Jyostna",   "Shree",  "Preeti", "Angada",      "Poorna ",
    "Poornamrita", "Poornamrita", "Poorna ", "Angada", "Preeti", "Shree", "Jyostna",
    "Kanta",   "Chandrika", "Sasichini", "Dhruti", "Rati",  "Pusthi",     "Tusthi",
    "Poosha",  "Manada"};
static_assert(std::size(ChandraKalaNames) == 30);

// The mantra of each nitya devi: her syllable of the panchadashi (Shreem for
// the last of the waxing fortnight) in parentheses, then her mantra from the
// Tantraraja and, where the line holds it, the Sri Vidya opening and the
// tarpana formula.
// Spelling of long vowels and of bijas (Hreem / Hrim) is the transliteration's.
constexpr char Kaameswari[] =
    "(E) Aim Hreem Shreem Aim Sakala Hreem Nityaklinne Madadrave Sauh "
    "Kaameshwari Nitya Shree Paadukaam Poojayami Tarpayami Namah";
constexpr char BhagaMaalini[] =
    "(AIE) Aim Hreem Shreem Aim Bhagabhuge Bhagini Bhagodari Bhagamale "
    "Bhagavahe Bhagaguhye Bhagayoni Bhaganipatini Sarvabhagavashankari "
    "Bhagarupe Nityaklinne Bhagasvarupe Sarvani Bhagani Me Hyanaya Varade "
    "Rete Surete Bhagaklinne Klinnadrave Kledaya Dravaya Amoghe Bhagavicce "
    "Kshubha Kshobhaya Sarvasatvan Bhageshvari Aim Blum Jem Blum Bhem Blum "
    "Mom Blum Hem Blum Hem Klinne Sarvani Bhagani Me Vashamanaya Streem Hara "
    "Blem Hreem Bhagamalini Nitya Shri Paduka Pujayami Tarpayami Namah";
constexpr char NityaKlinna[] =
    "(LA) Om Hreem Nityaklinne Madadrave Svaahaa Nityaklinnaa Nityaa Shree "
    "Paadukaam Pujayaami Tarpayaami Namah";
constexpr char Bherunda[] =
    "(HREEM) Om Kraum Bhraum Kraum Jhraum Chhraum Jraum Svaaha Bherunda Nitya"
    " Shri Paduka Pujayami Tarpayami Namah";
constexpr char VahniVaasini[] =
    "(HA) Om Hreem Vahnivasinyai Namah";
constexpr char MahaVajreswari[] =
    "(SA) Hreem Klinne Aim Kraum Nityamadadrave Hreem Mahavajreshwari Nitya "
    "Shree Paadukaam Pujayami Tarpayami Namah";
constexpr char ShivaDooti[] =
    "(KA) Om Hreem Shivadootyai Namah Shivadooti Nitya Shree Paadukaam "
    "Pujayami Tarpayami Namah";
constexpr char Tvarita[] =
    "(HA) Hrim Hum Khe Cha Che Kshah Strim Hum Kshe Hrim Phat ";
constexpr char KulaSundari[] =
    "(LA) Aim Hrim Shrim Aim Kleem Sauh Kulasundari Nitya Shri Paduka "
    "Pujayami Tarpayami Namah";
constexpr char Nitya[] =
    "(HREEM) Aim Hreem Shreem Hasakalaradaim Hasakalaradim Hasakalaradauh "
    "Nitya Nitya Sri Paduka Pujayami Tarpayami Namah";
constexpr char NeelaPataaka[] =
    "(SA) Aim Hrim Shreem Phrem Srum Kraum Aam Kleem Aim Blum Nityamadadrave "
    "Hum Phrem Hrim Neelapataaka Nitya Shri Paduka Pujayami Tarpayami Namah";
constexpr char NeelaPataakaWaning[] =
    "(SA) Aim Hrim Shreem Phrem Srum Kraum Aam Kleem Aim Blum Nityamadadrave "
    "Hum Phrem Hrim Neelapataka Nitya Shri Paduka Pujayami Tarpayami Namah";
constexpr char Vijaya[] =
    "(KA) Aim Hreem Shreem Bhamarayaum Vijayaa Nitya Shree Paadukaam "
    "Poojayaami Tarpayaami Namah";
constexpr char SarvaMangala[] =
    "(LA) Aim Hrim Shrim Svaum Sarvamangalaa Nitya Shree Paadukaam Pujayami "
    "Tarpayami Namah";
constexpr char SarvaMangalaWaning[] =
    "(LA) Aim Hrim Shrim Svaum Sarvamangala Nitya Shree Paadukaam Pujayami "
    "Tarpayami Namah";
constexpr char JwaalaaMalini[] =
    "(HREEM) Om Namo Bhagavati Jvalamalini Devadevi "
    "Sarvabhootasamhaarakaarike Jatavedasi Jvalanti Jvala Jvala Prajvala "
    "Prajvala Hraam Hreem Hroom Ra Ra Ra Ra Ra Ra Ra Jvalamalini Hum Phat "
    "Svaha ";
constexpr char Chidroopa[] =
    "(SHREEM) Aim Hreem Shreem Chkaum Chitraa Nitya Shri Paduka Pujayami "
    "Tarpayami Namah";
constexpr char ChidroopaKa[] =
    "(KA) Aim Hreem Shreem Chkaum Chitraa Nitya Shri Paduka Pujayami "
    "Tarpayami Namah";

const char *const NityaDeviMantras[] = {
    Kaameswari,   BhagaMaalini,  NityaKlinna,  Bherunda,      VahniVaasini,
    MahaVajreswari, ShivaDooti,  Tvarita,      KulaSundari,   Nitya,
    NeelaPataaka, Vijaya,        SarvaMangala, JwaalaaMalini, Chidroopa,
    ChidroopaKa,  JwaalaaMalini, SarvaMangalaWaning, Vijaya,  NeelaPataakaWaning,
    Nitya,        KulaSundari,   Tvarita,      ShivaDooti,    MahaVajreswari,
    VahniVaasini, Bherunda,      NityaKlinna,  BhagaMaalini,  Kaameswari};
static_assert(std::size(NityaDeviMantras) == 30);
static_assert(sizeof(BhagaMaalini) == 479 && sizeof(BhagaMaalini) <= ZODREL_TEXT_SIZE,
              "the longest line must fit a text buffer with its NUL");

const char *const SamvatsaraNames[] = {
    "Prabhava",    "Vibhava",       "Shukla",      "Pramoda",     "Prajaapati",
    "Angirasa",    "Shrimukha",     "Bhaava",      "Yuva",        "Dhaatri",
    "Ishvara",     "Bahudhaanya",   "Pramaadhi",   "Vikrama",     "Vrisha",
    "Chitrabhaanu", "Svabhaanu",    "Taarana",     "Paarthiva",   "Vyaya",
    "Sarvajeeth",  "Sarvadhaari",   "Virodhi",     "Vikrita",     "Khara",
    "Nandana",     "Vijaya",        "Jaya",        "Manmadha",    "Durmukhi",
    "Hevilambi",   "Vilambi",       "Vikaari",     "Shaarvari",   "Plava",
    "Shubhakruti", "Sobhakruthi",   "Krodhi",      "Vishvaavasu", "Paraabhava ",
    "Plavanga",    "Kilaka",        "Saumya",      "Saadhaarana", "Virodhikruthi",
    "Paridhaavi",  "Pramaadicha",   "Aananda",     "Raakshasa",   "Anala",
    "Pingala",     "Kaalayukthi",   "Siddhaarthi", "Raudra",      "Durmathi",
    "Dundubhi",    "Rudhirodgaari", "Raktaakshi",  "Krodhana",    "Akshaya"};
static_assert(std::size(SamvatsaraNames) == 60);

// The cycle is counted from Prabhava, which began at Ugadi 1927.
constexpr int SamvatsaraEpoch = 1927;

// Index 0..count-1 of a floored quotient; NaN and out-of-range values wrap.
int Wrap(double value, int count) {
    if (!std::isfinite(value)) return 0;
    double r = std::fmod(std::floor(value), static_cast<double>(count));
    if (r < 0) r += count;
    return static_cast<int>(r);
}

// Sun and Moon at a UT Julian day, as the searches sample them.
struct Sample {
    int tithi;
    double sun;
};

Sample SampleAt(double jdUT, int flags) {
    double xx[6] = {};
    AlmanacContext probe{};
    zodrel::CalcAtUT(jdUT, SE_SUN, flags, xx);
    probe.sunLongitude = xx[0];
    zodrel::CalcAtUT(jdUT, SE_MOON, flags, xx);
    probe.moonLongitude = xx[0];
    return {zodrel::TithiIndex(probe), probe.sunLongitude};
}

// Tithi index of the record's own Sun and Moon, bounded for table lookups.
int CurrentTithi(const AlmanacContext &context) {
    const int t = zodrel::TithiIndex(context);
    return t < 0 ? 0 : (t > 29 ? 29 : t);
}

struct Date {
    int year = 0, month = 0, day = 0;
};

// Calendar date of a Julian day: the UT date of a UT day, the local date of
// a local-clock day.
Date DateOf(double jd) {
    Date date;
    double hours = 0.0;
    zodrel::RevJul(jd, &date.year, &date.month, &date.day, &hours);
    return date;
}

double JulDayAt(const Date &date, double hours) {
    return zodrel::JulDay(date.year, date.month, date.day, hours);
}

bool InMeenaFirstDegree(double jdUT, int flags) {
    double xx[6] = {};
    zodrel::CalcAtUT(jdUT, SE_SUN, flags, xx);
    return xx[0] >= 330.0 && xx[0] < 331.0;
}

// Samples the local hours 0, 6, 12 and 18 of the UT date of q, day after day
// for at most `days` days, until one shows tithi `target`: then true, with the
// sample in `found` and its Julian day in `at`. q is left where it stopped.
bool FindTithiSample(double &q, int days, int target, const AlmanacContext &context,
                     Sample &found, double &at) {
    for (int step = 0; step < days; ++step, q += 1.0) {
        const Date date = DateOf(q);
        for (int h = 0; h < 24; h += 6) {
            const double jd = JulDayAt(date, h - context.timeZone);
            const Sample sample = SampleAt(jd, context.epheFlags);
            if (sample.tithi == target) {
                found = sample;
                at = jd;
                return true;
            }
        }
    }
    return false;
}

// The grid of the month searches: local hours 0, 6, 12 and 18.
constexpr double SampleStep = 0.25;

// The new moon within one grid step before `after`, a sample in the first
// tithi, found to about 20 seconds; returns the first sample in that tithi.
// Six-hourly samples alone misplace a rasi entered near the new moon and make
// ordinary months adhika (1990 to 1991 would read as seven adhika months).
Sample NewMoonBefore(double after, int flags) {
    double before = after - SampleStep;
    Sample first = SampleAt(after, flags);
    for (int i = 0; i < 10; ++i) {
        const double mid = (before + after) / 2;
        const Sample sample = SampleAt(mid, flags);
        if (sample.tithi == 0) {
            after = mid;
            first = sample;
        } else {
            before = mid;
        }
    }
    return first;
}

// UT Julian day of 00:00 local on the day the Sun enters Meena (its first
// degree at local midnight) in the record's civil year; 0 when not found.
double FindMeenaIngressDay(const AlmanacContext &context) {
    using zodrel::JulDay;
    const double sun = context.sunLongitude;
    const long long s =
        std::isfinite(sun) && std::fabs(sun) < 1e9 ? static_cast<long long>(sun) : 0;
    if (s == 330) return JulDay(context.year, context.month, context.day, -context.timeZone);

    // A first guess near the ingress; it only saves samples.
    long long c;
    if (s >= 271 && s <= 329) c = 60;
    else if (s == 270 || s >= 331) c = s - 330;
    else c = -30 - s;
    long long m = static_cast<long long>(context.month) + c / 30;
    m = 2 + (((m - 2) % 11) + 11) % 11;  // wrapped by elevens into 2..12
    const long long d = static_cast<long long>(context.day) + c % 30;

    double j = JulDay(context.year, static_cast<int>(m), d < 15 ? 1 : 15, -context.timeZone);
    for (int i = 0; i < 30; ++i, j += 1.0)
        if (InMeenaFirstDegree(j, context.epheFlags)) return j;
    // 1 January to 30 April holds the ingress with either zodiac.
    j = JulDay(context.year, 1, 1, -context.timeZone);
    for (int i = 0; i < 120; ++i, j += 1.0)
        if (InMeenaFirstDegree(j, context.epheFlags)) return j;
    return 0.0;
}

}  // namespace

namespace zodrel {

void UgadiStep(AlmanacContext &context) {
    // A record that lives across 1 January must not keep last year's Ugadi:
    // the samvatsara would change on 1 January instead of at Ugadi.
    if (context.ugadiJulianDay != 0.0) {
        if (DateOf(context.ugadiJulianDay).year == context.year) return;
        context.ugadiJulianDay = 0.0;
    }
    context.ugadiJulianDay = Zodrel_GetUgadiUT(&context);
}

}  // namespace zodrel

extern "C" {

ZODREL_API double Zodrel_GetUgadiUT(AlmanacContext *context) {
    if (!context) return 0.0;
    const double ingress = FindMeenaIngressDay(*context);
    if (ingress == 0.0) return 0.0;

    // The first local midnight from the day before the ingress that falls in
    // the first or second tithi of the bright fortnight.
    const double tz = context->timeZone;
    double j = JulDayAt(DateOf(ingress), -tz) - 1.0;
    for (int i = 0; i < 45; ++i, j += 1.0) {
        const int t = SampleAt(j, context->epheFlags).tithi;
        if (t == 0 || t == 1) break;
    }
    // Hour scan over the UT date of that midnight: east of Greenwich this is
    // the local day before it.
    const Date date = DateOf(j);
    for (int r = 0; r <= 22; ++r) {
        const int t = SampleAt(JulDayAt(date, r - tz), context->epheFlags).tithi;
        if (t == 0 || t == 1) return JulDayAt(date, r);
    }
    return 0.0;
}

ZODREL_API void Zodrel_GetLunarMonth(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    const int t = CurrentTithi(*context);
    // During the first tithi of a month every call searches again.
    if (t == 0) context->lunarMonthCached = 0;
    if (context->lunarMonthCached != 1) {
        // The month's first tithi, from a little before it, then its
        // new-moon tithi some 27 days on; an amanta month is named by the
        // rasi of the Sun at its end.
        Sample start{0, 0.0}, end{0, 0.0};
        double at = 0.0;
        double q = context->julianDayUT - (t + 1) - 2;
        if (FindTithiSample(q, 15, 0, *context, start, at)) {
            start = NewMoonBefore(at, context->epheFlags);
            q = at + 1.0;
        }
        q += 27.0;
        if (FindTithiSample(q, 10, 29, *context, end, at)) {
            // Walk to the end of the new-moon tithi: a rasi the Sun enters
            // during that last tithi still belongs to this month.
            double after = at;
            for (int i = 0; i < 8 && SampleAt(after, context->epheFlags).tithi == 29; ++i)
                after += SampleStep;
            if (SampleAt(after, context->epheFlags).tithi == 0)
                end = NewMoonBefore(after, context->epheFlags);
        }
        const int sign1 = Wrap(start.sun / 30.0, 12);
        const int sign2 = Wrap(end.sun / 30.0, 12);
        // No rasi entered during the month: adhika, named after the next one.
        const bool adhika = sign1 == sign2;
        context->lunarMonthIndex = adhika ? (sign2 + 1) % 12 : sign2;
        context->lunarMonthAdhika = adhika ? 1 : 0;
        context->lunarMonthCached = 1;
    }
    const char *name = LunarMonthNames[Wrap(context->lunarMonthIndex, 12)];
    std::snprintf(text, ZODREL_TEXT_SIZE, context->lunarMonthAdhika == 1 ? "Adhika %s" : "%s",
                  name);
}

ZODREL_API int Zodrel_GetLunarMonthOffset(int, int) { return 0; }

ZODREL_API void Zodrel_GetSolarMonth(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    std::snprintf(text, ZODREL_TEXT_SIZE, "%s",
                  RasiNames[Wrap(std::fabs(context->sunLongitude) / 30.0, 12)]);
}

ZODREL_API void Zodrel_GetNityaDevi(AlmanacContext *context, char *text) {
    if (zodrel::BeginText(context, text))
        std::snprintf(text, ZODREL_TEXT_SIZE, "%s", NityaDeviNames[CurrentTithi(*context)]);
}

ZODREL_API void Zodrel_GetNityaDeviMantra(AlmanacContext *context, char *text) {
    if (zodrel::BeginText(context, text))
        std::snprintf(text, ZODREL_TEXT_SIZE, "%s", NityaDeviMantras[CurrentTithi(*context)]);
}

ZODREL_API void Zodrel_GetChandraKala(AlmanacContext *context, char *text) {
    if (zodrel::BeginText(context, text))
        std::snprintf(text, ZODREL_TEXT_SIZE, "%s", ChandraKalaNames[CurrentTithi(*context)]);
}

ZODREL_API void Zodrel_GetVedicYear(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    long long n = (static_cast<long long>(context->year) - SamvatsaraEpoch) % 60;
    // Before this year's Ugadi the previous year's name holds; an Ugadi of 0
    // (not found) never counts as still to come.
    if (context->ugadiJulianDay > context->julianDayLocal) --n;
    n = ((n % 60) + 60) % 60;
    std::snprintf(text, ZODREL_TEXT_SIZE, "%s", SamvatsaraNames[n]);
}

ZODREL_API void Zodrel_GetAyanamsha(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    double a = 0.0;
    if (context->ayanamshaIndex > 0) {
        // Swiss Ephemeris brings the value into [0, 360): a negative ayanamsha
        // (before the zero year of its mode) arrives as 360 less its size.
        a = zodrel::Ayanamsha(context->julianDayUT);
        if (a > 180.0) a -= 360.0;
        a = std::fabs(a);
        if (!(a <= 180.0)) a = 0.0;  // NaN or nonsense from the ephemeris
    }
    // Half an arc second first, so that the truncations give the nearest second.
    a += 1.0 / 7200.0;
    const long degrees = static_cast<long>(a);
    const double f = (a - degrees) * 60.0;
    const long minutes = static_cast<long>(f);
    const long seconds = static_cast<long>((f - minutes) * 60.0);
    std::snprintf(text, ZODREL_TEXT_SIZE, "%02ld%c %02ld%c %02ld%c", degrees, '\xB0', minutes,
                  '\'', seconds, '"');
}

}  // extern "C"
