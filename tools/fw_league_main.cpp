// fw_league: a board's or a hub's part in a league of Frothwit boards,
// carried as files by the boards' own FidoNet-style mailers. It makes the
// configuration and key, admits members, sends a board's standings and
// tosses what the mailer has brought.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/league_address.h"
#include "common/league_bulletins.h"
#include "common/league_config.h"
#include "common/league_keys.h"
#include "common/league_send.h"
#include "common/league_toss.h"
#include "common/program_info.h"
#include "common/sysop_log.h"
#include "platform/files/host_files.h"

namespace {

// Runs one league command per start and turns its outcome into an exit status. main answers help
// and version first, then readies the cryptography and the log and hands the remaining arguments
// to the function for the command. Those functions keep nothing in memory between runs: what they
// share is the configuration and key files in the current directory. So init has to come first,
// then admit on the hub and trust-hub on the board, which both change the configuration init
// wrote. Messages about failures go to stderr, results to stdout.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Printed with fputs, so a percent sign in it would need no doubling. The exit statuses near its
// end repeat the constants above, and its command list repeats the dispatch in main; a change to
// one needs the other.
constexpr const char* kUsage =
    "Usage: fw_league init --board NAME --address ADDR --hub ADDR --outbound DIR --inbound DIR\n"
    "       fw_league init --hub --name NAME --address ADDR --outbound DIR --inbound DIR\n"
    "       fw_league key\n"
    "       fw_league admit ADDRESS KEY NAME      (hub)\n"
    "       fw_league trust-hub KEY               (board)\n"
    "       fw_league members\n"
    "       fw_league send                        (board)\n"
    "       fw_league toss\n"
    "A league of Frothwit boards: each board sends its month's standings to\n"
    "the hub, the hub sends every member the league table, and the boards'\n"
    "callers see it from the door's menu. The files travel by the boards' own\n"
    "mailer (binkd, BinkIT, Mystic's) through its BinkleyTerm-style outbound.\n"
    "Run in the door's directory (a hub has a directory of its own).\n"
    "\n"
    "  init       make LEAGUE.CFG and the signing key LEAGUE.KEY (mode 0600);\n"
    "             ADDR is zone:net/node, DIR the mailer's outbound for this\n"
    "             address's zone and its inbound\n"
    "  key        print this board's or hub's public key on one line\n"
    "  admit      (hub) admit the board at ADDRESS with its public key\n"
    "  trust-hub  (board) record the hub's public key\n"
    "  members    list the hub's members, or a board's hub\n"
    "  send       (board) queue this month's standings of PLAYERS.DAT for the\n"
    "             hub (the door does this itself after each call)\n"
    "  toss       take the league packets in the inbound: a hub counts its\n"
    "             members' standings and sends them the table, a board writes\n"
    "             LEAGUE.ASC and LEAGUE.ANS (last month's: LEAGUE-LAST.*)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Packets refused go to league/bad and the log (FROTHWIT.LOG) says why.\n"
    "Exit status: 0 done, 1 failed, 2 a wrong command line.\n"
    "See fw_league(8).\n";

// Returns the status so that a caller can report and leave in one return statement. The text goes
// in as an argument, not as the format, since it often quotes what the user typed.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "fw_league: %s\nTry 'fw_league --help'.\n", what.c_str());
  return kExitUsage;
}

// For a command that was well formed but could not be carried out, such as admit run on a board;
// it ends with 1 where UsageError ends with 2.
int Failed(const std::string& what) {
  std::fprintf(stderr, "fw_league: %s\n", what.c_str());
  return kExitFailed;
}

