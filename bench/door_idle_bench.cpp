// A local session idling at the main menu prompt on the real clock for ten
// seconds: the door's waiting loop (watch step, then the wait primitive).
// Reported as the CPU time used (user + system) over those seconds as a
// fraction of one core; the aim is below 0.001 (0.1%). Run twice: alone,
// and with a sysop watching through the console socket (a child process
// that takes the frames as fw_node watch does); the watcher must add no
// wake-ups and next to no CPU.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/record_file.h"
#include "door/console_protocol.h"
#include "door/door_console.h"
#include "door/door_context.h"
#include "door/node_console.h"
#include "game/game_state.h"
#include "game/main_flow.h"
#include "platform/process/clock.h"
#include "platform/process/unix_socket.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "screenkit/kit_context.h"

namespace {

double CpuSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const struct timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double WallSeconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

struct IdleProbe {
  std::string console;
  double seconds = 10;
  bool atMenu = false;
  bool done = false;
  double cpuStart = 0, wallStart = 0;
  double cpu = 0, wall = 0;
  long wakeups = 0;
  int keysAfter = 0;  // blanks typed at the prompts on the way out
  bool watched = false;
  pid_t watcher = -1;
  int settling = 0;
};
IdleProbe g_probe;

// A sysop watching the node: connects, asks to watch and takes every frame
// until the door ends the call. Returns the child's pid.
pid_t StartWatcher() {
  std::string path(NodeConsolePath());
  pid_t child = fork();
  if (child != 0) return child;
  int fd = -1;
  std::string reason;
  if (platform::ConnectLocalSocket(path, fd, reason) != platform::ConnectResult::kConnected) _exit(1);
  platform::SendLocalMessage(fd, ConsoleMessageText(ConsoleMessage::kWatch, std::string(1, '\0')));
  for (;;) {
    platform::WaitReadable(fd, -1);
    std::string message;
    bool cut = false;
    if (platform::ReceiveLocalMessage(fd, message, kMaxConsoleMessage, cut) == platform::ReceiveResult::kGone)
      _exit(0);
  }
}

// Called at every wait of the door: measures from the first wait at the
// menu prompt, and after the measured time types the keys that end the
// session (S, then a blank at each prompt on the way out).
void OnIdle() {
  IdleProbe& probe = g_probe;
  if (probe.done) {
    // The way out: the rankings and the goodbye wait at "Press Any Key"
    // prompts; each wait with no key left gets a blank (a bounded number).
    if (!platform::KeyPressed() && probe.keysAfter < 50) {
      ++probe.keysAfter;
      platform::PushKeys(" ");
    }
    return;
  }
  if (!probe.atMenu) {
    if (probe.console.find("Your Choice (Q, L, I, S) [") == std::string::npos) return;
    // The watcher's arrival (the accept, its request, the whole first
    // frame) is not counted: only its staying.
    if (probe.watched && probe.watcher < 0) probe.watcher = StartWatcher();
    if (probe.watched && (!NodeConsoleWatched() || ++probe.settling < 3)) return;
    probe.atMenu = true;
    probe.cpuStart = CpuSeconds();
    probe.wallStart = WallSeconds();
    return;
  }
  ++probe.wakeups;
  if (WallSeconds() - probe.wallStart < probe.seconds) return;
  probe.cpu = CpuSeconds() - probe.cpuStart;
  probe.wall = WallSeconds() - probe.wallStart;
  probe.done = true;
  platform::PushKeys("s\r");
}

void MakeDoorDirectory() {
  std::ofstream("FROTHWIT.CFG", std::ios::binary)
      << "Bench BBS\r\nSysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n";
  std::ofstream("INSTRUCT.FW", std::ios::binary) << "Instructions.\r\n";
  QuestionFile bank;
  if (CreateQuestionFile(bank, EmptyQuestion()) != 0) std::abort();
  QuestionRec question;
  question.QuestionLine1 = "Question?";
  if (AppendQuestion(bank, question) != 0) std::abort();
  CloseQuestionFile(bank);
}

void BM_IdleAtMenuPrompt(benchmark::State& state) {
  KitContext kit;
  UseKit(&kit);
  DoorContext door;
  UseDoor(&door);
  GameStateRec game;
  UseGame(&game);
  std::filesystem::path home = std::filesystem::current_path();
  char pattern[] = "/tmp/fw_idle_bench_XXXXXX";
  std::filesystem::path dir = mkdtemp(pattern);
  std::filesystem::current_path(dir);
  MakeDoorDirectory();
  platform::UseRealClock();
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
  platform::SetKeyboardDescriptor(-1);
  setenv("FROTHWIT_RUN_DIR", (dir / "run").c_str(), 1);
  for (auto _ : state) {
    g_probe = IdleProbe{};
    g_probe.seconds = static_cast<double>(state.range(0));
    g_probe.watched = state.range(1) != 0;
    DoorCaptureConsole(&g_probe.console);
    DoorSetIdleObserver(&OnIdle);
    platform::ClearScriptedKeys();
    // Name, ANSI, the intro's key, yes to the adult question; a key far in
    // the future keeps the keyboard present while the door idles.
    platform::PushKeys("Idle Bench\r\r y\r");
    platform::PushKeysAt(platform::ClockMillis() + 3600 * 1000, "\x01");
    char* argv[] = {const_cast<char*>("frothwit"), const_cast<char*>("/L")};
    if (RunFrothwit(2, argv) != 0 || !g_probe.done)
      state.SkipWithError("the session did not idle at the menu");
    DoorSetIdleObserver(nullptr);
    DoorCaptureConsole(nullptr);
    CloseNodeConsole();  // the watcher is told the call is over
    if (g_probe.watcher > 0) {
      int status = 0;
      waitpid(g_probe.watcher, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the watcher could not watch");
    }
  }
  state.counters["cpu_fraction_of_core"] = g_probe.cpu / g_probe.wall;
  state.counters["wakeups_per_second"] = g_probe.wakeups / g_probe.wall;
  platform::ClearScriptedKeys();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
  UseGame(nullptr);
  UseDoor(nullptr);
  UseKit(nullptr);
}
BENCHMARK(BM_IdleAtMenuPrompt)
    ->ArgNames({"seconds", "watched"})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
