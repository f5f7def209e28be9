// The opening cartoon drawn through the ANSI.SYS interpreter into the
// screen model, and its plain form; the maker's notice and banner.
#include "game/intro_cartoon.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/maker_texts.h"
#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"

namespace {

// 1-based column and row, as the screen is described.
std::string TextAt(int col, int row, size_t length) {
  return platform::RowText(row - 1).substr(col - 1, length);
}
uint8_t AttrAt(int col, int row) { return platform::GetCell(col - 1, row - 1).attr; }
uint8_t CharAt(int col, int row) { return platform::GetCell(col - 1, row - 1).ch; }

class IntroCartoonScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetScreen();
    platform::ResetAnsiParser();
    // Something on the screen before, to see the cartoon clear it.
    platform::AnsiWrite("\033[1;44mold text\r\n");
    for (const std::string& piece : IntroCartoonAnsiPieces()) platform::AnsiWrite(piece);
  }
};

TEST(IntroCartoonPieces, FollowTheSaveAndRestoreChain) {
  std::vector<std::string> pieces = IntroCartoonAnsiPieces();
  ASSERT_GE(pieces.size(), 2u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    SCOPED_TRACE("piece " + std::to_string(i));
    EXPECT_LE(piece.size(), 81u);
    EXPECT_EQ(i > 0, piece.starts_with("\033[u"));
    bool last = i + 1 == pieces.size();
    EXPECT_EQ(!last, piece.ends_with("\033[s"));
    EXPECT_EQ(last, piece.ends_with("\033[255D"));
    // A piece never ends inside an escape sequence: every ESC is followed
    // by a complete sequence within the same piece.
    for (size_t at = piece.find('\033'); at != std::string_view::npos; at = piece.find('\033', at + 1)) {
      ASSERT_LT(at + 1, piece.size());
      EXPECT_EQ(piece[at + 1], '[');
      size_t end = piece.find_first_of("HJKmsuCD", at + 2);
      ASSERT_NE(end, std::string_view::npos);
    }
  }
  EXPECT_TRUE(pieces.front().starts_with("\033[0m\033[40m\033[2J"));
}

TEST_F(IntroCartoonScreen, ClearsToBlackAndStaysOnRowsThreeToTwenty) {
  for (int row : {1, 2, 21, 22, 23, 24, 25}) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(platform::RowText(row - 1), std::string(80, ' '));
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(AttrAt(col, row), 0x07);
  }
  // Every cell's background is black except the two faces.
  for (int row = kIntroFirstRow; row <= kIntroLastRow; ++row)
    for (int col = 1; col <= 80; ++col) {
      bool firstFace = row >= 3 && row <= 7 && col <= 12;
      bool secondFace = row >= 16 && row <= 19 && col >= 69;
      if (!firstFace && !secondFace) {
        ASSERT_EQ(AttrAt(col, row) & 0x70, 0) << col << "," << row;
      }
    }
}

TEST_F(IntroCartoonScreen, EndsAtColumnOneOfTheLastRow) {
  EXPECT_EQ(platform::Screen().cursorCol, 0);
  EXPECT_EQ(platform::Screen().cursorRow, kIntroLastRow - 1);
  EXPECT_EQ(platform::Screen().textAttr, 0x07);
}

struct TextCase {
  const char* text;
  int col;
  int row;
  uint8_t attr;
};

TEST_F(IntroCartoonScreen, TextsInTheirPlacesAndColors) {
  const TextCase cases[] = {
      {"Where's the", 13, 4, 0x07},  {"toilet?", 13, 5, 0x07},      {"&", 36, 8, 0x0F},
      {"wit...", 52, 15, 0x0F},      {"(* Oooh! *)", 58, 4, 0x09},  {"(* Oooh! *)", 3, 12, 0x09},
      {"(* Uughh *)", 3, 9, 0x0B},   {"(* Burp *)", 67, 12, 0x0A},  {"(* Burp *)", 22, 19, 0x0A},
      {"(* CHOKE *)", 40, 20, 0x03}, {"I think I'm", 57, 17, 0x07}, {"gonna hurl!", 57, 18, 0x07},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(TextAt(c.col, c.row, text.size()), text);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != ' ') {
        EXPECT_EQ(AttrAt(c.col + static_cast<int>(i), c.row), c.attr);
      }
    }
  }
}

