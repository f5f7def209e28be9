/*
 * Turns console messages, screen frames, node details and socket names into bytes or text and
 * back. Numbers travel as four little-endian bytes and texts as such a number followed by their
 * characters, so the order of fields is the format: an encoder and its decoder have to change
 * together. The decoders check lengths before they read, and those for frames, node details and
 * socket names fill the caller's result only once the whole input has passed. A partial frame
 * holds differences only, so it gives the right picture only on a screen equal to the one it was
 * encoded against.
 */
#include "door/console_protocol.h"

#include <cstdio>

#include "platform/terminal/keyboard.h"

namespace {

using platform::kScreenCols;
using platform::kScreenRows;

void AppendText(std::string& out, std::string_view text) {
  AppendInt32(out, static_cast<int32_t>(text.size()));
  out.append(text);
}

// Moves `at` past the text on success, so calls can be chained. On failure `at` may already stand
// past the length, so the caller has to give up.
bool ReadText(std::string_view payload, size_t& at, std::string& text) {
  int32_t length = 0;
  if (!ReadInt32(payload, at, length) || length < 0) return false;
  at += 4;
  // Compares with what is left instead of adding to `at`, so a huge length cannot wrap around.
  // ReadInt32 has already shown that the four bytes just skipped were there.
  if (static_cast<size_t>(length) > payload.size() - at) return false;
  text.assign(payload.substr(at, static_cast<size_t>(length)));
  at += static_cast<size_t>(length);
  return true;
}

// Row, column and count take one byte each, so the screen's dimensions must stay within a byte.
void AppendRun(std::string& out, const platform::ScreenState& next, int row, int col, int count) {
  out += static_cast<char>(row);
  out += static_cast<char>(col);
  out += static_cast<char>(count);
  for (int c = col; c < col + count; ++c) {
    out += static_cast<char>(next.cells[row][c].ch);
    out += static_cast<char>(next.cells[row][c].attr);
  }
}

}  // namespace

std::string ConsoleMessageText(ConsoleMessage type, std::string_view payload) {
  std::string out(1, static_cast<char>(type));
  out.append(payload);
  return out;
}

bool SplitConsoleMessage(std::string_view message, ConsoleMessage& type, std::string_view& payload) {
  if (message.empty()) return false;
  // The type is not checked against the enum, so the receiver must expect values that have no
  // name. The payload is a view into `message` and lasts no longer than its bytes.
  type = static_cast<ConsoleMessage>(static_cast<uint8_t>(message[0]));
  payload = message.substr(1);
  return true;
}

