/*
 * Reads a number from the front of a text in one scan and offers two ways to judge the result. The
 * scan records the value, where it stopped, and whether it saw digits or overflowed. Val then
 * demands that it reached the end, while LeadingVal accepts trailing text.
 */
#include "common/val.h"

namespace common {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Scan {
  int32_t value = 0;
  size_t stop = 0;  // index of the first character not taken
  bool digits = false;
  bool overflow = false;
};

Scan ScanNumber(std::string_view text) {
  Scan scan;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // The magnitude may reach 2^31 for a negative decimal number.
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  uint64_t magnitude = 0;
  int count = 0;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) break;
    uint64_t next = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Tested before the digit is taken, so the scan stops on it: 2147483648 stops at index 9 and
    // Val returns 10. For hex, count is 8 at a ninth digit, leading zeros included.
    if (hex ? count == 8 : next > limit) {
      scan.overflow = true;
      break;
    }
    magnitude = next;
    ++count;
  }
  scan.stop = i;
  scan.digits = count > 0;
  if (scan.overflow) return scan;
  uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negating in unsigned arithmetic lets -2147483648 through without signed overflow.
  if (negative) bits = ~bits + 1;
  scan.value = static_cast<int32_t>(bits);
  return scan;
}

}  // namespace

int Val(std::string_view text, int32_t& value) {
  Scan scan = ScanNumber(text);
  value = scan.value;
  if (scan.digits && !scan.overflow && scan.stop == text.size()) return 0;
  return static_cast<int>(scan.stop) + 1;
}

bool LeadingVal(std::string_view text, int32_t& value) {
  Scan scan = ScanNumber(text);
  bool ok = scan.digits && !scan.overflow;
  value = ok ? scan.value : 0;
  return ok;
}

}  // namespace common
