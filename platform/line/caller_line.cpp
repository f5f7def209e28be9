// The caller's line, common part: the output queue and its batches, the
// receive queue, carrier, and putting descriptors back as they were found.
#include "platform/line/caller_line.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/line/caller_line_internal.h"
#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace platform {
namespace line_detail {

namespace {

// A batch this big goes out at once; below it, batches close at the end of
// their clock second or before the program blocks.
constexpr size_t kBatchLimit = 65536;
// Hang-up and DCD are looked at this often while the door asks (it asks for
// every character it sends).
constexpr int64_t kCarrierCheckMs = 20;
// A read of the line that found nothing stands for this long (a wait that
// sees input ends it at once).
constexpr int64_t kQuietReadMs = 2;
// Input a wait finds is read into the receive queue at once while the
// queue holds less than this that the door has not taken.
constexpr size_t kMostUnreadInput = 4096;
// How long closing the line waits for a caller who takes no more output.
constexpr int64_t kCloseFlushMs = 1500;
// A caller whose line takes no byte of queued output for this long is gone
// (a dead connection the network never reported, or a client that stopped
// reading). A live one takes a full socket's worth in well under a second.
constexpr int64_t kDefaultStallLimitMs = 60 * 1000;
// While the sysop's key waits, a flush that finds no room hands back to the
// door (which acts on the key) unless this much is queued already.
constexpr size_t kMostQueuedForAKey = 1 << 20;
int64_t g_stallLimitMs = kDefaultStallLimitMs;

LineState g_line;

struct SavedDescriptor {
  int fd = -1;
  bool haveTermios = false;
  struct termios mode {};
  int flags = -1;
};
SavedDescriptor g_saved[3];
int g_savedCount = 0;
bool g_exitHandlerSet = false;

int64_t MonotonicMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The line's housekeeping (carrier checks, reads that found nothing, batch
// deadlines) is asked about for every piece of text the door sends and
// every line it displays, and needs no finer time than a few milliseconds:
// the coarse monotonic clock, a fraction of a precise read's cost.
int64_t CoarseMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The time line batches are measured on: the simulated clock when it runs,
// else the coarse monotonic clock.
int64_t BatchNow() { return ClockSimulated() ? ClockMillis() : CoarseMs(); }

ssize_t WriteSome(const char* data, size_t size) {
  if (g_line.driver->isSocket) return send(g_line.outFd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  return write(g_line.outFd, data, size);
}

ssize_t ReadSome(char* data, size_t size) {
  if (g_line.driver->isSocket) return recv(g_line.inFd, data, size, MSG_DONTWAIT);
  return read(g_line.inFd, data, size);
}

bool HungUp(int fd) {
  struct pollfd probe {
    fd, static_cast<short>(g_line.driver->isSocket ? POLLRDHUP : 0), 0
  };
  if (poll(&probe, 1, 0) <= 0) return false;
  return (probe.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) != 0;
}

// How much a flush sends: what the clock second still allows on a paced
// line (the rest waits for a later flush), or everything, waiting for the
// next seconds if the pacing asks it; closing waits a bounded time, then
// sends the rest unpaced.
enum class FlushMode { kAllowance, kAll, kClosing };

// Bytes the wire may still carry in the current clock second.
int64_t PacingAllowance() {
  LineState& line = g_line;
  if (line.pacing <= 0) return INT64_MAX;
  int64_t second = ClockMillis() / 1000;
  if (second != line.wireSecond) {
    line.wireSecond = second;
    line.wireSentInSecond = 0;
  }
  return line.pacing - line.wireSentInSecond;
}

// On a paced line the queue is kept as pieces, one per batch the door
// handed over (and one per negotiation answer, which carries no
// character): the wire bytes of a batch hold its characters, some of them
// as more than one byte (a doubled FFh, a CR NUL, UTF-8). Bytes queued
// before the pacing was set carry none.
size_t UntrackedBytes(size_t queued) { return queued - std::min(queued, g_line.piecesBytes); }

// The wire bytes that carry at most `characters` characters from the front.
size_t WireBytesFor(int64_t characters, size_t queued) {
  size_t bytes = UntrackedBytes(queued);
  for (const OutputPiece& piece : g_line.pieces) {
    if (piece.chars <= characters) {
      bytes += piece.bytes;
      characters -= piece.chars;
      continue;
    }
    bytes += static_cast<size_t>(static_cast<int64_t>(piece.bytes) * characters / piece.chars);
    break;
  }
  return std::max<size_t>(bytes, 1);
}

// Takes sent bytes off the front pieces; returns the characters they held.
int64_t TakeSentBytes(size_t bytes, size_t queued) {
  LineState& line = g_line;
  size_t untracked = std::min(bytes, UntrackedBytes(queued));
  bytes -= untracked;
  int64_t characters = 0;
  while (bytes > 0 && !line.pieces.empty()) {
    OutputPiece& piece = line.pieces.front();
    if (bytes >= piece.bytes) {
      bytes -= piece.bytes;
      line.piecesBytes -= piece.bytes;
      characters += piece.chars;
      line.pieces.pop_front();
      continue;
    }
    int64_t part = (static_cast<int64_t>(bytes) * piece.chars + static_cast<int64_t>(piece.bytes) - 1) /
                   static_cast<int64_t>(piece.bytes);
    piece.bytes -= bytes;
    piece.chars -= part;
    line.piecesBytes -= bytes;
    characters += part;
    bytes = 0;
  }
  return characters;
}

void DropQueue() {
  g_line.out.clear();
  g_line.pieces.clear();
  g_line.piecesBytes = 0;
}

void FlushQueued(FlushMode mode) {
  LineState& line = g_line;
  size_t sent = 0;
  bool paced = line.pacing > 0;
  int64_t giveUpAt = mode == FlushMode::kClosing ? MonotonicMs() + kCloseFlushMs : -1;
  // A call that is ending waits for a caller who takes nothing no longer
  // than closing would (counted from when the output stopped going out).
  if (line.ending && line.stalledSinceMs >= 0 && giveUpAt < 0)
    giveUpAt = MonotonicMs() + std::max<int64_t>(0, kCloseFlushMs - (BatchNow() - line.stalledSinceMs));
  while (sent < line.out.size() && !line.lost) {
    size_t chunk = line.out.size() - sent;
    if (paced && !line.pieces.empty()) {
      int64_t allowance = PacingAllowance();
      if (allowance <= 0) {
        if (mode == FlushMode::kAllowance || TerminationSignal() != 0) break;
        if (giveUpAt >= 0 && MonotonicMs() >= giveUpAt) {
          paced = false;  // the door is ending: the last bytes go out now
          continue;
        }
        DelayMs(MillisToNextSecond());
        continue;
      }
      chunk = std::min<size_t>(chunk, WireBytesFor(allowance, chunk));
    }
    ssize_t n = WriteSome(line.out.data() + sent, chunk);
    if (n > 0) {
      line.stalledSinceMs = -1;
      int64_t characters = TakeSentBytes(static_cast<size_t>(n), line.out.size() - sent);
      sent += static_cast<size_t>(n);
      line.wireSentInSecond += characters;
      line.stats.writeCalls++;
      line.stats.bytesWritten += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int signal = TerminationSignal();
      if (signal == SIGHUP) {
        MarkLost();
        return;
      }
      int64_t batchNow = BatchNow();
      if (line.stalledSinceMs < 0) {
        line.stalledSinceMs = batchNow;
        if (line.ending && giveUpAt < 0) giveUpAt = MonotonicMs() + kCloseFlushMs;
      }
      if (batchNow - line.stalledSinceMs >= g_stallLimitMs) {
        MarkStalled();
        return;
      }
      int64_t now = MonotonicMs();
      if (signal != 0 || (giveUpAt >= 0 && now >= giveUpAt)) {
        DropQueue();  // the session is ending and the caller takes nothing: drop the rest
        return;
      }
      // Before a wait the rest stays queued: the wait itself watches for
      // room, so a caller who stops reading holds up nothing else.
      if (mode == FlushMode::kAllowance) break;
      int64_t waitLimit = std::min<int64_t>(1000, g_stallLimitMs - (batchNow - line.stalledSinceMs));
      if (giveUpAt >= 0) {
        waitLimit = std::min(waitLimit, giveUpAt - now);
        struct pollfd room {
          line.outFd, POLLOUT, 0
        };
        if (poll(&room, 1, static_cast<int>(std::max<int64_t>(1, waitLimit))) > 0 &&
            (room.revents & (POLLERR | POLLHUP | POLLNVAL))) {
          MarkLost();
          return;
        }
        continue;
      }
      // The sysop's key (fw_node kick among them) goes first: the door acts
      // on it with the rest still queued.
      if (KeyPressed() && line.out.size() - sent < kMostQueuedForAKey) break;
      // Meanwhile the wait serves the node's console (fw_node list, watch,
      // time) and takes the sysop's keys.
      WaitForLineRoom(line.outFd, static_cast<int>(std::max<int64_t>(1, waitLimit)));
      continue;
    }
    MarkLost();  // EPIPE, EIO, ECONNRESET, or a write that takes nothing
    return;
  }
  line.out.erase(0, sent);
}

void FillReceiveQueue() {
  LineState& line = g_line;
  // The door asks for a key before every line it displays: a read that
  // found nothing is not repeated for kQuietReadMs, unless a wait has seen
  // input arrive since (then the read is at once).
  int64_t now = CoarseMs();
  if (line.lastEmptyReadMs >= 0 && now - line.lastEmptyReadMs < kQuietReadMs && !LineInputReported()) return;
  line.lastEmptyReadMs = -1;
  char buffer[4096];
  // A caller sending nothing but telnet commands is looked at a bounded
  // number of reads per call; the next call goes on.
  for (int reads = 0; reads < 16; ++reads) {
    ssize_t n = ReadSome(buffer, sizeof buffer);
    NoteLineInputTaken();  // input a wait reported is read: the next wait may block
    if (n > 0) {
      line.driver->receive(buffer, static_cast<size_t>(n));
      // A read of protocol bytes only (telnet negotiation) gives the door
      // nothing; look again.
      if (line.lost) return;
      if (line.inPos < line.in.size()) {
        // A read that did not fill the buffer took all there was: the next
        // look counts as one that found nothing (a key's echo goes out
        // without another read first).
        if (static_cast<size_t>(n) < sizeof buffer) line.lastEmptyReadMs = now;
        return;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      line.lastEmptyReadMs = now;
      return;
    }
    MarkLost();  // end of file or EIO: the caller hung up
    return;
  }
}

// A wait found input on the line: into the queue with it (see
// SetLineReadyHook), unless the door leaves what it has unread.
bool TakeReadyInput() {
  LineState& line = g_line;
  if (line.driver == nullptr || line.lost) return false;
  if (line.in.size() - std::min(line.inPos, line.in.size()) >= kMostUnreadInput) return false;
  line.lastEmptyReadMs = -1;  // input is there: no quiet look
  FillReceiveQueue();
  return true;
}

void ExitRestore() {
  if (g_line.driver != nullptr && !g_line.lost) FlushQueued(FlushMode::kClosing);
  RestoreDescriptors();
}

}  // namespace

LineState& Line() { return g_line; }

void MarkStalled() {
  g_line.stalled = true;
  MarkLost();
}

void MarkLost() {
  g_line.lost = true;
  DropQueue();
  // A hung-up descriptor is always ready: waits must not wake on it.
  if (g_line.waitRegistered) SetLineWaitDescriptor(-1);
  g_line.waitRegistered = false;
}

namespace {
std::string g_failure;  // the last line's failure, kept past its close
}  // namespace

void FailLine(const std::string& reason) {
  if (g_failure.empty()) g_failure = reason;
  MarkLost();
}

void NoteOpenFailure(const std::string& what, const std::string& reason) {
  if (g_failure.empty()) g_failure = what + ": " + reason;
}

void ClearFailure() { g_failure.clear(); }

void BeginOutput() {
  LineState& line = g_line;
  if (line.lost) return;
  int64_t now = BatchNow();
  if (!line.out.empty() && now >= line.batchDeadline) {
    FlushQueued(FlushMode::kAllowance);
    // What the second's pacing held back goes with the next batch.
    if (!line.out.empty()) line.batchDeadline = now + MillisToNextSecond();
  }
  if (line.out.empty()) line.batchDeadline = now + MillisToNextSecond();
}

void AppendWire(std::string_view bytes) {
  if (!g_line.lost) g_line.out.append(bytes);
}

void EndOutput() {
  if (g_line.out.size() >= kBatchLimit) FlushQueued(FlushMode::kAll);
}

void SetNoDelay(int fd) {
  struct sockaddr_storage address {};
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<struct sockaddr*>(&address), &size) != 0) return;
  if (address.ss_family != AF_INET && address.ss_family != AF_INET6) return;
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void DeliverReceived(const char* data, size_t size) {
  LineState& line = g_line;
  if (line.inPos >= line.in.size()) {
    line.in.clear();
    line.inPos = 0;
  }
  line.in.append(data, size);
}

void PassReceived(const char* data, size_t size) { DeliverReceived(data, size); }

void PassOutput(std::string_view payload) { AppendWire(payload); }

void SaveDescriptor(int fd) {
  for (int i = 0; i < g_savedCount; ++i) {
    if (g_saved[i].fd == fd) return;
  }
  if (g_savedCount == 3) return;
  SavedDescriptor& saved = g_saved[g_savedCount++];
  saved.fd = fd;
  saved.flags = fcntl(fd, F_GETFL);
  saved.haveTermios = isatty(fd) && tcgetattr(fd, &saved.mode) == 0;
  if (!g_exitHandlerSet) {
    g_exitHandlerSet = true;
    std::atexit(ExitRestore);
  }
}

void UpdateSavedSpeed(int fd, speed_t speed) {
  for (int i = 0; i < g_savedCount; ++i) {
    if (g_saved[i].fd == fd && g_saved[i].haveTermios) {
      cfsetispeed(&g_saved[i].mode, speed);
      cfsetospeed(&g_saved[i].mode, speed);
    }
  }
}

void RestoreDescriptors() {
  // In reverse order: descriptors sharing one open file (standard input
  // and output on one terminal) end with the first, untouched, values.
  for (int i = g_savedCount - 1; i >= 0; --i) {
    SavedDescriptor& saved = g_saved[i];
    if (saved.haveTermios) tcsetattr(saved.fd, TCSANOW, &saved.mode);
    if (saved.flags >= 0) fcntl(saved.fd, F_SETFL, saved.flags);
  }
  g_savedCount = 0;
}

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace line_detail

using line_detail::g_line;

namespace {

// Every kind of line, by its LineKind.
const line_detail::LineDriver* const kLineDrivers[] = {
    &line_detail::kSerialDriver,    &line_detail::kStdioDriver,  &line_detail::kTelnetDriver,
    &line_detail::kRawSocketDriver, &line_detail::kRloginDriver,
};

void ResetLineState() { g_line = line_detail::LineState(); }

}  // namespace

namespace line_detail {

void StartOpen() {
  CloseLine();
  ClearFailure();
}

// Common start of every open: SIGHUP caught (it means the caller hung up)
// and SIGPIPE ignored (a write to a line whose far end is gone must come
// back as EPIPE).
void BeginOpen(const LineDriver& driver, int inFd, int outFd, bool closeAtEnd) {
  CloseLine();
  InstallTerminationHandlers();
  SetLineBeforeBlockHook(LineBeforeBlock);
  SetLineReadyHook(TakeReadyInput);
  errno = 0;
  g_line.driver = &driver;
  g_line.inFd = inFd;
  g_line.outFd = outFd;
  g_line.closeAtEnd = closeAtEnd;
}

bool FinishOpen(const std::string& what) {
  if (!g_line.driver->start()) {
    // The set-up names its own reason where it has one; else errno's.
    int err = errno;
    NoteOpenFailure(what, err == ENOTTY ? "not a serial device (not a terminal)"
                          : err != 0    ? std::strerror(err)
                                        : "cannot be used as a line");
    if (g_line.driver->stop != nullptr) g_line.driver->stop();
    RestoreDescriptors();
    if (g_line.closeAtEnd && g_line.inFd >= 0) close(g_line.inFd);
    ResetLineState();
    return false;
  }
  SetLineWaitDescriptor(g_line.inFd);
  NoteLineInputTaken();  // this module reports its reads from the start
  g_line.waitRegistered = true;
  return true;
}

bool DescriptorValid(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) >= 0; }

void KeepFromChildren(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

bool OpenInheritedSocket(int fd, const LineDriver& driver) {
  StartOpen();
  std::string what = "socket handle " + std::to_string(fd);
  int type = 0;
  socklen_t size = sizeof type;
  if (!DescriptorValid(fd)) {
    NoteOpenFailure(what, std::strerror(EBADF));
    return false;
  }
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) {
    NoteOpenFailure(what, "not a stream socket");
    return false;
  }
  BeginOpen(driver, fd, fd, true);
  KeepFromChildren(fd);
  SaveDescriptor(fd);
  SetNoDelay(fd);
  return FinishOpen(what);
}

}  // namespace line_detail

const char* LineKindName(LineKind kind) {
  for (const line_detail::LineDriver* driver : kLineDrivers) {
    if (driver->kind == kind) return driver->name;
  }
  return "closed";
}

void CloseLine() {
  if (g_line.driver == nullptr) return;
  if (!g_line.lost) line_detail::FlushQueued(line_detail::FlushMode::kClosing);
  if (g_line.driver->stop != nullptr) g_line.driver->stop();
  if (g_line.waitRegistered) SetLineWaitDescriptor(-1);
  line_detail::RestoreDescriptors();
  if (g_line.closeAtEnd) close(g_line.inFd);
  ResetLineState();
}

LineKind CurrentLineKind() { return g_line.driver != nullptr ? g_line.driver->kind : LineKind::kClosed; }

bool LineOpen() { return g_line.driver != nullptr; }

namespace {
bool SameOpenFile(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}
}  // namespace

bool LineIsStandardOutput() {
  if (g_line.driver == nullptr) return false;
  return g_line.driver->kind == LineKind::kStdio || SameOpenFile(g_line.outFd, STDOUT_FILENO);
}

bool LineIsStandardInput() {
  if (g_line.driver == nullptr) return false;
  return g_line.driver->kind == LineKind::kStdio || SameOpenFile(g_line.inFd, STDIN_FILENO);
}

bool LineCarrier() {
  if (g_line.driver == nullptr || g_line.lost) return false;
  if (TerminationSignal() == SIGHUP) {
    line_detail::MarkLost();
    return false;
  }
  // Output that has found no room for the stall limit: the caller is gone,
  // whatever the door was doing meanwhile.
  if (g_line.stalledSinceMs >= 0 && !g_line.out.empty() &&
      line_detail::BatchNow() - g_line.stalledSinceMs >= line_detail::g_stallLimitMs) {
    line_detail::MarkStalled();
    return false;
  }
  int64_t now = line_detail::CoarseMs();
  if (now < g_line.nextCarrierCheck) return true;
  g_line.nextCarrierCheck = now + line_detail::kCarrierCheckMs;
  bool hungUp =
      line_detail::HungUp(g_line.inFd) || (g_line.outFd != g_line.inFd && line_detail::HungUp(g_line.outFd));
  if (!hungUp && g_line.driver->present != nullptr) hungUp = !g_line.driver->present();
  if (hungUp) line_detail::MarkLost();
  return !g_line.lost;
}

bool LineByteWaiting() {
  if (g_line.driver == nullptr) return false;
  if (g_line.inPos < g_line.in.size()) return true;
  if (g_line.lost) return false;
  line_detail::FillReceiveQueue();
  return g_line.inPos < g_line.in.size();
}

int LineRead(uint8_t* buffer, int max) {
  if (max <= 0 || !LineByteWaiting()) return 0;
  size_t count = std::min(static_cast<size_t>(max), g_line.in.size() - g_line.inPos);
  for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(g_line.in[g_line.inPos + i]);
  g_line.inPos += count;
  return static_cast<int>(count);
}

bool LineReadByte(uint8_t& byte) { return LineRead(&byte, 1) == 1; }

void LineTransmit(uint8_t byte) {
  char ch = static_cast<char>(byte);
  LineTransmitBytes(std::string_view(&ch, 1));
}

void LineTransmitBytes(std::string_view bytes, int64_t characters) {
  if (g_line.driver == nullptr || g_line.lost || bytes.empty()) return;
  line_detail::BeginOutput();
  size_t before = g_line.out.size();
  g_line.driver->send(bytes);
  if (g_line.pacing > 0 && g_line.out.size() > before) {
    size_t added = g_line.out.size() - before;
    g_line.pieces.push_back({added, characters >= 0 ? characters : static_cast<int64_t>(bytes.size())});
    g_line.piecesBytes += added;
  }
  line_detail::EndOutput();
}

const std::string& LineFailure() { return line_detail::g_failure; }

void LineFlush() {
  if (g_line.driver != nullptr) line_detail::FlushQueued(line_detail::FlushMode::kAll);
}

int LineBeforeBlock() {
  if (g_line.driver == nullptr) return -1;
  line_detail::FlushQueued(line_detail::FlushMode::kAllowance);
  bool waitsForRoom = !g_line.lost && !g_line.out.empty() && g_line.stalledSinceMs >= 0;
  return waitsForRoom ? g_line.outFd : -1;
}

bool LineStalled() { return g_line.stalled; }

void SetLineEnding(bool ending) { g_line.ending = ending; }

void SetLinePacing(int32_t bytesPerSecond) { g_line.pacing = std::max(bytesPerSecond, 0); }

LineStats CurrentLineStats() { return g_line.stats; }

void SetLineStallLimitMs(int64_t ms) { line_detail::g_stallLimitMs = ms > 0 ? ms : 1; }

void reset_detail::ResetLineModuleState() {
  CloseLine();
  line_detail::g_stallLimitMs = line_detail::kDefaultStallLimitMs;
  SetRloginHandshakeLimitMs(0);
}

}  // namespace platform
