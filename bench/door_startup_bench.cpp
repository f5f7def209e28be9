// The door's start-up with a PLAYERS.DAT of 32767 players: CPU time from
// the program's entry to the opening screen's key prompt (configuration
// under the lock, drop file, data files opened, opening screen sent), and
// the lookup of the caller among all players that follows (a newcomer, so
// every record is read). Runs whole sessions under the simulated clock; the
// local console goes nowhere.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/record_file.h"
#include "door/door_console.h"
#include "door/door_context.h"
#include "game/game_state.h"
#include "game/main_flow.h"
#include "platform/process/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/keyboard.h"
#include "screenkit/kit_context.h"

namespace {

constexpr int kPlayers = 32767;

double CpuMillis() {
  struct timespec now {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct StartupProbe {
  std::string console;
  double start = 0;
  double atIntro = -1;
  double atQuestion = -1;
};
StartupProbe g_probe;

// The first wait is the opening screen's key prompt, the next one after it
// the adult-content question that follows the lookup.
void OnIdle() {
  StartupProbe& probe = g_probe;
  if (probe.atIntro < 0) {
    probe.atIntro = CpuMillis();
    platform::PushKeys(" ");
  } else if (probe.atQuestion < 0 && probe.console.find("(y/N): ") != std::string::npos) {
    probe.atQuestion = CpuMillis();
    platform::PushKeys("n\r ");
  }
}

void MakeDoorDirectory() {
  std::ofstream("FROTHWIT.CFG", std::ios::binary)
      << "Bench BBS\r\nSysop\r\nBULL.ASC\r\nBULL.ANS\r\nN\r\n0\r\nN\r\n0\r\n";
  std::ofstream("DOOR.SYS", std::ios::binary)
      << "COM0:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nNEW CALLER\r\nTown\r\n1\r\n2\r\npw\r\n"
         "100\r\n5\r\n01/01/24\r\n3600\r\n45\r\nGR\r\n24\r\n";
  QuestionFile bank;
  if (CreateQuestionFile(bank, EmptyQuestion()) != 0) std::abort();
  QuestionRec question;
  question.QuestionLine1 = "Question?";
  if (AppendQuestion(bank, question) != 0) std::abort();
  CloseQuestionFile(bank);
  PlayerFile players;
  if (CreatePlayerFile(players, DoorEmptyPlayer()) != 0) std::abort();
  for (int n = 1; n <= kPlayers; ++n) {
    PlayerRec player;
    player.RecordNo = static_cast<int16_t>(n);
    player.Name = "Player " + std::to_string(n);
    player.Score = n % 97;
    player.LastDate = "02/29/2024";
    if (WritePlayer(players, player) != 0) std::abort();
  }
  ClosePlayerFile(players);
}

void BM_StartupToIntroWith32767Players(benchmark::State& state) {
  KitContext kit;
  UseKit(&kit);
  DoorContext door;
  UseDoor(&door);
  GameStateRec game;
  UseGame(&game);
  std::filesystem::path home = std::filesystem::current_path();
  char pattern[] = "/tmp/fw_startup_bench_XXXXXX";
  std::filesystem::path dir = mkdtemp(pattern);
  std::filesystem::current_path(dir);
  MakeDoorDirectory();
  platform::UseSimulatedClock(2024, 3, 15, 10, 0, 30);
  platform::SetConsoleSink(platform::ConsoleSink::kNowhere);
  platform::SetKeyboardDescriptor(-1);
  double lookup = 0;
  for (auto _ : state) {
    g_probe = StartupProbe{};
    DoorCaptureConsole(&g_probe.console);
    DoorSetIdleObserver(&OnIdle);
    platform::ClearScriptedKeys();
    platform::PushKeysAt(INT64_C(1) << 60, "\x01");
    char* argv[] = {const_cast<char*>("frothwit"), const_cast<char*>("DOOR.SYS")};
    g_probe.start = CpuMillis();
    int code = RunFrothwit(2, argv);
    DoorSetIdleObserver(nullptr);
    DoorCaptureConsole(nullptr);
    if (code != 0 || g_probe.atQuestion < 0) {
      state.SkipWithError("the session did not reach the adult-content question");
      break;
    }
    state.SetIterationTime((g_probe.atIntro - g_probe.start) / 1e3);
    lookup += g_probe.atQuestion - g_probe.atIntro;
  }
  state.counters["lookup_cpu_ms"] = benchmark::Counter(lookup, benchmark::Counter::kAvgIterations);
  platform::ClearScriptedKeys();
  platform::UseRealClock();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
  UseGame(nullptr);
  UseDoor(nullptr);
  UseKit(nullptr);
}
BENCHMARK(BM_StartupToIntroWith32767Players)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
