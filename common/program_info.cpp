/*
 * Scans the command line for two GNU options and builds the version text, keeping no state between
 * calls.
 */
#include "common/program_info.h"

namespace common {

GnuOption FindGnuOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    std::string_view arg(argv[i]);
    // With `fw_bank -- --help` the scan ends here and the answer is kNone.
    if (arg == "--") break;  // what follows are names, not options
    if (arg == "--help") return GnuOption::kHelp;
    if (arg == "--version") return GnuOption::kVersion;
  }
  return GnuOption::kNone;
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " (Frothwit) " + kVersion +
         "\n"
         "Copyright (C) the Frothwit team.\n";
}

}  // namespace common
