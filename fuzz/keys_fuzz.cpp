// The key decoders: the local terminal's (xterm, tmux, the Linux console,
// PuTTY, bracketed paste) and the caller's (telnet and UTF-8 terminals),
// fed in pieces cut where the input says.
#include "door/caller_keys.h"
#include "fuzz_support.h"
#include "platform/terminal/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string_view input = fuzz::AsText(data + 1, size - 1);

  std::string pending, pc;
  platform::DecoderState state;
  CallerKeyReader reader;
  const bool utf8 = flags & 1;
  int64_t now = 0;
  size_t step = 1 + (flags >> 1) % 7;
  for (size_t at = 0; at < input.size(); at += step) {
    std::string_view piece = input.substr(at, step);
    pending.append(piece);
    platform::DecodeTerminalInput(pending, false, pc, state);
    FeedCallerBytes(reader, piece, utf8, now);
    now += 5;
  }
  platform::DecodeTerminalInput(pending, true, pc, state);
  fuzz::Require(pending.empty(), "a timed-out decode leaves nothing behind");
  SettleCallerKeys(reader, utf8, now + kCallerKeyPauseMs + 1);
  CallerKey key;
  while (TakeCallerKey(reader, key)) {
  }
  return 0;
}
