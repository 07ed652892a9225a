// The thickness analysis and the thickness tool in a tools context. Plates
// and a wedge of known wall thickness (a coarse 12-triangle CAD plate, a
// plate with long thin side triangles, one far from the origin), an open
// sheet whose rays leave, thin regions that join along an edge or stay apart
// at a vertex, free vertex ids, results that do not depend on the number of
// workers, and the repair loop that cannot repair a generic region. The tool:
// builder, the 1 mm default, the world parameter in a scaled scene, an equal
// value that does nothing, the checkpoint, and repairs that record only what
// changed the surface.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "Operators/MeshThicknessAnalysis.h"
#include "Operators/ThicknessDefect.h"
#include "QuietMonitor.h"
#include "SamplingTestUtil.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace {

using Wm4::Vector3f;
using xgm::MeshThicknessAnalysis;

using PointMap = std::function<Vector3f(const Vector3f&)>;

// A closed box over [0, size] with n[a] divisions along axis a, each lattice
// point moved by the map; outward-facing triangles.
xgm::VFTriangleMesh* LatticeBox(const Vector3f& size, const int n[3], const PointMap& map)
{
    // Vertices are looked up by their lattice index, so neighbouring sides share those on edges
    // and corners and the box comes out closed. With n = {1, 1, 1} this gives 8 vertices and 12
    // triangles. The caller receives a raw pointer and must hand it to a surface or delete it.
    auto* pMesh = new xgm::VFTriangleMesh();
    std::map<std::tuple<int, int, int>, unsigned> ids;
    // The key is the integer index and not the position, so rounding or a map that moves points
    // cannot split a shared vertex. A point that was met before returns its first id.
    auto vertex = [&](int i[3]) {
        const auto key = std::make_tuple(i[0], i[1], i[2]);
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        Vector3f p;
        for (int k = 0; k < 3; ++k) p[k] = size[k] * float(i[k]) / float(n[k]);
        const unsigned v = pMesh->AppendVertex(map(p));
        ids[key] = v;
        return v;
    };
    for (int a = 0; a < 3; ++a) {
        // The axes b and c follow a in cyclic order, so a quad walked in (i, j) runs
        // counter-clockwise when seen from the positive end of a.
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < n[b]; ++i) {
                for (int j = 0; j < n[c]; ++j) {
                    unsigned q[4];
                    const int corner[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                    for (int k = 0; k < 4; ++k) {
                        int l[3];
                        // Side 0 lies at index 0 and side 1 at index n[a], the two ends of the
                        // axis.
                        l[a] = side * n[a];
                        l[b] = corner[k][0];
                        l[c] = corner[k][1];
                        q[k] = vertex(l);
                    }
                    // The walk already faces outward at the far side. At the near side the last
                    // two corners of each triangle are swapped, otherwise those walls would face
                    // into the box.
                    if (side == 1) {
                        pMesh->AppendTriangle(q[0], q[1], q[2]);
                        pMesh->AppendTriangle(q[0], q[2], q[3]);
                    } else {
                        pMesh->AppendTriangle(q[0], q[2], q[1]);
                        pMesh->AppendTriangle(q[0], q[3], q[2]);
                    }
                }
            }
        }
    }
    return pMesh;
}

// The constructor is called as in the tools: mesh, no second argument, true. Tests do not delete a
// mesh after passing it here.
std::shared_ptr<xgm::GSurface> Surface(xgm::VFTriangleMesh* pMesh)
{
    return std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
}

// A plate of 10 x 10 with wall t. The shift is captured by value and added after the lattice is
// scaled, so the coordinates carry the rounding of a part far from the origin.
std::shared_ptr<xgm::GSurface> Plate(float t, const int n[3], const Vector3f& vShift = Vector3f(0, 0, 0))
{
    return Surface(LatticeBox(Vector3f(10, 10, t), n, [vShift](const Vector3f& p) { return p + vShift; }));
}

// One full run: the settings are made before FindDefects because they decide its result. The
// thicknesses are returned by value, as the analysis ends with this function, and the region count
// is written only when a pointer is given.
std::vector<float> Thickness(const std::shared_ptr<xgm::GSurface>& pSurface, float fMin, bool bRelative = false,
                             xgm::IParallelJobManager* pManager = nullptr, size_t* pRegions = nullptr)
{
    MeshThicknessAnalysis analysis;
    analysis.SetSurface(pSurface);
    analysis.SetMinThickness(fMin);
    analysis.SetRelativeRayOffset(bRelative);
    analysis.SetJobManager(pManager);
    analysis.FindDefects();
    if (pRegions != nullptr) *pRegions = analysis.GetDefects().size();
    return analysis.GetVertexThickness();
}

// Wall thickness, divisions per axis, position, and whether the ray offset is taken relative to
// the size of the coordinates.
struct PlateCase {
    const char* pName;
    float t;
    int n[3];
    Vector3f vShift;
    bool bRelative;
};

