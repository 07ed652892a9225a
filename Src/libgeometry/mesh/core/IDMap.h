#pragma once
// Two-way map from old to new ids of one element kind (vertices, triangles,
// edges or face groups), filled whenever an operation renumbers elements:
// compaction, compact copies, sub-mesh extraction, mesh appends. Callers carry
// their own per-element data over to the new numbering with it.
//
// Three storage modes:
//   Dense   two flat tables (old -> new, new -> old) sized by Initialize();
//           constant-time lookups, for maps that cover most of a range.
//   Sparse  two ordered maps, for maps that hold few ids of a large range.
//   Shift   nothing stored: new = old + shift (modulo 2^32), for id-preserving
//           copies (shift 0) and appends at a fixed offset.
//
// Lookups of an id without a mapping give InvalidID (0xFFFFFFFF, the same value
// as IMesh::InvalidID), or the id itself when m_bPassThrough is set (Dense and
// Sparse only; Shift always maps arithmetically).

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace xgm {

class IDMap
{
public:
    enum MapMode : int32_t
    {
        Dense = 0,
        Sparse = 1,
        Shift = 2
    };

    // Equal to IMesh::InvalidID (kept here so that this header stays lean).
    static constexpr unsigned InvalidID = 0xFFFFFFFFu;

    explicit IDMap(MapMode eMode = Dense);
    IDMap(const IDMap& other);
    IDMap& operator=(const IDMap& other);
    ~IDMap();

    // Switches mode and empties the new mode's storage (the shift of Shift mode
    // keeps its value).
    void SetMode(MapMode eMode);
    MapMode GetMode() const { return m_eMode; }

    // Offset of Shift mode. Setting it on a map in another mode breaks into the
    // debugger (when one is attached) and sets the value anyway.
    void SetShift(unsigned nShift);
    unsigned GetShift() const { return m_nShift; }

    // Prepares the map for old ids below nOldSize and new ids below nNewSize.
    // Dense and Sparse forget every earlier mapping; Shift only checks that
    // nNewSize == nOldSize + shift.
    void Initialize(unsigned nOldSize, unsigned nNewSize);

    // Records vOld -> vNew and, unless vNew is InvalidID, vNew -> vOld. Dense
    // tables are not grown: ids outside the initialised ranges are reported and
    // that side of the mapping is dropped.
    void SetMapping(unsigned vOld, unsigned vNew);
    // SetMapping(vOld[i], vNew[i]) for every i; the vectors must be equally
    // long (only the common prefix is recorded otherwise).
    void SetMappings(const std::vector<unsigned>& vOld, const std::vector<unsigned>& vNew);
    // SetMapping for every pair, in ascending order of the old id.
    void SetMappings(const std::map<unsigned, unsigned>& mOldToNew);

    // Drops vOld -> (anything) and vNew -> (anything): afterwards neither id
    // has a mapping. Either may be InvalidID (that side is left alone).
    // Shift maps store nothing and are not changed.
    void ForgetMapping(unsigned vOld, unsigned vNew);

    unsigned GetNew(unsigned vOld) const;
    unsigned GetOld(unsigned vNew) const;

    // Replaces every id in place by GetNew (bForward) or GetOld.
    void MapIDs(unsigned* pIDs, size_t nCount, bool bForward) const;
    void MapIDVector(std::vector<unsigned>& vIDs, bool bForward) const;

    // Exchanges the two directions (sizes, tables and maps), so that GetNew and
    // GetOld swap meaning. Mode, shift and pass-through stay.
    void Invert();

    uint64_t GetOldSize() const { return m_nOldSize; }
    uint64_t GetNewSize() const { return m_nNewSize; }

private:
    uint64_t m_nOldSize;
    uint64_t m_nNewSize;
    MapMode m_eMode;
    std::vector<unsigned> m_vOldToNew;
    std::vector<unsigned> m_vNewToOld;
    std::map<unsigned, unsigned> m_mOldToNew;
    std::map<unsigned, unsigned> m_mNewToOld;
    unsigned m_nShift;

public:
    // When set, Dense and Sparse lookups of an unmapped id return the id itself
    // instead of InvalidID. Owners set it directly.
    bool m_bPassThrough;
};

}  // namespace xgm
