/*
 * Computes where a record list's window and highlight bar land after a key, an insert, a delete or
 * a search. `top` counts the records above the window and `row` numbers the bar's row from 1, so
 * their sum is the highlighted position. The functions work on the window passed in alone; drawing
 * is left to the caller.
 */
#include "editor/list_window.h"

int32_t ListPosition(const ListWindowRec& window) { return window.top + window.row; }

bool ListWrappedDown(ListWindowRec& window, int32_t count) {
  window.row = kListRows;
  if (window.top + kListRows >= count) return false;
  ++window.top;
  return true;
}

bool ListWrappedUp(ListWindowRec& window) {
  window.row = 1;
  if (window.top < 1) return false;
  --window.top;
  return true;
}

void ListPageDown(ListWindowRec& window, int32_t count) {
  window.top += kListRows;
  // The file's record count is count + 1 (the placeholder).
  while (window.top + kListRows + 1 > count + 1 && window.top > 0) --window.top;
}

void ListPageUp(ListWindowRec& window) {
  window.top -= kListRows;
  if (window.top < 0) window.top = 0;
}

void ListPlaceOnNew(ListWindowRec& window, int32_t newCount) {
  window.row = kListRows;
  window.top = newCount - kListRows;
  if (window.top < 0) window.top = 0;
  if (kListRows > newCount) window.row = newCount;
}

void ListAfterDelete(ListWindowRec& window) {
  --window.top;
  if (window.top < 0) {
    window.top = 0;
  } else {
    ++window.row;
  }
}

void ListPlaceOnFound(ListWindowRec& window, int32_t found, int32_t count) {
  window.top = found - 8;
  window.row = 8;
  if (window.top < 0) {
    window.top = 0;
    window.row = found;
  }
  // Moving `top` up and `row` down together keeps the position: found 20 of 22 starts as 12 + 8
  // and ends as 6 + 14.
  while (window.top + kListRows > count && count > kListRows - 1) {
    --window.top;
    if (window.row < kListRows) ++window.row;
  }
}

void ListPlaceOnTarget(ListWindowRec& window, int32_t n) {
  window.top = n - kListRows;
  window.row = kListRows;
  if (window.top < 0) {
    window.top = 0;
    window.row = n;
  }
}
