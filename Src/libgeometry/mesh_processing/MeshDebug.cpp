/*
 * Checks meshes for internal consistency, compares meshes, polygons and surfaces, prints the
 * surroundings of a vertex and dumps geometry to files. The checks and comparisons stop at the
 * first mismatch and return false through one shared exit, which can also break into the debugger;
 * larger comparisons are built from smaller ones, so a mismatch breaks once, where it is found.
 * The dumps take UTF-8 paths and write nothing when the path cannot be converted. They leave the
 * source geometry alone, working on sub-meshes or copies where something has to change. No state
 * is kept between calls.
 */
#include "mesh_processing/MeshDebug.h"

#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "base/DebugAssert.h"
#include "base/TranslationProvider.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"

namespace MeshDebug {

namespace {

using xgm::IMesh;
using xgm::VFTriangleMesh;

// The common exit of a failed check.
bool Failed(bool bBreak)
{
    // Breaks while the failing check is still on the call stack, so its ids can be inspected in
    // the debugger.
    if (bBreak) {
        lgBreakToDebugger();
    }
    return false;
}

// Works on the first three components and widens them to double before subtracting, so the
// difference is not rounded to float. No square root is taken, so thresholds must be squared too.
template <class Vec>
double SquaredDistance(const Vec& a, const Vec& b)
{
    double fSum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = static_cast<double>(a[k]) - static_cast<double>(b[k]);
        fSum += d * d;
    }
    return fSum;
}

// Exact and order-sensitive: the same elements in another order count as different, and
// floating-point elements get no tolerance.
template <class List>
bool ListsEqual(const List& a, const List& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

// The format must consume the int first and then at most two strings. Formats such as " %6d " use
// only the number, and the unused marks are ignored. One call adds at most 63 characters, as
// snprintf cuts off the rest.
void AppendFormatted(std::string& sLine, const char* pFormat, int nValue, const char* pMark1 = "",
                     const char* pMark2 = "")
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), pFormat, nValue, pMark1, pMark2);
    sLine += buffer;
}

}  // namespace

// Tests the links in both directions: triangles must have live, distinct corners and an edge for
// each side, and edges must have live end vertices. An empty mesh passes.
bool CheckMeshTopology(const VFTriangleMesh& mesh, bool bBreak)
{
    for (IMesh::ITriIterator it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        unsigned t[3];
        mesh.GetTriangle(*it, t);
        for (int j = 0; j < 3; ++j) {
            // Corners are tested before the edge lookups below, so FindEdge is asked only about
            // live, distinct vertices.
            if (!mesh.IsVertex(t[j])) {
                return Failed(bBreak);
            }
        }
        if (t[0] == t[1] || t[0] == t[2] || t[1] == t[2]) {
            return Failed(bBreak);
        }
        for (int j = 0; j < 3; ++j) {
            // Sides are taken as 0-1, 1-2 and 2-0, the modulo closing the last one.
            if (mesh.FindEdge(t[j], t[(j + 1) % 3]) == IMesh::InvalidID) {
                return Failed(bBreak);
            }
        }
    }
    for (auto it = mesh.EdgesBegin(), itEnd = mesh.EdgesEnd(); it != itEnd; ++it) {
        unsigned nVertices[2];
        mesh.GetEdgeV(*it, nVertices);
        if (!mesh.IsVertex(nVertices[0]) || !mesh.IsVertex(nVertices[1])) {
            return Failed(bBreak);
        }
    }
    return true;
}

bool CheckVertexRefCounts(const VFTriangleMesh& mesh, bool bBreak)
{
    for (IMesh::IVtxIterator it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        // A live vertex is expected to hold one reference of its own plus one for each triangle
        // using it: a vertex with six triangles has count 7, an isolated one has count 1.
        if (mesh.GetVertexRefCount(*it) != mesh.GetTriangleCount(*it) + 1) {
            return Failed(bBreak);
        }
    }
    return true;
}

