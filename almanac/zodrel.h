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
 * Errors: the library reports none. A calculation whose inputs are not
 * finite, or name no date Swiss Ephemeris can compute (a zone, clock or year
 * of billions), leaves every output zero and every graha text empty, and the
 * getters then leave their buffers empty. Not thread-safe: Swiss Ephemeris
 * keeps process-wide state, so call the library from one thread only.
 *
 * Positions are true (geometric) ones, without light time and aberration
 * (SEFLG_TRUEPOS), taken in ephemeris time with Swiss Ephemeris' delta T.
 * The ends of tithi, nakshatra, yoga and karana are the changes of those
 * positions, to 1/60 second; almanacs built on apparent positions show tithi
 * and karana ends some 40 s earlier and yoga ends some 35 s later.
 *
 * Linking: the Swiss Ephemeris functions (swe_set_sid_mode and the rest,
 * declared by <swephexp.h>) come with the library. Debian's libswe.so does
 * not record its own need of libm: a program that loads libm first dies at
 * start ("Relink libswe.so.2.0 with libm.so.6 for IFUNC symbol sincos").
 * Link libswe right after the library and ahead of libm, kept even under
 * --as-needed:
 *     cc prog.c $(pkg-config --cflags --libs zodrel)
 * which gives -lzodrel -Wl,--push-state,--no-as-needed -lswe -Wl,--pop-state.
 * A program linked "-lm -lzodrel" segfaults before main.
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

/** The day in progress as the calculation found it, and what it was found
 *  for. A calculation on the same place, zone, flags and mode whose moment
 *  lies in [riseJulianDay, nextRiseJulianDay) takes the day from here and
 *  searches no Sun event; the transit is kept while the civil date is the
 *  same. Zero it (or prepare the record again) to have the next
 *  calculation search afresh. */
typedef struct VedicDayCache {
    int valid;                /* 1 when the day below was found for the inputs below */
    int epheFlags;            /* inputs the day was found for */
    int lmtMode;
    int transitYear;          /* civil date whose transit gives transitOffset */
    int transitMonth;
    int transitDay;
    double timeZone;          /* hours */
    double longitude;         /* degrees */
    double latitude;          /* degrees */
    double altitude;          /* metres */
    double riseJulianDay;     /* UT: the sunrise that began the day, or the local
                                 midnight standing in for it (polar day or night) */
    double setJulianDay;      /* UT: the sunset after it; a local midnight, or
                                 nextRiseJulianDay, where none comes before the next sunrise */
    double nextRiseJulianDay; /* UT: the next sunrise, or the local midnight standing in */
    double riseHours;         /* local clock of the three, (0, 24]; a midnight reads 24 */
    double setHours;
    double nextRiseHours;
    double transitOffset;     /* days by which the Sun's upper transit on the transit
                                 date follows 12:00 local; 0 when none was found */
} VedicDayCache;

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
    double trueLocalTime;  /* clock less the offset of the date's solar transit from 12:00
                              (clock time in LMT mode), hours */
    double sunrise;        /* local clock hours of the sunrise that began the day, (0, 24] */
    double sunset;         /* local clock hours of the sunset after it, (0, 24] */
    double nextSunrise;    /* local clock hours of the first sunrise after the moment, (0, 24] */
    double sunriseJulianDay; /* UT Julian day of the current day's sunrise, at or before
                                the moment */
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
    /* Added in version 2 (libzodrel.so.2): the record grew by this field, so
     * a program built against version 1's header allocates a record too
     * small for this library. */
    VedicDayCache vedicDay; /* the day found and kept by the calculation */
} AlmanacContext;

/* ---- lifecycle ---------------------------------------------------------- */
/* Sets the Swiss Ephemeris data folder (swe_set_ephe_path) for the whole
 * process. Touches no record. */
ZODREL_API void Zodrel_Initialize(const char *ephemerisPath);
/* Sets the data folder, then prepares the record: every field zeroed (the
 * inputs too, and without freeing what it held: close a prepared record
 * first), the three tables and 24 graha buffers allocated and zeroed. When
 * memory runs out the record is left cleared (not prepared). A null record
 * only sets the folder. */
