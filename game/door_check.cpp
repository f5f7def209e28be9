/*
 * Looks over the working directory and turns what it learns into findings, then prints them with a
 * summary. RunDoorCheck changes directory, starts the sysop's log and calls CheckDoorDirectory,
 * which passes one Findings list through a check per subject; the order of the checks is the order
 * printed. CheckConfig has to run before CheckBulletins, which takes the bulletin names from the
 * configuration it filled. A check that fails adds its finding and the later checks still run, so
 * one pass tells the sysop as much as it can.
 */
#include "game/door_check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "common/game_config.h"
#include "common/game_info.h"
#include "common/record_file.h"
#include "common/sysop_log.h"
#include "door/startup_log.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_checks.h"
#include "platform/files/host_files.h"
#include "platform/process/unix_socket.h"

namespace {

using Kind = DoorCheckFinding::Kind;

struct Findings {
  std::vector<DoorCheckFinding> list;
  void Ok(std::string text) { list.push_back({Kind::kOk, std::move(text)}); }
  void Note(std::string text) { list.push_back({Kind::kNote, std::move(text)}); }
  void Problem(std::string text) { list.push_back({Kind::kProblem, std::move(text)}); }
};

std::string Full(const char* dosName) { return FullLinuxPath(dosName); }

void CheckDirectory(Findings& out) {
  std::string here = platform::AbsolutePath(".");
  if (int err = platform::DirectoryWritableError("."); err != 0) {
    out.Problem("the door directory " + common::FileReason(here, err) +
                ": the door cannot save players, counts or the month there");
  } else {
    out.Ok("the door directory " + here + " takes new files");
  }
  // Asked apart from the test above: a directory can take the door's files and other users' too,
  // and then gets both an ok and a problem.
  if (platform::WritableByOthers("."))
    out.Problem("the door directory " + here + " is writable by other users: anyone can replace its files");
}

void CheckConfig(Findings& out, GameConfig& config) {
  // Cleared so that the reason printed for a failed open cannot come from some older call.
  errno = 0;
  GameConfigStatus status = ReadGameConfig(config);
  // Taken at once, because building the messages below may change errno.
  int err = errno;
  // Three failures are told apart in this order: the file did not open, the reader gave its own
  // text, or it gave a DOS error code with a line number. Each one ends the check, so no summary
  // is printed from settings that were not fully read.
  if (status.openFailed) {
    out.Problem("cannot read the configuration " + StartupReason(kConfigFileName, status.code, err) +
                " (fw_util --init makes one)");
    return;
  }
  if (!status.problem.empty()) {
    out.Problem(Full(kConfigFileName) + " does not parse: " + status.problem);
    return;
  }
  if (status.code != 0) {
    out.Problem(Full(kConfigFileName) + " does not parse: line " + std::to_string(status.line) + ": " +
                platform::DosErrorText(status.code));
    return;
  }
  // Comes before the summary line, and before CheckBulletins uses the same object, so both work
  // from the settings as the door would clamp them.
  std::vector<std::string> notes = ClampDoorSettings(config);
  for (const std::string& note : notes) out.Note(Full(kConfigFileName) + " " + note);
  out.Ok(Full(kConfigFileName) + ": BBS \"" + config.BbsName + "\", sysop \"" + config.SysopName + "\", " +
         (config.MinutesAllowed == 0 ? std::string("the BBS's time")
                                     : std::to_string(config.MinutesAllowed) + " minutes") +
         " for a call, monthly reset " + (config.MonthlyReset ? "on" : "off"));
}

// Shared by the question and player files, whose lengths should be a whole number of records.
// Leftover bytes are a problem; a failure to measure them adds no finding.
template <class Rec>
void CheckPartial(Findings& out, const RecordFileOf<Rec>& file, const char* name, int32_t size) {
  int32_t bytes = 0;
  if (PartialRecordBytes(file, bytes) == 0 && bytes != 0)
    out.Problem(Full(name) + " is damaged: it ends in " + std::to_string(bytes) + " bytes of a " +
                std::to_string(size) + "-byte record");
}

void CheckQuestions(Findings& out) {
  QuestionFile bank;
  errno = 0;
  int code = OpenQuestionFile(bank);
  if (code != 0) {
    out.Problem("cannot open the question bank " + StartupReason(kQuestionFileName, code, errno) +
                (code == platform::kDosFileNotFound ? " (fw_util --init or fw_bank import makes one)" : ""));
    return;
  }
  int32_t count = 0;
  if (QuestionRecordCount(bank, count) == 0) {
    // Record 0 is not a question, so a count of 1 is still an empty bank, and 21 records are
    // reported as 20 questions.
    if (count <= 1) {
      out.Problem(Full(kQuestionFileName) + " holds no question: callers are told there is nothing to ask");
    } else {
      out.Ok(Full(kQuestionFileName) + ": " + std::to_string(count - 1) + " questions");
    }
  }
  CheckPartial(out, bank, kQuestionFileName, kQuestionRecSize);
  if (platform::WritableByOthers(kQuestionFileName))
    out.Problem(Full(kQuestionFileName) + " is writable by other users");
  CloseQuestionFile(bank);
}

void CheckPlayers(Findings& out) {
  // Tested before the open, so that a missing file becomes a note and not an open error: the door
  // makes this one itself, unlike the question bank.
  if (!platform::DosFileExists(kPlayersFileName)) {
    out.Note(Full(kPlayersFileName) + " is missing: the first call makes it");
    return;
  }
  PlayerFile players;
  errno = 0;
  int code = OpenPlayerFile(players);
  if (code != 0) {
    out.Problem("cannot open the player file " + StartupReason(kPlayersFileName, code, errno));
    return;
  }
  int32_t count = 0;
  if (PlayerRecordCount(players, count) == 0) {
    // An empty file has no record 0 yet and is handled first, since count - 1 would be -1 players.
    // Otherwise record 0 is left out: 5 records are 4 players.
    if (count == 0) {
      out.Note(Full(kPlayersFileName) + " is empty: the first call sets it up");
    } else if (count - 1 >= platform::kMaxRecordPosition) {
      out.Problem(Full(kPlayersFileName) + " is full (32767 players): newcomers are turned away");
    } else {
      out.Ok(Full(kPlayersFileName) + ": " + std::to_string(count - 1) + " players");
    }
  }
  CheckPartial(out, players, kPlayersFileName, kPlayerRecSize);
  if (platform::WritableByOthers(kPlayersFileName))
    out.Problem(Full(kPlayersFileName) + " is writable by other users");
  ClosePlayerFile(players);
}

// Relies on RunDoorCheck having started the log, since the path comes from CurrentSysopLog. Only a
// problem changes the exit status, and a log that cannot be appended to counts as one.
void CheckLog(Findings& out) {
  std::string path = common::CurrentSysopLog().path;
  std::string full = platform::AbsolutePath(path);
  if (int err = platform::AppendableError(full); err != 0) {
    out.Problem("the sysop's log " + common::FileReason(full, err) +
                ": the door's faults would go to standard error (or the system's log) instead");
  } else {
    out.Ok("the sysop's log " + full + " can be written");
  }
}

// Cuts a path at its last slash: "/bbs/door/TOP.ANS" gives "/bbs/door", "/TOP.ANS" gives "/" and
// not an empty string, and a name without a slash gives ".".
std::string DirectoryOf(const std::string& full) {
  size_t slash = full.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : full.substr(0, slash);
}

void CheckBulletins(Findings& out, const GameConfig& config) {
  for (const std::string* bulletin : {&config.AsciiBulletin, &config.AnsiBulletin}) {
    // An empty name means that no bulletin of this kind is set, which is no finding.
    if (bulletin->empty()) continue;
    std::string full = FullLinuxPath(*bulletin);
    const char* ownFile = nullptr;
    for (const char* own : {kPlayersFileName, kQuestionFileName, kConfigFileName, kGameInfoFileName})
      if (platform::SameDosFile(*bulletin, own)) ownFile = own;
    // Comes ahead of the other tests, because a bulletin naming one of these four files is a
    // problem even where it could be written. The loop goes on to the other bulletin.
    if (ownFile != nullptr) {
      out.Problem("the bulletin " + *bulletin + " is the door's own file " + ownFile +
                  ": it is never written");
      continue;
    }
    std::string refusal = platform::WriteRefusal(platform::ResolveDosPath(*bulletin));
    if (!refusal.empty()) {
      out.Problem("the bulletin " + full + " is refused: " + refusal);
    } else if (int err = platform::DirectoryWritableError(DirectoryOf(full)); err != 0) {
      out.Problem("the bulletin " + *bulletin +
                  " cannot be written: " + common::FileReason(DirectoryOf(full), err));
    } else {
      out.Ok("the bulletin " + full + " can be written");
    }
  }
}

void CheckRunDirectory(Findings& out) {
  std::string dir = platform::RunDirectoryPath();
  // An empty reason means the directory is usable. The missing case is recognised by its exact
  // text below, so a change of that wording in PrepareRunDirectory would turn the harmless note
  // into a problem.
  std::string reason = platform::PrepareRunDirectory(dir, false);
  if (reason.empty()) {
    out.Ok("the run directory " + dir + " holds the console sockets (fw_node)");
  } else if (reason == "no such directory") {
    // The directory can be made later only if its parent takes new entries, so "/run/doors" is
    // judged by "/run".
    if (int err = platform::DirectoryWritableError(DirectoryOf(dir)); err != 0) {
      out.Problem("the run directory " + dir + " is missing and cannot be made: " +
                  common::FileReason(DirectoryOf(dir), err) + " (fw_node cannot reach the doors)");
    } else {
      out.Note("the run directory " + dir + " is missing: the first call makes it");
    }
  } else {
    out.Problem("the run directory " + dir + " is refused (" + reason + "): fw_node cannot reach the doors");
  }
}

// Adds notes only, so neither a missing text nor a lock file makes the command fail.
void CheckShownFiles(Findings& out) {
  for (const char* name : {"INSTRUCT.FW", "PASSOUT.ANS", "PASSOUT.ASC"}) {
    if (!platform::DosFileExists(name))
      out.Note(Full(name) + " is missing: callers see \"Error reading file!\"");
  }
  if (platform::DosFileExists("LOCK.FW"))
    out.Note(Full("LOCK.FW") +
             " is there: a door is reading the configuration now, or one was killed (the next start takes it "
             "over when its holder is gone)");
}

}  // namespace