// Compares by id, so two meshes with the same shape but different numbering are unequal. Only
// validity and position are looked at, not normals or other vertex data.
bool VerticesEqual(const VFTriangleMesh& meshA, const VFTriangleMesh& meshB, bool bBreak)
{
    if (meshA.GetVertexCount() != meshB.GetVertexCount()) {
        return Failed(bBreak);
    }
    // Runs to the larger of the two id bounds, because ids can have gaps. With live ids 0, 1, 3 in
    // A and 0, 1, 2 in B the counts agree, and the mismatch shows up at id 2.
    const unsigned nMax =
        meshA.GetMaxVertexID() > meshB.GetMaxVertexID() ? meshA.GetMaxVertexID() : meshB.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMax; ++vID) {
        const bool bValid = meshA.IsVertex(vID);
        if (bValid != meshB.IsVertex(vID)) {
            return Failed(bBreak);
        }
        // The limit is on the squared distance, so positions may differ by up to 1e-4 in length.
        if (bValid && SquaredDistance(meshA.GetVertexRef(vID), meshB.GetVertexRef(vID)) > 1e-8) {
            return Failed(bBreak);
        }
    }
    return true;
}

bool TrianglesEqual(const VFTriangleMesh& meshA, const VFTriangleMesh& meshB, bool bBreak)
{
    if (meshA.GetTriangleCount() != meshB.GetTriangleCount()) {
        return Failed(bBreak);
    }
    const unsigned nMax = meshA.GetMaxTriangleID() > meshB.GetMaxTriangleID() ? meshA.GetMaxTriangleID()
                                                                               : meshB.GetMaxTriangleID();
    for (unsigned tID = 0; tID < nMax; ++tID) {
        const bool bValid = meshA.IsTriangle(tID);
        if (bValid != meshB.IsTriangle(tID)) {
            return Failed(bBreak);
        }
        if (!bValid) {
            continue;
        }
        unsigned a[3], b[3];
        meshA.GetTriangle(tID, a);
        meshB.GetTriangle(tID, b);
        // Corners must match slot by slot: (1, 2, 3) and (2, 3, 1) describe the same triangle but
        // count as different here.
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
            return Failed(bBreak);
        }
    }
    return true;
}

// Vertices go first, and triangles are compared only if they match. Groups, normals and UVs take
// no part.
bool MeshesEqual(const VFTriangleMesh& meshA, const VFTriangleMesh& meshB, bool bBreak)
{
    return VerticesEqual(meshA, meshB, bBreak) && TrianglesEqual(meshA, meshB, bBreak);
}

bool PolygonsEqual(const xgm::MeshPolygons& polygonsA, const xgm::MeshPolygons& polygonsB, bool bBreak)
{
    if (polygonsA.GetPolygonCount() != polygonsB.GetPolygonCount()) {
        return Failed(bBreak);
    }
    std::vector<int> vIDs;
    polygonsA.GetPolygonIDs(vIDs);
    for (int pid : vIDs) {
        // Equal counts and every id of A present in B: the id sets are equal.
        if (!polygonsB.HasPolygon(pid)) {
            return Failed(bBreak);
        }
        // Triangles, vertices and UVs of a polygon must agree in order as well as in content.
        if (!ListsEqual(polygonsA.GetPolygonTriangles(pid), polygonsB.GetPolygonTriangles(pid)) ||
            !ListsEqual(polygonsA.GetPolygonVertices(pid), polygonsB.GetPolygonVertices(pid)) ||
            !ListsEqual(polygonsA.GetPolygonUVs(pid), polygonsB.GetPolygonUVs(pid))) {
            return Failed(bBreak);
        }
    }
    return true;
}

