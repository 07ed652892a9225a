// The step slicer: curves per plane, their joining, components grown upward,
// the triangle assignment, refused steps, and the same result on any job manager.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "SamplingTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshStepSlicer.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::GSurface;
using xgm::MeshStepSlicer;
using xgm::VFTriangleMesh;
using V3f = Wm4::Vector3f;
using Cell = std::array<int, 3>;

// The closed surface of a set of unit cubes at integer cells (y up), each
// boundary face split into two triangles wound outwards. Vertices are shared
// within one call only, so two calls make two separate pieces even where they touch.
void AddCells(VFTriangleMesh& mesh, const std::vector<Cell>& vCells, const V3f& vOrigin = V3f(0, 0, 0))
{
    // Kept for lookup, so a face between two cells of the list is skipped from both sides and only
    // the outer skin is meshed. The loop below runs over the list and not over this set, so a cell
    // listed twice would have its faces emitted twice.
    const std::set<Cell> occupied(vCells.begin(), vCells.end());
    std::map<Cell, unsigned> vertices;
    // Returns the vertex at an integer corner, appending it on the first request and reusing its
    // ID afterwards. The key is the corner without vOrigin, so no floats are compared. Sharing is
    // what closes the surface: two stacked cells get 12 vertices, four on each of three layers.
    auto Vertex = [&](const Cell& c) {
        const auto found = vertices.find(c);
        if (found != vertices.end()) {
            return found->second;
        }
        const unsigned vID = mesh.AppendVertex(vOrigin + V3f(float(c[0]), float(c[1]), float(c[2])));
        vertices[c] = vID;
        return vID;
    };
    for (const Cell& cell : vCells) {
        for (int a = 0; a < 3; ++a) {
            for (int nSign : {1, -1}) {
                Cell neighbour = cell;
                neighbour[a] += nSign;
                if (occupied.count(neighbour) != 0) {
                    continue;
                }
                // (a, b, c) is a cyclic order of the axes, so b cross c points along +a and the
                // offsets below run counterclockwise seen from the +a side. For a = 1, b is z and
                // c is x: the top face of cell (0, 0, 0) runs (0, 1, 0), (0, 1, 1), (1, 1, 1), (1,
                // 1, 0), whose normal is +y.
                const int b = (a + 1) % 3, c = (a + 2) % 3;
                const int nOffsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                unsigned q[4];
                for (int k = 0; k < 4; ++k) {
                    Cell corner = cell;
                    corner[a] += nSign > 0 ? 1 : 0;
                    corner[b] += nOffsets[k][0];
                    corner[c] += nOffsets[k][1];
                    // On the negative side the same four corners are stored backwards, which turns
                    // the normal to -a and keeps it pointing outwards.
                    q[nSign > 0 ? k : 3 - k] = Vertex(corner);
                }
                mesh.AppendTriangle(q[0], q[1], q[2]);
                mesh.AppendTriangle(q[0], q[2], q[3]);
            }
        }
    }
}

// Members are destroyed in reverse order, so the slicer goes before the surface it was pointed at,
// and the surface before its mesh. Keep the mesh first and the slicer after pSurface.
struct SlicedSurface
{
    VFTriangleMesh mesh;
    std::unique_ptr<GSurface> pSurface;
    MeshStepSlicer slicer;

    // The step is set last because SetSurface puts a step size of its own in place, as the
    // cylinder test checks. Tests that need geometry fill the mesh before calling this.
    void Bind(float fStep)
    {
        pSurface.reset(new GSurface(&mesh, nullptr, false));
        slicer.SetSurface(pSurface.get());
        slicer.SetStepSize(fStep);
    }
    // Runs the slicer, on the calling thread's manager when none is given, and keeps what it
    // printed in text, which each call overwrites. The capture ends with this function, so its
    // text has to be copied out before the return.
    bool Compute(std::shared_ptr<xgm::IParallelJobManager> pManager = nullptr)
    {
        if (!pManager) {
            pManager = std::make_shared<xgm::TrivialParallelJobManager>();
        }
        xgm::DebugOutputCapture capture;
        const bool bResult = slicer.Compute(pManager);
        text = capture.Text();
        return bResult;
    }
    std::string text;
};

