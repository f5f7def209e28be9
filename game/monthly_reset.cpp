// STAND-IN for the monthly reset: it will be replaced by the full reset.
#include "game/monthly_reset.h"

#include "common/game_info.h"
#include "screenkit/time_text.h"

void CheckNewMonth() {}

void StampGameInfo() { WriteGameInfo(DateStr()); }
