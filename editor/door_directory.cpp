/*
 * Builds a complete door directory out of the installed shared files. MakeDoorDirectory first
 * makes the checks that need no writing (the starter bank, the pack names), then makes the
 * directory, refuses one that already holds the door's files unless forced, and only then runs
 * five writing steps in a row. A step that fails returns false through Fail, which ends the chain
 * and leaves the reason in the shared DoorDirectoryResult; a step that succeeds appends the names
 * it wrote there. Nothing is rolled back, so a failure midway leaves the earlier files in place.
 */
#include "editor/door_directory.h"

#include <algorithm>

#include "common/game_config.h"
#include "common/game_info.h"
#include "common/question_text.h"
#include "common/record_file.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "screenkit/time_text.h"

namespace {

constexpr const char* kAsciiBulletinName = "BULLET10.ASC";
constexpr const char* kAnsiBulletinName = "BULLET10.ANS";

// A file the door reads by its DOS name: no lower-case letter in it
// (INSTRUCT.FW, PASSOUT.ANS, MAIN.HLP), unlike the sources beside them.
bool DoorFileName(const std::string& name) {
  for (char c : name)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

// The files to copy: the caller screens of the share directory and the help
// files (.HLP) of its help/ directory, in name order.
std::vector<std::string> FilesToCopy(const std::string& share) {
  std::vector<std::string> files;
  for (const std::string& file : platform::RegularFilesIn(share)) {
    if (DoorFileName(platform::FileNameOf(file))) files.push_back(file);
  }
  for (const std::string& file : platform::RegularFilesIn(platform::JoinPath(share, "help"))) {
    std::string name = platform::FileNameOf(file);
    // The size test keeps the compare from starting before the beginning of the string, and also
    // turns away a bare ".HLP" with nothing before the dot.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".HLP") == 0) files.push_back(file);
  }
  // Compared by bare name rather than by path, so files from the share directory and from help/
  // mix in one order.
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return platform::FileNameOf(a) < platform::FileNameOf(b);
  });
  return files;
}

// A bulletin beside the data files: its full path when that fits the
// configuration's 80 characters, else its name alone (the door runs in its
// directory, so the name finds the same file).
std::string BulletinPath(const std::string& dir, const char* name) {
  std::string full = platform::JoinPath(dir, name);
  // With the limit at 80, a directory of 67 characters gives 67 + 1 + 12 = 80 and keeps the full
  // path; one of 68 gives 81 and only the name is stored.
  return full.size() <= kConfigTextKept ? full : name;
}

std::string Reason(const std::string& path, int dosCode) {
  return path + ": " + platform::DosErrorText(dosCode);
}

// Returns false in every case, so a step can store its message and stop with a single return
// statement.
bool Fail(DoorDirectoryResult& result, std::string message) {
  result.message = std::move(message);
  return false;
}

bool WriteConfig(const DoorDirectoryRequest& request, const std::string& dir, DoorDirectoryResult& result) {
  GameConfig config = DefaultGameConfig();
  // Names longer than the configuration keeps are cut here. The request itself stays uncut.
  config.BbsName = request.bbsName.substr(0, kConfigTextKept);
  config.SysopName = request.sysopName.substr(0, kConfigTextKept);
  // Each path goes to the configuration and to the result together, so the caller reports exactly
  // what was stored.
  config.AsciiBulletin = result.asciiBulletin = BulletinPath(dir, kAsciiBulletinName);
  config.AnsiBulletin = result.ansiBulletin = BulletinPath(dir, kAnsiBulletinName);
  std::string path = platform::JoinPath(dir, kConfigFileName);
  GameConfigStatus status = WriteGameConfig(config, path);
  if (status.code != 0) return Fail(result, "cannot write " + Reason(path, status.code));
  result.files.push_back(kConfigFileName);
  return true;
}

// The starter bank, then each pack after it (a pack's questions that the
// bank holds already are skipped).
bool WriteBank(const std::string& share, const std::vector<QuestionPack>& packs, const std::string& dir,
               DoorDirectoryResult& result) {
  std::string path = platform::JoinPath(dir, kQuestionFileName);
  // A fresh bank, not the old one's record 0.
  int removed = platform::DosDeleteFile(path);
  // A file that was not there is the normal case in a new directory; with any other error the old
  // bank may still exist, so nothing is created.
  if (removed != 0 && removed != platform::kDosFileNotFound)
    return Fail(result, "cannot replace " + Reason(path, removed));
  QuestionFile bank;
  int code = CreateQuestionFile(bank, EmptyQuestion(), path);
  if (code != 0) return Fail(result, "cannot create " + Reason(path, code));
  std::string text = platform::JoinPath(share, kStarterBankName);
  TextTransferResult imported = ImportQuestionText(bank, text, ImportMode::kOverwrite);
  if (imported.code != 0) {
    // From here on the bank is open, so each way out of the function has to close it first.
    CloseQuestionFile(bank);
    return Fail(result, "cannot load the starter bank " + text + " into " + Reason(path, imported.code));
  }
  result.questions = imported.questions;
  // A copy on purpose: its question count is filled in below and the copy goes into the result,
  // while the caller's list stays const.
  for (QuestionPack pack : packs) {
    ImportOptions options;
    options.mode = ImportMode::kAppend;
    options.skipKnown = true;
    TextTransferResult added = ImportQuestionText(bank, pack.path, options);
    if (added.code != 0 || added.openFailed) {
      CloseQuestionFile(bank);
      return Fail(result, "cannot add the question pack " + pack.path + " to " + Reason(path, added.code));
    }
    pack.questions = added.questions;
    // The total counts what was really added: a starter bank of 100 and a pack of 50 with 10
    // already known give 140, and the pack reports 40.
    result.questions += added.questions;
    result.packs.push_back(pack);
  }
  CloseQuestionFile(bank);
  result.files.push_back(kQuestionFileName);
  return true;
}

