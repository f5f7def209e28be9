// What a caller meets at the edges of the door's line, on the real
// frothwit program over a loopback TCP socket (a telnet door, /SOCKET:3)
// and over a pty (a standard I/O door, /STDIO):
//   - bursts before a key: "X Enter" at the main menu until the menu's
//     prompt shows again, alone and after 10 000 NULs, 1 000 cursor keys,
//     1 000 function keys and a megabyte of NULs (each burst a key the door
//     drops), as a multiple of the key alone (limit 2);
//   - pacing: a new player's 10 KB instructions at 2400, 9600, 38400 and
//     115200 bps with /PACE, timed from the first byte to the last beside
//     the link's own time (characters x 10 / bps; limit within 3%), with the
//     longest gap between two arrivals (limit 50 ms), and the same without
//     /PACE, at the network's speed.
// Every figure is printed beside its limit at the end.
//
//   cmake --build build --target caller_line_bench frothwit && build/bench/caller_line_bench
//   (--benchmark_filter=Burst or =Pace for one half)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/record_file.h"
#include "line_pair.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string g_door;  // the frothwit program
std::map<std::string, double> g_figures;

double Ms(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

constexpr char kEndMarker[] = "-- the end of the instructions --";

// A door directory: configuration, a small bank, instructions of `lines`
// lines of 240 characters (no page prompt within them: DOOR.SYS asks for
// pages of 99 lines), and DOOR.SYS at `baud`.
std::string MakeDoorDirectory(const std::string& name, int32_t baud, int lines) {
  std::string dir =
      (fs::temp_directory_path() / ("fw_caller_line_bench_" + std::to_string(getpid()) + "_" + name))
          .string();
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir + "/FROTHWIT.CFG", std::ios::binary)
      << "Bench BBS\r\nSysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n";
  std::string instructions;
  for (int n = 1; n <= lines; ++n) {
    std::string line = "Rule " + std::to_string(n) + ": answer with A, B, C or D and press Enter. ";
    while (line.size() < 240) line += "The quick brown fox jumps over the lazy dog. ";
    line.resize(240);
    instructions += line + "\r\n";
  }
  instructions += std::string(kEndMarker) + "\r\n";
  std::ofstream(dir + "/INSTRUCT.FW", std::ios::binary) << instructions;
  std::string previous = fs::current_path().string();
  fs::current_path(dir);
  QuestionFile bank;
  if (CreateQuestionFile(bank, EmptyQuestion()) != 0) std::abort();
  for (int n = 1; n <= 20; ++n) {
    QuestionRec q = EmptyQuestion();
    q.QuestionLine1 = "Bench question " + std::to_string(n);
    for (int k = 0; k < 4; ++k) q.Answers[k] = "Answer " + std::string(1, static_cast<char>('A' + k));
    q.CorrectAnswer = static_cast<uint8_t>(1 + n % 4);
    if (AppendQuestion(bank, q) != 0) std::abort();
  }
  CloseQuestionFile(bank);
  fs::current_path(previous);
  std::string b = std::to_string(baud);
  std::ofstream(dir + "/DOOR.SYS", std::ios::binary)
      << "COM1:\r\n" + b + "\r\n8\r\n1\r\n" + b +
             "\r\nY\r\nY\r\nY\r\nY\r\nBench "
             "Caller\r\nTown\r\n1\r\n2\r\npw\r\n100\r\n5\r\n01/01/24\r\n3600\r\n45\r\nGR\r\n99\r\n";
  return dir;
}

