/*
 * Sends the local console's text through one write function, so that a capture sink receives the
 * same bytes, in the same order, as the console.
 */
#include "door/local_console.h"

#include "door/door_context.h"
#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/screen_primitives.h"

// Only the pointer is kept: the string must outlive the capture.
void DoorCaptureConsole(std::string* sink) { CurrentDoor().consoleCapture = sink; }

void DoorLocalWrite(std::string_view bytes) {
  if (bytes.empty()) return;
  platform::LocalConsoleWrite(bytes);
  if (std::string* capture = CurrentDoor().consoleCapture) capture->append(bytes);
}

void DoorLocalWriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  DoorLocalWrite(line);
}

void DoorStatusLine(std::string_view text) {
  // The escape is octal: 2 * 8 + 6 gives character 22.
  std::string line = " \026";
  line += text;
  DoorLocalWriteLn(line);
}

int LocalCursorCol() { return WhereX(); }

int LocalCursorRow() { return WhereY(); }

void ClearLocalScreen() {
  platform::ClearScreenCells(platform::Screen().textAttr);
  platform::MoveCursor(0, 0);
}
