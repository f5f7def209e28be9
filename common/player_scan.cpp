/*
 * Reads the player file in blocks through one shared loop, ForEachPlayerRecord, which hands raw
 * record bytes to a callback. The scans and the name search are thin callbacks over it, decoding a
 * whole record only where the caller needs one. The monthly clearing runs its own loop of the same
 * shape, because it must write each block back and hold the file lock from the count to the last
 * write.
 */
#include "common/player_scan.h"

#include <algorithm>
#include <vector>

#include "common/file_lock_guard.h"
#include "platform/files/dos_files.h"

namespace {

// Records per transfer: 64 KiB at a time.
constexpr int32_t kBlockRecords = 1008;

// Byte offsets of the monthly counters in a player record.
constexpr int kNameAt = 2;
constexpr int kBeersTodayAt = 38;
constexpr int kScoreAt = 43;
constexpr int kTotalBeersAt = 47;
constexpr int kRightInARowAt = 51;

// Must clear the same four fields as the PlayerRec overload of ClearMonthlyCounters below.
void ClearCountersInBytes(uint8_t* record) {
  record[kBeersTodayAt] = 0;
  for (int i = 0; i < 4; ++i) record[kScoreAt + i] = 0;
  for (int i = 0; i < 4; ++i) record[kTotalBeersAt + i] = 0;
  record[kRightInARowAt] = 0;
}

// Calls `visit` with the bytes of players 1 .. count - 1 in order until it
// returns false; the code of the first read error, else 0.
template <typename Visit>
int ForEachPlayerRecord(const PlayerFile& f, Visit visit) {
  int32_t count = 0;
  int result = PlayerRecordCount(f, count);
  if (result != 0) return result;
  std::vector<uint8_t> block(static_cast<size_t>(kBlockRecords) * kPlayerRecSize);
  // Starts at 1 to pass over record 0. With a count of 2000 the reads are 1 to 1008, then 1009 to
  // 1999 (991 records).
  for (int32_t first = 1; first < count; first += kBlockRecords) {
    int32_t want = std::min(kBlockRecords, count - first);
    int32_t got = 0;
    result = platform::RecordReadMany(f.file, first, want, block.data(), got);
    // Records that arrived before a read error are visited first; a visitor that stops among them
    // makes the result 0, not the error.
    for (int32_t i = 0; i < got; ++i) {
      if (!visit(block.data() + static_cast<size_t>(i) * kPlayerRecSize)) return 0;
    }
    if (result != 0) return result;
    if (got < want) return platform::kDosShortRead;
  }
  return 0;
}

// The Name field in place: its length byte (at most the capacity) and text.
std::string_view NameAt(const uint8_t* record) {
  // The cap keeps a damaged length byte from running the view into the fields after the name.
  size_t length = std::min<size_t>(record[kNameAt], kPlayerNameCapacity);
  return std::string_view(reinterpret_cast<const char*>(record + kNameAt + 1), length);
}

int32_t Int32At(const uint8_t* at) {
  // Widened to unsigned before shifting, so a top byte of 80h or more does not overflow a signed
  // int; four FFh bytes give -1.
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

PlayerRec DecodeAt(const uint8_t* record) {
  PlayerBytes bytes;
  std::copy_n(record, kPlayerRecSize, bytes.begin());
  return DecodePlayer(bytes);
}

}  // namespace

int ScanPlayers(const PlayerFile& f, const std::function<bool(const PlayerRec&)>& visit) {
  return ForEachPlayerRecord(f, [&visit](const uint8_t* record) { return visit(DecodeAt(record)); });
}

int ScanPlayerScores(
    const PlayerFile& f,
    const std::function<void(std::string_view name, int32_t score, int32_t totalBeers)>& visit) {
  return ForEachPlayerRecord(f, [&visit](const uint8_t* record) {
    // The name is a view into the block buffer, which the next read overwrites: a visitor that
    // keeps it must copy it.
    visit(NameAt(record), Int32At(record + kScoreAt), Int32At(record + kTotalBeersAt));
    return true;
  });
}

bool FindPlayerByName(const PlayerFile& f, std::string_view name, PlayerRec& found) {
  return FindPlayerPosition(f, name, found) > 0;
}

int32_t FindPlayerPosition(const PlayerFile& f, std::string_view name, PlayerRec& found) {
  int32_t position = 0;
  int32_t at = 0;
  // The read code is dropped, so an error before a match gives 0, like an absent name, with
  // `found` untouched.
  ForEachPlayerRecord(f, [&](const uint8_t* record) {
    ++at;
    // Compared in place (length byte, then the characters); only the match
    // is decoded.
    if (NameAt(record) != name) return true;
    found = DecodeAt(record);
    position = at;
    return false;
  });
  return position;
}

int ClearMonthlyCounters(PlayerFile& f) {
  FileLockGuard lock(f);
  if (lock.result != 0) return lock.result;
  int32_t count = 0;
  int result = PlayerRecordCount(f, count);
  std::vector<uint8_t> block(static_cast<size_t>(kBlockRecords) * kPlayerRecSize);
  for (int32_t first = 1; result == 0 && first < count; first += kBlockRecords) {
    int32_t want = std::min(kBlockRecords, count - first);
    int32_t got = 0;
    result = platform::RecordReadMany(f.file, first, want, block.data(), got);
    if (result == 0 && got < want) result = platform::kDosShortRead;
    // Only the records read whole before a failure are cleared and written.
    for (int32_t i = 0; i < got; ++i)
      ClearCountersInBytes(block.data() + static_cast<size_t>(i) * kPlayerRecSize);
    int writeResult = platform::RecordWriteMany(f.file, first, got, block.data());
    if (result == 0) result = writeResult;
  }
  // Released by hand so that a failed unlock is reported too; an earlier error takes precedence.
  int unlocked = lock.Release();
  return result != 0 ? result : unlocked;
}

void ClearMonthlyCounters(PlayerRec& player) {
  player.BeersToday = 0;
  player.Score = 0;
  player.TotalBeers = 0;
  player.RightInARow = 0;
}

int64_t RankPercent(int32_t score, int16_t beers) {
  int64_t total = static_cast<int64_t>(score) + beers;
  if (total == 0) return 0;
  // Score 2 and beers 1 give 200.0 / 3 = 66.67, so 66.
  return static_cast<int64_t>(100.0 * score / static_cast<double>(total));
}
