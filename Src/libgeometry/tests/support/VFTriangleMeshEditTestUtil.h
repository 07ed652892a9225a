/*
 * Supplies tests of mesh edits with starting surfaces, ways to predict an edit and ways to judge
 * its result. The surface builders go through AddTriangles, which numbers corners relative to the
 * first new vertex. TriangleList turns a mesh into bare corner triples; CollapsedList rewrites
 * such a list as a collapse would, and IsOrientedManifold or EulerCharacteristic then judge it
 * without touching the mesh. SameMesh compares what two meshes hold now, while SameNextIDs
 * compares what they hand out next. Since SameNextIDs appends to both meshes, it has to come after
 * any SameMesh check on the same pair.
 */
#pragma once
// Support of the topological-edit tests: closed and open test surfaces, a
// manifold check that works on a plain triangle list (so it can also judge a
// collapse before it is made), an exact slot-by-slot comparison of two meshes,
// and a vertex attribute that records what the mesh tells it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VertexAttribute.h"

namespace edittest {

using xgm::IMesh;
using Tri = std::array<unsigned, 3>;

// A mesh whose vertex records (auxiliary values, flags) the tests can read and set.
class EditMesh : public meshtest::InspectableMesh
{
public:
    void SetAux(unsigned vID, const Wm4::Vector2f& vAux) { SetVertexAux(vID, vAux); }
    uint32_t TriangleFlags(unsigned tID) const { return m_TriangleFlags.Get(tID); }
};

// Records every call in order.
class RecordingAttribute : public xgm::VertexAttribute
{
public:
    struct Event
    {
        std::string sKind;  // "added", "removed" or "interpolated"
        unsigned vID;
        // Stays empty for added and removed vertices; for a blend it holds the source ids in the
        // order the mesh passed them, and that order counts in operator==.
        std::vector<unsigned> vSources;
        bool operator==(const Event& other) const
        {
            return sKind == other.sKind && vID == other.vID && vSources == other.vSources;
        }
    };
    std::vector<Event> events;

