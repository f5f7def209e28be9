// A record file's whole-file lock held for one scope, for both programs: the
// lock is taken on construction and given back on destruction (or earlier
// with Release, whose result the caller can check). `result` tells whether
// it was taken; nothing that needs the lock may go on when it was not.
#pragma once

#include "common/record_file.h"
#include "platform/files/dos_files.h"

class [[nodiscard]] FileLockGuard {
 public:
  explicit FileLockGuard(platform::RecordFile& file);
  template <class Rec>
  explicit FileLockGuard(RecordFileOf<Rec>& f) : FileLockGuard(f.file) {}
  ~FileLockGuard();
  FileLockGuard(const FileLockGuard&) = delete;
  FileLockGuard& operator=(const FileLockGuard&) = delete;

  bool Locked() const { return result == platform::kDosOk && !released_; }
  // Gives the lock back now: the unlock's DOS result (0 when the lock was
  // never taken or is already given back).
  [[nodiscard]] int Release();

  const int result;  // the lock's DOS result: 0 = held

 private:
  platform::RecordFile& file_;
  bool released_ = false;
};
