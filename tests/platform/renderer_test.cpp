// The terminal renderer: model change in, exact terminal bytes out; and a
// small terminal emulator that replays the bytes to check that what the
// terminal ends up showing is the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/console.h"

namespace platform {
namespace {

// Checks RenderScreenDiff from two sides. The table tests compare its output byte for byte for
// small changes to a blank screen, which fixes how colours, moves and gaps are encoded. The replay
// tests feed the output to Emulator, which keeps its own cells, colours and cursor, and
// ExpectTerminalShows then compares these with the model. Between frames the caller carries two
// things forward: the screen last shown and the attribute the terminal was left with. The last
// tests check the CP437 to UTF-8 table that both sides use.
ScreenState Blank() { return ScreenState{}; }

// One change applied to a blank screen. The attribute before and after is what the terminal has in
// force, with -1 for unknown colours, which forces a full colour setting before the first glyph.
struct DiffCase {
  const char* name;
  void (*change)(ScreenState&);
  int terminalAttrBefore;
  std::string expected;
  int terminalAttrAfter;
};

TEST(RenderScreenDiffTest, ChangesGiveTheirBytes) {
  const std::vector<DiffCase> cases = {
      {"unchanged screen", [](ScreenState&) {}, 0x07, "", 0x07},
      {"unchanged screen, colours unknown", [](ScreenState&) {}, -1, "", -1},
      {"one cell at home, colours unknown", [](ScreenState& s) { s.cells[0][0].ch = 'A'; }, -1,
       "\033[0;37;40mA\r", 0x07},
      {"one cell, colours known", [](ScreenState& s) { s.cells[0][0].ch = 'A'; }, 0x07, "A\r", 0x07},
      {"cell elsewhere, both colours change",
       [](ScreenState& s) {
         // Cells are indexed row first from zero, the escape counts from one: [4][9] becomes 5;10.
         // In 0x1E the low digit 14 gives foreground 93 and the high digit 1 gives background 44.
         s.cells[4][9] = {'B', 0x1E};
       },
       0x07, "\033[5;10H\033[93;44mB\033[H", 0x1E},
      {"foreground only",
       [](ScreenState& s) {
         s.cells[0][0] = {'r', 0x04};
       },
       0x07, "\033[31mr\r", 0x04},
      {"background only",
       [](ScreenState& s) {
         s.cells[0][0] = {'r', 0x47};
       },
       0x07, "\033[41mr\r", 0x47},
      {"blink bit is a bright background",
       [](ScreenState& s) {
         s.cells[0][0] = {'b', 0xF0};
       },
       0x07, "\033[30;107mb\r", 0xF0},
      {"CP437 goes out as UTF-8",
       [](ScreenState& s) {
         s.cells[0][0].ch = 0xC9;
         s.cells[0][1].ch = 0x01;
       },
       0x07, "\u2554\u263A\r", 0x07},
      {"short gap in the same colours is rewritten",
       [](ScreenState& s) {
         // Writing the one blank between takes a single byte, less than any cursor move.
         s.cells[0][0].ch = 'A';
         s.cells[0][2].ch = 'C';
       },
       0x07, "A C\r", 0x07},
      {"longer gap is skipped",
       [](ScreenState& s) {
         // After the A the cursor is in column 1, so column 10 is 9 to the right.
         s.cells[0][0].ch = 'A';
         s.cells[0][10].ch = 'K';
       },
       0x07, "A\033[9CK\r", 0x07},
      {"gap in other colours is skipped",
       [](ScreenState& s) {
         s.cells[0][0].ch = 'A';
         // Both attributes have foreground 7, so only the background is switched, to 44 and back
         // to 40.
         s.cells[0][1].attr = 0x17;
         s.cells[0][1].ch = 'x';
         s.cells[0][2].ch = 'C';
       },
       0x07, "A\033[44mx\033[40mC\r", 0x07},
      {"after the last column the position is unknown",
       [](ScreenState& s) {
         // A glyph in column 79 leaves the terminal waiting to wrap, so the next move must name
         // its row instead of counting on where the cursor is.
         s.cells[0][79].ch = 'E';
         s.cells[1][0].ch = 'F';
       },
       0x07, "\033[79CE\033[2HF\033[H", 0x07},
      {"cursor move only",
       [](ScreenState& s) {
         s.cursorCol = 5;
         s.cursorRow = 3;
       },
       0x07, "\033[4;6H", 0x07},
      {"cursor back along the line",
       [](ScreenState& s) {
         // The M leaves the cursor in column 41, and column 38 is 3 back.
         s.cells[2][40].ch = 'M';
         s.cursorCol = 38;
         s.cursorRow = 2;
       },
       0x07, "\033[3;41HM\033[3D", 0x07},
      {"hidden cursor", [](ScreenState& s) { s.shapeFirst = 0x20; }, 0x07, "\033[?25l", 0x07},
      {"shape change that stays visible",
       [](ScreenState& s) {
         // Only hiding or showing the cursor has an escape here; other shape changes must send
         // nothing.
         s.shapeFirst = 0;
         s.shapeLast = 13;
       },
       0x07, "", 0x07},
      {"colours for output only are not shown", [](ScreenState& s) { s.textAttr = 0x4F; }, 0x07, "", 0x07},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenState prev = Blank();
    ScreenState next = Blank();
    c.change(next);
    // The attribute goes in and comes out through the pointer, so a wrong final value would spoil
    // the colours of the next frame.
    int attr = c.terminalAttrBefore;
    EXPECT_EQ(RenderScreenDiff(prev, next, false, &attr), c.expected);
    EXPECT_EQ(attr, c.terminalAttrAfter);
  }
}

TEST(RenderScreenDiffTest, CursorComesBackIntoView) {
  ScreenState prev = Blank();
  prev.shapeFirst = 0x20;
  ScreenState next = Blank();
  EXPECT_EQ(RenderScreenDiff(prev, next, false), "\033[?25h");
}

TEST(RenderScreenDiffTest, ForegroundCodesFollowAnsiOrder) {
  // Attributes have blue in bit 0 and red in bit 2, ANSI the other way round: colour 1 is 34 and
  // colour 4 is 31. Colours 8 to 15 repeat the order from 90.
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int color = 0; color < 16; ++color) {
    ScreenState next = Blank();
    next.cells[0][0] = {'x', static_cast<uint8_t>(color)};
    // With no attribute passed the colours count as unknown, hence the leading 0 in the sequence.
    EXPECT_EQ(RenderScreenDiff(Blank(), next, false),
              "\033[0;" + std::to_string(expected[color]) + ";40mx\r");
  }
}

TEST(RenderScreenDiffTest, FullRepaintClearsAndDrawsEveryCell) {
  ScreenState screen = Blank();
  // Both screens are equal, so every byte here comes from the full repaint flag.
  std::string out = RenderScreenDiff(screen, screen, true);
  // rfind from position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(out.rfind("\033[0m\033[2J\033[H\033[0;37;40m", 0), 0u);
  EXPECT_NE(out.find("\033[25H"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 9), "\033[H\033[?25h");
  // 2000 blanks, one colour setting, a move per line.
  EXPECT_LT(out.size(), 2200u);
}

// --- A terminal emulator for the subset the renderer sends ---------------

struct EmuCell {
  // The colours of -1 equal no expected colour, so a cell that was never drawn fails the
  // comparison.
  std::string glyph = "?";
  int fg = -1;
  int bg = -1;
};

// Strict on purpose of the comparison: input outside the small subset it knows is recorded in
// faults instead of being ignored as a real terminal might do.
struct Emulator {
  EmuCell cells[kScreenRows][kScreenCols];
  int col = 0;
  int row = 0;
  bool pendingWrap = false;
  // 39 and 49 are the terminal's default colours. No attribute maps to them, so a glyph drawn
  // before its colours are set shows up as a mismatch.
  int fg = 39;
  int bg = 49;
  bool cursorVisible = true;
  int bells = 0;
  std::vector<std::string> faults;

