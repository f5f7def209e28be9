/*
 * Turns the "key = value" lines of LEAGUE.CFG into a LeagueConfig and back, and prepares the
 * league directory for a send or a toss. Reading goes line by line: each line is trimmed, split at
 * its first equals sign and handed to ApplySetting, which reports through a text that stays empty
 * on success; the required settings are checked after the last line. BeginLeagueWork must come
 * before NextLeagueSerial, since it makes the directory that holds the serial and takes the lock
 * under which the serial is read and rewritten.
 */
#include "common/league_config.h"

#include <algorithm>
#include <exception>

#include "common/league_keys.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/process/clock.h"

namespace common {

namespace {

// The carriage return counts as blank, so a file with CR LF line ends reads the same as one with
// LF alone.
std::string Trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(start, end - start + 1));
}

// "21:1/101 ed25519:KEY Board name"
bool ParseMember(const std::string& value, LeagueMember& member, std::string& problem) {
  // Just the first two spaces divide the value, so the name may hold spaces of its own. A second
  // space right after the address gives an empty key, which the key check refuses.
  size_t first = value.find(' ');
  size_t second = first == std::string::npos ? std::string::npos : value.find(' ', first + 1);
  if (second == std::string::npos) {
    problem = "a member is ADDRESS KEY NAME";
    return false;
  }
  if (!ParseFtnAddress(value.substr(0, first), member.address)) {
    problem = "not an address: " + value.substr(0, first);
    return false;
  }
  if (!ParseLeagueKeyText(value.substr(first + 1, second - first - 1), member.publicKey)) {
    problem = "not a league key";
    return false;
  }
  member.name = Trimmed(value.substr(second + 1));
  problem = LeagueNameProblem(member.name);
  return problem.empty();
}

// `problem` must be empty on entry: several branches set it only on failure, and the result is
// read from it. A setting given twice keeps its last value, except member, which adds to the list.
bool ApplySetting(const std::string& key, const std::string& value, LeagueConfig& config,
                  std::string& problem) {
  if (key == "role") {
    if (value != "board" && value != "hub") {
      problem = "role is board or hub";
      return false;
    }
    config.hub = value == "hub";
  } else if (key == "name") {
    config.name = value;
    problem = LeagueNameProblem(value);
  } else if (key == "address" || key == "hub") {
    if (!ParseFtnAddress(value, key == "hub" ? config.hubAddress : config.address))
      problem = "not an address (zone:net/node or zone:net/node.point): " + value;
  } else if (key == "outbound" || key == "inbound") {
    (key == "outbound" ? config.outbound : config.inbound) = value;
    if (value.empty()) problem = key + " names no directory";
  } else if (key == "hub-key") {
    if (!ParseLeagueKeyText(value, config.hubKey)) problem = "not a league key";
  } else if (key == "member") {
    LeagueMember member;
    if (ParseMember(value, member, problem)) {
      // Members are told apart by address alone; names and keys are not compared.
      if (FindMember(config, member.address) != nullptr) {
        problem = "the member " + FtnAddressText(member.address) + " is listed twice";
      } else {
        config.members.push_back(member);
      }
    }
  } else {
    problem = "unknown setting " + key;
  }
  return problem.empty();
}

}  // namespace

std::string LeagueFile(std::string_view dir, std::string_view name) { return platform::JoinPath(dir, name); }

// False has three causes, and `problem` is set for just one of them, a file that cannot be read or
// parsed. With no file, or with a hub's file, it is left as the caller had it, so it should be
// empty beforehand.
bool BoardLeagueHere(std::string_view dir, std::string* problem) {
  if (!platform::IsRegularFile(LeagueFile(dir, kLeagueConfigFileName))) return false;
  LeagueConfig config;
  std::string why;
  if (!ReadLeagueConfig(dir, config, why)) {
    if (problem != nullptr) *problem = why;
    return false;
  }
  return !config.hub;
}

std::string LeagueNameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kLeagueNameLimit)
    return "the name is longer than " + std::to_string(kLeagueNameLimit) + " characters";
  // Taken as unsigned, so the code page 437 letters from 128 up are not negative numbers that
  // would pass for control characters.
  for (unsigned char c : name) {
    if (c < 32 || c == 127) return "the name holds a control character";
  }
  return "";
}

bool ReadLeagueConfig(std::string_view dir, LeagueConfig& config, std::string& problem) {
  std::string path = platform::AbsolutePath(LeagueFile(dir, kLeagueConfigFileName));
  std::string text;
  if (int err = platform::ReadWholeFile(path, text); err != 0) {
    problem = path + ": " + platform::SystemErrorText(err);
    return false;
  }
  // Settings gather in a local copy, so `config` keeps its old contents when a later line fails.
  LeagueConfig read;
  bool roleSeen = false;
  size_t start = 0;
  // Blank lines and remarks are counted too, so the number in a message is the one an editor
  // shows.
  for (int lineNo = 1; start < text.size(); ++lineNo) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trimmed(std::string_view(text).substr(start, end - start));
    // For a last line without a newline this is one past the text's size, which ends the loop.
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // The first equals sign divides the line, so a value may hold more of them: a 32-byte key in
    // base64 ends in one.
    size_t equals = line.find('=');
    std::string setting;
    if (equals == std::string::npos) {
      setting = "a line is KEY = VALUE";
    } else {
      std::string key = Trimmed(line.substr(0, equals));
      roleSeen = roleSeen || key == "role";
      ApplySetting(key, Trimmed(line.substr(equals + 1)), read, setting);
    }
    if (!setting.empty()) {
      problem = path + " line " + std::to_string(lineNo) + ": " + setting;
      return false;
    }
  }
  // A zone of 0 counts as an address not given. The hub's address is asked of boards only, and a
  // missing hub-key is accepted, because a board has none until trust-hub records it.
  std::string missing;
  if (!roleSeen)
    missing = "role";
  else if (read.name.empty())
    missing = "name";
  else if (read.address.zone == 0)
    missing = "address";
  else if (!read.hub && read.hubAddress.zone == 0)
    missing = "hub";
  else if (read.outbound.empty())
    missing = "outbound";
  else if (read.inbound.empty())
    missing = "inbound";
  if (!missing.empty()) {
    problem = path + ": no " + missing + " setting";
    return false;
  }
  config = read;
  return true;
}

