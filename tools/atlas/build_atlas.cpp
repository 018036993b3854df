// Writes the bundled world atlas: every city that Debian's geonames data holds
// (15,000 people and more), its country, coordinates in the program's
// degree-letter-minute forms, and its zone's standard offset from tzdata as
// it stands today.
//   build_atlas <output.mdb>
#include "Jet4Writer.h"

#include <geonames.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

namespace {

// 12.9716 -> "12N58": whole degrees, the hemisphere letter, rounded minutes.
std::string Angle(double degrees, char positive, char negative) {
    const char letter = degrees < 0 ? negative : positive;
    long minutes = std::lround(std::fabs(degrees) * 60.0);
    return std::to_string(minutes / 60) + letter + std::to_string(minutes % 60);
}

// The zone's standard offset in hours: of mid-January and mid-July of this
// year, the smaller offset (daylight saving moves clocks forward; taking the
// smaller also reads Europe/Dublin's winter "negative DST" as standard time).
std::optional<double> StandardOffset(const std::string &zone, std::time_t now) {
    if (zone.empty() || zone.find("..") != std::string::npos ||
        !std::filesystem::is_regular_file("/usr/share/zoneinfo/" + zone))
        return std::nullopt;  // glibc would silently fall back to UTC
    setenv("TZ", zone.c_str(), 1);
    tzset();
    std::tm today{};
    localtime_r(&now, &today);
    long best = 0;
    bool first = true;
    for (int month : {0, 6}) {
        std::tm probe{};
        probe.tm_year = today.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 15;
        probe.tm_hour = 12;
        probe.tm_isdst = -1;
        const std::time_t t = timegm(&probe);
        std::tm local{};
        localtime_r(&t, &local);
        if (first || local.tm_gmtoff < best) best = local.tm_gmtoff;
        first = false;
    }
    return static_cast<double>(best) / 3600.0;
}

bool Clean(const std::string &s) { return s.find_first_of("#^") == std::string::npos; }

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: build_atlas <output.mdb>\n";
        return 2;
    }
    const std::time_t now = std::time(nullptr);
    jet4::Table cities = jet4::AtlasCities();
    std::map<std::string, std::string> countries;
    std::map<std::string, std::optional<double>> offsets;
    int skipped = 0;
    const int n = geonames_get_n_cities();
    for (int i = 0; i < n; ++i) {
        GeonamesCity *city = geonames_get_city(i);
        if (!city) continue;
        const char *name = geonames_city_get_name(city);
        const char *code = geonames_city_get_country_code(city);
        const char *country = geonames_city_get_country(city);
        const char *zone = geonames_city_get_timezone(city);
        const std::string nameS = name ? name : "", codeS = code ? code : "", zoneS = zone ? zone : "";
        auto it = offsets.find(zoneS);
        if (it == offsets.end()) it = offsets.emplace(zoneS, StandardOffset(zoneS, now)).first;
        if (nameS.empty() || codeS.empty() || !it->second || !Clean(nameS) || !Clean(codeS)) {
            ++skipped;
            geonames_city_free(city);
            continue;
        }
        if (country && *country && Clean(country)) countries.emplace(codeS, country);
        cities.rows.push_back({nameS, codeS, Angle(geonames_city_get_latitude(city), 'N', 'S'),
                               Angle(geonames_city_get_longitude(city), 'E', 'W'), *it->second});
        geonames_city_free(city);
    }
    jet4::Table countryTable = jet4::AtlasCountries();
    for (const auto &[code, name] : countries) countryTable.rows.push_back({code, name});
    try {
        jet4::Write(argv[1], {cities, countryTable});
    } catch (const std::exception &e) {
        std::cerr << "build_atlas: " << e.what() << "\n";
        return 1;
    }
    std::cout << "build_atlas: " << cities.rows.size() << " cities, " << countryTable.rows.size()
              << " countries, " << skipped << " skipped\n";
    return 0;
}
