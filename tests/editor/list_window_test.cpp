// The record lists' window moves, without screens: each row of a table is a
// window (top, row), a count, a move, and the window it must give.
#include "editor/list_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct MoveCase {
  const char* name;
  int32_t top, row, count;
  std::function<bool(ListWindowRec&, int32_t)> move;  // returns "scrolled" where that applies
  int32_t wantTop, wantRow;
  bool wantScrolled;
};

bool Down(ListWindowRec& w, int32_t count) { return ListWrappedDown(w, count); }
bool Up(ListWindowRec& w, int32_t) { return ListWrappedUp(w); }
bool PageDown(ListWindowRec& w, int32_t count) { return ListPageDown(w, count), false; }
bool PageUp(ListWindowRec& w, int32_t) { return ListPageUp(w), false; }
bool AfterInsert(ListWindowRec& w, int32_t count) { return ListPlaceOnNew(w, count), false; }
bool AfterDelete(ListWindowRec& w, int32_t) { return ListAfterDelete(w), false; }
auto Found(int32_t f) {
  return [f](ListWindowRec& w, int32_t count) { return ListPlaceOnFound(w, f, count), false; };
}
auto Target(int32_t n) {
  return [n](ListWindowRec& w, int32_t) { return ListPlaceOnTarget(w, n), false; };
}

TEST(ListWindowTest, MovesAsTheListMachineSays) {
  const MoveCase cases[] = {
      // Down on row 16 (the bar wrapped to row 1).
      {"40 records: Down at the bottom scrolls by one", 0, 1, 40, Down, 1, 16, true},
      {"5 records: Down at row 16 stays", 0, 1, 5, Down, 0, 16, false},
      {"last page: Down at the bottom stays", 24, 1, 40, Down, 24, 16, false},
      {"empty list: Down at row 16 stays", 0, 1, 0, Down, 0, 16, false},
      // Up on row 1 (the bar wrapped to row 16).
      {"Up at the top of a scrolled window", 5, 16, 40, Up, 4, 1, true},
      {"Up at the first record stays", 0, 16, 40, Up, 0, 1, false},
      // Paging.
      {"PgDn from 20 of 40 gives a full last page", 20, 3, 40, PageDown, 24, 3, false},
      {"PgDn from 0 of 40", 0, 7, 40, PageDown, 16, 7, false},
      {"PgDn with 10 records stays on the first page", 0, 2, 10, PageDown, 0, 2, false},
      {"PgDn with exactly 16", 0, 2, 16, PageDown, 0, 2, false},
      {"PgDn with 17", 0, 2, 17, PageDown, 1, 2, false},
      {"PgUp from 8 gives 0", 8, 4, 40, PageUp, 0, 4, false},
      {"PgUp from 30 gives 14", 30, 4, 40, PageUp, 14, 4, false},
      // Insert: the new record on the bottom row, or its own row.
      {"insert into 40 gives 41 on row 16", 0, 3, 41, AfterInsert, 25, 16, false},
      {"insert into 4 gives row 5", 0, 1, 5, AfterInsert, 0, 5, false},
      {"insert into 15 gives row 16", 0, 1, 16, AfterInsert, 0, 16, false},
      // Delete keeps the position number highlighted.
      {"delete at the top of the file", 0, 3, 9, AfterDelete, 0, 3, false},
      {"delete in a scrolled window", 5, 3, 30, AfterDelete, 4, 4, false},
      {"delete on row 16 of a scrolled window gives row 17", 5, 16, 30, AfterDelete, 4, 17, false},
      // Find: the match on row 8 where it can be.
      {"match at 30 of 100", 0, 1, 100, Found(30), 22, 8, false},
      {"match at 3", 10, 1, 100, Found(3), 0, 3, false},
      {"no match in 40 gives the last on the last page", 0, 1, 40, Found(40), 24, 16, false},
      {"match at 36 of 40 keeps the page full", 0, 1, 40, Found(36), 24, 12, false},
      {"nothing examined from position 1", 0, 1, 40, Found(0), 0, 0, false},
      {"no match in 5", 0, 1, 5, Found(5), 0, 5, false},
      // Go to: the target on the bottom row from 16 on.
      {"go to 30", 0, 1, 40, Target(30), 14, 16, false},
      {"go to 16", 0, 1, 40, Target(16), 0, 16, false},
      {"go to 7", 20, 1, 40, Target(7), 0, 7, false},
      {"go to 0", 20, 1, 40, Target(0), 0, 0, false},
  };
  for (const MoveCase& c : cases) {
    ListWindowRec w{c.top, c.row};
    bool scrolled = c.move(w, c.count);
    EXPECT_EQ(w.top, c.wantTop) << c.name;
    EXPECT_EQ(w.row, c.wantRow) << c.name;
    EXPECT_EQ(scrolled, c.wantScrolled) << c.name;
  }
}

}  // namespace
