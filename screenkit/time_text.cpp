#include "screenkit/time_text.h"

#include <cstdint>

#include "platform/process/clock.h"
#include "screenkit/kit_context.h"

namespace {

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  // Only a single digit is padded: 5 gives "05", while a year such as 2024 stays whole.
  if (text.size() == 1) text.insert(0, 1, '0');
  return text;
}

}  // namespace

bool SecondTick() {
  // The clock's second straight from its milliseconds (as ReadClock gives
  // it, without the calendar): this runs at every look for a key.
  int64_t seconds = platform::ClockMillis() / 1000;
  uint8_t second = static_cast<uint8_t>(((seconds % 60) + 60) % 60);
  uint8_t& seen = CurrentKit().seenSecond;
  bool changed = second != seen;
  seen = second;
  return changed;
}

std::string TimeStr() {
  platform::ClockReading now = platform::ReadClock();
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
}

std::string Time12Str() {
  platform::ClockReading now = platform::ReadClock();
  int hour = now.hour % 12;
  if (hour == 0) hour = 12;  // noon and midnight are 12 on a 12-hour clock
  std::string text = hour < 10 ? " " : "";
  text += std::to_string(hour) + ":" + TwoDigits(now.minute);
  text += now.hour < 12 ? "a" : "p";
  return text;
}

std::string DateStr() {
  platform::ClockReading today = platform::ReadClock();
  return TwoDigits(today.month) + "/" + TwoDigits(today.day) + "/" + TwoDigits(today.year);
}
