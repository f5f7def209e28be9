// A scripted caller's reading of the door's screen: what the door has sent
// so far, and the next of the prompts it answers, in the order they came.
#pragma once

#include <unistd.h>

#include <cstring>
#include <string>

namespace bench {

struct Prompt {
  const char* text;
  int kind;  // what the caller types there, as each bench has it
};

// The door's output read so far and how far the caller has answered it.
struct DoorScreen {
  std::string output;
  size_t scanned = 0;

  // Takes whatever the door has sent on the non-blocking `fd`.
  void Read(int fd) {
    char buffer[16384];
    for (;;) {
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) return;
      output.append(buffer, static_cast<size_t>(got));
    }
  }

  // The first of `prompts` to come after the last one answered, passed
  // over; null when none has come yet. Only the unanswered tail is kept.
  template <size_t N>
  const Prompt* Next(const Prompt (&prompts)[N]) {
    size_t best = std::string::npos;
    const Prompt* found = nullptr;
    for (const Prompt& p : prompts) {
      size_t at = output.find(p.text, scanned);
      if (at < best) {
        best = at;
        found = &p;
      }
    }
    if (found != nullptr) scanned = best + std::strlen(found->text);
    if (scanned > 65536) {
      output.erase(0, scanned);
      scanned = 0;
    }
    return found;
  }
};

}  // namespace bench
