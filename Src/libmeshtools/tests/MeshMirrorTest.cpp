// The mesh mirror operator: its initial state; an icosphere across the plane
// mirrored into one closed, symmetric surface with its seam in the plane and
// the mirrored half's groups shifted; an open sheet whose boundary crosses
// the plane; nothing or everything below the plane; a plane set after the
// last computation or never computed; a surface that lies within the bands;
// exact undo and redo with two UV layers; and seeded random blobs cut at
// random angles.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "ChangeTestUtil.h"
#include "MirrorTestMeshes.h"
#include "Operators/MeshMirror.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {
namespace {

using Wm4::Vector3f;
using mirrortest::MakeIcosphere;

Vector3f Reflect(const Vector3f& p, const Frame3f& plane)
{
    const Vector3f n = plane.GetZAxis();
    return p - 2.0f * n.Dot(p - plane.GetOrigin()) * n;
}

size_t CountBoundaryEdges(const VFTriangleMesh& mesh)
{
    size_t n = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        n += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    return n;
}

// How many vertices have no vertex within fTolerance of their mirror image
// (a spatial hash of cell fTolerance).
size_t CountUnpairedVertices(const VFTriangleMesh& mesh, const Frame3f& plane, float fTolerance)
{
    typedef std::tuple<long, long, long> Cell;
    auto cellOf = [fTolerance](const Vector3f& p) {
        return Cell(std::lround(std::floor(p.X() / fTolerance)), std::lround(std::floor(p.Y() / fTolerance)),
                    std::lround(std::floor(p.Z() / fTolerance)));
    };
    std::multimap<Cell, Vector3f> grid;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        grid.emplace(cellOf(mesh.GetVertexRef(*it)), mesh.GetVertexRef(*it));
    }
    size_t nUnpaired = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Vector3f q = Reflect(mesh.GetVertexRef(*it), plane);
        const Cell c = cellOf(q);
        bool bFound = false;
        for (long dx = -1; dx <= 1 && !bFound; ++dx) {
            for (long dy = -1; dy <= 1 && !bFound; ++dy) {
                for (long dz = -1; dz <= 1 && !bFound; ++dz) {
                    const auto range = grid.equal_range(
                        Cell(std::get<0>(c) + dx, std::get<1>(c) + dy, std::get<2>(c) + dz));
                    for (auto g = range.first; g != range.second && !bFound; ++g) {
                        bFound = (g->second - q).Length() <= fTolerance;
                    }
                }
            }
        }
        nUnpaired += bFound ? 0 : 1;
    }
    return nUnpaired;
}

std::shared_ptr<MeshChangeSet> Mirror(MeshMirror& mirror)
{
    auto pSet = std::make_shared<MeshChangeSet>();
    EXPECT_TRUE(mirror.GetChange(pSet));
    return pSet;
}

TEST(MeshMirrorTest, StartsWithThePlaneXEqualsZeroAndAttachOn)
{
    MeshMirror mirror;
    EXPECT_EQ(mirror.GetPlaneFrame().GetOrigin(), Vector3f(0, 0, 0));
    EXPECT_NEAR(mirror.GetPlaneFrame().GetZAxis().X(), 1.0f, 1e-6f);
    EXPECT_TRUE(mirror.GetAttachMode());
    EXPECT_FALSE(mirror.GetQuickAttach());
    EXPECT_FALSE(mirror.IsValid());
    EXPECT_FALSE(mirror.Validate()) << "nothing to mirror without a surface";
    // The plane moves to the box centre with X = 0, wherever the surface lies.
    mirror.SetSurface(MakeIcosphere(Vector3f(7, 2, -3), 1.0f, 1));
    EXPECT_NEAR(mirror.GetPlaneFrame().GetOrigin().X(), 0.0f, 0.0f);
    EXPECT_NEAR(mirror.GetPlaneFrame().GetOrigin().Y(), 2.0f, 1e-5f);
    EXPECT_NEAR(mirror.GetPlaneFrame().GetOrigin().Z(), -3.0f, 1e-5f);
}

