// PLAYERS.DAT and QUESTION.DAT as open files of PlayerRec / QuestionRec.
//
// Every operation returns a DOS result code (0 = success, 2 = file not
// found, 100 = short read, 101 = short write, ...; platform/files/dos_files.h).
// Reads and writes are whole records and safe against other processes using
// the file at the same moment. Record counts include the placeholder record
// 0: the players (questions) are the records 1 .. count - 1.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "platform/files/dos_files.h"

inline constexpr const char* kPlayersFileName = "PLAYERS.DAT";
inline constexpr const char* kQuestionFileName = "QUESTION.DAT";

struct PlayerFile {
  platform::RecordFile file;
};

struct QuestionFile {
  platform::RecordFile file;
};

// Opens an existing file for reading and writing (2 when it is missing).
int OpenPlayerFile(PlayerFile& f, std::string_view name = kPlayersFileName);
int OpenQuestionFile(QuestionFile& f, std::string_view name = kQuestionFileName);

// Creates a missing file with `placeholder` as record 0 and opens it; a file
// that exists (perhaps just made by another node) is opened unchanged.
// The door passes DoorEmptyPlayer(), the utility EmptyPlayer() and
// EmptyQuestion().
int CreatePlayerFile(PlayerFile& f, const PlayerRec& placeholder, std::string_view name = kPlayersFileName);
int CreateQuestionFile(QuestionFile& f, const QuestionRec& placeholder,
                       std::string_view name = kQuestionFileName);

void ClosePlayerFile(PlayerFile& f);
void CloseQuestionFile(QuestionFile& f);

// Number of whole records, placeholder included (a partial record at the end
// of the file is not counted).
int PlayerRecordCount(const PlayerFile& f, int32_t& count);
int QuestionRecordCount(const QuestionFile& f, int32_t& count);

// Reads record n; a missing or partial record gives 100 and leaves `out`
// unchanged.
int ReadPlayer(const PlayerFile& f, int32_t n, PlayerRec& out);
int ReadQuestion(const QuestionFile& f, int32_t n, QuestionRec& out);

// Reads up to `count` records from record `first` on, in one go (for
// passes over the whole file: the door's player lookup, the rankings, the
// monthly reset). `out` gets the whole records there were: fewer than
// `count` at the end of the file, none past it (still result 0).
int ReadPlayers(const PlayerFile& f, int32_t first, int32_t count, std::vector<PlayerRec>& out);
int ReadQuestions(const QuestionFile& f, int32_t first, int32_t count, std::vector<QuestionRec>& out);

// Writes the record at the position named by its own RecordNo (a negative
// RecordNo gives 101 and writes nothing).
int WritePlayer(const PlayerFile& f, const PlayerRec& player);
int WriteQuestion(const QuestionFile& f, const QuestionRec& question);

// Adds the record after the last one: the position is chosen and the record
// written under one file lock, so two nodes adding at once get different
// positions. Sets RecordNo to the position it got (on success).
int AppendPlayer(PlayerFile& f, PlayerRec& player);
int AppendQuestion(QuestionFile& f, QuestionRec& question);

// Keeps records 0 .. count - 1 and drops the rest.
int TruncatePlayers(PlayerFile& f, int32_t count);
int TruncateQuestions(QuestionFile& f, int32_t count);

// The whole-file lock, for operations that move or renumber records (delete
// with compaction, shuffle, import): other processes' record reads and
// writes wait until it is released. Nests; each lock needs its unlock.
int LockPlayerFile(PlayerFile& f);
int UnlockPlayerFile(PlayerFile& f);
int LockQuestionFile(QuestionFile& f);
int UnlockQuestionFile(QuestionFile& f);
