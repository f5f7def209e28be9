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
  // Not PC keys: a terminal's bracketed paste, as 0 + code around the pasted
  // text (the text's own NUL bytes are dropped, so a 0 is always a key).
  kScanPasteStart = 200,
  kScanPasteEnd = 201,
};

// The terminal the keys come from: standard input when it is a terminal,
// unless set here; -1 for none (when standard input is the caller's line).
// A descriptor that reaches end of input or fails is dropped (KeyboardLost).
void SetKeyboardDescriptor(int fd);
int KeyboardDescriptor();  // -1 when there is none or it was lost
bool KeyboardLost();

// True when a byte of the PC key stream is waiting (reads the terminal
// without blocking, and takes scripted keys that are due). When a lone ESC
// or an unfinished sequence has come in, it waits up to kEscapeDelayMs for
// the rest before deciding.
bool KeyPressed();

// The next byte of the PC key stream; waits (in the wait primitive, never
// spinning) when none is there. Returns 0 then the scan code for extended
// keys, as two calls. When no key can come any more (no keyboard and no
// scripted keys) or a termination signal has arrived, returns 27 (Esc)
// instead of waiting for ever.
uint8_t ReadKeyByte();

// Drop everything waiting (type-ahead): the keyboard buffer and what the
// terminal has sent. Scripted keys not yet taken into the buffer stay.
void FlushKeys();

// The Insert toggle of the shift flags, flipped by each Insert key as it
// enters the keyboard buffer (terminal and scripted keys alike).
bool InsertActive();
void SetInsertActive(bool on);

// Keys typed on a console elsewhere (a sysop watching from another
// terminal), in PC form and whole keys only: they join the keyboard buffer
// as if typed here. What does not fit in the buffer is dropped; false then.
bool AddRemoteKeys(std::string_view pcBytes);

// Scripted keys for tests, in PC form ("\0H" is Up). Keys pushed with
// PushKeys are due at once, timed keys when the clock reaches the given
// ClockMillis() value; due keys enter the keyboard buffer when KeyPressed,
// ReadKeyByte or a wait next looks, so a reader that flushes type-ahead
// first (FlushKeys) still gets them.
void PushKeys(std::string_view pcBytes);
void PushKeysAt(int64_t clockMillis, std::string_view pcBytes);
void ClearScriptedKeys();
// ClockMillis() at which the next scripted key falls due, or -1.
int64_t NextScriptedKeyDue();

// Terminal bytes into PC key bytes (the table-driven decoder). `bytes`
// holds raw terminal input; complete keys are removed from its front and
// appended to `pcOut` in PC form. Whatever may still be the start of a
// longer key (ESC, ESC [, a sequence cut short, an unfinished UTF-8
// character) is left in `bytes` unless `escapeTimedOut`: then a lone ESC is
// the Esc key, ESC [ and ESC O are ALT+[ and ALT+O, an unfinished escape
// sequence is dropped and an unfinished UTF-8 character passes as CP437
// bytes, so nothing is left behind. CR is Enter at once: nothing that may
// follow it changes its meaning.
void DecodeTerminalInput(std::string& bytes, bool escapeTimedOut, std::string& pcOut);

// What the decoder keeps between reads.
// Bracketed paste (ESC [ 200 ~ text ESC [ 201 ~) spans reads: `inside` tells
// whether the decoder is in one. Inside, bytes are text, not keys: printable
// characters and controls pass as they are (CR, LF, TAB; ESC and NUL are
// dropped), UTF-8 becomes CP437 as for typed keys, and the markers come out
// as 0 + kScanPasteStart / kScanPasteEnd. `discard` drops the rest of the
// paste in progress, its end marker included (type-ahead flushed in the
// middle of a paste).
// `afterEnter`: the last byte taken was a CR, given as Enter at once; an LF
// or NUL that comes next is the rest of that line end (CR LF from pasted or
// piped text, CR NUL from a telnet-minded terminal) and is dropped.
struct DecoderState {
  bool inside = false;
  bool discard = false;
  bool afterEnter = false;
};
void DecodeTerminalInput(std::string& bytes, bool escapeTimedOut, std::string& pcOut, DecoderState& state);

// Milliseconds after which an ESC with nothing behind it is the Esc key.
constexpr int kEscapeDelayMs = 20;

}  // namespace platform
