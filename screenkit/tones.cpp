#include "screenkit/tones.h"

#include "platform/process/clock.h"
#include "platform/process/wait.h"
#include "platform/terminal/terminal.h"
#include "screenkit/time_text.h"

namespace {

constexpr int kErrorToneMs = 50;
constexpr int kErrorTones = 3;

// Blocks until SecondTick reports the change. Keys are not read here; the
// wait primitive ends a wait only for input that is new, so keys left
// waiting cannot make this loop spin.
void WaitForSecondTick() {
  while (!SecondTick()) platform::WaitForEvent(platform::MillisToNextSecond());
}

}  // namespace

void Beep() {
  WaitForSecondTick();
  platform::RingBell();
  WaitForSecondTick();
  WaitForSecondTick();
}

void ErrorBeep() {
  // A terminal bell has no pitch: one ring stands for the three tones.
  platform::RingBell();
  platform::DelayMs(kErrorToneMs * kErrorTones);
}
