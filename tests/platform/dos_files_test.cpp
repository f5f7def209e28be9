// DOS-style files: result codes, path translation and lookup, the text line
// reader and writer, copying with the time stamp, record file basics.
#include "platform/files/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// A fresh directory that the test works in; removed afterwards.
class DosFilesTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    // Drive settings from the caller's environment, or left by an earlier test that called setenv,
    // would change how paths translate.
    unsetenv("FROTHWIT_DRIVE_C");
    unsetenv("FROTHWIT_DRIVE_D");
  }
};

// Several errno values share one DOS code, such as EACCES and EROFS on 5. The read and write
// variants turn the general EIO into 100 or 101, but a specific error like EACCES keeps its code
// 5.
TEST(DosErrorCodes, ErrnoMapsToDosCodes) {
  struct Case {
    int err, code;
  } cases[] = {
      {0, 0},        {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4},      {ENFILE, 4},
      {EACCES, 5},   {EPERM, 5},   {EISDIR, 5},  {EROFS, 5},        {EBADF, 6},       {ENOMEM, 8},
      {ENXIO, 15},   {EXDEV, 17},  {EBUSY, 32},  {EDEADLK, 33},     {EEXIST, 80},     {ENOSPC, 101},
      {EDQUOT, 101}, {EFBIG, 101}, {EINVAL, 1},  {EIO, 31},         {ECONNRESET, 31},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.code) << "errno " << c.err;
  EXPECT_EQ(DosReadErrorFromErrno(EIO), 100);
  EXPECT_EQ(DosWriteErrorFromErrno(EIO), 101);
  EXPECT_EQ(DosReadErrorFromErrno(EACCES), 5);
}

// The code tells which part of the path is missing: the last name gives 2, a directory before it
// gives 3, with either kind of slash. Creating a file needs only the directory. Opening a
// directory as a record file gives 5, the code EISDIR maps to.
TEST_F(DosFilesTest, MissingFileIs2AndMissingDirectoryIs3) {
  TextReader reader;
  EXPECT_EQ(TextOpenRead(reader, "NOFILE.TXT", LineEnds::kCr), 2);
  EXPECT_EQ(TextOpenRead(reader, "NODIR\\NOFILE.TXT", LineEnds::kCr), 3);
  TextWriter writer;
  EXPECT_EQ(TextCreate(writer, "NODIR\\NEW.TXT"), 3);
  RecordFile file;
  EXPECT_EQ(RecordOpen(file, "NOFILE.DAT", 65), 2);
  EXPECT_EQ(RecordOpen(file, "NODIR/NOFILE.DAT", 65), 3);
  fs::create_directory("ADIR");
  EXPECT_EQ(RecordOpen(file, "ADIR", 65), 5);
}

// None of these files has to exist, since only the text of the path is changed. A path without a
// backslash after "C:" is relative: it starts in the current directory when nothing is set,
// otherwise in the directory of the setting. A trailing slash in the setting is not doubled.
TEST_F(DosFilesTest, DrivePathsFollowTheSetting) {
  struct Case {
    const char* driveC;  // nullptr: no setting
    const char* dos;
    const char* linux;
  } cases[] = {
      {nullptr, "C:\\BBS\\BULLET10.ASC", "/BBS/BULLET10.ASC"},
      {nullptr, "c:\\bbs\\x.asc", "/bbs/x.asc"},
      {nullptr, "C:BULL.ASC", "BULL.ASC"},
      {nullptr, "C:", "."},
      {nullptr, "BBS\\FILE.TXT", "BBS/FILE.TXT"},
      {nullptr, "/srv/bbs/file.txt", "/srv/bbs/file.txt"},
      {nullptr, "QUESTION.DAT", "QUESTION.DAT"},
      {"/srv/bbs", "C:\\BBS\\BULLET10.ASC", "/srv/bbs/BBS/BULLET10.ASC"},
      {"/srv/bbs/", "c:\\BULLET10.ASC", "/srv/bbs/BULLET10.ASC"},
      {"/srv/bbs", "C:BULL.ASC", "/srv/bbs/BULL.ASC"},
      {"/srv/bbs", "C:", "/srv/bbs"},
      {"/", "C:\\BBS\\X", "/BBS/X"},
      {"/srv/bbs", "D:\\X", "/X"},  // only C: is set
      {"", "C:\\X", "/X"},          // an empty setting counts as none
  };
  for (const Case& c : cases) {
    if (c.driveC) {
      setenv("FROTHWIT_DRIVE_C", c.driveC, 1);
    } else {
      // The variable must be removed here, because the row before may have set it, and an empty
      // value is a case of its own in the last row.
      unsetenv("FROTHWIT_DRIVE_C");
    }
    EXPECT_EQ(TranslateDosPath(c.dos), c.linux) << c.dos << " with C: = " << (c.driveC ? c.driveC : "(none)");
  }
}

