// Tithi, nakshatra, yoga and karana with their end times.
#include "internal.h"

#include <cmath>

namespace zodrel {

int TithiIndex(const AlmanacContext &context) {
    double elongation = std::fmod(context.moonLongitude - context.sunLongitude, 360.0);
    if (elongation < 0) elongation += 360.0;
    int index = static_cast<int>(std::floor(elongation / 12.0));
    return index < 0 ? 0 : (index > 29 ? 29 : index);
}

}  // namespace zodrel
