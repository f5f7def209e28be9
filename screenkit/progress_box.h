// The progress box of long file operations: a title, the percentage done
// and a 69-cell bar, over lines top to top + 3 (saved from top to top + 4).
#pragma once

#include <cstdint>
#include <string_view>

void ProgressOpen(int topLine, std::string_view title);

// Redraws the percentage (whole part) and the bar for `done` of `total`.
// Values outside 0..total count as 0 or total; a total of 0 or less shows
// the work as done.
void DrawProgressBar(int topLine, int32_t done, int32_t total);

void ProgressClose(int topLine);