// The caller's end of a running door.
class Call {
 public:
  // kind: "tcp" or "pty"; extra: a further switch ("/PACE") or "".
  Call(const std::string& kind, const std::string& dir, const std::string& extra) : telnet_(kind == "tcp") {
    int doorEnd = -1;
    std::tie(doorEnd, fd_) = telnet_ ? bench::LoopbackPair() : bench::RawPty();
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int null = open("/dev/null", O_RDWR);
      if (telnet_) {
        dup2(doorEnd, 3);
        dup2(null, 0);
        dup2(null, 1);
      } else {
        dup2(doorEnd, 0);
        dup2(doorEnd, 1);
      }
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(127);
      const char* line = telnet_ ? "/SOCKET:3" : "/STDIO";
      if (extra.empty()) {
        execl(g_door.c_str(), "frothwit", "DOOR.SYS", "1", line, "/CP437", static_cast<char*>(nullptr));
      } else {
        execl(g_door.c_str(), "frothwit", "DOOR.SYS", "1", line, "/CP437", extra.c_str(),
              static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(doorEnd);
  }
  ~Call() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    close(fd_);
  }
  void Send(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      // Read while writing: a pty holds little, and the door echoes.
      struct pollfd both[1] = {{fd_, POLLOUT | POLLIN, 0}};
      poll(both, 1, 1000);
      if (both[0].revents & POLLIN) Take(0);
      if (!(both[0].revents & POLLOUT)) continue;
      ssize_t n = write(fd_, bytes.data() + at, std::min<size_t>(bytes.size() - at, 65536));
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }
  // Reads until `text` has arrived since the last match; false on timeout.
  bool WaitFor(const std::string& text, double seconds = 120) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    for (;;) {
      size_t at = text_.find(text, scanned_);
      if (at != std::string::npos) {
        scanned_ = at + text.size();
        return true;
      }
      scanned_ = text_.size() > text.size() ? text_.size() - text.size() : 0;
      if (Clock::now() > deadline) return false;
      if (!Take(100)) return false;
    }
  }
  // Through the opening to the main menu as a new player; false when the
  // door does not get there.
  bool ToMenu() {
    if (!WaitFor("Continue:")) return false;
    Send(" ");
    if (!WaitFor("(y/N):")) return false;
    Send("y\r");
    // Any prompt on the way (the instructions' last page) takes a blank.
    for (int prompts = 0; prompts < 20; ++prompts) {
      auto deadline = Clock::now() + std::chrono::seconds(60);
      while (!Pending("Your Choice") && !Pending("Continue:")) {
        if (Clock::now() > deadline || !Take(100)) return false;
      }
      if (Pending("Your Choice")) return WaitFor("Your Choice");
      WaitFor("Continue:");
      Send(" ");
    }
    return false;
  }
  // Takes what the door still sends until it has been quiet for quietMs;
  // what came is matched no more.
  void Drain(int quietMs = 30) {
    size_t before;
    do {
      before = text_.size();
      if (!Take(quietMs)) break;
    } while (text_.size() != before);
    scanned_ = text_.size();
  }
  // The payload characters received so far, and when each read came.
  size_t Received() const { return text_.size(); }
  const std::vector<std::pair<Clock::time_point, size_t>>& Arrivals() const { return arrivals_; }
  void KeepArrivals(bool keep) {
    keep_ = keep;
    arrivals_.clear();
  }
  // The index in the received text just past `text`, searching from `from`.
  size_t Find(const std::string& text, size_t from) const { return text_.find(text, from); }

 private:
  bool Pending(const std::string& text) const { return text_.find(text, scanned_) != std::string::npos; }
  // One read within timeoutMs; false when the door has gone.
  bool Take(int timeoutMs) {
    struct pollfd ready {
      fd_, POLLIN, 0
    };
    if (poll(&ready, 1, timeoutMs) <= 0) return true;
    char buffer[65536];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    size_t before = text_.size();
    for (ssize_t i = 0; i < n; ++i) Payload(static_cast<unsigned char>(buffer[i]));
    if (keep_) arrivals_.push_back({Clock::now(), text_.size() - before});
    return true;
  }
  // Telnet framing out (this caller never agrees to binary: CR NUL is a CR).
  void Payload(unsigned char ch) {
    if (!telnet_) {
      text_.push_back(static_cast<char>(ch));
      return;
    }
    switch (state_) {
      case 0:
        if (ch == 255) {
          state_ = 1;
        } else if (!(ch == 0 && afterCr_)) {
          text_.push_back(static_cast<char>(ch));
        }
        afterCr_ = ch == '\r';
        return;
      case 1:
        if (ch == 255) text_.push_back('\xFF');
        state_ = ch == 255 ? 0 : ch >= 251 ? 2 : ch == 250 ? 3 : 0;
        return;
      case 2:
        state_ = 0;
        return;
      default:
        if (ch == 240) state_ = 0;
        return;
    }
  }

