// Export of the question bank to its text form and import back: the text is
// read whole and checked, the bank written in a few large transfers.
#include "common/question_text.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "common/sysop_log.h"
#include "common/val.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/terminal/console.h"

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
// its end counts too. Each is kept whole (so that a cut can be reported),
// without the Ctrl-Zs in it (such lines are copied into `cleaned`).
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
    out.lines.push_back(line);
    if (end == bytes.size()) break;
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
}

// A value quoted in a problem: a line of a megabyte is not repeated whole.
std::string Quoted(std::string_view line) {
  constexpr size_t kShown = 20;
  if (line.size() <= kShown) return "'" + std::string(line) + "'";
  return "'" + std::string(line.substr(0, kShown)) + "...'";
}

bool IsControl(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c < 0x20 || c == 0x7F;
}

// The first control character of a text (C0 or DEL), or npos.
size_t FindControl(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (IsControl(text[i])) return i;
  return std::string_view::npos;
}

std::string ControlName(unsigned char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02Xh", c);
  const char* name = c == 0 ? "NUL" : c == 9 ? "Tab" : c == 27 ? "Escape" : c == 0x7F ? "Delete" : nullptr;
  std::string shown = name ? name : "Ctrl-" + std::string(1, static_cast<char>('@' + c));
  return shown + " (" + hex + ")";
}

// A question line or answer as it is stored: its first 75 characters. A
// longer line is reported as cut; a control character refuses the entry.
std::string_view TextField(std::string_view line, int32_t lineNo, const char* what, QuestionTextRead& read,
                           bool& refused) {
  size_t control = FindControl(line);
  if (control != std::string_view::npos) {
    read.problems.push_back({lineNo, true,
                             std::string(what) + " holds the control character " +
                                 ControlName(static_cast<unsigned char>(line[control])) + " at column " +
                                 std::to_string(control + 1) + "; entry not stored"});
    refused = true;
  }
  if (line.size() > kQuestionTextCapacity)
    read.problems.push_back({lineNo, false,
                             std::string(what) + " has " + std::to_string(line.size()) +
                                 " characters: cut to " + std::to_string(kQuestionTextCapacity)});
  return line.substr(0, kQuestionTextCapacity);
}

// A counter line: clamped to 16 bits, 0 when it is no number; either is
// reported.
int16_t ReadCounter(std::string_view line, int32_t lineNo, const char* what, QuestionTextRead& read) {
  int32_t value = 0;
  if (common::Val(line, value) != 0) {
    if (!line.empty())
      read.problems.push_back(
          {lineNo, false, std::string(what) + " " + Quoted(line) + " is not a whole number; 0 taken"});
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

  q.QuestionLine1.assign(TextField(LineAt(lines, first), lineNo, "question line 1", read, refused));
  q.QuestionLine2.assign(TextField(LineAt(lines, first + 1), lineNo + 1, "question line 2", read, refused));
  if (q.QuestionLine1.empty()) refuse(lineNo, "no question on the entry's first line");
  for (int a = 0; a < 4; ++a) {
    const std::string name = std::string("answer ") + char('A' + a);
    q.Answers[a].assign(TextField(LineAt(lines, first + 2 + a), lineNo + 2 + a, name.c_str(), read, refused));
    if (q.Answers[a].empty()) refuse(lineNo + 2 + a, name + " is empty");
  }
  std::string_view correct = LineAt(lines, first + 6);
  int32_t answer = 0;
  if (common::Val(correct, answer) != 0 || answer < 1 || answer > 4)
    refuse(lineNo + 6, "right answer " + Quoted(correct) + " is not 1, 2, 3 or 4");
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

// --- the character set ------------------------------------------------------

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A byte order mark, or valid UTF-8 with at least one character beyond
// ASCII (a code page 437 text of letters is almost never valid UTF-8: its
// accented letters are lone continuation bytes).
bool LooksUtf8(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return true;
  bool beyondAscii = false;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    uint32_t codePoint = 0;
    size_t length = 0;
    if (platform::ScanUtf8(bytes.substr(i), codePoint, length) != platform::Utf8Scan::kComplete) return false;
    beyondAscii = true;
    i += length;
  }
  return beyondAscii;
}

std::string CodePointName(std::string_view original, uint32_t codePoint) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(codePoint));
  return std::string(original) + " (" + hex + ")";
}

