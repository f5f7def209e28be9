// The configuration form: FROTHWIT.CFG read on every visit (defaults when
// it does not exist), edited in a form, and written back when the form is
// left by "Return to Main Menu" (Esc leaves without writing, asking first
// when something would be lost).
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
