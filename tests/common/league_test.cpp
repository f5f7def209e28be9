// The league end to end in one process: boards send, a stand-in mailer
// moves the listed files, the hub tosses and answers, the boards toss and
// write their bulletins; and every kind of bad packet refused with its log
// line while the league stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/game_info.h"
#include "common/league_address.h"
#include "common/league_bulletins.h"
#include "common/league_config.h"
#include "common/league_keys.h"
#include "common/league_outbound.h"
#include "common/league_packet.h"
#include "common/league_send.h"
#include "common/league_table.h"
#include "common/league_toss.h"
#include "common/records.h"
#include "common/sysop_log.h"
#include "platform/files/file_faults.h"
#include "platform/platform_reset.h"
#include "platform/process/clock.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The values that the tests vary in a PlayerRec; Players() leaves the other fields at their
// defaults, apart from the record number.
struct Player {
  std::string name;
  int score;
  int beers;
};

// A wrong literal marks the test as failed but does not stop it.
common::FtnAddress Address(const std::string& text) {
  common::FtnAddress address;
  EXPECT_TRUE(common::ParseFtnAddress(text, address)) << text;
  return address;
}

// The hub and each board are directories in the scratch directory, each with an outbound and an
// inbound beside it. One round runs Players, Send, CarryToHub, Toss("hub"), CarryFromHub and
// Toss(board), in that order, because each step reads the files that the one before left. The
// fixture keeps the key pairs in keys_, so a test can sign as any of them.
class LeagueTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    platform::ResetPlatform();
    // A fixed day in January 2027 makes "2027-01" the current month whenever the tests run.
    platform::UseSimulatedClock(2027, 1, 15, 20, 0, 0);
    // The log goes to a scratch file that Log() reads back, which is how the tests see the reason
    // for a refusal.
    common::StartSysopLog("fw_league", 0, dir_ + "/FROTHWIT.LOG");
    ASSERT_TRUE(common::LeagueCryptoReady());
  }
  void TearDown() override {
    common::ResetSysopLog();
    platform::ResetPlatform();
    ScratchDirTest::TearDown();
  }

  // A league directory `name` with its own outbound and inbound.
  common::LeagueConfig Make(const std::string& name, bool hub, const std::string& address,
                            const std::string& title) {
    fs::create_directories(name);
    common::LeagueConfig config;
    config.hub = hub;
    config.name = title;
    config.address = Address(address);
    // A hub has none above it, so its hubAddress stays at the default; the boards here answer to
    // 21:1/100.
    config.hubAddress = hub ? common::FtnAddress{} : Address("21:1/100");
    config.outbound = dir_ + "/" + name + ".outbound";
    config.inbound = dir_ + "/" + name + ".inbound";
    // Only the inbound is made here. A test that puts files into an outbound before the first send
    // has to create that directory itself.
    fs::create_directories(config.inbound);
    common::LeagueKeyPair keys;
    EXPECT_EQ(common::MakeLeagueKeyFile(name + "/LEAGUE.KEY", keys), 0);
    keys_[name] = keys;
    EXPECT_EQ(common::WriteLeagueConfig(name, config), 0);
    return config;
  }

  // A hub at 21:1/100 and boards moon (21:1/101), cave (21:1/102) and
  // star (2:5/7, another zone), members of it and trusting it.
  void MakeLeague() {
    common::LeagueConfig hub = Make("hub", true, "21:1/100", "The Trivia League");
    const char* boards[][3] = {
        {"moon", "21:1/101", "Moon BBS"}, {"cave", "21:1/102", "Cave BBS"}, {"star", "2:5/7", "Star Base"}};
    // Keys are needed in both directions: a board's config names the hub's key, and the hub lists
    // each board's key. Make has to create a key before the other side can use it, so the configs
    // are written a second time with the keys filled in.
    for (const auto& board : boards) {
      common::LeagueConfig config = Make(board[0], false, board[1], board[2]);
      config.hubKey = keys_["hub"].publicKey;
      ASSERT_EQ(common::WriteLeagueConfig(board[0], config), 0);
      hub.members.push_back(common::LeagueMember{config.address, keys_[board[0]].publicKey, board[2]});
    }
    ASSERT_EQ(common::WriteLeagueConfig("hub", hub), 0);
  }

  // PLAYERS.DAT of the board, and its month in GAMEINFO.FW.
  void Players(const std::string& board, const std::vector<Player>& players, const std::string& date) {
    std::string bytes;
    // An empty record comes first, so player i of the vector lies at record i + 1, matching its
    // RecordNo.
    PlayerBytes zero = EncodePlayer(DoorEmptyPlayer());
    bytes.append(reinterpret_cast<const char*>(zero.data()), zero.size());
    for (size_t i = 0; i < players.size(); ++i) {
      PlayerRec p;
      p.RecordNo = static_cast<int16_t>(i + 1);
      p.Name = players[i].name;
      p.Score = players[i].score;
      p.TotalBeers = players[i].beers;
      PlayerBytes record = EncodePlayer(p);
      bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    Put(board + "/PLAYERS.DAT", bytes);
    // This date ties the scores to a month: with 01/31/2027 a board still sends January's
    // standings while the clock is in February.
    ASSERT_EQ(WriteGameInfo(date, board + "/GAMEINFO.FW"), 0);
  }

  void Send(const std::string& board) {
    common::SendResult result;
    std::string problem;
    // An ASSERT in a helper leaves only the helper; the test that called it runs on, marked as
    // failed.
    ASSERT_TRUE(common::SendStandings(board, result, problem)) << problem;
  }

  common::TossResult Toss(const std::string& dir) {
    common::TossResult result;
    std::string problem;
    // EXPECT, because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(common::TossLeague(dir, result, problem)) << problem;
    return result;
  }

  // The mailer: every file listed in `from`'s outbound for `to` moves to
  // `to`'s inbound, and the list goes.
  void Carry(const std::string& from, const std::string& to, const std::string& toAddress, int homeZone) {
    // homeZone is the sender's own zone and decides whether the directory gets a zone suffix. From
    // star, in zone 2, mail for zone 21 goes to star.outbound.015, since 21 is 15 in hexadecimal.
    std::string base = common::OutboundBase(dir_ + "/" + from + ".outbound", homeZone, Address(toAddress));
    std::string list = Get(base + ".flo");
    size_t start = 0;
    // Each line has to end with a newline: start moves just past it, and the loop ends when start
    // reaches the size of the list.
    while (start < list.size()) {
      size_t end = list.find('\n', start);
      std::string line = list.substr(start, end - start);
      start = end + 1;
      // In such a list "^" asks the mailer to delete the file once it is sent; the rename below
      // has the same effect on the outbound.
      ASSERT_EQ(line[0], '^');
      std::string path = line.substr(1);
      fs::rename(path, dir_ + "/" + to + ".inbound/" + fs::path(path).filename().string());
    }
    // With the list left in place, the next Carry would try to move files that are already gone.
    fs::remove(base + ".flo");
  }

  void CarryToHub(const std::string& board, int zone) { Carry(board, "hub", "21:1/100", zone); }
  void CarryFromHub() {
    // The zone is the hub's own in all three calls, also for star, whose address alone leads to
    // the zone-2 directory.
    Carry("hub", "moon", "21:1/101", 21);
    Carry("hub", "cave", "21:1/102", 21);
    Carry("hub", "star", "2:5/7", 21);
  }

  std::string Log() { return Get("FROTHWIT.LOG"); }

  std::map<std::string, common::LeagueKeyPair> keys_;
};

