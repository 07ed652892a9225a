// The overhang tracker: result codes and regions of the search on small
// solids, the strict angle test, the parameters it hands to the support
// generator, support meshes written into the object as tagged face groups
// that undo exactly, removal of supports through the graph, and the
// temporary triangle filter of the edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OverhangTestUtil.h"
#include "Operators/BasicOverhang.h"
#include "Operators/OctreeFaceGroupFilter.h"
#include "SceneGraph/SemanticDB.h"
#include "VoxelSolidTestUtil.h"
#include "fabrication/Generic3DPrintPolicy.h"
#include "geometry/GeometryBuffer.h"
#include "fabrication/StandardSupportPolicies.h"
#include "fabrication/SupportForestGenerator.h"
#include "fabrication/SupportPostGraph.h"
#include "mesh/changes/IndexTagMapChange.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "platform/DebugOutput.h"

namespace {

using namespace overhangtest;
using xgm::OverhangTracker;
using xgm::SupportPostGraph;
const unsigned kInvalid = 0xFFFFFFFFu;

std::set<unsigned> RegionOf(OverhangTracker& tracker)
{
    if (!tracker.GetOverhang()) {
        return {};
    }
    const std::vector<unsigned> v = tracker.GetOverhang()->GetRegionTriangles();
    return std::set<unsigned>(v.begin(), v.end());
}

// Triangles whose unit normal is the direction (to 1e-4).
std::vector<unsigned> TrianglesFacing(const xgm::VFTriangleMesh& mesh, const V3f& vDir)
{
    std::vector<unsigned> v;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t) && (mesh.GetTriNormal(t) - vDir).Length() < 1e-4f) {
            v.push_back(t);
        }
    }
    return v;
}

TEST(OverhangTrackerTest, ResultCodesOnFixtures)
{
    struct Case
    {
        const char* pName;
        std::set<Cell> cells;
        float h;
        float fDensity;
        int nExpected;
        int nGenerator;  // 1 made, 0 not made, -1 either
    };
    const Case cases[] = {
        {"cube on the plate", {Cell{0, 0, 0}}, 20.0f, 0.75f, 4, 0},
        {"table", TableCells(6, 3), 5.0f, 0.0f, 0, 1},
        // 6 x 4 x 6 mm, below three post diameters (9 mm), with an underside.
        {"small table", TableCells(6, 3), 1.0f, 0.0f, 2, -1},
        // An underside of about 80000 mm^2 at a quarter-diameter spacing.
        {"huge table at density 1", TableCells(10, 1), 30.0f, 1.0f, 3, 0},
    };
    for (const Case& c : cases) {
        auto pTracker = MakeTracker(MakeSurface(c.cells, c.h));
        pTracker->SetDensity(c.fDensity);
        int nSignals = 0;
        xgm::ScopedSignalConnection conn(pTracker->m_SupportsChanged.Connect([&]() { ++nSignals; }));
        EXPECT_EQ(pTracker->Update(nullptr), c.nExpected) << c.pName;
        EXPECT_EQ(pTracker->GetResultCode(), c.nExpected) << c.pName;
        EXPECT_EQ(nSignals, 1) << c.pName;
        ASSERT_TRUE(pTracker->GetOverhang()) << c.pName;
        const bool bMade = pTracker->GetOverhang()->GetGenerator() != nullptr;
        if (c.nGenerator >= 0) {
            EXPECT_EQ(bMade, c.nGenerator == 1) << c.pName;
        }
        if (!bMade) {
            // Nothing to generate with and nothing to edit.
            auto pChange = std::make_shared<xgm::SurfaceChange>();
            EXPECT_EQ(pTracker->GenerateSupports(pChange, nullptr), 0);
            EXPECT_TRUE(pChange->GetChanges().empty()) << c.pName;
            EXPECT_FALSE(pTracker->AddSupportAtPoint(V3f(1, 1, 1), 0, pChange)) << c.pName;
            EXPECT_EQ(pTracker->GetSupportGraph(), nullptr) << c.pName;
        }
    }
}

TEST(OverhangTrackerTest, VerticalOffsetSelectsTheCubesBottom)
{
    for (float fOffset : {0.0f, 1.0f}) {
        auto pSurface = MakeSurface({Cell{0, 0, 0}}, 20.0f);
        auto pTracker = MakeTracker(pSurface);
        pTracker->SetVerticalOffset(fOffset, false);
        pTracker->Update(nullptr);
        const std::set<unsigned> region = RegionOf(*pTracker);
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        const std::vector<unsigned> vBottom = TrianglesFacing(mesh, V3f(0, -1, 0));
        const std::vector<unsigned> vTop = TrianglesFacing(mesh, V3f(0, 1, 0));
        ASSERT_EQ(vBottom.size(), 2u);
        for (unsigned t : vBottom) {
            EXPECT_EQ(region.count(t), fOffset > 0.0f ? 1u : 0u) << "offset " << fOffset;
        }
        for (unsigned t : vTop) {
            EXPECT_EQ(region.count(t), 0u);
        }
        // The base plane lies the offset below the cube.
        EXPECT_FLOAT_EQ(pTracker->GetBaseFrame().GetOrigin().Y(), -fOffset);
        EXPECT_EQ(pTracker->GetResultCode(), fOffset > 0.0f ? 0 : 4);
    }
}

