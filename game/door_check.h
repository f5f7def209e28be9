// frothwit --check [DIR]: the door directory looked at as the door would
// use it at a caller's start (configuration, data files, rights, the log,
// the bulletins, the console sockets' run directory), each finding told
// on standard output, nothing written.
#pragma once

#include <string>
#include <vector>

// One finding: a problem stops calls or loses data; a note is worth
// knowing but the door copes (a file it makes itself, for one).
struct DoorCheckFinding {
  enum class Kind { kOk, kNote, kProblem };
  Kind kind = Kind::kOk;
  std::string text;
};

// The findings for the working directory.
std::vector<DoorCheckFinding> CheckDoorDirectory();

// The whole command: changes to `dir` (empty: stays), prints the findings
// and a summary; returns 0 when there is no problem, else 1.
int RunDoorCheck(const std::string& dir);
