// The messages between a running door and fw_node over the door's console
// socket (one message per datagram: a type byte, then its payload). Shared
// by both programs; pure encoding, no input or output.
//
// fw_node sends one request first: kQuery (a line for the list), kWatch
// (become the node's console), kKick or kTime. A watcher then sends the
// sysop's keys and the end of a shell; the door sends screen frames, the
// request to run a shell, and the end of the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/screen_model.h"

enum class ConsoleMessage : uint8_t {
  // fw_node to the door
  kQuery = 1,      // no payload; answered by kInfo
  kWatch = 2,      // one byte: 1 takes the console from a watcher who holds it
  kKeys = 3,       // the sysop's keys in PC form (0 and a scan code for extended keys)
  kKick = 4,       // end the call as ALT-T does; answered by kDone
  kTime = 5,       // 32-bit minutes to add (negative takes away); answered by kDone
  kShellDone = 6,  // 32-bit status of the shell the door asked for (kShell)
  // the door to fw_node
  kInfo = 64,     // a NodeInfo
  kWelcome = 65,  // the watch begins; frames follow
  kRefused = 66,  // 32-bit pid and uid of the watcher who holds the node, then "HH:MM" since when
  kFrame = 67,    // a screen frame (EncodeFrame)
  kShell = 68,    // run the sysop's shell on the watcher's terminal, then send kShellDone
  kDone = 69,     // 32-bit minutes left after the request
  kEnded = 70,    // the call is over; the door is ending
  kTaken = 71,    // 32-bit pid of the watcher who took the console over
};

// The longest message either side sends or takes.
constexpr size_t kMaxConsoleMessage = 8192;
// The most keys one kKeys message carries.
constexpr size_t kMaxConsoleKeys = 256;
// The most minutes one kTime request moves (each is one Up or Down key).
constexpr int kMaxConsoleMinutes = 999;

std::string ConsoleMessageText(ConsoleMessage type, std::string_view payload = {});
// False for an empty datagram.
bool SplitConsoleMessage(std::string_view message, ConsoleMessage& type, std::string_view& payload);

// 32-bit little-endian numbers in payloads.
void AppendInt32(std::string& out, int32_t value);
bool ReadInt32(std::string_view payload, size_t at, int32_t& value);

// Whole keys only: every 0 followed by its scan code, nothing else. False
// for an empty text, a 0 at the end, or a paste marker (the door's readers
// take pasted text as typed keys).
bool ValidConsoleKeys(std::string_view pcKeys);

// A frame: flags (1 = the whole screen), the cursor's column and row, its
// shape, then runs of changed cells (row, column, count, then the count's
// character and attribute pairs), each run within one row.
std::string EncodeFrame(const platform::ScreenState& shown, const platform::ScreenState& next, bool whole);
// Applies a frame to a screen; false (the screen unchanged) when it is
// malformed: short, a run off the screen, a cursor off the screen.
bool ApplyFrame(std::string_view payload, platform::ScreenState& screen);

// One line of `fw_node list`.
struct NodeInfo {
  int32_t node = 0;
  int32_t minutesLeft = 0;
  int32_t idleMinutes = 0;
  int32_t watcherPid = 0;  // 0 when nobody watches
  bool local = false;
  std::string name;
  std::string line;           // "local", "serial", "stdio", "telnet" ...
  std::string activity;       // what the caller is doing, where the game says
  std::string doorDirectory;  // the door's working directory, where its files are
};
std::string EncodeNodeInfo(const NodeInfo& info);
bool DecodeNodeInfo(std::string_view payload, NodeInfo& info);

// The console socket's file name: node<N>.<tag>.sock, where the tag (eight
// hex digits) stands for the door's directory, so that two door directories
// (two BBSes, or two games of one BBS) of one user can each have a node 1
// in one run directory. fw_node shows a node as N, or as N.<tag> where two
// doors share the number.
std::string DirectoryTag(std::string_view doorDirectory);
std::string NodeSocketName(int32_t node, std::string_view doorDirectory);
// The node and the tag of a socket's file name; false for any other name.
bool ParseNodeSocketName(std::string_view name, int32_t& node, std::string& tag);
