#include "platform/platform_reset.h"

namespace platform {

void ResetPlatform() {
  // The line first: closing it flushes through the wait and the clock.
  reset_detail::ResetLineModuleState();
  reset_detail::ResetWaitState();
  reset_detail::ResetSignalState();
  reset_detail::ResetClockState();
  reset_detail::ResetRandomState();
  reset_detail::ResetKeyboardState();
  reset_detail::ResetConsoleState();
  reset_detail::ResetTtyState();
  reset_detail::ResetFileState();
}

}  // namespace platform
