// Bridge and Attract To Target on coarse CAD models (12-triangle boxes,
// prisms of 3 to 12 sides with fan-triangulated caps) and on dense ones.
//
// Bridge between two faces of a closed coarse model: faces that meet are
// refused as touching; faces apart would get a tube running on the faces
// left around them, back to back with them: refused with the reason, the
// model unchanged. Whatever a draw gives is either such a refusal or a
// closed, manifold result without triangles back to back and of positive
// volume. Patches inside the faces of a subdivided box still get their tube
// through the inside.
//
// Attract To Target of a coarse box onto a box around it (a seeded table of
// sizes and margins), of a box onto a dense sphere about it and of a dense
// sphere onto a coarse box: accepted, every vertex on the target, the
// volume the target's; undo gives the model back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BackToBackTestUtil.h"
#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "Operators/AttractToTarget.h"
#include "Operators/BoundaryBridge.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/GSurfaceTargetWrapper.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace coarsemodels {
namespace {

using V3 = Wm4::Vector3f;

// A prism of n sides about the Z axis, radius r, from z = 0 to h, as CAD
// exporters write one: each side one quad of two triangles, each cap a fan
// from its first rim vertex (n - 2 long thin triangles), wound outwards.
void AddPrism(xgm::VFTriangleMesh& mesh, int n, float r, float h, const V3& vOrigin)
{
    std::vector<unsigned> vLow, vHigh;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        const V3 p(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0.0f);
        vLow.push_back(mesh.AppendVertex(vOrigin + p));
        vHigh.push_back(mesh.AppendVertex(vOrigin + p + V3(0, 0, h)));
    }
    for (int k = 0; k < n; ++k) {
        const int j = (k + 1) % n;
        mesh.AppendTriangle(vLow[k], vLow[j], vHigh[j]);
        mesh.AppendTriangle(vLow[k], vHigh[j], vHigh[k]);
    }
    for (int k = 1; k + 1 < n; ++k) {
        mesh.AppendTriangle(vHigh[0], vHigh[k], vHigh[k + 1]);
        mesh.AppendTriangle(vLow[0], vLow[k + 1], vLow[k]);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A box from 0 to fSide with every face an n x n grid of quads, welded.
void AddSubdividedBox(xgm::VFTriangleMesh& mesh, int n, float fSide)
{
    std::map<std::array<int, 3>, unsigned> vertices;
    const auto At = [&](std::array<int, 3> c) {
        const auto it = vertices.find(c);
        if (it != vertices.end()) {
            return it->second;
        }
        const float s = fSide / static_cast<float>(n);
        const unsigned v = mesh.AppendVertex(V3(s * c[0], s * c[1], s * c[2]));
        vertices[c] = v;
        return v;
    };
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (int side : {0, n}) {
            for (int u = 0; u < n; ++u) {
                for (int w = 0; w < n; ++w) {
                    std::array<int, 3> p00{}, p10{}, p11{}, p01{};
                    for (auto* p : {&p00, &p10, &p11, &p01}) {
                        (*p)[a] = side;
                    }
                    p00[b] = u, p00[c] = w;
                    p10[b] = u + 1, p10[c] = w;
                    p11[b] = u + 1, p11[c] = w + 1;
                    p01[b] = u, p01[c] = w + 1;
                    if (side == n) {
                        mesh.AppendTriangle(At(p00), At(p10), At(p11));
                        mesh.AppendTriangle(At(p00), At(p11), At(p01));
                    } else {
                        mesh.AppendTriangle(At(p00), At(p11), At(p10));
                        mesh.AppendTriangle(At(p00), At(p01), At(p11));
                    }
                }
            }
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// The triangles of the flat face whose outward normal is n (within a
// thousandth), or of the part of it whose centroid passes the filter.
std::set<unsigned> FaceFacing(const xgm::VFTriangleMesh& mesh, const V3& n,
                              const std::function<bool(const V3&)>& inside = [](const V3&) { return true; })
{
    std::set<unsigned> face;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        V3 p[3];
        mesh.GetTriVertices(*it, p);
        V3 m = (p[1] - p[0]).Cross(p[2] - p[0]);
        m.Normalize();
        if (m.Dot(n) > 0.999f && inside((p[0] + p[1] + p[2]) / 3.0f)) {
            face.insert(*it);
        }
    }
    return face;
}

int EulerNumber(const xgm::VFTriangleMesh& mesh)
{
    int nEdges = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        ++nEdges;
    }
    return static_cast<int>(mesh.GetVertexCount()) - nEdges + static_cast<int>(mesh.GetTriangleCount());
}

enum class BridgeOutcome
{
    Refused,
    Bridged
};

// Bridges the selection; a refusal must leave the surface as it was and say
// why, a result must be sound. The outcome, for the callers' own checks.
BridgeOutcome BridgeAndCheck(xgm::GSurface& surface, const std::set<unsigned>& sel)
{
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const changetest::Snapshot snapshot = changetest::TakeSnapshot(surface);
    const double fVolume = usermodels::SignedVolume(mesh);
    xgm::BoundaryBridge bridge;
    bridge.Initialize(&surface);
    xgm::SurfaceChange change;
    if (!bridge.SetEditTriangles(sel) || !bridge.Validate(false) || !bridge.ComputeSurfaceChange(change)) {
        EXPECT_FALSE(bridge.GetError().empty()) << "a refusal says why";
        EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapshot) << "a refused bridge changes nothing";
        EXPECT_NEAR(usermodels::SignedVolume(mesh), fVolume, 1e-9 * std::fabs(fVolume));
        return BridgeOutcome::Refused;
    }
    EXPECT_TRUE(mrtest::MeshIsSound(mesh));
    const mrtest::MeshCounts counts = mrtest::CountEdges(mesh);
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_EQ(backtoback::CountBackToBackPairs(mesh), 0) << "the tube lies on the surface";
    EXPECT_GT(usermodels::SignedVolume(mesh), 0.0);
    EXPECT_LT(usermodels::SignedVolume(mesh), fVolume) << "the tunnel takes volume away";
    change.Apply(surface, false, true);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapshot) << "undo gives the model back";
    return BridgeOutcome::Bridged;
}

