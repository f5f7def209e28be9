// fw_bank: the question bank between its text form and QUESTION.DAT.
//   fw_bank import [--append] [--strict] [--utf8|--cp437] [--force] TEXT DAT
//                                 the text replaces (or extends) the bank
//   fw_bank export [--force] DAT TEXT   the bank is written out as text
//   fw_bank check [--utf8|--cp437] TEXT the text's problems, nothing stored
//   fw_bank packs                       the installed question packs
// Exit codes: 0 done; 1 failed (nothing or not everything stored or
// written); 2 wrong command line; 3 stored, with entries refused or values
// made to fit (each problem reported).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_info.h"
#include "common/question_text.h"
#include "common/record_file.h"
#include "common/shared_files.h"
#include "common/sysop_log.h"
#include "platform/files/dos_files.h"

namespace {

// Turns one command line into one run of a command. main finds the row of kCommands that the first
// word names, ParseArguments checks the remaining words against that row, and the row's function
// does the work and returns the exit code of the process. Import and Export first look at what
// kind of file each name stands for, so that swapped names are stopped before a bank is opened or
// created. Results go to standard output and the problems of a text to standard error, and
// refusals are also written to the sysop's log, which main starts before it looks at the command
// word.
constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitProblems = 3;

// The command line after the command word: its switches and the rest.
struct Arguments {
  bool append = false;
  bool strict = false;
  bool force = false;
  // Stays kDetect unless a switch sets it. Each of --utf8 and --cp437 simply assigns it, so when
  // both are given the later one counts.
  TextCharset charset = TextCharset::kDetect;
  // In the order typed, which differs by command: import has the text at 0 and the bank at 1,
  // export the other way round. The commands index it unchecked, because ParseArguments has
  // already matched the count.
  std::vector<std::string> files;
};

struct Command {
  const char* name;
  size_t files;          // how many file names it takes
  // Written with their dashes, since Accepts compares whole words. A new switch also needs its
  // assignment in ParseArguments, or it would be accepted and do nothing.
  const char* switches;  // the switches it accepts, blank-separated
  int (*run)(const Arguments& args);
};

// The stream is the caller's choice: --help is a normal answer on standard output, a wrong command
// line gets the same text on standard error.
void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: fw_bank import [--append] [--strict] [--utf8|--cp437] [--force] TEXT DAT\n"
      "       fw_bank export [--force] DAT TEXT\n"
      "       fw_bank check [--utf8|--cp437] TEXT\n"
      "       fw_bank packs\n"
      "\n"
      "import  reads the question text file TEXT into the question bank DAT,\n"
      "        replacing its questions (--append: adding them after the last one,\n"
      "        skipping those the bank holds already); a missing DAT is created.\n"
      "        Entries with problems are reported by line and not stored;\n"
      "        --strict stores nothing when there is any problem. TEXT may be an\n"
      "        installed question pack's name (science, history, ...)\n"
      "export  writes the questions of DAT to the text file TEXT; a file TEXT\n"
      "        that was there is kept as TEXT.BAK\n"
      "check   lists the problems of the text file TEXT without importing it\n"
      "packs   lists the installed question packs with their counts\n"
      "\n"
      "--utf8     read TEXT as UTF-8 (found by itself when it is valid UTF-8\n"
      "           beyond ASCII); --cp437 reads its bytes as code page 437\n"
      "--force    write even over a file that is not a bank (import) or over a\n"
      "           bank (export)\n"
      "--help     show this text and exit\n"
      "--version  show the version and exit\n"
      "\n"
      "Exit status: 0 done, 1 failed (nothing or not everything stored or written;\n"
      "the message names the file), 2 wrong usage, 3 stored, with entries refused\n"
      "or values made to fit (each problem reported).\n",
      out);
}

int Usage() {
  PrintUsage(stderr);
  return kExitUsage;
}

// "fw_bank: cannot read Question.Txt: No such file or directory (Error #2)":
// the system's reason where the file layer saw one, with the DOS number.
int Fail(const std::string& what, int code) {
  // Zero means there is no system reason to show for this code, and the DOS text for the code
  // stands in.
  const int err = platform::LastErrnoFor(code);
  const std::string reason = err != 0 ? platform::SystemErrorText(err) : platform::DosErrorText(code);
  std::fprintf(stderr, "fw_bank: %s: %s (Error #%d)\n", what.c_str(), reason.c_str(), code);
  return kExitFailure;
}

