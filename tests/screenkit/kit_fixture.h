// Fixture for the utility's screen kit: the simulated clock, a blank
// screen, fresh kit state, and keys typed at set moments of simulated time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/help_system.h"
#include "screenkit/kit_context.h"
#include "screenkit/kit_state.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/time_text.h"

namespace kit_test {

// Screens caught while the code under test waits: the first block at or
// after each requested moment records the screen then.
struct Snapshot {
  int64_t at;
  bool taken = false;
  platform::ScreenState screen;
};
inline std::vector<Snapshot> g_snapshots;
inline int64_t g_deadline = 0;

// Before every block: take due snapshots; and end a test whose code would
// wait for ever (no key in a long simulated time) instead of hanging.
inline void BeforeBlock() {
  int64_t now = platform::ClockMillis();
  for (Snapshot& shot : g_snapshots)
    if (!shot.taken && now >= shot.at) {
      shot.screen = platform::Screen();
      shot.taken = true;
    }
  if (now > g_deadline) {
    ADD_FAILURE() << "the code under test waited for a key that never came";
    std::abort();
  }
}

// Cells of the screen as they are now against `expected`.
inline ::testing::AssertionResult ScreenIs(const platform::ScreenState& expected, int fromLine = 1) {
  const platform::ScreenState& now = platform::Screen();
  for (int row = fromLine - 1; row < platform::kScreenRows; ++row)
    for (int col = 0; col < platform::kScreenCols; ++col)
      if (!(now.cells[row][col] == expected.cells[row][col]))
        return ::testing::AssertionFailure()
               << "cell column " << col + 1 << " line " << row + 1 << " is '" << now.cells[row][col].ch
               << "'/" << int(now.cells[row][col].attr) << ", expected '" << expected.cells[row][col].ch
               << "'/" << int(expected.cells[row][col].attr);
  if (now.cursorCol != expected.cursorCol || now.cursorRow != expected.cursorRow)
    return ::testing::AssertionFailure()
           << "cursor at " << now.cursorCol + 1 << "," << now.cursorRow + 1 << ", expected "
           << expected.cursorCol + 1 << "," << expected.cursorRow + 1;
  if (now.shapeFirst != expected.shapeFirst || now.shapeLast != expected.shapeLast)
    return ::testing::AssertionFailure()
           << "cursor shape " << int(now.shapeFirst) << "-" << int(now.shapeLast) << ", expected "
           << int(expected.shapeFirst) << "-" << int(expected.shapeLast);
  return ::testing::AssertionSuccess();
}

// Text of line (1-based) from column (1-based), `count` characters, of a
// screen.
inline std::string TextAt(const platform::ScreenState& screen, int col, int line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(screen.cells[line - 1][col - 1 + i].ch);
  return text;
}
inline std::string TextAt(int col, int line, int count) {
  return TextAt(platform::Screen(), col, line, count);
}
inline uint8_t AttrAt(const platform::ScreenState& screen, int col, int line) {
  return screen.cells[line - 1][col - 1].attr;
}
inline uint8_t AttrAt(int col, int line) { return AttrAt(platform::Screen(), col, line); }

// PC key bytes of extended keys.
inline std::string Ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string kUp = Ext(platform::kScanUp), kDown = Ext(platform::kScanDown),
                         kLeft = Ext(platform::kScanLeft), kRight = Ext(platform::kScanRight),
                         kHome = Ext(platform::kScanHome), kEnd = Ext(platform::kScanEnd),
                         kPgUp = Ext(platform::kScanPgUp), kPgDn = Ext(platform::kScanPgDn),
                         kIns = Ext(platform::kScanIns), kDel = Ext(platform::kScanDel),
                         kF1 = Ext(platform::kScanF1), kF2 = Ext(59 + 1), kF10 = Ext(platform::kScanF10),
                         kShiftTab = Ext(platform::kScanShiftTab);

// Each test with its own screen kit state (kit record, windows, clock
// second), in use from SetUp to TearDown.
class FreshKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit_.helpKey = HelpSystem;  // F1 opens the help, as in the programs
    UseKit(&kit_);
  }
  void TearDown() override { UseKit(nullptr); }

 private:
  KitContext kit_;
};

class KitTest : public FreshKitTest {
 protected:
  static constexpr int kKeyGapMs = 500;

  void SetUp() override {
    FreshKitTest::SetUp();
    platform::ResetPlatform();  // among others: no keyboard, scripted keys only
    platform::UseSimulatedClock(2024, 5, 17, 13, 5, 0);
    SecondTick();  // the clock's second as seen now: ticks come at whole seconds
    InitKit();
    g_snapshots.clear();
    g_deadline = platform::ClockMillis() + 3600 * 1000;
    platform::SetBeforeBlockHook(BeforeBlock);
    startMs_ = next_ = platform::ClockMillis();
  }

  void TearDown() override {
    platform::ResetPlatform();
    FreshKitTest::TearDown();
  }

  // Types each key (one PC key: a character or 0 + scan code) half a
  // second after the one before, so every key meets a waiting reader.
  void Type(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) TypeAfter(kKeyGapMs, key);
  }
  // Types a key `ms` after the previous one; returns when it falls due.
  int64_t TypeAfter(int64_t ms, const std::string& key) {
    next_ += ms;
    platform::PushKeysAt(next_, key);
    return next_;
  }
  // Types each character of the text as its own key.
  void TypeText(const std::string& text) {
    for (char ch : text) TypeAfter(kKeyGapMs, std::string(1, ch));
  }
  // Asks for a picture of the screen at the first wait at or after the
  // moment (ClockMillis). A key's own moment gives the screen the key led
  // to, as the code waits for the next one.
  static size_t SnapshotAt(int64_t clockMillis) {
    g_snapshots.push_back(Snapshot{clockMillis, false, {}});
    return g_snapshots.size() - 1;
  }
  size_t SnapshotAfter(int64_t ms) const { return SnapshotAt(startMs_ + ms); }
  // The picture, failing the test when it was never taken.
  static const platform::ScreenState& Shot(size_t index) {
    EXPECT_TRUE(g_snapshots[index].taken) << "no wait at the snapshot's moment";
    return g_snapshots[index].screen;
  }
  // Every cell a distinct character and attribute, so a wrong restore
  // shows.
  static void Pattern() {
    for (int row = 0; row < platform::kScreenRows; ++row)
      for (int col = 0; col < platform::kScreenCols; ++col)
        platform::SetCell(col, row, static_cast<uint8_t>('A' + (row + col) % 26),
                          static_cast<uint8_t>(0x10 + (row * 3 + col) % 0x60));
  }

  int64_t startMs_ = 0;
  int64_t next_ = 0;
};

}  // namespace kit_test
