/*
 * Checks the garbling of text by beer count and the phrases for a caller's state. Garbling is
 * random, so GarbleMany collects counts over many texts and the tests compare them with the
 * expected proportions. The tests that garble at random first seed the shared generator, which
 * makes their draws repeatable. Length, the uncut zero-beer text and the phrases are compared
 * exactly.
 */
#include "game/drunk_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/process/random.h"

namespace {

// Garbles many 255-blank texts and counts what came out.
struct GarbleCounts {
  long positions = 0;
  long replaced = 0;
  std::map<int, long> byChar;
};

// Blanks work as input because a replacement is never a blank, so each other character in the
// output marks one replaced position.
GarbleCounts GarbleMany(int beers, int texts) {
  GarbleCounts counts;
  const std::string blanks(255, ' ');
  for (int i = 0; i < texts; ++i) {
    std::string out = GarbleText(blanks, beers);
    EXPECT_EQ(out.size(), blanks.size());
    for (unsigned char ch : out) {
      ++counts.positions;
      if (ch != ' ') {
        ++counts.replaced;
        ++counts.byChar[ch];
      }
    }
  }
  return counts;
}

TEST(GarbleText, RatePerBeerCountIsFloorOfTwoAndAHalfPerBeer) {
  platform::SeedRandom(4242);
  for (int beers : {0, 1, 2, 3, 4, 5, 12, 13, 20, 39, 40, 100}) {
    GarbleCounts counts = GarbleMany(beers, 400);  // 102000 positions
    // Whole percents, capped at 100: 1 beer gives 2, 3 give 7, 13 give 32, and from 40 on
    // everything is replaced.
    double expected = std::min(100, static_cast<int>(std::floor(2.5 * beers))) / 100.0;
    double rate = static_cast<double>(counts.replaced) / counts.positions;
    // Four standard deviations of a binomial proportion, at least a hair.
    double sigma = std::sqrt(expected * (1 - expected) / counts.positions);
    // For 1 beer the tolerance is about 0.0018 around 0.02, so an unrounded 0.025 would fail. At 0
    // and 100 percent sigma is 0 and the rate must match exactly.
    EXPECT_NEAR(rate, expected, 4 * sigma + 1e-9) << beers << " beers";
  }
}

TEST(GarbleText, ReplacementsAreTheTwentyFourCharactersAtSignToW) {
  platform::SeedRandom(99);
  GarbleCounts counts = GarbleMany(40, 200);  // every position replaced
  ASSERT_EQ(counts.replaced, counts.positions);
  ASSERT_EQ(counts.byChar.size(), 24u);
  EXPECT_EQ(counts.byChar.begin()->first, '@');
  EXPECT_EQ(counts.byChar.rbegin()->first, 'W');
  double expected = counts.positions / 24.0;
  // 200 texts give 51000 positions, so about 2125 of each character, give or take 230.
  for (auto [ch, n] : counts.byChar) EXPECT_NEAR(n, expected, 5 * std::sqrt(expected)) << char(ch);
}

TEST(GarbleText, SameTextTwiceDiffersAtTwelveBeersAndNeverAtZero) {
  platform::SeedRandom(7);
  const std::string question = "Which planet is known as the Red Planet, and what gives it its colour?";
  EXPECT_EQ(GarbleText(question, 0), question);
  EXPECT_NE(GarbleText(question, 12), GarbleText(question, 12));
}

TEST(GarbleText, CopyIsCutTo255Characters) {
  EXPECT_EQ(GarbleText(std::string(300, 'x'), 0), std::string(255, 'x'));
  EXPECT_EQ(GarbleText("", 13), "");
}

// Both ends of each closed range are tried; the last phrase has no upper limit, so 13 and 255
// share it.
TEST(SobrietyWord, OnePhrasePerRange) {
  const std::pair<int, const char*> cases[] = {
      {0, "completely sober."},
      {2, "completely sober."},
      {3, "feeling it."},
      {4, "feeling it."},
      {5, "buzzing hard."},
      {6, "buzzing hard."},
      {7, "drunk."},
      {8, "drunk."},
      {9, "falling down!"},
      {10, "falling down!"},
      {11, "barely consious!!"},
      {12, "barely consious!!"},
      {13, "passing out!!!"},
      {255, "passing out!!!"},
  };
  for (auto [beers, phrase] : cases) EXPECT_STREQ(SobrietyWord(beers), phrase) << beers;
}

}  // namespace
