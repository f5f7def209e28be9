// The answer counters of QUESTION.DAT, counted so that answers given on
// several nodes at once are all kept.
#pragma once

#include <cstdint>

#include "common/record_file.h"

// Adds one to TimesRight (right) or TimesWrong (wrong) of record n: the
// record is read, changed and written back while the file's lock is held, so
// nothing another node counted in between is lost. Every other byte of the
// record stays as it is on disk. The counters as written come back in `timesRight`
// and `timesWrong` on success.
int CountAnswer(QuestionFile& f, int32_t n, bool answeredRight, int16_t& timesRight, int16_t& timesWrong);