// Each part of the path is matched on its own. BBS becomes bbs even when NEW.ASC doesn't exist in
// it, while a directory that can't be found leaves the rest as given, with only the slashes
// changed.
TEST_F(DosFilesTest, ExistingNamesAreFoundWhateverTheirCase) {
  Put("question.dat", "q");
  fs::create_directory("bbs");
  Put("bbs/bullet10.asc", "b");
  EXPECT_EQ(ResolveDosPath("QUESTION.DAT"), "question.dat");
  EXPECT_EQ(ResolveDosPath("NEW.DAT"), "NEW.DAT");  // a new file keeps the name as given
  EXPECT_EQ(ResolveDosPath("BBS\\BULLET10.ASC"), "bbs/bullet10.asc");
  EXPECT_EQ(ResolveDosPath("BBS\\NEW.ASC"), "bbs/NEW.ASC");
  EXPECT_EQ(ResolveDosPath("NODIR\\BULLET10.ASC"), "NODIR/BULLET10.ASC");
  setenv("FROTHWIT_DRIVE_C", dir_.c_str(), 1);
  EXPECT_EQ(ResolveDosPath("C:\\BBS\\BULLET10.ASC"), dir_ + "/bbs/bullet10.asc");
  EXPECT_TRUE(DosFileExists("Question.Dat"));
  EXPECT_FALSE(DosFileExists("PLAYERS.DAT"));
}

// This needs a file system that tells case apart. With no exact match, "Question.Dat" beats
// "question.dat" because 'Q' (0x51) sorts before 'q' (0x71). Once an exactly spelled file exists
// it is taken, in either spelling.
TEST_F(DosFilesTest, ExactSpellingWinsThenByteOrder) {
  Put("question.dat", "lower");
  Put("Question.Dat", "mixed");
  EXPECT_EQ(ResolveDosPath("QUESTION.DAT"), "Question.Dat");
  Put("QUESTION.DAT", "upper");
  EXPECT_EQ(ResolveDosPath("QUESTION.DAT"), "QUESTION.DAT");
  EXPECT_EQ(ResolveDosPath("question.dat"), "question.dat");
}

// The strings carry their own length, so a NUL byte can stand inside the input and the expected
// lines.
struct LineCase {
  const char* name;
  std::string bytes;
  LineEnds ends;
  std::vector<std::string> lines;  // every line before the end of the file
};

