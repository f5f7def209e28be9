// DOS-style files on Linux: result codes, paths, text files and fixed-record
// files.
//
// Every operation returns a DOS result code (0 = success) instead of raising
// an error, so callers test it right after the call and show it as "Error #n".
// Every path argument is a DOS-style path: backslashes and drive letters are
// translated (TranslateDosPath) and existing names are found whatever their
// letter case (ResolveDosPath), so "QUESTION.DAT" opens an existing
// question.dat. A new file gets its name exactly as given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// ---------------------------------------------------------------------------
// Result codes. The DOS function codes as DOS reports them, plus the Turbo
// Pascal run-time I/O codes (100 and up) for what DOS itself does not report.
constexpr int kDosOk = 0;
constexpr int kDosInvalidFunction = 1;    // EINVAL, ENOSYS, EOPNOTSUPP
constexpr int kDosFileNotFound = 2;       // ENOENT (the directory exists)
constexpr int kDosPathNotFound = 3;       // ENOENT in a missing directory, ENOTDIR, ENAMETOOLONG, ELOOP
constexpr int kDosTooManyOpenFiles = 4;   // EMFILE, ENFILE
constexpr int kDosAccessDenied = 5;       // EACCES, EPERM, EISDIR, EROFS, ETXTBSY
constexpr int kDosInvalidHandle = 6;      // EBADF (a file that is not open)
constexpr int kDosNotEnoughMemory = 8;    // ENOMEM
constexpr int kDosInvalidDrive = 15;      // ENODEV, ENXIO
constexpr int kDosNotSameDevice = 17;     // EXDEV
constexpr int kDosSharingViolation = 32;  // EBUSY
constexpr int kDosLockViolation = 33;     // EDEADLK, ENOLCK, EAGAIN
constexpr int kDosFileExists = 80;        // EEXIST
constexpr int kDosShortRead = 100;        // fewer bytes than asked for; EIO while reading
constexpr int kDosShortWrite = 101;       // fewer bytes written; ENOSPC, EDQUOT, EFBIG, EIO while writing
constexpr int kDosFileNotOpen = 103;      // an operation on a closed file object
constexpr int kDosInvalidNumber = 106;    // a text line that holds no number where one is expected
constexpr int kDosGeneralFailure = 31;    // any other errno

// A short English description of a code ("file not found"), for messages.
const char* DosErrorText(int code);

// The code for an errno value, as listed above (ENOENT gives 2).
[[nodiscard]] int DosErrorFromErrno(int err);
// The same for a failed read or write: EIO becomes 100 or 101.
[[nodiscard]] int DosReadErrorFromErrno(int err);
[[nodiscard]] int DosWriteErrorFromErrno(int err);
// The errno the last of these mappings turned into `code`, or 0 when the
// last mapping made another code (a short read at the end of a file has no
// errno): the system's reason that a log line names beside the code.
int LastErrnoFor(int code);
// The code for a failed open or create of `linuxPath`: ENOENT is 2 when the
// file's directory exists and 3 when it does not.
[[nodiscard]] int DosOpenErrorFromErrno(int err, const std::string& linuxPath);

// ---------------------------------------------------------------------------
// Paths.
//
// TranslateDosPath turns a DOS path into a Linux path without looking at the
// disk: backslashes become slashes, and a drive letter ("C:") is replaced by
// the directory named in the environment variable FROTHWIT_DRIVE_<letter>
// (upper case letter, for example FROTHWIT_DRIVE_C=/srv/bbs), so
// "C:\BBS\BULLET10.ASC" becomes "/srv/bbs/BBS/BULLET10.ASC". A drive letter
// without such a setting stands for the Linux file system itself, as if the
// files had been copied over with their directories: "C:\BBS\BULLET10.ASC"
// becomes "/BBS/BULLET10.ASC", and "C:BULL.ASC" (the drive's current
// directory) becomes "BULL.ASC" in the working directory. Plain Linux paths
// pass through unchanged.
std::string TranslateDosPath(std::string_view dosPath);

// TranslateDosPath, then each component that does not exist with exactly this
// spelling is looked up case-insensitively (letters A-Z) in its directory;
// among several matches the first in byte order wins. Components that exist
// nowhere are kept as given, so a file to be created gets the name as given.
std::string ResolveDosPath(std::string_view dosPath);

// True when the (resolved) path names an existing file or directory.
bool DosFileExists(std::string_view dosPath);

// True when the two DOS paths name one file: the same file on disk (hard
// links and symbolic links included) or, where one of them does not exist
// yet, the same name (letter case aside) in the same directory.
bool SameDosFile(std::string_view dosA, std::string_view dosB);