TEST(MeshStepSlicer, ConvexSolidGivesOneClosedCurvePerPlaneAndOneComponent)
{
    SlicedSurface s;
    xgm::CylinderGenerator cylinder;
    cylinder.m_StartCircle.vOrigin = V3f(0, 0, 0);
    cylinder.m_EndCircle.vOrigin = V3f(0, 2, 0);
    for (auto* pCircle : {&cylinder.m_StartCircle, &cylinder.m_EndCircle}) {
        pCircle->vAxisA = V3f(1, 0, 0);
        pCircle->vAxisB = V3f(0, 0, 1);
    }
    // A coarse five-sided prism is enough: it is convex, so a horizontal plane between y = 0 and y
    // = 2 cuts it in exactly one loop.
    cylinder.m_nSegments = 5;
    cylinder.Generate(s.mesh);
    s.Bind(1.0f);
    // Binding again discards the step of 1 set by Bind and brings back the slicer's own choice,
    // 0.2 for this solid of height 2. The slices below are made with that step.
    s.slicer.SetSurface(s.pSurface.get());
    EXPECT_FLOAT_EQ(s.slicer.GetStepSize(), 0.2f);
    ASSERT_TRUE(s.Compute());
    EXPECT_NE(s.text.find("Compute Slices time: "), std::string::npos);
    EXPECT_NE(s.text.find("[MeshStepSlicer::ComputeComponents] found 1 components\n"), std::string::npos);

    const auto& vSlices = s.slicer.GetSlices();
    ASSERT_FALSE(vSlices.empty());
    // No minimum height was set, so the stack starts from the bottom of the surface, y = 0, raised
    // by the offset. The comparison is exact, so the slicer must form the same float sum.
    EXPECT_EQ(vSlices[0].fHeight, 0.0f + MeshStepSlicer::FirstPlaneOffset);
    int nExpectedID = 0;
    for (const auto& slice : vSlices) {
        // A plane at or above the top may still be in the stack, but it must hold no curve.
        if (slice.fHeight >= 2.0f) {
            EXPECT_TRUE(slice.Curves.empty());
            continue;
        }
        ASSERT_EQ(slice.Curves.size(), 1u) << "at " << slice.fHeight;
        const auto& curve = slice.Curves.front();
        EXPECT_TRUE(curve.bClosed);
        // Curve IDs start at 1 and run on from plane to plane without restarting, so after the
        // loop nExpectedID is also the total number of curves.
        EXPECT_EQ(curve.nID, ++nExpectedID);
        EXPECT_EQ(curve.vSegments.size(), slice.vSegments.size());
        // A closed polyline does not repeat its first point at the end, so a loop of n segments
        // has n vertices, and its polygon n as well.
        EXPECT_EQ(curve.Polyline.VertexCount(), curve.vSegments.size());
        EXPECT_EQ(curve.vPolygon.size(), curve.vSegments.size());
    }
    const auto& vComponents = s.slicer.GetComponents();
    ASSERT_EQ(vComponents.size(), 1u);
    // Component IDs start at 2, while GetTriangleComponent below returns the index into
    // GetComponents. The single component therefore has ID 2 but is reported as 0.
    EXPECT_EQ(vComponents[0].nID, 2);
    EXPECT_TRUE(vComponents[0].bFromFirstSlice);
    EXPECT_EQ(vComponents[0].vCurves.size(), static_cast<size_t>(nExpectedID));
    // This includes the end caps: the assignment has to spread from the cut triangles to those
    // that no plane crosses.
    for (auto it = s.mesh.TrianglesBegin(); it != s.mesh.TrianglesEnd(); ++it) {
        EXPECT_EQ(s.slicer.GetTriangleComponent(*it), 0) << "triangle " << *it;
    }
    // Triangles cut in several planes are listed once per cut.
    const std::set<unsigned> vListed(vComponents[0].vTriangles.begin(), vComponents[0].vTriangles.end());
    EXPECT_EQ(vListed.size(), s.mesh.GetTriangleCount());
    // The flag bit is given back.
    EXPECT_TRUE(s.mesh.AcquireFlagBit(17));
    s.mesh.ReleaseFlagBit(17);
}

