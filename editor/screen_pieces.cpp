#include "editor/screen_pieces.h"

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
  WriteAt(col + 1 + static_cast<int>(title.size()), line, Kit().NormalColors, "]");
}

void ShowBarHelp(std::string_view text) { ShowHelpLine(text, Kit().BarColors.fore, Kit().BarColors.back); }

bool PromptNumber(const std::string& text, int32_t& value) { return common::Val(text, value) == 0; }

std::string RightAligned(int64_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string NumberMask(const std::string& valueText, size_t width) {
  return std::string(valueText.size() > width ? valueText.size() : width, ' ');
}

bool AskSaveChanges(std::string_view question) { return AskYesNo(question) == "Y"; }

uint8_t UpperKey(uint8_t key) { return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 32) : key; }

HelpTopicScope::HelpTopicScope(const char* topic) : previous(Kit().HelpTopic) { Kit().HelpTopic = topic; }

HelpTopicScope::~HelpTopicScope() { Kit().HelpTopic = previous; }
