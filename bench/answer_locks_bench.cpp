// Many nodes answering at once: N real frothwit processes on standard
// input/output lines in one door directory, each a known player answering
// questions as fast as its caller's keys come (Q Enter, A Enter, Enter, again),
// every answer counted on QUESTION.DAT and the player saved in PLAYERS.DAT.
// The players start at different places in the bank, as callers do. The
// report gives, for 4, 16 and 64 nodes, the answers a second of all nodes
// together and the doors' CPU per answer (the CPU of the same nodes only
// starting and leaving taken off), beside the limits: the answers a second
// must not fall from 16 nodes to 64, and the CPU per answer at 64 nodes must
// stay within 1.5x of its figure at 4. Locks of whole files show as both
// figures getting worse with more nodes. Beside them, the same number of
// nodes' keys and screens passed through `cat`, for scale.
//
//   answer_locks_bench [ANSWERS_PER_NODE [NODES...]]   (default: 1500, 4 16 64)
//   FW_DOOR=path/to/frothwit answer_locks_bench ...     (another build's door)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include "door_prompts.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuestions = 1000;
constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr int kRounds = 3;

std::string g_door;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Now() { return Seconds(Clock::now().time_since_epoch()); }

std::string TimesFile(int node) { return "times." + std::to_string(node); }

std::string PlayerName(int node) { return "Answer Player " + std::to_string(node); }

// The bank's right answers are all A, so a caller answering A never drinks
// and never passes out; each node's player starts at its own place in it.
void MakeDoorDirectory(int nodes) {
  fs::remove_all("door");
  fs::create_directory("door");
  fs::current_path("door");
  std::ofstream("FROTHWIT.CFG", std::ios::binary)
      << "Answer BBS\r\nSysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n";
  QuestionFile bank;
  if (CreateQuestionFile(bank, EmptyQuestion()) != 0) std::abort();
  for (int n = 1; n <= kQuestions; ++n) {
    QuestionRec q = EmptyQuestion();
    q.QuestionLine1 = "Answer question " + std::to_string(n);
    for (int k = 0; k < 4; ++k) q.Answers[k] = std::string("Answer ") + static_cast<char>('A' + k);
    q.CorrectAnswer = 1;
    if (AppendQuestion(bank, q) != 0) std::abort();
  }
  CloseQuestionFile(bank);
  PlayerFile players;
  if (CreatePlayerFile(players, DoorEmptyPlayer()) != 0) std::abort();
  for (int node = 1; node <= nodes; ++node) {
    PlayerRec p = DoorEmptyPlayer();
    p.Name = PlayerName(node);
    p.LastQuestion = (node - 1) * kQuestions / nodes;
    if (AppendPlayer(players, p) != 0) std::abort();
  }
  ClosePlayerFile(players);
}

// What the caller types at each prompt.
using bench::Prompt;
constexpr Prompt kPrompts[] = {
    {"Your Choice (Q, L, I, S) [", 0},  // Q Enter while answers are left, else S Enter
    {"\nD: ", 1},                       // the answer
    {" to reveal correct answer: ", 2},
    {"Press Any Key to Continue: ", 3},
    {"Press (", 3},
    {"(y/N): ", 4},
};

struct Node {
  std::vector<double> times;  // of each answer, on the monotonic clock all processes share
  pid_t pid = -1;
  int keysFd = -1;
  int outFd = -1;
  int answered = 0;
  bench::DoorScreen screen;
  bool done = false;
};

Node StartNode(const std::string& program, int node, bool cat) {
  const std::string drop = "node" + std::to_string(node) + "/DOOR.SYS";
  fs::create_directories(fs::path(drop).parent_path());
  std::ofstream(drop, std::ios::binary)
      << "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n"
      << PlayerName(node)
      << "\r\nTown\r\n1\r\n2\r\npw\r\n100\r\n5\r\n01/01/24\r\n3600\r\n45\r\n"
         "NG\r\n24\r\n";
  const bench::PipedProgram p =
      cat ? bench::StartOnPipes(program, {"cat"})
          : bench::StartOnPipes(program, {"frothwit", drop, std::to_string(node), "/STDIO"});
  Node n;
  n.pid = p.pid;
  n.keysFd = p.keys;
  n.outFd = p.screen;
  return n;
}

void Type(Node& n, const char* keys) {
  if (write(n.keysFd, keys, std::strlen(keys)) < 0) {
    // The door has gone; its end is seen by its hang-up.
  }
}