  void Csi(const std::string& params, char final) {
    std::vector<int> p;
    int value = -1;
    bool priv = !params.empty() && params[0] == '?';
    // The loop runs one step past the end to store the last number. "5;10" gives 5 and 10, and an
    // empty string gives a single -1.
    for (size_t i = priv ? 1 : 0; i <= params.size(); ++i) {
      if (i == params.size() || params[i] == ';') {
        p.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (params[i] - '0');
      }
    }
    // A missing or zero parameter takes the default, so "\033[H" goes to the top left and "\033[C"
    // moves by one.
    auto arg = [&p](size_t i, int def) { return i < p.size() && p[i] > 0 ? p[i] : def; };
    pendingWrap = false;
    if (priv) {
      if (arg(0, 0) == 25 && (final == 'h' || final == 'l'))
        cursorVisible = final == 'h';
      else
        faults.push_back("private " + params + final);
      return;
    }
    switch (final) {
      case 'H':
        row = arg(0, 1) - 1;
        col = arg(1, 1) - 1;
        break;
      case 'C':
        col = std::min(col + arg(0, 1), kScreenCols - 1);
        break;
      case 'D':
        col = std::max(col - arg(0, 1), 0);
        break;
      case 'J':
        if (arg(0, 0) != 2) faults.push_back("J " + params);
        // Erased cells take the colours in force. After a reset these are the defaults, which
        // match no attribute, so a full repaint has to draw the blanks too.
        for (auto& line : cells)
          for (auto& cell : line) cell = EmuCell{" ", fg, bg};
        break;
      case 'm':
        for (int v : p) {
          if (v <= 0) {
            fg = 39;
            bg = 49;
          } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
            fg = v;
          else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107))
            bg = v;
          else
            faults.push_back("SGR " + std::to_string(v));
        }
        break;
      default:
        faults.push_back(std::string("final ") + final);
    }
  }

  void Print(const std::string& glyph) {
    // Terminals differ in how they wrap after the last column, so the renderer must send a move
    // before it prints again.
    if (pendingWrap) faults.push_back("relies on the pending wrap");
    if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) {
      faults.push_back("print off the screen");
      return;
    }
    cells[row][col] = EmuCell{glyph, fg, bg};
    // The cursor stays on column 79 after a glyph there; only the flag tells this from a cursor
    // moved to that column.
    if (col == kScreenCols - 1)
      pendingWrap = true;
    else
      ++col;
  }

  void Feed(const std::string& bytes) {
    // Nothing is kept from one call to the next, so each call must hold whole sequences and whole
    // characters.
    for (size_t i = 0; i < bytes.size();) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          faults.push_back("lone ESC");
          return;
        }
        size_t j = i + 2;
        while (j < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';' || bytes[j] == '?'))
          ++j;
        if (j >= bytes.size()) {
          faults.push_back("cut sequence");
          return;
        }
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (c == '\r') {
        col = 0;
        pendingWrap = false;
        ++i;
      } else if (c == '\a') {
        ++bells;
        ++i;
      } else if (c < 0x20 || c == 0x7F) {
        faults.push_back("control byte " + std::to_string(c));
        ++i;
      } else {
        // The lead byte gives the length: 0xE2, which starts the box-drawing glyphs, means three
        // bytes. Continuation bytes are not checked here.
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        Print(bytes.substr(i, len));
        i += len;
      }
    }
  }
};

