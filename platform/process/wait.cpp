// The wait primitive. The programs' waiting loops poll again and again;
// an iteration that found nothing blocks here in poll() until the local
// keyboard or the caller's line has input, a termination signal arrives,
// or the clock second changes. Under the simulated clock nothing sleeps:
// time jumps to the next event instead.
//
// Input that nobody reads must not end every wait at once (poll() reports
// a descriptor as long as bytes are waiting), or a loop that only watches
// the clock (a beep, a pause) would spin. So keyboard input that ends a
// wait is taken into the keyboard buffer, and caller-line input that was
// already reported and has not been read since does not end the next wait. The line module
// says when it reads (NoteLineInputTaken); until it first does, the line is
// watched plainly.
#include "platform/process/wait.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/terminal/input_internal.h"
#include "platform/terminal/keyboard.h"

namespace platform {

namespace {

// Under the simulated clock, the real time a wait for room on the line
// gives the far end before simulated time moves on.
constexpr int kSimulatedRoomPollMs = 20;

int g_lineFd = -1;
bool g_lineHungUp = false;      // a hang-up ends one wait; then the line is left alone
int g_lineReportedBytes = -1;   // bytes waiting when line input last ended a wait
bool g_lineReadsNoted = false;  // the line module reports its reads
bool g_lineReadSinceReport = true;
void (*g_beforeBlock)() = nullptr;
int (*g_lineBeforeBlock)() = nullptr;
bool (*g_lineReady)() = nullptr;
void (*g_mirrorBeforeBlock)() = nullptr;

struct WatchedDescriptor {
  int fd;
  void (*onReady)(int fd);
};
WatchedDescriptor g_watched[kMaxWatchedDescriptors];
int g_watchedCount = 0;

int BytesWaiting(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0) return -1;
  return count;
}

bool LineInputUntouched() {
  if (!g_lineReadsNoted || g_lineReadSinceReport || g_lineReportedBytes <= 0) return false;
  return BytesWaiting(g_lineFd) == g_lineReportedBytes;
}

// One poll() of everything that ends a wait, and room for output on
// `roomFd` (-1: none); true when something did.
bool PollInputs(int timeoutMs, bool withLine, int roomFd) {
  struct pollfd watch[4 + kMaxWatchedDescriptors];
  int count = 0;
  int keyboardAt = -1, lineAt = -1, wakeAt = -1;
  if (roomFd >= 0) watch[count++] = {roomFd, POLLOUT, 0};
  int keyboard = KeyboardDescriptor();
  if (keyboard >= 0 && !KeyboardBufferFull()) {
    keyboardAt = count;
    watch[count++] = {keyboard, POLLIN, 0};
  }
  if (withLine && g_lineFd >= 0 && !g_lineHungUp && !LineInputUntouched()) {
    lineAt = count;
    watch[count++] = {g_lineFd, POLLIN, 0};
  }
  if (SignalWakeDescriptor() >= 0) {
    wakeAt = count;
    watch[count++] = {SignalWakeDescriptor(), POLLIN, 0};
  }
  int watchedAt = count;
  WatchedDescriptor watched[kMaxWatchedDescriptors];
  int watchedCount = g_watchedCount;
  for (int i = 0; i < watchedCount; ++i) {
    watched[i] = g_watched[i];
    watch[count++] = {watched[i].fd, POLLIN, 0};
  }
  int ready = poll(watch, static_cast<nfds_t>(count), timeoutMs);
  if (ready < 0) return errno == EINTR;  // a signal: let the caller look
  if (ready == 0) return false;
  if (keyboardAt >= 0 && (watch[keyboardAt].revents & POLLNVAL)) NoteKeyboardLost();
  // Keys are taken into the keyboard buffer here: a key costs one poll and
  // one read, and keys nobody reads yet do not end the next wait again.
  if (keyboardAt >= 0 && (watch[keyboardAt].revents & (POLLIN | POLLHUP | POLLERR))) TakeTerminalInput();
  if (lineAt >= 0) {
    short events = watch[lineAt].revents;
    if (events & (POLLHUP | POLLERR | POLLNVAL)) g_lineHungUp = true;
    if ((events & POLLIN) && !(g_lineReady && g_lineReady())) {
      g_lineReportedBytes = BytesWaiting(g_lineFd);
      g_lineReadSinceReport = false;
    }
  }
  if (wakeAt >= 0 && watch[wakeAt].revents) DrainSignalWake();
  // A handler may stop watching descriptors (its own or others'): each
  // runs only while its descriptor is still watched.
  for (int i = 0; i < watchedCount; ++i) {
    if (!watch[watchedAt + i].revents) continue;
    for (int j = 0; j < g_watchedCount; ++j) {
      if (g_watched[j].fd == watched[i].fd && g_watched[j].onReady == watched[i].onReady) {
        watched[i].onReady(watched[i].fd);
        break;
      }
    }
  }
  return true;
}

void Block(int64_t limit, bool withLine, int roomFd) {
  int64_t due = NextScriptedKeyDue();
  if (due >= 0) limit = std::clamp<int64_t>(due - ClockMillis(), 0, limit);
  bool simulated = ClockSimulated();
  bool event = PollInputs(simulated ? 0 : static_cast<int>(limit), withLine, roomFd);
  if (simulated && !event) AdvanceSimulatedClock(limit);
}

void Wait(int maxMs, bool withLine) {
  if (g_beforeBlock) g_beforeBlock();
  // The caller sees queued output while the program waits.
  int roomFd = g_lineBeforeBlock ? g_lineBeforeBlock() : -1;
  if (g_mirrorBeforeBlock) g_mirrorBeforeBlock();
  // Terminal input waiting already ends the poll at once (and is taken
  // there); scripted keys fall due by the clock.
  if (GatherScriptedKeys()) return;
  Block(std::min<int64_t>(std::max(maxMs, 0), MillisToNextSecond()), withLine, roomFd);
}

}  // namespace

