#pragma once
// Records what a remesher or reducer did to the edit copy of a surface
// region, so that the multi-region edit can map the edited region back onto
// the surface: the base (surface) mesh, the edit mesh, the tracked base
// boundary edges, the base -> edit vertex map and the history of collapses,
// splits and tip collapses in recording order. An operator may give it a
// change tracker bound to the base mesh; the change building then writes the
// tracked surface edits into the region's change.
//
// ApplyHistory replays, once and in recording order, the edits that touch a
// tracked edge: collapses and splits of the edit mesh's copies of tracked
// base boundary edges are repeated on the base mesh, so that afterwards the
// base mesh's boundary around the region matches the edited region edge for
// edge and the two can be welded. Edits inside the region leave the base
// mesh alone. Inconsistencies are reported as assertions and skipped.

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/Signal.h"
#include "mesh/core/IDMap.h"

namespace xgm {

class MeshChangeTracker;
class MeshRefinementWatcher;
class VFTriangleMesh;

// One recorded edit of the edit mesh (edit-mesh vertex ids).
struct HistoryEntry
{
    virtual ~HistoryEntry() = default;
    virtual void Apply(MeshRefinementWatcher& watcher) = 0;
};

struct EdgeCollapseHistoryEntry : public HistoryEntry
{
    EdgeCollapseHistoryEntry(unsigned vKept, unsigned vRemoved) : m_keptVertex(vKept), m_removedVertex(vRemoved) {}
    void Apply(MeshRefinementWatcher& watcher) override;
    unsigned m_keptVertex;
    unsigned m_removedVertex;
};

struct EdgeSplitHistoryEntry : public HistoryEntry
{
    EdgeSplitHistoryEntry(unsigned a, unsigned b, unsigned vNew) : m_vertexA(a), m_vertexB(b), m_newVertex(vNew) {}
    void Apply(MeshRefinementWatcher& watcher) override;
    unsigned m_vertexA;
    unsigned m_vertexB;
    unsigned m_newVertex;
};

struct TipCollapseHistoryEntry : public HistoryEntry
{
    TipCollapseHistoryEntry(unsigned vRemoved, const unsigned nTriangle[3])
        : m_removedVertex(vRemoved), m_triangle{nTriangle[0], nTriangle[1], nTriangle[2]}
    {
    }
    void Apply(MeshRefinementWatcher& watcher) override;
    unsigned m_removedVertex;
    unsigned m_triangle[3];
};

class MeshRefinementWatcher
{
public:
    using ListenerSignal = Signal<MeshRefinementWatcher*>;

    /// Keeps both meshes (not owned), the pairs as an ordered set and a copy
    /// of the base -> edit vertex map; empty history, no change tracker.
    MeshRefinementWatcher(VFTriangleMesh* pOriginalMesh, VFTriangleMesh* pEditMesh,
                          const std::vector<std::pair<unsigned, unsigned>>& vEdges, const IDMap& originalToEdit);
    ~MeshRefinementWatcher();

    void OnEdgeCollapse(unsigned vKept, unsigned vRemoved);
    void OnEdgeSplit(unsigned a, unsigned b, unsigned vNew);
    /// The three vertices of tID are read from the edit mesh now.
    void OnTipCollapse(unsigned vRemoved, unsigned tID);

    /// Every entry's replay, in recording order; only the first call replays.
    void ApplyHistory();
    /// Repeats the collapse of edit edge (kept, removed) on the base mesh when
    /// the base edge of their base vertices is tracked; updates the map and
    /// re-keys the tracked edges of the removed vertex onto the kept one.
    void ReplayEdgeCollapse(unsigned keptVertex, unsigned removedVertex);
    /// Tells every connected listener, with this watcher.
    void NotifyListeners() { m_Listeners.Emit(this); }
    ListenerSignal& GetListeners() { return m_Listeners; }

    const std::vector<std::shared_ptr<HistoryEntry>>& GetHistory() const { return m_vHistory; }
    const std::set<std::pair<unsigned, unsigned>>& GetTrackedEdges() const { return m_TrackedEdges; }

    VFTriangleMesh& m_originalMesh;
    VFTriangleMesh& m_editMesh;
    std::set<std::pair<unsigned, unsigned>> m_TrackedEdges;
    /// GetNew: base -> edit; GetOld: edit -> base.
    IDMap m_originalToEdit;
    std::vector<std::shared_ptr<HistoryEntry>> m_vHistory;
    std::shared_ptr<MeshChangeTracker> m_pChangeTracker;

private:
    ListenerSignal m_Listeners;
    bool m_bHistoryApplied = false;
};

}  // namespace xgm