// A base plane set below the object (the printer bed under an object that
// floats above it) survives the search: the bottom needs holding up and the
// posts reach the plane. A plane set through the object is not kept.
TEST(OverhangTrackerTest, SearchKeepsABasePlaneSetBelowTheObject)
{
    struct Case
    {
        float fFloor;
        float fBase;  // where the search puts the base plane
        int nResult;
    };
    for (const Case& c : {Case{-10.0f, -10.0f, 0}, Case{5.0f, 0.0f, 4}}) {
        auto pSurface = MakeSurface({Cell{0, 0, 0}}, 20.0f);
        auto pTracker = MakeTracker(pSurface);
        pTracker->SetDensity(0.0f);
        pTracker->SetOptimizeRounds(0);
        pTracker->SetBasePlanePoint(V3f(3.0f, c.fFloor, -4.0f));
        EXPECT_EQ(pTracker->Update(nullptr), c.nResult) << c.fFloor;
        EXPECT_FLOAT_EQ(pTracker->GetBaseFrame().GetOrigin().Y(), c.fBase) << c.fFloor;
        if (c.nResult != 0) {
            continue;
        }
        pTracker->GenerateSupports(std::make_shared<xgm::SurfaceChange>(), nullptr);
        std::shared_ptr<SupportPostGraph> pGraph = pTracker->GetSupportGraph();
        ASSERT_TRUE(pGraph);
        std::vector<SupportPostGraph::Path> vPaths;
        pGraph->ExtractPaths(vPaths, false);
        int nPosts = 0;
        for (const SupportPostGraph::Path& path : vPaths) {
            if (path.vNodes.empty() || !path.vNodes.front()->bIsTip) {
                continue;
            }
            ++nPosts;
            EXPECT_NEAR(path.vNodes.back()->vPosition.Y(), c.fBase, 1e-3f);
        }
        EXPECT_GT(nPosts, 0);
    }
}

TEST(OverhangTrackerTest, TableSelectsTheUndersideWithLoopsAroundTheLegs)
{
    const int w = 6, nLegs = 3;
    const float h = 5.0f;
    auto pSurface = MakeSurface(TableCells(w, nLegs), h);
    auto pTracker = MakeTracker(pSurface);
    ASSERT_EQ(pTracker->Update(nullptr), 0);
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const std::set<unsigned> region = RegionOf(*pTracker);
    for (unsigned t : TrianglesFacing(mesh, V3f(0, -1, 0))) {
        V3f v[3];
        mesh.GetTriVertices(t, v);
        // The slab's underside is in, the feet of the legs (on the plate) are not.
        EXPECT_EQ(region.count(t), v[0].Y() > 1.0f ? 1u : 0u) << t;
    }
    for (unsigned t : TrianglesFacing(mesh, V3f(0, 1, 0))) {
        EXPECT_EQ(region.count(t), 0u);
    }
    // One loop around each leg (on the leg, below the slab) and one around
    // the slab (the slab's sides join the region).
    const auto& vLoops = pTracker->GetOverhang()->GetRegionLoops();
    ASSERT_EQ(vLoops.size(), 5u);
    std::set<std::pair<int, int>> legs;
    for (const auto& vLoop : vLoops) {
        V3f vMin(1e9f, 1e9f, 1e9f), vMax(-1e9f, -1e9f, -1e9f);
        for (unsigned vID : vLoop) {
            V3f p;
            mesh.GetVertex(vID, p);
            for (int k = 0; k < 3; ++k) {
                vMin[k] = std::min(vMin[k], p[k]);
                vMax[k] = std::max(vMax[k], p[k]);
            }
        }
        if (vMin.Y() < nLegs * h) {
            // Down a leg, no higher than the underside: a square one cell
            // across around it.
            EXPECT_LE(vMax.Y(), nLegs * h);
            EXPECT_FLOAT_EQ(vMax.X() - vMin.X(), h);
            EXPECT_FLOAT_EQ(vMax.Z() - vMin.Z(), h);
            legs.insert(std::make_pair(int(vMin.X() / h), int(vMin.Z() / h)));
        }
    }
    EXPECT_EQ(legs, (std::set<std::pair<int, int>>{{0, 0}, {w - 1, 0}, {0, w - 1}, {w - 1, w - 1}}));

    // The region boundary drawn as line loops, one per loop, through its vertices.
    xgm::GeometryBuffer buffer;
    pTracker->DrawRegionLoops(&buffer);
    ASSERT_EQ(buffer.m_LineLoops.size(), vLoops.size());
    auto itLine = buffer.m_LineLoops.begin();
    for (const auto& vLoop : vLoops) {
        ASSERT_EQ(itLine->vPoints.size(), vLoop.size());
        for (size_t k = 0; k < vLoop.size(); ++k) {
            V3f p;
            mesh.GetVertex(vLoop[k], p);
            EXPECT_EQ(itLine->vPoints[k], p);
        }
        ++itLine;
    }
    V3f vFirst;
    EXPECT_EQ(pTracker->GetOverhang()->GetFirstLoopPoint(&vFirst), buffer.m_LineLoops.front().vPoints.front());
    EXPECT_EQ(vFirst, buffer.m_LineLoops.front().vPoints.front());

    // Moving the object moves the base plane with it, in the search state too.
    auto pMove = std::make_shared<xgm::MeshTransform>();
    xgm::XForm3d shift;
    shift.SetTranslation(Wm4::Vector3d(1, 2, 3));
    pMove->Set(shift);
    const V3f vBefore = pTracker->GetBaseFrame().GetOrigin();
    pTracker->ApplyTransform(pMove, true);
    EXPECT_EQ(pTracker->GetBaseFrame().GetOrigin(), vBefore + V3f(1, 2, 3));
    EXPECT_EQ(pTracker->GetOverhang()->GetBaseFrame().GetOrigin(), vBefore + V3f(1, 2, 3));
}

