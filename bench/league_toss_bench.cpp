// A league hub with 500 member boards of 1000 players each tosses a month's
// packets, as the sysop's nightly job runs it (`fw_league toss`: every
// signature checked, every field read, the newest standings kept, the
// table written and sent to all 500 members through the outbound), beside
// `cat` reading the same packets in the same run; at the end the toss's
// time as a ratio to cat's (the goal: within 3x). Times are wall-clock:
// both run as child processes through the shell.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/league_config.h"
#include "common/league_keys.h"
#include "common/league_packet.h"
#include "common/league_toss.h"
#include "platform/process/clock.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBoards = 500;
constexpr int kPlayersPerBoard = 1000;

struct HubDir {
  fs::path root;
  fs::path hub;
  fs::path store;  // the month's packets as the mailer brought them
  uintmax_t bytes = 0;
};

std::string FwLeague() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "fw_league").string();
}

HubDir MakeHub() {
  HubDir dir;
  char pattern[] = "/tmp/fw_league_bench_XXXXXX";
  dir.root = mkdtemp(pattern);
  dir.hub = dir.root / "hub";
  dir.store = dir.root / "store";
  fs::create_directories(dir.hub);
  fs::create_directories(dir.store);
  fs::create_directories(dir.root / "inbound");
  if (!common::LeagueCryptoReady()) std::abort();
  common::LeagueConfig config;
  config.hub = true;
  config.name = "Bench League";
  common::ParseFtnAddress("21:1/1", config.address);
  config.outbound = (dir.root / "outbound").string();
  config.inbound = (dir.root / "inbound").string();
  common::LeagueKeyPair hubKeys;
  if (common::MakeLeagueKeyFile((dir.hub / "LEAGUE.KEY").string(), hubKeys) != 0) std::abort();
  std::string month = common::LeagueMonthNow();
  int64_t serial = platform::ClockMillis();
  for (int b = 0; b < kBoards; ++b) {
    common::LeagueKeyPair keys;
    if (common::MakeLeagueKeyFile((dir.root / "board.key").string(), keys) != 0) std::abort();
    fs::remove(dir.root / "board.key");
    common::LeagueMember member;
    member.address = common::FtnAddress{21, 2 + b / 100, b % 100 + 1, 0};
    member.publicKey = keys.publicKey;
    member.name = "Bench Board " + std::to_string(b + 1);
    config.members.push_back(member);
    common::StandingsPacket packet;
    packet.from = member.address;
    packet.to = config.address;
    packet.month = month;
    packet.serial = serial;
    for (int p = 0; p < kPlayersPerBoard; ++p) {
      int32_t score = (p * 7919 + b * 104729) % 5000;
      int16_t beers = static_cast<int16_t>((p * 31 + b) % 300);
      packet.players.push_back(common::LeaguePlayer{
          "Player " + std::to_string(p + 1) + " of board " + std::to_string(b + 1), score, beers});
    }
    std::string bytes = common::MakeStandingsPacket(packet, keys);
    dir.bytes += bytes.size();
    FILE* file = std::fopen((dir.store / ("s" + std::to_string(b) + ".fwl")).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  if (common::WriteLeagueConfig(dir.hub.string(), config) != 0) std::abort();
  return dir;
}

HubDir& Hub() {
  static HubDir dir = MakeHub();
  return dir;
}

// The inbound as the mailer leaves it, and the hub as before its first
// toss of the month (nothing kept, nothing sent, nothing tossed). What the
// last run left is moved aside, not removed: a file system that has just
// freed thousands of files is slower at making new ones for a minute or
// so, which no nightly toss meets, and it would be charged to the toss.
void FreshInbound() {
  HubDir& dir = Hub();
  static int run = 0;
  fs::path aside = dir.root / "aside" / std::to_string(++run);
  fs::create_directories(aside);
  for (const char* leftover : {"outbound", "outbound.000", "inbound"}) {
    if (fs::exists(dir.root / leftover)) fs::rename(dir.root / leftover, aside / leftover);
  }
  if (fs::exists(dir.hub / "league")) fs::rename(dir.hub / "league", aside / "league");
  fs::create_directories(dir.root / "inbound");
  for (const auto& entry : fs::directory_iterator(dir.store))
    fs::create_hard_link(entry.path(), dir.root / "inbound" / entry.path().filename());
}

double RunTimed(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Measure(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    FreshInbound();
    double seconds = RunTimed(command);
    if (seconds < 0) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Hub().bytes));
  state.counters["packets"] = kBoards;
}

void BM_HubToss(benchmark::State& state) {
  std::string command =
      "cd '" + Hub().hub.string() + "' && FROTHWIT_LOG=/dev/null " + FwLeague() + " toss > /dev/null";
  Measure(state, command);
}

void BM_CatPackets(benchmark::State& state) {
  Measure(state, "cat '" + (Hub().root / "inbound").string() + "'/*.fwl > /dev/null");
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    auto toss = times_.find("BM_HubToss/iterations:5/manual_time");
    auto cat = times_.find("BM_CatPackets/iterations:5/manual_time");
    if (toss == times_.end() || cat == times_.end() || cat->second <= 0) return;
    double ratio = toss->second / cat->second;
    std::printf(
        "\n%d packets of %d players, %.1f MB: toss %.1f ms, cat %.1f ms: %.2fx (goal: 3x or less)%s\n",
        kBoards, kPlayersPerBoard, Hub().bytes / 1e6, toss->second, cat->second, ratio,
        ratio <= 3.0 ? "" : "  (over 3x)");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_CatPackets)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_HubToss)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  // FW_BENCH_KEEP keeps the hub for a closer look (a profiler, by hand).
  if (std::getenv("FW_BENCH_KEEP") == nullptr) {
    fs::remove_all(Hub().root);
  } else {
    FreshInbound();
    std::printf("kept: %s\n", Hub().root.c_str());
  }
  return 0;
}