// Stacks of unit cells sliced every half unit: the components that grow from
// the lowest plane and those that start higher up.
struct ComponentCase
{
    // Becomes part of the test name, so it must be unique in the list and hold only letters and
    // digits.
    const char* pName;
    // Each inner list goes to its own AddCells call, so the pieces share no vertices.
    std::vector<std::vector<Cell>> vPieces;
    // One entry per expected component, in the order of GetComponents; its length is therefore
    // also the expected component count.
    std::vector<bool> vFromFirstSlice;
};

class MeshStepSlicerComponents : public ::testing::TestWithParam<ComponentCase>
{
};

TEST_P(MeshStepSlicerComponents, ComponentsGrowUpwardFromTheirLowestCurve)
{
    SlicedSurface s;
    for (const auto& vPiece : GetParam().vPieces) {
        AddCells(s.mesh, vPiece);
    }
    s.Bind(0.5f);
    ASSERT_TRUE(s.Compute());
    const auto& vComponents = s.slicer.GetComponents();
    ASSERT_EQ(vComponents.size(), GetParam().vFromFirstSlice.size());
    // Collects curve IDs over all components; a failed insert means that a curve was given to two
    // components or twice to one.
    std::set<int> vCurvesSeen;
    for (size_t j = 0; j < vComponents.size(); ++j) {
        EXPECT_EQ(vComponents[j].nID, static_cast<int>(j) + 2);
        EXPECT_EQ(vComponents[j].bFromFirstSlice, GetParam().vFromFirstSlice[j]) << "component " << j;
        for (const auto* pCurve : vComponents[j].vCurves) {
            EXPECT_TRUE(vCurvesSeen.insert(pCurve->nID).second);
            EXPECT_TRUE(pCurve->bClosed);
        }
        EXPECT_GT(vComponents[j].dVolume, 0.0);
    }
    for (auto it = s.mesh.TrianglesBegin(); it != s.mesh.TrianglesEnd(); ++it) {
        EXPECT_GE(s.slicer.GetTriangleComponent(*it), 0) << "triangle " << *it;
    }
}

// FloatingBlock's second cube spans y = 1 to 2, so the lowest plane misses it and its component is
// not from the first slice. StandingU has one loop at the bottom that splits into two legs, and
// both stay with the component below them. InvertedU starts with two loops, so there are two seeds
// although the mesh is one connected piece.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshStepSlicerComponents,
    ::testing::Values(
        ComponentCase{"StackedCubes", {{{0, 0, 0}, {0, 1, 0}}}, {true}},
        ComponentCase{"FloatingBlock", {{{0, 0, 0}}, {{3, 1, 0}}}, {true, false}},
        ComponentCase{"StandingU", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {0, 2, 0}, {2, 2, 0}}}, {true}},
        ComponentCase{"InvertedU",
                      {{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}, {2, 0, 0}}},
                      {true, true}}),
    [](const ::testing::TestParamInfo<ComponentCase>& info) { return info.param.pName; });

TEST(MeshStepSlicer, InvertedUBridgeGoesToTheFirstLeg)
{
    SlicedSurface s;
    AddCells(s.mesh, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}, {2, 0, 0}});
    s.Bind(0.5f);
    ASSERT_TRUE(s.Compute());
    const auto& vComponents = s.slicer.GetComponents();
    ASSERT_EQ(vComponents.size(), 2u);
    // Slice 0 holds both legs; the first curve numbered is the first seed.
    double fTopOfFirst = -1.0, fTopOfSecond = -1.0;
    // A curve lies in one horizontal plane, so the y of its first vertex is the height of the
    // whole curve.
    for (const auto* pCurve : vComponents[0].vCurves) {
        fTopOfFirst = std::max<double>(fTopOfFirst, pCurve->Polyline.GetVertex(0)[1]);
    }
    for (const auto* pCurve : vComponents[1].vCurves) {
        fTopOfSecond = std::max<double>(fTopOfSecond, pCurve->Polyline.GetVertex(0)[1]);
    }
    // The legs reach y = 2 and the bridge fills y = 2 to 3, where the cut is a single loop above
    // both legs. Only one component may take it: the first goes past 2, and the second ends at its
    // last plane below the bridge.
    EXPECT_GT(fTopOfFirst, 2.0);
    EXPECT_LT(fTopOfSecond, 2.0);
}

