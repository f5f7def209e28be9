// The records of PLAYERS.DAT and QUESTION.DAT and their exact bytes.
//
// Both files are arrays of fixed records with no header. Integers are
// little-endian; a text of capacity N takes N + 1 bytes, a length byte and N
// character bytes (code page 437); a flag is one byte, any non-zero value
// reading as true. Record 0 of each file is a placeholder, and every record
// carries its own position in RecordNo.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kPlayerRecSize = 65;
constexpr int kQuestionRecSize = 483;

constexpr size_t kPlayerNameCapacity = 35;
constexpr size_t kPlayerDateCapacity = 10;
constexpr size_t kQuestionTextCapacity = 75;  // question lines and answers
constexpr size_t kQuestionReservedSize = 20;

// The date field of a player made in the utility: its date mask, blank.
inline constexpr const char* kBlankDateMask = "  /  /    ";

using PlayerBytes = std::array<uint8_t, kPlayerRecSize>;
using QuestionBytes = std::array<uint8_t, kQuestionRecSize>;

// A default PlayerRec is the door's empty player: every field 0 or empty.
struct PlayerRec {
  int16_t RecordNo = 0;      // own position; 0 = no player
  std::string Name;          // at most 35 characters
  uint8_t BeersToday = 0;    // above 12: passed out
  int32_t LastQuestion = 0;  // 0 = none yet
  int32_t Score = 0;
  int32_t TotalBeers = 0;
  uint8_t RightInARow = 0;
  std::string LastDate;  // MM/DD/YYYY, at most 10 characters
  bool Recycled = false;
  uint8_t RevealsToday = 0;
  bool operator==(const PlayerRec&) const = default;
};

// A default QuestionRec is the empty question (right answer A).
struct QuestionRec {
  int16_t RecordNo = 0;
  std::string QuestionLine1;  // each text at most 75 characters
  std::string QuestionLine2;
  uint8_t CorrectAnswer = 1;  // 1-4, 1 = A
  std::string Answers[4];     // A, B, C, D
  int16_t TimesRight = 0;
  int16_t TimesWrong = 0;
  std::array<uint8_t, kQuestionReservedSize> Reserved = {};
  bool operator==(const QuestionRec&) const = default;
};

// The empty player the utility starts from and puts into a new file's
// record 0: all 0, LastDate the blank date mask.
PlayerRec EmptyPlayer();
// The door's empty player (what it writes as record 0 of a new file).
PlayerRec DoorEmptyPlayer();
// The empty question.
QuestionRec EmptyQuestion();

// Texts longer than their field are cut to its capacity; the bytes after a
// text are written as zeros.
PlayerBytes EncodePlayer(const PlayerRec& player);
QuestionBytes EncodeQuestion(const QuestionRec& question);

// A length byte above the field's capacity is taken as the capacity.
PlayerRec DecodePlayer(const PlayerBytes& bytes);
QuestionRec DecodeQuestion(const QuestionBytes& bytes);

// A few fields of a question read straight from its bytes, as DecodeQuestion
// gives them, for passes that look at many records and keep few (the list's
// rows, the search). Text 0 is line 1, 1 line 2, 2-5 the answers A-D.
constexpr int kQuestionTexts = 6;
std::string_view QuestionTextOf(const QuestionBytes& bytes, int text);
int16_t QuestionTimesRightOf(const QuestionBytes& bytes);
int16_t QuestionTimesWrongOf(const QuestionBytes& bytes);

// A caller's name with every byte removed that a terminal could take as a
// control (0-31, 127, the 8-bit CSI 155, 255): names are shown to other
// callers, in the rankings and the bulletins, and must not drive their
// terminals. The CP437 glyphs 128-254 other than 155 stay.
std::string NameWithoutControls(std::string_view name);
