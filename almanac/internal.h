// Declarations shared between the library's own source files. Nothing here
// is exported: the C interface in zodrel.h is the library's only surface.
#pragma once

#include "zodrel.h"

#include <cstddef>

namespace zodrel {

// A record is prepared while its tables are allocated; the calculation and
// every getter do nothing on one that is not.           (context.cpp)
bool IsPrepared(const AlmanacContext *context);

// The inputs name a date and a place: every double finite and the moment
// (julianDayUT and julianDayLocal) within the range Swiss Ephemeris computes,
// with room for the searches' windows. Non-finite or absurd inputs would
// reach Swiss Ephemeris as NaN and crash it.           (context.cpp)
bool InputsUsable(const AlmanacContext &context);

// Every getter clears the caller's whole buffer before writing its line:
// false when there is no buffer.                         (context.cpp)
bool ClearText(char *text);
// The start of a getter that reads the record: clears the buffer and tells
// whether there is one and a prepared record with usable inputs to read.
//                                                        (context.cpp)
bool BeginText(const AlmanacContext *context, char *text);

// One graha line into planetText[body] (0-23): zodiac text, retrograde mark
// "R" unless body is Rahu (10) or Ketu (11), nakshatra and pada. Longitudes
// outside [0, 360), Ketu's 360 among them, read as 0.  (calculation.cpp)
void FormatPlanetText(int body, double longitude, double speed, AlmanacContext &context);
// Ketu opposite Rahu, in (0, 360]: Rahu at 180 gives 360. (calculation.cpp)
double KetuFromRahu(double rahuLongitude);

// The 27 nakshatra names, every one but "Revati" ending in a blank. (names.cpp)
extern const char *const NakshatraNames[27];

// A nakshatra spans 360/27 degrees, a pada a quarter of that; both the
// nearest doubles, so that every text divides a longitude the same way.
constexpr double kNakshatraSpan = 13.333333333333334;
constexpr double kPadaSpan = 3.3333333333333335;
static_assert(kNakshatraSpan == 360.0 / 27 && kPadaSpan == 360.0 / 108);

// An angle brought into [0, 360); anything not finite reads as 0.
//                                                        (elements.cpp)
double Reduce(double angle);

// Nakshatra 0-26 of a longitude (brought into [0, 360) first).
//                                                        (elements.cpp)
int NakshatraOf(double longitude);

// The day in progress in hours from the sunrise that began it: since that
// sunrise, to the sunset after it and to the next sunrise. A calculated
// record gives them from the day it keeps (vedicDay), which holds the
// moment, so they may pass 24; a record written by hand, without a kept
// day, from its clock hours, each difference brought into [0, 24) (the next
// sunrise's 24 more). A record that holds no day at all (no sunrise in
// (0, 24], or hours that are not finite) gives zeros, `known` false.
//                                                        (calculation.cpp)
struct DayHours {
    double sinceSunrise, sunset, nextSunrise;
    bool known;
};
DayHours HoursOfDay(const AlmanacContext &context);

// One event of the Sun: its UT Julian day and its local clock hours in
// (0, 24]. A local midnight that stands in for a missing event reads 24.
struct SunEvent {
    double julianDay;
    double clockHours;
};

// The vedic day holding a moment: the sunrise that began it (or the local
// midnight standing in for it), the sunset after it and the next sunrise.
struct VedicDay {
    SunEvent rise, set, next;
};

// Where the Sun's events are searched: {longitude, latitude, altitude}, the
// record's ephemeris flags and the zone of its clock.
struct SunPlace {
    double geopos[3];
    int epheFlags;
    double timeZone;
};

// The day holding the UT moment jdUT. Every root is searched from a fixed
// point, so any moment of one day finds that day, bit for bit. (vedicday.cpp)
VedicDay FindVedicDay(const SunPlace &place, double jdUT);

// Days by which the Sun's upper transit, searched from the UT Julian day of
// a local midnight, follows the noon after it; 0 when none is found.
//                                                        (vedicday.cpp)
double TransitOffset(const double geopos[3], double localMidnightUT);

// The first sunrise (rise true) or sunset after jdUT; the next local
// midnight (24:00) when the search finds none.           (vedicday.cpp)
SunEvent FirstSunEvent(double jdUT, bool rise, int epheFlags, const double geopos[3],
                       double timeZone);

// Pada 1-4 of a longitude inside nakshatra `nakshatra`, clamped (NaN reads 1).
//                                                        (calculation.cpp)
int PadaOf(double longitude, int nakshatra);

// Half an arc second, added before the truncating split to get the nearest
// second; the degree sign as Latin-1 byte 176.
constexpr double kHalfArcSecond = 1.0 / 7200.0;
constexpr char kDegreeSign = static_cast<char>(176);

// An angle in degrees (not negative) as whole degrees, arc minutes and arc
// seconds, each truncated.                               (conversions.cpp)
struct ArcParts {
    long degrees = 0, minutes = 0, seconds = 0;
};
ArcParts SplitArc(double degrees);

// A local clock time split to the second.
struct ClockTime {
    int hour = 0, minute = 0, second = 0;
};
// Zodrel_GetHMS into a ClockTime.                        (conversions.cpp)
ClockTime SplitHours(double hours);

// Tithi index 0-29 of the record's Sun and Moon: floor of the elongation,
// brought into [0, 360), divided by 12.                  (elements.cpp)
int TithiIndex(const AlmanacContext &context);

// Last step of the calculation: searches Ugadi when the record has none for
// its civil year.                                        (calendar.cpp)
void UgadiStep(AlmanacContext &context);

}  // namespace zodrel
