// The utility's whole-bank operations on a full QUESTION.DAT of 32767
// questions: deleting question 1 (every question behind it moves and is
// renumbered), writing the bank to its text file, reading that text back
// over the bank, and a shuffle of 100,000 passes; and fw_bank import and
// export run as the sysop runs them. Beside each, `cp` of a file of the
// same size in the same run, and at the end each one's time as a ratio to
// its cp (the goal: within 3x). Times are wall-clock: cp and fw_bank run as
// child processes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_bank.h"
#include "common/question_text.h"
#include "common/record_file.h"
#include "editor/editor_state.h"
#include "editor/record_operations.h"
#include "platform/process/random.h"

namespace fs = std::filesystem;

namespace {

using bench::kFullBank;
constexpr int32_t kShufflePasses = 100000;

// The bench bank's question i, with counters of its own.
QuestionRec CountedQuestion(int32_t i) {
  QuestionRec q = bench::BenchQuestion(i);
  q.TimesRight = static_cast<int16_t>(i % 100);
  q.TimesWrong = static_cast<int16_t>(i % 37);
  return q;
}

void WriteFullBank(const std::string& path) { bench::WriteFullBank(path, CountedQuestion); }

// A scratch directory, the working directory of the whole run, holding the
// full bank (opened as the utility opens it), its text file, and files of
// the same sizes for cp.
struct BenchDir {
  std::string dir;
  uintmax_t bankSize = 0;
  uintmax_t textSize = 0;
};

BenchDir& Dir() {
  static EditorStateRec editor;  // the utility's state for every benchmark of the run
  static BenchDir bench = [] {
    UseEditor(&editor);
    BenchDir made;
    char pattern[] = "/tmp/fw_bench_editor_XXXXXX";
    made.dir = mkdtemp(pattern);
    fs::current_path(made.dir);
    WriteFullBank("QUESTION.DAT");
    if (OpenQuestionFile(Ed().questionFile) != 0) std::abort();
    if (ExportQuestionText(Ed().questionFile, "FULL.TXT").code != 0) std::abort();
    made.bankSize = fs::file_size("QUESTION.DAT");
    made.textSize = fs::file_size("FULL.TXT");
    fs::copy_file("QUESTION.DAT", "BANK_SIZE.BIN");
    fs::copy_file("QUESTION.DAT", "TOOL.DAT");
    fs::copy_file("FULL.TXT", "TEXT_SIZE.BIN");
    platform::SeedRandom(1);
    std::atexit([] {
      CloseQuestionFile(Ed().questionFile);
      fs::current_path("/");
      fs::remove_all(Dir().dir);
    });
    return made;
  }();
  return bench;
}

int32_t Count() {
  int32_t records = 0;
  if (QuestionRecordCount(Ed().questionFile, records) != 0) std::abort();
  return records - 1;
}

void Cp(benchmark::State& state, const char* source, uintmax_t size) {
  std::string command = std::string("cp ") + source + " CP_COPY.BIN";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_DeleteQuestionOne(benchmark::State& state) {
  Dir();
  for (auto _ : state) {
    if (DeleteQuestionAt(1) != 0) state.SkipWithError("delete failed");
    state.PauseTiming();
    QuestionRec q = CountedQuestion(1);  // back to a full bank for the next round
    if (AppendNewQuestion(q) != 0) std::abort();
    state.ResumeTiming();
  }
  if (Count() != kFullBank) state.SkipWithError("bank not full");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Dir().bankSize));
}

void BM_CpBankSize(benchmark::State& state) { Cp(state, "BANK_SIZE.BIN", Dir().bankSize); }

void BM_ExportBank(benchmark::State& state) {
  Dir();
  for (auto _ : state) {
    TextTransferResult r = ExportQuestionText(Ed().questionFile, "OUT.TXT");
    if (r.code != 0 || r.questions != kFullBank) state.SkipWithError("export failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Dir().textSize));
}

void BM_CpTextSize(benchmark::State& state) { Cp(state, "TEXT_SIZE.BIN", Dir().textSize); }

void BM_ImportBankOverwrite(benchmark::State& state) {
  Dir();
  for (auto _ : state) {
    TextTransferResult r = ImportQuestionText(Ed().questionFile, "FULL.TXT", ImportMode::kOverwrite);
    if (r.code != 0 || r.questions != kFullBank) state.SkipWithError("import failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Dir().bankSize));
}

void BM_Shuffle100000Passes(benchmark::State& state) {
  Dir();
  for (auto _ : state) {
    int32_t done = 0;
    if (ShuffleQuestionBank(kShufflePasses, done) != 0 || done != kShufflePasses)
      state.SkipWithError("shuffle failed");
  }
  state.SetItemsProcessed(state.iterations() * kShufflePasses);
}

// fw_bank beside this program's directory (the build tree's top).
std::string FwBank() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "fw_bank").string();
}

void RunTool(benchmark::State& state, const std::string& arguments, uintmax_t size) {
  std::string command = FwBank() + " " + arguments + " > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_FwBankImport(benchmark::State& state) {
  Dir();
  RunTool(state, "import FULL.TXT TOOL.DAT", Dir().bankSize);
}

void BM_FwBankExport(benchmark::State& state) {
  Dir();
  RunTool(state, "export TOOL.DAT TOOL.TXT", Dir().textSize);
}

// Each operation and the cp it is read against: the same bytes written
// (the bank for what rewrites the bank, the text for the exports).
const std::pair<const char*, const char*> kPairs[] = {
    {"BM_DeleteQuestionOne/real_time", "BM_CpBankSize/real_time"},
    {"BM_ExportBank/real_time", "BM_CpTextSize/real_time"},
    {"BM_ImportBankOverwrite/real_time", "BM_CpBankSize/again/real_time"},
    {"BM_Shuffle100000Passes/real_time", "BM_CpBankSize/beside_shuffle/real_time"},
    {"BM_FwBankImport/real_time", "BM_CpBankSize/beside_tool/real_time"},
    {"BM_FwBankExport/real_time", "BM_CpTextSize/beside_tool/real_time"},
};

// The console's report, with each run's time kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nTime against cp of the same bytes in this run (goal: 3x or less):\n");
    for (const auto& [operation, cp] : kPairs) {
      auto op = times_.find(operation), base = times_.find(cp);
      if (op == times_.end() || base == times_.end() || base->second <= 0) continue;
      double ratio = op->second / base->second;
      std::printf("  %-34s %8.1f ms  cp %7.1f ms  %5.2fx%s\n", operation, op->second, base->second, ratio,
                  ratio <= 3.0 ? "" : "  (over 3x)");
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_DeleteQuestionOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpBankSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportBank)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpTextSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportBankOverwrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpBankSize)->Name("BM_CpBankSize/again")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Shuffle100000Passes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpBankSize)->Name("BM_CpBankSize/beside_shuffle")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FwBankImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpBankSize)->Name("BM_CpBankSize/beside_tool")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FwBankExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpTextSize)->Name("BM_CpTextSize/beside_tool")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
