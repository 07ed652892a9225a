/*
 * Fills sparse vectors and checks which indices are stored, how many buckets the table has and
 * what survives clearing, resizing and copying. An index falls into bucket index / 1024, so most
 * numbers here sit at or next to a multiple of 1024. The bucket count and the entry count are
 * separate: resize changes the table and adds no entries, while set adds an entry and grows the
 * table when needed. Several tests shrink and grow again to prove that old entries do not return.
 */
#include "base/spvector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/DebugOutput.h"

namespace {

struct UV
{
    float u = 0;
    float v = 0;
};

// The table needs index / 1024 + 1 buckets. 1023 is the last index of bucket 0, 1024 the first of
// bucket 1, and 5000 lies in bucket 4, which makes five.
TEST(SpVectorTest, SetGrowsBucketTableToTheIndex)
{
    const struct
    {
        unsigned nIndex;
        size_t nBuckets;
    } cases[] = {{0, 1}, {1023, 1}, {1024, 2}, {2047, 2}, {2048, 3}, {5000, 5}};
    for (const auto& c : cases) {
        xgm::spvector<float> v;
        v.set(c.nIndex, 1.5f);
        EXPECT_EQ(v.GetBucketCount(), c.nBuckets) << "index " << c.nIndex;
        EXPECT_TRUE(v.has(c.nIndex));
        EXPECT_EQ(v.get(c.nIndex), 1.5f);
        EXPECT_EQ(v.size(), 1u);
    }
}

// Here the argument is a number of indices and not an index, so it is divided by 1024 and rounded
// up: 1024 fits one bucket, 1025 needs two.
TEST(SpVectorTest, ResizeRoundsBucketCountUp)
{
    const struct
    {
        unsigned n;
        size_t nBuckets;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {2048, 2}, {3000, 3}};
    for (const auto& c : cases) {
        xgm::spvector<float> v;
        v.resize(c.n);
        EXPECT_EQ(v.GetBucketCount(), c.nBuckets) << "n " << c.n;
        EXPECT_EQ(v.size(), 0u);
    }
}

TEST(SpVectorTest, SettingTheSameIndexTwiceCountsOnce)
{
    xgm::spvector<float> v;
    v.set(700, 1.0f);
    v.set(700, 2.0f);
    v.set(701, 3.0f);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(v.get(700), 2.0f);
    EXPECT_EQ(v.get(701), 3.0f);
}

TEST(SpVectorTest, AbsentIndicesAnswerFalseAndDefault)
{
    xgm::spvector<UV> v;
    EXPECT_FALSE(v.has(0));
    EXPECT_EQ(v.get(0).u, 0.0f);  // no bucket at all

    // Lands in bucket 1 and leaves bucket 0 empty. The probes below then meet each way of being
    // absent: 3 is in the empty bucket, 1029 and 1031 are direct neighbours, and 5000 lies past
    // the table.
    v.set(1030, UV{1, 2});
    // Beyond the bucket table, in an empty bucket, and next to a stored entry.
    for (unsigned i : {5000u, 0xFFFFFFFFu, 3u, 1029u, 1031u, 2047u}) {
        EXPECT_FALSE(v.has(i)) << i;
        EXPECT_EQ(v.find(i), nullptr) << i;
        EXPECT_EQ(v.get(i).u, 0.0f) << i;
        EXPECT_EQ(v.get(i).v, 0.0f) << i;
    }
    ASSERT_NE(v.find(1030), nullptr);
    EXPECT_EQ(v.find(1030)->v, 2.0f);
}

TEST(SpVectorTest, MatchesAMapUnderRandomSets)
{
    // A fixed seed makes a failure repeatable. With 3000 draws from 9001 indices some come up
    // again, so overwriting is tested along with inserting.
    std::mt19937 random(12345);
    std::uniform_int_distribution<unsigned> index(0, 9000);
    xgm::spvector<float> v;
    std::map<unsigned, float> reference;
    for (int step = 0; step < 3000; ++step) {
        const unsigned i = index(random);
        const float value = static_cast<float>(step);
        v.set(i, value);
        reference[i] = value;
    }
    EXPECT_EQ(v.size(), reference.size());
    for (unsigned i = 0; i <= 9000; ++i) {
        auto it = reference.find(i);
        ASSERT_EQ(v.has(i), it != reference.end()) << i;
        if (it != reference.end()) {
            EXPECT_EQ(v.get(i), it->second);
        }
    }
    // ForEach visits exactly the stored entries in ascending order.
    std::vector<std::pair<unsigned, float>> visited;
    v.ForEach([&](unsigned i, float value) { visited.emplace_back(i, value); });
    std::vector<std::pair<unsigned, float>> expected(reference.begin(), reference.end());
    EXPECT_EQ(visited, expected);
}

TEST(SpVectorTest, ClearEmptiesBucketsAndOptionallyTheTable)
{
    xgm::spvector<float> v;
    v.set(10, 1.0f);
    v.set(3000, 2.0f);

    // With false the entries go but the three buckets stay, as index 3000 needs bucket 2. With
    // true, further down, the table shrinks to nothing as well.
    v.clear(false);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.GetBucketCount(), 3u);
    EXPECT_FALSE(v.has(10));
    EXPECT_FALSE(v.has(3000));

