/*
 * Finds triangles on the same three vertices by comparing normalised corner keys, and parts
 * touching sheets by regrouping the triangles around each affected vertex. SeparateTouchingSheets
 * first decides everything while the triangles are unchanged, going from pairs at an edge to
 * classes at a vertex, and only then rewrites triangles and polygon corners. The two removing
 * functions collect ids first and hand them to RemoveFromSurface, which keeps the mesh, the UV
 * layers and the polygons in step. MendReadSurface runs the three passes in an order they depend
 * on.
 */
#include "mesh/io/TwinTriangleRepair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/EdgeWingPairing.h"
#include "mesh/surface/GSurface.h"

namespace xgm {

// Named rather than anonymous: the library is compiled in batches of files.
namespace readrepair {

const unsigned kInvalid = VFTriangleMesh::InvalidID;

// Removes the triangles from the mesh, the surface's UV layers and polygons.
void RemoveFromSurface(GSurface& surface, const std::vector<unsigned>& vRemoved)
{
    VFTriangleMesh& mesh = *surface.GetMesh();
    for (unsigned tID : vRemoved) {
        mesh.RemoveTriangle(tID);
    }
    for (unsigned i = 0; i < surface.GetUVLayerCount(); ++i) {
        UVLayerMesh* pLayer = surface.GetUVLayer(i, false);
        if (pLayer == nullptr) {
            continue;
        }
        for (unsigned tID : vRemoved) {
            // The layers use the triangle ids of the mesh, but a layer need not hold every
            // triangle.
            if (pLayer->IsTriangle(tID)) {
                pLayer->RemoveTriangle(tID);
            }
        }
    }
    if (surface.GetPolygons() != nullptr) {
        surface.GetPolygons()->RemovePolygonsOfTriangles(vRemoved);
    }
}

std::array<unsigned, 3> CornersOf(const VFTriangleMesh& mesh, unsigned tID)
{
    const unsigned* v = mesh.GetTriangle(tID);
    return {v[0], v[1], v[2]};
}

// The corners in their cyclic order, starting at the smallest id: equal for
// two triangles exactly when they repeat each other in the same order.
std::array<unsigned, 3> CyclicKey(std::array<unsigned, 3> v)
{
    // For (7, 3, 5) the smallest id is at index 1, and the rotation gives (3, 5, 7). The reversed
    // triangle (5, 3, 7) gives (3, 7, 5), so the two stay different.
    const size_t nFirst = static_cast<size_t>(std::min_element(v.begin(), v.end()) - v.begin());
    std::rotate(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(nFirst), v.end());
    return v;
}

// Compares the sorted corners, so the direction in which either triangle runs does not matter.
bool SameVertexSet(const VFTriangleMesh& mesh, unsigned t1, unsigned t2)
{
    std::array<unsigned, 3> a = CornersOf(mesh, t1), b = CornersOf(mesh, t2);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

Wm4::Vector3d Position(const VFTriangleMesh& mesh, unsigned vID)
{
    const Wm4::Vector3f& p = mesh.GetVertexRef(vID);
    return Wm4::Vector3d(p[0], p[1], p[2]);
}

// Pairs the triangles of edge eID as the closed sheets they belong to
// (PairEdgeWings). bComplete tells whether every triangle got a partner.
std::vector<std::pair<unsigned, unsigned>> PairAroundEdge(const VFTriangleMesh& mesh, unsigned eID,
                                                          const std::vector<unsigned>& vTris, bool& bComplete)
{
    bComplete = false;
    unsigned ev[2];
    mesh.GetEdgeV(eID, ev);
    std::vector<EdgeWing> vWings;
    for (unsigned tID : vTris) {
        const unsigned* v = mesh.GetTriangle(tID);
        int j = 0;
        while (j < 3 && v[j] != ev[0]) {
            ++j;
        }
        // A triangle without the edge's first vertex cannot be given a direction, so the edge is
        // reported as not paired, with bComplete still false.
        if (j == 3) {
            return {};
        }
        const unsigned nNext = v[(j + 1) % 3];
        EdgeWing wing;
        wing.nID = tID;
        // The direction is 1 when the triangle runs from ev[0] to ev[1]. For the edge (2, 5),
        // triangle (5, 9, 2) has 2 at j = 2 and then 5, so it gets 1 and its third vertex is v[(2
        // + 2) % 3] = 9. Triangle (2, 9, 5) goes from 2 to 9, so it gets -1, again with 9 as the
        // third.
        wing.nDirection = nNext == ev[1] ? 1 : -1;
        wing.nThird = nNext == ev[1] ? v[(j + 2) % 3] : nNext;
        wing.vThird = Position(mesh, wing.nThird);
        vWings.push_back(wing);
    }
    return PairEdgeWings(Position(mesh, ev[0]), Position(mesh, ev[1]), std::move(vWings), bComplete);
}

// Union-find over a few indices.
struct Classes
{
    std::vector<size_t> vParent;
    explicit Classes(size_t n) : vParent(n) { std::iota(vParent.begin(), vParent.end(), size_t(0)); }
    size_t Find(size_t i)
    {
        while (vParent[i] != i) {
            // Pointing each visited entry at its grandparent shortens later walks and leaves the
            // root unchanged.
            vParent[i] = vParent[vParent[i]];
            i = vParent[i];
        }
        return i;
    }
    void Join(size_t a, size_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a != b) {
            // The smaller root always wins, so a root is the lowest index of its class.
            // SeparateTouchingSheets relies on this to tell which class keeps the vertex. After
            // Join(2, 3) and Join(1, 3), Find(3) gives 1.
            vParent[std::max(a, b)] = std::min(a, b);
        }
    }
};

// Makes an unconnected vertex with the attributes of vID and returns its id; the caller moves
// triangles over to it. Everything is read into locals before AppendVertex, so no reference into
// the vertex data is held while the mesh grows.
unsigned CopyVertex(VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f vPosition, vNormal;
    mesh.GetVertex(vID, vPosition, &vNormal);
    Wm4::Vector4f vColour;
    mesh.GetVertexColor(vID, vColour);
    const Wm4::Vector2f vAux = mesh.GetVertexAux(vID);
    const unsigned vNew = mesh.AppendVertex(vPosition, &vNormal);
    if (vColour != Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f)) {
        mesh.SetVertexColor(vNew, vColour);
    }
    if (vAux != Wm4::Vector2f(0.0f, 0.0f)) {
        mesh.SetVertexAux(vNew, vAux);
    }
    return vNew;
}

}  // namespace readrepair