ZODREL_API void Zodrel_InitializeEx(const char *ephemerisPath, AlmanacContext *context);
/* Closes Swiss Ephemeris for the whole process (swe_close): its files, its
 * memory and the sidereal mode set by swe_set_sid_mode. Touches no record. */
ZODREL_API void Zodrel_Close(void);
/* Closes Swiss Ephemeris as Zodrel_Close, frees the record's tables and
 * buffers and zeroes it (cleared). Harmless on a cleared record or null. */
ZODREL_API void Zodrel_CloseEx(AlmanacContext *context);

/* ---- conversions -------------------------------------------------------- */
/* Julian day of a Gregorian date and decimal hours (swe_julday): UT when
 * the hours are UT, local-clock when they are local. Hours outside 0-24
 * carry into the date. */
ZODREL_API double Zodrel_GetJulianDate(int year, int month, int day, double hours);
/* Gregorian date and decimal hours [0, 24) of a Julian day (swe_revjul).
 * Null pointers are skipped. */
ZODREL_API void Zodrel_SplitJulianDate(double julianDay, int *year, int *month, int *day,
                                       double *hours);
/* hour + minute / 60 + second / 3600, decimal hours; no range enforced. */
ZODREL_API double Zodrel_ConvertTimeToDecimal(int hour, int minute, int second);
/* Degrees + minutes / 60 + seconds / 3600, positive when direction is
 * exactly "E", else negative (null reads as west). */
ZODREL_API double Zodrel_ConvertLongitudeToDecimal(int degrees, int minutes, int seconds,
                                                   const char *direction);
/* Zone hours + minutes / 60 + seconds / 3600, positive when direction is
 * exactly "E" (east of Greenwich), else negative. */
ZODREL_API double Zodrel_ConvertTimeZoneToDecimal(int zoneHours, int minutes, int seconds,
                                                  const char *direction);
/* Degrees + minutes / 60 + seconds / 3600, positive when direction is
 * exactly "N", else negative. */
ZODREL_API double Zodrel_ConvertLatitudeToDecimal(int degrees, int minutes, int seconds,
                                                  const char *direction);
/* Local sidereal time in hours: Greenwich sidereal time of the UT Julian
 * day (swe_sidtime) + longitude / 15, wrapped once into [0, 24). */
ZODREL_API double Zodrel_GetSiderealTime(double julianDayUT, double longitude);
/* Splits |hours| into hour, minute and second by truncation, never
 * rounding (06:59:59.9 gives 6, 59, 59); no wrap at 24; NaN gives zeros.
 * Null pointers are skipped. */
ZODREL_API void Zodrel_GetHMS(double hours, int *hour, int *minute, int *second);
/* Ghatis (of 24 minutes) since sunrise: (now - sunrise) hours, 24 added
 * when negative, times 2.5. sunsetHours is not read. */
ZODREL_API double Zodrel_GetGhatisSinceSunRise(double nowHours, double sunriseHours,
                                               double sunsetHours);
/* Ghatis since sunset: 0 while sunriseHours <= nowHours < sunsetHours,
 * else (now - sunset) hours, 24 added when negative, times 2.5. The three
 * must be read on one clock: where the sunset falls after local midnight,
 * pass it 24 hours later (on the clock of the sunrise's date) and the
 * moment likewise once that midnight has passed, as sunrise +
 * Zodrel_GetHoursSinceSunrise gives them; the clock readings alone put the
 * sunset before the sunrise and count the whole daytime as night. */
ZODREL_API double Zodrel_GetGhatisSinceSunSet(double nowHours, double sunriseHours,
                                              double sunsetHours);
/* Ascendant in degrees [0, 360) of the UT moment and place (Regiomontanus
 * houses, swe_houses_ex with epheFlags) into *ascendant (skipped when null),
 * and its zodiac text as Zodrel_GetDMSZodiacString writes it into text,
 * which is NOT cleared first. Reads no record. */
ZODREL_API void Zodrel_GetLagnaWithString(double julianDayUT, double latitude, double longitude,
                                          int epheFlags, double *ascendant, char *text);
