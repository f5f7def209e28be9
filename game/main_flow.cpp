#include "game/main_flow.h"

#include <cerrno>
#include <cstdio>

#include "common/game_info.h"
#include "common/league_config.h"
#include "common/player_save.h"
#include "common/player_scan.h"
#include "common/sysop_log.h"
#include "door/command_line.h"
#include "door/display_file.h"
#include "door/door_console.h"
#include "door/door_exit.h"
#include "door/door_session.h"
#include "door/door_start.h"
#include "door/drop_file.h"
#include "door/fossil_link.h"
#include "door/input_watch.h"
#include "door/lock_file.h"
#include "door/node_console.h"
#include "door/startup_log.h"
#include "door/status_bar.h"
#include "game/drunk_text.h"
#include "game/game_screens.h"
#include "game/game_state.h"
#include "game/maker_texts.h"
#include "game/monthly_reset.h"
#include "game/question_round.h"
#include "game/rankings.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_checks.h"
#include "platform/process/error_output.h"
#include "platform/process/random.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"
#include "screenkit/time_text.h"
#include "screenkit/tones.h"

namespace {

// The highest number of beers at which the caller may still choose and play. At 12 a question is
// still asked; the 13th beer, drunk on a wrong answer, ends play for the day. StopLabel has its
// last step at the same number.
constexpr int kPassOutLimit = 12;
constexpr const char* kLockFileName = "LOCK.FW";
constexpr const char* kInstructions = "INSTRUCT.FW";

bool Ansi() { return DoorSession().Graphics == 1; }

// The width is a minimum, filled with blanks on the left, so a short number overwrites its whole
// field on the screen: 7 at width 4 gives three blanks and the 7. A longer number is not cut:
// 12345 at width 4 still takes five columns.
std::string RightAligned(long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  return buffer;
}

// Enter alone takes the default in whenEmpty, which is Q at the menu and N at the adult-content
// question. The callers compare the result with a single capital letter.
std::string FirstUpper(const std::string& entry, const char* whenEmpty) {
  std::string choice = entry.empty() ? whenEmpty : entry.substr(0, 1);
  return UpperStr(choice);
}

// One character and Enter from the caller.
std::string ReadEntry() {
  std::string entry;
  CONTROL_INPUT(entry, 1);
  return entry;
}

void ShowUsage() {
  for (const std::string& line : DoorUsageLines()) DoorLocalWriteLn(line);
}

// A mistyped switch would leave the door on another line than the BBS
// meant (/STIDO for /STDIO): it is named, and the usage shows the right ones.
void RefuseUnknownSwitches() {
  std::string names;
  for (const std::string& name : UnknownSwitches()) names += (names.empty() ? "" : " ") + name;
  std::string what = (UnknownSwitches().size() == 1 ? "Unknown switch: " : "Unknown switches: ") + names;
  DoorLocalWriteLn(what);
  DoorLocalWriteLn("");
  ShowUsage();
  common::LogSysop("refused the command line: " + what + " (frothwit /H lists the switches)");
  if (!StandardErrorIsCallerLine() && !platform::SameOpenFile(2, 1))
    platform::WriteStandardError("frothwit: " + what + "\n");
}

// Fatal: the data files cannot be used.
void VitalFileError(const char* line1, const char* line2) {
  DoorWriteLn("");
  DoorWriteLn(line1);
  DoorWriteLn(line2);
  // RunFrothwit returns straight after this error without going through EndSession, so the link
  // has to be closed here.
  FossilDeinit(DoorSession().ComPort);
}

// In a directory other users can write, anyone can replace a data file by a
// link to the sysop's files; the sysop hears of it at every start.
void WarnOpenPermissions() {
  if (platform::WritableByOthers("."))
    common::LogSysop("the door directory is writable by other users: anyone can add or replace files in it");
  // The files are checked apart from the directory: a file's own mode can let others change its
  // contents even where they cannot add or replace files.
  for (const char* name : {kPlayersFileName, kQuestionFileName, kConfigFileName, kGameInfoFileName}) {
    if (platform::WritableByOthers(name)) common::LogSysopF("%s is writable by other users", name);
  }
}

// A file cut short (a full disk, a kill during a write) ends in part of a
// record: the record is not read, and the next one added is written over
// those bytes. The sysop hears of it when the door meets it.
template <class Rec>
void LogPartialRecord(const RecordFileOf<Rec>& file, const char* name, int32_t recordSize) {
  int32_t bytes = 0;
  int32_t count = 0;
  if (PartialRecordBytes(file, bytes) != 0 || bytes == 0 || CountRecords(file, count) != 0) return;
  common::LogSysopF(
      "%s is damaged: it ends in %d bytes of a %d-byte record after record %d, which are "
      "not read (the next record added is written over them)",
      FullLinuxPath(name).c_str(), bytes, recordSize, count - 1);
}

// A PLAYERS.DAT of 0 bytes (made by hand, or cut by a full disk) lacks the
// placeholder record 0, so the first player would get record 0 and never
// be saved: it is set up as a missing file is. Under the file lock, so two
// nodes starting at once write one placeholder.
bool SetUpEmptyPlayerFile() {
  int32_t count = 0;
  if (PlayerRecordCount(Game().Players, count) != 0 || count > 0) return true;
  int code = LockPlayerFile(Game().Players);
  if (code == 0) {
    code = PlayerRecordCount(Game().Players, count);
    if (code == 0 && count == 0) code = WritePlayer(Game().Players, DoorEmptyPlayer());
    int unlocked = UnlockPlayerFile(Game().Players);
    if (code == 0) code = unlocked;
  }
  if (code != 0) {
    common::LogSysop("cannot set up the empty player file " +
                     common::FileCodeReason(FullLinuxPath(kPlayersFileName), code));
    return false;
  }
  if (count == 0)
    common::LogSysopF("%s was empty (no placeholder record): set up as a new player file",
                      FullLinuxPath(kPlayersFileName).c_str());
  return true;
}

bool OpenGameFiles() {
  WarnOpenPermissions();
  errno = 0;
  int result = OpenPlayerFile(Game().Players);
  if (result == 2) {
    errno = 0;
    result = CreatePlayerFile(Game().Players, DoorEmptyPlayer());
  }
  if (result != 0) {
    if (!common::LogIfWriteRefused(kPlayersFileName))
      common::LogSysop("cannot open the player file " + StartupReason(kPlayersFileName, result, errno));
    VitalFileError("Unable to open vital game file!  Inform your system operator.", "Terminating Kestrova.");
    return false;
  }
  if (!SetUpEmptyPlayerFile()) {
    VitalFileError("Unable to open vital game file!  Inform your system operator.", "Terminating Kestrova.");
    ClosePlayerFile(Game().Players);
    return false;
  }
  LogPartialRecord(Game().Players, kPlayersFileName, kPlayerRecSize);
  errno = 0;
  if (int code = OpenQuestionFile(Game().Questions); code != 0) {
    if (!common::LogIfWriteRefused(kQuestionFileName))
      common::LogSysop(
          "cannot open the question bank " + StartupReason(kQuestionFileName, code, errno) +
          (code == platform::kDosFileNotFound ? " (fw_util --init or fw_bank import makes one)" : ""));
    VitalFileError("Unable to open vital game file!  (QUESTION.DAT)",
                   "Inform your system operator.  Terminating Kestrova.");
    ClosePlayerFile(Game().Players);
    return false;
  }
  LogPartialRecord(Game().Questions, kQuestionFileName, kQuestionRecSize);
  return true;
}

void CloseGameFiles() {
  CloseQuestionFile(Game().Questions);
  ClosePlayerFile(Game().Players);
}

// The first player whose name is the caller's into the current player;
// false when there is none.
bool FindPlayer() {
  Game().Player = PlayerRec{};
  PlayerRec found;
  // The search fills a local record, which becomes the current player only on success. After a
  // miss the current player is blank, whatever the search left in the local one.
  if (!FindPlayerByName(Game().Players, DoorSession().UserName, found)) return false;
  Game().Player = found;
  return true;
}

// The adult-content gate; true when the newcomer plays.
bool WelcomeNewPlayer() {
  DrawTopLine();
  if (Ansi()) {
    DoorWrite("\033[1;34m");
  } else {
    DoorWriteLn("");
  }
  DoorWriteLn("This game contains some material of an adult nature.");
  DoorWrite("Are you sure that you wish to play? (y/N): ");
  // Anything but Y declines, Enter included. The player then stays blank, with no record number
  // for EndSession to save under.
  if (FirstUpper(ReadEntry(), "N") != "Y") {
    Game().Player = PlayerRec{};
    return false;
  }
  // Record numbers are 16 bits wide and signed, so 32767 is the highest. This test has to come
  // before the cast of the count below, which could not hold a larger number.
  if (PlayerFileFull(Game().Players)) {
    common::LogSysopF("%s: new player \"%s\" turned away: the file holds 32767 players, its limit",
                      kPlayersFileName, DoorSession().UserName.c_str());
    TellPlayerFileFull();
    DoorPressAnyKey();
    Game().Player = PlayerRec{};
    return false;
  }
  int32_t count = 0;
  if (int code = PlayerRecordCount(Game().Players, count); code != 0)
    common::LogSysop("new player not counted in: " + common::FileCodeReason(kPlayersFileName, code));
  PlayerRec player;
  player.Name = DoorSession().UserName.substr(0, kPlayerNameCapacity);
  // Records are numbered from 0, so the count is also the number of the next new record: a file of
  // 5 records, 0 to 4, gives the newcomer number 5. The record itself is saved later, after a
  // round or in EndSession.
  player.RecordNo = static_cast<int16_t>(count);
  Game().Player = player;
  Game().PlayerIsNew = true;
  DoorShowFile(kInstructions, false);
  return true;
}

void StartNewDay() {
  // EndSession sets LastDate, so a second call on the same day keeps its beers, streak and
  // reveals: a caller who left with 13 beers passes out again at once. Score and TotalBeers run on
  // from day to day until the monthly reset.
  if (Game().Player.LastDate == DateStr()) return;
  Game().Player.BeersToday = 0;
  Game().Player.RightInARow = 0;
  Game().Player.RevealsToday = 0;
}

void ShowScores() {
  const PlayerRec& player = Game().Player;
  if (Ansi()) {
    DoorWrite("\033[0;37m");
    DoorGotoXY(14, 15);
    DoorWrite(RightAligned(player.Score, 4));
    DoorGotoXY(44, 15);
    DoorWrite(RightAligned(player.BeersToday, 2));
    DoorGotoXY(62, 15);
    // The line end after the last number on row 15 puts the cursor on row 16, where ShowMenu
    // starts writing without placing the cursor itself.
    DoorWriteLn(RightAligned(player.TotalBeers, 5));
    DoorWrite("\033[0;34m");
  } else {
    DoorWriteLn("Your Score          : " + std::to_string(player.Score));
    DoorWriteLn("Beers Consumed Today: " + std::to_string(player.BeersToday));
    DoorWriteLn("Total Beers Consumed: " + std::to_string(player.TotalBeers));
  }
}

void ShowMenu() {
  int beers = Game().Player.BeersToday;
  DoorWrite("You are ");
  if (Ansi()) DoorWrite("\033[0;37m");
  DoorWrite(SobrietyWord(beers));
  if (Ansi()) {
    DoorWriteLn("\033[K");
  } else {
    DoorWriteLn("");
    DoorWriteLn("");
    DoorWriteLn("Frothwit Menu:");
    DoorWriteLn("");
  }
  struct Entry {
    const char* before;
    const char* key;
    const char* after;
  };
  const Entry entries[] = {
      {"Gimmie another [", "Q", "]uestion"},
      {"See the player rankings [", "L", "]ist."},
      {"Read Last [", "M", "]onth's player rankings"},
      {"See the [", "G", "]lobal league rankings"},
      {"Read the [", "I", "]nstructions."},
      {"Lemme [", "S", StopLabel(beers)},
  };
  if (Ansi()) DoorWrite("\033[0;32m");
  for (const Entry& entry : entries) {
    if (*entry.key == 'G' && !Game().League) continue;
    DoorWrite(entry.before);
    if (Ansi()) DoorWrite("\033[1;37m");
    DoorWrite(entry.key);
    if (Ansi()) DoorWrite("\033[0;32m");
    DoorWriteLn(entry.after);
  }
  if (Ansi()) DoorWrite("\033[0;34m");
  DoorWrite("Your Choice (Q, L, I, S) [");
  if (Ansi()) DoorWrite("\033[1;33m");
  DoorWrite("Q");
  if (Ansi()) DoorWrite("\033[0;34m");
  DoorWrite("]: ");
}

bool KnownChoice(const std::string& choice) {
  return choice == "Q" || choice == "L" || choice == "I" || choice == "S" || choice == "M" ||
         (choice == "G" && Game().League);
}

void PassOut() {
  if (Ansi()) {
    // The page length is set to 255, the most its 8 bits hold, for this one screen, and the
    // session's own value is put back straight after.
    uint8_t pageLength = DoorSession().PageLength;
    DoorSession().PageLength = 255;
    DoorShowScreen("PASSOUT");
    DoorSession().PageLength = pageLength;
    DoorGotoXY(1, 23);
  } else {
    DoorWriteLn("");
    DoorWriteLn("");
    DoorWriteLn("");
    DoorWriteLn("Everything fades to grey as your mind loses grip on reality.  The room");
    DoorWriteLn("doesn't spin, but you do as you fall to the floor.");
    DoorWriteLn("");
    DoorWriteLn("You see, when a body consumes too much alcohol in a short period of");
    DoorWriteLn("time, it natually shuts down.  This is referred to as \"Passing out\",");
    DoorWriteLn("and this is what you have done!");
    DoorWriteLn("");
    DoorWriteLn("Sober up and come back tommorow!");
    DoorWriteLn("");
    DoorPressAnyKey();
  }
  DoorPressAnyKey();
  // Clearing the choice does not keep the menu going: BeersToday is still above the limit, and
  // MenuLoop returns on that.
  Game().Choice.clear();
}

void ActOnChoice() {
  const std::string& choice = Game().Choice;
  SetNodeActivity(choice == "I"   ? "instructions"
                  : choice == "Q" ? "question"
                  : choice == "L" ? "rankings"
                  : choice == "M" ? "last month"
                  : choice == "G" ? "league"
                                  : "menu");
  if (choice == "I") {
    DoorShowFile(kInstructions, true);
    if (Ansi()) DoorWrite("\033[0m\033[2J");
    DrawGameFrame();
  } else if (choice == "Q" && Game().Player.BeersToday <= kPassOutLimit) {
    PlayQuestionRound();
    Game().Choice.assign(1, 'Q');  // (assign: GCC 12 warns falsely on = "Q")
  } else if (choice == "L") {
    WriteRankings();
    DrawGameFrame();
  } else if (choice == "M") {
    if (DoorShowScreen("OLDSCORE")) DoorPressAnyKey();
    DrawGameFrame();
  } else if (choice == "G") {
    ShowLeagueRankings();
    DrawGameFrame();
  }
}

void MenuLoop() {
  for (;;) {
    Game().Choice.clear();
    // An unknown letter shows the scores and the menu again. The loop ends on a known choice, on
    // too many beers or on the end of the session.
    for (;;) {
      SetNodeActivity("menu");
      ShowScores();
      ShowMenu();
      // A passed-out player is not asked: the choice falls to Q.
      Game().Choice = FirstUpper(Game().Player.BeersToday <= kPassOutLimit ? ReadEntry() : "", "Q");
      if (KnownChoice(Game().Choice) || Game().Player.BeersToday > kPassOutLimit || DoorSession().EndRequest)
        break;
    }
    // Tested before the choice is acted on: an entry cut short by the end of the session can be
    // empty, which counts as Q and would start a question.
    if (DoorSession().EndRequest) return;
    ActOnChoice();
    // With 12 beers the round is played, a wrong answer makes it 13, and the caller passes out
    // here at once. A caller who arrives with 13 gets here without a question, since the choice
    // fell to Q and ActOnChoice did nothing.
    if (Game().Player.BeersToday > kPassOutLimit && Game().Choice == "Q" && !DoorSession().EndRequest)
      PassOut();
    if (Game().Choice == "S" || Game().Player.BeersToday > kPassOutLimit || DoorSession().EndRequest) return;
  }
}

void EndSession() {
  SetNodeActivity("leaving");
  if (Game().Player.RecordNo != 0) {
    Game().Player.LastDate = DateStr();
    SaveCurrentPlayer();
  }
  WriteRankings();
  CloseGameFiles();
  DoorMakerBanner();
  if (Ansi()) DoorWrite("\033[1;31m");
  DoorWriteLn("");
  DoorWriteLn("");
  DoorCenter("Now returning you to " + Game().Config.BbsName + "...");
  if (!Ansi()) {
    DoorWriteLn("");
    DoorWriteLn("");
  }
  DoorGotoXY(26, 19);
  DoorPressAnyKey();
  if (Ansi()) DoorWrite("\033[0m");
  StampGameInfo();
  if (Game().League) SendLeagueStandings();
  FossilDeinit(DoorSession().ComPort);
}

// The kit's and the game's state as at the start of a run.
void StartUp(int argc, char** argv) {
  ResetWindowStack();
  ParseCommandLine(argc, argv);
  DoorInitSession();
  // The product line, the notice line and the banner are set after this reset so that it cannot
  // undo them.
  ResetGameState();
  Game().ProductLine = kProductLine;
  Game().NoticeLine = MakerNoticeLine();
  DoorSetMakerBanner(MakerBannerAnsiLines(), MakerBannerPlainLines());
  platform::Screen().textAttr = 0x07;
  ClearLocalScreen();
  DoorLocalWriteLn("\033[0;37m\033[40m\033[2J");
  platform::SeedRandomFromClock();
  DoorSession().EndRequest = false;
  DoorSession().ShowTimeCorner = true;
  DoorSession().StatusBarType = 1;
}

// One start-up check: the directory `dir` (the file `what` is written
// there) must take new files; false after naming it and the system's
// reason on the local console and in the sysop's log.
bool WritableHere(const std::string& dir, const std::string& what) {
  int err = platform::DirectoryWritableError(dir);
  if (err == 0) return true;
  std::string reason = common::FileReason(FullLinuxPath(dir), err);
  DoorStatusLine(" Cannot write " + what + ": " + reason);
  common::LogSysop("cannot write " + what + ": " + reason);
  return false;
}

// The directory of a file the door writes (its bulletins).
std::string DirectoryOf(const std::string& dosPath) {
  std::string full = FullLinuxPath(dosPath);
  // The part before the last slash is the directory: /bbs/text/SCORES.ASC gives /bbs/text. A file
  // directly under the root gives "/" instead of an empty string, and a name without a slash gives
  // the current directory.
  size_t slash = full.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : full.substr(0, slash);
}

}  // namespace

