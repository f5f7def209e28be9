// PlayerRec and QuestionRec against hand-made bytes: every field at its
// offset, length bytes, cut texts and the empty records.
#include "common/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Copies only the characters, with no length byte and no terminator, so a text field also needs
// its length set at the offset just before. Nothing checks bounds: offset plus text size must stay
// within the array.
void Put(uint8_t* bytes, size_t offset, const std::string& text) {
  std::memcpy(bytes + offset, text.data(), text.size());
}

// A player record written out byte by byte.
PlayerBytes PlayerFixture() {
  // Starting from zeros matters because the round trip compares whole arrays: the unused bytes 6
  // to 37 after "Bob" must be 0 on both sides.
  PlayerBytes b = {};
  // Numbers are stored low byte first: 0x34 + 0x12 * 256 = 4660.
  b[0] = 0x34, b[1] = 0x12;                                // RecordNo 4660
  b[2] = 3, Put(b.data(), 3, "Bob");                       // Name
  b[38] = 13;                                              // BeersToday
  b[39] = 0x04, b[40] = 0x03, b[41] = 0x02, b[42] = 0x01;  // LastQuestion 0x01020304
  b[43] = 0xFE, b[44] = 0xFF, b[45] = 0xFF, b[46] = 0xFF;  // Score -2
  b[47] = 0x00, b[48] = 0x00, b[49] = 0x01, b[50] = 0x00;  // TotalBeers 65536
  b[51] = 7;                                               // RightInARow
  b[52] = 10, Put(b.data(), 53, "12/31/1999");             // LastDate
  b[63] = 1;                                               // Recycled
  b[64] = 3;                                               // RevealsToday
  return b;
}

// Must hold the same values as PlayerFixture; change the two together.
PlayerRec PlayerFixtureFields() {
  PlayerRec p;
  p.RecordNo = 4660;
  p.Name = "Bob";
  p.BeersToday = 13;
  p.LastQuestion = 0x01020304;
  p.Score = -2;
  p.TotalBeers = 65536;
  p.RightInARow = 7;
  p.LastDate = "12/31/1999";
  p.Recycled = true;
  p.RevealsToday = 3;
  return p;
}

QuestionBytes QuestionFixture() {
  QuestionBytes b = {};
  b[0] = 0xFF, b[1] = 0xFF;                                                  // RecordNo -1
  b[2] = 3, Put(b.data(), 3, "Q1?");                                         // QuestionLine1
  b[78] = 5, Put(b.data(), 79, "line2");                                     // QuestionLine2
  b[154] = 3;                                                                // CorrectAnswer
  b[155] = 1, Put(b.data(), 156, "A");                                       // Answers 1
  b[231] = 2, Put(b.data(), 232, "BB");                                      // Answers 2
  b[307] = 3, Put(b.data(), 308, "CCC");                                     // Answers 3
  // A full answer leaves no spare bytes: its text fills 384 to 458 and TimesRight starts at 459.
  b[383] = 75, Put(b.data(), 384, std::string(75, 'D'));                     // Answers 4, full
  b[459] = 0x2C, b[460] = 0x01;                                              // TimesRight 300
  // Negative counts are 16-bit two's complement: 0xFED4 is 65236, and 65236 - 65536 = -300.
  b[461] = 0xD4, b[462] = 0xFE;                                              // TimesWrong -300
  // Twenty different values, 0xA0 to 0xB3, so a shifted or dropped reserved byte shows up in the
  // comparison.
  for (int i = 0; i < 20; ++i) b[463 + i] = static_cast<uint8_t>(0xA0 + i);  // Reserved
  return b;
}

QuestionRec QuestionFixtureFields() {
  QuestionRec q;
  q.RecordNo = -1;
  q.QuestionLine1 = "Q1?";
  q.QuestionLine2 = "line2";
  q.CorrectAnswer = 3;
  q.Answers[0] = std::string("A");
  q.Answers[1] = "BB";
  q.Answers[2] = "CCC";
  q.Answers[3] = std::string(75, 'D');
  q.TimesRight = 300;
  q.TimesWrong = -300;
  for (int i = 0; i < 20; ++i) q.Reserved[i] = static_cast<uint8_t>(0xA0 + i);
  return q;
}

TEST(Records, Sizes) {
  // The last player field is one byte at offset 64, and the question's 20 reserved bytes start at
  // 463, so neither record has room for padding.
  EXPECT_EQ(sizeof(PlayerBytes), 65u);
  EXPECT_EQ(sizeof(QuestionBytes), 483u);
}