TEST(MeshThicknessAnalysisTest, PlateFaceVerticesMeasureTheWallWithinFivePercent)
{
    const PlateCase cases[] = {
        {"fine 0.5", 0.5f, {20, 20, 1}, Vector3f(0, 0, 0), false},
        {"long thin sides 0.2", 0.2f, {10, 10, 1}, Vector3f(0, 0, 0), false},
        {"2 thick", 2.0f, {20, 20, 4}, Vector3f(0, 0, 0), false},
        // A step of FLT_EPSILON alone is lost to rounding out here: no ray
        // would measure anything.
        {"far from the origin", 0.5f, {20, 20, 1}, Vector3f(1000, 1000, 1000), false},
        {"far, relative offset", 0.5f, {20, 20, 1}, Vector3f(5000, 5000, 5000), true},
    };
    for (const PlateCase& c : cases) {
        auto pSurface = Plate(c.t, c.n, c.vShift);
        size_t nRegions = 0;
        const std::vector<float> v = Thickness(pSurface, 1.0f, c.bRelative, nullptr, &nRegions);
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        // The result is indexed by vertex id, so its length is the largest id bound and not the
        // number of live vertices.
        ASSERT_EQ(v.size(), mesh.GetMaxVertexID()) << c.pName;
        int nChecked = 0;
        for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
            Vector3f p;
            mesh.GetVertex(i, p);
            // The shift is removed so that the limits below can be written for a plate at the
            // origin.
            p -= c.vShift;
            const bool bFace = p.Z() < 1e-4f || p.Z() > c.t - 1e-4f;
            // Rays from the side walls reach the faces up to 2t in.
            const float m = 1.0f + 2.0f * c.t;
            // Only face vertices well away from the side walls have a thickness known to be t. For
            // t = 2 the margin is 1 + 4 = 5, which leaves just the centre vertex of each face, at
            // X = Y = 5; for t = 0.5 the window runs from 2 to 8.
            if (!bFace || p.X() < m || p.X() > 10 - m || p.Y() < m || p.Y() > 10 - m) continue;
            EXPECT_NEAR(v[i], c.t, 0.05f * c.t) << c.pName << " vertex " << i << " at " << p.X() << " " << p.Y() << " " << p.Z();
            ++nChecked;
        }
        // The filter could reject each vertex if the plate or the margin were changed. The count
        // makes sure that something was measured.
        EXPECT_GT(nChecked, 0) << c.pName;
        // The minimum is 1, so the plates of 0.2 and 0.5 form one region, while the plate of 2
        // forms none.
        EXPECT_EQ(nRegions, c.t <= 1.0f ? 1u : 0u) << c.pName;
    }
}

TEST(MeshThicknessAnalysisTest, CoarseCadPlateIsOneThinRegionAndNeverThinnerThanItsWall)
{
    const int n[3] = {1, 1, 1};
    auto pSurface = Plate(0.5f, n);
    MeshThicknessAnalysis analysis;
    analysis.SetSurface(pSurface);
    analysis.SetMinThickness(1.0f);
    analysis.FindDefects();
    const std::vector<float>& v = analysis.GetVertexThickness();
    ASSERT_EQ(v.size(), 8u);
    // All eight vertices are corners, where rays may run slantwise through the plate. They may
    // read more than the wall of 0.5, but not less beyond rounding, and not more than the minimum
    // of 1.
    for (float f : v) {
        EXPECT_GE(f, 0.5f * 0.999f);
        EXPECT_LE(f, 1.0f);
    }
    // The region is the whole closed plate: no boundary loop to draw.
    ASSERT_EQ(analysis.GetDefects().size(), 1u);
    std::vector<unsigned> vTris;
    analysis.GetDefects()[0]->GetTriangles(vTris);
    // A region holds triangles and not just vertices: each of the 12 has a thin corner, so the
    // whole plate is listed.
    EXPECT_EQ(vTris.size(), 12u);
    xgm::GeometryBuffer buffer;
    analysis.GetDefects()[0]->AppendToGeometryBuffer(&buffer);
    EXPECT_TRUE(buffer.m_LineLoops.empty());
    // The same plate as another CAD program splits it: at the corners on one
    // diagonal every ray starts on the two side planes, and must still go on.
    auto* pCad = new xgm::VFTriangleMesh();
    unsigned c[8];
    // Index bits give the corner: bit 0 for X, bit 1 for Y, bit 2 for the upper face at 0.5.
    // Corner 5 is (10, 0, 0.5).
    for (int i = 0; i < 8; ++i) {
        c[i] = pCad->AppendVertex(Vector3f((i & 1) ? 10.0f : 0.0f, (i & 2) ? 10.0f : 0.0f, (i & 4) ? 0.5f : 0.0f));
    }
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) pCad->AppendTriangle(c[f[0]], c[f[1]], c[f[2]]);
    // The bound is tighter than for the first plate: with this split each corner must read the
    // wall to within 5 percent.
    for (float f : Thickness(Surface(pCad), 1.0f)) {
        EXPECT_GE(f, 0.5f * 0.999f);
        EXPECT_LE(f, 0.5f * 1.05f);
    }
    // A 10 mm cube is not thin.
    auto pCube = Surface(LatticeBox(Vector3f(10, 10, 10), n, [](const Vector3f& p) { return p; }));
    // The count starts at 9, so the expected 0 can only come from the analysis having written it.
    size_t nRegions = 9;
    Thickness(pCube, 1.0f, false, nullptr, &nRegions);
    EXPECT_EQ(nRegions, 0u);
}

