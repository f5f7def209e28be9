// The record files on top of the platform's record files, each operation
// once for both record types.
#include "common/record_file.h"

// Many records are read into one array of byte records at once.
static_assert(sizeof(PlayerBytes) == kPlayerRecSize && sizeof(QuestionBytes) == kQuestionRecSize);

namespace {

// Writes the number into a record that is already encoded. AppendRecord hands this function to the
// platform's append, because the position is not known when the record is encoded. Position 300
// (0x012C) becomes the bytes 2C 01.
void StampRecordNo(uint8_t* bytes, int32_t position) {
  // RecordNo is the first field, 16 bits little-endian.
  bytes[0] = static_cast<uint8_t>(position);
  // Only the low 16 bits are kept, so position 65537 would be stamped as 1.
  bytes[1] = static_cast<uint8_t>(position >> 8);
}

}  // namespace

template <class Rec>
int OpenRecords(RecordFileOf<Rec>& f, std::string_view name) {
  return platform::RecordOpen(f.file, name, RecordCoding<Rec>::kSize);
}

template <class Rec>
int CreateRecords(RecordFileOf<Rec>& f, const Rec& placeholder, std::string_view name) {
  // The placeholder is encoded as given, with no stamping, so its RecordNo reaches the file as the
  // caller set it.
  typename RecordCoding<Rec>::Bytes bytes = RecordCoding<Rec>::Encode(placeholder);
  return platform::RecordCreate(f.file, name, RecordCoding<Rec>::kSize, bytes.data());
}

template <class Rec>
void CloseRecords(RecordFileOf<Rec>& f) {
  platform::RecordClose(f.file);
}

template <class Rec>
int CountRecords(const RecordFileOf<Rec>& f, int32_t& count) {
  return platform::RecordCount(f.file, count);
}

template <class Rec>
int ReadRecord(const RecordFileOf<Rec>& f, int32_t n, Rec& out) {
  typename RecordCoding<Rec>::Bytes bytes;
  int result = platform::RecordRead(f.file, n, bytes.data());
  // The byte buffer starts uninitialised, so it is decoded only once the read has filled it.
  if (result == platform::kDosOk) out = RecordCoding<Rec>::Decode(bytes);
  return result;
}

template <class Rec>
int ReadRecords(const RecordFileOf<Rec>& f, int32_t first, int32_t count, std::vector<Rec>& out) {
  out.clear();
  // Must come before the cast to size_t, which would turn -1 into a huge size, and before
  // bytes[0], which an empty vector does not have. The result list is already cleared, so no old
  // records remain in it.
  if (count <= 0) return platform::kDosOk;
  std::vector<typename RecordCoding<Rec>::Bytes> bytes(static_cast<size_t>(count));
  int32_t got = 0;
  // The elements lie end to end without padding, so record first + i lands in bytes[i].
  int result = platform::RecordReadMany(f.file, first, count, bytes[0].data(), got);
  out.reserve(static_cast<size_t>(got));
  // Runs whatever the result code is: when an error comes with got above 0, the caller receives
  // those records along with the code.
  for (int32_t i = 0; i < got; ++i) out.push_back(RecordCoding<Rec>::Decode(bytes[static_cast<size_t>(i)]));
  return result;
}

template <class Rec>
int WriteRecord(const RecordFileOf<Rec>& f, const Rec& record) {
  typename RecordCoding<Rec>::Bytes bytes = RecordCoding<Rec>::Encode(record);
  // The target is the record's own number: changing RecordNo between a read and a write makes the
  // write land on another record.
  return platform::RecordWrite(f.file, record.RecordNo, bytes.data());
}

template <class Rec>
int AppendRecord(RecordFileOf<Rec>& f, Rec& record) {
  typename RecordCoding<Rec>::Bytes bytes = RecordCoding<Rec>::Encode(record);
  int32_t position;
  // The encoded bytes still carry the caller's old RecordNo here; StampRecordNo replaces it with
  // the chosen position.
  int result = platform::RecordAppend(f.file, bytes.data(), position, StampRecordNo);
  // On failure the caller's record keeps its old number, and the uninitialised position is not
  // read.
  if (result == platform::kDosOk) record.RecordNo = static_cast<int16_t>(position);
  return result;
}

template <class Rec>
int TruncateRecords(RecordFileOf<Rec>& f, int32_t count) {
  // The count includes record 0, so keeping ten questions takes a count of 11.
  return platform::RecordTruncate(f.file, count);
}

template <class Rec>
int LockRecords(RecordFileOf<Rec>& f) {
  return platform::RecordLockFile(f.file);
}

template <class Rec>
int UnlockRecords(RecordFileOf<Rec>& f) {
  return platform::RecordUnlockFile(f.file);
}

// The two record types there are.
#define FW_RECORD_FILE_OPERATIONS(Rec)                                                     \
  template int OpenRecords(RecordFileOf<Rec>&, std::string_view);                          \
  template int CreateRecords(RecordFileOf<Rec>&, const Rec&, std::string_view);            \
  template void CloseRecords(RecordFileOf<Rec>&);                                          \
  template int CountRecords(const RecordFileOf<Rec>&, int32_t&);                           \
  template int ReadRecord(const RecordFileOf<Rec>&, int32_t, Rec&);                        \
  template int ReadRecords(const RecordFileOf<Rec>&, int32_t, int32_t, std::vector<Rec>&); \
  template int WriteRecord(const RecordFileOf<Rec>&, const Rec&);                          \
  template int AppendRecord(RecordFileOf<Rec>&, Rec&);                                     \
  template int TruncateRecords(RecordFileOf<Rec>&, int32_t);                               \
  template int LockRecords(RecordFileOf<Rec>&);                                            \
  template int UnlockRecords(RecordFileOf<Rec>&);
// The template bodies are visible only in this source file, so other sources link against these
// instantiations. A further record type needs its own line here as well as a RecordCoding, and a
// new operation needs a line in the macro.
FW_RECORD_FILE_OPERATIONS(PlayerRec)
FW_RECORD_FILE_OPERATIONS(QuestionRec)
#undef FW_RECORD_FILE_OPERATIONS
