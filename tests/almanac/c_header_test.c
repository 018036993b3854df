/* The public header on its own, compiled as C: a C program prepares a
 * record, calculates and reads a few fields. Exit status 0 on success. */
#include "zodrel.h"

#include <stdio.h>
#include <string.h>

/* Counts the failed checks; the exit status is 0 only while it stays zero. */
static int failures = 0;

/* Reports a failed check on stderr and goes on, so one run lists every failure. */
static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

int main(void) {
    AlmanacContext context;
    char text[ZODREL_TEXT_SIZE];
    int hour = 0, minute = 0, second = 0;

    /* Zeroed first, so the fields the test never sets start at zero before InitializeEx fills the
       tables. */
    memset(&context, 0, sizeof context);
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &context);
    check(context.horaTable != NULL && context.planetText != NULL, "record prepared");

    context.timeZone = Zodrel_ConvertTimeZoneToDecimal(5, 30, 0, "E");
    context.longitude = Zodrel_ConvertLongitudeToDecimal(77, 35, 0, "E");
    context.latitude = Zodrel_ConvertLatitudeToDecimal(12, 59, 0, "N");
    context.year = 2024;
    context.month = 5;
    context.day = 7;
    context.localTime = Zodrel_ConvertTimeToDecimal(6, 0, 0);
    context.epheFlags = ZODREL_FLAGS_TROPICAL;
    Zodrel_CalculateBasicInfoParameters(&context);

    /* The same Bangalore morning as the C++ reference moment: sunrise nine seconds after 06:00,
       accepted from 7 to 11 seconds. */
    Zodrel_GetHMS(context.nextSunrise, &hour, &minute, &second);
    check(hour == 6 && minute == 0 && second >= 7 && second <= 11, "next sunrise 06:00:09");
    check(context.sunset > 18.53 && context.sunset < 18.54, "sunset 18:32");
    check(context.sunLongitude > 46.95 && context.sunLongitude < 46.96, "Sun 46.96");
    check(context.weekday == 1 && context.vedicWeekday == 0, "Tuesday, vedic Monday");
    /* planetText[0] is the Sun's line: bytes 4 and 5 hold the sign, byte 2 the degree sign 176
       (octal \260 below). */
    check(strncmp(context.planetText[0] + 4, "Ta", 2) == 0, "Sun text in Taurus");
    check((unsigned char)context.planetText[0][2] == 176, "degree sign byte 176");

    memset(text, 0, sizeof text);
    /* At whole seconds 29.99999 rounds up to 30 degrees, which carries into the next sign as 00
       Ta. */
    Zodrel_GetDMSZodiacString(29.99999, text);
    check(strcmp(text, "00\260 Ta 00'00\"") == 0, "zodiac text carries into Taurus");

    Zodrel_CloseEx(&context);
    check(context.horaTable == NULL && context.planetText == NULL, "record cleared");
    /* The second close runs on the already cleared record. */
    Zodrel_CloseEx(&context);

    if (failures == 0) printf("c_header_test: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
