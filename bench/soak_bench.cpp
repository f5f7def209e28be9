// Soak run of the door as callers use it, not a CI test: 16 nodes at once,
// each a real frothwit process on a standard input/output line fed the
// keys of a whole game, 500 new players in all, one node in five killed
// (SIGKILL) at a random moment and its caller calling again, while a
// utility process adds players and deletes the ones it added (the file is
// compacted and the door's players move under the running doors). Then
// PLAYERS.DAT is read back and the report says how many players were lost,
// duplicated or torn (the goal is 0 of each), how many sessions hung, and
// the run's time beside the time of the same number of `true` processes.
//
//   soak_bench [PLAYERS [NODES]]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/player_scan.h"
#include "common/record_file.h"
#include "door_prompts.h"
#include "editor/editor_state.h"
#include "editor/record_operations.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuestions = 40;
constexpr int kRoundsPerGame = 3;
constexpr auto kSessionLimit = std::chrono::seconds(10);

std::string g_door;  // the frothwit program

void MakeDoorDirectory() {
  std::ofstream("FROTHWIT.CFG", std::ios::binary)
      << "Soak BBS\r\nSysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n";
  std::ofstream("INSTRUCT.FW", std::ios::binary) << "Answer A to D.\r\n";
  QuestionFile bank;
  if (CreateQuestionFile(bank, EmptyQuestion()) != 0) std::abort();
  for (int n = 1; n <= kQuestions; ++n) {
    QuestionRec q = EmptyQuestion();
    q.QuestionLine1 = "Soak question " + std::to_string(n);
    for (int k = 0; k < 4; ++k) q.Answers[k] = "Answer " + std::string(1, static_cast<char>('A' + k));
    q.CorrectAnswer = static_cast<uint8_t>(1 + n % 4);
    if (AppendQuestion(bank, q) != 0) std::abort();
  }
  CloseQuestionFile(bank);
  PlayerFile players;
  if (CreatePlayerFile(players, DoorEmptyPlayer()) != 0) std::abort();
  ClosePlayerFile(players);
}

std::string PlayerName(int i) { return "Soak Player " + std::to_string(i); }

std::string DropFile(const std::string& name) {
  return "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n" + name +
         "\r\nTown\r\n1\r\n2\r\npw\r\n100\r\n5\r\n01/01/24\r\n3600\r\n45\r\nNG\r\n24\r\n";
}

// The prompts of a game and what a caller types at each: yes at the adult
// question (a new player), kRoundsPerGame questions answered A, the
// rankings once, then stop; any key wherever one is asked for.
using bench::Prompt;
constexpr Prompt kPrompts[] = {
    {"(y/N): ", 0},
    {"Your Choice (Q, L, I, S) [", 1},
    {"\nD: ", 2},  // the answer prompt itself may be garbled by drink
    {" to reveal correct answer: ", 3},
    {"Press Any Key to Continue: ", 4},
    {"Press (", 4},
};

struct Session {
  pid_t pid = -1;
  int keysFd = -1;
  int outFd = -1;
  int player = 0;
  int rounds = 0;
  bool listed = false;
  bool killAt = false;
  bool hung = false;
  bench::DoorScreen screen;
  Clock::time_point started, killTime;
};

void Type(Session& s, const std::string& keys) {
  if (write(s.keysFd, keys.data(), keys.size()) < 0) {
    // The door has gone; its end is seen by waitpid.
  }
}

// Answers every prompt that has appeared since the last one answered.
void AnswerPrompts(Session& s) {
  s.screen.Read(s.outFd);
  while (const Prompt* found = s.screen.Next(kPrompts)) {
    switch (found->kind) {
      case 0:
        Type(s, "y\r");
        break;
      case 1:
        if (s.rounds < kRoundsPerGame) {
          ++s.rounds;
          Type(s, "q\r");
        } else if (!s.listed) {
          s.listed = true;
          Type(s, "l\r");
        } else {
          Type(s, "s\r");
        }
        break;
      case 2:
        Type(s, "a\r");
        break;
      case 3:
        Type(s, "\r");
        break;
      default:
        Type(s, " ");
        break;
    }
  }
}

