#include "door/lock_file.h"

#include <cerrno>
#include <cstdio>

#include "door/door_console.h"
#include "platform/files/dos_files.h"

namespace {

constexpr char kLockLine[] = "Ostrand Software Door Lock File\r\n";

void (*g_tryObserver)(int) = nullptr;

void WriteLockLine(std::FILE* file) {
  std::fputs(kLockLine, file);
  std::fclose(file);
}

}  // namespace

void CreateLockFile(const std::string& name) {
  std::string path = platform::TranslateDosPath(name);
  for (int tries = 0; tries < kLockTries; ++tries) {
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file) {
      WriteLockLine(file);
      return;
    }
    // Only an existing lock is worth waiting for; any other failure is not
    // reported, as a failed create never was.
    if (errno != EEXIST) return;
    if (g_tryObserver) g_tryObserver(tries + 1);
  }
  DoorStatusLine(" Lock file has been found and was not deleted by another node");
  DoorLocalWriteLn("   in a sufficient amount of time.  Assuming the other node has crashed");
  DoorLocalWriteLn("   and deleting the lock file");
  std::remove(path.c_str());
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) WriteLockLine(file);
}

void RemoveLockFile(const std::string& name) { std::remove(platform::TranslateDosPath(name).c_str()); }

void SetLockTryObserver(void (*observer)(int foundTries)) { g_tryObserver = observer; }
