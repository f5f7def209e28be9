// A scripted telnet client for tests: its own reading of the protocol, not
// libtelnet's, so the door's encoding is checked against an independent
// decoder. It answers nothing by itself; the test says what it agrees to.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

namespace test_support {

class TelnetClientDecoder {
 public:
  // With binary agreed for the door's output, CR stands alone; without it
  // CR NUL is a CR and CR LF a CR LF, and a CR before anything else is a
  // fault of the sender (counted in strayCr).
  explicit TelnetClientDecoder(bool binary) : binary_(binary) {}

  // Feeds wire bytes; returns the data bytes they carry.
  std::string Decode(const std::string& wire) {
    std::string data;
    for (char c : wire) Step(static_cast<unsigned char>(c), data);
    return data;
  }

  int strayCr = 0;       // CR followed by neither LF nor NUL without binary
  std::string commands;  // every IAC command seen, two or three bytes each

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac, kAfterCr };
  void Step(unsigned char ch, std::string& data) {
    switch (state_) {
      case State::kAfterCr:
        state_ = State::kData;
        if (ch == 0) return;  // CR NUL: the CR alone
        if (ch != '\n') ++strayCr;
        [[fallthrough]];
      case State::kData:
        if (ch == 255) {
          state_ = State::kIac;
        } else {
          data.push_back(static_cast<char>(ch));
          if (ch == '\r' && !binary_) state_ = State::kAfterCr;
        }
        return;
      case State::kIac:
        if (ch == 255) {
          data.push_back('\xFF');
          state_ = State::kData;
        } else if (ch == 250) {
          state_ = State::kSub;
        } else if (ch >= 251) {
          commands += "\xFF";
          commands.push_back(static_cast<char>(ch));
          state_ = State::kOption;
        } else {
          commands += "\xFF";
          commands.push_back(static_cast<char>(ch));
          state_ = State::kData;
        }
        return;
      case State::kOption:
        commands.push_back(static_cast<char>(ch));
        state_ = State::kData;
        return;
      case State::kSub:
        if (ch == 255) state_ = State::kSubIac;
        return;
      case State::kSubIac:
        state_ = ch == 240 ? State::kData : State::kSub;
        return;
    }
  }
  bool binary_;
  State state_ = State::kData;
};

// Everything that arrives on fd until it has been quiet for settleMs.
inline std::string ReadUntilQuiet(int fd, int settleMs = 50) {
  std::string got;
  char buffer[65536];
  struct pollfd ready {
    fd, POLLIN, 0
  };
  while (poll(&ready, 1, settleMs) > 0 && (ready.revents & POLLIN)) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace test_support
