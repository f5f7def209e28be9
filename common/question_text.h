// The question text file: the question bank as plain text, to be edited with
// any text editor and read back.
//
// Each question is a block of ten lines ended by CR LF, in bank order, with
// nothing before the first block and nothing after the last:
//   1 QuestionLine1   2 QuestionLine2   3-6 answers A to D
//   7 CorrectAnswer   8 TimesRight      9 TimesWrong   (plain decimal)
//   10 an empty separator line
//
// Reading follows DOS text rules: a line ends at CR (an LF right after it
// belongs to the line end), an LF alone is an ordinary character, Ctrl-Z or
// the physical end ends the file, and lines past the end read as empty. Text
// lines keep their first 75 characters. A number line is a whole number
// (ParseWholeNumber; anything else, also an empty line, gives 0): line 7
// keeps its low 8 bits (no range check), lines 8 and 9 their low 16 bits.
// The end of the file is looked at only before each block, after the block's
// first line has been read, so a last block cut short is still taken (its
// missing lines empty, its numbers 0).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/record_file.h"

inline constexpr const char* kDefaultQuestionTextName = "Question.Txt";

// Called after each question: `done` of `total` questions for an export,
// `done` of `total` bytes of the text file for an import.
using TextTransferProgress = void (*)(int64_t done, int64_t total, void* context);

struct TextTransferResult {
  int code = 0;             // DOS result: 0 when everything went well
  bool openFailed = false;  // the text file could not be created (export) or opened (import)
  int32_t questions = 0;    // questions written to the text / into the bank
};

// Writes questions 1 .. count to the text file (an existing file is
// replaced; an empty bank gives an empty file). The first read or write error
// ends the export; the questions written before it stay in the file.
TextTransferResult ExportQuestionText(QuestionFile& bank, std::string_view textPath,
                                      TextTransferProgress progress = nullptr, void* context = nullptr);

enum class ImportMode {
  kOverwrite,  // the text's questions become questions 1, 2, ...; the rest of the bank goes
  kAppend,     // the text's questions follow the bank's last question
};

// Reads the text file into the bank, each question at its position with
// RecordNo set and Reserved zero, then cuts the bank after the last question
// read. A text file that cannot be opened leaves the bank untouched. The
// first read or write error ends the import after the question being handled
// has been written; the bank is then not cut, so the old questions beyond
// those written stay (`questions` tells how many were written). The bank is
// locked for the whole import.
TextTransferResult ImportQuestionText(QuestionFile& bank, std::string_view textPath, ImportMode mode,
                                      TextTransferProgress progress = nullptr, void* context = nullptr);