TEST(MeshThicknessAnalysisTest, WedgeFollowsTheLinearThicknessWithinFivePercent)
{
    // 1 thick at x = 0 to 3 thick at x = 10.
    const int n[3] = {40, 40, 4};
    // The map multiplies Z by 1 + 0.2 x, so the bottom stays flat and the top rises: thickness 1
    // at x = 0, 2 at x = 5, 3 at x = 10.
    auto pSurface = Surface(LatticeBox(Vector3f(10, 10, 1), n, [](const Vector3f& p) {
        return Vector3f(p.X(), p.Y(), p.Z() * (1.0f + 0.2f * p.X()));
    }));
    // A minimum of 0 keeps regions out of the matter; only the measured values are used.
    const std::vector<float> v = Thickness(pSurface, 0.0f);
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    int nChecked = 0;
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
        Vector3f p;
        mesh.GetVertex(i, p);
        const float h = 1.0f + 0.2f * p.X();
        const bool bFace = p.Z() < 1e-4f || p.Z() > h - 1e-4f;
        // The window keeps away from the side walls, whose hits would spoil the reading. With a
        // spacing of 0.25 it holds 17 x 9 vertices on each face, 306 together, far above the 20
        // asked for below.
        if (!bFace || p.X() < 3 || p.X() > 7 || p.Y() < 4 || p.Y() > 6) continue;
        EXPECT_NEAR(v[i], h, 0.05f * h) << "vertex at x " << p.X() << (p.Z() < 1e-4f ? " bottom" : " top");
        ++nChecked;
    }
    EXPECT_GT(nChecked, 20);
}

TEST(MeshThicknessAnalysisTest, OpenSheetKeepsFltMaxAndHasNoRegion)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    const int n = 8;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) pMesh->AppendVertex(Vector3f(float(i), float(j), 0.1f * float((i * j) % 3)));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Vertices are numbered row by row, nine in a row. For i = 2, j = 1 the corner is 11,
            // its right neighbour 12 and the diagonal one 11 + 8 + 2 = 21.
            const unsigned a = j * (n + 1) + i;
            pMesh->AppendTriangle(a, a + 1, a + n + 2);
            pMesh->AppendTriangle(a, a + n + 2, a + n + 1);
        }
    auto pSurface = Surface(pMesh);
    size_t nRegions = 9;
    const std::vector<float> v = Thickness(pSurface, 1.0f, false, nullptr, &nRegions);
    ASSERT_EQ(v.size(), pMesh->GetMaxVertexID());
    // FLT_MAX is the value of a vertex that no ray measured, so it is compared exactly. Such a
    // vertex is not thin for a minimum of 1 and no region can grow from it.
    for (float f : v) EXPECT_EQ(f, FLT_MAX);
    EXPECT_EQ(nRegions, 0u);
}

TEST(MeshThicknessAnalysisTest, RingsSharingAnEdgeJoinAndRingsTouchingAtAVertexStayApart)
{
    // A strip: vertex k lies on triangles k-2, k-1 and k.
    xgm::VFTriangleMesh mesh;
    const unsigned nTris = 10;
    // Even ids lie on y = 0 and odd ids on y = 1, moving 0.5 along x with each pair. Triangle i
    // uses the vertices i, i + 1 and i + 2.
    for (unsigned k = 0; k < nTris + 2; ++k) mesh.AppendVertex(Vector3f(0.5f * float(k / 2), float(k % 2), 0));
    for (unsigned i = 0; i < nTris; ++i) {
        // The zigzag reverses the winding at each step. Swapping two corners of every odd triangle
        // keeps the strip facing one way.
        if (i % 2 == 0) mesh.AppendTriangle(i, i + 1, i + 2);
        else mesh.AppendTriangle(i + 1, i, i + 2);
    }
    struct Case { std::vector<unsigned> thin; size_t nRegions; };
    // A thin vertex brings in the triangles around it. {0, 3} gives triangle 0 and triangles 1 to
    // 3; 0 and 1 share edge 1-2, so they are one region. {0, 4} gives triangle 0 and triangles 2
    // to 4, which meet only at vertex 2, so they are two. In {0, 2, 4}, vertex 2 supplies triangle
    // 1 and closes that gap.
    const Case cases[] = {{{0, 3}, 1u}, {{0, 4}, 2u}, {{0}, 1u}, {{}, 0u}, {{0, 4, 8}, 3u}, {{0, 2, 4}, 1u}};
    for (const Case& c : cases) {
        std::vector<float> v(mesh.GetMaxVertexID(), 5.0f);
        for (unsigned i : c.thin) v[i] = 0.5f;
        std::vector<std::vector<unsigned>> vRegions;
        MeshThicknessAnalysis::FindThinRegions(mesh, v, 1.0f, vRegions);
        EXPECT_EQ(vRegions.size(), c.nRegions) << c.thin.size() << " thin vertices";
    }
    // A value equal to the minimum is thin.
    std::vector<float> v(mesh.GetMaxVertexID(), 1.0f);
    std::vector<std::vector<unsigned>> vRegions;
    MeshThicknessAnalysis::FindThinRegions(mesh, v, 1.0f, vRegions);
    ASSERT_EQ(vRegions.size(), 1u);
    EXPECT_EQ(vRegions[0].size(), nTris);
}

