/*
 * Keeps change records of different kinds in one list and replays them on a surface in either
 * direction. An entry's kind is found by testing which of its pointers is set: Apply does so
 * itself, after offering the entry to the mesh-level helper, while the bounds and size queries
 * share VisitRecord. Nested composites recurse through the same three calls. Vertex movement is
 * noted during the walk, and the BV tree is dropped once at the end.
 */
#include "mesh/changes/SurfaceChange.h"

#include <utility>

#include "base/DebugAssert.h"
#include "mesh/detail/ChangeEntryWalk.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"

namespace xgm {

namespace {

// Calls visit on the record the entry holds (on a material-set change only
// with bMaterialSets: it has no extent); false when there is none.
template <bool bMaterialSets, class Visit>
bool VisitRecord(const SurfaceChange::ChangeEntry& entry, Visit&& visit)
{
    if (detail::VisitMeshLevel(entry, visit)) {
        return true;
    }
    // The visitor calls the nested composite's own query, so a composite that contained itself
    // would recurse without end.
    if (entry.m_pSurfaceChange) {
        visit(*entry.m_pSurfaceChange);
        return true;
    }
    // The branch is discarded at compile time, so a visitor asking for bounds is never
    // instantiated for a material-set change.
    if constexpr (bMaterialSets) {
        if (entry.m_pMaterialSetChange) {
            visit(*entry.m_pMaterialSetChange);
            return true;
        }
    }
    if (entry.m_pFaceGroupChange) {
        visit(*entry.m_pFaceGroupChange);
        return true;
    }
    if (entry.m_pRecord) {
        visit(*entry.m_pRecord);
        return true;
    }
    return false;
}

}  // namespace

SurfaceChange::SurfaceChange() = default;

SurfaceChange::~SurfaceChange() = default;

// The member pointer selects the one field that receives the record. The other fields stay empty,
// and the tests for a set pointer in Apply and VisitRecord depend on that.
void SurfaceChange::AddChange(std::shared_ptr<MeshChange> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pMeshChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<VertexChange> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pVertexChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<FaceGroupChange> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pFaceGroupChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<MeshChangeSet> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pMeshChangeSet, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<SurfaceChange> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pSurfaceChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<MaterialSetChange> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pMaterialSetChange, std::move(pChange)));
}

void SurfaceChange::AddChange(std::shared_ptr<ISurfaceChangeRecord> pChange)
{
    m_vChanges.push_back(detail::MakeEntry(&ChangeEntry::m_pRecord, std::move(pChange)));
}

void SurfaceChange::Apply(GSurface& surface, bool bForward, bool bUpdateOctree)
{
    // Region replacements keep the polygon table in step: a table left naming
    // removed triangles (and missing re-created ones) would be read by the
    // polygon borders of the renderer.
    const bool bUpdatePolygons = true;
    // Local to this call: a nested composite tracks its own moves and clears the tree itself
    // before its Apply returns.
    bool bMovedVertices = false;
    detail::ForEach(m_vChanges, bForward, [&](const ChangeEntry& entry) {
        // True means the helper has dealt with the entry, so the kinds below are tested only for
        // what it leaves over.
        if (detail::ApplyMeshLevel(entry, surface, bForward, bUpdateOctree, bUpdatePolygons,
                                            bMovedVertices)) {
            return;
        }
        if (entry.m_pSurfaceChange) {
            entry.m_pSurfaceChange->Apply(surface, bForward, bUpdateOctree);
        } else if (entry.m_pMaterialSetChange) {
            std::shared_ptr<MaterialSet> pMaterials = surface.GetMaterialSet();
            if (pMaterials) {
                entry.m_pMaterialSetChange->Apply(*pMaterials, bForward);
            } else {
                // Without a set of its own the record works on an empty one.
                MaterialSet emptySet;
                entry.m_pMaterialSetChange->Apply(emptySet, bForward);
            }
        } else if (entry.m_pFaceGroupChange) {
            // A surface without a mesh has no triangles to regroup, so the entry is passed over
            // silently.
            if (surface.GetMesh() != nullptr) {
                entry.m_pFaceGroupChange->Apply(*surface.GetMesh(), bForward);
            }
        } else if (entry.m_pRecord) {
            entry.m_pRecord->Apply(surface, bForward, bUpdateOctree);
        } else {
            lgASSERT(false);
        }
    });
    if (bMovedVertices) {
        // The BV tree's boxes enclose the old positions.
        surface.GetBVTree().Clear();
    }
}

void SurfaceChange::GetBounds(ChangeBounds& bounds) const
{
    // Emptied first, so a composite without entries, or with material-set entries only, reports an
    // empty extent.
    bounds.SetEmpty();
    for (const ChangeEntry& entry : m_vChanges) {
        // Material-set entries and empty entries have no extent.
        ChangeBounds entryBounds;
        // No assertion on false here, unlike in GetMemorySize: a material-set entry is a normal
        // reason for it.
        if (VisitRecord<false>(entry, [&](const auto& record) { record.GetBounds(entryBounds); })) {
            bounds.Grow(entryBounds);
        }
    }
}

uint64_t SurfaceChange::GetMemorySize() const
{
    uint64_t nSize = 0;
    for (const ChangeEntry& entry : m_vChanges) {
        // Material sets are included, so false can only mean an entry without a record. A record
        // held by two entries counts twice: 100 bytes shared by both add 200.
        if (!VisitRecord<true>(entry, [&](const auto& record) { nSize += record.GetMemorySize(); })) {
            lgASSERT(false);
        }
    }
    return nSize;
}

}  // namespace xgm