int ExpectedFg(uint8_t attr) {
  // For 0x1E the low three bits are 6, which maps to 3, and bit 3 selects the bright range: 90 + 3
  // = 93.
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ((attr & 0x08) ? 90 : 30) + ansi[attr & 7];
}

int ExpectedBg(uint8_t attr) {
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ((attr & 0x80) ? 100 : 40) + ansi[(attr >> 4) & 7];
}

void ExpectTerminalShows(const Emulator& emu, const ScreenState& model, int step) {
  // The message is built only when the check fails, so front() is not called on an empty list. A
  // failed ASSERT leaves this helper, not the test that called it.
  ASSERT_TRUE(emu.faults.empty()) << "step " << step << ": " << emu.faults.front();
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col) {
      const ScreenCell& want = model.cells[row][col];
      const EmuCell& got = emu.cells[row][col];
      ASSERT_EQ(got.glyph, Cp437ToUtf8(want.ch)) << "step " << step << " at " << col << "," << row;
      ASSERT_EQ(got.fg, ExpectedFg(want.attr)) << "step " << step << " at " << col << "," << row;
      ASSERT_EQ(got.bg, ExpectedBg(want.attr)) << "step " << step << " at " << col << "," << row;
    }
  ASSERT_EQ(emu.col, model.cursorCol) << "step " << step;
  ASSERT_EQ(emu.row, model.cursorRow) << "step " << step;
  ASSERT_EQ(emu.cursorVisible, (model.shapeFirst & kCursorHiddenFlag) == 0) << "step " << step;
}

TEST(RenderScreenDiffTest, ReplayedFramesShowTheModel) {
  // A fixed seed gives the same frames on every run, so a reported step can be reproduced.
  uint32_t seed = 7;
  auto rnd = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped before the
    // remainder is taken.
    return (seed >> 8) % n;
  };
  Emulator emu;
  ScreenState shown = Blank();
  ScreenState model = Blank();
  int terminalAttr = -1;
  // The emulator starts with undrawn cells, so the first frame must be a full repaint before
  // differences make sense.
  emu.Feed(RenderScreenDiff(shown, model, true, &terminalAttr));
  ExpectTerminalShows(emu, model, 0);
  for (int step = 1; step <= 300; ++step) {
    // About one frame in four is heavy, with up to 399 runs; the others have 0 to 5, and with 0
    // only the cursor can change.
    int changes = static_cast<int>(rnd(4) == 0 ? rnd(400) : rnd(6));
    for (int i = 0; i < changes; ++i) {
      // Runs along a line, in a few colours, as real screens change.
      int row = static_cast<int>(rnd(kScreenRows));
      int col = static_cast<int>(rnd(kScreenCols));
      uint8_t attr = static_cast<uint8_t>(rnd(3) == 0 ? rnd(256) : 0x07);
      // Counting down to 0 inclusive gives 1 to 12 cells, cut off at the right edge.
      for (int len = static_cast<int>(rnd(12)); len >= 0 && col < kScreenCols; --len, ++col)
        model.cells[row][col] = {static_cast<uint8_t>(rnd(256)), attr};
    }
    model.cursorCol = static_cast<int>(rnd(kScreenCols));
    model.cursorRow = static_cast<int>(rnd(kScreenRows));
    if (rnd(10) == 0) model.shapeFirst ^= kCursorHiddenFlag;
    emu.Feed(RenderScreenDiff(shown, model, false, &terminalAttr));
    // The next difference must start from what the terminal now shows; a stale copy would compare
    // against the wrong frame.
    shown = model;
    ExpectTerminalShows(emu, model, step);
  }
  // The random cells include character 7, which must go out as its glyph and not ring the bell.
  EXPECT_EQ(emu.bells, 0);
}

