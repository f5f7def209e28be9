#include "editor/record_operations.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_lock_guard.h"
#include "common/record_file.h"
#include "common/sysop_log.h"
#include "editor/editor_state.h"
#include "platform/files/dos_files.h"
#include "platform/process/random.h"
#include "screenkit/text_helpers.h"

namespace {

// Records moved per transfer while a file is compacted.
constexpr int32_t kMoveChunk = 512;
// Questions read per transfer while searching: a few first (a match near
// the start costs a few records), then twice as many each time up to 256.
constexpr int32_t kFirstFindChunk = 16;
// Questions read per transfer while searching.
constexpr int32_t kFindChunk = 256;

// RecordNo is the first field of both records, 16 bits little-endian.
void StampRecordNo(uint8_t* record, int32_t position) {
  // Low byte first: position 300 is stored as 44, 1, since 300 = 1 * 256 + 44.
  record[0] = static_cast<uint8_t>(position);
  record[1] = static_cast<uint8_t>(position >> 8);
}

// A file without even its placeholder record (an empty file) gets one
// before the first record is added, so that the new record is not taken
// for the placeholder. Called with the file locked.
int EnsurePlaceholder(platform::RecordFile& file, const uint8_t* placeholder, int32_t& records) {
  int result = platform::RecordCount(file, records);
  // Returns either the count's error or success with records already above zero; only an empty
  // file goes on to the write.
  if (result != platform::kDosOk || records > 0) return result;
  result = platform::RecordWrite(file, 0, placeholder);
  if (result == platform::kDosOk) records = 1;
  return result;
}

// records includes the placeholder, so it equals the next free position: 10 questions give 11
// records, and only p = 11 is written. Another p returns success with added false, so a caller
// must look at added as well as the code.
int AddBlankAt(platform::RecordFile& file, int32_t p, uint8_t* blank, const uint8_t* placeholder,
               bool& added) {
  added = false;
  FileLockGuard lock(file);
  if (lock.result != platform::kDosOk) return lock.result;
  int32_t records = 0;
  int result = EnsurePlaceholder(file, placeholder, records);
  if (result != platform::kDosOk) return result;
  if (records != p) return platform::kDosOk;  // someone else added it meanwhile
  StampRecordNo(blank, p);
  result = platform::RecordWrite(file, p, blank);
  added = result == platform::kDosOk;
  return result;
}

// Records p + 1 .. count move to p .. count - 1 with their new numbers and
// the last position goes. The file without record p is written whole beside
// the old one and renamed over it, so whatever stops the utility midway (a
// kill, a full disk) leaves the old file or the whole new one, never a
// record twice or a torn end.
int Compact(platform::RecordFile& file, int32_t p) {
  FileLockGuard lock(file);
  if (lock.result != platform::kDosOk) return lock.result;
  int32_t records = 0;
  int result = platform::RecordCount(file, records);
  if (result != platform::kDosOk) return result;
  const int32_t count = records - 1;
  if (p < 1 || p > count) return platform::kDosOk;

  platform::RecordReplacement replacement;
  result = platform::RecordReplaceBegin(file, replacement);
  if (result != platform::kDosOk) return result;
  const size_t size = static_cast<size_t>(file.recordSize);
  std::vector<uint8_t> run(static_cast<size_t>(kMoveChunk) * size);
  // Positions 0 .. p - 1 as they are, then p + 1 .. count one lower.
  for (int32_t from = 0; from <= count && result == platform::kDosOk;) {
    if (from == p) ++from;
    if (from > count) break;
    const int32_t end = from < p ? p : count + 1;
    const int32_t want = std::min(kMoveChunk, end - from);
    int32_t got = 0;
    result = platform::RecordReadMany(file, from, want, run.data(), got);
    if (result == platform::kDosOk && got != want) result = platform::kDosShortRead;
    if (result != platform::kDosOk) break;
    if (from > p)
      for (int32_t i = 0; i < got; ++i)
        StampRecordNo(run.data() + static_cast<size_t>(i) * size, from + i - 1);
    result = platform::RecordReplaceWrite(file, replacement, run.data(), got);
    from += got;
  }
  if (result != platform::kDosOk) {
    platform::RecordReplaceAbandon(file, replacement);
    return result;
  }
  return platform::RecordReplaceCommit(file, replacement);
}

// The number depends on where the record lands, so StampRecordNo is handed to RecordAppend instead
// of being called beforehand.
int AppendRecord(platform::RecordFile& file, uint8_t* record, const uint8_t* placeholder, int32_t& position) {
  FileLockGuard lock(file);
  if (lock.result != platform::kDosOk) return lock.result;
  int32_t records = 0;
  int result = EnsurePlaceholder(file, placeholder, records);
  if (result != platform::kDosOk) return result;
  return platform::RecordAppend(file, record, position, StampRecordNo);
}

// Compares the edit with what the form started from, not with the disk. If TimesRight was 7 in the
// form and is 9 on disk by now, leaving it at 7 keeps the 9, while changing it to 0 stores 0.
template <typename T>
void TakeIfChanged(T& target, const T& original, const T& edited) {
  if (!(original == edited)) target = edited;
}

}  // namespace

