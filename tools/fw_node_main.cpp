// fw_node: the sysop's console for doors that run without a screen. It
// lists the running doors, shows one node's local console on this terminal
// with the sysop's keys acting there, puts a caller out and changes the
// minutes, all through each door's console socket in the run directory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/program_info.h"
#include "door/console_protocol.h"
#include "platform/process/process.h"
#include "platform/process/program_path.h"
#include "platform/process/unix_socket.h"
#include "platform/process/wait.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal.h"

namespace {

// Talks to running doors over one local socket per node. List, Kick and ChangeTime go through Ask,
// which opens a connection, sends one request, waits for one answer and closes. WatchNode keeps
// its connection open instead: a loop sends keys through SendKeys, while OnDoorReady handles what
// the door sends, and both report the end through EndWatch. These share g_watch, which has to be
// filled in before the door's descriptor is watched. Handlers return the exit code that main
// passes on.
constexpr int kExitDone = 0;
constexpr int kExitNoSuchNode = 1;
constexpr int kExitRefused = 2;
constexpr int kReplyTimeoutMs = 3000;
// Control keys keep the low five bits of the character: ']' is 0x5D, which gives 0x1D.
constexpr uint8_t kDetachKey = 0x1D;  // Ctrl-]

constexpr const char* kUsage =
    "Usage: fw_node list\n"
    "       fw_node watch NODE [--take]\n"
    "       fw_node kick NODE\n"
    "       fw_node time NODE +MINUTES|-MINUTES\n"
    "The sysop's console for running Frothwit doors, also those without a\n"
    "screen (a door run over /STDIO or a socket by a BBS or a daemon).\n"
    "\n"
    "  list      one line per running door: node, caller, minutes left, idle\n"
    "            minutes, local or remote and the line, what the caller is doing\n"
    "  watch     this terminal shows the node's local console, status bar and\n"
    "            all, and the sysop's keys act as on the door's own keyboard:\n"
    "            ALT-C chat, ALT-D shell (run here), ALT-T, ALT-S, ALT-B, ALT-L,\n"
    "            Up and Down for minutes, ALT-F1 help; Ctrl-] leaves the call\n"
    "            as it is. --take takes the node from a sysop who watches it\n"
    "  kick      puts the caller out, as ALT-T does\n"
    "  time      adds or takes away minutes, as Up and Down do (999 at most)\n"
    "  --help    show this text and exit\n"
    "  --version show the version and exit\n"
    "\n"
    "Each door listens on node<N>.<tag>.sock (N the node number of its command\n"
    "line, else its process id; the tag stands for its door directory) in the\n"
    "run directory: $FROTHWIT_RUN_DIR, else $XDG_RUNTIME_DIR/frothwit, else\n"
    "/tmp/frothwit-<uid>. Only the door's own user and root may use it; root\n"
    "without FROTHWIT_RUN_DIR also reaches the doors in every user's run\n"
    "directory (/tmp/frothwit-<uid>, /run/user/<uid>/frothwit, /run/frothwit).\n"
    "NODE is the node as the list shows it: N, or N.<tag> where two door\n"
    "directories each run a node N.\n"
    "\n"
    "Exit status: 0 done, 1 no such node, 2 refused (or a wrong command line).\n"
    "See fw_node(8).\n";

// A wrong command line shares exit code 2 with a refusal, so callers can write "return
// UsageError(...)".
int UsageError(const char* what) {
  std::fprintf(stderr, "fw_node: %s\nTry 'fw_node --help'.\n", what);
  return kExitRefused;
}

// A door's console socket as found in a run directory.
struct DoorSocket {
  std::string path;
  int32_t node = 0;
  std::string tag;
};

// The run directories to look in: our own, and for root every user's
// (unless FROTHWIT_RUN_DIR names the one to look in).
std::vector<std::string> RunDirectories() {
  std::vector<std::string> dirs{platform::RunDirectoryPath()};
  if (platform::OwnUserId() == 0 && !platform::RunDirectoryChosen()) {
    for (const std::string& dir : platform::DefaultRunDirectoriesOfAllUsers())
      if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  return dirs;
}

std::vector<DoorSocket> FindDoorSockets() {
  std::vector<DoorSocket> found;
  for (const std::string& dir : RunDirectories()) {
    for (const std::string& name : platform::NamesInDirectory(dir, "node", ".sock")) {
      DoorSocket door;
      if (ParseNodeSocketName(name, door.node, door.tag)) {
        door.path = dir + "/" + name;
        found.push_back(door);
      }
    }
  }
  return found;
}

// NODE as the list shows it: "N" or "N.<tag>".
struct NodeName {
  int32_t node = 0;
  std::string tag;  // empty: any door directory
  std::string text;
};

// A node as the list shows it: the node number of the door's command line
// (or the process id of a door without one), and after a dot the tag of
// its door directory where two doors share the number.
bool ParseNode(const char* text, NodeName& name) {
  int32_t node = 0;
  std::string tag;
  std::string full(text);
  size_t dot = full.find('.');
  std::string socketName = "node" + full + (dot == std::string::npos ? ".00000000" : "") + ".sock";
  if (!ParseNodeSocketName(socketName, node, tag)) return false;
  name.node = node;
  name.tag = dot == std::string::npos ? "" : tag;
  name.text = full;
  return true;
}

// A door we may talk to runs as our user (or we are root): a socket of
// somebody else's would see the sysop's keys.
bool TrustedDoor(int fd) {
  platform::PeerCredentials door;
  unsigned own = platform::OwnUserId();
  // Fails closed: when the peer's identity cannot be read, the door counts as somebody else's.
  return platform::PeerOf(fd, door) && (door.uid == own || own == 0);
}

// Holds either an open descriptor, which the receiver must close, or -1 with the exit code to
// return.
struct Connection {
  int fd = -1;
  int code = kExitDone;  // when fd is -1: why
};

Connection Connect(const std::string& path, int32_t node, bool quiet) {
  Connection c;
  std::string reason;
  switch (platform::ConnectLocalSocket(path, c.fd, reason)) {
    case platform::ConnectResult::kConnected:
      if (TrustedDoor(c.fd)) return c;
      platform::CloseDescriptor(c.fd);
      c.fd = -1;
      if (!quiet) std::fprintf(stderr, "fw_node: %s belongs to another user: refused\n", path.c_str());
      c.code = kExitRefused;
      return c;
    case platform::ConnectResult::kStale:
      platform::RemovePath(path);  // its door died without removing it
      [[fallthrough]];
    case platform::ConnectResult::kMissing:
      if (!quiet) std::fprintf(stderr, "fw_node: no door runs on node %d\n", node);
      c.code = kExitNoSuchNode;
      return c;
    case platform::ConnectResult::kRefused:
      break;
  }
  if (!quiet) std::fprintf(stderr, "fw_node: %s: %s\n", path.c_str(), reason.c_str());
  c.code = kExitRefused;
  return c;
}

bool SendMessage(int fd, ConsoleMessage type, std::string_view payload = {}) {
  // Any result but kSent counts as failure; nothing is sent again.
  return platform::SendLocalMessage(fd, ConsoleMessageText(type, payload)) == platform::SendResult::kSent;
}

// The door's answer to a request: false when none came in time.
bool Reply(int fd, ConsoleMessage& type, std::string& message, std::string_view& payload) {
  if (!platform::WaitReadable(fd, kReplyTimeoutMs)) return false;
  bool cut = false;
  // A message longer than the limit arrives cut and is refused whole, since its payload would be
  // incomplete.
  if (platform::ReceiveLocalMessage(fd, message, kMaxConsoleMessage, cut) !=
          platform::ReceiveResult::kMessage ||
      cut)
    return false;
  // The payload points into message, so the caller must keep message unchanged for as long as it
  // uses the payload.
  return SplitConsoleMessage(message, type, payload);
}

// One request, one answer of the expected type.
bool Ask(const DoorSocket& door, ConsoleMessage request, std::string_view payload, ConsoleMessage expected,
         std::string& answer, int& code, bool quiet, unsigned* doorUid = nullptr) {
  int32_t node = door.node;
  Connection c = Connect(door.path, node, quiet);
  if (c.fd < 0) {
    code = c.code;
    return false;
  }
  platform::PeerCredentials peer;
  if (doorUid != nullptr && platform::PeerOf(c.fd, peer)) *doorUid = peer.uid;
  std::string message;
  ConsoleMessage type;
  std::string_view got;
  bool ok = SendMessage(c.fd, request, payload) && Reply(c.fd, type, message, got) && type == expected;
  platform::CloseDescriptor(c.fd);
  if (!ok) {
    if (!quiet) std::fprintf(stderr, "fw_node: the door on node %d refused the request\n", node);
    code = kExitRefused;
    return false;
  }
  answer.assign(got);
  code = kExitDone;
  return true;
}

// ---- list

struct ListedDoor {
  DoorSocket socket;
  NodeInfo info;
  unsigned uid = 0;
  std::string label;  // the node as shown, and as watch, kick and time take it
};

// Every door that answers, sorted by node, each with the name it is known
// by: its number, or number and tag where two doors share the number.
std::vector<ListedDoor> ListedDoors() {
  std::vector<ListedDoor> doors;
  for (const DoorSocket& socket : FindDoorSockets()) {
    ListedDoor door;
    door.socket = socket;
    std::string answer;
    int code = 0;
    if (!Ask(socket, ConsoleMessage::kQuery, {}, ConsoleMessage::kInfo, answer, code, true, &door.uid))
      continue;
    if (DecodeNodeInfo(answer, door.info)) doors.push_back(door);
  }
  std::sort(doors.begin(), doors.end(), [](const ListedDoor& a, const ListedDoor& b) {
    return a.socket.node != b.socket.node ? a.socket.node < b.socket.node : a.socket.path < b.socket.path;
  });
  for (ListedDoor& door : doors) {
    int32_t node = door.socket.node;
    long same = std::count_if(doors.begin(), doors.end(),
                              [node](const ListedDoor& other) { return other.socket.node == node; });
    door.label = std::to_string(node) + (same > 1 ? "." + door.socket.tag : "");
  }
  return doors;
}

int List() {
  std::vector<ListedDoor> doors = ListedDoors();
  if (doors.empty()) {
    std::string dirs;
    for (const std::string& dir : RunDirectories()) dirs += (dirs.empty() ? "" : ", ") + dir;
    std::printf("No door is running (run directory %s).\n", dirs.c_str());
    return kExitDone;
  }
  bool root = platform::OwnUserId() == 0;
  int width = 6;  // the node column, wider for N.<tag>
  for (const ListedDoor& door : doors) width = std::max(width, static_cast<int>(door.label.size()));
  std::printf("%*s  %-24s %5s %5s  %-7s %-7s %s\n", width, "Node", "Caller", "Left", "Idle", "Where", "Line",
              "Doing");
  for (const ListedDoor& door : doors) {
    const NodeInfo& info = door.info;
    std::string doing = info.activity;
    if (info.watcherPid != 0)
      doing += (doing.empty() ? "" : ", ") + std::string("watched by pid ") + std::to_string(info.watcherPid);
    std::string idle = std::to_string(info.idleMinutes) + "m";
    std::printf("%*s  %-24.24s %5d %5s  %-7s %-7s %s\n", width, door.label.c_str(), info.name.c_str(),
                info.minutesLeft, idle.c_str(), info.local ? "local" : "remote", info.line.c_str(),
                doing.c_str());
    // Where it runs: the door directory, and for root whose door it is
    // when it is another user's.
    std::string where = "        in " + (info.doorDirectory.empty() ? std::string("?") : info.doorDirectory);
    if (root && door.uid != platform::OwnUserId()) where += " (user " + platform::UserNameOf(door.uid) + ")";
    std::printf("%s\n", where.c_str());
  }
  return kExitDone;
}

// The one door a NODE names; false (said on stderr, `code` set) when none
// or several do.
bool ResolveNode(const NodeName& name, DoorSocket& door, int& code) {
  std::vector<DoorSocket> matches;
  for (const DoorSocket& socket : FindDoorSockets())
    if (socket.node == name.node && (name.tag.empty() || socket.tag == name.tag)) matches.push_back(socket);
  if (matches.size() == 1) {
    door = matches[0];
    return true;
  }
  if (matches.empty()) {
    // A run directory we may not read may hold it: that is a refusal.
    std::string own = platform::RunDirectoryPath();
    std::string unreadable = platform::DirectoryListError(own);
    if (!unreadable.empty()) {
      std::fprintf(stderr, "fw_node: the run directory %s: %s\n", own.c_str(), unreadable.c_str());
      code = kExitRefused;
      return false;
    }
    std::fprintf(stderr, "fw_node: no door runs on node %s\n", name.text.c_str());
    code = kExitNoSuchNode;
    return false;
  }
  std::string choices;
  for (const ListedDoor& listed : ListedDoors())
    if (listed.socket.node == name.node)
      choices += "\n  " + listed.label + "  in " + listed.info.doorDirectory;
  std::fprintf(stderr, "fw_node: %zu doors run a node %d; give the node as the list shows it:%s\n",
               matches.size(), name.node, choices.c_str());
  code = kExitRefused;
  return false;
}

// ---- kick, time

int Kick(const NodeName& name) {
  DoorSocket door;
  int code = 0;
  if (!ResolveNode(name, door, code)) return code;
  std::string answer;
  if (!Ask(door, ConsoleMessage::kKick, {}, ConsoleMessage::kDone, answer, code, false)) return code;
  std::printf("Node %s: the caller is put out.\n", name.text.c_str());
  return kExitDone;
}

int ChangeTime(const NodeName& name, const char* text) {
  char* end = nullptr;
  long minutes = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || (text[0] != '+' && text[0] != '-') || minutes == 0 ||
      minutes > kMaxConsoleMinutes || minutes < -kMaxConsoleMinutes)
    return UsageError("the minutes must be +M or -M, from 1 to 999");
  std::string payload;
  AppendInt32(payload, static_cast<int32_t>(minutes));
  DoorSocket door;
  int code = 0;
  if (!ResolveNode(name, door, code)) return code;
  std::string answer;
  if (!Ask(door, ConsoleMessage::kTime, payload, ConsoleMessage::kDone, answer, code, false)) return code;
  int32_t left = 0;
  ReadInt32(answer, 0, left);
  std::printf("Node %s: %+ld minutes, %d left.\n", name.text.c_str(), minutes, left);
  return kExitDone;
}

// ---- watch

struct Watch {
  int fd = -1;
  int32_t node = 0;
  bool over = false;
  int code = kExitDone;
  std::string farewell;
  platform::ScreenState doorScreen;
};
// Global because OnDoorReady is handed nothing but a descriptor, yet has to know the node and be
// able to end the watch.
Watch g_watch;

// The watch's own word on the status line (the door's row 25), in the
// bar's colours, over the gap between the help key and the minutes.
constexpr const char* kLeaveNote = "Ctrl-] leaves";
constexpr int kLeaveNoteCol = 53;  // 1-based

// The door's screen as its frames build it, shown with the note on it.
void ShowDoorScreen() {
  platform::ScreenState shown = g_watch.doorScreen;
  const int row = platform::kScreenRows - 1;
  uint8_t attr = shown.cells[row][kLeaveNoteCol - 2].attr;
  for (int i = 0; kLeaveNote[i] != '\0'; ++i) {
    platform::ScreenCell& cell = shown.cells[row][kLeaveNoteCol - 1 + i];
    cell.ch = static_cast<uint8_t>(kLeaveNote[i]);
    cell.attr = attr;
  }
  platform::Screen() = shown;
  platform::MoveCursor(shown.cursorCol, shown.cursorRow);  // marks the screen changed
}

void RunShellHere() {
  platform::ProgramRun run = platform::RunOnLocalTerminal(platform::CommandShellPath());
  // The door reports the status as its own shell does.
  int32_t status = run.startError < 0 ? 1 : run.startError;
  std::string payload;
  AppendInt32(payload, status);
  SendMessage(g_watch.fd, ConsoleMessage::kShellDone, payload);
}

void EndWatch(int code, std::string farewell) {
  // The first reason wins. If the sysop has left and the door then vanishes, the exit code and
  // farewell stay those of leaving.
  if (g_watch.over) return;
  g_watch.over = true;
  g_watch.code = code;
  g_watch.farewell = std::move(farewell);
}

void OnDoorReady(int fd) {
  for (int i = 0; i < 64 && !g_watch.over; ++i) {
    std::string message;
    bool cut = false;
    platform::ReceiveResult got = platform::ReceiveLocalMessage(fd, message, kMaxConsoleMessage, cut);
    if (got == platform::ReceiveResult::kNone) return;
    if (got == platform::ReceiveResult::kGone) {
      EndWatch(kExitNoSuchNode, "the door on node " + std::to_string(g_watch.node) + " is gone.");
      return;
    }
    ConsoleMessage type;
    std::string_view payload;
    if (cut || !SplitConsoleMessage(message, type, payload)) continue;
    int32_t pid = 0;
    switch (type) {
      case ConsoleMessage::kFrame: {
        platform::ScreenState next = g_watch.doorScreen;
        if (ApplyFrame(payload, next)) {
          g_watch.doorScreen = next;
          ShowDoorScreen();
        }
        break;
      }
      case ConsoleMessage::kShell:
        RunShellHere();
        break;
      case ConsoleMessage::kEnded:
        EndWatch(kExitDone, "the call on node " + std::to_string(g_watch.node) + " is over.");
        break;
      case ConsoleMessage::kTaken:
        ReadInt32(payload, 0, pid);
        EndWatch(kExitDone, "node " + std::to_string(g_watch.node) + " was taken over by fw_node pid " +
                                std::to_string(pid) + ".");
        break;
      default:
        break;
    }
  }
}

// The sysop's keys to the door, whole keys in one message; Ctrl-] ends the
// watch. Paste markers stay here: the door takes pasted text as typed.
void SendKeys() {
  std::string keys;
  // A key needs one byte or two, so room for two is kept; a pair is then never split between
  // messages. Keys that do not fit wait for the next call.
  while (!g_watch.over && keys.size() + 2 <= kMaxConsoleKeys && platform::KeyPressed()) {
    uint8_t key = platform::ReadKeyByte();
    if (key == kDetachKey) {
      EndWatch(kExitDone, "left node " + std::to_string(g_watch.node) + "; the call goes on.");
      // Leaves the loop but not the function, so keys typed before Ctrl-] are still sent below.
      break;
    }
    // A zero byte announces an extended key, whose scan code is the next byte. Both are sent on
    // together.
    if (key != 0) {
      keys += static_cast<char>(key);
      continue;
    }
    uint8_t scan = platform::ReadKeyByte();
    if (scan == platform::kScanPasteStart || scan == platform::kScanPasteEnd) continue;
    keys += '\0';
    keys += static_cast<char>(scan);
  }
  // If the watch has already ended, a failed send changes nothing, as EndWatch keeps the first
  // reason.
  if (!keys.empty() && !SendMessage(g_watch.fd, ConsoleMessage::kKeys, keys))
    EndWatch(kExitNoSuchNode, "the door on node " + std::to_string(g_watch.node) + " takes no keys.");
}

int WatchNode(const NodeName& name, bool take) {
  if (!platform::StandardInputIsTerminal() || !platform::StandardOutputIsTerminal())
    return UsageError("watch needs a terminal on standard input and output");
  DoorSocket door;
  int resolved = 0;
  if (!ResolveNode(name, door, resolved)) return resolved;
  int32_t node = door.node;
  Connection c = Connect(door.path, node, false);
  if (c.fd < 0) return c.code;
  std::string message;
  ConsoleMessage type;
  std::string_view payload;
  if (!SendMessage(c.fd, ConsoleMessage::kWatch, std::string(1, take ? 1 : 0)) ||
      !Reply(c.fd, type, message, payload)) {
    std::fprintf(stderr, "fw_node: the door on node %d gave no answer\n", node);
    platform::CloseDescriptor(c.fd);
    return kExitRefused;
  }
  if (type == ConsoleMessage::kRefused) {
    int32_t pid = 0, uid = 0;
    ReadInt32(payload, 0, pid);
    ReadInt32(payload, 4, uid);
    std::string since(payload.size() > 8 ? payload.substr(8) : std::string_view());
    std::fprintf(stderr,
                 "fw_node: node %d is watched by %s (fw_node pid %d) since %s; --take takes it over\n", node,
                 platform::UserNameOf(static_cast<unsigned>(uid)).c_str(), pid, since.c_str());
    platform::CloseDescriptor(c.fd);
    return kExitRefused;
  }
  if (type != ConsoleMessage::kWelcome) {
    platform::CloseDescriptor(c.fd);
    return UsageError("the door's answer makes no sense");
  }
  g_watch.fd = c.fd;
  g_watch.node = node;
  // A smaller terminal cuts the door's screen; the watch goes on, and the
  // reason is told at the end.
  int cols = 0, rows = 0;
  platform::TerminalSize(cols, rows);
  std::string sizeNote;
  if (cols < platform::kScreenCols || rows < platform::kScreenRows)
    sizeNote = "this terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
               "; the door's screen is 80 x 25 and did not fit.";
  platform::InstallTerminationHandlers();
  platform::EnterRawMode();
  platform::ResetScreen();
  g_watch.doorScreen = platform::Screen();
  ShowDoorScreen();
  platform::InitConsole();
  platform::WatchDescriptor(c.fd, OnDoorReady);
  while (!g_watch.over) {
    SendKeys();
    if (platform::TerminationSignal() != 0) EndWatch(kExitDone, "left node " + std::to_string(node) + ".");
    if (!g_watch.over) platform::WaitForKeyEvent();
  }
  platform::UnwatchDescriptor(c.fd);
  platform::CloseDescriptor(c.fd);
  platform::ShutdownConsole();
  platform::LeaveRawMode();
  std::printf("fw_node: %s\n", g_watch.farewell.c_str());
  if (!sizeNote.empty()) std::printf("fw_node: %s\n", sizeNote.c_str());
  return g_watch.code;
}

}  // namespace

