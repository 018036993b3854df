// Months, Ugadi and samvatsara, nitya devi, chandra kala and ayanamsha.
#include "internal.h"

namespace zodrel {

// The Ugadi search is being written; until it lands the record keeps
// ugadiJulianDay at 0 ("not yet computed").
void UgadiStep(AlmanacContext &) {}

}  // namespace zodrel
