// The benches' full question bank: 32767 questions of the same shape after
// the placeholder, as a sysop's largest bank.
#pragma once

#include <fstream>
#include <string>

#include "common/records.h"

namespace bench {

constexpr int32_t kFullBank = 32767;

// Question i of the bank (1-based), its right answer turning A to D.
inline QuestionRec BenchQuestion(int32_t i) {
  QuestionRec q;
  q.RecordNo = static_cast<int16_t>(i);
  q.QuestionLine1 = "Which of these is question number " + std::to_string(i) + " of the bench bank?";
  q.QuestionLine2 = "A second line for good measure";
  q.Answers[0] = "The first answer";
  q.Answers[1] = "The second answer";
  q.Answers[2] = "The third answer";
  q.Answers[3] = "The fourth answer";
  q.CorrectAnswer = static_cast<uint8_t>(1 + i % 4);
  return q;
}

// QUESTION.DAT at `path`: the placeholder, then question(1) ..
// question(kFullBank).
inline void WriteFullBank(const std::string& path, QuestionRec (*question)(int32_t) = BenchQuestion) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int32_t i = 0; i <= kFullBank; ++i) {
    QuestionBytes b = EncodeQuestion(i == 0 ? EmptyQuestion() : question(i));
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
}

}  // namespace bench
