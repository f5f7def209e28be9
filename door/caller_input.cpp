#include "door/caller_input.h"

#include <cstdint>

#include "door/door_context.h"
#include "door/door_session.h"
#include "platform/line/caller_line.h"
#include "platform/process/clock.h"

namespace {

constexpr int kReadChunk = 4096;
// Keys decoded and not yet taken, beyond which the line is left unread.
constexpr size_t kMostWaitingKeys = 64;
// Bytes one gathering decodes at most while they make no key (padding,
// keys the door drops): a flood of noise is taken at the decoder's speed,
// yet the door still keeps its clock and the sysop's keys between rounds.
constexpr size_t kMostBytesPerGathering = 65536;

bool Utf8() { return DoorSession().Charset == CallerCharset::kUtf8; }

// On an rlogin line, the rows of the client's window (reported after the
// handshake and again on each resize) become the caller's page length, as
// a drop file's screen lines would; nothing while the size is unchanged.
void FollowRloginWindow() {
  if (platform::CurrentLineKind() != platform::LineKind::kRlogin) return;
  int rows = platform::CurrentRloginCaller().rows;
  if (rows == CurrentDoor().rloginRowsSeen) return;
  CurrentDoor().rloginRowsSeen = rows;
  DoorSession().PageLength = PageLengthOfLines(rows);
}

}  // namespace

bool GatherCallerBytes() {
  CallerKeyReader& reader = CurrentDoor().callerKeys;
  bool arrived = false;
  size_t taken = 0;
  // Everything the line holds is decoded until a key comes of it: bytes
  // that make no key must not leave the ones after them for a later wait.
  while (reader.keys.empty() || (taken == 0 && reader.keys.size() < kMostWaitingKeys)) {
    if (taken >= kMostBytesPerGathering) {
      LeaveCallerInputForNextLook();
      break;
    }
    uint8_t buffer[kReadChunk];
    int count = platform::LineRead(buffer, kReadChunk);
    if (count <= 0) break;
    FeedCallerBytes(reader, std::string_view(reinterpret_cast<const char*>(buffer), count), Utf8(),
                    platform::ClockMillis());
    arrived = true;
    taken += static_cast<size_t>(count);
  }
  // The door asks before every line it shows: the clock is read only for a
  // key left incomplete.
  if (!reader.pending.empty()) SettleCallerKeys(reader, Utf8(), platform::ClockMillis());
  FollowRloginWindow();
  return arrived;
}

void LeaveCallerInputForNextLook() { CurrentDoor().callerInputLeft = true; }

bool CallerInputLeftUnread() {
  bool left = CurrentDoor().callerInputLeft;
  CurrentDoor().callerInputLeft = false;
  return left;
}

bool NextCallerKey(CallerKey& key) { return TakeCallerKey(CurrentDoor().callerKeys, key); }

bool NextCursorReport(int& row, int& col) {
  CallerKey report;
  if (!TakeCursorReport(CurrentDoor().callerKeys, report)) return false;
  row = report.row;
  col = report.col;
  return true;
}

int64_t SettleCallerInput() {
  CallerKeyReader& reader = CurrentDoor().callerKeys;
  int64_t now = platform::ClockMillis();
  SettleCallerKeys(reader, Utf8(), now);
  return CallerKeysSettleInMs(reader, now);
}

void ResetCallerInput() { CurrentDoor().callerKeys = CallerKeyReader{}; }
