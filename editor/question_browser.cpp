#include "editor/question_browser.h"

#include <algorithm>
#include <string_view>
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

// A list row: number, the start of line 1, the counters.
std::string RowText(int32_t p, std::string_view line1, int16_t right, int16_t wrong);

// The rows for positions first .. first + rows - 1, the first `shown` of
// them from questions[from] on, the rest blank (past the count, or not read
// after a read error). The question buffer holds the last row read, as when
// each row was read into it in turn.
void RowsOf(const std::vector<QuestionBytes>& questions, size_t from, int shown, int32_t first, int rows,
            std::vector<std::string>& out) {
  out.clear();
  for (int i = 0; i < rows; ++i) {
    if (i >= shown) {
      out.push_back(EmptyQuestionRowText());
      continue;
    }
    const QuestionBytes& q = questions[from + static_cast<size_t>(i)];
    out.push_back(RowText(first + i, QuestionTextOf(q, 0), QuestionTimesRightOf(q), QuestionTimesWrongOf(q)));
  }
  if (shown > 0) Ed().question = DecodeQuestion(questions[from + static_cast<size_t>(shown) - 1]);
}

int32_t RowsWanted(int32_t first, int rows, int32_t count) {
  return first > count ? 0 : std::min<int32_t>(rows, count - first + 1);
}

void QuestionRows(int32_t first, int rows, std::vector<std::string>& out) {
  std::vector<QuestionBytes> questions;
  int32_t wanted = RowsWanted(first, rows, QuestionCount());
  int32_t got = 0;
  // A read error shows the rows read whole; the rest stay blank.
  if (wanted > 0) {
    questions.resize(static_cast<size_t>(wanted));
    static_cast<void>(
        platform::RecordReadMany(Ed().questionFile.file, first, wanted, questions[0].data(), got));
  }
  RowsOf(questions, 0, got, first, rows, out);
}

// The rows from questions read a moment ago (a search's), as a read now
// would give them, when they hold every position the rows show.
bool QuestionRowsFrom(const QuestionsRead& read, int32_t first, int rows, std::vector<std::string>& out) {
  int32_t wanted = RowsWanted(first, rows, QuestionCount());
  if (wanted == 0 || first < read.first ||
      first + wanted > read.first + static_cast<int32_t>(read.records.size()))
    return false;
  RowsOf(read.records, static_cast<size_t>(first - read.first), wanted, first, rows, out);
  return true;
}

// Built in one string: a list screen has 16 of them for every move.
std::string RowText(int32_t p, std::string_view line1, int16_t right, int16_t wrong) {
  std::string row;
  row.reserve(kListRowWidth);
  AppendRightAligned(row, p, 5);
  row += "  ";
  std::string_view line = line1.substr(0, 50);
  row += line;
  row.append(53 - line.size(), ' ');
  AppendRightAligned(row, right, 5);
  row += "  ";
  AppendRightAligned(row, wrong, 5);
  return row;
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
    QuestionRowsFrom,
    OpenQuestion,
    InsertQuestion,
    DeleteQuestionAt,
    true,
};

}  // namespace

std::string QuestionRowText(int32_t p, const QuestionRec& q) {
  return RowText(p, q.QuestionLine1, q.TimesRight, q.TimesWrong);
}

std::string EmptyQuestionRowText() { return std::string(kListRowWidth, ' '); }

void DrawQuestionRows() { DrawListRows(kQuestionList); }

void QuestionBrowser() { RunRecordList(kQuestionList); }