// Each direction is checked against the hand-made side, so the same wrong offset in both decoder
// and encoder cannot cancel out.
TEST(Records, PlayerBytesRoundTrip) {
  EXPECT_EQ(DecodePlayer(PlayerFixture()), PlayerFixtureFields());
  EXPECT_EQ(EncodePlayer(PlayerFixtureFields()), PlayerFixture());
}

TEST(Records, QuestionBytesRoundTrip) {
  EXPECT_EQ(DecodeQuestion(QuestionFixture()), QuestionFixtureFields());
  EXPECT_EQ(EncodeQuestion(QuestionFixtureFields()), QuestionFixture());
}

TEST(Records, LengthByteAboveCapacityIsCut) {
  PlayerBytes p = PlayerFixture();
  p[2] = 200;  // Name: only its 35 bytes are text
  // Fills the whole capacity, bytes 3 to 37; reading one byte further would add BeersToday's 13 to
  // the name.
  Put(p.data(), 3, std::string(35, 'n'));
  p[52] = 255;  // LastDate: 10
  PlayerRec player = DecodePlayer(p);
  EXPECT_EQ(player.Name, std::string(35, 'n'));
  EXPECT_EQ(player.LastDate, "12/31/1999");

  QuestionBytes q = QuestionFixture();
  // Taken literally, 255 bytes from offset 384 would also run past the end of the 483-byte record.
  q[383] = 255;  // the last answer runs into TimesRight: cut at 75
  EXPECT_EQ(DecodeQuestion(q).Answers[3], std::string(75, 'D'));
}

TEST(Records, BytesAfterTheTextAreIgnoredAndWrittenAsZeros) {
  PlayerBytes p = PlayerFixture();
  // The length byte stays 3, so offsets 6 to 9 lie outside the name.
  Put(p.data(), 6, "junk");  // after "Bob"
  PlayerRec player = DecodePlayer(p);
  EXPECT_EQ(player.Name, "Bob");
  EXPECT_EQ(EncodePlayer(player), PlayerFixture());
}

TEST(Records, LongTextsAreCutToCapacity) {
  PlayerRec p = PlayerFixtureFields();
  p.Name = std::string(40, 'x');
  p.LastDate = "12/31/1999 and more";
  PlayerBytes b = EncodePlayer(p);
  EXPECT_EQ(b[2], 35);
  EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 38), std::string(35, 'x'));
  EXPECT_EQ(b[38], 13);  // the next field is untouched
  EXPECT_EQ(b[52], 10);
  EXPECT_EQ(b[63], 1);

  QuestionRec q = QuestionFixtureFields();
  q.QuestionLine1 = std::string(100, 'q');
  QuestionBytes qb = EncodeQuestion(q);
  EXPECT_EQ(qb[2], 75);
  // The cut text ends at byte 77, so one character too many would overwrite this 5.
  EXPECT_EQ(qb[78], 5);  // QuestionLine2's length byte
}

TEST(Records, AnyNonZeroFlagIsTrue) {
  PlayerBytes p = PlayerFixture();
  // Any bit counts as true, but encoding writes 1, so such a flag byte does not survive a round
  // trip.
  p[63] = 0x80;
  PlayerRec player = DecodePlayer(p);
  EXPECT_TRUE(player.Recycled);
  EXPECT_EQ(EncodePlayer(player)[63], 1);
  p[63] = 0;
  EXPECT_FALSE(DecodePlayer(p).Recycled);
}

TEST(Records, EmptyRecords) {
  PlayerBytes utility = {};
  // The utility's empty player is not all zeros: its date is ten characters of blanks and slashes,
  // while the door's has length 0.
  utility[52] = 10;
  Put(utility.data(), 53, "  /  /    ");
  EXPECT_EQ(EncodePlayer(EmptyPlayer()), utility);

  EXPECT_EQ(EncodePlayer(DoorEmptyPlayer()), PlayerBytes{});
  EXPECT_EQ(EncodePlayer(PlayerRec{}), PlayerBytes{});

  QuestionBytes question = {};
  // An empty question still has CorrectAnswer 1; every other byte is 0.
  question[154] = 1;
  EXPECT_EQ(EncodeQuestion(EmptyQuestion()), question);
}

}  // namespace
