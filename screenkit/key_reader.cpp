#include "screenkit/key_reader.h"

#include <string>

#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal.h"
#include "screenkit/kit_context.h"
#include "screenkit/kit_state.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"
#include "screenkit/time_text.h"

namespace {

constexpr int kTitleWidth = 67;
// A program that has not asked for a key for longer than this was busy with
// a task (an import, a shuffle, a save): keys typed meanwhile are dropped.
// Within it, keys waiting are type-ahead of a burst (a word sent at once
// over ssh, a fast typist) and are kept.
constexpr int64_t kBusyMs = 250;
// The most of one paste a field is offered; fields hold far less.
constexpr size_t kMaxPaste = 1024;

// Reads one key of the PC key stream: an ordinary key, or 0 and the scan
// code of an extended key.
uint8_t ReadPcKey(bool& extended) {
  uint8_t key = platform::ReadKeyByte();
  extended = key == 0;
  if (extended) key = platform::ReadKeyByte();
  return key;
}

// No keyboard and no scripted keys left, or the program has been told to
// end: ReadKeyByte then answers Esc at once, so that no wait lasts for ever.
bool NoKeyCanCome() {
  return platform::TerminationSignal() != 0 ||
         (platform::KeyboardDescriptor() < 0 && platform::NextScriptedKeyDue() < 0);
}

// Pre: the paste-start key has just been read. Takes the pasted text up to
// the paste-end key (or until no key can come any more).
std::string ReadPastedText() {
  std::string text;
  for (;;) {
    if (!platform::KeyPressed()) {
      if (NoKeyCanCome()) return text;
      platform::WaitForEvent();
      continue;
    }
    uint8_t byte = platform::ReadKeyByte();
    if (byte == 0) {
      if (platform::ReadKeyByte() == platform::kScanPasteEnd) return text;
      continue;  // no key of its own inside a paste
    }
    if (text.size() < kMaxPaste) text.push_back(static_cast<char>(byte));
  }
}

}  // namespace

void DrawClockLine() {
  SetColors(Kit().BarColors);
  std::string line = " " + Kit().ScreenTitle;
  line = PadRight(line, kTitleWidth) + "Time: " + Time12Str() + " ";
  FastWrite(0, 0, AttrOf(Kit().BarColors), line);
}

void ScreenSaver() {
  if (WindowDepth() >= kWindowStackSize) return;
  uint16_t shape = SaveCursorShape();
  HideCursor();
  SaveWindow(1, 1, platform::kScreenCols, platform::kScreenRows);
  platform::ScreenState& screen = platform::Screen();
  screen.textAttr &= 0x0F;  // black background, the foreground kept
  platform::ClearScreenCells(screen.textAttr);
  platform::MoveCursor(0, 0);
  while (!platform::KeyPressed() && !NoKeyCanCome()) platform::WaitForEvent();
  bool extended = false;
  // The waking key is swallowed; a paste wakes the screen and goes with it.
  if (ReadPcKey(extended) == platform::kScanPasteStart && extended) ReadPastedText();
  RestoreWindow(1, 1, platform::kScreenCols, platform::kScreenRows);
  RestoreCursorShape(shape);
}

void GetKey(uint8_t& key) {
  key = kNoKey;
  Kit().ExtendedKey = false;
  if (platform::ClockMillis() - Kit().KeyReturnedAt > kBusyMs) platform::FlushKeys();
  uint8_t idleSeconds = 0;  // wraps after 255, as the saver's counter always has
  while (key == kNoKey) {
    bool idle = true;
    if (SecondTick()) {
      idle = false;
      ++idleSeconds;
      if (idleSeconds == Kit().SaverDelay) {
        ScreenSaver();
        idleSeconds = 0;
      }
      DrawClockLine();
    }
    if (platform::KeyPressed() || NoKeyCanCome()) {
      idle = false;
      key = ReadPcKey(Kit().ExtendedKey);
      if (Kit().ExtendedKey && key == platform::kScanF1) {
        Kit().ExtendedKey = false;
        key = kNoKey;
        // The help viewer's own menus take no paste, even when a field
        // opened it.
        const bool pasteWanted = Kit().PasteWanted;
        Kit().PasteWanted = false;
        if (CurrentKit().helpKey) CurrentKit().helpKey(Kit().HelpTopic);
        Kit().PasteWanted = pasteWanted;
        Kit().ExtendedKey = false;
        key = kNoKey;
        Kit().AbortFlag = false;
      } else if (Kit().ExtendedKey && key == platform::kScanPasteStart) {
        // A paste is offered to a field that asked for one; anywhere else
        // (a menu, a prompt) it does nothing.
        Kit().PastedText = ReadPastedText();
        if (!Kit().PasteWanted) {
          Kit().ExtendedKey = false;
          key = kNoKey;
        }
      } else if (Kit().ExtendedKey && key == platform::kScanPasteEnd) {
        Kit().ExtendedKey = false;  // the end of a paste whose start was dropped
        key = kNoKey;
      }
    }
    if (idle) platform::WaitForEvent();
  }
  Kit().KeyReturnedAt = platform::ClockMillis();
  SetColors(Kit().NormalColors);
}