// A slanted face and, far below, a small ground triangle: with the tolerance
// at 45 degrees, a face whose normal is 45 degrees from straight down is
// not an overhang, one at 44 degrees is.
TEST(OverhangTrackerTest, AngleTestIsStrict)
{
    struct Case
    {
        float fTiltDegrees;
        bool bOverhang;
    };
    for (const Case& c : {Case{45.0f, false}, Case{44.0f, true}, Case{46.0f, false}}) {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        const float a = c.fTiltDegrees * static_cast<float>(M_PI / 180.0);
        // Normal (sin a, -cos a, 0) for the slanted face; at 45 degrees the
        // corners are whole numbers, so that both normal components agree.
        const V3f vRise = c.fTiltDegrees == 45.0f ? V3f(30, 30, 0) : 40.0f * V3f(std::cos(a), std::sin(a), 0.0f);
        const unsigned v0 = mesh.AppendVertex(V3f(0, 50, 0));
        const unsigned v1 = mesh.AppendVertex(V3f(0, 50, 40));
        const unsigned v2 = mesh.AppendVertex(V3f(0, 50, 0) + vRise);
        const unsigned tSlant = mesh.AppendTriangle(v0, v2, v1);
        const unsigned g0 = mesh.AppendVertex(V3f(0, 0, 0));
        const unsigned g1 = mesh.AppendVertex(V3f(1, 0, 1));
        const unsigned g2 = mesh.AppendVertex(V3f(1, 0, 0));
        mesh.AppendTriangle(g0, g1, g2);
        MeshUtils::EstimateNormals(mesh, 0, false);
        if (c.fTiltDegrees == 45.0f) {
            // The face is exactly at the tolerance in the search's arithmetic.
            ASSERT_EQ(-mesh.GetTriNormal(tSlant).Y(), std::cos(45.0f * static_cast<float>(M_PI / 180.0)));
        }
        auto pTracker = MakeTracker(pSurface);
        pTracker->SetOverhangAngleTolerance(45.0f);
        pTracker->Update(nullptr);
        EXPECT_EQ(RegionOf(*pTracker).count(tSlant), c.bOverhang ? 1u : 0u) << c.fTiltDegrees;
    }
}

// A vertical wall whose lower vertex claims a downward normal: the vertex
// pass takes its triangles only when that normal has unit length.
TEST(OverhangTrackerTest, VertexPassTrustsOnlyUnitNormals)
{
    for (float fLength : {1.0f, 2.0f}) {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        const unsigned a = mesh.AppendVertex(V3f(0, 10, 0));
        const unsigned b = mesh.AppendVertex(V3f(0, 20, 0));
        const unsigned c = mesh.AppendVertex(V3f(0, 20, 10));
        const unsigned tWall = mesh.AppendTriangle(a, b, c);
        const unsigned g0 = mesh.AppendVertex(V3f(20, 0, 0));
        const unsigned g1 = mesh.AppendVertex(V3f(21, 0, 1));
        const unsigned g2 = mesh.AppendVertex(V3f(21, 0, 0));
        mesh.AppendTriangle(g0, g1, g2);
        MeshUtils::EstimateNormals(mesh, 0, false);
        mesh.SetNormal(a, V3f(0, -fLength, 0));
        auto pTracker = MakeTracker(pSurface);
        pTracker->Update(nullptr);
        EXPECT_EQ(RegionOf(*pTracker).count(tWall), fLength == 1.0f ? 1u : 0u) << fLength;
    }
}

// Records every generator the tracker makes.
struct GeneratorRecorder
{
    std::vector<std::shared_ptr<xgm::SupportForestGenerator>> vMade;
    OverhangTracker::GeneratorFactory Factory()
    {
        return [this]() {
            vMade.push_back(std::make_shared<xgm::SupportForestGenerator>());
            return vMade.back();
        };
    }
};

