// Batch throughput of the library: full almanacs (the calculation and every
// getter) of 10,000 consecutive minutes and of 3,650 consecutive days at
// 06:00, Bangalore, Lahiri. Prints almanacs per second; the moving clock lets
// the end-time caches work as they do in batch use.
#include "AlmanacRecord.h"
#include "zodrel.h"

#include <swephexp.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

char g_text[ZODREL_TEXT_SIZE];

void FullAlmanac(AlmanacContext &c) {
    Zodrel_CalculateBasicInfoParameters(&c);
    Zodrel_GetTidhi(&c, g_text);
    Zodrel_GetTidhiTatva(&c, g_text);
    Zodrel_GetMoonsNakshatra(c.moonLongitude, &c, g_text);
    Zodrel_GetNakshatradhipathi(c.moonLongitude, g_text);
    Zodrel_GetYoga(&c, g_text);
    Zodrel_GetKarana(&c, g_text);
    Zodrel_GetVedicWeekLord(&c, g_text);
    Zodrel_GetRahuKalam(&c, g_text);
    Zodrel_GetYamaKalam(&c, g_text);
    Zodrel_GetGulikaKalam(&c, g_text);
    Zodrel_GetHora(&c, g_text);
    Zodrel_GetKaala(&c, g_text);
    Zodrel_GetMuhurta(&c, g_text);
    Zodrel_GetLunarMonth(&c, g_text);
    Zodrel_GetSolarMonth(&c, g_text);
    Zodrel_GetNityaDevi(&c, g_text);
    Zodrel_GetNityaDeviMantra(&c, g_text);
    Zodrel_GetChandraKala(&c, g_text);
    Zodrel_GetVedicYear(&c, g_text);
    Zodrel_GetAyanamsha(&c, g_text);
    std::memset(g_text, 0, sizeof g_text);
    Zodrel_GetLagnaWithString(c.julianDayUT, c.latitude, c.longitude, c.epheFlags, &c.lagnaLongitude, g_text);
}

// Sets the local civil moment from a local-clock Julian day.
void Moment(AlmanacContext &c, double localJulianDay) {
    double hours = 0;
    Zodrel_SplitJulianDate(localJulianDay, &c.year, &c.month, &c.day, &hours);
    Zodrel_GetHMS(hours + 0.5 / 3600.0, &c.hour, &c.minute, &c.second);
    c.localTime = Zodrel_ConvertTimeToDecimal(c.hour, c.minute, c.second);
}

double Run(int count, double startLocal, double step) {
    AlmanacContext c;
    std::memset(&c, 0, sizeof c);
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
    record::SetPlace(c, record::kBangalore, record::kLahiri);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        Moment(c, startLocal + i * step);
        FullAlmanac(c);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Zodrel_CloseEx(&c);
    return count / seconds;
}

}  // namespace

int main() {
    swe_set_sid_mode(1, 0, 0);
    const double start = Zodrel_GetJulianDate(2024, 5, 7, 0.0);
    const double minutes = Run(10000, start, 1.0 / 1440.0);
    std::printf("throughput: 10000 consecutive minutes: %.0f full almanacs per second\n", minutes);
    const double days = Run(3650, Zodrel_GetJulianDate(2024, 1, 1, 6.0), 1.0);
    std::printf("throughput: 3650 consecutive days at 06:00: %.0f full almanacs per second\n", days);
    return 0;
}
