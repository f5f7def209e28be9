#include "common/league_toss.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <vector>

#include "common/league_bulletins.h"
#include "common/league_config.h"
#include "common/league_keys.h"
#include "common/league_outbound.h"
#include "common/league_packet.h"
#include "common/league_table.h"
#include "common/sysop_log.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_checks.h"
#include "platform/files/host_files.h"
#include "platform/process/clock.h"
#include "platform/process/process.h"

namespace common {

namespace {

using nlohmann::json;

constexpr int kLockWaitMs = 60000;
constexpr size_t kMostCheckers = 16;       // threads checking packets at once
constexpr size_t kPacketsPerChecker = 16;  // fewer packets are checked by one

// What became of one packet.
struct Verdict {
  std::string path;
  std::string refusal;        // why it goes to league/bad; empty when it is genuine
  StandingsPacket standings;  // a hub's packet without its players:
  BoardMonth summary;         // what the hub keeps of them
  LeagueTable table;
  std::string note;   // why a genuine packet was not counted; empty when it was
  std::string where;  // where it was filed
};

// The inbound and the directories its packets are filed in, each opened
// once for all of them.
struct Filing {
  platform::DirectoryHandle inbound;
  platform::DirectoryHandle done;
  platform::DirectoryHandle bad;
};

struct TossContext {
  std::string dir;
  Filing filing;
  LeagueConfig config;
  LeagueKeyPair keys;
  TossResult* result = nullptr;
  // Read from the clock once, before the checks run side by side.
  std::string latestMonth;
};

bool EndsWithPacketExtension(const std::string& path) {
  std::string name = platform::FileNameOf(path);
  std::string extension = kLeaguePacketExtension;
  if (name.size() <= extension.size()) return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    char c = name[name.size() - extension.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != extension[i]) return false;
  }
  return true;
}

std::vector<std::string> InboundPackets(const LeagueConfig& config) {
  std::vector<std::string> packets;
  for (const std::string& path : platform::RegularFilesIn(config.inbound)) {
    if (EndsWithPacketExtension(path) && platform::FileNameOf(path)[0] != '.') packets.push_back(path);
  }
  std::sort(packets.begin(), packets.end());
  return packets;
}

// The packet's bytes, at most the limit; a refusal when it is larger or
// cannot be read.
bool ReadPacket(const std::string& path, std::string& bytes, std::string& refusal) {
  int64_t size = 0;
  if (int err = platform::FileSizeOf(path, size); err != 0) {
    refusal = "cannot be read: " + platform::SystemErrorText(err);
    return false;
  }
  if (size > kLeaguePacketLimit) {
    refusal = "too large (" + std::to_string(size) + " bytes; a packet is at most " +
              std::to_string(kLeaguePacketLimit) + ")";
    return false;
  }
  if (int err = platform::ReadWholeFile(path, bytes); err != 0) {
    refusal = "cannot be read: " + platform::SystemErrorText(err);
    return false;
  }
  if (static_cast<int64_t>(bytes.size()) > kLeaguePacketLimit) {
    refusal = "too large (it grew while it was read)";
    return false;
  }
  return true;
}

std::string FutureRefusal(const TossContext& context, const std::string& month) {
  if (month <= context.latestMonth) return "";
  return "the month " + month + " is in the future";
}

// Reads the verdict's packet and opens its envelope, which must be of the
// kind this side takes; false with the refusal set otherwise.
bool OpenVerdictPacket(Verdict& verdict, PacketKind wanted, const char* wrongKind, std::string& bytes,
                       PacketEnvelope& envelope) {
  if (!ReadPacket(verdict.path, bytes, verdict.refusal)) return false;
  std::string problem;
  if (!OpenPacket(bytes, envelope, problem)) {
    verdict.refusal = "malformed: " + problem;
    return false;
  }
  if (envelope.kind != wanted) {
    verdict.refusal = std::string("malformed: ") + wrongKind;
    return false;
  }
  return true;
}

// A hub's check of one member's standings.
void ExamineStandings(const TossContext& context, Verdict& verdict) {
  std::string bytes;
  PacketEnvelope envelope;
  if (!OpenVerdictPacket(verdict, PacketKind::kStandings, "a hub takes standings, not a table", bytes,
                         envelope))
    return;
  const LeagueMember* member = FindMember(context.config, envelope.from);
  if (member == nullptr) {
    verdict.refusal = "unknown board " + FtnAddressText(envelope.from) + " (not a member of this league)";
    return;
  }
  if (!LeagueSignatureValid(member->publicKey, envelope.body, envelope.signature)) {
    for (const LeagueMember& other : context.config.members) {
      if (&other != member && LeagueSignatureValid(other.publicKey, envelope.body, envelope.signature)) {
        verdict.refusal = "the board " + FtnAddressText(other.address) + " (" + other.name +
                          ") claims the address of " + FtnAddressText(member->address) + " (" + member->name +
                          ")";
        return;
      }
    }
    verdict.refusal = "bad signature: not signed by the key of " + FtnAddressText(member->address) + " (" +
                      member->name + ")";
    return;
  }
  std::string problem;
  if (!ParseStandings(envelope, verdict.standings, problem)) {
    verdict.refusal = "malformed: " + problem;
    return;
  }
  verdict.summary = SummariseStandings(verdict.standings);
  verdict.standings.players.clear();
  verdict.standings.players.shrink_to_fit();
  if (!(verdict.standings.to == context.config.address)) {
    verdict.refusal = "addressed to " + FtnAddressText(verdict.standings.to) + ", not to this hub";
    return;
  }
  verdict.refusal = FutureRefusal(context, verdict.standings.month);
}

// A board's check of its hub's table.
void ExamineTable(const TossContext& context, Verdict& verdict) {
  std::string bytes;
  PacketEnvelope envelope;
  if (!OpenVerdictPacket(verdict, PacketKind::kTable, "a board takes its hub's table, not standings", bytes,
                         envelope))
    return;
  if (!(envelope.from == context.config.hubAddress)) {
    verdict.refusal = "from " + FtnAddressText(envelope.from) + ", not from this board's hub " +
                      FtnAddressText(context.config.hubAddress);
    return;
  }
  if (!LeagueSignatureValid(context.config.hubKey, envelope.body, envelope.signature)) {
    verdict.refusal = "bad signature: not signed by the hub's key";
    return;
  }
  std::string problem;
  if (!ParseTable(envelope, verdict.table, problem)) {
    verdict.refusal = "malformed: " + problem;
    return;
  }
  verdict.refusal = FutureRefusal(context, verdict.table.month);
}

// Runs work(0) .. work(count - 1) on as many threads as the machine has
// cores (within a limit), each taking the next index when it is done.
template <typename Work>
void SideBySide(size_t count, Work work) {
  size_t workers = std::min<size_t>(platform::UsableCores(), kMostCheckers);
  workers = std::min(workers, (count + kPacketsPerChecker - 1) / kPacketsPerChecker);
  std::atomic<size_t> next{0};
  auto run = [&]() {
    for (size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < workers; ++i) helpers.emplace_back(run);
  run();
  for (std::thread& helper : helpers) helper.join();
}

// Each packet is checked on its own (read, signature, every field), so
// the checks of a night's packets share the machine's cores; what they
// found is then taken in file order, one at a time.
void ExamineAll(const TossContext& context, std::vector<Verdict>& verdicts) {
  SideBySide(verdicts.size(), [&](size_t i) { ExamineStandings(context, verdicts[i]); });
}

// league/done or league/bad made and opened, once, before packets go there.
bool ReadyToFile(TossContext& context, bool bad) {
  platform::DirectoryHandle& handle = bad ? context.filing.bad : context.filing.done;
  if (handle.fd >= 0) return true;
  std::string dir = LeagueWorkPath(context.dir, bad ? "bad" : "done");
  bool& made = bad ? context.result->badMade : context.result->doneMade;
  if (!made) made = platform::MakeDirectories(dir) == 0;
  if (int err = platform::OpenDirectory(handle, dir); err != 0) {
    handle.path = dir;
    return false;
  }
  return true;
}

// The packet moved to league/done or league/bad under its own name (with
// a number added when that is taken), once ReadyToFile has opened the
// directory.
std::string FileAway(const TossContext& context, const std::string& path, bool bad) {
  const platform::DirectoryHandle& dir = bad ? context.filing.bad : context.filing.done;
  std::string name = platform::FileNameOf(path);
  int err = dir.fd >= 0 ? EEXIST : ENOENT;
  std::string target = name;
  for (int n = 1; err == EEXIST; ++n) {
    err = platform::MoveFileBetween(context.filing.inbound, name, dir, target);
    if (err == EEXIST) target = name + "." + std::to_string(n);
  }
  if (err != 0) {
    // Left in the inbound it would be tossed again; removed, it cannot be.
    LogSysop("league packet " + path + " not moved to " + dir.path + ": " + platform::SystemErrorText(err) +
             "; removed");
    platform::RemoveFileIn(context.filing.inbound, name);
    return "removed";
  }
  return platform::JoinPath(dir.path, target);
}

void Refuse(TossContext& context, const Verdict& verdict) {
  ReadyToFile(context, true);
  std::string where = FileAway(context, verdict.path, true);
  LogSysop("league packet " + verdict.path + " refused: " + verdict.refusal + "; moved to " + where);
  ++context.result->refused;
}

void NotNewer(TossContext& context, const std::string& path, const std::string& why) {
  ReadyToFile(context, false);
  FileAway(context, path, false);
  LogSysop("league packet " + path + " not counted: " + why);
  ++context.result->notNewer;
}

// The hub's signed table for `month`, a copy for every member in the
// spool, each listed in the member's outbound file list. The outbound
// directories are opened once; the copies and lists are then made side by
// side, and what failed is logged in the members' order.
void SendTable(const TossContext& context, const HubRecord& record, const std::string& month) {
  std::string problem;
  int64_t serial = NextLeagueSerial(context.dir, problem);
  if (serial == 0) {
    LogSysop("league table for " + month + " not sent: " + problem);
    return;
  }
  LeagueTable table = BuildLeagueTable(record, context.config, month, serial);
  std::string spoolPath = platform::AbsolutePath(LeagueWorkPath(context.dir, "out"));
  platform::MakeDirectories(spoolPath);
  platform::DirectoryHandle spool;
  std::string originalName = "table-" + month + "-" + RandomHexName(4) + ".tmp";
  int err = platform::OpenDirectory(spool, spoolPath);
  if (err == 0) err = platform::PutNewFileIn(spool, originalName, MakeTablePacket(table, context.keys));
  if (err != 0) {
    LogSysop("league table for " + month + " not sent: " + platform::JoinPath(spoolPath, originalName) +
             ": " + platform::SystemErrorText(err));
    return;
  }
  const std::vector<LeagueMember>& members = context.config.members;
  std::map<std::string, platform::DirectoryHandle> outbounds;
  std::vector<const platform::DirectoryHandle*> outboundOf(members.size(), nullptr);
  std::vector<std::string> baseNames(members.size());
  std::vector<std::string> problems(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    std::string base = OutboundBase(context.config.outbound, context.config.address.zone, members[i].address);
    std::string dir = platform::ParentOf(base);
    baseNames[i] = platform::FileNameOf(base);
    auto [found, added] = outbounds.try_emplace(dir);
    if (added) {
      err = platform::MakeDirectories(dir);
      if (err == 0) err = platform::OpenDirectory(found->second, dir);
      if (err != 0) found->second.path = dir + ": " + platform::SystemErrorText(err);
    }
    if (found->second.fd >= 0) {
      outboundOf[i] = &found->second;
    } else {
      problems[i] = found->second.path;
    }
  }
  // The copies' names differ in a number counted from one drawn at random,
  // so a toss needs one draw, not one for each member.
  uint32_t first = 0;
  for (char c : RandomHexName(4))
    first = first * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  std::string prefix = "t" + month + "-";
  std::string supersedes = platform::JoinPath(spoolPath, prefix);
  SideBySide(members.size(), [&](size_t i) {
    if (outboundOf[i] == nullptr) return;
    char number[16];
    std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(first + i));
    std::string copy = prefix + number + kLeaguePacketExtension;
    int linked = platform::LinkOrCopyFileIn(spool, originalName, copy);
    if (linked == EEXIST) {
      copy = prefix + RandomHexName(4) + kLeaguePacketExtension;
      linked = platform::LinkOrCopyFileIn(spool, originalName, copy);
    }
    std::string copyPath = platform::JoinPath(spoolPath, copy);
    if (linked != 0) {
      problems[i] = copyPath + ": " + platform::SystemErrorText(linked);
    } else if (!QueueInOutbound(*outboundOf[i], baseNames[i], copyPath, supersedes, problems[i])) {
      platform::RemoveFileIn(spool, copy);
    }
  });
  for (size_t i = 0; i < members.size(); ++i) {
    if (problems[i].empty()) {
      ++context.result->tablesSent;
    } else {
      LogSysop("league table for " + month + " not sent to " + FtnAddressText(members[i].address) + ": " +
               problems[i]);
    }
  }
  platform::RemoveFileIn(spool, originalName);
}

bool TossAtHub(TossContext& context, std::string& problem) {
  HubRecord record;
  if (!ReadHubRecord(context.dir, record, problem)) return false;
  std::vector<Verdict> verdicts;
  for (const std::string& path : InboundPackets(context.config))
    verdicts.push_back(Verdict{path, "", {}, {}, {}, "", ""});
  ExamineAll(context, verdicts);
  std::set<std::string> changed;
  // Months before last month no longer change.
  std::string closedBefore = PreviousLeagueMonth(LeagueMonthNow());
  bool anyRefused = false;
  bool anyGenuine = false;
  for (Verdict& verdict : verdicts) {
    if (!verdict.refusal.empty()) {
      anyRefused = true;
      continue;
    }
    anyGenuine = true;
    const StandingsPacket& packet = verdict.standings;
    if (packet.month < closedBefore) {
      verdict.note = "the month " + packet.month + " is closed";
    } else if (OfferStandings(record, packet.month, packet.from, std::move(verdict.summary)) ==
               Offered::kNotNewer) {
      verdict.note = "the standings of " + FtnAddressText(packet.from) + " for " + packet.month +
                     " kept already are as new or newer";
    } else {
      changed.insert(packet.month);
    }
  }
  // What the packets brought is on disk before they leave the inbound: a
  // toss that stops on the way leaves them for the next one.
  bool kept = true;
  if (!changed.empty()) {
    if (int code = WriteHubRecord(context.dir, record, closedBefore); code != 0) {
      problem = "the league's standings not kept: " + FileCodeReason(HubRecordPath(context.dir), code);
      kept = false;
    }
  }
  if (anyRefused) ReadyToFile(context, true);
  if (anyGenuine && kept) ReadyToFile(context, false);
  // Moves between directories wait for each other in the file system (one
  // at a time across it), so the packets are filed by one thread while the
  // tables go out on the others.
  auto fileAll = [&]() {
    for (Verdict& verdict : verdicts) {
      bool refused = !verdict.refusal.empty();
      if (refused || kept) verdict.where = FileAway(context, verdict.path, refused);
    }
  };
  std::thread filer;
  if (kept && !changed.empty()) {
    filer = std::thread(fileAll);
  } else {
    fileAll();
  }
  if (kept) {
    for (const std::string& month : changed) SendTable(context, record, month);
  }
  if (filer.joinable()) filer.join();
  for (const Verdict& verdict : verdicts) {
    if (!verdict.refusal.empty()) {
      LogSysop("league packet " + verdict.path + " refused: " + verdict.refusal + "; moved to " +
               verdict.where);
      ++context.result->refused;
    } else if (!kept) {
      continue;
    } else if (!verdict.note.empty()) {
      LogSysop("league packet " + verdict.path + " not counted: " + verdict.note);
      ++context.result->notNewer;
    } else {
      ++context.result->counted;
    }
  }
  return kept;
}

// What a board remembers of the tables it has shown: the month and serial
// of the current and of last month's.
struct BoardRecord {
  std::string month;
  int64_t serial = 0;
  std::string lastMonth;
  int64_t lastSerial = 0;
};

std::string BoardRecordPath(std::string_view dir) { return LeagueWorkPath(dir, "tables.json"); }

void ReadBoardRecord(std::string_view dir, BoardRecord& record) {
  std::string text;
  if (platform::ReadWholeFile(BoardRecordPath(dir), text) != 0) return;
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return;
  auto take = [&root](const char* field, std::string& month, int64_t& serial) {
    if (!root.contains(field) || !root[field].is_object()) return;
    const json& entry = root[field];
    if (entry.contains("month") && entry["month"].is_string() &&
        ValidLeagueMonth(entry["month"].get<std::string>()) && entry.contains("serial") &&
        entry["serial"].is_number_integer()) {
      month = entry["month"].get<std::string>();
      serial = entry["serial"].get<int64_t>();
    }
  };
  take("current", record.month, record.serial);
  take("last", record.lastMonth, record.lastSerial);
}

int WriteBoardRecord(std::string_view dir, const BoardRecord& record) {
  json root = json::object();
  if (!record.month.empty()) root["current"] = {{"month", record.month}, {"serial", record.serial}};
  if (!record.lastMonth.empty()) root["last"] = {{"month", record.lastMonth}, {"serial", record.lastSerial}};
  platform::TextWriter writer;
  int code = platform::TextCreate(writer, BoardRecordPath(dir));
  if (code != 0) return code;
  int written = platform::TextWrite(writer, root.dump(1) + "\n");
  code = platform::TextCommit(writer);
  return written != 0 ? written : code;
}

// Keeps LEAGUE.* as LEAGUE-LAST.* (the month has turned).
void KeepLastMonth(const TossContext& context) {
  const std::pair<const char*, const char*> pairs[] = {{kLeagueAsciiBulletin, kLeagueLastAsciiBulletin},
                                                       {kLeagueAnsiBulletin, kLeagueLastAnsiBulletin}};
  for (const auto& [current, last] : pairs) {
    std::string from = platform::JoinPath(context.dir, current);
    if (!platform::PathExists(from)) continue;
    int code = platform::CopyFileKeepTime(from, platform::JoinPath(context.dir, last));
    if (code != 0) LogSysop("last month's league not kept: " + FileCodeReason(from, code));
  }
}

bool ShowTable(TossContext& context, BoardRecord& record, const Verdict& verdict) {
  const LeagueTable& table = verdict.table;
  bool last = false;
  if (record.month.empty() || table.month > record.month) {
    if (!record.month.empty()) {
      KeepLastMonth(context);
      record.lastMonth = record.month;
      record.lastSerial = record.serial;
    }
    record.month = table.month;
    record.serial = table.serial;
  } else if (table.month == record.month && table.serial > record.serial) {
    record.serial = table.serial;
  } else if (table.month < record.month &&
             (record.lastMonth.empty() || table.month > record.lastMonth ||
              (table.month == record.lastMonth && table.serial > record.lastSerial))) {
    record.lastMonth = table.month;
    record.lastSerial = table.serial;
    last = true;
  } else {
    NotNewer(context, verdict.path,
             "the league table for " + table.month + " shown already is as new or newer");
    return true;
  }
  std::string problem;
  if (!WriteLeagueBulletins(context.dir, table, context.config.address, last, problem)) {
    LogSysop("league bulletins not written: " + problem);
    return false;
  }
  ReadyToFile(context, false);
  FileAway(context, verdict.path, false);
  ++context.result->counted;
  return true;
}

bool TossAtBoard(TossContext& context, std::string& problem) {
  if (context.config.hubKey.empty()) {
    problem = "the hub's key is not known yet (fw_league trust-hub KEY records it)";
    return false;
  }
  BoardRecord record;
  ReadBoardRecord(context.dir, record);
  BoardRecord before = record;
  for (const std::string& path : InboundPackets(context.config)) {
    Verdict verdict{path, "", {}, {}, {}, "", ""};
    ExamineTable(context, verdict);
    if (!verdict.refusal.empty()) {
      Refuse(context, verdict);
    } else if (!ShowTable(context, record, verdict)) {
      record = before;  // the packet stays in the inbound for the next toss
    } else {
      before = record;
    }
  }
  if (int code = WriteBoardRecord(context.dir, record); code != 0) {
    problem = "the league's tables not recorded: " + FileCodeReason(BoardRecordPath(context.dir), code);
    return false;
  }
  return true;
}

}  // namespace

