/*
 * Builds the game's screens from text and ANSI sequences sent through the door's console calls;
 * DrawGameFrame starts with DrawTopLine, which clears the screen, and counts rows from there.
 */
#include "game/game_screens.h"

#include <string>

#include "door/door_console.h"
#include "door/door_session.h"
#include "door/status_bar.h"
#include "game/game_state.h"
#include "game/intro_cartoon.h"
#include "screenkit/text_helpers.h"

namespace {

// Octal 315 is byte 205, the double horizontal line of code page 437.
constexpr char kDoubleLine = '\315';

std::string DoubleLine(int count) { return std::string(count, kDoubleLine); }

}  // namespace

void DrawTopLine() {
  if (!AnsiMode()) return;
  // With the blank before it, a 59-character title puts "Timeleft:" at column 61.
  std::string title = PadRight(Game().ProductLine + "   " + Game().NoticeLine, 59);
  DoorWriteLn("\033[0m\033[2J\033[1;37m\033[44m " + title + "Timeleft: \033[K\033[0m");
  DoorSession().HeaderShown = true;
  DrawStatusBar(DoorSession().StatusBarType);
}

void DrawGameFrame() {
  if (!AnsiMode()) return;
  DrawTopLine();
  DoorWriteLn("");
  DoorWrite("\033[0;37m");
  DoorCenterLn(kCreditLine);
  DoorWriteLn("");
  DoorWrite("Question \033[1;31m");
  // Label, bracket and 69 characters make 79 columns, as wide as the full lines.
  DoorWriteLn("]" + DoubleLine(69));
  DoorWriteLn("");
  DoorWriteLn("");
  DoorWriteLn(DoubleLine(79));
  DoorWrite("\033[0;37mAnswers \033[1;31m");
  DoorWriteLn("]" + DoubleLine(70));
  // Leaves rows 10 to 13 blank.
  for (int i = 0; i < 4; ++i) DoorWriteLn("");
  DoorWriteLn(DoubleLine(79));
  DoorWriteLn(kScoreLine);
}

void ShowIntroScreen() {
  if (AnsiMode()) {
    for (const std::string& piece : IntroCartoonAnsiPieces()) DoorWrite(piece);
    DoorGotoXY(1, 23);
    return;
  }
  DoorWriteLn("");
  DoorWriteLn("");
  for (const std::string& line : IntroCartoonPlainLines()) DoorWriteLn(line);
  DoorWriteLn("");
}
