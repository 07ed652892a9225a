/*
 * Exercises xgm::BitSet through sizing, setting, inverting, merging and copying. Contents are read
 * in two ways: the SetBits helper asks Get for each index below size(), while CountSet gives a
 * total. Comparing the two shows up bits that sit in a word but lie beyond the set's own size.
 */
#include "base/BitSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<size_t> SetBits(const xgm::BitSet& bits)
{
    std::vector<size_t> indices;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits.Get(i)) {
            indices.push_back(i);
        }
    }
    return indices;
}

TEST(BitSetTest, SizeIsTheNumberOfBits)
{
    xgm::BitSet empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.CountSet(), 0u);

    empty.Resize(40);
    EXPECT_EQ(empty.size(), 40u);
    // One word holds 32 bits, so 40 bits take two: 0..31 in the first and 32..39 in the second.
    EXPECT_EQ(empty.GetWordCount(), 2u);
    EXPECT_EQ(empty.CountSet(), 0u);
}

TEST(BitSetTest, SetAndGetAcrossWordBoundaries)
{
    xgm::BitSet bits(70);
    for (size_t i : {0u, 31u, 32u, 63u, 64u, 69u}) {
        bits.Set(i);
    }
    EXPECT_EQ(SetBits(bits), (std::vector<size_t>{0, 31, 32, 63, 64, 69}));
    bits.Set(32, false);
    bits.Set(31, true);  // setting twice keeps it set
    EXPECT_EQ(SetBits(bits), (std::vector<size_t>{0, 31, 63, 64, 69}));
    EXPECT_EQ(bits.CountSet(), 5u);
}

TEST(BitSetTest, ResizeDiscardsTheContent)
{
    xgm::BitSet bits(10);
    bits.Set(3);
    bits.Resize(20);
    EXPECT_EQ(bits.size(), 20u);
    EXPECT_EQ(bits.CountSet(), 0u);
    bits.Set(19);
    // Bit 19 lies in the same word as the five bits that remain, so it would still be counted if
    // shrinking left the old word as it was.
    bits.Resize(5);
    EXPECT_EQ(bits.CountSet(), 0u);
}

TEST(BitSetTest, InvertFlipsExactlyTheBitsOfTheSet)
{
    for (size_t nBits : {0u, 1u, 31u, 32u, 33u, 64u, 100u}) {
        SCOPED_TRACE(nBits);
        xgm::BitSet bits(nBits);
        bits.Invert();
        // With 33 bits the second word has 31 unused bits, and none of them may be counted after
        // the flip.
        EXPECT_EQ(bits.CountSet(), nBits);
        if (nBits > 1) {
            bits.Set(1, false);
            bits.Invert();
            EXPECT_EQ(SetBits(bits), (std::vector<size_t>{1}));
        }
    }
}

TEST(BitSetTest, OrWithChangesOnlyTheCommonPrefix)
{
    const struct
    {
        size_t nThis;
        size_t nOther;
    } cases[] = {{40, 10}, {10, 40}, {64, 64}, {33, 32}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nThis << " | " << c.nOther);
        xgm::BitSet bits(c.nThis);
        xgm::BitSet other(c.nOther);
        other.Invert();
        // Marks the last own bit, which OrWith must keep when other is shorter: 40 | 10 ends with
        // bits 0..9 and 39 set.
        if (c.nThis > 2) {
            bits.Set(c.nThis - 1);
        }
        bits.OrWith(other);
        const size_t nCommon = c.nThis < c.nOther ? c.nThis : c.nOther;
        for (size_t i = 0; i < c.nThis; ++i) {
            const bool bExpected = i < nCommon || (c.nThis > 2 && i == c.nThis - 1);
            EXPECT_EQ(bits.Get(i), bExpected) << i;
        }
        // Nothing leaks past the set's own size.
        EXPECT_EQ(bits.CountSet(), SetBits(bits).size());
    }
}

TEST(BitSetTest, CopiesAreIndependent)
{
    xgm::BitSet bits(50);
    bits.Set(45);
    xgm::BitSet copy(bits);
    EXPECT_EQ(copy.size(), 50u);
    EXPECT_TRUE(copy.Get(45));
    copy.Set(45, false);
    EXPECT_TRUE(bits.Get(45));

    xgm::BitSet assigned;
    assigned = bits;
    EXPECT_EQ(SetBits(assigned), (std::vector<size_t>{45}));
}

}  // namespace
