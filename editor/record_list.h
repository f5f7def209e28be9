// The record list screen shared by the question list and the player list: a
// box of 16 rows over the records 1..count with a position display, moving,
// paging, opening, inserting, deleting and going to a number, plus (for the
// questions) finding and shuffling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct QuestionsRead;

// What differs between the two lists.
struct RecordListKind {
  const char* helpTopic;
  const char* title;    // on the top frame at column 5
  const char* header;   // line 3
  const char* legend1;  // line 20
  const char* legend2;  // line 21
  const char* deleteQuestion;
  const char* gotoLabel;
  const char* gotoHelp;
  int32_t (*count)();
  // The texts of the rows for positions first .. first + rows - 1, read in
  // one go (positions past the count give the list's empty row).
  void (*rowTexts)(int32_t first, int rows, std::vector<std::string>& out);
  // The same from questions a search has just read, when they hold every
  // position the rows show; false, and nothing done, otherwise (nullptr
  // for the players).
  bool (*rowTextsFrom)(const QuestionsRead& read, int32_t first, int rows, std::vector<std::string>& out);
  void (*open)(int32_t p);  // Enter on position p
  void (*insert)();         // Ins or I: add a record at the end
  int (*remove)(int32_t p);
  bool findAndShuffle;
};

void RunRecordList(const RecordListKind& kind);

// Draws the 16 rows of the current window (the lists' DrawQuestionRows and
// DrawPlayerRows).
void DrawListRows(const RecordListKind& kind);

// The empty rows: a question row past the count is 73 blanks; a player row
// past the count shows its number, then blanks to the same width.
constexpr int kListRowWidth = 73;
