// Telnet on an inherited socket, with libtelnet doing the protocol: the
// door offers WILL ECHO and WILL SGA and asks DO SGA, so the caller's
// terminal sends each key as typed and shows only what the door echoes;
// BINARY both ways lets code page 437 through. Options the door does not
// know are refused (libtelnet answers them by its option table), commands
// such as AYT, IP or BRK are ignored. FFh is doubled on the wire both ways;
// CR LF and CR NUL from the caller arrive as a single CR.
#include <string_view>

#include "platform/line/caller_line_internal.h"

#ifdef FW_HAVE_LIBTELNET
#include <libtelnet.h>
#endif

namespace platform::line_detail {

#ifdef FW_HAVE_LIBTELNET

namespace {

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

telnet_t* g_telnet = nullptr;
bool g_afterCr = false;  // the last payload byte was CR (kept across reads)

void DeliverData(const char* data, size_t size) {
  // Runs of bytes go to the door at once; only the byte after a CR is
  // looked at twice.
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    char ch = data[i];
    if (g_afterCr && (ch == '\n' || ch == '\0')) {
      DeliverReceived(data + start, i - start);
      start = i + 1;
    }
    g_afterCr = ch == '\r';
  }
  DeliverReceived(data + start, size - start);
}

void OnTelnetEvent(telnet_t*, telnet_event_t* event, void*) {
  switch (event->type) {
    case TELNET_EV_DATA:
      DeliverData(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      QueueWire(std::string_view(event->data.buffer, event->data.size));
      break;
    default:
      break;
  }
}

}  // namespace

bool TelnetStart() {
  g_afterCr = false;
  g_telnet = telnet_init(kOptions, OnTelnetEvent, 0, nullptr);
  if (g_telnet == nullptr) return false;
  telnet_negotiate(g_telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(g_telnet, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(g_telnet, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(g_telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(g_telnet, TELNET_DO, TELNET_TELOPT_BINARY);
  LineFlush();
  return !Line().lost;
}

void TelnetStop() {
  if (g_telnet != nullptr) telnet_free(g_telnet);
  g_telnet = nullptr;
}

void TelnetReceive(const char* data, size_t size) {
  if (g_telnet != nullptr) telnet_recv(g_telnet, data, size);
}

void TelnetQueueOutput(std::string_view payload) {
  size_t start = 0;
  for (size_t i = 0; i < payload.size(); ++i) {
    if (static_cast<unsigned char>(payload[i]) == 0xFF) {
      QueueWire(payload.substr(start, i + 1 - start));
      QueueWire("\xFF");
      start = i + 1;
    }
  }
  if (start < payload.size()) QueueWire(payload.substr(start));
}

#else  // no libtelnet: a telnet line cannot be opened

bool TelnetStart() { return false; }
void TelnetStop() {}
void TelnetReceive(const char*, size_t) {}
void TelnetQueueOutput(std::string_view) {}

#endif

}  // namespace platform::line_detail