TEST(OverhangTrackerTest, GeneratorGetsTheTrackersParametersInSceneUnits)
{
    auto pSurface = MakeSurface(TableCells(6, 3), 10.0f);
    auto pTracker = MakeTracker(pSurface);
    // World millimetres, scene lengths twice the world's.
    pTracker->SetWorldToSceneXForm(std::make_shared<ScaleXForm>(2.0f), 3);
    ASSERT_FLOAT_EQ(pTracker->GetWorldToSceneScale(), 2.0f);
    pTracker->SetBedBounds(Wm4::AxisAlignedBox3f(-100, 100, 0, 50, -100, 100));
    GeneratorRecorder recorder;
    pTracker->SetGeneratorFactory(recorder.Factory());
    pTracker->SetMaxDraftAngle(50.0f);
    pTracker->SetDensity(0.36f);
    pTracker->SetLayerHeight(0.3f, false);
    pTracker->SetPostTopSize(4.0f, false);
    pTracker->SetPostBaseSize(9.0f, false);
    pTracker->SetPostTipSize(0.6f, false);
    pTracker->SetPostTipHeight(1.5f, false);
    pTracker->SetPostDiscSize(7.0f, false);
    pTracker->SetPostDiscHeight(0.8f, false);
    pTracker->SetObjectClearance(0.25f, false);
    pTracker->SetPostResolution(12);
    pTracker->SetOptimizeRounds(0);
    pTracker->SetAllowTopSupport(false);
    ASSERT_EQ(pTracker->Update(nullptr), 0);
    ASSERT_EQ(recorder.vMade.size(), 1u);
    const xgm::SupportForestGenerator& g = *recorder.vMade.front();
    EXPECT_EQ(pTracker->GetOverhang()->GetGenerator(), recorder.vMade.front());

    struct Row
    {
        const char* pName;
        float fGot, fExpected;
    };
    const Row rows[] = {
        {"draft angle", g.m_fMaxDraftAngle, 50.0f},
        {"layer height", g.m_fLayerHeight, 0.3f * 2.0f},
        // The top size sets the post radius; the base size goes nowhere.
        {"post radius", g.m_fPostRadius, 4.0f * 2.0f * 0.5f},
        {"tip radius", g.m_fTipRadius, 0.6f * 2.0f * 0.5f},
        {"tip height", g.m_fTipHeight, 1.5f * 2.0f},
        {"disc radius", g.m_fDiscRadius, 7.0f * 2.0f * 0.5f},
        {"disc height", g.m_fDiscHeight, 0.8f * 2.0f},
        {"clearance", g.m_fClearance, 0.25f * 2.0f},
        {"density factor", g.m_fSurfaceSampleDensity, 0.6f},
        {"scene units per millimetre", g.m_fMillimetre, 2.0f},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(r.fGot, r.fExpected, 1e-5f) << r.pName;
    }
    EXPECT_EQ(g.m_nMeshSides, 12u);
    EXPECT_EQ(g.m_nOptimizeRounds, 0);
    EXPECT_FALSE(g.m_bAllowTopSupport);
    EXPECT_EQ(g.m_pPolicy, pTracker->GetPolicy());
    EXPECT_EQ(g.m_pSurface, pSurface);
    EXPECT_NE(g.m_pGeometrySink, nullptr);
    EXPECT_EQ(g.m_pProgress, nullptr);
    // The ground frame: the base plane's origin with Y up.
    EXPECT_EQ(g.m_GroundFrame.GetOrigin(), pTracker->GetBaseFrame().GetOrigin());
    EXPECT_EQ(g.m_GroundFrame.GetAxisX(), V3f(1, 0, 0));
    EXPECT_EQ(g.m_GroundFrame.GetAxisY(), V3f(0, 0, -1));
    EXPECT_EQ(g.m_GroundFrame.GetZAxis(), V3f(0, 1, 0));
    EXPECT_TRUE(g.m_bUseBedRegion);
    EXPECT_EQ(g.m_BedRegion.Min[0], -200.0f);
    EXPECT_EQ(g.m_BedRegion.Max[1], 100.0f);
    EXPECT_EQ(g.m_nStrutThreshold, INT32_MAX);

    // An edit hands the current values over first, refused or not.
    pTracker->SetPostTopSize(2.0f, false);
    pTracker->AddSupportAtPoint(V3f(1000, 1000, 1000), 0, std::make_shared<xgm::SurfaceChange>());
    EXPECT_FLOAT_EQ(g.m_fPostRadius, 2.0f);
    // In-scene setters and getters go through s.
    pTracker->SetPostTopSize(6.0f, true);
    EXPECT_FLOAT_EQ(pTracker->GetPostTopSize(false), 3.0f);
    EXPECT_FLOAT_EQ(pTracker->GetPostTopSize(true), 6.0f);
}

TEST(OverhangTrackerTest, CentimetreScene)
{
    auto pSurface = MakeSurface(TableCells(6, 3), 1.0f);  // 6 x 4 x 6 cm
    auto pTracker = MakeTracker(pSurface);
    {
        xgm::DebugOutputCapture capture;
        pTracker->SetWorldToSceneXForm(std::make_shared<xgm::IdentityCoordinateXForm3<float>>(), 1);
        // From millimetres: ten of them in a centimetre.
        EXPECT_NE(capture.Text().find("Units are centimeters - scale is 10.000000\n"), std::string::npos);
    }
    pTracker->ResetSupportParameters();
    EXPECT_NEAR(pTracker->GetPostTopSize(false), 0.3f, 1e-6f);
    EXPECT_NEAR(pTracker->GetLayerHeight(false), 0.02f, 1e-6f);
    EXPECT_NEAR(pTracker->GetPostDiscHeight(false), 0.04f, 1e-6f);

    xgm::Generic3DPrintPolicy sla{xgm::StandardSLAPolicy()};
    sla.m_bSampleHeightWatershed = true;
    pTracker->SetPolicy(std::make_shared<xgm::Generic3DPrintPolicy>(sla));
    pTracker->ResetSupportParameters();
    GeneratorRecorder recorder;
    pTracker->SetGeneratorFactory(recorder.Factory());
    pTracker->SetDensity(0.0f);
    ASSERT_EQ(pTracker->Update(nullptr), 0);
    ASSERT_EQ(recorder.vMade.size(), 1u);
    EXPECT_NEAR(recorder.vMade.front()->m_fMillimetre, 0.1f, 1e-6f);
    EXPECT_NEAR(pTracker->GetOverhang()->WatershedHeightLimit(), 3.0f, 1e-5f);
}

// The "SUPPORT_GEOMETRY" type id of a new scene's semantic database.
unsigned SupportTag()
{
    fc::SemanticDB db(nullptr);
    return static_cast<unsigned>(db.GetTypeID("SUPPORT_GEOMETRY"));
}

