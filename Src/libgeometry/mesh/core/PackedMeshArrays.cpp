/*
 * Copies a mesh into flat arrays in two passes. The vertex pass runs first because, in the dense
 * form, it fills the table from vertex id to entry that the triangle pass reads to renumber
 * corners. The mesh is only read, and the table lives only for the call.
 */
#include "mesh/core/PackedMeshArrays.h"

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

template <class Real>
void PackedMeshArrays<Real>::Set(const VFTriangleMesh& mesh, bool bCompactVertices, bool bCompactTriangles)
{
    // Vertices: entry of each live vertex, and for the dense form the map
    // vertex id -> entry that the triangles are renumbered through.
    const unsigned nMaxVertexID = mesh.GetMaxVertexID();
    // The maximum id serves as an exclusive bound: it sizes arrays that are indexed directly by
    // id.
    const size_t nVertexEntries = bCompactVertices ? mesh.GetVertexCount() : nMaxVertexID;
    std::vector<unsigned> vVertexEntry;
    if (bCompactVertices) {
        vVertexEntry.assign(nMaxVertexID, IMesh::InvalidID);
    }
    vVertices.resize(nVertexEntries);
    vNormals.resize(nVertexEntries);
    vColors.resize(nVertexEntries);
    vVertexValid.Resize(nVertexEntries);
    unsigned nNextVertex = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        // With live ids 0, 2 and 5, the dense entries are 0, 1 and 2, so a corner naming vertex 5
        // is stored as 2; otherwise it stays 5.
        const unsigned nEntry = bCompactVertices ? nNextVertex++ : vID;
        if (bCompactVertices) {
            vVertexEntry[vID] = nEntry;
        }
        mesh.GetVertex(vID, vVertices[nEntry], &vNormals[nEntry]);
        // Colours are read in float and converted per channel, so the double form gains no colour
        // precision.
        Wm4::Vector4f vColor;
        mesh.GetVertexColor(vID, vColor);
        vColors[nEntry] = Wm4::Vector4<Real>(vColor[0], vColor[1], vColor[2], vColor[3]);
        vVertexValid.Set(nEntry);
    }

    const size_t nTriangleEntries = bCompactTriangles ? mesh.GetTriangleCount() : mesh.GetMaxTriangleID();
    vTriangles.resize(nTriangleEntries);
    vTriangleValid.Resize(nTriangleEntries);
    unsigned nNextTriangle = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        const unsigned nEntry = bCompactTriangles ? nNextTriangle++ : tID;
        const unsigned* t = mesh.GetTriangle(tID);
        PackedTriangle& packed = vTriangles[nEntry];
        for (int j = 0; j < 3; ++j) {
            packed.nVertices[j] = bCompactVertices ? vVertexEntry[t[j]] : t[j];
        }
        packed.nGroupID = mesh.GetTriangleGroup(tID);
        packed.nGroupID2 = mesh.GetTriangleSecondaryGroup(tID);
        vTriangleValid.Set(nEntry);
    }
}

// The template body is visible only here, so another Real needs its own instantiation line to
// link.
template class PackedMeshArrays<float>;
template class PackedMeshArrays<double>;

}  // namespace xgm
