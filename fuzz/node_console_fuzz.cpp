// The node console's messages as both sides take them from the socket: the
// door's reading of fw_node's requests and keys, and fw_node's reading of
// the door's frames and node lines. A malformed message is refused, never
// applied in part.
#include "door/console_protocol.h"
#include "fuzz_support.h"
#include "platform/terminal/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view message = fuzz::AsText(data, size);
  ConsoleMessage type;
  std::string_view payload;
  if (!SplitConsoleMessage(message, type, payload)) return 0;
  int32_t value = 0;
  ReadInt32(payload, 0, value);
  ValidConsoleKeys(payload);

  platform::ScreenState screen;
  const platform::ScreenState before = screen;
  if (ApplyFrame(payload, screen)) {
    fuzz::Require(
        screen.cursorCol >= 0 && screen.cursorCol < 80 && screen.cursorRow >= 0 && screen.cursorRow < 25,
        "cursor on the screen");
  } else {
    fuzz::Require(std::string_view(reinterpret_cast<const char*>(&screen.cells), sizeof screen.cells) ==
                      std::string_view(reinterpret_cast<const char*>(&before.cells), sizeof before.cells),
                  "a refused frame changes nothing");
  }

  NodeInfo info;
  if (DecodeNodeInfo(payload, info)) {
    NodeInfo again;
    fuzz::Require(DecodeNodeInfo(EncodeNodeInfo(info), again), "node line round trip");
    fuzz::Require(again.name == info.name && again.node == info.node, "node line kept");
  }
  return 0;
}
