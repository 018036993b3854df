/*
 * zodrel.h - the Zodrel almanac library: a panchanga of one moment at one
 * place, computed with Swiss Ephemeris, as numbers and display texts.
 *
 * Everything the library knows lives in a caller-owned AlmanacContext.
 * Life of a record:
 *   cleared    every field zero (zero-fill it yourself, or Zodrel_CloseEx)
 *   prepared   Zodrel_InitializeEx: tables and text buffers allocated
 *   calculated Zodrel_CalculateBasicInfoParameters on the current inputs
 * Every getter needs a calculated record; on a record that is not prepared
 * (null table pointers) the calculation and the getters do nothing.
 *
 * Units: Julian days are Swiss Ephemeris days, in universal time (UT)
 * unless called local (a local-clock Julian day is the local clock reading
 * taken as if it were UT: UT Julian day + timeZone / 24). Clock times are
 * decimal hours, angles degrees, east and north positive.
 *
 * Text: every text export writes one NUL-terminated line of narrow 8-bit
 * characters into a buffer of at least ZODREL_TEXT_SIZE bytes. The texts are
 * ASCII except the degree sign, written as the Latin-1 byte 176 (0xB0).
 * All getters clear the whole buffer first, except Zodrel_GetLagnaWithString
 * and Zodrel_GetDMSZodiacString.
 *
 * The library reports no errors and is not thread-safe: Swiss Ephemeris keeps
 * process-wide state, so call it from one thread only. The Swiss Ephemeris
 * functions (swe_set_sid_mode and the rest) come with the library: a program
 * linking Zodrel may call them, declared by <swephexp.h>.
 */
#ifndef ZODREL_H
#define ZODREL_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZODREL_BUILDING_LIBRARY)
#define ZODREL_API __attribute__((visibility("default")))
#else
#define ZODREL_API
#endif

/** Size in bytes of every almanac text buffer (the longest line is 478). */
#define ZODREL_TEXT_SIZE 500
/** Number of graha text buffers behind AlmanacContext.planetText. */
#define ZODREL_PLANET_TEXT_COUNT 24
/** Entries of the three boundary tables. */
#define ZODREL_HORA_TABLE_SIZE 25
#define ZODREL_KAALA_TABLE_SIZE 17
#define ZODREL_MUHURTA_TABLE_SIZE 31

/** Swiss Ephemeris flags for the record's epheFlags field. */
#define ZODREL_FLAGS_TROPICAL 274  /* SEFLG_SWIEPH | SEFLG_TRUEPOS | SEFLG_SPEED */
#define ZODREL_FLAGS_SIDEREAL 65810 /* the same | SEFLG_SIDEREAL */

/** One cached end-time search. */
typedef struct EndTimeCache {
    int valid;           /* 1 when index and endJulianDay hold a finished search */
    int index;           /* index of the element whose end is cached */
    int nextDay;         /* 1 when the end falls on another local date than the moment */
    double endJulianDay; /* end of the element, local-clock Julian day */
} EndTimeCache;

/** The caller-owned record of one moment at one place. */
typedef struct AlmanacContext {
    /* inputs (caller) */
    double timeZone;  /* local clock minus UT, hours, east positive, DST included */
    double longitude; /* degrees, east positive */
    double latitude;  /* degrees, north positive */
    double altitude;  /* metres above sea level */
    int year;         /* local civil date */
    int month;        /* 1-12 */
    int day;          /* 1-31 */
    int hour;         /* local clock, read by the caller only */
    int minute;
    int second;
    int epheFlags;    /* ZODREL_FLAGS_TROPICAL or ZODREL_FLAGS_SIDEREAL */
    double localTime; /* local clock time, decimal hours [0, 24) */

    /* outputs (Zodrel_CalculateBasicInfoParameters) */
    double julianDayUT;    /* the moment, UT Julian day */
    double julianDayLocal; /* the moment, local-clock Julian day */
    double ugadiJulianDay; /* Ugadi of the civil year, local-clock Julian day; 0 = not computed */
    int lunarMonthIndex;   /* cached lunar month 0-11 */
    int lunarMonthAdhika;  /* 1 when the cached lunar month is adhika */
    int lunarMonthCached;  /* 1 when the two fields above are valid */
    double siderealTime;   /* local sidereal time, hours [0, 24) */
    double lagnaLongitude; /* ascendant, degrees; written by the caller only */
    int lmtMode;           /* input: 0 = zone time, 1 = local mean time */
    double trueLocalTime;  /* local apparent solar time (clock time in LMT mode), hours */
    double sunrise;        /* local clock hours of the sunrise that began the day, (0, 24] */
    double sunset;         /* local clock hours of the sunset after it, (0, 24] */
    double nextSunrise;    /* local clock hours of the first sunrise after the moment, (0, 24] */
    double sunriseJulianDay; /* UT Julian day of the current day's sunrise */
    double sunLongitude;     /* degrees [0, 360), tropical or sidereal per epheFlags */
    double moonLongitude;
    double marsLongitude;
    double mercuryLongitude;
    double jupiterLongitude;
    double venusLongitude;
    double saturnLongitude;
    double rahuLongitude;  /* mean lunar node */
    double ketuLongitude;  /* Rahu + 180, (0, 360] */
    EndTimeCache tidhiEnd;
    EndTimeCache nakshatraEnd;
    EndTimeCache yogaEnd;
    EndTimeCache karanaEnd;
    int weekday;           /* of the local civil date, 0 = Monday .. 6 = Sunday */
    int vedicWeekday;      /* of the day that began at sunrise, 0 = Monday .. 6 = Sunday */
    int ayanamshaIndex;    /* input: 0 = tropical, 1-8 = sidereal mode set by the caller */
    double *horaTable;     /* 25 UT Julian days: hora boundaries */
    double *kaalaTable;    /* 17 UT Julian days: kaala boundaries */
    double *muhurtaTable;  /* 31 UT Julian days: muhurta boundaries */
    char **planetText;     /* 24 buffers of ZODREL_TEXT_SIZE bytes: graha texts */
} AlmanacContext;

