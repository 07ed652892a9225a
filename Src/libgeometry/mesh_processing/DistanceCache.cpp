/*
 * Caches symmetric pairwise distances and asks the calculator for those it lacks. GetDistance
 * orders the two ids, looks in whichever storage is active, and on a miss computes the value and
 * hands it to SetDistance. m_nCount sets both the id range and the index stride, so stored entries
 * are dropped whenever the cache is sized again or changes its storage mode.
 */
#include "mesh_processing/DistanceCache.h"

#include <algorithm>
#include <utility>

#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace xgm {

DistanceCache::DistanceCache(bool bSparse)
    : m_nCount(0), m_bSparse(bSparse), m_vDense(DenseBlockSize), m_pCalculator(nullptr)
{
}

DistanceCache::~DistanceCache() = default;

bool DistanceCache::DenseFits(unsigned nCount)
{
    // The id count is widened before multiplying. With 4-byte floats the limit holds 268435456
    // entries, so 16384 ids fit exactly and 16385 do not.
    return uint64_t(nCount) * nCount * sizeof(float) <= MaxDenseBytes;
}

void DistanceCache::DropStorage()
{
    m_vDense.clear(true);
    m_vSparse.clear();
}

bool DistanceCache::MakeDenseTable(unsigned nCount)
{
    if (!DenseFits(nCount)) {
        DebugPrintf("DistanceCache: a dense table for %u vertices needs %llu bytes, over the limit of %llu\n",
                    nCount, static_cast<unsigned long long>(uint64_t(nCount) * nCount * sizeof(float)),
                    static_cast<unsigned long long>(MaxDenseBytes));
        return false;
    }
    const size_t nEntries = size_t(nCount) * nCount;
    m_vDense.resize(nEntries);
    for (size_t i = 0; i < nEntries; ++i) {
        m_vDense[i] = Unset;
    }
    return true;
}

bool DistanceCache::Initialize(unsigned nCount)
{
    DropStorage();
    // The count stays 0 if the dense table is refused, so no later lookup can index the empty
    // table.
    m_nCount = 0;
    if (!m_bSparse && !MakeDenseTable(nCount)) {
        return false;
    }
    m_nCount = nCount;
    return true;
}

bool DistanceCache::SetSparse(bool bSparse)
{
    if (bSparse == m_bSparse) {
        return true;
    }
    // The size is tested before anything is dropped, so a refusal keeps the sparse entries.
    if (!bSparse && !DenseFits(m_nCount)) {
        MakeDenseTable(m_nCount);  // reports the refusal
        return false;
    }
    DropStorage();
    m_bSparse = bSparse;
    if (!m_bSparse) {
        MakeDenseTable(m_nCount);
    }
    return true;
}

uint64_t DistanceCache::GetStoredCount() const
{
    return m_bSparse ? m_vSparse.size() : m_vDense.size();
}

bool DistanceCache::InRange(unsigned lo, unsigned hi) const
{
    // Callers pass the larger id as hi, so testing it alone covers both.
    if (hi < m_nCount) {
        return true;
    }
    lgASSERT(lo < m_nCount && hi < m_nCount);
    return false;
}

float DistanceCache::GetDistance(unsigned a, unsigned b)
{
    const unsigned lo = std::min(a, b), hi = std::max(a, b);
    if (!InRange(lo, hi)) {
        return m_pCalculator != nullptr ? m_pCalculator->ComputeDistance(lo, hi) : Unset;
    }
    // With 100 ids, (7, 3) and (3, 7) both land on 3 * 100 + 7 = 307.
    const uint64_t nIndex = Index(lo, hi);
    if (m_bSparse) {
        auto it = m_vSparse.find(nIndex);
        if (it != m_vSparse.end()) {
            return it->second;
        }
    } else {
        const float fValue = m_vDense[nIndex];
        if (fValue != Unset || m_pCalculator == nullptr) {
            return fValue;
        }
    }
    if (m_pCalculator == nullptr) {
        return Unset;
    }
    const float fDistance = m_pCalculator->ComputeDistance(lo, hi);
    SetDistance(lo, hi, fDistance);
    return fDistance;
}

void DistanceCache::SetDistance(unsigned a, unsigned b, float fDistance)
{
    const unsigned lo = std::min(a, b), hi = std::max(a, b);
    if (!InRange(lo, hi)) {
        return;
    }
    if (m_bSparse) {
        m_vSparse[Index(lo, hi)] = fDistance;
    } else {
        m_vDense[Index(lo, hi)] = fDistance;
    }
}

}  // namespace xgm
