// The remesher's edge flips, driven through SetROI + RefineStep with every
// other pass switched off (the default length range skips splits and
// collapses; smoothing is set to 0).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "base/Signal.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/RefinementConstraint.h"
#include "RefinementTestUtil.h"
#include "SamplingTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using meshtest::InspectableMesh;
using refinetest::AllTriangles;
using Wm4::Vector2f;
using Wm4::Vector3f;
using xgm::IMesh;
using xgm::MeshRefinement;
using xgm::RefinementConstraint;
using xgm::UVLayerMesh;
using xgm::VFTriangleMesh;

using FlipArgs = std::array<unsigned, 4>;

// A remesher on which only the flip pass runs; every emitted flip is recorded.
struct FlipRun
{
    FlipRun(VFTriangleMesh& mesh, const std::vector<unsigned>& vROI, bool bPreserveROIBoundary,
            const std::vector<UVLayerMesh*>& vLayers = {}, xgm::MeshDisplacement* pDisplace = nullptr)
    {
        refine.Initialize(&mesh, pDisplace);
        if (!vLayers.empty()) {
            refine.AddUVLayers(vLayers);
        }
        refine.SetPreserveROIBoundary(bPreserveROIBoundary);
        refine.SetROI(vROI, false);
        refine.SetSmoothingAlpha(0.0f);
        refine.SetEmitEditSignals(true);
        connection = refine.EdgeFlipSignal.Connect(
            [this](unsigned a, unsigned b, unsigned c, unsigned d) { vFlips.push_back({a, b, c, d}); });
    }

    void Steps(int nSteps)
    {
        for (int i = 0; i < nSteps; ++i) {
            refine.RefineStep(nullptr);
        }
    }

    MeshRefinement refine;
    std::vector<FlipArgs> vFlips;
    xgm::ScopedSignalConnection connection;
};

bool HasEdge(const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    return mesh.FindEdge(a, b) != IMesh::InvalidID;
}

// ---- Two triangles t0 = (a, b, c) and t1 = (a, c, d) on the diagonal a-c --------------------

struct QuadPoints
{
    Vector3f a, b, c, d;
};

struct Quad
{
    explicit Quad(const QuadPoints& p)
    {
        a = mesh.AppendVertex(p.a);
        b = mesh.AppendVertex(p.b);
        c = mesh.AppendVertex(p.c);
        d = mesh.AppendVertex(p.d);
        t0 = mesh.AppendTriangle(a, b, c);
        t1 = mesh.AppendTriangle(a, c, d);
    }
    bool Flipped() const { return HasEdge(mesh, b, d) && !HasEdge(mesh, a, c); }

    InspectableMesh mesh;
    unsigned a, b, c, d, t0, t1;
};

// a-c is the longest side of t0 in each of these.
const QuadPoints Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// Flat obtuse pair: the other diagonal is much better.
const QuadPoints Rhombus = {{0, 0, 0}, {1, -0.4f, 0}, {2, 0, 0}, {1, 0.4f, 0}};
// d far above a-c: the flip would make two slivers.
const QuadPoints Kite = {{0, 0, 0}, {0.5f, -0.8f, 0}, {1, 0, 0}, {0.5f, 5, 0}};
// Sides 1, 1, 1.2 folded down along a-c until b-d is 1 long: the flip gives two
// equilateral triangles, but the diagonals' midpoints lie 0.62 apart.
const QuadPoints Folded = {{0, 0, 0}, {0.6f, -0.5f, -0.6245f}, {1.2f, 0, 0}, {0.6f, 0.5f, -0.6245f}};
// t0 nearly flat (aspect ratio about 200), d well off the parallelogram.
const QuadPoints Sliver = {{0, 0, 0}, {1, -0.05f, 0}, {2, 0, 0}, {1, 1.5f, 0}};
// |a-b| = |c-a| exactly: of two longest sides the later one (c-a) is taken.
// t1 is a sliver (aspect ratio about 20), so planarity does not hold it back.
const QuadPoints Isosceles = {{0, 0, 0}, {0.75f, -1, 0}, {1.25f, 0, 0}, {0.625f, 0.1f, 0}};
// Folded so far that a flip improves the shapes but turns a triangle over.
const QuadPoints Overturn = {{0, 0, 0}, {1.7f, -0.2f, 0.9f}, {2, 0, 0}, {-0.7f, 0.2f, 0.9f}};