// For refusals decided here, which have no error code to explain. Unlike Fail it also writes to
// the sysop's log; both return kExitFailure so that a caller can return the call itself.
int Refuse(const std::string& what) {
  std::fprintf(stderr, "fw_bank: %s\n", what.c_str());
  common::LogSysop(what);
  return kExitFailure;
}

// A text to read that is in fact a bank: the names the wrong way round.
bool RefusedAsText(const std::string& text, bool force) {
  // With --force the file is not even looked at. A missing or unrecognised file passes, and
  // reading it later gives the error.
  if (force || IdentifyBankFile(text) != BankFileKind::kQuestionBank) return false;
  Refuse(text +
         " is a question bank, not a question text file (are the names the wrong way round?); "
         "nothing was changed");
  return true;
}

// A bank to write (import) or to read (export) that is not one.
bool RefusedAsBank(const std::string& dat, bool force, bool writing) {
  BankFileKind kind = IdentifyBankFile(dat);
  // Empty and missing files pass because import may fill or create them. Export therefore needs
  // its own test for a missing bank after this one.
  if (force || kind == BankFileKind::kQuestionBank || kind == BankFileKind::kEmpty ||
      kind == BankFileKind::kMissing)
    return false;
  Refuse(dat +
         (kind == BankFileKind::kText ? " is a text file, not a question bank" : " is not a question bank") +
         " (are the names the wrong way round?)" +
         (writing ? "; it was not changed (--force replaces it)" : "; nothing was written"));
  return true;
}

// What the import read besides its questions: a pack's header, UTF-8.
void ReportText(const std::string& text, const TextTransferResult& read) {
  if (!read.packName.empty())
    std::printf("fw_bank: question pack \"%s\"%s%s\n", read.packName.c_str(),
                read.packAbout.empty() ? "" : ": ", read.packAbout.c_str());
  // The temporary string behind c_str() lives until the printf call is complete. With 3 such
  // characters the line ends in ", 3 character(s) it has no letter for stored as '?'".
  if (read.utf8)
    std::printf("fw_bank: %s read as UTF-8 and stored in code page 437%s\n", text.c_str(),
                read.unmappable > 0 ? (", " + std::to_string(read.unmappable) +
                                       " character(s) it has no letter for stored as '?'")
                                          .c_str()
                                    : "");
}

void ReportProblems(const std::string& text, const std::vector<TextProblem>& problems) {
  for (const TextProblem& problem : problems)
    std::fprintf(stderr, "fw_bank: %s\n", ProblemLine(text, problem).c_str());
}