/* Writes |eclipticLongitude| as "DD\xB0 Ss MM'SS\"" (degrees within the
 * sign, the degree sign as byte 176, a two-letter sign, the nearest arc
 * second), e.g. "22\xB0 Ar 45'39\"". Does NOT clear the buffer first;
 * 360 degrees or more wrap; NaN reads as 0. */
ZODREL_API void Zodrel_GetDMSZodiacString(double eclipticLongitude, char *text);

/* ---- basic calculation -------------------------------------------------- */
/* Computes every output field from the inputs: julianDayUT and
 * julianDayLocal, siderealTime, trueLocalTime, sunrise, sunset, nextSunrise,
 * sunriseJulianDay, the three boundary tables, the graha longitudes and
 * texts, weekday, vedicWeekday, and Ugadi of the civil year (searched once
 * per civil year, in the record's zone and zodiac; kept while the year is
 * the same). Reads timeZone, longitude, latitude, altitude, year, month,
 * day, epheFlags, localTime, lmtMode. Caches and lagnaLongitude stay.
 * Inputs that are not usable (see Errors above) clear every output. Does
 * nothing on a record that is not prepared.
 * The day runs between real Sun events: sunriseJulianDay is the last
 * sunrise at or before the moment, the tables' last entries the first one
 * after it, their sunset entry the first sunset between (so a civil date
 * may hold two sunrises or none). A day lasts at most two days: between
 * sunrises more than two days apart (polar day or night, and their edges)
 * every local midnight begins a day as well and reads 24:00, so no day
 * there lasts more than 24 hours; a sunset missing before the next sunrise
 * is taken at the first local midnight at or after the sunrise.
 * Each sunrise is searched from a fixed point (the place's local mean
 * midnight before it), each sunset from its sunrise and the transit from
 * the local midnight of its date, so every moment of one day finds the same
 * day, bit for bit. The record keeps it in vedicDay: a calculation whose
 * moment stays in that day (same place, zone, flags, lmtMode) makes no
 * rise, set or transit search until the moment leaves the day or the civil
 * date changes (then only the transit). A fresh day costs 3 rise and set
 * searches and the transit in the tropics and middle latitudes, at most 10
 * in all anywhere. */
ZODREL_API void Zodrel_CalculateBasicInfoParameters(AlmanacContext *context);
/* Days by which the Sun's upper meridian transit follows 12:00 of the
 * local clock on the current date (positive when later), searched from the
 * local midnight julianDayUT - localTime / 24. 0 when the search fails. */
ZODREL_API double Zodrel_GetLMTOffset(double longitude, double latitude, double altitude,
                                      double julianDayUT, double localTime);
/* The first sunrise after the UT Julian day (centre of the disc on the
 * true horizon, no refraction): *riseHours in local clock hours (0, 24],
 * *riseJulianDay in UT; and the first sunset after it, *setHours (0, 24].
 * A rise at local midnight reads 24. Where the Sun does not rise or set
 * (polar day or night) the event is taken at the next local midnight:
 * 24.0 hours. Null pointers are skipped. */
ZODREL_API void Zodrel_GetSunriset(double longitude, double latitude, double altitude,
                                   double julianDayUT, double timeZone, double *riseHours,
                                   double *setHours, double *riseJulianDay, int epheFlags);
/* Hours since the sunrise that began the record's day, never below 0: from
 * the kept day's riseJulianDay to julianDayUT where the day (vedicDay) holds
 * the moment, so up to 48 (a day lasts at most two days). *daytimeHours
 * (skipped when null) receives the hours from that sunrise to the sunset
 * after it (0 where the day has no daytime). On the clock of that sunrise
 * the moment is sunrise + the result and the sunset sunrise +
 * *daytimeHours, as the ghati functions take them. A record written by hand,
 * without a kept day, gives its clock differences: localTime - sunrise
 * brought into [0, 24), and sunset - sunrise with 24 added when negative.
 * 0 (and *daytimeHours 0) for a null record, one that holds no day (a
 * calculation refused for bad input, or no sunrise in (0, 24]) and for
 * hours that are not finite. */