std::vector<std::string> DoorUsageLines() {
  return {
      std::string(kProductLine) + "   " + MakerNoticeLine() + ".",
      "",
      "USAGE: FROTHWIT Path_To_Door_Drop_file [Node_#] [/switches]",
      " EXAM: FROTHWIT C:\\BBS\\DOOR.SYS 1 /NS",
      "",
      "WHERE: Switches = /L  Run in Local Mode",
      "                  /F  Force Initialization of Fossil Routines",
      "                  /NS No Snoop (Snoop defualts off)",
      "                  /NB No Status Bar when Door Loads",
      "                  /H  Help!    (This screen)",
      "                  /?  Help!    (This screen)",
      "                  /STDIO       Caller on standard input and output",
      "                  /SOCKET:<n>  Caller's telnet socket is descriptor n",
      "                  /RAW         Socket passes the caller's bytes on (no telnet)",
      "                  /RLOGIN:<n>  An rlogin client on socket n (no drop file)",
      "                  /DROP:<kind> The drop file's kind, whatever its name",
      "                  /DROPMAP:<f> Read the drop file by the map of its lines in f",
      "                  /UTF8        Caller's terminal takes UTF-8",
      "                  /CP437       Caller's terminal takes CP437 (not asked)",
      "                  /PACE        Pace any line to the drop file's speed",
  };
}

