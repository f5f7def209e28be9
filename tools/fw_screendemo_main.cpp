// fw_screendemo: a short look at the screen layer on this terminal. Draws a
// colourful screen through the local console's ANSI interpreter, shows it
// with the renderer and waits for a key.
//
//   fw_screendemo          show the demo (needs a terminal)
//   fw_screendemo --dump   print the demo screen's text as UTF-8 and exit
//   fw_screendemo --cursor print where the demo leaves the cursor (0-based
//                          column and row) and exit
#include <cstdio>
#include <cstring>
#include <string>

#include "common/program_info.h"
#include "platform/process/wait.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace {

using platform::LocalConsoleWrite;

// Row comes first and both count from 1, as the cursor position sequence has them; At(1, 1) is the
// top left cell.
std::string At(int row, int col) { return "\033[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

// `count` must not be negative: the cast would turn it into a huge size and the string constructor
// would throw.
std::string Repeat(char ch, int count) { return std::string(static_cast<size_t>(count), ch); }

// PC colour number to the ANSI.SYS sequence that selects it.
std::string Color(int foreground, int background, bool brightBackground = false) {
  // PC colours have blue as bit 0 and red as bit 2, ANSI the reverse, so the table swaps the two.
  // Color(11, 1) takes 11 & 7 = 3 to 6 and 1 to 4 and, with bold for the 8, gives 0;1;36;44.
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The leading 0 clears bold and blink from the colour before, so each sequence stands on its own
  // and calls can come in any order.
  std::string sgr = "\033[0;";
  if (foreground & 8) sgr += "1;";
  if (brightBackground) sgr += "5;";
  sgr += std::to_string(30 + kAnsi[foreground & 7]) + ";" + std::to_string(40 + kAnsi[background & 7]) + "m";
  return sgr;
}

// The box edges are 1-based and belong to the frame itself: columns 9 to 72 leave 72 - 9 - 1 = 62
// cells inside.
constexpr int kBoxLeft = 9;
constexpr int kBoxRight = 72;
constexpr int kBoxTop = 3;
constexpr int kBoxBottom = 17;

// Blanks the inside as well as drawing the border, so it has to run before the functions that
// write into the box.
void DrawFrame() {
  const int inner = kBoxRight - kBoxLeft - 1;
  std::string frame = Color(11, 1);
  frame += At(kBoxTop, kBoxLeft) + "\xC9" + std::string(static_cast<size_t>(inner), '\xCD') + "\xBB";
  for (int row = kBoxTop + 1; row < kBoxBottom; ++row)
    frame += At(row, kBoxLeft) + "\xBA" + Repeat(' ', inner) + "\xBA";
  frame += At(kBoxBottom, kBoxLeft) + "\xC8" + std::string(static_cast<size_t>(inner), '\xCD') + "\xBC";
  LocalConsoleWrite(frame);
}

void DrawColorBars() {
  std::string bars = At(5, kBoxLeft + 3) + Color(15, 1) + "Foreground  ";
  // Two full blocks a colour make 32 cells, from column 24 to 55, which stays inside the right
  // border.
  for (int color = 0; color < 16; ++color) bars += Color(color, color == 0 ? 7 : 1) + "\xDB\xDB";
  bars += At(7, kBoxLeft + 3) + Color(15, 1) + "Background  ";
  for (int color = 0; color < 8; ++color)
    bars += Color(color == 7 ? 0 : 15, color) + " " + std::to_string(color) + " ";
  bars += At(9, kBoxLeft + 3) + Color(15, 1) + "iCE bright  ";
  // The label is the hex digit of the bright background, the colour plus 8: colour 3 is sent as
  // blink with 46 and labelled B.
  for (int color = 0; color < 8; ++color) bars += Color(0, color, true) + " " + "89ABCDEF"[color] + " ";
  LocalConsoleWrite(bars);
}

void DrawCharacters() {
  std::string text = At(11, kBoxLeft + 3) + Color(15, 1) + "Shades      " + Color(14, 1) +
                     "\xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB \xDF\xDF\xDC\xDC\xDD\xDE \xFE";
  text +=
      At(12, kBoxLeft + 3) + Color(15, 1) + "Glyphs      " + Color(10, 1) +
      "\x01 \x02 \x03 \x04 \x05 \x06 \x0E \x0F \x10 \x11 \x12 \x13 \x14 \x15 \x18 \x19 \x1A \x1E \x1F \x7F";
  text += At(13, kBoxLeft + 3) + Color(15, 1) + "Lines       " + Color(13, 1) +
          "\xDA\xC4\xC2\xC4\xBF \xC9\xCD\xCB\xCD\xBB \xD5\xCD\xD1\xCD\xB8 \xD6\xC4\xD2\xC4\xB7 "
          "\xC3\xC4\xC5\xC4\xB4 "
          "\xCC\xCD\xCE\xCD\xB9";
  text +=
      At(14, kBoxLeft + 3) + Color(15, 1) + "Letters     " + Color(7, 1) +
      "\x80\x81\x82\x83\x84\x85 \x8E\x8F\x90\x99\x9A \x9B\x9C\x9D \xE0\xE1\xE3\xE4\xEA \xF1\xF6\xF8\xFB\xFD";
  LocalConsoleWrite(text);
}

void DrawDemo() {
  // Colours are reset before the clear, so the screen is not erased in a colour left from earlier
  // output.
  LocalConsoleWrite("\033[0m\033[2J");
  std::string title =
      " Frothwit "
      "\xB3"
      " screen layer demo";
  // Each CP437 character is one byte, so size() counts cells: a title of 29 is followed by 51
  // blanks to fill the row.
  std::string bar = At(1, 1) + Color(15, 4) + title + Repeat(' ', 80 - static_cast<int>(title.size()));
  LocalConsoleWrite(bar);
  DrawFrame();
  DrawColorBars();
  DrawCharacters();
  LocalConsoleWrite(At(15, kBoxLeft + 3) + Color(7, 1) + "80 x 25 cells, code page 437, ANSI.SYS colours.");
  // The prompt covers columns 29 to 51 and the blank column 52. The backspace that follows puts
  // the cursor back on that blank, which is column 51, row 19 counted from 0.
  LocalConsoleWrite(At(20, 29) + Color(14, 0) + "Press any key to leave." + Color(7, 0) + " ");
  LocalConsoleWrite("\b");
}

int DumpScreen() {
  // Set before drawing, so that stdout carries the text read back from the cells and not the
  // drawing's escape sequences.
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
  DrawDemo();
  std::string text;
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int col = 0; col < platform::kScreenCols; ++col)
      text += platform::Cp437ToUtf8(platform::GetCell(col, row).ch);
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int PrintCursor() {
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
  DrawDemo();
  std::printf("%d %d\n", platform::Screen().cursorCol, platform::Screen().cursorRow);
  return 0;
}

int RunDemo() {
  if (!platform::EnterRawMode()) {
    std::fprintf(stderr, "fw_screendemo: needs a terminal (try --dump)\n");
    return 1;
  }
  platform::InstallTerminationHandlers();
  platform::InitConsole();
  // Raw mode can succeed while stdout is redirected, so the sink is checked separately, once the
  // console is set up. Raw mode is undone before the message, or the shell would get the terminal
  // back in that state.
  if (platform::CurrentConsoleSink() != platform::ConsoleSink::kTerminal) {
    platform::LeaveRawMode();
    std::fprintf(stderr, "fw_screendemo: standard output is no terminal (try --dump)\n");
    return 1;
  }
  DrawDemo();
  // Pushes out what is still buffered before the wait, so the prompt is on screen when the key is
  // expected.
  platform::FlushConsole();
  while (!platform::KeyPressed() && platform::TerminationSignal() == 0) platform::WaitForEvent();
  // The wait also ends on a termination signal, so a key is checked for again rather than read
  // blindly. A first byte of 0 announces a two-byte key, whose second byte is taken too.
  if (platform::KeyPressed() && platform::ReadKeyByte() == 0) platform::ReadKeyByte();
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  return 0;
}

}  // namespace

constexpr const char* kUsage =
    "usage: fw_screendemo [--dump | --cursor]\n"
    "A short look at the screen layer on this terminal (a key ends it); --dump\n"
    "prints the demo screen's text as UTF-8, --cursor where the demo leaves the\n"
    "cursor (0-based column and row).\n"
    "--help and --version show this text and the version.\n";

int main(int argc, char** argv) {
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      std::fputs(kUsage, stdout);
      return 0;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_screendemo").c_str(), stdout);
      return 0;
    case common::GnuOption::kNone:
      break;
  }
  if (argc > 1 && std::strcmp(argv[1], "--dump") == 0) return DumpScreen();
  if (argc > 1 && std::strcmp(argv[1], "--cursor") == 0) return PrintCursor();
  // An unknown argument gives status 2, apart from the 1 that RunDemo returns without a terminal.
  if (argc > 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return RunDemo();
}
