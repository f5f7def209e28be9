#include "editor/record_list.h"

#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_state.h"
#include "editor/list_window.h"
#include "editor/record_operations.h"
#include "editor/screen_pieces.h"
#include "platform/terminal/keyboard.h"
#include "screenkit/field_input.h"
#include "screenkit/menus.h"
#include "screenkit/progress_box.h"
#include "screenkit/prompts.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

constexpr int kFirstRowLine = 4;
constexpr int kLastRowLine = kFirstRowLine + kListRows - 1;
constexpr int kRowCol = 5;

// A row never runs over the box's right frame (a very large counter would).
std::string_view FitRow(const std::string& text) { return std::string_view(text).substr(0, kListRowWidth); }

void DrawRowAt(const RecordListKind& kind, int32_t p, int line) {
  std::vector<std::string> texts;
  kind.rowTexts(p, 1, texts);
  WriteAt(kRowCol, line, Kit().NormalColors, texts.empty() ? std::string_view() : FitRow(texts[0]));
}

void DrawRowTexts(const std::vector<std::string>& texts) {
  for (int i = 0; i < kListRows && i < static_cast<int>(texts.size()); ++i)
    WriteAt(kRowCol, kFirstRowLine + i, Kit().NormalColors, FitRow(texts[static_cast<size_t>(i)]));
}