// A line of LEAGUE.ASC as the bulletin lists a player.
std::string PlayerLine(int rank, const std::string& name, const std::string& board, int score, int beers,
                       int percent) {
  char line[128];
  // The widths add up to 77 columns and must match the bulletin's own format to the character,
  // since the tests search for whole lines. A name over 25 characters is not cut and would push
  // the later columns to the right.
  std::snprintf(line, sizeof line, "%3d %-25s %-22s%9d%8d%7d%%", rank, name.c_str(), board.c_str(), score,
                beers, percent);
  return line;
}

std::string BoardLine(int rank, const std::string& name, const std::string& address, long bestFive,
                      int players) {
  char line[128];
  // Also 77 columns wide, so boards and players line up to the same right edge.
  std::snprintf(line, sizeof line, "%3d %-38s %-16s%10ld%8d", rank, name.c_str(), address.c_str(), bestFive,
                players);
  return line;
}

TEST_F(LeagueTest, ThreeBoardsOverTwoMonths) {
  MakeLeague();
  // Seven players, so that the best five differ from the whole: Flo's 7 is the sixth score and
  // would make Moon's 187 into 194. Idle has neither score nor beers and is left out of the count
  // of 6.
  Players("moon",
          {{
               "Alice",
               120,
               30,
           },
           {"Bob", 40, 10},
           {"Idle", 0, 0},
           {"Cy", 10, 0},
           {"Di", 9, 1},
           {"Ed", 8, 2},
           {"Flo", 7, 3}},
          "01/14/2027");
  Players("cave", {{"Alice", 200, 50}, {"Gus", 55, 5}}, "01/15/2027");
  Players("star", {{"Zed", 90, 10}}, "01/15/2027");
  for (const char* board : {"moon", "cave"}) Send(board);
  Send("star");
  CarryToHub("moon", 21);
  CarryToHub("cave", 21);
  CarryToHub("star", 2);  // star is in zone 2: its home zone is its own
  common::TossResult hub = Toss("hub");
  // Three packets are counted and three tables go out, one for each member.
  EXPECT_EQ(hub.counted, 3);
  EXPECT_EQ(hub.refused, 0);
  EXPECT_EQ(hub.tablesSent, 3);
  // The table for star is in the hub's zone-2 outbound directory.
  EXPECT_TRUE(fs::exists(dir_ + "/hub.outbound.002/00050007.flo"));
  CarryFromHub();
  for (const char* board : {"moon", "cave", "star"}) EXPECT_EQ(Toss(board).counted, 1) << board;

  std::string moon = Get("moon/LEAGUE.ASC");
  // The two Alices are two players; Idle has not played this month.
  EXPECT_NE(moon.find("The Trivia League"), std::string::npos);
  EXPECT_NE(moon.find("Global League Rankings for January 2027"), std::string::npos);
  // Players of all boards are ranked together by score. The percentage is score / (score + beers)
  // with the fraction dropped: Gus has 55 / 60 = 91.67, listed as 91.
  EXPECT_NE(moon.find(PlayerLine(1, "Alice", "Cave BBS", 200, 50, 80) + "\r\n" +
                      PlayerLine(2, "Alice", "Moon BBS", 120, 30, 80) + "\r\n" +
                      PlayerLine(3, "Zed", "Star Base", 90, 10, 90) + "\r\n" +
                      PlayerLine(4, "Gus", "Cave BBS", 55, 5, 91) + "\r\n" +
                      PlayerLine(5, "Bob", "Moon BBS", 40, 10, 80) + "\r\n"),
            std::string::npos)
      << moon;
  EXPECT_EQ(moon.find("Idle"), std::string::npos);
  // Moon's best five: 120 + 40 + 10 + 9 + 8.
  EXPECT_NE(moon.find(BoardLine(1, "Cave BBS", "21:1/102", 255, 2) + "\r\n" +
                      BoardLine(2, "Moon BBS", "21:1/101", 187, 6) + "\r\n" +
                      BoardLine(3, "Star Base", "2:5/7", 90, 1) + "\r\n"),
            std::string::npos)
      << moon;
  // Cave's bulletin is the same byte for byte, since both boards write it from the hub's table and
  // not from their own players.
  EXPECT_EQ(Get("cave/LEAGUE.ASC"), moon);
  EXPECT_NE(Get("moon/LEAGUE.ANS").find("\033[0;32mAlice"), std::string::npos);

  // Later in January Moon's Bob plays on; only Moon sends again.
  platform::AdvanceSimulatedClock(3600 * 1000);
  // New standings replace the board's earlier ones as a whole: Moon now has two players and 120 +
  // 300 = 420 instead of 187 from six.
  Players("moon", {{"Alice", 120, 30}, {"Bob", 300, 10}}, "01/15/2027");
  Send("moon");
  CarryToHub("moon", 21);
  EXPECT_EQ(Toss("hub").counted, 1);
  CarryFromHub();
  EXPECT_EQ(Toss("moon").counted, 1);
  std::string january = Get("moon/LEAGUE.ASC");
  // Bob's 300 / 310 is 96.77, listed as 96.
  EXPECT_NE(january.find(PlayerLine(1, "Bob", "Moon BBS", 300, 10, 96)), std::string::npos) << january;
  EXPECT_NE(january.find(BoardLine(1, "Moon BBS", "21:1/101", 420, 2)), std::string::npos) << january;

  // February: the door has cleared the scores; the month turns on the board.
  platform::UseSimulatedClock(2027, 2, 2, 9, 0, 0);
  // Cave is the first to send for February, and that alone starts the new month at the hub.
  Players("cave", {{"Hana", 15, 5}}, "02/02/2027");
  Send("cave");
  CarryToHub("cave", 21);
  EXPECT_EQ(Toss("hub").counted, 1);
  CarryFromHub();
  EXPECT_EQ(Toss("moon").counted, 1);
  std::string february = Get("moon/LEAGUE.ASC");
  EXPECT_NE(february.find("for February 2027"), std::string::npos);
  // The empty line right after Hana proves that nobody from January is still listed. Her
  // percentage is 15 / 20 = 75.
  EXPECT_NE(february.find(PlayerLine(1, "Hana", "Cave BBS", 15, 5, 75) + "\r\n\r\n"), std::string::npos)
      << february;
  // At the turn of the month the last January bulletin must become LEAGUE-LAST unchanged, so it is
  // compared with the text read before.
  EXPECT_EQ(Get("moon/LEAGUE-LAST.ASC"), january);
  EXPECT_NE(Get("moon/LEAGUE-LAST.ANS").find("January 2027"), std::string::npos);

  // Star's last January call reaches the hub late: January is still open,
  // so last month's league changes and this month's stays.
  Players("star", {{"Zed", 95, 10}}, "01/31/2027");
  Send("star");
  CarryToHub("star", 2);
  EXPECT_EQ(Toss("hub").counted, 1);
  CarryFromHub();
  EXPECT_EQ(Toss("moon").counted, 1);
  EXPECT_EQ(Get("moon/LEAGUE.ASC"), february);
  std::string late = Get("moon/LEAGUE-LAST.ASC");
  EXPECT_NE(late.find("for January 2027"), std::string::npos);
  // January now runs Bob 300, Cave's Alice 200, Moon's Alice 120 and Zed 95, which puts Zed
  // fourth; 95 / 105 = 90.47 is listed as 90.
  EXPECT_NE(late.find(PlayerLine(4, "Zed", "Star Base", 95, 10, 90)), std::string::npos) << late;
  // March: January is closed; a packet for it changes nothing.
  platform::UseSimulatedClock(2027, 3, 1, 9, 0, 0);
  // A score of 999 would lead January if the hub still took it.
  Players("star", {{"Zed", 999, 10}}, "01/31/2027");
  Send("star");
  CarryToHub("star", 2);
  common::TossResult closed = Toss("hub");
  EXPECT_EQ(closed.counted, 0);
  // Standings for a closed month are tallied in notNewer, together with those that are too old.
  EXPECT_EQ(closed.notNewer, 1);
  EXPECT_NE(Log().find("not counted: the month 2027-01 is closed"), std::string::npos);
}

