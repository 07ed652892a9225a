#pragma once
// Distances between pairs of vertex ids of one mesh, each computed at most once
// by a calculator the owner supplies.
//
// The pair (a, b) and (b, a) share one entry, at index min * N + max of an
// N x N table (64-bit, so any N that fits an id works). Storage is dense (the
// whole table, FLT_MIN marking an entry not yet computed) or sparse (only the
// pairs asked for). A dense table may cost at most MaxDenseBytes; a larger one
// is refused: Initialize or SetSparse(false) then returns false and the cache
// covers no ids until it is sized again.
//
// A lookup of an id at or beyond N is reported on the debug output and
// computed without being stored (FLT_MIN without a calculator).
//
// Not thread-safe: a lookup may write the table.

#include <cfloat>
#include <cstdint>
#include <unordered_map>

#include "base/dvector.h"

namespace xgm {

class DistanceCache
{
public:
    class DistanceCalculator
    {
    public:
        virtual ~DistanceCalculator() {}
        // Called with lo <= hi.
        virtual float ComputeDistance(unsigned lo, unsigned hi) = 0;
    };

    // Value of a dense entry not yet computed, and of every lookup that finds
    // nothing and has no calculator.
    static constexpr float Unset = FLT_MIN;
    // Largest dense table (bytes).
    static constexpr uint64_t MaxDenseBytes = uint64_t(1) << 30;
    static constexpr unsigned DenseBlockSize = 16384;

    explicit DistanceCache(bool bSparse);
    DistanceCache(const DistanceCache&) = delete;
    DistanceCache& operator=(const DistanceCache&) = delete;
    virtual ~DistanceCache();

    // Not owned; null computes nothing.
    void SetCalculator(DistanceCalculator* pCalculator) { m_pCalculator = pCalculator; }
    // Drops every stored distance and covers the ids below nCount. False when a
    // dense table of that size is over the budget (the cache then covers none).
    bool Initialize(unsigned nCount);
    // Switches the storage; stored distances are dropped. No change when the
    // mode is already the one asked for. False when dense is asked for and the
    // table would be over the budget (the cache stays sparse).
    bool SetSparse(bool bSparse);

    bool IsSparse() const { return m_bSparse; }
    unsigned GetCount() const { return m_nCount; }
    // Number of pairs stored (sparse) or table entries (dense).
    uint64_t GetStoredCount() const;

    float GetDistance(unsigned a, unsigned b);
    void SetDistance(unsigned a, unsigned b, float fDistance);

    static bool DenseFits(unsigned nCount);

private:
    bool InRange(unsigned lo, unsigned hi) const;
    uint64_t Index(unsigned lo, unsigned hi) const { return uint64_t(lo) * m_nCount + hi; }
    bool MakeDenseTable(unsigned nCount);
    void DropStorage();

    unsigned m_nCount;
    bool m_bSparse;
    dvector<float> m_vDense;
    std::unordered_map<uint64_t, float> m_vSparse;
    DistanceCalculator* m_pCalculator;
};

}  // namespace xgm
