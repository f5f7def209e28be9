/*
 * Tests bytes by plain range checks, with no locale: the case and quoting functions return new
 * strings, while the trimmer returns a view into the caller's text, which must outlive it.
 */
#include "common/ascii_text.h"

namespace common {

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return upper;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return lower;
}

std::string_view TrimmedOf(std::string_view text, std::string_view blanks) {
  size_t first = text.find_first_not_of(blanks);
  // Empty or all-blank text ends here, so the positions below are both real.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string QuotedForMessage(std::string_view text, size_t most) {
  std::string shown;
  for (char ch : text.substr(0, most)) {
    // Where char is signed, a byte of 128 or more would be negative and count as a control.
    unsigned char byte = static_cast<unsigned char>(ch);
    shown.push_back(byte < 32 || byte == 127 ? '?' : ch);
  }
  return "\"" + shown + (text.size() > most ? "...\"" : "\"");
}

}  // namespace common