void WaitForEvent(int maxMs) { Wait(maxMs, true); }

void WaitForKeyEvent(int maxMs) { Wait(maxMs, false); }

void WaitForLineRoom(int fd, int maxMs) {
  if (g_beforeBlock) g_beforeBlock();
  if (g_mirrorBeforeBlock) g_mirrorBeforeBlock();
  if (GatherKeys()) return;
  if (!ClockSimulated()) {
    Block(std::max(maxMs, 0), false, fd);
    return;
  }
  // The far end is real even when the clock is not: it gets a short real
  // while to take output before simulated time moves on.
  if (!PollInputs(kSimulatedRoomPollMs, false, fd)) AdvanceSimulatedClock(std::max(maxMs, 0));
}

void SetLineWaitDescriptor(int fd) {
  g_lineFd = fd < 0 ? -1 : fd;
  g_lineHungUp = false;
  g_lineReportedBytes = -1;
  g_lineReadSinceReport = true;
}

void NoteLineInputTaken() {
  g_lineReadsNoted = true;
  g_lineReadSinceReport = true;
}

bool LineInputReported() { return !g_lineReadSinceReport || g_lineHungUp; }

void SetBeforeBlockHook(void (*hook)()) { g_beforeBlock = hook; }

void SetLineBeforeBlockHook(int (*hook)()) { g_lineBeforeBlock = hook; }

void SetMirrorBeforeBlockHook(void (*hook)()) { g_mirrorBeforeBlock = hook; }

void SetLineReadyHook(bool (*hook)()) { g_lineReady = hook; }

bool WatchDescriptor(int fd, void (*onReady)(int fd)) {
  if (fd < 0 || onReady == nullptr) return false;
  for (int i = 0; i < g_watchedCount; ++i) {
    if (g_watched[i].fd == fd) {
      g_watched[i].onReady = onReady;
      return true;
    }
  }
  if (g_watchedCount == kMaxWatchedDescriptors) return false;
  g_watched[g_watchedCount++] = {fd, onReady};
  return true;
}

void UnwatchDescriptor(int fd) {
  for (int i = 0; i < g_watchedCount; ++i) {
    if (g_watched[i].fd != fd) continue;
    g_watched[i] = g_watched[--g_watchedCount];
    return;
  }
}

void reset_detail::ResetWaitState() {
  SetLineWaitDescriptor(-1);
  g_lineReadsNoted = false;
  g_beforeBlock = nullptr;  // the line's and the mirror's hooks stay: their modules set them once
  g_watchedCount = 0;
}

}  // namespace platform