int main(int argc, char** argv) {
  switch (common::FindGnuOption(argc, argv)) {
    case common::GnuOption::kHelp:
      std::fputs(kUsage, stdout);
      return kExitDone;
    case common::GnuOption::kVersion:
      std::fputs(common::VersionText("fw_node").c_str(), stdout);
      return kExitDone;
    case common::GnuOption::kNone:
      break;
  }
  if (argc < 2) return UsageError("a command is missing: list, watch, kick or time");
  std::string command = argv[1];
  if (command == "list") return argc == 2 ? List() : UsageError("list takes no arguments");
  NodeName node;
  if (argc < 3 || !ParseNode(argv[2], node))
    return UsageError("a node is missing or not as the list shows it (N, or N.<tag>)");
  if (command == "watch") {
    bool take = argc == 4 && std::strcmp(argv[3], "--take") == 0;
    if (argc > 4 || (argc == 4 && !take)) return UsageError("watch takes a node and --take");
    return WatchNode(node, take);
  }
  if (command == "kick") return argc == 3 ? Kick(node) : UsageError("kick takes a node");
  if (command == "time")
    return argc == 4 ? ChangeTime(node, argv[3]) : UsageError("time takes a node and +M or -M");
  return UsageError(("unknown command '" + command + "'").c_str());
}