TEST(MeshStepSlicer, OpenSheetGivesOpenCurvesWithoutEndPointPolygonOrLinks)
{
    SlicedSurface s;
    samplingtest::AddPlane(s.mesh, 1.0f, 6);  // in the x-y plane, so every y plane crosses it
    s.Bind(0.25f);
    ASSERT_TRUE(s.Compute());
    size_t nCurves = 0;
    for (const auto& slice : s.slicer.GetSlices()) {
        for (const auto& curve : slice.Curves) {
            ++nCurves;
            EXPECT_FALSE(curve.bClosed);
            EXPECT_TRUE(curve.vPolygon.empty());
            EXPECT_TRUE(curve.vAbove.empty());
            EXPECT_TRUE(curve.vBelow.empty());
            ASSERT_EQ(curve.Polyline.VertexCount(), curve.vSegments.size());
            // The first point of every segment; the last segment's second point is left out.
            for (size_t i = 0; i < curve.vSegments.size(); ++i) {
                // A chain of n open segments has n + 1 points but gives n polyline vertices, one
                // per segment.
                EXPECT_EQ(curve.Polyline.GetVertex(static_cast<unsigned>(i)), curve.vSegments[i]->vPoints[0]);
            }
        }
    }
    // Guards against the checks above passing merely because no curve was made.
    EXPECT_GT(nCurves, 0u);
    // Without links every curve is a component of its own.
    EXPECT_EQ(s.slicer.GetComponents().size(), nCurves);
}

TEST(MeshStepSlicer, LoopsTouchingAtAPointStaySeparate)
{
    SlicedSurface s;
    AddCells(s.mesh, {{0, 0, 0}});
    AddCells(s.mesh, {{1, 0, 1}});  // shares the vertical line x = z = 1, not its vertices
    s.Bind(0.5f);
    ASSERT_TRUE(s.Compute());
    // The second plane, one step of 0.5 above the first, cuts both unit cubes through their sides.
    const auto& slice = s.slicer.GetSlices()[1];
    ASSERT_EQ(slice.Curves.size(), 2u);
    for (const auto& curve : slice.Curves) {
        EXPECT_TRUE(curve.bClosed);
        // Four side faces of two triangles each give 8 segments per cube. Both loops pass through
        // x = z = 1, so joining by position alone could run from one into the other and change
        // these counts.
        EXPECT_EQ(curve.vSegments.size(), 8u);
    }
}

