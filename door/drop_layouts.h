// The drop files the door reads, one row each: the file's name, whether it
// is text or a binary record, and where the fields the door needs stand in
// it (a line for text, a byte offset for binary) and how each is written.
// The reader (door/drop_file.cpp), the fuzz target and the lists in the
// manual page and the sysop's guide all take the kinds from this table: a
// new kind is one row here and a fixture in the tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class DropForm { kText, kBinary };

// How a field is written. Text fields are one line each (a number is its
// leading decimal digits, the rest of the line ignored); binary fields are
// little-endian.
enum class DropRead : uint8_t {
  kNone,  // the kind has no such field
  // Text lines.
  kName,        // the line as it is
  kFirstLast,   // the first name on this line, the last on line `extra`
  kComPort,     // "COMn" in any case, a colon and the rest ignored; COM0 is local
  kPort,        // "COMn" as kComPort, or the number n alone; 0 is local
  kNumber,      // a number
  kSpeed,       // bits per second; a blank line (or `yes`, the local call's word) is none
  kDteSpeed,    // bits per second, or Y (port locked at 19200) or N (line `extra` has it)
  kSpeedCode,   // Wildcat's speed code; 7 (another speed) is on line `extra`
  kYesWord,     // `yes` or `no` (either case, blanks around ignored)
  kYesExactly,  // `yes` exactly as written; anything else is no
  kYesNumber,   // a number; 1 or more is yes
  kYesLowByte,  // a number; 1 or more in its low 8 bits is yes
  kLocalWord,   // `yes` means a local call, `no` a remote one (either case)
  kLocalZero,   // a number; 0 means a local call
  kYesList,  // one of the words of `yes` or of `no` (lists such as "Y, YES"), or a number (1 or more is yes)
  // Binary fields at a byte offset.
  kPaddedText,    // `extra` bytes, blanks after the text
  kPascalText,    // a length byte, then up to `extra` bytes
  kPaddedNumber,  // `extra` bytes of a right-aligned number, or `yes` (the local call's word)
  kByteYes,       // a character: one of `yes` is yes, one of `no` is no
  kBitYes,        // a byte whose bit mask `extra` is yes
  kWord,          // an unsigned 16-bit number
  kInt16,         // a signed 16-bit number
  kPortChar,      // the port as a digit character or as a binary number; 0 is none
  kPcbNode,       // a node byte; a blank is none, 255 means the 16-bit number in the last two bytes
};

struct DropField {
  int at = 0;  // the line (from 1) or the byte offset (from 0); see `read`
  DropRead read = DropRead::kNone;
  int extra = 0;                  // as `read` says
  const char* yes = nullptr;      // as `read` says
  const char* no = nullptr;       // the word for no, where one is written
  bool optional = false;          // a missing or blank field is no fault (the door's default holds)
  const char* unknown = nullptr;  // the text a writer puts for a value it does not know
};

// The time left, in the unit the kind writes it.
enum class DropTimeUnit { kMinutes, kSeconds };

struct DropLayoutRow {
  const char* kind;     // the kind's name, as /DROP: takes it and messages show it
  const char* pattern;  // the file name in upper case; "*" stands for any characters
  const char* variant;  // the writer whose variant this row reads (nullptr: the kind's own form)
  const char* writers;  // the BBS packages that write it, for the sysop's guide
  DropForm form;
  // A kind with variants has a row for each, told apart by the file's length
  // in lines (text) or bytes (binary): the first row of the kind whose range
  // holds it. 0 for no bound.
  int atLeast, atMost;
  DropField name;       // the name the caller plays under
  DropField otherName;  // the name used when the first is blank
  DropField node;
  DropField port;   // the serial port, 1 for COM1
  DropField local;  // a local call (the sysop at the console)
  DropField speed;  // the caller's speed, which the door paces to
  DropField time;   // the time left on the BBS
  DropTimeUnit timeUnit;
  DropField ansi;
  DropField pageLength;
  DropField lineType;  // 0 local, 1 serial handle, 2 socket (DOOR32.SYS)
  DropField handle;    // the inherited descriptor of that line
  DropField writer;    // the BBS's name and version
  // The writer (named in `writer`) whose time is in seconds in spite of the
  // unit, and the writer whose socket carries the caller's bytes as they are.
  const char* secondsWriter;
  const char* rawSocketWriter;
  // A kind that holds neither port nor time has them from another drop file
  // the BBS writes beside it: that file's pattern, read first.
  const char* companion;
  bool nodeFromFileName;  // DORINFOx.DEF: x is the node
  int32_t noSpeedFigure;  // the speed the status bar shows for a line without one
  // A kind whose layout is not known: why it is refused (nullptr otherwise).
  const char* refusal;
};

// Lines read from a text drop file: every field of the table's kinds is in
// the first 52, and a sysop's map describes no more than this.
constexpr int kDropMostLines = 200;

// Every row, kinds in the order the door's documentation lists them.
std::span<const DropLayoutRow> DropLayoutRows();

// The kind of the file named by `path` (its last component, any case; a DOS
// path with backslashes too), or nullptr for a name no row has.
const char* DropKindOfName(std::string_view path);
// The kind /DROP: names ("DOOR.SYS" or "DOORSYS", "chain.txt", "chain"), or
// nullptr.
const char* DropKindNamed(std::string_view name);
// The row of `kind` that reads a file `length` lines or bytes long.
const DropLayoutRow& DropRowFor(const char* kind, int64_t length);
// True when the name matches a row's pattern ("*" any run of characters).
bool DropNameMatches(std::string_view upperName, std::string_view pattern);

// The kinds for the documentation: the manual page's list (roff) and the
// sysop's guide's table (Markdown), each kind once with its writers. The
// tests hold the documents to these texts.
std::string DropKindsManList();
std::string DropKindsGuideTable();
// The kinds' names, comma separated, for messages.
std::string DropKindNames();