// Compares mesh, polygons, UV list and normal list in turn. A part that is absent on both sides
// counts as equal. UVs and normals must match exactly, unlike positions, which have a small
// tolerance.
bool SurfacesEqual(const xgm::GSurface& surfaceA, const xgm::GSurface& surfaceB, bool bBreak)
{
    const VFTriangleMesh* pMeshA = surfaceA.GetMesh();
    const VFTriangleMesh* pMeshB = surfaceB.GetMesh();
    // One mesh missing is a mismatch. Past this test both pointers are null or both are set, so
    // testing pMeshA alone is enough before dereferencing both.
    if ((pMeshA == nullptr) != (pMeshB == nullptr)) {
        return Failed(bBreak);
    }
    if (pMeshA != nullptr && !MeshesEqual(*pMeshA, *pMeshB, bBreak)) {
        // Returns plain false because the nested comparison has already gone through Failed;
        // calling it again would break into the debugger twice for one mismatch.
        return false;
    }
    const xgm::MeshPolygons* pPolygonsA = surfaceA.GetPolygons();
    const xgm::MeshPolygons* pPolygonsB = surfaceB.GetPolygons();
    if ((pPolygonsA == nullptr) != (pPolygonsB == nullptr)) {
        return Failed(bBreak);
    }
    if (pPolygonsA != nullptr && !PolygonsEqual(*pPolygonsA, *pPolygonsB, bBreak)) {
        return false;
    }
    if (!ListsEqual(surfaceA.GetUVList(), surfaceB.GetUVList()) ||
        !ListsEqual(surfaceA.GetNormalList(), surfaceB.GetNormalList())) {
        return Failed(bBreak);
    }
    return true;
}

// Checks that the map from A to B carries adjacency along. Neighbours are compared slot by slot,
// so a mapped triangle must keep its corner order. An open side in either mesh is accepted, which
// lets B be cut apart or joined up relative to A.
bool CheckMappedTriangleNeighbours(const VFTriangleMesh& meshA, const VFTriangleMesh& meshB,
                                   const xgm::IDMap& triangleMap, bool bBreak)
{
    for (IMesh::ITriIterator it = meshA.BeginTriangles(), itEnd = meshA.EndTriangles(); it != itEnd; ++it) {
        const unsigned tB = triangleMap.GetNew(*it);
        if (tB == IMesh::InvalidID || !meshB.IsTriangle(tB)) {
            return Failed(bBreak);
        }
        unsigned nNeighboursA[3], nNeighboursB[3];
        meshA.GetTriNeighbourTris(*it, nNeighboursA);
        meshB.GetTriNeighbourTris(tB, nNeighboursB);
        for (int j = 0; j < 3; ++j) {
            // An open side in A says nothing about B, which may have gained a neighbour there.
            if (nNeighboursA[j] == IMesh::InvalidID) {
                continue;
            }
            // Suppose triangle 5 maps to 9 and its neighbour 6 in slot 0 maps to 10. Slot 0 of
            // triangle 9 must then be 10 or open. Triangle 6 must have a mapping even when that
            // slot is open.
            const unsigned nMapped = triangleMap.GetNew(nNeighboursA[j]);
            if (nMapped == IMesh::InvalidID) {
                return Failed(bBreak);
            }
            if (nNeighboursB[j] != IMesh::InvalidID && nNeighboursB[j] != nMapped) {
                return Failed(bBreak);
            }
        }
    }
    return true;
}

