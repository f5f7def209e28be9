// The question text file: the question bank as plain text, to be edited with
// any text editor and read back.
//
// Each question is a block of ten lines ended by CR LF, in bank order, with
// nothing before the first block and nothing after the last:
//   1 QuestionLine1   2 QuestionLine2   3-6 answers A to D
//   7 CorrectAnswer   8 TimesRight      9 TimesWrong   (plain decimal)
//   10 an empty separator line
//
// A question pack is such a file with two header lines before its first
// block, "@pack NAME" and "@about ONE LINE": the importer shows them and
// keeps them out of the bank.
//
// Reading takes the file as DOS, Linux and old Mac editors save it: a line
// ends at CR LF, CR or LF. A Ctrl-Z with nothing but line ends, blanks and
// further Ctrl-Zs after it is a DOS editor's end mark and ends the file;
// anywhere else it is dropped from its line, so it never cuts the bank. The
// bank holds code page 437: a file in UTF-8 (told, or found to be: a byte
// order mark, or valid UTF-8 with at least one character beyond ASCII) is
// turned into it, a character code page 437 has no letter for becoming '?'.
// Text lines keep their first 75 characters. Number lines are whole numbers
// (common::Val). The end of the file is looked at only before each
// block, after its first line, so a last block cut short is still taken.
//
// Every block is checked before anything is stored. An entry without its
// question line or one of its four answers, with a right answer other than
// 1 to 4, or with a control character in its texts (an escape sequence
// would reach every caller's terminal as it is) is refused: reported with
// its line number and not stored. A count outside -32768..32767 is clamped
// and one that is no number taken as 0, a line cut to 75 characters and a
// character stored as '?', each reported. A block of ten empty lines is no
// entry (blank lines at the end of a file are harmless).
//
// Guarantees: an import changes the bank only when it has questions to
// store, and then completely or not at all: both kinds write a whole new
// bank and rename it into place, so a kill midway leaves the old bank. An
// appending import may skip the questions the bank holds already (the same
// question lines and answers), so that a pack added twice adds nothing the
// second time. An export that fails leaves the old text file as it was; one that
// succeeds keeps the file it replaces as NAME.BAK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_file.h"

inline constexpr const char* kDefaultQuestionTextName = "Question.Txt";
inline constexpr const char* kBackupSuffix = ".BAK";

// Called after each question written to the text (export) or stored in the
// bank (import): `done` of `total` questions.
using TextTransferProgress = void (*)(int64_t done, int64_t total, void* context);

// What the text file is written in.
enum class TextCharset : uint8_t {
  kDetect,  // UTF-8 when it has a byte order mark or is valid UTF-8 beyond ASCII
  kCp437,   // the bytes as they are
  kUtf8,
};

// One thing wrong with the text file, at a line (1-based).
struct TextProblem {
  int32_t line = 0;
  bool refused = false;  // the entry is not stored (else a value was made to fit)
  std::string text;      // what is wrong, in the sysop's words
};

// The text file read and checked: the entries that can be stored, already
// as QUESTION.DAT records (RecordNo 0, Reserved zero), after a first record's
// room left zero for the bank's record 0, so that the whole can go to the
// file as it stands; the line each entry begins on; the problems found.
struct QuestionTextRead {
  std::vector<uint8_t> records;
  std::vector<int32_t> firstLines;
  std::vector<TextProblem> problems;  // in the order of their lines
  int32_t entries = 0;                // blocks that held an entry, stored or refused
  std::string packName, packAbout;    // a pack's header, else empty
  bool utf8 = false;                  // read as UTF-8 and turned into code page 437
  int32_t unmappable = 0;             // UTF-8 characters stored as '?'
  int32_t Questions() const { return static_cast<int32_t>(firstLines.size()); }
  QuestionRec Question(int32_t i) const;  // entry i, from 0
};
QuestionTextRead ParseQuestionText(std::string_view bytes, TextCharset charset = TextCharset::kDetect);

