// A ready door directory, made in one command (fw_util --init DIR) from the
// files installed in PREFIX/share/frothwit: FROTHWIT.CFG with the BBS's and
// the sysop's names and bulletin paths inside the directory, QUESTION.DAT
// from the starter bank, PLAYERS.DAT with only its placeholder record,
// GAMEINFO.FW stamped today (so the first call of the month resets nothing
// the sysop set up), and the caller screens and help files copied beside
// them. The question packs asked for are added to the bank after the
// starter bank, in the order named.
//
// An existing door is never overwritten unless asked (force): without it,
// a directory that already holds any of these files is left exactly as it
// was.
#pragma once

#include <string>
#include <vector>

#include "common/shared_files.h"

struct DoorDirectoryRequest {
  std::string directory;  // made when missing
  std::string shareDir;   // the installed shared files (FindSharedFiles)
  std::string bbsName;
  std::string sysopName;
  std::string packs;   // "all", or pack names separated by commas; empty: none
  bool force = false;  // replace the files of an existing door
};

struct DoorDirectoryResult {
  bool made = false;
  std::string message;              // when not made: what stopped it, naming the file and the reason
  std::vector<std::string> files;   // the files written, in order
  int questions = 0;                // questions loaded into QUESTION.DAT
  std::vector<QuestionPack> packs;  // the packs added, each with the questions it added
  std::string asciiBulletin, ansiBulletin;
};

DoorDirectoryResult MakeDoorDirectory(const DoorDirectoryRequest& request);
