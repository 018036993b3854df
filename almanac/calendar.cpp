// Months, Ugadi and samvatsara, nitya devi, chandra kala and ayanamsha.
#include "ephemeris.h"
#include "internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

using zodrel::Reduce;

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

// An angle brought into (-180, 180]: the signed way to a target.
double Signed(double angle) {
    if (!std::isfinite(angle)) return 0.0;
    angle = std::fmod(angle, 360.0);
    if (angle > 180.0) angle -= 360.0;
    if (angle <= -180.0) angle += 360.0;
    return angle;
}


// Sun and Moon with their speeds at a UT moment, in ephemeris time as the
// record's own positions are taken, in the zodiac of the record's flags.
struct Bodies {
    double sun = 0.0, sunSpeed = 0.0, moon = 0.0, moonSpeed = 0.0;
};

Bodies BodiesAt(double jdUT, int flags, bool withMoon) {
    Bodies b;
    double xx[6] = {};
    zodrel::CalcAtUT(jdUT, SE_SUN, flags | SEFLG_SPEED, xx);
    b.sun = xx[0];
    b.sunSpeed = xx[3];
    if (withMoon) {
        zodrel::CalcAtUT(jdUT, SE_MOON, flags | SEFLG_SPEED, xx);
        b.moon = xx[0];
        b.moonSpeed = xx[3];
    }
    return b;
}

// Mean rates, degrees a day: of the Moon from the Sun, and of the Sun.
constexpr double kMeanElongationRate = 12.19;
constexpr double kMeanSunRate = 0.9856;

// Newton's method from a first guess within a few days: the UT moment
// nearest the guess at which the Sun stands at `target` degrees, or (with
// the Moon) the new moon nearest the guess. The result is good to about a
// millisecond; `sunThere` receives the Sun's longitude at it.
double Converge(double guess, double target, int flags, bool newMoon, double &sunThere) {
    double t = guess;
    for (int i = 0; i < 12; ++i) {
        const Bodies b = BodiesAt(t, flags, newMoon);
        const double off = newMoon ? Signed(b.moon - b.sun) : Signed(b.sun - target);
        double rate = newMoon ? b.moonSpeed - b.sunSpeed : b.sunSpeed;
        // Mean rates where the ephemeris gives none (it failed).
        if (!(std::fabs(rate) > 0.1)) rate = newMoon ? kMeanElongationRate : kMeanSunRate;
        const double step = -off / rate;
        t += step;
        sunThere = b.sun + b.sunSpeed * step;
        if (std::fabs(step) < 1e-8 || !std::isfinite(t)) break;
    }
    return t;
}

constexpr double kSynodicMonth = 29.530588853;  // days, mean new moon to new moon

// ---- a low-precision model of Sun and Moon ------------------------------
// The month of a moment depends on the Sun's sign at the new moons before
// and after it. A truncated lunar theory places those new moons, measured
// from the moment (where the record holds the true positions), to within a
// few minutes, so the Sun's sign there is certain unless it lies within a
// small margin of a sign boundary; only then is the ephemeris asked.

struct MoonTerm {
    signed char d, m, mp, f;  // multiples of D, M, M', F
    double amplitude;         // degrees
};
// The largest periodic terms of the Moon's longitude (Chapront's ELP as
// tabulated for almanac use), down to 0.004 degrees.
constexpr MoonTerm kMoonTerms[] = {
    {0, 0, 1, 0, 6.288774}, {2, 0, -1, 0, 1.274027}, {2, 0, 0, 0, 0.658314},
    {0, 0, 2, 0, 0.213618}, {0, 1, 0, 0, -0.185116}, {0, 0, 0, 2, -0.114332},
    {2, 0, -2, 0, 0.058793}, {2, -1, -1, 0, 0.057066}, {2, 0, 1, 0, 0.053322},
    {2, -1, 0, 0, 0.045758}, {0, 1, -1, 0, -0.040923}, {1, 0, 0, 0, -0.034720},
    {0, 1, 1, 0, -0.030383}, {2, 0, 0, -2, 0.015327}, {0, 0, 1, 2, -0.012528},
    {0, 0, 1, -2, 0.010980}, {4, 0, -1, 0, 0.010675}, {0, 0, 3, 0, 0.010034},
    {4, 0, -2, 0, 0.008548}, {2, 1, -1, 0, -0.007888}, {2, 1, 0, 0, -0.006766},
    {1, 0, -1, 0, -0.005163}, {1, 1, 0, 0, 0.004987}, {2, -1, 1, 0, 0.004036},
    {2, 0, 2, 0, 0.003994},
};

