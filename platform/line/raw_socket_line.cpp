// A socket the BBS passes the caller's bytes on through (Synchronet's
// socket doors): the BBS speaks telnet to the caller itself and escapes
// FFh on its side, so this line sends no negotiation and reads every byte
// as the caller's, FFh included.
#include "platform/line/caller_line.h"
#include "platform/line/caller_line_internal.h"

namespace platform {

namespace {
bool StartRawSocket() { return true; }
}  // namespace

namespace line_detail {
const LineDriver kRawSocketDriver = {LineKind::kRawSocket, "socket",   true,    StartRawSocket,
                                     PassReceived,         PassOutput, nullptr, nullptr};
}  // namespace line_detail

bool OpenRawSocketLine(int fd) { return line_detail::OpenInheritedSocket(fd, line_detail::kRawSocketDriver); }

}  // namespace platform
