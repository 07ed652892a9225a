// Triangle removals of the remesher: tip collapse (valence-3 vertices), the
// sliver clean-up on the mesh boundary, and fin peeling. Every scene runs
// through SetROI + RefineStep (or RemoveFins) with the other passes switched
// off by their settings: flips off, no smoothing, and a minimum edge length so
// small that no edge is short enough to collapse.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/RefinementConstraint.h"
#include "SamplingTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::IMesh;
using xgm::MeshRefinement;
using xgm::UVLayerMesh;
using xgm::VFTriangleMesh;
using meshtest::InspectableMesh;
using Tri = std::array<unsigned, 3>;

constexpr unsigned Invalid = IMesh::InvalidID;

// Flips and smoothing off; a positive minimum edge length (so the tip pass
// runs) that no edge of the scenes comes near.
void SwitchOffOtherPasses(MeshRefinement& refine)
{
    refine.SetEnableFlips(false);
    refine.SetSmoothingAlpha(0.0f);
    refine.SetEdgeLengthRange(1e-9f, FLT_MAX);
}

std::vector<unsigned> AllTriangles(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> vTris;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            vTris.push_back(tID);
        }
    }
    return vTris;
}

Tri Corners(const VFTriangleMesh& mesh, unsigned tID)
{
    const unsigned* pTri = mesh.GetTriangle(tID);
    return {pTri[0], pTri[1], pTri[2]};
}

// A layer whose UV vertex per mesh vertex sits at the vertex's (x, y).
void BuildPlanarLayer(UVLayerMesh& layer, VFTriangleMesh& mesh)
{
    std::vector<Wm4::Vector2f> vUVs(mesh.GetMaxVertexID(), Wm4::Vector2f(0.0f, 0.0f));
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Wm4::Vector3f p;
            mesh.GetVertex(v, p);
            vUVs[v] = Wm4::Vector2f(p.X(), p.Y());
        }
    }
    layer.BuildFromUVArray(mesh, vUVs, 3);
    layer.SetBaseMesh(&mesh);
}

