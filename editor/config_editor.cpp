#include "editor/config_editor.h"

#include <string>

#include "common/sysop_log.h"
#include "editor/editor_state.h"
#include "editor/screen_pieces.h"
#include "platform/files/dos_files.h"
#include "screenkit/field_input.h"
#include "screenkit/menus.h"
#include "screenkit/prompts.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

constexpr int kConfigItems = 8;
constexpr int kReturnItem = 8;
constexpr int kValueCol = 36;
constexpr size_t kTextWidth = 35;
constexpr size_t kMinutesWidth = 3;

struct ConfigEntry {
  const char* label;
  const char* help;  // nullptr: the help line keeps what it showed
};

const ConfigEntry kConfigEntries[kConfigItems] = {
    {"BBS Name              : ", " The name of your BBS (Case Sensitive)"},
    {"SYSOP Name            : ", " The name of the SYSOP of your BBS"},
    {"ASCII High Scores FIle: ",
     " Path and filename of ASCII Top Plyaer Ranking File.  EXM: C:\\BBS\\BULLET10.ASC"},
    {"ANSI  High Scores File: ",
     " Path and filename of ANSI  Top Player Ranking File.  EXM: C:\\BBS\\BULLET10.ANS"},
    {"Init/Deinit Fossil    : ", " Force Frothwit to Initialize Fossil Routines (TRUE is Recommended)"},
    {"Time Allowed in Door  : ", " Number of minutes player is allowed in door (0 = Time remaining on BBS)"},
    {"Reset Game Monthly?   : ", " Should Frothwit reset itsself eveymonth?"},
    {"Return to Main Menu", nullptr},
};

// Points into config, so ValueText can show the setting and RunConfigEntry can change it through
// the same lookup. Entries 5 to 8 hold no text and give nullptr, which both callers test for.
std::string* TextSetting(GameConfig& config, int entry) {
  switch (entry) {
    case 1:
      return &config.BbsName;
    case 2:
      return &config.SysopName;
    case 3:
      return &config.AsciiBulletin;
    case 4:
      return &config.AnsiBulletin;
  }
  return nullptr;
}

const char* TrueFalse(bool value) { return value ? "TRUE " : "FALSE "; }

std::string ValueText(GameConfig& config, int entry) {
  if (std::string* text = TextSetting(config, entry)) return text->substr(0, kTextWidth);
  if (entry == 5) return TrueFalse(config.ForceFossil);
  if (entry == 6) return std::to_string(config.MinutesAllowed);
  if (entry == 7) return TrueFalse(config.MonthlyReset);
  return "";
}

void DrawEntries(GameConfig& config) {
  for (int entry = 1; entry <= kConfigItems; ++entry) {
    int line = 4 + entry;
    WriteAt(12, line, Kit().NormalColors, kConfigEntries[entry - 1].label);
    // Padded over what an earlier value left: the form shows what is saved.
    if (entry != kReturnItem)
      WriteAt(kValueCol, line, Kit().AccentColors, PadRight(ValueText(config, entry), kTextWidth));
  }
}

// The text scrolls in its 35 columns up to the 80 characters the file keeps.
void EditText(std::string& setting, int line) {
  GotoXY(kValueCol, line);
  InputText(setting, static_cast<int>(kTextWidth), EscLeaves::kAsItWas, kConfigTextKept);
}

// The number is asked for until it is one the door takes (0 to 999 minutes);
// a value from the file left as it was is kept, whatever it is (the door
// clamps it and says so). A value from the file wider than the field gets a
// field wide enough to show it whole.
void EditMinutes(GameConfig& config) {
  const std::string old = std::to_string(config.MinutesAllowed);
  // A saved value of -12345 has six characters and gets a field of 6; 60 gets the usual 3.
  int width = static_cast<int>(old.size() > kMinutesWidth ? old.size() : kMinutesWidth);
  for (;;) {
    std::string text = old;
    GotoXY(kValueCol, 10);
    InputText(text, width, EscLeaves::kAsItWas);
    int32_t value = 0;
    // This has to come before the range test: an unchanged value outside 0 to kMaxMinutesAllowed
    // would otherwise be asked for again and again.
    if (text == old) return;
    if (PromptNumber(text, value) && value >= 0 && value <= kMaxMinutesAllowed) {
      config.MinutesAllowed = static_cast<int16_t>(value);
      return;
    }
    if (KeyboardGone()) return;
  }
}