// True when users other than the owner and its group may write to the
// (resolved) file or directory.
bool WritableByOthers(std::string_view dosPath);

// Removes the file; returns its code (2 when there was none).
[[nodiscard]] int DosDeleteFile(std::string_view dosPath);

// ---------------------------------------------------------------------------
// Text files, read line by line.
enum class LineEnds {
  kCr,      // DOS text: CR ends a line, an LF right after it belongs to the
            // line end, an LF alone is an ordinary character
  kCrOrLf,  // as kCr, and an LF alone ends a line too (files edited on Linux)
};

// In both modes a Ctrl-Z (26) or the physical end ends the file, a line keeps
// its first kMaxTextLine characters (the rest up to the line end is
// skipped), and reading at the end gives empty lines without an error.
constexpr size_t kMaxTextLine = 255;

struct TextReader {
  int fd = -1;
  LineEnds ends = LineEnds::kCr;
  std::string buffer;  // bytes read ahead
  size_t pos = 0;      // next unread byte in buffer
  bool physicalEnd = false;
  bool ctrlZ = false;
  int error = 0;         // first read error (kept)
  int64_t consumed = 0;  // bytes taken from the file so far
  int64_t size = 0;      // file size when opened
};

[[nodiscard]] int TextOpenRead(TextReader& reader, std::string_view dosPath, LineEnds ends);
// TextOpenRead for a file shown to the caller or the sysop (a bulletin, a
// display file, a help file): a regular file only, or a symbolic link to
// one. Anything else (a directory, a FIFO, a device, a socket, a link to
// one of them or to nothing) is never opened: 5, with what it is in
// `refusal` ("a character device"). A missing file gives 2 and no refusal.
[[nodiscard]] int TextOpenShown(TextReader& reader, std::string_view dosPath, LineEnds ends,
                                std::string& refusal);
// What stands at `linuxPath` when it is not a regular file or a link to
// one, as TextOpenShown says it; empty for a regular file or nothing.
std::string ShowRefusal(const std::string& linuxPath);
// Reads the whole file into `bytes` as it is (no line rules), in a few large
// reads; a directory gives 5.
[[nodiscard]] int TextReadWhole(std::string_view dosPath, std::string& bytes);
// True when nothing is left to read (end of the file or a Ctrl-Z next).
bool TextEof(TextReader& reader);
// How a line's kMaxTextLine is counted: in bytes (code page 437), or in
// UTF-8 characters (a byte 80h-BFh belongs to the character before it and
// is kept or skipped with it).
enum class LineLimit { kBytes, kUtf8Characters };
// Reads one line into `line`; returns 0 or the read's error code. At the end
// of the file `line` is empty and the result 0.
[[nodiscard]] int TextReadLine(TextReader& reader, std::string& line, LineLimit limit = LineLimit::kBytes);
void TextClose(TextReader& reader);

// ---------------------------------------------------------------------------
// Text files, written whole. The text goes to a temporary file beside the
// target; TextCommit makes it the target in one rename, so a reader sees the
// old file or the new one, never half a file.
struct TextWriter {
  int fd = -1;
  std::string targetPath;  // Linux path of the file being replaced or created
  std::string tempPath;    // empty when the target is written in place
  std::string buffer;
  int error = 0;     // first write error (kept)
  bool sync = true;  // TextCommit waits for the disk before the rename
};

// Creates the temporary file. A target that exists but may not be written
// (read-only file) fails with 5, as DOS refuses to re-create it. A writable
// target in a directory where no file may be added is rewritten in place
// instead (then a reader may see it half written, as on DOS).
[[nodiscard]] int TextCreate(TextWriter& writer, std::string_view dosPath);
// Both return the writer's first error so far (0 while all went well).
[[nodiscard]] int TextWrite(TextWriter& writer, std::string_view text);
[[nodiscard]] int TextWriteLine(TextWriter& writer, std::string_view text);  // text + CR LF
// Writes out what is buffered (a full disk shows here, before the commit).
[[nodiscard]] int TextFlush(TextWriter& writer);
// Flushes, syncs and renames over the target; returns the first error of the
// whole write. After an error the target keeps its old contents (kKeepOld)
// or gets what could be written (kKeepWritten, as a DOS program left it).
enum class CommitOnError { kKeepOld, kKeepWritten };
[[nodiscard]] int TextCommit(TextWriter& writer, CommitOnError onError = CommitOnError::kKeepOld);
// Drops the temporary file; the target stays as it was.
void TextAbandon(TextWriter& writer);

