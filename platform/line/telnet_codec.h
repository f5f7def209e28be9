// The telnet protocol of the caller's line, apart from any socket: bytes
// from the caller go in, and out come the door's payload (the keys typed)
// and the wire bytes the door must send (answers to negotiation, and the
// door's own output encoded for the wire). libtelnet does the protocol.
//
// What it guarantees: the caller's negotiation, subnegotiation and commands
// never reach the payload; CR LF and CR NUL from the caller are one CR; a
// subnegotiation that never ends is cut after kSubnegotiationLimit bytes
// and what follows is payload again; FFh is doubled on the way out, and a
// CR the door sends goes as CR NUL unless the caller agreed to binary (so
// it arrives as a CR, whatever follows it). A protocol failure is kept as
// a text; the line then ends the call.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct TelnetProtocol;  // libtelnet's state and what the codec tracks beside it

struct TelnetCodec {
  std::string payload;            // received bytes for the door, in order (the caller takes them)
  std::string wire;               // bytes to send to the caller, in order (the caller takes them)
  std::string failure;            // why the protocol gave up; empty while it works
  bool binaryOut = false;         // the caller agreed to receive binary
  size_t subnegotiationCuts = 0;  // subnegotiations cut for their length
  std::shared_ptr<TelnetProtocol> protocol;
};

constexpr size_t kSubnegotiationLimit = 256;

// Starts the protocol: the door offers to echo and to suppress go-ahead,
// asks the caller to suppress go-ahead, and offers and asks for binary.
// False when libtelnet could not be set up (failure says why).
bool TelnetCodecStart(TelnetCodec& codec);
// Bytes as they came from the caller's socket (any split).
void TelnetCodecReceive(TelnetCodec& codec, const char* data, size_t size);
// The door's output, encoded for the wire.
void TelnetCodecSend(TelnetCodec& codec, std::string_view payload);

}  // namespace platform