// Says the reason itself, so on false the caller just returns kExitFailed and prints nothing more.
// The hint about init is added only when the file does not exist, not when it exists but cannot be
// read or parsed.
bool ReadConfigOrSay(common::LeagueConfig& config) {
  std::string problem;
  if (common::ReadLeagueConfig(".", config, problem)) return true;
  std::fprintf(stderr, "fw_league: %s\n", problem.c_str());
  if (!platform::PathExists(common::kLeagueConfigFileName))
    std::fprintf(stderr, "fw_league: fw_league init makes one (see fw_league --help)\n");
  return false;
}

// Like ReadConfigOrSay it prints its own message, so callers return kExitFailed without another
// one. The writer gives 0 for success and otherwise a code that FileCodeReason puts into words.
bool SaveConfigOrSay(const common::LeagueConfig& config) {
  if (int code = common::WriteLeagueConfig(".", config); code != 0) {
    std::fprintf(stderr, "fw_league: %s\n",
                 common::FileCodeReason(common::kLeagueConfigFileName, code).c_str());
    return false;
  }
  return true;
}

// Works in two stages: the options are gathered and checked as a whole first, and only then is
// anything written. A wrong command line therefore leaves the directory as it was.
int Init(const std::vector<std::string>& args) {
  common::LeagueConfig config;
  bool board = false;
  std::string address, hub, name;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // the value as an option. It returns false when the option is the last argument. A value that
    // itself starts with two dashes is taken as it stands.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    bool good = true;
    // --hub has two meanings, told apart by what follows. In "--hub --name X", or as the last
    // argument, it says that this is a hub; in "--hub 21:1/1" it gives a board the address of its
    // hub.
    if (option == "--hub" && !(i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)) {
      config.hub = true;
    } else if (option == "--hub") {
      good = value(hub);
    } else if (option == "--board") {
      board = true;
      good = value(name);
    } else if (option == "--name") {
      good = value(name);
    } else if (option == "--address") {
      good = value(address);
    } else if (option == "--outbound") {
      good = value(config.outbound);
    } else if (option == "--inbound") {
      good = value(config.inbound);
    } else {
      return UsageError("unknown option " + option);
    }
    if (!good) return UsageError(option + " wants a value");
  }
  // Equal means both or neither: a league directory is either a board's or a hub's, so exactly one
  // of the two must be set.
  if (config.hub == board) return UsageError("init wants --board NAME or --hub");
  if (board && hub.empty()) return UsageError("a board's init wants --hub ADDRESS (its hub)");
  // Reached when --hub was given twice, once bare and once with an address.
  if (config.hub && !hub.empty()) return UsageError("--hub with an address is a board's");
  if (name.empty()) return UsageError(board ? "--board wants the board's name" : "a hub wants --name NAME");
  if (!common::ParseFtnAddress(address, config.address))
    return UsageError("--address wants zone:net/node (for example 21:1/101), not '" + address + "'");
  if (board && !common::ParseFtnAddress(hub, config.hubAddress))
    return UsageError("--hub wants zone:net/node, not '" + hub + "'");
  if (config.outbound.empty() || config.inbound.empty())
    return UsageError("init wants --outbound and --inbound");
  if (std::string problem = common::LeagueNameProblem(name); !problem.empty()) return UsageError(problem);
  config.name = name;
  // Made absolute before saving, so the stored paths do not depend on the directory a later
  // command is started from.
  config.outbound = platform::AbsolutePath(config.outbound);
  config.inbound = platform::AbsolutePath(config.inbound);
  // Must come before the key is made: a second init in a league's directory stops here without
  // touching its files.
  if (platform::PathExists(common::kLeagueConfigFileName))
    return Failed(std::string(common::kLeagueConfigFileName) +
                  " exists already: this directory has a league");
  common::LeagueKeyPair keys;
  // An existing key file gives EEXIST and ends init, since a new key would not match the public
  // key already handed to others.
  if (int err = common::MakeLeagueKeyFile(common::kLeagueKeyFileName, keys); err != 0)
    return Failed(common::FileReason(common::kLeagueKeyFileName, err) +
                  (err == EEXIST ? " (a key is there already; remove it to make a new one)" : ""));
  for (const char* dir : {"out", "done", "bad"}) platform::MakeDirectories(common::LeagueWorkPath(".", dir));
  if (!SaveConfigOrSay(config)) return kExitFailed;
  // A board gets its bulletins at once, made from an empty table, so they exist before the first
  // toss. A hub writes none here.
  if (board) {
    std::string problem;
    common::LeagueTable none;
    if (!common::WriteLeagueBulletins(".", none, config.address, false, problem)) return Failed(problem);
  }
  std::printf("%s %s at %s made (LEAGUE.CFG, LEAGUE.KEY).\n", config.hub ? "The hub of" : "The board",
              config.name.c_str(), common::FtnAddressText(config.address).c_str());
  // Only the public half is shown. It has to reach the other side by hand: a board's goes into the
  // hub's admit, the hub's into each board's trust-hub.
  std::printf("Its public key, for %s:\n%s\n",
              config.hub ? "the members' sysops (fw_league trust-hub)" : "the hub's sysop (fw_league admit)",
              common::LeagueKeyText(keys.publicKey).c_str());
  return kExitDone;
}

