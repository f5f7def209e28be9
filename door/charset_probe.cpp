#include "door/charset_probe.h"

#include <string>

#include "door/caller_input.h"
#include "door/command_line.h"
#include "door/door_console.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "platform/line/caller_line.h"
#include "platform/process/clock.h"
#include "platform/process/wait.h"

namespace {

// "é": one column on a UTF-8 terminal, two characters on a CP437 one.
constexpr char kProbeCharacter[] = "\xC3\xA9";
constexpr int kCp437Columns = 2;  // what the character takes at most

constexpr char kSaveCursor[] = "\033[s";
constexpr char kRestoreCursor[] = "\033[u";
constexpr char kAskCursor[] = "\033[6n";  // the terminal answers ESC [ row ; col R

struct Position {
  int row = 0, col = 0;
};

// The probe goes straight to the line: it is not the door's text, so it is
// neither converted nor shown on the local screen.
void SendRaw(const std::string& bytes) {
  platform::LineTransmitBytes(bytes);
  platform::LineFlush();
}

std::string GotoText(const Position& at) {
  return "\033[" + std::to_string(at.row) + ";" + std::to_string(at.col) + "H";
}

// Waits for the two answers until the deadline; returns how many came.
int AwaitAnswers(Position answers[2]) {
  int64_t deadline = platform::ClockMillis() + kCharsetProbeWaitMs;
  int got = 0;
  for (;;) {
    GatherCallerBytes();
    while (got < 2 && NextCursorReport(answers[got].row, answers[got].col)) ++got;
    int64_t left = deadline - platform::ClockMillis();
    if (got == 2 || left <= 0 || !CarrierDetected()) return got;
    platform::WaitForEvent(static_cast<int>(left));
  }
}

const char* CharsetName(CallerCharset charset) { return charset == CallerCharset::kUtf8 ? "UTF-8" : "CP437"; }

}  // namespace

CallerCharset ProbeCallerCharset() {
  SendRaw(std::string(kSaveCursor) + kAskCursor + kProbeCharacter + kAskCursor);
  Position answers[2];
  int got = AwaitAnswers(answers);
  bool measured = got == 2 && answers[0].row == answers[1].row;
  int moved = measured ? answers[1].col - answers[0].col : kCp437Columns;
  // Blank what the character left, and put the cursor back.
  std::string back = measured ? GotoText(answers[0]) : kRestoreCursor;
  SendRaw(back + std::string(moved > 0 && moved <= kCp437Columns ? moved : kCp437Columns, ' ') + back);
  return measured && moved == 1 ? CallerCharset::kUtf8 : CallerCharset::kCp437;
}

void ChooseCallerCharset() {
  DoorSession().Charset = CallerCharset::kCp437;
  // A local session has no caller's line; /CP437 wins over /UTF8.
  if (DoorSession().LocalMode || SwitchGiven("CP437")) return;
  if (SwitchGiven("UTF8")) {
    DoorSession().Charset = CallerCharset::kUtf8;
    return;
  }
  if (DoorSession().Graphics != 1 || !CarrierDetected()) return;
  DoorSession().Charset = ProbeCallerCharset();
  DoorStatusLine(std::string(" Caller's terminal takes ") + CharsetName(DoorSession().Charset) + ".");
}
