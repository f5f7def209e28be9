// Runs of consecutive records read or written in one pass, for the jobs that
// go through a whole record file (rankings, the monthly reset): one lock and
// a few large transfers instead of a lock and a call per record.
#pragma once

#include <cstdint>

#include "platform/dos_files.h"

namespace platform {

// Reads records first .. first + count - 1 into `out` (count x recordSize
// bytes) under one shared lock on their bytes. `got` is the number of whole
// records read; fewer than asked at the end of the file is no error.
int RecordReadRun(const RecordFile& file, int32_t first, int32_t count, uint8_t* out, int32_t& got);

// Writes `count` records from `data` at first .. first + count - 1 under one
// exclusive lock on their bytes.
int RecordWriteRun(const RecordFile& file, int32_t first, int32_t count, const uint8_t* data);

}  // namespace platform
