// The part boundary: its type texts, the UV polyline's simplicity, loop
// selection on a mesh, lengths and bounds, the Hard/Smooth evaluation from the
// stored normals, the exact embedding from UV set 0, and a damaged loop (as a
// library file may hold) refused by every query that reads the mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Parts/BoundaryEmbedder.h"
#include "Parts/PartBoundary.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace {

using xgm::BoundaryEmbedder;
using xgm::PartBoundary;
using xgm::VFTriangleMesh;
using Wm4::Vector2f;
using Wm4::Vector3f;

// An n x n grid of unit squares in z = 0, facing +z; with bHole the middle
// square's two triangles are left out (n odd), giving a second loop.
void MakeGrid(VFTriangleMesh& mesh, int n, bool bHole)
{
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            mesh.AppendVertex(Vector3f(float(i), float(j), 0.0f));
        }
    }
    auto at = [n](int i, int j) { return unsigned(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            if (bHole && i == n / 2 && j == n / 2) {
                continue;
            }
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

std::vector<uint32_t> ToIDs(const std::vector<unsigned>& v)
{
    return std::vector<uint32_t>(v.begin(), v.end());
}

// ---- Type texts ----------------------------------------------------------------------------

TEST(PartBoundaryType, TextsBothWays)
{
    const std::pair<std::string, int32_t> fromText[] = {
        {"Hard", PartBoundary::Hard}, {"Smooth", PartBoundary::Smooth}, {"hard", PartBoundary::Smooth},
        {"", PartBoundary::Smooth},   {"HARD", PartBoundary::Smooth},   {"Hard ", PartBoundary::Smooth},
    };
    for (const auto& row : fromText)
        EXPECT_EQ(PartBoundary::TypeFromString(row.first), row.second) << '"' << row.first << '"';

    const std::pair<int32_t, std::string> toText[] = {
        {0, "Hard"}, {1, "Smooth"}, {2, "[ERROR-UNKNOWN]"}, {-1, "[ERROR-UNKNOWN]"},
    };
    for (const auto& row : toText)
        EXPECT_EQ(PartBoundary::TypeToString(row.first), row.second) << row.first;
    EXPECT_EQ(PartBoundary().m_nType, PartBoundary::Smooth);
}

// ---- UV polyline -----------------------------------------------------------------------------

TEST(PartBoundaryUV, SimplicityTable)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> uvs;
        bool bSimple;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"figure eight", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, false},
        // The closing edge (3, 1) -> (0, 0) crosses segment (2, 0)-(2, 2); the
        // closing edge is not tested.
        {"crossing through the closing edge only", {{0, 0}, {2, 0}, {2, 2}, {3, 1}}, true},
        // (3, 0) -> (1, 0) lies on the first segment; the segment reaching it
        // is the first one's neighbour.
        {"collinear overlap", {{0, 0}, {2, 0}, {3, 0}, {1, 0}}, false},
        {"collinear apart", {{0, 0}, {1, 0}, {5, 1}, {3, 0}, {2, 0}}, true},
        {"parallel apart", {{0, 0}, {2, 0}, {3, 1}, {1, 1}}, true},
        {"touching at an end", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}}, false},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
    };
    for (const Case& c : cases) {
        PartBoundary boundary;
        boundary.m_vUVs = c.uvs;
        boundary.m_vLoop.resize(c.uvs.size());
        EXPECT_EQ(boundary.IsUVLoopSimple(), c.bSimple) << c.name;
    }
}

TEST(PartBoundaryUV, ValidUVsNeedOnePerLoopVertex)
{
    PartBoundary boundary;
    EXPECT_FALSE(boundary.HasValidUVs());
    EXPECT_FALSE(boundary.IsUVLoopSimple());
    boundary.m_vLoop = {0, 1, 2, 3};
    boundary.m_vUVs = {{0, 0}, {1, 0}, {1, 1}};
    EXPECT_FALSE(boundary.HasValidUVs());
    EXPECT_FALSE(boundary.IsUVLoopSimple());
    boundary.m_vUVs.push_back({0, 1});
    EXPECT_TRUE(boundary.HasValidUVs());
    EXPECT_TRUE(boundary.IsUVLoopSimple());
}

TEST(PartBoundaryUV, LengthScaleAndBounds)
{
    PartBoundary boundary;
    EXPECT_EQ(boundary.GetUVLoopLength(), 0.0f);
    Wm4::AxisAlignedBox2f box(-7, 7, -7, 7);
    boundary.GetUVBounds(box);
    EXPECT_EQ(box.Min[0], -7.0f);
    EXPECT_EQ(box.Max[1], 7.0f);

    boundary.m_vUVs = {{1, 1}};
    EXPECT_EQ(boundary.GetUVLoopLength(), 0.0f);
    // Open polyline: 3 + 4, the closing segment (length 5) not counted.
    boundary.m_vUVs = {{0, 0}, {3, 0}, {3, 4}};
    EXPECT_FLOAT_EQ(boundary.GetUVLoopLength(), 7.0f);
    boundary.ScaleUVs(2.0f, -1.0f);
    EXPECT_EQ(boundary.m_vUVs[2], Vector2f(6, -4));
    boundary.GetUVBounds(box);
    EXPECT_EQ(box.Min[0], 0.0f);
    EXPECT_EQ(box.Max[0], 6.0f);
    EXPECT_EQ(box.Min[1], -4.0f);
    EXPECT_EQ(box.Max[1], 0.0f);
}

