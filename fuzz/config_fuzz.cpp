// FROTHWIT.CFG and GAMEINFO.FW as the door reads them.
#include "common/game_config.h"
#include "common/game_info.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PutFile("FROTHWIT.CFG", fuzz::AsText(data, size));
  GameConfig config;
  GameConfigStatus status = ReadGameConfig(config);
  // The range check below rests on this call: it runs even after a failed read, so the limits must
  // hold whatever state the reader left.
  ClampDoorSettings(config);
  fuzz::Require(config.MinutesAllowed >= 0 && config.MinutesAllowed <= kMaxMinutesAllowed, "minutes clamped");
  fuzz::Require(status.code != 0 || status.line == 0, "a failure names its line");
  fuzz::Require(config.BbsName.size() <= kConfigTextKept, "texts cut");

  fuzz::PutFile("GAMEINFO.FW", fuzz::AsText(data, size));
  std::string stamp = ReadGameInfo();
  fuzz::Require(stamp.find('\r') == std::string::npos, "one line");
  return 0;
}