TEST(MeshThicknessAnalysisTest, FreeVertexIdsHoldZeroAndTheLineIsWritten)
{
    const int n[3] = {4, 4, 1};
    auto pSurface = Plate(0.5f, n);
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // The first of two unconnected vertices is removed again, which leaves a free id in the middle
    // of the range and a live vertex without triangles after it. The two must be told apart in the
    // result.
    const unsigned vLoose = mesh.AppendVertex(Vector3f(50, 50, 50));
    mesh.AppendVertex(Vector3f(60, 50, 50));
    mesh.RemoveVertex(vLoose);
    // The capture has to exist before FindDefects runs, as the line is written during that call.
    xgm::DebugOutputCapture capture;
    MeshThicknessAnalysis analysis;
    analysis.SetSurface(pSurface);
    // Until a minimum is set it is FLT_MAX, so each thickness counts as thin, even that of a
    // vertex no ray measured.
    EXPECT_EQ(analysis.GetMinThickness(), FLT_MAX);
    analysis.SetMinThickness(1.0);
    int nSignals = 0;
    auto connection = analysis.m_DefectsChangedSignal.Connect([&] { ++nSignals; });
    analysis.FindDefects();
    connection.Disconnect();
    // One run tells its listeners once, however many regions it finds.
    EXPECT_EQ(nSignals, 1);
    ASSERT_EQ(analysis.GetVertexThickness().size(), mesh.GetMaxVertexID());
    // A free id reads 0, below the minimum, yet it belongs to no triangle and so adds nothing to a
    // region.
    EXPECT_EQ(analysis.GetVertexThickness()[vLoose], 0.0f);
    EXPECT_EQ(analysis.GetVertexThickness()[vLoose + 1], FLT_MAX) << "a live vertex no ray measured";
    EXPECT_NE(capture.Text().find("[MeshThicknessAnalysis::FindDefects] Found 1 thin regions\n"), std::string::npos)
        << capture.Text();
    // Every triangle of the region is owned by it.
    const auto& pDefect = analysis.GetDefects().at(0);
    std::vector<unsigned> vTris;
    pDefect->GetTriangles(vTris);
    for (unsigned t : vTris) EXPECT_EQ(analysis.GetDefectForTriangle(t), pDefect);
    // An id outside the mesh must give null rather than an error, so callers can ask for a
    // triangle without checking the range first.
    EXPECT_EQ(analysis.GetDefectForTriangle(99999), nullptr);
}

TEST(MeshThicknessAnalysisTest, OneAndEightWorkersGiveBitIdenticalThickness)
{
    const int n[3] = {16, 16, 2};
    // The bent and tapered box gives vertices different distances, so results stored in the wrong
    // place or combined in another order would show.
    auto pSurface = Surface(LatticeBox(Vector3f(10, 10, 1), n, [](const Vector3f& p) {
        return Vector3f(p.X(), p.Y() + 0.1f * std::sin(p.X()), p.Z() * (1.0f + 0.1f * p.Y()));
    }));
    samplingtest::ThreadedJobManager one(1), eight(8);
    const std::vector<float> vOne = Thickness(pSurface, 1.0f, false, &one);
    const std::vector<float> vEight = Thickness(pSurface, 1.0f, false, &eight);
    const std::vector<float> vCaller = Thickness(pSurface, 1.0f, false, nullptr);
    ASSERT_EQ(vOne.size(), vEight.size());
    // The bytes are compared, not the values within a tolerance. Sums formed in an order that
    // depends on the workers would differ in the last bits and fail here.
    EXPECT_EQ(0, std::memcmp(vOne.data(), vEight.data(), vOne.size() * sizeof(float)));
    // Without a job manager the work has to give the same bits too, so callers may leave it out.
    EXPECT_EQ(0, std::memcmp(vOne.data(), vCaller.data(), vOne.size() * sizeof(float)));
    // The sample list is the same too, in vertex order.
    MeshThicknessAnalysis analysis;
    analysis.SetSurface(pSurface);
    std::vector<MeshThicknessAnalysis::VertexSample> vA, vB;
    ASSERT_TRUE(analysis.CollectVertexSamples(vA, 30.0f, 20, &one));
    ASSERT_TRUE(analysis.CollectVertexSamples(vB, 30.0f, 20, &eight));
    ASSERT_EQ(vA.size(), vB.size());
    ASSERT_FALSE(vA.empty());
    for (size_t i = 0; i < vA.size(); ++i) {
        ASSERT_EQ(vA[i].vID, vB[i].vID);
        ASSERT_EQ(vA[i].tHitID, vB[i].tHitID);
        ASSERT_EQ(vA[i].fDistance, vB[i].fDistance);
        // One vertex can have several samples, so neighbouring entries may have equal ids; they
        // must only never decrease.
        if (i > 0) ASSERT_LE(vA[i - 1].vID, vA[i].vID);
    }
}

