/*
 * Tests a cache of vertex-pair distances through a calculator that counts how often the cache asks
 * it for each pair. A test looks pairs up, compares the values with the calculator's formula, then
 * reads the counters to tell a stored answer from a recomputed one. The parameterized tests run
 * against both sparse and dense storage. The plain ones cover what belongs to one mode or to
 * switching between them. Each test attaches the calculator, if it uses one, and calls Initialize
 * before the first lookup.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <utility>

#include "mesh_processing/DistanceCache.h"

namespace {

using xgm::DistanceCache;

// A distance that tells the pair apart and counts its calls per pair.
class CountingCalculator : public DistanceCache::DistanceCalculator
{
public:
    float ComputeDistance(unsigned lo, unsigned hi) override
    {
        // The cache must sort the ids before it calls here. Equal ids are allowed, since a vertex
        // may be paired with itself.
        EXPECT_LE(lo, hi);
        // A pair's first call creates its counter at zero, then raises it to 1.
        ++m_Calls[{lo, hi}];
        return m_fFixed >= 0.0f ? m_fFixed : Expected(lo, hi);
    }
    // Deliberately not symmetric: (3, 7) gives 8.5 but (7, 3) would give 6.5, so a swapped pair
    // shows up as a wrong value.
    static float Expected(unsigned lo, unsigned hi) { return static_cast<float>(lo) * 0.5f + static_cast<float>(hi); }
    int Calls(unsigned lo, unsigned hi) const
    {
        // Looks up with find so that asking about a pair never computed gives 0 without adding an
        // entry.
        auto it = m_Calls.find({lo, hi});
        return it == m_Calls.end() ? 0 : it->second;
    }
    int TotalCalls() const
    {
        int n = 0;
        for (const auto& entry : m_Calls) {
            n += entry.second;
        }
        return n;
    }
    // Returned for every pair once it is zero or more; a negative value selects Expected instead.
    float m_fFixed = -1.0f;

private:
    std::map<std::pair<unsigned, unsigned>, int> m_Calls;
};

// The parameter goes to the cache's constructor: true for sparse storage, false for dense.
class DistanceCacheModes : public ::testing::TestWithParam<bool>
{
};

TEST_P(DistanceCacheModes, EitherOrderOfAPairComputesOnceAndSharesTheValue)
{
    // Declared before the cache, which is handed its address, so it is destroyed after the cache.
    CountingCalculator calculator;
    DistanceCache cache(GetParam());
    cache.SetCalculator(&calculator);
    ASSERT_TRUE(cache.Initialize(10));
    const float d37 = cache.GetDistance(3, 7);
    EXPECT_EQ(d37, CountingCalculator::Expected(3, 7));
    EXPECT_EQ(cache.GetDistance(7, 3), d37);
    EXPECT_EQ(cache.GetDistance(3, 7), d37);
    EXPECT_EQ(calculator.Calls(3, 7), 1);
    EXPECT_EQ(calculator.TotalCalls(), 1);
    // A vertex with itself is a pair of its own.
    EXPECT_EQ(cache.GetDistance(4, 4), CountingCalculator::Expected(4, 4));
    EXPECT_EQ(calculator.TotalCalls(), 2);
}

TEST_P(DistanceCacheModes, SetValuesAreReturnedWithoutTheCalculatorAndInitializeDropsThem)
{
    CountingCalculator calculator;
    DistanceCache cache(GetParam());
    cache.SetCalculator(&calculator);
    ASSERT_TRUE(cache.Initialize(8));
    cache.SetDistance(6, 2, 42.0f);
    EXPECT_EQ(cache.GetDistance(2, 6), 42.0f);
    cache.SetDistance(2, 6, 43.0f);  // overwritten, not added
    EXPECT_EQ(cache.GetDistance(6, 2), 43.0f);
    EXPECT_EQ(calculator.TotalCalls(), 0);
    ASSERT_TRUE(cache.Initialize(8));
    // Expected gives 7 here, so a leftover 43 could not pass.
    EXPECT_EQ(cache.GetDistance(2, 6), CountingCalculator::Expected(2, 6));
    EXPECT_EQ(calculator.TotalCalls(), 1);
}

TEST_P(DistanceCacheModes, WithoutACalculatorAnUnsetPairGivesTheMarker)
{
    DistanceCache cache(GetParam());
    ASSERT_TRUE(cache.Initialize(5));
    // FLT_MIN is the smallest positive normal float, not a negative number.
    EXPECT_EQ(cache.GetDistance(0, 4), FLT_MIN);
    EXPECT_EQ(cache.GetDistance(4, 0), FLT_MIN);
    EXPECT_EQ(cache.GetDistance(2, 2), FLT_MIN);
}

TEST_P(DistanceCacheModes, IdsBeyondTheCountAreComputedButNeverStored)
{
    CountingCalculator calculator;
    DistanceCache cache(GetParam());
    cache.SetCalculator(&calculator);
    ASSERT_TRUE(cache.Initialize(4));
    EXPECT_EQ(cache.GetDistance(1, 9), CountingCalculator::Expected(1, 9));
    EXPECT_EQ(cache.GetDistance(9, 1), CountingCalculator::Expected(1, 9));
    // One call for each order of the ids, because the first result was not kept.
    EXPECT_EQ(calculator.Calls(1, 9), 2);
    cache.SetDistance(2, 5, 1.0f);  // ignored
    EXPECT_EQ(cache.GetDistance(2, 5), CountingCalculator::Expected(2, 5));
    // Nothing inside the table was touched by them.
    EXPECT_EQ(cache.GetDistance(0, 3), CountingCalculator::Expected(0, 3));
    EXPECT_EQ(calculator.Calls(0, 3), 1);
}

INSTANTIATE_TEST_SUITE_P(SparseAndDense, DistanceCacheModes, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Sparse" : "Dense"; });

TEST(DistanceCache, DenseRecomputesADistanceEqualToTheMarker)
{
    CountingCalculator calculator;
    // FLT_MIN is positive, so it passes the calculator's test for a fixed value.
    calculator.m_fFixed = FLT_MIN;
    DistanceCache cache(false);
    cache.SetCalculator(&calculator);
    ASSERT_TRUE(cache.Initialize(3));
    cache.GetDistance(0, 1);
    cache.GetDistance(1, 0);
    // In the dense table a stored FLT_MIN looks the same as an unset entry, so the second lookup
    // computes again.
    EXPECT_EQ(calculator.Calls(0, 1), 2);
}

TEST(DistanceCache, SwitchingStorageDropsStoredValues)
{
    for (bool bStartSparse : {false, true}) {
        SCOPED_TRACE(bStartSparse ? "sparse to dense" : "dense to sparse");
        CountingCalculator calculator;
        DistanceCache cache(bStartSparse);
        cache.SetCalculator(&calculator);
        ASSERT_TRUE(cache.Initialize(6));
        cache.GetDistance(1, 5);
        cache.SetDistance(2, 3, 9.0f);
        EXPECT_TRUE(cache.SetSparse(!bStartSparse));
        EXPECT_EQ(cache.IsSparse(), !bStartSparse);
        EXPECT_EQ(cache.GetCount(), 6u);
        EXPECT_EQ(cache.GetDistance(1, 5), CountingCalculator::Expected(1, 5));
        // One call came before the switch and one after it.
        EXPECT_EQ(calculator.Calls(1, 5), 2);
        // Expected gives 4, which tells a recomputed distance from the 9 set earlier.
        EXPECT_EQ(cache.GetDistance(2, 3), CountingCalculator::Expected(2, 3));
        // Asking for the mode in use keeps what is stored.
        EXPECT_TRUE(cache.SetSparse(!bStartSparse));
        EXPECT_EQ(cache.GetDistance(1, 5), CountingCalculator::Expected(1, 5));
        EXPECT_EQ(calculator.Calls(1, 5), 2);
    }
}

TEST(DistanceCache, LargeMeshPairsThatWouldAliasIn32BitsStayApart)
{
    // 61356 * 70000 + 67296 = 0 * 70000 + 20000 + 2^32.
    const unsigned n = 70000;
    ASSERT_EQ(uint64_t(61356) * n + 67296, uint64_t(20000) + (uint64_t(1) << 32));
    CountingCalculator calculator;
    DistanceCache cache(true);
    cache.SetCalculator(&calculator);
    ASSERT_TRUE(cache.Initialize(n));
    const float dLow = cache.GetDistance(0, 20000);
    // The ids are given high first; sorted, they form the pair whose 32-bit index would wrap to
    // 20000, that of (0, 20000). The expected distances are 97974 and 20000, so a shared entry
    // would show.
    const float dHigh = cache.GetDistance(67296, 61356);
    EXPECT_EQ(dLow, CountingCalculator::Expected(0, 20000));
    EXPECT_EQ(dHigh, CountingCalculator::Expected(61356, 67296));
    EXPECT_NE(dLow, dHigh);
    // Each is stored under its own entry.
    EXPECT_EQ(cache.GetDistance(20000, 0), dLow);
    EXPECT_EQ(cache.GetDistance(61356, 67296), dHigh);
    EXPECT_EQ(calculator.TotalCalls(), 2);
    EXPECT_EQ(cache.GetStoredCount(), 2u);
}

TEST(DistanceCache, DenseTablesOverTheMemoryBudgetAreRefused)
{
    CountingCalculator calculator;
    DistanceCache cache(false);
    cache.SetCalculator(&calculator);
    EXPECT_FALSE(DistanceCache::DenseFits(70000));
    EXPECT_FALSE(cache.Initialize(70000));
    // A refused Initialize leaves a count of zero, so every id lies beyond it and is computed on
    // each lookup.
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetStoredCount(), 0u);
    // Still correct, only uncached.
    EXPECT_EQ(cache.GetDistance(61356, 67296), CountingCalculator::Expected(61356, 67296));

    // Switching a large sparse cache to dense is refused and keeps its values.
    DistanceCache sparse(true);
    sparse.SetCalculator(&calculator);
    ASSERT_TRUE(sparse.Initialize(70000));
    sparse.SetDistance(5, 6, 2.0f);
    EXPECT_FALSE(sparse.SetSparse(false));
    EXPECT_TRUE(sparse.IsSparse());
    // The calculator would give 8.5, so 2 can only be the stored value.
    EXPECT_EQ(sparse.GetDistance(6, 5), 2.0f);

    // The largest table within the budget is made.
    unsigned nLargest = 1;
    while (DistanceCache::DenseFits(nLargest * 2)) {
        nLargest *= 2;
    }
    // Doubling the count makes a square table four times as large. If twice nLargest no longer
    // fits, nLargest itself must already need at least a quarter of the budget.
    EXPECT_GE(uint64_t(nLargest) * nLargest * sizeof(float), DistanceCache::MaxDenseBytes / 4);
}

}  // namespace