void AppendInt32(std::string& out, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  // Lowest byte first: 258 becomes 02 01 00 00, and -1 becomes FF FF FF FF.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

bool ReadInt32(std::string_view payload, size_t at, int32_t& value) {
  // The first test keeps the subtraction from wrapping when `at` lies past the end.
  if (at > payload.size() || payload.size() - at < 4) return false;
  uint32_t bits = 0;
  // The step through uint8_t stops a char of 80h or more from spreading its sign over the higher
  // bytes.
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(static_cast<uint8_t>(payload[at + i])) << (8 * i);
  value = static_cast<int32_t>(bits);
  return true;
}

bool ValidConsoleKeys(std::string_view pcKeys) {
  if (pcKeys.empty() || pcKeys.size() > kMaxConsoleKeys) return false;
  for (size_t i = 0; i < pcKeys.size(); ++i) {
    if (pcKeys[i] != '\0') continue;
    if (i + 1 == pcKeys.size()) return false;
    // Steps over the scan code, so it is never taken for the start of another key: 0, 72 is one
    // whole key, and 0, 72, 0 is refused for its last byte.
    uint8_t scan = static_cast<uint8_t>(pcKeys[++i]);
    if (scan == platform::kScanPasteStart || scan == platform::kScanPasteEnd) return false;
  }
  return true;
}

// With `whole` set, `shown` is not looked at. When no cell differs the result is still the five
// header bytes, which carry the cursor.
std::string EncodeFrame(const platform::ScreenState& shown, const platform::ScreenState& next, bool whole) {
  std::string out;
  out += static_cast<char>(whole ? 1 : 0);
  out += static_cast<char>(next.cursorCol);
  out += static_cast<char>(next.cursorRow);
  out += static_cast<char>(next.shapeFirst);
  out += static_cast<char>(next.shapeLast);
  for (int row = 0; row < kScreenRows; ++row) {
    if (whole) {
      AppendRun(out, next, row, 0, kScreenCols);
      continue;
    }
    int col = 0;
    while (col < kScreenCols) {
      if (shown.cells[row][col] == next.cells[row][col]) {
        ++col;
        continue;
      }
      // A run goes on over short stretches of unchanged cells, which cost
      // less than the three bytes of a new run.
      int end = col + 1, last = col;
      // `last` is the latest changed cell, and the scan stops once it is more than two cells
      // behind. Changes at columns 10 and 12 share a run of 9 bytes instead of two runs of 5;
      // changes at 10 and 13 stay apart, as joining them would take 11 bytes against 10.
      while (end < kScreenCols && end - last <= 2) {
        if (!(shown.cells[row][end] == next.cells[row][end])) last = end;
        ++end;
      }
      AppendRun(out, next, row, col, last - col + 1);
      // Goes back to just after the run, because the scan may have looked further than the run
      // reaches.
      col = last + 1;
    }
  }
  return out;
}

// The whole-screen flag is not needed here: a whole frame is simply one full run for each row.
bool ApplyFrame(std::string_view payload, platform::ScreenState& screen) {
  if (payload.size() < 5) return false;
  auto byte = [&payload](size_t at) { return static_cast<uint8_t>(payload[at]); };
  int cursorCol = byte(1), cursorRow = byte(2);
  if (cursorCol >= kScreenCols || cursorRow >= kScreenRows) return false;
  // Checked whole before anything is changed.
  for (size_t at = 5; at < payload.size();) {
    if (payload.size() - at < 3) return false;
    int row = byte(at), col = byte(at + 1), count = byte(at + 2);
    // `col` is checked first, so the room left in the row is at least one cell when `count` is
    // compared with it.
    if (row >= kScreenRows || col >= kScreenCols || count == 0 || count > kScreenCols - col) return false;
    at += 3;
    if (payload.size() - at < static_cast<size_t>(count) * 2) return false;
    at += static_cast<size_t>(count) * 2;
  }
  for (size_t at = 5; at < payload.size();) {
    int row = byte(at), col = byte(at + 1), count = byte(at + 2);
    at += 3;
    for (int c = col; c < col + count; ++c, at += 2) screen.cells[row][c] = {byte(at), byte(at + 1)};
  }
  screen.cursorCol = cursorCol;
  screen.cursorRow = cursorRow;
  screen.shapeFirst = byte(3);
  screen.shapeLast = byte(4);
  return true;
}

std::string EncodeNodeInfo(const NodeInfo& info) {
  std::string out;
  AppendInt32(out, info.node);
  AppendInt32(out, info.minutesLeft);
  AppendInt32(out, info.idleMinutes);
  AppendInt32(out, info.watcherPid);
  out += static_cast<char>(info.local ? 1 : 0);
  AppendText(out, info.name);
  AppendText(out, info.line);
  AppendText(out, info.activity);
  AppendText(out, info.doorDirectory);
  return out;
}

bool DecodeNodeInfo(std::string_view payload, NodeInfo& info) {
  NodeInfo read;
  // Four numbers at offsets 0, 4, 8 and 12, then the local flag at 16, make the 17 bytes before
  // the first text.
  if (!ReadInt32(payload, 0, read.node) || !ReadInt32(payload, 4, read.minutesLeft) ||
      !ReadInt32(payload, 8, read.idleMinutes) || !ReadInt32(payload, 12, read.watcherPid) ||
      payload.size() < 17)
    return false;
  read.local = payload[16] != 0;
  size_t at = 17;
  if (!ReadText(payload, at, read.name) || !ReadText(payload, at, read.line) ||
      !ReadText(payload, at, read.activity) || !ReadText(payload, at, read.doorDirectory))
    return false;
  // Copied only now, so a payload cut short leaves the caller's `info` as it was.
  info = read;
  return true;
}

// The text is hashed as given, so both programs must spell the directory the same way to reach the
// same tag.
std::string DirectoryTag(std::string_view doorDirectory) {
  // FNV-1a: stable across runs and machines, and short enough for the
  // socket path's limit.
  uint32_t hash = 2166136261u;
  for (char c : doorDirectory) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  // Eight digits and the closing zero. The padding to eight matters, as ParseNodeSocketName
  // refuses a tag of another length.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

std::string NodeSocketName(int32_t node, std::string_view doorDirectory) {
  return "node" + std::to_string(node) + "." + DirectoryTag(doorDirectory) + ".sock";
}

bool ParseNodeSocketName(std::string_view name, int32_t& node, std::string& tag) {
  constexpr std::string_view kPrefix = "node", kSuffix = ".sock";
  constexpr size_t kTagLength = 8;
  if (name.size() < kPrefix.size() + 1 + 1 + kTagLength + kSuffix.size() ||
      name.substr(0, kPrefix.size()) != kPrefix || name.substr(name.size() - kSuffix.size()) != kSuffix)
    return false;
  std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  size_t dot = middle.find('.');
  if (dot == std::string_view::npos || middle.size() - dot - 1 != kTagLength) return false;
  std::string_view digits = middle.substr(0, dot), hex = middle.substr(dot + 1);
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  bool negative = !digits.empty() && digits[0] == '-';
  std::string_view number = negative ? digits.substr(1) : digits;
  // A node number of the command line, or the process id of a door without one.
  if (number.empty() || number.size() > 10 || (number.size() > 1 && number[0] == '0')) return false;
  // At most ten digits get this far, so the sum cannot overflow 64 bits. 4294967296 passes the
  // loop and is refused by the range check.
  int64_t value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // The sign is applied before the range check, so that -2147483648 is accepted although
  // 2147483648 is not.
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  node = static_cast<int32_t>(value);
  tag.assign(hex);
  return true;
}