/* ---- lifecycle ---------------------------------------------------------- */
ZODREL_API void Zodrel_Initialize(const char *ephemerisPath);
ZODREL_API void Zodrel_InitializeEx(const char *ephemerisPath, AlmanacContext *context);
ZODREL_API void Zodrel_Close(void);
ZODREL_API void Zodrel_CloseEx(AlmanacContext *context);

/* ---- conversions -------------------------------------------------------- */
ZODREL_API double Zodrel_GetJulianDate(int year, int month, int day, double hours);
ZODREL_API void Zodrel_SplitJulianDate(double julianDay, int *year, int *month, int *day,
                                       double *hours);
ZODREL_API double Zodrel_ConvertTimeToDecimal(int hour, int minute, int second);
ZODREL_API double Zodrel_ConvertLongitudeToDecimal(int degrees, int minutes, int seconds,
                                                   const char *direction);
ZODREL_API double Zodrel_ConvertTimeZoneToDecimal(int zoneHours, int minutes, int seconds,
                                                  const char *direction);
ZODREL_API double Zodrel_ConvertLatitudeToDecimal(int degrees, int minutes, int seconds,
                                                  const char *direction);
ZODREL_API double Zodrel_GetSiderealTime(double julianDayUT, double longitude);
ZODREL_API void Zodrel_GetHMS(double hours, int *hour, int *minute, int *second);
ZODREL_API double Zodrel_GetGhatisSinceSunRise(double nowHours, double sunriseHours,
                                               double sunsetHours);
ZODREL_API double Zodrel_GetGhatisSinceSunSet(double nowHours, double sunriseHours,
                                              double sunsetHours);
ZODREL_API void Zodrel_GetLagnaWithString(double julianDayUT, double latitude, double longitude,
                                          int epheFlags, double *ascendant, char *text);
ZODREL_API void Zodrel_GetDMSZodiacString(double eclipticLongitude, char *text);

/* ---- basic calculation -------------------------------------------------- */
ZODREL_API void Zodrel_CalculateBasicInfoParameters(AlmanacContext *context);
ZODREL_API double Zodrel_GetLMTOffset(double longitude, double latitude, double altitude,
                                      double julianDayUT, double localTime);
ZODREL_API void Zodrel_GetSunriset(double longitude, double latitude, double altitude,
                                   double julianDayUT, double timeZone, double *riseHours,
                                   double *setHours, double *riseJulianDay, int epheFlags);
ZODREL_API int Zodrel_GetWeekday(const AlmanacContext *context);
ZODREL_API int Zodrel_GetVedicWeekday(const AlmanacContext *context);

/* ---- panchanga elements ------------------------------------------------- */
ZODREL_API void Zodrel_GetTidhi(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetTidhiTatva(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetMoonsNakshatra(double moonLongitude, AlmanacContext *context,
                                         char *text);
ZODREL_API void Zodrel_GetNakshatradhipathi(double moonLongitude, char *text);
ZODREL_API void Zodrel_GetYoga(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetKarana(AlmanacContext *context, char *text);

/* ---- day divisions ------------------------------------------------------ */
ZODREL_API void Zodrel_GetVedicWeekLord(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetRahuKalam(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetYamaKalam(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetGulikaKalam(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetHora(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetKaala(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetMuhurta(AlmanacContext *context, char *text);

/* ---- calendar and ayanamsha --------------------------------------------- */
ZODREL_API double Zodrel_GetUgadiUT(AlmanacContext *context);
ZODREL_API void Zodrel_GetLunarMonth(AlmanacContext *context, char *text);
ZODREL_API int Zodrel_GetLunarMonthOffset(int unused1, int unused2);
ZODREL_API void Zodrel_GetSolarMonth(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetNityaDevi(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetNityaDeviMantra(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetChandraKala(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetVedicYear(AlmanacContext *context, char *text);
ZODREL_API void Zodrel_GetAyanamsha(AlmanacContext *context, char *text);

#ifdef __cplusplus
}
#endif

#endif /* ZODREL_H */
