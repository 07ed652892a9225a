#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "geometry/Polygon2.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ISurfaceProjector.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/UVJoinMesher.h"
#include "mesh_processing/VFMeshMask.h"

namespace {

using xgm::IMesh;
using xgm::UVJoinMesher;
using xgm::VFMeshMask;
using xgm::VFTriangleMesh;
using V2 = Wm4::Vector2f;
using V3 = Wm4::Vector3f;

// Where the region's surface lies over a UV: a slanted plane.
V3 RegionSurface(const V2& uv)
{
    return V3(uv[0], uv[1], 0.2f * uv[0]);
}

// An (n x n)-cell grid over the UV square [u0, u0 + size]^2, counter-clockwise
// in UV; positions from the given map.
template <class Position>
void MakeUVGrid(VFTriangleMesh& mesh, unsigned n, float u0, float fSize, Position position)
{
    mesh.Clear(false);
    if (!mesh.HasUVSet(0)) {
        mesh.AppendUVSet();
    }
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const V2 uv(u0 + fSize * float(i) / float(n), u0 + fSize * float(j) / float(n));
            const V3 vNormal(0, 0, 1);
            const unsigned v = mesh.AppendVertex(position(uv), &vNormal);
            mesh.SetUVAndGrow(v, 0, uv);
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
}

V3 Raised(const V2& uv)
{
    return V3(uv[0], uv[1], 1.0f);
}

// Projects nothing: every call fails with the point at the origin.
class FailingProjector : public xgm::ISurfaceProjector
{
public:
    V2& ProjectToUV(V2& vUV, const V3&, bool* pbOK) override
    {
        vUV = V2(0, 0);
        if (pbOK != nullptr) {
            *pbOK = false;
        }
        return vUV;
    }
    V3& ProjectFromUV(V3& vPoint, const V2&, V3* pNormal, bool* pbOK) override
    {
        vPoint = V3(0, 0, 0);
        if (pNormal != nullptr) {
            *pNormal = V3(0, 0, 0);
        }
        if (pbOK != nullptr) {
            *pbOK = false;
        }
        ++m_nCalls;
        return vPoint;
    }
    int m_nCalls = 0;
};

// Region: 10 x 10 cells over UV [0, 1]^2 on a slanted plane. Pasted: 2 x 2
// cells over UV [0.35, 0.65]^2, raised to z = 1.
class UVJoin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeUVGrid(m_Region, 10, 0.0f, 1.0f, RegionSurface);
        MakeUVGrid(m_Paste, 2, 0.35f, 0.3f, Raised);
        ASSERT_TRUE(m_Projector.InitializeFromUVs(&m_Region, false));
    }

    void SetUpJoiner(UVJoinMesher& joiner, xgm::ISurfaceProjector* pProjector)
    {
        ASSERT_TRUE(joiner.SetRegionMesh(&m_Region));
        joiner.SetPasteLoop(-1);
        joiner.SetPasteMesh(&m_Paste);
        joiner.SetUVTransform(1.0f, V2(0, 0));
        joiner.SetProjector(pProjector);
    }

    // Every loop vertex of the pasted mesh, welded, sits on the region surface.
    void ExpectLoopOnRegionSurface(const UVJoinMesher& joiner)
    {
        const VFTriangleMesh& joined = joiner.GetJoinedMesh();
        ASSERT_EQ(joiner.GetPasteLoops().size(), 1u);
        for (unsigned a : joiner.GetPasteLoops()[0]) {
            const unsigned j = joiner.GetLoopVertexMap().GetNew(a);
            ASSERT_NE(j, IMesh::InvalidID);
            EXPECT_EQ(joiner.GetPasteVertexMap().GetNew(a), j);
            V2 uv;
            ASSERT_TRUE(m_Paste.GetUV(a, 0, uv));
            V3 p;
            joined.GetVertex(j, p);
            EXPECT_NEAR((p - RegionSurface(uv)).Length(), 0.0f, 1e-5f) << "loop vertex " << a;
        }
    }

    VFTriangleMesh m_Region;
    VFTriangleMesh m_Paste;
    VFMeshMask m_Projector;
};

