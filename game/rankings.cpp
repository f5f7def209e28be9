// STAND-IN for the rankings: it will be replaced by the bulletin writer.
#include "game/rankings.h"

#include "game/game_state.h"

void WriteRankings() { SaveCurrentPlayer(); }