bool DoorFilesWritable() {
  // Players, the bank's counters, GAMEINFO.FW and the lock are all written
  // in the door's directory: without it no call can be saved.
  if (!WritableHere(".", "the door's files in its directory")) {
    Beep();
    return false;
  }
  // The bulletins are written beside their paths and renamed into place. A
  // bulletin that cannot be written is skipped at the end of the call (the
  // caller sees "Error reading file!"), so it is told now and the call goes on.
  for (const std::string* bulletin : {&Game().Config.AsciiBulletin, &Game().Config.AnsiBulletin}) {
    if (!bulletin->empty()) WritableHere(DirectoryOf(*bulletin), "the bulletin " + *bulletin);
  }
  return true;
}

const char* StopLabel(int beersToday) {
  if (beersToday <= 2) return "]top.";
  if (beersToday <= 4) return "]top before I get drunk.";
  if (beersToday <= 6) return "]top before I lose it.";
  if (beersToday <= 8) return "]-s-s-top.";
  if (beersToday <= 10) return "]top before I kill someone.";
  if (beersToday <= 12) return "]top before I vomit on the carpet.";
  return "]top... uh, what was I, us, was I, er, saying?";
}

bool ReadConfig() {
  // Without the lock the configuration is read all the same (the lock file
  // module has logged why).
  static_cast<void>(CreateLockFile(kLockFileName));
  DoorLocalWriteLn(" \026 Reading configuration file.");
  errno = 0;
  GameConfigStatus status = ReadGameConfig(Game().Config);
  int err = errno;
  if (status.openFailed) {
    common::LogSysop("cannot read the configuration " + StartupReason(kConfigFileName, status.code, err) +
                     " (the door must run in its directory; fw_util --init makes one)");
  } else if (!status.problem.empty()) {
    common::LogSysopF("the configuration %s does not parse: %s (fw_util writes a whole one)",
                      FullLinuxPath(kConfigFileName).c_str(), status.problem.c_str());
  } else if (status.code != 0) {
    common::LogSysopF("the configuration %s does not parse: line %d: %s",
                      FullLinuxPath(kConfigFileName).c_str(), status.line,
                      platform::DosErrorText(status.code));
  }
  if (status.openFailed) {
    DoorLocalWriteLn(" \026 Error #" + std::to_string(status.code) + " reading configuration file.");
    DoorLocalWriteLn("   Check for correct name.  Must be in the Frothwit directory.");
  } else if (status.code != 0) {
    DoorLocalWriteLn(" \026 Error  #" + std::to_string(status.code) + "reading configuration file!");
  }
  if (status.code != 0) {
    RemoveLockFile(kLockFileName);
    Beep();
    return false;
  }
  RemoveLockFile(kLockFileName);
  for (const std::string& note : ClampDoorSettings(Game().Config)) {
    DoorLocalWriteLn(" \026 " + std::string(kConfigFileName) + " " + note + ".");
    common::LogSysopF("%s %s", FullLinuxPath(kConfigFileName).c_str(), note.c_str());
  }
  Game().Config.SysopName = ProperName(Game().Config.SysopName);
  DoorSession().TimeLeft = Game().Config.MinutesAllowed;
  DoorSession().FossilEnabled = Game().Config.ForceFossil;
  return true;
}

