/*
 * Renders a league table as two bulletins, one plain and one with ANSI colours, and writes each to
 * its own file. Both texts come from the same title and body builders, which take a set of colour
 * sequences that is empty for the plain form, so the columns stay alike. The table is only read; a
 * board's rank is its position in the table, as is a player's, so the caller must pass both lists
 * already sorted.
 */
#include "common/league_bulletins.h"

#include "common/league_config.h"
#include "common/player_scan.h"
#include "common/records.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"

namespace common {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kPlayerHeader =
    "  # Name                      Board                     Score   Beers Percent";
constexpr const char* kPlayerUnderline =
    "=== ========================= ====================== ======== ======= =======";
constexpr const char* kBoardHeader =
    "  # Board                                  Address          Best five Players";
constexpr const char* kBoardUnderline =
    "=== ====================================== ================ ========= =======";

// Each sequence goes in front of its column and takes no width on screen, so the padding is worked
// out without it.
struct Colors {
  const char* rank;
  const char* name;
  const char* board;
  const char* score;
  const char* beers;
  const char* percent;
  const char* eol;  // after a title line
};

const Colors kPlain{"", "", "", "", "", "", ""};
const Colors kAnsi{"\033[0;37m", "\033[0;32m", "\033[0;36m", "\033[1;31m",
                   "\033[0;35m", "\033[1;34m", "\033[K"};

// A number wider than its column is not cut; it pushes the rest of the line to the right.
std::string RightAligned(int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() >= width) return digits;
  return std::string(width - digits.size(), ' ') + digits;
}

// A name from another board, safe to show and cut to its column.
std::string Column(std::string_view name, size_t width) {
  // Controls are dealt with before the cut, so the width counts only what is left; resize then
  // pads a short name with blanks.
  std::string column = NameWithoutControls(name).substr(0, width);
  column.resize(width, ' ');
  return column;
}

std::string Centered(const std::string& text) {
  // Centres on 80 columns: the 22 characters of "Global League Rankings" get 40 - 11 = 29 blanks,
  // and a text of 80 or more gets none.
  int blanks = 40 - static_cast<int>(text.size() / 2);
  return std::string(blanks > 0 ? blanks : 0, ' ') + text;
}

// Null when the table has no such board; the result points into `table` and lasts only as long as
// its board list is unchanged.
const TableBoard* BoardOf(const LeagueTable& table, const FtnAddress& address) {
  for (const TableBoard& board : table.boards) {
    if (board.address == address) return &board;
  }
  return nullptr;
}

// The widths add up to the 77 columns of kPlayerHeader and kPlayerUnderline, so a change to one
// needs the same in the others. A player whose board is not in the table is shown with the board's
// address in place of its name.
std::string PlayerLine(const LeagueTable& table, size_t rank, const TablePlayer& entry, const Colors& c) {
  const TableBoard* board = BoardOf(table, entry.board);
  std::string line = c.rank + RightAligned(static_cast<int64_t>(rank), 3) + " ";
  line += c.name + Column(entry.player.name, 25) + " ";
  line += c.board + Column(board != nullptr ? board->name : FtnAddressText(entry.board), 22);
  line += c.score + RightAligned(entry.player.score, 9);
  line += c.beers + RightAligned(entry.player.beers, 8);
  line += c.percent + RightAligned(RankPercent(entry.player.score, entry.player.beers), 7) + "%";
  return line;
}

// Its widths must match kBoardHeader and kBoardUnderline in the same way: 4 + 39 + 16 + 10 + 8 =
// 77.
std::string BoardLine(size_t rank, const TableBoard& board, const Colors& c) {
  std::string line = c.rank + RightAligned(static_cast<int64_t>(rank), 3) + " ";
  line += c.board + Column(board.name, 38) + " ";
  line += c.name + Column(FtnAddressText(board.address), 16);
  line += c.score + RightAligned(board.bestFive, 10);
  line += c.beers + RightAligned(board.players, 8);
  return line;
}

