// Display files and BBS art through the ANSI interpreter of the local
// screen: whatever the bytes, the cursor stays on the 80 x 25 screen.
#include "fuzz_support.h"
#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ResetScreen();
  platform::ResetAnsiParser();
  // In two pieces, as a file arrives in reads: a sequence may be cut.
  size_t cut = size / 2;
  platform::AnsiWrite(fuzz::AsText(data, cut));
  platform::AnsiWrite(fuzz::AsText(data + cut, size - cut));
  const platform::ScreenState& screen = platform::Screen();
  fuzz::Require(screen.cursorCol >= 0 && screen.cursorCol < 80, "cursor column on the screen");
  fuzz::Require(screen.cursorRow >= 0 && screen.cursorRow < 25, "cursor row on the screen");
  return 0;
}