TEST_F(UVJoin, OnePastedLoopInsideTheRegionIsWeldedIntoAManifoldRing)
{
    UVJoinMesher joiner;
    SetUpJoiner(joiner, &m_Projector);
    ASSERT_TRUE(joiner.Compute());
    EXPECT_EQ(joiner.GetStatus(), UVJoinMesher::Done);
    const VFTriangleMesh& joined = joiner.GetJoinedMesh();

    // The pasted triangles are marked, exactly.
    const xgm::BitSet& pasted = joiner.GetPastedTriangles();
    unsigned nMarked = 0;
    for (unsigned t = 0; t < pasted.size(); ++t) {
        if (pasted.Get(t)) {
            ++nMarked;
            EXPECT_NE(joiner.GetPasteTriangleMap().GetOld(t), IMesh::InvalidID);
        }
    }
    EXPECT_EQ(nMarked, m_Paste.GetTriangleCount());
    for (auto it = m_Paste.BeginTriangles(); it != m_Paste.EndTriangles(); ++it) {
        const unsigned t = joiner.GetPasteTriangleMap().GetNew(*it);
        ASSERT_NE(t, IMesh::InvalidID);
        EXPECT_TRUE(pasted.Get(t));
    }

    // Manifold and consistently oriented: no directed edge twice, no edge with
    // more than two triangles; the pasted loop's edges have both sides.
    std::map<std::pair<unsigned, unsigned>, int> directed;
    for (auto it = joined.BeginTriangles(); it != joined.EndTriangles(); ++it) {
        const unsigned* tri = joined.GetTriangle(*it);
        for (int k = 0; k < 3; ++k) {
            ++directed[{tri[k], tri[(k + 1) % 3]}];
        }
    }
    for (const auto& entry : directed) {
        EXPECT_EQ(entry.second, 1) << entry.first.first << "-" << entry.first.second;
    }
    const std::vector<unsigned>& loop = joiner.GetPasteLoops()[0];
    for (size_t i = 0; i < loop.size(); ++i) {
        const unsigned a = joiner.GetLoopVertexMap().GetNew(loop[i]);
        const unsigned b = joiner.GetLoopVertexMap().GetNew(loop[(i + 1) % loop.size()]);
        EXPECT_EQ(directed.count({a, b}) + directed.count({b, a}), 2u) << "loop edge " << i;
    }
    std::vector<std::vector<unsigned>> joinedLoops;
    MeshUtils::FindBoundaryLoops(joined, joinedLoops);
    ASSERT_EQ(joinedLoops.size(), 1u);
    EXPECT_EQ(joinedLoops[0].size(), joiner.GetRegionLoops()[0].size());

    // The ring uses only loop points and region vertices outside the loop;
    // region vertices inside it stay without triangles.
    xgm::Polygon2<float> pastedLoop;
    for (unsigned a : loop) {
        V2 uv;
        ASSERT_TRUE(m_Paste.GetUV(a, 0, uv));
        pastedLoop.AppendVertex(uv);
    }
    for (auto it = joined.BeginTriangles(); it != joined.EndTriangles(); ++it) {
        if (pasted.Get(*it)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const unsigned j = joined.GetTriangle(*it)[k];
            const unsigned b = joiner.GetRegionVertexMap().GetOld(j);
            if (b == IMesh::InvalidID) {
                EXPECT_NE(joiner.GetLoopVertexMap().GetOld(j), IMesh::InvalidID);
                continue;
            }
            V2 uv;
            ASSERT_TRUE(m_Region.GetUV(b, 0, uv));
            EXPECT_FALSE(pastedLoop.Contains(uv)) << "region vertex " << b;
        }
    }
    unsigned nInside = 0;
    for (auto it = m_Region.BeginVertices(); it != m_Region.EndVertices(); ++it) {
        V2 uv;
        ASSERT_TRUE(m_Region.GetUV(*it, 0, uv));
        const unsigned j = joiner.GetRegionVertexMap().GetNew(*it);
        ASSERT_NE(j, IMesh::InvalidID);
        if (pastedLoop.Contains(uv)) {
            ++nInside;
            EXPECT_EQ(joined.GetTriangleCount(j), 0u);
        }
        // Region vertices keep their own positions.
        V3 p, q;
        joined.GetVertex(j, p);
        m_Region.GetVertex(*it, q);
        EXPECT_EQ(p, q);
    }
    EXPECT_EQ(nInside, 9u);

    // The welded boundary lies on the region surface; the rest of the pasted
    // mesh keeps its own positions.
    ExpectLoopOnRegionSurface(joiner);
    const unsigned nCentre = 4;  // the pasted grid's middle vertex
    V3 p;
    joined.GetVertex(joiner.GetPasteVertexMap().GetNew(nCentre), p);
    EXPECT_EQ(p, V3(0.5f, 0.5f, 1.0f));
}

