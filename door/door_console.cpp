#include "door/door_console.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "door/caller_input.h"
#include "door/clock_texts.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "door/status_bar.h"
#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/time_text.h"

namespace {

// Scrolling text stays above BottomRow: rows below it hold the status bar.
void KeepTextAboveStatusBar() {
  while (DoorSession().BottomRow >= 1 && WhereY() > DoorSession().BottomRow) {
    int col = WhereX();
    int row = WhereY();
    ScrollUp(0, 0, 79, DoorSession().BottomRow - 1, 0x01);
    GotoXY(col, row - 1);
  }
}

// A paced line sends its characters spread over each second, as a modem
// would, not in one burst at the second's start. The door earns credit at
// the budget's rate (BaudRate / 10 + 1 characters a second, in thousandths
// of a character per millisecond) and sends what it has earned in slices of
// about kPaceSliceMs: a wake-up that came late makes up for the time lost,
// by at most kPaceCatchUpMs of credit, so the link's time holds under load.
// A line that was quiet starts with one slice's credit. No clock second
// carries more than the budget (PaceCount counts them).
constexpr int kPaceSliceMs = 10;
constexpr int kPaceCatchUpMs = 100;

// Brings the credit up to `now`.
void EarnPaceCredit(int32_t budget, int64_t now) {
  DoorContext& door = CurrentDoor();
  int64_t since = now - door.paceCreditAtMs;
  if (door.paceCreditAtMs < 0 || since > kPaceCatchUpMs || since < 0) {
    door.paceCreditMilli = std::max<int64_t>(door.paceCreditMilli, int64_t{budget} * kPaceSliceMs);
  } else {
    door.paceCreditMilli += since * budget;
  }
  door.paceCreditMilli = std::min<int64_t>(door.paceCreditMilli, int64_t{budget} * kPaceCatchUpMs);
  door.paceCreditAtMs = now;
}

// Waits for the next slice that brings a character's credit, or for the
// next second when this one's budget is used up: the sysop's and the
// caller's keys and the idle observer are served meanwhile.
void WaitForPaceCredit(int32_t budget, int64_t now, bool secondUsedUp) {
  int64_t due = now + platform::MillisToNextSecond();
  if (!secondUsedUp) {
    int64_t missing = 1000 - CurrentDoor().paceCreditMilli;
    int64_t earned = now + (missing + budget - 1) / budget;  // one character's credit
    due = std::min(due, std::max(earned, now + 1) + kPaceSliceMs - 1);
    due -= due % kPaceSliceMs;  // on a slice's start
  }
  DoorIdleAtMost(static_cast<int>(std::max<int64_t>(1, due - now)));
}

// Characters the caller may still get now (an unpaced line counts nothing
// and reads no clock). Waits for more credit when none is left, or for the
// next second when its budget is used up (`waited`). One clock read per
// batch of text.
size_t PaceRoom(bool& waited) {
  waited = false;
  int32_t budget = FossilPaceBudget();
  if (budget <= 0) return SIZE_MAX;  // unpaced: no second to count in
  for (;;) {
    if (SecondTick()) DoorSession().PaceCount = 0;
    int64_t now = platform::ClockMillis();
    EarnPaceCredit(budget, now);
    int64_t secondLeft = budget - DoorSession().PaceCount;
    int64_t room = std::min<int64_t>(CurrentDoor().paceCreditMilli / 1000, secondLeft);
    if (room > 0) return static_cast<size_t>(room);
    waited = true;
    if (!CarrierDetected()) return 0;
    WaitForPaceCredit(budget, now, secondLeft <= 0);
  }
}

// The local mirror of text, with the scroll check after every character.
// A run of ordinary characters that stays on the cursor's row goes to the
// screen in one write; a control or the character that reaches column 80
// goes alone, as each of them may move the cursor down, and so does an
// escape sequence (its ESC, then the rest up to the final letter, which is
// the only byte of it that acts). BS, CR and BEL never move the cursor
// down: with the cursor above the status bar they join the run (counted as
// a column each, which only shortens it).
class LocalMirror {
 public:
  explicit LocalMirror(LocalMirrorState& state) : state_(state) {}
  void Write(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
      std::string_view rest = text.substr(at);
      size_t run = state_.inEscape ? SequenceRun(rest) : OrdinaryRun(rest, RowControlsJoin());
      std::string_view piece = text.substr(at, run);
      Track(piece);
      DoorLocalWrite(piece);
      KeepTextAboveStatusBar();
      at += run;
    }
  }

