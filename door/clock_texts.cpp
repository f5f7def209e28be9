/*
 * Formats one clock reading into both texts, so the time and date cannot come from different sides
 * of midnight.
 */
#include "door/clock_texts.h"

#include <cstdio>

#include "platform/process/clock.h"

void GetClockTexts(std::string& timeText, std::string& dateText) {
  platform::ClockReading now = platform::ReadClock();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", now.hour, now.minute);
  timeText = buffer;
  std::snprintf(buffer, sizeof buffer, "%d/%d/%d", now.month, now.day, now.year);
  dateText = buffer;
}