TEST(MeshThicknessAnalysisTest, TwoShellsAtTheInitialMinimumAreTwoRegions)
{
    const int n[3] = {2, 2, 2};
    auto* pMesh = LatticeBox(Vector3f(1, 1, 1), n, [](const Vector3f& p) { return p; });
    auto* pOther = LatticeBox(Vector3f(1, 1, 1), n, [](const Vector3f& p) { return p + Vector3f(3, 0, 0); });
    // The second box is appended to the first through a table from old to new ids. Going up to the
    // largest id is enough, since a mesh just built by LatticeBox has no free ids.
    std::vector<unsigned> vMap(pOther->GetMaxVertexID());
    for (unsigned v = 0; v < pOther->GetMaxVertexID(); ++v) {
        Vector3f p;
        pOther->GetVertex(v, p);
        vMap[v] = pMesh->AppendVertex(p);
    }
    for (unsigned t = 0; t < pOther->GetMaxTriangleID(); ++t) {
        unsigned tri[3];
        pOther->GetTriangle(t, tri);
        pMesh->AppendTriangle(vMap[tri[0]], vMap[tri[1]], vMap[tri[2]]);
    }
    // No surface was made from this mesh, so it is deleted here, after its last use.
    delete pOther;
    MeshThicknessAnalysis analysis;
    analysis.SetSurface(Surface(pMesh));
    // No minimum is set, so it is FLT_MAX and every triangle is thin. The count then depends on
    // connectivity alone: two shells that share no edge make two regions.
    analysis.FindDefects();
    EXPECT_EQ(analysis.GetDefects().size(), 2u);
}

// A region whose repair succeeds, recording an empty nested change.
class RepairableDefect final : public xgm::ThicknessDefect
{
public:
    virtual ~RepairableDefect() = default;
    int GetType() const override { return GenericThinRegion; }
    void AppendToGeometryBuffer(xgm::GeometryBuffer*) override {}
    void GetLocation(Vector3f& v, Vector3f*) override { v = Vector3f(0, 0, 0); }
    void GetTriangles(std::vector<unsigned>& v) override { v = {0}; }
    // The fake repair leaves the mesh untouched. It adds one nested change and reports success,
    // which is what the callers look at when they decide whether to record.
    bool TryRepair(const std::shared_ptr<xgm::SurfaceChange>& pChange) override
    {
        pChange->AddChange(std::make_shared<xgm::SurfaceChange>());
        return true;
    }
};

TEST(MeshThicknessAnalysisTest, GenericRegionsFailEveryRepairInOneRound)
{
    const int n[3] = {4, 4, 1};
    auto pSurface = Plate(0.5f, n);
    auto pOther = Plate(0.5f, n, Vector3f(20, 0, 0));
    MeshThicknessAnalysis analysis;
    analysis.SetSurface(pSurface);
    analysis.SetMinThickness(1.0f);
    analysis.FindDefects();
    ASSERT_EQ(analysis.GetDefects().size(), 1u);
    // The shared pointer is copied, so the region stays alive and can be compared even if the
    // analysis changes its list.
    const auto pListed = analysis.GetDefects()[0];
    int nRepaired = 0;
    auto connection = analysis.m_DefectRepairedSignal.Connect([&](std::shared_ptr<xgm::ThicknessDefect>) { ++nRepaired; });
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    EXPECT_FALSE(analysis.TryRepairDefect(pListed, pChange));
    EXPECT_EQ(analysis.GetDefects().size(), 1u) << "a failed repair keeps the list";
    auto pStranger = std::make_shared<xgm::GenericThinRegionDefect>();
    // This region belongs to another plate and was never listed, so the analysis must refuse it.
    pStranger->Initialize(pOther, std::vector<unsigned>{0});
    EXPECT_FALSE(analysis.TryRepairDefect(pStranger, pChange));
    {
        xgm::DebugOutputCapture capture;
        // Ten rounds are allowed, but a round that repairs nothing would only repeat itself, so
        // the loop ends after the first. The return value is the number of regions left, here 1.
        EXPECT_EQ(analysis.TryAutoRepairAll(pChange, 10, true, nullptr), 1);
        const std::string s = capture.Text();
        EXPECT_NE(s.find("[MeshThicknessAnalysis::TryAutoRepairAll] starting iteration 1 , 1 defects remaining\n"),
                  std::string::npos);
        EXPECT_EQ(s.find("starting iteration 2"), std::string::npos) << s;
        EXPECT_NE(s.find("defect 0: FAILED"), std::string::npos);
        EXPECT_NE(s.find("Fixed 0 of 1 defects, 1 could not be repaired"), std::string::npos);
    }
    {
        xgm::DebugOutputCapture capture;
        // With no rounds allowed nothing is tried, yet the summary is still written and the
        // remaining count returned.
        EXPECT_EQ(analysis.TryAutoRepairAll(pChange, 0, true, nullptr), 1);
        EXPECT_EQ(capture.Text().find("starting iteration"), std::string::npos);
        EXPECT_NE(capture.Text().find("Fixed 0 of 1 defects"), std::string::npos);
    }
    // After the failed attempts the change is still empty and no repair was announced, so a caller
    // can tell from it that there is nothing to record.
    EXPECT_TRUE(pChange->GetChanges().empty());
    EXPECT_EQ(nRepaired, 0);
    // A repairable region leaves the list and is announced.
    auto pRepairable = std::make_shared<RepairableDefect>();
    analysis.AppendDefect(pRepairable);
    EXPECT_TRUE(analysis.TryRepairDefect(pRepairable, pChange));
    EXPECT_EQ(nRepaired, 1);
    EXPECT_EQ(pChange->GetChanges().size(), 1u);
    // Two were listed after the append. Only the repaired one leaves; the generic region stays.
    EXPECT_EQ(analysis.GetDefects().size(), 1u);
    connection.Disconnect();
}

