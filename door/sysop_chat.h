// Sysop chat (ALT-C): the sysop at the local keyboard and the caller type
// to each other, both screens showing both sides (the sysop in green, the
// caller in blue for ANSI callers), with word wrap near the right margin.
// ALT-C again ends it; an ANSI caller then gets the screen painted back as
// it was before the chat.
#pragma once

#include <cstdint>

// Runs the chat until ALT-C, the end of the session or the end of the
// caller's time. No watch step runs meanwhile: minutes are not counted.
void SysopChat();

// The local screen (rows 1 to BottomRow) and cursor kept before the chat.
// Rows below BottomRow (the status bar) are kept as light grey blanks.
struct ChatScreenCapture {
  uint8_t chars[25][80];
  uint8_t attrs[25][80];
  int cursorCol = 1, cursorRow = 1;
};

void CaptureLocalScreen(ChatScreenCapture& capture);
// Paints the captured screen on the caller's terminal (ANSI), and through
// the mirror on the local screen, then puts the cursor where it was.
void RepaintCallerScreen(const ChatScreenCapture& capture);
