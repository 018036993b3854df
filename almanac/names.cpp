// Name tables shared by more than one part of the library.
#include "internal.h"

namespace zodrel {

// Indexed from the start of the zodiac, one per 13°20'. The trailing blank
// is part of the display text (it separates the name from the pada).
const char *const NakshatraNames[27] = {
    "Ashvini ",   "Bharani ",     "Krittika ",    "Rohini ",      "Mrigashira ",
    "Aarudra ",   "Punarvasu ",   "Pushya ",      "Aashlesha ",   "Magha ",
    "P Phalguni ", "U Phalguni ", "Hasta ",       "Chitra ",      "Svati ",
    "Vishakha ",  "Anuradha ",    "Jyeshtha ",    "Mula ",        "P Ashadha ",
    "U Ashadha ", "Shravana ",    "Dhanishtha ",  "Shatabhisha ", "P Bhadrapada ",
    "U Bhadrapada ", "Revati"};
static_assert(sizeof NakshatraNames / sizeof NakshatraNames[0] == 27);

}  // namespace zodrel
