// What every program says about itself: the GNU long options --help and
// --version, answered before anything else runs, and the version text (the
// project's one version number).
#pragma once

#include <string>
#include <string_view>

#include "frothwit_version.h"

namespace common {

inline constexpr const char* kVersion = FW_VERSION;

enum class GnuOption { kNone, kHelp, kVersion };

// The first of --help and --version among the arguments (argv[1] on), so
// `fw_bank import --help` helps too; kNone when neither is there.
GnuOption FindGnuOption(int argc, char** argv);

// "frothwit (Frothwit) 1.10" and the copyright line, each ended by a line end.
std::string VersionText(std::string_view program);

}  // namespace common