struct ShapeCase
{
    const char* name;
    QuadPoints points;
    float fPlanarityTolerance;
    bool bPreventNormalFlips;
    bool bFlips;
};

const ShapeCase ShapeCases[] = {
    {"EqualMeanIsAccepted", Square, 0.2f, false, true},
    {"BetterShapesFlip", Rhombus, 0.2f, false, true},
    {"HigherMeanIsRefused", Kite, 1.0f, false, false},
    {"FoldIsNotFlipped", Folded, 0.2f, false, false},
    // |m1 - m2|^2 = 0.39 against T^2 |a - c|^2: 0.36 at T = 0.5, 0.52 at T = 0.6.
    {"FoldJustBeyondTolerance", Folded, 0.5f, false, false},
    {"FoldWithinTolerance", Folded, 0.6f, false, true},
    {"BadTriangleSkipsPlanarity", Sliver, 0.2f, false, true},
    {"TieGoesToLaterSide", Isosceles, 0.2f, false, true},
    {"OverturningFlipAllowed", Overturn, 1.0f, false, true},
    {"OverturningFlipPrevented", Overturn, 1.0f, true, false},
    {"PreventionKeepsPlainFlips", Rhombus, 0.2f, true, true},
};

void PrintTo(const ShapeCase& testCase, std::ostream* pOut)
{
    *pOut << testCase.name;
}

class ShapeFlipTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ShapeFlipTest, FlipsOnlyWhenShapeImproves)
{
    const ShapeCase& testCase = GetParam();
    Quad quad(testCase.points);
    // Only t0 nominates, so each case makes at most one flip.
    FlipRun run(quad.mesh, {quad.t0}, false);
    run.refine.SetFlipPlanarityTolerance(testCase.fPlanarityTolerance);
    run.refine.SetPreventNormalFlips(testCase.bPreventNormalFlips);
    run.Steps(1);

    EXPECT_EQ(quad.Flipped(), testCase.bFlips);
    EXPECT_EQ(run.vFlips.size(), testCase.bFlips ? 1u : 0u);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(quad.mesh));
}

