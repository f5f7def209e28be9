// Writing the question bank to a question text file and reading one back,
// replacing the bank or appending to it.
#pragma once

#include <cstdint>
#include <string>

// "W Write New Question Text File".
void ExportQuestions();
// "R Read Questions from Text File".
void ImportQuestions();

// The message of the import's error box: what became of the bank.
std::string ImportErrorMessage(bool overwrite, int32_t questionsWritten);
