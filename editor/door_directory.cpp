#include "editor/door_directory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/game_config.h"
#include "common/game_info.h"
#include "common/question_text.h"
#include "common/record_file.h"
#include "frothwit_version.h"
#include "platform/files/dos_files.h"
#include "platform/process/program_path.h"
#include "screenkit/time_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStarterBank = "questions.txt";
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
std::vector<fs::path> FilesToCopy(const fs::path& share) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(share, ec)) {
    if (entry.is_regular_file(ec) && DoorFileName(entry.path().filename().string()))
      files.push_back(entry.path());
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(share / "help", ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == ".HLP") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

// A bulletin beside the data files: its full path when that fits the
// configuration's 80 characters, else its name alone (the door runs in its
// directory, so the name finds the same file).
std::string BulletinPath(const fs::path& dir, const char* name) {
  std::string full = (dir / name).string();
  return full.size() <= kConfigTextKept ? full : name;
}

std::string Reason(const std::string& path, int dosCode) {
  return path + ": " + platform::DosErrorText(dosCode);
}

bool Fail(DoorDirectoryResult& result, std::string message) {
  result.message = std::move(message);
  return false;
}

bool WriteConfig(const DoorDirectoryRequest& request, const fs::path& dir, DoorDirectoryResult& result) {
  GameConfig config = DefaultGameConfig();
  config.BbsName = request.bbsName.substr(0, kConfigTextKept);
  config.SysopName = request.sysopName.substr(0, kConfigTextKept);
  config.AsciiBulletin = result.asciiBulletin = BulletinPath(dir, kAsciiBulletinName);
  config.AnsiBulletin = result.ansiBulletin = BulletinPath(dir, kAnsiBulletinName);
  std::string path = (dir / kConfigFileName).string();
  GameConfigStatus status = WriteGameConfig(config, path);
  if (status.code != 0) return Fail(result, "cannot write " + Reason(path, status.code));
  result.files.push_back(kConfigFileName);
  return true;
}

bool WriteBank(const fs::path& share, const fs::path& dir, DoorDirectoryResult& result) {
  std::string path = (dir / kQuestionFileName).string();
  platform::DosDeleteFile(path);  // a fresh bank, not the old one's record 0
  QuestionFile bank;
  int code = CreateQuestionFile(bank, EmptyQuestion(), path);
  if (code != 0) return Fail(result, "cannot create " + Reason(path, code));
  std::string text = (share / kStarterBank).string();
  TextTransferResult imported = ImportQuestionText(bank, text, ImportMode::kOverwrite);
  CloseQuestionFile(bank);
  if (imported.code != 0) {
    return Fail(result, "cannot load the starter bank " + text + " into " + Reason(path, imported.code));
  }
  result.questions = imported.questions;
  result.files.push_back(kQuestionFileName);
  return true;
}

bool WritePlayers(const fs::path& dir, DoorDirectoryResult& result) {
  std::string path = (dir / kPlayersFileName).string();
  platform::DosDeleteFile(path);
  PlayerFile players;
  int code = CreatePlayerFile(players, EmptyPlayer(), path);
  if (code != 0) return Fail(result, "cannot create " + Reason(path, code));
  ClosePlayerFile(players);
  result.files.push_back(kPlayersFileName);
  return true;
}

bool WriteMonth(const fs::path& dir, DoorDirectoryResult& result) {
  std::string path = (dir / kGameInfoFileName).string();
  int code = WriteGameInfo(DateStr(), path);
  if (code != 0) return Fail(result, "cannot write " + Reason(path, code));
  result.files.push_back(kGameInfoFileName);
  return true;
}

bool CopyShared(const std::vector<fs::path>& files, const fs::path& dir, DoorDirectoryResult& result) {
  for (const fs::path& file : files) {
    // The existing file, whatever the case of its name, is the one replaced.
    fs::path target = platform::ResolveDosPath((dir / file.filename()).string());
    std::error_code ec;
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
    if (ec)
      return Fail(result, "cannot copy " + file.string() + " to " + target.string() + ": " + ec.message());
    result.files.push_back(file.filename().string());
  }
  return true;
}

}  // namespace

std::string FindSharedFiles() {
  if (const char* env = std::getenv("FROTHWIT_SHARE"); env != nullptr && *env != '\0') return env;
  std::string programDir = platform::ProgramDirectory();
  if (!programDir.empty()) {
    fs::path beside = fs::path(programDir).parent_path() / "share" / "frothwit";
    std::error_code ec;
    if (fs::is_regular_file(beside / kStarterBank, ec)) return beside.lexically_normal().string();
  }
  return FW_INSTALL_DATADIR;
}

DoorDirectoryResult MakeDoorDirectory(const DoorDirectoryRequest& request) {
  DoorDirectoryResult result;
  fs::path share(request.shareDir);
  std::error_code ec;
  if (!fs::is_regular_file(share / kStarterBank, ec)) {
    Fail(result, "the starter bank " + (share / kStarterBank).string() +
                     " is missing (set FROTHWIT_SHARE to the directory of the installed shared files)");
    return result;
  }
  std::vector<fs::path> copies = FilesToCopy(share);

  fs::path dir = fs::absolute(fs::path(request.directory), ec).lexically_normal();
  if (!dir.has_filename() && dir.has_parent_path()) dir = dir.parent_path();  // a trailing slash
  fs::create_directories(dir, ec);
  if (ec) {
    Fail(result, "cannot make the directory " + dir.string() + ": " + ec.message());
    return result;
  }

  std::vector<std::string> names = {kConfigFileName, kQuestionFileName, kPlayersFileName, kGameInfoFileName};
  for (const fs::path& file : copies) names.push_back(file.filename().string());
  if (!request.force) {
    std::vector<std::string> found;
    for (const std::string& name : names)
      if (platform::DosFileExists((dir / name).string())) found.push_back(name);
    std::string present;
    for (size_t i = 0; i < found.size() && i < 3; ++i) present += (i > 0 ? ", " : "") + found[i];
    if (found.size() > 3) present += " and " + std::to_string(found.size() - 3) + " more";
    if (!present.empty()) {
      Fail(result, dir.string() + " already holds a door's files (" + present +
                       "); nothing was changed. --force replaces them, players and questions included.");
      return result;
    }
  }

  result.made = WriteConfig(request, dir, result) && WriteBank(share, dir, result) &&
                WritePlayers(dir, result) && WriteMonth(dir, result) && CopyShared(copies, dir, result);
  return result;
}
