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

// Tithi index 0-29 of the record's Sun and Moon: floor of the elongation,
// brought into [0, 360), divided by 12.                  (elements.cpp)
int TithiIndex(const AlmanacContext &context);

// Last step of the calculation: searches Ugadi when the record has none for
// its civil year.                                        (calendar.cpp)
void UgadiStep(AlmanacContext &context);

}  // namespace zodrel
