// The local keyboard: terminal bytes read without blocking, decoded into
// the PC key stream, and kept in a buffer like the BIOS keyboard buffer;
// scripted keys for tests join the same buffer when they fall due.
#include "platform/terminal/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/terminal/input_internal.h"

namespace platform {

namespace {

constexpr int kNotChosen = -2;
// Reading stops at this much undelivered input (a paste of a whole file,
// noise on the terminal); the rest waits in the terminal until it is read.
constexpr size_t kBufferLimit = 4096;
constexpr int kChunksPerLook = 16;

int g_keyFd = kNotChosen;
bool g_keyboardLost = false;
std::string g_terminalBytes;  // read from the terminal, not yet a whole key
std::string g_buffer;         // PC key bytes waiting to be read
DecoderState g_decoder;       // a paste in progress, a line end half taken
bool g_insert = false;

struct ScriptedKeys {
  int64_t due;
  std::string bytes;
};
std::vector<ScriptedKeys> g_script;  // in order of falling due

int ActiveFd() {
  if (g_keyFd == kNotChosen) g_keyFd = isatty(0) ? 0 : -1;
  return g_keyboardLost ? -1 : g_keyFd;
}

int64_t MonotonicMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Keys enter the buffer as the BIOS took them from the keyboard: each
// Insert key flips the Insert toggle on its way in.
void AddToBuffer(const std::string& pc) {
  for (size_t i = 0; i < pc.size(); ++i) {
    if (pc[i] == '\0' && i + 1 < pc.size()) {
      if (static_cast<uint8_t>(pc[i + 1]) == kScanIns) g_insert = !g_insert;
      ++i;
    }
  }
  g_buffer += pc;
}

void TakeDueScriptedKeys() {
  if (g_script.empty()) return;
  int64_t now = ClockMillis();
  size_t taken = 0;
  while (taken < g_script.size() && g_script[taken].due <= now) {
    AddToBuffer(g_script[taken].bytes);
    ++taken;
  }
  g_script.erase(g_script.begin(), g_script.begin() + static_cast<std::ptrdiff_t>(taken));
}

// Waits up to timeoutMs for terminal bytes and reads what is there; true
// when more may be waiting (the read filled its chunk). End of input or an
// error means the keyboard is gone.
bool ReadTerminal(int fd, int timeoutMs, bool knownReadable = false) {
  if (!knownReadable) {
    struct pollfd watch {
      fd, POLLIN, 0
    };
    int ready = poll(&watch, 1, timeoutMs);
    if (ready <= 0) return false;
    if (watch.revents & POLLNVAL) {
      NoteKeyboardLost();
      return false;
    }
  }
  char chunk[256];
  ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) {
    g_terminalBytes.append(chunk, static_cast<size_t>(n));
    // A read that did not fill the chunk took all there was: no second
    // look is needed to know that.
    return static_cast<size_t>(n) == sizeof chunk;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) NoteKeyboardLost();
  return false;
}

void Decode(bool timedOut) {
  std::string pc;
  DecodeTerminalInput(g_terminalBytes, timedOut, pc, g_decoder);
  AddToBuffer(pc);
}

// Reads what the terminal has. A lone ESC (or a sequence cut short) is
// completed by bytes arriving within the escape delay, or else decoded as
// it stands: that blocks for the delay at most, in poll(), only while such
// a prefix is waiting.
void PullTerminalInput(bool knownReadable = false) {
  int fd = ActiveFd();
  for (int i = 0; fd >= 0 && i < kChunksPerLook && g_buffer.size() < kBufferLimit; ++i) {
    if (!ReadTerminal(fd, 0, knownReadable && i == 0)) break;
  }
  if (g_terminalBytes.empty()) return;
  Decode(false);
  int64_t deadline = MonotonicMs() + kEscapeDelayMs;
  while (!g_terminalBytes.empty()) {
    int64_t remaining = deadline - MonotonicMs();
    if (remaining <= 0 || ActiveFd() < 0) {
      Decode(true);
      break;
    }
    size_t before = g_terminalBytes.size();
    ReadTerminal(fd, static_cast<int>(remaining));
    if (g_terminalBytes.size() != before) {
      Decode(false);
      deadline = MonotonicMs() + kEscapeDelayMs;
    }
  }
}

}  // namespace

bool GatherKeys() {
  size_t before = g_buffer.size();
  TakeDueScriptedKeys();
  PullTerminalInput();
  return g_buffer.size() > before;
}

bool GatherScriptedKeys() {
  size_t before = g_buffer.size();
  TakeDueScriptedKeys();
  return g_buffer.size() > before;
}

void TakeTerminalInput() {
  if (g_buffer.size() < kBufferLimit) PullTerminalInput(true);
}

bool KeyboardBufferFull() { return g_buffer.size() >= kBufferLimit; }

void NoteKeyboardLost() { g_keyboardLost = true; }

void SetKeyboardDescriptor(int fd) {
  g_keyFd = fd < 0 ? -1 : fd;
  g_keyboardLost = false;
  g_terminalBytes.clear();
  g_decoder = DecoderState{};
}

int KeyboardDescriptor() { return ActiveFd(); }

bool KeyboardLost() { return g_keyboardLost; }

// Keys already in the buffer come first whatever the terminal has since:
// they are taken without a look at it (a key costs no system call beyond
// its read).
bool KeyPressed() {
  if (!g_buffer.empty()) return true;
  GatherKeys();
  return !g_buffer.empty();
}

bool TakeKeyByte(uint8_t& byte) {
  if (!KeyPressed()) return false;
  byte = static_cast<uint8_t>(g_buffer.front());
  g_buffer.erase(0, 1);
  return true;
}

bool KeysExhausted() { return ActiveFd() < 0 && g_script.empty(); }

void FlushKeys() {
  int fd = ActiveFd();
  if (fd >= 0) {
    for (int i = 0; i < kChunksPerLook; ++i) {
      if (!ReadTerminal(fd, 0)) break;
    }
    std::string dropped;
    // An escape sequence's start stays, so that its rest is not taken for
    // keys.
    DecodeTerminalInput(g_terminalBytes, false, dropped, g_decoder);
  }
  g_buffer.clear();
  // The rest of a paste cut by the flush goes too, not as typed keys.
  if (g_decoder.inside) g_decoder.discard = true;
}

bool AddRemoteKeys(std::string_view pcBytes) {
  if (g_buffer.size() + pcBytes.size() > kBufferLimit) return false;
  AddToBuffer(std::string(pcBytes));
  return true;
}

bool InsertActive() { return g_insert; }

void SetInsertActive(bool on) { g_insert = on; }

void PushKeys(std::string_view pcBytes) { PushKeysAt(ClockMillis(), pcBytes); }

void PushKeysAt(int64_t clockMillis, std::string_view pcBytes) {
  auto after = std::upper_bound(g_script.begin(), g_script.end(), clockMillis,
                                [](int64_t due, const ScriptedKeys& keys) { return due < keys.due; });
  g_script.insert(after, ScriptedKeys{clockMillis, std::string(pcBytes)});
}

void ClearScriptedKeys() { g_script.clear(); }

int64_t NextScriptedKeyDue() { return g_script.empty() ? -1 : g_script.front().due; }

void reset_detail::ResetKeyboardState() {
  g_keyFd = -1;
  g_keyboardLost = false;
  g_terminalBytes.clear();
  g_buffer.clear();
  g_decoder = DecoderState{};
  g_insert = false;
  g_script.clear();
}

}  // namespace platform
