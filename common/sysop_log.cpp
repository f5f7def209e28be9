// The sysop's log: dated lines appended to FROTHWIT.LOG (or $FROTHWIT_LOG).
#include "common/sysop_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/files/dos_files.h"
#include "platform/process/clock.h"

namespace common {

namespace {

SysopLogRec g_log;
UnloggedLineSink g_unloggedSink = nullptr;
// One line at a time: the league's toss logs from its worker threads.
std::mutex g_logLine;

// Fixed widths with leading zeros make the stamps sort as text in time order.
std::string DateTimeStamp() {
  platform::ClockReading now = platform::ReadClock();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return text;
}

}  // namespace

// Replaces the whole record without taking g_logLine, so call it before other threads start
// logging. The sink is not part of the record and stays set.
void StartSysopLog(std::string_view program, int node, std::string_view path) {
  g_log = SysopLogRec{};
  g_log.program = program;
  g_log.node = node;
  if (!path.empty()) {
    g_log.path = path;
  } else if (const char* env = std::getenv("FROTHWIT_LOG"); env != nullptr && *env != '\0') {
    g_log.path = env;
  } else {
    g_log.path = "FROTHWIT.LOG";
  }
}

void LogSysop(std::string_view text) {
  std::lock_guard<std::mutex> hold(g_logLine);
  // An empty path marks a log not yet started; the line is dropped without reaching the sink.
  if (g_log.path.empty()) return;
  std::string line = DateTimeStamp() + " " + g_log.program;
  if (g_log.node > 0) line += " node " + std::to_string(g_log.node);
  line += ": ";
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;  // one event, one line
  // Overwritten by each append, so a success clears the error of an earlier failure.
  g_log.lastError = platform::AppendLogLine(g_log.path, line);
  // The sink runs while g_logLine is held, and the mutex is not recursive: a sink must not call
  // LogSysop itself.
  if (g_log.lastError != 0 && g_unloggedSink != nullptr) g_unloggedSink(line, g_log.path, g_log.lastError);
}

void SetUnloggedLineSink(UnloggedLineSink sink) { g_unloggedSink = sink; }

// Text beyond 1023 bytes is cut by the buffer; LogSysop called directly has no such limit.
void LogSysopF(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogSysop(text);
}

std::string FileReason(std::string_view path, int err) {
  return std::string(path) + ": " + platform::SystemErrorText(err);
}

std::string FileCodeReason(std::string_view path, int dosCode) {
  int err = platform::LastErrnoFor(dosCode);
  std::string reason =
      err != 0 ? FileReason(path, err) : std::string(path) + ": " + platform::DosErrorText(dosCode);
  return reason + " (Error #" + std::to_string(dosCode) + ")";
}

// The check needs the resolved host path, but the line names the DOS path as it was passed in.
// True reports the refusal, whether or not the log took the line.
bool LogIfWriteRefused(std::string_view dosPath) {
  std::string refusal = platform::WriteRefusal(platform::ResolveDosPath(dosPath));
  if (refusal.empty()) return false;
  LogSysop(std::string(dosPath) + " refused: " + refusal);
  return true;
}

// Refers to the live record, so later log calls change what the reference shows.
const SysopLogRec& CurrentSysopLog() { return g_log; }

// Drops the sink too, so set it again before the next start if unlogged lines are still wanted.
void ResetSysopLog() {
  g_log = SysopLogRec{};
  g_unloggedSink = nullptr;
}

}  // namespace common
