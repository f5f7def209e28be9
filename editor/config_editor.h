// The configuration form: FROTHWIT.CFG read on every visit (defaults when
// it does not exist), edited in a form, and written back when the form is
// left.
#pragma once

#include <string>

#include "common/game_config.h"

// The main menu's "C Configuration" entry.
void ConfigEditor();

// How a visit starts.
enum class ConfigSource {
  kFile,        // read from the file
  kDefaults,    // no file: the defaults
  kUnopenable,  // the file exists but cannot be read: no form, nothing written
};

// Reads the file for the form. A line that should hold a number and holds
// none reads as 0 (the form shows it, and saving writes the number); a file
// that cannot be opened, or whose lines cannot be read, is unopenable and
// `code` tells why.
ConfigSource LoadConfigForForm(GameConfig& config, int& code);

// Writes the form's settings; false with `code` when the file could not be
// written (the old file then stays as it was).
bool SaveConfigFromForm(const GameConfig& config, int& code);

// A text setting after the sysop edited its shortened form in a 35-column
// field: a text longer than the field that comes back as its own first 35
// characters was not changed, so it is kept whole.
std::string KeepLongSetting(const std::string& before, const std::string& edited, size_t width);