// --- questions -------------------------------------------------------------

int AddBlankQuestionAt(int32_t p, bool& added) {
  // Encoded twice because AddBlankAt stamps p into blank, while the placeholder must keep its own
  // number.
  QuestionBytes blank = EncodeQuestion(EmptyQuestion());
  QuestionBytes placeholder = EncodeQuestion(EmptyQuestion());
  return AddBlankAt(Ed().questionFile.file, p, blank.data(), placeholder.data(), added);
}

int AppendNewQuestion(QuestionRec& question) {
  QuestionBytes bytes = EncodeQuestion(question);
  QuestionBytes placeholder = EncodeQuestion(EmptyQuestion());
  int32_t position = 0;
  int result = AppendRecord(Ed().questionFile.file, bytes.data(), placeholder.data(), position);
  // Only the encoded bytes were numbered, so the caller's record gets its position here, and only
  // after success.
  if (result == platform::kDosOk) question.RecordNo = static_cast<int16_t>(position);
  return result;
}

QuestionRec MergeQuestionEdit(const QuestionRec& onDisk, const QuestionRec& original,
                              const QuestionRec& edited) {
  QuestionRec merged = onDisk;
  TakeIfChanged(merged.QuestionLine1, original.QuestionLine1, edited.QuestionLine1);
  TakeIfChanged(merged.QuestionLine2, original.QuestionLine2, edited.QuestionLine2);
  TakeIfChanged(merged.CorrectAnswer, original.CorrectAnswer, edited.CorrectAnswer);
  // Answers are compared one by one, so changing one does not write back old text of the other
  // three.
  for (int i = 0; i < 4; ++i) TakeIfChanged(merged.Answers[i], original.Answers[i], edited.Answers[i]);
  TakeIfChanged(merged.TimesRight, original.TimesRight, edited.TimesRight);
  TakeIfChanged(merged.TimesWrong, original.TimesWrong, edited.TimesWrong);
  return merged;
}

int SaveQuestionEdit(int32_t p, const QuestionRec& original, const QuestionRec& edited) {
  if (original == edited) return platform::kDosOk;
  // Held over both the read and the write; an update slipping in between would be overwritten by
  // merged.
  FileLockGuard lock(Ed().questionFile.file);
  if (lock.result != platform::kDosOk) return lock.result;
  QuestionRec onDisk = edited;
  QuestionRec merged = edited;
  // If the record cannot be read there is nothing to merge onto, and edited is written whole.
  if (ReadQuestion(Ed().questionFile, p, onDisk) == platform::kDosOk)
    merged = MergeQuestionEdit(onDisk, original, edited);
  // WriteQuestion gets no position besides the record itself, so RecordNo must be p whatever the
  // disk or the form held.
  merged.RecordNo = static_cast<int16_t>(p);
  Ed().question = merged;
  return WriteQuestion(Ed().questionFile, merged);
}

int DeleteQuestionAt(int32_t p) { return Compact(Ed().questionFile.file, p); }

namespace {

// The ProperName form of the text holds the (ProperName) text; made on the
// stack, as the search does it for six texts of every question it reads.
bool ProperContains(std::string_view text, const std::string& properText) {
  char proper[kMaxTextLength];
  return std::string_view(proper, ProperNameTo(text, proper)).find(properText) != std::string_view::npos;
}

bool QuestionBytesMatch(const QuestionBytes& bytes, const std::string& properText) {
  for (int text = 0; text < kQuestionTexts; ++text)
    if (ProperContains(QuestionTextOf(bytes, text), properText)) return true;
  return false;
}

}  // namespace

bool QuestionMatches(const QuestionRec& q, const std::string& properText) {
  auto has = [&](const std::string& text) { return ProperContains(text, properText); };
  return has(q.QuestionLine1) || has(q.QuestionLine2) || has(q.Answers[0]) || has(q.Answers[1]) ||
         has(q.Answers[2]) || has(q.Answers[3]);
}

