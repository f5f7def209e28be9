// PLAYERS.DAT at its largest: the door's start-up lookup reads the players
// one by one until the caller's name matches, and new players are appended
// under the file lock. Also the question text import of a full bank.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/question_text.h"
#include "common/record_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFullFile = 32767;

std::string PlayerName(int32_t i) { return "Caller Number " + std::to_string(i); }

// A scratch directory holding a PLAYERS.DAT of 32767 players.
const std::string& FullPlayersDir() {
  static std::string dir = [] {
    char pattern[] = "/tmp/fw_bench_players_XXXXXX";
    std::string made = mkdtemp(pattern);
    std::ofstream out(made + "/PLAYERS.DAT", std::ios::binary);
    for (int32_t i = 0; i <= kFullFile; ++i) {
      PlayerRec p;
      p.RecordNo = static_cast<int16_t>(i);
      if (i > 0) p.Name = PlayerName(i);
      PlayerBytes b = EncodePlayer(p);
      out.write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    std::atexit([] { fs::remove_all(dir); });
    return made;
  }();
  return dir;
}

// The worst case of the lookup: the caller is the last player in the file.
void BM_ScanForLastPlayer(benchmark::State& state) {
  const std::string path = FullPlayersDir() + "/PLAYERS.DAT";
  const std::string wanted = PlayerName(kFullFile);
  for (auto _ : state) {
    PlayerFile f;
    if (OpenPlayerFile(f, path) != 0) state.SkipWithError("open failed");
    int32_t count = 0;
    if (PlayerRecordCount(f, count) != 0) std::abort();
    PlayerRec p;
    int32_t found = 0;
    for (int32_t n = 1; n < count && found == 0; ++n) {
      if (ReadPlayer(f, n, p) == 0 && p.Name == wanted) found = n;
    }
    benchmark::DoNotOptimize(found);
    ClosePlayerFile(f);
  }
  state.SetItemsProcessed(state.iterations() * kFullFile);
}
BENCHMARK(BM_ScanForLastPlayer)->Unit(benchmark::kMillisecond);

// The same lookup reading 256 players per call.
void BM_ScanForLastPlayerInChunks(benchmark::State& state) {
  const std::string path = FullPlayersDir() + "/PLAYERS.DAT";
  const std::string wanted = PlayerName(kFullFile);
  constexpr int32_t kChunk = 256;
  std::vector<PlayerRec> players;
  for (auto _ : state) {
    PlayerFile f;
    if (OpenPlayerFile(f, path) != 0) state.SkipWithError("open failed");
    int32_t count = 0;
    if (PlayerRecordCount(f, count) != 0) std::abort();
    int32_t found = 0;
    for (int32_t n = 1; n < count && found == 0; n += kChunk) {
      if (ReadPlayers(f, n, kChunk, players) != 0) break;
      for (size_t i = 0; i < players.size() && found == 0; ++i) {
        if (players[i].Name == wanted) found = n + static_cast<int32_t>(i);
      }
    }
    benchmark::DoNotOptimize(found);
    ClosePlayerFile(f);
  }
  state.SetItemsProcessed(state.iterations() * kFullFile);
}
BENCHMARK(BM_ScanForLastPlayerInChunks)->Unit(benchmark::kMillisecond);

// Appending players to a new file, each position chosen under the lock.
void BM_AppendPlayers(benchmark::State& state) {
  char pattern[] = "/tmp/fw_bench_append_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const int32_t players = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(dir + "/PLAYERS.DAT");
    PlayerFile f;
    if (CreatePlayerFile(f, DoorEmptyPlayer(), dir + "/PLAYERS.DAT") != 0) std::abort();
    state.ResumeTiming();
    for (int32_t i = 1; i <= players; ++i) {
      PlayerRec p;
      p.Name = PlayerName(i);
      if (AppendPlayer(f, p) != 0) std::abort();
    }
    ClosePlayerFile(f);
  }
  state.SetItemsProcessed(state.iterations() * players);
  fs::remove_all(dir);
}
BENCHMARK(BM_AppendPlayers)->Arg(1000)->Arg(kFullFile)->Unit(benchmark::kMillisecond);

// Importing a question text file of 32767 questions into a new bank.
void BM_ImportFullQuestionText(benchmark::State& state) {
  char pattern[] = "/tmp/fw_bench_import_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  {
    std::ofstream out(dir + "/Question.Txt", std::ios::binary);
    for (int32_t i = 1; i <= kFullFile; ++i) {
      out << "Which number is question " << i
          << "?\r\n\r\nThis one\r\nNot this\r\nNor this\r\nNeither\r\n1\r\n"
          << i % 100 << "\r\n"
          << i % 7 << "\r\n\r\n";
    }
  }
  for (auto _ : state) {
    QuestionFile bank;
    if (CreateQuestionFile(bank, EmptyQuestion(), dir + "/QUESTION.DAT") != 0) std::abort();
    TextTransferResult result = ImportQuestionText(bank, dir + "/Question.Txt", ImportMode::kOverwrite);
    if (result.questions != kFullFile) state.SkipWithError("import incomplete");
    CloseQuestionFile(bank);
  }
  state.SetItemsProcessed(state.iterations() * kFullFile);
  fs::remove_all(dir);
}
BENCHMARK(BM_ImportFullQuestionText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