int Import(const Arguments& args) {
  // A copy, unlike dat, because a pack's name is replaced below by the path of its file.
  std::string text = args.files[0];
  const std::string& dat = args.files[1];
  // The text is tried first, so that a wrong name creates no bank.
  if (!platform::DosFileExists(text)) {
    // Reached when no file has that name, so a file called "science" in the working directory wins
    // over the pack "science".
    std::string pack = PackFileNamed(FindSharedFiles(), text);
    if (pack.empty()) return Fail("cannot read " + text, platform::kDosFileNotFound);
    text = pack;
  }
  if (RefusedAsText(text, args.force) || RefusedAsBank(dat, args.force, true)) return kExitFailure;

  QuestionFile bank;
  // The first step that can create dat, hence after every check of the two names.
  int result = CreateQuestionFile(bank, EmptyQuestion(), dat);
  if (result != platform::kDosOk) {
    common::LogSysopF("question bank not opened: %s", common::FileCodeReason(dat, result).c_str());
    return Fail("cannot open or create " + dat, result);
  }
  ImportOptions options{args.append ? ImportMode::kAppend : ImportMode::kOverwrite, args.strict,
                        args.charset};
  // Set in both modes, not just with --append.
  options.skipKnown = true;
  TextTransferResult imported = ImportQuestionText(bank, text, options);
  // Closed before the result is examined, so that none of the returns below leaves the bank open.
  CloseQuestionFile(bank);
  LogImport(imported, text, dat);
  ReportText(text, imported);
  ReportProblems(text, imported.problems);
  // Must come before the general test of the code: a text that could not be opened carries a code
  // too, and would otherwise be reported as a failure to store in the bank.
  if (imported.openFailed) return Fail("cannot read " + text, imported.code);
  if (imported.code != platform::kDosOk)
    return Fail("nothing stored in " + dat + ", the bank is as it was", imported.code);
  if (imported.stoppedStrict) {
    std::fprintf(stderr, "fw_bank: %zu problem(s) in %s: nothing stored (--strict), %s is as it was\n",
                 imported.problems.size(), text.c_str(), dat.c_str());
    return kExitFailure;
  }
  if (imported.nothingFound) {
    std::fprintf(stderr, "fw_bank: %s holds no question to store: %s is as it was\n", text.c_str(),
                 dat.c_str());
    return kExitFailure;
  }
  // The line is built in pieces, and counts of zero are left out: 40 stored, 1 refused and 2
  // skipped gives "40 question(s) stored in QUESTION.DAT, 1 entry refused, 2 skipped as already in
  // the bank".
  std::printf("fw_bank: %d question(s) stored in %s", imported.questions, dat.c_str());
  if (imported.refused > 0)
    std::printf(", %d entr%s refused", imported.refused, imported.refused == 1 ? "y" : "ies");
  if (imported.skipped > 0) std::printf(", %d skipped as already in the bank", imported.skipped);
  if (imported.notStored > 0) std::printf(", %d beyond the bank's 32767 not stored", imported.notStored);
  std::printf("\n");
  // Questions beyond the limit outrank problems: the exit code is 1 even though others were
  // stored. The skipped count is not consulted.
  if (imported.notStored > 0) return kExitFailure;
  return imported.problems.empty() ? kExitDone : kExitProblems;
}

int Export(const Arguments& args) {
  const std::string& dat = args.files[0];
  const std::string& text = args.files[1];
  if (RefusedAsBank(dat, args.force, false)) return kExitFailure;
  // Protects the file to be written. Just a question bank is stopped here; another existing file
  // goes on to the export.
  if (!args.force && IdentifyBankFile(text) == BankFileKind::kQuestionBank)
    return Refuse(text +
                  " is a question bank: it was not overwritten with text (are the names the wrong way "
                  "round?); --force writes it anyway");
  // RefusedAsBank lets a missing name through, so it is caught here before the open.
  if (!platform::DosFileExists(dat)) return Fail("cannot open " + dat, platform::kDosFileNotFound);
  QuestionFile bank;
  int result = OpenQuestionFile(bank, dat);
  if (result != platform::kDosOk) return Fail("cannot open " + dat, result);
  TextTransferResult exported = ExportQuestionText(bank, text);
  CloseQuestionFile(bank);
  if (exported.code != platform::kDosOk) {
    LogExportFailure(exported, text);
    return Fail("cannot write " + text + (platform::DosFileExists(text) ? ", the old file is as it was" : ""),
                exported.code);
  }
  std::printf("fw_bank: %d question(s) written to %s%s\n", exported.questions, text.c_str(),
              exported.backupKept ? (", the old file kept as " + text + kBackupSuffix).c_str() : "");
  return kExitDone;
}

// Works in memory on the whole text and opens no bank. It takes a file name as it stands and does
// not look for a pack of that name, as Import does.
int Check(const Arguments& args) {
  const std::string& text = args.files[0];
  std::string bytes;
  int result = platform::TextReadWhole(text, bytes);
  if (result != platform::kDosOk) return Fail("cannot read " + text, result);
  QuestionTextRead read = ParseQuestionText(bytes, args.charset);
  // Carries just the four fields ReportText reads, so that check and import print the same lines
  // about a text.
  TextTransferResult shown;
  shown.packName = read.packName;
  shown.packAbout = read.packAbout;
  shown.utf8 = read.utf8;
  shown.unmappable = read.unmappable;
  ReportText(text, shown);
  ReportProblems(text, read.problems);
  std::printf("fw_bank: %s: %zu question(s) to store, %d entr%s in all, %zu problem(s)\n", text.c_str(),
              static_cast<size_t>(read.Questions()), read.entries, read.entries == 1 ? "y" : "ies",
              read.problems.size());
  if (static_cast<size_t>(read.Questions()) > static_cast<size_t>(platform::kMaxRecordPosition))
    std::printf("fw_bank: a bank holds at most 32767 questions\n");
  // A text without problems but also without questions fails too. 12 questions with 1 problem give
  // 1, not 3, because 3 says that something was stored.
  return read.problems.empty() && read.Questions() > 0 ? kExitDone : kExitFailure;
}