INSTANTIATE_TEST_SUITE_P(Quads, ShapeFlipTest, ::testing::ValuesIn(ShapeCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(FlipPassTest, SignalGivesOldEdgeThenNewEdge)
{
    // Either triangle alone nominates a-c; its own third vertex comes first.
    for (bool bFirst : {true, false}) {
        SCOPED_TRACE(bFirst ? "t0 nominates" : "t1 nominates");
        Quad quad(Rhombus);
        FlipRun run(quad.mesh, {bFirst ? quad.t0 : quad.t1}, false);
        run.Steps(1);

        ASSERT_EQ(run.vFlips.size(), 1u);
        const FlipArgs& args = run.vFlips[0];
        EXPECT_EQ(std::set<unsigned>({args[0], args[1]}), std::set<unsigned>({quad.a, quad.c}));
        EXPECT_EQ(args[2], bFirst ? quad.b : quad.d);
        EXPECT_EQ(args[3], bFirst ? quad.d : quad.b);
    }
}

TEST(FlipPassTest, TrackerSavesBothTrianglesBeforeTheFlip)
{
    Quad quad(Rhombus);
    xgm::MeshChangeTracker tracker;
    tracker.Initialize(&quad.mesh);
    FlipRun run(quad.mesh, {quad.t0}, false);
    run.refine.SetChangeTracker(&tracker);
    run.Steps(1);

    ASSERT_TRUE(quad.Flipped());
    const auto& saved = tracker.GetSavedTriangles();
    ASSERT_EQ(saved.size(), 2u);
    const unsigned before0[3] = {quad.a, quad.b, quad.c};
    const unsigned before1[3] = {quad.a, quad.c, quad.d};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(saved.at(quad.t0).nTri[j], before0[j]);
        EXPECT_EQ(saved.at(quad.t1).nTri[j], before1[j]);
    }
}

TEST(FlipPassTest, FreeROITakesInTheOtherTriangle)
{
    // The end-of-step growth passes over ends of list edges, so with a, b and
    // c on list edges t1 can only join the region through the flip itself.
    Quad quad(Rhombus);
    FlipRun run(quad.mesh, {quad.t0}, false);
    run.refine.AddConstrainedEdge(quad.a, quad.b);
    run.refine.AddConstrainedEdge(quad.b, quad.c);
    run.Steps(1);

    ASSERT_TRUE(quad.Flipped());
    EXPECT_EQ(run.refine.GetROI(), (std::vector<unsigned>{quad.t0, quad.t1}));
}

TEST(FlipPassTest, DisplacedPositionsDecide)
{
    struct Case
    {
        QuadPoints meshPoints;
        QuadPoints displacedPoints;
        bool bFlips;
    };
    // Displaced points differ from the mesh's at every vertex. In Skewed the
    // longest side of t0 is the boundary side a-b.
    const QuadPoints Skewed = {{0, 0, 0}, {3, -0.5f, 0}, {1, 0, 0}, {0.5f, 0.2f, 0}};
    const Vector3f vShift(0.3f, 0.2f, 0.1f);
    const QuadPoints ShiftedRhombus = {Rhombus.a + vShift, Rhombus.b + vShift, Rhombus.c + vShift,
                                       Rhombus.d + vShift};
    const QuadPoints ShiftedKite = {Kite.a + vShift, Kite.b + vShift, Kite.c + vShift, Kite.d + vShift};
    const Case cases[] = {{Skewed, ShiftedRhombus, true}, {Rhombus, ShiftedKite, false}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.bFlips ? "displaced rhombus" : "displaced kite");
        Quad quad(testCase.meshPoints);
        xgm::MeshDisplacement displace(&quad.mesh);
        quad.mesh.AddVertexAttribute(&displace);
        displace.SetDisplacedPosition(quad.a, testCase.displacedPoints.a);
        displace.SetDisplacedPosition(quad.b, testCase.displacedPoints.b);
        displace.SetDisplacedPosition(quad.c, testCase.displacedPoints.c);
        displace.SetDisplacedPosition(quad.d, testCase.displacedPoints.d);
        {
            FlipRun run(quad.mesh, {quad.t0}, false, {}, &displace);
            // Shapes alone decide.
            run.refine.SetFlipPlanarityTolerance(1.0f);
            run.Steps(1);
        }
        EXPECT_EQ(quad.Flipped(), testCase.bFlips);
        quad.mesh.RemoveVertexAttribute(&displace);
    }
}

// ---- Edges that never flip ----------------------------------------------------------------