TEST(MeshMirrorTest, AnIcosphereAcrossThePlaneBecomesOneClosedSymmetricSurface)
{
    auto pSurface = MakeIcosphere(Vector3f(0.3f, 0, 0), 1.0f, 3);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Groups by quadrant of (y, z).
    std::set<unsigned> keptGroups;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f c[3];
        mesh.GetTriVertices(*it, c);
        const Vector3f m = (c[0] + c[1] + c[2]) / 3.0f;
        mesh.SetTriangleGroup(*it, 1 + (m.Y() > 0 ? 1 : 0) + (m.Z() > 0 ? 2 : 0));
    }
    MeshMirror mirror;
    mirror.SetSurface(pSurface);
    ASSERT_TRUE(mirror.Validate());
    EXPECT_EQ(mirror.GetSeamLoops().size(), 1u) << "one closed seam loop";
    const unsigned nNextGroup = mesh.GetNextGroupID();
    Mirror(mirror);
    EXPECT_EQ(mirror.GetLastGroupOffset(), nNextGroup);

    EXPECT_EQ(CountBoundaryEdges(mesh), 0u) << "closed";
    EXPECT_EQ(CountUnpairedVertices(mesh, mirror.GetPlaneFrame(), 1e-4f), 0u) << "symmetric";
    size_t nSeam = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const float x = mesh.GetVertexRef(*it).X();
        EXPECT_TRUE(x >= 0.0f || x < -1e-3f || std::fabs(x) < 1e-5f) << "a seam vertex lies in the plane: " << x;
        nSeam += std::fabs(x) < 1e-5f ? 1 : 0;
    }
    EXPECT_GT(nSeam, 10u);
    const unsigned g = mirror.GetLastGroupOffset();
    std::set<unsigned> kept, mirrored;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f c[3];
        mesh.GetTriVertices(*it, c);
        (c[0].X() + c[1].X() + c[2].X() > 0.0f ? kept : mirrored).insert(mesh.GetTriangleGroup(*it));
    }
    std::set<unsigned> shifted;
    for (unsigned k : kept) {
        shifted.insert(k + g);
    }
    EXPECT_EQ(kept, (std::set<unsigned>{1, 2, 3, 4}));
    EXPECT_EQ(mirrored, shifted);
}

TEST(MeshMirrorTest, AnOpenSheetKeepsTheSeamEndsOnItsBoundary)
{
    // A wavy sheet over x in [-0.6, 1.4], y in [-1, 1]: its boundary crosses the plane twice.
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const int n = 20;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = -0.6f + 2.0f * i / n, y = -1.0f + 2.0f * j / n;
            mesh.AppendVertex(Vector3f(x, y, 0.1f * std::sin(3.0f * x + 2.0f * y)));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    MeshMirror mirror;
    mirror.SetSurface(pSurface);
    Frame3f plane(Vector3f(0, 0, 0));
    plane.SetFromNormal(Vector3f(1, 0, 0));
    mirror.SetPlaneFrame(plane);
    ASSERT_TRUE(mirror.Validate());
    ASSERT_EQ(mirror.GetSeamLoops().size(), 1u) << "one span";
    Mirror(mirror);

    EXPECT_EQ(CountUnpairedVertices(mesh, plane, 1e-4f), 0u);
    size_t nEnds = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Vector3f& p = mesh.GetVertexRef(*it);
        if (std::fabs(p.X()) < 1e-5f && mesh.IsBoundaryVertex(*it)) {
            ++nEnds;
            EXPECT_NEAR(std::fabs(p.Y()), 1.0f, 1e-4f) << "a span end stays on the sheet's boundary";
        }
    }
    EXPECT_EQ(nEnds, 2u);
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            unsigned e[2];
            mesh.GetEdgeV(*it, e);
            const Vector3f a = mesh.GetVertexRef(e[0]), b = mesh.GetVertexRef(e[1]);
            EXPECT_FALSE(std::fabs(a.X()) < 0.5f && std::fabs(b.X()) < 0.5f && std::fabs(a.Y()) < 0.9f &&
                         std::fabs(b.Y()) < 0.9f)
                << "no crack along the seam";
        }
    }
}