// The 12-triangle box of the report: two opposite faces selected whole.
// Their tube would be the four side faces again, reversed (32 triangles of
// volume 0 before): refused, the box stays 12 triangles of volume 1,000.
TEST(CoarseBridge, OppositeFacesOfATwelveTriangleBoxAreRefusedAndTheBoxStays)
{
    xgm::GSurface surface;
    usermodels::AddCoarseBox(*surface.GetMesh(), V3(0, 0, 0), V3(10, 10, 10));
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const std::set<unsigned> sel = mrtest::Union(FaceFacing(mesh, V3(-1, 0, 0)), FaceFacing(mesh, V3(1, 0, 0)));
    ASSERT_EQ(sel.size(), 4u);
    xgm::BoundaryBridge bridge;
    bridge.Initialize(&surface);
    ASSERT_TRUE(bridge.SetEditTriangles(sel)) << bridge.GetError();
    xgm::SurfaceChange change;
    EXPECT_FALSE(bridge.Validate(false) && bridge.ComputeSurfaceChange(change));
    EXPECT_EQ(bridge.GetTubeRefusal().find("The tube between the two regions would lie on the model's own surface"),
              0u)
        << bridge.GetTubeRefusal();
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    EXPECT_NEAR(usermodels::SignedVolume(mesh), 1000.0, 1e-6);
    EXPECT_TRUE(change.GetChanges().empty());
}

