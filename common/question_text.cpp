// Export of the question bank to its text form and import back: the text is
// read whole and checked, the bank written in a few large transfers.
#include "common/question_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/sysop_log.h"
#include "common/val.h"
#include "platform/files/dos_files.h"

namespace {

constexpr char kCtrlZ = 26;
constexpr int kBlockLines = 10;
// Records written per transfer while importing.
constexpr int32_t kStoreRun = 1024;
// Records read per transfer while exporting.
constexpr int32_t kExportChunk = 2048;
// Problems named one by one in the sysop's log; the rest are counted.
constexpr size_t kLoggedProblems = 20;

// --- reading the text -------------------------------------------------------

bool TrailingByte(char c) { return c == kCtrlZ || c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// Where the text ends: at a Ctrl-Z that only line ends, blanks and Ctrl-Zs
// follow (a DOS editor's end mark), else at the physical end.
size_t TextEnd(std::string_view bytes) {
  size_t last = bytes.size();
  while (last > 0 && TrailingByte(bytes[last - 1])) --last;
  size_t mark = bytes.find(kCtrlZ, last);
  return mark == std::string_view::npos ? bytes.size() : mark;
}

// The lines of the text: CR LF, CR and LF each end one; a last line without
// its end counts too. Each keeps its first kMaxTextLine characters, without
// the Ctrl-Zs in it (such lines are copied into `cleaned`).
struct TextLines {
  std::vector<std::string_view> lines;
  std::vector<std::string> cleaned;
};

void SplitLines(std::string_view bytes, TextLines& out) {
  out.lines.reserve(bytes.size() / 16 + 1);
  const bool anyCtrlZ = bytes.find(kCtrlZ) != std::string_view::npos;
  if (anyCtrlZ) out.cleaned.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), kCtrlZ)));
  // The next CR and the next LF, each looked for again only once passed.
  size_t nextCr = bytes.find('\r'), nextLf = bytes.find('\n');
  size_t start = 0;
  while (start < bytes.size()) {
    if (nextCr < start) nextCr = bytes.find('\r', start);
    if (nextLf < start) nextLf = bytes.find('\n', start);
    size_t end = std::min({nextCr, nextLf, bytes.size()});
    std::string_view line = bytes.substr(start, end - start);
    if (anyCtrlZ && line.find(kCtrlZ) != std::string_view::npos) {
      std::string kept;
      for (char c : line)
        if (c != kCtrlZ) kept.push_back(c);
      out.cleaned.push_back(std::move(kept));  // reserved: earlier views stay valid
      line = out.cleaned.back();
    }
    out.lines.push_back(line.substr(0, platform::kMaxTextLine));
    if (end == bytes.size()) break;
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
}

std::string_view TextField(std::string_view line) { return line.substr(0, kQuestionTextCapacity); }

// A counter line: clamped to 16 bits, 0 when it is no number; either is
// reported.
int16_t ReadCounter(std::string_view line, int32_t lineNo, const char* what, QuestionTextRead& read) {
  int32_t value = 0;
  if (common::Val(line, value) != 0) {
    if (!line.empty())
      read.problems.push_back(
          {lineNo, false, std::string(what) + " '" + std::string(line) + "' is not a whole number; 0 taken"});
    return 0;
  }
  int32_t clamped = std::clamp<int32_t>(value, INT16_MIN, INT16_MAX);
  if (clamped != value)
    read.problems.push_back({lineNo, false,
                             std::string(what) + " " + std::to_string(value) +
                                 " does not fit in -32768 to 32767; " + std::to_string(clamped) + " taken"});
  return static_cast<int16_t>(clamped);
}

std::string_view LineAt(const std::vector<std::string_view>& lines, size_t i) {
  return i < lines.size() ? lines[i] : std::string_view();
}

// One block from line index `first`: an entry taken, refused, or no entry.
// `q` is scratch space, its texts reused from block to block.
// Each good entry's record goes to `sink` (none: only counted).
using RecordSink = void (*)(const QuestionBytes& record, void* context);

