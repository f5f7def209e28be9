// The question form: one question edited field by field.
#pragma once

#include "common/records.h"

// Edits the record in place. "Save and Exit" keeps the edited values; "Exit
// without Save" and Esc bring back exactly what it held on entry. The
// caller writes the record.
// True when it was left with "Save and Exit".
bool QuestionEditor(QuestionRec& question);
