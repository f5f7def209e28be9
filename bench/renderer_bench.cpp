// What the terminal renderer sends: bytes in proportion to the cells that
// changed (counter "bytes" per frame), and how fast the local console's
// interpreter takes text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/terminal/console.h"

namespace {

using platform::RenderScreenDiff;
using platform::ScreenState;

// A busy screen: every line full of text in changing colours.
ScreenState ColorfulScreen() {
  ScreenState screen;
  for (int row = 0; row < platform::kScreenRows; ++row)
    for (int col = 0; col < platform::kScreenCols; ++col)
      screen.cells[row][col] = {static_cast<uint8_t>('A' + (row + col) % 26),
                                static_cast<uint8_t>(((col / 8) % 16) | ((row % 8) << 4))};
  return screen;
}

void ReportBytes(benchmark::State& state, const std::string& out) {
  state.counters["bytes"] = static_cast<double>(out.size());
}

void BM_UnchangedScreen(benchmark::State& state) {
  ScreenState screen = ColorfulScreen();
  std::string out;
  for (auto _ : state) {
    out = RenderScreenDiff(screen, screen, false);
    benchmark::DoNotOptimize(out);
  }
  ReportBytes(state, out);
}
BENCHMARK(BM_UnchangedScreen);

void BM_OneChangedCell(benchmark::State& state) {
  ScreenState prev = ColorfulScreen();
  ScreenState next = prev;
  next.cells[12][40] = {'*', 0x4E};  // yellow on red, away from the cursor
  std::string out;
  for (auto _ : state) {
    int attr = -1;  // worst case: the terminal's colours unknown
    out = RenderScreenDiff(prev, next, false, &attr);
    benchmark::DoNotOptimize(out);
  }
  ReportBytes(state, out);
}
BENCHMARK(BM_OneChangedCell);

void BM_TypedCharacter(benchmark::State& state) {
  // The common case at a prompt: one character at the cursor, cursor on.
  ScreenState prev;
  prev.cursorCol = 10;
  ScreenState next = prev;
  next.cells[0][10] = {'x', 0x1F};
  next.cursorCol = 11;
  std::string out;
  for (auto _ : state) {
    int attr = 0x1F;
    out = RenderScreenDiff(prev, next, false, &attr);
    benchmark::DoNotOptimize(out);
  }
  ReportBytes(state, out);
}
BENCHMARK(BM_TypedCharacter);

void BM_ChangedCells(benchmark::State& state) {
  // Bytes grow with the number of changed cells, scattered over the screen.
  ScreenState prev = ColorfulScreen();
  ScreenState next = prev;
  int cells = static_cast<int>(state.range(0));
  for (int i = 0; i < cells; ++i) {
    int index = (i * 7919) % (platform::kScreenCols * platform::kScreenRows);
    next.cells[index / platform::kScreenCols][index % platform::kScreenCols].ch = '#';
  }
  std::string out;
  for (auto _ : state) {
    int attr = -1;
    out = RenderScreenDiff(prev, next, false, &attr);
    benchmark::DoNotOptimize(out);
  }
  ReportBytes(state, out);
}
BENCHMARK(BM_ChangedCells)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

void BM_FullRepaint(benchmark::State& state) {
  ScreenState screen = state.range(0) ? ColorfulScreen() : ScreenState{};
  std::string out;
  for (auto _ : state) {
    out = RenderScreenDiff(screen, screen, true);
    benchmark::DoNotOptimize(out);
  }
  ReportBytes(state, out);
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->ArgName("colourful");

void BM_AnsiWrite(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "\033[1;33;44mQuestion \033[0;37m text of a line\r\n\033[10;5H\xC9\xCD\xBB";
  for (auto _ : state) {
    platform::AnsiWrite(text);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AnsiWrite);

}  // namespace

BENCHMARK_MAIN();
