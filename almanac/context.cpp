// The record's lifecycle: preparing and releasing an AlmanacContext, and the
// Swiss Ephemeris set-up and clean-up that goes with it.
#include "ephemeris.h"
#include "internal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace zodrel {

bool IsPrepared(const AlmanacContext *context) {
    return context != nullptr && context->horaTable != nullptr &&
           context->kaalaTable != nullptr && context->muhurtaTable != nullptr &&
           context->planetText != nullptr;
}

bool ClearText(char *text) {
    if (text == nullptr) return false;
    std::memset(text, 0, ZODREL_TEXT_SIZE);
    return true;
}

bool InputsUsable(const AlmanacContext &c) {
    // A place far outside its ranges is still a place to Swiss Ephemeris
    // (its searches fail and the library falls back); it must be finite.
    for (double v : {c.longitude, c.latitude, c.altitude})
        if (!std::isfinite(v)) return false;
    // Clock and zone make the date; the range check below decides, this
    // bound only keeps the arithmetic before it far from overflow.
    constexpr double kHourLimit = 1e12;
    for (double v : {c.timeZone, c.localTime})
        if (!(std::fabs(v) <= kHourLimit)) return false;
    // The date parts as swe_julday takes them; it does its arithmetic in
    // int, so they are bounded before it sees them.
    constexpr int kDateLimit = 1000000;
    for (int v : {c.year, c.month, c.day})
        if (v < -kDateLimit || v > kDateLimit) return false;
    // Swiss Ephemeris' widest range (that of the mean node, -3100015.5 to
    // 8000016.5), less the month the calendar searches reach on either side.
    const double local = swe_julday(c.year, c.month, c.day, c.localTime, SE_GREG_CAL);
    const double ut = local - c.timeZone / 24.0;
    constexpr double kFirst = -3100015.5 + 400.0, kLast = 8000016.5 - 400.0;
    return local >= kFirst && local <= kLast && ut >= kFirst && ut <= kLast;
}

bool BeginText(const AlmanacContext *context, char *text) {
    return ClearText(text) && IsPrepared(context) && InputsUsable(*context);
}

namespace {

// Releases whatever the record holds (any pointer may be null) and clears it.
void FreeContext(AlmanacContext *context) {
    std::free(context->kaalaTable);
    std::free(context->horaTable);
    std::free(context->muhurtaTable);
    if (context->planetText != nullptr) {
        for (int i = 0; i < ZODREL_PLANET_TEXT_COUNT; ++i) std::free(context->planetText[i]);
        std::free(context->planetText);
    }
    std::memset(context, 0, sizeof *context);
}

// Clears the record and allocates its tables and text buffers, all zero.
// When memory runs out the record is left cleared, nothing held.
void InitContext(AlmanacContext *context) {
    std::memset(context, 0, sizeof *context);
    context->kaalaTable =
        static_cast<double *>(std::calloc(ZODREL_KAALA_TABLE_SIZE, sizeof(double)));
    context->horaTable =
        static_cast<double *>(std::calloc(ZODREL_HORA_TABLE_SIZE, sizeof(double)));
    context->muhurtaTable =
        static_cast<double *>(std::calloc(ZODREL_MUHURTA_TABLE_SIZE, sizeof(double)));
    context->planetText =
        static_cast<char **>(std::calloc(ZODREL_PLANET_TEXT_COUNT, sizeof(char *)));
    bool complete = context->kaalaTable && context->horaTable && context->muhurtaTable &&
                    context->planetText;
    for (int i = 0; complete && i < ZODREL_PLANET_TEXT_COUNT; ++i) {
        context->planetText[i] = static_cast<char *>(std::calloc(ZODREL_TEXT_SIZE, 1));
        complete = context->planetText[i] != nullptr;
    }
    if (!complete) FreeContext(context);
}

// Swiss Ephemeris keeps files open and memory allocated until swe_close; a
// program that unloads the library (or simply exits) gets them released.
__attribute__((destructor)) void CloseOnUnload() { CloseEphemeris(); }

}  // namespace
}  // namespace zodrel

extern "C" {

/** Sets the Swiss Ephemeris data folder for the whole process. */
ZODREL_API void Zodrel_Initialize(const char *ephemerisPath) {
    zodrel::SetEphePath(ephemerisPath);
}

/** Sets the data folder, then clears and prepares the caller's record. */
ZODREL_API void Zodrel_InitializeEx(const char *ephemerisPath, AlmanacContext *context) {
    zodrel::SetEphePath(ephemerisPath);
    if (context != nullptr) zodrel::InitContext(context);
}

/** Closes Swiss Ephemeris (files and memory) for the whole process. */
ZODREL_API void Zodrel_Close(void) { zodrel::CloseEphemeris(); }

/** Closes Swiss Ephemeris, frees the record's tables and buffers and clears
 *  it. Harmless on a cleared record. */
ZODREL_API void Zodrel_CloseEx(AlmanacContext *context) {
    zodrel::CloseEphemeris();
    if (context != nullptr) zodrel::FreeContext(context);
}

}  // extern "C"