// Seeded draws of coarse boxes and prisms (3 to 12 sides, random sizes) and
// a pair of their faces: opposite, adjacent, or (on prisms) two sides apart.
// Each is refused with the model unchanged or gives a sound result.
TEST(CoarseBridge, SeededFacePairsOfCoarseBoxesAndPrismsAreRefusedOrSound)
{
    std::mt19937 random(20270101u);
    std::uniform_real_distribution<float> size(0.5f, 30.0f);
    int nRefused = 0;
    for (int k = 0; k < 60; ++k) {
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        const int nSides = 3 + static_cast<int>(random() % 10);
        const bool bBox = k % 3 == 0;
        const V3 vOrigin(size(random) - 15.0f, size(random) - 15.0f, size(random) - 15.0f);
        const float fHeight = size(random);
        std::vector<V3> vNormals;  // the model's face normals, sides first
        if (bBox) {
            const V3 vSize(size(random), size(random), fHeight);
            usermodels::AddCoarseBox(mesh, vOrigin, vOrigin + vSize);
            vNormals = {V3(0, -1, 0), V3(1, 0, 0), V3(0, 1, 0), V3(-1, 0, 0), V3(0, 0, 1), V3(0, 0, -1)};
        } else {
            AddPrism(mesh, nSides, size(random), fHeight, vOrigin);
            for (int s = 0; s < nSides; ++s) {
                const double a = 2.0 * M_PI * (s + 0.5) / nSides;
                vNormals.emplace_back(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f);
            }
            vNormals.emplace_back(0.0f, 0.0f, 1.0f);
            vNormals.emplace_back(0.0f, 0.0f, -1.0f);
        }
        const int n = bBox ? 4 : nSides;
        const int s = static_cast<int>(random() % n);
        // The pair: the caps, two sides across, two sides next to each
        // other, a side and a cap, two sides one apart.
        const int nPair = static_cast<int>(random() % 5);
        const std::pair<int, int> pairs[5] = {
            {n, n + 1}, {s, (s + n / 2) % n}, {s, (s + 1) % n}, {s, n}, {s, (s + 2) % n}};
        const auto [i, j] = pairs[nPair];
        SCOPED_TRACE("draw " + std::to_string(k) + ": " + (bBox ? "box" : std::to_string(nSides) + "-sided prism") +
                     ", faces " + std::to_string(i) + " and " + std::to_string(j));
        if (i == j) {
            continue;
        }
        const std::set<unsigned> sel = mrtest::Union(FaceFacing(mesh, vNormals[static_cast<size_t>(i)]),
                                                     FaceFacing(mesh, vNormals[static_cast<size_t>(j)]));
        ASSERT_FALSE(sel.empty());
        nRefused += BridgeAndCheck(surface, sel) == BridgeOutcome::Refused ? 1 : 0;
    }
    EXPECT_GT(nRefused, 0);
}

// Dense models keep their tube: patches inside two faces of a box whose faces
// are 8 x 8 grids, opposite and adjacent, and two painted patches of a
// sphere.
TEST(CoarseBridge, PatchesInsideTheFacesOfADenseModelAreBridgedThroughIt)
{
    struct Row
    {
        const char* pName;
        V3 n0, n1;
    };
    for (const Row& row : {Row{"opposite", V3(-1, 0, 0), V3(1, 0, 0)}, Row{"adjacent", V3(-1, 0, 0), V3(0, 1, 0)},
                           Row{"top and bottom", V3(0, 0, 1), V3(0, 0, -1)}}) {
        SCOPED_TRACE(row.pName);
        xgm::GSurface surface;
        AddSubdividedBox(*surface.GetMesh(), 8, 16.0f);
        const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        // The middle 4 x 4 cells of each face.
        const auto Middle = [](const V3& c) {
            int nInside = 0;
            for (int a = 0; a < 3; ++a) {
                nInside += c[a] > 4.0f && c[a] < 12.0f ? 1 : 0;
            }
            return nInside == 2;
        };
        const std::set<unsigned> sel = mrtest::Union(FaceFacing(mesh, row.n0, Middle), FaceFacing(mesh, row.n1, Middle));
        ASSERT_EQ(sel.size(), 64u);
        const int nEuler = EulerNumber(mesh);
        xgm::GSurface copy;
        AddSubdividedBox(*copy.GetMesh(), 8, 16.0f);
        EXPECT_EQ(BridgeAndCheck(surface, sel), BridgeOutcome::Bridged);
        // And the result kept for a look at its handle.
        xgm::BoundaryBridge bridge;
        bridge.Initialize(&copy);
        ASSERT_TRUE(bridge.SetEditTriangles(sel));
        xgm::SurfaceChange change;
        ASSERT_TRUE(bridge.Validate(false) && bridge.ComputeSurfaceChange(change));
        EXPECT_EQ(EulerNumber(*copy.GetMesh()), nEuler - 2) << "one handle more";
    }
    // Round brushes on latitude-longitude spheres: on the 150 x 300 one the
    // brush's border leaves notches (a triangle outside with two edges on
    // the border), where the tube used to lie on the notch, back to back
    // with it.
    for (const auto& size : {std::make_pair(40u, 60u), std::make_pair(150u, 300u)}) {
        SCOPED_TRACE(size.first);
        xgm::GSurface sphere;
        usermodels::AddLatLongSphere(*sphere.GetMesh(), size.first, size.second, 10.0f);
        const std::vector<unsigned> vLeft = usermodels::PaintedDisc(*sphere.GetMesh(), V3(-10, 0, 0), 2.5f);
        const std::vector<unsigned> vRight = usermodels::PaintedDisc(*sphere.GetMesh(), V3(10, 0, 0), 2.5f);
        std::set<unsigned> sel(vLeft.begin(), vLeft.end());
        sel.insert(vRight.begin(), vRight.end());
        EXPECT_EQ(BridgeAndCheck(sphere, sel), BridgeOutcome::Bridged);
    }
}