Session StartSession(int node, int player, bool kill, std::mt19937& rng) {
  // Each node's BBS writes its own DOOR.SYS.
  const std::string drop = "node" + std::to_string(node) + "/DOOR.SYS";
  fs::create_directories(fs::path(drop).parent_path());
  std::ofstream(drop, std::ios::binary) << DropFile(PlayerName(player));
  Session s;
  s.player = player;
  s.started = Clock::now();
  const bench::PipedProgram p =
      bench::StartOnPipes(g_door, {"frothwit", drop, std::to_string(node), "/STDIO"});
  s.pid = p.pid;
  s.keysFd = p.keys;
  s.outFd = p.screen;
  s.killAt = kill;
  s.killTime = s.started + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(rng));
  return s;
}

// The utility's side: players added and, once there are a few, the oldest
// of its own deleted (compacting the file), until told to stop. Its log of
// names added and deleted goes to `logPath`.
void RunUtility(const std::string& logPath, int rounds) {
  std::ofstream log(logPath);
  EditorStateRec editor;
  UseEditor(&editor);
  if (OpenPlayerFile(Ed().playerFile) != 0) _exit(3);
  std::vector<std::string> mine;
  for (int i = 0; i < rounds; ++i) {
    PlayerRec p = EmptyPlayer();
    p.Name = "Sysop Added " + std::to_string(i);
    if (AppendNewPlayer(p) == 0) {
      log << "+" << p.Name << "\n" << std::flush;
      mine.push_back(p.Name);
    }
    if (mine.size() > 5) {
      PlayerRec found;
      int32_t at = FindPlayerPosition(Ed().playerFile, mine.front(), found);
      if (at > 0 && DeletePlayerAt(at) == 0) log << "-" << mine.front() << "\n" << std::flush;
      mine.erase(mine.begin());
    }
    usleep(2000);
  }
  ClosePlayerFile(Ed().playerFile);
  _exit(0);
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same number of process starts of /bin/true, for scale.
double TrueProcesses(int count) {
  Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/true", "true", static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(pid, nullptr, 0);
  }
  return SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int players = argc > 1 ? std::atoi(argv[1]) : 500;
  const int nodes = argc > 2 ? std::atoi(argv[2]) : 16;
  g_door = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "frothwit").string();
  if (!fs::exists(g_door)) {
    std::fprintf(stderr, "soak_bench: %s not built\n", g_door.c_str());
    return 2;
  }
  char pattern[] = "/tmp/fw_soak_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  fs::current_path(dir);
  MakeDoorDirectory();
  signal(SIGPIPE, SIG_IGN);

  std::mt19937 rng(12345);
  const Clock::time_point start = Clock::now();
  pid_t utility = fork();
  if (utility == 0) RunUtility("utility.log", players);

  std::vector<int> queue;
  for (int i = 1; i <= players; ++i) queue.push_back(i);
  std::map<int, Session> running;  // by node
  std::set<int> finished;          // players whose game ended normally
  std::set<int> played;            // players with at least one session started
  int sessions = 0, killed = 0, hung = 0, failed = 0;
  size_t next = 0;
  while (next < queue.size() || !running.empty()) {
    for (int node = 1; node <= nodes && next < queue.size(); ++node) {
      if (running.count(node)) continue;
      int player = queue[next++];
      bool kill = std::uniform_int_distribution<int>(0, 4)(rng) == 0 && !played.count(player);
      running[node] = StartSession(node, player, kill, rng);
      played.insert(player);
      ++sessions;
    }
    for (auto it = running.begin(); it != running.end();) {
      Session& s = it->second;
      int status = 0;
      pid_t done = waitpid(s.pid, &status, WNOHANG);
      if (done == 0) {
        AnswerPrompts(s);
        if (s.killAt && Clock::now() >= s.killTime) {
          kill(s.pid, SIGKILL);
          s.killAt = false;
        } else if (!s.hung && Clock::now() - s.started > kSessionLimit) {
          kill(s.pid, SIGKILL);
          s.hung = true;
          ++hung;
          if (std::getenv("SOAK_DEBUG")) {
            const std::string& output = s.screen.output;
            std::string tail = output.substr(output.size() > 400 ? output.size() - 400 : 0);
            for (char& c : tail)
              if (c == '\033') c = '~';
            std::fprintf(stderr, "hung session of %s, last output:\n%s\n", PlayerName(s.player).c_str(),
                         tail.c_str());
          }
        }
        ++it;
        continue;
      }
      close(s.keysFd);
      close(s.outFd);
      if (s.hung) {
        queue.push_back(s.player);
      } else if (WIFSIGNALED(status)) {
        ++killed;
        queue.push_back(s.player);  // the caller calls again
      } else if (WEXITSTATUS(status) == 0) {
        finished.insert(s.player);
      } else {
        ++failed;
      }
      it = running.erase(it);
    }
    // Until a door writes (or the next kill is due).
    std::vector<struct pollfd> watch;
    for (const auto& [node, s] : running) watch.push_back({s.outFd, POLLIN, 0});
    poll(watch.data(), watch.size(), 5);
  }
  kill(utility, SIGTERM);
  waitpid(utility, nullptr, 0);
  const double soakSeconds = SecondsSince(start);

  // What the file holds.
  std::map<std::string, int> records;
  int torn = 0;
  const auto size = fs::file_size(kPlayersFileName);
  if (size % kPlayerRecSize != 0) ++torn;
  PlayerFile f;
  if (OpenPlayerFile(f) != 0) std::abort();
  int32_t position = 0;
  if (ScanPlayers(f, [&](const PlayerRec& p) {
        ++position;
        ++records[p.Name];
        if (p.RecordNo != position) ++torn;
        return true;
      }) != 0)
    std::abort();
  ClosePlayerFile(f);
  std::set<std::string> sysopKept;
  std::ifstream log("utility.log");
  for (std::string line; std::getline(log, line);) {
    if (line.empty()) continue;
    if (line[0] == '+') sysopKept.insert(line.substr(1));
    if (line[0] == '-') sysopKept.erase(line.substr(1));
  }
  int lost = 0, duplicated = 0, unknown = 0;
  for (int i : finished)
    if (records.count(PlayerName(i)) == 0) ++lost;
  for (const std::string& name : sysopKept)
    if (records.count(name) == 0) ++lost;
  for (const auto& [name, count] : records) {
    if (count > 1) duplicated += count - 1;
    bool door = name.rfind("Soak Player ", 0) == 0, sysop = name.rfind("Sysop Added ", 0) == 0;
    if (!door && !sysop) ++unknown;
    if (sysop && !sysopKept.count(name)) ++lost;  // a deleted player came back
  }
  torn += unknown;

  const double trueSeconds = TrueProcesses(sessions);
  std::printf("soak: %d players, %d nodes, %d sessions (%d killed, %d hung, %d failed), %zu records\n",
              players, nodes, sessions, killed, hung, failed, records.size());
  std::printf("players lost: %d   duplicated: %d   torn: %d   (goal 0 0 0)\n", lost, duplicated, torn);
  std::printf("time: %.2f s for the soak, %.2f s for %d /bin/true processes (ratio %.1f)\n", soakSeconds,
              trueSeconds, sessions, soakSeconds / (trueSeconds > 0 ? trueSeconds : 1));
  fs::current_path("/");
  fs::remove_all(dir);
  return lost == 0 && duplicated == 0 && torn == 0 && hung == 0 ? 0 : 1;
}
