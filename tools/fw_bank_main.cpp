// fw_bank: the question bank between its text form and QUESTION.DAT.
//   fw_bank import [--append] TEXT DAT   the text replaces (or extends) the bank
//   fw_bank export DAT TEXT              the bank is written out as text
#include <cstdio>
#include <string>
#include <string_view>

#include "common/program_info.h"
#include "common/question_text.h"
#include "common/record_file.h"
#include "platform/files/dos_files.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: fw_bank import [--append] TEXT DAT\n"
      "       fw_bank export DAT TEXT\n"
      "\n"
      "import  reads the question text file TEXT into the question bank DAT,\n"
      "        replacing its questions (--append: adding them after the last one);\n"
      "        a missing DAT is created\n"
      "export  writes the questions of DAT to the text file TEXT\n",
      out);
}

int Usage() {
  PrintUsage(stderr);
  return kExitUsage;
}

int Fail(const std::string& what, int code) {
  std::fprintf(stderr, "fw_bank: %s: Error #%d (%s)\n", what.c_str(), code, platform::DosErrorText(code));
  return kExitFailure;
}

int Import(const std::string& text, const std::string& dat, ImportMode mode) {
  // The text is tried first, so that a wrong name creates no bank.
  platform::TextReader probe;
  int opened = platform::TextOpenRead(probe, text, platform::LineEnds::kCr);
  if (opened != platform::kDosOk) return Fail("cannot open " + text, opened);
  platform::TextClose(probe);

  QuestionFile bank;
  int result = CreateQuestionFile(bank, EmptyQuestion(), dat);
  if (result != platform::kDosOk) return Fail("cannot open or create " + dat, result);
  TextTransferResult imported = ImportQuestionText(bank, text, mode);
  CloseQuestionFile(bank);
  if (imported.openFailed) return Fail("cannot open " + text, imported.code);
  if (imported.code != platform::kDosOk) {
    return Fail("import stopped after " + std::to_string(imported.questions) + " questions", imported.code);
  }
  return 0;
}

int Export(const std::string& dat, const std::string& text) {
  QuestionFile bank;
  int result = OpenQuestionFile(bank, dat);
  if (result != platform::kDosOk) return Fail("cannot open " + dat, result);
  TextTransferResult exported = ExportQuestionText(bank, text);
  CloseQuestionFile(bank);
  if (exported.openFailed) return Fail("cannot create " + text, exported.code);
  if (exported.code != platform::kDosOk) {
    return Fail("export stopped after " + std::to_string(exported.questions) + " questions", exported.code);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      PrintUsage(stdout);
      return 0;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_bank").c_str(), stdout);
      return 0;
    case common::GnuOption::kNone:
      break;
  }
  if (argc == 4 && std::string_view(argv[1]) == "import")
    return Import(argv[2], argv[3], ImportMode::kOverwrite);
  if (argc == 5 && std::string_view(argv[1]) == "import" && std::string_view(argv[2]) == "--append") {
    return Import(argv[3], argv[4], ImportMode::kAppend);
  }
  if (argc == 4 && std::string_view(argv[1]) == "export") return Export(argv[2], argv[3]);
  return Usage();
}
