// The caller's line, as the door kit uses it: the six operations of the
// serial link. Every other module reaches the caller only through these.
//
// Behind them is one of the platform's lines: the serial device of COMn
// (/dev/ttyS(n-1), or the device FROTHWIT_COMn names), standard input and
// output (/STDIO), or an inherited telnet socket (/SOCKET:<n>, or DOOR32.SYS
// with comm type 2), or an inherited serial device (DOOR32.SYS, type 1).
#pragma once

#include <cstdint>
#include <string_view>

#include "door/door_session.h"

// Opens the line for the port (1 = COM1). Returns false when there is no
// usable line: with FossilEnabled the status line " Error initializing
// comport #<port>." and the beep; in every case a status line and a line
// in the sysop's log naming the device or handle and the system's reason.
// The caller then ends the program with an exit code that is not 0. With
// FossilEnabled false a line that opens does so silently (the BBS's driver
// was already running on DOS).
//
// COMn is the device FROTHWIT_COMn names; without that setting it is
// /dev/ttyS(n-1) only when that is a serial port with a modem's carrier up
// (and not the system's console), otherwise standard input and output, as
// the log then says.
bool FossilInit(int16_t port);

// True when the line ended by a failure of its own (a telnet protocol
// error), not by a hang-up. The first call tells it on the local console
// and in the sysop's log, in place of a lost carrier's message.
bool FossilLineFailed();

// True when the caller was given up for taking no output for a minute (a
// client that stopped reading), which counts as a lost carrier.
bool FossilLineStalled();

// Releases the line: sends what is queued and gives the BBS its descriptors
// back as they were; when FossilEnabled, the status line " Fossil
// de-initialized.".
void FossilDeinit(int16_t port);

// Sets the line speed when FossilEnabled: the FOSSIL line setting of the
// rate (FossilLineSetting) goes to the line, which keeps a speed the BBS
// has already set on the device.
void FossilSetBaud(int16_t port, int32_t rate);

// True in local mode without asking the line; otherwise the carrier.
bool CarrierDetected();

// A character from the caller into the key cell when one is waiting
// (IdleMinutes := 0 when bytes arrive); the cell is left as it was
// otherwise. A lost carrier sets EndRequest. The caller's keys are read
// through the key table: CR LF is one Enter, DEL is Backspace, a cursor or
// function key is never a character (door/caller_keys.h).
void FossilReadChar(uint8_t& keyCell);
// The same where any key will do: a cursor or function key arrives as a
// blank.
void FossilReadAnyKey(uint8_t& keyCell);

// One character to the caller; blocks while the line takes no more.
void FossilTransmit(uint8_t ch);
// A batch of the door's characters to the caller, in the caller's
// character set (door/caller_output.h); the line then encodes them for the
// wire (telnet escapes). The door has paced them already. Returns the
// characters the caller sees.
int FossilTransmitBytes(std::string_view batch);

// Characters DoorWrite may send in one clock second: BaudRate / 10 + 1 for
// a known positive speed; 0 for an unpaced line (no speed, a speed of 0 or
// less, or one too fast to count; and, once FossilInit has opened it, any
// line but a serial one unless /PACE was given).
int32_t FossilPaceBudget();

// The FOSSIL line setting (8N1) for a rate, from its low 16 bits: 300 43h,
// 1200 83h, 2400 A3h, 9600 E3h, any other A3h.
uint8_t FossilLineSetting(int32_t rate);
// The speed in bits per second that a line setting stands for.
int32_t FossilSettingSpeed(uint8_t setting);

// Which line FossilInit opens (CallerLine, door/door_session.h). The
// switches /STDIO and /SOCKET:<n> choose it before the drop file is read
// (and win over it); DOOR32.SYS chooses an inherited descriptor (handle -1:
// standard I/O); otherwise it is the port's line (FossilInit).
void FossilChooseLine(CallerLine line, int handle);
CallerLine FossilChosenLine();
// A socket line that the BBS passes the caller's bytes on through (/RAW,
// or a DOOR32.SYS written by Synchronet): no telnet on it.
void FossilSocketIsRaw();
bool FossilRawSocket();
// True when /STDIO or /SOCKET:<n> chose the line.
bool FossilLineSwitchGiven();

// Reads /STDIO and /SOCKET:<n> from the command line (the kit's start).
// With /STDIO (and not /L) standard input and output are the caller's: the
// local console then goes nowhere and the local keyboard is off, so that
// nothing of the sysop's side reaches the caller.
void FossilUseLineSwitches();
