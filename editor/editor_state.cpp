#include "editor/editor_state.h"

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

EditorStateRec Ed;

void ResetEditorState() {
  QuestionFile questions = Ed.questionFile;
  PlayerFile players = Ed.playerFile;
  Ed = EditorStateRec{};
  Ed.questionFile = questions;
  Ed.playerFile = players;
  ClearQuestion(Ed.question);
  ClearPlayer(Ed.player);
}

void ClearQuestion(QuestionRec& question) { question = EmptyQuestion(); }

void ClearPlayer(PlayerRec& player) { player = EmptyPlayer(); }

namespace {

int32_t CountAfterPlaceholder(int result, int32_t records) {
  if (result != 0 || records < 1) return 0;
  return records - 1;
}

}  // namespace

int32_t QuestionCount() {
  int32_t records = 0;
  int result = QuestionRecordCount(Ed.questionFile, records);
  return CountAfterPlaceholder(result, records);
}

int32_t PlayerCount() {
  int32_t records = 0;
  int result = PlayerRecordCount(Ed.playerFile, records);
  return CountAfterPlaceholder(result, records);
}

bool KeyboardGone() {
  return platform::TerminationSignal() != 0 ||
         (platform::KeyboardDescriptor() < 0 && platform::NextScriptedKeyDue() < 0);
}