TEST_F(DosFilesTest, LineReaderTable) {
  // At 300 characters this is 45 over the limit. The excess is dropped up to the line end, so the
  // next read starts with the following line and not with the rest.
  const std::string longLine(300, 'x');
  // A read ends after 65536 bytes. In the row "line across two reads" 65530 bytes plus CR LF make
  // 65532, so "0123" is in the first read and the remainder in the second. With 65535 bytes the CR
  // is the last byte of one read and the LF the first of the next; that LF must not start another
  // line. The Ctrl-Z literals are split because a hex escape would swallow a following b or c.
  const LineCase cases[] = {
      {"crlf", "a\r\nb\r\n", LineEnds::kCr, {"a", "b"}},
      {"last line without end", "a\r\nb", LineEnds::kCr, {"a", "b"}},
      {"lf alone is a character in DOS text", "a\nb\n", LineEnds::kCr, {"a\nb\n"}},
      {"lf alone ends a line when allowed", "a\nb\n", LineEnds::kCrOrLf, {"a", "b"}},
      {"mixed ends", "a\r\nb\nc\rd", LineEnds::kCrOrLf, {"a", "b", "c", "d"}},
      {"cr alone ends a line", "a\rb", LineEnds::kCr, {"a", "b"}},
      {"empty lines", "\r\n\r\nx\r\n", LineEnds::kCr, {"", "", "x"}},
      {"ctrl-z ends the file",
       "a\r\n\x1a"
       "b\r\n",
       LineEnds::kCr,
       {"a"}},
      {"ctrl-z inside a line",
       "ab\x1a"
       "cd\r\n",
       LineEnds::kCrOrLf,
       {"ab"}},
      {"long line cut to 255", longLine + "\r\nnext\r\n", LineEnds::kCr, {std::string(255, 'x'), "next"}},
      // The file is read 64 KB at a time: a line or its CR LF may straddle two reads.
      {"line across two reads",
       std::string(65530, 'y') + "\r\n0123456789abcdef\r\n",
       LineEnds::kCr,
       {std::string(255, 'y'), "0123456789abcdef"}},
      {"cr lf split between two reads",
       std::string(65535, 'z') + "\r\nq",
       LineEnds::kCr,
       {std::string(255, 'z'), "q"}},
      {"nul bytes are characters", std::string("a\0b\r\n", 5), LineEnds::kCr, {std::string("a\0b", 3)}},
      {"empty file", "", LineEnds::kCr, {}},
  };
  for (const LineCase& c : cases) {
    Put("T.TXT", c.bytes);
    TextReader reader;
    ASSERT_EQ(TextOpenRead(reader, "T.TXT", c.ends), 0);
    std::vector<std::string> got;
    std::string line;
    // The end is tested before each read, so an empty file yields no lines and a final CR LF
    // doesn't add an empty one.
    while (!TextEof(reader)) {
      EXPECT_EQ(TextReadLine(reader, line), 0);
      got.push_back(line);
    }
    EXPECT_EQ(got, c.lines) << c.name;
    // Past the end: empty lines and no error.
    line = "stale";
    // The old content must be cleared: a caller that reads past the end may not see the previous
    // line again.
    EXPECT_EQ(TextReadLine(reader, line), 0) << c.name;
    EXPECT_EQ(line, "") << c.name;
    TextClose(reader);
  }
}

TEST_F(DosFilesTest, LineReaderSurvivesBinaryNoise) {
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  for (char& c : noise) {
    // Byte 26 is Ctrl-Z and would end the text early, leaving most of the megabyte unread.
    if (c == 26) c = 27;  // keep going to the physical end
  }
  Put("NOISE.TXT", noise);
  for (LineEnds ends : {LineEnds::kCr, LineEnds::kCrOrLf}) {
    TextReader reader;
    ASSERT_EQ(TextOpenRead(reader, "NOISE.TXT", ends), 0);
    std::string line;
    size_t lines = 0;
    while (!TextEof(reader)) {
      EXPECT_EQ(TextReadLine(reader, line), 0);
      ASSERT_LE(line.size(), kMaxTextLine);
      ++lines;
    }
    // One byte in 256 is a CR on average, which makes about 4096 lines from 1048576 bytes, so 1000
    // leaves a wide margin.
    EXPECT_GT(lines, 1000u);
    // Bytes dropped from overlong lines and the line ends themselves count as consumed, so the
    // total equals the file size.
    EXPECT_EQ(reader.consumed, static_cast<int64_t>(noise.size()));
    TextClose(reader);
  }
}

