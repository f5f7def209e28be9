#include "common/question_counts.h"

namespace {

constexpr int kTimesRightAt = 459;
constexpr int kTimesWrongAt = 461;

int16_t GetInt16(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

void PutInt16(uint8_t* at, int16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

int CountAnswer(QuestionFile& f, int32_t n, bool answeredRight, int16_t& timesRight, int16_t& timesWrong) {
  int result = LockQuestionFile(f);
  if (result != 0) return result;
  QuestionBytes bytes;
  result = platform::RecordRead(f.file, n, bytes.data());
  if (result == 0) {
    uint8_t* counter = bytes.data() + (answeredRight ? kTimesRightAt : kTimesWrongAt);
    PutInt16(counter, static_cast<int16_t>(GetInt16(counter) + 1));
    result = platform::RecordWrite(f.file, n, bytes.data());
  }
  if (result == 0) {
    timesRight = GetInt16(bytes.data() + kTimesRightAt);
    timesWrong = GetInt16(bytes.data() + kTimesWrongAt);
  }
  UnlockQuestionFile(f);
  return result;
}