// Needs only the key file and not the configuration, so it works the same for a board and a hub.
int Key() {
  common::LeagueKeyPair keys;
  std::string problem;
  if (!common::ReadLeagueKeyFile(common::kLeagueKeyFileName, keys, problem))
    return Failed(std::string(common::kLeagueKeyFileName) + ": " + problem);
  std::printf("%s\n", common::LeagueKeyText(keys.publicKey).c_str());
  return kExitDone;
}

// Adds a member or, when the address is already listed, replaces its key and name; the address is
// what identifies a member. The configuration is saved only after every check has passed, so a
// refused admit changes nothing on disk.
int Admit(const std::vector<std::string>& args) {
  // The name must be a single argument: Night Owl without quotes makes four arguments and is
  // refused.
  if (args.size() != 3) return UsageError("admit wants ADDRESS KEY \"Board name\"");
  common::LeagueConfig config;
  if (!ReadConfigOrSay(config)) return kExitFailed;
  if (!config.hub) return Failed("this is a board: only a hub admits members");
  common::LeagueMember member;
  if (!common::ParseFtnAddress(args[0], member.address)) return UsageError("not an address: " + args[0]);
  if (!common::ParseLeagueKeyText(args[1], member.publicKey))
    return UsageError("not a league key (fw_league key prints one): " + args[1]);
  if (std::string problem = common::LeagueNameProblem(args[2]); !problem.empty()) return UsageError(problem);
  member.name = args[2];
  if (member.address == config.address) return Failed("that is the hub's own address");
  bool replaced = false;
  // Overwrites the entry in place, which keeps its position in the list. Admitting a board again
  // is thus the way to record its new key.
  for (common::LeagueMember& existing : config.members) {
    if (existing.address == member.address) {
      existing = member;
      replaced = true;
    }
  }
  if (!replaced) config.members.push_back(member);
  if (!SaveConfigOrSay(config)) return kExitFailed;
  std::printf("%s %s (%s).\n", replaced ? "Changed" : "Admitted",
              common::FtnAddressText(member.address).c_str(), member.name.c_str());
  return kExitDone;
}

// Replaces whatever hub key was recorded before. The hub's address is not asked for, as init has
// already stored it.
int TrustHub(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("trust-hub wants the hub's KEY");
  common::LeagueConfig config;
  if (!ReadConfigOrSay(config)) return kExitFailed;
  if (config.hub) return Failed("this is a hub: a board trusts its hub");
  // Parses straight into the loaded configuration; on failure the function returns before saving,
  // so the file keeps its old key.
  if (!common::ParseLeagueKeyText(args[0], config.hubKey))
    return UsageError("not a league key (fw_league key prints one): " + args[0]);
  if (!SaveConfigOrSay(config)) return kExitFailed;
  std::printf("The hub %s is trusted.\n", common::FtnAddressText(config.hubAddress).c_str());
  return kExitDone;
}