// Pre: `bytes` are to be read as UTF-8. Their code page 437 form, line by
// line as SplitLines counts lines; each character code page 437 has no
// letter for becomes '?' and is reported at its line.
std::string Utf8ToBank(std::string_view bytes, QuestionTextRead& read) {
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  std::string out;
  out.reserve(bytes.size());
  int32_t line = 1;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      if (c == '\n' || (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++line;
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    uint32_t codePoint = 0;
    size_t length = 0;
    std::string what;
    int mapped = -1;
    if (platform::ScanUtf8(bytes.substr(i), codePoint, length) == platform::Utf8Scan::kComplete) {
      mapped = platform::Cp437FromCodePoint(codePoint);
      what = "character " + CodePointName(bytes.substr(i, length), codePoint) +
             " has no letter in code page 437";
    } else {
      length = 1;
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02Xh", c);
      what = std::string("byte ") + hex + " is not UTF-8";
    }
    if (mapped >= 0) {
      out.push_back(static_cast<char>(mapped));
    } else {
      out.push_back('?');
      ++read.unmappable;
      read.problems.push_back({line, false, what + ": stored as '?'"});
    }
    i += length;
  }
  return out;
}

// The text in the bank's code page: as it is, or turned from UTF-8 into
// `converted`.
std::string_view BankText(std::string_view bytes, TextCharset charset, QuestionTextRead& read,
                          std::string& converted) {
  read.utf8 = charset == TextCharset::kUtf8 || (charset == TextCharset::kDetect && LooksUtf8(bytes));
  if (!read.utf8) return bytes;
  converted = Utf8ToBank(bytes, read);
  return converted;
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

// The records of the entries on their way to the bank, a run at a time,
// into a new bank that then replaces the old one: for an append, the old
// bank's records are copied into it first.
struct BankWriter {
  QuestionFile* bank = nullptr;
  platform::RecordReplacement replacement;
  std::vector<uint8_t> run;
  const std::vector<bool>* take = nullptr;  // per good entry: stored, or skipped
  int32_t entry = 0;                        // good entries seen so far
  int32_t taken = 0;                        // entries taken so far
  int32_t store = 0;                        // entries to take
  int32_t start = 0;                        // position of the first entry
  int error = platform::kDosOk;
  TextTransferProgress progress = nullptr;
  void* context = nullptr;
};

void WriteRun(BankWriter& w) {
  if (w.run.empty() || w.error != platform::kDosOk) return;
  const int32_t count = static_cast<int32_t>(w.run.size() / kQuestionRecSize);
  w.error = platform::RecordReplaceWrite(w.bank->file, w.replacement, w.run.data(), count);
  w.run.clear();
}

void TakeRecord(const QuestionBytes& record, void* context) {
  BankWriter& w = *static_cast<BankWriter*>(context);
  const int32_t entry = w.entry++;
  if (!(*w.take)[static_cast<size_t>(entry)]) return;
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

// Pre: the bank is locked and the new bank begun. Copies the old bank's
// `records` records into it (the placeholder alone for an empty file), and
// gathers the identities of its questions into `known` when given.
int CopyOldBank(BankWriter& w, int32_t records, std::unordered_set<std::string>* known) {
  if (records == 0) {
    QuestionBytes zero = Placeholder(*w.bank, 0);
    w.run.assign(zero.begin(), zero.end());
    WriteRun(w);
    return w.error;
  }
  for (int32_t first = 0; first < records && w.error == platform::kDosOk;) {
    const int32_t want = std::min(kExportChunk, records - first);
    w.run.resize(static_cast<size_t>(want) * kQuestionRecSize);
    int32_t got = 0;
    int read = platform::RecordReadMany(w.bank->file, first, want, w.run.data(), got);
    if (read == platform::kDosOk && got != want) read = platform::kDosShortRead;
    if (read != platform::kDosOk) return read;
    if (known) {
      for (int32_t i = first == 0 ? 1 : 0; i < got; ++i) {
        QuestionBytes bytes;
        std::copy_n(w.run.begin() + static_cast<std::ptrdiff_t>(i) * kQuestionRecSize, kQuestionRecSize,
                    bytes.begin());
        known->insert(QuestionIdentity(DecodeQuestion(bytes)));
      }
    }
    WriteRun(w);
    first += got;
  }
  return w.error;
}

void ReadText(std::string_view bytes, QuestionTextRead& read, RecordSink sink, void* context);

// An append that skips what the bank holds: only then are identities gathered.
bool SkipsKnown(const ImportOptions& options) {
  return options.mode == ImportMode::kAppend && options.skipKnown;
}

// Which of the `entries` good entries to store: all of them, but for the
// ones whose `identities` (gathered only when skipping) are in `known`
// already or earlier in the text.
std::vector<bool> EntriesToTake(size_t entries, const std::vector<std::string>& identities,
                                std::unordered_set<std::string>& known, int32_t& skipped) {
  std::vector<bool> take(entries, true);
  skipped = 0;
  for (size_t i = 0; i < identities.size(); ++i) {
    if (known.insert(identities[i]).second) continue;
    take[i] = false;
    ++skipped;
  }
  return take;
}

void KeepIdentity(const QuestionBytes& record, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(QuestionIdentity(DecodeQuestion(record)));
}

std::string Plural(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Pre: the bank is locked and the text's good entries have these
// identities. Writes the new bank (the old one's records first, for an
// append) and puts it in the old one's place; a failure, or nothing to
// store, leaves the old bank as it was.
int StoreQuestions(QuestionFile& bank, std::string_view text, const std::vector<std::string>& identities,
                   const ImportOptions& options, const std::vector<int32_t>& firstLines,
                   TextTransferResult& result, TextTransferProgress progress, void* context) {
  int32_t records = 0;
  int code = QuestionRecordCount(bank, records);
  if (code != platform::kDosOk) return code;
  const bool append = options.mode == ImportMode::kAppend;
  BankWriter w;
  w.bank = &bank;
  w.progress = progress;
  w.context = context;
  w.run.reserve(static_cast<size_t>(kStoreRun + 1) * kQuestionRecSize);
  code = platform::RecordReplaceBegin(bank.file, w.replacement);
  if (code != platform::kDosOk) return code;

  std::unordered_set<std::string> known;
  if (append) {
    code = CopyOldBank(w, records, SkipsKnown(options) ? &known : nullptr);
  } else {
    QuestionBytes zero = Placeholder(bank, records);
    w.run.assign(zero.begin(), zero.end());
    WriteRun(w);
    code = w.error;
  }
  const std::vector<bool> take = EntriesToTake(firstLines.size(), identities, known, result.skipped);
  const int32_t wanted = static_cast<int32_t>(std::count(take.begin(), take.end(), true));
  w.start = append ? std::max(records, 1) : 1;
  const int32_t room = std::max(platform::kMaxRecordPosition - w.start + 1, 0);
  w.store = std::min(wanted, room);
  w.take = &take;
  result.notStored = wanted - w.store;
  if (result.notStored > 0) {
    // The first entry that does not fit: the (store + 1)th of those taken.
    size_t first = 0;
    for (int32_t seen = 0; first < take.size(); ++first)
      if (take[first] && seen++ == w.store) break;
    const int32_t after = result.notStored - 1;
    result.problems.push_back(
        {firstLines[first], true,
         "the bank holds at most 32767 questions: this entry " +
             (after > 0 ? "and the " + Plural(after, "entry", "entries") + " after it were"
                        : std::string("was")) +
             " not stored"});
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const TextProblem& a, const TextProblem& b) { return a.line < b.line; });
  }
  if (code == platform::kDosOk && options.strict && result.notStored > 0) result.stoppedStrict = true;
  if (code != platform::kDosOk || result.stoppedStrict || w.store == 0) {
    platform::RecordReplaceAbandon(bank.file, w.replacement);
    return code;
  }
  QuestionTextRead again;
  ReadText(text, again, TakeRecord, &w);
  WriteRun(w);
  if (w.error != platform::kDosOk) {
    platform::RecordReplaceAbandon(bank.file, w.replacement);
    return w.error;
  }
  code = platform::RecordReplaceCommit(bank.file, w.replacement);
  if (code == platform::kDosOk) result.questions = w.store;
  return code;
}

}  // namespace

namespace {

// Header text as shown: blanks trimmed, control characters made harmless.
std::string HeaderText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (IsControl(c)) c = '?';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  size_t lead = out.find_first_not_of(' ');
  return lead == std::string::npos ? std::string() : out.substr(lead);
}

// A pack's header: "@pack NAME" and "@about ONE LINE" as the text's first
// two lines. Returns how many lines it takes (0 or 2).
size_t ReadHeader(const std::vector<std::string_view>& lines, QuestionTextRead& read) {
  constexpr std::string_view kName = "@pack ", kAbout = "@about ";
  if (lines.size() < 2 || !lines[0].starts_with(kName) || !lines[1].starts_with(kAbout)) return 0;
  read.packName = HeaderText(lines[0].substr(kName.size()));
  read.packAbout = HeaderText(lines[1].substr(kAbout.size()));
  return 2;
}

void ReadText(std::string_view bytes, QuestionTextRead& read, RecordSink sink, void* context) {
  TextLines text;
  SplitLines(bytes.substr(0, TextEnd(bytes)), text);
  const std::vector<std::string_view>& lines = text.lines;
  read.firstLines.reserve(lines.size() / kBlockLines + 1);
  QuestionRec scratch = EmptyQuestion();
  // A block starts at any line that more text follows.
  for (size_t first = ReadHeader(lines, read); first + 1 < lines.size(); first += kBlockLines)
    ReadBlock(lines, first, scratch, read, sink, context);
  std::stable_sort(read.problems.begin(), read.problems.end(),
                   [](const TextProblem& a, const TextProblem& b) { return a.line < b.line; });
}

void KeepRecord(const QuestionBytes& record, void* context) {
  auto& records = *static_cast<std::vector<uint8_t>*>(context);
  records.insert(records.end(), record.begin(), record.end());
}

}  // namespace