constexpr double kDegree = 3.14159265358979323846 / 180.0;

struct ModelAngles {
    double elongation;  // true Moon minus true Sun, not reduced
    double sun;         // the Sun's true longitude, not reduced
};

ModelAngles Model(double jd) {
    const double t = (jd - 2451545.0) / 36525.0;
    const double d = 297.8501921 + 445267.1114034 * t - 0.0018819 * t * t;
    const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t * t;
    const double mp = 134.9633964 + 477198.8675055 * t + 0.0087414 * t * t;
    const double f = 93.2720950 + 483202.0175233 * t - 0.0036539 * t * t;
    double moon = 0.0;
    for (const MoonTerm &term : kMoonTerms)
        moon += term.amplitude *
                std::sin((term.d * d + term.m * m + term.mp * mp + term.f * f) * kDegree);
    const double centre = (1.914602 - 0.004817 * t) * std::sin(m * kDegree) +
                          0.019993 * std::sin(2 * m * kDegree) +
                          0.000289 * std::sin(3 * m * kDegree);
    const double sun = 280.46646 + 36000.76983 * t + 0.0003032 * t * t + centre;
    return {d + moon - centre, sun};
}

// The model's moment at which the elongation has changed by `change` degrees
// from `now`, the model at the moment jd.
double ModelElongationMoment(double jd, const ModelAngles &now, double change) {
    double t = jd + change / kMeanElongationRate;
    for (int i = 0; i < 6; ++i) {
        const double rate = (Model(t + 0.01).elongation - Model(t - 0.01).elongation) / 0.02;
        const double step = (Model(t).elongation - now.elongation - change) / rate;
        t -= step;
        if (std::fabs(step) < 1e-9) break;  // Newton: what is left is far below that
    }
    return t;
}

// Held against Swiss Ephemeris every 3.4 days from 1929 to 2300, the model
// put the new moons within 5.4 minutes and the Sun there within 0.007
// degrees. It is trusted only over 1900 to 2400, and only where the Sun lies
// farther than fifteen times that from a boundary.
constexpr double kModelFirst = 2415020.5, kModelLast = 2597641.5;
constexpr double kSignMargin = 0.1;  // degrees

bool NearBoundary(double longitude) {
    const double into = std::fmod(Reduce(longitude), 30.0);
    return into < kSignMargin || into > 30.0 - kSignMargin;
}

bool ModelTrusted(double jd) { return jd >= kModelFirst && jd <= kModelLast; }

// The Sun's longitude, in the record's zodiac, at the new moon that began
// (ahead = false) or ends (ahead = true) the record's lunar month; `now` is
// the model at the record's moment, used where the model is trusted.
double SunAtNewMoon(const AlmanacContext &c, const ModelAngles &now, double elongation, bool ahead) {
    const double change = ahead ? 360.0 - elongation : -elongation;
    const double moment = c.julianDayUT;
    if (ModelTrusted(moment)) {
        const double t = ModelElongationMoment(moment, now, change);
        const double sun = c.sunLongitude + (Model(t).sun - now.sun);
        if (!NearBoundary(sun)) return sun;
        double exact = 0.0;
        Converge(t, 0.0, c.epheFlags, true, exact);
        return exact;
    }
    double exact = 0.0;
    Converge(moment + change / kMeanElongationRate, 0.0, c.epheFlags, true, exact);
    return exact;
}

struct LunarMonth {
    int index;
    bool adhika;
};