int Members() {
  common::LeagueConfig config;
  if (!ReadConfigOrSay(config)) return kExitFailed;
  // A board has no member list, only its hub, and an empty hubKey means trust-hub has not been run
  // yet.
  if (!config.hub) {
    std::printf(
        "hub %s %s\n", common::FtnAddressText(config.hubAddress).c_str(),
        config.hubKey.empty() ? "(key not trusted yet)" : common::LeagueKeyText(config.hubKey).c_str());
    return kExitDone;
  }
  // The name comes last because it may contain spaces; the address and key before it stay easy to
  // split off.
  for (const common::LeagueMember& member : config.members)
    std::printf("%-16s %s %s\n", common::FtnAddressText(member.address).c_str(),
                common::LeagueKeyText(member.publicKey).c_str(), member.name.c_str());
  if (config.members.empty()) std::printf("No members yet (fw_league admit adds one).\n");
  return kExitDone;
}

// A failure goes to the sysop log as well as to stderr, so it can still be found when nobody
// watches the terminal. Success is only printed.
int Send() {
  common::SendResult result;
  std::string problem;
  if (!common::SendStandings(".", result, problem)) {
    common::LogSysop("league standings not sent: " + problem);
    return Failed("standings not sent: " + problem);
  }
  std::printf("Standings of %s (%d players) queued: %s\n", result.month.c_str(), result.players,
              result.packet.c_str());
  return kExitDone;
}

int Toss() {
  common::TossResult result;
  std::string problem;
  // The outcome is kept and looked at later, so that the counts are reported even when the toss
  // failed.
  bool done = common::TossLeague(".", result, problem);
  std::string summary = std::to_string(result.counted) + " counted, " + std::to_string(result.notNewer) +
                        " not newer, " + std::to_string(result.refused) + " refused";
  if (result.tablesSent > 0) summary += ", " + std::to_string(result.tablesSent) + " tables sent";
  std::printf("%s.\n", summary.c_str());
  // A toss that met no packets is not logged, so frequent runs on an empty inbound leave the log
  // alone. With 2 counted, 1 not newer and 0 refused the sum is 3 and the line is written.
  if (result.counted + result.notNewer + result.refused > 0) common::LogSysop("league toss: " + summary);
  if (!done) {
    common::LogSysop("league toss: " + problem);
    return Failed(problem);
  }
  // Refused packets do not make the toss a failure: the note goes to stderr and the status is
  // still 0.
  if (result.refused > 0)
    std::fprintf(stderr, "fw_league: refused packets are in league/bad; the log says why\n");
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      std::fputs(kUsage, stdout);
      return kExitDone;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_league").c_str(), stdout);
      return kExitDone;
    case common::GnuOption::kNone:
      break;
  }
  // Also guards the argument list built below, whose range starts at argv + 2 and needs at least a
  // command to be valid.
  if (argc < 2) return UsageError("no command given");
  // Comes before the dispatch because the commands make, read and use keys. Help and version are
  // answered earlier and work without it.
  if (!common::LeagueCryptoReady()) return Failed("the cryptography library cannot start");
  // Opened before the dispatch, since send and toss write to it.
  common::StartSysopLog("fw_league", 0);
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "init") return Init(args);
  // These four take nothing after their name, so they are checked together; init, admit and
  // trust-hub check their own arguments.
  if (!args.empty() && (command == "key" || command == "members" || command == "send" || command == "toss"))
    return UsageError(command + " takes no arguments");
  if (command == "key") return Key();
  if (command == "admit") return Admit(args);
  if (command == "trust-hub") return TrustHub(args);
  if (command == "members") return Members();
  if (command == "send") return Send();
  if (command == "toss") return Toss();
  return UsageError("unknown command " + command);
}
