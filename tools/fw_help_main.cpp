// fw_help: builds a help file of the utility (.HLP) from plain text.
//   fw_help TEXT HLP   each line of TEXT (at most 70 columns) becomes one
//                      71-byte record of HLP, after the unused record 0
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/program_info.h"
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
  std::ifstream in(textPath, std::ios::binary);
  if (!in) return Fail("cannot open " + textPath);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return Fail("cannot read " + textPath);

  std::string records, error;
  if (!BuildHelpFile(text.str(), records, error)) return Fail(textPath + ": " + error);

  std::ofstream out(helpPath, std::ios::binary | std::ios::trunc);
  out.write(records.data(), static_cast<std::streamsize>(records.size()));
  out.close();
  if (!out) return Fail("cannot write " + helpPath);
  return 0;
}
