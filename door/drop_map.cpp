// A sysop's map of a drop file made into a row of the layout table: each
// keyword puts its line into one field of the row, read as the table's
// kinds read the same field.
#include "door/drop_map.h"

#include <array>
#include <string_view>

#include "common/ascii_text.h"

namespace {

using R = DropRead;

// What a keyword's line gives the row.
enum class Takes { kField, kSeconds, kFirstName, kLastName, kNothing };

// One row ties a word of the map to its slot in the layout row. `member` is a pointer to member,
// so one assignment in DropRowFromMap serves every plain field. It is null for the two name parts,
// which are kept outside the row, and for keywords that give nothing. A row that does fill a slot
// needs `holds`, since the fault for a repeated keyword puts it into a string.
struct KeywordRow {
  DropMapKeyword doc;
  Takes takes;
  DropField DropLayoutRow::*member;  // for kField
  DropField field;                   // how the line is read; the map gives its line
  const char* holds;                 // the field, for a keyword given twice
};

// The line stays 0 here because only the map's order decides it; DropRowFromMap fills it in on a
// copy. The result is never optional.
constexpr DropField Read(DropRead read, const char* yes = nullptr, const char* no = nullptr) {
  return DropField{0, read, 0, yes, no, false, nullptr};
}

constexpr DropField kLocalWords = Read(R::kYesList, "Y/YES/TRUE/LOCAL", "N/NO/FALSE/REMOTE");
constexpr DropField kAnsiWords = Read(R::kYesList, "Y/YES/TRUE/GR", "N/NO/FALSE/NG");
// Written out in full because Read leaves `optional` false, and a blank node line must not be a
// fault.
constexpr DropField kOptionalNumber{0, R::kNumber, 0, nullptr, nullptr, true, nullptr};

// The order here is the order of the manual list, the guide's table and the keyword list in the
// fault message. Keywords must be in upper case, because the map's word is raised to upper case
// and then compared exactly.
constexpr KeywordRow kKeywords[] = {
    {{"COMPORT",
      "The serial port: COM1 or 1 (a colon and anything after it ignored). 0 or COM0 is a local "
      "call, unless the map has LOCALMODE."},
     Takes::kField,
     &DropLayoutRow::port,
     Read(R::kPort),
     "the serial port"},
    {{"MODEMBPS",
      "The caller's speed in bits per second, its leading digits (19200 BAUD,N,8,1 is 19200); "
      "0 or a blank line is no speed, as for a telnet caller."},
     Takes::kField,
     &DropLayoutRow::speed,
     Read(R::kSpeed),
     "the caller's speed"},
    {{"LOCALMODE",
      "Y, YES, TRUE, LOCAL or 1 for a call at the BBS's own console; N, NO, FALSE, REMOTE or "
      "0 for a caller on the line."},
     Takes::kField,
     &DropLayoutRow::local,
     kLocalWords,
     "whether the call is local"},
    {{"USERNAME", "The name the caller plays under."},
     Takes::kField,
     &DropLayoutRow::name,
     Read(R::kName),
     "the caller's name"},
    {{"USERFIRSTNAME",
      "The caller's first name: with USERLASTNAME, the name played under when the map "
      "has no USERNAME."},
     Takes::kFirstName,
     nullptr,
     Read(R::kName),
     "the caller's first name"},
    {{"USERLASTNAME", "The caller's last name."},
     Takes::kLastName,
     nullptr,
     Read(R::kName),
     "the caller's last name"},
    {{"ALIAS", "The caller's alias: played under when the map has no other name, or its line is blank."},
     Takes::kField,
     &DropLayoutRow::otherName,
     Read(R::kName),
     "the caller's alias"},
    {{"MINUTESLEFT",
      "The minutes left on the BBS (held to the configuration's limit, as with any drop "
      "file)."},
     Takes::kField,
     &DropLayoutRow::time,
     Read(R::kNumber),
     "the time left"},
    {{"SECONDSLEFT", "The seconds left on the BBS, in place of MINUTESLEFT."},
     Takes::kSeconds,
     &DropLayoutRow::time,
     Read(R::kNumber),
     "the time left"},
    {{"ANSI", "Y, YES, TRUE, GR or 1 and up for ANSI; N, NO, FALSE, NG or 0 for plain text."},
     Takes::kField,
     &DropLayoutRow::ansi,
     kAnsiWords,
     "the ANSI setting"},
    {{"SCREENLENGTH",
      "The lines of the caller's screen: the page length for the pauses in display "
      "files (0: 24)."},
     Takes::kField,
     &DropLayoutRow::pageLength,
     Read(R::kNumber),
     "the page length"},
    {{"NODE", "The node number, when the command line gives none (a blank line: none)."},
     Takes::kField,
     &DropLayoutRow::node,
     kOptionalNumber,
     "the node number"},
    {{"SECURITY", "The caller's security level: not read (the door has no use for it)."},
     Takes::kNothing,
     nullptr,
     Read(R::kNone),
     nullptr},
    {{"IGNORE", "A line the door does not read."}, Takes::kNothing, nullptr, Read(R::kNone), nullptr},
};

// Copies the documentation part of each row at compile time into an array of its own, since a span
// of DropMapKeyword cannot step over the larger KeywordRow entries.
constexpr std::array<DropMapKeyword, std::size(kKeywords)> MakeDocs() {
  std::array<DropMapKeyword, std::size(kKeywords)> docs{};
  for (size_t i = 0; i < std::size(kKeywords); ++i) docs[i] = kKeywords[i].doc;
  return docs;
}

constexpr std::array<DropMapKeyword, std::size(kKeywords)> kDocs = MakeDocs();

std::string KeywordNames() {
  std::string names;
  for (const KeywordRow& keyword : kKeywords) {
    if (!names.empty()) names += ", ";
    names += keyword.doc.keyword;
  }
  return names;
}

std::string Upper(std::string_view text) { return common::AsciiUpper(text); }

// Blanks and a DOS editor's Ctrl-Z end mark around a map's word.
std::string_view Trimmed(std::string_view text) { return common::TrimmedOf(text, " \t\x1a"); }

// A map's word as a message shows it.
std::string Shown(std::string_view text) { return common::QuotedForMessage(text, 30); }

// The word must already be in upper case. The result points into the constant table, so it
// outlives the word it was found with.
const KeywordRow* KeywordNamed(std::string_view word) {
  for (const KeywordRow& keyword : kKeywords) {
    if (word == keyword.doc.keyword) return &keyword;
  }
  return nullptr;
}

// Where a field of the row was set, for a keyword that sets it again.
struct Placed {
  // Compared by address: two keywords clash when they fill the same slot, even if their names
  // differ.
  const DropField* slot = nullptr;
  int mapLine = 0;
  const char* keyword = nullptr;
};

}  // namespace