TEST_F(UVJoin, UpdatePastePositionsLeavesTheWeldedBoundaryUnlessAskedForAll)
{
    UVJoinMesher joiner;
    SetUpJoiner(joiner, &m_Projector);
    ASSERT_TRUE(joiner.Compute());
    // Deform the pasted mesh.
    for (auto it = m_Paste.BeginVertices(); it != m_Paste.EndVertices(); ++it) {
        V3 p;
        m_Paste.GetVertex(*it, p);
        m_Paste.SetVertex(*it, p + V3(0, 0, 0.5f));
    }
    const VFTriangleMesh& joined = joiner.GetJoinedMesh();
    joiner.UpdatePastePositions(false);
    ExpectLoopOnRegionSurface(joiner);
    V3 p;
    joined.GetVertex(joiner.GetPasteVertexMap().GetNew(4), p);
    EXPECT_EQ(p, V3(0.5f, 0.5f, 1.5f));

    joiner.UpdatePastePositions(true);
    for (unsigned a : joiner.GetPasteLoops()[0]) {
        V3 q;
        joined.GetVertex(joiner.GetPasteVertexMap().GetNew(a), p);
        m_Paste.GetVertex(a, q);
        EXPECT_EQ(p, q);
    }
}

TEST_F(UVJoin, ReprojectPlacesTheInnerPastedVerticesOnTheSurface)
{
    UVJoinMesher joiner;
    SetUpJoiner(joiner, &m_Projector);
    ASSERT_TRUE(joiner.Compute());
    ASSERT_TRUE(joiner.ReprojectPasteVertices());
    V3 p;
    joiner.GetJoinedMesh().GetVertex(joiner.GetPasteVertexMap().GetNew(4), p);
    EXPECT_NEAR((p - RegionSurface(V2(0.5f, 0.5f))).Length(), 0.0f, 1e-5f);
}

TEST_F(UVJoin, FailedProjectionsNeverPutVerticesAtTheOrigin)
{
    // The projector fails everywhere: loop points and reprojected vertices go to
    // the nearest point of the region's UV triangles instead.
    FailingProjector failing;
    UVJoinMesher joiner;
    SetUpJoiner(joiner, &failing);
    ASSERT_TRUE(joiner.Compute());
    EXPECT_EQ(joiner.GetStatus(), UVJoinMesher::Done);
    EXPECT_GT(failing.m_nCalls, 0);
    ExpectLoopOnRegionSurface(joiner);
    const VFTriangleMesh& joined = joiner.GetJoinedMesh();
    for (auto it = joined.BeginVertices(); it != joined.EndVertices(); ++it) {
        V3 p;
        joined.GetVertex(*it, p);
        if (joiner.GetRegionVertexMap().GetOld(*it) != 0) {
            EXPECT_NE(p, V3(0, 0, 0)) << "joined vertex " << *it;
        }
    }
    ASSERT_TRUE(joiner.ReprojectPasteVertices());
    V3 p;
    joined.GetVertex(joiner.GetPasteVertexMap().GetNew(4), p);
    EXPECT_NEAR((p - RegionSurface(V2(0.5f, 0.5f))).Length(), 0.0f, 1e-5f);

    // The projector's surface ends short of part of the loop (a mask of the
    // left half only): the points beyond it are clamped onto the region.
    VFMeshMask leftHalf;
    ASSERT_TRUE(leftHalf.InitializeFromUVPolygon(&m_Region, {V2(-1, -1), V2(0.45f, -1), V2(0.45f, 2), V2(-1, 2)},
                                                 false, false));
    UVJoinMesher partial;
    SetUpJoiner(partial, &leftHalf);
    ASSERT_TRUE(partial.Compute());
    ExpectLoopOnRegionSurface(partial);
}