int WriteLeagueConfig(std::string_view dir, const LeagueConfig& config) {
  // The file is made anew from the fields, so remarks and line order from the old one are not
  // carried over.
  std::string text =
      config.hub ? "; The hub of a Frothwit league. fw_league admit adds members.\n"
                 : "; This board's part in a Frothwit league. fw_league trust-hub records the hub's key.\n";
  text += "role = " + std::string(config.hub ? "hub" : "board") + "\n";
  text += "name = " + config.name + "\n";
  text += "address = " + FtnAddressText(config.address) + "\n";
  if (!config.hub) text += "hub = " + FtnAddressText(config.hubAddress) + "\n";
  text += "outbound = " + config.outbound + "\n";
  text += "inbound = " + config.inbound + "\n";
  if (!config.hub && !config.hubKey.empty()) text += "hub-key = " + LeagueKeyText(config.hubKey) + "\n";
  for (const LeagueMember& member : config.members)
    text += "member = " + FtnAddressText(member.address) + " " + LeagueKeyText(member.publicKey) + " " +
            member.name + "\n";
  platform::TextWriter writer;
  int result = platform::TextCreate(writer, LeagueFile(dir, kLeagueConfigFileName));
  if (result != 0) return result;
  // The commit follows even a failed write; the write's code, as the earlier cause, is then the
  // one returned.
  int written = platform::TextWrite(writer, text);
  result = platform::TextCommit(writer);
  return written != 0 ? written : result;
}

std::string LeagueWorkPath(std::string_view dir, std::string_view name) {
  return platform::JoinPath(platform::JoinPath(dir, kLeagueWorkDir), name);
}

// The order matters: LOCK lies in the directory made first, and the key is read under the lock.
// When the key cannot be read, the lock has already been taken into the caller's `lock`.
bool BeginLeagueWork(std::string_view dir, int lockWaitMs, platform::HeldLock& lock, LeagueKeyPair& keys,
                     std::string& problem) {
  if (int err = platform::MakeDirectories(LeagueWorkPath(dir, "out")); err != 0) {
    problem = LeagueWorkPath(dir, "out") + ": " + platform::SystemErrorText(err);
    return false;
  }
  if (int err = platform::LockExclusive(lock, LeagueWorkPath(dir, "LOCK"), lockWaitMs); err != 0) {
    problem = "the league lock " + LeagueWorkPath(dir, "LOCK") + ": " + platform::SystemErrorText(err);
    return false;
  }
  std::string keyPath = LeagueFile(dir, kLeagueKeyFileName);
  if (!ReadLeagueKeyFile(keyPath, keys, problem)) {
    problem = keyPath + ": " + problem;
    return false;
  }
  return true;
}

int64_t NextLeagueSerial(std::string_view dir, std::string& problem) {
  std::string path = LeagueWorkPath(dir, "serial");
  int64_t last = 0;
  std::string text;
  if (platform::PathExists(path) && platform::ReadWholeFile(path, text) == 0) {
    try {
      last = std::stoll(text);
    } catch (const std::exception&) {
      last = 0;  // a damaged serial file: the clock alone decides
    }
  }
  // With a last serial of 5000, a clock at 4000 gives 5001 and a clock at 9000 gives 9000. Two
  // packets within one millisecond also get different serials. The result is 1 or more while the
  // clock is past zero, which leaves 0 free to mean failure.
  int64_t serial = std::max(last + 1, platform::ClockMillis());
  platform::TextWriter writer;
  int code = platform::TextCreate(writer, path);
  // Not forced to the disk: a serial is never below the clock's
  // milliseconds, so one lost to a crash is only taken again if the clock
  // has also gone back, and the toss keeps its one wait for the disk for
  // the standings themselves.
  writer.sync = false;
  if (code == 0) {
    int written = platform::TextWrite(writer, std::to_string(serial) + "\n");
    code = platform::TextCommit(writer);
    if (written != 0) code = written;
  }
  if (code != 0) {
    problem = path + ": " + platform::DosErrorText(code);
    return 0;
  }
  return serial;
}

// The pointer leads into config.members, so it must not be used after that list has changed.
const LeagueMember* FindMember(const LeagueConfig& config, const FtnAddress& address) {
  for (const LeagueMember& member : config.members) {
    if (member.address == address) return &member;
  }
  return nullptr;
}

}  // namespace common