TEST_F(LeagueTest, NewerStandingsReplaceOnesTheMailerHasNotSent) {
  MakeLeague();
  Players("moon", {{"Alice", 1, 0}}, "01/15/2027");
  Send("moon");
  // The list is named after the hub's net and node in hexadecimal: net 1 is 0001 and node 100 is
  // 0064.
  std::string first = Get(dir_ + "/moon.outbound/00010064.flo");
  // Moves the clock on so that the two sends do not share one simulated instant.
  platform::AdvanceSimulatedClock(1000);
  Send("moon");
  std::string second = Get(dir_ + "/moon.outbound/00010064.flo");
  // One line, not two: the second send takes the place of the first instead of queueing behind it.
  ASSERT_EQ(std::count(second.begin(), second.end(), '\n'), 1) << second;
  EXPECT_NE(first, second);
  // The list text is "^", the path and a newline, so dropping one character at each end leaves the
  // path. The replaced packet has to go as well, or it would stay in the outbound with no list
  // naming it.
  EXPECT_FALSE(fs::exists(first.substr(1, first.size() - 2)));
  // A send has to take its own busy file away again; one left behind would hold up the next send.
  EXPECT_FALSE(fs::exists(dir_ + "/moon.outbound/00010064.bsy"));
}

TEST_F(LeagueTest, ASendWaitsForTheMailersSessionAndGivesUpWithAReason) {
  MakeLeague();
  Players("moon", {{"Alice", 1, 0}}, "01/15/2027");
  fs::create_directories(dir_ + "/moon.outbound");
  // The mailer is in a session with the hub: with no list yet, the send
  // waits for it all the same.
  Put(dir_ + "/moon.outbound/00010064.bsy", "binkd\n");
  common::SendResult result;
  std::string problem;
  // The last argument shortens the wait to 1000 ms; the second attempt below leaves it out and
  // gets the default.
  EXPECT_FALSE(common::SendStandings("moon", result, problem, 1000));
  EXPECT_FALSE(fs::exists(dir_ + "/moon.outbound/00010064.flo"));
  // Now it is sending the hub what its list holds.
  Put(dir_ + "/moon.outbound/00010064.flo", "^/var/spool/echomail/0001.su0\n");
  // The wait is measured on the simulated clock, so the send itself has to move that clock on
  // while it waits.
  int64_t before = platform::ClockMillis();
  EXPECT_FALSE(common::SendStandings("moon", result, problem));
  EXPECT_GE(platform::ClockMillis() - before, common::kBusyWaitMs);
  EXPECT_NE(problem.find("00010064.bsy: the mailer is still busy"), std::string::npos) << problem;
  // A send that gives up has to leave things as they were: no packet of its own in the out
  // directory, and the mailer's busy file and list untouched.
  EXPECT_TRUE(fs::is_empty("moon/league/out"));
  EXPECT_EQ(Get(dir_ + "/moon.outbound/00010064.bsy"), "binkd\n");
  EXPECT_EQ(Get(dir_ + "/moon.outbound/00010064.flo"), "^/var/spool/echomail/0001.su0\n");
  // Once the session is over the send adds its line to the others.
  fs::remove(dir_ + "/moon.outbound/00010064.bsy");
  ASSERT_TRUE(common::SendStandings("moon", result, problem)) << problem;
  // The foreign line stays first and the new one follows it. Only the league's own older packets
  // are replaced, not what others have queued for the same address.
  EXPECT_EQ(Get(dir_ + "/moon.outbound/00010064.flo"),
            "^/var/spool/echomail/0001.su0\n^" + result.packet + "\n");
  EXPECT_FALSE(fs::exists(dir_ + "/moon.outbound/00010064.bsy"));
}