ZODREL_API double Zodrel_GetHoursSinceSunrise(const AlmanacContext *context,
                                              double *daytimeHours);
/* Weekday of the record's julianDayLocal, 0 = Monday .. 6 = Sunday; it
 * changes at local midnight. 0 for a null record. */
ZODREL_API int Zodrel_GetWeekday(const AlmanacContext *context);
/* Weekday of the day that began at the last sunrise, 0 = Monday ..
 * 6 = Sunday: the weekday of the civil date on whose local clock that
 * sunrise fell (from the sunrise itself on, the new day holds). Reads
 * julianDayUT, julianDayLocal, localTime, sunrise and the kept day
 * (vedicDay); in a record without a kept day that holds the moment, the day
 * before while localTime is short of sunrise. The civil weekday of
 * julianDayLocal when the record holds no day; 0 for a null record. */
ZODREL_API int Zodrel_GetVedicWeekday(const AlmanacContext *context);

/* ---- panchanga elements ------------------------------------------------- */
/* ---- Text getters -------------------------------------------------------
 * Every getter below takes a calculated record and a caller's buffer of
 * ZODREL_TEXT_SIZE bytes, clears the whole buffer first and writes one line.
 * On a null or unprepared record, or one whose inputs are not usable, the
 * buffer is left cleared (empty). A null buffer is skipped.
 *
 * End times ("till hh:mm:ss", local clock, truncated to the second; "*"
 * before the time when the end falls on another local date) are the first
 * moment, to 1/60 second, at which the next element holds. Each element keeps
 * its end in its EndTimeCache (index, endJulianDay as local-clock Julian day,
 * nextDay) and scans the ephemeris again only when the element changes or
 * the end no longer lies ahead of the moment within the element's window. */

/* Tithi of the record's Sun and Moon, its lord and end, e.g.
 * "Su Panchami (Ju) till *07:05:09". Reads sunLongitude, moonLongitude,
 * julianDayUT, timeZone, epheFlags; uses and refreshes tidhiEnd. */
ZODREL_API void Zodrel_GetTidhi(AlmanacContext *context, char *text);
/* Tatva of the tithi (tithi index modulo 5), e.g. "Nanda - Jala". */
ZODREL_API void Zodrel_GetTidhiTatva(AlmanacContext *context, char *text);
/* Nakshatra and pada of moonLongitude (degrees, brought into [0, 360)),
 * its lord and the end scanned from the record's moment, e.g.
 * "U Phalguni  1P (Su) till 14:30:00". Uses and refreshes nakshatraEnd. */
ZODREL_API void Zodrel_GetMoonsNakshatra(double moonLongitude, AlmanacContext *context,
                                         char *text);
/* Deity of the nakshatra of moonLongitude, e.g. "Aryaman " (with its
 * trailing blank). Takes no record. */
ZODREL_API void Zodrel_GetNakshatradhipathi(double moonLongitude, char *text);
/* Yoga (sum of Sun and Moon), its lord and end, as Zodrel_GetTidhi; uses
 * and refreshes yogaEnd. */
ZODREL_API void Zodrel_GetYoga(AlmanacContext *context, char *text);
/* Karana (half tithi), its lord and end, the seconds padded with a blank:
 * "Vanija2 (Ve) till 14:03: 5". Uses and refreshes karanaEnd. */
ZODREL_API void Zodrel_GetKarana(AlmanacContext *context, char *text);

/* ---- day divisions ------------------------------------------------------
 * They read the record's day as the calculation leaves it: the boundary
 * tables, laid from sunriseJulianDay through the sunset to the next sunrise,
 * and vedicWeekday. The kalams and the hora read the tables and
 * vedicWeekday; the kaala (day or night) and the muhurta (its name) read
 * the kept day as well, through Zodrel_GetHoursSinceSunrise: in a record
 * written by hand without one, the clock hours sunrise, sunset and
 * nextSunrise decide instead. */
