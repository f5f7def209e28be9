/*
 * Keeps a non-owning pointer to the kit state in use and stops the program if it is read while
 * null.
 */
#include "screenkit/kit_context.h"

#include <cstdio>
#include <cstdlib>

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