std::vector<DoorCheckFinding> CheckDoorDirectory() {
  Findings out;
  GameConfig config;
  CheckDirectory(out);
  CheckConfig(out, config);
  CheckQuestions(out);
  CheckPlayers(out);
  CheckLog(out);
  CheckBulletins(out, config);
  CheckRunDirectory(out);
  CheckShownFiles(out);
  return out.list;
}

int RunDoorCheck(const std::string& dir) {
  if (!dir.empty()) {
    if (int err = platform::ChangeWorkingDirectory(dir); err != 0) {
      // Printed directly, as no finding exists yet and the log is not started; the two blanks
      // after the label match the columns of the table below.
      std::printf("PROBLEM  the door directory %s\n", common::FileReason(dir, err).c_str());
      std::printf("1 problem.\n");
      return 1;
    }
  }
  // Has to follow the change of directory and precede the checks: CheckLog asks for the log set
  // here. ResetSysopLog undoes it before the return.
  common::StartSysopLog("frothwit", 0);
  int problems = 0;
  for (const DoorCheckFinding& finding : CheckDoorDirectory()) {
    const char* label = finding.kind == Kind::kProblem ? "PROBLEM"
                        : finding.kind == Kind::kNote  ? "note"
                                                       : "ok";
    if (finding.kind == Kind::kProblem) ++problems;
    // The label is padded to 8 columns and followed by a blank, so each text starts in column 10.
    std::printf("%-8s %s\n", label, finding.text.c_str());
  }
  if (problems == 0) {
    std::printf("No problem: the door can run here.\n");
  } else {
    std::printf("%d problem%s.\n", problems, problems == 1 ? "" : "s");
  }
  common::ResetSysopLog();
  return problems == 0 ? 0 : 1;
}