// The layer mirrors the mesh: the same triangle ids, each corner at the
// (x, y) of the mesh corner, and a consistent layer.
::testing::AssertionResult LayerMirrorsMesh(const UVLayerMesh& layer, const VFTriangleMesh& mesh)
{
    if (!layer.CheckConsistency()) {
        return ::testing::AssertionFailure() << "layer inconsistent";
    }
    if (AllTriangles(layer) != AllTriangles(mesh)) {
        return ::testing::AssertionFailure() << "layer triangle ids differ from the mesh's";
    }
    for (unsigned tID : AllTriangles(mesh)) {
        for (unsigned j = 0; j < 3; ++j) {
            Wm4::Vector3f p, uv;
            mesh.GetVertex(mesh.GetTriangle(tID)[j], p);
            layer.GetVertex(layer.GetTriangle(tID)[j], uv);
            if (p.X() != uv.X() || p.Y() != uv.Y()) {
                return ::testing::AssertionFailure() << "corner " << j << " of triangle " << tID << " has a foreign UV";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- Tip collapse ---------------------------------------------------------------------------------

// A 3 x 3 grid whose middle-cell triangle (a, b, d) is replaced by a fan of
// three around a tip vertex. The fan triangles are made in groups that leave
// the next free group id untouched (40/41 for the first, then 7 and 8), and
// the layer's copy of the first one sits in layer group 12 the same way.
struct TipScene
{
    InspectableMesh mesh;
    UVLayerMesh layer;
    xgm::MeshChangeTracker tracker;
    MeshRefinement refine;
    std::set<unsigned> external;
    unsigned vTip = Invalid;
    unsigned a = 5, b = 6, d = 10;
    unsigned tris[3] = {Invalid, Invalid, Invalid};
    std::vector<unsigned> vROI;
    std::vector<std::pair<unsigned, unsigned>> vTipSignals;
    xgm::ScopedSignalConnection connection;

    TipScene()
    {
        meshtest::AddGrid(mesh, 3, 3);
        mesh.RemoveTriangle(8);  // (5, 6, 10) of the middle cell
        vTip = mesh.AppendVertex(Wm4::Vector3f(5.0f / 3.0f, 4.0f / 3.0f, 0.0f));
        tris[0] = mesh.AppendTriangleInGroup(vTip, a, b, 40, 41);
        tris[1] = mesh.AppendTriangleInGroup(vTip, b, d, 7, Invalid);
        tris[2] = mesh.AppendTriangleInGroup(vTip, d, a, 8, Invalid);

        BuildPlanarLayer(layer, mesh);
        const Tri uv0 = Corners(layer, tris[0]);
        layer.RemoveTriangle(tris[0]);
        const unsigned tLayer = layer.AppendTriangleInGroup(uv0[0], uv0[1], uv0[2], 12, Invalid);
        EXPECT_EQ(tris[0], tLayer);

        vROI = AllTriangles(mesh);
        refine.Initialize(&mesh, nullptr);
        refine.AddUVLayer(&layer);
        tracker.Initialize(&mesh);
        tracker.BeginTracking(false);
        refine.SetChangeTracker(&tracker);
        refine.SetExternalROISet(&external);
        refine.SetEmitEditSignals(true);
        connection = refine.TipCollapseSignal.Connect(
            [this](unsigned v, unsigned t) { vTipSignals.push_back({v, t}); });
        SwitchOffOtherPasses(refine);
    }

    void Step()
    {
        refine.SetROI(vROI, false);
        refine.RefineStep(nullptr);
    }
};

TEST(TipCollapse, ValenceThreeVertexBecomesOneTriangle)
{
    TipScene s;
    ASSERT_EQ(1u, s.mesh.GetNextGroupID());
    ASSERT_GT(13u, s.layer.GetNextGroupID());
    s.external = {s.tris[0], s.tris[1], 0};
    const unsigned nTrianglesBefore = s.mesh.GetTriangleCount();
    s.Step();

    ASSERT_EQ(1u, s.vTipSignals.size());
    EXPECT_EQ(s.vTip, s.vTipSignals[0].first);
    const unsigned tNew = s.vTipSignals[0].second;
    EXPECT_FALSE(s.mesh.IsVertex(s.vTip));
    EXPECT_EQ(nTrianglesBefore - 2, s.mesh.GetTriangleCount());
    EXPECT_TRUE(meshtest::CheckMeshConsistency(s.mesh));

    // The other corners of the first triangle in its winding, then the far
    // corner: the replacement faces the way the fan did, in the first
    // triangle's groups, and the group counters stay above them.
    ASSERT_TRUE(s.mesh.IsTriangle(tNew));
    EXPECT_EQ((Tri{s.a, s.b, s.d}), Corners(s.mesh, tNew));
    EXPECT_EQ(40u, s.mesh.GetTriangleGroup(tNew));
    EXPECT_EQ(41u, s.mesh.GetTriangleSecondaryGroup(tNew));
    EXPECT_LE(41u, s.mesh.GetNextGroupID());
    EXPECT_EQ(12u, s.layer.GetTriangleGroup(tNew));
    EXPECT_LE(13u, s.layer.GetNextGroupID());
    EXPECT_TRUE(LayerMirrorsMesh(s.layer, s.mesh));

    // Bookkeeping: the removed triangles are listed, the sets hold exactly the
    // live triangles and their vertices; two of the three were in the
    // external set, so the replacement joins it.
    std::vector<unsigned> vRemoved = s.refine.GetRemovedTriangles();
    std::sort(vRemoved.begin(), vRemoved.end());
    std::vector<unsigned> vFan(s.tris, s.tris + 3);
    std::sort(vFan.begin(), vFan.end());
    EXPECT_EQ(vFan, vRemoved);
    const std::vector<unsigned> vLive = AllTriangles(s.mesh);
    EXPECT_EQ(vLive, s.refine.GetROI());
    EXPECT_EQ(std::set<unsigned>(vLive.begin(), vLive.end()), s.refine.GetROITriangleSet());
    EXPECT_EQ(0u, s.refine.GetROIVertexSet().count(s.vTip));
    EXPECT_EQ(s.mesh.GetVertexCount(), s.refine.GetROIVertexSet().size());
    EXPECT_EQ((std::set<unsigned>{0, tNew}), s.external);

    // The tracker saw the fan before it went.
    for (unsigned tID : s.tris) {
        EXPECT_EQ(1u, s.tracker.GetSavedTriangles().count(tID)) << tID;
    }
}

TEST(TipCollapse, ReplacementJoinsExternalSetOnlyWhenMostOfTheFanWasThere)
{
    for (unsigned nInExternal = 0; nInExternal <= 3; ++nInExternal) {
        TipScene s;
        s.external.insert(s.tris, s.tris + nInExternal);
        s.Step();
        ASSERT_EQ(1u, s.vTipSignals.size());
        const unsigned tNew = s.vTipSignals[0].second;
        EXPECT_EQ(nInExternal >= 2 ? 1u : 0u, s.external.size()) << nInExternal;
        EXPECT_EQ(nInExternal >= 2 ? 1u : 0u, s.external.count(tNew)) << nInExternal;
    }
}

struct TipCase
{
    const char* name;
    std::function<void(TipScene&)> prepare;
    bool bCollapses;
};

void PrintTo(const TipCase& c, std::ostream* os)
{
    *os << c.name;
}

class TipRules : public ::testing::TestWithParam<TipCase>
{
};

TEST_P(TipRules, TipGoesOnlyWhereAllowed)
{
    TipScene s;
    GetParam().prepare(s);
    const unsigned nTrianglesBefore = s.mesh.GetTriangleCount();
    s.Step();

    if (GetParam().bCollapses) {
        EXPECT_FALSE(s.mesh.IsVertex(s.vTip));
        EXPECT_EQ(nTrianglesBefore - 2, s.mesh.GetTriangleCount());
        EXPECT_EQ(1u, s.vTipSignals.size());
    } else {
        EXPECT_TRUE(s.mesh.IsVertex(s.vTip));
        EXPECT_EQ(3u, s.mesh.GetTriangleCount(s.vTip));
        EXPECT_EQ(nTrianglesBefore, s.mesh.GetTriangleCount());
        EXPECT_TRUE(s.vTipSignals.empty());
        EXPECT_TRUE(s.refine.GetRemovedTriangles().empty());
    }
    EXPECT_TRUE(meshtest::CheckMeshConsistency(s.mesh));
    EXPECT_TRUE(s.layer.CheckConsistency());
}

// Gives triangle tID of the layer UV vertices of its own (a seam all round it).
void DetachInLayer(UVLayerMesh& layer, unsigned tID)
{
    const Tri uv = Corners(layer, tID);
    Tri fresh;
    for (int j = 0; j < 3; ++j) {
        Wm4::Vector3f p;
        layer.GetVertex(uv[j], p);
        fresh[j] = layer.AppendVertex(p);
    }
    const unsigned nGroup = layer.GetTriangleGroup(tID);
    layer.RemoveTriangle(tID);
    ASSERT_TRUE(layer.InsertTriangle(tID, fresh[0], fresh[1], fresh[2]));
    layer.SetTriangleGroup(tID, nGroup);
}

std::shared_ptr<xgm::RefinementConstraint> Chain(unsigned v0, unsigned v1, unsigned v2)
{
    return std::make_shared<xgm::RefinementConstraint>(
        std::vector<xgm::RefinementConstraint::EdgePair>{{v0, v1}, {v1, v2}}, true);
}

const TipCase kTipCases[] = {
    {"Plain", [](TipScene&) {}, true},
    {"TipCollapseOff", [](TipScene& s) { s.refine.SetEnableTipCollapse(false); }, false},
    {"NoMinimumEdgeLength", [](TipScene& s) { s.refine.SetEdgeLengthRange(0.0f, FLT_MAX); }, false},
    {"FanTriangleOutsideROI",
     [](TipScene& s) { s.vROI.erase(std::find(s.vROI.begin(), s.vROI.end(), s.tris[1])); }, false},
    {"TipEndsConstrainedEdge", [](TipScene& s) { s.refine.AddConstrainedEdge(s.vTip, s.a); }, false},
    {"ConstraintClaimsTip", [](TipScene& s) { s.refine.AddConstraint(Chain(s.vTip, s.a, s.b)); }, false},
    {"ConstraintAlongOuterEdges", [](TipScene& s) { s.refine.AddConstraint(Chain(s.a, s.b, s.d)); }, true},
    {"ConstrainedEdgeElsewhere", [](TipScene& s) { s.refine.AddConstrainedEdge(s.a, s.b); }, true},
    {"GroupBorderPreserved", [](TipScene& s) { s.refine.SetPreserveGroupBoundaries(true); }, false},
    {"SingleGroupPreserved",
     [](TipScene& s) {
         for (unsigned tID : s.tris) {
             s.mesh.SetTriangleGroup(tID, 40);
         }
         s.refine.SetPreserveGroupBoundaries(true);
     },
     true},
    {"LayerLacksFanTriangle", [](TipScene& s) { s.layer.RemoveTriangle(s.tris[2]); }, false},
    {"SeamAroundFanTriangle", [](TipScene& s) { DetachInLayer(s.layer, s.tris[2]); }, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TipRules, ::testing::ValuesIn(kTipCases),
                         [](const ::testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

TEST(TipCollapse, BoundaryVerticesOfValenceThreeStay)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    unsigned nBoundaryTips = 0;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        nBoundaryTips += (mesh.IsBoundaryVertex(v) && mesh.GetTriangleCount(v) == 3) ? 1 : 0;
    }
    ASSERT_LT(0u, nBoundaryTips);

    for (int nMode : {0, 1, 2}) {
        InspectableMesh work(mesh);
        MeshRefinement refine;
        refine.Initialize(&work, nullptr);
        refine.SetBoundaryMode(nMode);
        SwitchOffOtherPasses(refine);
        refine.SetROI(AllTriangles(work), false);
        refine.RefineStep(nullptr);
        EXPECT_EQ(mesh.GetVertexCount(), work.GetVertexCount()) << nMode;
        EXPECT_EQ(AllTriangles(mesh), AllTriangles(work)) << nMode;
    }
}

// A closed tetrahedron: every vertex is an interior tip and each one's
// replacement would use another tip, so none goes.
TEST(TipCollapse, AdjacentTipsBothStay)
{
    InspectableMesh mesh;
    const unsigned p = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned q = mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned x = mesh.AppendVertex(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    const unsigned y = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    mesh.AppendTriangle(p, x, q);
    mesh.AppendTriangle(p, q, y);
    mesh.AppendTriangle(p, y, x);
    const unsigned tFar = mesh.AppendTriangle(q, x, y);

    struct Variant
    {
        const char* name;
        bool bFarFaceOwnGroup;  // with preserved groups only p is then a tip
    };
    for (const Variant& variant : {Variant{"AllTips", false}, Variant{"OnlyOneTip", true}}) {
        InspectableMesh work(mesh);
        if (variant.bFarFaceOwnGroup) {
            work.SetTriangleGroup(tFar, 3);
        }
        MeshRefinement refine;
        refine.Initialize(&work, nullptr);
        SwitchOffOtherPasses(refine);
        refine.SetPreserveGroupBoundaries(variant.bFarFaceOwnGroup);
        refine.SetROI(AllTriangles(work), false);
        refine.RefineStep(nullptr);
        // Removing p alone would leave (q, x, y) twice: a closed pocket of two
        // faces on the same three vertices.
        EXPECT_EQ(4u, work.GetVertexCount()) << variant.name;
        EXPECT_EQ(4u, work.GetTriangleCount()) << variant.name;
        EXPECT_TRUE(meshtest::CheckMeshConsistency(work)) << variant.name;
    }
}

// ---- Results independent of the worker count ----------------------------------------------------

struct RunRecord
{
    std::vector<Tri> vTriangles;  // InvalidID corners for free slots
    std::vector<unsigned> vGroups;
    std::vector<Tri> vLayerTriangles;
    std::vector<unsigned> vROI;
    std::vector<unsigned> vRemoved;
    std::vector<std::pair<unsigned, unsigned>> vSignals;

    bool operator==(const RunRecord& o) const
    {
        return vTriangles == o.vTriangles && vGroups == o.vGroups && vLayerTriangles == o.vLayerTriangles &&
               vROI == o.vROI && vRemoved == o.vRemoved && vSignals == o.vSignals;
    }
};

// A 6 x 6 grid with every triangle poked: 72 tips, none next to another. With
// the layer attached, a tip whose fan reaches the grid's border (a layer
// boundary) stays; nKept receives how many fans do.
RunRecord RunPokedGrid(xgm::IParallelJobManager* pManager, unsigned& nKept)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 6, 6);
    nKept = 0;
    for (unsigned tID : AllTriangles(mesh)) {
        const Tri corners = Corners(mesh, tID);
        const bool bOnBorder = mesh.IsBoundaryVertex(corners[0]) || mesh.IsBoundaryVertex(corners[1]) ||
                               mesh.IsBoundaryVertex(corners[2]);
        nKept += bOnBorder ? 1 : 0;
        mesh.SetTriangleGroup(tID, tID % 5);
        EXPECT_NE(Invalid, mesh.PokeTriangle(tID, Wm4::Vector3f(0.2f, 0.3f, 0.5f)));
    }
    UVLayerMesh layer;
    BuildPlanarLayer(layer, mesh);

    RunRecord record;
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.AddUVLayer(&layer);
    refine.SetJobManager(pManager);
    refine.SetEmitEditSignals(true);
    xgm::ScopedSignalConnection connection =
        refine.TipCollapseSignal.Connect([&](unsigned v, unsigned t) { record.vSignals.push_back({v, t}); });
    SwitchOffOtherPasses(refine);
    refine.SetROI(AllTriangles(mesh), false);
    refine.RefineStep(nullptr);

    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        const bool bLive = mesh.IsTriangle(tID);
        record.vTriangles.push_back(bLive ? Corners(mesh, tID) : Tri{Invalid, Invalid, Invalid});
        record.vGroups.push_back(bLive ? mesh.GetTriangleGroup(tID) : Invalid);
        record.vLayerTriangles.push_back(layer.IsTriangle(tID) ? Corners(layer, tID) : Tri{Invalid, Invalid, Invalid});
    }
    record.vROI = refine.GetROI();
    record.vRemoved = refine.GetRemovedTriangles();
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    EXPECT_TRUE(LayerMirrorsMesh(layer, mesh));
    EXPECT_EQ(72u + 2u * nKept, mesh.GetTriangleCount());
    return record;
}

TEST(TipCollapse, SameResultOnOneOrFourWorkers)
{
    unsigned nKept = 0;
    const RunRecord serial = RunPokedGrid(nullptr, nKept);
    ASSERT_LT(0u, nKept);
    ASSERT_GT(72u, nKept);
    EXPECT_EQ(72u - nKept, serial.vSignals.size());
    samplingtest::ThreadedJobManager manager(4);
    const RunRecord threaded = RunPokedGrid(&manager, nKept);
    EXPECT_TRUE(serial == threaded);
}

// ---- Slivers on the mesh boundary ---------------------------------------------------------------

// Every scene keeps the triangle under test in `tSliver`, built in the xy plane.
struct SliverScene
{
    InspectableMesh mesh;
    unsigned tSliver = Invalid;
    std::vector<unsigned> vConstrained;  // vertex pair to constrain, when any
};

// Unit square (0,0)-(1,1) of two triangles with a spike below its bottom edge
// whose apex sits at (fApexX, -fDepth): two boundary edges.
void BuildSpike(SliverScene& s, float fApexX, float fDepth)
{
    const unsigned a = s.mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = s.mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned c = s.mesh.AppendVertex(Wm4::Vector3f(1.0f, 1.0f, 0.0f));
    const unsigned d = s.mesh.AppendVertex(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    const unsigned e = s.mesh.AppendVertex(Wm4::Vector3f(fApexX, -fDepth, 0.0f));
    s.mesh.AppendTriangle(a, b, c);
    s.mesh.AppendTriangle(a, c, d);
    s.tSliver = s.mesh.AppendTriangle(a, e, b);
}

// A triangle (0,0)-(8,8)-(0,8) with a flat spike on its diagonal whose apex
// sits on the diagonal at (2, 2). Rounding makes the aspect ratio of such a
// triangle come out negative rather than infinite.
void BuildDiagonalSpike(SliverScene& s)
{
    const unsigned a = s.mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = s.mesh.AppendVertex(Wm4::Vector3f(8.0f, 8.0f, 0.0f));
    const unsigned c = s.mesh.AppendVertex(Wm4::Vector3f(0.0f, 8.0f, 0.0f));
    const unsigned e = s.mesh.AppendVertex(Wm4::Vector3f(2.0f, 2.0f, 0.0f));
    s.mesh.AppendTriangle(a, b, c);
    s.tSliver = s.mesh.AppendTriangle(a, e, b);
}

// A sliver (a, b, c) on the bottom boundary whose apex c nearly touches it
// from a pinch of the top boundary (d - c - e): one boundary edge, all three
// corners on the boundary. Without the right-hand triangle the sliver's c-b
// side is a boundary edge too.
void BuildPinch(SliverScene& s, bool bWithRightTriangle)
{
    const unsigned a = s.mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = s.mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned c = s.mesh.AppendVertex(Wm4::Vector3f(0.5f, 1e-4f, 0.0f));
    const unsigned d = s.mesh.AppendVertex(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    const unsigned e = s.mesh.AppendVertex(Wm4::Vector3f(1.0f, 1.0f, 0.0f));
    s.tSliver = s.mesh.AppendTriangle(a, b, c);
    s.mesh.AppendTriangle(a, c, d);
    if (bWithRightTriangle) {
        s.mesh.AppendTriangle(c, b, e);
    }
}

// A 3 x 3 grid whose interior vertex (1, 1) is pulled almost onto the
// diagonal (1,0)-(2,1): the triangle ((1,0), (2,1), (1,1)) becomes a sliver
// with no boundary edge.
void BuildInteriorSliver(SliverScene& s)
{
    meshtest::AddGrid(s.mesh, 3, 3);
    s.mesh.SetVertex(5, Wm4::Vector3f(1.4999f, 0.5001f, 0.0f));
    s.tSliver = s.mesh.FindTriangle(1, 6, 5);
}

struct SliverCase
{
    const char* name;
    std::function<void(SliverScene&)> build;
    int nBoundaryMode;
    bool bRemoved;
};

void PrintTo(const SliverCase& c, std::ostream* os)
{
    *os << c.name;
}

class SliverRules : public ::testing::TestWithParam<SliverCase>
{
};

TEST_P(SliverRules, RemovedOnlyWhenFlatAndLooseOnTheBoundary)
{
    const SliverCase& c = GetParam();
    SliverScene s;
    c.build(s);
    ASSERT_TRUE(s.mesh.IsTriangle(s.tSliver));
    const Tri corners = Corners(s.mesh, s.tSliver);
    UVLayerMesh layer;
    BuildPlanarLayer(layer, s.mesh);

    MeshRefinement refine;
    refine.Initialize(&s.mesh, nullptr);
    refine.AddUVLayer(&layer);
    refine.SetBoundaryMode(c.nBoundaryMode);
    refine.SetRemoveDegenerateBoundaryTriangles(true);
    refine.SetEmitEditSignals(true);
    std::vector<std::array<unsigned, 4>> vSignals;
    xgm::ScopedSignalConnection connection = refine.DegenerateTriangleSignal.Connect(
        [&](unsigned v0, unsigned v1, unsigned v2, unsigned t) { vSignals.push_back({v0, v1, v2, t}); });
    SwitchOffOtherPasses(refine);
    refine.SetROI(AllTriangles(s.mesh), false);
    if (!s.vConstrained.empty()) {
        refine.AddConstrainedEdge(s.vConstrained[0], s.vConstrained[1]);
    }
    const unsigned nBefore = s.mesh.GetTriangleCount();
    refine.RefineStep(nullptr);

    EXPECT_TRUE(meshtest::CheckMeshConsistency(s.mesh));
    EXPECT_TRUE(LayerMirrorsMesh(layer, s.mesh));
    if (!c.bRemoved) {
        EXPECT_TRUE(s.mesh.IsTriangle(s.tSliver));
        EXPECT_EQ(nBefore, s.mesh.GetTriangleCount());
        EXPECT_TRUE(vSignals.empty());
        return;
    }
    EXPECT_FALSE(s.mesh.IsTriangle(s.tSliver));
    EXPECT_EQ(nBefore - 1, s.mesh.GetTriangleCount());
    ASSERT_EQ(1u, vSignals.size());
    EXPECT_EQ((std::array<unsigned, 4>{corners[0], corners[1], corners[2], s.tSliver}), vSignals[0]);
    EXPECT_EQ(std::vector<unsigned>{s.tSliver}, refine.GetRemovedTriangles());
    EXPECT_EQ(AllTriangles(s.mesh), refine.GetROI());
    // A corner left without triangles leaves the ROI vertex set with the mesh.
    for (unsigned v : corners) {
        EXPECT_EQ(s.mesh.IsVertex(v) ? 1u : 0u, refine.GetROIVertexSet().count(v)) << v;
    }
}

// Spike depth 0.005 gives an aspect ratio near 5000, depth 0.02 one near 300.
const SliverCase kSliverCases[] = {
    {"DeepSpikeStays", [](SliverScene& s) { BuildSpike(s, 0.5f, 0.02f); }, 0, false},
    {"FlatSpikeGoes", [](SliverScene& s) { BuildSpike(s, 0.5f, 0.005f); }, 0, true},
    {"CollinearSpikeGoes", [](SliverScene& s) { BuildSpike(s, 0.5f, 0.0f); }, 0, true},
    {"CollinearOffCentreSpikeGoes", [](SliverScene& s) { BuildSpike(s, 0.3f, 0.0f); }, 0, true},
    {"CollinearNearEndSpikeGoes", [](SliverScene& s) { BuildSpike(s, 0.1f, 0.0f); }, 0, true},
    {"CollinearDiagonalSpikeGoes", BuildDiagonalSpike, 0, true},
    {"FixedBoundaryKeepsSpike", [](SliverScene& s) { BuildSpike(s, 0.5f, 0.005f); }, 1, false},
    {"SplitOnlyBoundaryKeepsSpike", [](SliverScene& s) { BuildSpike(s, 0.5f, 0.005f); }, 2, false},
    {"ConstrainedSpikeStays",
     [](SliverScene& s) {
         BuildSpike(s, 0.5f, 0.005f);
         s.vConstrained = {0, 4};
     },
     0, false},
    {"PinchWithOneBoundaryEdgeStays", [](SliverScene& s) { BuildPinch(s, true); }, 0, false},
    {"PinchWithTwoBoundaryEdgesGoes", [](SliverScene& s) { BuildPinch(s, false); }, 0, true},
    {"InteriorSliverStays", BuildInteriorSliver, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SliverRules, ::testing::ValuesIn(kSliverCases),
                         [](const ::testing::TestParamInfo<SliverCase>& info) { return std::string(info.param.name); });

// ---- Fins -------------------------------------------------------------------------------------------

// A closed fan of six triangles (a disc) with a strip of three triangles
// hanging off its rim edge r0-r1: f1 on the rim, f2 on f1, f3 on f2 alone.
struct FinScene
{
    InspectableMesh mesh;
    UVLayerMesh layer;
    MeshRefinement refine;
    std::vector<unsigned> vRim;
    unsigned tRim = Invalid;  // the disc triangle on r0-r1
    unsigned q2 = Invalid, q3 = Invalid, q4 = Invalid;
    unsigned f1 = Invalid, f2 = Invalid, f3 = Invalid;
    std::vector<std::array<unsigned, 5>> vSignals;
    xgm::ScopedSignalConnection connection;

    FinScene()
    {
        meshtest::AddFan(mesh, 6, true, &vRim);
        tRim = 0;
        const unsigned q0 = vRim[0], q1 = vRim[1];
        q2 = mesh.AppendVertex(Wm4::Vector3f(1.8f, 0.6f, 0.0f));
        q3 = mesh.AppendVertex(Wm4::Vector3f(1.3f, 1.5f, 0.0f));
        q4 = mesh.AppendVertex(Wm4::Vector3f(2.2f, 1.6f, 0.0f));
        f1 = mesh.AppendTriangle(q1, q0, q2);
        f2 = mesh.AppendTriangle(q1, q2, q3);
        f3 = mesh.AppendTriangle(q3, q2, q4);
        BuildPlanarLayer(layer, mesh);

        refine.Initialize(&mesh, nullptr);
        refine.AddUVLayer(&layer);
        refine.SetEmitEditSignals(true);
        refine.SetBoundaryMode(0);
        connection = refine.FinRemovedSignal.Connect([this](unsigned v0, unsigned v1, unsigned v2, unsigned t,
                                                            unsigned n) { vSignals.push_back({v0, v1, v2, t, n}); });
    }
};

TEST(RemoveFins, PeelsStripUntilTriangleWithTwoNeighbours)
{
    for (bool bAlways : {false, true}) {
        FinScene s;
        s.refine.SetROI(AllTriangles(s.mesh), false);
        s.refine.RemoveFins(bAlways);

        const std::vector<std::array<unsigned, 5>> vExpected = {
            {s.q3, s.q2, s.q4, s.f3, s.f2},
            {s.vRim[1], s.q2, s.q3, s.f2, s.f1},
            {s.vRim[1], s.vRim[0], s.q2, s.f1, s.tRim},
        };
        EXPECT_EQ(vExpected, s.vSignals) << bAlways;
        EXPECT_EQ(6u, s.mesh.GetTriangleCount());
        EXPECT_EQ((std::vector<unsigned>{s.f3, s.f2, s.f1}), s.refine.GetRemovedTriangles());
        const std::vector<unsigned> vLive = AllTriangles(s.mesh);
        EXPECT_EQ(std::set<unsigned>(vLive.begin(), vLive.end()), s.refine.GetROITriangleSet());
        for (unsigned v : {s.q2, s.q3, s.q4}) {
            EXPECT_FALSE(s.mesh.IsVertex(v));
            EXPECT_EQ(0u, s.refine.GetROIVertexSet().count(v));
        }
        EXPECT_TRUE(meshtest::CheckMeshConsistency(s.mesh));
        EXPECT_TRUE(LayerMirrorsMesh(s.layer, s.mesh));
    }
}

// A constrained edge on the strip stops the peeling at its triangle: the
// edge would go with it.
TEST(RemoveFins, AFinHoldingAConstrainedEdgeStays)
{
    FinScene s;
    s.refine.AddConstrainedEdge(s.q3, s.q4);
    s.refine.SetROI(AllTriangles(s.mesh), false);
    s.refine.RemoveFins(true);
    EXPECT_TRUE(s.mesh.IsTriangle(s.f3));
    EXPECT_TRUE(s.refine.GetRemovedTriangles().empty());
    EXPECT_EQ(9u, s.mesh.GetTriangleCount());

    FinScene t;
    t.refine.AddConstrainedEdge(t.q2, t.q3);  // shared by f2 and f3: f3 holds it too
    t.refine.SetROI(AllTriangles(t.mesh), false);
    t.refine.RemoveFins(true);
    EXPECT_TRUE(t.mesh.IsTriangle(t.f3));
    EXPECT_EQ(9u, t.mesh.GetTriangleCount());
}

TEST(RemoveFins, NothingGoesWhileTheBoundaryIsFixed)
{
    for (int nMode : {1, 2}) {
        FinScene s;
        s.refine.SetBoundaryMode(nMode);
        s.refine.SetROI(AllTriangles(s.mesh), false);
        s.refine.RemoveFins(true);
        EXPECT_EQ(9u, s.mesh.GetTriangleCount()) << nMode;
        EXPECT_TRUE(s.vSignals.empty()) << nMode;
        EXPECT_TRUE(s.refine.GetRemovedTriangles().empty()) << nMode;
    }
}

// A preserved ROI of the strip alone: its border runs along r0-r1, so only
// the fin clear of that border goes.
TEST(RemoveFins, PreservedROIBorderStopsThePeeling)
{
    FinScene s;
    s.refine.SetROI({s.f1, s.f2, s.f3}, false);
    s.refine.RemoveFins(false);
    EXPECT_EQ((std::vector<unsigned>{s.f3}), s.refine.GetRemovedTriangles());
    EXPECT_EQ((std::set<unsigned>{s.f1, s.f2}), s.refine.GetROITriangleSet());
    EXPECT_TRUE(s.mesh.IsTriangle(s.f2));
}

// With a free ROI border the peeling walks out of the ROI, taking the
// neighbours into it as it goes.
TEST(RemoveFins, GrowingROIFollowsThePeeling)
{
    FinScene s;
    s.refine.SetPreserveROIBoundary(false);
    s.refine.SetROI({s.f3}, false);
    s.refine.RemoveFins(false);
    EXPECT_EQ((std::vector<unsigned>{s.f3, s.f2, s.f1}), s.refine.GetRemovedTriangles());
    EXPECT_EQ((std::set<unsigned>{s.tRim}), s.refine.GetROITriangleSet());
    const Tri rim = Corners(s.mesh, s.tRim);
    EXPECT_EQ(std::set<unsigned>(rim.begin(), rim.end()), s.refine.GetROIVertexSet());
    EXPECT_EQ(6u, s.mesh.GetTriangleCount());
}

// A triangle on its own goes either way; it is reported (with no neighbour)
// only when every removal is to be reported.
TEST(RemoveFins, LoneTriangleReportedOnlyWhenAlways)
{
    struct Case
    {
        bool bAlways;
        size_t nSignals;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        FinScene s;
        const unsigned u0 = s.mesh.AppendVertex(Wm4::Vector3f(5.0f, 0.0f, 0.0f));
        const unsigned u1 = s.mesh.AppendVertex(Wm4::Vector3f(6.0f, 0.0f, 0.0f));
        const unsigned u2 = s.mesh.AppendVertex(Wm4::Vector3f(5.0f, 1.0f, 0.0f));
        const unsigned tLone = s.mesh.AppendTriangle(u0, u1, u2);
        s.refine.SetROI({tLone}, false);
        s.refine.RemoveFins(c.bAlways);

        EXPECT_FALSE(s.mesh.IsTriangle(tLone)) << c.bAlways;
        EXPECT_EQ(std::vector<unsigned>{tLone}, s.refine.GetRemovedTriangles()) << c.bAlways;
        EXPECT_TRUE(s.refine.GetROIVertexSet().empty()) << c.bAlways;
        ASSERT_EQ(c.nSignals, s.vSignals.size()) << c.bAlways;
        if (c.nSignals == 1) {
            EXPECT_EQ((std::array<unsigned, 5>{u0, u1, u2, tLone, Invalid}), s.vSignals[0]);
        }
    }
}

}  // namespace

namespace {

// ---- Tips on a border no pass may change -------------------------------------------------------

// Three successive border vertices a, b, c around a tip v, over a triangle
// (a, d, c) below: the tip's replacement is (a, b, c), which stays for good
// on a fixed or preserved border; where b lies nearly on the line from a to
// c it would be a sliver, which the remesher refuses to make when asked.
struct FrozenTipCase
{
    const char* name;
    float fBend;  // height of b over the line from a to c (half as long)
    int nBoundaryMode;
    bool bPreserveROIBorder;  // the ROI is the tip's three triangles, its border kept
    bool bRefuseSlivers;
    bool bCollapses;
};

void PrintTo(const FrozenTipCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrozenBorderTips : public ::testing::TestWithParam<FrozenTipCase>
{
};

TEST_P(FrozenBorderTips, TipGoesUnlessItLeavesASliverOnTheBorder)
{
    const FrozenTipCase& c = GetParam();
    InspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1.0f, c.fBend, 0.0f));
    const unsigned cc = mesh.AppendVertex(Wm4::Vector3f(2.0f, 0.0f, 0.0f));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(1.0f, -1.0f, 0.0f));
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(1.0f, 0.4f * c.fBend, 0.0f));
    mesh.AppendTriangle(a, d, cc);
    const std::vector<unsigned> vFan = {mesh.AppendTriangle(a, cc, v), mesh.AppendTriangle(cc, b, v),
                                        mesh.AppendTriangle(b, a, v)};
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    SwitchOffOtherPasses(refine);
    refine.SetBoundaryMode(c.nBoundaryMode);
    refine.SetPreserveROIBoundary(c.bPreserveROIBorder);
    refine.SetRefuseBorderSlivers(c.bRefuseSlivers);
    refine.SetROI(c.bPreserveROIBorder ? vFan : AllTriangles(mesh), false);
    refine.RefineStep(nullptr);

    EXPECT_EQ(!c.bCollapses, mesh.IsVertex(v));
    EXPECT_EQ(c.bCollapses ? 2u : 4u, mesh.GetTriangleCount());
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
}

const FrozenTipCase kFrozenTipCases[] = {
    {"StraightRunOfAFixedBoundary", 0.05f, MeshRefinement::BoundaryFixed, false, true, false},
    {"StraightRunOfAFixedBoundaryNotGuarded", 0.05f, MeshRefinement::BoundaryFixed, false, false, true},
    {"BentFixedBoundary", 1.0f, MeshRefinement::BoundaryFixed, false, true, true},
    {"StraightRunOfAFreeBoundary", 0.05f, MeshRefinement::BoundaryFree, false, true, true},
    {"StraightRunOfThePreservedROIBorder", 0.05f, MeshRefinement::BoundaryFixed, true, true, false},
    {"BentPreservedROIBorder", 1.0f, MeshRefinement::BoundaryFixed, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FrozenBorderTips, ::testing::ValuesIn(kFrozenTipCases),
                         [](const ::testing::TestParamInfo<FrozenTipCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
