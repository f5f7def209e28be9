/*
 * Stores one player under the file's lock, checking the name on disk before a record is
 * overwritten. SaveDoorPlayer takes the lock and hands over to SaveLocked, which overwrites a
 * record or appends one before the lock is released. The caller's isNew is cleared once the player
 * is found or added, so a later save looks for an existing record.
 */
#include "common/player_save.h"

#include "common/file_lock_guard.h"
#include "common/player_scan.h"
#include "platform/files/dos_files.h"

namespace {

PlayerSaveResult Result(int code, PlayerSaveOutcome outcome) {
  PlayerSaveResult result;
  result.code = code;
  result.outcome = code == 0 ? outcome : PlayerSaveOutcome::kFailed;
  return result;
}

// Writes the player at `position`, which becomes its RecordNo.
PlayerSaveResult WriteAt(PlayerFile& f, PlayerRec& player, int32_t position, PlayerSaveOutcome outcome) {
  player.RecordNo = static_cast<int16_t>(position);
  return Result(WritePlayer(f, player), outcome);
}

PlayerSaveResult SaveLocked(PlayerFile& f, PlayerRec& player, bool& isNew) {
  PlayerRec found;
  if (isNew) {
    int32_t position = FindPlayerPosition(f, player.Name, found);
    if (position > 0) {
      isNew = false;
      return WriteAt(f, player, position, PlayerSaveOutcome::kJoined);
    }
    // Built directly, because Result would turn the nonzero code into kFailed.
    if (PlayerFileFull(f)) return PlayerSaveResult{platform::kDosShortWrite, PlayerSaveOutcome::kFull};
    int code = AppendPlayer(f, player);
    if (code == 0) isNew = false;
    return Result(code, PlayerSaveOutcome::kAdded);
  }
  if (player.RecordNo > 0 && ReadPlayer(f, player.RecordNo, found) == 0 && found.Name == player.Name)
    return WriteAt(f, player, player.RecordNo, PlayerSaveOutcome::kSaved);
  int32_t position = FindPlayerPosition(f, player.Name, found);
  if (position == 0) return PlayerSaveResult{0, PlayerSaveOutcome::kGone};
  return WriteAt(f, player, position, PlayerSaveOutcome::kSaved);
}

}  // namespace

bool PlayerFileFull(const PlayerFile& f) {
  int32_t count = 0;
  // The count includes record 0, so 32767 players make 32768 records and the file is full. A count
  // that fails gives false.
  return PlayerRecordCount(f, count) == 0 && count > platform::kMaxRecordPosition;
}

PlayerSaveResult SaveDoorPlayer(PlayerFile& f, PlayerRec& player, bool& isNew) {
  FileLockGuard lock(f);
  if (lock.result != 0) return Result(lock.result, PlayerSaveOutcome::kFailed);
  PlayerSaveResult result = SaveLocked(f, player, isNew);
  int unlocked = lock.Release();
  // The outcome is left alone: it still tells what happened to the record.
  if (unlocked != 0 && result.code == 0) result.code = unlocked;
  return result;
}
