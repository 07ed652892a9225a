#pragma once
// Turns a long, scattered mesh edit into one region-replacement undo record.
//
// While an edit runs (a remeshing pass, a brush stroke with refinement, a
// boolean, a mirror, a boundary join), the editing code reports every vertex
// and triangle to the tracker just before it changes it. The first report of
// an element saves its prior state: for a vertex its position, normal, colour,
// auxiliary values and flag word; for a triangle its corners and groups, plus
// its UV triangle and UV vertex positions in every attached UV layer. Later
// reports of the same element cost one bit test.
//
// AccumulateChange then builds a MeshChange: the removed part from the saved
// states, the added part cut from the current mesh (every triangle that is new
// or was reported and still lives), the id maps tying both to the mesh, and
// each layer's prior UV triangles. Applied backward it undoes the whole edit,
// applied forward it redoes it. GetVertexChange is the lighter record for
// edits that only moved vertices.
//
// Only elements live when tracking began and below the id bounds taken then
// are ever saved; elements created later are found as new. UV records are
// kept per layer and each layer's become a compact snapshot of its own in the
// change, so layers with different seams or vertex numbering each get back
// exactly their own triangles.
//
// Life cycle: construct; optionally AddUVLayer and SetCheckChanges;
// Initialize(mesh) starts the first tracking period; after each edit
// AccumulateChange (or GetVertexChange), then BeginTracking before the next.
// The tracker never changes the mesh or the layers, takes no locks, and the
// mesh must not change while a change is being built.

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/BitSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class IDMap;
class MeshChange;
class UVLayerMesh;
class VertexChange;

// Saved states by element id, each id once. They are appended in report
// order into one list, which keeps its storage from one tracking period to
// the next, and read in ascending id order: the list is sorted by id when it
// is next read after an append out of order.
template <class T>
class SavedStates
{
public:
    using value_type = std::pair<unsigned, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // The state of an id not saved yet (the caller's bit marks keep each id once).
    T& Append(unsigned nID)
    {
        m_bSorted = m_bSorted && (m_vStates.empty() || m_vStates.back().first < nID);
        m_vStates.emplace_back(nID, T());
        return m_vStates.back().second;
    }
    void clear()
    {
        m_vStates.clear();
        m_bSorted = true;
    }
    size_t size() const { return m_vStates.size(); }
    bool empty() const { return m_vStates.empty(); }

    iterator begin() { return Sorted().begin(); }
    iterator end() { return Sorted().end(); }
    const_iterator begin() const { return Sorted().cbegin(); }
    const_iterator end() const { return Sorted().cend(); }
    iterator find(unsigned nID)
    {
        std::vector<value_type>& v = Sorted();
        auto it = std::lower_bound(v.begin(), v.end(), nID, IdBelow);
        return it != v.end() && it->first == nID ? it : v.end();
    }
    const_iterator find(unsigned nID) const { return const_cast<SavedStates*>(this)->find(nID); }
    size_t count(unsigned nID) const { return find(nID) != end() ? 1 : 0; }
    const T& at(unsigned nID) const
    {
        const_iterator it = find(nID);
        if (it == end()) {
            throw std::out_of_range("no saved state for this id");
        }
        return it->second;
    }

private:
    static bool IdBelow(const value_type& entry, unsigned nID) { return entry.first < nID; }
    std::vector<value_type>& Sorted() const
    {
        if (!m_bSorted) {
            std::sort(m_vStates.begin(), m_vStates.end(),
                      [](const value_type& a, const value_type& b) { return a.first < b.first; });
            m_bSorted = true;
        }
        return m_vStates;
    }

    mutable std::vector<value_type> m_vStates;
    mutable bool m_bSorted = true;
};

class MeshChangeTracker
{
public:
    struct SavedVertex
    {
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vNormal;
        Wm4::Vector4f vColor;
        Wm4::Vector2f vAux;
        uint32_t nFlags = 0;
        // The vertex's id in the removed sub-mesh, set by AccumulateChange.
        unsigned nNewIndex = 0;
    };

    struct SavedTriangle
    {
        unsigned nTri[3] = {IMesh::InvalidID, IMesh::InvalidID, IMesh::InvalidID};
        unsigned nGroupID = 0;
        unsigned nGroupID2 = IMesh::InvalidID;
    };

    struct SavedUVTriangle
    {
        unsigned nTri[3] = {IMesh::InvalidID, IMesh::InvalidID, IMesh::InvalidID};
        unsigned nGroupID = 0;
    };

