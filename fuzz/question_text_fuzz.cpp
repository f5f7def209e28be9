// The question text file as the import reads it.
#include "common/question_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuestionTextRead read = ParseQuestionText(fuzz::AsText(data, size));
  // Room for the bank's record 0, then one record per question.
  const size_t records = read.records.size() / kQuestionRecSize;
  fuzz::Require(read.records.size() % kQuestionRecSize == 0, "whole records");
  fuzz::Require(
      records == static_cast<size_t>(read.Questions()) + 1 || (read.Questions() == 0 && records <= 1),
      "one record per question");
  for (int32_t i = 0; i < read.Questions(); ++i) {
    QuestionRec q = read.Question(i);
    fuzz::Require(q.CorrectAnswer >= 1 && q.CorrectAnswer <= 4, "right answer 1 to 4");
  }
  return 0;
}
