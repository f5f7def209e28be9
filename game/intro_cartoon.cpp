#include "game/intro_cartoon.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr int kPictureRows = kIntroLastRow - kIntroFirstRow + 1;
constexpr size_t kMaxPiece = 81;
constexpr std::string_view kClearToBlack = "\033[0m\033[40m\033[2J";
constexpr std::string_view kRestoreCursor = "\033[u";
constexpr std::string_view kSaveCursor = "\033[s";
constexpr std::string_view kToColumnOne = "\033[255D";

// The picture, one row of text and one row of colours per screen row.
// Drawing characters stand in for code page 437 glyphs so the rows can be
// read here: '#' full block, '^' upper half, '_' lower half, '1' '2' '3'
// light, medium and dark shade, '@' small square (the eyes), '~' middle dot
// and '`' degree sign (sparkles), '{' '}' '[' ']' '-' '|' the thin box.
// Everything else is itself. A blank colour is an untouched black cell.
struct PictureRow {
  const char* text;
  const char* colors;
};

constexpr PictureRow kPicture[kPictureRows] = {
    {" _########_                _####_   ########  ###  ###",
     " nnnnnnnnnn                nnnnnn   nnnnnnnn  nnn  nnn"},
    {" #  @  @  # Where's the   ###  ^^^  ###        ^####^    (* Oooh! *)",
     " nggggggggn wwwwwwwwwww   nnn  nnn  nnn        nnnnnn    BBBBBBBBBBB"},
    {" #   __   # toilet?        ^#####_  #######     ####             ~     .",
     " nggggggggn wwwwwww        nnnnnnn  nnnnnnn     nnnn             W     W"},
    {" #  ^__^  #               ___  ###  ###        _####_             1213121  `",
     " nbggggggbn               nnn  nnn  nnn        nnnnnn             WWWWWWW  W"},
    {"  ^^^^^^^^                 ^####^   ########  ###  ###          . 333333322",
     "  wwwwwwww                 nnnnnn   nnnnnnnn  nnn  nnn          W yyyyyyyww"},
    {"                                   &                              3323333 2",
     "                                   W                              yyyyyyy w"},
    {"  (* Uughh *)    ######## #######_  _####_  ######## ###  ###     333333322  ~",
     "  CCCCCCCCCCC    nnnnnnnn nnnnnnnn  nnnnnn  nnnnnnnn nnn  nnn     yyyyyyyww  W"},
    {"                 ###      ###  ### ###  ###    ##    ###  ###   ` 3333333",
     "                 nnn      nnn  nnn nnn  nnn    nn    nnn  nnn   W yyyyyyy"},
    {"                 #######  ######^  ###  ###    ##    ########        .",
     "                 nnnnnnn  nnnnnnn  nnn  nnn    nn    nnnnnnnn        W"},
    {"  (* Oooh! *) .  ###      ### ^##_ ###  ###    ##    ###  ###     (* Burp *)",
     "  BBBBBBBBBBB W  nnn      nnn nnnn nnn  nnn    nn    nnn  nnn     GGGGGGGGGG"},
    {" ~ 1213121       ###      ###  ###  ^####^     ##    ###  ###",
     " W WWWWWWW       nnn      nnn  nnn  nnnnnn     nn    nnn  nnn"},
    {"   333333322 `                                  {----------}",
     "   yyyyyyyww W                                  llllllllllll"},
    {"   3332333 2                                    |  wit...  |",
     "   yyyyyyy w                                    lWWWWWWWWWWl"},
    {" . 333333322                                    [----------]        _########_",
     " W yyyyyyyww                                    llllllllllll        nnnnnnnnnn"},
    {"   3333333  `                                           I think I'm # @    @ #",
     "   yyyyyyy  W                                           wwwwwwwwwww nkkkkkkkkn"},
    {"     ~    .                                             gonna hurl! #  ____  #",
     "     W    W                                             wwwwwwwwwww nkkkkkkkkn"},
    {"                     (* Burp *)                                      ^^^^^^^^",
     "                     GGGGGGGGGG                                      ssssssss"},
    {"                                       (* CHOKE *)",
     "                                       ccccccccccc"},
};

unsigned char Glyph(char drawn) {
  switch (drawn) {
    case '#':
      return 219;
    case '^':
      return 223;
    case '_':
      return 220;
    case '1':
      return 176;
    case '2':
      return 177;
    case '3':
      return 178;
    case '@':
      return 254;
    case '~':
      return 250;
    case '`':
      return 248;
    case '{':
      return 218;
    case '}':
      return 191;
    case '[':
      return 192;
    case ']':
      return 217;
    case '-':
      return 196;
    case '|':
      return 179;
    default:
      return static_cast<unsigned char>(drawn);
  }
}

