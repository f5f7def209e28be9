// The caller's line, as the door kit uses it: the six operations of the
// serial link. Every other module reaches the caller only through these.
#pragma once

#include <cstdint>

// Opens the line for the port (1 = COM1) when FossilEnabled. Returns false
// when there is no usable line: the status line " Error initializing
// comport #<port>." has been written and the beep sounded; the caller then
// ends the program with exit code 1. With FossilEnabled false it does
// nothing and returns true.
bool FossilInit(int16_t port);

// Releases the line when FossilEnabled (status line " Fossil
// de-initialized.").
void FossilDeinit(int16_t port);

// Sets the line speed when FossilEnabled.
void FossilSetBaud(int16_t port, int32_t rate);

// True in local mode without asking the line; otherwise the carrier.
bool CarrierDetected();

// A character from the caller into the key cell when one is waiting
// (IdleMinutes := 0 then); the cell is left as it was otherwise. A lost
// carrier sets EndRequest.
void FossilReadChar(uint8_t& keyCell);

// One character to the caller; blocks while the line takes no more.
void FossilTransmit(uint8_t ch);
