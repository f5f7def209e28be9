#include "editor/player_browser.h"

#include <vector>

#include "editor/editor_state.h"
#include "editor/player_editor.h"
#include "editor/record_list.h"
#include "editor/record_operations.h"
#include "editor/screen_pieces.h"
#include "platform/files/dos_files.h"
#include "screenkit/prompts.h"
#include "screenkit/text_helpers.h"

namespace {

void PlayerRows(int32_t first, int rows, std::vector<std::string>& out) {
  out.clear();
  std::vector<PlayerRec> players;
  int32_t count = PlayerCount();
  int32_t wanted = first > count ? 0 : std::min<int32_t>(rows, count - first + 1);
  // A read error shows the rows read whole; the rest stay blank.
  if (wanted > 0) static_cast<void>(ReadPlayers(Ed().playerFile, first, wanted, players));
  for (int i = 0; i < rows; ++i) {
    if (i < static_cast<int>(players.size())) {
      Ed().player = players[static_cast<size_t>(i)];
      out.push_back(PlayerRowText(first + i, Ed().player));
    } else {
      out.push_back(EmptyPlayerRowText(first + i));
    }
  }
}

void OpenPlayer(int32_t p) {
  int32_t count = PlayerCount();
  if (p == count + 1) {
    bool added = false;
    Ed().lastResult = static_cast<int16_t>(AddBlankPlayerAt(p, added));
    count = PlayerCount();
  }
  if (p < 1 || p > count) return;
  if (ReadPlayer(Ed().playerFile, p, Ed().player) != platform::kDosOk) return;
  const PlayerRec original = Ed().player;
  PlayerEditor(Ed().player);
  Ed().lastResult = static_cast<int16_t>(SavePlayerEdit(p, original, Ed().player));
}

void InsertPlayer() {
  ClearPlayer(Ed().player);
  // A new player left with "Exit without Save" is not added.
  if (!PlayerEditor(Ed().player)) return;
  int result = AppendNewPlayer(Ed().player);
  Ed().lastResult = static_cast<int16_t>(result);
  if (result != platform::kDosOk) {
    uint8_t key = Kit().LastKey;
    ReportError(10, "Error #" + std::to_string(result) + " adding the player", "Player NOT added.");
    Kit().LastKey = key;
  }
}

const RecordListKind kPlayerList = {
    "Players",
    " Select Player ",
    " ##### Player Name                         Last On     Rec?  Right  Wrong ",
    " \030\031 PgDn PgUp to Move     ENTER to Edit     INS to Insert New Player      ",
    "                          G to Goto #       DEL to Delete Player          ",
    " You are about to PERMENANTLY erase this player.  Are you sure? ",
    " Goto player #     ",
    " Move directly to a specific player #",
    PlayerCount,
    PlayerRows,
    nullptr,
    OpenPlayer,
    InsertPlayer,
    DeletePlayerAt,
    false,
};

}  // namespace

// A date shorter than its ten characters is padded, so the columns after
// it stay in place.
std::string PlayerRowText(int32_t p, const PlayerRec& player) {
  return RightAligned(p, 5) + "  " + PadRight(player.Name.substr(0, 30), 32) + PadRight(player.LastDate, 10) +
         "        " + (player.Recycled ? "Y" : "N") + "  " + RightAligned(player.Score, 5) + "  " +
         RightAligned(player.TotalBeers, 5);
}

// The number, then blanks over the whole row, so nothing of a player shown
// there before stays behind.
std::string EmptyPlayerRowText(int32_t p) { return PadRight(RightAligned(p, 5), kListRowWidth); }

void DrawPlayerRows() { DrawListRows(kPlayerList); }

void PlayerBrowser() { RunRecordList(kPlayerList); }