 private:
  // 0: moves the cursor down or starts a sequence; 1: an ordinary
  // character; 2: a control that keeps the cursor on its row.
  static int Kind(uint8_t ch) {
    static constexpr std::array<uint8_t, 256> kKinds = [] {
      std::array<uint8_t, 256> kinds{};
      kinds.fill(1);
      for (int ch : {9, 10, 27}) kinds[ch] = 0;
      for (int ch : {7, 8, 13}) kinds[ch] = 2;
      return kinds;
    }();
    return kKinds[ch];
  }
  static bool RowControlsJoin() { return DoorSession().BottomRow < 1 || WhereY() <= DoorSession().BottomRow; }
  // At least one byte; ordinary ones up to (not into) column 80.
  static size_t OrdinaryRun(std::string_view text, bool rowControls) {
    size_t limit = static_cast<size_t>(std::max(1, 80 - WhereX()));
    int most = rowControls ? 2 : 1;  // the kinds that may stay in the run
    size_t run = 0;
    while (run < text.size() && run < limit) {
      int kind = Kind(static_cast<uint8_t>(text[run]));
      if (kind == 0 || kind > most) break;
      ++run;
    }
    return std::max<size_t>(run, 1);
  }
  // True when `ch`, the sequence's `length`th byte after its ESC, ends it:
  // a letter, a sequence grown too long, or an ESC not followed by "[".
  static bool EndsSequence(uint8_t ch, int length) {
    bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    return letter || length > 16 || (length == 1 && ch != '[');
  }
  // The rest of the escape sequence under way: up to its final byte, or all
  // of the text when the sequence goes on in a later write. An ESC inside
  // it starts a new one, alone.
  size_t SequenceRun(std::string_view text) const {
    int length = state_.escapeLength;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == 27) return i > 0 ? i : 1;
      if (EndsSequence(static_cast<uint8_t>(text[i]), ++length)) return i + 1;
    }
    return text.size();
  }
  void Track(std::string_view piece) {
    if (piece.size() == 1 && piece[0] == 27) {
      state_.inEscape = true;
      state_.escapeLength = 0;
    } else if (state_.inEscape) {
      for (char ch : piece) {
        if (EndsSequence(static_cast<uint8_t>(ch), ++state_.escapeLength)) state_.inEscape = false;
      }
    }
  }
  LocalMirrorState& state_;  // the session's: a sequence may be split between writes
};

// The remote path: the text in batches as large as the pacing allows, each
// handed to the line at once and then mirrored locally. Returns false when
// the carrier went while sending; the rest of the text is then dropped.
bool SendToCaller(std::string_view text) {
  while (!text.empty()) {
    bool waited = false;
    size_t room = PaceRoom(waited);
    if (waited && !CarrierDetected()) return false;  // lost during the pacing wait
    std::string_view batch = text.substr(0, std::min(room, text.size()));
    int seen = FossilTransmitBytes(batch);
    if (std::string* capture = CurrentDoor().callerCapture) capture->append(batch);
    if (DoorSession().Snoop) {
      LocalMirror(CurrentDoor().localMirror).Write(batch);
    } else {
      KeepTextAboveStatusBar();
    }
    if (FossilPaceBudget() > 0) {
      int count = std::min<int>(DoorSession().PaceCount + seen, INT16_MAX);
      DoorSession().PaceCount = static_cast<int16_t>(count);
      CurrentDoor().paceCreditMilli -= int64_t{seen} * 1000;
    }
    text.remove_prefix(batch.size());
    if (!text.empty() && !CarrierDetected()) return false;
  }
  return true;
}

}  // namespace

void DoorCaptureCaller(std::string* sink) { CurrentDoor().callerCapture = sink; }

void DoorIdle() { DoorIdleAtMost(1000); }

void DoorIdleAtMost(int maxMs) {
  if (void (*observer)() = CurrentDoor().idleObserver) observer();
  // A reader left the caller's bytes coming: they ended this wait already.
  if (CallerInputLeftUnread()) return;
  // A lone ESC from the caller becomes the Esc key after a short pause: the
  // wait ends in time for it.
  int64_t keyDue = DoorSession().LocalMode ? -1 : SettleCallerInput();
  platform::WaitForEvent(keyDue > 0 ? static_cast<int>(std::min<int64_t>(keyDue, maxMs)) : maxMs);
}

void DoorSetIdleObserver(void (*observer)()) { CurrentDoor().idleObserver = observer; }

void DoorWrite(std::string_view text) {
  if (text.empty()) return;
  if (!DoorSession().LocalMode && CarrierDetected()) {
    if (!SendToCaller(text)) return;
  } else if (DoorSession().LocalMode && DoorSession().Snoop) {
    LocalMirror(CurrentDoor().localMirror).Write(text);
  } else {
    return;  // no carrier, or nobody to show it to: the rest is dropped
  }
  // The local console has just cleared the screen, status bar included.
  if (text.find("\033[2J") != std::string_view::npos) {
    DoorSession().HeaderShown = false;
    DrawStatusBar(DoorSession().StatusBarType);
  }
}

void DoorWriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  DoorWrite(line);
}

void DoorGotoXY(int col, int row) {
  if (DoorSession().Graphics != 1) return;
  DoorWrite("\033[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

int CenterPad(int length) {
  int room = 80 - length;
  return room >= 0 ? (room + 1) / 2 : -((-room + 1) / 2);
}

static void CenterStart(std::string_view text) {
  int pad = CenterPad(static_cast<int>(text.size()));
  if (DoorSession().Graphics == 1) {
    DoorGotoXY(pad, LocalCursorRow());
  } else if (pad > 0) {
    DoorWrite(std::string(pad, ' '));
  }
}

void DoorCenter(std::string_view text) {
  CenterStart(text);
  DoorWrite(text);
}

void DoorCenterLn(std::string_view text) {
  CenterStart(text);
  DoorWriteLn(text);
}
