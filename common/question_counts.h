// The answer counters of QUESTION.DAT, counted so that answers given on
// several nodes at once are all kept.
#pragma once

#include <cstdint>

#include "common/record_file.h"

// Adds one to TimesRight (right) or TimesWrong (wrong) of record n: the
// record is read, changed and written back while the record's lock is held, so
// nothing another node counted in between is lost. Every other byte of the
// record stays as it is on disk. The counters as written come back in `timesRight`
// and `timesWrong` on success.
[[nodiscard]] int CountAnswer(QuestionFile& f, int32_t n, bool answeredRight, int16_t& timesRight,
                              int16_t& timesWrong);

// The same for the question a caller was asked, wherever it is now: the
// utility may have deleted, shuffled or edited questions since it was read,
// so the count goes to the record at its RecordNo when that record is still
// the same question (texts and right answer), else to the first record that
// is, else to the record at its RecordNo when that is the question edited
// (EditedQuestion). `countedAt` is the position counted on, 0 when the
// question is no longer in the bank (then nothing is written and the
// result is 0).
[[nodiscard]] int CountAnswerOn(QuestionFile& f, const QuestionRec& asked, bool answeredRight,
                                int16_t& timesRight, int16_t& timesWrong, int32_t& countedAt);

// The same question: both lines, the four answers and the right answer.
bool SameQuestion(const QuestionRec& a, const QuestionRec& b);

// `now` is `before` as the sysop edited it: both question lines kept, or at
// least four of its seven parts (two lines, four answers, the right
// answer). A deletion puts a wholly other question at the place instead.
bool EditedQuestion(const QuestionRec& now, const QuestionRec& before);
