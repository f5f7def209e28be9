// How a record list's window of 16 rows moves over the records 1..count:
// plain procedures on the window (top, row) shared by the question list and
// the player list, kept apart from the drawing so every move can be checked
// on its own.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"

// The highlighted position.
int32_t ListPosition(const ListWindowRec& window);

// Down on row 16 wrapped the bar to row 1: the bar goes back to row 16 and,
// when records follow below the window, the window moves down by one.
// Returns true when it moved (the list scrolls up and draws its new bottom
// row).
bool ListWrappedDown(ListWindowRec& window, int32_t count);

// Up on row 1 wrapped the bar to row 16: the bar goes back to row 1 and,
// when the window is not at the top, it moves up by one. True when it moved.
bool ListWrappedUp(ListWindowRec& window);

// A page down; the last page is a full page when there are 16 records or
// more. The row stays.
void ListPageDown(ListWindowRec& window, int32_t count);

// A page up, not above the first record. The row stays.
void ListPageUp(ListWindowRec& window);

// After a record was added at the end (the new count): the new record on
// the bottom row, or on its own row when the list holds fewer than 16.
void ListPlaceOnNew(ListWindowRec& window, int32_t newCount);

// After the highlighted record was deleted: the same position number stays
// highlighted (it now holds the record that followed) by moving the window
// up by one; at the top the row stays. A row of 17 is shown on row 1.
void ListAfterDelete(ListWindowRec& window);

// After a search that ended at `found` (a matching position; the count when
// nothing matched; the position before the highlight when nothing was
// examined): the match on row 8 when possible, and no rows past the end
// when the records fill a page.
void ListPlaceOnFound(ListWindowRec& window, int32_t found, int32_t count);

// After "go to" position n (0..count): n on the bottom row when n >= 16,
// else on its own row (0 is shown on row 1).
void ListPlaceOnTarget(ListWindowRec& window, int32_t n);
