#include "screenkit/prompts.h"

#include <algorithm>

#include "screenkit/kit_state.h"
#include "screenkit/menus.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"
#include "screenkit/tones.h"

namespace {

constexpr std::string_view kPressEnterText = " Press ENTER to Continue ";
constexpr size_t kQuestionSplit = 36;
constexpr int kQuestionLineWidth = 38;  // the box's inner width

void WriteCenteredOnLine(int line, std::string_view text) {
  GotoXY(1, line);
  WriteCenter(text);
}

// The question's two lines: the first up to and including the last blank at
// or before position 36; the second from that blank on, without the
// question's last character (the utility's questions end in a blank). A
// question with no blank in its first 36 characters is split after the
// 36th, its second line holding the rest.
void SplitQuestion(std::string_view question, std::string& first, std::string& second) {
  size_t length = question.size();
  if (length <= kQuestionSplit) {
    first = question;
    second.clear();
    return;
  }
  size_t blank = question.substr(0, kQuestionSplit).rfind(' ');
  if (blank == std::string_view::npos) {
    first = question.substr(0, kQuestionSplit);
    second = question.substr(kQuestionSplit);
    return;
  }
  size_t split = blank + 1;  // 1-based position of the blank
  first = question.substr(0, split);
  second = question.substr(blank, length - split);
}

void WriteQuestionLine(int line, std::string_view text) {
  GotoXY(22, line);
  // Cut to the box: a longer line would run over the frame and out of the
  // saved rectangle.
  WriteText(PadRight(text.substr(0, std::min<size_t>(text.size(), kQuestionLineWidth)), kQuestionLineWidth));
}

}  // namespace

void PressEnter(int col, int line) {
  GotoXY(col, line);
  WriteText(kPressEnterText);
  int selection = 1;
  MenuSelect(selection, col, line, static_cast<int>(kPressEnterText.size()), 1);
  Kit().LastKey = selection == 0 ? kKeyEsc : kNoKey;
}

// The pop-ups give back the cursor shape they found as well: their bar menus
// leave it hidden after any key other than Enter or Esc.
namespace {

void MessageBox(int topLine, std::string_view heading, std::string_view message, ColorPair colors,
                bool beep) {
  uint16_t shape = SaveCursorShape();
  SaveWindow(1, topLine, 80, topLine + 5);
  DrawBox(3, topLine, 78, topLine + 4, colors.fore, colors.back);
  SetColors(colors);
  WriteCenteredOnLine(topLine + 1, heading);
  WriteCenteredOnLine(topLine + 2, message);
  if (beep) ErrorBeep();
  PressEnter(26, topLine + 3);
  RestoreWindow(1, topLine, 80, topLine + 5);
  RestoreCursorShape(shape);
}

}  // namespace

void ReportError(int topLine, std::string_view heading, std::string_view message) {
  MessageBox(topLine, heading, message, Kit().ErrorColors, true);
}

void ReportDone(int topLine, std::string_view heading, std::string_view message) {
  MessageBox(topLine, heading, message, Kit().NormalColors, false);
}

std::string AskYesNo(std::string_view question) {
  uint16_t cursor = GetCursorPos();
  uint16_t shape = SaveCursorShape();
  SaveWindow(20, 10, 61, 20);
  ErrorBeep();
  DrawBox(21, 10, 60, 16, Kit().NormalColors.fore, Kit().NormalColors.back);
  SetColors(Kit().ErrorColors);
  std::string first, second;
  SplitQuestion(question, first, second);
  WriteQuestionLine(11, first);
  if (!second.empty()) WriteQuestionLine(12, second);
  SetColors(Kit().NormalColors);
  GotoXY(1, 14);
  WriteCenterLn(" No");
  WriteCenterLn("Yes");

  int selection = 1;
  uint8_t key = kNoKey;
  do {
    MenuStep(selection, key, 37, 14, 5, 2);
    if (!Kit().ExtendedKey && (key == 'y' || key == 'Y')) {
      selection = 2;
      key = kKeyEnter;
    } else if (!Kit().ExtendedKey && (key == 'n' || key == 'N')) {
      selection = 1;
      key = kKeyEnter;
    }
  } while (selection != 0 && !(key == kKeyEnter && !Kit().ExtendedKey));

  RestoreWindow(20, 10, 61, 20);
  SetCursorPos(cursor);
  RestoreCursorShape(shape);
  return selection == 2 ? "Y" : "N";
}
