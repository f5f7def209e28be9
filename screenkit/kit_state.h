// The utility's screen kit: its shared settings and key state (the record
// in screenkit/kit_record.h, one per program, held in the program's
// KitContext), which the editor's screens read and set.
#pragma once

#include <cstdint>

#include "screenkit/kit_context.h"

// Sets the record to its defaults, empties the window stack and clears the screen.
void InitKit();

// The current colours for text at the cursor, from a pair.
void SetColors(ColorPair colors);
uint8_t AttrOf(ColorPair colors);