TEST(OverhangTrackerTest, GeneratedPostsAreTaggedGroupsThatUndoExactly)
{
    auto pSurface = MakeSurface(TableCells(6, 3), 5.0f);
    const unsigned nTag = SupportTag();
    auto pTracker = MakeTracker(pSurface, nTag);
    pTracker->SetDensity(0.0f);
    pTracker->SetOptimizeRounds(0);
    ASSERT_EQ(pTracker->Update(nullptr), 0);
    const SurfaceBytes before = TakeBytes(*pSurface);
    const unsigned nOriginal = pSurface->GetMesh()->GetTriangleCount();
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    EXPECT_EQ(pTracker->GenerateSupports(pChange, nullptr), 0);

    ASSERT_TRUE(pTracker->HasSupports());
    std::shared_ptr<SupportPostGraph> pGraph = pTracker->GetSupportGraph();
    ASSERT_TRUE(pGraph);
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    EXPECT_GT(mesh.GetTriangleCount(), nOriginal);
    std::set<int> edgeGroups;
    for (const auto& e : pGraph->vEdges) {
        if (e.nTag != SupportPostGraph::InvalidTag) {
            edgeGroups.insert(e.nTag);
        }
    }
    ASSERT_FALSE(edgeGroups.empty());
    const auto& tagged = pSurface->GetTagMap().GetIndices(nTag);
    EXPECT_EQ(std::set<int>(tagged.begin(), tagged.end()), pTracker->GetSupportGroups());
    for (int g : edgeGroups) {
        EXPECT_EQ(tagged.count(static_cast<uint32_t>(g)), 1u) << g;
        EXPECT_FALSE(GroupTriangles(mesh, g).empty()) << g;
        EXPECT_NE(g, 0);
    }
    const SurfaceBytes after = TakeBytes(*pSurface);

    pChange->Apply(*pSurface, false, true);
    EXPECT_TRUE(TakeBytes(*pSurface) == before);
    pChange->Apply(*pSurface, true, true);
    EXPECT_TRUE(TakeBytes(*pSurface) == after);

    // A new search skips the supports: their downward faces are not overhangs.
    pTracker->Reset();
    pTracker->Update(nullptr);
    for (unsigned t : RegionOf(*pTracker)) {
        EXPECT_EQ(edgeGroups.count(static_cast<int>(mesh.GetTriangleGroup(t))), 0u) << t;
    }
}

TEST(OverhangTrackerTest, AppendSupportGeometryRecordsTagAndMeshChangeAndFillsTheOctree)
{
    auto pSurface = MakeSurface({Cell{0, 0, 0}}, 20.0f);
    auto pTracker = MakeTracker(pSurface, 7);
    // A built octree takes the new triangles in.
    pSurface->GetOctree().GetBounds();
    ASSERT_FALSE(pSurface->GetOctree().IsEmpty());
    const SurfaceBytes before = TakeBytes(*pSurface);

    xgm::VFTriangleMesh box;
    voxeltest::AppendBox(box, V3f(40, 5, 0), V3f(42, 7, 2));
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    int nGroup = -1;
    ASSERT_TRUE(pTracker->AppendSupportGeometry(box, pChange, nGroup));
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    EXPECT_EQ(GroupTriangles(mesh, nGroup).size(), 12u);
    EXPECT_EQ(pTracker->GetSupportGroups().count(nGroup), 1u);
    EXPECT_TRUE(pTracker->GetFaceGroupFilter()->IsExcluded(static_cast<unsigned>(nGroup)));
    EXPECT_EQ(pSurface->GetTagMap().GetIndices(7).count(static_cast<uint32_t>(nGroup)), 1u);

    ASSERT_EQ(pChange->GetChanges().size(), 2u);
    auto pTagChange = std::dynamic_pointer_cast<xgm::FaceGroupTagChange>(pChange->GetChanges()[0].m_pRecord);
    ASSERT_TRUE(pTagChange);
    ASSERT_EQ(pTagChange->GetAdded().size(), 1u);
    EXPECT_EQ(pTagChange->GetAdded()[0].nTag, 7u);
    EXPECT_EQ(pTagChange->GetAdded()[0].vIndices, std::vector<uint32_t>{static_cast<uint32_t>(nGroup)});
    ASSERT_TRUE(pChange->GetChanges()[1].m_pMeshChange);

    // The octree answers for the new triangles without a rebuild.
    ASSERT_FALSE(pSurface->GetOctree().IsEmpty());
    V3f vNearest;
    unsigned tNearest = kInvalid;
    ASSERT_TRUE(pSurface->GetOctree().FindNearestPoint(V3f(41, 6, 1), vNearest, tNearest));
    EXPECT_EQ(static_cast<int>(mesh.GetTriangleGroup(tNearest)), nGroup);

    const SurfaceBytes after = TakeBytes(*pSurface);
    pChange->Apply(*pSurface, false, true);
    EXPECT_TRUE(TakeBytes(*pSurface) == before);
    pChange->Apply(*pSurface, true, true);
    EXPECT_TRUE(TakeBytes(*pSurface) == after);

    // Without a change record the mesh is written all the same.
    int nSecond = -1;
    ASSERT_TRUE(pTracker->AppendSupportGeometry(box, nullptr, nSecond));
    EXPECT_NE(nSecond, nGroup);
    EXPECT_EQ(GroupTriangles(mesh, nSecond).size(), 12u);
}

// With a support tag, a new search reloads the support groups from the tag
// map and skips them; without one, their downward faces become overhangs.
TEST(OverhangTrackerTest, SecondSearchSkipsTaggedSupports)
{
    for (unsigned nTag : {7u, 0u}) {
        auto pSurface = MakeSurface({Cell{0, 0, 0}}, 20.0f);
        auto pTracker = MakeTracker(pSurface, nTag);
        xgm::VFTriangleMesh box;
        voxeltest::AppendBox(box, V3f(40, 5, 0), V3f(42, 7, 2));
        int nGroup = -1;
        ASSERT_TRUE(pTracker->AppendSupportGeometry(box, nullptr, nGroup));
        pTracker->Reset();
        pTracker->Update(nullptr);
        const std::vector<unsigned> vBoxBottom = GroupTriangles(*pSurface->GetMesh(), nGroup);
        size_t nIn = 0;
        for (unsigned t : vBoxBottom) {
            nIn += RegionOf(*pTracker).count(t);
        }
        if (nTag != 0) {
            EXPECT_EQ(nIn, 0u);
            EXPECT_EQ(pTracker->GetSupportGroups(), std::set<int>{nGroup});
            EXPECT_EQ(pTracker->GetResultCode(), 4);
        } else {
            EXPECT_GT(nIn, 0u);
            EXPECT_TRUE(pTracker->GetSupportGroups().empty());
        }
    }
}

