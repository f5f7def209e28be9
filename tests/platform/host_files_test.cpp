/*
 * Checks the platform's file helpers against real files in a scratch directory, which is also
 * where relative names resolve. Most of the helpers report 0 for success or an errno value, so
 * failures are compared with the exact code wherever the test fixes one. Content is prepared and
 * checked through the fixture's Put and Get where possible, so a helper's result is not judged
 * only by its own counterpart. Within a test the steps build on each other: later expectations
 * rely on files that earlier lines made, moved or refused to replace.
 */
#include "platform/files/host_files.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

class HostFilesTest : public ScratchDirTest {};

TEST_F(HostFilesTest, AbsolutePathIsNormalAndHasNoTrailingSlash) {
  struct Case {
    std::string given, expected;
  } cases[] = {
      {"DOOR.SYS", dir_ + "/DOOR.SYS"},
      {"node1/", dir_ + "/node1"},
      {"node1/.", dir_ + "/node1"},
      {"a/./b/../c", dir_ + "/a/c"},
      {"/bbs//node2/../node3/", "/bbs/node3"},
      {"/", "/"},
  };
  // The test creates none of these paths, so the answer has to come from the text alone: in
  // a/./b/../c the dot goes and b cancels with the two dots, leaving a/c under the scratch
  // directory.
  for (const Case& c : cases) EXPECT_EQ(platform::AbsolutePath(c.given), c.expected) << c.given;
}

TEST_F(HostFilesTest, PathPieces) {
  EXPECT_EQ(platform::JoinPath("/bbs", "DOOR.SYS"), "/bbs/DOOR.SYS");
  EXPECT_EQ(platform::JoinPath("", "DOOR.SYS"), "DOOR.SYS");
  // An absolute second piece wins and the directory is dropped.
  EXPECT_EQ(platform::JoinPath("/bbs", "/etc/x"), "/etc/x");
  EXPECT_EQ(platform::FileNameOf("/bbs/node1/DOOR.SYS"), "DOOR.SYS");
  EXPECT_EQ(platform::FileNameOf("/bbs/node1/"), "");
  EXPECT_EQ(platform::ParentOf("/usr/bin/frothwit"), "/usr/bin");
}

TEST_F(HostFilesTest, WholeFileRoundTripAndErrors) {
  // The explicit length keeps the NUL and what follows; without it the string would end after the
  // first character.
  std::string bytes("a\0b\r\n\xff", 6);
  EXPECT_EQ(platform::WriteWholeFile("out.bin", bytes), 0);
  EXPECT_EQ(Get("out.bin"), bytes);
  EXPECT_EQ(platform::WriteWholeFile("out.bin", "x"), 0);  // truncated, not overwritten in place
  std::string back;
  EXPECT_EQ(platform::ReadWholeFile("out.bin", back), 0);
  EXPECT_EQ(back, "x");
  EXPECT_EQ(platform::ReadWholeFile("missing.txt", back), ENOENT);
  EXPECT_EQ(platform::WriteWholeFile("no/such/dir/out.bin", "x"), ENOENT);
}

