/*
 * Counts the calls passing through its wrappers and makes the planned one fail, handing the others
 * to the system. Writes go through PlannedWrite and the rest through PlannedCall; both ask Due,
 * which advances the counter. Plan, counters and flags share one global state that is replaced
 * whole when a plan is set or cleared.
 */
#include "platform/files/file_faults.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

struct FaultState {
  FaultPlan plan;
  int64_t calls[3] = {0, 0, 0};
  bool fired = false;
  bool diskFull = false;
};

FaultState g_faults;

int64_t& Calls(FaultOp op) { return g_faults.calls[static_cast<int>(op)]; }

// True when this call of `op` is the one to fail.
bool Due(FaultOp op) {
  // Counted even with no plan set. With nth 3 the third call fails; the fourth finds n at 4 and
  // goes through.
  int64_t n = ++Calls(op);
  if (g_faults.plan.nth == 0 || g_faults.plan.op != op || n != g_faults.plan.nth) return false;
  g_faults.fired = true;
  return true;
}

// A write on a full disk; -1 (errno set) or the part of it that fitted.
template <typename Put>
ssize_t PlannedWrite(size_t size, Put put) {
  // Returns before Due, so writes refused by the full disk are not counted.
  if (g_faults.diskFull) {
    errno = ENOSPC;
    return -1;
  }
  if (!Due(FaultOp::kWrite)) return put(size);
  if (g_faults.plan.err != ENOSPC) {
    errno = g_faults.plan.err;
    return -1;
  }
  g_faults.diskFull = true;
  // A 10-byte write puts 5 and returns 5; the caller meets ENOSPC only when it writes the rest.
  // One byte cannot be halved and fails at once.
  if (size > 1) return put(size / 2);
  errno = ENOSPC;
  return -1;
}

int PlannedCall(FaultOp op) {
  if (!Due(op)) return 0;
  errno = g_faults.plan.err;
  return -1;
}

}  // namespace

void SetFaultPlan(const FaultPlan& plan) {
  g_faults = FaultState{};
  g_faults.plan = plan;
}

void ClearFaultPlan() { g_faults = FaultState{}; }

int64_t FaultCalls(FaultOp op) { return Calls(op); }

bool FaultFired() { return g_faults.fired; }

ssize_t FaultyWrite(int fd, const void* data, size_t size) {
  return PlannedWrite(size, [&](size_t n) { return write(fd, data, n); });
}

ssize_t FaultyPwrite(int fd, const void* data, size_t size, off_t offset) {
  return PlannedWrite(size, [&](size_t n) { return pwrite(fd, data, n, offset); });
}

int FaultyRename(const char* from, const char* to) {
  if (PlannedCall(FaultOp::kRename) != 0) return -1;
  return std::rename(from, to);
}

int FaultyLink(const char* from, const char* to) {
  if (PlannedCall(FaultOp::kRename) != 0) return -1;
  return link(from, to);
}

int FaultyLinkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (PlannedCall(FaultOp::kRename) != 0) return -1;
  return linkat(fromDir, from, toDir, to, flags);
}

int FaultyFsync(int fd) {
  if (PlannedCall(FaultOp::kFsync) != 0) return -1;
  return fsync(fd);
}

}  // namespace platform
