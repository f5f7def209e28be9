// The sysop's keys on the local keyboard: chat, shell, time, snoop, the
// status bar and the caller's end. The watch step and the chat hand them on
// through DoorContext::sysopKey, which frothwit's main (and each test
// fixture) sets to DoorSysopKey; the keys sit above everything they open.
#pragma once

#include <cstdint>

// Acts on an extended local key (its scan code) and returns what the key
// cell holds afterwards: the scan code for ALT-T and ALT-L, else 1. ALT-C
// (the chat) and ALT-D (the shell) return when they are over.
uint8_t DoorSysopKey(uint8_t scanCode);