unsigned RemoveRepeatedTriangles(GSurface& surface)
{
    VFTriangleMesh* pMesh = surface.GetMesh();
    if (pMesh == nullptr || !pMesh->HasTwinTriangles()) {
        return 0;
    }
    // Ids ascend, so the first of each cyclic order seen is the lowest.
    std::map<std::array<unsigned, 3>, unsigned> firstOf;
    std::vector<unsigned> vRemoved;
    for (auto it = pMesh->TrianglesBegin(); it != pMesh->TrianglesEnd(); ++it) {
        // emplace does nothing when the key is already there, and its second value is then false:
        // the earlier triangle stays and this one is a repeat.
        if (!firstOf.emplace(readrepair::CyclicKey(readrepair::CornersOf(*pMesh, *it)), *it).second) {
            vRemoved.push_back(*it);
        }
    }
    // Removal waits until the walk is over, so the triangles are not changed under the iterator.
    readrepair::RemoveFromSurface(surface, vRemoved);
    return static_cast<unsigned>(vRemoved.size());
}

unsigned SeparateTouchingSheets(GSurface& surface)
{
    VFTriangleMesh* pMesh = surface.GetMesh();
    if (pMesh == nullptr) {
        return 0;
    }
    VFTriangleMesh& mesh = *pMesh;

    // The edges where sheets are parted, with the pairs of triangles that
    // stay joined across them.
    std::map<unsigned, std::vector<std::pair<unsigned, unsigned>>> parted;
    std::vector<unsigned> vTris;
    // With twins somewhere in the mesh, even an edge of two triangles has to be looked at, because
    // those two may be the twins.
    const bool bAnyTwins = mesh.HasTwinTriangles();
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        const unsigned eID = *it;
        if (!bAnyTwins && !mesh.IsNonManifold(eID)) {
            continue;  // two triangles at most, on different vertices
        }
        mesh.GetEdgeTriangles(eID, vTris);
        vTris.erase(std::remove(vTris.begin(), vTris.end(), readrepair::kInvalid), vTris.end());
        if (vTris.size() < 2) {
            continue;
        }
        bool bTwins = false;
        for (size_t i = 0; i < vTris.size() && !bTwins; ++i) {
            for (size_t k = i + 1; k < vTris.size() && !bTwins; ++k) {
                bTwins = readrepair::SameVertexSet(mesh, vTris[i], vTris[k]);
            }
        }
        if (vTris.size() == 2 && !bTwins) {
            continue;  // an ordinary edge
        }
        bool bComplete = false;
        std::vector<std::pair<unsigned, unsigned>> vPairs = readrepair::PairAroundEdge(mesh, eID, vTris, bComplete);
        // A complete pairing parts the edge. With twins the edge is parted even when the pairing
        // is incomplete; a triangle without a partner is then held to the others only through its
        // other edges.
        if (bComplete || bTwins) {
            parted.emplace(eID, std::move(vPairs));
        }
    }
    if (parted.empty()) {
        return 0;
    }

    // At every vertex of a parted edge, its triangles fall into the sheets
    // joined by its other edges and by the pairs across the parted ones. The
    // sheet holding the lowest triangle id keeps the vertex.
    std::set<unsigned> vertices;
    for (const auto& entry : parted) {
        unsigned ev[2];
        mesh.GetEdgeV(entry.first, ev);
        // Both ends are gathered once each, however many parted edges meet there, since the
        // regrouping below is done per vertex.
        vertices.insert(ev[0]);
        vertices.insert(ev[1]);
    }
    // Replacements are only noted here and applied after the last vertex. Changing a triangle now
    // would change the edges, and the edge ids in parted and the neighbours of later vertices
    // would no longer fit.
    std::vector<std::pair<unsigned, std::pair<unsigned, unsigned>>> vReplace;  // triangle, (old, new)
    std::vector<unsigned> vAround, vEdges;
    unsigned nAdded = 0;
    for (unsigned vID : vertices) {
        mesh.GetVertexTriangles(vID, vAround, false);
        // The order serves two purposes: indexOf searches by halves, and index 0 has to be the
        // lowest triangle id.
        std::sort(vAround.begin(), vAround.end());
        auto indexOf = [&vAround](unsigned tID) {
            return static_cast<size_t>(std::lower_bound(vAround.begin(), vAround.end(), tID) - vAround.begin());
        };
        readrepair::Classes classes(vAround.size());
        mesh.GetVertexEdges(vID, vEdges, false);
        for (unsigned eID : vEdges) {
            const auto found = parted.find(eID);
            if (found != parted.end()) {
                // Across a parted edge only the paired triangles are joined. This is what lets the
                // sheets fall into different classes.
                for (const auto& pair : found->second) {
                    classes.Join(indexOf(pair.first), indexOf(pair.second));
                }
                continue;
            }
            mesh.GetEdgeTriangles(eID, vTris);
            vTris.erase(std::remove(vTris.begin(), vTris.end(), readrepair::kInvalid), vTris.end());
            // An edge that is not parted holds all its triangles together, including an edge with
            // a fin. With fewer than two triangles the loop does nothing.
            for (size_t k = 1; k < vTris.size(); ++k) {
                classes.Join(indexOf(vTris[0]), indexOf(vTris[k]));
            }
        }
        // Roots are the lowest index of their class, so the class of the
        // lowest triangle has root 0; every other root founds a new vertex.
        std::map<size_t, unsigned> newVertexOf;
        // With six triangles in the classes {0, 1, 2} and {3, 4, 5}, the first three keep vID.
        // Index 3 makes one copy, which 4 and 5 then find in newVertexOf.
        for (size_t i = 0; i < vAround.size(); ++i) {
            const size_t nRoot = classes.Find(i);
            if (nRoot == 0) {
                continue;
            }
            auto it = newVertexOf.find(nRoot);
            if (it == newVertexOf.end()) {
                it = newVertexOf.emplace(nRoot, readrepair::CopyVertex(mesh, vID)).first;
                ++nAdded;
            }
            vReplace.push_back({vAround[i], {vID, it->second}});
        }
    }
    // A parted edge adds nothing when the triangles at both its ends are still joined by way of
    // other edges.
    if (vReplace.empty()) {
        return 0;
    }

    // A triangle can have an entry for each of its corners. Sorting puts these next to each other,
    // so the triangle is set once with all its new corners.
    std::sort(vReplace.begin(), vReplace.end());
    MeshPolygons* pPolygons = surface.GetPolygons();
    std::map<int, std::map<unsigned, unsigned>> polygonCorners;
    for (size_t i = 0; i < vReplace.size();) {
        const unsigned tID = vReplace[i].first;
        std::array<unsigned, 3> v = readrepair::CornersOf(mesh, tID);
        const int nPolygon = pPolygons != nullptr ? pPolygons->GetPolygonID(tID) : MeshPolygons::InvalidID;
        for (; i < vReplace.size() && vReplace[i].first == tID; ++i) {
            for (unsigned& c : v) {
                if (c == vReplace[i].second.first) {
                    c = vReplace[i].second.second;
                }
            }
            if (nPolygon != MeshPolygons::InvalidID) {
                // A polygon can have several triangles, so its corner changes are gathered here
                // and written in one go afterwards.
                polygonCorners[nPolygon].emplace(vReplace[i].second.first, vReplace[i].second.second);
            }
        }
        mesh.SetTriangle(tID, v[0], v[1], v[2]);
    }
    // There are entries only when a polygon id was found, so pPolygons is not null in this loop.
    for (const auto& entry : polygonCorners) {
        std::vector<unsigned> vCorners = pPolygons->GetPolygonVertices(entry.first);
        for (unsigned& c : vCorners) {
            const auto found = entry.second.find(c);
            if (found != entry.second.end()) {
                c = found->second;
            }
        }
        pPolygons->SetPolygon(entry.first, vCorners);
    }
    return nAdded;
}