// The parameter is unnamed because packs takes no arguments, yet the signature must fit
// Command::run.
int Packs(const Arguments&) {
  const std::string share = FindSharedFiles();
  std::vector<QuestionPack> packs = ListQuestionPacks(share);
  const std::string dir = share + "/" + kPacksDirectoryName;
  // Having no packs installed is an answer, not a failure.
  if (packs.empty()) {
    std::printf("fw_bank: no question packs in %s\n", dir.c_str());
    return kExitDone;
  }
  std::printf("Question packs in %s:\n", dir.c_str());
  int failed = 0;
  for (const QuestionPack& pack : packs) {
    // An unreadable pack is listed with its reason and the rest still follow; the count makes the
    // exit code 1 at the end.
    if (pack.readError != platform::kDosOk) {
      std::printf("  %-12s cannot be read: %s\n", pack.name.c_str(), platform::DosErrorText(pack.readError));
      ++failed;
      continue;
    }
    std::printf("  %-12s %5d  %s%s%s\n", pack.name.c_str(), pack.questions, pack.title.c_str(),
                pack.about.empty() ? "" : ": ", pack.about.c_str());
  }
  std::printf("Add one to a door's bank with: fw_bank import --append NAME QUESTION.DAT\n");
  return failed > 0 ? kExitFailure : kExitDone;
}

// The file count must cover the highest index its function uses in args.files.
const Command kCommands[] = {
    {"import", 2, "--append --strict --utf8 --cp437 --force", Import},
    {"export", 2, "--force", Export},
    {"check", 1, "--utf8 --cp437", Check},
    {"packs", 0, "", Packs},
};

// Accepts whole words of the list, not parts. For "--force", the option "--for" is found at 0 but
// is followed by 'c', so it is refused; "-force" is found at 1 after a '-', and is refused as
// well.
bool Accepts(const Command& command, std::string_view option) {
  std::string_view list = command.switches;
  for (size_t at = list.find(option); at != std::string_view::npos; at = list.find(option, at + 1)) {
    size_t end = at + option.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

// Switches may stand anywhere after the command word; "--" ends them.
bool ParseArguments(const Command& command, int argc, char** argv, Arguments& args) {
  bool switchesEnded = false;
  // Starts after the program's name and the command word.
  for (int i = 2; i < argc; ++i) {
    std::string_view word = argv[i];
    // After "--" a word such as "-odd.txt" is a file name. A lone "-" is one anywhere, since a
    // switch needs more than one character.
    if (!switchesEnded && word == "--") {
      switchesEnded = true;
    } else if (!switchesEnded && word.size() > 1 && word[0] == '-') {
      if (!Accepts(command, word)) {
        std::fprintf(stderr, "fw_bank: %s takes no switch %s\n", command.name, argv[i]);
        return false;
      }
      if (word == "--append") args.append = true;
      if (word == "--strict") args.strict = true;
      if (word == "--force") args.force = true;
      if (word == "--utf8") args.charset = TextCharset::kUtf8;
      if (word == "--cp437") args.charset = TextCharset::kCp437;
    } else {
      args.files.emplace_back(word);
    }
  }
  // Too few or too many names get no message of their own; main answers false with the usage text.
  return args.files.size() == command.files;
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before the log is started and before a command is required.
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      PrintUsage(stdout);
      return 0;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_bank").c_str(), stdout);
      return 0;
    case common::GnuOption::kNone:
      break;
  }
  common::StartSysopLog("fw_bank", 0);
  // Must precede the loop, which reads argv[1].
  if (argc < 2) return Usage();
  for (const Command& command : kCommands) {
    // The string_view makes this a comparison of characters; two plain char pointers would compare
    // addresses.
    if (std::string_view(argv[1]) != command.name) continue;
    Arguments args;
    if (!ParseArguments(command, argc, argv, args)) return Usage();
    return command.run(args);
  }
  return Usage();
}
