// Shared state of the caller's line, between the common part (queues,
// carrier, batching) and the kinds of line (serial, standard I/O, telnet,
// a raw socket, rlogin), each a LineDriver in a file of its own. Only the
// platform layer includes this.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/line/caller_line.h"

namespace platform::line_detail {

// A batch of queued output on a paced line: its wire bytes and the
// characters the caller sees in them.
struct OutputPiece {
  size_t bytes = 0;
  int64_t chars = 0;
};

// What sets one kind of line apart from the others. The common part opens
// and closes the descriptors, queues and batches output, fills the receive
// queue and watches for a hang-up; a driver says how bytes are put on and
// taken off its wire. A new kind of line is one driver and one row of
// kLineDrivers (caller_line.cpp).
struct LineDriver {
  LineKind kind;
  const char* name;  // for the log and fw_node: "serial", "stdio", "telnet", ...
  bool isSocket;     // send/recv with MSG_NOSIGNAL, POLLRDHUP for a hang-up
  // Pre: the line's descriptors are in LineState. Puts the descriptor in
  // the line's mode and starts the protocol; false when the line cannot be
  // used (errno, or a noted failure, says why).
  bool (*start)();
  // Bytes as read from the wire, in any split: the caller's keys go to
  // DeliverReceived, protocol answers to AppendWire.
  void (*receive)(const char* data, size_t size);
  // The door's output: its wire form goes to AppendWire.
  void (*send)(std::string_view payload);
  // Ends the protocol before the descriptors are given back (may be null).
  void (*stop)();
  // The caller's presence beyond a hang-up on the descriptor, such as a
  // modem's carrier-detect line (may be null: present until hang-up).
  bool (*present)();
};

// Raw bytes both ways: a serial device, standard I/O, a proxied socket.
void PassReceived(const char* data, size_t size);
void PassOutput(std::string_view payload);

// The kinds of line, each in its own file.
extern const LineDriver kSerialDriver;
extern const LineDriver kStdioDriver;
extern const LineDriver kTelnetDriver;
extern const LineDriver kRawSocketDriver;
extern const LineDriver kRloginDriver;

struct LineState {
  const LineDriver* driver = nullptr;  // null while the line is closed
  int inFd = -1;
  int outFd = -1;
  bool closeAtEnd = false;  // the descriptor is ours to close (not standard I/O)
  bool lost = false;
  bool modemLines = false;         // DCD can be read (a real serial port)
  std::string out;                 // queued output, already in wire form
  std::deque<OutputPiece> pieces;  // paced lines: the tail of `out` by batch (pacing counts characters)
  size_t piecesBytes = 0;          // the bytes the pieces cover
  int64_t batchDeadline = 0;
  int32_t pacing = 0;            // characters the wire carries per clock second (0: no limit)
  int64_t wireSecond = -1;       // the clock second of wireSentInSecond
  int64_t wireSentInSecond = 0;  // characters sent in that second
  std::string in;                // received bytes not yet taken
  size_t inPos = 0;
  int64_t nextCarrierCheck = 0;  // monotonic milliseconds
  int64_t lastEmptyReadMs = -1;  // when a read last found nothing (monotonic; -1: none since)
  int64_t stalledSinceMs = -1;   // when output last found no room (batch time; -1: it went out)
  bool stalled = false;          // lost because the caller took no output for the stall limit
  bool ending = false;           // the call is ending: output that finds no room is not waited for long
  bool waitRegistered = false;
  LineStats stats;
};

LineState& Line();

// Opening: the old line closed, the new one's descriptors noted; then
// FinishOpen runs the driver's start and registers the line with the wait
// primitive, or gives everything back and notes why it failed ("WHAT:
// reason"). FinishOpen's result is the open's.
void BeginOpen(const LineDriver& driver, int inFd, int outFd, bool closeAtEnd);
bool FinishOpen(const std::string& what);
// An inherited stream socket as the line, through the driver.
bool OpenInheritedSocket(int fd, const LineDriver& driver);
// Closes any line and clears the last failure: the first step of an open.
void StartOpen();
bool DescriptorValid(int fd);
// An inherited descriptor stays out of programs the door starts (the
// sysop's shell).
void KeepFromChildren(int fd);

// Marks the carrier lost for good and drops queued output.
void MarkLost();
// The same for a caller who took no output for the stall limit.
void MarkStalled();
// The same for a line that failed (a protocol error): the reason is kept
// for the door to report.
void FailLine(const std::string& reason);
// Why the last open failed ("WHAT: reason"), unless a reason is noted.
void NoteOpenFailure(const std::string& what, const std::string& reason);
void ClearFailure();

// Output is queued a batch at a time: BeginOutput sends the batch of a
// clock second that has passed, AppendWire adds wire bytes, EndOutput
// sends a batch that has grown big.
void BeginOutput();
void AppendWire(std::string_view bytes);
void EndOutput();

// Received payload bytes for the door (after any telnet decoding).
void DeliverReceived(const char* data, size_t size);

// Remembers a descriptor's terminal mode and flags, to be put back at close
// and at exit. Put the line's own settings on only after this.
void SaveDescriptor(int fd);
void RestoreDescriptors();
bool SetNonBlocking(int fd);
// After the line's speed was set on a device that had none: closing keeps
// that speed (going back to speed 0 would hang the modem up).
void UpdateSavedSpeed(int fd, speed_t speed);

// A TCP socket sends small writes at once (no wait for the caller's
// acknowledgement of the last one); other descriptors are left alone.
void SetNoDelay(int fd);

}  // namespace platform::line_detail
