#pragma once
// Developer aids for the geometry library: consistency checks of a mesh,
// equality tests between meshes, polygon tables and surfaces, and a text dump
// of a vertex's neighbourhood. Algorithms call them from their debugging paths;
// nothing in the user's workflow depends on them.
//
// Every check takes a break flag: on a failed check with the flag set it runs
// lgBreakToDebugger (which throws xgm::BreakToDebugger in break mode 1), then
// returns false. The functions only read what they are given.

#include <set>
#include <string>
#include <vector>


namespace xgm {
class GSurface;
class IDMap;
class MeshPolygons;
class VFTriangleMesh;
}  // namespace xgm

namespace MeshDebug {

// Every live triangle has three distinct live vertices and an edge record on
// each side, and every live edge has two live vertices.
bool CheckMeshTopology(const xgm::VFTriangleMesh& mesh, bool bBreak);
// Every live vertex's reference count is its triangle count plus 1.
bool CheckVertexRefCounts(const xgm::VFTriangleMesh& mesh, bool bBreak);

// The same number of live vertices, the same live ids, and positions of equal
// ids within a squared distance of 1e-8.
bool VerticesEqual(const xgm::VFTriangleMesh& meshA, const xgm::VFTriangleMesh& meshB, bool bBreak);
// The same number of live triangles, the same live ids, and for equal ids the
// same three vertex ids in the same order.
bool TrianglesEqual(const xgm::VFTriangleMesh& meshA, const xgm::VFTriangleMesh& meshB, bool bBreak);
// VerticesEqual, then TrianglesEqual.
bool MeshesEqual(const xgm::VFTriangleMesh& meshA, const xgm::VFTriangleMesh& meshB, bool bBreak);
// The same polygon ids, and per polygon equal triangle, corner and UV lists
// in stored order.
bool PolygonsEqual(const xgm::MeshPolygons& polygonsA, const xgm::MeshPolygons& polygonsB, bool bBreak);
// Meshes equal, polygon tables equal (or both absent), and the UV and normal
// lists of equal length and equal element by element.
bool SurfacesEqual(const xgm::GSurface& surfaceA, const xgm::GSurface& surfaceB, bool bBreak);

// With triangleMap taking A's triangle ids to B's: every live triangle of A
// maps to a live triangle of B, and at each of its three sides a neighbour in
// A maps to some id (a side without a neighbour in A is fine) that is the
// neighbour at the same side of the mapped triangle in B, unless B has none there.
bool CheckMappedTriangleNeighbours(const xgm::VFTriangleMesh& meshA, const xgm::VFTriangleMesh& meshB,
                                   const xgm::IDMap& triangleMap, bool bBreak);

// Writes to the debug output the vertex's triangles, its one-ring vertices (in
// ring order where the ring can be ordered) and the edges to them, each edge
// marked "b" on the boundary and "m" when non-manifold.
void PrintOneRing(const xgm::VFTriangleMesh& mesh, unsigned vID);

// File dumps. The path is UTF-8; the format follows its extension. Nothing is
// reported: a file that cannot be written is simply missing.
//
// The mesh alone, through a mesh file writer; its OBJ texture coordinates
// come from UV set 0 when nFlags is non-zero, else from each vertex's
// auxiliary pair.
void WriteMesh(const xgm::VFTriangleMesh& mesh, const std::string& sPath, unsigned nFlags);
// The sub-mesh of the listed triangles (with bInvert, of all the other live
// triangles), written with WriteMesh.
void WriteTriangleSet(const xgm::VFTriangleMesh& mesh, const std::string& sPath, const std::set<unsigned>& triangles,
                      bool bInvert, unsigned nFlags);
void WriteTriangleList(const xgm::VFTriangleMesh& mesh, const std::string& sPath,
                       const std::vector<unsigned>& vTriangles, bool bInvert, unsigned nFlags);
// A compacted copy of the surface. When nUVLayer names one of its UV layers,
// the copy's mesh with that layer as texture coordinates, vertex lines kept at
// their ids; otherwise the copy's mesh with WriteMesh (flags clear).
void WriteSurface(const xgm::GSurface& surface, const std::string& sPath, int nUVLayer);
// The mesh laid out flat: every vertex at (u, v, 0) from its auxiliary pair,
// vertex lines kept at their ids.
void WriteUVMesh(const xgm::VFTriangleMesh& mesh, const std::string& sPath);

}  // namespace MeshDebug
