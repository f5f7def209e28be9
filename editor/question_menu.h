// The "Edit Question File" menu: the question list, reading a question text
// file into the bank and writing the bank out as one.
#pragma once

void QuestionMenu();
