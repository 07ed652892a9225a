#pragma once
// What MeshChangeSet and SurfaceChange do alike with their entry lists: both
// entry types hold a region replacement, a vertex change or a nested mesh
// change set under the same member names (SurfaceChange's entries hold more
// kinds besides), and both walk their list forward or backward.

#include <memory>
#include <utility>
#include <vector>

#include "mesh/surface/GSurface.h"
#include "mesh/changes/ISurfaceChangeRecord.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/changes/VertexChange.h"

namespace xgm {

namespace detail {

// An entry holding only the given record.
template <class Entry, class Record>
Entry MakeEntry(std::shared_ptr<Record> Entry::*pField, std::shared_ptr<Record> pRecord)
{
    Entry entry;
    entry.*pField = std::move(pRecord);
    return entry;
}

// Calls fn on every entry, in list order when bForward and in reverse order
// otherwise. Backward walks a reversed copy that shares the records; the list
// itself keeps its order.
template <class Entry, class Fn>
void ForEach(const std::vector<Entry>& vEntries, bool bForward, Fn&& fn)
{
    std::vector<Entry> vReversed;
    if (!bForward) {
        vReversed.assign(vEntries.rbegin(), vEntries.rend());
    }
    for (const Entry& entry : bForward ? vEntries : vReversed) {
        fn(entry);
    }
}

// Calls visit on the entry's region replacement, vertex change or nested set
// (the first one it holds); false when it holds none of them.
template <class Entry, class Visit>
bool VisitMeshLevel(const Entry& entry, Visit&& visit)
{
    if (entry.m_pMeshChange) {
        visit(*entry.m_pMeshChange);
    } else if (entry.m_pVertexChange) {
        visit(*entry.m_pVertexChange);
    } else if (entry.m_pMeshChangeSet) {
        visit(*entry.m_pMeshChangeSet);
    } else {
        return false;
    }
    return true;
}

// Applies the entry's region replacement, vertex change or nested set; false
// when it holds none of them. A vertex change needs the surface's mesh (it is
// skipped without one) and sets bMovedVertices: the caller clears the BV tree
// once at the end.
template <class Entry>
bool ApplyMeshLevel(const Entry& entry, GSurface& surface, bool bForward, bool bUpdateOctree, bool bUpdatePolygons,
                    bool& bMovedVertices)
{
    if (entry.m_pMeshChange) {
        entry.m_pMeshChange->Apply(surface, bForward, bUpdateOctree, bUpdatePolygons, nullptr);
    } else if (entry.m_pVertexChange) {
        if (surface.GetMesh() != nullptr) {
            entry.m_pVertexChange->Apply(*surface.GetMesh(), bForward, bUpdateOctree ? &surface.GetOctree() : nullptr);
            bMovedVertices = true;
        }
    } else if (entry.m_pMeshChangeSet) {
        entry.m_pMeshChangeSet->Apply(surface, bForward, bUpdateOctree, bUpdatePolygons);
    } else {
        return false;
    }
    return true;
}

}  // namespace detail

}  // namespace xgm