TEST(MeshThicknessAnalysisTest, MergingNearTrianglesMakesOneRegion)
{
    xgm::VFTriangleMesh* pMesh = new xgm::VFTriangleMesh();
    const unsigned nTris = 12;
    for (unsigned k = 0; k < nTris + 2; ++k) pMesh->AppendVertex(Vector3f(0.5f * float(k / 2), float(k % 2), 0));
    for (unsigned i = 0; i < nTris; ++i) {
        if (i % 2 == 0) pMesh->AppendTriangle(i, i + 1, i + 2);
        else pMesh->AppendTriangle(i + 1, i, i + 2);
    }
    auto pSurface = Surface(pMesh);
    MeshThicknessAnalysis analysis;
    analysis.SetSurface(pSurface);
    auto a = std::make_shared<xgm::GenericThinRegionDefect>();
    a->Initialize(pSurface, std::vector<unsigned>{0});
    auto b = std::make_shared<xgm::GenericThinRegionDefect>();
    b->Initialize(pSurface, std::vector<unsigned>{4});
    analysis.AppendDefect(a);
    analysis.AppendDefect(b);
    // Triangle 10 belongs to neither region and no rings are added, so nothing is merged and the
    // call says so.
    EXPECT_FALSE(analysis.MergeDefectsNear({10}, 0));
    // Triangle 1 touches triangle 0 directly. It reaches triangle 4 in two steps: triangle 3
    // shares vertex 3 with it, and triangle 4 shares vertex 4 with triangle 3. One region remains,
    // and the lookup for both triangles must lead to it.
    EXPECT_TRUE(analysis.MergeDefectsNear({1}, 2));
    ASSERT_EQ(analysis.GetDefects().size(), 1u);
    std::vector<unsigned> vTris;
    analysis.GetDefects()[0]->GetTriangles(vTris);
    EXPECT_EQ(analysis.GetDefectForTriangle(0), analysis.GetDefects()[0]);
    EXPECT_EQ(analysis.GetDefectForTriangle(4), analysis.GetDefects()[0]);
    // Merged triangles come back in ascending order, whichever of the two regions they came from.
    EXPECT_TRUE(std::is_sorted(vTris.begin(), vTris.end()));
}

// ---- the tool ------------------------------------------------------------------------------------

class ThicknessAnalysisToolTest : public ::testing::Test
{
protected:
    // The builder has to be registered before a tool can be activated by its type, and the plate
    // must be the only selected object, because the builder accepts exactly one.
    void SetUp() override
    {
        rig.RegisterBuilder(fc::ToolTypeId::ThicknessAnalysis, std::make_shared<fc::ThicknessAnalysisToolBuilder>());
        const int n[3] = {4, 4, 1};
        pPlate = std::make_shared<fc::MeshSO>();
        pPlate->SetSurface(Plate(0.5f, n));
        rig.pScene->AddSceneObject(pPlate, false);
        rig.pScene->ClearSelection();
        rig.pScene->SelectObject(pPlate, true, false);
        rig.pHistory->PushInteractionGuard();
    }
    std::shared_ptr<fc::ThicknessAnalysisTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<fc::ThicknessAnalysisTool>(
            rig.pManager->ActivateTool(fc::ToolTypeId::ThicknessAnalysis, rig.pScene->GetSelection(), nullptr, nullptr, false));
        // A freshly activated tool may not have been updated yet, so this is done once here. A
        // failed activation or a tool of another type returns null, which the tests check first.
        if (pTool != nullptr && !pTool->IsUpdated()) pTool->Update();
        return pTool;
    }
    float Get(const std::shared_ptr<fc::ThicknessAnalysisTool>& p, const char* pName)
    {
        // The value starts at -1, which no thickness takes, so a read that leaves it untouched is
        // noticed.
        float f = -1.0f;
        p->GetParameterSet()->GetFloatValue(pName, f);
        return f;
    }
    fc::test::ShellRig rig;
    std::shared_ptr<fc::MeshSO> pPlate;
};

TEST_F(ThicknessAnalysisToolTest, BuildsForOneMeshObject)
{
    using S = fc::ToolSelectionSummary;
    struct Case { int selected, flags; bool can; };
    // An active tool blocks the builder unless it is transient and can be replaced. A selection
    // held by that transient tool blocks it again. Without a tool only the count of one object
    // matters.
    const Case cases[] = {{1, 0, true}, {0, 0, false}, {2, 0, false}, {1, S::ToolActive, false},
                          {1, S::ToolActive | S::ToolTransient, true},
                          {1, S::ToolActive | S::ToolTransient | S::HasSelection, false}};
    fc::ThicknessAnalysisToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    for (const Case& c : cases) {
        S s;
        s.selectedCount = c.selected;
        s.stateFlags = c.flags;
        EXPECT_EQ(builder.CanBuild(s), c.can) << c.selected << " " << c.flags;
    }
    std::shared_ptr<fc::Tool> pTool;
    // The summary carries just a count, so the kind of object is tested in Build: a pivot is no
    // mesh, and two plates are one too many. In both cases the pointer stays null.
    builder.Build(pTool, rig.pManager, {std::make_shared<fc::PivotSO>()});
    EXPECT_EQ(pTool, nullptr);
    builder.Build(pTool, rig.pManager, {pPlate, pPlate});
    EXPECT_EQ(pTool, nullptr);
}