void ReadBlock(const std::vector<std::string_view>& lines, size_t first, QuestionRec& q,
               QuestionTextRead& read, RecordSink sink, void* context) {
  bool blank = true;
  for (size_t k = 0; k < kBlockLines; ++k) blank = blank && LineAt(lines, first + k).empty();
  if (blank) return;
  ++read.entries;
  const int32_t lineNo = static_cast<int32_t>(first) + 1;
  const size_t problemsBefore = read.problems.size();
  bool refused = false;
  auto refuse = [&](int32_t at, const std::string& what) {
    read.problems.push_back({at, true, what + "; entry not stored"});
    refused = true;
  };

  q.QuestionLine1.assign(TextField(LineAt(lines, first)));
  q.QuestionLine2.assign(TextField(LineAt(lines, first + 1)));
  if (q.QuestionLine1.empty()) refuse(lineNo, "no question on the entry's first line");
  for (int a = 0; a < 4; ++a) {
    q.Answers[a].assign(TextField(LineAt(lines, first + 2 + a)));
    if (q.Answers[a].empty()) refuse(lineNo + 2 + a, std::string("answer ") + char('A' + a) + " is empty");
  }
  std::string_view correct = LineAt(lines, first + 6);
  int32_t answer = 0;
  if (common::Val(correct, answer) != 0 || answer < 1 || answer > 4)
    refuse(lineNo + 6, "right answer '" + std::string(correct) + "' is not 1, 2, 3 or 4");
  q.CorrectAnswer = static_cast<uint8_t>(answer);
  q.TimesRight = ReadCounter(LineAt(lines, first + 7), lineNo + 7, "times right", read);
  q.TimesWrong = ReadCounter(LineAt(lines, first + 8), lineNo + 8, "times wrong", read);
  if (!LineAt(lines, first + 9).empty())
    read.problems.push_back(
        {lineNo + 9, false, "the separator line is not empty (is an entry above a line short or long?)"});

  if (refused) {
    // Only the reasons for refusing stay: the entry's other values are moot.
    auto from = read.problems.begin() + static_cast<std::ptrdiff_t>(problemsBefore);
    read.problems.erase(
        std::remove_if(from, read.problems.end(), [](const TextProblem& p) { return !p.refused; }),
        read.problems.end());
    return;
  }
  if (sink) sink(EncodeQuestion(q), context);
  read.firstLines.push_back(lineNo);
}

// --- writing ----------------------------------------------------------------

void AppendBlock(std::string& out, const QuestionRec& q) {
  auto line = [&out](std::string_view text) {
    out.append(text);
    out.append("\r\n");
  };
  line(q.QuestionLine1);
  line(q.QuestionLine2);
  for (const std::string& answer : q.Answers) line(answer);
  line(std::to_string(q.CorrectAnswer));
  line(std::to_string(q.TimesRight));
  line(std::to_string(q.TimesWrong));
  line("");
}

// The bank's record 0 as it is, or the empty placeholder.
QuestionBytes Placeholder(const QuestionFile& bank, int32_t records) {
  QuestionRec zero = EmptyQuestion();
  if (records > 0 && ReadQuestion(bank, 0, zero) != platform::kDosOk) zero = EmptyQuestion();
  return EncodeQuestion(zero);
}

// The records of the entries on their way to the bank, a run at a time:
// into a new bank that then replaces the old one (overwrite), or after the
// bank's last record (append).
struct BankWriter {
  QuestionFile* bank = nullptr;
  ImportMode mode = ImportMode::kOverwrite;
  platform::RecordReplacement replacement;
  std::vector<uint8_t> run;
  int32_t runStart = 0;  // position of the run's first record
  int32_t taken = 0;     // entries taken so far
  int32_t store = 0;     // entries to take
  int32_t start = 0;     // position of the first entry
  int error = platform::kDosOk;
  TextTransferProgress progress = nullptr;
  void* context = nullptr;
};

void WriteRun(BankWriter& w) {
  if (w.run.empty() || w.error != platform::kDosOk) return;
  const int32_t count = static_cast<int32_t>(w.run.size() / kQuestionRecSize);
  if (w.mode == ImportMode::kOverwrite)
    w.error = platform::RecordReplaceWrite(w.bank->file, w.replacement, w.run.data(), count);
  else
    w.error = platform::RecordWriteMany(w.bank->file, w.runStart, count, w.run.data());
  w.runStart += count;
  w.run.clear();
}

void TakeRecord(const QuestionBytes& record, void* context) {
  BankWriter& w = *static_cast<BankWriter*>(context);
  if (w.taken >= w.store || w.error != platform::kDosOk) return;
  const int32_t position = w.start + w.taken++;
  const size_t at = w.run.size();
  w.run.insert(w.run.end(), record.begin(), record.end());
  // RecordNo is the first field, 16 bits little-endian.
  w.run[at] = static_cast<uint8_t>(position);
  w.run[at + 1] = static_cast<uint8_t>(position >> 8);
  if (w.progress) w.progress(w.taken, w.store, w.context);
  if (w.run.size() >= static_cast<size_t>(kStoreRun) * kQuestionRecSize) WriteRun(w);
}

