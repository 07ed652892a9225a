// IndexTagMap: the two directions of the relation stay mirror images through
// every edit, the stored bytes, and refusal of damaged blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/core/IndexTagMap.h"

namespace {

using xgm::BinarySerializer;
using xgm::IndexTagMap;
using Link = std::pair<uint32_t, uint32_t>;  // (tag, index)

// The relation read back through both directions; each direction must give
// the same set of links.
::testing::AssertionResult HasLinks(const IndexTagMap& map, const std::set<Link>& links, uint32_t nMaxKey)
{
    // Both sets hold (tag, index) pairs, so they can be compared directly, although k is the tag
    // in one loop and the index in the other. Links with a key above nMaxKey can go unseen, so
    // callers must pass a bound no smaller than the largest key they care about.
    std::set<Link> byTag, byIndex;
    for (uint32_t k = 0; k <= nMaxKey; ++k) {
        for (uint32_t nIndex : map.GetIndices(k)) {
            byTag.insert(Link(k, nIndex));
        }
        for (uint32_t nTag : map.GetTags(k)) {
            byIndex.insert(Link(nTag, k));
        }
    }
    if (byTag != links || byIndex != links) {
        return ::testing::AssertionFailure() << byTag.size() << " links by tag, " << byIndex.size()
                                             << " by index, " << links.size() << " expected";
    }
    return ::testing::AssertionSuccess();
}

std::vector<unsigned char> StoredBytes(const IndexTagMap& map)
{
    BinarySerializer s;
    // An ASSERT_ macro returns without a value and so cannot be used in this function, which
    // returns one. A failed Store is recorded and the bytes are returned anyway.
    EXPECT_TRUE(map.Store(s));
    return s.GetBuffer();
}

std::vector<unsigned char> UInts(std::initializer_list<uint32_t> values)
{
    std::vector<unsigned char> bytes(values.size() * 4);
    size_t i = 0;
    for (uint32_t v : values) {
        // Each value is copied as four bytes in the machine's own byte order.
        std::memcpy(bytes.data() + 4 * i++, &v, 4);
    }
    return bytes;
}

TEST(IndexTagMap, AddThenRemoveLeavesNothing)
{
    IndexTagMap map;
    map.AddTag(7, 3);
    // Adding a link twice holds it once, so the single RemoveTag below is enough to delete it.
    map.AddTag(7, 3);
    EXPECT_EQ(map.GetTags(3), std::set<uint32_t>({7}));
    EXPECT_EQ(map.GetIndices(7), std::set<uint32_t>({3}));
    map.RemoveTag(7, 3);
    map.RemoveTag(7, 3);  // absent: ignored
    map.RemoveTag(1, 1);
    EXPECT_TRUE(HasLinks(map, {}, 10));
    // The lone zero is the number of tags. Tag 7 lost its last index and must not be written as an
    // empty entry.
    EXPECT_EQ(StoredBytes(map), UInts({0}));
}

TEST(IndexTagMap, ArgumentOrderIsTagThenIndex)
{
    IndexTagMap map;
    map.AddTag(100, 2);
    EXPECT_EQ(map.GetIndices(100).count(2), 1u);
    // Were the arguments taken the other way round, 100 would be an index carrying tag 2, and all
    // three checks would fail.
    EXPECT_TRUE(map.GetTags(100).empty());
    EXPECT_TRUE(map.GetIndices(2).empty());
}

TEST(IndexTagMap, RemoveIndexAndClearTag)
{
    IndexTagMap map;
    map.AddTag(7, 3);
    map.AddTag(8, 3);
    // Index 3 is the only index of both tags, so removing it has to drop the entries of 7 and 8 as
    // well.
    map.RemoveIndex(3);
    EXPECT_TRUE(HasLinks(map, {}, 10));
    EXPECT_EQ(StoredBytes(map), UInts({0}));

    map.AddTag(7, 3);
    map.AddTag(8, 3);
    map.AddTag(7, 4);
    map.RemoveIndex(3);
    EXPECT_TRUE(HasLinks(map, {{7, 4}}, 10));

    map.AddTag(8, 4);
    map.AddTag(8, 5);
    // Index 5 has no other tag, while index 4 must keep tag 7.
    map.ClearTag(8);
    EXPECT_TRUE(HasLinks(map, {{7, 4}}, 10));
    map.ClearTag(7);
    EXPECT_EQ(StoredBytes(map), UInts({0}));
}

TEST(IndexTagMap, EmptyResultsAreOneSharedSet)
{
    IndexTagMap map;
    map.AddTag(1, 1);
    // Addresses are compared, not contents: every absent key must yield a reference to the same
    // empty set.
    EXPECT_EQ(&map.GetTags(42), &map.GetTags(43));
    EXPECT_EQ(&map.GetIndices(42), &map.GetIndices(43));
    EXPECT_TRUE(map.GetTags(42).empty());
}

TEST(IndexTagMap, RandomEditsKeepBothDirectionsInStep)
{
    // The seed is fixed and the standard defines this generator's sequence, so a failing step
    // number can be reproduced.
    std::mt19937 rng(1234);
    IndexTagMap map;
    std::set<Link> links;
    for (int step = 0; step < 3000; ++step) {
        // Six tags and six indices allow just 36 links, so the edits often meet links that already
        // exist. Key 6 is never used, yet HasLinks looks at it too.
        const uint32_t nTag = rng() % 6;
        const uint32_t nIndex = rng() % 6;
        // Two of the five cases add a link, because RemoveIndex and ClearTag can each delete
        // several at once.
        switch (rng() % 5) {
        case 0:
        case 1:
            map.AddTag(nTag, nIndex);
            links.insert(Link(nTag, nIndex));
            break;
        case 2:
            map.RemoveTag(nTag, nIndex);
            links.erase(Link(nTag, nIndex));
            break;
        case 3:
            map.RemoveIndex(nIndex);
            for (auto it = links.begin(); it != links.end();) {
                // Erasing invalidates the iterator, so the loop goes on from the one erase
                // returns.
                it = it->second == nIndex ? links.erase(it) : std::next(it);
            }
            break;
        default:
            map.ClearTag(nTag);
            for (auto it = links.begin(); it != links.end();) {
                it = it->first == nTag ? links.erase(it) : std::next(it);
            }
            break;
        }
        ASSERT_TRUE(HasLinks(map, links, 6)) << "step " << step;
    }
    // Copies are independent of the original.
    IndexTagMap copy(map);
    IndexTagMap assigned;
    assigned = map;
    map.AddTag(99, 99);
    EXPECT_TRUE(HasLinks(copy, links, 6));
    EXPECT_TRUE(HasLinks(assigned, links, 6));
    // HasLinks looked only at keys up to 6 and would miss tag 99 on index 99, so it is checked by
    // itself.
    EXPECT_TRUE(assigned.GetTags(99).empty());
}

TEST(IndexTagMap, StoreLayout)
{
    IndexTagMap map;
    map.AddTag(2, 5);
    map.AddTag(2, 1);
    map.AddTag(9, 1);
    // The layout is the number of tags, then for each tag its value, the length of its indices in
    // bytes, and the indices. Here that is 2 tags: tag 2 with 8 bytes (1, 5) and tag 9 with 4
    // bytes (1). Tags and indices are written in ascending order, although 5 was added before 1.
    EXPECT_EQ(StoredBytes(map), UInts({2, 2, 8, 1, 5, 9, 4, 1}));
}

TEST(IndexTagMap, RestoreMergesAndKeepsEmptyTags)
{
    BinarySerializer s;
    s.SetBuffer(UInts({3, 2, 8, 1, 5, 4, 0, 9, 4, 1}));  // tag 4 with an empty vector
    IndexTagMap map;
    // This link is not in the block and must still be there after Restore, next to the restored
    // ones.
    map.AddTag(2, 7);
    ASSERT_TRUE(map.Restore(s));
    EXPECT_EQ(s.GetCursor(), s.GetSize());
    EXPECT_TRUE(HasLinks(map, {{2, 1}, {2, 5}, {2, 7}, {9, 1}}, 10));
    // The empty entry survives and is written again.
    EXPECT_EQ(StoredBytes(map), UInts({3, 2, 12, 1, 5, 7, 4, 0, 9, 4, 1}));

    // A round trip reproduces the bytes.
    BinarySerializer again;
    again.SetBuffer(StoredBytes(map));
    IndexTagMap restored;
    ASSERT_TRUE(restored.Restore(again));
    EXPECT_EQ(StoredBytes(restored), StoredBytes(map));
}

TEST(IndexTagMap, DamagedBlocksChangeNothing)
{
    const std::vector<unsigned char> good = UInts({2, 2, 8, 1, 5, 9, 4, 1});
    std::vector<std::vector<unsigned char>> damaged;
    // The whole block is 32 bytes, so this gives lengths 0 to 31, the empty buffer included.
    for (size_t n = 0; n < good.size(); ++n) {
        damaged.emplace_back(good.begin(), good.begin() + n);  // every truncation
    }
    damaged.push_back(UInts({0xFFFFFFFF, 1, 0}));   // count far beyond the bytes
    // Eight bytes follow the length, so 6 would fit, and only the multiple-of-4 rule can refuse
    // it.
    damaged.push_back(UInts({1, 2, 6, 1, 5}));      // vector length not a multiple of 4
    // 0xFFFFFFF0 is a multiple of 4, so here only the comparison with the remaining bytes can
    // refuse it.
    damaged.push_back(UInts({1, 2, 0xFFFFFFF0}));   // vector length beyond the bytes

    // The break mode outlives this test, so it is put back at the end. The checks in the loop are
    // EXPECT_ ones, which do not return early and skip that.
    const int nOldMode = lgGetBreakMode();
    for (int nMode : {0, 1}) {
        lgSetBreakMode(nMode);
        for (size_t i = 0; i < damaged.size(); ++i) {
            IndexTagMap map;
            map.AddTag(3, 3);
            BinarySerializer s;
            s.SetBuffer(damaged[i]);
            // Starting from true makes a Restore that throws fail the next check as well.
            bool bRestored = true;
            EXPECT_NO_THROW(bRestored = map.Restore(s)) << "case " << i << ", mode " << nMode;
            EXPECT_FALSE(bRestored) << "case " << i << ", mode " << nMode;
            EXPECT_EQ(s.GetCursor(), 0u);
            EXPECT_TRUE(HasLinks(map, {{3, 3}}, 10)) << "case " << i;
        }
    }
    lgSetBreakMode(nOldMode);
}

}  // namespace