// PC attribute (foreground + 16 x background) of a colour letter.
uint8_t Attribute(char color) {
  switch (color) {
    case 'n':
      return 0x06;  // brown block letters and hair
    case 'g':
      return 0x70;  // black on light grey: the first face
    case 'b':
      return 0x60;  // black on brown: its cheeks
    case 'w':
      return 0x07;  // light grey speech and chin
    case 'W':
      return 0x0F;  // white sparkles, foam and caption
    case 'y':
      return 0x0E;  // yellow beer
    case 'l':
      return 0x01;  // the thin blue box
    case 'B':
      return 0x09;  // bright blue "Oooh!"
    case 'C':
      return 0x0B;  // bright cyan "Uughh"
    case 'G':
      return 0x0A;  // bright green "Burp"
    case 'c':
      return 0x03;  // cyan "CHOKE"
    case 'k':
      return 0x20;  // black on green: the second face
    case 's':
      return 0x02;  // green chin
    default:
      return 0x07;
  }
}

bool Drawn(const PictureRow& row, size_t col) {
  std::string_view colors = row.colors;
  return col < colors.size() && colors[col] != ' ';
}

// SGR sequence for a PC attribute, starting from "all off" so that the
// bright bit of the previous colour never carries over.
std::string ColorSequence(uint8_t attr) {
  static const char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  int fore = attr & 0x0F, back = (attr >> 4) & 0x07;
  std::string seq = "\033[0";
  if (fore & 8) seq += ";1";
  seq += ";3";
  seq += kAnsiDigit[fore & 7];
  if (back != 0) {
    seq += ";4";
    seq += kAnsiDigit[back];
  }
  return seq + "m";
}

// The drawing as a list of indivisible tokens: whole escape sequences and
// single characters, so a piece boundary never cuts a sequence.
std::vector<std::string> DrawingTokens() {
  std::vector<std::string> tokens;
  tokens.emplace_back(kClearToBlack);
  uint8_t current = 0x07;
  for (int r = 0; r < kPictureRows; ++r) {
    const PictureRow& row = kPicture[r];
    std::string_view text = row.text;
    size_t col = 0;
    while (col < text.size() && !Drawn(row, col)) ++col;
    if (col == text.size()) continue;
    tokens.push_back("\033[" + std::to_string(kIntroFirstRow + r) + ";" + std::to_string(col + 1) + "H");
    while (col < text.size()) {
      size_t gap = 0;
      while (col + gap < text.size() && !Drawn(row, col + gap)) ++gap;
      if (col + gap == text.size()) break;
      if (gap > 0) {
        // Blanks on black are written as they are when short and the
        // current background is black; longer gaps are stepped over.
        if (gap <= 3 && (current & 0x70) == 0) {
          for (size_t i = 0; i < gap; ++i) tokens.emplace_back(" ");
        } else {
          tokens.push_back("\033[" + std::to_string(gap) + "C");
        }
        col += gap;
      }
      uint8_t attr = Attribute(row.colors[col]);
      if (attr != current) {
        tokens.push_back(ColorSequence(attr));
        current = attr;
      }
      tokens.emplace_back(1, static_cast<char>(Glyph(text[col])));
      ++col;
    }
  }
  tokens.emplace_back("\033[0m");
  return tokens;
}

size_t Length(const std::vector<std::string>& tokens) {
  size_t length = 0;
  for (const std::string& token : tokens) length += token.size();
  return length;
}

}  // namespace

std::vector<std::string> IntroCartoonAnsiPieces() {
  // Fill pieces greedily; a middle piece has room for 81 - 3 - 3 characters
  // of drawing, the first for 81 - 3, the last for 81 - 3 - 6.
  std::vector<std::vector<std::string>> groups(1);
  for (std::string& token : DrawingTokens()) {
    size_t room = kMaxPiece - kSaveCursor.size() - (groups.size() == 1 ? 0 : kRestoreCursor.size());
    if (Length(groups.back()) + token.size() > room) groups.emplace_back();
    groups.back().push_back(std::move(token));
  }
  size_t lastRoom = kMaxPiece - kRestoreCursor.size() - kToColumnOne.size();
  std::vector<std::string> spill;
  while (Length(groups.back()) > lastRoom) {
    spill.insert(spill.begin(), groups.back().back());
    groups.back().pop_back();
  }
  if (!spill.empty()) groups.push_back(std::move(spill));

  std::vector<std::string> pieces;
  for (size_t i = 0; i < groups.size(); ++i) {
    std::string piece;
    if (i > 0) piece += kRestoreCursor;
    for (const std::string& token : groups[i]) piece += token;
    piece += i + 1 < groups.size() ? kSaveCursor : kToColumnOne;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::vector<std::string> IntroCartoonPlainLines() {
  std::vector<std::string> lines;
  for (const PictureRow& row : kPicture) {
    std::string line;
    for (const char drawn : std::string_view(row.text)) line += static_cast<char>(Glyph(drawn));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}
