// Key to screen in fw_util: the real program on a pty, as a sysop's
// terminal runs it, with a full bank of 32767 questions. Each key is sent
// and timed until the last byte of the screen it leads to (the program then
// writes nothing for a while): moving in the question list, jumping to the
// last question and back, a search that matches early (every key of it),
// typing and deleting in a field, opening and leaving a form, Enter and Esc
// in the menus, and a shuffle.
//
// Beside each key, in the same run, the same bytes through a plain echo on
// a raw pty: a process that reads the key and answers with the bytes
// fw_util answered it with, in one write, timed to their last byte. That is
// what the key would cost a program that did no work at all for it, and
// each key's goal is 2x its median (a lone Esc waits the escape delay by
// design and is allowed it). A one-byte echo through cat is timed too, for
// reference. The shuffle, which reads and writes the whole bank, is set
// against `cp` of the bank.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_bank.h"
#include "common/records.h"
#include "platform/terminal/keyboard.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

using bench::kFullBank;
// The screen a key leads to is complete once the program has written
// nothing for this long (its output is batched at most 30 ms apart while a
// long operation runs).
constexpr int kQuietMs = 60;
constexpr int kRounds = 40;

std::string MakeDoorDirectory() {
  char pattern[] = "/tmp/fw_bench_util_XXXXXX";
  std::string dir = mkdtemp(pattern);
  bench::WriteFullBank(dir + "/QUESTION.DAT");
  return dir;
}

// fw_util beside this program's directory (the build tree's top).
std::string FwUtil() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "fw_util").string();
}

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The running program and what it has written.
struct Util {
  std::string dir;
  pid_t pid = -1;
  int master = -1;
  std::string seen;  // output since the last Expect

