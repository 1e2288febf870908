// The game's routines that need no screen: the digit display and the deal.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/Pairly.h"
#include "runtime/IsaacGenerator.h"

namespace {

TEST(DigitSprite, GivesTheSlotOfEachOfThreeDigits) {
  const struct {
    Number value;
    Number position;
    Number slot;
  } cases[] = {{999, 1, '9'},  {0, 3, '0'},    {0, 1, '0'},    {5, 1, '0'},  {5, 3, '5'},
               {42, 1, '0'},   {42, 2, '4'},   {42, 3, '2'},   {12, 2, '1'}, {1000, 1, '1'},
               {1000, 2, '0'}, {1000, 3, '0'}, {65535, 3, '5'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " position " + std::to_string(c.position));
    EXPECT_EQ(digitSprite(c.value, c.position), c.slot);
  }
}

class Deal : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    game.cardState.dimension(5, 5);
    game.cardPicture.dimension(5, 5);
    randomGenerator().seed(GetParam());
  }
};

TEST_P(Deal, PlacesEveryPictureTwiceAroundAnEmptyCentre) {
  resetCards();
  shuffleAndDeal();
  std::map<int, int> seen;
  for (int c = 0; c <= 4; ++c) {
    for (int r = 0; r <= 4; ++r) {
      if (c == 2 && r == 2) {
        EXPECT_EQ(game.cardPicture.element(c, r), 0);
        EXPECT_EQ(game.cardState.element(c, r), 0);
        continue;
      }
      EXPECT_EQ(game.cardState.element(c, r), -1);
      ++seen[static_cast<int>(game.cardPicture.element(c, r))];
    }
  }
  ASSERT_EQ(seen.size(), 12u);
  for (const auto& [picture, count] : seen) {
    EXPECT_GE(picture, 1);
    EXPECT_LE(picture, 12);
    EXPECT_EQ(count, 2) << "picture " << picture;
  }
  EXPECT_EQ(game.deck.element(24), 0);
  // Column by column around the centre: deck entries 10 and 11 are the top of column 2, 12 and 13
  // its bottom.
  EXPECT_EQ(game.cardPicture.element(2, 1), game.deck.element(11));
  EXPECT_EQ(game.cardPicture.element(2, 3), game.deck.element(12));
  EXPECT_EQ(game.cardPicture.element(4, 4), game.deck.element(23));
}

TEST_P(Deal, DependsOnlyOnTheRandomStream) {
  shuffleAndDeal();
  NumberArray first;
  first.copyFrom(game.cardPicture);
  randomGenerator().seed(GetParam());
  shuffleAndDeal();
  for (int c = 0; c <= 4; ++c) {
    for (int r = 0; r <= 4; ++r) EXPECT_EQ(first.element(c, r), game.cardPicture.element(c, r));
  }
  // The stream goes on, so the next game gets another deal.
  shuffleAndDeal();
  int same = 0;
  for (int c = 0; c <= 4; ++c) {
    for (int r = 0; r <= 4; ++r) same += first.element(c, r) == game.cardPicture.element(c, r) ? 1 : 0;
  }
  EXPECT_LT(same, 25);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Deal, ::testing::Values(1u, 2u, 7u, 12345u, 4294967295u));

}  // namespace
