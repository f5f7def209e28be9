// The "Top Belchers" bulletins: rebuilt from PLAYERS.DAT at the paths the
// sysop configured, and shown to the caller.
#pragma once

// Saves the current player, rebuilds both bulletins and shows the caller
// the one for the graphics mode, then waits for a key.
void WriteRankings();

// The rebuilding alone: one pass over PLAYERS.DAT, then both files, each
// written beside its target and renamed into place so no reader (another
// node, the BBS) ever sees half a bulletin. A file that cannot be written
// is left as it was, without a message.
void RebuildBulletins();

// The league bulletin (LEAGUE.ANS or LEAGUE.ASC for the graphics mode),
// shown as the rankings are, then a key.
void ShowLeagueRankings();

// This board's standings queued for its league's hub after a caller's game
// is saved; a failure is logged, never shown to the caller.
void SendLeagueStandings();
