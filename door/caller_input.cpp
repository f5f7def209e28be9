#include "door/caller_input.h"

#include <cstdint>

#include "door/door_session.h"
#include "platform/line/caller_line.h"
#include "platform/process/clock.h"

namespace {

constexpr int kReadChunk = 256;
// Keys decoded and not yet taken, beyond which the line is left unread.
constexpr size_t kMostWaitingKeys = 64;

CallerKeyReader g_reader;

bool Utf8() { return DoorSession.Charset == CallerCharset::kUtf8; }

}  // namespace

bool GatherCallerBytes() {
  bool arrived = false;
  if (g_reader.keys.size() < kMostWaitingKeys) {
    uint8_t buffer[kReadChunk];
    int count = platform::LineRead(buffer, kReadChunk);
    if (count > 0) {
      FeedCallerBytes(g_reader, std::string_view(reinterpret_cast<const char*>(buffer), count), Utf8(),
                      platform::ClockMillis());
      arrived = true;
    }
  }
  SettleCallerKeys(g_reader, Utf8(), platform::ClockMillis());
  return arrived;
}

bool NextCallerKey(CallerKey& key) { return TakeCallerKey(g_reader, key); }

bool NextCursorReport(int& row, int& col) {
  CallerKey report;
  if (!TakeCursorReport(g_reader, report)) return false;
  row = report.row;
  col = report.col;
  return true;
}

int64_t SettleCallerInput() {
  int64_t now = platform::ClockMillis();
  SettleCallerKeys(g_reader, Utf8(), now);
  return CallerKeysSettleInMs(g_reader, now);
}

void ResetCallerInput() { g_reader = CallerKeyReader{}; }
