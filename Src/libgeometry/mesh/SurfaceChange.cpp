/*
 * Combines every kind of surface edit, from mesh regions and vertex moves to face groups,
 * materials and nested surface changes, into one undoable step. Each AddChange overload wraps its
 * record in an entry with a single pointer set, and Apply, GetBounds and GetMemorySize test the
 * pointers to find the record to call. Apply replays the entries in order for redo and in reverse
 * for undo, passing the direction down to nested records. A new kind of entry needs a branch in
 * all three methods.
 */
#include "mesh/SurfaceChange.h"

#include "base/DebugAssert.h"
#include "mesh/FaceGroupChange.h"
#include "mesh/GSurface.h"
#include "mesh/MaterialSet.h"
#include "mesh/MaterialSetChange.h"
#include "mesh/MeshChange.h"
#include "mesh/MeshChangeSet.h"
#include "mesh/VertexChange.h"

namespace xgm {

namespace {

// The pointer to member selects which field of the entry receives the record, and the shared
// template parameter makes the compiler reject a record of the wrong type for that field.
template <class Record>
SurfaceChange::ChangeEntry MakeEntry(std::shared_ptr<Record> SurfaceChange::ChangeEntry::*pField,
                                     std::shared_ptr<Record> pRecord)
{
    SurfaceChange::ChangeEntry entry;
    entry.*pField = std::move(pRecord);
    return entry;
}

}  // namespace

SurfaceChange::SurfaceChange() = default;

SurfaceChange::~SurfaceChange() = default;

void SurfaceChange::AddChange(std::shared_ptr<MeshChange> pChange)
{
    // Ownership is shared with the caller unless the pointer was moved in. A null record gives an
    // entry with no pointer set, which Apply treats as an error.
    m_vChanges.push_back(MakeEntry(&ChangeEntry::m_pMeshChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<VertexChange> pChange)
{
    m_vChanges.push_back(MakeEntry(&ChangeEntry::m_pVertexChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<FaceGroupChange> pChange)
{
    m_vChanges.push_back(MakeEntry(&ChangeEntry::m_pFaceGroupChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<MeshChangeSet> pChange)
{
    m_vChanges.push_back(MakeEntry(&ChangeEntry::m_pMeshChangeSet, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<SurfaceChange> pChange)
{
    m_vChanges.push_back(MakeEntry(&ChangeEntry::m_pSurfaceChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<MaterialSetChange> pChange)
{
    m_vChanges.push_back(MakeEntry(&ChangeEntry::m_pMaterialSetChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<ISurfaceChangeRecord> pChange)
{
    m_vChanges.push_back(MakeEntry(&ChangeEntry::m_pRecord, std::move(pChange)));
}

void SurfaceChange::Apply(GSurface& surface, bool bForward, bool bUpdateOctree)
{
    // Backward walks a copy that shares the records, reversed by swapping
    // from both ends; the list itself is never reordered.
    const size_t nCount = m_vChanges.size();
    std::vector<ChangeEntry> vReversed;
    if (!bForward) {
        vReversed = m_vChanges;
        // j is one past the element to swap, which keeps the unsigned arithmetic from going below
        // zero for an empty list. With 5 entries it swaps 0 with 4 and 1 with 3, then stops at i =
        // 2, j = 3 and leaves the middle one in place.
        for (size_t i = 0, j = nCount; i + 1 < j; ++i, --j) {
            std::swap(vReversed[i], vReversed[j - 1]);
        }
    }
    const std::vector<ChangeEntry>& vWalk = bForward ? m_vChanges : vReversed;

    // Region replacements keep the polygon table in step: a table left naming
    // removed triangles (and missing re-created ones) would be read by the
    // polygon borders of the renderer.
    const bool bUpdatePolygons = true;
    // Set only by vertex entries applied directly in this walk; nested sets and nested surface
    // changes clear the BV tree in their own Apply.
    bool bMovedVertices = false;
    for (size_t k = 0; k < nCount; ++k) {
        const ChangeEntry& entry = vWalk[k];
        if (entry.m_pMeshChange) {
            entry.m_pMeshChange->Apply(surface, bForward, bUpdateOctree, bUpdatePolygons, nullptr);
        } else if (entry.m_pVertexChange) {
            // Without a mesh there is nothing to move, so the entry is skipped and does not cause
            // the BV tree to be cleared.
            if (surface.GetMesh() != nullptr) {
                entry.m_pVertexChange->Apply(*surface.GetMesh(), bForward,
                                             bUpdateOctree ? &surface.GetOctree() : nullptr);
                bMovedVertices = true;
            }
        } else if (entry.m_pMeshChangeSet) {
            entry.m_pMeshChangeSet->Apply(surface, bForward, bUpdateOctree, bUpdatePolygons);
        } else if (entry.m_pSurfaceChange) {
            // The nested change reverses its own list when going backward, so the order is right
            // at every depth. It takes no polygon flag because this method fixes that to true
            // itself.
            entry.m_pSurfaceChange->Apply(surface, bForward, bUpdateOctree);
        } else if (entry.m_pMaterialSetChange) {
            // The local shared pointer keeps the material set alive while the record is applied,
            // even if the surface should let go of it meanwhile.
            std::shared_ptr<MaterialSet> pMaterials = surface.GetMaterialSet();
            if (pMaterials) {
                entry.m_pMaterialSetChange->Apply(*pMaterials, bForward);
            } else {
                // Without a set of its own the record works on an empty one.
                MaterialSet emptySet;
                // The record still runs, but its effect on the temporary set is dropped at the end
                // of this block; the surface does not gain a material set.
                entry.m_pMaterialSetChange->Apply(emptySet, bForward);
            }
        } else if (entry.m_pFaceGroupChange) {
            // Face groups are stored with the mesh, hence the same guard as for vertex entries. No
            // vertex moves here, so the BV tree is not flagged.
            if (surface.GetMesh() != nullptr) {
                entry.m_pFaceGroupChange->Apply(*surface.GetMesh(), bForward);
            }
        } else if (entry.m_pRecord) {
            entry.m_pRecord->Apply(surface, bForward, bUpdateOctree);
        } else {
            lgASSERT(false);
        }
    }
    if (bMovedVertices) {
        // The BV tree's boxes enclose the old positions.
        surface.GetBVTree().Clear();
    }
}

void SurfaceChange::GetBounds(ChangeBounds& bounds) const
{
    // Starts from empty and grows by each entry's extent, so the result encloses all entries
    // regardless of direction or order. If only material changes are present, it stays empty.
    bounds.SetEmpty();
    for (const ChangeEntry& entry : m_vChanges) {
        ChangeBounds entryBounds;
        if (entry.m_pMeshChange) {
            entry.m_pMeshChange->GetBounds(entryBounds);
        } else if (entry.m_pVertexChange) {
            entry.m_pVertexChange->GetBounds(entryBounds);
        } else if (entry.m_pMeshChangeSet) {
            entry.m_pMeshChangeSet->GetBounds(entryBounds);
        } else if (entry.m_pSurfaceChange) {
            entry.m_pSurfaceChange->GetBounds(entryBounds);
        } else if (entry.m_pFaceGroupChange) {
            entry.m_pFaceGroupChange->GetBounds(entryBounds);
        } else if (entry.m_pRecord) {
            entry.m_pRecord->GetBounds(entryBounds);
        } else {
            continue;  // material-set entries and empty entries have no extent
        }
        bounds.Grow(entryBounds);
    }
}

// Adds up the records' own figures, nested changes included. Unlike GetBounds, this also covers
// material-set entries, which take memory though they have no extent. The entry vector is left
// out, and a record reachable through two entries is counted for both.
uint64_t SurfaceChange::GetMemorySize() const
{
    uint64_t nSize = 0;
    for (const ChangeEntry& entry : m_vChanges) {
        if (entry.m_pMeshChange) {
            nSize += entry.m_pMeshChange->GetMemorySize();
        } else if (entry.m_pVertexChange) {
            nSize += entry.m_pVertexChange->GetMemorySize();
        } else if (entry.m_pMeshChangeSet) {
            nSize += entry.m_pMeshChangeSet->GetMemorySize();
        } else if (entry.m_pSurfaceChange) {
            nSize += entry.m_pSurfaceChange->GetMemorySize();
        } else if (entry.m_pMaterialSetChange) {
            nSize += entry.m_pMaterialSetChange->GetMemorySize();
        } else if (entry.m_pFaceGroupChange) {
            nSize += entry.m_pFaceGroupChange->GetMemorySize();
        } else if (entry.m_pRecord) {
            nSize += entry.m_pRecord->GetMemorySize();
        } else {
            lgASSERT(false);
        }
    }
    return nSize;
}

}  // namespace xgm