void RunConfigEntry(GameConfig& config, int entry) {
  if (std::string* text = TextSetting(config, entry)) EditText(*text, 4 + entry);
  if (entry == 5) config.ForceFossil = !config.ForceFossil;
  if (entry == 6) EditMinutes(config);
  if (entry == 7) config.MonthlyReset = !config.MonthlyReset;
}

// Runs the form; true when its settings are to be written. "Return to Main
// Menu" writes them; Esc leaves without writing, after asking whether to
// write where the form holds what the file does not (a first visit's
// defaults among it).
bool RunForm(GameConfig& config, bool unsaved) {
  const GameConfig loaded = config;
  bool save = true;
  SaveWindow(10, 4, 72, 14);
  DrawBox(10, 4, 71, 13, Kit().NormalColors.fore, Kit().NormalColors.back);
  WriteFrameTitle(12, 4, " Edit Configuration ");
  DrawEntries(config);
  for (;;) {
    if (Ed().configItem < 1 || Ed().configItem > kConfigItems) Ed().configItem = 1;
    if (const char* help = kConfigEntries[Ed().configItem - 1].help) ShowBarHelp(help);
    uint8_t key = kNoKey;
    MenuStep(Ed().configItem, key, 11, 5, 23, kConfigItems);
    if (IsEscKey(key)) {
      Ed().configItem = kReturnItem;
      save = (unsaved || !(config == loaded)) && AskSaveChanges(" Save the changes to FROTHWIT.CFG? ");
      break;
    }
    if (IsEnterKey(key)) {
      if (Ed().configItem == kReturnItem) break;
      RunConfigEntry(config, Ed().configItem);
    }
    DrawEntries(config);
  }
  RestoreWindow(10, 4, 72, 14);
  return save;
}

}  // namespace

ConfigSource LoadConfigForForm(GameConfig& config, int& code) {
  config = DefaultGameConfig();
  GameConfigStatus status = ReadGameConfig(config, kConfigFileName);
  code = status.code;
  if (status.openFailed) {
    if (status.code == platform::kDosFileNotFound) {
      // Set again so that the form starts from plain defaults, whatever the failed read left in
      // config.
      config = DefaultGameConfig();
      code = platform::kDosOk;
      return ConfigSource::kDefaults;
    }
    // Any other open error keeps the form shut, because leaving the form would write over a file
    // whose settings were never seen.
    return ConfigSource::kUnopenable;
  }
  // A number line that is no number is not an error for the form; a line
  // that could not be read is: writing the form back would lose it.
  if (status.code == platform::kDosInvalidNumber) code = platform::kDosOk;
  return code == platform::kDosOk ? ConfigSource::kFile : ConfigSource::kUnopenable;
}

bool SaveConfigFromForm(const GameConfig& config, int& code) {
  GameConfigStatus status = WriteGameConfig(config, kConfigFileName);
  code = status.code;
  if (code != platform::kDosOk) common::LogIfWriteRefused(kConfigFileName);
  return status.code == platform::kDosOk;
}

void ConfigEditor() {
  HelpTopicScope topic("Config");
  GameConfig config;
  int code = 0;
  ConfigSource source = LoadConfigForForm(config, code);
  if (source == ConfigSource::kUnopenable) {
    Ed().lastResult = static_cast<int16_t>(code);
    ReportError(10, "Error #" + std::to_string(code) + " in opening " + kConfigFileName, "File unopenable.");
    return;
  }
  if (!RunForm(config, source == ConfigSource::kDefaults)) return;
  if (!SaveConfigFromForm(config, code)) {
    Ed().lastResult = static_cast<int16_t>(code);
    ReportError(10, "Error #" + std::to_string(code) + " during write on file " + kConfigFileName,
                std::string(kConfigFileName) + " *NOT* saved!");
  }
}
