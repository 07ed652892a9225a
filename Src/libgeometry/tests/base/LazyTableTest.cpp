// LazyTable: values by id that hold no memory while all are the default.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/LazyTable.h"

namespace {

using xgm::LazyTable;

TEST(LazyTableTest, DefaultsTakeNoMemoryAndReadBackEverywhere)
{
    LazyTable<float> table(1.0f);
    table.Set(5, 1.0f);
    table.Set(100000, 1.0f);
    table.Reset(3);
    EXPECT_FALSE(table.IsAllocated());
    EXPECT_EQ(table.GetByteCount(), 0u);
    EXPECT_EQ(table.Get(0), 1.0f);
    EXPECT_EQ(table.Get(~0u), 1.0f);
}

TEST(LazyTableTest, TheFirstOtherValueFillsTheIdsBeforeItWithTheDefault)
{
    LazyTable<float> table(1.0f);
    table.Set(7, 2.5f);
    ASSERT_TRUE(table.IsAllocated());
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(table.Get(i), 1.0f) << i;
    }
    EXPECT_EQ(table.Get(7), 2.5f);
    EXPECT_EQ(table.Get(8), 1.0f);
    table.Set(3, 1.0f);  // inside the table: written as any value
    table.Set(3, 4.0f);
    EXPECT_EQ(table.Get(3), 4.0f);
    table.Reset(3);
    EXPECT_EQ(table.Get(3), 1.0f);
}

// Values are told from the default by their bits: -0 beside a default of +0,
// and NaN, are kept.
TEST(LazyTableTest, ValuesDifferingOnlyInTheirBitsAreKept)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* pName;
        float fDefault;
        float fValue;
    } cases[] = {{"minus zero", 0.0f, -0.0f}, {"NaN", 0.0f, fNaN}, {"NaN default", fNaN, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        LazyTable<float> table(c.fDefault);
        table.Set(2, c.fValue);
        ASSERT_TRUE(table.IsAllocated());
        EXPECT_EQ(std::signbit(table.Get(2)), std::signbit(c.fValue));
        EXPECT_EQ(std::isnan(table.Get(2)), std::isnan(c.fValue));
    }
}

TEST(LazyTableTest, TruncateAndRemapMoveOrDropValues)
{
    LazyTable<unsigned> table(~0u);
    for (unsigned i = 0; i < 10; ++i) {
        table.Set(i, 100 + i);
    }
    // 0..9 -> 9..0, with 4 dropped and 2 beyond the new bound of 8.
    std::vector<unsigned> vOldToNew = {9, 8, 7, 6, ~0u, 4, 3, 2, 1, 0};
    table.Remap(vOldToNew, 8);
    const unsigned expected[] = {109, 108, 107, 106, 105, ~0u, 103, 102, ~0u, ~0u};
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_EQ(table.Get(i), expected[i]) << i;
    }
    table.Truncate(3);
    EXPECT_EQ(table.Get(2), 107u);
    EXPECT_EQ(table.Get(3), ~0u);
    table.Remap({~0u, ~0u, ~0u}, 3);  // nothing left: the memory goes
    EXPECT_FALSE(table.IsAllocated());
}

}  // namespace
