// The caller's line: what the FOSSIL driver was on DOS. One of several kinds
// of line stands behind the same operations: a serial device, the process's
// standard input and output (the BBS redirected them), or an inherited
// telnet socket, or a socket carrying the caller's bytes as they are.
//
// Output is queued and sent in batches: many characters per write system
// call. A batch goes out when it is big, when the clock second it was queued
// in has passed, before the program blocks in the wait primitive, and at
// close; on a paced line no clock second carries more than the pacing.
//
// Carrier is present until the line hangs up (end of file, EIO, EPIPE, a
// hang-up reported by poll, SIGHUP) or, on a device with modem lines, while
// DCD is up. Once lost it stays lost; output is then dropped silently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class LineKind { kClosed, kSerial, kStdio, kTelnet, kRawSocket, kRlogin };

// The device of COMn: the environment variable FROTHWIT_COMn when set and
// not empty, otherwise /dev/ttyS(n-1). Empty for n < 1.
std::string SerialDevicePath(int comPort);

// Opening a line. Each returns false (and leaves the line closed) when the
// line cannot be used. Opening closes a line that was open before.
//
// A serial device by path, or an already opened device inherited as a
// descriptor: raw 8N1, the device's speed kept as it is.
bool OpenSerialLine(const std::string& devicePath);
// The same for a device the sysop did not name: opened only when it is a
// serial port the kernel has hardware for, a modem's carrier is up on it
// and it is not the system's console. LineFailure says why not.
bool OpenAnsweringSerialPort(const std::string& devicePath);
// True when FROTHWIT_COMn names the port's device.
bool SerialDeviceMapped(int comPort);
bool OpenSerialDescriptor(int fd);
// Standard input and output; a terminal among them is put in raw mode and
// restored at close (and at exit).
bool OpenStdioLine();
// An inherited socket speaking telnet: the door offers to echo and to
// suppress go-ahead (the caller's terminal goes character-at-a-time) and a
// binary path both ways, so code page 437 passes unchanged.
bool OpenTelnetLine(int fd);
// An inherited socket that a BBS passes the caller's bytes on through (it
// speaks telnet to the caller itself): no negotiation sent, no telnet
// commands read, FFh sent and received as it is.
bool OpenRawSocketLine(int fd);
// An inherited TCP socket on which an rlogin client connects: the open
// reads the client's handshake (waiting for it a bounded time), answers it
// and asks for the window size; then the line is raw, but for the
// window-size messages, which are taken out. A handshake that is cut short,
// malformed or overlong fails the open (LineFailure says why).
bool OpenRloginLine(int fd);

// What the rlogin client said: its user, the user it asks to be on the
// server (the caller's name), its terminal type and speed, and the window
// size once it sent one (0 before).
struct RloginCaller {
  std::string clientUser;
  std::string serverUser;
  std::string terminal;
  int32_t speed = 0;
  int rows = 0;
  int columns = 0;
};
const RloginCaller& CurrentRloginCaller();
// How long an rlogin client has for its handshake; 30 seconds unless a
// test shortens it (0: back to 30 seconds).
void SetRloginHandshakeLimitMs(int64_t ms);

// Sends what is queued and gives the line back as it was found (terminal
// modes, descriptor flags). An inherited descriptor is closed, never shut
// down: the BBS still holds the connection. Standard I/O is left open.
void CloseLine();

// Why the line could not be opened, or why it ended other than by a
// hang-up (a telnet protocol failure): the device or handle and the
// system's reason. Empty otherwise; kept after the line is closed, until
// the next open.
const std::string& LineFailure();

LineKind CurrentLineKind();
// The kind's short name for the log and fw_node ("serial", "stdio",
// "telnet", "socket", "rlogin"); "closed" for kClosed.
const char* LineKindName(LineKind kind);
bool LineOpen();
// True when the open line is the process's standard output (or input):
// the same open file, whichever way it was handed over.
bool LineIsStandardOutput();
bool LineIsStandardInput();

// The line setting the door asks for, in bits per second. A serial device
// keeps a speed the BBS already set; only a device standing at speed 0 (no
// speed) takes the requested one. Returns true when the speed was applied.
// Other lines have no speed to set.
bool SetLineSpeed(int32_t bitsPerSecond);
// The serial device's output speed in bits per second (0 for none or for
// lines without a speed).
int32_t LineDeviceSpeed();

// True while the caller is there (see above).
bool LineCarrier();

// True when a received byte is waiting (reads the line without blocking).
bool LineByteWaiting();
// Takes up to max received bytes without blocking; returns how many.
int LineRead(uint8_t* buffer, int max);
// One received byte, when one is waiting.
bool LineReadByte(uint8_t& byte);

// Queues output for the caller: telnet escapes it for the wire here (FFh
// doubled, CR as CR NUL without binary). The pacing counts the characters
// the caller sees: one per byte unless `characters` says how many the
// bytes hold (UTF-8 text).
void LineTransmit(uint8_t byte);
void LineTransmitBytes(std::string_view bytes, int64_t characters = -1);
// Sends everything queued now; blocks (in the wait primitive, never
// spinning, serving the node's console meanwhile) while the line takes no
// more, until it does, hangs up, stalls past the stall limit or the
// process is told to end, and into the next clock seconds when the pacing
// holds bytes back. A key of the sysop's waiting ends it early, the rest
// still queued, so that the door can act on the key.
void LineFlush();

// Run before the program blocks in the wait primitive: sends the queued
// output (what the pacing allows) so the caller sees it while the program
// waits. Never blocks: when the line takes no more, returns the descriptor
// the wait should watch for room (-1 when nothing waits for room).
int LineBeforeBlock();

// The call is ending (the door is on its way out): from now on, output that
// finds no room is waited for only as long as closing the line would wait,
// then dropped, so a caller who has stopped reading cannot hold the end up.
void SetLineEnding(bool ending);

// True when the carrier was lost because the line took no byte of the
// queued output for the stall limit (a client that stopped reading), not
// by a hang-up.
bool LineStalled();

// The most characters the wire may carry in one clock second (0, the
// start: no limit), as a modem line at that speed would. The door paces its
// characters to the same budget; this keeps a batch that left late (its
// second had passed) from doubling up with the next second's characters.
void SetLinePacing(int32_t bytesPerSecond);

// How long a line may take no byte of queued output before the caller
// counts as gone (carrier lost, LineStalled); a minute unless a test
// changes it.
void SetLineStallLimitMs(int64_t ms);

// Counters for the benchmark and tests: write system calls made for
// output and the bytes they carried, since the line was opened.
struct LineStats {
  int64_t writeCalls = 0;
  int64_t bytesWritten = 0;
};
LineStats CurrentLineStats();

}  // namespace platform