// For an id that is not a live vertex, the lists stay empty and the output shows zero counts and
// blank lines.
void PrintOneRing(const VFTriangleMesh& mesh, unsigned vID)
{
    std::vector<unsigned> vTriangles, vRing;
    if (mesh.IsVertex(vID)) {
        mesh.GetVertexTriangles(vID, vTriangles, false);
        // The ordered walk needs a manifold fan (no boundary edge or two of
        // them); other vertices are listed in edge order, without asking the
        // walk (which would complain on the debug output).
        std::vector<unsigned> vEdges;
        mesh.GetVertexEdges(vID, vEdges, false);
        int nBoundary = 0;
        bool bNonManifold = false;
        for (unsigned eID : vEdges) {
            // An interior vertex with a closed fan has 0 boundary edges and one with a single open
            // fan has 2. Two fans touching only at the vertex give 4, which rules out the ordered
            // walk.
            nBoundary += mesh.IsBoundaryEdge(eID) ? 1 : 0;
            bNonManifold = bNonManifold || mesh.IsNonManifold(eID);
        }
        bool bClosed = false;
        const bool bOrderable = !bNonManifold && (nBoundary == 0 || nBoundary == 2);
        if (!bOrderable || !mesh.GetVertexOneRing(vID, vRing, true, &bClosed)) {
            // Empties the ring so that nothing from a failed walk is mixed into the unordered
            // list.
            vRing.clear();
            mesh.GetVertexOneRing(vID, vRing, false);
        }
    }

    xgm::DebugPrintf("[MeshDebug::PrintOneRing] vertex %d  (%d tris, %d verts)\n", static_cast<int>(vID),
                     static_cast<int>(vTriangles.size()), static_cast<int>(vRing.size()));
    // Lines are built whole and written at once, so long rings are not cut
    // at the formatting buffer's size.
    std::string sLine = "Tris:  ";
    for (unsigned tID : vTriangles) {
        AppendFormatted(sLine, " %6d ", static_cast<int>(tID));
    }
    sLine += "\n";
    xgm::DebugOutput(sLine.c_str());

    sLine = "Verts: ";
    for (unsigned w : vRing) {
        AppendFormatted(sLine, " %6d ", static_cast<int>(w));
    }
    sLine += "\n";
    xgm::DebugOutput(sLine.c_str());

    sLine = "Edges: ";
    for (unsigned w : vRing) {
        // Edges are looked up from the ring vertices, so the entries of this line match those of
        // the Verts line position by position.
        const unsigned eID = mesh.FindEdge(vID, w);
        const bool bBoundary = eID != IMesh::InvalidID && mesh.IsBoundaryEdge(eID);
        const bool bNonManifold = eID != IMesh::InvalidID && mesh.IsNonManifold(eID);
        if (bBoundary || bNonManifold) {
            // A "b" after the id marks a boundary edge and an "m" a non-manifold one, so boundary
            // edge 12 prints as 12b.
            AppendFormatted(sLine, " %6d%s%s ", static_cast<int>(eID), bBoundary ? "b" : "", bNonManifold ? "m" : "");
        } else {
            AppendFormatted(sLine, " %6d ", static_cast<int>(eID));
        }
    }
    sLine += "\n";
    xgm::DebugOutput(sLine.c_str());
}

// ---- File dumps ------------------------------------------------------------------------

