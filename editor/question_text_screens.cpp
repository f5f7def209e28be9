#include "editor/question_text_screens.h"

#include <string>

#include "common/question_text.h"
#include "common/record_file.h"
#include "common/sysop_log.h"
#include "editor/editor_state.h"
#include "editor/screen_pieces.h"
#include "platform/files/dos_files.h"
#include "screenkit/field_input.h"
#include "screenkit/menus.h"
#include "screenkit/progress_box.h"
#include "screenkit/prompts.h"
#include "screenkit/screen_primitives.h"

namespace {

// Modes count from 1 in the order of kModes; ImportQuestions relies on 1 meaning overwrite.
constexpr int kModeItems = 3;
constexpr int kCancelMode = 3;

struct ModeEntry {
  const char* text;
  char key;
  const char* help;
};

const ModeEntry kModes[kModeItems] = {
    {"O Overwrite Existing Questions", 'O', " Question Text File will Replace Current Question Bank"},
    {"A Be Appended to Existing Questions", 'A',
     " Question Text File will be Added onto the End of the Current Question Bank"},
    {"C Cancel Read Operation", 'C', " Abort Operation and Return to the Edit Question File Menu"},
};

// The name prompt of both operations; false when the name is empty (also
// after Esc), with the prompt's window already closed.
bool AskTextFileName(const char* title) {
  SaveWindow(1, 3, 80, 6);
  DrawBox(1, 3, 79, 5, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteFrameTitle(3, 3, title);
  WriteAt(3, 4, Kit().NormalColors, "Enter name of text file: ");
  GotoXY(28, 4);
  SetColors(Kit().NormalColors);
  InputText(Ed().textFileName, 51, EscLeaves::kEmpty, kMaxScrolledLength);
  if (!Ed().textFileName.empty()) return true;
  RestoreWindow(1, 3, 80, 6);
  return false;
}

void CloseNamePrompt() { RestoreWindow(1, 3, 80, 6); }

// The export's progress box opens with the first question written (or at
// the end, for an empty bank), once the text file has been created; the bar
// is drawn again only when what it shows changes.
struct ExportProgressRec {
  bool open = false;
  // -1 differs from a computed percentage or cell count, so the first call draws the bar.
  int64_t lastPercent = -1;
  int64_t lastCells = -1;
};

void OpenExportProgress(ExportProgressRec& progress) {
  // Makes repeated calls harmless: the callback calls this for each report, and ExportQuestions
  // once more at the end.
  if (progress.open) return;
  progress.open = true;
  ShowBarHelp(" ");
  ProgressOpen(10, "Working " + Ed().textFileName + ".  Please Wait...");
}

void ExportProgress(int64_t done, int64_t total, void* context) {
  // `context` is the ExportProgressRec that ExportQuestions holds for the length of the export.
  auto& progress = *static_cast<ExportProgressRec*>(context);
  OpenExportProgress(progress);
  // An empty total counts as finished, which also avoids dividing by zero.
  int64_t percent = total > 0 ? 100 * done / total : 100;
  // The bar is 69 cells wide here. 50 of 200 gives 25 percent and 17 cells, as the division drops
  // the fraction.
  int64_t cells = total > 0 ? 69 * done / total : 69;
  // With 1000 questions, 10 and 11 both give 1 percent and 0 cells, so the second is skipped. The
  // last question is drawn regardless, so the bar ends full.
  if (done != total && percent == progress.lastPercent && cells == progress.lastCells) return;
  progress.lastPercent = percent;
  progress.lastCells = cells;
  DrawProgressBar(10, static_cast<int32_t>(done), static_cast<int32_t>(total));
}

// The mode box; the chosen entry (1-3) is remembered for the next import.
int AskImportMode() {
  SaveWindow(9, 9, 53, 16);
  DrawBox(9, 9, 49, 15, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteAt(10, 10, Kit().ScrollBarColors, " Incoming Questions Should:             ");
  for (int i = 0; i < kModeItems; ++i) WriteAt(12, 12 + i, Kit().NormalColors, kModes[i].text);
  for (;;) {
    // Keeps the index into kModes in range, whatever number was remembered.
    if (Ed().importModeItem < 1 || Ed().importModeItem > kModeItems) Ed().importModeItem = 1;
    ShowBarHelp(kModes[Ed().importModeItem - 1].help);
    uint8_t key = kNoKey;
    MenuStep(Ed().importModeItem, key, 11, 12, 35, kModeItems);
    bool enter = IsEnterKey(key);
    if (IsEscKey(key)) {
      // Esc chooses Cancel and is remembered like any other choice, so the box opens on it next
      // time.
      Ed().importModeItem = kCancelMode;
      enter = true;
    } else if (!Kit().ExtendedKey) {
      for (int i = 0; i < kModeItems; ++i)
        if (UpperKey(key) == kModes[i].key) {
          Ed().importModeItem = i + 1;
          enter = true;
        }
    }
    if (enter) break;
  }
  RestoreWindow(9, 9, 53, 16);
  return Ed().importModeItem;
}

// The first 74 characters: what fits on a line of the message box.
std::string BoxLine(const std::string& text) { return text.substr(0, 74); }

std::string Entries(int32_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// What the import did, in a box: how many questions were stored and the
// first problem by its line (the rest are in the sysop's log).
void ReportImport(const TextTransferResult& result) {
  const std::string name = Ed().textFileName;
  // An empty `first` stands for no recorded problem; the next test uses that to fall back to a
  // general message.
  std::string first = result.problems.empty() ? std::string()
                                              : "Line " + std::to_string(result.problems[0].line) + ": " +
                                                    result.problems[0].text;
  // These cases come first because no question was read in, so a count would mislead.
  if (result.stoppedStrict || result.nothingFound) {
    ReportError(7, BoxLine("No question in " + name + " could be read in"),
                BoxLine(first.empty() ? "The question bank is as it was." : first));
    return;
  }
  std::string done = std::to_string(result.questions) + " question(s) read in";
  // One box is shown, for the first case that fits: a full bank hides refused entries, and refused
  // entries hide values that were merely adjusted. The line number shown here comes from the last
  // problem in the list, not the first.
  if (result.notStored > 0) {
    ReportError(7, BoxLine(done + "; the bank is full at 32767 questions"),
                BoxLine(Entries(result.notStored) + " not stored, from line " +
                        std::to_string(result.problems.back().line) + " on."));
  } else if (result.refused > 0) {
    ReportError(7, BoxLine(done + ", " + Entries(result.refused) + " refused (see FROTHWIT.LOG)"),
                BoxLine(first));
  } else if (!result.problems.empty()) {
    ReportError(7, BoxLine(done + ", some values made to fit (see FROTHWIT.LOG)"), BoxLine(first));
  } else {
    // Reached when nothing was left out, refused or adjusted.
    ReportDone(7, BoxLine(done), "");
  }
}

// Before a bank that holds questions is replaced by a text: the sysop's
// yes, and the bank as it is kept as QUESTION.DAT.BAK (named as the
// question text's own backups are). False when the bank is to stay as it
// is: a no, or no backup could be made (then said in a box and the log).
bool BackUpBeforeOverwrite() {
  // An empty bank has nothing to lose, and a text that is not there replaces
  // nothing (the import says so).
  if (QuestionCount() == 0 || !platform::DosFileExists(Ed().textFileName)) return true;
  if (AskYesNo(" Replace every question in the bank?  QUESTION.DAT.BAK keeps them ") != "Y") return false;
  const std::string backup = std::string(kQuestionFileName) + kBackupSuffix;
  // A copy, not a second name: the backup stays the bank as it was even if
  // the import then stores nothing and the bank is changed in place later.
  // Locked, so that no door counts an answer into it halfway.
  int result = LockQuestionFile(Ed().questionFile);
  if (result == platform::kDosOk) {
    result = platform::CopyFileKeepTime(kQuestionFileName, backup);
    int unlocked = UnlockQuestionFile(Ed().questionFile);
    if (result == platform::kDosOk) result = unlocked;
  }
  if (result == platform::kDosOk) return true;
  Ed().lastResult = static_cast<int16_t>(result);
  common::LogSysopF("%s not replaced: its backup %s could not be made: %s", kQuestionFileName, backup.c_str(),
                    platform::DosErrorText(result));
  ReportError(10, "Error #" + std::to_string(result) + " keeping " + backup,
              "Nothing read: the bank is as it was.");
  return false;
}

}  // namespace

void ExportQuestions() {
  HelpTopicScope topic("TextFile");
  if (!AskTextFileName(" Write Question File ")) return;
  // Lives on the stack for the whole export, as the callback gets its address.
  ExportProgressRec progress;
  TextTransferResult result =
      ExportQuestionText(Ed().questionFile, Ed().textFileName, ExportProgress, &progress);
  Ed().lastResult = static_cast<int16_t>(result.code);
  if (result.code != platform::kDosOk) LogExportFailure(result, Ed().textFileName);
  // Leaves before the progress box is opened or closed; the name prompt is the one window to take
  // down.
  if (result.openFailed) {
    ReportError(10, "Error #" + std::to_string(result.code) + " opening file!", "File NOT written");
    CloseNamePrompt();
    return;
  }
  // An empty bank may have made no progress call, so this makes sure there is a box for
  // ProgressClose to close.
  OpenExportProgress(progress);
  if (result.code != platform::kDosOk)
    ReportError(7, "Error #" + std::to_string(result.code) + " occured creating " + Ed().textFileName + "!",
                "Operation Failed.");
  ProgressClose(10);
  CloseNamePrompt();
}

void ImportQuestions() {
  HelpTopicScope topic("TextFile");
  int mode = AskImportMode();
  if (mode == kCancelMode) return;
  if (!AskTextFileName(" Read Question File ")) return;
  bool overwrite = mode == 1;
  if (overwrite && !BackUpBeforeOverwrite()) {
    CloseNamePrompt();
    return;
  }
  ShowBarHelp(" Reading " + Ed().textFileName + ".  Please Wait...");
  TextTransferResult result = ImportQuestionText(Ed().questionFile, Ed().textFileName,
                                                 overwrite ? ImportMode::kOverwrite : ImportMode::kAppend);
  Ed().lastResult = static_cast<int16_t>(result.code);
  LogImport(result, Ed().textFileName, kQuestionFileName);
  if (result.openFailed) {
    ReportError(10, "Errorcode #" + std::to_string(result.code) + " occurred in opening file.",
                "File NOT read");
  } else if (result.code != platform::kDosOk) {
    ReportError(7, "Error #" + std::to_string(result.code) + " occured during while reading in questions",
                "Operation failed.  The question bank is as it was.");
  } else {
    ReportImport(result);
  }
  CloseNamePrompt();
}