TEST_F(HostFilesTest, ReadOnlyFileReadsAtOffsetsAndRefusesShortReads) {
  Put("help.hlp", "0123456789");
  platform::ReadOnlyFile file;
  ASSERT_EQ(platform::OpenReadOnly(file, "help.hlp"), 0);
  EXPECT_EQ(file.size, 10);
  char buffer[4] = {};
  // Offset 6 plus 4 bytes ends exactly at the size of 10, the last full read of this length.
  ASSERT_TRUE(platform::ReadAt(file, 6, buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_FALSE(platform::ReadAt(file, 7, buffer, 4));  // only three bytes there
  EXPECT_FALSE(platform::ReadAt(file, -1, buffer, 1));
  platform::CloseReadOnly(file);
  EXPECT_FALSE(platform::ReadAt(file, 0, buffer, 1));

  mkdir("sub", 0755);
  // On Linux a plain read-only open of a directory succeeds, so this error needs a check beyond
  // the open itself.
  EXPECT_EQ(platform::OpenReadOnly(file, "sub"), EISDIR);
  EXPECT_EQ(platform::OpenReadOnly(file, "missing.hlp"), ENOENT);
}

TEST_F(HostFilesTest, DirectoriesMadeListedAndCopiedInto) {
  EXPECT_EQ(platform::MakeDirectories("share/help"), 0);
  EXPECT_EQ(platform::MakeDirectories("share/help"), 0);  // already there
  Put("share/one.txt", "1");
  Put("share/two.txt", "2");
  mkdir("share/inner", 0755);
  std::vector<std::string> files = platform::RegularFilesIn("share");
  // Directory order is not defined, so the names are sorted before comparing.
  std::sort(files.begin(), files.end());
  // Names come back with the given directory in front, and the subdirectories help and inner are
  // left out.
  EXPECT_EQ(files, (std::vector<std::string>{"share/one.txt", "share/two.txt"}));
  EXPECT_TRUE(platform::RegularFilesIn("missing").empty());
  EXPECT_TRUE(platform::IsRegularFile("share/one.txt"));
  EXPECT_FALSE(platform::IsRegularFile("share/inner"));

  // The old content is longer than the new, so a copy that failed to truncate would show as "2ld".
  Put("share/help/two.txt", "old");
  EXPECT_EQ(platform::CopyFileReplacing("share/two.txt", "share/help/two.txt"), 0);
  EXPECT_EQ(Get("share/help/two.txt"), "2");
  EXPECT_EQ(platform::CopyFileReplacing("share/none.txt", "share/help/none.txt"), ENOENT);
  Put("file", "x");
  EXPECT_NE(platform::MakeDirectories("file/sub"), 0);
}

// Files made and moved inside open directories never replace one that is
// there, and a new file appears whole or not at all.
TEST_F(HostFilesTest, FilesInOpenDirectoriesNeverReplaceOthers) {
  ASSERT_EQ(platform::MakeDirectories("in"), 0);
  ASSERT_EQ(platform::MakeDirectories("done"), 0);
  platform::DirectoryHandle in;
  platform::DirectoryHandle done;
  ASSERT_EQ(platform::OpenDirectory(in, "in"), 0);
  ASSERT_EQ(platform::OpenDirectory(done, "done"), 0);
  EXPECT_EQ(platform::OpenDirectory(done, "missing"), ENOENT);
  EXPECT_GE(done.fd, 0);  // a failed open keeps what was held

  EXPECT_EQ(platform::PutNewFileIn(in, "list.flo", "^/a\n"), 0);
  EXPECT_EQ(platform::PutNewFileIn(in, "list.flo", "^/b\n"), EEXIST);
  EXPECT_EQ(Get("in/list.flo"), "^/a\n");
  EXPECT_EQ(platform::RegularFilesIn("in").size(), 1u);  // no draft left behind
  EXPECT_TRUE(platform::ExistsIn(in, "list.flo"));
  EXPECT_FALSE(platform::ExistsIn(in, "list.bsy"));

  EXPECT_EQ(platform::LinkOrCopyFileIn(in, "list.flo", "copy.flo"), 0);
  EXPECT_EQ(platform::LinkOrCopyFileIn(in, "list.flo", "copy.flo"), EEXIST);
  EXPECT_EQ(Get("in/copy.flo"), "^/a\n");

  Put("done/copy.flo", "kept");
  // A refused move must also leave its source in place: the next move takes the same file to a
  // free name.
  EXPECT_EQ(platform::MoveFileBetween(in, "copy.flo", done, "copy.flo"), EEXIST);
  EXPECT_EQ(Get("done/copy.flo"), "kept");
  EXPECT_EQ(platform::MoveFileBetween(in, "copy.flo", done, "copy.flo.1"), 0);
  EXPECT_EQ(Get("done/copy.flo.1"), "^/a\n");
  EXPECT_FALSE(platform::ExistsIn(in, "copy.flo"));
  // The source left with the successful move, so ENOENT is about copy.flo, not the target.
  EXPECT_EQ(platform::MoveFileBetween(in, "copy.flo", done, "other"), ENOENT);
  EXPECT_EQ(platform::RemoveFileIn(in, "list.flo"), 0);
  EXPECT_EQ(platform::RemoveFileIn(in, "list.flo"), ENOENT);
}

}  // namespace
