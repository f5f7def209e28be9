/*
 * Swaps characters of a text for random ones, more of them the more beers the current player has
 * had today, and sends the result to the door's output; the menu phrase comes from fixed steps
 * over a beer count.
 */
#include "game/drunk_text.h"

#include "door/door_console.h"
#include "game/game_state.h"
#include "platform/process/random.h"

namespace {
constexpr size_t kMaxText = 255;
constexpr int kFirstGarbleChar = 64;  // '@'
constexpr int kLastGarbleChar = 87;   // 'W'
}  // namespace

std::string GarbleText(std::string_view text, int beers) {
  std::string copy(text.substr(0, kMaxText));
  // The threshold is a real number (2.5 per beer) against a draw of 1..100.
  double threshold = beers * 10.0 / 4.0;
  for (char& ch : copy) {
    int draw = platform::RandomInt(1, 100);
    // Three beers give 7.5, so draws 1 to 7 garble, 7 in 100. From 40 beers the threshold reaches
    // 100 and no character is kept.
    if (draw <= threshold) ch = static_cast<char>(platform::RandomInt(kFirstGarbleChar, kLastGarbleChar));
  }
  return copy;
}

const char* SobrietyWord(int beers) {
  if (beers <= 2) return "completely sober.";
  if (beers <= 4) return "feeling it.";
  if (beers <= 6) return "buzzing hard.";
  if (beers <= 8) return "drunk.";
  if (beers <= 10) return "falling down!";
  if (beers <= 12) return "barely consious!!";
  return "passing out!!!";
}

void DrunkWrite(std::string_view text) { DoorWrite(GarbleText(text, Game().Player.BeersToday)); }

void DrunkWriteLn(std::string_view text) { DoorWriteLn(GarbleText(text, Game().Player.BeersToday)); }
