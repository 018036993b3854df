/* A program as a user of the library writes it, built with
 * "cc pkgconfig_user.c $(pkg-config --cflags --libs zodrel) -lm": it uses
 * libm itself, so libm is loaded too, and must still start. Exit status 0
 * when the tithi line of a known moment reads as it should. */
#include "zodrel.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    AlmanacContext context;
    char text[ZODREL_TEXT_SIZE];
    const char *ephe = argc > 1 ? argv[1] : "";

    memset(&context, 0, sizeof context);
    Zodrel_InitializeEx(ephe, &context);
    context.timeZone = 5.5;
    context.longitude = 77.5833;
    context.latitude = 12.9667;
    context.year = 2024;
    context.month = 5;
    context.day = 7;
    context.localTime = 6.0;
    context.epheFlags = ZODREL_FLAGS_TROPICAL;
    Zodrel_CalculateBasicInfoParameters(&context);
    Zodrel_GetTidhi(&context, text);
    /* libm of the program's own: the Moon's distance from the Sun in radians. */
    printf("%s (elongation %.3f rad)\n", text,
           fmod(context.moonLongitude - context.sunLongitude + 360.0, 360.0) * atan(1.0) / 45.0);
    Zodrel_CloseEx(&context);
    return strncmp(text, "Kr Chaturdasi (Ve) till ", 24) == 0 ? 0 : 1;
}
