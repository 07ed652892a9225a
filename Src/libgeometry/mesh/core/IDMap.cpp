/*
 * Translates element ids between an old and a new numbering, by a constant shift, by ordered maps
 * or by tables indexed by id. The mode is chosen first, then Initialize sets the sizes and empties
 * the tables of that mode, and SetMapping fills both directions pair by pair. GetNew and GetOld
 * answer single lookups, and the bulk methods are loops over these calls. In the two table modes
 * an id without a mapping comes back as InvalidID, or unchanged when m_bPassThrough is set.
 */
#include "mesh/core/IDMap.h"

#include <utility>

#include "base/DebugAssert.h"
#include "mesh/core/IMesh.h"

namespace xgm {

static_assert(IDMap::InvalidID == IMesh::InvalidID, "IDMap and IMesh disagree on the invalid id");

namespace {

// Dense lookup shared by both directions: an id beyond the table or an entry
// never recorded is unmapped.
unsigned LookupDense(const std::vector<unsigned>& vTable, unsigned nID, bool bPassThrough)
{
    if (nID < vTable.size() && vTable[nID] != IDMap::InvalidID) {
        return vTable[nID];
    }
    return bPassThrough ? nID : IDMap::InvalidID;
}

// Renumbering passes mostly record ascending ids: those go in at the end of
// the map without a search.
void AssignSparse(std::map<unsigned, unsigned>& mTable, unsigned nKey, unsigned nValue)
{
    // The comparison is strict because emplace_hint does not replace an existing key. With 3 and 5
    // stored, 8 is appended, while a second 5 takes the other branch and overwrites.
    if (mTable.empty() || mTable.rbegin()->first < nKey) {
        mTable.emplace_hint(mTable.end(), nKey, nValue);
    } else {
        mTable[nKey] = nValue;
    }
}

// A recorded InvalidID is returned as found, even with pass-through on; the dense lookup cannot
// tell such an entry from one never recorded.
unsigned LookupSparse(const std::map<unsigned, unsigned>& mTable, unsigned nID, bool bPassThrough)
{
    auto found = mTable.find(nID);
    if (found != mTable.end()) {
        return found->second;
    }
    return bPassThrough ? nID : IDMap::InvalidID;
}

}  // namespace

IDMap::IDMap(MapMode eMode)
    : m_nOldSize(0), m_nNewSize(0), m_eMode(eMode), m_nShift(0), m_bPassThrough(false)
{
}

IDMap::IDMap(const IDMap& other) = default;

IDMap& IDMap::operator=(const IDMap& other)
{
    if (this != &other) {
        m_nOldSize = other.m_nOldSize;
        m_nNewSize = other.m_nNewSize;
        m_eMode = other.m_eMode;
        m_vOldToNew = other.m_vOldToNew;
        m_vNewToOld = other.m_vNewToOld;
        m_mOldToNew = other.m_mOldToNew;
        m_mNewToOld = other.m_mNewToOld;
        m_nShift = other.m_nShift;
        m_bPassThrough = other.m_bPassThrough;
    }
    return *this;
}

IDMap::~IDMap() = default;

// Empties only the tables of the mode being entered. A sparse map can be filled right away, but
// dense tables have no entries until Initialize sizes them.
void IDMap::SetMode(MapMode eMode)
{
    m_eMode = eMode;
    if (eMode == Sparse) {
        m_mOldToNew.clear();
        m_mNewToOld.clear();
    } else if (eMode == Dense) {
        m_vOldToNew.clear();
        m_vNewToOld.clear();
    }
}

void IDMap::SetShift(unsigned nShift)
{
    if (m_eMode != Shift) {
        lgDebugBreak();
    }
    // Stored in any mode; the check above only reports the call.
    m_nShift = nShift;
}

void IDMap::Initialize(unsigned nOldSize, unsigned nNewSize)
{
    m_nOldSize = nOldSize;
    m_nNewSize = nNewSize;
    switch (m_eMode) {
    case Shift:
        // The shift has to be set before this call: 100 old ids with a shift of 20 must come with
        // 120 new ones.
        lgASSERT(nNewSize == nOldSize+m_nShift);
        break;
    case Sparse:
        m_mOldToNew.clear();
        m_mNewToOld.clear();
        break;
    case Dense:
        // Every entry starts as InvalidID, the mark LookupDense takes for unmapped.
        m_vOldToNew.assign(nOldSize, InvalidID);
        m_vNewToOld.assign(nNewSize, InvalidID);
        break;
    }
}

// The two directions are written independently, and an earlier pair is not withdrawn. After 1 -> 5
// and then 1 -> 7, GetOld(5) still gives 1 unless ForgetMapping(1, 5) was called.
void IDMap::SetMapping(unsigned vOld, unsigned vNew)
{
    switch (m_eMode) {
    case Shift:
        lgASSERT(vNew == vOld+m_nShift);
        break;
    case Sparse:
        AssignSparse(m_mOldToNew, vOld, vNew);
        // InvalidID as the new id records that the old element has no counterpart, so there is no
        // reverse entry to write.
        if (vNew != InvalidID) {
            AssignSparse(m_mNewToOld, vNew, vOld);
        }
        break;
    case Dense:
        // The tables are sized once by Initialize; writing past them would
        // corrupt the heap, so an out-of-range side is reported and dropped.
        lgASSERT(vOld < m_vOldToNew.size());
        if (vOld < m_vOldToNew.size()) {
            m_vOldToNew[vOld] = vNew;
        }
        if (vNew != InvalidID) {
            lgASSERT(vNew < m_vNewToOld.size());
            if (vNew < m_vNewToOld.size()) {
                m_vNewToOld[vNew] = vOld;
            }
        }
        break;
    }
}

void IDMap::SetMappings(const std::vector<unsigned>& vOld, const std::vector<unsigned>& vNew)
{
    const size_t nCount = vOld.size();
    lgASSERT(nCount == vNew.size());
    // When the lengths differ, the surplus ids of the longer list are ignored.
    const size_t nCommon = (nCount < vNew.size()) ? nCount : vNew.size();
    for (size_t i = 0; i < nCommon; ++i) {
        SetMapping(vOld[i], vNew[i]);
    }
}

void IDMap::SetMappings(const std::map<unsigned, unsigned>& mOldToNew)
{
    // A std::map iterates in ascending key order, so filling an empty sparse map takes the append
    // path on the old side.
    for (const auto& entry : mOldToNew) {
        SetMapping(entry.first, entry.second);
    }
}

void IDMap::ForgetMapping(unsigned vOld, unsigned vNew)
{
    switch (m_eMode) {
    case Shift:
        // A shift stores no pairs, so there is nothing to forget.
        break;
    case Sparse:
        if (vOld != InvalidID) {
            // Each side is erased on its own, without checking that the two ids were ever paired.
            m_mOldToNew.erase(vOld);
        }
        if (vNew != InvalidID) {
            m_mNewToOld.erase(vNew);
        }
        break;
    case Dense:
        if (vOld < m_vOldToNew.size()) {
            m_vOldToNew[vOld] = InvalidID;
        }
        if (vNew < m_vNewToOld.size()) {
            m_vNewToOld[vNew] = InvalidID;
        }
        break;
    }
}

unsigned IDMap::GetNew(unsigned vOld) const
{
    switch (m_eMode) {
    case Shift:
        // No range check and no pass-through here: with a shift of 20, 5 becomes 25, and any id is
        // accepted.
        return vOld + m_nShift;
    case Sparse:
        return LookupSparse(m_mOldToNew, vOld, m_bPassThrough);
    case Dense:
    default:
        return LookupDense(m_vOldToNew, vOld, m_bPassThrough);
    }
}

unsigned IDMap::GetOld(unsigned vNew) const
{
    switch (m_eMode) {
    case Shift:
        // Unsigned subtraction: with a shift of 20, 25 gives 5, but a new id below 20 wraps round
        // to a huge value.
        return vNew - m_nShift;
    case Sparse:
        return LookupSparse(m_mNewToOld, vNew, m_bPassThrough);
    case Dense:
    default:
        return LookupDense(m_vNewToOld, vNew, m_bPassThrough);
    }
}

void IDMap::MapIDs(unsigned* pIDs, size_t nCount, bool bForward) const
{
    for (size_t i = 0; i < nCount; ++i) {
        // Rewrites the array in place, so unmapped ids are overwritten with InvalidID unless
        // pass-through is on.
        pIDs[i] = bForward ? GetNew(pIDs[i]) : GetOld(pIDs[i]);
    }
}

void IDMap::MapIDVector(std::vector<unsigned>& vIDs, bool bForward) const
{
    if (!vIDs.empty()) {
        MapIDs(vIDs.data(), vIDs.size(), bForward);
    }
}

void IDMap::Invert()
{
    std::swap(m_nOldSize, m_nNewSize);
    // Swapping exchanges the tables without copying entries; those of both table modes are
    // exchanged whichever mode is active.
    m_vOldToNew.swap(m_vNewToOld);
    m_mOldToNew.swap(m_mNewToOld);
}

}  // namespace xgm
