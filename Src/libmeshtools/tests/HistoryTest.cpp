// The list-with-position that the action history and the camera history use.

#include <gtest/gtest.h>

#include "Core/History.h"

namespace fc {
namespace {

// Checks the position rules of History with short lists of integers, which stand in for real
// entries. Pushing makes the new entry the current one, so a list filled with three values has
// position 2. Stepping moves the position and hands out the entry it lands on, while pushing,
// cropping and truncating change which entries remain around it.
History<int> Filled(std::initializer_list<int> values)
{
    History<int> history;
    for (int v : values) {
        history.Push(v);
    }
    return history;
}

TEST(HistoryTest, StepsHandOutTheEntriesTheyMoveOnto)
{
    History<int> history = Filled({10, 11, 12});
    EXPECT_EQ(2u, history.GetPosition());
    int n = -1;
    // The newest entry is already current, so there is nothing ahead and the call reports false.
    EXPECT_FALSE(history.StepForward(n));
    EXPECT_TRUE(history.StepBack(n));
    EXPECT_EQ(11, n);
    EXPECT_TRUE(history.StepBack(n));
    EXPECT_EQ(10, n);
    EXPECT_FALSE(history.StepBack(n));
    EXPECT_FALSE(history.CanStepBack());
    EXPECT_TRUE(history.StepForward(n));
    EXPECT_EQ(11, n);
    EXPECT_TRUE(history.GetCurrent(n));
    EXPECT_EQ(11, n);
    EXPECT_TRUE(history.CanStepForward());
}

TEST(HistoryTest, PushAfterAStepBackReplacesTheEntriesAhead)
{
    History<int> history = Filled({10, 11, 12, 13});
    int n = 0;
    history.StepBack(n);
    history.StepBack(n);
    // Two steps back from position 3 make 11 current at position 1. The push drops 12 and 13 and
    // returns the new entry's index, 2.
    EXPECT_EQ(2u, history.Push(20));
    EXPECT_EQ(3u, history.Size());
    EXPECT_TRUE(history.Get(2, n));
    EXPECT_EQ(20, n);
    EXPECT_FALSE(history.CanStepForward());
}

TEST(HistoryTest, AnEmptyListHasNothingToHandOut)
{
    History<int> history;
    int n = 7;
    EXPECT_FALSE(history.GetCurrent(n));
    EXPECT_FALSE(history.StepBack(n));
    EXPECT_FALSE(history.StepForward(n));
    EXPECT_FALSE(history.Get(0, n));
    // A refused call must leave the output argument alone, so n still holds its start value.
    EXPECT_EQ(7, n);
    EXPECT_FALSE(history.CanStepForward());
    EXPECT_EQ(0u, history.Push(1));
    EXPECT_FALSE(history.CanStepBack());
}

struct CropCase
{
    uint32_t nPositionBefore;
    uint32_t nStart;
    std::vector<int> kept;
    uint32_t nPositionAfter;
};

class HistoryCropTest : public ::testing::TestWithParam<CropCase>
{
};

TEST_P(HistoryCropTest, CropFrontKeepsTheTailAndMovesThePosition)
{
    const CropCase& c = GetParam();
    History<int> history = Filled({0, 1, 2, 3, 4, 5});
    int n = 0;
    // Filling leaves the position at 5, and this loop can only lower it, so a case cannot ask for
    // more than 5.
    while (history.GetPosition() > c.nPositionBefore) {
        history.StepBack(n);
    }
    history.CropFront(c.nStart, history.Size());
    std::vector<int> kept;
    for (uint32_t i = 0; history.Get(i, n); ++i) {
        kept.push_back(n);
    }
    EXPECT_EQ(c.kept, kept);
    EXPECT_EQ(c.nPositionAfter, history.GetPosition());
}

// The new position is the old one less the start, but not below 0: 5 - 2 = 3, while 1 - 4 becomes
// 0. A start equal to the size, 6, empties the list.
INSTANTIATE_TEST_SUITE_P(Cases, HistoryCropTest,
                         ::testing::Values(CropCase{5, 0, {0, 1, 2, 3, 4, 5}, 5}, CropCase{5, 2, {2, 3, 4, 5}, 3},
                                           CropCase{3, 3, {3, 4, 5}, 0},
                                           // A position in front of the kept part goes to its first entry.
                                           CropCase{1, 4, {4, 5}, 0}, CropCase{5, 6, {}, 0}));

TEST(HistoryTest, TruncateAndClear)
{
    History<int> history = Filled({0, 1, 2});
    int n = 0;
    history.StepBack(n);
    history.TruncateAfterCurrent();
    EXPECT_EQ(2u, history.Size());
    EXPECT_EQ(1u, history.GetPosition());
    history.Clear();
    EXPECT_EQ(0u, history.Size());
    EXPECT_EQ(0u, history.GetPosition());
}

}  // namespace
}  // namespace fc
