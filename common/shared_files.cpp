/*
 * Finds the directory of installed question packs and matches the names a sysop types to the pack
 * files in it. The path from FindSharedFiles is what ListQuestionPacks and PackFileNamed take as
 * `share`, and the list the former builds is what ChooseQuestionPacks selects from. Nothing is
 * kept between calls, so the directory is scanned again each time. Names are compared in ASCII
 * lower case throughout.
 */
#include "common/shared_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/ascii_text.h"
#include "common/question_text.h"
#include "frothwit_version.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/process/program_path.h"

namespace {

std::string Lower(std::string_view text) { return common::AsciiLower(text); }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Cuts the suffix by length alone, so the path must already have passed the suffix test:
// "Science.TXT" gives "Science". A pack that cannot be read is still returned, with its error
// code, no questions and its name as title.
QuestionPack ReadPack(const std::string& path) {
  QuestionPack pack;
  pack.path = path;
  std::string file = platform::FileNameOf(path);
  pack.name = file.substr(0, file.size() - std::string_view(kPackSuffix).size());
  std::string bytes;
  pack.readError = platform::TextReadWhole(path, bytes);
  if (pack.readError == platform::kDosOk) {
    QuestionTextRead read = ParseQuestionText(bytes);
    pack.questions = read.Questions();
    pack.title = read.packName;
    pack.about = read.packAbout;
  }
  if (pack.title.empty()) pack.title = pack.name;
  return pack;
}

}  // namespace

std::string FindSharedFiles() {
  // An empty variable counts as unset; a set one is returned without a look at the disk.
  if (const char* env = std::getenv("FROTHWIT_SHARE"); env != nullptr && *env != '\0') return env;
  std::string programDir = platform::ProgramDirectory();
  if (!programDir.empty()) {
    std::string beside = platform::JoinPath(platform::ParentOf(programDir), "share/frothwit");
    if (platform::IsRegularFile(platform::JoinPath(beside, kStarterBankName)))
      return platform::AbsolutePath(beside);
  }
  return FW_INSTALL_DATADIR;
}

std::vector<QuestionPack> ListQuestionPacks(const std::string& share) {
  std::vector<QuestionPack> packs;
  for (const std::string& file : platform::RegularFilesIn(platform::JoinPath(share, kPacksDirectoryName)))
    if (EndsWith(Lower(platform::FileNameOf(file)), kPackSuffix)) packs.push_back(ReadPack(file));
  // Compared in lower case, since plain byte order would put "Zoo" ahead of "art".
  std::sort(packs.begin(), packs.end(),
            [](const QuestionPack& a, const QuestionPack& b) { return Lower(a.name) < Lower(b.name); });
  return packs;
}

// `chosen` follows the order typed, not the installed order. After false it still holds the packs
// matched before the unknown name, so use it only on true.
bool ChooseQuestionPacks(const std::vector<QuestionPack>& installed, std::string_view names,
                         std::vector<QuestionPack>& chosen, std::string& error) {
  chosen.clear();
  if (Lower(names) == "all") {
    chosen = installed;
    return true;
  }
  size_t start = 0;
  while (start <= names.size()) {
    // The last name has no comma, so npos becomes the text's size and `start` ends one past it,
    // which stops the loop: for "a,b" `start` goes 0, 2, 4.
    size_t comma = std::min(names.find(',', start), names.size());
    std::string name = Lower(names.substr(start, comma - start));
    start = comma + 1;
    // Stray commas are passed over, so an empty text chooses nothing and still returns true.
    if (name.empty()) continue;
    auto found = std::find_if(installed.begin(), installed.end(),
                              [&](const QuestionPack& pack) { return Lower(pack.name) == name; });
    if (found == installed.end()) {
      std::string there;
      for (const QuestionPack& pack : installed) there += (there.empty() ? "" : ", ") + pack.name;
      error =
          "there is no question pack '" + name + "' (installed: " + (there.empty() ? "none" : there) + ")";
      return false;
    }
    bool twice = std::any_of(chosen.begin(), chosen.end(),
                             [&](const QuestionPack& pack) { return pack.path == found->path; });
    if (!twice) chosen.push_back(*found);
  }
  return true;
}

std::string PackFileNamed(const std::string& share, std::string_view name) {
  // An empty name would otherwise match a file called just ".txt".
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return "";
  // Found by its file's name alone: no pack is read to find it.
  const std::string wanted = Lower(name) + kPackSuffix;
  for (const std::string& file : platform::RegularFilesIn(platform::JoinPath(share, kPacksDirectoryName)))
    if (Lower(platform::FileNameOf(file)) == wanted) return file;
  return "";
}
