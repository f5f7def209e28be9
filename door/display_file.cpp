#include "door/display_file.h"

#include <cstdint>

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

bool Ansi() { return DoorSession().Graphics == 1; }

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

bool FileOpens(const std::string& name) {
  platform::TextReader probe;
  if (platform::TextOpenRead(probe, name, platform::LineEnds::kCrOrLf) != 0) return false;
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

// One of the kit's codes (225-255) of a display file.
void SendDisplayCode(uint8_t byte, int& lines) {
  if (byte == kPageBreak) {
    lines = kPageBreakCount;
    return;
  }
  if (!Ansi()) return;
  if (byte <= 240) {
    DoorWrite(DoorSession().AnsiFore[byte - 225]);
  } else if (byte <= 248) {
    DoorWrite(DoorSession().AnsiBack[byte - 241]);
  } else if (byte == 249) {
    DoorWrite("\033[0m");
  } else if (byte == 250) {
    DoorWrite("\033[5m");
  } else if (byte == 252) {
    DoorWrite("\033[1m");
  } else if (byte == 253) {
    DoorWrite("\033[K");
  } else if (byte == 254) {
    DoorWrite("\033[2J");
  }
}

// One line of a display file: its characters go to the caller a run at a
// time (what lies between two codes), the codes act as the table says.
void SendDisplayLine(std::string_view line, int& lines) {
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    uint8_t byte = static_cast<uint8_t>(line[i]);
    if (byte < kFirstCode) continue;
    if (i > start) DoorWrite(line.substr(start, i - start));
    SendDisplayCode(byte, lines);
    start = i + 1;
  }
  if (start < line.size()) DoorWrite(line.substr(start));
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
  if (platform::TextOpenRead(file, name, platform::LineEnds::kCrOrLf) != 0) {
    DoorWriteLn("Error reading file!");
    DoorPressAnyKey();
    return;
  }
  int lines = 0;
  std::string line;
  while (!platform::TextEof(file)) {
    if (pausable && KeyHit()) break;
    ++lines;
    if (platform::TextReadLine(file, DoorSession().LineBuffer) != 0) break;
    line.assign(DoorSession().LineBuffer);  // the scratch line is not kept across kit calls
    SendDisplayLine(line, lines);
    DoorWrite("\n\r");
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
