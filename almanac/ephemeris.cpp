/*
 * Routes every Swiss Ephemeris call through a wrapper that first bumps one counter of a single
 * process-wide record, then forwards the arguments unchanged. A counter is chosen by kind of call,
 * so callers can check that a cached path made none. CalcAtUT chains DeltaT into CalcET.
 */
#include "ephemeris.h"

namespace zodrel {

EphemerisCallCounts &CallCounts() {
    // Function-local static, created on first use and shared by every caller.
    static EphemerisCallCounts counts;
    return counts;
}

int CalcET(double tjdET, int body, int flags, double xx[6]) {
    // Receives the library's message, which is dropped: only the return code reaches the caller.
    char error[AS_MAXCH];
    ++CallCounts().position;
    return swe_calc(tjdET, body, flags, xx, error);
}

double DeltaT(double jdUT, int flags) {
    char error[AS_MAXCH];
    ++CallCounts().other;
    return swe_deltat_ex(jdUT, flags, error);
}

int CalcAtUT(double jdUT, int body, int flags, double xx[6]) {
    // Counts twice: one "other" for DeltaT, one "position" for CalcET.
    return CalcET(jdUT + DeltaT(jdUT, flags), body, flags, xx);
}

double SiderealTime(double jdUT) {
    ++CallCounts().other;
    return swe_sidtime(jdUT);
}

int RiseTrans(double jdUT, int body, int flags, int searchFlags, const double geopos[3],
              double *result) {
    char error[AS_MAXCH];
    char star[] = "";
    // swe_rise_trans takes a non-const geopos pointer, so the const input is copied.
    double place[3] = {geopos[0], geopos[1], geopos[2]};
    ++CallCounts().riseTrans;
    return swe_rise_trans(jdUT, body, star, flags, searchFlags, place, 0.0, 0.0, result, error);
}

int HousesEx(double jdUT, int flags, double latitude, double longitude, int system,
             double cusps[13], double ascmc[10]) {
    ++CallCounts().houses;
    return swe_houses_ex(jdUT, flags, latitude, longitude, system, cusps, ascmc);
}

double AyanamshaUT(double jdUT) {
    ++CallCounts().other;
    return swe_get_ayanamsa_ut(jdUT);
}

double Ayanamsha(double jd) {
    ++CallCounts().other;
    return swe_get_ayanamsa(jd);
}

double JulDay(int year, int month, int day, double hours) {
    ++CallCounts().dates;
    return swe_julday(year, month, day, hours, SE_GREG_CAL);
}

void RevJul(double jd, int *year, int *month, int *day, double *hours) {
    ++CallCounts().dates;
    swe_revjul(jd, SE_GREG_CAL, year, month, day, hours);
}

double HourOfDay(double jd) {
    int year = 0, month = 0, day = 0;
    double hours = 0.0;
    // Counts one "dates" call through RevJul.
    RevJul(jd, &year, &month, &day, &hours);
    return hours;
}

void SetEphePath(const char *path) {
    ++CallCounts().lifecycle;
    swe_set_ephe_path(path);
}

void CloseEphemeris() {
    ++CallCounts().lifecycle;
    swe_close();
}

}  // namespace zodrel
