#include "common/file_lock_guard.h"

#include "common/sysop_log.h"

FileLockGuard::FileLockGuard(platform::RecordFile& file)
    : result(platform::RecordLockFile(file)), file_(file) {}

FileLockGuard::~FileLockGuard() {
  // An unlock fails only when the file is no longer open (the lock went
  // with it); the sysop hears of it all the same.
  int unlocked = Release();
  if (unlocked != platform::kDosOk)
    common::LogSysop("lock not given back: " + common::FileCodeReason(file_.path, unlocked));
}

int FileLockGuard::Release() {
  if (result != platform::kDosOk || released_) return platform::kDosOk;
  released_ = true;
  return platform::RecordUnlockFile(file_);
}
