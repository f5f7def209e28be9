#include "door/display_file.h"

#include <cstdint>

#include "common/sysop_log.h"
#include "door/caller_charset.h"
#include "door/caller_output.h"
#include "door/door_console.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "door/status_bar.h"
#include "platform/files/dos_files.h"
#include "platform/terminal/keyboard.h"

namespace {

constexpr uint8_t kFirstCode = 225;
constexpr uint8_t kPageBreak = 251;
constexpr int kPageBreakCount = 200;
constexpr char kPagePrompt[] = ") to stop, any other key to continue: ";
constexpr int kPagePromptLength = 46;  // "Press (S" and the rest
constexpr std::string_view kClearScreen = "\033[2J";

bool Ansi() { return DoorSession().Graphics == 1; }

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A display file written in UTF-8: every byte from 80h belongs to a
// well-formed character, and there is at least one. Such a file has none of
// the kit's codes (the bytes 225-255 are UTF-8's own there); a UTF-8 caller
// gets it as it is, a CP437 caller and the local screen in code page 437.
bool IsUtf8File(const std::string& name) {
  platform::TextReader file;
  std::string refusal;
  if (platform::TextOpenShown(file, name, platform::LineEnds::kCrOrLf, refusal) != 0) return false;
  bool multiByte = false, other = false;
  std::string line;
  while (!other && !platform::TextEof(file)) {
    if (platform::TextReadLine(file, line, platform::LineLimit::kUtf8Characters) != 0) break;
    Utf8Text kind = CheckUtf8Text(line);
    multiByte = multiByte || kind == Utf8Text::kUtf8;
    other = kind == Utf8Text::kOther;
  }
  platform::TextClose(file);
  return multiByte && !other;
}

// A line of a UTF-8 display file: the door writes it in code page 437 and
// hands the caller's line the original.
void SendUtf8Line(std::string_view line, bool first) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (first && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    line.remove_prefix(kByteOrderMark.size());
  SetCallerTextOriginal(line);
  DoorWrite(Utf8ToCp437(line));
  SetCallerTextOriginal("");
}

// Opens a file to show: a regular file only. Anything else at its name (a
// device, a FIFO, a directory) is logged and left unopened, so that a
// bulletin path naming /dev/zero or /dev/tty costs the caller nothing but
// the file.
bool OpenShown(platform::TextReader& file, const std::string& name) {
  std::string refusal;
  if (platform::TextOpenShown(file, name, platform::LineEnds::kCrOrLf, refusal) == 0) return true;
  if (!refusal.empty())
    common::LogSysopF("%s is %s, not a file to show: not shown", name.c_str(), refusal.c_str());
  return false;
}

bool FileOpens(const std::string& name) {
  platform::TextReader probe;
  if (!OpenShown(probe, name)) return false;
  platform::TextClose(probe);
  return true;
}

// A key from either side stops a pausable display; it is consumed. Local
// keys go through the watch step, so sysop keys act as well.
bool KeyHit() {
  if (platform::KeyPressed()) {
    uint8_t key = 1;
    DoorReadKey(key);
    return true;
  }
  if (!DoorSession().LocalMode && CarrierDetected()) {
    uint8_t key = 0;
    FossilReadAnyKey(key);
    return key > 1;
  }
  return false;
}

// What one of the kit's codes (225-255) of a display file sends: its ANSI
// sequence, nothing in plain mode or for a code without one. A page break
// (251) makes the line the last of its page.
std::string_view DisplayCodeText(uint8_t byte, int& lines) {
  if (byte == kPageBreak) {
    lines = kPageBreakCount;
    return {};
  }
  if (!Ansi()) return {};
  if (byte <= 240) return DoorSession().AnsiFore[byte - 225];
  if (byte <= 248) return DoorSession().AnsiBack[byte - 241];
  switch (byte) {
    case 249:
      return "\033[0m";
    case 250:
      return "\033[5m";
    case 252:
      return "\033[1m";
    case 253:
      return "\033[K";
    case 254:
      return kClearScreen;
    default:
      return {};
  }
}

// One line of a display file and its line end, written as one piece of
// text: its characters, the codes' sequences in their places. A clear
// screen ends a piece, so that the status bar is back before the rest.
// `piece` is the caller's scratch text, kept from line to line.
void SendDisplayLine(std::string_view line, int& lines, std::string& piece) {
  piece.clear();
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(line[i]);
    if (byte < kFirstCode) continue;
    piece.append(line.substr(start, i - start));
    std::string_view code = DisplayCodeText(byte, lines);
    piece.append(code);
    start = i + 1;
    if (code == kClearScreen) {
      DoorWrite(piece);
      piece.clear();
    }
  }
  piece.append(line.substr(start));
  piece.append("\n\r");
  DoorWrite(piece);
}