    // Resizes leave no event, so an expected event list names only additions, removals and blends.
    void Resize(unsigned) override {}
    void OnVertexAdded(unsigned vID) override { events.push_back({"added", vID, {}}); }
    void OnVertexRemoved(unsigned vID) override { events.push_back({"removed", vID, {}}); }
    void OnVertexInterpolated(unsigned vID, const unsigned* pSources, size_t nCount) override
    {
        // Copies the ids out of the caller's array, so the event stays valid after the call
        // returns.
        events.push_back({"interpolated", vID, std::vector<unsigned>(pSources, pSources + nCount)});
    }
};

// Lets GoogleTest print readable events when a comparison fails. It sits in the namespace that
// encloses Event, so argument-dependent lookup finds it.
inline std::ostream& operator<<(std::ostream& out, const RecordingAttribute::Event& e)
{
    out << e.sKind << " " << e.vID;
    for (unsigned v : e.vSources) {
        out << " " << v;
    }
    return out;
}

// ---- Test surfaces (consistently oriented, normals pointing outward) --------------------

inline void AddTriangles(xgm::VFTriangleMesh& mesh, const std::vector<Wm4::Vector3f>& vPositions,
                         const std::vector<Tri>& vTris)
{
    // Corner indices in vTris count from this id bound. That works only if the appends below hand
    // out consecutive ids starting here, so the mesh should have no freed vertex slots waiting for
    // reuse.
    const unsigned nBase = mesh.GetMaxVertexID();
    for (const Wm4::Vector3f& p : vPositions) {
        // The normal is the direction from the origin to the vertex, so it points outward only for
        // shapes built around the origin, and no position may be the origin itself.
        Wm4::Vector3f n = p;
        n.Normalize();
        mesh.AppendVertex(p, &n);
    }
    for (const Tri& t : vTris) {
        mesh.AppendTriangle(nBase + t[0], nBase + t[1], nBase + t[2]);
    }
}

// An icosahedron with every triangle split into four nSubdivisions times, on the
// unit sphere: 12, 42, 162 vertices for 0, 1, 2 subdivisions.
inline void AddIcosphere(xgm::VFTriangleMesh& mesh, unsigned nSubdivisions)
{
    // The golden ratio, about 1.618. The raw corners below lie about 1.902 from the origin, the
    // root of 1 + t * t, and reach the unit sphere only in the final normalisation.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Wm4::Vector3f> vPositions = {
        {-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
        {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<Tri> vTris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    // Each step adds one vertex per edge and turns every triangle into four: 12 vertices and 30
    // edges give 42 vertices, then 42 and 120 give 162, while the triangles go from 20 to 80 to
    // 320.
    for (unsigned nStep = 0; nStep < nSubdivisions; ++nStep) {
        std::map<std::pair<unsigned, unsigned>, unsigned> midpoints;
        // Returns the one vertex shared by both triangles on an edge. The two run along the edge
        // in opposite directions, so the key is the ordered pair; without the lookup each would
        // make its own midpoint and the surface would come apart along every edge.
        auto Midpoint = [&](unsigned a, unsigned b) {
            const auto key = meshtest::Ordered(a, b);
            auto it = midpoints.find(key);
            if (it != midpoints.end()) {
                return it->second;
            }
            vPositions.push_back((vPositions[a] + vPositions[b]) * 0.5f);
            midpoints[key] = static_cast<unsigned>(vPositions.size() - 1);
            return static_cast<unsigned>(vPositions.size() - 1);
        };
        std::vector<Tri> vFiner;
        for (const Tri& tri : vTris) {
            const unsigned ab = Midpoint(tri[0], tri[1]);
            const unsigned bc = Midpoint(tri[1], tri[2]);
            const unsigned ca = Midpoint(tri[2], tri[0]);
            // Three corner triangles and the middle one, all wound like the parent, so the outward
            // orientation carries through every step.
            vFiner.push_back({tri[0], ab, ca});
            vFiner.push_back({tri[1], bc, ab});
            vFiner.push_back({tri[2], ca, bc});
            vFiner.push_back({ab, bc, ca});
        }
        vTris.swap(vFiner);
    }
    for (Wm4::Vector3f& p : vPositions) {
        p.Normalize();
    }
    AddTriangles(mesh, vPositions, vTris);
}

// The unit cube, two triangles per face.
inline void AddCube(xgm::VFTriangleMesh& mesh)
{
    std::vector<Wm4::Vector3f> vPositions;
    for (unsigned i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the x, y and z side: i = 5 is binary 101 and gives (0.5,
        // -0.5, 0.5). The cube is centred on the origin, as the normals in AddTriangles need.
        vPositions.push_back(Wm4::Vector3f(static_cast<float>(i & 1) - 0.5f, static_cast<float>((i >> 1) & 1) - 0.5f,
                                           static_cast<float>((i >> 2) & 1) - 0.5f));
    }
    AddTriangles(mesh, vPositions,
                 {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                  {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}});
}

// The smallest closed surface here, in which every two vertices share an edge. No edge of it can
// collapse: merging 1 into 0 drops two triangles and leaves {0, 3, 2} and {0, 2, 3}, which
// IsOrientedManifold rejects as two triangles on the same vertices.
inline void AddTetrahedron(xgm::VFTriangleMesh& mesh)
{
    AddTriangles(mesh, {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// Apex 0 on top, apex 1 below, equator 2, 3, 4.
inline void AddBipyramid(xgm::VFTriangleMesh& mesh)
{
    // The equator 2, 3, 4 is a ring of three edges with no triangle across it, so collapsing one
    // of its edges folds the surface flat. Merging 3 into 2 leaves {0, 2, 4} and {0, 4, 2}, while
    // merging 2 into 0 leaves a proper tetrahedron.
    AddTriangles(mesh, {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-0.5f, 0.87f, 0}, {-0.5f, -0.87f, 0}},
                 {{0, 2, 3}, {0, 3, 4}, {0, 4, 2}, {1, 3, 2}, {1, 4, 3}, {1, 2, 4}});
}

// ---- Plain triangle lists ---------------------------------------------------------------

inline std::vector<Tri> TriangleList(const xgm::VFTriangleMesh& mesh)
{
    // Freed slots are skipped, so a position in this list equals the triangle id only while the
    // mesh has no gaps.
    std::vector<Tri> vTris;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            const unsigned* p = mesh.GetTriangle(tID);
            vTris.push_back({p[0], p[1], p[2]});
        }
    }
    return vTris;
}

// The triangle list after merging vErase into vKeep: the triangles on both go.
inline std::vector<Tri> CollapsedList(const std::vector<Tri>& vTris, unsigned vKeep, unsigned vErase)
{
    std::vector<Tri> vResult;
    // Taken by value, because the corners are rewritten below while the caller's list stays as it
    // was.
    for (Tri t : vTris) {
        const bool bHasKeep = t[0] == vKeep || t[1] == vKeep || t[2] == vKeep;
        const bool bHasErase = t[0] == vErase || t[1] == vErase || t[2] == vErase;
        // Such a triangle would end up with vKeep twice. Any other triangle holds at most one of
        // the two vertices, so the renaming below cannot make it repeat a corner.
        if (bHasKeep && bHasErase) {
            continue;
        }
        for (unsigned& v : t) {
            v = v == vErase ? vKeep : v;
        }
        vResult.push_back(t);
    }
    return vResult;
}

// V - E + F of the surface the triangles make (vertices without triangles do not count).
inline int EulerCharacteristic(const std::vector<Tri>& vTris)
{
    // Sets count a shared corner or side once, whichever way a triangle runs along it. A
    // tetrahedron gives 4 - 6 + 4 = 2, and a closed torus gives 0.
    std::set<unsigned> vertices;
    std::set<std::pair<unsigned, unsigned>> edges;
    for (const Tri& t : vTris) {
        for (int j = 0; j < 3; ++j) {
            vertices.insert(t[j]);
            edges.insert(meshtest::Ordered(t[j], t[(j + 1) % 3]));
        }
    }
    return static_cast<int>(vertices.size()) - static_cast<int>(edges.size()) + static_cast<int>(vTris.size());
}

// Uses the mesh's own counters, so a vertex without triangles raises the result by one here but
// not in the list overload.
inline int EulerCharacteristic(const xgm::VFTriangleMesh& mesh)
{
    return static_cast<int>(mesh.GetVertexCount()) - static_cast<int>(mesh.GetEdgeCount()) +
           static_cast<int>(mesh.GetTriangleCount());
}

// An oriented 2-manifold (closed when bClosed): no triangle repeats a vertex
// or the vertex set of another, and around every vertex the far sides of its
// triangles chain up, head to tail, into one closed ring (one open fan on the
// boundary of an open surface). A non-manifold edge, a pinched vertex or a
// flipped triangle breaks the chain.
inline ::testing::AssertionResult IsOrientedManifold(const std::vector<Tri>& vTris, bool bClosed)
{
    std::set<Tri> vertexSets;
    std::map<unsigned, std::vector<std::pair<unsigned, unsigned>>> links;
    for (const Tri& t : vTris) {
        if (t[0] == t[1] || t[0] == t[2] || t[1] == t[2]) {
            return ::testing::AssertionFailure() << "degenerate triangle";
        }
        Tri sorted = t;
        std::sort(sorted.begin(), sorted.end());
        // Sorting discards the winding, so a triangle and its flipped twin also count as a repeat.
        if (!vertexSets.insert(sorted).second) {
            return ::testing::AssertionFailure() << "two triangles on " << sorted[0] << " " << sorted[1] << " "
                                                 << sorted[2];
        }
        for (int j = 0; j < 3; ++j) {
            // For each corner, stores the opposite side in winding order: triangle (a, b, c) gives
            // b to c around a, c to a around b, and a to b around c.
            links[t[j]].push_back(std::make_pair(t[(j + 1) % 3], t[(j + 2) % 3]));
        }
    }
    for (const auto& entry : links) {
        std::map<unsigned, unsigned> next;
        std::set<unsigned> heads;
        for (const auto& side : entry.second) {
            // Each neighbour may begin one side and end one side at most. A second use means that
            // two triangles run along the same edge in the same direction, through a flipped
            // triangle or a third triangle on the edge.
            if (!next.insert(side).second || !heads.insert(side.second).second) {
                return ::testing::AssertionFailure() << "vertex " << entry.first << " has a non-manifold fan";
            }
        }
        std::vector<unsigned> starts;
        for (const auto& side : next) {
            // A neighbour that begins a side but ends none is where an open fan starts. A closed
            // ring has no such neighbour.
            if (heads.count(side.first) == 0) {
                starts.push_back(side.first);
            }
        }
        if (starts.size() > 1 || (bClosed && !starts.empty())) {
            return ::testing::AssertionFailure() << "vertex " << entry.first << " has " << starts.size()
                                                 << " open fans";
        }
        // Follows the sides from the open end, or from any neighbour when there is none, and
        // counts them until the chain ends or returns to its start.
        unsigned v = starts.empty() ? next.begin()->first : starts[0];
        size_t nVisited = 0;
        while (nVisited <= next.size()) {
            auto it = next.find(v);
            if (it == next.end()) {
                break;
            }
            ++nVisited;
            v = it->second;
            if (starts.empty() && v == next.begin()->first) {
                break;
            }
        }
        // A shorter walk means that some triangles hang together only through this vertex. Where
        // two tetrahedra share one vertex, it has 6 sides but the walk closes after 3. An open fan
        // beside a closed ring also ends up here, since it has just one start.
        if (nVisited != next.size()) {
            return ::testing::AssertionFailure() << "vertex " << entry.first << " has " << next.size()
                                                 << " triangles in more than one fan";
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- Exact comparison -------------------------------------------------------------------

// Same slots in use, same records, same adjacency lists in the same order, same
// counts and next group id.
inline ::testing::AssertionResult SameMesh(const EditMesh& a, const EditMesh& b)
{
    std::ostringstream error;
    auto Fail = [&]() { return ::testing::AssertionFailure() << error.str(); };
    // Comes first because the loops below run to the bounds of a and use the same ids in b.
    if (a.GetMaxVertexID() != b.GetMaxVertexID() || a.GetMaxTriangleID() != b.GetMaxTriangleID() ||
        a.GetMaxEdgeID() != b.GetMaxEdgeID() || a.GetVertexCount() != b.GetVertexCount() ||
        a.GetTriangleCount() != b.GetTriangleCount() || a.GetEdgeCount() != b.GetEdgeCount() ||
        a.NextGroupID() != b.NextGroupID()) {
        error << "counts, id bounds or next group id differ";
        return Fail();
    }
    for (unsigned vID = 0; vID < a.GetMaxVertexID(); ++vID) {
        if (a.IsVertex(vID) != b.IsVertex(vID)) {
            error << "vertex slot " << vID << " is used in one mesh only";
            return Fail();
        }
        // Both meshes agree on the slot by now, so testing a is enough before reading either
        // record.
        if (!a.IsVertex(vID)) {
            continue;
        }
        const auto& va = a.VertexRecord(vID);
        const auto& vb = b.VertexRecord(vID);
        std::vector<unsigned> trisA, trisB, edgesA, edgesB;
        // The lists are compared unsorted, so a mesh with the same connections but another list
        // order counts as different.
        a.GetVertexTriangles(vID, trisA, false);
        b.GetVertexTriangles(vID, trisB, false);
        a.GetVertexEdges(vID, edgesA, false);
        b.GetVertexEdges(vID, edgesB, false);
        if (va.vPosition != vb.vPosition || va.vNormal != vb.vNormal || va.vAux != vb.vAux ||
            va.vColor != vb.vColor || va.nFlags != vb.nFlags || a.VertexRefCount(vID) != b.VertexRefCount(vID) ||
            trisA != trisB || edgesA != edgesB) {
            error << "vertex " << vID << " differs";
            return Fail();
        }
    }
    for (unsigned tID = 0; tID < a.GetMaxTriangleID(); ++tID) {
        if (a.IsTriangle(tID) != b.IsTriangle(tID)) {
            error << "triangle slot " << tID << " is used in one mesh only";
            return Fail();
        }
        if (!a.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pa = a.GetTriangle(tID);
        const unsigned* pb = b.GetTriangle(tID);
        // Corners are compared place by place: (0, 1, 2) and (1, 2, 0) differ here, though they
        // are the same oriented triangle.
        if (pa[0] != pb[0] || pa[1] != pb[1] || pa[2] != pb[2] ||
            a.GetTriangleGroup(tID) != b.GetTriangleGroup(tID) ||
            a.GetTriangleSecondaryGroup(tID) != b.GetTriangleSecondaryGroup(tID) ||
            a.TriangleFlags(tID) != b.TriangleFlags(tID)) {
            error << "triangle " << tID << " differs";
            return Fail();
        }
    }
    for (unsigned eID = 0; eID < a.GetMaxEdgeID(); ++eID) {
        if (a.IsEdge(eID) != b.IsEdge(eID)) {
            error << "edge slot " << eID << " is used in one mesh only";
            return Fail();
        }
        if (!a.IsEdge(eID)) {
            continue;
        }
        std::vector<unsigned> trisA, trisB;
        a.GetEdgeTriangles(eID, trisA);
        b.GetEdgeTriangles(eID, trisB);
        unsigned evA[2], evB[2];
        a.GetEdgeV(eID, evA);
        b.GetEdgeV(eID, evB);
        // The order of an edge's triangles and of its two ends counts too.
        if (trisA != trisB || evA[0] != evB[0] || evA[1] != evB[1]) {
            error << "edge " << eID << " differs";
            return Fail();
        }
    }
    return ::testing::AssertionSuccess();
}

// Appends to both meshes and compares the ids they hand out: equal free lists
// give equal ids. Changes both meshes.
inline ::testing::AssertionResult SameNextIDs(xgm::VFTriangleMesh& a, xgm::VFTriangleMesh& b)
{
    // Four rounds draw 12 vertex ids and 4 triangle ids from each mesh, so the comparison reaches
    // that far into the free lists. Edge ids are not compared.
    for (int nRound = 0; nRound < 4; ++nRound) {
        unsigned va[3], vb[3];
        for (int j = 0; j < 3; ++j) {
            // The three points lie on one line, so the triangle has no area; only the ids matter
            // here.
            va[j] = a.AppendVertex(Wm4::Vector3f(static_cast<float>(j), 0.0f, 9.0f));
            vb[j] = b.AppendVertex(Wm4::Vector3f(static_cast<float>(j), 0.0f, 9.0f));
            if (va[j] != vb[j]) {
                return ::testing::AssertionFailure() << "next vertex ids " << va[j] << " and " << vb[j];
            }
        }
        const unsigned ta = a.AppendTriangle(va[0], va[1], va[2]);
        const unsigned tb = b.AppendTriangle(vb[0], vb[1], vb[2]);
        if (ta != tb) {
            return ::testing::AssertionFailure() << "next triangle ids " << ta << " and " << tb;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every live edge id.
inline std::vector<unsigned> EdgeIDs(const xgm::VFTriangleMesh& mesh)
{
    // The ids are collected up front, so a test can edit the mesh while going through them, but an
    // edit may free an edge still in the list, so check IsEdge before using an id.
    std::vector<unsigned> vEdges;
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (mesh.IsEdge(eID)) {
            vEdges.push_back(eID);
        }
    }
    return vEdges;
}

// Gives every vertex a colour and auxiliary pair of its own, so blends show.
inline void PaintVertices(EditMesh& mesh)
{
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            const float f = static_cast<float>(vID);
            // The values are linear in the id, so an even blend of vertices 10 and 20 shows as
            // alpha 15 and auxiliary pair (15, -30). They serve as markers and may leave the 0 to
            // 1 range of a real colour.
            mesh.SetVertexColor(vID, Wm4::Vector4f(f * 0.01f, 1.0f - f * 0.01f, 0.5f, f));
            mesh.SetAux(vID, Wm4::Vector2f(f, -2.0f * f));
        }
    }
}

}  // namespace edittest
