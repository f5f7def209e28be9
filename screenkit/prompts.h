// The kit's standard pop-ups: the Enter prompt, the error box and the
// yes/no question. Each saves what it covers and restores it on return.
#pragma once

#include <string>
#include <string_view>

// " Press ENTER to Continue " at the 1-based column and line in the current
// colours, highlighted until Enter or Esc; Kit().LastKey becomes 1 after
// Enter, 27 after Esc.
void PressEnter(int col, int line);

// An error box over lines top to top + 4 with the heading and the message
// centred on its first two lines, the error sound, and the Enter prompt.
void ReportError(int topLine, std::string_view heading, std::string_view message);
// The same box in the normal colours and without the sound: what a long
// operation did.
void ReportDone(int topLine, std::string_view heading, std::string_view message);

// A question box in the middle of the screen with " No" and "Yes"; Y or N
// answer at once. Returns "Y" or "N" (Esc answers "N"); the cursor is put
// back where it was.
std::string AskYesNo(std::string_view question);