// The stop-or-continue prompt; true when the caller stops.
bool PagePromptStops() {
  std::string date;
  GetClockTexts(DoorSession().ClockLast, date);
  DrawStatusBar(DoorSession().StatusBarType);
  if (Ansi()) DoorWrite("\033[0m\033[0;37m");
  DoorWrite("Press (");
  if (Ansi()) DoorWrite("\033[0;34m\033[1m");
  DoorWrite("S");
  if (Ansi()) DoorWrite("\033[0m\033[0;37m");
  DoorWrite(kPagePrompt);
  uint8_t key = 0;
  for (;;) {
    key = 0;
    if (!DoorSession().LocalMode && CarrierDetected()) FossilReadAnyKey(key);
    if (key <= 1) DoorReadKey(key);
    if (DoorSession().TimeLeft < 1) key = 'S';
    if (key > 1 || DoorSession().EndRequest) break;
    DoorIdle();
  }
  if (key == 'S' || key == 's') {
    DoorWriteLn("");
    return true;
  }
  DoorWrite(Repeat("\b \b", kPagePromptLength));
  return false;
}

}  // namespace

void DoorShowFile(const std::string& name, bool pausable) {
  if (Ansi()) DoorWrite("\033[0;34m\033[1m");
  platform::TextReader file;
  if (!OpenShown(file, name)) {
    DoorWriteLn("Error reading file!");
    DoorPressAnyKey();
    return;
  }
  bool utf8 = IsUtf8File(name);
  platform::LineLimit limit = utf8 ? platform::LineLimit::kUtf8Characters : platform::LineLimit::kBytes;
  int lines = 0;
  std::string line, piece;
  bool first = true;
  while (!platform::TextEof(file)) {
    if (pausable && KeyHit()) break;
    ++lines;
    if (platform::TextReadLine(file, DoorSession().LineBuffer, limit) != 0) break;
    line.assign(DoorSession().LineBuffer);  // the scratch line is not kept across kit calls
    if (utf8) {
      SendUtf8Line(line, first);
      DoorWrite("\n\r");
    } else {
      SendDisplayLine(line, lines, piece);
    }
    first = false;
    if (lines + 1 >= DoorSession().PageLength) {
      if (pausable) {
        if (PagePromptStops()) break;
      } else {
        DoorPressAnyKey();
      }
      if (Ansi()) {
        DoorWrite("\033[2J");
        DoorWrite("\033[0;34m\033[1m");
      }
      lines = 0;
    }
  }
  platform::TextClose(file);
}

bool DoorShowScreen(const std::string& base) {
  if (Ansi()) {
    DoorWrite("\033[0m");
    if (FileOpens(base + ".ANS")) {
      DoorShowFile(base + ".ANS", true);
      return true;
    }
  }
  if (FileOpens(base + ".ASC")) {
    DoorShowFile(base + ".ASC", true);
    return true;
  }
  return false;
}

void DoorSetMakerBanner(std::vector<std::string> ansiLines, std::vector<std::string> plainLines) {
  CurrentDoor().bannerAnsi = std::move(ansiLines);
  CurrentDoor().bannerPlain = std::move(plainLines);
}

void DoorMakerBanner() {
  if (Ansi()) {
    DoorWrite("\033[0m\033[40m\033[2J");
    for (const std::string& line : CurrentDoor().bannerAnsi) DoorWriteLn(line);
  } else {
    DoorWriteLn("");
    DoorWriteLn("");
    for (const std::string& line : CurrentDoor().bannerPlain) DoorCenterLn(line);
  }
}
