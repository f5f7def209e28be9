// LEAGUE.CFG: a board's or a hub's part in a league, a text file of
// "key = value" lines the sysop can read (and edit): who this is, where the
// mailer's outbound and inbound are, and the keys of the other side (the
// hub's key on a board, every member's on a hub). Its presence in the door
// directory is what gives the door its league menu line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/league_address.h"
#include "common/league_keys.h"
#include "platform/files/host_files.h"

namespace common {

inline constexpr const char* kLeagueConfigFileName = "LEAGUE.CFG";
inline constexpr const char* kLeagueKeyFileName = "LEAGUE.KEY";
// The league's working directory beside them: packets waiting for the
// mailer, those tossed, those refused, and what the league remembers.
inline constexpr const char* kLeagueWorkDir = "league";
inline constexpr size_t kLeagueNameLimit = 40;  // bytes of a board's or league's name

struct LeagueMember {
  FtnAddress address;
  std::string publicKey;  // raw bytes
  std::string name;
};

struct LeagueConfig {
  bool hub = false;
  std::string name;  // the board's name, or the league's on a hub
  FtnAddress address;
  FtnAddress hubAddress;              // a board's hub
  std::string outbound;               // the mailer's outbound for this address's zone
  std::string inbound;                // where the mailer puts files it receives
  std::string hubKey;                 // a board's trusted hub key (raw), empty until trust-hub
  std::vector<LeagueMember> members;  // a hub's boards
};

// `dir`'s LEAGUE.CFG and friends.
std::string LeagueFile(std::string_view dir, std::string_view name);

// True when `dir` has a board's league configuration that parses. A
// LEAGUE.CFG that does not parse sets `problem` (when given) to why.
bool BoardLeagueHere(std::string_view dir, std::string* problem = nullptr);

// Reads LEAGUE.CFG; false with `problem` ("LEAGUE.CFG line 3: ...", or the
// system's reason it cannot be read).
bool ReadLeagueConfig(std::string_view dir, LeagueConfig& config, std::string& problem);
// Writes it whole (replacing the old one in one rename); 0 or a DOS code.
int WriteLeagueConfig(std::string_view dir, const LeagueConfig& config);

// Why a board's or league's name will not do, or "" when it will: empty,
// longer than kLeagueNameLimit, or holding a control character.
std::string LeagueNameProblem(std::string_view name);

// `dir`'s league working directory's `name` ("league/done").
std::string LeagueWorkPath(std::string_view dir, std::string_view name);

// What a send and a toss do first: make the spool (league/out), take the
// league's lock (waiting at most `lockWaitMs`) and read this side's key
// pair. False with `problem` naming the file and the reason.
bool BeginLeagueWork(std::string_view dir, int lockWaitMs, platform::HeldLock& lock, LeagueKeyPair& keys,
                     std::string& problem);

// The serial for the next packet this board or hub sends: the clock's
// milliseconds, or one above the last serial when the clock stands behind
// it (a clock put back never makes a packet look older). Kept in
// league/serial; the caller holds the league lock. 0 when it cannot be kept.
int64_t NextLeagueSerial(std::string_view dir, std::string& problem);

// The member with that address, or nullptr.
const LeagueMember* FindMember(const LeagueConfig& config, const FtnAddress& address);

}  // namespace common