// Packets made by hand for the refusal table.
class LeagueRefusalTest : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    // The hub gets one genuine set of standings from Moon first, so there is something for a bad
    // packet to spoil. kept_ holds the hub's record at this moment, and the tests compare the file
    // with it.
    MakeLeague();
    Players("moon", {{"Alice", 120, 30}}, "01/15/2027");
    Send("moon");
    CarryToHub("moon", 21);
    ASSERT_EQ(Toss("hub").counted, 1);
    kept_ = Get("hub/league/standings.json");
    stranger_ = common::LeagueKeyPair{};
    // This key pair appears in no config, so a packet signed with it comes from nobody in the
    // league.
    ASSERT_EQ(common::MakeLeagueKeyFile("STRANGER.KEY", stranger_), 0);
  }

  common::StandingsPacket Standings(const std::string& from) {
    common::StandingsPacket packet;
    packet.from = Address(from);
    packet.to = Address("21:1/100");
    packet.month = "2027-01";
    // Five seconds ahead of the clock makes these standings newer than those Moon has sent, so a
    // refusal cannot be due to their age. The score of 99999 would be easy to see in the league.
    packet.serial = platform::ClockMillis() + 5000;
    packet.players = {{"Mallory", 99999, 0}};
    return packet;
  }

  // Moon's header over any body, signed with `keys`.
  static std::string Signed(const std::string& body, const common::LeagueKeyPair& keys) {
    // The signature covers the body alone, so a test can alter a body and sign it again to get
    // past the signature check and reach the checks behind it.
    return "FWLEAGUE 1 standings 21:1/101 " + common::ToBase64(common::SignLeagueBytes(keys, body)) + "\n" +
           body;
  }

  std::string kept_;
  common::LeagueKeyPair stranger_;
};

