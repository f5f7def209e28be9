/*
 * Puts the kit record, the window stack and the screen into their starting state; UseKit must have
 * run first, because Kit() stops the program without it.
 */
#include "screenkit/kit_state.h"

#include "platform/process/clock.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/screen_primitives.h"

void InitKit() {
  Kit() = KitStateRec{};
  Kit().KeyReturnedAt = platform::ClockMillis();
  ResetWindowStack();
  SetColors(Kit().NormalColors);
  platform::ClearScreenCells(AttrOf(Kit().NormalColors));
  platform::MoveCursor(0, 0);
}

void SetColors(ColorPair colors) { SetColors(colors.fore, colors.back); }

uint8_t AttrOf(ColorPair colors) { return MakeAttr(colors.fore, colors.back); }
