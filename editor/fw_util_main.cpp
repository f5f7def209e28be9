// fw_util: the sysop's full-screen utility for the configuration, the
// question bank and the player file, run in the door's directory; and, with
// --init DIR, the maker of a ready door directory.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "common/game_config.h"
#include "common/program_info.h"
#include "common/sysop_log.h"
#include "editor/door_directory.h"
#include "editor/editor_main_menu.h"
#include "editor/editor_state.h"
#include "platform/process/program_path.h"
#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"
#include "screenkit/help_system.h"
#include "screenkit/kit_context.h"
#include "screenkit/kit_state.h"

namespace {

// These values are promised to scripts in the exit status lines of kHelp; change both together.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    "Usage: fw_util\n"
    "       fw_util --init DIR [--bbs-name NAME] [--sysop NAME] [--packs all|NAME,...]\n"
    "               [--force]\n"
    "\n"
    "Without options, the full-screen utility for the door in the current\n"
    "directory: the configuration (FROTHWIT.CFG), the question bank\n"
    "(QUESTION.DAT) and the players (PLAYERS.DAT). F1 shows help on each screen.\n"
    "\n"
    "  --init DIR       make DIR a ready door directory from the installed shared\n"
    "                   files: FROTHWIT.CFG, QUESTION.DAT with the starter bank,\n"
    "                   an empty PLAYERS.DAT, GAMEINFO.FW for this month, the\n"
    "                   caller screens and the help files\n"
    "  --bbs-name NAME  the BBS's name for FROTHWIT.CFG (asked when missing)\n"
    "  --sysop NAME     the sysop's name for FROTHWIT.CFG (asked when missing)\n"
    "  --packs LIST     add question packs to the bank after the starter bank:\n"
    "                   all, or pack names separated by commas ('fw_bank packs'\n"
    "                   lists them)\n"
    "  --force          replace the files of a door that is already there\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Environment: FROTHWIT_SHARE names the shared files' directory (default:\n"
    "../share/frothwit beside the program). Exit status: 0 done, 1 the door\n"
    "directory could not be made (the message says why), 2 wrong usage.\n";

// The two flags tell a name that was given, even an empty one, from a name that was left out; only
// the latter is asked for or filled with a default.
struct InitOptions {
  DoorDirectoryRequest request;
  bool haveBbsName = false, haveSysop = false;
};

int UsageError(const std::string& what) {
  std::fprintf(stderr, "fw_util: %s\nTry 'fw_util --help' for more information.\n", what.c_str());
  return kExitUsage;
}

// "--name VALUE" or "--name=VALUE"; advances `i` past what it took.
bool TakeValue(int argc, char** argv, int& i, std::string_view name, std::string& value) {
  std::string_view arg(argv[i]);
  if (arg == name) {
    // An option standing last without a value is refused here without an error of its own; it then
    // matches no other branch in RunCommandLine and ends in the "missing value" message.
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
  }
  // The length test comes first so that arg[name.size()] exists. For "--init=door" the name has 6
  // characters, arg[6] is '=' and the value starts at 7: "door". "--initial=x" is refused because
  // arg[6] is 'i'.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

// An answer typed at a terminal; the default when the answer is empty.
std::string Ask(const char* question, const std::string& fallback) {
  std::printf("%s [%s]: ", question, fallback.c_str());
  // The prompt has no line end, so it is flushed to be visible before the program waits for the
  // answer.
  std::fflush(stdout);
  std::string answer;
  // End of input counts as an empty answer and so gives the default.
  if (!std::getline(std::cin, answer)) answer.clear();
  // Drops the carriage return of a line ended by CR LF, which would otherwise be stored as part of
  // the name.
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer.empty() ? fallback : answer;
}

int InitDoorDirectory(InitOptions options) {
  DoorDirectoryRequest& request = options.request;
  GameConfig defaults = DefaultGameConfig();
  // Without a terminal on standard input nothing is asked and the defaults are taken, so a script
  // does not hang on a prompt.
  bool ask = platform::StandardInputIsTerminal();
  if (!options.haveBbsName) request.bbsName = ask ? Ask("BBS name", defaults.BbsName) : defaults.BbsName;
  if (!options.haveSysop)
    request.sysopName = ask ? Ask("Sysop's name", defaults.SysopName) : defaults.SysopName;
  request.shareDir = FindSharedFiles();
  DoorDirectoryResult result = MakeDoorDirectory(request);
  // The message already names the file and the reason, so it is printed as it stands, on standard
  // error.
  if (!result.made) {
    std::fprintf(stderr, "fw_util: %s\n", result.message.c_str());
    return kExitFailure;
  }
  std::printf("The door directory %s is ready:\n", request.directory.c_str());
  for (const std::string& file : result.files) std::printf("  %s\n", file.c_str());
  for (const QuestionPack& pack : result.packs)
    std::printf("Question pack %s (%s): %d questions added.\n", pack.name.c_str(), pack.title.c_str(),
                pack.questions);
  std::printf(
      "%d questions in the bank; BBS \"%s\", sysop \"%s\".\n"
      "The rankings bulletins will be %s and %s.\n"
      "Run fw_util in the directory to change the settings; run frothwit there\n"
      "from your BBS (frothwit(6)), or 'frothwit /L' there for a local game.\n",
      result.questions, request.bbsName.c_str(), request.sysopName.c_str(), result.asciiBulletin.c_str(),
      result.ansiBulletin.c_str());
  return 0;
}

// Returns -1 when the utility itself is to run, else the exit code.
int RunCommandLine(int argc, char** argv) {
  // Looked for ahead of all other parsing, so a help or version request found there is answered
  // even beside options that would be refused below.
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      std::fputs(kHelp, stdout);
      return 0;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_util").c_str(), stdout);
      return 0;
    case common::GnuOption::kNone:
      break;
  }
  // No arguments at all is the only way to the full-screen utility; any option leads to --init or
  // to a usage error.
  if (argc <= 1) return -1;
  InitOptions options;
  bool init = false;
  for (int i = 1; i < argc; ++i) {
    // Taken before TakeValue can advance i, so the error message below names the option itself and
    // not its value.
    std::string_view arg(argv[i]);
    if (TakeValue(argc, argv, i, "--init", options.request.directory)) {
      init = true;
    } else if (TakeValue(argc, argv, i, "--bbs-name", options.request.bbsName)) {
      options.haveBbsName = true;
    } else if (TakeValue(argc, argv, i, "--sysop", options.request.sysopName)) {
      options.haveSysop = true;
    } else if (TakeValue(argc, argv, i, "--packs", options.request.packs)) {
      // An empty list means "no packs" in the request, so "--packs=" is refused instead of being
      // silently ignored.
      if (options.request.packs.empty()) return UsageError("--packs needs 'all' or pack names");
    } else if (arg == "--force") {
      options.request.force = true;
    } else {
      return UsageError("unknown option or missing value: '" + std::string(arg) + "'");
    }
  }
  // Checked after the loop, so the options may come in any order. It also catches "--init=" with
  // an empty directory.
  if (!init || options.request.directory.empty())
    return UsageError("--bbs-name, --sysop, --packs and --force go with --init DIR");
  return InitDoorDirectory(options);
}

}  // namespace

int main(int argc, char** argv) {
  int code = RunCommandLine(argc, argv);
  // Only -1 goes on to the utility, so the command line answers and --init never touch the
  // terminal mode.
  if (code >= 0) return code;
  common::StartSysopLog("fw_util", 0);
  platform::EnterRawMode();
  platform::BracketedPasteOn();  // a paste is typed into a field, never taken for keys
  platform::InstallTerminationHandlers();
  platform::InitConsole();
  // The kit and the editor state are locals of main whose addresses are handed out, so they must
  // live until RunEditor has returned. Both are put in use before the first screen is drawn.
  KitContext kit;
  kit.helpKey = HelpSystem;
  UseKit(&kit);
  EditorStateRec editor;
  UseEditor(&editor);
  InitKit();
  code = RunEditor();
  // Undone in the reverse order of the setup: the console, then bracketed paste, and raw mode
  // last.
  platform::ShutdownConsole();
  platform::BracketedPasteOff();
  platform::LeaveRawMode();
  return code;
}
