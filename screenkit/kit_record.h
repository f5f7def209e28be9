// The screen kit's record of settings and key state, and the key values
// it speaks of. One record per program, held in its KitContext.
#pragma once

#include <cstdint>
#include <string>

// Key value that means "no key read yet"; the kit never returns it.
constexpr uint8_t kNoKey = 1;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyShiftTab = 15;  // also Ctrl+O
constexpr uint8_t kKeyEsc = 27;

struct ColorPair {
  uint8_t fore = 7;
  uint8_t back = 0;
};

struct KitStateRec {
  std::string ScreenTitle;   // left part of the clock line
  std::string HelpTopic;     // base name of the "Current Area" help file
  int32_t SaverDelay = 120;  // idle seconds in one GetKey before the saver
  bool ExtendedKey = false;  // the last key was a scan code
  bool AbortFlag = false;    // a file operation failed; cleared after help
  uint8_t LastKey = 0;       // PressEnter leaves 1 (Enter) or 27 (Esc)
  ColorPair NormalColors{7, 0};
  ColorPair AccentColors{2, 0};
  ColorPair BarColors{0, 7};
  ColorPair ScrollBarColors{15, 1};
  ColorPair ErrorColors{15, 4};
  // Key reading beyond the PC's: when GetKey last returned a key (ClockMillis),
  // to tell type-ahead kept from keys typed during a long task; and a paste
  // for a field that asked for one (PasteWanted), its text in PastedText.
  int64_t KeyReturnedAt = 0;
  bool PasteWanted = false;
  std::string PastedText;
};
