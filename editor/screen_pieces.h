// Small drawing and prompting pieces that every screen of the utility uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screenkit/kit_state.h"

// Text at a 1-based column and line in the colours (cell writes: nothing
// wraps or scrolls, the cursor stays).
void WriteAt(int col, int line, ColorPair colors, std::string_view text);

// A box title on a frame: "[" and "]" in the normal colours around the
// title in the accent colours.
void WriteFrameTitle(int col, int line, std::string_view title);

// The help line in the bar colours.
void ShowBarHelp(std::string_view text);

// A whole number as typed into a prompt (decimal with an optional sign and
// leading blanks, "$" for hexadecimal); false when the text is none.
bool PromptNumber(const std::string& text, int32_t& value);

// A number right-aligned in `width` columns (wider numbers are not cut).
std::string RightAligned(int64_t value, int width);
// The same appended to `text` (for rows built many to a screen).
void AppendRightAligned(std::string& text, int64_t value, int width);

// A mask of blanks for a numeric field: `width` input positions, or as many
// as the current value's text needs, so that a value wider than the
// field's usual width is offered whole and not cut.
std::string NumberMask(const std::string& valueText, size_t width);

// The question asked when a form is left with Esc and holds changes: true
// to save them (Y), false to let them go (N, or Esc again).
bool AskSaveChanges(std::string_view question);

// Upper-cases a plain letter key a-z; other keys unchanged.
uint8_t UpperKey(uint8_t key);

// The help topic of a screen while it runs; the previous one comes back
// when the screen returns.
struct HelpTopicScope {
  std::string previous;
  explicit HelpTopicScope(const char* topic);
  ~HelpTopicScope();
};
