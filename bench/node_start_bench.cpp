// Many nodes calling at once: N real frothwit processes on standard
// input/output lines started together in one door directory, each reading
// the configuration under LOCK.FW before its title cartoon. The report
// gives the slowest node's time from its start to the title's key prompt
// beside its limit: the holds of the lock one after another (every hold
// seen by watching the directory, summed) plus the time of one start alone.
// A node that polls for the lock instead of waking when it goes shows as a
// slowest title well above that. Beside it, N `true` processes started
// together.
//
//   node_start_bench [NODES...]   (default: 4 16 64)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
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
#include <vector>

#include "common/record_file.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTitlePrompt[] = "Press Any Key to Continue: ";
constexpr auto kStartLimit = std::chrono::seconds(30);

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

struct Node {
  pid_t pid = -1;
  int keysFd = -1;
  int outFd = -1;
  std::string output;
  Clock::time_point started;
  double titleMs = -1;
};

Node StartNode(int node) {
  const std::string drop = "node" + std::to_string(node) + "/DOOR.SYS";
  fs::create_directories(fs::path(drop).parent_path());
  const std::string name = "Start Player " + std::to_string(node);
  std::ofstream(drop, std::ios::binary)
      << "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n"
      << name << "\r\nTown\r\n1\r\n2\r\npw\r\n100\r\n5\r\n01/01/24\r\n3600\r\n45\r\nNG\r\n24\r\n";
  int keys[2], out[2];
  if (pipe(keys) != 0 || pipe(out) != 0) std::exit(2);
  Node n;
  n.started = Clock::now();
  n.pid = fork();
  if (n.pid == 0) {
    dup2(keys[0], 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (int fd : {keys[0], keys[1], out[0], out[1], null}) close(fd);
    const std::string nodeText = std::to_string(node);
    execl(g_door.c_str(), "frothwit", drop.c_str(), nodeText.c_str(), "/STDIO", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(keys[0]);
  close(out[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  n.keysFd = keys[1];
  n.outFd = out[0];
  return n;
}

// The lock's holds as the directory shows them: made (linked into place)
// until removed or moved aside.
struct LockWatch {
  int fd = -1;
  bool held = false;
  Clock::time_point since;
  double heldMs = 0;
  int holds = 0;

  void Start() {
    fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0 || inotify_add_watch(fd, ".", IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) < 0)
      std::exit(3);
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
          ++holds;
        } else if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0 && held) {
          held = false;
          heldMs += Ms(now - since);
        }
      }
    }
  }
  void Stop() { close(fd); }
};

struct Run {
  double slowestMs = 0;
  double heldMs = 0;
  int holds = 0;
  int missing = 0;  // nodes that never showed the title
};

// NODES doors started together; each is hung up (its keys' pipe closed)
// once every title has come, and waited for.
Run StartTogether(int nodes) {
  LockWatch watch;
  watch.Start();
  std::vector<Node> all;
  all.reserve(static_cast<size_t>(nodes));
  for (int i = 1; i <= nodes; ++i) all.push_back(StartNode(i));
  int waiting = nodes;
  const Clock::time_point deadline = Clock::now() + kStartLimit;
  while (waiting > 0 && Clock::now() < deadline) {
    std::vector<struct pollfd> ready;
    ready.push_back({watch.fd, POLLIN, 0});
    for (const Node& n : all)
      if (n.titleMs < 0) ready.push_back({n.outFd, POLLIN, 0});
    if (poll(ready.data(), ready.size(), 100) < 0) continue;
    watch.Read();
    for (Node& n : all) {
      if (n.titleMs >= 0) continue;
      char buffer[8192];
      ssize_t got;
      while ((got = read(n.outFd, buffer, sizeof buffer)) > 0)
        n.output.append(buffer, static_cast<size_t>(got));
      if (n.output.find(kTitlePrompt) != std::string::npos) {
        n.titleMs = Ms(Clock::now() - n.started);
        --waiting;
      }
    }
  }
  watch.Read();
  Run run;
  for (const Node& n : all) {
    run.slowestMs = std::max(run.slowestMs, n.titleMs);
    if (n.titleMs < 0) ++run.missing;
  }
  run.heldMs = watch.heldMs;
  run.holds = watch.holds;
  watch.Stop();
  for (Node& n : all) {
    close(n.keysFd);  // the caller hangs up
  }
  for (Node& n : all) {
    // Drained so that no door blocks on a full pipe while it leaves.
    for (;;) {
      char buffer[8192];
      struct pollfd one = {n.outFd, POLLIN, 0};
      if (poll(&one, 1, 5000) <= 0) break;
      if (read(n.outFd, buffer, sizeof buffer) <= 0) break;
    }
    close(n.outFd);
    int status = 0;
    waitpid(n.pid, &status, 0);
  }
  return run;
}

double ChildCpuMs() {
  struct rusage usage {};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

double TrueProcesses(int count) {
  const Clock::time_point start = Clock::now();
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/true", "true", static_cast<char*>(nullptr));
      _exit(127);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
  return Ms(Clock::now() - start);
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

  // One start alone: the best of five, and the CPU a node's whole call
  // takes (start, title, hang-up).
  double alone = 1e9;
  const double cpuBefore = ChildCpuMs();
  for (int i = 0; i < 5; ++i) alone = std::min(alone, StartTogether(1).slowestMs);
  const double cpuPerNode = (ChildCpuMs() - cpuBefore) / 5;
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  std::printf("one start alone: %.1f ms to the title; %.1f ms of CPU per call; %ld cores\n\n", alone,
              cpuPerNode, cores);
  std::printf("%6s %11s %6s %9s %9s %7s %7s %12s %10s\n", "nodes", "slowest_ms", "holds", "holds_ms",
              "limit_ms", "ratio", "within", "cpu_floor_ms", "true_ms");
  bool all = true;
  for (int nodes : counts) {
    const Run run = StartTogether(nodes);
    const double limit = run.heldMs + alone;
    const bool within = run.missing == 0 && run.slowestMs <= limit;
    all = all && within;
    // What the machine's cores allow at best, whatever the lock does.
    const double floor = alone + cpuPerNode * (nodes - 1) / static_cast<double>(cores);
    std::printf("%6d %11.1f %6d %9.1f %9.1f %7.2f %7s %12.1f %10.1f\n", nodes, run.slowestMs, run.holds,
                run.heldMs, limit, run.slowestMs / limit, within ? "yes" : "NO", floor, TrueProcesses(nodes));
    if (run.missing > 0) std::printf("       %d nodes never showed the title\n", run.missing);
  }
  std::printf(
      "\nlimit: the slowest title no later than the holds of LOCK.FW one after another plus one start alone "
      "(ratio <= 1);\ncpu_floor: one start alone plus the other nodes' CPU shared by the cores; true: as "
      "many "
      "`true` processes started together\n");
  fs::current_path("/");
  fs::remove_all(dir);
  return all ? 0 : 1;
}
