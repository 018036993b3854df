// The one place that includes the Swiss Ephemeris header. Every call the
// library makes into Swiss Ephemeris goes through these wrappers, which also
// count the calls: tests and benchmarks read the counters to prove that a
// cached answer makes no ephemeris call.
#pragma once

#include <swephexp.h>

namespace zodrel {

struct EphemerisCallCounts {
    long position = 0;   // swe_calc
    long riseTrans = 0;  // swe_rise_trans
    long houses = 0;     // swe_houses_ex
    long other = 0;      // swe_deltat, swe_sidtime, swe_get_ayanamsa...
    long dates = 0;      // swe_julday, swe_revjul (calendar arithmetic, no ephemeris)
    long lifecycle = 0;  // swe_set_ephe_path, swe_close
};

// Process-wide counters (the library is single-threaded by contract).
// Hidden like everything but the C interface: tests and benchmarks that read
// them build the library's sources into themselves (tests/almanac/extra.cmake).
EphemerisCallCounts &CallCounts();

// swe_calc at ephemeris time tjdET; xx receives the six values.
int CalcET(double tjdET, int body, int flags, double xx[6]);
// swe_calc at the UT moment jdUT, moved to ephemeris time by DeltaT.
int CalcAtUT(double jdUT, int body, int flags, double xx[6]);
// Delta T of the UT moment in days, as Swiss Ephemeris models it for the
// ephemeris that `flags` select (swe_deltat_ex): every position of the
// library, the record's and the searches' alike, is taken at jdUT + DeltaT.
double DeltaT(double jdUT, int flags);
double SiderealTime(double jdUT);
int RiseTrans(double jdUT, int body, int flags, int searchFlags, const double geopos[3],
              double *result);
int HousesEx(double jdUT, int flags, double latitude, double longitude, int system,
             double cusps[13], double ascmc[10]);
double AyanamshaUT(double jdUT);
// swe_get_ayanamsa with the Julian day as given (no delta T added).
double Ayanamsha(double jd);
// swe_julday / swe_revjul in the Gregorian calendar.
double JulDay(int year, int month, int day, double hours);
void RevJul(double jd, int *year, int *month, int *day, double *hours);
// Hour of day [0, 24) of jd, from swe_revjul.
double HourOfDay(double jd);
void SetEphePath(const char *path);
void CloseEphemeris();

}  // namespace zodrel