TEST(MeshStepSlicer, UnreachedAndUnknownTrianglesHaveNoComponent)
{
    SlicedSurface s;
    AddCells(s.mesh, {{0, 0, 0}, {0, 1, 0}});
    // The next free triangle ID, so it divides the two cubes' 20 triangles, IDs 0 to 19, from the
    // slab's, which are appended after them.
    const unsigned nFirstLoose = s.mesh.GetMaxTriangleID();
    // A thin slab between two planes: no plane cuts it, no flood reaches it.
    VFTriangleMesh slab;
    AddCells(slab, {{0, 0, 0}});
    for (auto it = slab.VerticesBegin(); it != slab.VerticesEnd(); ++it) {
        V3f p;
        slab.GetVertex(*it, p);
        // Squeezes the unit cube to y = 0.6 to 0.8 and moves it to x = 3 to 4. With a step of 0.5
        // the planes pass near 0.5 and 1.0, on either side of it.
        s.mesh.AppendVertex(V3f(p[0] + 3.0f, 0.6f + 0.2f * p[1], p[2]));
    }
    // The slab's vertices were appended in order, so slab vertex i became nBase + i here. The
    // cubes have 12 vertices and the slab 8, so nBase = 20 - 8 = 12.
    const unsigned nBase = s.mesh.GetMaxVertexID() - slab.GetMaxVertexID();
    for (auto it = slab.TrianglesBegin(); it != slab.TrianglesEnd(); ++it) {
        const unsigned* t = slab.GetTriangle(*it);
        s.mesh.AppendTriangle(t[0] + nBase, t[1] + nBase, t[2] + nBase);
    }
    s.Bind(0.5f);
    ASSERT_TRUE(s.Compute());
    ASSERT_EQ(s.slicer.GetComponents().size(), 1u);
    for (unsigned tID = 0; tID < s.mesh.GetMaxTriangleID(); ++tID) {
        EXPECT_EQ(s.slicer.GetTriangleComponent(tID), tID < nFirstLoose ? 0 : -1) << "triangle " << tID;
    }
    // Started after the loop, so the text holds only what the out-of-range ID below causes.
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(s.slicer.GetTriangleComponent(s.mesh.GetMaxTriangleID() + 5), -1);
    EXPECT_NE(capture.Text().find("tID < m_vTriToComponent.size()"), std::string::npos);
}

TEST(MeshStepSlicer, HeldFlagBitIsReportedAndTheAssignmentStillRuns)
{
    SlicedSurface s;
    AddCells(s.mesh, {{0, 0, 0}});
    s.Bind(0.5f);
    // With the bit already taken by the test, the slicer cannot acquire it. That must show up in
    // the output without making Compute fail or leaving triangles unassigned.
    ASSERT_TRUE(s.mesh.AcquireFlagBit(17));
    ASSERT_TRUE(s.Compute());
    EXPECT_NE(s.text.find("bAllocated"), std::string::npos);
    EXPECT_EQ(s.slicer.GetTriangleComponent(0), 0);
}

// Steps that cannot make a finite stack of planes are refused, and earlier results dropped.
struct RefusedStep
{
    const char* pName;
    float fStep;
    float fMin;
    float fMax;
};

class MeshStepSlicerRefusal : public ::testing::TestWithParam<RefusedStep>
{
};

TEST_P(MeshStepSlicerRefusal, BadStepIsRefusedWithAnError)
{
    SlicedSurface s;
    AddCells(s.mesh, {{0, 0, 0}});
    s.Bind(0.5f);
    // A good run comes first, so that the empty results checked below prove that the old ones were
    // dropped and not that none ever existed.
    ASSERT_TRUE(s.Compute());
    ASSERT_FALSE(s.slicer.GetSlices().empty());
    s.slicer.SetStepSize(GetParam().fStep);
    s.slicer.SetMinHeight(GetParam().fMin);
    s.slicer.SetMaxHeight(GetParam().fMax);
    // The height limits are set as well as the step, because some cases are bad only through their
    // combination: a step of 1 is fine until the top is infinite.
    EXPECT_FALSE(s.Compute());
    EXPECT_FALSE(s.slicer.GetError().empty());
    EXPECT_TRUE(s.slicer.GetSlices().empty());
    EXPECT_TRUE(s.slicer.GetComponents().empty());
    // Triangle 0 belonged to a component after the first run; a refused run must clear the
    // triangle assignment too.
    EXPECT_EQ(s.slicer.GetTriangleComponent(0), -1);
}

// Neighbouring floats just above 4096 are about 0.00049 apart, so adding 0.0001 gives 4096 again
// and the planes would never rise. A step of 0.001 over a height of 1000 would ask for about a
// million planes. Comparisons such as step <= 0 are false for NaN, so it needs a case of its own.
INSTANTIATE_TEST_SUITE_P(
    Steps, MeshStepSlicerRefusal,
    ::testing::Values(RefusedStep{"Zero", 0.0f, 0.0f, 1.0f}, RefusedStep{"Negative", -0.5f, 0.0f, 1.0f},
                      RefusedStep{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f},
                      RefusedStep{"BelowFloatSpacing", 1e-4f, 4096.0f, 4097.0f},
                      RefusedStep{"TooManyPlanes", 1e-3f, 0.0f, 1000.0f},
                      RefusedStep{"EndlessTop", 1.0f, 0.0f, std::numeric_limits<float>::infinity()}),
    [](const ::testing::TestParamInfo<RefusedStep>& info) { return info.param.pName; });

