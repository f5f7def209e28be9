// The utility's whole-bank operations on a full QUESTION.DAT of 32767
// questions: deleting question 1 (every question behind it moves and is
// renumbered), writing the bank to its text file, reading that text back
// over the bank, and a shuffle of 100,000 passes. Beside each, `cp` of a
// file of the same size, so the numbers can be read against the plain cost
// of moving that many bytes. Times are wall-clock: cp runs as a child
// process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/question_text.h"
#include "common/record_file.h"
#include "editor/editor_state.h"
#include "editor/record_operations.h"
#include "platform/process/random.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFullBank = 32767;
constexpr int32_t kShufflePasses = 100000;

QuestionRec BenchQuestion(int32_t i) {
  QuestionRec q;
  q.RecordNo = static_cast<int16_t>(i);
  q.QuestionLine1 = "Which of these is question number " + std::to_string(i) + " of the bench bank?";
  q.QuestionLine2 = "A second line for good measure";
  q.Answers[0] = "The first answer";
  q.Answers[1] = "The second answer";
  q.Answers[2] = "The third answer";
  q.Answers[3] = "The fourth answer";
  q.CorrectAnswer = static_cast<uint8_t>(1 + i % 4);
  q.TimesRight = static_cast<int16_t>(i % 100);
  q.TimesWrong = static_cast<int16_t>(i % 37);
  return q;
}

void WriteFullBank(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int32_t i = 0; i <= kFullBank; ++i) {
    QuestionBytes b = EncodeQuestion(i == 0 ? EmptyQuestion() : BenchQuestion(i));
    out.write(reinterpret_cast<const char*>(b.data()), b.size());
  }
}

// A scratch directory, the working directory of the whole run, holding the
// full bank (opened as the utility opens it), its text file, and files of
// the same sizes for cp.
struct BenchDir {
  std::string dir;
  uintmax_t bankSize = 0;
  uintmax_t textSize = 0;
};

BenchDir& Dir() {
  static BenchDir bench = [] {
    BenchDir made;
    char pattern[] = "/tmp/fw_bench_editor_XXXXXX";
    made.dir = mkdtemp(pattern);
    fs::current_path(made.dir);
    WriteFullBank("QUESTION.DAT");
    OpenQuestionFile(Ed.questionFile);
    ExportQuestionText(Ed.questionFile, "FULL.TXT");
    made.bankSize = fs::file_size("QUESTION.DAT");
    made.textSize = fs::file_size("FULL.TXT");
    fs::copy_file("QUESTION.DAT", "BANK_SIZE.BIN");
    fs::copy_file("FULL.TXT", "TEXT_SIZE.BIN");
    platform::SeedRandom(1);
    std::atexit([] {
      CloseQuestionFile(Ed.questionFile);
      fs::current_path("/");
      fs::remove_all(Dir().dir);
    });
    return made;
  }();
  return bench;
}

int32_t Count() {
  int32_t records = 0;
  QuestionRecordCount(Ed.questionFile, records);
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
    QuestionRec q = BenchQuestion(1);  // back to a full bank for the next round
    AppendNewQuestion(q);
    state.ResumeTiming();
  }
  if (Count() != kFullBank) state.SkipWithError("bank not full");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Dir().bankSize));
}

void BM_CpBankSize(benchmark::State& state) { Cp(state, "BANK_SIZE.BIN", Dir().bankSize); }

void BM_ExportBank(benchmark::State& state) {
  Dir();
  for (auto _ : state) {
    TextTransferResult r = ExportQuestionText(Ed.questionFile, "OUT.TXT");
    if (r.code != 0 || r.questions != kFullBank) state.SkipWithError("export failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Dir().textSize));
}

void BM_CpTextSize(benchmark::State& state) { Cp(state, "TEXT_SIZE.BIN", Dir().textSize); }

void BM_ImportBankOverwrite(benchmark::State& state) {
  Dir();
  for (auto _ : state) {
    TextTransferResult r = ImportQuestionText(Ed.questionFile, "FULL.TXT", ImportMode::kOverwrite);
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

}  // namespace

BENCHMARK(BM_DeleteQuestionOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpBankSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportBank)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpTextSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportBankOverwrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpBankSize)->Name("BM_CpBankSize/again")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Shuffle100000Passes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpBankSize)->Name("BM_CpBankSize/beside_shuffle")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
