// The "Top Belchers" bulletins and their display.
//
// STAND-IN: saves the current player (so the list would include it); the
// bulletin files are not written or shown yet.
#pragma once

void WriteRankings();