// ---- Attract To Target ------------------------------------------------------------------------

struct AttractOutcome
{
    bool bAccepted = false;
    double fVolume = 0.0;
    float fFarthest = 0.0f;
    unsigned nTriangles = 0;
    std::string sError;
};

// The whole model attracted onto the target with the tool's settings as it
// starts; the result measured, then undone (checked to give the model back).
AttractOutcome AttractWhole(xgm::GSurface& surface, xgm::GSurface& target)
{
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const changetest::Snapshot snapshot = changetest::TakeSnapshot(surface);
    xgm::AttractToTarget op;
    op.Initialize(&surface);
    EXPECT_TRUE(op.SetEditTriangles(mrtest::SelectWhere(mesh, [](const V3&) { return true; })));
    op.InitializeParameters();
    auto pTarget = std::make_shared<xgm::GSurfaceTargetWrapper>(&target);
    pTarget->Prepare();
    op.SetTarget(pTarget);
    AttractOutcome out;
    xgm::SurfaceChange change;
    out.bAccepted = op.ComputeSurfaceChange(change);
    out.sError = op.GetError();
    if (!out.bAccepted) {
        EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapshot);
        return out;
    }
    EXPECT_TRUE(mrtest::MeshIsSound(mesh));
    const mrtest::MeshCounts counts = mrtest::CountEdges(mesh);
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    out.fVolume = usermodels::SignedVolume(mesh);
    out.nTriangles = mesh.GetTriangleCount();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        V3 q;
        pTarget->FindNearestPoint(mesh.GetVertexRef(*it), q, nullptr, 1e30f);
        out.fFarthest = std::max(out.fFarthest, (mesh.GetVertexRef(*it) - q).Length());
    }
    change.Apply(surface, false, true);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapshot) << "undo gives the model back";
    return out;
}

// The box 0..10 onto the box -3..13 of the report (refused before as lying
// beside its target): every vertex on the target, the volume 16^3 = 4,096.
TEST(CoarseAttract, ATwelveTriangleBoxIsPulledOntoTheBoxAroundIt)
{
    xgm::GSurface surface, target;
    usermodels::AddCoarseBox(*surface.GetMesh(), V3(0, 0, 0), V3(10, 10, 10));
    usermodels::AddCoarseBox(*target.GetMesh(), V3(-3, -3, -3), V3(13, 13, 13));
    const AttractOutcome out = AttractWhole(surface, target);
    ASSERT_TRUE(out.bAccepted) << out.sError;
    EXPECT_GT(out.nTriangles, 12u);
    EXPECT_LT(out.fFarthest, 1e-4f * 16.0f);
    EXPECT_NEAR(out.fVolume, 4096.0, 0.03 * 4096.0);
}

