// Export of the question bank to its text form and import back.
#include "common/question_text.h"

#include <string>

#include "common/whole_number.h"
#include "platform/files/dos_files.h"

namespace {

int WriteBlock(platform::TextWriter& w, const QuestionRec& q) {
  platform::TextWriteLine(w, q.QuestionLine1);
  platform::TextWriteLine(w, q.QuestionLine2);
  for (const std::string& answer : q.Answers) platform::TextWriteLine(w, answer);
  platform::TextWriteLine(w, std::to_string(q.CorrectAnswer));
  platform::TextWriteLine(w, std::to_string(q.TimesRight));
  platform::TextWriteLine(w, std::to_string(q.TimesWrong));
  return platform::TextWriteLine(w, "");
}

std::string ReadText(platform::TextReader& r) {
  std::string line;
  platform::TextReadLine(r, line);
  if (line.size() > kQuestionTextCapacity) line.resize(kQuestionTextCapacity);
  return line;
}

int32_t ReadNumber(platform::TextReader& r) {
  std::string line;
  platform::TextReadLine(r, line);
  int32_t value;
  ParseWholeNumber(line, value);  // not a number: 0
  return value;
}

}  // namespace

TextTransferResult ExportQuestionText(QuestionFile& bank, std::string_view textPath,
                                      TextTransferProgress progress, void* context) {
  TextTransferResult result;
  platform::TextWriter writer;
  int created = platform::TextCreate(writer, textPath);
  if (created != platform::kDosOk) {
    result.code = created;
    result.openFailed = true;
    return result;
  }

  // Locked, the export is one consistent picture of the bank. Without the
  // lock there is no such picture, and the old text file stays as it was.
  int locked = LockQuestionFile(bank);
  if (locked != platform::kDosOk) {
    platform::TextAbandon(writer);
    result.code = locked;
    return result;
  }
  int32_t records = 0;
  result.code = QuestionRecordCount(bank, records);
  const int32_t count = records > 0 ? records - 1 : 0;
  for (int32_t p = 1; p <= count && result.code == platform::kDosOk; ++p) {
    QuestionRec q;
    result.code = ReadQuestion(bank, p, q);
    if (result.code == platform::kDosOk) {
      result.code = WriteBlock(writer, q);
      ++result.questions;
    }
    if (progress) progress(p, count, context);
  }
  int unlocked = UnlockQuestionFile(bank);
  if (result.code == platform::kDosOk) result.code = unlocked;

  int committed = platform::TextCommit(writer, platform::CommitOnError::kKeepWritten);
  if (result.code == platform::kDosOk) result.code = committed;
  return result;
}

TextTransferResult ImportQuestionText(QuestionFile& bank, std::string_view textPath, ImportMode mode,
                                      TextTransferProgress progress, void* context) {
  TextTransferResult result;
  platform::TextReader reader;
  int opened = platform::TextOpenRead(reader, textPath, platform::LineEnds::kCr);
  if (opened != platform::kDosOk) {
    result.code = opened;
    result.openFailed = true;
    return result;
  }

  // Nobody else may add or move questions while positions are handed out:
  // without the lock the bank is left untouched.
  int locked = LockQuestionFile(bank);
  if (locked != platform::kDosOk) {
    platform::TextClose(reader);
    result.code = locked;
    return result;
  }
  int32_t pos = 1;
  if (mode == ImportMode::kAppend) {
    int32_t records = 0;
    result.code = QuestionRecordCount(bank, records);
    pos = records > 0 ? records : 1;
  }
  if (result.code != platform::kDosOk) {
    (void)UnlockQuestionFile(bank);  // the count's error is the one to report
    platform::TextClose(reader);
    return result;
  }

  QuestionRec q = EmptyQuestion();
  std::string first = ReadText(reader);
  while (result.code == platform::kDosOk && !platform::TextEof(reader)) {
    q.QuestionLine1 = first;
    q.QuestionLine2 = ReadText(reader);
    for (std::string& answer : q.Answers) answer = ReadText(reader);
    q.CorrectAnswer = static_cast<uint8_t>(ReadNumber(reader));
    q.TimesRight = static_cast<int16_t>(ReadNumber(reader));
    q.TimesWrong = static_cast<int16_t>(ReadNumber(reader));
    result.code = reader.error;

    // Positions beyond the 16-bit RecordNo cannot be written.
    int written = platform::kDosShortWrite;
    if (pos <= platform::kMaxRecordPosition) {
      q.RecordNo = static_cast<int16_t>(pos);
      written = WriteQuestion(bank, q);
    }
    if (written == platform::kDosOk) ++result.questions;
    if (result.code == platform::kDosOk) result.code = written;

    ReadText(reader);  // the separator, whatever it holds
    ++pos;
    q = EmptyQuestion();
    first = ReadText(reader);
    if (progress) progress(reader.consumed, reader.size, context);
  }

  // A read error can also end the file before a block starts; it is an
  // error all the same. Only a complete import cuts the bank after the last
  // question read: after an error the questions the import never reached
  // stay (in overwrite mode the old questions beyond those written), so a
  // failing disk or a cut-off file costs nothing that was not replaced.
  if (result.code == platform::kDosOk) result.code = reader.error;
  if (result.code == platform::kDosOk) result.code = TruncateQuestions(bank, pos);
  int unlocked = UnlockQuestionFile(bank);
  if (result.code == platform::kDosOk) result.code = unlocked;
  platform::TextClose(reader);
  return result;
}
