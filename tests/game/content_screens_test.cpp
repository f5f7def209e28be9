// The shipped caller screens (content/INSTRUCT.FW, PASSOUT.ANS, PASSOUT.ASC)
// as the door shows them: display-file lines with the kit's one-byte colour
// codes, each followed by "\n\r", drawn on the 80 x 25 screen model.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"

namespace {

std::string ReadContent(const std::string& name) {
  std::ifstream in(std::string(FW_SOURCE_DIR) + "/content/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines of a display file: every line ends with CR LF, nothing after the last.
std::vector<std::string> DisplayLines(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = data.find("\r\n"); end != std::string::npos; end = data.find("\r\n", start)) {
    lines.push_back(data.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, data.size()) << "text after the last CR LF";
  return lines;
}

// What an ANSI caller receives for one line, the codes 225-255 turned into
// their sequences (page breaks are left to the caller of this).
std::string AnsiCallerBytes(const std::string& line) {
  static const char* const kFore[16] = {"\033[0;30m", "\033[0;34m", "\033[0;32m", "\033[0;36m",
                                        "\033[0;31m", "\033[0;35m", "\033[0;33m", "\033[0;37m",
                                        "\033[1;30m", "\033[1;34m", "\033[1;32m", "\033[1;36m",
                                        "\033[1;31m", "\033[1;35m", "\033[1;33m", "\033[1;37m"};
  static const char* const kBack[8] = {"\033[40m", "\033[44m", "\033[42m", "\033[46m",
                                       "\033[41m", "\033[45m", "\033[43m", "\033[47m"};
  std::string out;
  for (unsigned char ch : line) {
    if (ch < 225)
      out += static_cast<char>(ch);
    else if (ch <= 240)
      out += kFore[ch - 225];
    else if (ch <= 248)
      out += kBack[ch - 241];
    else if (ch == 249)
      out += "\033[0m";
    else if (ch == 250)
      out += "\033[5m";
    else if (ch == 252)
      out += "\033[1m";
    else if (ch == 253)
      out += "\033[K";
    else if (ch == 254)
      out += "\033[2J";
  }
  return out;
}

// The characters a plain caller sees: the codes vanish.
std::string PlainCallerText(const std::string& line) {
  std::string out;
  for (unsigned char ch : line)
    if (ch < 225) out += static_cast<char>(ch);
  return out;
}

std::string TrimmedRow(int row) {
  std::string text = platform::RowText(row - 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void StartScreen() {
  platform::ResetScreen();
  platform::ResetAnsiParser();
}

TEST(InstructionsFile, PagesFitTheScreenAndTheLastPageWaits) {
  std::vector<std::string> lines = DisplayLines(ReadContent("INSTRUCT.FW"));
  ASSERT_FALSE(lines.empty());
  int pages = 0, linesOnPage = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    std::string plain = PlainCallerText(lines[i]);
    EXPECT_LE(plain.size(), 79u);  // 80 would wrap and show an empty line
    for (unsigned char ch : plain) EXPECT_GE(ch, 32) << "control character";
    ++linesOnPage;
    // Pages end with the break byte, well before a page length of 23 would
    // stop them with its own prompt.
    EXPECT_LE(linesOnPage, 20);
    if (lines[i].find('\xFB') != std::string::npos) {
      ++pages;
      linesOnPage = 0;
    }
  }
  EXPECT_GE(pages, 2);
  // The last line carries a break, so in ANSI mode the play screen does not
  // wipe the last page before it has been read.
  EXPECT_NE(lines.back().find('\xFB'), std::string::npos);
}

TEST(InstructionsFile, EachPageDrawsInsideTheScreenForAnAnsiCaller) {
  std::vector<std::string> lines = DisplayLines(ReadContent("INSTRUCT.FW"));
  StartScreen();
  platform::AnsiWrite("\033[0;34m\033[1m");
  int row = 0;
  for (const std::string& line : lines) {
    platform::AnsiWrite(AnsiCallerBytes(line));
    // No wrap: the line ends on the row it began on.
    ASSERT_EQ(platform::Screen().cursorRow, row) << PlainCallerText(line);
    platform::AnsiWrite("\n\r");
    ++row;
    if (line.find('\xFB') != std::string::npos) {
      // The kit clears the screen for every new page.
      platform::AnsiWrite("\033[2J\033[0;34m\033[1m");
      row = 0;
    }
  }
  // The first page starts on a clear screen with its title.
  StartScreen();
  platform::AnsiWrite("\033[1;44mleft over\r\n");
  platform::AnsiWrite("\033[0;34m\033[1m");  // what the kit writes first
  for (const std::string& line : lines) {
    platform::AnsiWrite(AnsiCallerBytes(line) + "\n\r");
    if (line.find('\xFB') != std::string::npos) break;
  }
  EXPECT_NE(TrimmedRow(2).find("HOW TO PLAY FROTHWIT"), std::string::npos);
  EXPECT_EQ(TrimmedRow(2).find("left over"), std::string::npos);
  EXPECT_EQ(platform::GetCell(30, 1).attr, 0x0E);  // bright yellow title
}

TEST(PassedOutScreen, AnsiVersionFitsAboveThePromptRow) {
  std::vector<std::string> lines = DisplayLines(ReadContent("PASSOUT.ANS"));
  ASSERT_LE(lines.size(), 22u);  // the game's key prompt goes on row 23
  StartScreen();
  platform::AnsiWrite("\033[1;44mleft over\r\n");
  platform::AnsiWrite("\033[0m\033[0;34m\033[1m");  // what the kit writes first
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find_first_of("\xE1\xE2\xE3\xFB\xFE"), std::string::npos)
        << "kit code in an .ANS file";
    platform::AnsiWrite(AnsiCallerBytes(lines[i]));
    ASSERT_EQ(platform::Screen().cursorRow, static_cast<int>(i)) << "line " << i + 1 << " wraps or moves";
    platform::AnsiWrite("\n\r");
  }
  // The picture starts on a cleared screen and leaves the cursor at column 1
  // below it, colours reset.
  EXPECT_EQ(TrimmedRow(1), "");
  EXPECT_NE(TrimmedRow(2).find("L I G H T S   O U T"), std::string::npos);
  EXPECT_NE(TrimmedRow(static_cast<int>(lines.size())).find("come back tomorrow"), std::string::npos);
  EXPECT_EQ(platform::Screen().cursorCol, 0);
  EXPECT_EQ(platform::Screen().cursorRow, static_cast<int>(lines.size()));
  EXPECT_EQ(platform::Screen().textAttr, 0x07);
  for (int row = static_cast<int>(lines.size()) + 1; row <= 25; ++row) EXPECT_EQ(TrimmedRow(row), "");
  // Background stays black outside the face.
  int colored = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col = 0; col < 80; ++col)
      if (platform::GetCell(col, row - 1).attr & 0x70) ++colored;
  EXPECT_GT(colored, 0);
  EXPECT_LT(colored, 60);
}

TEST(PassedOutScreen, PlainVersionSaysTheSame) {
  std::vector<std::string> plain = DisplayLines(ReadContent("PASSOUT.ASC"));
  std::vector<std::string> ansi = DisplayLines(ReadContent("PASSOUT.ANS"));
  ASSERT_LE(plain.size(), 22u);
  for (const std::string& line : plain) {
    EXPECT_LE(line.size(), 79u);
    for (unsigned char ch : line) EXPECT_TRUE(ch >= 32 && ch < 127) << line;
  }
  // The words under the picture are the same in both versions.
  StartScreen();
  for (const std::string& line : ansi) platform::AnsiWrite(AnsiCallerBytes(line) + "\n\r");
  int wordsRows = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i].find("beer") == std::string::npos && plain[i].find("tomorrow") == std::string::npos &&
        plain[i].find("lights") == std::string::npos)
      continue;
    EXPECT_EQ(plain[i], TrimmedRow(static_cast<int>(i) + 1));
    ++wordsRows;
  }
  EXPECT_GE(wordsRows, 3);
}

}  // namespace
