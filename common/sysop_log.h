// The sysop's log: one dated line per event a sysop may have to act on (a
// drop file that cannot be read, a lost carrier, a full disk, a lock not
// taken), naming the file or device and the system's reason. It goes to
// $FROTHWIT_LOG, else FROTHWIT.LOG in the working directory (the door's
// directory); never to the caller's line.
//
// Guarantees: each line is appended in one write, so the lines of several
// nodes never interleave; logging never ends a call. A line the log cannot
// take goes to the program's sink for such lines (SetUnloggedLineSink),
// with the reason the log refused it; without a sink it is lost.
#pragma once

#include <string>
#include <string_view>

namespace common {

struct SysopLogRec {
  std::string path;     // where the lines go; empty until started
  std::string program;  // "frothwit", "fw_util", ...
  int node = 0;         // the node number; 0 for none
  int lastError = 0;    // errno of the last failed append (0 when all went well)
};

// Names the writer and chooses the file: `path` when given, else
// $FROTHWIT_LOG, else FROTHWIT.LOG in the working directory.
void StartSysopLog(std::string_view program, int node, std::string_view path = {});

// Appends "YYYY-MM-DD HH:MM:SS program node N: text" (the node part only when
// a node is set). Before StartSysopLog nothing is written.
void LogSysop(std::string_view text);
// printf-style form of the same.
void LogSysopF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "PATH: reason" for an errno value, the usual shape of a log line's tail.
std::string FileReason(std::string_view path, int err);

// The same for a failed file operation known by its DOS result code: the
// system's reason behind the code when the platform saw one, else the
// code's own description, and the code beside it, as the game's screens
// number it ("PLAYERS.DAT: No space left on device (Error #101)").
std::string FileCodeReason(std::string_view path, int dosCode);

// When the file layer refuses to write to the DOS path (another user's
// link, a link to nothing or to a device, a device), logs
// "PATH refused: why" and returns true; otherwise logs nothing.
bool LogIfWriteRefused(std::string_view dosPath);

// Where a line goes that the log could not take: the whole dated line,
// the log's path and the errno of its failure. nullptr: nowhere.
using UnloggedLineSink = void (*)(std::string_view line, std::string_view logPath, int err);
void SetUnloggedLineSink(UnloggedLineSink sink);

// The log's state, for tests: what is set and the last failure.
const SysopLogRec& CurrentSysopLog();
// Forgets the settings: nothing is logged until the next StartSysopLog.
void ResetSysopLog();

}  // namespace common
