/*
 * Replays an ordered list of mesh edits on a surface and answers queries about it by passing each
 * entry to the record it holds. Replay, bounds and size go through the shared entry helpers, while
 * the UV functions test the pointers themselves and pass over vertex changes silently. Nested sets
 * recurse through the same functions, so a set that contained itself would never finish.
 */
#include "mesh/changes/MeshChangeSet.h"

#include <utility>

#include "base/DebugAssert.h"
#include "mesh/detail/ChangeEntryWalk.h"
#include "mesh/surface/GSurface.h"
#include "mesh/changes/MeshChange.h"

namespace xgm {

MeshChangeSet::MeshChangeSet() = default;

MeshChangeSet::~MeshChangeSet() = default;

void MeshChangeSet::AddChange(std::shared_ptr<MeshChange> pChange)
{
    // The member pointer selects the one field to fill; a null argument still adds an entry, which
    // later walks treat as having no record.
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pMeshChange, std::move(pChange)));
}

void MeshChangeSet::AddChange(std::shared_ptr<MeshChangeSet> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pMeshChangeSet, std::move(pChange)));
}

void MeshChangeSet::AddChange(std::shared_ptr<VertexChange> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pVertexChange, std::move(pChange)));
}

void MeshChangeSet::Apply(GSurface& surface, bool bForward, bool bUpdateOctree, bool bUpdatePolygons)
{
    // Gathered over the whole walk, so this function clears the BV tree at most once, after the
    // last entry.
    bool bMovedVertices = false;
    detail::ForEach(m_vChanges, bForward, [&](const ChangeEntry& entry) {
        if (!detail::ApplyMeshLevel(entry, surface, bForward, bUpdateOctree, bUpdatePolygons,
                                             bMovedVertices)) {
            lgASSERT(false);
        }
    });
    if (bMovedVertices) {
        surface.GetBVTree().Clear();
    }
}

void MeshChangeSet::ApplyUVLayers(GSurface& surface, bool bForward)
{
    detail::ForEach(m_vChanges, bForward, [&](const ChangeEntry& entry) {
        if (entry.m_pMeshChange) {
            entry.m_pMeshChange->ApplyUVLayers(surface, bForward);
        } else if (entry.m_pMeshChangeSet) {
            entry.m_pMeshChangeSet->ApplyUVLayers(surface, bForward);
        }
    });
}

void MeshChangeSet::CaptureUVLayers(GSurface& surface)
{
    for (const ChangeEntry& entry : m_vChanges) {
        if (entry.m_pMeshChange) {
            // A replacement that already has a UV part keeps it; only the others capture from the
            // surface.
            if (!entry.m_pMeshChange->HasSubMeshUV()) {
                entry.m_pMeshChange->CaptureUVLayer(surface);
            }
        } else if (entry.m_pMeshChangeSet) {
            entry.m_pMeshChangeSet->CaptureUVLayers(surface);
        }
    }
}

bool MeshChangeSet::HasSubMeshUV() const
{
    for (const ChangeEntry& entry : m_vChanges) {
        if (entry.m_pMeshChange) {
            if (entry.m_pMeshChange->HasSubMeshUV()) {
                return true;
            }
        } else if (entry.m_pMeshChangeSet) {
            if (entry.m_pMeshChangeSet->HasSubMeshUV()) {
                return true;
            }
        }
    }
    return false;
}

void MeshChangeSet::GetBounds(ChangeBounds& bounds) const
{
    bounds.SetEmpty();
    for (const ChangeEntry& entry : m_vChanges) {
        // Each entry needs its own box: a nested set's GetBounds empties its argument first, so
        // passing bounds directly would lose what earlier entries added.
        ChangeBounds entryBounds;
        if (detail::VisitMeshLevel(entry, [&](const auto& record) { record.GetBounds(entryBounds); })) {
            bounds.Grow(entryBounds);
        }
    }
}

uint64_t MeshChangeSet::GetMemorySize() const
{
    uint64_t nSize = 0;
    for (const ChangeEntry& entry : m_vChanges) {
        // A nested set returns its own sum here, and a record shared by two entries is counted
        // twice.
        if (!detail::VisitMeshLevel(entry, [&](const auto& record) { nSize += record.GetMemorySize(); })) {
            lgASSERT(false);
        }
    }
    return nSize;
}

}  // namespace xgm
