// Byte layout of PlayerRec (65 bytes) and QuestionRec (483 bytes).
#include "common/records.h"

#include <algorithm>
#include <cstring>

namespace {

// Player offsets.
constexpr size_t kPlayerRecordNo = 0;
// The name field spans 36 bytes up to offset 38: one length byte and room for 35 characters. A
// larger kPlayerNameCapacity would make PutText run over BeersToday, so capacities and offsets
// must change together.
constexpr size_t kPlayerName = 2;
constexpr size_t kPlayerBeersToday = 38;
constexpr size_t kPlayerLastQuestion = 39;
constexpr size_t kPlayerScore = 43;
constexpr size_t kPlayerTotalBeers = 47;
constexpr size_t kPlayerRightInARow = 51;
constexpr size_t kPlayerLastDate = 52;
constexpr size_t kPlayerRecycled = 63;
constexpr size_t kPlayerRevealsToday = 64;

// Question offsets.
constexpr size_t kQuestionRecordNo = 0;
constexpr size_t kQuestionLine1 = 2;
constexpr size_t kQuestionLine2 = 78;
constexpr size_t kQuestionCorrectAnswer = 154;
constexpr size_t kQuestionAnswers = 155;  // four texts of 76 bytes
constexpr size_t kQuestionTimesRight = 459;
constexpr size_t kQuestionTimesWrong = 461;
constexpr size_t kQuestionReserved = 463;

// The length byte plus the characters; this is the stride from one answer to the next, and must
// stay 76 to match the offsets above.
constexpr size_t kTextField = kQuestionTextCapacity + 1;

// Low byte first whatever the machine's byte order: 300 is stored as 0x2C, 0x01.
void PutU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The cast restores the sign that the encoder's unsigned cast carried through: bytes 0xFF, 0xFF
// give -1.
int16_t GetI16(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

int32_t GetI32(const uint8_t* at) {
  uint32_t value = 0;
  // Widened to unsigned before the shift, since a top byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(value);
}

// A length byte, then the text cut to the capacity, then zeros.
void PutText(uint8_t* at, size_t capacity, const std::string& text) {
  size_t length = std::min(text.size(), capacity);
  at[0] = static_cast<uint8_t>(length);
  // Clears the whole field, so equal texts give equal bytes and no older characters stay behind a
  // shorter text.
  std::memset(at + 1, 0, capacity);
  std::memcpy(at + 1, text.data(), length);
}

std::string GetText(const uint8_t* at, size_t capacity) {
  // A damaged length byte must not reach into the next field: 200 in a question text is read as
  // 75.
  size_t length = std::min<size_t>(at[0], capacity);
  return std::string(reinterpret_cast<const char*>(at + 1), length);
}

}  // namespace

// Differs from DoorEmptyPlayer only in the LastDate it sets; the other fields keep PlayerRec's
// defaults.
PlayerRec EmptyPlayer() {
  PlayerRec player;
  player.LastDate = kBlankDateMask;
  return player;
}

PlayerRec DoorEmptyPlayer() { return PlayerRec{}; }

QuestionRec EmptyQuestion() { return QuestionRec{}; }

PlayerBytes EncodePlayer(const PlayerRec& p) {
  PlayerBytes bytes = {};
  uint8_t* b = bytes.data();
  PutU16(b + kPlayerRecordNo, static_cast<uint16_t>(p.RecordNo));
  PutText(b + kPlayerName, kPlayerNameCapacity, p.Name);
  b[kPlayerBeersToday] = p.BeersToday;
  PutU32(b + kPlayerLastQuestion, static_cast<uint32_t>(p.LastQuestion));
  PutU32(b + kPlayerScore, static_cast<uint32_t>(p.Score));
  PutU32(b + kPlayerTotalBeers, static_cast<uint32_t>(p.TotalBeers));
  b[kPlayerRightInARow] = p.RightInARow;
  PutText(b + kPlayerLastDate, kPlayerDateCapacity, p.LastDate);
  b[kPlayerRecycled] = p.Recycled ? 1 : 0;
  b[kPlayerRevealsToday] = p.RevealsToday;
  return bytes;
}

PlayerRec DecodePlayer(const PlayerBytes& bytes) {
  const uint8_t* b = bytes.data();
  PlayerRec p;
  p.RecordNo = GetI16(b + kPlayerRecordNo);
  p.Name = GetText(b + kPlayerName, kPlayerNameCapacity);
  p.BeersToday = b[kPlayerBeersToday];
  p.LastQuestion = GetI32(b + kPlayerLastQuestion);
  p.Score = GetI32(b + kPlayerScore);
  p.TotalBeers = GetI32(b + kPlayerTotalBeers);
  p.RightInARow = b[kPlayerRightInARow];
  p.LastDate = GetText(b + kPlayerLastDate, kPlayerDateCapacity);
  // Any nonzero byte counts as true, but EncodePlayer writes it back as 1.
  p.Recycled = b[kPlayerRecycled] != 0;
  p.RevealsToday = b[kPlayerRevealsToday];
  return p;
}

QuestionBytes EncodeQuestion(const QuestionRec& q) {
  QuestionBytes bytes = {};
  uint8_t* b = bytes.data();
  PutU16(b + kQuestionRecordNo, static_cast<uint16_t>(q.RecordNo));
  PutText(b + kQuestionLine1, kQuestionTextCapacity, q.QuestionLine1);
  PutText(b + kQuestionLine2, kQuestionTextCapacity, q.QuestionLine2);
  b[kQuestionCorrectAnswer] = q.CorrectAnswer;
  for (size_t i = 0; i < 4; ++i)
    PutText(b + kQuestionAnswers + i * kTextField, kQuestionTextCapacity, q.Answers[i]);
  PutU16(b + kQuestionTimesRight, static_cast<uint16_t>(q.TimesRight));
  PutU16(b + kQuestionTimesWrong, static_cast<uint16_t>(q.TimesWrong));
  // Carried over unchanged both ways, so reading and rewriting a question keeps these bytes.
  std::memcpy(b + kQuestionReserved, q.Reserved.data(), kQuestionReservedSize);
  return bytes;
}

// Takes 0 and 1 for the question lines and 2 to 5 for the answers: 4 gives 155 + 2 * 76 = 307,
// answer C. Nothing checks the range; 6 would land on the counters. The view points into `bytes`
// and is valid only as long as that record lives unchanged.
std::string_view QuestionTextOf(const QuestionBytes& bytes, int text) {
  const uint8_t* at =
      bytes.data() + (text < 2 ? (text == 0 ? kQuestionLine1 : kQuestionLine2)
                               : kQuestionAnswers + static_cast<size_t>(text - 2) * kTextField);
  return std::string_view(reinterpret_cast<const char*>(at + 1),
                          std::min<size_t>(at[0], kQuestionTextCapacity));
}

// Reads the counter straight from the encoded record, without building the six strings
// DecodeQuestion makes.
int16_t QuestionTimesRightOf(const QuestionBytes& bytes) {
  return GetI16(bytes.data() + kQuestionTimesRight);
}

int16_t QuestionTimesWrongOf(const QuestionBytes& bytes) {
  return GetI16(bytes.data() + kQuestionTimesWrong);
}

QuestionRec DecodeQuestion(const QuestionBytes& bytes) {
  const uint8_t* b = bytes.data();
  QuestionRec q;
  q.RecordNo = GetI16(b + kQuestionRecordNo);
  q.QuestionLine1 = GetText(b + kQuestionLine1, kQuestionTextCapacity);
  q.QuestionLine2 = GetText(b + kQuestionLine2, kQuestionTextCapacity);
  q.CorrectAnswer = b[kQuestionCorrectAnswer];
  for (size_t i = 0; i < 4; ++i)
    q.Answers[i] = GetText(b + kQuestionAnswers + i * kTextField, kQuestionTextCapacity);
  q.TimesRight = GetI16(b + kQuestionTimesRight);
  q.TimesWrong = GetI16(b + kQuestionTimesWrong);
  std::memcpy(q.Reserved.data(), b + kQuestionReserved, kQuestionReservedSize);
  return q;
}

// Drops single bytes, not whole sequences: ESC followed by "[2J" leaves "[2J". Other bytes from
// 128 up are kept, and a name made only of dropped bytes comes back empty.
std::string NameWithoutControls(std::string_view name) {
  std::string kept;
  kept.reserve(name.size());
  for (char c : name) {
    // Where char is signed, bytes from 128 up would be negative, pass the test for below 32 and
    // all be dropped.
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || byte == 155 || byte == 255) continue;
    kept.push_back(c);
  }
  return kept;
}
