// The main window's 41 fields and what one refresh shows in them, without a
// window: the field table (where each field stands, its label and font, and
// how its text is made), the settings written into the almanac record, the
// moment calculated, and the 41 texts in the table's order, which is the
// order of filling. CTevrinDlg builds its controls from the table and only
// puts the texts on them.
#pragma once

#include <QString>
#include <array>

#include "zodrel.h"

class CGlobalSettings;

namespace display {

constexpr int kFieldCount = 41;

// A rectangle in dialog units.
struct UnitRect {
    int x, y, width, height;
};

// The control that shows a field: an edit, the frameless edit of the large
// date line, or the boxed static text of the mantra line.
enum class FieldControl { Edit, FramelessEdit, StaticText };
// The dialog's own font, the date line's large one or the left column's small one.
enum class FieldFont { Dialog, Large, Small };
// Filled by RefreshDisplay itself, or by ShowPlanetPositions as its last step.
enum class FieldGroup { Almanac, Planets };

using TextBuffer = char[ZODREL_TEXT_SIZE];
// Makes a field's text from a calculated record, in the one buffer of a refresh.
using FieldText = QString (*)(AlmanacContext &context, TextBuffer &buffer);

// One field of the main window. The name is its label's text; the date line
// and the mantra line have no label and a name of their own.
struct FieldInfo {
    int controlId;
    const char *name;
    int labelId;  // 0: no label
    UnitRect labelRect;
    UnitRect rect;
    FieldControl control;
    FieldFont font;
    FieldGroup group;
    FieldText text;
};
// In the order of filling.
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

// Calculates the prepared record and returns the 41 texts, each field's
// text function called in the table's order. Stores the ascendant in
// lagnaLongitude. The record must be prepared.
DisplayTexts CalculateTexts(AlmanacContext &context);

// WriteInputs, then CalculateTexts: one refresh.
DisplayTexts RefreshTexts(CGlobalSettings &settings, AlmanacContext &context);

}  // namespace display
