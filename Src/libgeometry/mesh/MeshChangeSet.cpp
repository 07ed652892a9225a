/*
 * Groups mesh changes, vertex changes and nested change sets into one ordered record that can be
 * redone or undone as a unit. Every entry holds one of three pointers, and each method walks the
 * entries and dispatches on the pointer that is set, recursing into nested sets. Forward runs in
 * the order of the AddChange calls, backward in the reverse order. Records are shared, not copied,
 * so an entry reflects later changes to its record, including the UV layers captured through this
 * set.
 */
#include "mesh/MeshChangeSet.h"

#include <algorithm>

#include "base/DebugAssert.h"
#include "mesh/GSurface.h"
#include "mesh/MeshChange.h"
#include "mesh/VertexChange.h"

namespace xgm {

MeshChangeSet::MeshChangeSet() = default;

MeshChangeSet::~MeshChangeSet() = default;

void MeshChangeSet::AddChange(std::shared_ptr<MeshChange> pChange)
{
    // Only one pointer of the entry is filled; that is how the other methods recognise its kind. A
    // null argument leaves an entry of no kind, on which Apply and GetMemorySize assert.
    ChangeEntry entry;
    entry.m_pMeshChange = std::move(pChange);
    m_vChanges.push_back(std::move(entry));
}

void MeshChangeSet::AddChange(std::shared_ptr<MeshChangeSet> pChange)
{
    ChangeEntry entry;
    entry.m_pMeshChangeSet = std::move(pChange);
    m_vChanges.push_back(std::move(entry));
}

void MeshChangeSet::AddChange(std::shared_ptr<VertexChange> pChange)
{
    ChangeEntry entry;
    entry.m_pVertexChange = std::move(pChange);
    m_vChanges.push_back(std::move(entry));
}

void MeshChangeSet::Apply(GSurface& surface, bool bForward, bool bUpdateOctree, bool bUpdatePolygons)
{
    // Backward walks a reversed copy that shares the records; the list itself
    // keeps its order.
    std::vector<ChangeEntry> vReversed;
    // Later records start from the state earlier ones left, so undo must take them last to first:
    // A, B, C is undone as C, B, A. Nested sets get the same direction and reverse their own
    // lists.
    if (!bForward) {
        vReversed.assign(m_vChanges.rbegin(), m_vChanges.rend());
    }
    const std::vector<ChangeEntry>& vWalk = bForward ? m_vChanges : vReversed;

    bool bMovedVertices = false;
    for (const ChangeEntry& entry : vWalk) {
        if (entry.m_pMeshChange) {
            entry.m_pMeshChange->Apply(surface, bForward, bUpdateOctree, bUpdatePolygons, nullptr);
        } else if (entry.m_pVertexChange) {
            // Vertex changes act on the mesh itself and are skipped when the surface has none. The
            // octree is passed only if the caller wants it updated.
            if (surface.GetMesh() != nullptr) {
                entry.m_pVertexChange->Apply(*surface.GetMesh(), bForward,
                                             bUpdateOctree ? &surface.GetOctree() : nullptr);
                bMovedVertices = true;
            }
        } else if (entry.m_pMeshChangeSet) {
            entry.m_pMeshChangeSet->Apply(surface, bForward, bUpdateOctree, bUpdatePolygons);
        } else {
            lgASSERT(false);
        }
    }
    // Cleared once after the walk, however many vertex entries ran, because the tree was built for
    // the old positions.
    if (bMovedVertices) {
        surface.GetBVTree().Clear();
    }
}

// Follows the same order rule as Apply but touches only the UV layers; vertex entries have no part
// in it and are passed over.
void MeshChangeSet::ApplyUVLayers(GSurface& surface, bool bForward)
{
    std::vector<ChangeEntry> vReversed;
    if (!bForward) {
        vReversed.assign(m_vChanges.rbegin(), m_vChanges.rend());
    }
    const std::vector<ChangeEntry>& vWalk = bForward ? m_vChanges : vReversed;
    for (const ChangeEntry& entry : vWalk) {
        if (entry.m_pMeshChange) {
            entry.m_pMeshChange->ApplyUVLayers(surface, bForward);
        } else if (entry.m_pMeshChangeSet) {
            entry.m_pMeshChangeSet->ApplyUVLayers(surface, bForward);
        }
    }
}

void MeshChangeSet::CaptureUVLayers(GSurface& surface)
{
    for (const ChangeEntry& entry : m_vChanges) {
        if (entry.m_pMeshChange) {
            // Records that already have UV data are left alone, so a repeated call does not
            // capture them again from a surface that may have changed since.
            if (!entry.m_pMeshChange->HasSubMeshUV()) {
                entry.m_pMeshChange->CaptureUVLayer(surface);
            }
        } else if (entry.m_pMeshChangeSet) {
            entry.m_pMeshChangeSet->CaptureUVLayers(surface);
        }
    }
}

// One record with UV data, at any nesting depth, is enough for true; it does not mean that all
// records have it. An empty set gives false.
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
    // Whatever the caller's bounds held before is discarded; a set without entries therefore
    // returns them empty.
    bounds.SetEmpty();
    for (const ChangeEntry& entry : m_vChanges) {
        ChangeBounds entryBounds;
        if (entry.m_pMeshChange) {
            entry.m_pMeshChange->GetBounds(entryBounds);
        } else if (entry.m_pVertexChange) {
            entry.m_pVertexChange->GetBounds(entryBounds);
        } else if (entry.m_pMeshChangeSet) {
            entry.m_pMeshChangeSet->GetBounds(entryBounds);
        } else {
            continue;
        }
        bounds.Grow(entryBounds);
    }
}

// Sums what the records report; the entry list itself is not counted, and a record added twice
// counts twice.
uint64_t MeshChangeSet::GetMemorySize() const
{
    uint64_t nSize = 0;
    for (const ChangeEntry& entry : m_vChanges) {
        if (entry.m_pMeshChange) {
            nSize += entry.m_pMeshChange->GetMemorySize();
        } else if (entry.m_pVertexChange) {
            nSize += entry.m_pVertexChange->GetMemorySize();
        } else if (entry.m_pMeshChangeSet) {
            nSize += entry.m_pMeshChangeSet->GetMemorySize();
        } else {
            lgASSERT(false);
        }
    }
    return nSize;
}

}  // namespace xgm
