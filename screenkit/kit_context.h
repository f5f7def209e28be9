// Everything the screen kit keeps for one program: the kit record the
// screens read and set, the stack of saved windows and the clock second seen
// last. The program's main creates one and hands it to UseKit before any
// screen runs; each test fixture makes a fresh one, so nothing of one run
// reaches the next.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal/screen_model.h"
#include "screenkit/kit_record.h"

// Deepest nesting of saved windows.
constexpr int kWindowStackSize = 6;

// One saved window: the cells of its rectangle, each at its own screen
// position, and where the cursor stood. The rectangle is kept as well so a
// restore never writes a cell that the save did not read.
struct SavedWindow {
  uint16_t cursorPos = 0;
  int col1 = 0, line1 = 0, col2 = -1, line2 = -1;  // 1-based, clamped
  platform::ScreenCell cells[platform::kScreenRows][platform::kScreenCols];
};

struct KitContext {
  KitStateRec Kit;
  SavedWindow windows[kWindowStackSize];
  int windowDepth = 0;
  int ignoredSaves = 0;      // saves above a full stack, each undone by a restore
  uint8_t seenSecond = 255;  // no clock shows second 255: the first tick is true
  // What F1 in GetKey opens: HelpSystem, set by the program; none, and F1
  // is passed over. The key reader stays below the help system, whose menu
  // reads its keys with GetKey.
  void (*helpKey)(const std::string& topic) = nullptr;
};

// Makes `kit` the program's screen kit state (nullptr: none). The object
// must outlive every screen that runs while it is in use.
void UseKit(KitContext* kit);
// The screen kit state in use; using the kit with none in use is a
// programming error and stops the program with a message.
KitContext& CurrentKit();

// The kit record of the screen kit state in use.
KitStateRec& Kit();
