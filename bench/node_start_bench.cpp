// Many nodes calling at once: N real frothwit processes on standard
// input/output lines started together in one door directory, each reading
// the configuration under LOCK.FW before its title cartoon. Each node is a
// process of its own, as each node of a BBS starts its own door: once all
// are ready they start their doors at one moment, each timing its door from
// just before its fork to the title's key prompt. The report gives the
// slowest title beside its limit: the holds of the lock one after another
// (every hold seen by watching the directory, summed) plus the time of one
// start alone. A node that polls for the lock instead of waking when it
// goes shows as a slowest title well above that.
//
// Beside it, what the machine allows whatever the lock does: the CPU each
// door spent up to its title (read from /proc as the title arrives, while
// the door waits for a key), the floor that CPU sets on the machine's
// cores, and N `true` processes started the same way (a process per node,
// fork and exec, the same pipes, each timed from just before its fork to
// the end of its output). Where those take longer than the limit, the
// limit is out of reach on this machine, and the report says so; it also
// gives the hand-overs from one hold to the next (the next node woken and
// at the file), which the limit does not count.
//
//   node_start_bench [NODES...]   (default: 4 16 64, three runs each)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/record_file.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTitlePrompt[] = "Press Any Key to Continue: ";
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr int kRuns = 3;

std::string g_door;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void MakeDoorDirectory() {
  std::ofstream("FROTHWIT.CFG", std::ios::binary)
      << "Start BBS\r\nSysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n";
  QuestionFile bank;
  if (CreateQuestionFile(bank, EmptyQuestion()) != 0) std::abort();
  QuestionRec q = EmptyQuestion();
  q.QuestionLine1 = "Start question";
  for (int k = 0; k < 4; ++k) q.Answers[k] = std::string("Answer ") + static_cast<char>('A' + k);
  q.CorrectAnswer = 1;
  if (AppendQuestion(bank, q) != 0) std::abort();
  CloseQuestionFile(bank);
  PlayerFile players;
  if (CreatePlayerFile(players, DoorEmptyPlayer()) != 0) std::abort();
  ClosePlayerFile(players);
}

// What one node reports: its time from just before its door's fork to the
// title (-1: none came), and the door's CPU up to then.
struct Report {
  int node = 0;
  double titleMs = -1;
  double cpuMs = -1;
};

// The CPU time a process has run so far (user and system), from the
// scheduler's own count in nanoseconds; -1 where the kernel does not give it.
double ProcessCpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  if (!(stat >> ns)) return -1;
  return static_cast<double>(ns) / 1e6;
}

// Each node's DOOR.SYS, written before the nodes start: the BBS's work,
// not the door's.
void MakeDropFiles(int nodes) {
  for (int node = 1; node <= nodes; ++node) {
    const std::string drop = "node" + std::to_string(node) + "/DOOR.SYS";
    fs::create_directories(fs::path(drop).parent_path());
    const std::string name = "Start Player " + std::to_string(node);
    std::ofstream(drop, std::ios::binary)
        << "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n"
        << name << "\r\nTown\r\n1\r\n2\r\npw\r\n100\r\n5\r\n01/01/24\r\n3600\r\n45\r\nNG\r\n24\r\n";
  }
}

// The pipes between the bench and its nodes, all close-on-exec so that no
// door holds them (or another node's line).
struct Pipes {
  int ready[2], go[2], hangUp[2], report[2];
};

