// PLAYERS.DAT and QUESTION.DAT as open files of PlayerRec / QuestionRec:
// one template, RecordFileOf, serves both record types, each operation
// written once for any record type that has a RecordCoding.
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

// How a record type is kept on disk: its size and its byte coding.
template <class Rec>
struct RecordCoding;

template <>
struct RecordCoding<PlayerRec> {
  using Bytes = PlayerBytes;
  static constexpr int32_t kSize = kPlayerRecSize;
  static Bytes Encode(const PlayerRec& record) { return EncodePlayer(record); }
  static PlayerRec Decode(const Bytes& bytes) { return DecodePlayer(bytes); }
};

template <>
struct RecordCoding<QuestionRec> {
  using Bytes = QuestionBytes;
  static constexpr int32_t kSize = kQuestionRecSize;
  static Bytes Encode(const QuestionRec& record) { return EncodeQuestion(record); }
  static QuestionRec Decode(const Bytes& bytes) { return DecodeQuestion(bytes); }
};

// An open (or not yet open) file of records of one type.
template <class Rec>
struct RecordFileOf {
  platform::RecordFile file;
};

using PlayerFile = RecordFileOf<PlayerRec>;
using QuestionFile = RecordFileOf<QuestionRec>;

// Opens an existing file for reading and writing (2 when it is missing).
template <class Rec>
[[nodiscard]] int OpenRecords(RecordFileOf<Rec>& f, std::string_view name);

// Creates a missing file with `placeholder` as record 0 and opens it; a file
// that exists (perhaps just made by another node) is opened unchanged.
// The door passes DoorEmptyPlayer(), the utility EmptyPlayer() and
// EmptyQuestion().
template <class Rec>
[[nodiscard]] int CreateRecords(RecordFileOf<Rec>& f, const Rec& placeholder, std::string_view name);

template <class Rec>
void CloseRecords(RecordFileOf<Rec>& f);

// Number of whole records, placeholder included (a partial record at the end
// of the file is not counted).
template <class Rec>
[[nodiscard]] int CountRecords(const RecordFileOf<Rec>& f, int32_t& count);

// The bytes of a partial record after the last whole one (0 when none).
template <class Rec>
[[nodiscard]] int PartialRecordBytes(const RecordFileOf<Rec>& f, int32_t& bytes) {
  return platform::RecordTrailingBytes(f.file, bytes);
}

// Reads record n; a missing or partial record gives 100 and leaves `out`
// unchanged.
template <class Rec>
[[nodiscard]] int ReadRecord(const RecordFileOf<Rec>& f, int32_t n, Rec& out);

// Reads up to `count` records from record `first` on, in one go (for
// passes over the whole file: the door's player lookup, the rankings, the
// monthly reset). `out` gets the whole records there were: fewer than
// `count` at the end of the file, none past it (still result 0).
template <class Rec>
[[nodiscard]] int ReadRecords(const RecordFileOf<Rec>& f, int32_t first, int32_t count,
                              std::vector<Rec>& out);

// Writes the record at the position named by its own RecordNo (a negative
// RecordNo gives 101 and writes nothing).
template <class Rec>
[[nodiscard]] int WriteRecord(const RecordFileOf<Rec>& f, const Rec& record);

// Adds the record after the last one: the position is chosen and the record
// written under one file lock, so two nodes adding at once get different
// positions. Sets RecordNo to the position it got (on success).
template <class Rec>
[[nodiscard]] int AppendRecord(RecordFileOf<Rec>& f, Rec& record);

// Keeps records 0 .. count - 1 and drops the rest.
template <class Rec>
[[nodiscard]] int TruncateRecords(RecordFileOf<Rec>& f, int32_t count);

// The whole-file lock, for operations that move or renumber records (delete
// with compaction, shuffle, import): other processes' record reads and
// writes wait until it is released. Nests; each lock needs its unlock.
// FileLockGuard (common/file_lock_guard.h) holds it for a scope.
template <class Rec>
[[nodiscard]] int LockRecords(RecordFileOf<Rec>& f);
template <class Rec>
[[nodiscard]] int UnlockRecords(RecordFileOf<Rec>& f);

// The same operations under the names of each file, as the programs call them.
[[nodiscard]] inline int OpenPlayerFile(PlayerFile& f, std::string_view name = kPlayersFileName) {
  return OpenRecords(f, name);
}
[[nodiscard]] inline int OpenQuestionFile(QuestionFile& f, std::string_view name = kQuestionFileName) {
  return OpenRecords(f, name);
}
[[nodiscard]] inline int CreatePlayerFile(PlayerFile& f, const PlayerRec& placeholder,
                                          std::string_view name = kPlayersFileName) {
  return CreateRecords(f, placeholder, name);
}
[[nodiscard]] inline int CreateQuestionFile(QuestionFile& f, const QuestionRec& placeholder,
                                            std::string_view name = kQuestionFileName) {
  return CreateRecords(f, placeholder, name);
}
inline void ClosePlayerFile(PlayerFile& f) { CloseRecords(f); }
inline void CloseQuestionFile(QuestionFile& f) { CloseRecords(f); }
[[nodiscard]] inline int PlayerRecordCount(const PlayerFile& f, int32_t& count) {
  return CountRecords(f, count);
}
[[nodiscard]] inline int QuestionRecordCount(const QuestionFile& f, int32_t& count) {
  return CountRecords(f, count);
}
[[nodiscard]] inline int ReadPlayer(const PlayerFile& f, int32_t n, PlayerRec& out) {
  return ReadRecord(f, n, out);
}
[[nodiscard]] inline int ReadQuestion(const QuestionFile& f, int32_t n, QuestionRec& out) {
  return ReadRecord(f, n, out);
}
[[nodiscard]] inline int ReadPlayers(const PlayerFile& f, int32_t first, int32_t count,
                                     std::vector<PlayerRec>& out) {
  return ReadRecords(f, first, count, out);
}
[[nodiscard]] inline int ReadQuestions(const QuestionFile& f, int32_t first, int32_t count,
                                       std::vector<QuestionRec>& out) {
  return ReadRecords(f, first, count, out);
}
[[nodiscard]] inline int WritePlayer(const PlayerFile& f, const PlayerRec& player) {
  return WriteRecord(f, player);
}
[[nodiscard]] inline int WriteQuestion(const QuestionFile& f, const QuestionRec& question) {
  return WriteRecord(f, question);
}
[[nodiscard]] inline int AppendPlayer(PlayerFile& f, PlayerRec& player) { return AppendRecord(f, player); }
[[nodiscard]] inline int AppendQuestion(QuestionFile& f, QuestionRec& question) {
  return AppendRecord(f, question);
}
[[nodiscard]] inline int TruncatePlayers(PlayerFile& f, int32_t count) { return TruncateRecords(f, count); }
[[nodiscard]] inline int TruncateQuestions(QuestionFile& f, int32_t count) {
  return TruncateRecords(f, count);
}
[[nodiscard]] inline int LockPlayerFile(PlayerFile& f) { return LockRecords(f); }
[[nodiscard]] inline int UnlockPlayerFile(PlayerFile& f) { return UnlockRecords(f); }
[[nodiscard]] inline int LockQuestionFile(QuestionFile& f) { return LockRecords(f); }
[[nodiscard]] inline int UnlockQuestionFile(QuestionFile& f) { return UnlockRecords(f); }
