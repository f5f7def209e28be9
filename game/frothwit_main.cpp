// frothwit: the door program.
#include <cstdio>
#include <string>

#include "common/program_info.h"
#include "door/door_context.h"
#include "door/door_exit.h"
#include "door/startup_log.h"
#include "door/sysop_keys.h"
#include "game/door_check.h"
#include "game/game_state.h"
#include "game/main_flow.h"
#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"
#include "screenkit/kit_context.h"

namespace {

// The GNU form of the usage: plain text on standard output, without the
// local console's screen.
constexpr const char* kHelpMore =
    "\n"
    "The door runs in its directory (the working directory), which holds\n"
    "FROTHWIT.CFG, QUESTION.DAT and PLAYERS.DAT; fw_util --init DIR makes one.\n"
    "\n"
    "  --check [DIR]\n"
    "             look the door directory (the working one by default) over\n"
    "             as the door would use it, write nothing, and say what is\n"
    "             wrong; exit 0 when nothing is, else 1\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the call ended normally (also after /H, --help and --version)\n"
    "  1  a start-up error: an unknown switch, no or a bad drop file, node\n"
    "     number, FROTHWIT.CFG, QUESTION.DAT or PLAYERS.DAT, a directory the\n"
    "     door cannot write, or a line that cannot be opened; FROTHWIT.LOG\n"
    "     (or standard error where the log cannot be written) names the file\n"
    "     and the reason\n"
    "  2  the caller hung up (carrier lost), at start or during the call\n"
    "  3  the caller's time ran out, or five minutes without a key\n"
    "  4  SIGTERM or SIGINT ended the call\n"
    "  5  the caller's game could not be saved; FROTHWIT.LOG (or standard\n"
    "     error) says why\n"
    "\n"
    "Environment: FROTHWIT_LOG (the sysop's log, default FROTHWIT.LOG),\n"
    "FROTHWIT_COM<n> (the device of COMn), FROTHWIT_DRIVE_<letter> (a DOS\n"
    "drive's directory), COMSPEC and SHELL (the sysop's shell, ALT-D).\n"
    "See frothwit(6).\n";

// Prints the switch lines from DoorUsageLines first, then the text above, which adds what those
// lines do not cover.
void PrintHelp() {
  for (const std::string& line : DoorUsageLines()) std::printf("%s\n", line.c_str());
  std::fputs(kHelpMore, stdout);
}

}  // namespace

// Settles --check, --help and --version before any state is made or the terminal is touched, so
// their output stays plain. Otherwise it sets up the contexts and the console, runs the door and
// returns its code as the exit status.
int main(int argc, char** argv) {
  // frothwit --check [DIR]: the door directory looked over, nothing run.
  if (argc >= 2 && std::string(argv[1]) == "--check") {
    // The program name and --check are two arguments and a directory makes three; without one, the
    // empty string passed below means the working directory.
    if (argc > 3) {
      std::fputs("frothwit: --check takes one door directory at most\nTry 'frothwit --help'.\n", stderr);
      return kExitStartupError;
    }
    return RunDoorCheck(argc == 3 ? argv[2] : "");
  }
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      PrintHelp();
      return 0;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("frothwit").c_str(), stdout);
      return 0;
    case common::GnuOption::kNone:
      break;
  }
  // The three state objects live in main and the rest of the program reaches them through the
  // registered pointers, so they must be in place before RunFrothwit and outlast it.
  KitContext kit;
  UseKit(&kit);
  DoorContext door;
  door.sysopKey = DoorSysopKey;
  UseDoor(&door);
  GameStateRec game;
  UseGame(&game);
  // Installed before raw mode, so that a termination signal during the call finds the handlers
  // ready.
  platform::InstallTerminationHandlers();
  platform::EnterRawMode();
  platform::InitConsole();
  int code = RunFrothwit(argc, argv);
  // The set-up is undone in reverse: pending output goes out while the console still exists, and
  // raw mode ends last.
  platform::FlushConsole();
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  // Left until the terminal is back to normal, so these lines do not land in the drawn screen.
  FlushUnloggedLines();
  return code;
}
