#pragma once
// Shared by the polygon tests and the polygon fuzz target: the small mesh the
// stored seed tables refer to, and the seed tables themselves.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/BinarySerializer.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"

namespace polytest {

// A 3 x 2 grid (vertex (i, j) is 4 j + i; cell (i, j) holds triangles 2k and
// 2k + 1 with k = 3 j + i) without triangle 4 and so without vertex 3.
inline void BuildFixedMesh(xgm::VFTriangleMesh& mesh)
{
    for (unsigned j = 0; j <= 2; ++j) {
        for (unsigned i = 0; i <= 3; ++i) {
            mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(i), static_cast<float>(j), 0.0f));
        }
    }
    for (unsigned j = 0; j < 2; ++j) {
        for (unsigned i = 0; i < 3; ++i) {
            const unsigned a = 4 * j + i;
            mesh.AppendTriangle(a, a + 1, a + 5);
            mesh.AppendTriangle(a, a + 5, a + 4);
        }
    }
    mesh.RemoveTriangle(4);
}

// The quad of cell k as a polygon: its two triangles, corners a, b, d, c.
inline xgm::MeshPolygons::Polygon CellQuad(int nID, unsigned k)
{
    const unsigned a = 4 * (k / 3) + k % 3;
    xgm::MeshPolygons::Polygon polygon;
    polygon.nID = nID;
    polygon.vTriangles = {2 * k, 2 * k + 1};
    polygon.vVertices = {a, a + 1, a + 5, a + 4};
    return polygon;
}

// Writes a block by hand, so that seeds can hold what Store never writes.
struct BlockWriter
{
    xgm::BinarySerializer s;

    explicit BlockWriter(const std::string& sTag = "MeshPolygons 1.0", uint32_t nCount = 0)
    {
        s.WriteString(sTag);
        s.WriteUInt(nCount);
    }
    BlockWriter& Add(const xgm::MeshPolygons::Polygon& polygon)
    {
        s.WriteInt(polygon.nID);
        s.WriteVector(polygon.vTriangles);
        s.WriteVector(polygon.vVertices);
        s.WriteVector(polygon.vUVs);
        return *this;
    }
    std::vector<unsigned char> Bytes() const { return s.GetBuffer(); }
};

// The fuzz target's seed corpus: names starting with "valid_" restore against
// BuildFixedMesh, all others are refused.
inline std::vector<std::pair<std::string, std::vector<unsigned char>>> SeedTables()
{
    using Polygon = xgm::MeshPolygons::Polygon;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> seeds;

    seeds.emplace_back("valid_empty", BlockWriter().Bytes());

    Polygon withUVs = CellQuad(2, 1);
    withUVs.vUVs = {0, 1, 2, 3};
    Polygon single;
    single.nID = 3;
    single.vTriangles = {5};
    single.vVertices = {2, 7, 6};
    seeds.emplace_back("valid_quads",
                       BlockWriter("MeshPolygons 1.0", 6)
                           .Add(CellQuad(1, 0)).Add(withUVs).Add(single)
                           .Add(CellQuad(4, 3)).Add(CellQuad(5, 4)).Add(CellQuad(6, 5))
                           .Bytes());
    seeds.emplace_back("valid_sparse_ids", BlockWriter("MeshPolygons 1.0", 2).Add(CellQuad(3, 0)).Add(CellQuad(7, 5)).Bytes());

    Polygon empty;
    empty.nID = 9;
    seeds.emplace_back("valid_polygon_without_triangles", BlockWriter("MeshPolygons 1.0", 1).Add(empty).Bytes());

    Polygon overlap = CellQuad(2, 1);
    overlap.vTriangles = {1, 3};
    seeds.emplace_back("shared_triangle", BlockWriter("MeshPolygons 1.0", 2).Add(CellQuad(1, 0)).Add(overlap).Bytes());
    seeds.emplace_back("repeated_id", BlockWriter("MeshPolygons 1.0", 2).Add(CellQuad(1, 0)).Add(CellQuad(1, 1)).Bytes());
    seeds.emplace_back("dead_triangle", BlockWriter("MeshPolygons 1.0", 1).Add(CellQuad(1, 2)).Bytes());
    Polygon deadCorner = CellQuad(1, 0);
    deadCorner.vVertices.push_back(3);
    seeds.emplace_back("dead_vertex", BlockWriter("MeshPolygons 1.0", 1).Add(deadCorner).Bytes());
    seeds.emplace_back("id_zero", BlockWriter("MeshPolygons 1.0", 1).Add(CellQuad(0, 0)).Bytes());
    seeds.emplace_back("count_past_end", BlockWriter("MeshPolygons 1.0", 40).Add(CellQuad(1, 0)).Bytes());
    seeds.emplace_back("other_tag", BlockWriter("MeshPolygons 1.1", 1).Add(CellQuad(1, 0)).Bytes());

    std::vector<unsigned char> truncated = seeds[1].second;
    truncated.resize(truncated.size() - 7);
    seeds.emplace_back("truncated", truncated);
    std::vector<unsigned char> ragged = BlockWriter("MeshPolygons 1.0", 1).Add(CellQuad(1, 0)).Bytes();
    ragged[25 + 4] = 7;  // the triangle list's byte count is no multiple of 4
    seeds.emplace_back("ragged_list", ragged);
    return seeds;
}

}  // namespace polytest
