/*
 * Supplies what the shared record list needs to show and edit questions: titles, key help, and
 * functions that count, read, open, insert and delete. RunRecordList drives them through
 * kQuestionList. Records pass through the one shared Ed().question, and the outcome of an add or
 * save is left in Ed().lastResult. Positions count from 1, and count + 1 stands for the
 * placeholder after the last question.
 */
#include "editor/question_browser.h"

#include <vector>

#include "editor/editor_state.h"
#include "editor/question_editor.h"
#include "editor/record_list.h"
#include "editor/record_operations.h"
#include "editor/screen_pieces.h"
#include "platform/files/dos_files.h"
#include "screenkit/prompts.h"
#include "screenkit/text_helpers.h"

namespace {

void QuestionRows(int32_t first, int rows, std::vector<std::string>& out) {
  out.clear();
  std::vector<QuestionRec> questions;
  int32_t count = QuestionCount();
  // Limits the read to records that exist: with 20 questions and `first` at 17, four of the 16
  // rows are read.
  int32_t wanted = first > count ? 0 : std::min<int32_t>(rows, count - first + 1);
  // A read error shows the rows read whole; the rest stay blank.
  if (wanted > 0) static_cast<void>(ReadQuestions(Ed().questionFile, first, wanted, questions));
  for (int i = 0; i < rows; ++i) {
    if (i < static_cast<int>(questions.size())) {
      // Building the rows overwrites Ed().question, so an edit in progress must not rely on it
      // across a redraw.
      Ed().question = questions[static_cast<size_t>(i)];
      out.push_back(QuestionRowText(first + i, Ed().question));
    } else {
      out.push_back(EmptyQuestionRowText());
    }
  }
}

void OpenQuestion(int32_t p) {
  int32_t count = QuestionCount();
  // Opening the placeholder first adds a blank question there, then edits it like a stored one.
  if (p == count + 1) {
    bool added = false;
    Ed().lastResult = static_cast<int16_t>(AddBlankQuestionAt(p, added));
    count = QuestionCount();
  }
  // The count was taken again after the add, so a failed add ends here instead of opening a
  // missing record.
  if (p < 1 || p > count) return;
  if (ReadQuestion(Ed().questionFile, p, Ed().question) != platform::kDosOk) return;
  // The save gets both the record as read and the record as edited.
  const QuestionRec original = Ed().question;
  QuestionEditor(Ed().question);
  Ed().lastResult = static_cast<int16_t>(SaveQuestionEdit(p, original, Ed().question));
}

// Error boxes of our own keep the list's key cell as it was.
void ReportKeepingKey(const std::string& heading, const std::string& message) {
  uint8_t key = Kit().LastKey;
  ReportError(10, heading, message);
  Kit().LastKey = key;
}

void InsertQuestion() {
  ClearQuestion(Ed().question);
  // A new question left with "Exit without Save" is not added.
  if (!QuestionEditor(Ed().question)) return;
  int result = AppendNewQuestion(Ed().question);
  Ed().lastResult = static_cast<int16_t>(result);
  // A full bank (32767 questions) takes no more: say so rather than drop
  // what the sysop typed without a word.
  if (result != platform::kDosOk)
    ReportKeepingKey("Error #" + std::to_string(result) + " adding the question", "Question NOT added.");
}

// The values are matched to the fields of RecordListKind by position, so their order here has to
// follow that type.
const RecordListKind kQuestionList = {
    "Questions",
    " Select Question ",
    " ##### Question                                              Right  Wrong ",
    " \030\031 PgDn PgUp to Move     ENTER to Edit     INS to Insert New Question    ",
    " R to Randomize     G = Go To #     F = Find      DEL to Delete Question  ",
    " You are about to PERMENANTLY erase this question.  Are you sure? ",
    " Goto Question #   ",
    " Move directly to a specific question #",
    QuestionCount,
    QuestionRows,
    OpenQuestion,
    InsertQuestion,
    DeleteQuestionAt,
    true,
};

}  // namespace

std::string QuestionRowText(int32_t p, const QuestionRec& q) {
  // Text cut at 50 characters in a field of 53 leaves at least three blanks before the right
  // count.
  return RightAligned(p, 5) + "  " + PadRight(q.QuestionLine1.substr(0, 50), 53) +
         RightAligned(q.TimesRight, 5) + "  " + RightAligned(q.TimesWrong, 5);
}

std::string EmptyQuestionRowText() { return std::string(kListRowWidth, ' '); }

void DrawQuestionRows() { DrawListRows(kQuestionList); }

void QuestionBrowser() { RunRecordList(kQuestionList); }
