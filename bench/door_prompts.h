// A scripted caller's side of a door on a standard I/O line: the door
// started on two pipes, and the caller's reading of its screen (what the
// door has sent so far, and the next of the prompts it answers, in the
// order they came).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

// A program running with its standard input and output on pipes: the
// caller writes keys to `keys` and reads the screen from `screen`
// (non-blocking); its standard error goes to /dev/null.
struct PipedProgram {
  pid_t pid = -1;
  int keys = -1;
  int screen = -1;
};

// Starts `program` with `args` (argv[0] first). The pipes are the child's
// alone: no program started later holds them open, so each one's end is
// seen as soon as it ends.
inline PipedProgram StartOnPipes(const std::string& program, const std::vector<std::string>& args) {
  int keys[2], out[2];
  if (pipe2(keys, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::exit(2);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  PipedProgram p;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(keys[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(keys[0]);
  close(out[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  p.keys = keys[1];
  p.screen = out[0];
  return p;
}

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
