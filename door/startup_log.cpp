/*
 * Starts the sysop's log and finds another place for lines it refuses. StartDoorLog registers
 * TakeUnloggedLine as the sink, which sends each line to the system's log, to standard error, or
 * into g_unlogged until FlushUnloggedLines writes it out. The path helpers at the end word the
 * reasons for failed file operations.
 */
#include "door/startup_log.h"

#include <cstdint>

#include "common/sysop_log.h"
#include "common/val.h"
#include "door/command_line.h"
#include "door/door_context.h"
#include "platform/files/dos_files.h"
#include "platform/files/host_files.h"
#include "platform/process/error_output.h"

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

struct UnloggedState {
  bool told = false;  // the log's own failure has been named
  std::string held;   // lines waiting for the terminal
};
UnloggedState g_unlogged;

void TakeUnloggedLine(std::string_view line, std::string_view logPath, int err) {
  std::string text;
  if (!g_unlogged.told) {
    text = "frothwit: the log " + common::FileReason(platform::AbsolutePath(logPath), err) +
           "; its lines follow here\n";
    g_unlogged.told = true;
  }
  text += std::string(line) + "\n";
  // Tested before the terminal case: a caller's line can be a terminal too, and the held lines
  // would reach the caller at the flush.
  if (StandardErrorIsCallerLine()) {
    platform::WriteSystemLog("frothwit", line);
  } else if (platform::StandardErrorIsTerminal()) {
    g_unlogged.held += text;
  } else {
    platform::WriteStandardError(text);
  }
}

}  // namespace

bool StandardErrorIsCallerLine() {
  if (SwitchGiven("L")) return false;  // the caller is at the local keyboard
  const LineChoiceRec& choice = CurrentDoor().lineChoice;
  bool descriptor = choice.line == CallerLine::kSocket || choice.line == CallerLine::kSerialHandle ||
                    choice.line == CallerLine::kRlogin;
  // A negative handle leaves no descriptor to compare, so the standard I/O test below decides.
  if (descriptor && choice.handle >= 0) return platform::SameOpenFile(kStandardError, choice.handle);
  // Standard I/O, or a port's line, which is standard I/O without a device.
  return platform::SameOpenFile(kStandardError, kStandardInput) ||
         platform::SameOpenFile(kStandardError, kStandardOutput);
}

void FlushUnloggedLines() {
  if (g_unlogged.held.empty()) return;
  platform::WriteStandardError(g_unlogged.held);
  // Emptied after the write, so a second call does not print the lines again.
  g_unlogged.held.clear();
}

void StartDoorLog() {
  int32_t node = 0;
  std::string text = NodeParam();
  // Text that is no number, a negative one or one above 32767 ends as node 0; "40000" does, for
  // example.
  if (text.empty() || common::Val(text, node) != 0 || node < 0 || node > INT16_MAX) node = 0;
  common::StartSysopLog("frothwit", static_cast<int>(node));
  // Reset before the sink is set: a new start names a failing log again and drops lines still
  // held.
  g_unlogged = UnloggedState{};
  common::SetUnloggedLineSink(TakeUnloggedLine);
}

std::string FullLinuxPath(std::string_view dosPath) {
  return platform::AbsolutePath(platform::ResolveDosPath(dosPath));
}

std::string StartupReason(std::string_view dosPath, int dosCode, int err) {
  std::string number = dosCode != 0 ? " (Error #" + std::to_string(dosCode) + ")" : "";
  // A set `err` chooses the reason, but the DOS number follows either one: code 5 ends the text
  // with " (Error #5)".
  if (err != 0) return common::FileReason(FullLinuxPath(dosPath), err) + number;
  return FullLinuxPath(dosPath) + ": " + platform::DosErrorText(dosCode) + number;
}