TEST_F(IntroCartoonScreen, FacesBlockLettersMugsAndBox) {
  // The first face: eyes on light grey, brown around it.
  EXPECT_EQ(CharAt(5, 4), 254);
  EXPECT_EQ(CharAt(8, 4), 254);
  EXPECT_EQ(AttrAt(5, 4), 0x70);
  EXPECT_EQ(AttrAt(2, 4), 0x06);
  EXPECT_EQ(AttrAt(3, 6), 0x60);
  // The second face has eyes too.
  EXPECT_EQ(CharAt(71, 17), 254);
  EXPECT_EQ(CharAt(76, 17), 254);

  // Block letters: rows 3-7 and 9-13 hold only blanks, 219, 220 and 223 in
  // brown between columns 17 and 61, and plenty of them.
  auto countLetters = [](int firstRow, int lastRow) {
    int blocks = 0;
    for (int row = firstRow; row <= lastRow; ++row)
      for (int col = 24; col <= 61; ++col) {
        uint8_t ch = CharAt(col, row);
        if (ch == 219 || ch == 220 || ch == 223) {
          EXPECT_EQ(AttrAt(col, row), 0x06) << col << "," << row;
          ++blocks;
        }
      }
    return blocks;
  };
  EXPECT_GT(countLetters(3, 7), 60);
  EXPECT_GT(countLetters(9, 13), 100);

  // The thin blue box around the caption, rows 14-16.
  EXPECT_EQ(CharAt(49, 14), 218);
  EXPECT_EQ(CharAt(60, 14), 191);
  EXPECT_EQ(CharAt(49, 16), 192);
  EXPECT_EQ(CharAt(60, 16), 217);
  EXPECT_EQ(CharAt(49, 15), 179);
  EXPECT_EQ(AttrAt(55, 14), 0x01);

  // Mugs of shade characters at the right (rows 6-10) and left (13-17).
  auto shades = [](int firstRow, int lastRow, int firstCol, int lastCol) {
    int count = 0;
    for (int row = firstRow; row <= lastRow; ++row)
      for (int col = firstCol; col <= lastCol; ++col)
        if (CharAt(col, row) >= 176 && CharAt(col, row) <= 178) ++count;
    return count;
  };
  EXPECT_GT(shades(6, 10, 62, 80), 30);
  EXPECT_GT(shades(13, 17, 1, 16), 30);
  EXPECT_EQ(shades(3, 5, 1, 80) + shades(11, 12, 1, 80) + shades(18, 20, 1, 80), 0);

  // White sparkles near each mug.
  EXPECT_EQ(CharAt(76, 6), 248);
  EXPECT_EQ(AttrAt(76, 6), 0x0F);
  EXPECT_EQ(CharAt(2, 13), 250);
}

TEST(IntroCartoonPlain, EighteenLinesOfThePictureWithoutColor) {
  std::vector<std::string> lines = IntroCartoonPlainLines();
  ASSERT_EQ(lines.size(), 18u);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 79u);
    EXPECT_EQ(line.find('\033'), std::string::npos);
    EXPECT_TRUE(line.empty() || line.back() != ' ');
  }
  // The same characters as the ANSI drawing, row for row.
  platform::ResetScreen();
  platform::ResetAnsiParser();
  for (const std::string& piece : IntroCartoonAnsiPieces()) platform::AnsiWrite(piece);
  for (int row = kIntroFirstRow; row <= kIntroLastRow; ++row) {
    std::string drawn = platform::RowText(row - 1);
    while (!drawn.empty() && drawn.back() == ' ') drawn.pop_back();
    EXPECT_EQ(lines[row - kIntroFirstRow], drawn) << "row " << row;
  }
  EXPECT_EQ(lines[1].substr(12, 11), "Where's the");
  EXPECT_EQ(lines[5].substr(35, 1), "&");
  EXPECT_EQ(lines[17].substr(39, 11), "(* CHOKE *)");
}

TEST(MakerTexts, NoticeFitsTheTitleAndHelpLines) {
  const std::string product = "Frothwit Door Ver 1.10";
  std::string notice = MakerNoticeLine();
  EXPECT_FALSE(notice.empty());
  EXPECT_LE(notice.size(), 80u);
  // The help text's first line: product, three blanks, notice and ".".
  EXPECT_LE(product.size() + 3 + notice.size() + 1, 80u);
  // The title line keeps "Timeleft: " at column 61 when the two fit 56.
  EXPECT_LE(product.size() + 3 + notice.size(), 56u);
}

TEST(MakerTexts, BannerIsTheSameBoxInBothModes) {
  std::vector<std::string> plain = MakerBannerPlainLines();
  std::vector<std::string> ansi = MakerBannerAnsiLines();
  ASSERT_EQ(plain.size(), 6u);
  ASSERT_EQ(ansi.size(), 6u);
  for (const std::string& line : plain) {
    EXPECT_EQ(line.size(), 60u);
    EXPECT_EQ(line.find('\033'), std::string::npos);
  }
  EXPECT_EQ(static_cast<uint8_t>(plain[0][0]), 201);
  EXPECT_EQ(static_cast<uint8_t>(plain[5][59]), 188);
  EXPECT_NE(plain[2].find("Frothwit team"), std::string::npos);
  EXPECT_TRUE(ansi.back().ends_with("\033[0m\033[255D"));

  // Drawn as the door draws it, the ANSI box shows the plain box's
  // characters, centred (column 11 to 70) on rows 1 to 6.
  platform::ResetScreen();
  platform::ResetAnsiParser();
  platform::AnsiWrite("\033[0m\033[40m\033[2J");
  for (const std::string& line : ansi) {
    EXPECT_LE(line.size(), 255u);
    platform::AnsiWrite(line + "\r\n");
  }
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(TextAt(11, row, 60), plain[row - 1]) << "row " << row;
  EXPECT_EQ(platform::Screen().cursorCol, 0);
  EXPECT_EQ(platform::Screen().textAttr, 0x07);
}

}  // namespace