std::string Body(const LeagueTable& table, const FtnAddress& own, const Colors& c, bool ansi) {
  // In the ANSI form a coloured bar behind the heading takes the place of the underline.
  const char* bar = ansi ? "\033[0;34m\033[47m" : "";
  std::string text;
  auto heading = [&](const char* header, const char* underline) {
    text += std::string(bar) + header + c.eol + kLineEnd;
    if (!ansi) text += std::string(underline) + kLineEnd;
  };
  // An empty month means that no table has come yet, which differs from a table with a month but
  // no players.
  if (table.month.empty()) {
    text += std::string(c.name) + Centered("The league table has not arrived yet.") + kLineEnd;
    return text + kLineEnd;
  }
  heading(kPlayerHeader, kPlayerUnderline);
  if (table.players.empty())
    text += std::string(c.name) + "    No standings have reached the league yet." + kLineEnd;
  for (size_t i = 0; i < table.players.size(); ++i)
    text += PlayerLine(table, i + 1, table.players[i], c) + kLineEnd;
  // The reset ends the last row's colour before the blank line.
  text += std::string(ansi ? "\033[0m" : "") + kLineEnd;
  heading(kBoardHeader, kBoardUnderline);
  for (size_t i = 0; i < table.boards.size(); ++i) {
    bool listed = i < static_cast<size_t>(kLeagueBoardsListed);
    // Past the limit the loop goes on only to find the caller's own board, which is shown after a
    // "..." line with its real rank, i + 1.
    if (!listed && !(table.boards[i].address == own)) continue;
    if (!listed) text += std::string(c.rank) + "  ..." + kLineEnd;
    text += BoardLine(i + 1, table.boards[i], c) + kLineEnd;
  }
  return text + kLineEnd;
}

std::string Titles(const LeagueTable& table, const Colors& c) {
  std::string league = table.league.empty() ? "Frothwit League" : NameWithoutControls(table.league);
  std::string text = Centered(league) + c.eol + kLineEnd;
  std::string title = "Global League Rankings";
  if (!table.month.empty()) title += " for " + LeagueMonthName(table.month);
  text += Centered(title) + c.eol + kLineEnd;
  return text;
}

bool WriteOne(const std::string& path, const std::string& text, std::string& problem) {
  platform::TextWriter writer;
  int code = platform::TextCreate(writer, path);
  if (code == 0) {
    // The commit is called even after a failed write, to finish with the writer; the write's code
    // is then reported, being the earlier failure.
    int written = platform::TextWrite(writer, text);
    code = platform::TextCommit(writer);
    if (written != 0) code = written;
  }
  if (code != 0) {
    problem = path + ": " + platform::DosErrorText(code);
    return false;
  }
  return true;
}

}  // namespace

std::string LeagueMonthName(std::string_view month) {
  static const char* const kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  // The digits are picked by position and the number indexes kNames, so a month that fails the
  // check is returned unchanged. "2024-03" gives 3 and becomes "March 2024".
  if (!ValidLeagueMonth(month)) return std::string(month);
  int number = (month[5] - '0') * 10 + (month[6] - '0');
  return std::string(kNames[number - 1]) + " " + std::string(month.substr(0, 4));
}

std::string LeagueAsciiText(const LeagueTable& table, const FtnAddress& own) {
  return std::string(kLineEnd) + Titles(table, kPlain) + kLineEnd + Body(table, own, kPlain, false);
}

std::string LeagueAnsiText(const LeagueTable& table, const FtnAddress& own) {
  // Clears the screen, then sets bright white on blue for the titles; erasing to the line end
  // carries the blue across the row.
  std::string text = std::string("\033[0m\033[2J\033[1;37m\033[44m\033[K") + kLineEnd;
  text += Titles(table, kAnsi);
  text += std::string("\033[K") + kLineEnd;
  text += Body(table, own, kAnsi, true);
  return text + "\033[0m";
}

bool WriteLeagueBulletins(std::string_view dir, const LeagueTable& table, const FtnAddress& own, bool last,
                          std::string& problem) {
  std::string ascii = platform::JoinPath(dir, last ? kLeagueLastAsciiBulletin : kLeagueAsciiBulletin);
  std::string ansi = platform::JoinPath(dir, last ? kLeagueLastAnsiBulletin : kLeagueAnsiBulletin);
  // A failed plain bulletin stops the ANSI one from being written, so `problem` names the first
  // failure; if only the second fails, the new plain file stays.
  return WriteOne(ascii, LeagueAsciiText(table, own), problem) &&
         WriteOne(ansi, LeagueAnsiText(table, own), problem);
}

}  // namespace common