/* Lord of vedicWeekday, e.g. "Moon" for Monday. */
ZODREL_API void Zodrel_GetVedicWeekLord(AlmanacContext *context, char *text);
/* Rahu kalam of the vedic day, "hh:mm:ss to hh:mm:ss" local clock: the
 * weekday's eighth of sunrise to sunset (kaalaTable). */
ZODREL_API void Zodrel_GetRahuKalam(AlmanacContext *context, char *text);
/* Yama kalam, as Zodrel_GetRahuKalam. */
ZODREL_API void Zodrel_GetYamaKalam(AlmanacContext *context, char *text);
/* Gulika kalam, as Zodrel_GetRahuKalam. */
ZODREL_API void Zodrel_GetGulikaKalam(AlmanacContext *context, char *text);
/* Lord of the hora holding the moment (horaTable), with its end:
 * "Jupiter till 06:00:09". */
ZODREL_API void Zodrel_GetHora(AlmanacContext *context, char *text);
/* Lord of the kaala part holding the moment (kaalaTable), with its end:
 * "Saturn till 06:00:09". */
ZODREL_API void Zodrel_GetKaala(AlmanacContext *context, char *text);
/* Muhurta holding the moment (muhurtaTable) with its star and end:
 * "Maruta/Samdram (Swati) till 06:00:09". */
ZODREL_API void Zodrel_GetMuhurta(AlmanacContext *context, char *text);

/* ---- calendar and ayanamsha --------------------------------------------- */
/* Ugadi of the civil year `year`, despite the name as a LOCAL-CLOCK Julian
 * day: the first whole local hour at or after the new moon that follows the
 * Sun's entry into Meena (330 degrees in the zodiac of epheFlags), in the
 * zone timeZone. Reads year, timeZone, epheFlags; writes nothing (the
 * calculation stores it in ugadiJulianDay). About 13 position calls.
 * 0.0 when the record is null or not prepared, its inputs are not usable,
 * or the ephemeris fails; within 1929-2300 and zones -12..+14 never 0. */
ZODREL_API double Zodrel_GetUgadiUT(AlmanacContext *context);
/* Amanta lunar month holding the moment: from the new moon before it to
 * the one after, named by the Sun's rasi at its end, e.g. "Madhu/Chaitra";
 * "Adhika " and the next month's name when the Sun enters no rasi in it.
 * Decided for each moment (usually without any ephemeris call, a few near a
 * rasi boundary); writes lunarMonthIndex, lunarMonthAdhika and sets
 * lunarMonthCached to 1. */
ZODREL_API void Zodrel_GetLunarMonth(AlmanacContext *context, char *text);
/* Always 0; reads neither argument. */
ZODREL_API int Zodrel_GetLunarMonthOffset(int unused1, int unused2);
/* Rasi of the Sun (solar month), e.g. "Mesha"; 359.9 degrees is "Meena". */
ZODREL_API void Zodrel_GetSolarMonth(AlmanacContext *context, char *text);
/* Nitya devi of the tithi, e.g. "Kaameswari " (trailing blank). */
ZODREL_API void Zodrel_GetNityaDevi(AlmanacContext *context, char *text);
/* Mantra of the tithi's nitya devi, up to 478 characters. */
ZODREL_API void Zodrel_GetNityaDeviMantra(AlmanacContext *context, char *text);
/* Chandra kala of the tithi, e.g. "Manada". */
ZODREL_API void Zodrel_GetChandraKala(AlmanacContext *context, char *text);
/* Samvatsara (year name of the sixty-year cycle from Prabhava, 1927):
 * that of `year`, or of the year before while julianDayLocal is short of
 * ugadiJulianDay; an Ugadi of 0 counts from 1 January. */
ZODREL_API void Zodrel_GetVedicYear(AlmanacContext *context, char *text);
/* Ayanamsha of julianDayUT in the sidereal mode the caller set with
 * swe_set_sid_mode, as "DD\xB0 MM' SS\"" (nearest arc second, sign dropped);
 * "00\xB0 00' 00\"" when ayanamshaIndex is 0 or below. */
ZODREL_API void Zodrel_GetAyanamsha(AlmanacContext *context, char *text);

#ifdef __cplusplus
}
#endif

#endif /* ZODREL_H */
