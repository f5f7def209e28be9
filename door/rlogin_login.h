// A caller an rlogin client brings (/RLOGIN:<n>): there is no drop file, so
// the session comes from the client's handshake and the configuration.
#pragma once

// True when /RLOGIN:<n> names the caller's line.
bool RloginCall();

// Before the line opens: a remote call on COM1 (for the messages), without
// a speed to pace to, with the configuration's minutes (its 0, the BBS's
// time, has no BBS behind it here: an hour).
void PrepareRloginSession();

// After the handshake: the caller's name is the server-user string as the
// client sent it ("[TAG]name" from a door server stays whole, so one name
// from two boards is two players), under the drop files' name rule; ANSI
// unless the terminal type is one that takes none; the client's speed for
// the status bar. False (and a line in the sysop's log) when no name is left.
bool TakeRloginCaller();
