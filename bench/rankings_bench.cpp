// The two passes over a full PLAYERS.DAT (32767 players): rebuilding the
// "Top Belchers" bulletins, and the start-up search for the caller's record
// (the caller is the last player, so the whole file is read).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/player_scan.h"
#include "game/game_state.h"
#include "game/rankings.h"

namespace {

// Times two full passes over one generated player file. The first benchmark to run builds that
// file in a temporary directory, which becomes the working directory; later ones reuse it, and it
// is removed at process exit. Each benchmark opens the file before its timed loop and closes it
// after, so opening is not measured.
constexpr int kPlayers = 32767;

struct PlayerDirectory {
  std::filesystem::path home, dir;
  PlayerDirectory() {
    home = std::filesystem::current_path();
    char pattern[] = "/tmp/fw_rankings_bench_XXXXXX";
    dir = mkdtemp(pattern);
    std::filesystem::current_path(dir);
    PlayerFile players;
    // No path is passed, so the working directory must already have been changed.
    if (CreatePlayerFile(players, DoorEmptyPlayer()) != 0) std::abort();
    for (int n = 1; n <= kPlayers; ++n) {
      PlayerRec p;
      p.RecordNo = static_cast<int16_t>(n);
      p.Name = "Player Number " + std::to_string(n) + " Of The Bench";
      // Scores repeat every 5000 players: numbers 1 and 5001 both get 2919, so the rankings meet
      // ties.
      p.Score = static_cast<int32_t>((int64_t{n} * 7919) % 5000);
      // The 64-bit product matters: 32767 * 104729 is 3431655143, beyond a 32-bit int.
      p.TotalBeers = static_cast<int32_t>((int64_t{n} * 104729) % 3000);
      p.LastDate = "03/15/2024";
      if (WritePlayer(players, p) != 0) std::abort();
    }
    ClosePlayerFile(players);
  }
  ~PlayerDirectory() {
    // Leaves the scratch directory before deleting it.
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
  }
};

PlayerDirectory& Directory() {
  // Built on the first call only, so the setup cost is paid once, outside the timed loops.
  static PlayerDirectory directory;
  return directory;
}

void BM_RebuildBulletins(benchmark::State& state) {
  Directory();
  GameStateRec game;
  UseGame(&game);
  if (OpenPlayerFile(Game().Players) != 0) std::abort();
  Game().Config.AsciiBulletin = "BULLET10.ASC";
  Game().Config.AnsiBulletin = "BULLET10.ANS";
  for (auto _ : state) RebuildBulletins();
  ClosePlayerFile(Game().Players);
  // game is a local, so its pointer is withdrawn before it goes out of scope.
  UseGame(nullptr);
  state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_RebuildBulletins)->Unit(benchmark::kMillisecond);

void BM_FindLastPlayer(benchmark::State& state) {
  Directory();
  PlayerFile players;
  if (OpenPlayerFile(players) != 0) std::abort();
  const std::string name = "Player Number " + std::to_string(kPlayers) + " Of The Bench";
  for (auto _ : state) {
    PlayerRec found;
    bool ok = FindPlayerByName(players, name, found);
    benchmark::DoNotOptimize(ok);
  }
  ClosePlayerFile(players);
  // Counts players rather than searches, so the reported rate is players per second.
  state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_FindLastPlayer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