int32_t FindQuestion(int32_t start, const std::string& properText, QuestionsRead* lastRead) {
  int32_t s = start;
  QuestionsRead unused;
  QuestionsRead& read = lastRead ? *lastRead : unused;
  read = QuestionsRead{};
  if (properText.empty()) return s - 1;
  const int32_t count = QuestionCount();
  std::vector<QuestionBytes>& chunk = read.records;
  for (int32_t size = kFirstFindChunk; s <= count; size = std::min(2 * size, kFindChunk)) {
    int32_t want = std::min(size, count - s + 1);
    read.first = s;
    chunk.resize(static_cast<size_t>(want));
    int32_t got = 0;
    if (platform::RecordReadMany(Ed().questionFile.file, s, want, chunk[0].data(), got) != platform::kDosOk ||
        got == 0) {
      // Unreadable records match nothing.
      chunk.clear();
      s += want;
      continue;
    }
    chunk.resize(static_cast<size_t>(got));
    for (const QuestionBytes& q : chunk) {
      ++s;
      if (QuestionBytesMatch(q, properText)) {
        Ed().question = DecodeQuestion(q);
        return s - 1;
      }
    }
    if (static_cast<int32_t>(chunk.size()) < want) s += want - static_cast<int32_t>(chunk.size());
  }
  return s - 1;
}

namespace {

// The shuffled bank written beside the old one, in its new order straight
// from the records as read, and renamed over it: a kill or a full disk
// midway leaves the old bank whole (never a question twice and another
// gone), and the doors move to the new one at their next hold of a
// record. kDosInvalidFunction, with nothing changed, where no new file may
// be made beside the bank.
int WriteShuffledBeside(platform::RecordFile& file, const uint8_t* bank, const std::vector<int32_t>& order) {
  QuestionBytes placeholder;
  int result = platform::RecordRead(file, 0, placeholder.data());
  if (result != platform::kDosOk) return result;
  platform::RecordReplacement replacement;
  result = platform::RecordReplaceBegin(file, replacement);
  if (result != platform::kDosOk) return result;
  if (replacement.inPlace) {
    platform::RecordReplaceAbandon(file, replacement);
    return platform::kDosInvalidFunction;
  }
  result = platform::RecordReplaceWrite(file, replacement, placeholder.data(), 1);
  if (result == platform::kDosOk)
    result = platform::RecordReplaceWriteInOrder(file, replacement, bank, order.data(),
                                                 static_cast<int32_t>(order.size()));
  if (result != platform::kDosOk) {
    platform::RecordReplaceAbandon(file, replacement);
    return result;
  }
  return platform::RecordReplaceCommit(file, replacement);
}

}  // namespace

int ShuffleQuestionBank(int32_t passes, int32_t& passesDone, PassProgress progress, void* context) {
  passesDone = 0;
  if (passes <= 0) return platform::kDosOk;
  platform::RecordFile& file = Ed().questionFile.file;
  FileLockGuard lock(file);
  if (lock.result != platform::kDosOk) return lock.result;
  const int32_t count = QuestionCount();
  if (count < 1) return platform::kDosShortRead;  // no question 1 to read

  // The bank is read once and written once: a pass costs no file
  // operation, and a bank that cannot be read or written stays as it was.
  // The passes swap entries of `order` (which record read goes to each
  // position), not the records' bytes; the records go out in their new
  // order straight from the buffer they were read into.
  const size_t size = kQuestionRecSize;
  // Not cleared first: the read fills it whole or the shuffle stops.
  std::unique_ptr<uint8_t[]> bank(new uint8_t[static_cast<size_t>(count) * size]);
  int32_t got = 0;
  int result = platform::RecordReadMany(file, 1, count, bank.get(), got);
  if (result == platform::kDosOk && got != count) result = platform::kDosShortRead;
  if (result != platform::kDosOk) return result;
  auto recordAt = [&](int32_t index) { return bank.get() + static_cast<size_t>(index) * size; };
  std::vector<int32_t> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // A position a pass named takes its number in the record there; the
  // others keep their bytes as they are.
  std::vector<bool> named(static_cast<size_t>(count), false);
  int32_t low = count, high = -1;  // 0-based, the span written back
  for (int32_t pass = 1; pass <= passes; ++pass) {
    int32_t a = platform::RandomInt(1, count) - 1;
    int32_t b = platform::RandomInt(1, count) - 1;
    std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
    named[static_cast<size_t>(a)] = named[static_cast<size_t>(b)] = true;
    low = std::min({low, a, b});
    high = std::max({high, a, b});
    if (progress) progress(pass, passes, context);
    if (pass == passes) {
      // The question buffer holds the last record a pass read into it.
      QuestionBytes last;
      const uint8_t* record = recordAt(order[static_cast<size_t>(a)]);
      std::copy(record, record + size, last.begin());
      StampRecordNo(last.data(), a + 1);
      Ed().question = DecodeQuestion(last);
    }
  }
  // The numbers the records had, for putting the bank back as it was.
  std::vector<std::pair<int32_t, uint16_t>> oldNumbers;
  for (int32_t p = low; p <= high; ++p) {
    if (!named[static_cast<size_t>(p)]) continue;
    uint8_t* record = recordAt(order[static_cast<size_t>(p)]);
    oldNumbers.emplace_back(order[static_cast<size_t>(p)], static_cast<uint16_t>(record[0] | record[1] << 8));
    StampRecordNo(record, p + 1);
  }
  result = WriteShuffledBeside(file, bank.get(), order);
  if (result != platform::kDosInvalidFunction) {
    if (result == platform::kDosOk) passesDone = passes;
    return result;
  }
  // No new file may be made beside the bank: the positions the passes
  // named go back over the old ones, and a failed write is undone.
  const int32_t span = high - low + 1;
  result = platform::RecordWriteInOrder(file, low + 1, span, bank.get(), order.data() + low);
  if (result != platform::kDosOk) {
    for (const auto& [index, number] : oldNumbers) StampRecordNo(recordAt(index), number);
    int undone = platform::RecordWriteMany(file, low + 1, span, recordAt(low));
    if (undone != platform::kDosOk)
      common::LogSysop("shuffle not undone after a failed write: " +
                       common::FileCodeReason(file.path, undone));
    return result;
  }
  passesDone = passes;
  return platform::kDosOk;
}

