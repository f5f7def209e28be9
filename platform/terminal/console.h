// Output to the screen model at the cursor, and the local console of the
// door with MS-DOS ANSI.SYS semantics, plus where that console goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/screen_model.h"

namespace platform {

// The runtime's console output: writes at the cursor in the model's current
// attribute (textAttr), with CR, LF, BS, BEL and TAB as on DOS, immediate
// wrap at column 80 and a scroll at the bottom. No escape interpretation.
void TtyWrite(std::string_view bytes);

// The ANSI.SYS interpreter: bytes in, model changed. Keeps parser state
// across calls so a sequence may be split between writes.
void AnsiWrite(std::string_view bytes);
void ResetAnsiParser();

// Where the local console goes.
enum class ConsoleSink {
  kTerminal,  // rendered on the local terminal (standard output is one)
  kStream,    // the plain byte stream, to a redirected standard output
  kNowhere,   // standard output is the caller's line: the model only
};

// Chooses the sink from standard output (terminal or file/pipe) unless one
// is forced; kNowhere must be forced. Registers FlushConsole to run before
// every wait for input, makes the next terminal frame a full repaint, and
// has ShutdownConsole run at exit when the program did not call it.
// Until InitConsole or SetConsoleSink the sink is kNowhere.
void InitConsole();
// Forces a sink (kept by later InitConsole calls). A standard output that
// fails for good (closed, hung up) switches the sink to kNowhere by itself.
void SetConsoleSink(ConsoleSink sink);
ConsoleSink CurrentConsoleSink();

// The door's standard output: into the model through the ANSI interpreter,
// and in stream mode the same bytes to standard output. Output is batched:
// it reaches the terminal or the stream at most every 30 ms of the clock
// while writes go on (and when 4 KiB of stream output are waiting), and
// always at FlushConsole.
void LocalConsoleWrite(std::string_view bytes);

// Show the model now (terminal sink: one write of the changed cells, none
// for an unchanged screen), or write out the waiting stream bytes.
void FlushConsole();
// Repaint the whole terminal on the next flush (after a shell, say).
void RequestRepaint();
// Flushes, then gives the terminal back in its own state: colours reset,
// cursor shown, on a fresh line below the screen's text. Stream output
// gets no escape sequence.
void ShutdownConsole();

// The renderer's core, pure: the bytes that turn a terminal showing `prev`
// into one showing `next` (only changed cells; the cursor and its
// visibility last). `full` clears the terminal and repaints every cell.
// The terminal's cursor is taken to stand at prev's cursor. `terminalAttr`,
// when given, holds the colours the terminal is set to (as an attribute
// byte, -1 for unknown) and receives the colours it is left in, so that
// consecutive frames need not repeat them.
std::string RenderScreenDiff(const ScreenState& prev, const ScreenState& next, bool full,
                             int* terminalAttr = nullptr);
// The same appended to `out` (the console keeps one string for its frames).
void AppendScreenDiff(std::string& out, const ScreenState& prev, const ScreenState& next, bool full,
                      int* terminalAttr = nullptr);

// CP437 to UTF-8 for one character (the glyph, also for 01h-1Fh and 7Fh).
const char* Cp437ToUtf8(unsigned char ch);

// One UTF-8 character at the start of `bytes`: kComplete sets the code
// point and the length; kIncomplete when the bytes end inside it; kInvalid
// for a byte that cannot start one (a stray continuation byte, an overlong
// form, a surrogate).
enum class Utf8Scan { kComplete, kIncomplete, kInvalid };
Utf8Scan ScanUtf8(std::string_view bytes, uint32_t& codePoint, size_t& length);

// The CP437 character 80h-FFh with that code point, or -1 when code page
// 437 has none there (the glyphs of 01h-1Fh and 7Fh are not looked at:
// those bytes are controls on a line).
int Cp437FromCodePoint(uint32_t codePoint);

}  // namespace platform