  // Reads what has come; false when nothing came within `ms`.
  bool ReadFor(int ms, Clock::time_point* last = nullptr) {
    struct pollfd watch {
      master, POLLIN, 0
    };
    if (poll(&watch, 1, ms) <= 0) return false;
    char buffer[65536];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    if (last) *last = Clock::now();
    seen.append(buffer, static_cast<size_t>(n));
    return true;
  }
  // Waits until the output holds `text` (a fixed string).
  bool Expect(const std::string& text) {
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (seen.find(text) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      ReadFor(100);
    }
    seen.clear();
    while (ReadFor(kQuietMs)) {
    }
    seen.clear();
    return true;
  }
  // Sends the key's bytes; microseconds to the last byte of its screen
  // (-1 when nothing came).
  double KeyToScreen(const std::string& key) {
    seen.clear();
    auto start = Clock::now();
    if (write(master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return -1;
    Clock::time_point last;
    if (!ReadFor(5000, &last)) return -1;
    while (ReadFor(kQuietMs, &last)) {
    }
    return Us(last - start);
  }
};

Util& TheUtil() {
  static Util util = [] {
    Util u;
    u.dir = MakeDoorDirectory();
    const std::string& dir = u.dir;
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    u.pid = forkpty(&u.master, nullptr, nullptr, &size);
    if (u.pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      setenv("LANG", "C.UTF-8", 1);
      std::string program = FwUtil();
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!u.Expect("Q Question(s)")) std::abort();
    // Into the question list.
    if (write(u.master, "qe", 2) != 2 || !u.Expect("Select Question")) std::abort();
    return u;
  }();
  return util;
}

// A plain echo on a raw pty: cat, a process of its own as fw_util is. One
// key goes to it before each key to fw_util, so both meet the machine in
// the same state (a process asleep since the last key, the same load).
struct Echo {
  pid_t pid = -1;
  int master = -1;
  double KeyToEcho() {
    char key = 'e', back = 0;
    auto start = Clock::now();
    if (write(master, &key, 1) != 1 || read(master, &back, 1) != 1) return -1;
    return Us(Clock::now() - start);
  }
};

Echo& TheEcho() {
  static Echo echo = [] {
    Echo e;
    e.pid = forkpty(&e.master, nullptr, nullptr, nullptr);
    if (e.pid == 0) {
      struct termios mode {};
      tcgetattr(0, &mode);
      cfmakeraw(&mode);
      tcsetattr(0, TCSANOW, &mode);
      execlp("cat", "cat", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (e.KeyToEcho() < 0) std::abort();  // cat is reading
    return e;
  }();
  return echo;
}

// The same bytes as fw_util's answer through a program that does no work
// for them: a process of its own on a raw pty that reads the key and writes
// the answer it was handed beforehand (over a pipe) in one write. The timer
// runs from the key's write to the last byte of the answer, as for fw_util.
struct ScreenEcho {
  pid_t pid = -1;
  int master = -1;
  int control = -1;  // to the echo: key length, answer length, answer

  double KeyToAnswer(const std::string& key, const std::string& answer) {
    uint32_t sizes[2] = {static_cast<uint32_t>(key.size()), static_cast<uint32_t>(answer.size())};
    std::string message(reinterpret_cast<const char*>(sizes), sizeof sizes);
    message += answer;
    if (!WriteAll(control, message)) return -1;
    // As before each key to fw_util: the echo, and this program, asleep a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
    auto start = Clock::now();
    if (write(master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return -1;
    size_t got = 0;
    char buffer[65536];
    while (got < answer.size()) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return -1;
      got += static_cast<size_t>(n);
    }
    return Us(Clock::now() - start);
  }

  static bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  static bool ReadAll(int fd, char* to, size_t size) {
    size_t done = 0;
    while (done < size) {
      ssize_t n = read(fd, to + done, size - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // The echo's side: one answer per key, until the pipe closes.
  [[noreturn]] static void Serve(int control) {
    struct termios mode {};
    tcgetattr(0, &mode);
    cfmakeraw(&mode);
    tcsetattr(0, TCSANOW, &mode);
    std::vector<char> key, answer;
    for (;;) {
      uint32_t sizes[2];
      if (!ReadAll(control, reinterpret_cast<char*>(sizes), sizeof sizes)) _exit(0);
      key.resize(sizes[0]);
      answer.resize(sizes[1]);
      if (!ReadAll(control, answer.data(), answer.size()) || !ReadAll(0, key.data(), key.size())) _exit(0);
      if (!WriteAll(1, std::string(answer.begin(), answer.end()))) _exit(1);
    }
  }
};

ScreenEcho& TheScreenEcho() {
  static ScreenEcho echo = [] {
    ScreenEcho e;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::abort();
    e.pid = forkpty(&e.master, nullptr, nullptr, nullptr);
    if (e.pid == 0) {
      close(pipeEnds[1]);
      ScreenEcho::Serve(pipeEnds[0]);
    }
    close(pipeEnds[0]);
    e.control = pipeEnds[1];
    if (e.KeyToAnswer("e", "e") < 0) std::abort();  // the echo is serving
    return e;
  }();
  return echo;
}

std::map<std::string, std::vector<double>> g_samples;
std::map<std::string, std::vector<double>> g_echoes;  // the one-byte echoes timed beside each key
std::map<std::string, std::vector<double>> g_fair;    // the same bytes as each key's answer, echoed
std::map<std::string, std::vector<double>> g_bytes;   // the size of each key's answer
// Keys that are a lone ESC: the Esc key is told from the start of a cursor
// key's sequence only by a pause, so its goal allows that pause too.
std::map<std::string, bool> g_loneEsc;
std::map<std::string, double> g_medians;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double P99(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() * 99 / 100];
}

// One timed key of a case, with the one-byte echo before it and the same
// bytes through the screen echo after it; a key that shows nothing fails
// the benchmark.
bool Time(benchmark::State& state, const std::string& name, const std::string& key) {
  // Every one of the three is timed after the same pause, its program and
  // this one asleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
  double echo = TheEcho().KeyToEcho();
  std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
  Util& util = TheUtil();
  double us = util.KeyToScreen(key);
  if (echo >= 0) g_echoes[name].push_back(echo);
  if (us < 0) {
    state.SkipWithError(("no screen after the key of " + name).c_str());
    return false;
  }
  g_samples[name].push_back(us);
  g_bytes[name].push_back(static_cast<double>(util.seen.size()));
  double fair = TheScreenEcho().KeyToAnswer(key, util.seen);
  if (fair >= 0) g_fair[name].push_back(fair);
  if (key == "\x1b") g_loneEsc[name] = true;
  return true;
}

void Report(benchmark::State& state, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    g_medians[name] = Median(g_samples[name]);
    state.counters[name + " median_us"] = g_medians[name];
  }
}

const char* const kShuffleOne = "Enter (shuffle, 1 pass)";
const char* const kShuffleAll = "Enter (shuffle, 32767 passes)";

const std::string kDown = "\x1b[B", kUp = "\x1b[A", kHome = "\x1b[H", kEnd = "\x1b[F";

void BM_ListMoves(benchmark::State& state) {
  TheUtil();
  for (auto _ : state)
    for (int i = 0; i < kRounds; ++i)
      if (!Time(state, "Down", kDown) || !Time(state, "Up", kUp) ||
          !Time(state, "End (last question)", kEnd) || !Time(state, "Home (first question)", kHome))
        return;
  Report(state, {"Down", "Up", "End (last question)", "Home (first question)"});
}
BENCHMARK(BM_ListMoves)->Iterations(1)->Unit(benchmark::kMillisecond);

// F, "number 5" and Enter from the first question: the match is question 5.
void BM_SearchEarlyMatch(benchmark::State& state) {
  TheUtil();
  for (auto _ : state)
    for (int i = 0; i < kRounds; ++i) {
      if (!Time(state, "F (search box)", "f")) return;
      for (char ch : std::string("number 5"))
        if (!Time(state, "search text key", std::string(1, ch))) return;
      if (!Time(state, "Enter (search)", "\r") || !Time(state, "Home (first question)", kHome)) return;
    }
  Report(state, {"F (search box)", "search text key", "Enter (search)"});
}
BENCHMARK(BM_SearchEarlyMatch)->Iterations(1)->Unit(benchmark::kMillisecond);

// Enter opens question 1 in its form; q opens line 1, a letter replaces the
// text, Backspace takes it away, Esc brings the text back, Esc leaves the
// field, Esc leaves the unchanged form.
void BM_FormAndField(benchmark::State& state) {
  TheUtil();
  for (auto _ : state)
    for (int i = 0; i < kRounds; ++i) {
      if (!Time(state, "Enter (open the form)", "\r") || !Time(state, "q (open a field)", "q")) return;
      for (int k = 0; k < 5; ++k)
        if (!Time(state, "letter in a field", "x") || !Time(state, "Backspace in a field", "\x7f")) return;
      if (!Time(state, "Esc (undo the field)", "\x1b") || !Time(state, "Esc (leave the field)", "\x1b") ||
          !Time(state, "Esc (leave the form)", "\x1b"))
        return;
    }
  Report(state, {"Enter (open the form)", "q (open a field)", "letter in a field", "Backspace in a field",
                 "Esc (undo the field)", "Esc (leave the field)", "Esc (leave the form)"});
}
BENCHMARK(BM_FormAndField)->Iterations(1)->Unit(benchmark::kMillisecond);

// R, "1", Enter: a shuffle of one pass, which reads the whole bank of
// 32767 questions and writes back the positions between the two it swaps.
void BM_Shuffle(benchmark::State& state) {
  TheUtil();
  for (auto _ : state)
    for (int i = 0; i < kRounds / 4; ++i)
      if (!Time(state, "R (shuffle box)", "r") || !Time(state, "shuffle count key", "1") ||
          !Time(state, kShuffleOne, "\r"))
        return;
  Report(state, {"R (shuffle box)", "shuffle count key", kShuffleOne});
}
BENCHMARK(BM_Shuffle)->Iterations(1)->Unit(benchmark::kMillisecond);

// R, "32767", Enter: as many passes as questions, which name nearly every
// position, so the whole bank is read and written back.
void BM_ShuffleWhole(benchmark::State& state) {
  TheUtil();
  for (auto _ : state)
    for (int i = 0; i < kRounds / 4; ++i) {
      if (!Time(state, "R (shuffle box)", "r")) return;
      for (char ch : std::string("32767"))
        if (!Time(state, "shuffle count key", std::string(1, ch))) return;
      if (!Time(state, kShuffleAll, "\r")) return;
    }
  Report(state, {kShuffleAll});
}
BENCHMARK(BM_ShuffleWhole)->Iterations(1)->Unit(benchmark::kMillisecond);

// cp of a file of the bank's size, beside the shuffle.
void BM_CpBank(benchmark::State& state) {
  std::string dir = MakeDoorDirectory();
  std::string command = "cp " + dir + "/QUESTION.DAT " + dir + "/COPY.DAT";
  for (auto _ : state)
    for (int i = 0; i < kRounds / 4; ++i) {
      auto start = Clock::now();
      if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
      g_samples["cp of the bank"].push_back(Us(Clock::now() - start));
    }
  Report(state, {"cp of the bank"});
  fs::remove_all(dir);
}
BENCHMARK(BM_CpBank)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintRatios() {
  std::vector<double> all;
  for (const auto& [name, echoes] : g_echoes) all.insert(all.end(), echoes.begin(), echoes.end());
  if (all.empty()) return;
  std::printf(
      "\nfw_util key to screen on a pty, 32767 questions (us, medians). Each key against the same bytes\n"
      "through a plain echo on a pty (the key in, fw_util's answer out in one write, to its last byte),\n"
      "and, for reference, against a one-byte echo through cat timed beside it (all keys: %.1f us).\n"
      "Goal: 2x the same-bytes echo or less; for a lone Esc, which waits the %d ms escape delay by\n"
      "design, 2x that echo and the delay.\n",
      Median(all), platform::kEscapeDelayMs);
  std::printf("  %-28s %6s %9s %9s %9s %9s %9s %7s %7s\n", "key", "bytes", "fw_util", "p99", "echo", "1-byte",
              "goal", "ratio", "/1-byte");
  for (const auto& [name, samples] : g_samples) {
    if (name == "cp of the bank" || name == kShuffleOne || name == kShuffleAll) continue;
    double delay = g_loneEsc.count(name) ? platform::kEscapeDelayMs * 1000.0 : 0;
    double median = Median(samples), fair = Median(g_fair[name]), one = Median(g_echoes[name]);
    double goal = 2 * (fair + delay);
    std::printf("  %-28s %6.0f %9.1f %9.1f %9.1f %9.1f %9.1f %7.2f %7.2f  %s\n", name.c_str(),
                Median(g_bytes[name]), median, P99(samples), fair, one, goal, median / (fair + delay),
                one > 0 ? median / (one + delay) : 0.0, median <= goal ? "met" : "NOT met");
  }
  auto cp = g_medians.find("cp of the bank");
  if (cp == g_medians.end() || cp->second <= 0) return;
  std::printf(
      "\nEnter on the shuffle reads the whole bank and writes the new one beside it, renamed into place\n"
      "(no fsync, as cp), against cp of the bank (%.1f ms, its shell included):\n",
      cp->second / 1000);
  for (const char* name : {kShuffleOne, kShuffleAll}) {
    auto shuffle = g_medians.find(name);
    if (shuffle == g_medians.end()) continue;
    double ratio = shuffle->second / cp->second;
    std::printf("  %-32s %7.1f ms  %5.2fx  (goal 2.0: %s)\n", name, shuffle->second / 1000, ratio,
                ratio <= 2.0 ? "met" : "NOT met");
  }
}

void StopUtil() {
  Util& u = TheUtil();
  kill(u.pid, SIGTERM);
  int status = 0;
  waitpid(u.pid, &status, 0);
  kill(TheEcho().pid, SIGTERM);
  waitpid(TheEcho().pid, &status, 0);
  close(TheScreenEcho().control);  // the screen echo leaves when its pipe closes
  waitpid(TheScreenEcho().pid, &status, 0);
  close(TheScreenEcho().master);
  close(u.master);
  fs::remove_all(u.dir);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  StopUtil();
  return 0;
}
