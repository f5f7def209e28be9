// The file operations behind the utility's record lists: adding, saving an
// edited record, deleting with the file compacted behind it, the question
// search and the shuffle. They work on the open files of the editor state
// and return DOS result codes.
//
// The door may play on the same files while the sysop edits, so every
// operation that chooses a position or moves records holds the file's lock
// while it runs, and a record edited in a form is saved by writing back only
// the fields the sysop changed onto the record as it is on disk then: an
// answer counted or a player's score updated by the door in the meantime is
// kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/records.h"

// --- questions -------------------------------------------------------------

// The record for position p = count + 1 opened with Enter: a blank question
// with RecordNo p is written there, unless the bank has meanwhile grown to
// p or more. `added` tells whether it was written.
[[nodiscard]] int AddBlankQuestionAt(int32_t p, bool& added);

// Appends `question` after the last question (RecordNo set to its position).
[[nodiscard]] int AppendNewQuestion(QuestionRec& question);

// Writes the sysop's changes (the fields in which `edited` differs from
// `original`) onto record p as it is on disk now. Nothing is written when
// nothing changed.
[[nodiscard]] int SaveQuestionEdit(int32_t p, const QuestionRec& original, const QuestionRec& edited);

// Removes question p: the questions after it move down one position and are
// renumbered, and the file loses its last record. The file without it is
// written beside the old one and put in its place in one rename: a failure
// or a kill midway leaves the old file as it was. (Where no file may be
// made beside it, the records move within the old file, and a failure
// there leaves a record twice rather than one lost.)
[[nodiscard]] int DeleteQuestionAt(int32_t p);

// Questions as one read took them (their bytes, not decoded): positions
// first .. first + size - 1.
struct QuestionsRead {
  int32_t first = 0;
  std::vector<QuestionBytes> records;
};

// Searches questions start..count for the text (already in ProperName form)
// as an exact substring of the ProperName form of any of the six texts.
// Returns the position of the first match; when nothing matches, the count;
// when nothing was examined (empty text, or start past the count), start - 1.
// `lastRead`, when given, receives the questions of the search's last read
// (the list shows them after it without reading them again).
int32_t FindQuestion(int32_t start, const std::string& properText, QuestionsRead* lastRead = nullptr);

// True when the question's texts contain the (ProperName) text as above.
bool QuestionMatches(const QuestionRec& question, const std::string& properText);

// The shuffle: `passes` swaps of two positions drawn independently and
// uniformly from 1..count (possibly the same), each renumbering both
// records. `progress` is called after each pass. The file is locked for the
// whole shuffle, which reads the bank once and writes the new one beside it,
// renamed into place (where no file may be made beside it, the positions
// from the first to the last that a pass named are written over the old
// ones): when either fails, its code comes back, `passesDone` is 0 and the
// bank is as it was; a kill midway leaves the old bank.
using PassProgress = void (*)(int32_t done, int32_t total, void* context);
[[nodiscard]] int ShuffleQuestionBank(int32_t passes, int32_t& passesDone, PassProgress progress = nullptr,
                                      void* context = nullptr);

// --- players ---------------------------------------------------------------

[[nodiscard]] int AddBlankPlayerAt(int32_t p, bool& added);
[[nodiscard]] int AppendNewPlayer(PlayerRec& player);
[[nodiscard]] int SavePlayerEdit(int32_t p, const PlayerRec& original, const PlayerRec& edited);
[[nodiscard]] int DeletePlayerAt(int32_t p);

// --- the field merges behind the saves ---------------------------------------

// `onDisk` with every field in which `edited` differs from `original` taken
// from `edited`; RecordNo and Reserved stay as on disk.
QuestionRec MergeQuestionEdit(const QuestionRec& onDisk, const QuestionRec& original,
                              const QuestionRec& edited);
PlayerRec MergePlayerEdit(const PlayerRec& onDisk, const PlayerRec& original, const PlayerRec& edited);