// Answers every prompt that has come since the last one answered.
void AnswerPrompts(Node& n, int answers) {
  n.screen.Read(n.outFd);
  while (const Prompt* found = n.screen.Next(kPrompts)) {
    switch (found->kind) {
      case 0:
        Type(n, n.answered < answers ? "q\r" : "s\r");
        break;
      case 1:
        Type(n, "a\r");
        break;
      case 2:
        n.times.push_back(Now());
        ++n.answered;
        Type(n, "\r");
        break;
      case 3:
        Type(n, " ");
        break;
      default:
        Type(n, "n\r");
        break;
    }
  }
}

struct Run {
  double seconds = 0;     // from the first node's start to the last one's end
  double perSecond = 0;   // answers a second while every node was answering
  double cpuSeconds = 0;  // of the doors (or cats), user and system
  int answered = 0;
  int failed = 0;
};

// What one caller tells the bench when its call is over.
struct CallerReport {
  int answered;
  int failed;
  double cpuSeconds;
};

double CpuSeconds(const struct rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One caller, a process of its own as a caller's client is: starts its
// node's door (or a cat), answers its prompts until the door hangs up and
// reports on `reports`. Against a cat it types the same keys, one answer's
// three at a time, each after the last one's echo.
[[noreturn]] void Call(int node, int answers, bool cat, int reports) {
  Node n = StartNode(cat ? "/bin/cat" : g_door, node, cat);
  const char* keys[] = {"q\r", "a\r", "\r"};
  int sent = 0;
  if (cat) Type(n, keys[0]);
  const Clock::time_point start = Clock::now();
  for (;;) {
    struct pollfd watch = {n.outFd, POLLIN, 0};
    poll(&watch, 1, 1000);
    if (Clock::now() - start > kRunLimit) {
      kill(n.pid, SIGKILL);
      const std::string& output = n.screen.output;
      std::string tail = output.substr(output.size() > 1200 ? output.size() - 1200 : 0);
      for (char& c : tail)
        if (c == '\033') c = '~';
      std::fprintf(stderr, "node %d stuck after %d answers; its last output:\n%s\n", node, n.answered,
                   tail.c_str());
      break;
    }
    if (cat) {
      char buffer[256];
      while (read(n.outFd, buffer, sizeof buffer) > 0) {
      }
      if (sent % 3 == 2) n.times.push_back(Now());
      if (++sent < answers * 3) {
        Type(n, keys[sent % 3]);
        continue;
      }
      n.answered = answers;
      close(n.keysFd);
      break;
    }
    if ((watch.revents & (POLLIN | POLLHUP)) == 0) continue;
    AnswerPrompts(n, answers);
    if ((watch.revents & POLLHUP) != 0) break;
  }
  struct rusage usage;
  int status = 0;
  std::ofstream(TimesFile(node), std::ios::binary)
      .write(reinterpret_cast<const char*>(n.times.data()),
             static_cast<std::streamsize>(n.times.size() * sizeof(double)));
  CallerReport report{n.answered, 1, 0};
  if (wait4(n.pid, &status, 0, &usage) == n.pid) {
    report.cpuSeconds = CpuSeconds(usage);
    report.failed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && n.answered == answers ? 0 : 1;
  }
  if (write(reports, &report, sizeof report) != sizeof report) _exit(3);
  _exit(0);
}

// The answers a second of all nodes together while all of them were
// answering: from the last node's first answer to the first node's last,
// so neither the starts nor a straggler's end alone count.
double SteadyRate(int nodes) {
  std::vector<std::vector<double>> all;
  double from = 0, to = 1e300;
  for (int node = 1; node <= nodes; ++node) {
    std::ifstream in(TimesFile(node), std::ios::binary);
    std::vector<double> times;
    for (double t; in.read(reinterpret_cast<char*>(&t), sizeof t);) times.push_back(t);
    if (times.empty()) return 0;
    from = std::max(from, times.front());
    to = std::min(to, times.back());
    all.push_back(std::move(times));
  }
  if (to <= from) return 0;
  long answers = 0;
  for (const std::vector<double>& times : all)
    for (double t : times) answers += t > from && t <= to;
  return static_cast<double>(answers) / (to - from);
}

// NODES callers at once, each answering ANSWERS questions and then leaving.
Run CallTogether(int nodes, int answers, bool cat) {
  int reports[2];
  if (pipe2(reports, O_CLOEXEC) != 0) std::exit(2);
  const Clock::time_point start = Clock::now();
  std::vector<pid_t> callers;
  for (int node = 1; node <= nodes; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      close(reports[0]);
      Call(node, answers, cat, reports[1]);
    }
    callers.push_back(pid);
  }
  close(reports[1]);
  Run run;
  CallerReport report;
  int heard = 0;
  while (read(reports[0], &report, sizeof report) == sizeof report) {
    run.answered += report.answered;
    run.failed += report.failed;
    run.cpuSeconds += report.cpuSeconds;
    ++heard;
  }
  run.seconds = Seconds(Clock::now() - start);
  close(reports[0]);
  for (pid_t pid : callers) waitpid(pid, nullptr, 0);
  run.perSecond = SteadyRate(nodes);
  run.failed += nodes - heard;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int answers = argc > 1 ? std::atoi(argv[1]) : 1500;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {4, 16, 64};
  const char* door = std::getenv("FW_DOOR");
  g_door = door ? fs::absolute(door).string()
                : (fs::canonical("/proc/self/exe").parent_path().parent_path() / "frothwit").string();
  if (!fs::exists(g_door)) {
    std::fprintf(stderr, "answer_locks_bench: %s not built\n", g_door.c_str());
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/fw_answers_XXXXXX";
  const std::string dir = mkdtemp(pattern);

  struct Row {
    int nodes;
    double perSecond, cpuMicros, catRatio, catPerSecond;
  };
  std::vector<Row> rows;
  int failed = 0;
  for (int nodes : counts) {
    // Each figure is the median of a few rounds: one round at 16 nodes is
    // over in a fraction of a second, and the machine's other work shows.
    std::vector<double> perSecond, cpuMicros, catRatio, catPerSecond;
    for (int round = 0; round < kRounds; ++round) {
      fs::current_path(dir);
      MakeDoorDirectory(nodes);
      const Run starts = CallTogether(nodes, 0, false);
      fs::current_path(dir);
      MakeDoorDirectory(nodes);
      const Run run = CallTogether(nodes, answers, false);
      const Run cat = CallTogether(nodes, answers, true);
      failed += run.failed + starts.failed;
      if (run.perSecond <= 0 || cat.perSecond <= 0) continue;
      perSecond.push_back(run.perSecond);
      cpuMicros.push_back((run.cpuSeconds - starts.cpuSeconds) / run.answered * 1e6);
      catRatio.push_back(cat.perSecond / run.perSecond);
      catPerSecond.push_back(cat.perSecond);
    }
    if (perSecond.empty()) continue;
    rows.push_back({nodes, Median(perSecond), Median(cpuMicros), Median(catRatio), Median(catPerSecond)});
  }
  fs::current_path("/");
  fs::remove_all(dir);

  std::printf("%d answers a node; the door %s; %ld cores\n\n", answers, g_door.c_str(),
              sysconf(_SC_NPROCESSORS_ONLN));
  std::printf(" nodes  answers_per_s  cpu_us_per_answer  vs_cat\n");
  for (const Row& r : rows)
    std::printf("%6d  %13.0f  %17.1f  %6.1f\n", r.nodes, r.perSecond, r.cpuMicros, r.catRatio);
  const Row* four = nullptr;
  const Row* sixteen = nullptr;
  const Row* sixtyFour = nullptr;
  for (const Row& r : rows) {
    if (r.nodes == 4) four = &r;
    if (r.nodes == 16) sixteen = &r;
    if (r.nodes == 64) sixtyFour = &r;
  }
  std::printf("\n");
  if (sixteen && sixtyFour)
    std::printf("answers a second, 64 nodes against 16: %.2f (limit: at least 1.00) %s\n",
                sixtyFour->perSecond / sixteen->perSecond,
                sixtyFour->perSecond >= sixteen->perSecond ? "within" : "NOT within");
  if (sixteen && sixtyFour)
    std::printf(
        "  the same for the `cat` processes: %.2f (what the machine itself keeps of 16 lines' rate at 64)\n",
        sixtyFour->catPerSecond / sixteen->catPerSecond);
  if (four && sixtyFour)
    std::printf("CPU per answer, 64 nodes against 4: %.2f (limit: at most 1.50) %s\n",
                sixtyFour->cpuMicros / four->cpuMicros,
                sixtyFour->cpuMicros <= 1.5 * four->cpuMicros ? "within" : "NOT within");
  std::printf(
      "answers_per_s: all nodes' answers a second while every node was answering\n"
      "cpu_us_per_answer: the doors' CPU, less that of the same nodes starting and leaving\n"
      "vs_cat: as many `cat` processes' rate of the same keys against it\n"
      "each figure the median of %d rounds\n",
      kRounds);
  if (failed > 0) std::printf("%d node(s) failed or answered short\n", failed);
  return failed > 0 ? 1 : 0;
}
