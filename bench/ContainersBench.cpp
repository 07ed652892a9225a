// Speed of the geometry library's containers on the patterns the mesh uses:
// appending element records, reading them by index, churning slot ids, and
// adding/removing ids on the per-vertex adjacency lists.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "base/InlineIDList.h"
#include "base/ListPool.h"
#include "base/RefCountedVector.h"
#include "base/dvector.h"

namespace {

// About the size of a mesh triangle slot.
struct Record
{
    uint32_t v[3];
    uint32_t nGroup;
    uint32_t nFlags;
    uint32_t nGroup2;
};

template<class Vector>
void BM_Append(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        Vector v;
        for (size_t i = 0; i < n; ++i) {
            v.push_back(Record{{uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)}, 0, 0, 0});
        }
        benchmark::DoNotOptimize(&v[n - 1]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK_TEMPLATE(BM_Append, xgm::dvector<Record>)->Range(1 << 10, 1 << 20);
BENCHMARK_TEMPLATE(BM_Append, std::vector<Record>)->Range(1 << 10, 1 << 20);

template<class Vector>
void BM_RandomRead(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    Vector v;
    for (size_t i = 0; i < n; ++i) {
        v.push_back(Record{{uint32_t(i), 0, 0}, 0, 0, 0});
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    for (auto _ : state) {
        uint64_t nSum = 0;
        for (uint32_t i : order) {
            nSum += v[i].v[0];
        }
        benchmark::DoNotOptimize(nSum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK_TEMPLATE(BM_RandomRead, xgm::dvector<Record>)->Range(1 << 10, 1 << 20);
BENCHMARK_TEMPLATE(BM_RandomRead, std::vector<Record>)->Range(1 << 10, 1 << 20);

// A table of n slots where random slots are removed and refilled, as in
// repeated local remeshing; half of the refills go to a given id (undo path).
void BM_RefCountedChurn(benchmark::State& state)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    xgm::RefCountedVector<Record> table;
    for (unsigned i = 0; i < n; ++i) {
        table.insert(Record{{i, 0, 0}, 0, 0, 0});
    }
    std::mt19937 random(7);
    std::vector<unsigned> victims(4096);
    for (unsigned& id : victims) {
        id = std::uniform_int_distribution<unsigned>(0, n - 1)(random);
    }
    size_t k = 0;
    for (auto _ : state) {
        const unsigned id = victims[k++ & 4095];
        table.remove(id);
        if (k & 1) {
            benchmark::DoNotOptimize(table.insert(Record{{id, 1, 2}, 0, 0, 0}));
        } else {
            benchmark::DoNotOptimize(table.insertAt(Record{{id, 1, 2}, 0, 0, 0}, id));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RefCountedChurn)->Range(1 << 10, 1 << 20);

// Deferred fill of every id followed by one free-list rebuild (mesh restore).
void BM_RefCountedDeferredFill(benchmark::State& state)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        xgm::RefCountedVector<Record> table;
        for (unsigned i = 0; i < n; i += 2) {
            table.insertAtDeferred(Record{{i, 0, 0}, 0, 0, 0}, i);
        }
        table.rebuildFreeList();
        benchmark::DoNotOptimize(table.count());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (n / 2)));
}
BENCHMARK(BM_RefCountedDeferredFill)->Range(1 << 10, 1 << 20);

// Builds an adjacency list of the given length and empties it again in a
// shuffled order; 7 and fewer ids stay inline, longer lists use the pool.
void BM_InlineIDListAddRemove(benchmark::State& state)
{
    const uint32_t nIds = static_cast<uint32_t>(state.range(0));
    std::vector<uint32_t> removal(nIds);
    std::iota(removal.begin(), removal.end(), 0u);
    std::shuffle(removal.begin(), removal.end(), std::mt19937(3));
    xgm::ListPool<uint32_t> pool;
    xgm::InlineIDList list;
    for (auto _ : state) {
        for (uint32_t i = 0; i < nIds; ++i) {
            list.Add(i, pool);
        }
        for (uint32_t id : removal) {
            list.RemoveValue(id, pool);
        }
        benchmark::DoNotOptimize(list.nCount);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nIds * 2));
}
BENCHMARK(BM_InlineIDListAddRemove)->Arg(4)->Arg(7)->Arg(12)->Arg(24);

}  // namespace
