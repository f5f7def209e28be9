// Writing the question bank to a question text file and reading one back,
// replacing the bank or appending to it.
#pragma once

// "W Write New Question Text File".
void ExportQuestions();
// "R Read Questions from Text File".
void ImportQuestions();