TEST_F(ThicknessAnalysisToolTest, ActivationSetsOneMillimetreAndTheWorldValueScales)
{
    const float s = 2.5f;
    xgm::XForm3d transform;
    transform.SetScale(Wm4::Vector3d(s, s, s));
    // The scale is set before the tool starts, so the default is taken in a scene that is already
    // scaled.
    rig.pScene->SetSceneTransform(transform);
    // The previous owner is remembered so that the end of the test can show that cancelling gives
    // the object back.
    const void* pOwner = pPlate->GetOwner();
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), fc::ToolTypeId::ThicknessAnalysis);
    EXPECT_EQ(pTool->GetTypeName(), "ThicknessAnalysis");
    EXPECT_TRUE(pTool->IsTransient());
    EXPECT_EQ(pTool->GetAcceptAction(), 8);
    EXPECT_EQ(pTool->GetCancelAction(), 4);
    EXPECT_EQ(pTool->GetTargetSO(), pPlate);
    EXPECT_EQ(pPlate->GetOwner(), static_cast<const void*>(pTool.get()));
    EXPECT_FLOAT_EQ(Get(pTool, fc::ThicknessAnalysisTool::kMinThickness), rig.pManager->MillimetersToScene(1.0f));
    // Activation sets up the tool but computes nothing; UpdateAnalysis has to be called for that.
    EXPECT_FALSE(pTool->IsAnalysisCurrent());

    const float w = 0.3f;
    ASSERT_TRUE(pTool->GetParameterSet()->SetFloatValue(fc::ThicknessAnalysisTool::kMinThicknessWorld, w));
    // Both parameters describe one thickness. A world value of 0.3 in a scene scaled by 2.5 is
    // stored as 0.75, and reading the world value divides it back to 0.3.
    EXPECT_FLOAT_EQ(Get(pTool, fc::ThicknessAnalysisTool::kMinThickness), w * s);
    EXPECT_NEAR(Get(pTool, fc::ThicknessAnalysisTool::kMinThicknessWorld), w, 1e-6f);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(pPlate->GetOwner(), pOwner);
}

TEST_F(ThicknessAnalysisToolTest, AnEqualValueDoesNothingAndTheCheckpointRecomputes)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    int nChanged = 0;
    auto connection = pTool->m_ChangedSignal.Connect([&] { ++nChanged; });
    pTool->UpdateAnalysis();
    ASSERT_TRUE(pTool->IsAnalysisCurrent());
    EXPECT_EQ(pTool->GetThicknessAnalysis()->GetDefects().size(), 1u) << "the 0.5 plate is thin at 1 mm";
    const uint32_t nHistory = rig.pHistory->GetSize();
    // Writing back the value just read must not signal, add to the history or make the result
    // stale, so a panel may write its fields freely.
    pTool->GetParameterSet()->SetFloatValue(fc::ThicknessAnalysisTool::kMinThickness, Get(pTool, fc::ThicknessAnalysisTool::kMinThickness));
    pTool->CommitParameters();
    EXPECT_EQ(nChanged, 0);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory);
    EXPECT_TRUE(pTool->IsAnalysisCurrent());

    // While a value is being dragged it is signalled, but the old result stays current. Only
    // CommitParameters records the change and marks the analysis stale, so dragging does not start
    // one run after another.
    pTool->GetParameterSet()->SetFloatValue(fc::ThicknessAnalysisTool::kMinThickness, 0.25f);
    EXPECT_EQ(nChanged, 1);
    EXPECT_TRUE(pTool->IsAnalysisCurrent()) << "a drag recomputes nothing";
    pTool->CommitParameters();
    EXPECT_GT(rig.pHistory->GetSize(), nHistory);
    EXPECT_FALSE(pTool->IsAnalysisCurrent());
    pTool->UpdateAnalysis();
    // The value 0.25 is exact in float, so it can be compared directly. The 0.5 plate lies above
    // it and has no thin region.
    EXPECT_EQ(pTool->GetThicknessAnalysis()->GetMinThickness(), 0.25f);
    EXPECT_TRUE(pTool->GetThicknessAnalysis()->GetDefects().empty());
    // The reset brings 1 mm back and asks again.
    pTool->ResetParameters();
    EXPECT_FLOAT_EQ(Get(pTool, fc::ThicknessAnalysisTool::kMinThickness), rig.pManager->MillimetersToScene(1.0f));
    EXPECT_FALSE(pTool->IsAnalysisCurrent());
    connection.Disconnect();
}

