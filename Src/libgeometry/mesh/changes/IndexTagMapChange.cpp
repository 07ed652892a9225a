/*
 * Keeps the tag links an edit added and those it removed, and replays them on an IndexTagMap in
 * either direction. The recording methods all go through Record, which appends an entry to one of
 * the two lists and keeps the byte count in step. FaceGroupTagChange reuses this by passing the
 * surface's tag map to the base class.
 */
#include "mesh/changes/IndexTagMapChange.h"

#include <utility>

#include "mesh/surface/GSurface.h"
#include "mesh/core/IndexTagMap.h"

namespace xgm {

namespace {

// Bytes charged per entry on top of its indices.
const uint64_t kEntryBytes = 32;

}  // namespace

IndexTagMapChange::IndexTagMapChange() : m_nMemorySize(0) {}

IndexTagMapChange::~IndexTagMapChange() = default;

void IndexTagMapChange::Record(std::vector<TagEntry>& vList, uint32_t nTag, std::vector<uint32_t> vIndices)
{
    // Counted before vIndices is moved from below. An entry with three indices adds 32 + 12 = 44
    // bytes.
    m_nMemorySize += kEntryBytes + 4u * static_cast<uint64_t>(vIndices.size());
    TagEntry entry;
    entry.nTag = nTag;
    entry.vIndices = std::move(vIndices);
    vList.push_back(std::move(entry));
}

void IndexTagMapChange::AddInsertedTag(uint32_t nTag, uint32_t nIndex)
{
    Record(m_vAdded, nTag, std::vector<uint32_t>(1, nIndex));
}

void IndexTagMapChange::AddInsertedTags(uint32_t nTag, const std::vector<uint32_t>& vIndices)
{
    Record(m_vAdded, nTag, vIndices);
}

void IndexTagMapChange::AddInsertedTags(uint32_t nTag, const std::set<uint32_t>& indices)
{
    Record(m_vAdded, nTag, std::vector<uint32_t>(indices.begin(), indices.end()));
}

void IndexTagMapChange::AddRemovedTag(uint32_t nTag, uint32_t nIndex)
{
    Record(m_vRemoved, nTag, std::vector<uint32_t>(1, nIndex));
}

void IndexTagMapChange::AddRemovedTags(uint32_t nTag, const std::vector<uint32_t>& vIndices)
{
    Record(m_vRemoved, nTag, vIndices);
}

void IndexTagMapChange::AddRemovedTags(uint32_t nTag, const std::set<uint32_t>& indices)
{
    Record(m_vRemoved, nTag, std::vector<uint32_t>(indices.begin(), indices.end()));
}

void IndexTagMapChange::Apply(IndexTagMap* pMap, bool bForward)
{
    if (pMap == nullptr) {
        return;
    }
    // Backward swaps the roles of the lists: what the edit added is unlinked and what it removed
    // is linked again.
    const std::vector<TagEntry>& vUnlink = bForward ? m_vRemoved : m_vAdded;
    const std::vector<TagEntry>& vLink = bForward ? m_vAdded : m_vRemoved;
    // Unlinking comes first so that a link present in both lists, say tag 5 with index 9, ends up
    // linked in either direction.
    for (const TagEntry& entry : vUnlink) {
        for (uint32_t nIndex : entry.vIndices) {
            pMap->RemoveTag(entry.nTag, nIndex);
        }
    }
    for (const TagEntry& entry : vLink) {
        for (uint32_t nIndex : entry.vIndices) {
            pMap->AddTag(entry.nTag, nIndex);
        }
    }
}

FaceGroupTagChange::~FaceGroupTagChange() = default;

void FaceGroupTagChange::Apply(GSurface& surface, bool bForward, bool /*bUpdateOctree*/)
{
    // The qualified name calls the base version directly, without virtual dispatch.
    IndexTagMapChange::Apply(&surface.GetTagMap(), bForward);
}

void FaceGroupTagChange::GetBounds(ChangeBounds& bounds) const
{
    bounds.RemovedBox = MakeEmptyChangeBox();
    bounds.ChangedBox = MakeEmptyChangeBox();
}

}  // namespace xgm