void ReadText(std::string_view bytes, QuestionTextRead& read, RecordSink sink, void* context);

// Pre: the bank is locked and the first `store` entries of the text fit
// from `start` on. Reads the text again, its entries straight to the bank.
int StoreQuestions(QuestionFile& bank, std::string_view bytes, int32_t store, int32_t start, int32_t records,
                   ImportMode mode, TextTransferProgress progress, void* context) {
  BankWriter w;
  w.bank = &bank;
  w.mode = mode;
  w.store = store;
  w.start = start;
  w.runStart = start;
  w.progress = progress;
  w.context = context;
  w.run.reserve(static_cast<size_t>(kStoreRun + 1) * kQuestionRecSize);
  if (mode == ImportMode::kOverwrite) {
    w.error = platform::RecordReplaceBegin(bank.file, w.replacement);
    if (w.error != platform::kDosOk) return w.error;
  }
  if (mode == ImportMode::kOverwrite || records == 0) {
    QuestionBytes zero = Placeholder(bank, records);
    w.run.insert(w.run.end(), zero.begin(), zero.end());
    w.runStart = 0;
  }
  QuestionTextRead again;
  ReadText(bytes, again, TakeRecord, &w);
  WriteRun(w);
  if (mode == ImportMode::kOverwrite) {
    if (w.error != platform::kDosOk) {
      platform::RecordReplaceAbandon(bank.file, w.replacement);
      return w.error;
    }
    return platform::RecordReplaceCommit(bank.file, w.replacement);
  }
  // Runs that could not all be written go again: the bank ends where it did.
  // Should that fail as well, the write's error is the one reported.
  if (w.error != platform::kDosOk) static_cast<void>(platform::RecordTruncate(bank.file, records));
  return w.error;
}

std::string Plural(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

namespace {

void ReadText(std::string_view bytes, QuestionTextRead& read, RecordSink sink, void* context) {
  TextLines text;
  SplitLines(bytes.substr(0, TextEnd(bytes)), text);
  const std::vector<std::string_view>& lines = text.lines;
  read.firstLines.reserve(lines.size() / kBlockLines + 1);
  QuestionRec scratch = EmptyQuestion();
  // A block starts at any line that more text follows.
  for (size_t first = 0; first + 1 < lines.size(); first += kBlockLines)
    ReadBlock(lines, first, scratch, read, sink, context);
}

void KeepRecord(const QuestionBytes& record, void* context) {
  auto& records = *static_cast<std::vector<uint8_t>*>(context);
  records.insert(records.end(), record.begin(), record.end());
}

}  // namespace

QuestionTextRead ParseQuestionText(std::string_view bytes) {
  QuestionTextRead read;
  read.records.resize(kQuestionRecSize);  // room for record 0
  ReadText(bytes, read, KeepRecord, &read.records);
  return read;
}

QuestionRec QuestionTextRead::Question(int32_t i) const {
  QuestionBytes bytes;
  auto from = records.begin() + static_cast<std::ptrdiff_t>(i + 1) * kQuestionRecSize;
  std::copy(from, from + kQuestionRecSize, bytes.begin());
  return DecodeQuestion(bytes);
}

bool TransferFailed(const TextTransferResult& r) {
  return r.code != platform::kDosOk || r.openFailed || r.nothingFound || r.stoppedStrict || r.notStored > 0;
}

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
  // The new file takes the old one's place in one rename, so it need not
  // wait for the disk: a kill or a crash leaves one or the other whole.
  writer.sync = false;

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
  std::vector<QuestionRec> chunk;
  std::string text;
  for (int32_t p = 1; p <= count && result.code == platform::kDosOk;) {
    const int32_t want = std::min(kExportChunk, count - p + 1);
    result.code = ReadQuestions(bank, p, want, chunk);
    if (result.code == platform::kDosOk && static_cast<int32_t>(chunk.size()) != want)
      result.code = platform::kDosShortRead;
    text.clear();
    for (const QuestionRec& q : chunk) AppendBlock(text, q);
    if (result.code == platform::kDosOk) result.code = platform::TextWrite(writer, text);
    if (result.code != platform::kDosOk) break;
    for (int32_t i = 0; i < want; ++i) {
      ++result.questions;
      if (progress) progress(p + i, count, context);
    }
    p += want;
  }
  int unlocked = UnlockQuestionFile(bank);
  if (result.code == platform::kDosOk) result.code = unlocked;
  if (result.code == platform::kDosOk) result.code = platform::TextFlush(writer);
  if (result.code != platform::kDosOk) {
    platform::TextAbandon(writer);
    return result;
  }

  if (platform::DosFileExists(textPath)) {
    std::string backup = std::string(textPath) + kBackupSuffix;
    result.code = platform::DosKeepBackup(textPath, backup);
    if (result.code != platform::kDosOk) {
      platform::TextAbandon(writer);
      return result;
    }
    result.backupKept = true;
  }
  result.code = platform::TextCommit(writer, platform::CommitOnError::kKeepOld);
  return result;
}