// Unlike RemoveRepeatedTriangles this sorts the corners, so (3, 5, 7) and (3, 7, 5) share a key
// and the later one goes. The walk is in ascending id order, which is why the lowest id stays.
unsigned RemoveTwinTriangles(GSurface& surface)
{
    VFTriangleMesh* pMesh = surface.GetMesh();
    if (pMesh == nullptr || !pMesh->HasTwinTriangles()) {
        return 0;
    }
    std::map<std::array<unsigned, 3>, unsigned> firstOf;
    std::vector<unsigned> vRemoved;
    for (auto it = pMesh->TrianglesBegin(); it != pMesh->TrianglesEnd(); ++it) {
        std::array<unsigned, 3> key = readrepair::CornersOf(*pMesh, *it);
        std::sort(key.begin(), key.end());
        if (!firstOf.emplace(key, *it).second) {
            vRemoved.push_back(*it);
        }
    }
    readrepair::RemoveFromSurface(surface, vRemoved);
    return static_cast<unsigned>(vRemoved.size());
}

void MendReadSurface(GSurface& surface, ReadSurfaceMends& mends)
{
    VFTriangleMesh* pMesh = surface.GetMesh();
    if (pMesh == nullptr) {
        return;
    }
    bool bNonManifold = false;
    for (auto it = pMesh->EdgesBegin(); it != pMesh->EdgesEnd() && !bNonManifold; ++it) {
        bNonManifold = pMesh->IsNonManifold(*it);
    }
    // Both tests are needed: two twins can share edges of just two triangles each, which no edge
    // test would show.
    if (!bNonManifold && !pMesh->HasTwinTriangles()) {
        return;
    }
    // Repeats go first, so that they do not take part in the pairing around an edge and are not
    // counted as twins. Twins go last, because removing them earlier would take away faces that
    // parting can keep.
    mends.nRepeated += RemoveRepeatedTriangles(surface);
    SeparateTouchingSheets(surface);
    mends.nTwins += RemoveTwinTriangles(surface);
}

}  // namespace xgm
