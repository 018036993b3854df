// The computer's clock as the program reads it: the time of day from time()
// and its local civil form from localtime_r. Tests replace the time source
// to pin the moment.
#pragma once

#include <ctime>
#include <functional>

// A local civil date and clock time (month 1-12, year in full).
struct LocalDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

using ClockSource = std::function<std::time_t()>;

// Installs the source of the current time (an empty one restores time())
// and returns the previous one.
ClockSource SetClockSource(ClockSource source);

// Seconds since the epoch from the installed source.
std::time_t ClockNow();

// The local date and time of t in the process's time zone. A time that
// localtime_r cannot convert gives all fields zero.
LocalDateTime LocalDateTimeOf(std::time_t t);

// LocalDateTimeOf(ClockNow()).
LocalDateTime LocalNow();