void DrawFrame(const RecordListKind& kind) {
  DrawBox(3, 2, 78, 22, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteFrameTitle(5, 2, kind.title);
  WriteFrameTitle(60, 2, "       /       ");
  WriteAt(4, 3, Kit().ScrollBarColors, kind.header);
  WriteAt(4, 20, Kit().ScrollBarColors, kind.legend1);
  WriteAt(4, 21, Kit().ScrollBarColors, kind.legend2);
}

void DrawPositionDisplay(const RecordListKind& kind) {
  // 5 + 3 + 5 characters starting at column 61, just inside the bracket DrawFrame puts at column
  // 60. The padding lets a shorter number wipe out a longer one.
  std::string text = RightAligned(ListPosition(Ed().list), 5) + " / " + RightAligned(kind.count(), 5);
  WriteAt(61, 2, Kit().AccentColors, text);
}

// The small box of "go to" and the number of shuffle passes.
void OpenNumberBox(const char* label, const char* help) {
  // The saved area reaches one column and one line past the box; CloseNumberBox must restore the
  // same four numbers.
  SaveWindow(10, 10, 31, 14);
  DrawBox(10, 10, 30, 13, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteAt(11, 11, Kit().ScrollBarColors, label);
  ShowBarHelp(help);
}

void CloseNumberBox() { RestoreWindow(10, 10, 31, 14); }

// The number box's entry; `escaped` tells whether it was left with Esc.
std::string AskNumberText(bool* escaped = nullptr) {
  std::string text;
  GotoXY(17, 12);
  SetColors(Kit().NormalColors);
  bool entered = InputText(text, 5);
  if (escaped) *escaped = !entered;
  return text;
}

void GoTo(const RecordListKind& kind) {
  OpenNumberBox(kind.gotoLabel, kind.gotoHelp);
  int32_t n = 0;
  for (;;) {
    std::string text = AskNumberText();
    // Empty input stands for the current position, which then goes through the same range check as
    // typed text.
    if (text.empty()) text = std::to_string(ListPosition(Ed().list));
    int32_t count = kind.count();
    if (PromptNumber(text, n) && n >= 0 && n <= count) break;
    if (KeyboardGone()) {
      // With the keyboard gone no valid answer can come, so the loop ends with the current
      // position, capped at the count: position 13 of 12 gives 12.
      n = ListPosition(Ed().list) <= count ? ListPosition(Ed().list) : count;
      break;
    }
  }
  ListPlaceOnTarget(Ed().list, n);
  CloseNumberBox();
  DrawListRows(kind);
}

void Find(const RecordListKind& kind) {
  int32_t start = ListPosition(Ed().list);
  ShowBarHelp(" Searching Database...");
  SaveWindow(5, 5, 55, 8);
  DrawBox(5, 5, 54, 7, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteAt(6, 6, Kit().NormalColors, " Search String: ");
  GotoXY(22, 6);
  SetColors(Kit().NormalColors);
  InputText(Ed().searchText, 31, EscLeaves::kEmpty, kMaxScrolledLength);
  RestoreWindow(5, 5, 55, 8);
  Ed().searchText = ProperName(Ed().searchText);
  QuestionsRead read;
  int32_t found = FindQuestion(start, Ed().searchText, &read);
  ListPlaceOnFound(Ed().list, found, kind.count());
  ShowBarHelp(" ");
  // A match near the start leaves the window on questions the search has
  // just read: they are shown without a second read.
  std::vector<std::string> texts;
  if (kind.rowTextsFrom && kind.rowTextsFrom(read, Ed().list.top + 1, kListRows, texts)) {
    DrawRowTexts(texts);
  } else {
    DrawListRows(kind);
  }
}

// The progress bar changes only when its percentage or its number of full
// cells does; passes in between are not drawn again.
struct ShuffleProgressRec {
  // -1 equals no real percentage or cell count, so the first pass is drawn.
  int64_t lastPercent = -1;
  int64_t lastCells = -1;
};

void DrawShuffleProgress(int32_t done, int32_t total, void* context) {
  auto& state = *static_cast<ShuffleProgressRec*>(context);
  // total is at least 1, because ShuffleQuestionBank reports progress only from inside its pass
  // loop. With 1000 passes, pass 1 draws 0%, passes 2 to 9 are skipped, pass 10 draws 1%, and pass
  // 15 draws because the cells go from 0 to 1.
  int64_t percent = 100LL * done / total;
  int64_t cells = 69LL * done / total;
  if (done != total && percent == state.lastPercent && cells == state.lastCells) return;
  state.lastPercent = percent;
  state.lastCells = cells;
  DrawProgressBar(10, done, total);
}

void Shuffle(const RecordListKind& kind) {
  OpenNumberBox(" Number of passes? ", " How many times should FW_Util swap two questions? ");
  int32_t passes = 0;
  for (;;) {
    // Esc leaves the prompt with the bank and the list as they were.
    bool escaped = false;
    std::string text = AskNumberText(&escaped);
    if (escaped || KeyboardGone()) {
      CloseNumberBox();
      ShowBarHelp(" ");
      return;
    }
    if (PromptNumber(text, passes)) break;
  }
  ProgressOpen(10, "Randomizing Question Base");
  ShuffleProgressRec progress;
  int32_t done = 0;
  int result = ShuffleQuestionBank(passes, done, DrawShuffleProgress, &progress);
  if (result != 0) {
    Ed().lastResult = static_cast<int16_t>(result);
    Kit().AbortFlag = true;
    // The confirmation key stays in LastKey, the list's key cell: Esc there
    // closes the list too.
    ReportError(10, "Error #" + std::to_string(result) + " occured during randomization", "");
    DrawProgressBar(10, done + 1, passes);
  }
  Kit().AbortFlag = false;
  ProgressClose(10);
  CloseNumberBox();
  Ed().list = ListWindowRec{};
  DrawListRows(kind);
}

void Delete(const RecordListKind& kind) {
  int32_t count = kind.count();
  int32_t p = ListPosition(Ed().list);
  // The last remaining record cannot be deleted, and a position past the count has no record.
  if (count < 2 || p > count) return;
  if (AskYesNo(kind.deleteQuestion) != "Y") return;
  Ed().lastResult = static_cast<int16_t>(kind.remove(p));
  ListAfterDelete(Ed().list);
  DrawListRows(kind);
}

void Insert(const RecordListKind& kind) {
  kind.insert();
  ListPlaceOnNew(Ed().list, kind.count());
  DrawListRows(kind);
}

void WrappedDown(const RecordListKind& kind) {
  if (!ListWrappedDown(Ed().list, kind.count())) return;
  // Scroll coordinates count from 0 and WriteAt's from 1, hence each - 1; 76 is column 77, where
  // 73 characters from column 5 end. top is the number of positions above the window: with top at
  // 5 the bottom line shows position 21.
  ScrollUp(kRowCol - 1, kFirstRowLine - 1, 76, kLastRowLine - 1, AttrOf(Kit().NormalColors));
  DrawRowAt(kind, Ed().list.top + kListRows, kLastRowLine);
}

void WrappedUp(const RecordListKind& kind) {
  if (!ListWrappedUp(Ed().list)) return;
  ScrollDown(kRowCol - 1, kFirstRowLine - 1, 76, kLastRowLine - 1, AttrOf(Kit().NormalColors));
  DrawRowAt(kind, Ed().list.top + 1, kFirstRowLine);
}

// One key of the list. Ins and Del are the letters I and D; no other
// extended key counts as a letter (Home has the code of G, PgUp that of I).
void HandleKey(const RecordListKind& kind, uint8_t key) {
  if (Kit().ExtendedKey) {
    // MenuStep has already moved the row, so row 1 after Down means it wrapped round from the
    // bottom; the same holds for the last row after Up.
    if (key == platform::kScanDown && Ed().list.row == 1) WrappedDown(kind);
    if (key == platform::kScanUp && Ed().list.row == kListRows) WrappedUp(kind);
    if (key == platform::kScanPgDn) {
      ListPageDown(Ed().list, kind.count());
      DrawListRows(kind);
    }
    if (key == platform::kScanPgUp) {
      ListPageUp(Ed().list);
      DrawListRows(kind);
    }
    if (key == platform::kScanIns) Insert(kind);
    if (key == platform::kScanDel) Delete(kind);
    return;
  }
  switch (UpperKey(key)) {
    case 'I':
      Insert(kind);
      break;
    case 'D':
      Delete(kind);
      break;
    case 'G':
      GoTo(kind);
      break;
    case 'F':
      if (kind.findAndShuffle) Find(kind);
      break;
    case 'R':
      if (kind.findAndShuffle) Shuffle(kind);
      break;
  }
}

}  // namespace

void DrawListRows(const RecordListKind& kind) {
  std::vector<std::string> texts;
  kind.rowTexts(Ed().list.top + 1, kListRows, texts);
  DrawRowTexts(texts);
}

void RunRecordList(const RecordListKind& kind) {
  HelpTopicScope topic(kind.helpTopic);
  Ed().list = ListWindowRec{};
  SaveWindow(3, 2, 79, 23);
  DrawFrame(kind);
  for (;;) {
    // Drawn again after each kind.open, which may have changed or added a record.
    DrawListRows(kind);
    ShowBarHelp(" ");
    // Kit().LastKey is the list's key cell (an error box's Enter prompt leaves
    // its key there).
    for (;;) {
      DrawPositionDisplay(kind);
      MenuStep(Ed().list.row, Kit().LastKey, kRowCol, kFirstRowLine, 5, kListRows);
      HandleKey(kind, Kit().LastKey);
      if (IsEnterKey(Kit().LastKey) || IsEscKey(Kit().LastKey)) break;
    }
    if (IsEscKey(Kit().LastKey)) break;
    kind.open(ListPosition(Ed().list));
  }
  RestoreWindow(3, 2, 79, 23);
}