TextTransferResult ImportQuestionText(QuestionFile& bank, std::string_view textPath, ImportOptions options,
                                      TextTransferProgress progress, void* context) {
  TextTransferResult result;
  std::string bytes;
  int opened = platform::TextReadWhole(textPath, bytes);
  if (opened != platform::kDosOk) {
    result.code = opened;
    result.openFailed = true;
    return result;
  }
  // Read once to check; the entries go to the bank on a second reading, a
  // run at a time, so that a full bank is never built in memory.
  QuestionTextRead read;
  ReadText(bytes, read, nullptr, nullptr);
  result.entries = read.entries;
  result.refused = read.entries - read.Questions();
  result.problems = std::move(read.problems);
  if (options.strict && !result.problems.empty()) {
    result.stoppedStrict = true;
    return result;
  }
  if (read.Questions() == 0) {
    result.nothingFound = true;
    return result;
  }

  // Nobody else may add or move questions while positions are handed out:
  // without the lock the bank is left untouched.
  int locked = LockQuestionFile(bank);
  if (locked != platform::kDosOk) {
    result.code = locked;
    return result;
  }
  int32_t records = 0;
  result.code = QuestionRecordCount(bank, records);
  const int32_t start = options.mode == ImportMode::kAppend ? std::max(records, 1) : 1;
  const int32_t room = std::max(platform::kMaxRecordPosition - start + 1, 0);
  const int32_t found = read.Questions();
  const int32_t store = std::min(found, room);
  result.notStored = found - store;
  if (result.notStored > 0) {
    const int32_t after = result.notStored - 1;
    result.problems.push_back(
        {read.firstLines[static_cast<size_t>(store)], true,
         "the bank holds at most 32767 questions: this entry " +
             (after > 0 ? "and the " + Plural(after, "entry", "entries") + " after it were"
                        : std::string("was")) +
             " not stored"});
  }
  if (result.code == platform::kDosOk && options.strict && result.notStored > 0) result.stoppedStrict = true;
  if (result.code == platform::kDosOk && !result.stoppedStrict && store > 0) {
    result.code = StoreQuestions(bank, bytes, store, start, records, options.mode, progress, context);
    if (result.code == platform::kDosOk) result.questions = store;
  }
  int unlocked = UnlockQuestionFile(bank);
  if (result.code == platform::kDosOk) result.code = unlocked;
  return result;
}

std::string ProblemLine(std::string_view textPath, const TextProblem& problem) {
  return std::string(textPath) + " line " + std::to_string(problem.line) + ": " + problem.text;
}

void LogImport(const TextTransferResult& r, std::string_view textPath, std::string_view bankName) {
  const std::string text(textPath);
  if (r.openFailed) {
    common::LogSysopF("question text %s not read: %s", text.c_str(), platform::DosErrorText(r.code));
    return;
  }
  for (size_t i = 0; i < r.problems.size() && i < kLoggedProblems; ++i)
    common::LogSysop(ProblemLine(textPath, r.problems[i]));
  if (r.problems.size() > kLoggedProblems)
    common::LogSysopF("question text %s: %zu more problems", text.c_str(),
                      r.problems.size() - kLoggedProblems);
  const std::string bank(bankName);
  if (r.code != platform::kDosOk) {
    common::LogSysopF("question text %s not stored in %s: %s; the bank is as it was", text.c_str(),
                      bank.c_str(), platform::DosErrorText(r.code));
  } else if (r.stoppedStrict) {
    common::LogSysopF("question text %s not stored in %s: problems found; the bank is as it was",
                      text.c_str(), bank.c_str());
  } else if (r.nothingFound) {
    common::LogSysopF("question text %s holds no question to store; %s is as it was", text.c_str(),
                      bank.c_str());
  } else {
    common::LogSysopF(
        "question text %s: %d questions stored in %s, %d entries refused, %d beyond the bank's limit",
        text.c_str(), r.questions, bank.c_str(), r.refused, r.notStored);
  }
}

void LogExportFailure(const TextTransferResult& r, std::string_view textPath) {
  const std::string text(textPath);
  common::LogSysopF("question text %s not written: %s; any older file of that name is as it was",
                    text.c_str(), platform::DosErrorText(r.code));
}