// Why this layer will not write to the (Linux) path, or "" when it may: a
// symbolic link that another user than this one or root owns (in a
// directory others can write, anyone could aim it at the sysop's files), a
// link to nothing or to what is not a regular file, a device, a directory
// or a pipe (a write would replace it with a regular file). TextCreate,
// CopyFileKeepTime and RecordOpen refuse such paths with 5.
std::string WriteRefusal(const std::string& linuxPath);

// Removes the temporary files that writes to `linuxTarget` killed midway
// left beside it (".NAME.fwPID.XXXXXX" of a process that is gone, or of
// any process after an hour); TextCreate does this before each write.
// Returns how many went.
int RemoveStaleTempFiles(const std::string& linuxTarget);

// The mkostemp pattern for a temporary file of this process beside
// `linuxTarget`, as RemoveStaleTempFiles knows them.
std::string TempPathFor(const std::string& linuxTarget);

// True while process `pid` exists on this machine.
bool ProcessAlive(int pid);

// Keeps the file as it is now under the backup name (an older backup is
// replaced): a second name for it where the file system allows, else a
// copy. 2 when there is no file to keep.
[[nodiscard]] int DosKeepBackup(std::string_view dosPath, std::string_view backupDosPath);

// Appends `line` and a line feed to the (Linux) file `path` in one write,
// creating it when missing: several processes may append to one log without
// their lines interleaving. A symbolic link is not followed. Returns 0 or the
// errno of the failure (not a DOS code: a log names the system's reason).
[[nodiscard]] int AppendLogLine(const std::string& path, std::string_view line);

// The system's own words for an errno value ("No space left on device").
std::string SystemErrorText(int err);

// Copies a file byte for byte and gives the copy the source's modification
// time. A source that cannot be opened leaves the destination untouched.
// The copy replaces the destination in one rename, like TextCommit.
[[nodiscard]] int CopyFileKeepTime(std::string_view sourceDosPath, std::string_view destDosPath);

// ---------------------------------------------------------------------------
// Fixed-record files: record n lies at byte n * recordSize; the record count
// is the file size divided by the record size (a partial record at the end
// is not counted and never read).
//
// Several processes may use one file at once. Each record read or write holds
// an advisory lock on the record's bytes (shared for reads, exclusive for
// writes), so no record is ever seen half written. RecordHold keeps one
// record's lock across a read-modify-write (a counter going up), and
// RecordHoldEnd the end of the file across a look for a record and its
// append, so nodes changing different records never wait for each other.
// RecordLockFile takes an exclusive lock on the whole file for operations
// that see or move every record (the rankings, renumbering); while a
// RecordFile holds it, its own record operations need no further locks. The locks are Linux open file
// description locks where available, so two opens of one file in one process
// exclude each other as two processes do; otherwise classic POSIX locks.
// Positions are 0..kMaxRecordPosition (record numbers are 16-bit).
constexpr int32_t kMaxRecordPosition = 32767;

struct RecordFile {
  int fd = -1;
  int32_t recordSize = 0;
  int fileLockDepth = 0;  // RecordLockFile calls not yet undone
  std::string path;       // Linux path it was opened by
  // Records held by RecordHold or RecordHoldEnd: heldFirst .. heldFirst +
  // heldCount - 1, or from heldFirst to the end when heldCount is 0; none
  // when heldFirst is negative.
  int32_t heldFirst = -1;
  int32_t heldCount = 0;
  uint64_t device = 0, inode = 0;  // the file held open, to tell it from one renamed over the path
};

// Opens an existing file for reading and writing.
[[nodiscard]] int RecordOpen(RecordFile& file, std::string_view dosPath, int32_t recordSize);
// Creates the file when it does not exist yet and writes `placeholder`
// (recordSize bytes) as record 0, then leaves it open for reading and
// writing. A file that exists already (another process may just have created
// it) is opened as it is: this never truncates. `created` tells which.
[[nodiscard]] int RecordCreate(RecordFile& file, std::string_view dosPath, int32_t recordSize,
                               const uint8_t* placeholder, bool* created = nullptr);
void RecordClose(RecordFile& file);
bool RecordIsOpen(const RecordFile& file);

[[nodiscard]] int RecordCount(const RecordFile& file, int32_t& count);
// The bytes of a partial record at the end (0 for a file of whole records):
// a damaged file, cut short by a full disk or a kill.
[[nodiscard]] int RecordTrailingBytes(const RecordFile& file, int32_t& bytes);
// Reads record n; a record that is missing or only partly there gives 100.
[[nodiscard]] int RecordRead(const RecordFile& file, int32_t n, uint8_t* record);
// Reads up to `count` whole records from record `first` on into `records`
// (count * recordSize bytes) under one lock, for sequential passes over the
// file; `got` tells how many there were (fewer at the end of the file).
[[nodiscard]] int RecordReadMany(const RecordFile& file, int32_t first, int32_t count, uint8_t* records,
                                 int32_t& got);

