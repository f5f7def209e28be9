#include "door/node_console.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/sysop_log.h"
#include "door/clock_texts.h"
#include "door/console_protocol.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "door/status_bar.h"
#include "platform/files/host_files.h"
#include "platform/process/unix_socket.h"
#include "platform/process/wait.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal.h"

namespace {

// Connections that have not yet said what they want. A client sends its
// request at once; one that does not is pushed out by later ones.
constexpr int kMaxPending = 4;
// Messages taken from one connection per wait, so a flood cannot hold
// the door in one handler.
constexpr int kMessagesPerLook = 64;
constexpr int kAcceptsPerLook = 8;

struct Pending {
  int fd = -1;
  platform::PeerCredentials peer;
};

struct NodeConsoleState {
  int listenFd = -1;
  std::string path;
  int32_t node = 0;
  Pending pending[kMaxPending];
  int pendingCount = 0;
  int watcherFd = -1;
  platform::PeerCredentials watcher;
  std::string watchedSince;
  // The frame the watcher was last sent (valid only when shownValid).
  platform::ScreenState shown;
  bool shownValid = false;
  uint64_t shownGeneration = 0;
  bool shellRunning = false;
  bool shellDone = false;
  int32_t shellStatus = 0;
  const char* activity = "";
  bool exitHookInstalled = false;
};

NodeConsoleState g_node;

bool Send(int fd, ConsoleMessage type, std::string_view payload = {}) {
  return platform::SendLocalMessage(fd, ConsoleMessageText(type, payload)) == platform::SendResult::kSent;
}

std::string Int32Payload(int32_t value) {
  std::string out;
  AppendInt32(out, value);
  return out;
}

std::string LineKind() {
  if (DoorSession().LocalMode) return "local";
  switch (FossilChosenLine()) {
    case CallerLine::kStdio:
      return "stdio";
    case CallerLine::kSocket:
      return FossilRawSocket() ? "socket" : "telnet";
    case CallerLine::kSerialHandle:
      return "serial";
    case CallerLine::kRlogin:
      return "rlogin";
    case CallerLine::kSerialPort:
      break;
  }
  return "COM" + std::to_string(DoorSession().ComPort);
}

NodeInfo CurrentInfo() {
  NodeInfo info;
  info.node = g_node.node;
  info.name = DoorSession().UserName;
  info.minutesLeft = DoorSession().TimeLeft;
  info.idleMinutes = DoorSession().IdleMinutes;
  info.local = DoorSession().LocalMode;
  info.line = LineKind();
  info.activity = g_node.activity;
  info.watcherPid = g_node.watcherFd >= 0 ? g_node.watcher.pid : 0;
  info.doorDirectory = platform::AbsolutePath(".");
  return info;
}

void DropPending(int fd) {
  for (int i = 0; i < g_node.pendingCount; ++i) {
    if (g_node.pending[i].fd != fd) continue;
    g_node.pending[i] = g_node.pending[--g_node.pendingCount];
    break;
  }
  platform::UnwatchDescriptor(fd);
}

void ClosePending(int fd) {
  DropPending(fd);
  platform::CloseDescriptor(fd);
}

void DetachWatcher() {
  if (g_node.watcherFd < 0) return;
  platform::UnwatchDescriptor(g_node.watcherFd);
  platform::CloseDescriptor(g_node.watcherFd);
  g_node.watcherFd = -1;
  g_node.shownValid = false;
  // A shell the watcher was running is over for the door.
  if (g_node.shellRunning && !g_node.shellDone) {
    g_node.shellDone = true;
    g_node.shellStatus = 1;
  }
}

// The sysop's keys: whole keys into the keyboard buffer, as if typed at
// the local keyboard. Anything else is not a key and is dropped.
void TakeKeys(std::string_view keys) {
  if (ValidConsoleKeys(keys)) platform::AddRemoteKeys(keys);
}

void OnWatcherReady(int fd) {
  for (int i = 0; i < kMessagesPerLook && g_node.watcherFd == fd; ++i) {
    std::string message;
    bool cut = false;
    platform::ReceiveResult got = platform::ReceiveLocalMessage(fd, message, kMaxConsoleMessage, cut);
    if (got == platform::ReceiveResult::kNone) return;
    if (got == platform::ReceiveResult::kGone) {
      DetachWatcher();
      return;
    }
    ConsoleMessage type;
    std::string_view payload;
    if (cut || !SplitConsoleMessage(message, type, payload)) continue;
    int32_t status = 0;
    switch (type) {
      case ConsoleMessage::kKeys:
        TakeKeys(payload);
        break;
      case ConsoleMessage::kShellDone:
        if (g_node.shellRunning && payload.size() == 4 && ReadInt32(payload, 0, status)) {
          g_node.shellDone = true;
          g_node.shellStatus = status;
        }
        break;
      default:
        break;  // a request has no meaning once watching
    }
  }
}

void StartWatch(int fd, const platform::PeerCredentials& peer, bool take) {
  if (g_node.watcherFd >= 0 && !take) {
    std::string refusal;
    AppendInt32(refusal, g_node.watcher.pid);
    AppendInt32(refusal, static_cast<int32_t>(g_node.watcher.uid));
    refusal += g_node.watchedSince;
    Send(fd, ConsoleMessage::kRefused, refusal);
    ClosePending(fd);
    return;
  }
  if (g_node.watcherFd >= 0) {
    Send(g_node.watcherFd, ConsoleMessage::kTaken, Int32Payload(peer.pid));
    bool shell = g_node.shellRunning && !g_node.shellDone;
    DetachWatcher();
    // The shell ran on the old watcher's terminal; the new one cannot end it.
    if (shell) g_node.shellStatus = 0;
  }
  DropPending(fd);
  g_node.watcherFd = fd;
  g_node.watcher = peer;
  std::string date;
  GetClockTexts(g_node.watchedSince, date);
  g_node.shownValid = false;
  Send(fd, ConsoleMessage::kWelcome, Int32Payload(g_node.node));
  platform::WatchDescriptor(fd, OnWatcherReady);
}

// The minutes change as with Up and Down: the bar shows the new time at
// once, and no time left ends the call at the next watch step. (Sent as
// that many keys they would take a wait each.)
bool ChangeMinutes(int32_t minutes) {
  if (minutes == 0 || minutes > kMaxConsoleMinutes || minutes < -kMaxConsoleMinutes) return false;
  DoorSession().TimeLeft =
      static_cast<int16_t>(std::clamp<int32_t>(DoorSession().TimeLeft + minutes, INT16_MIN, INT16_MAX));
  if (DoorSession().TimeLeft < 1) DoorSession().EndRequest = true;
  DrawStatusBar(DoorSession().StatusBarType);
  return true;
}

// The first message of a connection says what it is for; a malformed one
// ends it.
void OnPendingReady(int fd) {
  platform::PeerCredentials peer;
  for (int i = 0; i < g_node.pendingCount; ++i)
    if (g_node.pending[i].fd == fd) peer = g_node.pending[i].peer;
  std::string message;
  bool cut = false;
  platform::ReceiveResult got = platform::ReceiveLocalMessage(fd, message, kMaxConsoleMessage, cut);
  if (got == platform::ReceiveResult::kNone) return;
  ConsoleMessage type;
  std::string_view payload;
  if (got == platform::ReceiveResult::kGone || cut || !SplitConsoleMessage(message, type, payload)) {
    ClosePending(fd);
    return;
  }
  int32_t minutes = 0;
  switch (type) {
    case ConsoleMessage::kQuery:
      Send(fd, ConsoleMessage::kInfo, EncodeNodeInfo(CurrentInfo()));
      break;
    case ConsoleMessage::kWatch:
      if (payload.size() == 1 && (payload[0] == 0 || payload[0] == 1)) {
        StartWatch(fd, peer, payload[0] == 1);
        return;
      }
      break;
    case ConsoleMessage::kKick:
      if (payload.empty() && platform::AddRemoteKeys(std::string_view("\0\x14", 2)))
        Send(fd, ConsoleMessage::kDone, Int32Payload(DoorSession().TimeLeft));
      break;
    case ConsoleMessage::kTime:
      if (payload.size() == 4 && ReadInt32(payload, 0, minutes) && ChangeMinutes(minutes))
        Send(fd, ConsoleMessage::kDone, Int32Payload(DoorSession().TimeLeft));
      break;
    default:
      break;
  }
  ClosePending(fd);
}

void OnListenReady(int listenFd) {
  for (int i = 0; i < kAcceptsPerLook; ++i) {
    platform::PeerCredentials peer;
    int fd = platform::AcceptLocalConnection(listenFd, peer);
    if (fd < 0) return;
    if (!NodeConsolePeerAllowed(peer.uid)) {
      common::LogSysopF(
          "console socket %s: refused user %s (pid %d): only the door's own user or root may use it",
          g_node.path.c_str(), platform::UserNameOf(peer.uid).c_str(), peer.pid);
      platform::CloseDescriptor(fd);
      continue;
    }
    if (g_node.pendingCount == kMaxPending) ClosePending(g_node.pending[0].fd);
    if (!platform::WatchDescriptor(fd, OnPendingReady)) {
      platform::CloseDescriptor(fd);
      continue;
    }
    g_node.pending[g_node.pendingCount++] = Pending{fd, peer};
  }
}

// Before every wait: the watcher gets what changed, in one message. One
// that has not taken the earlier frames gets the whole screen once it can.
void SendWatcherFrame() {
  if (g_node.watcherFd < 0) return;
  const platform::ScreenState& screen = platform::Screen();
  if (g_node.shownValid && g_node.shownGeneration == platform::ScreenGeneration()) return;
  std::string frame = EncodeFrame(g_node.shown, screen, !g_node.shownValid);
  switch (platform::SendLocalMessage(g_node.watcherFd, ConsoleMessageText(ConsoleMessage::kFrame, frame))) {
    case platform::SendResult::kSent:
      g_node.shown = screen;
      g_node.shownValid = true;
      g_node.shownGeneration = platform::ScreenGeneration();
      break;
    case platform::SendResult::kFull:
      g_node.shownValid = false;
      break;
    case platform::SendResult::kGone:
      DetachWatcher();
      break;
  }
}

void CloseAtExit() { CloseNodeConsole(); }

}  // namespace

