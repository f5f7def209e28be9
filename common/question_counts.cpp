#include "common/question_counts.h"

#include <algorithm>
#include <vector>

#include "common/file_lock_guard.h"

namespace {

constexpr int kTimesRightAt = 459;
constexpr int kTimesWrongAt = 461;
constexpr int32_t kFindChunk = 256;
// Of a question's seven parts (two lines, four answers, the right answer),
// an edit keeps at least this many; a deletion puts a wholly other question
// at the place.
constexpr int kEditedKeeps = 4;

// The low byte comes first: 2C 01 gives 300, and the cast makes FF FF -1.
int16_t GetInt16(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

void PutInt16(uint8_t* at, int16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Pre: record n is held. Reads it and, when `mustBe` is null or is the very
// question the record holds, adds one to the counter and writes the record
// back (every other byte as it was on disk); `counted` tells whether it did.
int CountHeld(QuestionFile& f, int32_t n, bool answeredRight, const QuestionRec* mustBe, bool& counted,
              int16_t& timesRight, int16_t& timesWrong) {
  counted = false;
  QuestionBytes bytes;
  int result = platform::RecordRead(f.file, n, bytes.data());
  if (result != 0) return result;
  if (mustBe != nullptr && !SameQuestion(DecodeQuestion(bytes), *mustBe)) return 0;
  uint8_t* counter = bytes.data() + (answeredRight ? kTimesRightAt : kTimesWrongAt);
  PutInt16(counter, static_cast<int16_t>(GetInt16(counter) + 1));
  result = platform::RecordWrite(f.file, n, bytes.data());
  if (result != 0) return result;
  counted = true;
  timesRight = GetInt16(bytes.data() + kTimesRightAt);
  timesWrong = GetInt16(bytes.data() + kTimesWrongAt);
  return 0;
}

// CountHeld with record n held for it: other nodes counting on other
// questions go on meanwhile.
int CountOnRecord(QuestionFile& f, int32_t n, bool answeredRight, const QuestionRec* mustBe, bool& counted,
                  int16_t& timesRight, int16_t& timesWrong) {
  counted = false;
  int result = platform::RecordHold(f.file, n);
  if (result != 0) return result;
  result = CountHeld(f, n, answeredRight, mustBe, counted, timesRight, timesWrong);
  int released = platform::RecordRelease(f.file);
  return result != 0 ? result : released;
}

}  // namespace

int CountAnswer(QuestionFile& f, int32_t n, bool answeredRight, int16_t& timesRight, int16_t& timesWrong) {
  bool counted;
  return CountOnRecord(f, n, answeredRight, nullptr, counted, timesRight, timesWrong);
}

bool SameQuestion(const QuestionRec& a, const QuestionRec& b) {
  // RecordNo and the two counters are left out, because moving a question or counting an answer
  // changes them.
  return a.QuestionLine1 == b.QuestionLine1 && a.QuestionLine2 == b.QuestionLine2 &&
         a.CorrectAnswer == b.CorrectAnswer && std::equal(a.Answers, a.Answers + 4, b.Answers);
}

bool EditedQuestion(const QuestionRec& now, const QuestionRec& before) {
  bool sameText = now.QuestionLine1 == before.QuestionLine1 && now.QuestionLine2 == before.QuestionLine2;
  int kept = (now.QuestionLine1 == before.QuestionLine1) + (now.QuestionLine2 == before.QuestionLine2) +
             (now.CorrectAnswer == before.CorrectAnswer);
  for (int k = 0; k < 4; ++k) kept += now.Answers[k] == before.Answers[k];
  return sameText || kept >= kEditedKeeps;
}

namespace {

// The first record that is the asked question, with the file locked.
int32_t FindSame(const QuestionFile& f, const QuestionRec& asked) {
  int32_t count = 0;
  if (QuestionRecordCount(f, count) != 0) return 0;
  std::vector<QuestionRec> chunk;
  for (int32_t first = 1; first < count; first += kFindChunk) {
    if (ReadQuestions(f, first, std::min(kFindChunk, count - first), chunk) != 0) return 0;
    for (size_t i = 0; i < chunk.size(); ++i) {
      if (SameQuestion(chunk[i], asked)) return first + static_cast<int32_t>(i);
    }
  }
  return 0;
}

// Where the asked question is now, with the file locked; 0 when nowhere.
// The same question where it was, else the same question moved, else the
// question where it was as the sysop has edited it since.
int32_t FindAsked(const QuestionFile& f, const QuestionRec& asked) {
  QuestionRec onDisk;
  bool there = asked.RecordNo > 0 && ReadQuestion(f, asked.RecordNo, onDisk) == 0;
  if (there && SameQuestion(onDisk, asked)) return asked.RecordNo;
  int32_t moved = FindSame(f, asked);
  if (moved > 0) return moved;
  return there && EditedQuestion(onDisk, asked) ? asked.RecordNo : 0;
}

}  // namespace

int CountAnswerOn(QuestionFile& f, const QuestionRec& asked, bool answeredRight, int16_t& timesRight,
                  int16_t& timesWrong, int32_t& countedAt) {
  countedAt = 0;
  if (asked.RecordNo > 0) {
    // Nearly always the question is still where it was: only its record is
    // held. A record that cannot be read there (the bank cut shorter) is
    // looked for below like a moved one.
    bool counted = false;
    int result = CountOnRecord(f, asked.RecordNo, answeredRight, &asked, counted, timesRight, timesWrong);
    if (counted || (result != 0 && result != platform::kDosShortRead)) {
      if (counted && result == 0) countedAt = asked.RecordNo;
      return result;
    }
  }
  // Moved, edited or deleted: the whole bank is looked through under its lock.
  FileLockGuard lock(f);
  if (lock.result != 0) return lock.result;
  int result = 0;
  int32_t at = FindAsked(f, asked);
  if (at > 0) {
    result = CountAnswer(f, at, answeredRight, timesRight, timesWrong);
    if (result == 0) countedAt = at;
  }
  int unlocked = lock.Release();
  return result != 0 ? result : unlocked;
}
