// The files installed for making door directories (PREFIX/share/frothwit):
// where they are, the starter bank among them, and the question packs in
// their packs/ directory, each a question text file with a header naming it
// (common/question_text.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kStarterBankName = "questions.txt";
inline constexpr const char* kPacksDirectoryName = "packs";
inline constexpr const char* kPackSuffix = ".txt";

// The shared files' directory: $FROTHWIT_SHARE when set, else
// ../share/frothwit beside the running program when it holds the starter
// bank, else the directory the build was configured to install to.
std::string FindSharedFiles();

// One installed pack: packs/NAME.txt.
struct QuestionPack {
  std::string name;       // the file's name without .txt: what a sysop types
  std::string path;       // the file
  std::string title;      // its header's name ("Science and nature"), else the name
  std::string about;      // its header's one-line description, else empty
  int32_t questions = 0;  // the questions it would store
  int readError = 0;      // DOS result of reading it (0: read)
};

// The packs of `share`/packs in name order, each read for its header and
// its count. None when the directory is missing.
std::vector<QuestionPack> ListQuestionPacks(const std::string& share);

// The packs a sysop named: "all", or names separated by commas (any case,
// each once). False with `error` saying which name is unknown and what
// there is, when a name matches no installed pack.
bool ChooseQuestionPacks(const std::vector<QuestionPack>& installed, std::string_view names,
                         std::vector<QuestionPack>& chosen, std::string& error);

// The pack a command line names by its name alone ("science"), when no
// file of that name is there: its file, else empty.
std::string PackFileNamed(const std::string& share, std::string_view name);
