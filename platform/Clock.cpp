/*
 * Holds one replaceable time source in a function-local static, falls back to time() when it is
 * empty, and converts through localtime_r.
 */
#include "Clock.h"

#include <utility>

namespace {
ClockSource &Source() {
    static ClockSource source;
    return source;
}
}  // namespace

ClockSource SetClockSource(ClockSource source) {
    return std::exchange(Source(), std::move(source));
}

std::time_t ClockNow() {
    return Source() ? Source()() : std::time(nullptr);
}

LocalDateTime LocalDateTimeOf(std::time_t t) {
    std::tm tm{};
    LocalDateTime local;
    if (!localtime_r(&t, &tm))
        return local;
    // tm counts years from 1900 and months from 0.
    local.year = tm.tm_year + 1900;
    local.month = tm.tm_mon + 1;
    local.day = tm.tm_mday;
    local.hour = tm.tm_hour;
    local.minute = tm.tm_min;
    local.second = tm.tm_sec;
    return local;
}

LocalDateTime LocalNow() {
    return LocalDateTimeOf(ClockNow());
}
