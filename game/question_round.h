// One question round: the next question of the bank, the caller's answer,
// the score and both records saved. Leaves the menu choice at "Q".
//
// STAND-IN: right and wrong answers are judged and counted; the random
// replies, the ten-in-a-row sobering, the reveals and the end-of-bank
// notice are not here yet.
#pragma once

void PlayQuestionRound();
