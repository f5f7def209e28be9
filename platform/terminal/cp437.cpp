// Code page 437 to UTF-8: the glyphs the PC's character generator shows,
// also for 01h-1Fh and 7Fh (the smileys, card suits, arrows and the house),
// which terminal output must never send as control characters.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/terminal/console.h"

namespace platform {

namespace {

// Unicode code point of each CP437 character. 00h shows as a blank cell.
constexpr char16_t kCp437CodePoints[256] = {
    // 00h-0Fh
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    // 10h-1Fh
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    // 20h-7Fh: ASCII, except 7Fh, the house
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    // 80h-9Fh: accented letters and currency
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    // A0h-AFh
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // B0h-BFh: shades, then box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    // C0h-CFh
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    // D0h-DFh: box drawing, then blocks
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // E0h-EFh: Greek letters and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    // F0h-FFh
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Each entry as a NUL-terminated UTF-8 sequence (at most three bytes, since
// every code point above lies below 10000h).
using Utf8Glyph = std::array<char, 4>;

constexpr Utf8Glyph EncodeUtf8(char16_t cp) {
  Utf8Glyph out{};
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

constexpr std::array<Utf8Glyph, 256> BuildUtf8Table() {
  std::array<Utf8Glyph, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = EncodeUtf8(kCp437CodePoints[i]);
  return table;
}

constexpr std::array<Utf8Glyph, 256> kCp437Utf8 = BuildUtf8Table();

// The characters 80h-FFh by code point, for the way back from UTF-8.
struct HighCharacter {
  char16_t codePoint;
  unsigned char ch;
};

constexpr std::array<HighCharacter, 128> BuildHighCharacters() {
  std::array<HighCharacter, 128> table{};
  for (int i = 0; i < 128; ++i) table[i] = {kCp437CodePoints[0x80 + i], static_cast<unsigned char>(0x80 + i)};
  // Sorted by code point, so a lookup is a binary search.
  for (size_t i = 1; i < table.size(); ++i)
    for (size_t j = i; j > 0 && table[j - 1].codePoint > table[j].codePoint; --j) {
      HighCharacter held = table[j];
      table[j] = table[j - 1];
      table[j - 1] = held;
    }
  return table;
}

constexpr std::array<HighCharacter, 128> kHighCharacters = BuildHighCharacters();

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

const char* Cp437ToUtf8(unsigned char ch) { return kCp437Utf8[ch].data(); }

Utf8Scan ScanUtf8(std::string_view bytes, uint32_t& codePoint, size_t& length) {
  length = 0;
  if (bytes.empty()) return Utf8Scan::kIncomplete;
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    codePoint = lead;
    length = 1;
    return Utf8Scan::kComplete;
  }
  size_t need = Utf8SequenceLength(lead);
  if (need == 0) return Utf8Scan::kInvalid;
  uint32_t value = lead & (0x7F >> need);
  for (size_t i = 1; i < need; ++i) {
    if (i == bytes.size()) return Utf8Scan::kIncomplete;
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80) return Utf8Scan::kInvalid;
    value = (value << 6) | (c & 0x3F);
  }
  static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[need] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return Utf8Scan::kInvalid;
  codePoint = value;
  length = need;
  return Utf8Scan::kComplete;
}

int Cp437FromCodePoint(uint32_t codePoint) {
  size_t low = 0, high = kHighCharacters.size();
  while (low < high) {
    size_t mid = (low + high) / 2;
    if (kHighCharacters[mid].codePoint < codePoint) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low < kHighCharacters.size() && kHighCharacters[low].codePoint == codePoint)
    return kHighCharacters[low].ch;
  return -1;
}

}  // namespace platform
