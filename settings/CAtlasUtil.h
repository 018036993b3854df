// Finds places in the location database "Atlas/Locations.mdb" under the
// current directory by the beginning of their name.
#pragma once

#include <QString>

class CAtlasUtil {
public:
    CAtlasUtil() = default;
    virtual ~CAtlasUtil() = default;

    // Rows of the cities whose name begins with searchText (LIKE searchText
    // + "%": "%" and "_" typed by the user are wildcards), joined with their
    // country, in city-name order: City#CountryName#Latitude#Longitude#TimeZone^
    // per row, a NULL field empty. A database failure shows "Error in querying
    // the location DB::<text>::" and returns the rows gathered; no match gives
    // "" without a box.
    // A search text longer than kMaxSearchChars (the search box's limit)
    // finds nothing and is not queried.
    QString QueryLocations(QString searchText);

    static constexpr int kMaxSearchChars = 255;
};