// A cube with five support pieces written into it, and a graph whose edges
// name them: tips T1 and T2 into A (g1, g2), A down to B and the ground (g3),
// a separate post (g4); g5 is named by no edge. Two more edges lead into A:
// one whose mesh was never made and one whose tag names the cube's own group
// (as a graph read from a damaged file might): neither may remove anything.
struct RemovalScene
{
    std::shared_ptr<xgm::GSurface> pSurface = MakeSurface({Cell{0, 0, 0}}, 20.0f);
    std::shared_ptr<OverhangTracker> pTracker = MakeTracker(pSurface, 7);
    std::vector<int> g;  // g[1] .. g[5]
    RemovalScene()
    {
        g.push_back(-1);
        for (int n = 1; n <= 5; ++n) {
            xgm::VFTriangleMesh box;
            voxeltest::AppendBox(box, V3f(40.0f + 5 * n, 5, 0), V3f(42.0f + 5 * n, 7, 2));
            int nGroup = -1;
            pTracker->AppendSupportGeometry(box, nullptr, nGroup);
            g.push_back(nGroup);
        }
        auto pGraph = std::make_shared<SupportPostGraph>();
        pGraph->BaseFrame = xgm::Frame3f(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, -1), V3f(0, 1, 0));
        auto node = [&](float x, float y) { return pGraph->AddNode(V3f(x, y, 0), 1.0f); };
        auto edge = [&](SupportPostGraph::NodeHandle a, SupportPostGraph::NodeHandle b, int nTag) {
            pGraph->AddEdge(a, b, false)->nTag = nTag;
            pGraph->Link(a, b);
        };
        auto T1 = node(45, 30), T2 = node(55, 30), A = node(50, 20), B = node(50, 10), G = node(50, 0);
        auto T3 = node(70, 30), G3 = node(70, 0);
        T1->bIsTip = T2->bIsTip = T3->bIsTip = true;
        G->bIsGround = G3->bIsGround = true;
        edge(T1, A, g[1]);
        edge(T2, A, g[2]);
        edge(A, B, g[3]);
        edge(B, G, g[3]);
        edge(T3, G3, g[4]);
        edge(node(48, 28), A, SupportPostGraph::InvalidTag);
        edge(node(52, 28), A, static_cast<int>(pSurface->GetMesh()->GetTriangleGroup(0)));
        EXPECT_TRUE(pTracker->RestoreFromGraph(pGraph));
    }
    unsigned TriangleOf(int nGroup) { return GroupTriangles(*pSurface->GetMesh(), nGroup).front(); }
};

TEST(OverhangTrackerTest, RemoveSupportAtFollowsTheGraphUpward)
{
    struct Case
    {
        const char* pName;
        int nClicked;
        int nMode;
        std::set<int> removed;
    };
    const Case cases[] = {
        {"mode 0 removes the clicked group", 3, 0, {3}},
        {"mode 1 takes the segments above", 3, 1, {1, 2, 3}},
        {"mode 1 on a tip segment", 1, 1, {1}},
        {"mode 1 on a separate post", 4, 1, {4}},
        {"a group no edge names goes alone", 5, 1, {5}},
    };
    for (const Case& c : cases) {
        RemovalScene scene;
        const SurfaceBytes before = TakeBytes(*scene.pSurface);
        auto pChange = std::make_shared<xgm::SurfaceChange>();
        ASSERT_TRUE(scene.pTracker->RemoveSupportAt(V3f(0, 0, 0), scene.TriangleOf(scene.g[c.nClicked]), pChange,
                                                    c.nMode))
            << c.pName;
        const xgm::VFTriangleMesh& mesh = *scene.pSurface->GetMesh();
        for (int n = 1; n <= 5; ++n) {
            const bool bGone = c.removed.count(n) != 0;
            EXPECT_EQ(GroupTriangles(mesh, scene.g[n]).empty(), bGone) << c.pName << " g" << n;
            EXPECT_EQ(scene.pSurface->GetTagMap().GetIndices(7).count(static_cast<uint32_t>(scene.g[n])),
                      bGone ? 0u : 1u)
                << c.pName << " g" << n;
        }
        EXPECT_EQ(mesh.GetTriangleCount(), 12u + 12u * (5 - c.removed.size())) << c.pName;
        pChange->Apply(*scene.pSurface, false, true);
        EXPECT_TRUE(TakeBytes(*scene.pSurface) == before) << c.pName;
    }
}

