// A door session under test: a temporary working directory, the simulated
// clock, no terminal (the console goes nowhere and is captured), and keys
// typed when the door waits at a prompt.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/sysop_log.h"
#include "door/door_console.h"
#include "door/door_session.h"
#include "door/door_start.h"
#include "door/node_console.h"
#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "platform/process/random.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/kit_context.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/time_text.h"
#include "tests/support/door_state.h"

class DoorFixture : public ::testing::Test {
 private:
  FreshDoorState state_;  // first: in use from before SetUp to after TearDown

 protected:
  // A key due so far in the future that it never comes: while it waits, the
  // local keyboard counts as present.
  static constexpr int64_t kNever = INT64_C(1) << 60;

  void SetUp() override {
    stdio_ = StdioIdentity();
    home_ = std::filesystem::current_path();
    char pattern[] = "/tmp/fw_door_test_XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::current_path(dir_);
    // A session's console socket goes in the test's own directory.
    setenv("FROTHWIT_RUN_DIR", (dir_ + "/run").c_str(), 1);
    platform::ResetPlatform();
    platform::UseSimulatedClock(2024, 3, 15, 10, 0, 30);
    platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
    platform::PushKeysAt(kNever, "\x01");
    platform::SeedRandom(1);
    SecondTick();
    DoorInitSession();
    console.clear();
    DoorCaptureConsole(&console);
    current_ = this;
    DoorSetIdleObserver(&OnIdle);
  }

  void TearDown() override {
    DoorSetIdleObserver(nullptr);
    DoorCaptureConsole(nullptr);
    current_ = nullptr;
    CloseNodeConsole();
    unsetenv("FROTHWIT_RUN_DIR");
    platform::ResetPlatform();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
    // Whatever the test moved onto standard input, output or error is back.
    EXPECT_EQ(StdioIdentity(), stdio_) << "a descriptor 0-2 was left moved";
  }

  // When the door next waits after `prompt` has appeared on the console
  // (since the previous step), the screen is kept as snapshots[step] and
  // the keys are typed.
  // `action`, when given, runs at that moment too.
  void At(std::string prompt, std::string keys, void (*action)() = nullptr) {
    steps_.push_back({std::move(prompt), std::move(keys), action});
  }
  size_t StepsDone() const { return next_; }
  // A fresh start within one test: empty console, no steps, keyboard there,
  // the session not ending.
  void NewScene() {
    DoorSession().EndRequest = false;
    console.clear();
    steps_.clear();
    snapshots.clear();
    next_ = 0;
    seen_ = 0;
    platform::ClearScriptedKeys();
    platform::FlushKeys();
    platform::PushKeysAt(kNever, "\x01");
  }
  std::vector<platform::ScreenState> snapshots;

  // Keys typed at once (they wait in the keyboard buffer).
  void Type(std::string_view keys) { platform::PushKeys(keys); }
  // No key can come any more: the door's local keyboard is gone.
  void KeyboardGone() { platform::ClearScriptedKeys(); }

  static void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool FileExists(const std::string& name) { return std::filesystem::exists(name); }

  // A run of the DOS "\b \b" eraser.
  static std::string Erase(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "\b \b";
    return out;
  }

  // The console bytes from `from` to the end, for messages on failure.
  std::string ConsoleFrom(size_t from) const { return from < console.size() ? console.substr(from) : ""; }

  // Each piece must appear in the console in this order, each after the
  // previous one; returns false (and says which) when one is missing.
  ::testing::AssertionResult InOrder(const std::vector<std::string>& pieces) const {
    size_t pos = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      size_t found = console.find(pieces[i], pos);
      if (found == std::string::npos)
        return ::testing::AssertionFailure()
               << "piece " << i << " [" << Printable(pieces[i]) << "] not found after byte " << pos << " in ["
               << Printable(ConsoleFrom(pos)) << "]";
      pos = found + pieces[i].size();
    }
    return ::testing::AssertionSuccess();
  }

  static std::string Printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
      if (c == '\033') {
        out += "\\e";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\b') {
        out += "\\b";
      } else if (c < 32 || c >= 127) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }

  static std::string Row(const platform::ScreenState& screen, int row1) {
    std::string text;
    for (int col = 0; col < 80; ++col) text += static_cast<char>(screen.cells[row1 - 1][col].ch);
    return text;
  }
  static std::string Row(int row1) { return Row(platform::Screen(), row1); }
  static uint8_t Attr(const platform::ScreenState& screen, int col1, int row1) {
    return screen.cells[row1 - 1][col1 - 1].attr;
  }

  std::string console;

 private:
  struct Step {
    std::string prompt;
    std::string keys;
    void (*action)();
  };

  static void OnIdle() {
    DoorFixture* self = current_;
    if (!self || self->next_ >= self->steps_.size()) return;
    const Step& step = self->steps_[self->next_];
    size_t found = self->console.find(step.prompt, self->seen_);
    if (found == std::string::npos) return;
    self->seen_ = found + step.prompt.size();
    self->snapshots.push_back(platform::Screen());
    ++self->next_;
    platform::PushKeys(step.keys);
    if (step.action) step.action();
  }

  // The files descriptors 0, 1 and 2 stand for (device and inode each).
  static std::vector<std::pair<dev_t, ino_t>> StdioIdentity() {
    std::vector<std::pair<dev_t, ino_t>> files;
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat st {};
      if (fstat(fd, &st) != 0) st = {};
      files.push_back({st.st_dev, st.st_ino});
    }
    return files;
  }

  static inline DoorFixture* current_ = nullptr;
  std::vector<std::pair<dev_t, ino_t>> stdio_;
  std::filesystem::path home_;
  std::string dir_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  size_t seen_ = 0;
};

// A fixture whose door writes the sysop's log to FROTHWIT.LOG in the
// test's directory.
template <class Fixture>
class WithSysopLog : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    common::StartSysopLog("frothwit", 1, "FROTHWIT.LOG");
  }
  void TearDown() override {
    common::ResetSysopLog();
    Fixture::TearDown();
  }
};