// What marks a question as the same as another, for skipping the questions
// a bank holds already: its two lines and four answers as they stand and
// which answer is right (not its counters, nor where it stands).
std::string QuestionIdentity(const QuestionRec& q);

struct [[nodiscard]] TextTransferResult {
  int code = 0;             // DOS result: 0 when no file operation failed
  bool openFailed = false;  // the text file could not be created (export) or read (import)
  int32_t questions = 0;    // questions written to the text / stored in the bank
  // Import only.
  int32_t entries = 0;              // entries found in the text
  int32_t refused = 0;              // entries not stored because of their problems
  int32_t notStored = 0;            // good entries beyond the bank's 32767 questions
  int32_t skipped = 0;              // entries the bank held already (append), or repeated in the text
  std::string packName, packAbout;  // a pack's header
  bool utf8 = false;                // the text was UTF-8
  int32_t unmappable = 0;           // characters stored as '?'
  bool nothingFound = false;        // no entry to store: the bank was left as it was
  bool stoppedStrict = false;       // problems found with `strict`: the bank was left as it was
  std::vector<TextProblem> problems;
  // Export only: the file replaced was kept as NAME.BAK.
  bool backupKept = false;
};

// True when the import or export did not do all it was asked to.
bool TransferFailed(const TextTransferResult& result);

// Writes questions 1 .. count to the text file (an empty bank gives an empty
// file) under the bank's lock. The first read or write error ends the
// export and leaves an older text file as it was; otherwise an older file of
// that name becomes NAME.BAK (when that cannot be made, the export is not
// made either and the old file stays).
TextTransferResult ExportQuestionText(QuestionFile& bank, std::string_view textPath,
                                      TextTransferProgress progress = nullptr, void* context = nullptr);

enum class ImportMode {
  kOverwrite,  // the text's questions become questions 1, 2, ...; the rest of the bank goes
  kAppend,     // the text's questions follow the bank's last question
};

struct ImportOptions {
  ImportMode mode = ImportMode::kOverwrite;
  bool strict = false;  // any problem leaves the bank as it was
  TextCharset charset = TextCharset::kDetect;
  // Appending: skip the entries the bank holds already or the text repeats
  // (a pack added twice adds nothing the second time).
  bool skipKnown = false;
};

// Reads and checks the text file, then stores its entries in the bank under
// the bank's lock, each at its position with RecordNo set; appending with
// `skipKnown`, the entries the bank holds already, or that the text
// repeats, are skipped (`skipped`). Entries beyond
// the 32767 questions a bank can number are not stored (`notStored`, and a
// problem at the first of them). A text file that cannot be read, or holds
// no entry to store, leaves the bank untouched.
TextTransferResult ImportQuestionText(QuestionFile& bank, std::string_view textPath, ImportOptions options,
                                      TextTransferProgress progress = nullptr, void* context = nullptr);
inline TextTransferResult ImportQuestionText(QuestionFile& bank, std::string_view textPath, ImportMode mode) {
  return ImportQuestionText(bank, textPath, ImportOptions{mode, false});
}

// What a file named on a command line is, so that a bank is never written
// over a file that is not one, nor a text over a bank (names the wrong way
// round).
enum class BankFileKind {
  kMissing,
  kEmpty,         // 0 bytes
  kQuestionBank,  // whole records, each with text lengths of at most 75 and a right answer of 0 to 4
  kText,          // a regular file without NUL bytes
  kOther,         // anything else: a binary file, a directory, a device
};
BankFileKind IdentifyBankFile(std::string_view dosPath);

// "Question.Txt line 17: answer C is empty; entry not stored".
std::string ProblemLine(std::string_view textPath, const TextProblem& problem);

// Puts the import's outcome in the sysop's log: what was stored where, and
// the first problems with their lines (the rest counted), or the failure.
void LogImport(const TextTransferResult& result, std::string_view textPath, std::string_view bankName);
// The same for an export that failed.
void LogExportFailure(const TextTransferResult& result, std::string_view textPath);