TEST(MeshMirrorTest, NothingBelowAddsAnUnconnectedCopyAndEverythingBelowRemovesAll)
{
    struct Case
    {
        const char* pName;
        Vector3f vCentre;
        size_t nTrianglesFactor;  // result triangles / source triangles
    };
    for (const Case& c : {Case{"nothing below", Vector3f(5, 0, 0), 2}, Case{"everything below", Vector3f(-5, 0, 0), 0},
                          Case{"touching the plane from above", Vector3f(1, 0, 0), 2}}) {
        SCOPED_TRACE(c.pName);
        auto pSurface = MakeIcosphere(c.vCentre, 1.0f, 2);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        const size_t nTriangles = mesh.GetTriangleCount(), nVertices = mesh.GetVertexCount();
        const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        auto pSet = Mirror(mirror);
        EXPECT_EQ(mesh.GetTriangleCount(), c.nTrianglesFactor * nTriangles);
        if (c.nTrianglesFactor == 2) {
            EXPECT_LE(mesh.GetVertexCount(), 2 * nVertices);
            EXPECT_GE(mesh.GetVertexCount(), 2 * nVertices - 1) << "at most the touching vertex is shared";
            EXPECT_EQ(CountUnpairedVertices(mesh, mirror.GetPlaneFrame(), 1e-4f), 0u);
        }
        pSet->Apply(*pSurface, false, false, false);
        EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before);
    }
}

TEST(MeshMirrorTest, TheChangeMirrorsThePlaneAsItIsNowComputedOrNot)
{
    // A plane edited after the last computation, and a plane never computed
    // (an accept without a drawn preview): the current plane is mirrored.
    for (bool bValidateFirst : {true, false}) {
        SCOPED_TRACE(bValidateFirst ? "plane set after Validate" : "never validated");
        auto pSurface = MakeIcosphere(Vector3f(0, 0, 0), 1.0f, 3);
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        if (bValidateFirst) {
            ASSERT_TRUE(mirror.Validate());
        }
        Frame3f plane(Vector3f(0.2f, 0.1f, 0));
        plane.SetFromNormal(Vector3f(0.6f, 0.8f, 0));
        mirror.SetPlaneFrame(plane);
        Mirror(mirror);
        const VFTriangleMesh& mesh = *pSurface->GetMesh();
        EXPECT_EQ(CountBoundaryEdges(mesh), 0u);
        EXPECT_EQ(CountUnpairedVertices(mesh, plane, 1e-4f), 0u);
    }
}

TEST(MeshMirrorTest, AKeptPartWithinTheBandsIsStillWeldedAtTheSeam)
{
    // A coarse sphere barely across the plane: every kept triangle lies in
    // the bands, so the band meets no other part of the surface. With a
    // second sphere clear above the plane, that one is mirrored as well.
    for (bool bSecond : {false, true}) {
        SCOPED_TRACE(bSecond ? "and a sphere clear of the plane" : "alone");
        auto pSurface = MakeIcosphere(Vector3f(0.2f, 0, 0), 1.0f, 1);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        const size_t nOne = mesh.GetTriangleCount();
        if (bSecond) {
            auto pOther = MakeIcosphere(Vector3f(5, 0, 0), 1.0f, 1);
            IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
            IDMap groups(IDMap::Shift);
            mesh.InsertMeshAtIDs(*pOther->GetMesh(), vertexMap, &triangleMap, nullptr, &groups, nullptr, false);
        }
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        Frame3f plane(Vector3f(0, 0, 0));
        plane.SetFromNormal(Vector3f(1, 0, 0));
        mirror.SetPlaneFrame(plane);
        mirror.SetAttachMode(false);
        ASSERT_TRUE(mirror.Validate());
        EXPECT_TRUE(mirror.GetOuterVertices().empty()) << "the band meets nothing else";
        Mirror(mirror);
        EXPECT_GT(mesh.GetTriangleCount(), bSecond ? 2 * nOne : 0u);
        EXPECT_EQ(CountBoundaryEdges(mesh), 0u) << "no crack along the seam";
        EXPECT_EQ(CountUnpairedVertices(mesh, plane, 1e-4f), 0u);
    }
}

