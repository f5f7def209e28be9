// Telnet on an inherited socket, with libtelnet doing the protocol: the
// door offers WILL ECHO and WILL SGA and asks DO SGA, so the caller's
// terminal sends each key as typed and shows only what the door echoes;
// BINARY both ways lets code page 437 through. Options the door does not
// know are refused (libtelnet answers them by its option table), commands
// such as AYT, IP or BRK are ignored. FFh is doubled on the wire both ways
// (libtelnet); CR LF and CR NUL from the caller arrive as a single CR.
#include <cstddef>
// libtelnet's header needs size_t declared before it.
#include <libtelnet.h>

#include <cstring>
#include <string_view>

#include "platform/line/caller_line_internal.h"
#include "platform/line/telnet_codec.h"

namespace platform {

namespace {

// What the door will do and what it wants the caller to do.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kWill = 251;
constexpr unsigned char kDont = 254;

// Where the received stream stands, followed a step ahead of libtelnet,
// which keeps a subnegotiation open for up to 16 KiB: far too long for a
// caller who only typed a stray IAC SB.
enum class Framing { kData, kIac, kOption, kSbOption, kSbData, kSbIac };

}  // namespace

struct TelnetProtocol {
  telnet_t* telnet = nullptr;
  TelnetCodec* codec = nullptr;  // the codec of the call in progress
  bool afterCr = false;          // the last payload byte was CR (kept across reads)
  Framing framing = Framing::kData;
  size_t subnegotiationBytes = 0;
  ~TelnetProtocol() {
    if (telnet != nullptr) telnet_free(telnet);
  }
};

namespace {

void DeliverData(TelnetProtocol& protocol, const char* data, size_t size) {
  // Runs of bytes go to the door at once; only the byte after a CR is
  // looked at twice.
  std::string& payload = protocol.codec->payload;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    char ch = data[i];
    if (protocol.afterCr && (ch == '\n' || ch == '\0')) {
      payload.append(data + start, i - start);
      start = i + 1;
    }
    protocol.afterCr = ch == '\r';
  }
  payload.append(data + start, size - start);
}

void OnTelnetEvent(telnet_t*, telnet_event_t* event, void* userData) {
  TelnetProtocol& protocol = *static_cast<TelnetProtocol*>(userData);
  TelnetCodec& codec = *protocol.codec;
  switch (event->type) {
    case TELNET_EV_DATA:
      DeliverData(protocol, event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      codec.wire.append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_DO:  // the caller takes binary from the door
      if (event->neg.telopt == TELNET_TELOPT_BINARY) codec.binaryOut = true;
      break;
    case TELNET_EV_DONT:
      if (event->neg.telopt == TELNET_TELOPT_BINARY) codec.binaryOut = false;
      break;
    case TELNET_EV_ERROR:
      if (codec.failure.empty()) codec.failure = std::string("telnet protocol error: ") + event->error.msg;
      break;
    default:
      break;
  }
}

// Follows one received byte; true when it makes a subnegotiation too long.
bool FollowByte(TelnetProtocol& protocol, unsigned char byte) {
  switch (protocol.framing) {
    case Framing::kData:
      if (byte == kIac) protocol.framing = Framing::kIac;
      return false;
    case Framing::kIac:
      if (byte >= kWill && byte <= kDont) {
        protocol.framing = Framing::kOption;
      } else if (byte == kSb) {
        protocol.framing = Framing::kSbOption;
      } else {
        protocol.framing = Framing::kData;  // IAC IAC (a data byte) or a command
      }
      return false;
    case Framing::kOption:
      protocol.framing = Framing::kData;
      return false;
    case Framing::kSbOption:
      protocol.framing = Framing::kSbData;
      protocol.subnegotiationBytes = 0;
      return false;
    case Framing::kSbData:
      if (byte == kIac) {
        protocol.framing = Framing::kSbIac;
        return false;
      }
      return ++protocol.subnegotiationBytes > kSubnegotiationLimit;
    case Framing::kSbIac:
      if (byte == kSe) {
        protocol.framing = Framing::kData;
      } else if (byte == kIac) {
        protocol.framing = Framing::kSbData;  // a doubled FFh inside: cut at the next byte
        ++protocol.subnegotiationBytes;
      } else {
        // libtelnet ends the subnegotiation here and takes the byte as a command
        protocol.framing = Framing::kIac;
        return FollowByte(protocol, byte);
      }
      return false;
  }
  return false;
}

const unsigned char kEndSubnegotiation[] = {kIac, kSe};

}  // namespace

bool TelnetCodecStart(TelnetCodec& codec) {
  codec.protocol = std::make_shared<TelnetProtocol>();
  TelnetProtocol& protocol = *codec.protocol;
  protocol.codec = &codec;
  protocol.telnet = telnet_init(kOptions, OnTelnetEvent, 0, &protocol);
  if (protocol.telnet == nullptr) {
    codec.failure = "telnet protocol error: libtelnet could not start";
    return false;
  }
  telnet_negotiate(protocol.telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(protocol.telnet, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(protocol.telnet, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(protocol.telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(protocol.telnet, TELNET_DO, TELNET_TELOPT_BINARY);
  return true;
}

void TelnetCodecReceive(TelnetCodec& codec, const char* data, size_t size) {
  if (!codec.protocol || codec.protocol->telnet == nullptr || !codec.failure.empty()) return;
  TelnetProtocol& protocol = *codec.protocol;
  protocol.codec = &codec;
  // Handed on in pieces: a subnegotiation past the limit is closed there
  // (as if the caller had sent IAC SE) and the bytes after it are data.
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    if (!FollowByte(protocol, static_cast<unsigned char>(data[i]))) continue;
    telnet_recv(protocol.telnet, data + start, i - start);
    telnet_recv(protocol.telnet, reinterpret_cast<const char*>(kEndSubnegotiation),
                sizeof kEndSubnegotiation);
    protocol.framing = Framing::kData;
    ++codec.subnegotiationCuts;
    start = i;  // this byte (no IAC) is the first after the cut
  }
  if (start < size) telnet_recv(protocol.telnet, data + start, size - start);
}

void TelnetCodecSend(TelnetCodec& codec, std::string_view payload) {
  if (!codec.protocol || codec.protocol->telnet == nullptr) return;
  TelnetProtocol& protocol = *codec.protocol;
  protocol.codec = &codec;
  if (codec.binaryOut) {
    telnet_send(protocol.telnet, payload.data(), payload.size());
    return;
  }
  // Without binary a CR must be followed by LF or NUL on the wire; a CR
  // the door sends before anything else goes as CR NUL.
  static const char kNul = '\0';
  size_t start = 0;
  while (start < payload.size()) {
    const void* found = std::memchr(payload.data() + start, '\r', payload.size() - start);
    if (found == nullptr) break;
    size_t cr = static_cast<size_t>(static_cast<const char*>(found) - payload.data());
    telnet_send(protocol.telnet, payload.data() + start, cr + 1 - start);
    if (cr + 1 >= payload.size() || payload[cr + 1] != '\n') telnet_send(protocol.telnet, &kNul, 1);
    start = cr + 1;
  }
  if (start < payload.size()) telnet_send(protocol.telnet, payload.data() + start, payload.size() - start);
}

namespace line_detail {

namespace {
TelnetCodec g_codec;
constexpr size_t kUnreadAnswerLimit = 65536;

// The codec's wire bytes and payload go to the line's queues.
void MoveCodecOutput() {
  if (!g_codec.wire.empty()) {
    AppendWire(g_codec.wire);
    g_codec.wire.clear();
  }
  if (!g_codec.payload.empty()) {
    DeliverReceived(g_codec.payload.data(), g_codec.payload.size());
    g_codec.payload.clear();
  }
  if (!g_codec.failure.empty()) FailLine(g_codec.failure);
}

bool TelnetStart() {
  g_codec = TelnetCodec();
  if (!TelnetCodecStart(g_codec)) {
    FailLine(g_codec.failure);
    return false;
  }
  BeginOutput();
  MoveCodecOutput();
  EndOutput();
  LineFlush();
  return !Line().lost;
}

void TelnetStop() { g_codec = TelnetCodec(); }

// Answers to the caller's negotiation wait with the door's output for the
// next batch. A caller who floods negotiation and reads nothing gets no
// more answers once kUnreadAnswerLimit bytes wait: the door never blocks
// on them.

void TelnetReceive(const char* data, size_t size) {
  BeginOutput();
  TelnetCodecReceive(g_codec, data, size);
  if (Line().out.size() > kUnreadAnswerLimit) g_codec.wire.clear();
  MoveCodecOutput();
}

void TelnetQueueOutput(std::string_view payload) {
  TelnetCodecSend(g_codec, payload);
  MoveCodecOutput();
}

}  // namespace

const LineDriver kTelnetDriver = {LineKind::kTelnet, "telnet",          true,       TelnetStart,
                                  TelnetReceive,     TelnetQueueOutput, TelnetStop, nullptr};

}  // namespace line_detail

bool OpenTelnetLine(int fd) { return line_detail::OpenInheritedSocket(fd, line_detail::kTelnetDriver); }

}  // namespace platform
