// The table of drop-file layouts. Where writers disagree on a field, the
// row reads it as the BBS packages that still write the file do; each such
// choice is noted at its row.
#include "door/drop_layouts.h"

#include <array>

#include "common/ascii_text.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"

namespace {

using R = DropRead;

constexpr DropField At(int at, DropRead read, int extra = 0, const char* yes = nullptr,
                       const char* no = nullptr) {
  return DropField{at, read, extra, yes, no, false, nullptr};
}

constexpr DropField Optional(DropField field) {
  field.optional = true;
  return field;
}

// A field whose writers put `text` for a value they do not know.
constexpr DropField UnknownAs(DropField field, const char* text) {
  field.unknown = text;
  return field;
}

constexpr DropField kAbsent{};

constexpr DropLayoutRow kRows[] = {
    // GAP's DOOR.SYS, 52 lines (31 in the older form and from Telegard and
    // Maximus: every field read here is in the first 21). WWIV writes the
    // port without its colon. Line 5 is the locked port speed the door has
    // always paced to; old files put Y (locked at 19200) or N (use line 2)
    // there instead. The player is the name on line 10, as the door has
    // always taken it (the alias on line 36 is not used).
    {.kind = "DOOR.SYS",
     .pattern = "DOOR.SYS",
     .variant = nullptr,
     .writers =
         "GAP, Wildcat!, PCBoard, Synchronet, Mystic, WWIV, Renegade, Telegard, Maximus, ENiGMA½, MBSE",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 0,
     .name = At(10, R::kName),
     .otherName = kAbsent,
     .node = Optional(At(4, R::kNumber)),
     .port = At(1, R::kComPort),
     .local = At(1, R::kComPort),
     .speed = At(5, R::kDteSpeed, 2),
     .time = At(19, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(20, R::kYesExactly, 0, "GR"),
     .pageLength = At(21, R::kNumber),
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // RBBS-PC's DORINFOx.DEF, x the node. Line 10 is 0 for plain text and
    // 1 or 2 for ANSI (or AVATAR) in every writer's reading but RBBS-PC's
    // own, where 1 is IBM characters only: taken as ANSI, as the live
    // writers mean it.
    {.kind = "DORINFO",
     .pattern = "DORINFO*.DEF",
     .variant = nullptr,
     .writers = "RBBS-PC, QuickBBS, RemoteAccess, Maximus, Synchronet, Mystic, WWIV, Renegade, Telegard, "
                "ENiGMA½, MBSE",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 0,
     .name = At(7, R::kFirstLast, 8),
     .otherName = kAbsent,
     .node = kAbsent,
     .port = At(4, R::kComPort),
     .local = At(4, R::kComPort),
     .speed = At(5, R::kSpeed),
     .time = At(12, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(10, R::kYesLowByte),
     .pageLength = kAbsent,
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = true,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // DOOR32.SYS: the line the door inherits. WWIV 5 writes line 9 in
    // seconds; Synchronet's socket doors get a socket it passes the
    // caller's bytes on through, with no telnet on it.
    {.kind = "DOOR32.SYS",
     .pattern = "DOOR32.SYS",
     .variant = nullptr,
     .writers = "Mystic, EleBBS, Synchronet, WWIV, Renegade, ENiGMA½, MBSE, Maximus NG",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 0,
     .name = At(7, R::kName),
     .otherName = At(6, R::kName),
     .node = Optional(At(11, R::kNumber)),
     .port = kAbsent,
     .local = kAbsent,
     .speed = At(3, R::kSpeed),
     .time = At(9, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(10, R::kYesNumber),
     .pageLength = kAbsent,
     .lineType = At(1, R::kNumber),
     .handle = At(2, R::kNumber),
     .writer = At(4, R::kName),
     .secondsWriter = "WWIV",
     .rawSocketWriter = "SYNCHRONET",
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 38400,
     .refusal = nullptr},
    // WWIV's CHAIN.TXT. The baud rate is on line 20 as WWIV, Synchronet,
    // Mystic, Telegard and Renegade write it (one table puts a second log
    // file there). The player is the alias on line 2: WWIV's users are
    // known by it.
    {.kind = "CHAIN.TXT",
     .pattern = "CHAIN.TXT",
     .variant = nullptr,
     .writers = "WWIV, Synchronet, Mystic, Telegard, Renegade, Maximus",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 0,
     .name = At(2, R::kName),
     .otherName = At(3, R::kName),
     .node = kAbsent,
     .port = At(21, R::kNumber),
     .local = At(15, R::kLocalZero),
     .speed = At(20, R::kSpeed, 0, "KB"),
     .time = At(16, R::kNumber),
     .timeUnit = DropTimeUnit::kSeconds,
     .ansi = At(14, R::kYesNumber),
     .pageLength = At(10, R::kNumber),
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // PCBoard 14 and 15's binary PCBOARD.SYS (128 bytes and more; the 12.x
    // layout has no port and no time left and is refused by its graphics
    // byte). The node at 111 is a binary byte, as Synchronet, WWIV and
    // Renegade write it. The port at 125 is 0 for no serial port, which a
    // telnet call also writes: a local call is the connect speed "Local".
    {.kind = "PCBOARD.SYS",
     .pattern = "PCBOARD.SYS",
     .variant = nullptr,
     .writers = "PCBoard 14 and 15, FeatherNet PRO, Synchronet, WWIV, Renegade",
     .form = DropForm::kBinary,
     .atLeast = 0,
     .atMost = 0,
     .name = At(84, R::kPaddedText, 25),
     .otherName = At(25, R::kPaddedText, 15),
     .node = Optional(At(111, R::kPcbNode)),
     .port = At(125, R::kPortChar),
     .local = At(18, R::kPaddedNumber, 5, "LOCAL"),
     .speed = At(18, R::kPaddedNumber, 5, "LOCAL"),
     .time = At(109, R::kInt16),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(11, R::kByteYes, 0, "Y", "N7"),
     .pageLength = kAbsent,
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // Spitfire's SFDOORS.DAT, 32 or 39 lines (Renegade 33). A speed of 0
    // is a local call.
    {.kind = "SFDOORS.DAT",
     .pattern = "SFDOORS.DAT",
     .variant = nullptr,
     .writers = "Spitfire, Synchronet, Renegade",
     .form = DropForm::kText,
     .atLeast = 20,
     .atMost = 0,
     .name = At(2, R::kName),
     .otherName = kAbsent,
     .node = Optional(At(24, R::kNumber)),
     .port = At(6, R::kNumber),
     .local = At(5, R::kLocalZero),
     .speed = At(5, R::kSpeed),
     .time = At(7, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(10, R::kYesWord, 0, "TRUE", "FALSE"),
     .pageLength = kAbsent,
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // Telegard 2 writes SFDOORS.DAT in 19 lines: the port on line 5 and no
    // speed, every later field a line earlier.
    {.kind = "SFDOORS.DAT",
     .pattern = "SFDOORS.DAT",
     .variant = "Telegard",
     .writers = "Telegard (19 lines)",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 19,
     .name = At(2, R::kName),
     .otherName = kAbsent,
     .node = kAbsent,
     .port = At(5, R::kNumber),
     .local = At(5, R::kLocalZero),
     .speed = kAbsent,
     .time = At(6, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(9, R::kYesWord, 0, "TRUE", "FALSE"),
     .pageLength = kAbsent,
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // Wildcat! 2's CALLINFO.BBS, 36 lines. The speed is a code; 7
    // (Synchronet: another speed) takes the port speed on line 31.
    {.kind = "CALLINFO.BBS",
     .pattern = "CALLINFO.BBS",
     .variant = nullptr,
     .writers = "Wildcat! 2, Citadel, Synchronet, WWIV, Maximus, Telegard, Renegade",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 0,
     .name = At(1, R::kName),
     .otherName = kAbsent,
     .node = Optional(At(35, R::kNumber)),
     .port = At(29, R::kComPort),
     .local = At(28, R::kLocalWord, 0, "LOCAL", "REMOTE"),
     .speed = At(2, R::kSpeedCode, 31),
     .time = At(5, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(6, R::kYesWord, 0, "COLOR", "MONO"),
     .pageLength = At(23, R::kNumber),
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // QuickBBS's and RemoteAccess 1's EXITINFO.BBS (Synchronet writes the
    // QuickBBS 2.90 record), up to 2362 bytes: ANSI is bit 3 of the
    // attribute byte in all of them.
    {.kind = "EXITINFO.BBS",
     .pattern = "EXITINFO.BBS",
     .variant = nullptr,
     .writers = "QuickBBS, RemoteAccess, SuperBBS, Synchronet (each with DORINFOx.DEF)",
     .form = DropForm::kBinary,
     .atLeast = 0,
     .atMost = 2362,
     .name = At(241, R::kPascalText, 35),
     .otherName = kAbsent,
     .node = kAbsent,
     .port = kAbsent,
     .local = kAbsent,
     .speed = At(0, R::kWord),
     .time = kAbsent,
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(360, R::kBitYes, 0x08),
     .pageLength = At(389, R::kWord),
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = "DORINFO*.DEF",
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // RemoteAccess 2's EXITINFO.BBS (2363 bytes and more). It holds neither
    // port nor time left: they come from the DORINFOx.DEF the BBS writes
    // beside it, as every door kit takes them (the time limit at 435 is
    // not written consistently).
    {.kind = "EXITINFO.BBS",
     .pattern = "EXITINFO.BBS",
     .variant = "RemoteAccess 2",
     .writers = "RemoteAccess 2 (from 2363 bytes)",
     .form = DropForm::kBinary,
     .atLeast = 2363,
     .atMost = 0,
     .name = At(241, R::kPascalText, 35),
     .otherName = kAbsent,
     .node = kAbsent,
     .port = kAbsent,
     .local = kAbsent,
     .speed = At(0, R::kWord),
     .time = kAbsent,
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(675, R::kBitYes, 0x08),
     .pageLength = At(723, R::kWord),
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = "DORINFO*.DEF",
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // Solar Realms' DOORFILE.SR, 8 lines. ANSI -1 (unknown) is taken as
    // plain text, a time of -1 (unknown) as no limit from the BBS.
    {.kind = "DOORFILE.SR",
     .pattern = "DOORFILE.SR",
     .variant = nullptr,
     .writers = "Solar Realms' converter, Synchronet",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 0,
     .name = At(1, R::kName),
     .otherName = Optional(At(8, R::kName)),
     .node = kAbsent,
     .port = At(6, R::kNumber),
     .local = At(6, R::kLocalZero),
     .speed = At(5, R::kSpeed),
     .time = UnknownAs(At(7, R::kNumber), "-1"),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(2, R::kYesNumber),
     .pageLength = At(4, R::kNumber),
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // TriBBS's TRIBBS.SYS, 19 or 20 lines (Synchronet 19). The player is
    // the user name on line 2, the name TriBBS logs callers in by.
    {.kind = "TRIBBS.SYS",
     .pattern = "TRIBBS.SYS",
     .variant = nullptr,
     .writers = "TriBBS, Synchronet",
     .form = DropForm::kText,
     .atLeast = 19,
     .atMost = 0,
     .name = At(2, R::kName),
     .otherName = At(19, R::kName),
     .node = Optional(At(11, R::kNumber)),
     .port = At(12, R::kNumber),
     .local = At(12, R::kLocalZero),
     .speed = At(13, R::kSpeed),
     .time = At(7, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(6, R::kYesWord, 0, "Y", "N"),
     .pageLength = kAbsent,
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // IcyBoard's TRIBBS.SYS has 18 lines: without the birth date, every
    // field from the node on is a line earlier.
    {.kind = "TRIBBS.SYS",
     .pattern = "TRIBBS.SYS",
     .variant = "IcyBoard",
     .writers = "IcyBoard (18 lines)",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 18,
     .name = At(2, R::kName),
     .otherName = At(18, R::kName),
     .node = Optional(At(10, R::kNumber)),
     .port = At(11, R::kNumber),
     .local = At(11, R::kLocalZero),
     .speed = At(12, R::kSpeed),
     .time = At(7, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(6, R::kYesWord, 0, "Y", "N"),
     .pageLength = kAbsent,
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // 2AM-BBS's JUMPER.DAT, 17 lines. It has no local call and no node;
    // the time left is in minutes, as IcyBoard writes it (2AM's document
    // names no unit).
    {.kind = "JUMPER.DAT",
     .pattern = "JUMPER.DAT",
     .variant = nullptr,
     .writers = "2AM-BBS, IcyBoard",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 0,
     .name = At(3, R::kName),
     .otherName = At(5, R::kFirstLast, 6),
     .node = kAbsent,
     .port = At(9, R::kNumber),
     .local = kAbsent,
     .speed = At(10, R::kSpeed),
     .time = At(8, R::kNumber),
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = At(16, R::kYesWord, 0, "TRUE", "FALSE"),
     .pageLength = kAbsent,
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = nullptr},
    // Phoenix BBS's INFO.BBS: no description of its layout survives, so
    // the door reads it only by a map of its lines the sysop writes.
    {.kind = "INFO.BBS",
     .pattern = "INFO.BBS",
     .variant = nullptr,
     .writers = "Phoenix BBS (its layout is not published: read by the sysop's /DROPMAP:)",
     .form = DropForm::kText,
     .atLeast = 0,
     .atMost = 0,
     .name = kAbsent,
     .otherName = kAbsent,
     .node = kAbsent,
     .port = kAbsent,
     .local = kAbsent,
     .speed = kAbsent,
     .time = kAbsent,
     .timeUnit = DropTimeUnit::kMinutes,
     .ansi = kAbsent,
     .pageLength = kAbsent,
     .lineType = kAbsent,
     .handle = kAbsent,
     .writer = kAbsent,
     .secondsWriter = nullptr,
     .rawSocketWriter = nullptr,
     .companion = nullptr,
     .nodeFromFileName = false,
     .noSpeedFigure = 0,
     .refusal = "no description of Phoenix BBS's INFO.BBS layout is published, so the door does not guess "
                "at it; describe its lines in a map given with /DROPMAP:FILE (man 6 frothwit), or have the "
                "BBS write DOOR.SYS or DORINFO1.DEF for this door"},
};

std::string Upper(std::string_view text) { return common::AsciiUpper(text); }

std::string WithoutDots(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch != '.') out.push_back(ch);
  }
  return out;
}

// The rows that begin a kind (its first row), in table order.
template <typename Visit>
void EachKind(Visit visit) {
  const char* last = nullptr;
  for (const DropLayoutRow& row : kRows) {
    if (last != nullptr && std::string_view(last) == row.kind) continue;
    last = row.kind;
    visit(row);
  }
}

// The writers of a kind, its variants' writers after its own.
std::string KindWriters(const DropLayoutRow& first) {
  std::string writers;
  for (const DropLayoutRow& row : kRows) {
    if (std::string_view(row.kind) != first.kind) continue;
    if (!writers.empty()) writers += "; ";
    writers += row.writers;
  }
  return writers;
}

std::string FileNameShown(const DropLayoutRow& row) {
  std::string name = row.pattern;
  size_t star = name.find('*');
  if (star != std::string::npos) name[star] = 'x';
  return name;
}

}  // namespace

std::span<const DropLayoutRow> DropLayoutRows() { return kRows; }

bool DropNameMatches(std::string_view name, std::string_view pattern) {
  size_t star = pattern.find('*');
  if (star == std::string_view::npos) return name == pattern;
  std::string_view head = pattern.substr(0, star);
  std::string_view tail = pattern.substr(star + 1);
  return name.size() >= head.size() + tail.size() && name.substr(0, head.size()) == head &&
         name.substr(name.size() - tail.size()) == tail;
}

const char* DropKindOfName(std::string_view path) {
  // A DOS path's backslashes and drive letter count as directories.
  std::string name = Upper(platform::FileNameOf(platform::TranslateDosPath(path)));
  for (const DropLayoutRow& row : kRows) {
    if (DropNameMatches(name, row.pattern)) return row.kind;
  }
  return nullptr;
}

const char* DropKindNamed(std::string_view name) {
  std::string wanted = WithoutDots(Upper(name));
  for (const DropLayoutRow& row : kRows) {
    std::string kind = row.kind;
    if (wanted == WithoutDots(kind) || wanted == kind.substr(0, kind.find('.'))) return row.kind;
  }
  return nullptr;
}

const DropLayoutRow& DropRowFor(const char* kind, int64_t length) {
  const DropLayoutRow* first = nullptr;
  for (const DropLayoutRow& row : kRows) {
    if (std::string_view(row.kind) != kind) continue;
    if (first == nullptr) first = &row;
    if ((row.atLeast == 0 || length >= row.atLeast) && (row.atMost == 0 || length <= row.atMost)) return row;
  }
  // A file shorter than every variant: its kind's own form names what is missing.
  return first != nullptr ? *first : kRows[0];
}

std::string DropKindNames() {
  std::string names;
  EachKind([&](const DropLayoutRow& row) {
    if (!names.empty()) names += ", ";
    names += row.kind;
  });
  return names;
}

std::string DropKindsManList() {
  std::string text;
  EachKind([&](const DropLayoutRow& row) {
    text += ".TP\n.B " + FileNameShown(row) + "\n" + KindWriters(row) + ".\n";
  });
  return text;
}

std::string DropKindsGuideTable() {
  std::string text = "| Drop file | Kind | Written by |\n|---|---|---|\n";
  EachKind([&](const DropLayoutRow& row) {
    text += std::string("| `") + FileNameShown(row) + "` | " +
            (row.refusal != nullptr        ? "by /DROPMAP:"
             : row.form == DropForm::kText ? "text"
                                           : "binary") +
            " | " + KindWriters(row) + " |\n";
  });
  return text;
}