TEST_F(ThicknessAnalysisToolTest, RepairsRecordOnlyWhatChangedTheSurface)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->UpdateAnalysis();
    const auto& pAnalysis = pTool->GetThicknessAnalysis();
    ASSERT_EQ(pAnalysis->GetDefects().size(), 1u);
    const uint32_t nHistory = rig.pHistory->GetSize();
    // A generic region cannot be repaired, neither alone nor through RepairAll. Both ways must
    // leave the history as it was and end the external change on the plate.
    EXPECT_FALSE(pTool->RepairDefect(pAnalysis->GetDefects()[0]));
    pTool->RepairAll(nullptr);
    EXPECT_EQ(rig.pHistory->GetSize(), nHistory) << "generic regions repair nothing";
    EXPECT_FALSE(pPlate->IsInExternalChange());
    EXPECT_EQ(pAnalysis->GetDefects().size(), 1u);

    // A repair that changed the surface is recorded, although the regions
    // found again are as many as before.
    pAnalysis->AppendDefect(std::make_shared<RepairableDefect>());
    // The generic region fails and the added one succeeds. One success in the round is enough for
    // a history entry.
    pTool->RepairAll(nullptr);
    EXPECT_GT(rig.pHistory->GetSize(), nHistory);
    EXPECT_FALSE(pPlate->IsInExternalChange());
    const uint32_t nAfter = rig.pHistory->GetSize();
    auto pOne = std::make_shared<RepairableDefect>();
    pAnalysis->AppendDefect(pOne);
    EXPECT_TRUE(pTool->RepairDefect(pOne));
    EXPECT_GT(rig.pHistory->GetSize(), nAfter);

    // Without regions nothing opens.
    pTool->GetParameterSet()->SetFloatValue(fc::ThicknessAnalysisTool::kMinThickness, 0.1f);
    pTool->CommitParameters();
    pTool->UpdateAnalysis();
    ASSERT_TRUE(pAnalysis->GetDefects().empty());
    const uint32_t nNow = rig.pHistory->GetSize();
    pTool->RepairAll(nullptr);
    EXPECT_EQ(rig.pHistory->GetSize(), nNow);
}

// Repair-all as the main window runs it: the rounds on a worker, which
// tells no listener (they live on the calling thread); the end, back on the
// calling thread, records the repairs and tells them once. A cancelled run
// records nothing and leaves the regions to be found again.
TEST_F(ThicknessAnalysisToolTest, RepairAllOnAWorkerTellsListenersAtItsEndAndACancelRecordsNothing)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->UpdateAnalysis();
    const auto& pAnalysis = pTool->GetThicknessAnalysis();
    pAnalysis->AppendDefect(std::make_shared<RepairableDefect>());
    const std::thread::id caller = std::this_thread::get_id();
    int nSignals = 0;
    bool bOffCaller = false;
    // The listener writes plain variables. That needs no lock as long as it runs on the calling
    // thread, which is the very thing bOffCaller checks.
    auto connection = pAnalysis->m_DefectsChangedSignal.Connect([&] {
        ++nSignals;
        bOffCaller = bOffCaller || std::this_thread::get_id() != caller;
    });
    const uint32_t nHistory = rig.pHistory->GetSize();
    // The order is Begin on the calling thread, Compute on the worker, End on the calling thread
    // again. From Begin to End the tool counts as running and refuses a second Begin.
    ASSERT_TRUE(pTool->BeginRepairAll());
    EXPECT_TRUE(pTool->IsAnalysisRunning());
    EXPECT_FALSE(pTool->BeginRepairAll()) << "one repair at a time";
    // An update asked for during the repair must not run the analysis underneath it; the count of
    // 0 signals after the join covers this call too.
    pTool->UpdateAnalysis();
    std::thread worker([&] { pTool->ComputeRepairAll(nullptr); });
    // The worker is joined before End, which then records the result without a second thread at
    // work.
    worker.join();
    EXPECT_EQ(nSignals, 0);
    pTool->EndRepairAll();
    EXPECT_FALSE(pTool->IsAnalysisRunning());
    EXPECT_EQ(nSignals, 1);
    EXPECT_FALSE(bOffCaller);
    EXPECT_GT(rig.pHistory->GetSize(), nHistory);
    EXPECT_FALSE(pPlate->IsInExternalChange());

    pAnalysis->AppendDefect(std::make_shared<RepairableDefect>());
    const uint32_t nBefore = rig.pHistory->GetSize();
    ASSERT_TRUE(pTool->BeginRepairAll());
    xgm::test::QuietMonitor cancelled;
    // Cancelled before it starts, the monitor stops the run at its first check, although a
    // repairable region is in the list.
    cancelled.Cancel();
    std::thread again([&] { pTool->ComputeRepairAll(&cancelled); });
    again.join();
    // End is needed after a cancel as well: it ends the external change on the plate and the
    // running state, otherwise no further repair could begin.
    pTool->EndRepairAll();
    EXPECT_EQ(rig.pHistory->GetSize(), nBefore);
    EXPECT_FALSE(pPlate->IsInExternalChange());
    EXPECT_FALSE(pTool->IsAnalysisRunning());
    EXPECT_FALSE(pTool->IsAnalysisCurrent()) << "the regions are found again";
    connection.Disconnect();
}

}  // namespace
