/*
 * Thin helpers over the screen kit that share its state through Kit(): drawing reads the current
 * colours there at each call, and the help topic scope swaps the topic held there.
 */
#include "editor/screen_pieces.h"

#include <charconv>

#include "common/val.h"
#include "screenkit/menus.h"
#include "screenkit/prompts.h"
#include "screenkit/screen_primitives.h"

void WriteAt(int col, int line, ColorPair colors, std::string_view text) {
  FastWrite(col - 1, line - 1, AttrOf(colors), text);
}

void WriteFrameTitle(int col, int line, std::string_view title) {
  WriteAt(col, line, Kit().NormalColors, "[");
  WriteAt(col + 1, line, Kit().AccentColors, title);
  // A four-letter title at column 5 fills 6 to 9, so the bracket lands on 10.
  WriteAt(col + 1 + static_cast<int>(title.size()), line, Kit().NormalColors, "]");
}

void ShowBarHelp(std::string_view text) { ShowHelpLine(text, Kit().BarColors.fore, Kit().BarColors.back); }

bool PromptNumber(const std::string& text, int32_t& value) { return common::Val(text, value) == 0; }

void AppendRightAligned(std::string& text, int64_t value, int width) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  static_cast<void>(error);  // 24 characters hold any 64-bit number
  int size = static_cast<int>(end - digits);
  // 42 in width 5 gets three blanks; 123456 gets none and takes six columns.
  if (size < width) text.append(static_cast<size_t>(width - size), ' ');
  text.append(digits, static_cast<size_t>(size));
}

std::string RightAligned(int64_t value, int width) {
  std::string text;
  AppendRightAligned(text, value, width);
  return text;
}

std::string NumberMask(const std::string& valueText, size_t width) {
  return std::string(valueText.size() > width ? valueText.size() : width, ' ');
}

bool AskSaveChanges(std::string_view question) { return AskYesNo(question) == "Y"; }

uint8_t UpperKey(uint8_t key) { return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 32) : key; }

// The old topic is saved in the initializer, before the body overwrites it.
HelpTopicScope::HelpTopicScope(const char* topic) : previous(Kit().HelpTopic) { Kit().HelpTopic = topic; }

// Nested scopes end in reverse order, so each puts back the topic it found, on early returns too.
HelpTopicScope::~HelpTopicScope() { Kit().HelpTopic = previous; }
