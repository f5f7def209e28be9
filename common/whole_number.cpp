// Pascal-style conversion of a text to a whole number.
#include "common/whole_number.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseWholeNumber(std::string_view text, int32_t& value) {
  // Set first so that each early return leaves 0.
  value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Rejects an empty text, a lone sign and a lone $, so the loop has at least one character to
  // judge.
  if (i >= text.size()) return false;

  // Decimal: the magnitude may reach 2^31 for a negative number.
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  uint64_t magnitude = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Here digits does not yet count the current one, so 8 means a ninth hex digit. Stopping at
    // once also keeps magnitude far below the 64-bit limit.
    if (hex ? digits >= 8 : magnitude > limit) return false;
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  // Applies to hex as well: -$1 gives -1.
  if (negative) bits = ~bits + 1;
  value = static_cast<int32_t>(bits);
  return true;
}