int RunFrothwit(int argc, char** argv) {
  StartUp(argc, argv);
  StartDoorLog();
  if (!UnknownSwitches().empty()) {
    RefuseUnknownSwitches();
    return kExitStartupError;
  }
  if (SwitchGiven("H") || SwitchGiven("?")) {
    ShowUsage();
    return 0;
  }
  DoorLocalWriteLn(" \026 " + Game().ProductLine + " loaded.");
  if (!ReadConfig()) return kExitStartupError;
  if (!DoorFilesWritable()) return kExitStartupError;
  std::string leagueProblem;
  Game().League = common::BoardLeagueHere(".", &leagueProblem);
  if (!leagueProblem.empty())
    common::LogSysop("the league is left out of this call: " + leagueProblem + " (fw_league(8))");
  int started = DoorStart();
  if (started != kDoorContinue) return started;
  // The local player left at the login (Ctrl-C, a signal): nobody to play.
  if (DoorSession().EndRequest && DoorSession().LocalMode) return DoorEndCode();
  DoorSession().UserName = ProperName(NameWithoutControls(DoorSession().UserName));
  DoorLocalWriteLn(" \026 Opening support files.");
  if (!OpenGameFiles()) return kExitStartupError;
  SetNodeActivity("intro");
  ShowIntroScreen();
  DrawStatusBar(DoorSession().StatusBarType);
  DoorPressAnyKey();
  Game().Player = PlayerRec{};
  bool plays = true;
  if (FindPlayer()) {
    StartNewDay();
  } else {
    plays = WelcomeNewPlayer();
  }
  if (plays) {
    CheckNewMonth();
    DrawGameFrame();
    MenuLoop();
  }
  int code = DoorEndCode();
  EndSession();
  // The last save failed (each failure is logged with its reason): the
  // BBS hears of it by the exit code, whatever else ended the call.
  if (Game().SaveFailureTold) {
    common::LogSysopF("the game of %s is not saved: the door ends with exit code %d",
                      DoorSession().UserName.c_str(), kExitNotSaved);
    return kExitNotSaved;
  }
  return code;
}