TEST_F(LeagueRefusalTest, EachBadPacketIsRefusedWithItsReasonAndChangesNothing) {
  // Drops the header line and keeps what the signature covers.
  auto body = [](const std::string& packet) { return packet.substr(packet.find('\n') + 1); };
  common::StandingsPacket good = Standings("21:1/101");
  std::string genuine = common::MakeStandingsPacket(good, keys_["moon"]);
  common::StandingsPacket future = good;
  future.month = "2027-02";
  common::StandingsPacket elsewhere = good;
  elsewhere.to = Address("21:1/200");
  std::string tampered = genuine;
  // One digit is swapped for another, so the packet keeps its form and only the signature stops
  // fitting.
  tampered.replace(tampered.find("99999"), 5, "99998");
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // "claiming" and "stranger" carry the same standings but different wrong keys. Cave's key
  // belongs to a member, so the reason can name Cave; the stranger's fits no member and gives a
  // plain bad signature. The blanks in "oversized" alone fill the limit, so the genuine packet in
  // front takes it over. "version-2" replaces the first ten characters, "FWLEAGUE 1".
  const Case cases[] = {
      {"tampered", tampered, "bad signature: not signed by the key of 21:1/101 (Moon BBS)"},
      {"claiming", common::MakeStandingsPacket(good, keys_["cave"]),
       "the board 21:1/102 (Cave BBS) claims the address of 21:1/101 (Moon BBS)"},
      {"unknown", common::MakeStandingsPacket(Standings("21:1/999"), stranger_),
       "unknown board 21:1/999 (not a member of this league)"},
      {"stranger", common::MakeStandingsPacket(good, stranger_), "bad signature"},
      {"foreign", common::MakeStandingsPacket(elsewhere, keys_["moon"]),
       "addressed to 21:1/200, not to this hub"},
      {"future", common::MakeStandingsPacket(future, keys_["moon"]), "the month 2027-02 is in the future"},
      {"oversized", genuine + std::string(common::kLeaguePacketLimit, ' '), "too large ("},
      {"not-json", Signed("{\"version\":1,", keys_["moon"]), "malformed: the body is not JSON"},
      {"no-header", body(genuine), "malformed: "},
      {"version-2", "FWLEAGUE 2" + genuine.substr(10), "malformed: packet version 2 is not understood"},
      {"table-at-hub",
       common::MakeTablePacket(common::LeagueTable{Address("21:1/101"), "X", "2027-01", 1, {}, {}},
                               keys_["moon"]),
       "malformed: a hub takes standings, not a table"},
  };
  // The inbound is empty again after each row, so exactly one packet is refused each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = dir_ + "/hub.inbound/" + c.name + ".fwl";
    Put(file, c.bytes);
    common::TossResult result = Toss("hub");
    EXPECT_EQ(result.refused, 1);
    EXPECT_EQ(result.counted, 0);
    // Nothing changed in the league, so the members get no new table.
    EXPECT_EQ(result.tablesSent, 0);
    // The log grows over all rows; the file name in the searched text keeps an earlier row's line
    // from matching.
    EXPECT_NE(Log().find("league packet " + file + " refused: " + c.reason), std::string::npos) << Log();
    // The packet is kept in league/bad under its own name and leaves the inbound, so the next toss
    // does not meet it again.
    EXPECT_TRUE(fs::exists("hub/league/bad/" + std::string(c.name) + ".fwl"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Get("hub/league/standings.json"), kept_);
  }
}

