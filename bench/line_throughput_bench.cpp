// What a caller sees of the door's line, next to the plain tool doing the
// same bytes on the same kind of connection, in one run:
//   - a display file of 100 KB and of 1 MB sent by the door's own display
//     path (DoorShowFile, pausable, 24-line pages, ANSI, mirrored on the
//     local screen) over its telnet line on a loopback TCP socket, a caller
//     answering every page prompt, beside `cat` of the file to a TCP socket;
//   - the same over a pty for a standard I/O door (/STDIO), beside `cat` of
//     the file to a pty;
//   - a key typed into an input field (CONTROL_INPUT) to its echo over TCP,
//     beside a plain echo server.
// The line is unpaced, as for a telnet caller (a speed of 0 in the drop
// file). At the end the ratios are printed, with the goals beside them.
//
//   cmake --build build --target line_throughput_bench && build/bench/line_throughput_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "door/display_file.h"
#include "door/door_context.h"
#include "door/door_session.h"
#include "door/door_start.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "line_pair.h"
#include "platform/line/caller_line.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "screenkit/kit_context.h"

namespace {

using bench::LoopbackPair;
using bench::RawPty;

using Clock = std::chrono::steady_clock;

constexpr char kEndMarker[] = "-- the end of the display file --";

// Milliseconds per iteration of each benchmark, for the ratios at the end.
std::map<std::string, double> g_results;

double Ms(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// A display file of ordinary 78-character lines (some box drawing among
// them), CR LF ended, the last one the end marker.
const std::string& DisplayFilePath(size_t size) {
  static std::map<size_t, std::string> paths;
  std::string& path = paths[size];
  if (path.empty()) {
    std::string text;
    for (int line = 1; text.size() + 80 < size; ++line) {
      std::string row =
          "\xB3 Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog ";
      row.resize(77, '\xC4');
      text += row + "\xB3\r\n";
    }
    text += std::string(kEndMarker) + "\r\n";
    path = "/tmp/fw_line_bench_" + std::to_string(getpid()) + "_" + std::to_string(size) + ".txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  return path;
}

size_t FileSize(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fclose(file);
  return static_cast<size_t>(size);
}

// The caller's side: reads everything, takes telnet commands out when
// asked to, answers each page prompt with a blank and counts the end
// markers it has seen.
class Caller {
 public:
  Caller(int fd, bool telnet) : fd_(fd), telnet_(telnet) {
    reader_ = std::thread([this] { Read(); });
  }
  ~Caller() { Stop(); }
  void Stop() {
    if (reader_.joinable()) {
      stop_ = true;
      reader_.join();
    }
  }
  int64_t Received() const { return received_.load(); }
  void WaitForBytes(int64_t total) {
    std::unique_lock<std::mutex> lock(mutex_);
    seen_.wait(lock, [&] { return received_.load() >= total || gone_; });
  }
  void WaitForEnds(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    seen_.wait(lock, [&] { return ends_ >= count || gone_; });
  }
  int Prompts() const { return prompts_.load(); }

 private:
  void Read() {
    char buffer[65536];
    while (!stop_) {
      struct pollfd ready {
        fd_, POLLIN, 0
      };
      if (poll(&ready, 1, 20) <= 0) continue;
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_ += n;
      Scan(buffer, static_cast<size_t>(n));
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = true;
    seen_.notify_all();
  }
  // Keeps the tail of the text (for prompts and markers cut between reads).
  // Text with no telnet framing in it is kept a run at a time, as a
  // terminal would take it: the caller's own work stays out of the round
  // trip of each page prompt.
  void Scan(const char* data, size_t size) {
    if (!telnet_) text_.append(data, size);
    for (size_t i = 0; telnet_ && i < size;) {
      size_t run = 0;
      if (state_ == 0) {
        while (i + run < size && data[i + run] != '\xFF' && data[i + run] != '\0') ++run;
      }
      if (run > 0) {
        text_.append(data + i, run);
        afterCr_ = data[i + run - 1] == '\r';
        i += run;
        continue;
      }
      auto ch = static_cast<unsigned char>(data[i++]);
      if (!Telnet(ch)) text_.push_back(static_cast<char>(ch));
    }
    size_t at;
    while ((at = text_.find("ontinue: ", scanned_)) != std::string::npos) {
      ++prompts_;
      ssize_t ignored = write(fd_, " ", 1);
      (void)ignored;
      scanned_ = at + 1;
    }
    while ((at = text_.find(kEndMarker, scanned_)) != std::string::npos) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++ends_;
      scanned_ = at + 1;
    }
    size_t keep = std::min(text_.size(), static_cast<size_t>(64));
    scanned_ -= std::min(scanned_, text_.size() - keep);
    text_.erase(0, text_.size() - keep);
  }
  // True when the byte is telnet framing, not text (the caller never agrees
  // to binary: CR NUL is a CR).
  bool Telnet(unsigned char ch) {
    switch (state_) {
      case 0:  // data
        if (ch == 255) {
          state_ = 1;
          return true;
        }
        if (ch == 0 && afterCr_) {
          afterCr_ = false;
          return true;
        }
        afterCr_ = ch == '\r';
        return false;
      case 1:  // after IAC
        state_ = ch == 255 ? 0 : ch >= 251 ? 2 : ch == 250 ? 3 : 0;
        return ch != 255;
      case 2:  // the option of a negotiation
        state_ = 0;
        return true;
      default:  // inside a subnegotiation
        if (ch == 240) state_ = 0;
        return true;
    }
  }

  int fd_;
  bool telnet_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> received_{0};
  std::atomic<int> prompts_{0};
  std::mutex mutex_;
  std::condition_variable seen_;
  int ends_ = 0;
  bool gone_ = false;
  std::string text_;
  size_t scanned_ = 0;
  int state_ = 0;
  bool afterCr_ = false;
};

// The door as a BBS starts it for a telnet caller at speed 0: remote, ANSI,
// 24-line pages, headless (its local screen only in memory), no sysop's
// keyboard.
struct HeadlessDoor {
  HeadlessDoor() {
    UseKit(&kit);
    UseDoor(&door);
    DoorInitSession();
    platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
    platform::SetKeyboardDescriptor(-1);
    DoorSession().ComPort = 1;
    DoorSession().BaudRate = 0;
    DoorSession().Graphics = 1;
    DoorSession().PageLength = 24;
    DoorSession().FossilEnabled = false;
  }
  ~HeadlessDoor() {
    FossilDeinit(1);
    UseDoor(nullptr);
    UseKit(nullptr);
  }
  bool Open(CallerLine line, int handle) {
    FossilChooseLine(line, handle);
    return FossilInit(1);
  }
  KitContext kit;
  DoorContext door;
};

// CPU time of the calling thread (the door's), in milliseconds.
double ThreadCpuMs() {
  struct timespec spent {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
  return spent.tv_sec * 1e3 + spent.tv_nsec / 1e6;
}

void ShowFileOnce(Caller& caller, const std::string& path, int& shown) {
  DoorShowFile(path, true);
  platform::LineFlush();
  caller.WaitForEnds(++shown);
}

void BM_DoorDisplayFileTcp(benchmark::State& state) {
  const std::string& path = DisplayFilePath(static_cast<size_t>(state.range(0)));
  auto [doorEnd, callerEnd] = LoopbackPair();
  HeadlessDoor door;
  if (!door.Open(CallerLine::kSocket, doorEnd)) {
    state.SkipWithError("the door's telnet line did not open");
    return;
  }
  Caller caller(callerEnd, true);
  int shown = 0;
  auto start = Clock::now();
  double cpuStart = ThreadCpuMs();
  for (auto _ : state) ShowFileOnce(caller, path, shown);
  g_results["tcp door " + std::to_string(state.range(0))] = Ms(Clock::now() - start) / state.iterations();
  state.counters["door_cpu_ms"] = (ThreadCpuMs() - cpuStart) / state.iterations();
  state.counters["page_prompts"] = caller.Prompts() / static_cast<double>(state.iterations());
  g_results["tcp prompts " + std::to_string(state.range(0))] = state.counters["page_prompts"];
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
  caller.Stop();
  close(callerEnd);
}
BENCHMARK(BM_DoorDisplayFileTcp)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

// `cat FILE` with its standard output on `to`; the reader counts the bytes.
void CatOnce(int to, Caller& reader, const std::string& path, size_t size) {
  int64_t target = reader.Received() + static_cast<int64_t>(size);
  pid_t child = fork();
  if (child == 0) {
    dup2(to, STDOUT_FILENO);
    execlp("cat", "cat", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  reader.WaitForBytes(target);
}

void BM_CatToTcp(benchmark::State& state) {
  const std::string& path = DisplayFilePath(static_cast<size_t>(state.range(0)));
  size_t size = FileSize(path);
  auto [catEnd, callerEnd] = LoopbackPair();
  Caller reader(callerEnd, false);
  auto start = Clock::now();
  for (auto _ : state) CatOnce(catEnd, reader, path, size);
  g_results["tcp cat " + std::to_string(state.range(0))] = Ms(Clock::now() - start) / state.iterations();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  reader.Stop();
  close(catEnd);
  close(callerEnd);
}
BENCHMARK(BM_CatToTcp)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

// The door as a standard I/O door on a pty: descriptors 0 and 1 are the
// pty's slave for the run (the benchmark's own output is kept aside).
void BM_DoorDisplayFileStdioPty(benchmark::State& state) {
  const std::string& path = DisplayFilePath(static_cast<size_t>(state.range(0)));
  auto [slave, master] = RawPty();
  std::fflush(stdout);
  int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  {
    HeadlessDoor door;
    if (!door.Open(CallerLine::kStdio, -1)) {
      state.SkipWithError("the door's standard I/O line did not open");
    } else {
      Caller caller(master, false);
      int shown = 0;
      auto start = Clock::now();
      double cpuStart = ThreadCpuMs();
      for (auto _ : state) ShowFileOnce(caller, path, shown);
      g_results["pty door " + std::to_string(state.range(0))] = Ms(Clock::now() - start) / state.iterations();
      state.counters["door_cpu_ms"] = (ThreadCpuMs() - cpuStart) / state.iterations();
      state.counters["page_prompts"] = caller.Prompts() / static_cast<double>(state.iterations());
      g_results["pty prompts " + std::to_string(state.range(0))] = state.counters["page_prompts"];
      state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
      caller.Stop();
    }
  }
  dup2(savedIn, STDIN_FILENO);
  dup2(savedOut, STDOUT_FILENO);
  for (int fd : {savedIn, savedOut, slave, master}) close(fd);
}
BENCHMARK(BM_DoorDisplayFileStdioPty)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_CatToPty(benchmark::State& state) {
  const std::string& path = DisplayFilePath(static_cast<size_t>(state.range(0)));
  size_t size = FileSize(path);
  auto [slave, master] = RawPty();
  Caller reader(master, false);
  auto start = Clock::now();
  for (auto _ : state) CatOnce(slave, reader, path, size);
  g_results["pty cat " + std::to_string(state.range(0))] = Ms(Clock::now() - start) / state.iterations();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  reader.Stop();
  close(slave);
  close(master);
}
BENCHMARK(BM_CatToPty)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

// Key to echo: the caller types a key and waits for its echo, again and
// again (a letter, then Backspace, so the field never fills). Latencies in
// microseconds, median and 99th percentile.
struct Latencies {
  double median = 0, p99 = 0;
};

Latencies Summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return {};
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// Sends `key` and reads until `echo` has arrived whole; microseconds.
double KeyToEcho(int fd, char key, std::string_view echo, std::string& pending) {
  auto start = Clock::now();
  ssize_t sent = write(fd, &key, 1);
  (void)sent;
  char buffer[4096];
  while (pending.find(echo) == std::string::npos) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return 0;
    pending.append(buffer, static_cast<size_t>(n));
  }
  pending.erase(0, pending.find(echo) + echo.size());
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

constexpr int kKeys = 2000;

void BM_DoorKeyToEchoTcp(benchmark::State& state) {
  auto [doorEnd, callerEnd] = LoopbackPair();
  HeadlessDoor door;
  if (!door.Open(CallerLine::kSocket, doorEnd)) {
    state.SkipWithError("the door's telnet line did not open");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    std::thread typist([&, fd = callerEnd] {
      std::string pending;
      // The field is drawn first (its shading, then back to its start).
      char buffer[4096];
      while (pending.find(std::string(8, '\b')) == std::string::npos) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        pending.append(buffer, static_cast<size_t>(n));
      }
      pending.clear();
      for (int i = 0; i < kKeys; ++i) {
        samples.push_back(i % 2 == 0 ? KeyToEcho(fd, 'a', "a", pending)
                                     : KeyToEcho(fd, '\b', "\b\xB0\b", pending));
      }
      ssize_t sent = write(fd, "\r", 1);
      (void)sent;
    });
    std::string line;
    CONTROL_INPUT(line, 8);
    typist.join();
  }
  Latencies latency = Summarise(samples);
  g_results["echo door median"] = latency.median;
  g_results["echo door p99"] = latency.p99;
  state.counters["median_us"] = latency.median;
  state.counters["p99_us"] = latency.p99;
  close(callerEnd);
}
BENCHMARK(BM_DoorKeyToEchoTcp)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EchoServerKeyToEchoTcp(benchmark::State& state) {
  auto [serverEnd, callerEnd] = LoopbackPair();
  int one = 1;
  setsockopt(serverEnd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::thread server([fd = serverEnd] {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      if (write(fd, buffer, static_cast<size_t>(n)) != n) break;
    }
  });
  std::vector<double> samples;
  for (auto _ : state) {
    std::string pending;
    for (int i = 0; i < kKeys; ++i)
      samples.push_back(KeyToEcho(callerEnd, i % 2 ? 'b' : 'a', i % 2 ? "b" : "a", pending));
  }
  shutdown(callerEnd, SHUT_RDWR);
  server.join();
  Latencies latency = Summarise(samples);
  g_results["echo server median"] = latency.median;
  g_results["echo server p99"] = latency.p99;
  state.counters["median_us"] = latency.median;
  state.counters["p99_us"] = latency.p99;
  close(serverEnd);
  close(callerEnd);
}
BENCHMARK(BM_EchoServerKeyToEchoTcp)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same echo over a raw pty, the standard I/O door's kind of line: a
// thread echoes on the slave what the caller types on the master.
void BM_EchoKeyToEchoPty(benchmark::State& state) {
  auto [slave, master] = RawPty();
  std::thread echo([fd = slave] {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0 || buffer[n - 1] == '\x04') break;
      if (write(fd, buffer, static_cast<size_t>(n)) != n) break;
    }
  });
  std::vector<double> samples;
  for (auto _ : state) {
    std::string pending;
    for (int i = 0; i < kKeys; ++i)
      samples.push_back(KeyToEcho(master, i % 2 ? 'b' : 'a', i % 2 ? "b" : "a", pending));
  }
  ssize_t sent = write(master, "\x04", 1);  // the echo's end
  (void)sent;
  echo.join();
  Latencies latency = Summarise(samples);
  g_results["pty echo median"] = latency.median;
  state.counters["median_us"] = latency.median;
  state.counters["p99_us"] = latency.p99;
  close(slave);
  close(master);
}
BENCHMARK(BM_EchoKeyToEchoPty)->Iterations(1)->Unit(benchmark::kMillisecond);

void Ratio(const char* what, const std::string& door, const std::string& plain, double goal) {
  auto d = g_results.find(door), p = g_results.find(plain);
  if (d == g_results.end() || p == g_results.end() || p->second <= 0) return;
  double ratio = d->second / p->second;
  std::printf("%-40s door %9.3f  plain %9.3f  ratio %5.2f  (goal %.1f: %s)\n", what, d->second, p->second,
              ratio, goal, ratio <= goal ? "met" : "NOT met");
}

// Each page prompt waits for the caller's key: one round trip that `cat`
// never makes. Even a door that cost nothing else could not beat cat plus
// that many echo round trips on the same kind of line; the ratio that floor
// gives is printed.
void PrintPromptFloors() {
  std::printf("\nThe page prompts' round trips alone (each an echo's median on the same kind of line):\n");
  for (const char* kind : {"tcp", "pty"}) {
    auto echo = g_results.find(std::string(kind) == "tcp" ? "echo server median" : "pty echo median");
    if (echo == g_results.end()) continue;
    for (int size : {100 * 1024, 1024 * 1024}) {
      std::string n = std::to_string(size);
      auto prompts = g_results.find(std::string(kind) + " prompts " + n);
      auto cat = g_results.find(std::string(kind) + " cat " + n);
      if (prompts == g_results.end() || cat == g_results.end() || cat->second <= 0) continue;
      double trips = prompts->second * echo->second / 1000.0;
      double floor = trips + cat->second;
      std::printf(
          "display file %-6s over %s: %4.0f prompts x %5.1f us = %7.3f ms; with cat's %7.3f ms at best "
          "%5.2f x cat",
          size < 1024 * 1024 ? "100 KB" : "1 MB", std::string(kind) == "tcp" ? "TCP" : "a pty",
          prompts->second, echo->second, trips, cat->second, floor / cat->second);
      auto door = g_results.find(std::string(kind) + " door " + n);
      if (door != g_results.end()) std::printf("; the door %4.2f x that", door->second / floor);
      std::printf("\n");
    }
  }
}

void PrintRatios() {
  std::printf("\nThe door against the plain tool, same bytes, same kind of connection (ms; echo in us):\n");
  for (int size : {100 * 1024, 1024 * 1024}) {
    std::string n = std::to_string(size);
    std::string label = size < 1024 * 1024 ? "100 KB" : "1 MB";
    Ratio(("display file " + label + " over TCP (telnet), vs cat").c_str(), "tcp door " + n, "tcp cat " + n,
          2.0);
    Ratio(("display file " + label + " over a pty (/STDIO), vs cat").c_str(), "pty door " + n, "pty cat " + n,
          2.0);
  }
  Ratio("key to echo over TCP, median, vs echo server", "echo door median", "echo server median", 1.5);
  Ratio("key to echo over TCP, p99, vs echo server", "echo door p99", "echo server p99", 1.5);
  PrintPromptFloors();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  for (size_t size : {100 * 1024, 1024 * 1024}) std::remove(DisplayFilePath(size).c_str());
  return 0;
}