bool WritePlayers(const std::string& dir, DoorDirectoryResult& result) {
  std::string path = platform::JoinPath(dir, kPlayersFileName);
  // The same replacement as for the bank: delete first, accept only "not found" as an error, then
  // create from the blank player.
  int removed = platform::DosDeleteFile(path);
  if (removed != 0 && removed != platform::kDosFileNotFound)
    return Fail(result, "cannot replace " + Reason(path, removed));
  PlayerFile players;
  int code = CreatePlayerFile(players, EmptyPlayer(), path);
  if (code != 0) return Fail(result, "cannot create " + Reason(path, code));
  ClosePlayerFile(players);
  result.files.push_back(kPlayersFileName);
  return true;
}

bool WriteMonth(const std::string& dir, DoorDirectoryResult& result) {
  std::string path = platform::JoinPath(dir, kGameInfoFileName);
  int code = WriteGameInfo(DateStr(), path);
  if (code != 0) return Fail(result, "cannot write " + Reason(path, code));
  result.files.push_back(kGameInfoFileName);
  return true;
}

bool CopyShared(const std::vector<std::string>& files, const std::string& dir, DoorDirectoryResult& result) {
  for (const std::string& file : files) {
    // The existing file, whatever the case of its name, is the one replaced.
    std::string target = platform::ResolveDosPath(platform::JoinPath(dir, platform::FileNameOf(file)));
    // The copy reports a system error number, not a DOS code, so the text comes from
    // SystemErrorText and not from Reason.
    if (int err = platform::CopyFileReplacing(file, target); err != 0)
      return Fail(result, "cannot copy " + file + " to " + target + ": " + platform::SystemErrorText(err));
    result.files.push_back(platform::FileNameOf(file));
  }
  return true;
}

}  // namespace

DoorDirectoryResult MakeDoorDirectory(const DoorDirectoryRequest& request) {
  DoorDirectoryResult result;
  const std::string& share = request.shareDir;
  if (!platform::IsRegularFile(platform::JoinPath(share, kStarterBankName))) {
    Fail(result, "the starter bank " + platform::JoinPath(share, kStarterBankName) +
                     " is missing (set FROTHWIT_SHARE to the directory of the installed shared files)");
    return result;
  }
  std::vector<std::string> copies = FilesToCopy(share);
  std::vector<QuestionPack> packs;
  if (!request.packs.empty()) {
    std::string unknown;
    // Resolved before the directory is made, so a mistyped pack name can truthfully be answered
    // with "nothing was changed".
    if (!ChooseQuestionPacks(ListQuestionPacks(share), request.packs, packs, unknown)) {
      Fail(result,
           unknown + " in " + platform::JoinPath(share, kPacksDirectoryName) + "; nothing was changed");
      return result;
    }
  }

  std::string dir = platform::AbsolutePath(request.directory);  // without a trailing slash
  if (int err = platform::MakeDirectories(dir); err != 0) {
    Fail(result, "cannot make the directory " + dir + ": " + platform::SystemErrorText(err));
    return result;
  }

  // Every file the steps below write has to be named here, or an existing one would be replaced
  // without --force.
  std::vector<std::string> names = {kConfigFileName, kQuestionFileName, kPlayersFileName, kGameInfoFileName};
  for (const std::string& file : copies) names.push_back(platform::FileNameOf(file));
  if (!request.force) {
    std::vector<std::string> found;
    for (const std::string& name : names)
      if (platform::DosFileExists(platform::JoinPath(dir, name))) found.push_back(name);
    std::string present;
    // At most three names are listed and the rest counted: five files found read as "A, B, C and 2
    // more".
    for (size_t i = 0; i < found.size() && i < 3; ++i) present += (i > 0 ? ", " : "") + found[i];
    if (found.size() > 3) present += " and " + std::to_string(found.size() - 3) + " more";
    if (!present.empty()) {
      Fail(result, dir + " already holds a door's files (" + present +
                       "); nothing was changed. --force replaces them, players and questions included.");
      return result;
    }
  }

  // The && chain runs the steps in this order and skips all that follow the first failure;
  // result.files then names only what was written before it.
  result.made = WriteConfig(request, dir, result) && WriteBank(share, packs, dir, result) &&
                WritePlayers(dir, result) && WriteMonth(dir, result) && CopyShared(copies, dir, result);
  return result;
}