std::span<const DropMapKeyword> DropMapKeywords() { return kDocs; }

// Works in two passes: the loop turns each keyword into a field, then the name and the local call
// are settled from what was found. On false, `row` may be partly filled and must not be used; on
// true, `fault` is left as it was.
bool DropRowFromMap(const std::vector<std::string>& mapLines, DropLayoutRow& row, std::string& fault) {
  // The whole row is replaced, so nothing of an earlier map remains. A field still at kNone after
  // the loop is one the map did not give, which the steps at the end rely on.
  row = DropLayoutRow{.kind = "a sysop's map",
                      .pattern = "",
                      .variant = nullptr,
                      .writers = "",
                      .form = DropForm::kText,
                      .atLeast = 0,
                      .atMost = 0,
                      .name = {},
                      .otherName = {},
                      .node = {},
                      .port = {},
                      .local = {},
                      .speed = {},
                      .time = {},
                      .timeUnit = DropTimeUnit::kMinutes,
                      .ansi = {},
                      .pageLength = {},
                      .lineType = {},
                      .handle = {},
                      .writer = {},
                      .secondsWriter = nullptr,
                      .rawSocketWriter = nullptr,
                      .companion = nullptr,
                      .nodeFromFileName = false,
                      .noSpeedFigure = 0,
                      .refusal = nullptr};
  std::vector<Placed> placed;
  // The layout row has a single field for the name, so the two parts wait here until the whole map
  // is read and may come in either order.
  DropField first, last;
  int dropLine = 0;
  if (mapLines.size() > static_cast<size_t>(kDropMapMostFileLines)) {
    fault = "line " + std::to_string(kDropMapMostFileLines + 1) + ": a map is at most " +
            std::to_string(kDropMapMostFileLines) + " lines long";
    return false;
  }
  for (size_t i = 0; i < mapLines.size(); ++i) {
    std::string at = "line " + std::to_string(i + 1) + ": ";
    std::string_view text = mapLines[i];
    // Without a "#", find gives npos and substr keeps the whole line.
    text = Trimmed(text.substr(0, text.find('#')));
    if (text.empty()) continue;
    if (text.find_first_of(" \t") != std::string_view::npos) {
      fault = at + "expected one keyword, found " + Shown(text);
      return false;
    }
    const KeywordRow* keyword = KeywordNamed(Upper(text));
    if (keyword == nullptr) {
      fault = at + Shown(text) + " is not a keyword of a drop-file map (" + KeywordNames() + ")";
      return false;
    }
    // Counted before the slot is looked at, so that IGNORE and SECURITY move the following
    // keywords down a line too.
    if (++dropLine > kDropMostLines) {
      fault = at + "the map describes more than " + std::to_string(kDropMostLines) +
              " lines of a drop file, the most the door reads";
      return false;
    }
    DropField* slot = keyword->takes == Takes::kFirstName  ? &first
                      : keyword->takes == Takes::kLastName ? &last
                      : keyword->member != nullptr         ? &(row.*keyword->member)
                                                           : nullptr;
    if (slot == nullptr) continue;
    // MINUTESLEFT and SECONDSLEFT share the time slot, so a map with both is refused here, as is
    // one with the same keyword twice. IGNORE has no slot and may be repeated freely.
    for (const Placed& earlier : placed) {
      if (earlier.slot != slot) continue;
      fault = at + keyword->doc.keyword + " gives " + keyword->holds + ", which line " +
              std::to_string(earlier.mapLine) + " (" + earlier.keyword + ") gives already";
      return false;
    }
    placed.push_back({slot, static_cast<int>(i + 1), keyword->doc.keyword});
    DropField field = keyword->field;
    field.at = dropLine;
    *slot = field;
    // MINUTESLEFT needs no such step, as the row starts out in minutes.
    if (keyword->takes == Takes::kSeconds) row.timeUnit = DropTimeUnit::kSeconds;
  }
  // The name played under: USERNAME, else the first and last names, else
  // the alias, which otherwise stands in for a blank name.
  if (row.name.read == R::kNone) {
    if (first.read != R::kNone && last.read != R::kNone) {
      row.name = first;
      row.name.read = R::kFirstLast;
      row.name.extra = last.at;
    } else if (first.read != R::kNone || last.read != R::kNone) {
      // A single part keeps its kName reading, so that line alone is the name.
      row.name = first.read != R::kNone ? first : last;
    } else {
      row.name = row.otherName;
      row.otherName = DropField{};
    }
  }
  if (row.name.read == R::kNone) {
    fault = "the map (" + std::to_string(mapLines.size()) +
            " lines) has no line with the caller's name: USERNAME, USERFIRSTNAME, USERLASTNAME or ALIAS";
    return false;
  }
  // Without LOCALMODE, a port of 0 is the local call, as in DOOR.SYS.
  if (row.local.read == R::kNone && row.port.read != R::kNone) row.local = row.port;
  return true;
}

// Each keyword becomes a tagged paragraph with the keyword in bold. Meanings go in unescaped, so
// one starting with a period would be taken as a roff request.
std::string DropMapManList() {
  std::string text;
  for (const DropMapKeyword& keyword : kDocs) {
    text += std::string(".TP\n.B ") + keyword.keyword + "\n" + keyword.meaning + "\n";
  }
  return text;
}

// Meanings go in unescaped here too: a "|" in one would split its table cell.
std::string DropMapGuideTable() {
  std::string text = "| Keyword | The drop file's line holds |\n|---|---|\n";
  for (const DropMapKeyword& keyword : kDocs) {
    text += std::string("| `") + keyword.keyword + "` | " + keyword.meaning + " |\n";
  }
  return text;
}