TEST(MeshMirrorTest, UndoAndRedoOfTheChangeAreExactWithTwoUVLayers)
{
    for (bool bAttach : {true, false}) {
        SCOPED_TRACE(bAttach ? "attach" : "projection");
        auto pSurface = MakeIcosphere(Vector3f(0.25f, 0, 0), 1.0f, 3);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        std::vector<int> vHalves, vQuarters;
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            Vector3f c[3];
            mesh.GetTriVertices(t, c);
            vHalves.push_back(c[0].Y() + c[1].Y() + c[2].Y() > 0 ? 1 : 0);
            vQuarters.push_back((c[0].Z() > 0 ? 1 : 0) + (c[0].X() > 0.25f ? 2 : 0));
        }
        changetest::BuildChartLayer(mesh, *pSurface->GetUVLayer(0, true), vHalves, 0);
        changetest::BuildChartLayer(mesh, *pSurface->GetUVLayer(1, true), vQuarters, 1);
        const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        mirror.SetAttachMode(bAttach);
        auto pSet = Mirror(mirror);
        EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
        EXPECT_EQ(CountBoundaryEdges(mesh), 0u);
        for (unsigned k = 0; k < 2; ++k) {
            EXPECT_EQ(pSurface->GetUVLayer(k, false)->GetTriangleCount(), mesh.GetTriangleCount()) << "layer " << k;
        }
        const changetest::Snapshot after = changetest::TakeSnapshot(*pSurface);
        for (int round = 0; round < 3; ++round) {
            pSet->Apply(*pSurface, false, false, false);
            EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before) << "undo " << round;
            pSet->Apply(*pSurface, true, false, false);
            EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == after) << "redo " << round;
        }
    }
}

TEST(MeshMirrorTest, SeededRandomBlobsCrossingThePlaneAtRandomAnglesComeOutClosedAndSymmetric)
{
    std::mt19937 random(20261219u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE("blob " + std::to_string(k));
        const float a1 = 0.15f * unit(random), a2 = 0.15f * unit(random), a3 = 0.1f * unit(random);
        const float f1 = 2.0f + unit(random), f2 = 3.0f + unit(random);
        auto radius = [=](const Vector3f& d) {
            return 1.0f + a1 * std::sin(f1 * d.X() + 1.0f) + a2 * std::cos(f2 * d.Y()) + a3 * d.Z() * d.X();
        };
        const Vector3f vCentre(0.4f * unit(random), 0.4f * unit(random), 0.4f * unit(random));
        auto pSurface = MakeIcosphere(vCentre, 1.0f, 3, radius);
        Vector3f n(unit(random), unit(random), unit(random));
        if (n.Normalize() < 1e-3f) {
            n = Vector3f(1, 0, 0);
        }
        Frame3f plane(Vector3f(0.2f * unit(random), 0.2f * unit(random), 0.2f * unit(random)));
        plane.SetFromNormal(n);
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        mirror.SetPlaneFrame(plane);
        Mirror(mirror);
        const VFTriangleMesh& mesh = *pSurface->GetMesh();
        EXPECT_GT(mesh.GetTriangleCount(), 0u);
        EXPECT_EQ(CountBoundaryEdges(mesh), 0u) << "closed";
        EXPECT_EQ(CountUnpairedVertices(mesh, plane, 1e-4f), 0u) << "symmetric";
    }
}

}  // namespace
}  // namespace xgm
