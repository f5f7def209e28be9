// The player form: one player's name, date of last play, totals and the
// day's counters.
#pragma once

#include "common/records.h"

// Edits the record in place; "Exit without Save" and Esc bring back exactly
// what it held on entry. RecordNo is not shown and not changed. The caller
// writes the record.
// True when it was left with "Save and Exit".
bool PlayerEditor(PlayerRec& player);

// The date entry's value: the stored date without its slashes (its third
// and sixth characters), and the typed digits merged back into the mask.
std::string DateDigits(const std::string& lastDate);
std::string DateFromDigits(const std::string& digits);
