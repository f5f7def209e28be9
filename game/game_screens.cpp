// STAND-IN for the game's screens: the title line and the play screen frame
// are complete; the opening cartoon is a placeholder until the game's
// screens are built.
#include "game/game_screens.h"

#include "door/door_console.h"
#include "door/door_session.h"
#include "door/status_bar.h"
#include "game/drunk_text.h"
#include "game/game_state.h"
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
    DoorWrite("\033[0m\033[40m\033[2J");
    DoorGotoXY(1, 10);
    DoorWrite("\033[1;33m");
    DoorCenterLn(Game.ProductLine);
    DoorWrite("\033[0;37m");
    DoorCenterLn(Game.NoticeLine);
    DoorGotoXY(1, 23);
  } else {
    DoorWriteLn("");
    DoorWriteLn("");
    DoorCenterLn(Game.ProductLine);
    DoorCenterLn(Game.NoticeLine);
    DoorWriteLn("");
  }
}

void DrunkWrite(std::string_view text) { DoorWrite(GarbleText(text, Game.Player.BeersToday)); }

void DrunkWriteLn(std::string_view text) {
  DrunkWrite(text);
  DoorWriteLn("");
}
