/*
 * Parses the node number before the log starts, and builds failure texts around one path resolver.
 */
#include "door/startup_log.h"

#include <cstdint>

#include "common/sysop_log.h"
#include "common/val.h"
#include "door/command_line.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"

void StartDoorLog() {
  int32_t node = 0;
  std::string text = PlainParam(2);
  // Text that parses can still be out of range: 40000 exceeds 32767 and becomes 0.
  if (text.empty() || common::Val(text, node) != 0 || node < 0 || node > INT16_MAX) node = 0;
  common::StartSysopLog("frothwit", static_cast<int>(node));
}

std::string FullLinuxPath(std::string_view dosPath) {
  // The DOS path is resolved first, so the result is made absolute.
  return platform::AbsolutePath(platform::ResolveDosPath(dosPath));
}

std::string StartupReason(std::string_view dosPath, int dosCode, int err) {
  if (err != 0) return common::FileReason(FullLinuxPath(dosPath), err);
  return FullLinuxPath(dosPath) + ": " + platform::DosErrorText(dosCode);
}
