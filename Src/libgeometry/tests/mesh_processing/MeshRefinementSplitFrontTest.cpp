// Split-only steps that look only at what the step before split
// (SetIncrementalSplitSteps): on the meshes users bring they split the same
// edges in the same order as steps over the whole region, and where a few
// edges can never come under the length (long fixed border edges of a
// coarse open box) a step's work follows its splits, not the region.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshRefinement.h"
#include "RefinementTestUtil.h"
#include "UVLayerTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::MeshRefinement;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;

constexpr unsigned kMarkBits = 0xF;

// A 2 x 1 x 0.5 box of 12 triangles whose top face is cut loose along its
// four edges (its corners doubled): a coarse CAD box with an open seam, the
// seam's long edges fixed as mesh boundary.
void AddOpenSeamBox(VFTriangleMesh& mesh)
{
    const Vector3f size(2.0f, 1.0f, 0.5f);
    unsigned v[8];
    for (unsigned k = 0; k < 8; ++k) {
        v[k] = mesh.AppendVertex(Vector3f((k & 1) ? size.X() : 0.0f, (k & 2) ? size.Y() : 0.0f,
                                          (k & 4) ? size.Z() : 0.0f));
    }
    unsigned top[4];
    for (unsigned k = 0; k < 4; ++k) {
        top[k] = mesh.AppendVertex(mesh.GetVertexRef(v[4 + k]));
    }
    const unsigned faces[5][4] = {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
    mesh.AppendTriangle(top[0], top[1], top[3]);
    mesh.AppendTriangle(top[0], top[3], top[2]);
}

// A long thin strip of 80 triangles (0.1 by 0.002 cells) beside a sliver of
// three collinear corners and a triangle with two corners at one place.
void AddThinStrip(VFTriangleMesh& mesh)
{
    std::vector<unsigned> top, bottom;
    for (int i = 0; i <= 40; ++i) {
        top.push_back(mesh.AppendVertex(Vector3f(0.1f * i, 0.002f, 0.0f)));
        bottom.push_back(mesh.AppendVertex(Vector3f(0.1f * i, 0.0f, 0.0f)));
    }
    for (int i = 0; i < 40; ++i) {
        mesh.AppendTriangle(bottom[i], bottom[i + 1], top[i + 1]);
        mesh.AppendTriangle(bottom[i], top[i + 1], top[i]);
    }
    const unsigned a = mesh.AppendVertex(Vector3f(0.0f, 1.0f, 0.0f));
    const unsigned b = mesh.AppendVertex(Vector3f(0.5f, 1.0f, 0.0f));
    const unsigned c = mesh.AppendVertex(Vector3f(1.0f, 1.0f, 0.0f));
    const unsigned d = mesh.AppendVertex(Vector3f(0.5f, 1.5f, 0.0f));
    const unsigned e = mesh.AppendVertex(Vector3f(0.5f, 1.5f, 0.0f));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, c, d);
    mesh.AppendTriangle(c, e, d);
}

// Three sheets' worth of triangles on one edge: (0,0)-(1,0) carries a third
// triangle standing up from the sheet.
void AddFinSheet(VFTriangleMesh& mesh)
{
    refinetest::AddSheet(mesh, 2, 2);
    const unsigned nTop = mesh.AppendVertex(Vector3f(0.5f, 0.0f, 1.0f));
    mesh.AppendTriangle(0, 1, nTop);
}

// One refinement run: the mesh, its layer, the remesher, the split log.
struct RefineRun
{
    meshtest::InspectableMesh mesh;
    uvtest::TestLayer layer;
    bool bLayer = false;
    MeshRefinement refine;
    std::vector<std::tuple<unsigned, unsigned, unsigned>> splits;
    std::vector<size_t> looked;
};

struct Case
{
    const char* pName;
    std::function<void(RefineRun&)> setUp;  // builds the mesh and sets the remesher up, SetROI included
    int nSteps;
    std::function<void(RefineRun&, int)> beforeStep;  // may change settings between steps
};

void Execute(const Case& c, bool bIncremental, RefineRun& run)
{
    c.setUp(run);
    run.refine.SetIncrementalSplitSteps(bIncremental);
    run.refine.SetEmitEditSignals(true);
    xgm::ScopedSignalConnection connection(run.refine.EdgeSplitSignal.Connect(
        [&run](unsigned a, unsigned b, unsigned vNew) { run.splits.emplace_back(a, b, vNew); }));
    for (int i = 0; i < c.nSteps; ++i) {
        if (c.beforeStep) {
            c.beforeStep(run, i);
        }
        run.refine.RefineStep(nullptr);
        run.looked.push_back(run.refine.GetLastSplitPassTriangleCount());
    }
}

