#include "screenkit/key_reader.h"

#include <string>

#include "platform/keyboard.h"
#include "platform/screen_model.h"
#include "platform/terminal.h"
#include "platform/wait.h"
#include "screenkit/help_system.h"
#include "screenkit/kit_state.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"
#include "screenkit/time_text.h"

namespace {

constexpr int kTitleWidth = 67;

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

}  // namespace

void DrawClockLine() {
  SetColors(Kit.BarColors);
  std::string line = " " + Kit.ScreenTitle;
  line = PadRight(line, kTitleWidth) + "Time: " + Time12Str() + " ";
  FastWrite(0, 0, AttrOf(Kit.BarColors), line);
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
  ReadPcKey(extended);
  RestoreWindow(1, 1, platform::kScreenCols, platform::kScreenRows);
  RestoreCursorShape(shape);
}

void GetKey(uint8_t& key) {
  key = kNoKey;
  Kit.ExtendedKey = false;
  platform::FlushKeys();
  uint8_t idleSeconds = 0;  // wraps after 255, as the saver's counter always has
  while (key == kNoKey) {
    bool idle = true;
    if (SecondTick()) {
      idle = false;
      ++idleSeconds;
      if (idleSeconds == Kit.SaverDelay) {
        ScreenSaver();
        idleSeconds = 0;
      }
      DrawClockLine();
    }
    if (platform::KeyPressed() || NoKeyCanCome()) {
      idle = false;
      key = ReadPcKey(Kit.ExtendedKey);
      if (Kit.ExtendedKey && key == platform::kScanF1) {
        Kit.ExtendedKey = false;
        key = kNoKey;
        HelpSystem(Kit.HelpTopic);
        Kit.ExtendedKey = false;
        key = kNoKey;
        Kit.AbortFlag = false;
      }
    }
    if (idle) platform::WaitForEvent();
  }
  SetColors(Kit.NormalColors);
}