QuestionTextRead ParseQuestionText(std::string_view bytes, TextCharset charset) {
  QuestionTextRead read;
  read.records.resize(kQuestionRecSize);  // room for record 0
  std::string converted;
  ReadText(BankText(bytes, charset, read, converted), read, KeepRecord, &read.records);
  return read;
}

std::string QuestionIdentity(const QuestionRec& q) {
  std::string identity = q.QuestionLine1 + '\n' + q.QuestionLine2;
  for (const std::string& answer : q.Answers) identity += '\n' + answer;
  identity += '\n';
  identity += static_cast<char>('0' + q.CorrectAnswer % 10);
  return identity;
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
  std::string converted;
  const std::string_view text = BankText(bytes, options.charset, read, converted);
  std::vector<std::string> identities;
  ReadText(text, read, SkipsKnown(options) ? KeepIdentity : nullptr, &identities);
  result.entries = read.entries;
  result.refused = read.entries - read.Questions();
  result.packName = read.packName;
  result.packAbout = read.packAbout;
  result.utf8 = read.utf8;
  result.unmappable = read.unmappable;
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
  result.code = StoreQuestions(bank, text, identities, options, read.firstLines, result, progress, context);
  int unlocked = UnlockQuestionFile(bank);
  if (result.code == platform::kDosOk) result.code = unlocked;
  return result;
}