namespace {

// The wide form of a UTF-8 path; false for text that is not UTF-8.
bool WidePath(const std::string& sPath, std::wstring& sWide)
{
    // A failed conversion becomes a return value, so a bad path in a debugging call does not throw
    // into the code being debugged.
    try {
        sWide = xgm::UTF8ToWide(sPath);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void WriteTriangles(const VFTriangleMesh& mesh, const std::string& sPath, const std::vector<unsigned>& vTriangles,
                    unsigned nFlags)
{
    // The chosen triangles are copied into a temporary mesh, which then goes through the ordinary
    // whole-mesh dump.
    VFTriangleMesh subMesh;
    MeshUtils::GetSubMesh(mesh, subMesh, vTriangles, nullptr, nullptr, true);
    WriteMesh(subMesh, sPath, nFlags);
}

// The live triangles that are (or with bInvert are not) in the set.
template <class Contains>
std::vector<unsigned> SelectTriangles(const VFTriangleMesh& mesh, bool bInvert, Contains contains)
{
    std::vector<unsigned> vTriangles;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // Keeps a triangle when membership differs from bInvert: members when it is false,
        // non-members when it is true. Since only the mesh's own triangles are walked, ids in the
        // set that are not in the mesh drop out.
        if (contains(*it) != bInvert) {
            vTriangles.push_back(*it);
        }
    }
    return vTriangles;
}

}  // namespace

void WriteMesh(const VFTriangleMesh& mesh, const std::string& sPath, unsigned nFlags)
{
    std::wstring sWide;
    if (!WidePath(sPath, sWide)) {
        return;
    }
    xgm::MeshFileWriter writer(sWide);
    // The writer never changes what it writes.
    writer.AddMesh(const_cast<VFTriangleMesh*>(&mesh));
    // nFlags is tested only for being nonzero; single bits have no meaning here.
    writer.m_eOBJUVMode = (nFlags != 0) ? xgm::MeshFileWriter::MeshUVSet : xgm::MeshFileWriter::VertexUV;
    writer.Write();
}

// Triangles are written in the mesh's order, whichever way bInvert is set.
void WriteTriangleSet(const VFTriangleMesh& mesh, const std::string& sPath, const std::set<unsigned>& triangles,
                      bool bInvert, unsigned nFlags)
{
    const std::vector<unsigned> vTriangles =
        SelectTriangles(mesh, bInvert, [&triangles](unsigned tID) { return triangles.count(tID) != 0; });
    WriteTriangles(mesh, sPath, vTriangles, nFlags);
}

void WriteTriangleList(const VFTriangleMesh& mesh, const std::string& sPath, const std::vector<unsigned>& vTriangles,
                       bool bInvert, unsigned nFlags)
{
    // Without inversion the list is handed on as given, in the caller's order and without
    // filtering against the mesh.
    if (!bInvert) {
        WriteTriangles(mesh, sPath, vTriangles, nFlags);
        return;
    }
    // A set keeps the membership test cheap, since it runs once for each triangle of the mesh.
    const std::set<unsigned> listed(vTriangles.begin(), vTriangles.end());
    WriteTriangles(mesh, sPath,
                   SelectTriangles(mesh, true, [&listed](unsigned tID) { return listed.count(tID) != 0; }), nFlags);
}

void WriteSurface(const xgm::GSurface& surface, const std::string& sPath, int nUVLayer)
{
    std::wstring sWide;
    if (!WidePath(sPath, sWide)) {
        return;
    }
    // Compact changes the surface, so it runs on a copy and the caller's ids stay as they are. The
    // copy is declared before the layered surface below and so outlives it, which matters because
    // that surface uses the copy's mesh and layer.
    xgm::GSurface copy(surface);
    copy.Compact(nullptr, nullptr);
    // A negative or too large index means no layer: with 2 layers, 0 and 1 are accepted, while -1
    // or 2 writes the bare mesh.
    if (nUVLayer < 0 || static_cast<unsigned>(nUVLayer) >= copy.GetUVLayerCount()) {
        WriteMesh(*copy.GetMesh(), sPath, 0);
        return;
    }
    // A surface over the copy's mesh whose first (only) layer is the chosen
    // one; mesh and layer stay the copy's.
    xgm::GSurface layered(copy.GetMesh(), nullptr, false);
    layered.AddUVLayer(copy.GetUVLayer(static_cast<unsigned>(nUVLayer), false));
    xgm::MeshFileWriter writer(sWide);
    writer.AddObject(&layered);
    writer.m_eOBJUVMode = xgm::MeshFileWriter::UVLayer;
    writer.m_bKeepVertexIDs = true;
    writer.Write();
}

// Draws the mesh in UV space, using the one UV pair stored with each vertex as its position.
void WriteUVMesh(const VFTriangleMesh& mesh, const std::string& sPath)
{
    std::wstring sWide;
    if (!WidePath(sPath, sWide)) {
        return;
    }
    // Positions are overwritten below, so this happens on a copy. It must outlive the surface
    // built on it, hence the order of declaration.
    VFTriangleMesh flat(mesh);
    for (auto it = flat.VerticesBegin(); it != flat.VerticesEnd(); ++it) {
        const Wm4::Vector2f& uv = flat.GetVertexAux(*it);
        // UV (0.25, 0.75) becomes the point (0.25, 0.75, 0), so the result lies flat in the z = 0
        // plane while the triangles keep their connectivity.
        flat.SetVertex(*it, Wm4::Vector3f(uv.X(), uv.Y(), 0.0f));
    }
    xgm::GSurface surface(&flat, nullptr, false);
    xgm::MeshFileWriter writer(sWide);
    writer.AddObject(&surface);
    // The UVs are already the positions, so no separate UV output is asked for.
    writer.m_eOBJUVMode = xgm::MeshFileWriter::None;
    writer.m_bKeepVertexIDs = true;
    writer.Write();
}

}  // namespace MeshDebug
