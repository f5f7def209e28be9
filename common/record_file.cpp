// PLAYERS.DAT and QUESTION.DAT on top of the platform's record files.
#include "common/record_file.h"

// Many records are read into one array of byte records at once.
static_assert(sizeof(PlayerBytes) == kPlayerRecSize && sizeof(QuestionBytes) == kQuestionRecSize);

namespace {

void StampRecordNo(uint8_t* bytes, int32_t position) {
  // RecordNo is the first field, 16 bits little-endian.
  bytes[0] = static_cast<uint8_t>(position);
  bytes[1] = static_cast<uint8_t>(position >> 8);
}

}  // namespace

int OpenPlayerFile(PlayerFile& f, std::string_view name) {
  return platform::RecordOpen(f.file, name, kPlayerRecSize);
}

int OpenQuestionFile(QuestionFile& f, std::string_view name) {
  return platform::RecordOpen(f.file, name, kQuestionRecSize);
}

int CreatePlayerFile(PlayerFile& f, const PlayerRec& placeholder, std::string_view name) {
  PlayerBytes bytes = EncodePlayer(placeholder);
  return platform::RecordCreate(f.file, name, kPlayerRecSize, bytes.data());
}

int CreateQuestionFile(QuestionFile& f, const QuestionRec& placeholder, std::string_view name) {
  QuestionBytes bytes = EncodeQuestion(placeholder);
  return platform::RecordCreate(f.file, name, kQuestionRecSize, bytes.data());
}

void ClosePlayerFile(PlayerFile& f) { platform::RecordClose(f.file); }

void CloseQuestionFile(QuestionFile& f) { platform::RecordClose(f.file); }

int PlayerRecordCount(const PlayerFile& f, int32_t& count) { return platform::RecordCount(f.file, count); }

int QuestionRecordCount(const QuestionFile& f, int32_t& count) {
  return platform::RecordCount(f.file, count);
}

int ReadPlayer(const PlayerFile& f, int32_t n, PlayerRec& out) {
  PlayerBytes bytes;
  int result = platform::RecordRead(f.file, n, bytes.data());
  if (result == platform::kDosOk) out = DecodePlayer(bytes);
  return result;
}

int ReadQuestion(const QuestionFile& f, int32_t n, QuestionRec& out) {
  QuestionBytes bytes;
  int result = platform::RecordRead(f.file, n, bytes.data());
  if (result == platform::kDosOk) out = DecodeQuestion(bytes);
  return result;
}

int ReadPlayers(const PlayerFile& f, int32_t first, int32_t count, std::vector<PlayerRec>& out) {
  out.clear();
  if (count <= 0) return platform::kDosOk;
  std::vector<PlayerBytes> bytes(static_cast<size_t>(count));
  int32_t got = 0;
  int result = platform::RecordReadMany(f.file, first, count, bytes[0].data(), got);
  out.reserve(static_cast<size_t>(got));
  for (int32_t i = 0; i < got; ++i) out.push_back(DecodePlayer(bytes[static_cast<size_t>(i)]));
  return result;
}

int ReadQuestions(const QuestionFile& f, int32_t first, int32_t count, std::vector<QuestionRec>& out) {
  out.clear();
  if (count <= 0) return platform::kDosOk;
  std::vector<QuestionBytes> bytes(static_cast<size_t>(count));
  int32_t got = 0;
  int result = platform::RecordReadMany(f.file, first, count, bytes[0].data(), got);
  out.reserve(static_cast<size_t>(got));
  for (int32_t i = 0; i < got; ++i) out.push_back(DecodeQuestion(bytes[static_cast<size_t>(i)]));
  return result;
}

int WritePlayer(const PlayerFile& f, const PlayerRec& player) {
  PlayerBytes bytes = EncodePlayer(player);
  return platform::RecordWrite(f.file, player.RecordNo, bytes.data());
}

int WriteQuestion(const QuestionFile& f, const QuestionRec& question) {
  QuestionBytes bytes = EncodeQuestion(question);
  return platform::RecordWrite(f.file, question.RecordNo, bytes.data());
}

int AppendPlayer(PlayerFile& f, PlayerRec& player) {
  PlayerBytes bytes = EncodePlayer(player);
  int32_t position;
  int result = platform::RecordAppend(f.file, bytes.data(), position, StampRecordNo);
  if (result == platform::kDosOk) player.RecordNo = static_cast<int16_t>(position);
  return result;
}

int AppendQuestion(QuestionFile& f, QuestionRec& question) {
  QuestionBytes bytes = EncodeQuestion(question);
  int32_t position;
  int result = platform::RecordAppend(f.file, bytes.data(), position, StampRecordNo);
  if (result == platform::kDosOk) question.RecordNo = static_cast<int16_t>(position);
  return result;
}

int TruncatePlayers(PlayerFile& f, int32_t count) { return platform::RecordTruncate(f.file, count); }

int TruncateQuestions(QuestionFile& f, int32_t count) { return platform::RecordTruncate(f.file, count); }

int LockPlayerFile(PlayerFile& f) { return platform::RecordLockFile(f.file); }

int UnlockPlayerFile(PlayerFile& f) { return platform::RecordUnlockFile(f.file); }

int LockQuestionFile(QuestionFile& f) { return platform::RecordLockFile(f.file); }

int UnlockQuestionFile(QuestionFile& f) { return platform::RecordUnlockFile(f.file); }
