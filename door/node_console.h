// The node's console socket: node<N>.sock in the run directory, through
// which fw_node lists the door, kicks the caller, changes the minutes, or
// watches the local console from another terminal and types the sysop's
// keys there. Its descriptors join the door's one wait, so a door nobody
// watches does no more than before; a watcher gets the changed cells of
// the local screen, one message per frame, before each wait.
#pragma once

#include <cstdint>
#include <string_view>

// Opens the socket for the node number of the command line (else the
// process id). A run directory or socket that cannot be used is told in
// the sysop's log and the call goes on without a console socket. The
// socket is removed and a watcher told the call is over at exit.
void OpenNodeConsole(int32_t node);
// Tells a watcher the call is over, closes everything, removes the socket.
void CloseNodeConsole();

// The socket's path, empty when none is open.
std::string_view NodeConsolePath();

// True while a sysop watches (fw_node watch): keys can come from there.
bool NodeConsoleWatched();

// Runs the sysop's shell on the watcher's terminal and waits, the game
// frozen, until it ends or the watcher goes. The status is SwapExec's: 0
// the shell ran, 1 nothing ran, else the DOS code of the failed start.
uint16_t RunShellOnWatcher();

// What the caller is doing, for fw_node list ("menu", "question", "chat"
// ...); the text must stay valid (a literal).
void SetNodeActivity(const char* activity);
const char* NodeActivity();
// Sets the activity for a block (the chat, the shell) and puts the one
// before back at its end.
struct NodeActivityScope {
  explicit NodeActivityScope(const char* activity) : before(NodeActivity()) { SetNodeActivity(activity); }
  ~NodeActivityScope() { SetNodeActivity(before); }
  NodeActivityScope(const NodeActivityScope&) = delete;
  NodeActivityScope& operator=(const NodeActivityScope&) = delete;
  const char* before;
};

// Who may use the socket: this door's own user and root.
bool NodeConsolePeerAllowed(unsigned uid);
