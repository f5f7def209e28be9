#include "editor/question_text_screens.h"

#include <string>

#include "common/question_text.h"
#include "editor/editor_state.h"
#include "editor/screen_pieces.h"
#include "platform/files/dos_files.h"
#include "screenkit/field_input.h"
#include "screenkit/menus.h"
#include "screenkit/progress_box.h"
#include "screenkit/prompts.h"
#include "screenkit/screen_primitives.h"

namespace {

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
  InputText(Ed.textFileName, 51);
  if (!Ed.textFileName.empty()) return true;
  RestoreWindow(1, 3, 80, 6);
  return false;
}

void CloseNamePrompt() { RestoreWindow(1, 3, 80, 6); }

// The export's progress box opens with the first question written (or at
// the end, for an empty bank), once the text file has been created; the bar
// is drawn again only when what it shows changes.
struct ExportProgressRec {
  bool open = false;
  int64_t lastPercent = -1;
  int64_t lastCells = -1;
};

void OpenExportProgress(ExportProgressRec& progress) {
  if (progress.open) return;
  progress.open = true;
  ShowBarHelp(" ");
  ProgressOpen(10, "Working " + Ed.textFileName + ".  Please Wait...");
}

void ExportProgress(int64_t done, int64_t total, void* context) {
  auto& progress = *static_cast<ExportProgressRec*>(context);
  OpenExportProgress(progress);
  int64_t percent = total > 0 ? 100 * done / total : 100;
  int64_t cells = total > 0 ? 69 * done / total : 69;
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
    if (Ed.importModeItem < 1 || Ed.importModeItem > kModeItems) Ed.importModeItem = 1;
    ShowBarHelp(kModes[Ed.importModeItem - 1].help);
    uint8_t key = kNoKey;
    MenuStep(Ed.importModeItem, key, 11, 12, 35, kModeItems);
    bool enter = IsEnterKey(key);
    if (IsEscKey(key)) {
      Ed.importModeItem = kCancelMode;
      enter = true;
    } else if (!Kit().ExtendedKey) {
      for (int i = 0; i < kModeItems; ++i)
        if (UpperKey(key) == kModes[i].key) {
          Ed.importModeItem = i + 1;
          enter = true;
        }
    }
    if (enter) break;
  }
  RestoreWindow(9, 9, 53, 16);
  return Ed.importModeItem;
}

// Whether the text file can be opened for reading, and the code if not.
int TryOpenText(const std::string& name) {
  platform::TextReader reader;
  int result = platform::TextOpenRead(reader, name, platform::LineEnds::kCr);
  if (result == platform::kDosOk) platform::TextClose(reader);
  return result;
}

}  // namespace

std::string ImportErrorMessage(bool overwrite, int32_t questionsWritten) {
  std::string n = std::to_string(questionsWritten);
  if (overwrite) return "Operation failed.  " + n + " read in; the questions after them were kept.";
  return "Operation failed.  " + n + " question(s) were added to the bank.";
}

void ExportQuestions() {
  HelpTopicScope topic("TextFile");
  if (!AskTextFileName(" Write Question File ")) return;
  ExportProgressRec progress;
  TextTransferResult result = ExportQuestionText(Ed.questionFile, Ed.textFileName, ExportProgress, &progress);
  Ed.lastResult = static_cast<int16_t>(result.code);
  if (result.openFailed) {
    ReportError(10, "Error #" + std::to_string(result.code) + " opening file!", "File NOT written");
    CloseNamePrompt();
    return;
  }
  OpenExportProgress(progress);
  if (result.code != platform::kDosOk)
    ReportError(7, "Error #" + std::to_string(result.code) + " occured creating " + Ed.textFileName + "!",
                "Operation Failed.");
  ProgressClose(10);
  CloseNamePrompt();
}

void ImportQuestions() {
  HelpTopicScope topic("TextFile");
  int mode = AskImportMode();
  if (mode == kCancelMode) return;
  if (!AskTextFileName(" Read Question File ")) return;
  int opened = TryOpenText(Ed.textFileName);
  if (opened != platform::kDosOk) {
    Ed.lastResult = static_cast<int16_t>(opened);
    ReportError(10, "Errorcode #" + std::to_string(opened) + " occurred in opening file.", "File NOT read");
    CloseNamePrompt();
    return;
  }
  ShowBarHelp(" Reading " + Ed.textFileName + ".  Please Wait...");
  bool overwrite = mode == 1;
  TextTransferResult result = ImportQuestionText(Ed.questionFile, Ed.textFileName,
                                                 overwrite ? ImportMode::kOverwrite : ImportMode::kAppend);
  Ed.lastResult = static_cast<int16_t>(result.code);
  if (result.openFailed) {
    ReportError(10, "Errorcode #" + std::to_string(result.code) + " occurred in opening file.",
                "File NOT read");
  } else if (result.code != platform::kDosOk) {
    ReportError(7, "Error #" + std::to_string(result.code) + " occured during while reading in questions",
                ImportErrorMessage(overwrite, result.questions));
  }
  CloseNamePrompt();
}
