// FidoNet-style addresses (zone:net/node.point) as the league uses them,
// and where a BinkleyTerm-style outbound keeps the files for one of them:
// the mailers (binkd, BinkIT, Mystic's) all read this layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

struct FtnAddress {
  int zone = 0;   // 1..32767
  int net = 0;    // 0..32767
  int node = 0;   // 0..32767
  int point = 0;  // 0..32767; 0 for a node itself
  bool operator==(const FtnAddress&) const = default;
};

// "21:1/101" or "21:1/101.5" (a ".0" point is the node itself). A domain
// ("@fidonet"), blanks or numbers out of range make it false.
bool ParseFtnAddress(std::string_view text, FtnAddress& address);
// The address in the same form, the point only when it is not 0.
std::string FtnAddressText(const FtnAddress& address);

// The directory of the outbound for the address's zone: `outbound` itself
// for `homeZone` (the zone of the mailer's own main address), else the
// sibling "outbound.ZZZ" with the zone in three hex digits, as binkd and
// BinkleyTerm keep them. A point's files go one level further down, in
// "NNNNnnnn.pnt".
std::string ZoneOutboundDirectory(std::string_view outbound, int homeZone, const FtnAddress& address);
// The path of the address's file list in the outbound without its
// extension: "NNNNnnnn" (net and node in four hex digits each), or
// "NNNNnnnn.pnt/0000pppp" for a point. ".flo" and ".bsy" go after it.
std::string OutboundBase(std::string_view outbound, int homeZone, const FtnAddress& address);

}  // namespace common