TEST(FlipPassTest, ConstrainedEdgesNeverFlip)
{
    enum class Kind { None, ListEdge, ListOtherEdges, ChainEdge, ChainClaimsBothOpposite, ChainClaimsOneOpposite };
    struct Case
    {
        const char* name;
        Kind kind;
        bool bFlips;
    };
    const Case cases[] = {
        {"none", Kind::None, true},
        {"list edge a-c", Kind::ListEdge, false},
        // a and c are ends of list edges, but a-c is not one.
        {"list edges a-b, b-c", Kind::ListOtherEdges, true},
        {"chain a-c-b", Kind::ChainEdge, false},
        {"chain b-a-d", Kind::ChainClaimsBothOpposite, false},
        {"chain a-b-c", Kind::ChainClaimsOneOpposite, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Quad quad(Rhombus);
        FlipRun run(quad.mesh, {quad.t0}, false);
        using Edges = std::vector<RefinementConstraint::EdgePair>;
        auto Chain = [&](const Edges& edges) {
            run.refine.AddConstraint(std::make_shared<RefinementConstraint>(edges, true));
        };
        switch (testCase.kind) {
        case Kind::None:
            break;
        case Kind::ListEdge:
            run.refine.AddConstrainedEdge(quad.c, quad.a);
            break;
        case Kind::ListOtherEdges:
            run.refine.AddConstrainedEdge(quad.a, quad.b);
            run.refine.AddConstrainedEdge(quad.b, quad.c);
            break;
        case Kind::ChainEdge:
            Chain(Edges{{quad.a, quad.c}, {quad.c, quad.b}});
            break;
        case Kind::ChainClaimsBothOpposite:
            Chain(Edges{{quad.b, quad.a}, {quad.a, quad.d}});
            break;
        case Kind::ChainClaimsOneOpposite:
            Chain(Edges{{quad.a, quad.b}, {quad.b, quad.c}});
            break;
        }
        run.Steps(1);
        EXPECT_EQ(quad.Flipped(), testCase.bFlips);
    }
}

TEST(FlipPassTest, NonManifoldEdgeNeverFlips)
{
    // The third triangle sits just above t1, so the flip would pass every
    // shape test with either of them.
    Quad quad(Rhombus);
    const unsigned e = quad.mesh.AppendVertex(Vector3f(1, 0.4f, 0.1f));
    const unsigned t2 = quad.mesh.AppendTriangle(quad.a, quad.c, e);
    ASSERT_TRUE(quad.mesh.IsNonManifold(quad.mesh.FindEdge(quad.a, quad.c)));

    FlipRun run(quad.mesh, {quad.t0, quad.t1, t2}, false);
    run.Steps(1);

    EXPECT_TRUE(run.vFlips.empty());
    EXPECT_TRUE(HasEdge(quad.mesh, quad.a, quad.c));
    EXPECT_TRUE(meshtest::CheckMeshConsistency(quad.mesh));
}

// A layer at the quad's own (x, y); kinds that must block the flip change one thing.
enum class LayerKind { Seamless, Seam, TwoMaterials, MissingTriangle };

std::unique_ptr<UVLayerMesh> MakeQuadLayer(Quad& quad, LayerKind kind)
{
    auto pLayer = std::make_unique<UVLayerMesh>();
    pLayer->SetBaseMesh(&quad.mesh);
    std::vector<Vector2f> vUVs;
    for (unsigned v = 0; v < quad.mesh.GetMaxVertexID(); ++v) {
        const Vector3f& p = quad.mesh.GetVertexRef(v);
        vUVs.push_back(Vector2f(p.X(), p.Y()));
    }
    if (kind == LayerKind::Seam) {
        // Each triangle gets UV vertices of its own: a-c is a seam.
        for (unsigned tID : {quad.t0, quad.t1}) {
            unsigned uv[3];
            for (int j = 0; j < 3; ++j) {
                const Vector2f& p = vUVs[quad.mesh.GetTriangle(tID)[j]];
                uv[j] = pLayer->AppendVertex(Vector3f(p.X(), p.Y(), 0.0f));
            }
            pLayer->InsertTriangle(tID, uv[0], uv[1], uv[2]);
        }
        return pLayer;
    }
    pLayer->BuildFromUVArray(quad.mesh, vUVs, 0);
    if (kind == LayerKind::TwoMaterials) {
        pLayer->SetTriangleGroup(quad.t1, 1);
    } else if (kind == LayerKind::MissingTriangle) {
        pLayer->RemoveTriangle(quad.t1);
    }
    return pLayer;
}

TEST(FlipPassTest, UVLayersBlockSeamsAndFollowFlips)
{
    struct Case
    {
        const char* name;
        std::vector<LayerKind> vLayers;
        bool bFlips;
    };
    const Case cases[] = {
        {"seamless", {LayerKind::Seamless}, true},
        {"seam", {LayerKind::Seam}, false},
        {"material border", {LayerKind::TwoMaterials}, false},
        {"triangle without UVs", {LayerKind::MissingTriangle}, false},
        {"second layer has a seam", {LayerKind::Seamless, LayerKind::Seam}, false},
        {"two seamless layers", {LayerKind::Seamless, LayerKind::Seamless}, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Quad quad(Rhombus);
        std::vector<std::unique_ptr<UVLayerMesh>> vOwned;
        std::vector<UVLayerMesh*> vLayers;
        for (LayerKind kind : testCase.vLayers) {
            vOwned.push_back(MakeQuadLayer(quad, kind));
            vLayers.push_back(vOwned.back().get());
        }
        FlipRun run(quad.mesh, {quad.t0}, false, vLayers);
        run.Steps(1);

        EXPECT_EQ(quad.Flipped(), testCase.bFlips);
        for (const UVLayerMesh* pLayer : vLayers) {
            EXPECT_TRUE(pLayer->CheckConsistency());
            // Corner j of each layer triangle still carries the UV of corner j of
            // the base triangle with the same id.
            for (unsigned tID : {quad.t0, quad.t1}) {
                if (!pLayer->IsTriangle(tID)) {
                    continue;
                }
                for (unsigned j = 0; j < 3; ++j) {
                    Vector3f uv, p;
                    pLayer->GetVertex(pLayer->GetTriangle(tID)[j], uv);
                    quad.mesh.GetVertex(quad.mesh.GetTriangle(tID)[j], p);
                    EXPECT_EQ(uv.X(), p.X());
                    EXPECT_EQ(uv.Y(), p.Y());
                }
            }
        }
    }
}

// ---- Valence flips ---------------------------------------------------------------------------

TEST(FlipPassTest, ValenceFlipsNeedStrictGain)
{
    // Fans of n triangles around a centre; every rim vertex is a boundary
    // vertex with two triangles (target 4). Flipping a spoke takes a triangle
    // from the centre and from one rim vertex and gives one to two others.
    struct Case
    {
        const char* name;
        unsigned nTris;
        bool bClosed;
        bool bFlatRim;
        bool bFlips;
    };
    const Case cases[] = {
        // Boundary centre with 5 triangles: one above its target of 4.
        {"open fan of 5", 5, false, false, true},
        // The same with the rim on a nearly straight line: every flip would
        // leave a rim sliver far worse than 8 times the two old triangles.
        {"open fan of 5, flat rim", 5, false, true, false},
        // Interior centre with 5: one below its target of 6; a flip only
        // trades deviations (7 before, 7 after).
        {"closed fan of 5", 5, true, false, false},
        {"closed fan of 6", 6, true, false, false},
        {"closed fan of 7", 7, true, false, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        InspectableMesh mesh;
        std::vector<unsigned> vRim;
        const unsigned nCenter = meshtest::AddFan(mesh, testCase.nTris, testCase.bClosed, &vRim);
        if (testCase.bFlatRim) {
            for (size_t k = 0; k < vRim.size(); ++k) {
                const float x = static_cast<float>(k) - 2.5f;
                mesh.SetVertex(vRim[k], Vector3f(x, 1.0f - 0.01f * x * x, 0.0f));
            }
        }
        FlipRun run(mesh, AllTriangles(mesh), false);
        run.refine.SetFlipMode(1);
        run.Steps(1);

        EXPECT_EQ(mesh.GetTriangleCount(nCenter) < testCase.nTris, testCase.bFlips);
        EXPECT_EQ(run.vFlips.empty(), !testCase.bFlips);
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    }
}

// ---- Angle improvement -------------------------------------------------------------------------

// One valence-mode flip step over t0 of a two-triangle quad, angle improvement
// as given: the quad's diagonal turns (one flip recorded) or stays.
template<class QuadMesh>
void ExpectValenceModeFlip(QuadMesh& quad, bool bAngles, bool bFlips)
{
    FlipRun run(quad.mesh, {quad.t0}, false);
    run.refine.SetFlipMode(1);
    run.refine.SetAngleImprovement(bAngles);
    run.Steps(1);

    EXPECT_EQ(quad.Flipped(), bFlips);
    EXPECT_EQ(run.vFlips.size(), bFlips ? 1u : 0u);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(quad.mesh));
}

// Valence mode, where no quad flip changes the valences' deviation: with angle
// improvement on, the edge across t0's largest angle flips only when that
// raises the two triangles' smallest angle and the two lie within 20 degrees
// of one plane.
TEST(FlipPassTest, AngleFlipsRaiseTheSmallestAngleOnFlatPairsOnly)
{
    const struct
    {
        const char* name;
        QuadPoints points;
        bool bAngles;
        bool bFlips;
    } cases[] = {
        // Smallest angle 21.8 degrees before, 43.6 after.
        {"flat obtuse pair", Rhombus, true, true},
        {"flat obtuse pair, angle improvement off", Rhombus, false, false},
        // 45 degrees either way: no gain, no flip (and no flipping back).
        {"square", Square, true, false},
        // The flip would give two slivers.
        {"kite", Kite, true, false},
        // 53.1 degrees before, 60 after, but the triangles stand about 100
        // degrees apart.
        {"fold", Folded, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Quad quad(c.points);
        ExpectValenceModeFlip(quad, c.bAngles, c.bFlips);
    }
}

// The closed fan of 7 makes a valence flip (see above); its new rim triangle
// would have two angles of 25.7 degrees where the fan's smallest is 51.4, so
// with angle improvement on the flip is not made.
TEST(FlipPassTest, AngleImprovementRefusesValenceFlipsThatLeaveSmallAngles)
{
    for (bool bAngles : {false, true}) {
        SCOPED_TRACE(bAngles ? "angle improvement" : "plain");
        InspectableMesh mesh;
        const unsigned nCenter = meshtest::AddFan(mesh, 7, true);
        FlipRun run(mesh, AllTriangles(mesh), false);
        run.refine.SetFlipMode(1);
        run.refine.SetAngleImprovement(bAngles);
        run.Steps(1);

        EXPECT_EQ(mesh.GetTriangleCount(nCenter), bAngles ? 7u : 6u);
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    }
}

// Two triangles t0 = (a, b, c), t1 = (a, c, d) laid on a cylinder of radius 2
// around the x axis: plane point (x, y) goes to (x, 2 sin(y/2), 2 cos(y/2) - 2)
// with the cylinder's normal there. An edge along the axis follows the
// surface; one across it bends away.
struct CylinderQuad
{
    explicit CylinderQuad(const std::array<Vector2f, 4>& vPlane)
    {
        unsigned* pIds[4] = {&a, &b, &c, &d};
        for (int j = 0; j < 4; ++j) {
            const float y = vPlane[j].Y() / 2.0f;
            const Vector3f n(0.0f, std::sin(y), std::cos(y));
            *pIds[j] = mesh.AppendVertex(Vector3f(vPlane[j].X(), 2.0f * n.Y(), 2.0f * n.Z() - 2.0f), &n);
        }
        t0 = mesh.AppendTriangle(a, b, c);
        t1 = mesh.AppendTriangle(a, c, d);
    }
    bool Flipped() const { return HasEdge(mesh, b, d) && !HasEdge(mesh, a, c); }

    InspectableMesh mesh;
    unsigned a, b, c, d, t0, t1;
};

// With angle improvement on, the edge across t0's largest angle also flips
// when the new edge bends clearly less and the smallest angle stays at 30
// degrees or where it was; never towards an edge that bends more.
TEST(FlipPassTest, AngleFlipsTurnEdgesAlongTheWeakerCurvature)
{
    const struct
    {
        const char* name;
        std::array<Vector2f, 4> points;
        bool bAngles;
        bool bFlips;
    } cases[] = {
        // A square standing on its corner, a-c across the axis: 45 degrees
        // either way, and b-d follows the surface.
        {"diagonal across the curvature", {{{0.5f, -0.5f}, {1, 0}, {0.5f, 0.5f}, {0, 0}}}, true, true},
        {"diagonal across the curvature, angle improvement off",
         {{{0.5f, -0.5f}, {1, 0}, {0.5f, 0.5f}, {0, 0}}},
         false,
         false},
        // The same square turned so that a-c runs along the axis.
        {"diagonal along the axis", {{{0, 0}, {0.5f, -0.5f}, {1, 0}, {0.5f, 0.5f}}}, true, false},
        // b-d would follow the surface, but its triangles' smallest angle
        // would be 14 degrees where it is 22 now.
        {"flip would sharpen a small angle", {{{0.5f, -0.5f}, {0.7f, 0}, {0.5f, 0.5f}, {-1.5f, 0}}}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CylinderQuad quad(c.points);
        ExpectValenceModeFlip(quad, c.bAngles, c.bFlips);
    }
}

// ---- Preserved ROI border ----------------------------------------------------------------------

// A 4 x 4 grid sheared so that every cell's diagonal (i, j)-(i+1, j+1) is its
// long one: flipping it improves both triangles, flipping back never does.
void AddShearedGrid(VFTriangleMesh& mesh)
{
    meshtest::AddGrid(mesh, 4, 4);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        const Vector3f p = mesh.GetVertexRef(v);
        mesh.SetVertex(v, Vector3f(p.X() + 0.3f * p.Y(), 0.8f * p.Y(), 0.0f));
    }
}

TEST(FlipPassTest, PreservedROIBorderEdgesStay)
{
    // ROI: the middle 2 x 2 cells. Vertex (i, j) has id 5 j + i, cell (i, j)
    // the triangles 2 (4 j + i) and that + 1.
    auto Vertex = [](unsigned i, unsigned j) { return 5 * j + i; };
    const std::vector<unsigned> vROI = {10, 11, 12, 13, 18, 19, 20, 21};
    // Diagonals with both ends on the ROI border, and those through the
    // interior vertex (2, 2).
    const std::pair<unsigned, unsigned> borderDiagonals[] = {{Vertex(2, 1), Vertex(3, 2)},
                                                             {Vertex(1, 2), Vertex(2, 3)}};
    const std::pair<unsigned, unsigned> innerDiagonals[] = {{Vertex(1, 1), Vertex(2, 2)},
                                                            {Vertex(2, 2), Vertex(3, 3)}};

    for (bool bPreserve : {true, false}) {
        SCOPED_TRACE(bPreserve ? "preserved" : "free");
        InspectableMesh mesh;
        AddShearedGrid(mesh);
        std::vector<unsigned> vOutside;
        for (unsigned t : AllTriangles(mesh)) {
            if (std::find(vROI.begin(), vROI.end(), t) == vROI.end()) {
                vOutside.push_back(t);
            }
        }
        const auto outsideBefore = refinetest::TriangleSnapshot(mesh, vOutside);
        FlipRun run(mesh, vROI, bPreserve);
        run.Steps(1);

        for (const auto& edge : innerDiagonals) {
            EXPECT_FALSE(HasEdge(mesh, edge.first, edge.second));
        }
        for (const auto& edge : borderDiagonals) {
            EXPECT_EQ(HasEdge(mesh, edge.first, edge.second), bPreserve);
        }
        if (bPreserve) {
            EXPECT_TRUE(refinetest::TriangleSnapshot(mesh, vOutside) == outsideBefore);
        }
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    }
}

TEST(FlipPassTest, NominationsAreRetestedBeforeFlipping)
{
    // Both triangles of every cell nominate its diagonal. After the first has
    // flipped it, the second must be tested afresh (and refuse the worse
    // diagonal), whatever edge the old id names by then.
    InspectableMesh mesh;
    AddShearedGrid(mesh);
    FlipRun run(mesh, AllTriangles(mesh), false);
    run.Steps(1);

    EXPECT_EQ(run.vFlips.size(), 16u);
    for (unsigned j = 0; j < 4; ++j) {
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned a = 5 * j + i;
            EXPECT_FALSE(HasEdge(mesh, a, a + 6)) << "cell " << i << ", " << j;
            EXPECT_TRUE(HasEdge(mesh, a + 1, a + 5)) << "cell " << i << ", " << j;
        }
    }
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
}

// ---- A noisy sphere -----------------------------------------------------------------------------

// A latitude/longitude sphere with every vertex moved by up to 0.04 per axis
// (a fixed pseudo-random sequence), so that flips have uneven shapes to work on.
void MakeNoisySphere(VFTriangleMesh& mesh)
{
    xgm::SphereGenerator sphere;
    sphere.m_nStacks = 10;
    sphere.m_nSlices = 14;
    sphere.Generate(mesh);
    uint32_t nState = 12345;
    auto Noise = [&nState]() {
        nState = nState * 214013u + 2531011u;
        return (static_cast<float>((nState >> 16) & 0x7FFF) / 32767.0f - 0.5f) * 0.08f;
    };
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        const Vector3f p = mesh.GetVertexRef(v);
        const float dx = Noise(), dy = Noise(), dz = Noise();
        mesh.SetVertex(v, p + Vector3f(dx, dy, dz));
    }
}

std::vector<std::array<unsigned, 3>> TriangleTable(const VFTriangleMesh& mesh)
{
    std::vector<std::array<unsigned, 3>> vTable;
    for (unsigned t : AllTriangles(mesh)) {
        const unsigned* pTri = mesh.GetTriangle(t);
        vTable.push_back({pTri[0], pTri[1], pTri[2]});
    }
    return vTable;
}

struct SettingsCase
{
    const char* name;
    int nFlipMode;
    bool bPreventNormalFlips;
};

const SettingsCase SettingsCases[] = {
    {"Shape", 0, false},
    {"ShapePreventFlips", 0, true},
    {"Valence", 1, false},
    {"ValencePreventFlips", 1, true},
};

void PrintTo(const SettingsCase& testCase, std::ostream* pOut)
{
    *pOut << testCase.name;
}

class NoisySphereFlipTest : public ::testing::TestWithParam<SettingsCase>
{
protected:
    void Configure(FlipRun& run) const
    {
        run.refine.SetFlipMode(GetParam().nFlipMode);
        run.refine.SetPreventNormalFlips(GetParam().bPreventNormalFlips);
    }
};

TEST_P(NoisySphereFlipTest, ThreadCountDoesNotMatter)
{
    InspectableMesh serialMesh, threadedMesh;
    MakeNoisySphere(serialMesh);
    MakeNoisySphere(threadedMesh);

    FlipRun serial(serialMesh, AllTriangles(serialMesh), true);
    Configure(serial);
    serial.Steps(3);

    samplingtest::ThreadedJobManager manager(4);
    FlipRun threaded(threadedMesh, AllTriangles(threadedMesh), true);
    Configure(threaded);
    threaded.refine.SetJobManager(&manager);
    threaded.Steps(3);

    EXPECT_FALSE(serial.vFlips.empty());
    EXPECT_EQ(serial.vFlips, threaded.vFlips);
    EXPECT_EQ(TriangleTable(serialMesh), TriangleTable(threadedMesh));
    EXPECT_TRUE(meshtest::CheckMeshConsistency(threadedMesh));
}

// A layer with UV (x, y) at every vertex; with bSeamAtEquator the triangles
// whose centroid lies above z = 0 get UV vertices of their own, so the edges
// between the two halves are seams.
std::unique_ptr<UVLayerMesh> MakeSphereLayer(VFTriangleMesh& mesh, bool bSeamAtEquator)
{
    auto pLayer = std::make_unique<UVLayerMesh>();
    pLayer->SetBaseMesh(&mesh);
    std::map<std::pair<unsigned, bool>, unsigned> uvVertex;
    for (unsigned t : AllTriangles(mesh)) {
        const bool bUpper = bSeamAtEquator && mesh.GetTriCentroid(t).Z() > 0.0f;
        unsigned uv[3];
        for (int j = 0; j < 3; ++j) {
            const unsigned v = mesh.GetTriangle(t)[j];
            auto it = uvVertex.find({v, bUpper});
            if (it == uvVertex.end()) {
                const Vector3f& p = mesh.GetVertexRef(v);
                it = uvVertex.insert({{v, bUpper}, pLayer->AppendVertex(Vector3f(p.X(), p.Y(), 0.0f))}).first;
            }
            uv[j] = it->second;
        }
        pLayer->InsertTriangle(t, uv[0], uv[1], uv[2]);
    }
    return pLayer;
}

TEST_P(NoisySphereFlipTest, UVLayersStayConsistent)
{
    InspectableMesh mesh;
    MakeNoisySphere(mesh);
    std::unique_ptr<UVLayerMesh> pSeamless = MakeSphereLayer(mesh, false);
    std::unique_ptr<UVLayerMesh> pSeamed = MakeSphereLayer(mesh, true);
    const std::vector<unsigned> vTrianglesBefore = AllTriangles(mesh);

    FlipRun run(mesh, vTrianglesBefore, true, {pSeamless.get(), pSeamed.get()});
    Configure(run);
    run.Steps(3);

    EXPECT_FALSE(run.vFlips.empty());
    EXPECT_EQ(AllTriangles(mesh), vTrianglesBefore);
    for (const UVLayerMesh* pLayer : {pSeamless.get(), pSeamed.get()}) {
        EXPECT_TRUE(pLayer->CheckConsistency());
        EXPECT_EQ(AllTriangles(*pLayer), vTrianglesBefore);
        for (unsigned t : vTrianglesBefore) {
            for (unsigned j = 0; j < 3; ++j) {
                Vector3f uv;
                pLayer->GetVertex(pLayer->GetTriangle(t)[j], uv);
                const Vector3f& p = mesh.GetVertexRef(mesh.GetTriangle(t)[j]);
                ASSERT_EQ(uv.X(), p.X()) << "triangle " << t << " corner " << j;
                ASSERT_EQ(uv.Y(), p.Y()) << "triangle " << t << " corner " << j;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, NoisySphereFlipTest, ::testing::ValuesIn(SettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

}  // namespace
