// The game's screens. Until the game's own screens module is built, this is
// where the door finds them.
#include "game/game_screens.h"

#include "door/door_console.h"
#include "door/door_session.h"
#include "door/status_bar.h"
#include "game/drunk_text.h"
#include "game/game_state.h"
#include "game/intro_cartoon.h"
#include "screenkit/text_helpers.h"

namespace {

bool Ansi() { return DoorSession.Graphics == 1; }

std::string DoubleLine(int count) { return std::string(count, '\315'); }

}  // namespace

void DrawTopLine() {
  if (!Ansi()) return;
  DoorWriteLn("\033[0m\033[2J\033[1;37m\033[44m " + PadRight(Game.ProductLine + "   " + Game.NoticeLine, 59) +
              "Timeleft: \033[K\033[0m");
  DrawStatusBar(DoorSession.StatusBarType);
}

void DrawGameFrame() {
  if (!Ansi()) return;
  DrawTopLine();
  DoorWriteLn("");
  DoorWrite("\033[0;37m");
  DoorCenterLn("Frothwit is presented to you by Ostrand Software");
  DoorWriteLn("");
  DoorWrite("Question \033[1;31m");
  DoorWriteLn("]" + DoubleLine(69));
  DoorWriteLn("");
  DoorWriteLn("");
  DoorWriteLn(DoubleLine(79));
  DoorWrite("\033[0;37mAnswers \033[1;31m");
  DoorWriteLn("]" + DoubleLine(70));
  for (int i = 0; i < 4; ++i) DoorWriteLn("");
  DoorWriteLn(DoubleLine(79));
  DoorWriteLn("Your Score:     0   Number of Beers Today:  0   Total Beers:     0");
}

void ShowIntroScreen() {
  if (Ansi()) {
    for (const std::string& piece : IntroCartoonAnsiPieces()) DoorWrite(piece);
    DoorGotoXY(1, 23);
  } else {
    DoorWriteLn("");
    DoorWriteLn("");
    for (const std::string& line : IntroCartoonPlainLines()) DoorWriteLn(line);
    DoorWriteLn("");
  }
}

void DrunkWrite(std::string_view text) { DoorWrite(GarbleText(text, Game.Player.BeersToday)); }

void DrunkWriteLn(std::string_view text) {
  DrunkWrite(text);
  DoorWriteLn("");
}
