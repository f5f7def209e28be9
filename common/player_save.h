// Saving the door's current player so that no write lands on another
// player's record: the utility may delete players (the file is compacted and
// records move) or another node may add the same name while a door has its
// player in memory.
#pragma once

#include <cstdint>

#include "common/record_file.h"
#include "common/records.h"

enum class PlayerSaveOutcome {
  kSaved,   // written at its position (which may have moved)
  kAdded,   // a new player appended after the last record
  kJoined,  // a new player whose name another node added meanwhile: written there
  kGone,    // no record holds this player any more (deleted): nothing written
  kFull,    // a new player and the file already holds 32767 players: nothing written
  kFailed,  // a read or write failed (the code says why); the file is as it was
};

struct [[nodiscard]] PlayerSaveResult {
  int code = 0;  // DOS result code of the failure, 0 otherwise
  PlayerSaveOutcome outcome = PlayerSaveOutcome::kSaved;
};

// Writes `player` under a lock of the record it changes (a new player: of
// the file's end; a player whose record moved: of the whole file). An existing player is
// written where its record is now: at its RecordNo when that record still
// holds its name, else wherever the name is found (RecordNo follows). A new
// player (`isNew`) is looked for by name first, so the same name arriving on
// several nodes at once makes one record; otherwise it is appended and
// `isNew` becomes false. A failed append leaves the file as long as before.
PlayerSaveResult SaveDoorPlayer(PlayerFile& f, PlayerRec& player, bool& isNew);

// The file cannot take another player (32767 after the placeholder).
bool PlayerFileFull(const PlayerFile& f);