  bool telnet_;
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string text_;
  size_t scanned_ = 0;
  int state_ = 0;
  bool afterCr_ = false;
  bool keep_ = false;
  std::vector<std::pair<Clock::time_point, size_t>> arrivals_;
};

// "X Enter" after `burst` at the main menu, until the menu's prompt shows
// again (X is no choice: the scores and the menu are drawn anew);
// milliseconds, the median of `rounds`.
double KeyAfterBurst(Call& call, const std::string& burst, int rounds) {
  std::vector<double> samples;
  for (int i = 0; i < rounds; ++i) {
    call.Drain();
    auto start = Clock::now();
    call.Send(burst + "x\r");
    if (!call.WaitFor("Your Choice")) return -1;
    samples.push_back(Ms(Clock::now() - start));
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

void BM_KeyAfterBurst(benchmark::State& state, const char* kind) {
  std::string dir = MakeDoorDirectory(std::string("burst_") + kind, 0, 2);
  struct Burst {
    const char* name;
    std::string bytes;
    int rounds;
  };
  const Burst bursts[] = {
      {"alone", "", 21},
      {"10000 NULs", std::string(10000, '\0'), 11},
      {"1000 cursor keys", Repeat("\x1b[A", 1000), 11},
      {"1000 function keys", Repeat("\x1b[15~", 1000), 11},
      {"1 MB of NULs", std::string(1 << 20, '\0'), 3},
  };
  for (auto _ : state) {
    Call call(kind, dir, "");
    if (!call.ToMenu()) {
      state.SkipWithError("the door did not reach its menu");
      break;
    }
    for (const Burst& burst : bursts) {
      double ms = KeyAfterBurst(call, burst.bytes, burst.rounds);
      g_figures[std::string(kind) + " " + burst.name] = ms;
      state.counters[burst.name] = ms;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_KeyAfterBurst, Tcp, "tcp")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyAfterBurst, Pty, "pty")->Iterations(1)->Unit(benchmark::kMillisecond);

// The instructions from their first byte to the end marker: milliseconds,
// the characters in between, and the longest gap between two arrivals.
void BM_PacedInstructions(benchmark::State& state, const char* kind) {
  int32_t baud = static_cast<int32_t>(state.range(0));
  bool paced = state.range(1) != 0;
  std::string label = std::string(kind) + (paced ? " /PACE " : " unpaced ") + std::to_string(baud);
  std::string dir =
      MakeDoorDirectory(std::string("pace_") + kind + std::to_string(baud) + (paced ? "p" : ""), baud, 42);
  for (auto _ : state) {
    Call call(kind, dir, paced ? "/PACE" : "");
    if (!call.WaitFor("Continue:")) {
      state.SkipWithError("no opening screen");
      break;
    }
    call.Send(" ");
    if (!call.WaitFor("(y/N):")) {
      state.SkipWithError("no new player's question");
      break;
    }
    size_t from = call.Received();
    call.KeepArrivals(true);
    call.Send("y\r");
    if (!call.WaitFor(kEndMarker, 120)) {
      state.SkipWithError("the instructions did not arrive");
      break;
    }
    // From the read that brought the first of the instructions to the one
    // that brought the end marker.
    size_t first = call.Find("Rule 1:", from);
    size_t last = call.Find(kEndMarker, from) + sizeof kEndMarker - 1;
    const auto& arrivals = call.Arrivals();
    size_t seen = from;
    Clock::time_point begin{}, end{};
    double longestGap = 0;
    Clock::time_point previous{};
    for (const auto& [when, count] : arrivals) {
      size_t before = seen;
      seen += count;
      if (seen <= first) continue;
      if (begin == Clock::time_point{}) {
        begin = when;
      } else {
        longestGap = std::max(longestGap, Ms(when - previous));
      }
      previous = when;
      if (before < last && seen >= last) {
        end = when;
        break;
      }
    }
    double ms = Ms(end - begin);
    double characters = static_cast<double>(last - first);
    double linkMs = characters * 10 * 1000 / baud;
    g_figures[label + " ms"] = ms;
    g_figures[label + " link ms"] = linkMs;
    g_figures[label + " gap"] = longestGap;
    g_figures[label + " chars"] = characters;
    state.counters["ms"] = ms;
    state.counters["link_ms"] = linkMs;
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["characters"] = characters;
  }
  fs::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_PacedInstructions, Tcp, "tcp")
    ->ArgsProduct({{2400, 9600, 38400, 115200}, {1}})
    ->Args({38400, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PacedInstructions, Pty, "pty")
    ->ArgsProduct({{2400, 9600, 38400, 115200}, {1}})
    ->Args({38400, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void PrintFigures() {
  std::printf("\nA key after a burst the door drops, as a multiple of the key alone (ms; limit 2.0):\n");
  for (const char* kind : {"tcp", "pty"}) {
    auto alone = g_figures.find(std::string(kind) + " alone");
    if (alone == g_figures.end() || alone->second <= 0) continue;
    for (const char* burst : {"10000 NULs", "1000 cursor keys", "1000 function keys", "1 MB of NULs"}) {
      auto it = g_figures.find(std::string(kind) + " " + burst);
      if (it == g_figures.end()) continue;
      double ratio = it->second / alone->second;
      bool limited =
          std::string(burst) != "1 MB of NULs";  // (sending the megabyte itself takes milliseconds)
      std::printf("  %-3s %-20s %8.2f ms  alone %6.2f ms  ratio %6.2f  %s\n", kind, burst, it->second,
                  alone->second, ratio,
                  !limited                          ? "(no limit; it froze the call for most of an hour)"
                  : it->second >= 0 && ratio <= 2.0 ? "met"
                                                    : "NOT met");
    }
  }
  std::printf(
      "\n10 KB of instructions against the link's time (characters x 10 / bps; limits: within 3%%, "
      "no gap over 50 ms):\n");
  for (const char* kind : {"tcp", "pty"}) {
    for (int baud : {2400, 9600, 38400, 115200}) {
      std::string label = std::string(kind) + " /PACE " + std::to_string(baud);
      auto ms = g_figures.find(label + " ms");
      if (ms == g_figures.end()) continue;
      double link = g_figures[label + " link ms"], gap = g_figures[label + " gap"];
      double off = (ms->second - link) / link * 100;
      std::printf("  %-3s %6d bps  %9.1f ms  link %9.1f ms  %+6.2f%% %-7s  longest gap %5.1f ms %s\n", kind,
                  baud, ms->second, link, off, std::abs(off) <= 3 ? "met" : "NOT met", gap,
                  gap <= 50 ? "met" : "NOT met");
    }
    std::string label = std::string(kind) + " unpaced 38400";
    auto ms = g_figures.find(label + " ms");
    if (ms != g_figures.end())
      std::printf(
          "  %-3s without /PACE (drop file 38400): %.1f ms for %.0f characters, the link's %.1f ms not "
          "imposed\n",
          kind, ms->second, g_figures[label + " chars"], g_figures[label + " link ms"]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_door = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "frothwit").string();
  if (!fs::exists(g_door)) {
    std::fprintf(stderr, "caller_line_bench: %s not built\n", g_door.c_str());
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintFigures();
  return 0;
}