// The amanta month of the record's moment: from the new moon before it to
// the one after, named by the Sun's rasi at its end; a month in which the
// Sun enters no rasi is adhika and takes the name of the month after it.
LunarMonth LunarMonthOf(const AlmanacContext &c) {
    const double elongation = Reduce(c.moonLongitude - c.sunLongitude);
    const ModelAngles now = ModelTrusted(c.julianDayUT) ? Model(c.julianDayUT) : ModelAngles{};
    const int sign1 = Wrap(Reduce(SunAtNewMoon(c, now, elongation, false)) / 30.0, 12);
    const int sign2 = Wrap(Reduce(SunAtNewMoon(c, now, elongation, true)) / 30.0, 12);
    if (sign1 == sign2) return {(sign2 + 1) % 12, true};
    return {sign2, false};
}

// Ugadi of the record's civil year in its zone and zodiac: the first whole
// local hour at or after the new moon that follows the Sun's entry into
// Meena, as a local-clock Julian day; 0 where the ephemeris fails.
double SearchUgadi(const AlmanacContext &c) {
    const double tz = c.timeZone;
    const double newYear = zodrel::JulDay(c.year, 1, 1, -tz);
    // The Sun moves some 0.99 degrees a day; from 1 January to 330 degrees
    // and then to the exact crossing.
    double sun = BodiesAt(newYear, c.epheFlags, false).sun;
    double unused = 0.0;
    const double ingress =
        Converge(newYear + Reduce(330.0 - sun) / kMeanSunRate, 330.0, c.epheFlags, false, unused);
    const Bodies there = BodiesAt(ingress, c.epheFlags, true);
    const double elongation = Reduce(there.moon - there.sun);
    double newMoon =
        Converge(ingress + (360.0 - elongation) / kMeanElongationRate, 0.0, c.epheFlags, true, sun);
    // The bright fortnight must begin after the entry, never at or before it.
    if (newMoon <= ingress)
        newMoon = Converge(newMoon + kSynodicMonth, 0.0, c.epheFlags, true, sun);
    const double local = newMoon + tz / 24.0;
    if (!std::isfinite(local) || !(std::fabs(local - newYear) < 400.0)) return 0.0;
    // Local midnight before it, and the hours from there rounded up; a new
    // moon within a millisecond after the hour keeps that hour.
    const double midnight = std::floor(local - 0.5) + 0.5;
    const double hour = std::ceil((local - midnight) * 24.0 - 3e-7);
    const Date date = DateOf(midnight);
    return JulDayAt(date, hour);
}

}  // namespace

namespace zodrel {

void UgadiStep(AlmanacContext &context) {
    // Ugadi answers for one civil year: a record that moves to another year
    // (across 1 January, or any jump of the date) searches that year's.
    if (context.ugadiJulianDay != 0.0) {
        if (DateOf(context.ugadiJulianDay).year == context.year) return;
        context.ugadiJulianDay = 0.0;
    }
    context.ugadiJulianDay = Zodrel_GetUgadiUT(&context);
}

}  // namespace zodrel

extern "C" {

ZODREL_API double Zodrel_GetUgadiUT(AlmanacContext *context) {
    if (!zodrel::IsPrepared(context) || !zodrel::InputsUsable(*context)) return 0.0;
    return SearchUgadi(*context);
}

ZODREL_API void Zodrel_GetLunarMonth(AlmanacContext *context, char *text) {
    if (!zodrel::BeginText(context, text)) return;
    // Decided afresh for every moment, whatever the record held: the fields
    // keep the answer for callers that read them.
    const LunarMonth month = LunarMonthOf(*context);
    context->lunarMonthIndex = month.index;
    context->lunarMonthAdhika = month.adhika ? 1 : 0;
    context->lunarMonthCached = 1;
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
    const zodrel::ArcParts arc = zodrel::SplitArc(a + zodrel::kHalfArcSecond);
    std::snprintf(text, ZODREL_TEXT_SIZE, "%02ld%c %02ld%c %02ld%c", arc.degrees,
                  zodrel::kDegreeSign, arc.minutes, '\'', arc.seconds, '"');
}

}  // extern "C"