std::vector<unsigned> VertexMarks(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> marks;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        unsigned nBits = 0;
        for (unsigned nBit = 0; nBit < 4; ++nBit) {
            nBits |= mesh.IsVertex(v) && mesh.IsVertexFlagSet(v, nBit) ? (1u << nBit) : 0u;
        }
        marks.push_back(nBits & kMarkBits);
    }
    return marks;
}

void WholeRegion(RefineRun& run, int nBoundaryMode, float fMax)
{
    run.refine.Initialize(&run.mesh, nullptr);
    if (run.bLayer) {
        run.refine.AddUVLayer(&run.layer);
    }
    run.refine.SetBoundaryMode(nBoundaryMode);
    run.refine.SetPreserveROIBoundary(true);
    refinetest::SplitOnly(run.refine, fMax);
    run.refine.SetROI(refinetest::AllTriangles(run.mesh), false);
}

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"coarse box with an open seam, its boundary fixed",
         [](RefineRun& r) {
             AddOpenSeamBox(r.mesh);
             WholeRegion(r, MeshRefinement::BoundaryFixed, 0.05f);
         },
         30, nullptr},
        {"the same box, its boundary split from the sixth step on",
         [](RefineRun& r) {
             AddOpenSeamBox(r.mesh);
             WholeRegion(r, MeshRefinement::BoundaryFixed, 0.08f);
         },
         14,
         [](RefineRun& r, int i) {
             if (i == 6) {
                 r.refine.SetBoundaryMode(MeshRefinement::BoundarySplitOnly);
             }
         }},
        {"cap of a dense sphere inside its preserved border",
         [](RefineRun& r) {
             const std::vector<unsigned> vCap = refinetest::SphereCap(r.mesh, 48);
             r.refine.Initialize(&r.mesh, nullptr);
             r.refine.SetPreserveROIBoundary(true);
             refinetest::SplitOnly(r.refine, 0.04f);
             r.refine.SetROI(vCap, false);
         },
         10, nullptr},
        {"long thin strip with a sliver, boundary split only",
         [](RefineRun& r) {
             AddThinStrip(r.mesh);
             WholeRegion(r, MeshRefinement::BoundarySplitOnly, 0.03f);
         },
         12, nullptr},
        {"sheet with a UV seam and face groups kept",
         [](RefineRun& r) {
             refinetest::AddSheet(r.mesh, 4, 2);
             refinetest::SetHalfGroups(r.mesh, 4);
             r.layer.SetBaseMesh(&r.mesh);
             uvtest::BuildChartLayer(r.mesh, r.layer, refinetest::HalfCharts(r.mesh, 4));
             r.bLayer = true;
             WholeRegion(r, MeshRefinement::BoundaryFixed, 0.15f);
             r.refine.SetPreserveGroupBoundaries(true);
             r.refine.ConstrainBoundaryEdges(true);
         },
         10, nullptr},
        {"edge lengths scaled by the vertex alpha",
         [](RefineRun& r) {
             refinetest::AddSheet(r.mesh, 3, 3);
             for (auto it = r.mesh.VerticesBegin(); it != r.mesh.VerticesEnd(); ++it) {
                 const Vector3f& p = r.mesh.GetVertexRef(*it);
                 r.mesh.SetVertexColor(*it, Wm4::Vector4f(1, 1, 1, 0.25f + 1.5f * p.X() / 3.0f));
             }
             WholeRegion(r, MeshRefinement::BoundaryFree, 0.2f);
             r.refine.SetEdgeScaleFromVertexAlpha(true);
         },
         12, nullptr},
        {"plain constrained edges along a row",
         [](RefineRun& r) {
             refinetest::AddSheet(r.mesh, 3, 2);
             WholeRegion(r, MeshRefinement::BoundaryFree, 0.2f);
             for (unsigned i = 0; i < 3; ++i) {
                 r.refine.AddConstrainedEdge(4 + i, 5 + i);
             }
         },
         10, nullptr},
        {"a non-manifold edge",
         [](RefineRun& r) {
             AddFinSheet(r.mesh);
             WholeRegion(r, MeshRefinement::BoundaryFree, 0.2f);
         },
         10, nullptr},
        {"a cube whose maximum is lowered after three steps",
         [](RefineRun& r) {
             refinetest::AddCube(r.mesh);
             WholeRegion(r, MeshRefinement::BoundaryFixed, 0.3f);
         },
         10,
         [](RefineRun& r, int i) {
             if (i == 3) {
                 r.refine.SetEdgeLengthRange(0.0f, 0.1f);
             }
         }},
        {"coarse box with an open seam, slivers split at their longest sides",
         [](RefineRun& r) {
             AddOpenSeamBox(r.mesh);
             WholeRegion(r, MeshRefinement::BoundaryFixed, 0.05f);
             r.refine.SetSplitThinTrianglesAtLongestSide(true);
         },
         30, nullptr},
        {"long thin strip with a sliver, slivers split at their longest sides",
         [](RefineRun& r) {
             AddThinStrip(r.mesh);
             WholeRegion(r, MeshRefinement::BoundarySplitOnly, 0.03f);
             r.refine.SetSplitThinTrianglesAtLongestSide(true);
         },
         12, nullptr},
    };
    return cases;
}