// The limit counts characters or bytes, depending on the argument. The 300 characters take 900
// bytes: counted as characters, 255 of them stay, which is 765 bytes. Counted as bytes, the
// default, 255 bytes stay, which is 85 of these characters.
TEST_F(DosFilesTest, AUtf8LineIsCutAfterWholeCharacters) {
  std::string rule;
  for (int i = 0; i < 300; ++i) rule += "\u2550";  // three bytes each
  Put("RULE.ANS", rule + "\r\n\u00e9t\u00e9\r\n");
  TextReader reader;
  ASSERT_EQ(TextOpenRead(reader, "RULE.ANS", LineEnds::kCrOrLf), 0);
  std::string line;
  EXPECT_EQ(TextReadLine(reader, line, LineLimit::kUtf8Characters), 0);
  EXPECT_EQ(line, rule.substr(0, 3 * kMaxTextLine)) << "255 characters, none cut";
  EXPECT_EQ(TextReadLine(reader, line, LineLimit::kUtf8Characters), 0);
  EXPECT_EQ(line, "\u00e9t\u00e9");
  TextClose(reader);
  ASSERT_EQ(TextOpenRead(reader, "RULE.ANS", LineEnds::kCrOrLf), 0);
  EXPECT_EQ(TextReadLine(reader, line), 0);
  EXPECT_EQ(line.size(), kMaxTextLine) << "bytes, as code page 437 text";
  TextClose(reader);
}

