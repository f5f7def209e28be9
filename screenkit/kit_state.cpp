#include "screenkit/kit_state.h"

#include <cstdio>
#include <cstdlib>

#include "platform/process/clock.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/kit_context.h"
#include "screenkit/screen_primitives.h"

namespace {

KitContext* g_kit = nullptr;

}  // namespace

void UseKit(KitContext* kit) { g_kit = kit; }

KitContext& CurrentKit() {
  if (!g_kit) {
    std::fputs("screen kit used before the program set up its state (UseKit)\n", stderr);
    std::abort();
  }
  return *g_kit;
}

KitStateRec& Kit() { return CurrentKit().Kit; }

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
