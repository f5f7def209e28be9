// Shared state of the caller's line, between the common part (queues,
// carrier, batching) and the three kinds of line (serial, standard I/O,
// telnet). Only the platform layer includes this.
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

struct LineState {
  LineKind kind = LineKind::kClosed;
  int inFd = -1;
  int outFd = -1;
  bool closeAtEnd = false;  // the descriptor is ours to close (not standard I/O)
  bool isSocket = false;    // send/recv with MSG_NOSIGNAL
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
  bool waitRegistered = false;
  LineStats stats;
};

LineState& Line();

// Marks the carrier lost for good and drops queued output.
void MarkLost();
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

// Serial device set-up on an open descriptor: raw 8N1, modem lines probed.
bool SetUpSerial(int fd);
// The modem's carrier-detect line (only for devices with modem lines).
bool DcdUp(int fd);
// Why an open device is no serial port with a caller on it (no UART
// behind it, no carrier, the system's console); empty when it is one.
std::string WhyNoAnsweringPort(const std::string& devicePath, int fd);
// Standard I/O: raw mode for the terminals among descriptors 0 and 1.
bool SetUpStdio();

// A TCP socket sends small writes at once (no wait for the caller's
// acknowledgement of the last one); other descriptors are left alone.
void SetNoDelay(int fd);

// Telnet protocol state on the open socket (libtelnet).
bool TelnetStart();
void TelnetStop();
void TelnetReceive(const char* data, size_t size);
void TelnetQueueOutput(std::string_view payload);

}  // namespace platform::line_detail
