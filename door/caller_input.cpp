#include "door/caller_input.h"

#include <cstdint>

#include "door/door_context.h"
#include "door/door_session.h"
#include "platform/line/caller_line.h"
#include "platform/process/clock.h"

namespace {

constexpr int kReadChunk = 256;
// Keys decoded and not yet taken, beyond which the line is left unread.
constexpr size_t kMostWaitingKeys = 64;

bool Utf8() { return DoorSession().Charset == CallerCharset::kUtf8; }

}  // namespace

bool GatherCallerBytes() {
  CallerKeyReader& reader = CurrentDoor().callerKeys;
  bool arrived = false;
  if (reader.keys.size() < kMostWaitingKeys) {
    uint8_t buffer[kReadChunk];
    int count = platform::LineRead(buffer, kReadChunk);
    if (count > 0) {
      FeedCallerBytes(reader, std::string_view(reinterpret_cast<const char*>(buffer), count), Utf8(),
                      platform::ClockMillis());
      arrived = true;
    }
  }
  // The door asks before every line it shows: the clock is read only for a
  // key left incomplete.
  if (!reader.pending.empty()) SettleCallerKeys(reader, Utf8(), platform::ClockMillis());
  return arrived;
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
