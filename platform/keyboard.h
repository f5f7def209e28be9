// The local keyboard, delivered as the PC BIOS gives keys: an ordinary key
// as its character code, any other key as 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Scan codes of the extended keys the programs use.
enum ScanCode : uint8_t {
  kScanShiftTab = 15,
  kScanAltT = 20,
  kScanAltD = 32,
  kScanAltS = 31,
  kScanAltL = 38,
  kScanAltC = 46,
  kScanAltB = 48,
  kScanF1 = 59,
  kScanF10 = 68,
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanAltF1 = 104,
};

// True when a byte of the PC key stream is waiting (reads the terminal
// without blocking, and takes scripted keys that are due).
bool KeyPressed();

// The next byte of the PC key stream; waits (in the wait primitive, never
// spinning) when none is there. Returns 0 then the scan code for extended
// keys, as two calls.
uint8_t ReadKeyByte();

// Drop everything waiting (type-ahead).
void FlushKeys();

// The Insert toggle of the shift flags, flipped by each Insert key.
bool InsertActive();
void SetInsertActive(bool on);

// Scripted keys for tests, in PC form ("\0H" is Up). Immediate keys are
// waiting at once; timed keys become waiting when the clock reaches the
// given ClockMillis() value.
void PushKeys(std::string_view pcBytes);
void PushKeysAt(int64_t clockMillis, std::string_view pcBytes);
void ClearScriptedKeys();
// ClockMillis() at which the next scripted key falls due, or -1.
int64_t NextScriptedKeyDue();

// Terminal bytes into PC key bytes (the table-driven decoder). `bytes`
// holds raw terminal input; complete keys are removed from its front and
// appended to `pcOut` in PC form. A lone ESC or a partial sequence is left
// in `bytes` unless `escapeTimedOut`, when a lone ESC is the Esc key and a
// partial sequence is dropped as unknown.
void DecodeTerminalInput(std::string& bytes, bool escapeTimedOut, std::string& pcOut);

// Milliseconds after which an ESC with nothing behind it is the Esc key.
constexpr int kEscapeDelayMs = 20;

}  // namespace platform