// One BBS node: a process of its own, as each node of a BBS starts its own
// door. Once its pipes are made it says it is ready and waits for the word
// to go; then it starts its door (fork and exec, the caller's keys and the
// screen on pipes), or `true` the same way, and times it from just before
// the fork to the title's key prompt (for `true`, to the end of its
// output). It reports, hangs up when told, and waits for its door to end.
[[noreturn]] void RunNode(int node, bool plainTrue, const Pipes& p) {
  const std::string drop = "node" + std::to_string(node) + "/DOOR.SYS";
  const std::string nodeText = std::to_string(node);
  int keys[2], out[2];
  if (pipe2(keys, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) _exit(2);
  char word = 0;
  if (write(p.ready[1], &word, 1) != 1) _exit(2);
  if (read(p.go[0], &word, 1) != 0) _exit(2);  // the bench's end closed: go
  Report report;
  report.node = node;
  const Clock::time_point started = Clock::now();
  const pid_t door = fork();
  if (door == 0) {
    dup2(keys[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    if (plainTrue)
      execl("/bin/true", "true", static_cast<char*>(nullptr));
    else
      execl(g_door.c_str(), "frothwit", drop.c_str(), nodeText.c_str(), "/STDIO",
            static_cast<char*>(nullptr));
    _exit(127);
  }
  close(keys[0]);
  close(out[1]);
  std::string output;
  char buffer[8192];
  for (;;) {
    const int left = static_cast<int>(Ms(started + kStartLimit - Clock::now()));
    struct pollfd ready = {out[0], POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, left) <= 0) break;
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got > 0) output.append(buffer, static_cast<size_t>(got));
    if (plainTrue ? got == 0 : output.find(kTitlePrompt) != std::string::npos) {
      report.titleMs = Ms(Clock::now() - started);
      if (!plainTrue) report.cpuMs = ProcessCpuMs(door);
      break;
    }
    if (got <= 0) break;  // ended without its title
  }
  if (write(p.report[1], &report, sizeof report) != sizeof report) _exit(2);
  if (read(p.hangUp[0], &word, 1) != 0) _exit(2);
  close(keys[1]);  // the caller hangs up
  for (;;) {
    // Drained so that the door never blocks on a full pipe while it leaves.
    struct pollfd ready = {out[0], POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0 || read(out[0], buffer, sizeof buffer) <= 0) break;
  }
  waitpid(door, nullptr, 0);
  _exit(0);
}

// The lock's holds as the directory shows them: made (linked into place)
// until removed or moved aside. A thread of its own reads the directory's
// events as they come, so that a busy bench does not read a hold's start
// and end together (and see it last no time at all); the times are still
// when the events were read, not when they happened.
struct LockWatch {
  int fd = -1;
  int stop[2] = {-1, -1};
  std::thread reader;
  bool held = false;
  Clock::time_point since, first, last;
  double heldMs = 0;
  int holds = 0;

  void Start() {
    fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0 || inotify_add_watch(fd, ".", IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) < 0 ||
        pipe2(stop, O_CLOEXEC) != 0)
      std::exit(3);
  }
  void Watch() {
    reader = std::thread([this] {
      for (;;) {
        struct pollfd ready[2] = {{fd, POLLIN, 0}, {stop[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) continue;
        Read();
        if (ready[1].revents != 0) return;
      }
    });
  }
  void Read() {
    alignas(struct inotify_event) char events[16384];
    for (;;) {
      ssize_t length = read(fd, events, sizeof events);
      if (length <= 0) return;
      const Clock::time_point now = Clock::now();
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        if (event->len == 0 || std::strcmp(event->name, "LOCK.FW") != 0) continue;
        if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 && !held) {
          held = true;
          since = now;
          if (holds++ == 0) first = now;
        } else if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0 && held) {
          held = false;
          heldMs += Ms(now - since);
          last = now;
        }
      }
    }
  }
  // From the first hold's start to the last one's end: the holds and the
  // hand-overs between them.
  double ChainMs() const { return holds > 0 ? Ms(last - first) : 0; }
  void Stop() {
    if (reader.joinable()) {
      if (write(stop[1], "x", 1) != 1) std::exit(3);
      reader.join();
    }
    Read();
    for (int end : {fd, stop[0], stop[1]}) close(end);
  }
};

struct Run {
  double slowestMs = 0;
  double heldMs = 0;
  double chainMs = 0;
  int holds = 0;
  int missing = 0;            // nodes that never showed the title
  std::vector<double> cpuMs;  // each node's CPU up to its title
};

