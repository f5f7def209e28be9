// The telnet protocol apart from the socket: what a caller's bytes give the
// door, and what the door's bytes become on the wire.
#include "platform/line/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
using platform::kSubnegotiationLimit;
using platform::TelnetCodec;

// A codec that has made its offer; the wire is then empty.
struct StartedCodec {
  StartedCodec() {
    EXPECT_TRUE(platform::TelnetCodecStart(codec));
    codec.wire.clear();
  }
  std::string Receive(const std::string& bytes) {
    platform::TelnetCodecReceive(codec, bytes.data(), bytes.size());
    std::string got = codec.payload;
    codec.payload.clear();
    return got;
  }
  std::string Send(const std::string& bytes) {
    platform::TelnetCodecSend(codec, bytes);
    std::string got = codec.wire;
    codec.wire.clear();
    return got;
  }
  TelnetCodec codec;
};

const std::string kSubBegin = "\xFF\xFA\x18"s;  // IAC SB TERMINAL-TYPE
const std::string kSubEnd = "\xFF\xF0"s;        // IAC SE

// A subnegotiation that never ends is cut at the limit: what follows is
// the caller's typing again.
TEST(TelnetCodec, AnUnendedSubnegotiationIsCutAtTheLimit) {
  struct Case {
    const char* label;
    std::string wire;
    std::string door;
  } cases[] = {
      {"ended within the limit", kSubBegin + std::string(kSubnegotiationLimit, 'x') + kSubEnd + "key", "key"},
      {"never ended", kSubBegin + std::string(kSubnegotiationLimit, 'x') + "key", "key"},
      {"never ended, keys long after", kSubBegin + std::string(3 * kSubnegotiationLimit, 'x') + "key",
       std::string(2 * kSubnegotiationLimit, 'x') + "key"},
      {"doubled FFh inside counts", kSubBegin + std::string(2 * kSubnegotiationLimit, '\xFF') + "k", "k"},
      {"IAC and a command inside ends it", kSubBegin + "abc\xFF\xF6" + "go", "go"},
      {"a second one after the cut",
       kSubBegin + std::string(kSubnegotiationLimit, 'x') + "a" + kSubBegin + "zz" + kSubEnd + "b", "ab"},
  };
  for (const Case& c : cases) {
    StartedCodec telnet;
    EXPECT_EQ(telnet.Receive(c.wire), c.door) << c.label;
    EXPECT_EQ(telnet.Receive("after"), "after") << c.label;
    EXPECT_TRUE(telnet.codec.failure.empty()) << c.label << ": " << telnet.codec.failure;
  }
}

// The same bytes in any split give the same keys: a subnegotiation may be
// cut across reads.
TEST(TelnetCodec, TheCutDoesNotDependOnHowTheBytesArrive) {
  std::string wire = "a" + kSubBegin + std::string(kSubnegotiationLimit + 10, 'x') + "b\xFF\xFF" + "c\r\nd";
  std::string whole = StartedCodec().Receive(wire);
  for (size_t piece : {1u, 2u, 7u, 100u}) {
    StartedCodec telnet;
    std::string got;
    for (size_t at = 0; at < wire.size(); at += piece) got += telnet.Receive(wire.substr(at, piece));
    EXPECT_EQ(got, whole) << "pieces of " << piece;
  }
  const std::string tenX(10, 'x');
  EXPECT_EQ(whole, "a" + tenX + "b\xFF" + "c\rd");
}

// A flood of negotiation, commands and stray subnegotiations gives the door
// not one key, and the key typed after it still arrives.
TEST(TelnetCodec, ANegotiationFloodGivesNoKeys) {
  StartedCodec telnet;
  std::string flood;
  for (int i = 0; i < 20000; ++i) {
    unsigned char option = static_cast<unsigned char>(i % 250);
    flood += "\xFF"s + static_cast<char>(0xFB + i % 4) + static_cast<char>(option);  // WILL/WONT/DO/DONT
    flood += "\xFF\xF1"s;                                                            // NOP
    if (i % 100 == 0) flood += "\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"s;              // NAWS 80x24
  }
  EXPECT_EQ(telnet.Receive(flood), "");
  EXPECT_EQ(telnet.Receive("k"), "k");
  EXPECT_TRUE(telnet.codec.failure.empty());
}

// What the door sends arrives as sent. Without binary a CR goes as CR NUL
// unless LF follows (so CR NUL from a file is CR NUL NUL); with binary every
// byte is itself; FFh is doubled either way.
TEST(TelnetCodec, EncodesTheDoorsBytesForTheWire) {
  struct Case {
    std::string door;
    std::string plain;
    std::string binary;
  } cases[] = {
      {"ab"s, "ab"s, "ab"s},
      {"\xFF"s, "\xFF\xFF"s, "\xFF\xFF"s},
      {"a\r\nb"s, "a\r\nb"s, "a\r\nb"s},
      {"\n\rX"s, "\n\r\0X"s, "\n\rX"s},
      {"\r\0"s, "\r\0\0"s, "\r\0"s},
      {"end\r"s, "end\r\0"s, "end\r"s},
      {"\r\r\n"s, "\r\0\r\n"s, "\r\r\n"s},
  };
  for (const Case& c : cases) {
    StartedCodec plain;
    EXPECT_EQ(plain.Send(c.door), c.plain) << testing::PrintToString(c.door);
    StartedCodec binary;
    binary.Receive("\xFF\xFD\x00"s);  // DO BINARY: the caller takes binary
    ASSERT_TRUE(binary.codec.binaryOut);
    EXPECT_EQ(binary.Send(c.door), c.binary) << testing::PrintToString(c.door);
  }
}

TEST(TelnetCodec, ACallerWhoRefusesBinaryGetsCrNul) {
  StartedCodec telnet;
  telnet.Receive("\xFF\xFD\x00"s);
  EXPECT_TRUE(telnet.codec.binaryOut);
  telnet.Receive("\xFF\xFE\x00"s);  // DONT BINARY
  EXPECT_FALSE(telnet.codec.binaryOut);
  telnet.codec.wire.clear();  // the door's WONT BINARY
  EXPECT_EQ(telnet.Send("\r"), "\r\0"s);
}

// A failure of the protocol itself is kept as a text and stops the codec:
// here the caller claims to compress its input and then sends no such data.
TEST(TelnetCodec, AProtocolFailureIsKeptAndStopsDecoding) {
  StartedCodec telnet;
  telnet.Receive("\xFF\xFA\x56\xFF\xF0"s +
                 std::string(64, '\x01'));  // IAC SB COMPRESS2 IAC SE, then no zlib data
  EXPECT_NE(telnet.codec.failure.find("telnet protocol error"), std::string::npos) << telnet.codec.failure;
  EXPECT_EQ(telnet.Receive("k"), "") << "nothing after the failure is taken";
}

}  // namespace
