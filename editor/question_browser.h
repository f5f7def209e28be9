// The question list: QUESTION.DAT as a scrolling list of 16 rows, worked on
// record by record.
#pragma once

#include <cstdint>
#include <string>

#include "common/records.h"

// The "E Edit/Review Question(s)" entry; returns on Esc.
void QuestionBrowser();

// Redraws the 16 rows of the current window.
void DrawQuestionRows();

// The row of a question at position p, and of an empty position.
std::string QuestionRowText(int32_t p, const QuestionRec& question);
std::string EmptyQuestionRowText();