TEST_F(LeagueRefusalTest, BodiesWithABadFieldAreRefusedThoughSignedByTheMember) {
  struct Case {
    const char* name;
    std::string from;
    std::string to;
    const char* reason;
  };
  // Each row breaks one field and leaves the rest valid. With 10 points and 10 beers the
  // percentage is 50, so 51 contradicts them. For 40000 beers it is 10 / 40010, which drops to 0,
  // so that row gives 0 and only the range is wrong. The long name has 36 bytes, one above the
  // limit.
  const Case cases[] = {
      {"percent", "[[\"Mallory\",10,10,50]]", "[[\"Mallory\",10,10,51]]",
       "player 1 percent does not follow from its score and beers"},
      {"beers", "[[\"Mallory\",10,10,50]]", "[[\"Mallory\",10,40000,0]]", "player 1 beers is out of range"},
      {"long-name", "[[\"Mallory\",10,10,50]]", "[[\"" + std::string(36, 'M') + "\",10,10,50]]",
       "player 1 name is longer than 35 bytes"},
      {"wide-char", "[[\"Mallory\",10,10,50]]", "[[\"Mall\\u0100ry\",10,10,50]]",
       "player 1 name holds a character outside code page 437's 256"},
      {"empty-name", "[[\"Mallory\",10,10,50]]", "[[\"\",10,10,50]]", "player 1 name is empty"},
      {"extra-field", "\"serial\":", "\"extra\":1,\"serial\":", "unknown field extra"},
      {"month", "\"2027-01\"", "\"2027-13\"", "month is not YYYY-MM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::StandingsPacket packet = Standings("21:1/101");
    packet.players = {{"Mallory", 10, 10}};
    std::string made = common::MakeStandingsPacket(packet, keys_["moon"]);
    std::string body = made.substr(made.find('\n') + 1);
    size_t at = body.find(c.from);
    // Stops the test if the JSON is no longer laid out as the rows expect; replace at npos would
    // throw.
    ASSERT_NE(at, std::string::npos) << body;
    body.replace(at, c.from.size(), c.to);
    std::string file = dir_ + "/hub.inbound/" + c.name + ".fwl";
    // The altered body is signed again with Moon's real key, so it is the field check that has to
    // refuse it.
    Put(file, Signed(body, keys_["moon"]));
    common::TossResult result = Toss("hub");
    EXPECT_EQ(result.refused, 1);
    EXPECT_NE(Log().find("league packet " + file + " refused: malformed: " + c.reason), std::string::npos)
        << Log();
    EXPECT_EQ(Get("hub/league/standings.json"), kept_);
  }
}

TEST_F(LeagueRefusalTest, ReplayedOlderAndDuplicatePacketsCountOnce) {
  common::StandingsPacket packet = Standings("21:1/101");
  std::string newer = common::MakeStandingsPacket(packet, keys_["moon"]);
  packet.serial = 1;  // older than the standings kept
  std::string older = common::MakeStandingsPacket(packet, keys_["moon"]);
  // The log line expected below names b.fwl, so the hub has to take the files in the order of
  // their names: a counts, and its copy b then is no longer newer.
  Put(dir_ + "/hub.inbound/a.fwl", newer);
  Put(dir_ + "/hub.inbound/b.fwl", newer);  // the mailer brought it twice
  Put(dir_ + "/hub.inbound/c.fwl", older);
  common::TossResult result = Toss("hub");
  EXPECT_EQ(result.counted, 1);
  // The copy b and the older c; neither is refused, since both are properly signed by Moon.
  EXPECT_EQ(result.notNewer, 2);
  EXPECT_EQ(result.refused, 0);
  std::string kept = Get("hub/league/standings.json");
  EXPECT_NE(kept, kept_);
  EXPECT_NE(Log().find("league packet " + dir_ +
                       "/hub.inbound/b.fwl not counted: the standings of 21:1/101 for "
                       "2027-01 kept already are as new or newer"),
            std::string::npos);
  // The same packet once more, a day later: nothing changes.
  platform::AdvanceSimulatedClock(24 * 3600 * 1000);
  // Equal serials do not count as newer, so the same packet has no effect however late it comes
  // back.
  Put(dir_ + "/hub.inbound/d.fwl", newer);
  EXPECT_EQ(Toss("hub").notNewer, 1);
  EXPECT_EQ(Get("hub/league/standings.json"), kept);
  // A packet that was not counted is filed in league/done like a counted one; league/bad is for
  // refused ones.
  EXPECT_TRUE(fs::exists("hub/league/done/d.fwl"));
}

// Packets leave the inbound only once what they brought is kept: a toss
// whose record cannot be written leaves them for the next one (a refused
// packet still goes to league/bad), and a packet whose name league/done
// has already is filed beside it.
TEST_F(LeagueRefusalTest, StandingsThatCannotBeKeptStayInTheInbound) {
  std::string genuine = dir_ + "/hub.inbound/e.fwl";
  std::string stray = dir_ + "/hub.inbound/stray.fwl";
  Put(genuine, common::MakeStandingsPacket(Standings("21:1/101"), keys_["moon"]));
  Put(stray, "not a packet");
  // Takes the name e.fwl in league/done beforehand, so that filing the genuine packet later meets
  // a clash.
  Put("hub/league/done/e.fwl", "an older toss's");
  // Makes an fsync fail with EIO, which keeps the hub from storing its standings; the plan is
  // cleared before the second toss, which has to succeed.
  platform::SetFaultPlan({platform::FaultOp::kFsync, 1, EIO});
  common::TossResult result;
  std::string problem;
  EXPECT_FALSE(common::TossLeague("hub", result, problem));
  platform::ClearFaultPlan();
  EXPECT_NE(problem.find("the league's standings not kept"), std::string::npos) << problem;
  EXPECT_EQ(result.counted, 0);
  EXPECT_EQ(result.refused, 1);
  // The boards must not be told of standings that the hub itself did not keep.
  EXPECT_EQ(result.tablesSent, 0);
  EXPECT_TRUE(fs::exists(genuine));
  EXPECT_TRUE(fs::exists("hub/league/bad/stray.fwl"));
  EXPECT_EQ(Get("hub/league/standings.json"), kept_);

  result = Toss("hub");
  EXPECT_EQ(result.counted, 1);
  // One counted packet, but three tables: each member gets the changed league, not just the board
  // that sent.
  EXPECT_EQ(result.tablesSent, 3);
  EXPECT_FALSE(fs::exists(genuine));
  // The older file keeps its name and content, and the new packet gets ".1" added.
  EXPECT_EQ(Get("hub/league/done/e.fwl"), "an older toss's");
  EXPECT_TRUE(fs::exists("hub/league/done/e.fwl.1"));
  EXPECT_NE(Get("hub/league/standings.json"), kept_);
}

TEST_F(LeagueRefusalTest, ABoardTakesOnlyItsHubsSignedTable) {
  // The table that the hub made during SetUp is still waiting in its outbound. It gives Moon a
  // genuine bulletin, which the rows below must leave unchanged.
  CarryFromHub();
  ASSERT_EQ(Toss("moon").counted, 1);
  std::string shown = Get("moon/LEAGUE.ASC");
  common::LeagueTable table{
      Address("21:1/100"), "Fake League", "2027-01", platform::ClockMillis() + 9000, {}, {}};
  common::LeagueTable fromCave = table;
  // Cave signs this table with its own valid key, so the sender's address is the only thing wrong
  // with it.
  fromCave.from = Address("21:1/102");
  common::LeagueTable future = table;
  future.month = "2027-03";
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The last two rows carry the hub's real signature: one is refused for its month, the other
  // because standings are not what a board takes.
  const Case cases[] = {
      {"forged", common::MakeTablePacket(table, stranger_), "bad signature: not signed by the hub's key"},
      {"other-board", common::MakeTablePacket(fromCave, keys_["cave"]),
       "from 21:1/102, not from this board's hub 21:1/100"},
      {"future", common::MakeTablePacket(future, keys_["hub"]), "the month 2027-03 is in the future"},
      {"standings", common::MakeStandingsPacket(Standings("21:1/100"), keys_["hub"]),
       "malformed: a board takes its hub's table, not standings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = dir_ + "/moon.inbound/" + c.name + ".fwl";
    Put(file, c.bytes);
    EXPECT_EQ(Toss("moon").refused, 1);
    EXPECT_NE(Log().find("league packet " + file + " refused: " + c.reason), std::string::npos) << Log();
    EXPECT_EQ(Get("moon/LEAGUE.ASC"), shown);
  }
}

TEST_F(LeagueTest, NamesWithEscapesFromAnotherBoardAreListedHarmless) {
  MakeLeague();
  // ESC [2J clears a terminal's screen, ESC ]0; up to the BEL sets its window title, and octal 233
  // is 0x9B, the one-byte form of ESC [.
  std::string evil = "\033[2J\033]0;owned\007Eve\233";
  Players("cave", {{evil, 50, 0}, {"Ren\x82", 40, 0}}, "01/15/2027");  // 0x82 is CP437's e acute
  Send("cave");
  CarryToHub("cave", 21);
  ASSERT_EQ(Toss("hub").counted, 1);
  CarryFromHub();
  ASSERT_EQ(Toss("moon").counted, 1);
  for (const char* file : {"moon/LEAGUE.ASC", "moon/LEAGUE.ANS"}) {
    std::string text = Get(file);
    SCOPED_TRACE(file);
    // Only the control bytes are taken out; the harmless characters around them stay visible in
    // the name.
    EXPECT_NE(text.find("[2J]0;ownedEve"), std::string::npos) << text;
    EXPECT_EQ(text.find("\007"), std::string::npos);
    EXPECT_EQ(text.find("\233"), std::string::npos);
    EXPECT_EQ(text.find("\033[2J\033]"), std::string::npos);
    EXPECT_NE(text.find("Ren\x82"), std::string::npos);  // the CP437 letter travels as it is
  }
  // The ANSI bulletin's own escapes are only the colours and the clear screen.
  std::string ansi = Get("moon/LEAGUE.ANS");
  // If ESC were the last byte, ansi[at + 1] would read the string's closing null, which fails the
  // check without running past the end.
  for (size_t at = ansi.find('\033'); at != std::string::npos; at = ansi.find('\033', at + 1))
    EXPECT_EQ(ansi[at + 1], '[') << at;
}

TEST_F(LeagueTest, KeysAreTheOwnersAloneAndNeverWrittenOver) {
  common::LeagueKeyPair keys;
  ASSERT_EQ(common::MakeLeagueKeyFile("A.KEY", keys), 0);
  struct stat info {};
  ASSERT_EQ(stat("A.KEY", &info), 0);
  // The mask drops the file type bits; what remains has to be read and write for the owner and
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  common::LeagueKeyPair again;
  // The second attempt returns EEXIST, and the read below proves that the first pair survived. A
  // new key would no longer match the public key that the league knows for the board.
  EXPECT_EQ(common::MakeLeagueKeyFile("A.KEY", again), EEXIST);
  std::string problem;
  ASSERT_TRUE(common::ReadLeagueKeyFile("A.KEY", again, problem)) << problem;
  EXPECT_EQ(again.publicKey, keys.publicKey);
  std::string signature = common::SignLeagueBytes(keys, "standings");
  EXPECT_TRUE(common::LeagueSignatureValid(keys.publicKey, "standings", signature));
  // A single different letter is enough to make the signature invalid.
  EXPECT_FALSE(common::LeagueSignatureValid(keys.publicKey, "standingz", signature));
  // Read access for the group alone already makes the key file unacceptable.
  chmod("A.KEY", 0640);
  EXPECT_FALSE(common::ReadLeagueKeyFile("A.KEY", again, problem));
  EXPECT_NE(problem.find("others than its owner"), std::string::npos);
  std::string parsed;
  EXPECT_TRUE(common::ParseLeagueKeyText(common::LeagueKeyText(keys.publicKey), parsed));
  EXPECT_EQ(parsed, keys.publicKey);
  // Four base64 characters hold 3 bytes, while an Ed25519 public key has 32.
  EXPECT_FALSE(common::ParseLeagueKeyText("ed25519:AAAA", parsed));
}

TEST(LeagueAddress, ParsesAndNamesTheOutboundFiles) {
  struct Case {
    const char* text;
    bool good;
    const char* base;  // with the home zone 21
  };
  // A file name is the net and the node in four hexadecimal digits each: 5020 is 139c and 1042 is
  // 0412. A zone other than 21 adds its three digits to the directory, so 4095 gives .fff. Point 5
  // gets a file of its own in the node's .pnt directory, while point 0 is the node itself. Among
  // the bad rows, zone 0 and node 32768 lie just outside the ranges.
  const Case cases[] = {
      {"21:1/100", true, "/ob/00010064"},
      {"21:1/100.0", true, "/ob/00010064"},
      {"21:1/100.5", true, "/ob/00010064.pnt/00000005"},
      {"2:5020/1042", true, "/ob.002/139c0412"},
      {"4095:32767/32767", true, "/ob.fff/7fff7fff"},
      {"21:1/100@fidonet", false, ""},
      {"0:1/100", false, ""},
      {"21:1", false, ""},
      {"21:1/32768", false, ""},
      {" 21:1/100", false, ""},
      {"21:1/100.", false, ""},
  };
  for (const Case& c : cases) {
    common::FtnAddress address;
    ASSERT_EQ(common::ParseFtnAddress(c.text, address), c.good) << c.text;
    if (c.good) {
      // The slash at the end of "/ob/" has to be dropped before a zone suffix is added, or .002
      // would become a directory inside it.
      EXPECT_EQ(common::OutboundBase("/ob/", 21, address), c.base) << c.text;
    }
  }
}

}  // namespace

namespace {

// Thirty boards of one player each, board n scoring 100 - n: a board below
// the first 25 finds itself under them with its rank.
TEST(LeagueBulletin, ListsTheFirstBoardsAndThisBoardBelowThem) {
  common::HubRecord record;
  common::LeagueConfig config;
  config.name = "Big League";
  config.address = common::FtnAddress{21, 1, 1, 0};
  for (int n = 1; n <= 30; ++n) {
    common::FtnAddress address{21, 2, n, 0};
    // The standings go straight into the record without a signed packet, so the same 32 bytes can
    // serve as the key of all thirty boards.
    config.members.push_back(
        common::LeagueMember{address, std::string(32, 'k'), "Board " + std::to_string(n)});
    common::StandingsPacket packet;
    packet.from = address;
    packet.month = "2027-01";
    packet.serial = 1;
    // With no beers and one player per board, board n has 100 - n as its best-five total and rank
    // n in both lists.
    packet.players = {{"P" + std::to_string(n), 100 - n, 0}};
    ASSERT_EQ(common::OfferStandings(record, packet), common::Offered::kCounted);
  }
  common::LeagueTable table = common::BuildLeagueTable(record, config, "2027-01", 7);
  ASSERT_EQ(table.boards.size(), 30u);
  // The table cuts the players to 25 but carries all thirty boards, because a board further down
  // needs its own line; the bulletin cuts the board list.
  ASSERT_EQ(table.players.size(), 25u);
  // Index 24 is rank 25, so the cut falls right after the player with 75 points.
  EXPECT_EQ(table.players[24].player.name, "P25");
  std::string own = common::LeagueAsciiText(table, common::FtnAddress{21, 2, 28, 0});
  // Board 28 has 100 - 28 = 72 points. Its line follows the dots with its true rank, and the empty
  // line after it shows that the list ends there.
  EXPECT_NE(own.find(BoardLine(25, "Board 25", "21:2/25", 75, 1) + "\r\n  ...\r\n" +
                     BoardLine(28, "Board 28", "21:2/28", 72, 1) + "\r\n\r\n"),
            std::string::npos)
      << own;
  EXPECT_EQ(own.find("Board 26"), std::string::npos);
  // Board 3 is among the first 25 already, so there are no dots and no second line for it.
  std::string listed = common::LeagueAsciiText(table, common::FtnAddress{21, 2, 3, 0});
  EXPECT_EQ(listed.find("  ..."), std::string::npos);
  EXPECT_NE(listed.find(BoardLine(25, "Board 25", "21:2/25", 75, 1) + "\r\n\r\n"), std::string::npos);
}

}  // namespace