    v.set(3000, 2.0f);
    v.clear(true);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.GetBucketCount(), 0u);
    // The retained buckets come back empty.
    v.resize(4096);
    EXPECT_EQ(v.GetBucketCount(), 4u);
    EXPECT_FALSE(v.has(3000));
    v.ForEach([](unsigned, float) { ADD_FAILURE() << "entry after clear"; });
}

TEST(SpVectorTest, ShrinkingDropsTheEntriesOfRemovedBuckets)
{
    xgm::spvector<float> v;
    v.set(5, 1.0f);
    v.set(1500, 2.0f);
    v.set(3000, 3.0f);
    // Keeps bucket 0 only. Indices 1500 and 3000 were in buckets 1 and 2, so the entry count must
    // fall from 3 to 1 along with the table.
    v.resize(1024);
    EXPECT_EQ(v.GetBucketCount(), 1u);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_FALSE(v.has(1500));

    // Growing again must not bring the old entries back.
    v.resize(4096);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_FALSE(v.has(1500));
    EXPECT_FALSE(v.has(3000));
    EXPECT_TRUE(v.has(5));
}

TEST(SpVectorTest, SetExistingUsesThePreparedTable)
{
    xgm::spvector<float> v;
    // set_existing expects its bucket to be there already. 2048 indices give two buckets, and 2047
    // is the last index they cover.
    v.resize(2048);
    v.set_existing(2047, 4.0f);
    v.set_existing(2047, 5.0f);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.get(2047), 5.0f);
    EXPECT_EQ(v.GetBucketCount(), 2u);

    // A caller that did not prepare the bucket gets a report; the value is kept.
    xgm::DebugOutputCapture capture;
    v.set_existing(5000, 6.0f);
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    EXPECT_TRUE(v.has(5000));
    EXPECT_EQ(v.size(), 2u);
}

TEST(SpVectorTest, CopiesAreIndependentAndExact)
{
    // With bool values a stored false looks like the default for an absent index. Only has tells
    // them apart, as the checks on 1100 show.
    xgm::spvector<bool> source;
    source.set(1, true);
    source.set(1100, false);

    xgm::spvector<bool> target;
    // Gives the target more buckets and entries than the source: the last index is 4998, so there
    // are five buckets. The assignment must cut it back to two and not merge the contents.
    for (unsigned i = 0; i < 5000; i += 7) {
        target.set(i, true);
    }
    target = source;
    EXPECT_EQ(target.size(), 2u);
    EXPECT_EQ(target.GetBucketCount(), 2u);
    EXPECT_TRUE(target.has(1100));
    EXPECT_FALSE(target.get(1100));
    EXPECT_FALSE(target.has(7));
    // Buckets regained by growth hold none of the target's earlier entries.
    target.resize(5000);
    size_t nVisited = 0;
    target.ForEach([&](unsigned, bool) { ++nVisited; });
    EXPECT_EQ(nVisited, 2u);

    xgm::spvector<bool> copy(source);
    copy.set(1, false);
    EXPECT_TRUE(source.get(1));
    EXPECT_EQ(copy.size(), 2u);
}

TEST(SpVectorTest, ByteCountGrowsWithBucketBlocksAndEntries)
{
    xgm::spvector<float> v;
    // Only the order of the sizes is checked, not the byte counts themselves, which may differ
    // between platforms.
    const size_t nEmpty = v.GetByteCount();
    v.set(0, 1.0f);
    const size_t nOne = v.GetByteCount();
    EXPECT_GT(nOne, nEmpty);
    v.set(1, 1.0f);
    EXPECT_GT(v.GetByteCount(), nOne);
}

}  // namespace

namespace {

TEST(SpVectorTest, NextAtOrAfterStepsThroughStoredIndicesAcrossEmptyBuckets)
{
    xgm::spvector<bool> v;
    // Buckets 2, 3 and 5 to 67 hold nothing, so the search has to cross single gaps and long ones.
    // 1023 and 1024 lie on the two sides of a bucket border.
    const std::vector<unsigned> stored = {3, 1023, 1024, 5000, 70000};
    for (unsigned i : stored) {
        v.set(i, true);
    }
    const struct
    {
        unsigned nFrom;
        bool bFound;
        unsigned nExpected;
    } cases[] = {{0, true, 3},       {3, true, 3},        {4, true, 1023},   {1024, true, 1024},
                 {1025, true, 5000}, {5001, true, 70000}, {70001, false, 0}, {1u << 30, false, 0}};
    for (const auto& c : cases) {
        // A marker value that is not among the stored indices. When nothing is found, the output
        // must still hold it.
        unsigned nIndex = 12345;
        EXPECT_EQ(v.next_at_or_after(c.nFrom, nIndex), c.bFound) << c.nFrom;
        if (c.bFound) {
            EXPECT_EQ(nIndex, c.nExpected) << c.nFrom;
        } else {
            EXPECT_EQ(nIndex, 12345u) << c.nFrom;
        }
    }
    // Walking from 0 visits what ForEach visits.
    std::vector<unsigned> walked;
    // The same variable is both start and result: a hit moves i to the stored index, and ++i steps
    // past it. Without that step the search, which includes its start, would find the same index
    // forever.
    for (unsigned i = 0; v.next_at_or_after(i, i); ++i) {
        walked.push_back(i);
    }
    EXPECT_EQ(walked, stored);
}

}  // namespace