// Seeded boxes of random proportions inside boxes around them (margins of a
// twentieth to a third of the box on every side): each takes the target's
// shape; its volume is the target's, less what the remeshed triangles cut
// off along the target's edges (a few percent at most).
TEST(CoarseAttract, SeededCoarseBoxesTakeTheShapeOfTheBoxAroundThem)
{
    std::mt19937 random(20270102u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int k = 0; k < 12; ++k) {
        const float fScale = std::pow(10.0f, unit(random) * 3.0f - 1.0f);  // 0.1 .. 100
        V3 lo, hi, tlo, thi;
        for (int a = 0; a < 3; ++a) {
            lo[a] = fScale * (unit(random) - 0.5f);
            hi[a] = lo[a] + fScale * (0.5f + unit(random));
        }
        for (int a = 0; a < 3; ++a) {
            const float fSpan = hi[a] - lo[a];
            tlo[a] = lo[a] - fSpan * (0.05f + 0.28f * unit(random));
            thi[a] = hi[a] + fSpan * (0.05f + 0.28f * unit(random));
        }
        SCOPED_TRACE("draw " + std::to_string(k) + ", scale " + std::to_string(fScale));
        xgm::GSurface surface, target;
        usermodels::AddCoarseBox(*surface.GetMesh(), lo, hi);
        usermodels::AddCoarseBox(*target.GetMesh(), tlo, thi);
        const double fTarget = static_cast<double>(thi[0] - tlo[0]) * (thi[1] - tlo[1]) * (thi[2] - tlo[2]);
        const AttractOutcome out = AttractWhole(surface, target);
        ASSERT_TRUE(out.bAccepted) << out.sError;
        EXPECT_LT(out.fFarthest, 1e-4f * (thi - tlo).Length());
        EXPECT_NEAR(out.fVolume, fTarget, 0.05 * fTarget);
    }
}

// A coarse model inside a dense target, and a dense model onto a coarse one.
TEST(CoarseAttract, CoarseOntoDenseAndDenseOntoCoarseTargets)
{
    struct Row
    {
        const char* pName;
        std::function<void(xgm::VFTriangleMesh&)> model, target;
        double fTolerance;
    };
    const Row rows[] = {
        {"box onto a 43k sphere about it",
         [](xgm::VFTriangleMesh& m) { usermodels::AddCoarseBox(m, V3(0, 0, 0), V3(10, 10, 10)); },
         [](xgm::VFTriangleMesh& m) { usermodels::AddLatLongSphere(m, 120, 180, 12.0f, V3(5, 5, 5)); }, 0.02},
        {"hexagonal prism onto a box around it",
         [](xgm::VFTriangleMesh& m) { AddPrism(m, 6, 5.0f, 8.0f, V3(5, 5, 1)); },
         [](xgm::VFTriangleMesh& m) { usermodels::AddCoarseBox(m, V3(-2, -2, -2), V3(12, 12, 12)); }, 0.05},
        {"10k sphere onto a box around it",
         [](xgm::VFTriangleMesh& m) { usermodels::AddLatLongSphere(m, 60, 90, 5.0f, V3(5, 5, 5)); },
         [](xgm::VFTriangleMesh& m) { usermodels::AddCoarseBox(m, V3(-3, -3, -3), V3(13, 13, 13)); }, 0.03},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        xgm::GSurface surface, target;
        row.model(*surface.GetMesh());
        row.target(*target.GetMesh());
        const double fTarget = usermodels::SignedVolume(*target.GetMesh());
        const AttractOutcome out = AttractWhole(surface, target);
        ASSERT_TRUE(out.bAccepted) << out.sError;
        Wm4::AxisAlignedBox3f box;
        target.GetMesh()->GetBounds(box);
        EXPECT_LT(out.fFarthest, 1e-4f * V3(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]).Length());
        EXPECT_NEAR(out.fVolume, fTarget, row.fTolerance * fTarget);
    }
}

}  // namespace
}  // namespace coarsemodels
