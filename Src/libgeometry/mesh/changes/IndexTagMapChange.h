#pragma once
// Undo records of tag links in an IndexTagMap: the links an edit added and
// the links it removed. Applying forward unlinks the removed entries and then
// links the added ones; backward the reverse (always unlinking first). The
// map must hold the links of the other direction when a record is applied.
//
// FaceGroupTagChange is the same record as part of a composite surface change,
// with face-group ids as the indices and the surface's tag map as the target.

#include <cstdint>
#include <set>
#include <vector>

#include "mesh/changes/ISurfaceChangeRecord.h"

namespace xgm {

class IndexTagMap;

class IndexTagMapChange
{
public:
    // One tag with the indices linked to (or unlinked from) it.
    struct TagEntry
    {
        uint32_t nTag = 0;
        std::vector<uint32_t> vIndices;
    };

    IndexTagMapChange();
    virtual ~IndexTagMapChange();

    // Running byte count: 32 + 4 per index for every recorded entry.
    virtual uint64_t GetMemorySize() const { return m_nMemorySize; }
    virtual void Apply(IndexTagMap* pMap, bool bForward);

    // Each call records one entry.
    void AddInsertedTag(uint32_t nTag, uint32_t nIndex);
    void AddInsertedTags(uint32_t nTag, const std::vector<uint32_t>& vIndices);
    void AddInsertedTags(uint32_t nTag, const std::set<uint32_t>& indices);
    void AddRemovedTag(uint32_t nTag, uint32_t nIndex);
    void AddRemovedTags(uint32_t nTag, const std::vector<uint32_t>& vIndices);
    void AddRemovedTags(uint32_t nTag, const std::set<uint32_t>& indices);

    const std::vector<TagEntry>& GetAdded() const { return m_vAdded; }
    const std::vector<TagEntry>& GetRemoved() const { return m_vRemoved; }

protected:
    std::vector<TagEntry> m_vAdded;
    std::vector<TagEntry> m_vRemoved;
    uint64_t m_nMemorySize;

private:
    void Record(std::vector<TagEntry>& vList, uint32_t nTag, std::vector<uint32_t> vIndices);
};

class FaceGroupTagChange : public IndexTagMapChange, public ISurfaceChangeRecord
{
public:
    FaceGroupTagChange() = default;
    ~FaceGroupTagChange() override;

    using IndexTagMapChange::Apply;
    uint64_t GetMemorySize() const override { return m_nMemorySize; }
    // Applies the tag record to the surface's tag map; no octree to update.
    void Apply(GSurface& surface, bool bForward, bool bUpdateOctree) override;
    // Tags move no geometry: both boxes stay empty.
    void GetBounds(ChangeBounds& bounds) const override;
};

}  // namespace xgm