// ---- Loops on a mesh ----------------------------------------------------------------------------

TEST(PartBoundaryLoop, SetLoopFindsTheMatchingLoopOrStoresAnyway)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh, 3, true);
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    ASSERT_EQ(vLoops.size(), 2u);

    PartBoundary boundary;
    boundary.SetFirstLoop(mesh);
    EXPECT_EQ(boundary.m_vLoop, ToIDs(vLoops[0]));
    EXPECT_EQ(boundary.m_nLoopIndex, 0);

    // The second loop started at another of its vertices still matches it.
    std::vector<uint32_t> vRotated = ToIDs(vLoops[1]);
    std::rotate(vRotated.begin(), vRotated.begin() + 2, vRotated.end());
    EXPECT_TRUE(boundary.SetLoop(mesh, vRotated));
    EXPECT_EQ(boundary.m_nLoopIndex, 1);
    EXPECT_EQ(boundary.m_vLoop, vRotated);

    // A loop that is not a boundary loop of the mesh: stored, index kept.
    const std::vector<uint32_t> vElsewhere = {0, 1, 2, 3};
    EXPECT_FALSE(boundary.SetLoop(mesh, vElsewhere));
    EXPECT_EQ(boundary.m_vLoop, vElsewhere);
    EXPECT_EQ(boundary.m_nLoopIndex, 1);

    // A closed mesh has no loop: nothing changes.
    VFTriangleMesh closed;
    closed.AppendVertex(Vector3f(0, 0, 0));
    closed.AppendVertex(Vector3f(1, 0, 0));
    closed.AppendVertex(Vector3f(0, 1, 0));
    closed.AppendVertex(Vector3f(0, 0, 1));
    closed.AppendTriangle(0, 2, 1);
    closed.AppendTriangle(0, 1, 3);
    closed.AppendTriangle(1, 2, 3);
    closed.AppendTriangle(0, 3, 2);
    EXPECT_FALSE(boundary.SetLoop(closed, {0, 1, 2}));
    EXPECT_EQ(boundary.m_vLoop, vElsewhere);
    boundary.SetFirstLoop(closed);
    EXPECT_EQ(boundary.m_vLoop, vElsewhere);
    EXPECT_EQ(boundary.m_nLoopIndex, 1);
}

TEST(PartBoundaryLoop, LoopLength3DLeavesTheClosingSegmentOut)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh, 2, false);
    PartBoundary boundary;
    boundary.SetFirstLoop(mesh);
    ASSERT_EQ(boundary.m_vLoop.size(), 8u);
    EXPECT_TRUE(boundary.AreLoopVerticesValid(mesh));
    // Eight unit segments round the 2 x 2 square, the closing one left out.
    EXPECT_FLOAT_EQ(boundary.GetLoopLength3D(mesh), 7.0f);
}

// A loop naming a vertex beyond the mesh, or a removed one, as a damaged part
// file can: every query that reads the mesh refuses it.
TEST(PartBoundaryLoop, ALoopOffTheMeshIsRefusedEverywhere)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh, 2, false);
    const std::vector<std::vector<uint32_t>> damaged = {
        {0, 1, 2, 5, 8, 100000},
        {0, 1, 0xFFFFFFFFu, 5},
        {4, 1, 2},  // 4 is the middle vertex, removed below
    };
    VFTriangleMesh holed;
    MakeGrid(holed, 2, false);
    std::vector<unsigned> vAround;
    for (auto it = holed.TrianglesBegin(); it != holed.TrianglesEnd(); ++it) {
        const unsigned* t = holed.GetTriangle(*it);
        if (t[0] == 4 || t[1] == 4 || t[2] == 4)
            vAround.push_back(*it);
    }
    for (unsigned tID : vAround)
        holed.RemoveTriangle(tID);
    ASSERT_FALSE(holed.IsVertex(4));

    for (size_t i = 0; i < damaged.size(); ++i) {
        const VFTriangleMesh& target = i == 2 ? holed : mesh;
        PartBoundary boundary;
        boundary.m_vLoop = damaged[i];
        boundary.m_vNormals.assign(damaged[i].size(), Vector3f(0, 0, 1));
        boundary.m_nType = PartBoundary::Hard;
        EXPECT_FALSE(boundary.AreLoopVerticesValid(target)) << i;
        EXPECT_EQ(boundary.GetLoopLength3D(target), -1.0f) << i;
        EXPECT_FALSE(boundary.EvaluateType(target)) << i;
        EXPECT_EQ(boundary.m_nType, PartBoundary::Hard) << i;
        BoundaryEmbedder embedder;
        embedder.SetBoundary(&boundary);
        EXPECT_FALSE(embedder.EmbedExact(target)) << i;
    }
}

