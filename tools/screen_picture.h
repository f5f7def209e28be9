// Pictures of the text screen: the screen model's 80 x 25 cells drawn as a
// PNG in the VGA text font (9 x 16 pixels a cell, 720 x 400 in all, the
// line-drawing characters joined across the ninth column as on the PC), and
// the readers that fill a screen from what the programs show: a capture of
// a terminal with its colours, an ANSI file, or a dump of the cells.
//
// Colours are the attribute bytes as the renderer sends them: the blink bit
// is a bright background, so a picture shows what a caller sees on xterm.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/screen_model.h"

// A dump of the cells: character and attribute of each cell, row by row,
// the layout of the PC's text video memory (4000 bytes).
constexpr size_t kCellDumpBytes = 2 * platform::kScreenCols * platform::kScreenRows;
std::string DumpScreenCells(const platform::ScreenState& screen);
// False (and `error` says why) unless `dump` is exactly kCellDumpBytes long.
bool ReadScreenCells(std::string_view dump, platform::ScreenState& screen, std::string& error);

// The PNG file's bytes for the screen; empty when the drawing library fails
// (`error` then says why).
std::string DrawScreenPng(const platform::ScreenState& screen, std::string& error);

// Reads what `tmux capture-pane -p -e -N` prints for an 80 x 25 pane: UTF-8
// text with SGR colour sequences, a line per row. Characters become their
// CP437 codes (one not in CP437 becomes '?'); colours the renderer's codes
// (30-37 and 90-97, 40-47 and 100-107, bold as the bright foreground, the
// default colours as light grey on black). Rows past the 25th and columns
// past the 80th are dropped; missing ones stay blank. False only for a
// capture that holds no line at all.
bool ReadTerminalCapture(std::string_view capture, platform::ScreenState& screen, std::string& error);

// Shows an ANSI file (CP437 bytes and ANSI.SYS sequences) on a blank screen
// through the door's own ANSI interpreter, as a caller's terminal would
// show it; a file longer than the screen leaves its last 25 lines.
void ShowAnsiFile(std::string_view bytes, platform::ScreenState& screen);
