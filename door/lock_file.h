// The node lock: a file whose existence means another node is busy here.
//
// The file holds the lock line and its holder ("pid N on HOST"). A node
// that finds it waits by time, asleep until the file goes (woken at once
// when a node on this machine lets go; looking again every kLockRecheckMs
// for a holder that ended and for a release over a network share): a lock
// whose holder has ended on this machine is taken over at once; one from
// another machine (or without a holder line) after it has stood for
// kLockStaleMs; one whose holder still runs here is never broken, and after
// kLockGiveUpMs the node goes on without the lock (logged). Taking over
// shows the crashed-node notice on the local console. Something at the
// name that is not a regular file (a directory, a FIFO, a device, a link)
// is logged and waited for as a lock of unknown holder. Nodes of this
// machine first wait in the kernel's line for the lock's directory (see
// platform::JoinNameLine), so that many nodes starting at once take the
// file one after another, each woken as the one before lets go.
#pragma once

#include <string>

// Waits as above and creates the file in one step (only if absent). True
// when this node holds the lock.
[[nodiscard]] bool CreateLockFile(const std::string& name);

// Deletes the file if it is this node's lock; anything else is left alone,
// and a missing file is no error.
void RemoveLockFile(const std::string& name);

constexpr int kLockStaleMs = 5000;
constexpr int kLockGiveUpMs = 30000;
constexpr int kLockRecheckMs = 250;

// Tests: called after each try that found the file, with the number of
// such tries so far (nullptr for none).
void SetLockTryObserver(void (*observer)(int foundTries));