// Horizontal struts in the removal scene: the post A-B (g3) stands at x 50
// between heights 10 and 20; the cube's +x face is at x 20.
TEST(OverhangTrackerTest, HorizontalStrutsRunAtTheStartHeightOntoThePostAxis)
{
    struct Case
    {
        const char* pName;
        V3f p;
        int nPGroup;  // 0 the cube
        V3f q;
        int nQGroup;  // 0 the cube, -1 no triangle
        bool bThroughAddStrut;
        bool bMade;
        float fLowX, fHighX;  // the rod's axis ends along x
    };
    const Case cases[] = {
        {"from a post to the object", V3f(50.5f, 15, 0), 3, V3f(20, 15, 0), 0, false, true, 20, 50},
        {"from the object to a post", V3f(20, 15, 0), 0, V3f(49.2f, 15, 0), 3, false, true, 20, 50},
        {"a slope within 7.5 degrees is made horizontal", V3f(20, 15, 0), 0, V3f(50.6f, 13, 0), 3, true, true, 20,
         50},
        {"no post at the start height", V3f(50.5f, 25, 0), 3, V3f(20, 25, 0), 0, false, false, 0, 0},
        {"no end triangle", V3f(50.5f, 15, 0), 3, V3f(20, 15, 0), -1, false, false, 0, 0},
        {"both ends on one post", V3f(50.5f, 15, 0), 3, V3f(49.5f, 15, 0), 3, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        RemovalScene scene;
        const SurfaceBytes before = TakeBytes(*scene.pSurface);
        const std::set<int> groupsBefore = scene.pTracker->GetSupportGroups();
        const auto triangle = [&](int n) {
            return n < 0 ? kInvalid : n == 0 ? 0u : scene.TriangleOf(scene.g[static_cast<size_t>(n)]);
        };
        auto pChange = std::make_shared<xgm::SurfaceChange>();
        const unsigned tP = triangle(c.nPGroup), tQ = triangle(c.nQGroup);
        const bool bMade = c.bThroughAddStrut ? scene.pTracker->AddStrut(c.p, tP, c.q, tQ, pChange, false)
                                              : scene.pTracker->AddHorizontalStrut(c.p, tP, c.q, tQ, pChange, false);
        ASSERT_EQ(bMade, c.bMade) << c.pName;
        if (!bMade) {
            EXPECT_TRUE(TakeBytes(*scene.pSurface) == before) << c.pName;
            EXPECT_TRUE(pChange->GetChanges().empty()) << c.pName;
            continue;
        }
        std::set<int> added;
        for (int g : scene.pTracker->GetSupportGroups()) {
            if (groupsBefore.count(g) == 0) {
                added.insert(g);
            }
        }
        ASSERT_EQ(added.size(), 1u) << c.pName;
        const xgm::VFTriangleMesh& mesh = *scene.pSurface->GetMesh();
        const std::vector<unsigned> vRod = GroupTriangles(mesh, *added.begin());
        ASSERT_FALSE(vRod.empty()) << c.pName;
        Wm4::AxisAlignedBox3f box(1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f);
        for (unsigned t : vRod) {
            for (int k = 0; k < 3; ++k) {
                V3f v;
                mesh.GetVertex(mesh.GetTriangle(t)[k], v);
                for (int i = 0; i < 3; ++i) {
                    box.Min[i] = std::min(box.Min[i], v[i]);
                    box.Max[i] = std::max(box.Max[i], v[i]);
                }
            }
        }
        // A rod about the line from (low x, 15, 0) to (high x, 15, 0).
        const float r = box.Max[1] - 15.0f;
        EXPECT_GT(r, 0.0f) << c.pName;
        EXPECT_NEAR(15.0f - box.Min[1], r, 1e-3f) << c.pName;
        EXPECT_NEAR(box.Max[2], r, 1e-3f) << c.pName;
        EXPECT_NEAR(box.Min[0], c.fLowX, r + 1e-3f) << c.pName;
        EXPECT_NEAR(box.Max[0], c.fHighX, r + 1e-3f) << c.pName;
        EXPECT_GT(box.Max[0] - box.Min[0], c.fHighX - c.fLowX - 1e-3f) << c.pName;
        // One undoable change that brings the scene back.
        pChange->Apply(*scene.pSurface, false, true);
        EXPECT_TRUE(TakeBytes(*scene.pSurface) == before) << c.pName;
    }
}

TEST(OverhangTrackerTest, EditsOnTheObjectOrWithoutGeneratorChangeNothing)
{
    RemovalScene scene;
    const SurfaceBytes before = TakeBytes(*scene.pSurface);
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    // Triangle 0 belongs to the cube.
    EXPECT_FALSE(scene.pTracker->RemoveSupportAt(V3f(0, 0, 0), 0, pChange, 1));
    EXPECT_FALSE(scene.pTracker->ExtendSupport(V3f(0, 0, 0), 0, V3f(1, 1, 1), 0, pChange, false));
    EXPECT_FALSE(scene.pTracker->ExtendSupport(V3f(0, 0, 0), scene.TriangleOf(scene.g[3]), V3f(1, 1, 1),
                                               kInvalid, pChange, false));
    EXPECT_TRUE(TakeBytes(*scene.pSurface) == before);
    EXPECT_TRUE(pChange->GetChanges().empty());

    // Snapping on the object gives the point back.
    V3f q;
    bool bOnObject = false, bSnapped = false;
    EXPECT_TRUE(scene.pTracker->SnapToSupport(V3f(3, 4, 5), 0, q, bOnObject, bSnapped));
    EXPECT_TRUE(bOnObject);
    EXPECT_EQ(q, V3f(3, 4, 5));
    // On a support: the nearest node within three post radii.
    EXPECT_TRUE(scene.pTracker->SnapToSupport(V3f(50.5f, 20, 0), scene.TriangleOf(scene.g[3]), q, bOnObject,
                                              bSnapped));
    EXPECT_FALSE(bOnObject);
    EXPECT_TRUE(bSnapped);
    EXPECT_EQ(q, V3f(50, 20, 0));

    // A tracker that never searched edits nothing.
    auto pFresh = MakeTracker(scene.pSurface, 7);
    EXPECT_FALSE(pFresh->AddSupportAtPoint(V3f(10, 0, 10), 0, pChange));
    EXPECT_FALSE(pFresh->AddPost(V3f(10, 0, 10), 0, V3f(10, -5, 10), pChange, true));
    EXPECT_FALSE(pFresh->AddStrut(V3f(10, 0, 10), 0, V3f(0, 0, 0), 0, pChange, true));
    EXPECT_FALSE(pFresh->RemoveSupportAt(V3f(0, 0, 0), scene.TriangleOf(scene.g[1]), pChange, 0));
    EXPECT_FALSE(pFresh->SnapToSupport(V3f(3, 4, 5), 0, q, bOnObject, bSnapped));
    EXPECT_EQ(pFresh->GetSupportGraph(), nullptr);
    EXPECT_FALSE(pFresh->HasSupports());
    EXPECT_TRUE(TakeBytes(*scene.pSurface) == before);
    EXPECT_TRUE(pChange->GetChanges().empty());
}

// Every edit leaves the shared octree without the tracker's filter, whether
// the generator accepts, refuses or the tracker refuses first.
TEST(OverhangTrackerTest, EditsLeaveNoFilterOnTheOctree)
{
    RemovalScene scene;
    xgm::IMeshOctree& octree = scene.pSurface->GetOctree();
    OverhangTracker& t = *scene.pTracker;
    const unsigned tObject = 0, tSupport = scene.TriangleOf(scene.g[3]);
    const std::vector<std::function<bool(std::shared_ptr<xgm::SurfaceChange>)>> edits = {
        [&](auto c) { return t.AddSupportAtPoint(V3f(10, 0, 10), tObject, c); },
        [&](auto c) { return t.AddSupportAtPoint(V3f(50, 15, 0), tSupport, c); },
        [&](auto c) { return t.AddSupportAtPoint(V3f(500, 15, 0), tSupport, c); },
        [&](auto c) { return t.AddPost(V3f(50, 20, 0), tSupport, V3f(60, 0, 0), c, false); },
        [&](auto c) { return t.AddPost(V3f(10, 0, 10), tObject, V3f(10, -40, 10), c, true); },
        [&](auto c) { return t.AddStrut(V3f(50, 20, 0), tSupport, V3f(70, 10, 0), tSupport, c, false); },
        [&](auto c) { return t.ExtendSupport(V3f(50, 10, 0), tSupport, V3f(70, 10, 0), tSupport, c, false); },
        [&](auto c) { return t.ExtendSupport(V3f(50, 10, 0), tObject, V3f(70, 10, 0), tSupport, c, false); },
        [&](auto c) { return t.RemoveSupportAt(V3f(0, 0, 0), tSupport, c, 1); },
    };
    for (size_t n = 0; n < edits.size(); ++n) {
        octree.GetBounds();
        edits[n](std::make_shared<xgm::SurfaceChange>());
        EXPECT_EQ(octree.GetTriangleFilter(), nullptr) << "edit " << n;
    }
}

TEST(OverhangTrackerTest, FaceGroupFilterKeepsGroupsWhenItGrows)
{
    auto pSurface = MakeSurface({Cell{0, 0, 0}}, 1.0f);
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    mesh.SetTriangleGroup(0, 3);
    mesh.SetTriangleGroup(1, 40);
    xgm::OctreeFaceGroupFilter filter(&mesh);
    EXPECT_TRUE(filter.Accept(0));
    filter.ExcludeGroups({3});
    filter.ExcludeGroup(40);
    EXPECT_FALSE(filter.Accept(0));
    EXPECT_FALSE(filter.Accept(1));
    EXPECT_TRUE(filter.Accept(2));
    EXPECT_TRUE(filter.Accept(kInvalid));
    mesh.SetTriangleGroup(2, kInvalid);
    EXPECT_TRUE(filter.Accept(2));
}

TEST(OverhangTrackerTest, BedBoundsWithoutTransformAreReportedAndNotMapped)
{
    auto pTracker = std::make_shared<OverhangTracker>();
    xgm::DebugOutputCapture capture;
    pTracker->SetBedBounds(Wm4::AxisAlignedBox3f(-10, 10, 0, 5, -10, 10));
    EXPECT_TRUE(pTracker->HasBedBounds());
    EXPECT_NE(capture.Text().find("m_pWorldToSceneXForm"), std::string::npos);
    EXPECT_EQ(pTracker->GetSceneBedBounds().Max[0], 0.0f);
    pTracker->SetWorldToSceneXForm(std::make_shared<ScaleXForm>(3.0f), 3);
    pTracker->SetBedBounds(Wm4::AxisAlignedBox3f(-10, 10, 0, 5, -10, 10));
    EXPECT_EQ(pTracker->GetSceneBedBounds().Max[0], 30.0f);
    EXPECT_EQ(pTracker->GetSceneBedBounds().Min[2], -30.0f);
}

TEST(OverhangTrackerTest, IsOverBasePlane)
{
    auto pTracker = MakeTracker(MakeSurface({Cell{0, 0, 0}}, 20.0f));
    pTracker->Update(nullptr);
    V3f vHit;
    // Straight down onto the plate under the cube, and far to the side.
    EXPECT_TRUE(pTracker->IsOverBasePlane(V3f(10, 50, 10), V3f(0, -1, 0), vHit));
    EXPECT_EQ(vHit, V3f(10, 0, 10));
    EXPECT_FALSE(pTracker->IsOverBasePlane(V3f(100, 50, 10), V3f(0, -1, 0), vHit));
    EXPECT_FALSE(pTracker->IsOverBasePlane(V3f(10, 50, 10), V3f(1, 0, 0), vHit));
}

}  // namespace