bool NodeConsolePeerAllowed(unsigned uid) { return uid == 0 || uid == platform::OwnUserId(); }

void OpenNodeConsole(int32_t node) {
  CloseNodeConsole();
  g_node.node = node;
  std::string dir = platform::RunDirectoryPath();
  std::string reason = platform::PrepareRunDirectory(dir, true);
  if (!reason.empty()) {
    common::LogSysop("run directory " + dir + " refused (" + reason +
                     "): no console socket, fw_node cannot reach node " + std::to_string(node));
    return;
  }
  std::string path = dir + "/" + NodeSocketName(node, platform::AbsolutePath("."));
  int fd = platform::ListenLocalSocket(path, reason);
  if (fd < 0) {
    common::LogSysop("console socket " + path + ": " + reason + "; fw_node cannot reach node " +
                     std::to_string(node));
    return;
  }
  g_node.listenFd = fd;
  g_node.path = path;
  platform::WatchDescriptor(fd, OnListenReady);
  platform::SetMirrorBeforeBlockHook(SendWatcherFrame);
  if (!g_node.exitHookInstalled) {
    std::atexit(CloseAtExit);
    g_node.exitHookInstalled = true;
  }
}

void CloseNodeConsole() {
  if (g_node.watcherFd >= 0) {
    SendWatcherFrame();
    Send(g_node.watcherFd, ConsoleMessage::kEnded);
    DetachWatcher();
  }
  while (g_node.pendingCount > 0) ClosePending(g_node.pending[0].fd);
  if (g_node.listenFd >= 0) {
    platform::UnwatchDescriptor(g_node.listenFd);
    platform::CloseDescriptor(g_node.listenFd);
    platform::RemovePath(g_node.path);
  }
  bool hook = g_node.exitHookInstalled;
  g_node = NodeConsoleState{};
  g_node.exitHookInstalled = hook;
}

std::string_view NodeConsolePath() { return g_node.path; }

bool NodeConsoleWatched() { return g_node.watcherFd >= 0; }

uint16_t RunShellOnWatcher() {
  if (g_node.watcherFd < 0) return 1;
  SendWatcherFrame();  // the shell's first lines, before the terminal is handed over
  g_node.shellRunning = true;
  g_node.shellDone = false;
  g_node.shellStatus = 1;
  if (!Send(g_node.watcherFd, ConsoleMessage::kShell)) {
    g_node.shellRunning = false;
    return 1;
  }
  while (!g_node.shellDone && platform::TerminationSignal() == 0) platform::WaitForEvent();
  g_node.shellRunning = false;
  // The door's minutes were held: the minute the shell ran into is not
  // counted at the next watch step either.
  std::string date;
  GetClockTexts(DoorSession().ClockLast, date);
  // The shell's status code as the door's shell gives it.
  int32_t status = g_node.shellStatus;
  return static_cast<uint16_t>(status < 0 || status > 0xFFFF ? 1 : status);
}

void SetNodeActivity(const char* activity) { g_node.activity = activity != nullptr ? activity : ""; }

const char* NodeActivity() { return g_node.activity; }