    // What a layer vertex holds besides its triangles, so that one the edit
    // removes comes back exactly.
    struct SavedUVVertex
    {
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vNormal;
        Wm4::Vector4f vColor;
        Wm4::Vector2f vAux;
        // The vertex's id in the layer's snapshot, set by AccumulateChange.
        unsigned nNewIndex = 0;
    };

    MeshChangeTracker();
    ~MeshChangeTracker();
    MeshChangeTracker(const MeshChangeTracker&) = delete;
    MeshChangeTracker& operator=(const MeshChangeTracker&) = delete;

    // A layer whose triangles mirror the mesh's (not owned; null is ignored).
    // Attach every layer of the surface, in the surface's order, before
    // Initialize: the k-th attached layer's parts go to layer k of the change.
    void AddUVLayer(UVLayerMesh* pLayer);
    // Check mode: keep a copy of the mesh and verify every change built.
    void SetCheckChanges(bool bCheck) { m_bCheckChanges = bCheck; }

    // Binds the mesh (not owned) and starts tracking without a mesh copy.
    void Initialize(VFTriangleMesh* pMesh);
    // Starts a new tracking period on the bound mesh: forgets every saved
    // state and takes the id bounds. With bCopyMesh (or in check mode) keeps
    // an id-preserving copy of the mesh for TestChange.
    void BeginTracking(bool bCopyMesh);
    // Takes other's saved states, id bounds and added part, as if this
    // tracker had heard the edits other heard; keeps its own mesh and layers,
    // which must hold what other's hold.
    void CopyRecordsFrom(const MeshChangeTracker& other);

    // Save the prior state once; ids at or above the bounds taken when
    // tracking began, and repeated reports, are ignored.
    void MarkVertexModified(unsigned vID);
    void MarkVerticesModified(const std::vector<unsigned>& vVertices);
    void MarkTriangleModified(unsigned tID);
    void MarkTrianglesModified(const std::vector<unsigned>& vTriangles);
    // MarkTriangleModified for every triangle around the vertex.
    void MarkVertexTrianglesModified(unsigned vID);

    // Fills a fresh change from the saved states and the current mesh. Runs
    // TestChange in check mode or when bTest is set; returns its result when
    // bTest is set, otherwise true.
    bool AccumulateChange(MeshChange& change, bool bTest);
    // Adds every saved vertex that still exists, with its saved and current
    // values. bTest is not supported (reported, then ignored). Returns true.
    bool GetVertexChange(VertexChange& change, bool bTest);
    // Applies the change forward to a copy of the mesh copy and backward to a
    // copy of the tracked mesh, and compares each result's triangles with the
    // other state. Writes the outcome to the debug output.
    bool TestChange(MeshChange& change, bool bBreakOnFailure);

    // ---- Queries (tests, diagnostics) ---------------------------------------------

    VFTriangleMesh* GetMesh() const { return m_pMesh; }
    const SavedStates<SavedVertex>& GetSavedVertices() const { return m_vVertices; }
    const SavedStates<SavedTriangle>& GetSavedTriangles() const { return m_vTriangles; }
    // The triangles the last AccumulateChange found new or changed, ascending.
    const std::vector<unsigned>& GetAddedTriangles() const { return m_vAddedTriangles; }

private:
    void VerifyUntouchedTriangles() const;
    void ReportInsertMeshLoops(const IDMap& subToMesh) const;
    // The removed UV part of every layer (a compact snapshot of the saved
    // records), and the added one.
    void StoreUVParts(MeshChange& change);

    VFTriangleMesh* m_pMesh;
    std::vector<UVLayerMesh*> m_vUVLayers;

    SavedStates<SavedVertex> m_vVertices;
    unsigned m_nVertexBound;
    BitSet m_ModifiedVertices;

    SavedStates<SavedTriangle> m_vTriangles;
    unsigned m_nTriangleBound;
    BitSet m_ModifiedTriangles;
    BitSet m_UntouchedTriangles;

    // Per attached layer (same order as m_vUVLayers): saved UV triangles by
    // triangle id, saved UV vertices by layer vertex id.
    std::vector<std::map<unsigned, SavedUVTriangle>> m_vSavedUVTriangles;
    std::vector<std::map<unsigned, SavedUVVertex>> m_vSavedUVVertices;
    // Per attached layer: its next group id and id bounds when tracking began.
    struct UVLayerState
    {
        unsigned nNextGroupID = 0, nVertexBound = 0, nTriangleBound = 0;
    };
    std::vector<UVLayerState> m_vUVLayerStates;

    VFTriangleMesh m_AddedSubMesh;
    std::vector<unsigned> m_vAddedTriangles;

    bool m_bCheckChanges;
    VFTriangleMesh m_copyMesh;
};

}  // namespace xgm