// NODES doors (or `true` processes) started together, each by a node
// process of its own once every node is ready; each door is hung up once
// every title has come, and waited for.
Run StartTogether(int nodes, bool plainTrue = false) {
  LockWatch watch;
  watch.Start();
  Pipes p;
  for (int* ends : {p.ready, p.go, p.hangUp, p.report})
    if (pipe2(ends, O_CLOEXEC) != 0) std::exit(2);
  std::vector<pid_t> spawners;
  for (int i = 1; i <= nodes; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int end : {p.ready[0], p.go[1], p.hangUp[1], p.report[0], watch.fd, watch.stop[0], watch.stop[1]})
        close(end);
      RunNode(i, plainTrue, p);
    }
    spawners.push_back(pid);
  }
  for (int end : {p.ready[1], p.go[0], p.hangUp[0], p.report[1]}) close(end);
  for (int readyNodes = 0; readyNodes < nodes;) {
    char words[256];
    const ssize_t got = read(p.ready[0], words, std::min<size_t>(sizeof words, nodes - readyNodes));
    if (got <= 0) std::exit(2);
    readyNodes += static_cast<int>(got);
  }
  watch.Watch();
  close(p.go[1]);  // every node at once
  Run run;
  std::vector<Report> reports;
  std::string pending;
  const Clock::time_point deadline = Clock::now() + kStartLimit + std::chrono::seconds(1);
  while (static_cast<int>(reports.size()) < nodes && Clock::now() < deadline) {
    struct pollfd ready = {p.report[0], POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char bytes[sizeof(Report) * 16];
    const ssize_t got = read(p.report[0], bytes, sizeof bytes);
    if (got <= 0) break;
    pending.append(bytes, static_cast<size_t>(got));
    for (; pending.size() >= sizeof(Report); pending.erase(0, sizeof(Report))) {
      Report report;
      std::memcpy(&report, pending.data(), sizeof report);
      reports.push_back(report);
    }
  }
  watch.Stop();
  run.missing = nodes - static_cast<int>(reports.size());
  for (const Report& report : reports) {
    if (report.titleMs < 0) ++run.missing;
    run.slowestMs = std::max(run.slowestMs, report.titleMs);
    if (report.cpuMs >= 0) run.cpuMs.push_back(report.cpuMs);
  }
  run.heldMs = watch.heldMs;
  run.chainMs = watch.ChainMs();
  run.holds = watch.holds;
  close(p.hangUp[1]);  // every caller hangs up
  for (pid_t pid : spawners) waitpid(pid, nullptr, 0);
  close(p.ready[0]);
  close(p.report[0]);
  return run;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Sum(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  g_door = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "frothwit").string();
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {4, 16, 64};
  char pattern[] = "/tmp/fw-node-start-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  fs::current_path(dir);
  MakeDoorDirectory();
  MakeDropFiles(std::max(1, *std::max_element(counts.begin(), counts.end())));

  // One start alone: the best of five, and the CPU it takes to the title.
  double alone = 1e9;
  std::vector<double> aloneCpu;
  for (int i = 0; i < 5; ++i) {
    const Run run = StartTogether(1);
    alone = std::min(alone, run.slowestMs);
    aloneCpu.insert(aloneCpu.end(), run.cpuMs.begin(), run.cpuMs.end());
  }
  double trueAlone = 1e9;
  for (int i = 0; i < 5; ++i) trueAlone = std::min(trueAlone, StartTogether(1, true).slowestMs);
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  double loads[3] = {0, 0, 0};
  getloadavg(loads, 3);
  std::printf(
      "one start alone: %.1f ms to the title, %.2f ms of CPU to it; one `true` alone: %.1f ms; %ld cores; "
      "load %.1f %.1f %.1f\n\n",
      alone, Median(aloneCpu), trueAlone, cores, loads[0], loads[1], loads[2]);
  std::printf("%6s %11s %6s %9s %9s %9s %7s %7s %8s %8s %12s %10s\n", "nodes", "slowest_ms", "holds",
              "holds_ms", "chain_ms", "limit_ms", "ratio", "within", "cpu_med", "cpu_max", "cpu_floor_ms",
              "true_ms");
  bool all = true;
  struct Reach {
    int nodes, met, byTrue, byCpu;
    double handOverLeast, handOverMost;  // the chain beyond the holds
  };
  std::vector<Reach> reach;
  for (int nodes : counts) {
    Reach r{nodes, 0, 0, 0, 1e9, 0};
    for (int run = 0; run < kRuns; ++run) {
      const Run doors = StartTogether(nodes);
      const double limit = doors.heldMs + alone;
      const bool within = doors.missing == 0 && doors.slowestMs <= limit;
      all = all && within;
      // What the machine's cores allow at best, whatever the lock does: the
      // nodes' CPU to their titles shared by the cores, and no less than one
      // start alone.
      const double floor = std::max(alone, Sum(doors.cpuMs) / static_cast<double>(cores));
      const double plainTrue = StartTogether(nodes, true).slowestMs;
      r.met += within;
      r.handOverLeast = std::min(r.handOverLeast, doors.chainMs - doors.heldMs);
      r.handOverMost = std::max(r.handOverMost, doors.chainMs - doors.heldMs);
      r.byTrue += plainTrue > limit;
      r.byCpu += floor > limit;
      std::printf("%6d %11.1f %6d %9.1f %9.1f %9.1f %7.2f %7s %8.2f %8.2f %12.1f %10.1f\n", nodes,
                  doors.slowestMs, doors.holds, doors.heldMs, doors.chainMs, limit, doors.slowestMs / limit,
                  within ? "yes" : "NO", Median(doors.cpuMs),
                  doors.cpuMs.empty() ? -1.0 : *std::max_element(doors.cpuMs.begin(), doors.cpuMs.end()),
                  floor, plainTrue);
      if (doors.missing > 0) std::printf("       %d nodes never showed the title\n", doors.missing);
    }
    reach.push_back(r);
  }
  std::printf(
      "\nlimit: the slowest title no later than the holds of LOCK.FW one after another plus one start alone "
      "(ratio <= 1);\nchain_ms: from the first hold's start to the last one's end, the hand-overs between "
      "the holds "
      "included;\ncpu_med, cpu_max: a node's CPU from its fork to its title; cpu_floor: the nodes' CPU "
      "to "
      "their titles shared by the cores, at least one start alone;\ntrue: the slowest of as many `true` "
      "processes started the same way (a process per node, all at once; fork, exec, pipes), from its fork to "
      "its exit\n\n");
  for (const Reach& r : reach) {
    std::printf("%d nodes: the limit met in %d of %d runs", r.nodes, r.met, kRuns);
    if (r.byTrue > 0 || r.byCpu > 0)
      std::printf(
          "; out of reach on this machine in %d (%d `true` processes started the same way took longer than "
          "the limit) and %d (the nodes' CPU to their titles on %ld cores took longer)",
          r.byTrue, r.nodes, r.byCpu, cores);
    if (r.nodes > 1)
      std::printf(
          "; the %d hand-overs from one hold to the next, which the limit does not count, took %.1f-%.1f ms "
          "(%.0f-%.0f us each)",
          r.nodes - 1, r.handOverLeast, r.handOverMost, r.handOverLeast * 1000 / (r.nodes - 1),
          r.handOverMost * 1000 / (r.nodes - 1));
    std::printf("\n");
  }
  fs::current_path("/");
  fs::remove_all(dir);
  return all ? 0 : 1;
}