namespace {

// Pre: `record` is kQuestionRecSize bytes. Its length bytes and right
// answer are as a bank's are.
bool LooksLikeQuestionRecord(const uint8_t* record) {
  constexpr size_t kLengthBytes[] = {2, 78, 155, 231, 307, 383};
  constexpr size_t kCorrectAnswerByte = 154;
  for (size_t at : kLengthBytes)
    if (record[at] > kQuestionTextCapacity) return false;
  return record[kCorrectAnswerByte] <= 4;
}

}  // namespace

BankFileKind IdentifyBankFile(std::string_view dosPath) {
  if (!platform::DosFileExists(dosPath)) return BankFileKind::kMissing;
  const std::string path = platform::ResolveDosPath(dosPath);
  if (!platform::IsRegularFile(path)) return BankFileKind::kOther;
  std::string bytes;
  if (platform::TextReadWhole(dosPath, bytes) != platform::kDosOk) return BankFileKind::kOther;
  if (bytes.empty()) return BankFileKind::kEmpty;
  if (bytes.size() % kQuestionRecSize == 0) {
    bool bank = true;
    for (size_t at = 0; bank && at < bytes.size(); at += kQuestionRecSize)
      bank = LooksLikeQuestionRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
    if (bank) return BankFileKind::kQuestionBank;
  }
  return bytes.find('\0') == std::string::npos ? BankFileKind::kText : BankFileKind::kOther;
}

std::string ProblemLine(std::string_view textPath, const TextProblem& problem) {
  return std::string(textPath) + " line " + std::to_string(problem.line) + ": " + problem.text;
}

void LogImport(const TextTransferResult& r, std::string_view textPath, std::string_view bankName) {
  const std::string text(textPath);
  if (r.openFailed) {
    common::LogSysopF("question text not read: %s", common::FileCodeReason(text, r.code).c_str());
    return;
  }
  for (size_t i = 0; i < r.problems.size() && i < kLoggedProblems; ++i)
    common::LogSysop(ProblemLine(textPath, r.problems[i]));
  if (r.problems.size() > kLoggedProblems)
    common::LogSysopF("question text %s: %zu more problems", text.c_str(),
                      r.problems.size() - kLoggedProblems);
  const std::string bank(bankName);
  if (r.code != platform::kDosOk) {
    common::LogSysopF("question text %s not stored, the bank is as it was: %s", text.c_str(),
                      common::FileCodeReason(bank, r.code).c_str());
  } else if (r.stoppedStrict) {
    common::LogSysopF("question text %s not stored in %s: problems found; the bank is as it was",
                      text.c_str(), bank.c_str());
  } else if (r.nothingFound) {
    common::LogSysopF("question text %s holds no question to store; %s is as it was", text.c_str(),
                      bank.c_str());
  } else {
    common::LogSysopF(
        "question text %s: %d questions stored in %s, %d entries refused, %d skipped as already in the bank, "
        "%d beyond the bank's limit",
        text.c_str(), r.questions, bank.c_str(), r.refused, r.skipped, r.notStored);
  }
}

void LogExportFailure(const TextTransferResult& r, std::string_view textPath) {
  const std::string text(textPath);
  common::LogSysopF("question text not written, any older file of that name is as it was: %s",
                    common::FileCodeReason(text, r.code).c_str());
}