// Writes `count` records from `records` at first .. first + count - 1 under
// one exclusive lock on their bytes: the whole-file passes (the monthly
// reset, the utility's renumbering) write a run at a time, not a record.
[[nodiscard]] int RecordWriteMany(const RecordFile& file, int32_t first, int32_t count,
                                  const uint8_t* records);
// The same with the records in another order: record first + i is taken
// from `records` + order[i] * recordSize. A reordering (the shuffle) goes
// out from the records as read, gathered a megabyte at a time, without a
// copy of the whole in its new order.
[[nodiscard]] int RecordWriteInOrder(const RecordFile& file, int32_t first, int32_t count,
                                     const uint8_t* records, const int32_t* order);
// Writes record n (n may be the count: the file grows by one record; a
// position beyond the count leaves zero-filled records in between).
// A position outside 0..kMaxRecordPosition gives 101 and writes nothing.
[[nodiscard]] int RecordWrite(const RecordFile& file, int32_t n, const uint8_t* record);
// Chooses the position (the current count) and writes the record there under
// the lock of the file's end (RecordHoldEnd, taken here unless this
// RecordFile holds it or the whole file already). `stamp` may put the position into the record's bytes first.
// A full file (count above kMaxRecordPosition) gives 101.
[[nodiscard]] int RecordAppend(RecordFile& file, uint8_t* record, int32_t& position,
                               void (*stamp)(uint8_t* record, int32_t position) = nullptr);
// Keeps the first `count` records and drops the rest (never grows the file).
[[nodiscard]] int RecordTruncate(RecordFile& file, int32_t count);

// Replaces the whole file with `count` records: they are written to a new
// file beside it, which is then renamed over the old one and stays open in
// its place (with the whole-file lock, when it was held). Other processes
// that still have the old file open move to the new one at their next
// whole-file lock or hold (RecordLockFile, RecordHold, RecordHoldEnd); until
// then they read the old one. A failed
// write, or a kill midway, leaves the old file as it was. Where no new file
// may be made beside it (a directory the program may not add to), the
// records are written over the old file in place instead.
[[nodiscard]] int RecordReplaceAll(RecordFile& file, const uint8_t* records, int32_t count);

// The same a run at a time, for files too big to build in memory first:
// Begin, Write the records in order (from record 0), then Commit, or
// Abandon to leave the old file as it is. (Written in place, as above, an
// abandoned replacement has changed the old file already.)
struct RecordReplacement {
  int fd = -1;
  std::string temp, target;
  bool inPlace = false;
  int32_t records = 0;  // written so far
};
int RecordReplaceBegin(RecordFile& file, RecordReplacement& replacement);
int RecordReplaceWrite(const RecordFile& file, RecordReplacement& replacement, const uint8_t* records,
                       int32_t count);
// The next `count` records taken in the order `order` gives, as
// RecordWriteInOrder takes them.
int RecordReplaceWriteInOrder(const RecordFile& file, RecordReplacement& replacement, const uint8_t* records,
                              const int32_t* order, int32_t count);
int RecordReplaceCommit(RecordFile& file, RecordReplacement& replacement);
void RecordReplaceAbandon(RecordFile& file, RecordReplacement& replacement);

// The whole-file lock; nests (each lock needs its unlock). Blocks while
// another process reads or writes the file. When another process has renamed
// a whole new file over this one's path meanwhile (a replacing import), the
// outermost lock opens the new file and locks that instead, so what a door
// writes under the lock lands in the file everyone now uses.
[[nodiscard]] int RecordLockFile(RecordFile& file);
[[nodiscard]] int RecordUnlockFile(RecordFile& file);

// Holds record n (its exclusive lock) until RecordRelease, for a read, a
// change and a write that no other process may come between; this
// RecordFile's own reads and writes of it need no further lock meanwhile.
// Like RecordLockFile it moves to a whole new file renamed over the path
// meanwhile, so the write lands in the file everyone now uses. Under the
// whole-file lock it only notes the record. One hold at a time, and no
// whole-file lock while it lasts; a run read or written over the held records
// locks only the others.
[[nodiscard]] int RecordHold(RecordFile& file, int32_t n);
// Holds the end of the file: everything from the record after the last on,
// where an append goes. `count` is the record count, which stays as it is
// while the hold lasts (no other process appends); the records before it
// stay free for the others' holds and reads.
[[nodiscard]] int RecordHoldEnd(RecordFile& file, int32_t& count);
int RecordRelease(RecordFile& file);

}  // namespace platform
