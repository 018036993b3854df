// What one refresh shows, without a window: the settings written into the
// almanac record, the moment calculated, and the 41 field texts in the order
// the main window fills them. CTevrinDlg only puts the texts on its controls.
#pragma once

#include <QString>
#include <array>

#include "zodrel.h"

class CGlobalSettings;

namespace display {

constexpr int kFieldCount = 41;

// Fields in the order of filling: control id and a short name for messages.
struct FieldInfo {
    int controlId;
    const char *name;
};
extern const std::array<FieldInfo, kFieldCount> kFields;

// Position of a control id in kFields, or -1.
int FieldIndex(int controlId);

using DisplayTexts = std::array<QString, kFieldCount>;

// The program's own name tables, bounded: an index outside the table (a month
// outside 0-12 from a malformed UserDate, a weekday outside 0-6) gives "".
const char *MonthAbbreviation(int month);
const char *WeekdayName(int weekday);

// Writes the record's inputs from the settings: ayanamsha (calling
// swe_set_sid_mode for 1 or more) and flags, the moment (the clock when
// UseUserDateTime is "0", else UserDate and UserTime), place, zone or local
// mean time, and the daylight-saving hour for exactly "YES".
void WriteInputs(CGlobalSettings &settings, AlmanacContext &context);

// Calculates the prepared record and returns the 41 texts. Stores the
// ascendant in lagnaLongitude. The record must be prepared.
DisplayTexts CalculateTexts(AlmanacContext &context);

// WriteInputs, then CalculateTexts: one refresh.
DisplayTexts RefreshTexts(CGlobalSettings &settings, AlmanacContext &context);

}  // namespace display
