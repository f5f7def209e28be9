#include "common/league_outbound.h"

#include "common/league_keys.h"
#include "platform/files/dos_files.h"
#include "platform/files/exclusive_files.h"
#include "platform/files/host_files.h"
#include "platform/process/clock.h"

namespace common {

namespace {

constexpr int kBusyRetryMs = 250;

// The destination's busy flag, taken by making it and given back by
// removing it (only while it is still ours).
struct BusyFlag {
  std::string path;
  platform::FileIdentity identity;
  bool held = false;
  ~BusyFlag() {
    if (held) platform::RemoveIfStill(path, identity);
  }
};

bool TakeBusyFlag(BusyFlag& flag, int busyWaitMs, std::string& problem) {
  std::string text = std::to_string(platform::ThisProcessId()) + " fw_league\n";
  for (int waited = 0;; waited += kBusyRetryMs) {
    int code = platform::CreateFileExclusive(flag.path, text);
    if (code == 0) break;
    if (code != 80) {
      problem = flag.path + ": cannot be made (" + platform::DosErrorText(code) + ")";
      return false;
    }
    if (waited >= busyWaitMs) {
      problem = flag.path + ": the mailer is still busy with the destination";
      return false;
    }
    // The mailer has no way to tell when its session ends but the flag's
    // going, so it is looked for again after a while.
    platform::DelayMs(kBusyRetryMs);
  }
  std::string read;
  flag.held = platform::ReadSmallFile(flag.path, 256, read, flag.identity) == 0;
  return true;
}

// The list without the lines of superseded files (whose files go too).
std::string WithoutSuperseded(const std::string& list, const std::string& supersedes) {
  std::string kept;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    size_t next = end == std::string::npos ? list.size() : end + 1;
    std::string line = list.substr(start, next - start);
    std::string name = line;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty() && (name[0] == '^' || name[0] == '#' || name[0] == '~')) name.erase(0, 1);
    if (!supersedes.empty() && name.compare(0, supersedes.size(), supersedes) == 0) {
      platform::RemoveFile(name);
    } else {
      kept += line;
      if (end == std::string::npos) kept += '\n';
    }
    start = next;
  }
  return kept;
}

}  // namespace

bool QueueForMailer(const LeagueConfig& config, const FtnAddress& to, const std::string& file,
                    const std::string& supersedes, std::string& problem, int busyWaitMs) {
  std::string base = OutboundBase(config.outbound, config.address.zone, to);
  std::string dir = platform::ParentOf(base);
  platform::DirectoryHandle outbound;
  int err = platform::MakeDirectories(dir);
  if (err == 0) err = platform::OpenDirectory(outbound, dir);
  if (err != 0) {
    problem = dir + ": " + platform::SystemErrorText(err);
    return false;
  }
  return QueueInOutbound(outbound, platform::FileNameOf(base), file, supersedes, problem, busyWaitMs);
}

bool QueueInOutbound(const platform::DirectoryHandle& outbound, const std::string& baseName,
                     const std::string& file, const std::string& supersedes, std::string& problem,
                     int busyWaitMs) {
  std::string listName = baseName + ".flo";
  // A destination without a list gets one whole, in one step and only if
  // there still is none, so a mailer looking at the outbound never sees it
  // half written, and no busy flag need be made and removed for it (a hub
  // does this for every member). While another program holds the busy flag
  // it may be writing the list itself, so the list is then made only under
  // the flag.
  if (!platform::ExistsIn(outbound, baseName + ".bsy") &&
      platform::PutNewFileIn(outbound, listName, "^" + file + "\n") == 0)
    return true;
  std::string listPath = platform::JoinPath(outbound.path, listName);
  BusyFlag flag;
  flag.path = platform::JoinPath(outbound.path, baseName + ".bsy");
  if (!TakeBusyFlag(flag, busyWaitMs, problem)) return false;
  std::string list;
  if (platform::PathExists(listPath)) {
    if (int err = platform::ReadWholeFile(listPath, list); err != 0) {
      problem = listPath + ": " + platform::SystemErrorText(err);
      return false;
    }
  }
  std::string kept = WithoutSuperseded(list, supersedes);
  if (kept == list) {
    // Nothing dropped: the line is added in one write, as the mailers'
    // other tools add theirs.
    if (int err = platform::AppendLogLine(listPath, "^" + file); err != 0) {
      problem = listPath + ": " + platform::SystemErrorText(err);
      return false;
    }
    return true;
  }
  platform::TextWriter writer;
  int code = platform::TextCreate(writer, listPath);
  // A list lost to a crash only loses a send the next one makes again.
  writer.sync = false;
  if (code == 0) {
    int written = platform::TextWrite(writer, kept + "^" + file + "\n");
    code = platform::TextCommit(writer);
    if (written != 0) code = written;
  }
  if (code != 0) {
    problem = listPath + ": " + platform::DosErrorText(code);
    return false;
  }
  return true;
}

}  // namespace common