TEST(MeshRefinementSplitFrontTest, IncrementalStepsSplitWhatWholeRegionStepsSplit)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.pName);
        RefineRun whole, incremental;
        Execute(c, false, whole);
        Execute(c, true, incremental);
        ASSERT_FALSE(whole.splits.empty());
        EXPECT_EQ(whole.splits, incremental.splits);
        EXPECT_EQ(uvtest::StoredBytes(whole.mesh), uvtest::StoredBytes(incremental.mesh));
        EXPECT_EQ(VertexMarks(whole.mesh), VertexMarks(incremental.mesh));
        EXPECT_EQ(whole.refine.GetROI(), incremental.refine.GetROI());
        EXPECT_TRUE(meshtest::CheckMeshConsistency(incremental.mesh));
        if (whole.bLayer) {
            EXPECT_EQ(uvtest::StoredBytes(whole.layer), uvtest::StoredBytes(incremental.layer));
            EXPECT_TRUE(uvtest::CheckLayerStructure(incremental.layer));
        }
    }
}

// The box's fixed seam edges (length 1 and 2) stay far above 0.05, and the
// triangles fanned against them are split again on every step while the rest
// has long come under the length: a whole-region step looks at every triangle
// each time, an incremental one at what the last step split.
TEST(MeshRefinementSplitFrontTest, OnACoarseOpenBoxTheWorkFollowsTheSplits)
{
    const Case& c = Cases().front();
    RefineRun whole, incremental;
    Execute(c, false, whole);
    Execute(c, true, incremental);
    ASSERT_EQ(whole.splits, incremental.splits);
    // Every step still splits (the fans never end) ...
    const size_t nMade = incremental.mesh.GetTriangleCount();
    size_t nWhole = 0, nIncremental = 0;
    for (int i = 0; i < c.nSteps; ++i) {
        nWhole += whole.looked[i];
        nIncremental += incremental.looked[i];
    }
    EXPECT_EQ(whole.looked.front(), incremental.looked.front());
    EXPECT_GT(incremental.looked.back(), 0u);
    // ... so a whole-region run looks at many times the triangles it makes,
    // an incremental one at about twice: each split looked at once and its
    // new triangles once more.
    EXPECT_GT(nWhole, 10 * nMade);
    EXPECT_LT(nIncremental, 3 * nMade);
}

// The same box with its slivers split at their longest sides only: the strips
// along the fixed seam edges and the nearly collinear fans beside them come
// under the length, so the steps stop splitting before the thirtieth, and the
// box makes about what it makes when its seam edges may be split too (fanned
// without end, the same steps make several times that).
TEST(MeshRefinementSplitFrontTest, OnACoarseOpenBoxSliversSplitAtTheirLongestSidesConverge)
{
    const Case& c = Cases().front();
    auto WithSetting = [&c](std::function<void(MeshRefinement&)> set) {
        Case changed = c;
        changed.setUp = [&c, set](RefineRun& r) {
            c.setUp(r);
            set(r.refine);
        };
        return changed;
    };
    RefineRun fanned, longest, splitSeam;
    Execute(c, true, fanned);
    Execute(WithSetting([](MeshRefinement& m) { m.SetSplitThinTrianglesAtLongestSide(true); }), true, longest);
    Execute(WithSetting([](MeshRefinement& m) { m.SetBoundaryMode(MeshRefinement::BoundarySplitOnly); }), true,
            splitSeam);
    EXPECT_GT(fanned.looked.back(), 0u);
    EXPECT_EQ(longest.looked.back(), 0u);
    const double dLongest = static_cast<double>(longest.mesh.GetTriangleCount());
    const double dSplitSeam = static_cast<double>(splitSeam.mesh.GetTriangleCount());
    EXPECT_LT(dLongest, 1.5 * dSplitSeam) << dLongest << " against " << dSplitSeam;
    EXPECT_GT(static_cast<double>(fanned.mesh.GetTriangleCount()), 2.0 * dLongest) << fanned.mesh.GetTriangleCount();
    EXPECT_TRUE(meshtest::CheckMeshConsistency(longest.mesh));
}

}  // namespace
