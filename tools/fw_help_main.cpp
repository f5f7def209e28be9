// fw_help: builds a help file of the utility (.HLP) from plain text.
//   fw_help TEXT HLP   each line of TEXT (at most 70 columns) becomes one
//                      71-byte record of HLP, after the unused record 0
#include <cstdio>
#include <string>

#include "common/program_info.h"
#include "common/sysop_log.h"
#include "platform/files/host_files.h"
#include "screenkit/help_file.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: fw_help TEXT HLP\n"
      "\n"
      "Builds the help file HLP from the plain text file TEXT: one line of\n"
      "at most 70 columns per help line (tabs stop every 8 columns).\n",
      out);
}

int Usage() {
  PrintUsage(stderr);
  return kExitUsage;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "fw_help: %s\n", message.c_str());
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      PrintUsage(stdout);
      return 0;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_help").c_str(), stdout);
      return 0;
    case common::GnuOption::kNone:
      break;
  }
  if (argc != 3) return Usage();
  const std::string textPath = argv[1], helpPath = argv[2];
  std::string text;
  if (int err = platform::ReadWholeFile(textPath, text); err != 0)
    return Fail("cannot read " + common::FileReason(textPath, err));

  std::string records, error;
  if (!BuildHelpFile(text, records, error)) return Fail(textPath + ": " + error);

  if (int err = platform::WriteWholeFile(helpPath, records); err != 0)
    return Fail("cannot write " + common::FileReason(helpPath, err));
  return 0;
}
