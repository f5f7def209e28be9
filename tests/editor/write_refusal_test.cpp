// The utility refuses to write through a link of another user (in a door
// directory others can write, anyone could aim it at the sysop's files) and
// says so in the sysop's log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/sysop_log.h"
#include "editor/config_editor.h"
#include "editor/editor_main_menu.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

class WriteRefusalTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    common::StartSysopLog("fw_util", 0, "FROTHWIT.LOG");
  }
  void TearDown() override {
    common::ResetSysopLog();
    EditorTest::TearDown();
  }
};

TEST_F(WriteRefusalTest, ConfigurationAndPlayerFileThroughAnotherUsersLink) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  PutFile("sysop-file", "precious\r\n");
  fs::create_symlink("sysop-file", kConfigFileName);
  ASSERT_EQ(lchown(kConfigFileName, 65534, 65534), 0);
  int code = 0;
  EXPECT_FALSE(SaveConfigFromForm(GameConfig{}, code));
  EXPECT_EQ(code, 5);
  fs::create_symlink("sysop-file", kPlayersFileName);
  ASSERT_EQ(lchown(kPlayersFileName, 65534, 65534), 0);
  PutFile(kQuestionFileName, BankBytes({}));
  EXPECT_FALSE(OpenEditorFiles());
  EXPECT_EQ(FileBytes("sysop-file"), "precious\r\n");
  const std::string log = FileBytes("FROTHWIT.LOG");
  EXPECT_NE(log.find("FROTHWIT.CFG refused: a symbolic link owned by another user (uid 65534)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("PLAYERS.DAT refused: a symbolic link owned by another user"), std::string::npos) << log;
}

}  // namespace
}  // namespace editor_test
