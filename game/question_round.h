// One question round: the player's next question in bank order, the answer
// judged and counted, both records saved, and the offer to reveal the right
// answer.
#pragma once

// Runs one round for the current player and leaves the menu choice "Q".
void PlayQuestionRound();
