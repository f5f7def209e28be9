// FROTHWIT.CFG: the door's eight settings, one per line.
//
//   1 BbsName         text (the first 80 characters are kept)
//   2 SysopName       text (80)
//   3 AsciiBulletin   path of the plain rankings bulletin (80)
//   4 AnsiBulletin    path of the ANSI rankings bulletin (80)
//   5 ForceFossil     true unless the line starts with "N" or "n"
//   6 MinutesAllowed  whole number, 16 bits signed (0 = the BBS's time)
//   7 MonthlyReset    true only if the line starts with "Y" or "y"
//   8 ReservedNumber  whole number, 32 bits signed, kept and not used
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kConfigFileName = "FROTHWIT.CFG";
constexpr size_t kConfigTextKept = 80;

// A default GameConfig holds the utility's defaults for a new file.
struct GameConfig {
  std::string BbsName = "Your BBS Name";
  std::string SysopName = "Your Name";
  std::string AsciiBulletin = "C:\\BBS\\BULLET10.ASC";
  std::string AnsiBulletin = "C:\\BBS\\BULLET10.ANS";
  bool ForceFossil = true;
  int16_t MinutesAllowed = 0;
  bool MonthlyReset = true;
  int32_t ReservedNumber = 0;
  bool operator==(const GameConfig&) const = default;
};

GameConfig DefaultGameConfig();

// The minutes a caller may have in the door: 0 (the BBS's time) to what the
// utility's three-digit field holds.
constexpr int16_t kMaxMinutesAllowed = 999;

// The settings the door runs with, each brought into its range: a value out
// of it is replaced by the nearest one in it, and a note naming the line
// says so ("line 6: time allowed -5 is out of range 0-999, 0 is used").
std::vector<std::string> ClampDoorSettings(GameConfig& config);

struct [[nodiscard]] GameConfigStatus {
  int code = 0;             // DOS result: 0 when every line was read
  bool openFailed = false;  // the file could not be opened (read) or created (write)
  int line = 0;             // the first line that could not be read, 1-8
  // When the file cannot be read as eight lines: what is really wrong and
  // where, for the sysop ("the file is empty", "the file ends after line 2",
  // "line 1 is 102400 bytes long"); empty otherwise (then `code` and `line`
  // say it).
  std::string problem;
  int problemLine = 0;
};

// Reads the eight lines; CR LF, CR or LF alone end a line. On a failed open
// `config` is unchanged. Otherwise every line is read even after a failure,
// so the fields that could be read are filled; a number line that holds no
// number gives 0 and the code 106 (a read error gives 100, a missing line
// reads as empty). A number line is read as Pascal reads a number: leading
// blanks skipped, then a whole number (common::Val) up to the next blank
// or the line end; text after a blank is ignored ("30 minutes" is 30), a
// number out of the field's range or glued to text ("30min") fails.
GameConfigStatus ReadGameConfig(GameConfig& config, std::string_view path = kConfigFileName);

// Writes the eight lines ended by CR LF ("Y"/"N" on lines 5 and 7, plain
// decimal numbers), replacing the file in one step; after a failed write the
// old file stays as it was.
GameConfigStatus WriteGameConfig(const GameConfig& config, std::string_view path = kConfigFileName);
