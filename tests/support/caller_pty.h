// A caller at the far end of a pseudo-terminal: the door's line is the
// pty's slave side (as a serial device inherited from the BBS), the test
// reads what the caller receives and types on the master side.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/line/caller_line.h"

struct CallerPty {
  // Opens the pty and the door's line on it; false (with a test failure)
  // when either cannot be had.
  bool Open() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return false;
    }
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0 || !platform::OpenSerialDescriptor(slave)) {
      ADD_FAILURE() << "no line on the pseudo-terminal";
      return false;
    }
    return true;
  }
  void Close() {
    platform::CloseLine();
    if (master >= 0) close(master);
    master = -1;
  }
  // What the caller has received within waitMs (and shortly after). The
  // door's queued output goes out at its next wait or LineFlush.
  std::string Received(int waitMs = 20) {
    std::string got;
    struct pollfd ready {
      master, POLLIN, 0
    };
    while (poll(&ready, 1, waitMs) > 0 && (ready.revents & POLLIN)) {
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
      waitMs = 5;
    }
    return got;
  }
  void Types(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  int master = -1;
};
