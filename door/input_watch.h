// The watch step that every waiting loop of the door runs (minute ticks,
// local and sysop keys, carrier, inactivity, time limit) and the line
// editor built on it.
#pragma once

#include <cstdint>
#include <string>

#include "door/clock_texts.h"

// One watch step. The key cell becomes 1, or a local key when one was
// typed; sysop keys act here (ALT-T and ALT-L leave their scan codes in the
// cell). Sets EndRequest when the time is up, the carrier is lost, the
// caller was idle five minutes, or the process was told to end.
void DoorReadKey(uint8_t& keyCell);

// True when no local key can come any more: no keyboard (none, or it
// reached its end), no scripted keys waiting or to come, and no sysop
// watching through the console socket (fw_node watch).
bool NoLocalKeyCanCome();

// Edits `line` (at most `length` characters, starting from its content)
// until Enter or the end of the session. A length of 80 or more is a
// programming error: the program ends with exit code 1.
void CONTROL_INPUT(std::string& line, int16_t length);

// "Press Any Key to Continue: ", wait for a key from either side, erase it.
void DoorPressAnyKey();
