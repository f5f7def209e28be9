/*
 * Parses address text into numbers, formats it back, and builds outbound paths from the numbers.
 * Parsing moves one shared position through the text, each step starting where the last one
 * stopped, and the caller's address is written only once the whole text has matched. The paths are
 * built in layers: the zone's directory, then the hex file name, then a point's own level.
 */
#include "common/league_address.h"

#include <cstdio>

#include "platform/files/host_files.h"

namespace common {

namespace {

// One decimal number of 1..5 digits at `pos`, up to 32767.
bool TakeNumber(std::string_view text, size_t& pos, int& value) {
  size_t start = pos;
  long number = 0;
  // The limit of five digits keeps `number` small; in "123456" the 6 is left over and fails the
  // next separator or the end test.
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 5) {
    number = number * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start || number > 32767) return false;
  value = static_cast<int>(number);
  return true;
}

bool TakeChar(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

std::string Hex(int value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*x", digits, static_cast<unsigned>(value));
  return buffer;
}

}  // namespace

bool ParseFtnAddress(std::string_view text, FtnAddress& address) {
  FtnAddress parsed;
  size_t pos = 0;
  if (!TakeNumber(text, pos, parsed.zone) || !TakeChar(text, pos, ':') ||
      !TakeNumber(text, pos, parsed.net) || !TakeChar(text, pos, '/') || !TakeNumber(text, pos, parsed.node))
    return false;
  // Anything after the node must be a point, so "21:1/101@fidonet" fails at the "@".
  if (pos < text.size() && !(TakeChar(text, pos, '.') && TakeNumber(text, pos, parsed.point))) return false;
  if (pos != text.size() || parsed.zone == 0) return false;
  address = parsed;
  return true;
}

std::string FtnAddressText(const FtnAddress& address) {
  std::string text =
      std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" + std::to_string(address.node);
  if (address.point != 0) {
    text += '.';
    text += std::to_string(address.point);
  }
  return text;
}

std::string ZoneOutboundDirectory(std::string_view outbound, int homeZone, const FtnAddress& address) {
  // The trailing slashes go first, so that the zone suffix joins the directory's name; a lone "/"
  // stays.
  std::string dir(outbound);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (address.zone != homeZone) {
    dir += '.';
    dir += Hex(address.zone, 3);
  }
  return dir;
}

std::string OutboundBase(std::string_view outbound, int homeZone, const FtnAddress& address) {
  // 21:1/101.5 gives the name "00010065.pnt/00000005", since 101 is 65 in hex.
  std::string base = platform::JoinPath(ZoneOutboundDirectory(outbound, homeZone, address),
                                        Hex(address.net, 4) + Hex(address.node, 4));
  if (address.point != 0) base += ".pnt/" + Hex(0, 4) + Hex(address.point, 4);
  return base;
}

}  // namespace common
