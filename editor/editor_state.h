// The utility's run-time state, shared by all its screens: the two open data
// files, the one record buffer of each, the remembered menu positions, the
// question text file's name and the question list's search text.
#pragma once

#include <cstdint>
#include <string>

#include "common/record_file.h"
#include "common/records.h"

// Where a record list stands: `top` is the position shown on the first row
// minus one, `row` the highlighted row (1-16; a row outside that range is
// shown on row 1 by the bar menu). The highlighted position is top + row.
struct ListWindowRec {
  int32_t top = 0;
  int row = 1;
};

constexpr int kListRows = 16;

struct EditorStateRec {
  QuestionFile questionFile;
  PlayerFile playerFile;
  QuestionRec question;  // buffer of the list, the form, import, export, shuffle
  PlayerRec player;
  std::string textFileName = "Question.Txt";
  std::string searchText;
  int mainItem = 1;
  int questionMenuItem = 1;
  int importModeItem = 1;
  int configItem = 1;
  ListWindowRec list;
  int16_t lastResult = 0;
};

// The utility's state for the run in progress. fw_util's main creates one
// and hands it to UseEditor (nullptr: none) before the first screen; each
// test fixture makes a fresh one. Using the state with none in use is a
// programming error and stops the program with a message.
void UseEditor(EditorStateRec* editor);
EditorStateRec& Ed();

// Start values of everything but the open files.
void ResetEditorState();

// The blank question (right answer A, Reserved zero) and the blank player
// (LastDate the date mask "  /  /    ").
void ClearQuestion(QuestionRec& question);
void ClearPlayer(PlayerRec& player);

// Questions (players) in the file: its record count minus the placeholder,
// never below 0. A file that cannot be measured counts as empty.
int32_t QuestionCount();
int32_t PlayerCount();

// True when no key can come any more (the terminal is gone, a termination
// signal arrived, or a test's scripted keys ran out): the key reader then
// answers Esc at once, and prompts that insist on a valid number give up
// instead of asking for ever.
bool KeyboardGone();