TEST_F(UVJoin, ScaledPastedUVsAGivenHoleSeedAndOneSelectedLoop)
{
    // Half size about the centre: the loop spans [0.425, 0.575]^2, around the
    // region vertex (0.5, 0.5) only.
    UVJoinMesher joiner;
    SetUpJoiner(joiner, &m_Projector);
    joiner.SetUVTransform(0.5f, V2(0.5f, 0.5f));
    joiner.SetHoleSeedPoint(V2(0.49f, 0.51f));
    joiner.SetPasteLoop(0);
    ASSERT_TRUE(joiner.Compute());
    const VFTriangleMesh& joined = joiner.GetJoinedMesh();
    for (unsigned a : joiner.GetPasteLoops()[0]) {
        V2 uv;
        ASSERT_TRUE(m_Paste.GetUV(a, 0, uv));
        V3 p;
        joined.GetVertex(joiner.GetLoopVertexMap().GetNew(a), p);
        EXPECT_NEAR((p - RegionSurface(V2(0.5f, 0.5f) + (uv - V2(0.5f, 0.5f)) * 0.5f)).Length(), 0.0f, 1e-5f);
    }
    unsigned nUnused = 0;
    for (auto it = m_Region.BeginVertices(); it != m_Region.EndVertices(); ++it) {
        nUnused += joined.GetTriangleCount(joiner.GetRegionVertexMap().GetNew(*it)) == 0 ? 1 : 0;
    }
    EXPECT_EQ(nUnused, 1u);
    std::vector<std::vector<unsigned>> loops;
    MeshUtils::FindBoundaryLoops(joined, loops);
    EXPECT_EQ(loops.size(), 1u);

    // A loop index that selects nothing: no hole, so the pasted mesh is not
    // welded and the region is triangulated whole.
    UVJoinMesher none;
    SetUpJoiner(none, &m_Projector);
    none.SetPasteLoop(1);
    ASSERT_TRUE(none.Compute());
    EXPECT_EQ(none.GetLoopVertexMap().GetNew(joiner.GetPasteLoops()[0][0]), IMesh::InvalidID);
    loops.clear();
    MeshUtils::FindBoundaryLoops(none.GetJoinedMesh(), loops);
    EXPECT_EQ(loops.size(), 2u);
}

TEST_F(UVJoin, RefusalsKeepTheirStatus)
{
    // A region with a hole has two boundary loops.
    VFTriangleMesh holed;
    MakeUVGrid(holed, 4, 0.0f, 1.0f, RegionSurface);
    holed.RemoveTriangle(2 * (1 * 4 + 1));
    holed.RemoveTriangle(2 * (1 * 4 + 1) + 1);
    UVJoinMesher joiner;
    EXPECT_FALSE(joiner.SetRegionMesh(&holed));
    EXPECT_EQ(joiner.GetRegionLoops().size(), 2u);

    // A region vertex without a UV.
    VFTriangleMesh noUV;
    MakeUVGrid(noUV, 4, 0.0f, 1.0f, RegionSurface);
    noUV.GetUVSetPointer(0)->Initialize(noUV);
    for (unsigned v = 1; v < noUV.GetMaxVertexID(); ++v) {
        noUV.SetUV(v, 0, V2(float(v % 5) / 4.0f, float(v / 5) / 4.0f));
    }
    UVJoinMesher missing;
    ASSERT_TRUE(missing.SetRegionMesh(&noUV));
    missing.SetPasteMesh(&m_Paste);
    missing.SetProjector(&m_Projector);
    EXPECT_FALSE(missing.Compute());
    EXPECT_EQ(missing.GetStatus(), UVJoinMesher::NotStarted);

    // A pasted vertex without a UV: ReprojectPasteVertices moves nothing.
    UVJoinMesher reproject;
    SetUpJoiner(reproject, &m_Projector);
    ASSERT_TRUE(reproject.Compute());
    V3 before;
    reproject.GetJoinedMesh().GetVertex(reproject.GetPasteVertexMap().GetNew(4), before);
    m_Paste.GetUVSetPointer(0)->Initialize(m_Paste);
    EXPECT_FALSE(reproject.ReprojectPasteVertices());
    V3 after;
    reproject.GetJoinedMesh().GetVertex(reproject.GetPasteVertexMap().GetNew(4), after);
    EXPECT_EQ(before, after);
}

TEST_F(UVJoin, APastedLoopCoveringTheWholeRegionLeavesNoTriangle)
{
    VFTriangleMesh covering;
    MakeUVGrid(covering, 3, -0.5f, 2.0f, Raised);
    UVJoinMesher joiner;
    ASSERT_TRUE(joiner.SetRegionMesh(&m_Region));
    joiner.SetPasteMesh(&covering);
    joiner.SetProjector(&m_Projector);
    EXPECT_FALSE(joiner.Compute());
    EXPECT_EQ(joiner.GetStatus(), UVJoinMesher::NoTrianglesLeft);
}

}  // namespace
