// Failures on demand for the file operations of this layer, for tests: the
// Nth write, rename or fsync from the moment a plan is set fails as a full
// disk or a failing disk would make it fail. Every write of a record file
// or a text file, every rename that puts a new file into place and every
// fsync goes through here; the sysop's log and the terminal do not.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace platform {

enum class FaultOp { kWrite, kRename, kFsync };

struct FaultPlan {
  FaultOp op = FaultOp::kWrite;
  int64_t nth = 0;  // 1 = the first such call after SetFaultPlan; 0 = none
  // ENOSPC: the disk is full from then on (the Nth write still puts part of
  // its bytes, as a real one does, and every later write fails). Any other
  // errno (EIO): only the Nth call fails, without writing anything.
  int err = 0;
};

void SetFaultPlan(const FaultPlan& plan);
void ClearFaultPlan();
// Calls of `op` made since the plan was set (to find how far N can walk).
int64_t FaultCalls(FaultOp op);
// True once the planned failure has happened.
bool FaultFired();

// The system calls, failing as planned.
ssize_t FaultyWrite(int fd, const void* data, size_t size);
ssize_t FaultyPwrite(int fd, const void* data, size_t size, off_t offset);
int FaultyRename(const char* from, const char* to);
int FaultyLink(const char* from, const char* to);                                       // counted as a rename
int FaultyLinkat(int fromDir, const char* from, int toDir, const char* to, int flags);  // the same
int FaultyFsync(int fd);

}  // namespace platform
