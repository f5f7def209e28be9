/*
 * Gives the screens one shared state through a pointer that UseEditor sets and Ed() checks. The
 * pointer does not own the state, so the caller's object has to outlive the run.
 */
#include "editor/editor_state.h"

#include <cstdio>
#include <cstdlib>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/terminal.h"

namespace {

EditorStateRec* g_editor = nullptr;

}  // namespace

void UseEditor(EditorStateRec* editor) { g_editor = editor; }

EditorStateRec& Ed() {
  if (!g_editor) {
    std::fputs("utility used before the program set up its state (UseEditor)\n", stderr);
    std::abort();
  }
  return *g_editor;
}

void ResetEditorState() {
  // The files are carried across the reset, since the fresh record assigned below would otherwise
  // replace them and the open files would be lost.
  QuestionFile questions = Ed().questionFile;
  PlayerFile players = Ed().playerFile;
  Ed() = EditorStateRec{};
  Ed().questionFile = questions;
  Ed().playerFile = players;
  ClearQuestion(Ed().question);
  ClearPlayer(Ed().player);
}

void ClearQuestion(QuestionRec& question) { question = EmptyQuestion(); }

void ClearPlayer(PlayerRec& player) { player = EmptyPlayer(); }

namespace {

// A file of 11 records counts as 10; one with only the placeholder counts as 0.
int32_t CountAfterPlaceholder(int result, int32_t records) {
  if (result != 0 || records < 1) return 0;
  return records - 1;
}

}  // namespace

int32_t QuestionCount() {
  int32_t records = 0;
  int result = QuestionRecordCount(Ed().questionFile, records);
  return CountAfterPlaceholder(result, records);
}

int32_t PlayerCount() {
  int32_t records = 0;
  int result = PlayerRecordCount(Ed().playerFile, records);
  return CountAfterPlaceholder(result, records);
}

bool KeyboardGone() {
  return platform::TerminationSignal() != 0 ||
         (platform::KeyboardDescriptor() < 0 && platform::NextScriptedKeyDue() < 0);
}
