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

// A new player, with the end of the file held: looked for by name first
// (another node may have added it meanwhile), else appended.
PlayerSaveResult SaveNew(PlayerFile& f, PlayerRec& player, bool& isNew) {
  PlayerRec found;
  int32_t position = FindPlayerPosition(f, player.Name, found);
  if (position > 0) {
    isNew = false;
    return WriteAt(f, player, position, PlayerSaveOutcome::kJoined);
  }
  if (PlayerFileFull(f)) return PlayerSaveResult{platform::kDosShortWrite, PlayerSaveOutcome::kFull};
  int code = AppendPlayer(f, player);
  if (code == 0) isNew = false;
  return Result(code, PlayerSaveOutcome::kAdded);
}

// A player whose record is no longer where it was, with the file locked:
// found by name wherever it went, if anywhere.
PlayerSaveResult SaveMoved(PlayerFile& f, PlayerRec& player) {
  PlayerRec found;
  int32_t position = FindPlayerPosition(f, player.Name, found);
  if (position == 0) return PlayerSaveResult{0, PlayerSaveOutcome::kGone};
  return WriteAt(f, player, position, PlayerSaveOutcome::kSaved);
}

// The lock's release result joins a save that went well.
PlayerSaveResult WithRelease(PlayerSaveResult result, int released) {
  if (released != 0 && result.code == 0) result.code = released;
  return result;
}

}  // namespace

bool PlayerFileFull(const PlayerFile& f) {
  int32_t count = 0;
  // The count includes record 0, so 32767 players make 32768 records and the file is full. A count
  // that fails gives false.
  return PlayerRecordCount(f, count) == 0 && count > platform::kMaxRecordPosition;
}

PlayerSaveResult SaveDoorPlayer(PlayerFile& f, PlayerRec& player, bool& isNew) {
  if (isNew) {
    int32_t count;
    int code = platform::RecordHoldEnd(f.file, count);
    if (code != 0) return Result(code, PlayerSaveOutcome::kFailed);
    PlayerSaveResult result = SaveNew(f, player, isNew);
    return WithRelease(result, platform::RecordRelease(f.file));
  }
  if (player.RecordNo > 0) {
    // Nearly always the player is still where it was: only its record is
    // held, so nodes saving other players go on meanwhile.
    int code = platform::RecordHold(f.file, player.RecordNo);
    if (code != 0) return Result(code, PlayerSaveOutcome::kFailed);
    PlayerBytes onDisk;
    const bool there = platform::RecordRead(f.file, player.RecordNo, onDisk.data()) == 0 &&
                       DecodePlayer(onDisk).Name == player.Name;
    PlayerSaveResult result;
    // A record that holds these very bytes already is left alone: the save
    // after a question whose answer was not revealed changes nothing, and
    // every write waits on the file's inode with every other node's.
    if (there && EncodePlayer(player) != onDisk)
      result = WriteAt(f, player, player.RecordNo, PlayerSaveOutcome::kSaved);
    int released = platform::RecordRelease(f.file);
    if (there) return WithRelease(result, released);
    if (released != 0) return Result(released, PlayerSaveOutcome::kFailed);
  }
  FileLockGuard lock(f);
  if (lock.result != 0) return Result(lock.result, PlayerSaveOutcome::kFailed);
  PlayerSaveResult result = SaveMoved(f, player);
  return WithRelease(result, lock.Release());
}
