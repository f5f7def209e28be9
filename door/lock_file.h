// The node lock: a file whose existence means another node is busy here.
#pragma once

#include <string>

// Waits until the file is absent (1,001 tries in a row, no pause) and
// creates it; a file that outlasts every try is taken for the lock of a
// crashed node and replaced, with a notice on the local console. The
// creation is one atomic step (create only if absent).
void CreateLockFile(const std::string& name);

// Deletes the file; a failure is ignored.
void RemoveLockFile(const std::string& name);

constexpr int kLockTries = 1001;

// Tests: called after each try that found the file, with the number of
// such tries so far (nullptr for none).
void SetLockTryObserver(void (*observer)(int foundTries));
