/*
 * Changes case, pads and fills masks on byte strings by plain ASCII rules. Limited cuts the input
 * to kMaxTextLength first, which ProperName's fixed buffer relies on; in FillMask only the mask is
 * cut, since its length sets the length of the result.
 */
#include "screenkit/text_helpers.h"

#include <algorithm>

namespace {

std::string_view Limited(std::string_view text) {
  return text.substr(0, std::min(text.size(), kMaxTextLength));
}

bool IsLower(unsigned char ch) { return ch >= 'a' && ch <= 'z'; }
bool IsUpper(unsigned char ch) { return ch >= 'A' && ch <= 'Z'; }

}  // namespace

std::string UpperStr(std::string& text) {
  // The temporary string is needed because the view from Limited points into text itself.
  text = std::string(Limited(text));
  for (char& ch : text)
    if (IsLower(ch)) ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

size_t ProperNameTo(std::string_view text, char* out) {
  text = Limited(text);
  // Starting from a blank makes the first letter count as the start of a word.
  unsigned char previous = ' ';
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char original = static_cast<unsigned char>(text[i]);
    unsigned char ch = original;
    if (previous == ' ') {
      if (IsLower(original)) ch = static_cast<unsigned char>(original - 'a' + 'A');
    } else if (IsUpper(original)) {
      ch = static_cast<unsigned char>(original - 'A' + 'a');
    }
    out[i] = static_cast<char>(ch);
    previous = original;
  }
  return text.size();
}

std::string ProperName(std::string_view text) {
  char proper[kMaxTextLength];
  return std::string(proper, ProperNameTo(text, proper));
}

std::string PadRight(std::string_view text, int width) {
  std::string result(Limited(text));
  // A negative width becomes 0 and adds nothing; a width above 255 pads to 255.
  size_t target = static_cast<size_t>(std::clamp(width, 0, static_cast<int>(kMaxTextLength)));
  if (result.size() < target) result.append(target - result.size(), ' ');
  return result;
}

std::string FillMask(std::string_view text, std::string_view mask) {
  mask = Limited(mask);
  std::string result(mask.size(), ' ');
  size_t next = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    // "123" in the mask "  /  " gives "12/3 ": the last input position finds no text left and
    // keeps its blank.
    if (mask[i] == ' ') {
      if (next < text.size()) result[i] = text[next++];
    } else if (mask[i] != '_') {
      result[i] = mask[i];
    }
  }
  return result;
}