TEST(RenderScreenDiffTest, FullRepaintFixesAGarbledTerminal) {
  Emulator emu;
  emu.Feed("\033[44;93mgarbage\033[12;40Hmore");
  ScreenState model = Blank();
  model.cells[3][3] = {0xDB, 0x4E};
  model.cursorCol = 10;
  // The blank previous screen is untrue here, as the terminal holds garbage; a full repaint must
  // not depend on it.
  emu.Feed(RenderScreenDiff(Blank(), model, true));
  ExpectTerminalShows(emu, model, 0);
}

// --- The CP437 table ------------------------------------------------------

TEST(Cp437Test, SpotChecks) {
  const struct {
    unsigned char ch;
    const char* utf8;
  } cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x02, "\u263B"}, {0x03, "\u2665"}, {0x07, "\u2022"},
      {0x08, "\u25D8"}, {0x0A, "\u25D9"}, {0x0D, "\u266A"}, {0x10, "\u25BA"}, {0x11, "\u25C4"},
      {0x16, "\u25AC"}, {0x1B, "\u2190"}, {0x1C, "\u221F"}, {0x1F, "\u25BC"}, {' ', " "},
      {'A', "A"},       {'~', "~"},       {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"},
      {0x9F, "\u0192"}, {0xA9, "\u2310"}, {0xB0, "\u2591"}, {0xB1, "\u2592"}, {0xB2, "\u2593"},
      {0xB3, "\u2502"}, {0xB5, "\u2561"}, {0xB6, "\u2562"}, {0xB7, "\u2556"}, {0xB8, "\u2555"},
      {0xBA, "\u2551"}, {0xBB, "\u2557"}, {0xBC, "\u255D"}, {0xBD, "\u255C"}, {0xBE, "\u255B"},
      {0xBF, "\u2510"}, {0xC0, "\u2514"}, {0xC4, "\u2500"}, {0xC5, "\u253C"}, {0xC6, "\u255E"},
      {0xC7, "\u255F"}, {0xC8, "\u255A"}, {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xCE, "\u256C"},
      {0xCF, "\u2567"}, {0xD0, "\u2568"}, {0xD1, "\u2564"}, {0xD2, "\u2565"}, {0xD3, "\u2559"},
      {0xD4, "\u2558"}, {0xD5, "\u2552"}, {0xD6, "\u2553"}, {0xD7, "\u256B"}, {0xD8, "\u256A"},
      {0xD9, "\u2518"}, {0xDA, "\u250C"}, {0xDB, "\u2588"}, {0xDC, "\u2584"}, {0xDD, "\u258C"},
      {0xDE, "\u2590"}, {0xDF, "\u2580"}, {0xE0, "\u03B1"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"},
      {0xEE, "\u03B5"}, {0xF0, "\u2261"}, {0xF9, "\u2219"}, {0xFA, "\u00B7"}, {0xFC, "\u207F"},
      {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_STREQ(Cp437ToUtf8(c.ch), c.utf8) << "character " << int(c.ch);
}

TEST(Cp437Test, EveryEntryIsOnePrintableGlyph) {
  std::vector<std::string> seen;
  for (int ch = 0; ch < 256; ++ch) {
    std::string glyph = Cp437ToUtf8(static_cast<unsigned char>(ch));
    ASSERT_FALSE(glyph.empty()) << ch;
    ASSERT_LE(glyph.size(), 3u) << ch;
    for (unsigned char byte : glyph) ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "control in entry " << ch;
    unsigned char lead = static_cast<unsigned char>(glyph[0]);
    size_t len = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    ASSERT_EQ(glyph.size(), len) << "bad UTF-8 in entry " << ch;
    // Character 0 shares the blank with the space at 0x20 and is left out. 0xFF is a no-break
    // space, a different glyph.
    if (ch != 0x00) {
      for (const std::string& other : seen) ASSERT_NE(glyph, other) << "entry " << ch << " repeats a glyph";
      seen.push_back(glyph);
    }
  }
}

}  // namespace
}  // namespace platform