// --- players ---------------------------------------------------------------

int AddBlankPlayerAt(int32_t p, bool& added) {
  // As for questions, blank is stamped with p, so the placeholder needs its own copy.
  PlayerBytes blank = EncodePlayer(EmptyPlayer());
  PlayerBytes placeholder = EncodePlayer(EmptyPlayer());
  return AddBlankAt(Ed().playerFile.file, p, blank.data(), placeholder.data(), added);
}

int AppendNewPlayer(PlayerRec& player) {
  PlayerBytes bytes = EncodePlayer(player);
  PlayerBytes placeholder = EncodePlayer(EmptyPlayer());
  int32_t position = 0;
  int result = AppendRecord(Ed().playerFile.file, bytes.data(), placeholder.data(), position);
  if (result == platform::kDosOk) player.RecordNo = static_cast<int16_t>(position);
  return result;
}

PlayerRec MergePlayerEdit(const PlayerRec& onDisk, const PlayerRec& original, const PlayerRec& edited) {
  // Starting from the disk record keeps what the form did not touch: if only Name was edited, a
  // Score raised in the meantime survives.
  PlayerRec merged = onDisk;
  TakeIfChanged(merged.Name, original.Name, edited.Name);
  TakeIfChanged(merged.BeersToday, original.BeersToday, edited.BeersToday);
  TakeIfChanged(merged.LastQuestion, original.LastQuestion, edited.LastQuestion);
  TakeIfChanged(merged.Score, original.Score, edited.Score);
  TakeIfChanged(merged.TotalBeers, original.TotalBeers, edited.TotalBeers);
  TakeIfChanged(merged.RightInARow, original.RightInARow, edited.RightInARow);
  TakeIfChanged(merged.LastDate, original.LastDate, edited.LastDate);
  TakeIfChanged(merged.Recycled, original.Recycled, edited.Recycled);
  TakeIfChanged(merged.RevealsToday, original.RevealsToday, edited.RevealsToday);
  return merged;
}

int SavePlayerEdit(int32_t p, const PlayerRec& original, const PlayerRec& edited) {
  if (original == edited) return platform::kDosOk;
  // Read, merge and write form one step under the lock, as in SaveQuestionEdit.
  FileLockGuard lock(Ed().playerFile.file);
  if (lock.result != platform::kDosOk) return lock.result;
  PlayerRec onDisk = edited;
  PlayerRec merged = edited;
  if (ReadPlayer(Ed().playerFile, p, onDisk) == platform::kDosOk)
    merged = MergePlayerEdit(onDisk, original, edited);
  merged.RecordNo = static_cast<int16_t>(p);
  // Set before the write, so the player buffer shows the merged record, including values newly
  // taken from disk, whatever the write returns.
  Ed().player = merged;
  return WritePlayer(Ed().playerFile, merged);
}

// Later players change position and RecordNo, so positions remembered from before the call no
// longer fit.
int DeletePlayerAt(int32_t p) { return Compact(Ed().playerFile.file, p); }
