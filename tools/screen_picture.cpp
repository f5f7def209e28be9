// The screen's cells as a PNG, drawn by libansilove from the cells in the
// PC's video memory layout (its "binary" format) in the IBM PC 80 x 25 font.
#include "tools/screen_picture.h"

#include <ansilove.h>
#include <sys/mman.h>

#include <string>

namespace {

constexpr int kVgaCellWidth = 9;  // the VGA text mode's 9-pixel character cell

}  // namespace

std::string DumpScreenCells(const platform::ScreenState& screen) {
  std::string dump;
  dump.reserve(kCellDumpBytes);
  for (const auto& row : screen.cells) {
    for (const platform::ScreenCell& cell : row) {
      dump += static_cast<char>(cell.ch);
      dump += static_cast<char>(cell.attr);
    }
  }
  return dump;
}

bool ReadScreenCells(std::string_view dump, platform::ScreenState& screen, std::string& error) {
  if (dump.size() != kCellDumpBytes) {
    error =
        "a cell dump holds " + std::to_string(kCellDumpBytes) + " bytes, not " + std::to_string(dump.size());
    return false;
  }
  screen = platform::ScreenState{};
  size_t at = 0;
  for (auto& row : screen.cells) {
    for (platform::ScreenCell& cell : row) {
      cell.ch = static_cast<uint8_t>(dump[at++]);
      cell.attr = static_cast<uint8_t>(dump[at++]);
    }
  }
  return true;
}

std::string DrawScreenPng(const platform::ScreenState& screen, std::string& error) {
  std::string cells = DumpScreenCells(screen);
  ansilove_ctx context;
  ansilove_options options;
  if (ansilove_init(&context, &options) != 0) {
    error = "libansilove: " + std::string(ansilove_error(&context));
    return {};
  }
  // The library reads the cells from memory; it only unmaps a buffer that
  // is not MAP_FAILED, the state it starts in, so ours is handed back so.
  context.buffer = reinterpret_cast<uint8_t*>(cells.data());
  context.length = cells.size();
  options.columns = platform::kScreenCols;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = kVgaCellWidth;
  options.icecolors = true;
  std::string png;
  if (ansilove_binary(&context, &options) == 0) {
    png.assign(reinterpret_cast<const char*>(context.png.buffer), static_cast<size_t>(context.png.length));
  } else {
    error = "libansilove: " + std::string(ansilove_error(&context));
  }
  context.buffer = static_cast<uint8_t*>(MAP_FAILED);
  ansilove_clean(&context);
  return png;
}