std::string LeagueMonthNow() {
  platform::ClockReading now = platform::ReadClock();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", now.year, now.month);
  return text;
}

std::string LatestLeagueMonth() {
  platform::ClockReading now = platform::ReadClock();
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int days = kDays[now.month - 1];
  if (now.month == 2 && ((now.year % 4 == 0 && now.year % 100 != 0) || now.year % 400 == 0)) days = 29;
  std::string month = LeagueMonthNow();
  return now.day == days ? NextLeagueMonth(month) : month;
}

bool TossLeague(std::string_view dir, TossResult& result, std::string& problem) {
  TossContext context;
  context.dir = platform::AbsolutePath(dir);  // the log names files in full
  context.result = &result;
  context.latestMonth = LatestLeagueMonth();
  if (!ReadLeagueConfig(dir, context.config, problem)) return false;
  // Tossed packets leave the inbound, so it must be a directory this
  // program may change; a mistyped one would otherwise toss nothing, ever.
  if (int err = platform::DirectoryWritableError(context.config.inbound); err != 0) {
    problem = "the inbound " + FileReason(context.config.inbound, err);
    return false;
  }
  if (int err = platform::OpenDirectory(context.filing.inbound, context.config.inbound); err != 0) {
    problem = "the inbound " + FileReason(context.config.inbound, err);
    return false;
  }
  platform::HeldLock lock;
  if (!BeginLeagueWork(dir, kLockWaitMs, lock, context.keys, problem)) return false;
  return context.config.hub ? TossAtHub(context, problem) : TossAtBoard(context, problem);
}

}  // namespace common