// Where the 255-character limit of a UTF-8 line falls, also for a line that
// runs across the reader's 64 KB read-ahead.
TEST_F(DosFilesTest, Utf8LineLimitCountsCharactersAcrossReads) {
  const std::string e = "\u00e9";  // two bytes
  struct Case {
    const char* what;
    std::string line, kept;
  };
  // A stray 0x80 uses up one of the 255 places and leaves 254 for the letters. In the second row
  // the last place goes to a two-byte character, so the line is 256 bytes long. In the third the
  // line ends after two bytes of a three-byte character, and both are kept.
  const Case cases[] = {
      {"a stray continuation byte first is a character", "\x80" + std::string(300, 'a'),
       "\x80" + std::string(254, 'a')},
      {"the 255th character whole, the 256th dropped", std::string(254, 'a') + e + "xyz",
       std::string(254, 'a') + e},
      {"a character cut by the line end is kept as far as it goes", "ab\xE2\x95", "ab\xE2\x95"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("LINE.TXT", c.line + "\r\nnext\r\n");
    TextReader reader;
    ASSERT_EQ(TextOpenRead(reader, "LINE.TXT", LineEnds::kCrOrLf), 0);
    std::string line;
    EXPECT_EQ(TextReadLine(reader, line, LineLimit::kUtf8Characters), 0);
    EXPECT_EQ(line, c.kept);
    EXPECT_EQ(TextReadLine(reader, line, LineLimit::kUtf8Characters), 0);
    EXPECT_EQ(line, "next");
    TextClose(reader);
  }
  // 65534 bytes of padding lines put the rule's first three-byte character
  // across the end of the first read: the line comes in two runs.
  std::string padding;
  while (padding.size() + 100 < 65534) padding += std::string(98, 'p') + "\r\n";
  // The loop stops at 65500 bytes, so this line has 32 letters plus CR LF and ends at 65534. The
  // "x" follows, and the first three-byte character has one byte in the first read and two in the
  // second.
  padding += std::string(65534 - padding.size() - 2, 'q') + "\r\n";
  std::string rule;
  for (int i = 0; i < 300; ++i) rule += "\u2550";
  Put("RULE.TXT", padding + "x" + rule + "\r\n");
  TextReader reader;
  ASSERT_EQ(TextOpenRead(reader, "RULE.TXT", LineEnds::kCrOrLf), 0);
  std::string line;
  // Padding lines contain only p or q, so the loop stops at the line that begins with "x".
  while (!TextEof(reader) && line.find('x') != 0)
    ASSERT_EQ(TextReadLine(reader, line, LineLimit::kUtf8Characters), 0);
  // The "x" takes one of the 255 places, which leaves 254 characters of three bytes.
  EXPECT_EQ(line, "x" + rule.substr(0, 3 * (kMaxTextLine - 1)));
  TextClose(reader);
}

// The name OUT.TXT resolves to the existing out.txt, which keeps its spelling and its mode 0640.
// TextWriteLine adds CR LF, TextWrite adds nothing.
TEST_F(DosFilesTest, WriterEndsLinesWithCrLfAndReplacesOnCommit) {
  Put("out.txt", "old contents\r\n");
  chmod("out.txt", 0640);
  TextWriter writer;
  ASSERT_EQ(TextCreate(writer, "OUT.TXT"), 0);
  EXPECT_EQ(TextWriteLine(writer, "first"), 0);
  EXPECT_EQ(TextWrite(writer, "no end"), 0);
  EXPECT_EQ(Get("out.txt"), "old contents\r\n");  // nothing visible before the commit
  EXPECT_EQ(TextCommit(writer), 0);
  EXPECT_EQ(Get("out.txt"), "first\r\nno end");
  EXPECT_FALSE(fs::exists("OUT.TXT"));  // the existing lower-case file was replaced
  EXPECT_EQ(fs::status("out.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A single directory entry shows that no temporary file stays behind after the commit.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(DosFilesTest, AbandonedWriteLeavesTheOldFile) {
  Put("KEEP.TXT", "old\r\n");
  TextWriter writer;
  ASSERT_EQ(TextCreate(writer, "KEEP.TXT"), 0);
  EXPECT_EQ(TextWriteLine(writer, "new"), 0);
  // Abandoning drops what was written so far, again without leaving a second file in the
  // directory.
  TextAbandon(writer);
  EXPECT_EQ(Get("KEEP.TXT"), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

// The new text has to reach the file the link points to. Renaming a new file over the link's own
// name would turn the link into a plain file and leave the bulletin old.
TEST_F(DosFilesTest, WriteThroughSymlinkKeepsTheLink) {
  fs::create_directory("bulletins");
  Put("bulletins/real.asc", "old");
  fs::create_symlink("bulletins/real.asc", "LINK.ASC");
  TextWriter writer;
  ASSERT_EQ(TextCreate(writer, "LINK.ASC"), 0);
  EXPECT_EQ(TextWrite(writer, "new"), 0);
  ASSERT_EQ(TextCommit(writer), 0);
  EXPECT_TRUE(fs::is_symlink("LINK.ASC"));
  EXPECT_EQ(Get("bulletins/real.asc"), "new");
}

TEST_F(DosFilesTest, WritableFileInLockedDirectoryIsRewrittenInPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "directory permissions do not bind root";
  fs::create_directory("locked");
  Put("locked/BULL.ASC", "old");
  // Without write permission on the directory no file can be created in it or renamed there, so
  // the writer has to write into the existing file itself. A new name has no such way out and
  // gives 5.
  chmod("locked", 0555);
  TextWriter writer;
  EXPECT_EQ(TextCreate(writer, "LOCKED\\BULL.ASC"), 0);
  EXPECT_EQ(TextWrite(writer, "new"), 0);
  EXPECT_EQ(TextCommit(writer), 0);
  EXPECT_EQ(TextCreate(writer, "LOCKED\\NEW.ASC"), 5);
  // The permission is given back so that the directory can be emptied afterwards. The checks above
  // are EXPECT, not ASSERT, so that a failure still gets here.
  chmod("locked", 0755);
  EXPECT_EQ(Get("locked/BULL.ASC"), "new");
}

TEST_F(DosFilesTest, LargeWriteArrivesWhole) {
  TextWriter writer;
  ASSERT_EQ(TextCreate(writer, "BIG.TXT"), 0);
  std::string expected;
  // The lines add up to 228890 bytes, so a lost or repeated block at a buffer change would show in
  // the comparison.
  for (int i = 0; i < 20000; ++i) {
    std::string line = "line " + std::to_string(i);
    EXPECT_EQ(TextWriteLine(writer, line), 0);
    expected += line + "\r\n";
  }
  ASSERT_EQ(TextCommit(writer), 0);
  EXPECT_EQ(Get("BIG.TXT"), expected);
}

TEST_F(DosFilesTest, CopyKeepsBytesAndTime) {
  std::string bytes;
  // Since 31 is odd, the products run through all 256 byte values, among them CR, LF and Ctrl-Z,
  // which a copy that treats the data as text could alter.
  for (int i = 0; i < 50000; ++i) bytes.push_back(static_cast<char>(i * 31));
  Put("bullet10.asc", bytes);
  // A stamp 40 days back can't be mistaken for the time of the copy itself.
  auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
  fs::last_write_time("bullet10.asc", stamp);
  Put("OLDSCORE.ASC", "last month");
  EXPECT_EQ(CopyFileKeepTime("BULLET10.ASC", "OLDSCORE.ASC"), 0);
  EXPECT_EQ(Get("OLDSCORE.ASC"), bytes);
  EXPECT_EQ(fs::last_write_time("OLDSCORE.ASC"), stamp);
}

// A source that can't be opened must leave the target alone: it is neither created nor emptied.
// The codes are the same as for reading, 2 for the file and 3 for the directory.
TEST_F(DosFilesTest, CopyFromMissingSourceCreatesNothing) {
  EXPECT_EQ(CopyFileKeepTime("NONE.ASC", "OLDSCORE.ASC"), 2);
  EXPECT_FALSE(fs::exists("OLDSCORE.ASC"));
  Put("OLDSCORE.ANS", "kept");
  EXPECT_EQ(CopyFileKeepTime("NODIR\\NONE.ANS", "OLDSCORE.ANS"), 3);
  EXPECT_EQ(Get("OLDSCORE.ANS"), "kept");
}

TEST_F(DosFilesTest, RecordFileCountsWholeRecordsOnly) {
  // The file has 34 bytes: three records of 10 and 4 bytes left over, which don't count as a
  // record.
  Put("R.DAT", std::string(3 * 10 + 4, 'r'));
  RecordFile file;
  ASSERT_EQ(RecordOpen(file, "r.dat", 10), 0);
  int32_t count;
  ASSERT_EQ(RecordCount(file, count), 0);
  EXPECT_EQ(count, 3);
  uint8_t record[10];
  EXPECT_EQ(RecordRead(file, 2, record), 0);
  EXPECT_EQ(RecordRead(file, 3, record), 100);  // the partial record is never read
  EXPECT_EQ(RecordRead(file, -1, record), 100);

  // Appending overwrites the partial tail with a whole record.
  uint8_t fresh[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  int32_t position;
  // The new record goes to position 3, byte 30, over the 4 spare bytes, so the file grows to 40
  // bytes and not to 44.
  ASSERT_EQ(RecordAppend(file, fresh, position), 0);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(fs::file_size("R.DAT"), 40u);

  // Positions run from 0 to kMaxRecordPosition. One step outside at either end is refused with the
  // write code 101, as reads outside the file gave 100.
  EXPECT_EQ(RecordWrite(file, -1, fresh), 101);
  EXPECT_EQ(RecordWrite(file, kMaxRecordPosition + 1, fresh), 101);
  EXPECT_EQ(RecordTruncate(file, 2), 0);
  EXPECT_EQ(fs::file_size("R.DAT"), 20u);
  EXPECT_EQ(RecordTruncate(file, 5), 0);  // never grows
  EXPECT_EQ(fs::file_size("R.DAT"), 20u);
  RecordClose(file);
  // A closed file has a code of its own, 103, although record 0 still exists on disk.
  EXPECT_EQ(RecordRead(file, 0, record), 103);
}

// The placeholder is written only when the file is new. The second call finds NEW.DAT under
// another spelling, reports that nothing was created and leaves both records in place. Adding its
// own placeholder would make 12 bytes instead of 8.
TEST_F(DosFilesTest, CreateWritesPlaceholderAndNeverTruncates) {
  const uint8_t placeholder[4] = {1, 2, 3, 4};
  RecordFile file;
  bool created = false;
  ASSERT_EQ(RecordCreate(file, "NEW.DAT", 4, placeholder, &created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(Get("NEW.DAT"), std::string("\1\2\3\4"));
  const uint8_t second[4] = {5, 6, 7, 8};
  int32_t position;
  uint8_t copy[4] = {5, 6, 7, 8};
  ASSERT_EQ(RecordAppend(file, copy, position), 0);
  RecordClose(file);

  ASSERT_EQ(RecordCreate(file, "new.dat", 4, second, &created), 0);
  EXPECT_FALSE(created);
  // The escapes are octal, so \10 is the byte 8.
  EXPECT_EQ(Get("NEW.DAT"), std::string("\1\2\3\4\5\6\7\10"));
  RecordClose(file);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(DosFilesTest, AppendRefusesPositionsBeyondSixteenBits) {
  Put("FULL.DAT", "");
  // Positions start at 0, so this size holds one record at each permitted position, and the next
  // append would need kMaxRecordPosition + 1. resize_file extends the file without writing the
  // records one by one.
  fs::resize_file("FULL.DAT", static_cast<uintmax_t>(kMaxRecordPosition + 1) * 4);
  RecordFile file;
  ASSERT_EQ(RecordOpen(file, "FULL.DAT", 4), 0);
  uint8_t record[4] = {};
  int32_t position;
  EXPECT_EQ(RecordAppend(file, record, position), 101);
  // A refused append sets the position to -1, so the caller doesn't get a number that looks
  // usable, and the file keeps its size.
  EXPECT_EQ(position, -1);
  EXPECT_EQ(fs::file_size("FULL.DAT"), static_cast<uintmax_t>(kMaxRecordPosition + 1) * 4);
  RecordClose(file);
}

// The depth counts the lock calls, here 2, then 1, then 0, and each needs its own unlock. Only the
// last one lets others in.
TEST_F(DosFilesTest, FileLockNests) {
  Put("L.DAT", std::string(8, 'l'));
  RecordFile file;
  ASSERT_EQ(RecordOpen(file, "L.DAT", 4), 0);
  EXPECT_EQ(RecordLockFile(file), 0);
  EXPECT_EQ(RecordLockFile(file), 0);
  uint8_t record[4] = {1, 1, 1, 1};
  EXPECT_EQ(RecordWrite(file, 1, record), 0);  // no deadlock with its own lock
  EXPECT_EQ(RecordUnlockFile(file), 0);
  EXPECT_EQ(file.fileLockDepth, 1);
  EXPECT_EQ(RecordUnlockFile(file), 0);
  EXPECT_EQ(file.fileLockDepth, 0);
  // A second open of the file in this process is kept out only while the
  // lock is held: this write would wait for ever on a leaked lock.
  RecordFile other;
  ASSERT_EQ(RecordOpen(other, "L.DAT", 4), 0);
  EXPECT_EQ(RecordWrite(other, 0, record), 0);
  RecordClose(other);
  RecordClose(file);
}

TEST_F(DosFilesTest, FileLockFollowsAFileReplacedWhole) {
  Put("Q.DAT", std::string(8, 'o'));
  RecordFile door;
  ASSERT_EQ(RecordOpen(door, "Q.DAT", 4), 0);
  RecordFile importer;
  ASSERT_EQ(RecordOpen(importer, "Q.DAT", 4), 0);
  const uint8_t bank[12] = {'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n'};
  // The door opened the file before this call and so knew the old 8 bytes, two records. The
  // importer now puts three records in their place.
  ASSERT_EQ(RecordReplaceAll(importer, bank, 3), 0);
  RecordClose(importer);

  // Under the lock the door sees the new bank and writes into it.
  ASSERT_EQ(RecordLockFile(door), 0);
  // A count of 3 proves that taking the lock moved the door to the new contents; the file it first
  // opened would give 2.
  int32_t count;
  ASSERT_EQ(RecordCount(door, count), 0);
  EXPECT_EQ(count, 3);
  const uint8_t counted[4] = {'c', 'c', 'c', 'c'};
  EXPECT_EQ(RecordWrite(door, 2, counted), 0);
  EXPECT_EQ(RecordUnlockFile(door), 0);
  RecordClose(door);
  // Position 2 starts at byte 8, so the first two new records stay and the third is changed. A
  // write to the replaced file would not show up here.
  EXPECT_EQ(Get("Q.DAT"), "nnnnnnnncccc");
}

}  // namespace