// ---- Type from the normals -------------------------------------------------------------------------

// The loop's stored normals turned away from the surface's (+z) by given angles.
TEST(PartBoundaryType, MeanAngleDecidesHardOrSmooth)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh, 2, false);
    PartBoundary boundary;
    boundary.SetFirstLoop(mesh);
    const size_t n = boundary.m_vLoop.size();
    const double fDeg = std::acos(-1.0) / 180.0;
    auto tilted = [&](double fDegrees) {
        return Vector3f(float(std::sin(fDegrees * fDeg)), 0.0f, float(std::cos(fDegrees * fDeg)));
    };
    struct Case
    {
        std::vector<double> angles;  // cycled over the loop
        int32_t nType;
    };
    const Case cases[] = {
        {{0.0}, PartBoundary::Smooth},
        {{19.99}, PartBoundary::Smooth},
        {{20.0}, PartBoundary::Smooth},
        {{21.0}, PartBoundary::Hard},
        {{10.0, 29.99}, PartBoundary::Smooth},  // mean just below 20
        {{10.0, 32.0}, PartBoundary::Hard},     // mean 21
        // A normal pointing away counts 90 degrees more: (100 + 90) / 8 is
        // Hard, where 100 / 8 alone would be Smooth.
        {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0}, PartBoundary::Hard},
    };
    for (const Case& c : cases) {
        boundary.m_vNormals.clear();
        for (size_t k = 0; k < n; ++k)
            boundary.m_vNormals.push_back(tilted(c.angles[k % c.angles.size()]));
        boundary.m_nType = 1 - c.nType;
        EXPECT_TRUE(boundary.EvaluateType(mesh));
        EXPECT_EQ(boundary.m_nType, c.nType) << c.angles[0] << " " << c.angles.back();
    }
    // One normal fewer than the loop: refused, type kept.
    boundary.m_vNormals.assign(n - 1, tilted(0.0));
    boundary.m_nType = PartBoundary::Hard;
    EXPECT_FALSE(boundary.EvaluateType(mesh));
    EXPECT_EQ(boundary.m_nType, PartBoundary::Hard);
    // An empty loop is Smooth.
    PartBoundary empty;
    empty.m_nType = PartBoundary::Hard;
    EXPECT_TRUE(empty.EvaluateType(mesh));
    EXPECT_EQ(empty.m_nType, PartBoundary::Smooth);
}

// ---- Exact embedding ---------------------------------------------------------------------------------

TEST(BoundaryEmbedder, FillsFromUVSetZeroAndStopsAtTheFirstGap)
{
    VFTriangleMesh mesh;
    MakeGrid(mesh, 2, false);
    PartBoundary boundary;
    boundary.SetFirstLoop(mesh);
    const size_t n = boundary.m_vLoop.size();
    const Vector2f sentinel(-9, -9);

    BoundaryEmbedder embedder;
    EXPECT_FALSE(embedder.EmbedExact(mesh));  // no boundary set

    // No UV set 0: fails at the first vertex, leaving every entry as it was.
    embedder.SetBoundary(&boundary);
    boundary.m_vUVs.assign(n, sentinel);
    EXPECT_FALSE(embedder.EmbedExact(mesh));
    ASSERT_EQ(boundary.m_vUVs.size(), n);
    ASSERT_EQ(boundary.m_vNormals.size(), n);
    for (const Vector2f& uv : boundary.m_vUVs)
        EXPECT_EQ(uv, sentinel);

    // UVs on every vertex but the third loop vertex.
    mesh.AppendUVSet();
    mesh.InitializeUVSet(0);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (*it != boundary.m_vLoop[2])
            mesh.SetUVAndGrow(*it, 0, Vector2f(0.5f * mesh.GetVertexRef(*it).X(), 0.25f * mesh.GetVertexRef(*it).Y()));
    }
    boundary.m_vUVs.assign(n, sentinel);
    EXPECT_FALSE(embedder.EmbedExact(mesh));
    for (size_t k = 0; k < n; ++k)
        EXPECT_EQ(boundary.m_vUVs[k] == sentinel, k >= 2) << k;

    // All UVs present: each entry is its vertex's UV and normal.
    const Vector3f& p = mesh.GetVertexRef(boundary.m_vLoop[2]);
    mesh.SetUVAndGrow(boundary.m_vLoop[2], 0, Vector2f(0.5f * p.X(), 0.25f * p.Y()));
    EXPECT_TRUE(embedder.EmbedExact(mesh));
    for (size_t k = 0; k < n; ++k) {
        const Vector3f& q = mesh.GetVertexRef(boundary.m_vLoop[k]);
        EXPECT_EQ(boundary.m_vUVs[k], Vector2f(0.5f * q.X(), 0.25f * q.Y()));
        Vector3f normal;
        mesh.GetNormal(boundary.m_vLoop[k], normal);
        EXPECT_EQ(boundary.m_vNormals[k], normal);
    }

    // An interior vertex in the loop is not a boundary vertex.
    boundary.m_vLoop[1] = 4;
    EXPECT_FALSE(embedder.EmbedExact(mesh));
}

}  // namespace