TEST(MeshStepSlicer, EmptyMeshGivesNoSlices)
{
    SlicedSurface s;
    s.Bind(0.5f);
    // A mesh without geometry is not an error, unlike a bad step: Compute succeeds, also when the
    // job manager has no work to share out.
    EXPECT_TRUE(s.Compute(std::make_shared<samplingtest::ThreadedJobManager>(3)));
    EXPECT_TRUE(s.slicer.GetSlices().empty());
    EXPECT_TRUE(s.slicer.GetComponents().empty());
}

TEST(MeshStepSlicer, ThreadedAndCallingThreadManagersGiveTheSameResult)
{
    SlicedSurface a, b;
    for (SlicedSurface* s : {&a, &b}) {
        samplingtest::AddSphere(s->mesh, V3f(0, 0, 0), 1.0f, 17, 23);
        // An arch whose legs start at y = -1, the same height as the bottom of the large sphere,
        // and meet in a bridge from y = 0. The small sphere added next starts higher, at about
        // -0.1, so seeds appear at different levels and legs compete for a bridge while several
        // threads run.
        AddCells(s->mesh, {{2, -1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, -1, 0}});
        samplingtest::AddSphere(s->mesh, V3f(-2.5f, 0.5f, 0), 0.6f, 9, 11);
        s->Bind(0.13f);
    }
    ASSERT_TRUE(a.Compute(std::make_shared<samplingtest::ThreadedJobManager>(4)));
    ASSERT_TRUE(b.Compute(std::make_shared<xgm::TrivialParallelJobManager>()));
    const auto& vSlicesA = a.slicer.GetSlices();
    const auto& vSlicesB = b.slicer.GetSlices();
    ASSERT_EQ(vSlicesA.size(), vSlicesB.size());
    for (size_t k = 0; k < vSlicesA.size(); ++k) {
        // The sizes must match before the loop below, because itB advances with the curves of a
        // and is not checked against its own end.
        ASSERT_EQ(vSlicesA[k].Curves.size(), vSlicesB[k].Curves.size());
        auto itB = vSlicesB[k].Curves.begin();
        for (const auto& curve : vSlicesA[k].Curves) {
            EXPECT_EQ(curve.nID, itB->nID);
            EXPECT_EQ(curve.Polyline.GetVertices(), itB->Polyline.GetVertices());
            EXPECT_EQ(curve.vAbove.size(), itB->vAbove.size());
            ++itB;
        }
    }
    const auto& vA = a.slicer.GetComponents();
    const auto& vB = b.slicer.GetComponents();
    ASSERT_EQ(vA.size(), vB.size());
    EXPECT_GE(vA.size(), 3u);
    for (size_t j = 0; j < vA.size(); ++j) {
        EXPECT_EQ(vA[j].nID, vB[j].nID);
        EXPECT_EQ(vA[j].bFromFirstSlice, vB[j].bFromFirstSlice);
        EXPECT_EQ(vA[j].vTriangles, vB[j].vTriangles);
        // Volumes are compared exactly. Floating-point sums depend on the order of their terms, so
        // the threads must not change the order in which a component is added up.
        EXPECT_EQ(vA[j].dVolume, vB[j].dVolume);
        ASSERT_EQ(vA[j].vCurves.size(), vB[j].vCurves.size());
        for (size_t c = 0; c < vA[j].vCurves.size(); ++c) {
            // The two slicers own different curve objects, so curves are compared by ID and not by
            // pointer.
            EXPECT_EQ(vA[j].vCurves[c]->nID, vB[j].vCurves[c]->nID);
        }
    }
}

}  // namespace
