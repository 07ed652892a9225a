// The remesher's smoothing pass, driven through SetROI + RefineStep with the
// other passes switched off by their settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/ScalarFunctions.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "mesh_processing/RefinementConstraint.h"
#include "SamplingTestUtil.h"
#include "UVLayerTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::MeshRefinement;
using xgm::UVLayerMesh;
using xgm::VFTriangleMesh;
using Wm4::Vector2f;
using Wm4::Vector3f;
using Wm4::Vector4f;

// Gives the same damping value wherever it is sampled, so the expected fraction in a damping case
// doesn't depend on the position at which the smoother evaluates the field. The using-declaration
// keeps the base class's other Evaluate overloads visible, which the override below would
// otherwise hide.
class ConstantField : public xgm::IFunctionXYZToScalar
{
public:
    explicit ConstantField(float fValue) : m_fValue(fValue) {}
    using xgm::IFunctionXYZToScalar::Evaluate;
    float Evaluate(float, float, float) const override { return m_fValue; }

private:
    float m_fValue;
};

// Copies the triangle IDs into a vector, so callers can pass them as an ROI or go on looping
// without holding live mesh iterators.
std::vector<unsigned> AllTriangles(const VFTriangleMesh& mesh)
{
    return std::vector<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

// Only the smoothing pass runs: no splits, collapses or flips.
void SmoothOnly(MeshRefinement& refine, float fAlpha)
{
    refine.SetEnableFlips(false);
    // No edge is shorter than 0 or longer than FLT_MAX, so the length range gives the remesher no
    // reason to collapse or split one. The other two passes have switches of their own.
    refine.SetEdgeLengthRange(0.0f, FLT_MAX);
    refine.SetEnableTipCollapse(false);
    refine.SetSmoothingAlpha(fAlpha);
}

// The result is indexed by vertex ID, not by iteration order. An ID without a vertex keeps the
// zero vector, so two snapshots of one mesh can be compared element by element or with a single
// ==.
std::vector<Vector3f> Positions(const VFTriangleMesh& mesh)
{
    std::vector<Vector3f> v(mesh.GetMaxVertexID(), Vector3f::ZERO);
    for (unsigned vID : std::vector<unsigned>(mesh.VerticesBegin(), mesh.VerticesEnd())) {
        v[vID] = mesh.GetVertexRef(vID);
    }
    return v;
}

// A closed fan of six triangles whose centre sits off the rim's centroid.
unsigned BuildOffCentreFan(VFTriangleMesh& mesh, const Vector3f& vOffset = Vector3f::ZERO)
{
    // AddFan returns the centre's ID. The centre is then placed relative to vOffset, so a shifted
    // fan has the same shape and the same pull as one at the origin.
    const unsigned nCenter = meshtest::AddFan(mesh, 6, true, nullptr, vOffset);
    mesh.SetVertex(nCenter, vOffset + Vector3f(0.3f, 0.2f, 0.0f));
    return nCenter;
}

// ---- Damping ---------------------------------------------------------------------------------------

enum class DampingSource
{
    None,
    Field3D,
    VertexAlpha
};

// The expected fractions follow alpha * (1 - d)^2 for a field value d, and alpha * a^2 for a
// vertex colour alpha a. HalfDamping: 0.8 * 0.5^2 = 0.2. VertexAlphaHalf: 1.0 * 0.5^2 = 0.25. The
// two sources run in opposite directions: a field value of 1 stops the vertex, while for the
// colour it is an alpha of 0 that does.
struct DampingCase
{
    // Also used as the test name suffix, which gtest restricts to letters, digits and underscores
    // and requires to be unique within the suite.
    const char* pName;
    float fAlpha;
    DampingSource eSource;
    float fValue;  // field value, or the vertex colour's alpha
    float fK;      // expected fraction of the way to the centroid
};

// gtest finds this operator when it prints a parameter. Without it a failing case would be shown
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const DampingCase& c)
{
    return out << c.pName;
}

class SmoothDampingTest : public ::testing::TestWithParam<DampingCase>
{
};

TEST_P(SmoothDampingTest, MovesAFreeVertexTowardsItsOneRingCentroid)
{
    const DampingCase& c = GetParam();
    VFTriangleMesh mesh;
    const unsigned nCenter = BuildOffCentreFan(mesh);
    const Vector3f vStart = mesh.GetVertexRef(nCenter);
    // The target has to be computed before the step. Since the rim stays where it is, the centroid
    // taken here is still the right one to compare with afterwards.
    const Vector3f vCentroid = MeshUtils::GetOneRingCentroid(mesh, nCenter);
    const std::vector<Vector3f> before = Positions(mesh);

    // Declared before the remesher, which is given its address, so the field is destroyed after
    // it.
    ConstantField field(c.fValue);
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.SetROI(AllTriangles(mesh), false);
    SmoothOnly(refine, c.fAlpha);
    if (c.eSource == DampingSource::Field3D) {
        refine.SetSmoothingDampingFunction3D(&field);
    } else if (c.eSource == DampingSource::VertexAlpha) {
        // The alpha is written after Initialize and SetROI, so the case also needs the smoother to
        // see the colour as it stands when the step runs.
        mesh.SetVertexColor(nCenter, Vector4f(1.0f, 1.0f, 1.0f, c.fValue));
        refine.SetSmoothingDampingFromVertexAlpha(true);
    }
    refine.RefineStep(nullptr);

    const Vector3f vEnd = mesh.GetVertexRef(nCenter);
    // The two end points are compared exactly: undamped smoothing must land on the centroid
    // itself, and full damping must leave the start position bit for bit. Fractions in between go
    // through a blend whose rounding may differ, hence the tolerance below.
    if (c.fK == 1.0f) {
        EXPECT_EQ(vEnd, vCentroid);
    } else if (c.fK == 0.0f) {
        EXPECT_EQ(vEnd, vStart);
    } else {
        const Vector3f vExpected = vStart * (1.0f - c.fK) + vCentroid * c.fK;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(vEnd[i], vExpected[i], 1e-6f) << i;
        }
    }
    // The rim is the mesh boundary.
    for (unsigned vID = 0; vID < before.size(); ++vID) {
        if (vID != nCenter) {
            EXPECT_EQ(mesh.GetVertexRef(vID), before[vID]) << vID;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MeshRefinement, SmoothDampingTest,
                         ::testing::Values(DampingCase{"AlphaOne", 1.0f, DampingSource::None, 0.0f, 1.0f},
                                           DampingCase{"HalfAlpha", 0.5f, DampingSource::None, 0.0f, 0.5f},
                                           DampingCase{"FullDamping", 1.0f, DampingSource::Field3D, 1.0f, 0.0f},
                                           DampingCase{"HalfDamping", 0.8f, DampingSource::Field3D, 0.5f, 0.2f},
                                           DampingCase{"VertexAlphaZero", 1.0f, DampingSource::VertexAlpha, 0.0f,
                                                       0.0f},
                                           DampingCase{"VertexAlphaHalf", 1.0f, DampingSource::VertexAlpha, 0.5f,
                                                       0.25f}),
                         [](const ::testing::TestParamInfo<DampingCase>& info) { return info.param.pName; });

// ---- Vertices that stay -----------------------------------------------------------------------------

// A 4 x 4 grid whose interior vertices are shaken in the plane.
struct GridScene
{
    static constexpr unsigned N = 4;
    // Vertices are numbered row by row with N + 1 to a row, so V(2, 1) = 1 * 5 + 2 = 7. This has
    // to match the order in which AddGrid appends them.
    static unsigned V(unsigned i, unsigned j) { return j * (N + 1) + i; }

    GridScene()
    {
        meshtest::AddGrid(mesh, N, N);
        for (unsigned j = 1; j < N; ++j) {
            for (unsigned i = 1; i < N; ++i) {
                // The two remainders add up to a multiple of 3, so they are (0, 0), (1, 2) or (2,
                // 1), and not both shifts can be zero. Vertex (1, 1) moves by (-0.12, -0.1), (2,
                // 1) by (0, 0.1) and (1, 2) by (0.12, 0). Every interior vertex thus starts off
                // its regular grid place, which gives the smoother something to correct.
                const Vector3f vShake(0.12f * (static_cast<float>((i + 2 * j) % 3) - 1.0f),
                                      0.1f * (static_cast<float>((2 * i + j) % 3) - 1.0f), 0.0f);
                mesh.SetVertex(V(i, j), mesh.GetVertexRef(V(i, j)) + vShake);
            }
        }
        // The default region is the whole mesh. A case's setup may replace it before the test
        // hands it to SetROI.
        vROI = AllTriangles(mesh);
    }
    // The triangles of the cells left of x = nx and below y = ny.
    std::vector<unsigned> Cells(float fMaxX, float fMaxY) const
    {
        std::vector<unsigned> v;
        for (unsigned tID : AllTriangles(mesh)) {
            // Deciding by centroid is unaffected by the shake: beside the line x = 3 the unshaken
            // centroids are at least 1/3 away from it, and the shake shifts a centroid by 0.12 at
            // most.
            const Vector3f c = mesh.GetTriCentroid(tID);
            if (c.X() < fMaxX && c.Y() < fMaxY) {
                v.push_back(tID);
            }
        }
        return v;
    }

    // Members are destroyed in reverse order, so the UV layer goes before the mesh it was built
    // on. The tests declare the scene ahead of the remesher, so both outlive the object that works
    // on them.
    VFTriangleMesh mesh;
    UVLayerMesh layer;
    std::vector<unsigned> vROI;
};

using GridVertex = std::pair<unsigned, unsigned>;

// One scene setup with the vertices that must keep their exact position and those that must leave
// it. The two lists need not cover the grid; a vertex in neither is simply not checked.
struct FixedCase
{
    const char* pName;
    std::function<void(GridScene&, MeshRefinement&)> setup;
    std::vector<GridVertex> vStay;
    std::vector<GridVertex> vMove;
};

std::ostream& operator<<(std::ostream& out, const FixedCase& c)
{
    return out << c.pName;
}

class SmoothFixedVerticesTest : public ::testing::TestWithParam<FixedCase>
{
};

TEST_P(SmoothFixedVerticesTest, KeepsFixedVerticesWhileFreeOnesMove)
{
    GridScene scene;
    MeshRefinement refine;
    refine.Initialize(&scene.mesh, nullptr);
    // The setup has to run between Initialize and SetROI: it adds layers and constraints to the
    // initialized remesher, and it may replace scene.vROI, which the next line reads. Run later,
    // the ROI border cases would silently smooth the whole grid.
    GetParam().setup(scene, refine);
    refine.SetROI(scene.vROI, false);
    SmoothOnly(refine, 1.0f);
    const std::vector<Vector3f> before = Positions(scene.mesh);

    refine.RefineStep(nullptr);

    for (const GridVertex& ij : GetParam().vStay) {
        const unsigned vID = GridScene::V(ij.first, ij.second);
        EXPECT_EQ(scene.mesh.GetVertexRef(vID), before[vID]) << "(" << ij.first << ", " << ij.second << ")";
    }
    for (const GridVertex& ij : GetParam().vMove) {
        const unsigned vID = GridScene::V(ij.first, ij.second);
        // The free vertices are checked as well, because a smoother that did nothing at all would
        // pass the first loop.
        EXPECT_NE(scene.mesh.GetVertexRef(vID), before[vID]) << "(" << ij.first << ", " << ij.second << ")";
    }
}

std::vector<GridVertex> BoundaryOfGrid()
{
    std::vector<GridVertex> v;
    // The four corners are pushed twice, giving 20 entries for 16 vertices. That merely repeats a
    // comparison.
    for (unsigned k = 0; k <= GridScene::N; ++k) {
        v.push_back({k, 0});
        v.push_back({k, GridScene::N});
        v.push_back({0, k});
        v.push_back({GridScene::N, k});
    }
    return v;
}

std::vector<GridVertex> InteriorOfGrid()
{
    std::vector<GridVertex> v;
    for (unsigned j = 1; j < GridScene::N; ++j) {
        for (unsigned i = 1; i < GridScene::N; ++i) {
            v.push_back({i, j});
        }
    }
    return v;
}

const FixedCase kFixedCases[] = {
    {"MeshBoundary", [](GridScene&, MeshRefinement&) {}, BoundaryOfGrid(), InteriorOfGrid()},
    {"UVSeam",
     [](GridScene& s, MeshRefinement& r) {
         // The chart numbers are indexed by triangle ID, so the loop pushes one for each ID in
         // ascending order. The freshly built grid has no gaps in its IDs.
         std::vector<int> vCharts;
         for (unsigned tID = 0; tID < s.mesh.GetMaxTriangleID(); ++tID) {
             // Centroids left of x = 2 go to chart 0 and the rest to chart 1, so the seam is grid
             // column i = 2. Its three interior vertices belong to both charts and must stay,
             // although they are ordinary interior vertices of the 3D mesh.
             vCharts.push_back(s.mesh.GetTriCentroid(tID).X() < 2.0f ? 0 : 1);
         }
         uvtest::BuildChartLayer(s.mesh, s.layer, vCharts);
         r.AddUVLayer(&s.layer);
     },
     {{2, 1}, {2, 2}, {2, 3}},
     {{1, 1}, {3, 2}, {1, 3}, {3, 3}}},
    {"ConstrainedEdge",
     [](GridScene&, MeshRefinement& r) { r.AddConstrainedEdge(GridScene::V(1, 1), GridScene::V(2, 2)); },
     {{1, 1}, {2, 2}},
     {{3, 3}, {1, 2}, {2, 1}}},
    {"SharedConstraint",
     [](GridScene&, MeshRefinement& r) {
         // Two edges that meet at (1, 3), so three vertices are fixed. The constraint is built on
         // its own and handed over through a shared pointer, unlike the single edge of the case
         // above.
         const std::vector<xgm::RefinementConstraint::EdgePair> vChain = {{GridScene::V(1, 2), GridScene::V(1, 3)},
                                                                          {GridScene::V(1, 3), GridScene::V(2, 3)}};
         r.AddConstraint(std::make_shared<xgm::RefinementConstraint>(vChain, true));
     },
     {{1, 2}, {1, 3}, {2, 3}},
     {{3, 1}, {2, 2}, {1, 1}}},
    {"PreservedROIBorder",
     [](GridScene& s, MeshRefinement& r) {
         // The region is the lower left 3 x 3 cells. Its border along x = 3 and y = 3 runs through
         // the interior of the grid, so those vertices stay because of the ROI setting and not
         // because they are mesh boundary.
         s.vROI = s.Cells(3.0f, 3.0f);
         r.SetPreserveROIBoundary(true);
     },
     {{3, 1}, {3, 2}, {1, 3}, {2, 3}, {3, 3}},
     {{1, 1}, {2, 2}, {1, 2}, {2, 1}}},
    {"FreeROIBorder",
     [](GridScene& s, MeshRefinement& r) {
         // The same region with the setting off: the vertices on x = 3 and y = 3 are now expected
         // to move, while (0, 1) and (1, 0) still stay, being on the boundary of the mesh itself.
         s.vROI = s.Cells(3.0f, 3.0f);
         r.SetPreserveROIBoundary(false);
     },
     {{0, 1}, {1, 0}},
     {{3, 1}, {3, 2}, {1, 3}, {2, 3}, {3, 3}, {1, 1}}},
};

INSTANTIATE_TEST_SUITE_P(MeshRefinement, SmoothFixedVerticesTest, ::testing::ValuesIn(kFixedCases),
                         [](const ::testing::TestParamInfo<FixedCase>& info) { return info.param.pName; });

// ---- The normal-flip guard ---------------------------------------------------------------------------

// A fan whose rim is a V: the centre sits in the V's bottom, and the rim's
// centroid lies in the notch above it, outside the fan. Moving the centre
// there turns the triangle (centre, inner right top, notch) over.
unsigned BuildChevronFan(VFTriangleMesh& mesh)
{
    // The rim points average to (0, 13/6), well above the notch at (0, 1). For the triangle
    // (centre, (2, 3), (0, 1)) the z of the cross product goes from +1 with the centre at y = 0.5
    // to about -2.33 at y = 13/6, so it turns over. Its mirror image on the left does the same.
    const unsigned c = mesh.AppendVertex(Vector3f(0.0f, 0.5f, 0.0f));
    const Vector3f rim[] = {Vector3f(0.0f, 0.0f, 0.0f),  Vector3f(3.0f, 3.0f, 0.0f),  Vector3f(2.0f, 3.0f, 0.0f),
                            Vector3f(0.0f, 1.0f, 0.0f),  Vector3f(-2.0f, 3.0f, 0.0f), Vector3f(-3.0f, 3.0f, 0.0f)};
    std::vector<unsigned> ids;
    for (const Vector3f& p : rim) {
        ids.push_back(mesh.AppendVertex(p));
    }
    for (size_t k = 0; k < ids.size(); ++k) {
        // The modulo closes the fan by joining the last rim vertex to the first. The rim runs
        // counter-clockwise, so all six normals start out along +Z, and the test can recognise a
        // fold by a negative Z.
        mesh.AppendTriangle(c, ids[k], ids[(k + 1) % ids.size()]);
    }
    return c;
}

// In the third case the guard is requested but group boundaries are preserved too, and the
// expected result is that of no guard: the chevron moves and folds.
struct FlipGuardCase
{
    const char* pName;
    bool bPreventFlips;
    bool bPreserveGroupBoundaries;
    bool bChevronStays;
};

std::ostream& operator<<(std::ostream& out, const FlipGuardCase& c)
{
    return out << c.pName;
}

class SmoothFlipGuardTest : public ::testing::TestWithParam<FlipGuardCase>
{
};

TEST_P(SmoothFlipGuardTest, KeepsAVertexWhoseMoveWouldFold)
{
    VFTriangleMesh mesh;
    const unsigned nChevron = BuildChevronFan(mesh);
    // A control fan, clear of the chevron, whose move to its centroid folds nothing. It has to
    // move in all three cases, which shows that the smoothing ran even where the chevron stays.
    const unsigned nFan = BuildOffCentreFan(mesh, Vector3f(10.0f, 0.0f, 0.0f));
    const std::vector<Vector3f> before = Positions(mesh);

    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.SetROI(AllTriangles(mesh), false);
    SmoothOnly(refine, 1.0f);
    refine.SetPreventNormalFlips(GetParam().bPreventFlips);
    refine.SetPreserveGroupBoundaries(GetParam().bPreserveGroupBoundaries);
    refine.RefineStep(nullptr);

    EXPECT_NE(mesh.GetVertexRef(nFan), before[nFan]);
    // Compares two truth values: whether the chevron's centre is unchanged, and whether the case
    // expects that. The fold check below must then give the opposite answer.
    EXPECT_EQ(mesh.GetVertexRef(nChevron) == before[nChevron], GetParam().bChevronStays);
    bool bFolded = false;
    for (unsigned tID : AllTriangles(mesh)) {
        bFolded = bFolded || mesh.GetTriNormal(tID).Z() < 0.0f;
    }
    EXPECT_EQ(bFolded, !GetParam().bChevronStays);
}

INSTANTIATE_TEST_SUITE_P(MeshRefinement, SmoothFlipGuardTest,
                         ::testing::Values(FlipGuardCase{"Prevented", true, false, true},
                                           FlipGuardCase{"Allowed", false, false, false},
                                           FlipGuardCase{"OffWithGroupBorders", true, true, false}),
                         [](const ::testing::TestParamInfo<FlipGuardCase>& info) { return info.param.pName; });

struct MoveCase
{
    const char* pName;
    Vector3f vTarget;
    bool bFlip;
};

TEST(MeshRefinementMoveCreatesFlip, DetectsFoldedAndDegenerateTriangles)
{
    VFTriangleMesh mesh;
    const unsigned nCenter = meshtest::AddFan(mesh, 6, true);
    // Lifting the centre tilts the triangles without turning them over, so it is no flip. Placing
    // it on a rim vertex leaves the triangles at that vertex without area, and such a degenerate
    // triangle counts as a flip. The cases share one mesh, so each relies on MoveCreatesFlip only
    // testing the target and leaving the centre in place.
    const MoveCase cases[] = {
        {"InsideTheRim", Vector3f(0.2f, 0.1f, 0.0f), false},
        {"Lifted", Vector3f(0.0f, 0.0f, 0.5f), false},
        {"BeyondTheRim", Vector3f(2.0f, 0.0f, 0.0f), true},
        {"OntoARimVertex", mesh.GetVertexRef(nCenter + 1), true},
    };
    for (const MoveCase& c : cases) {
        EXPECT_EQ(MeshRefinement::MoveCreatesFlip(mesh, nCenter, c.vTarget), c.bFlip) << c.pName;
    }
}

// ---- Displacement record ------------------------------------------------------------------------------

TEST(MeshRefinementSmooth, WritesIntoTheDisplacementRecord)
{
    VFTriangleMesh mesh;
    const unsigned nCenter = BuildOffCentreFan(mesh);
    // A unit normal tilted away from the flat fan's own, and different from the stale record's (1,
    // 0, 0), so the check at the end can tell where the recorded normal came from.
    const Vector3f vNormal(0.0f, 0.6f, 0.8f);
    mesh.SetNormal(nCenter, vNormal);
    xgm::MeshDisplacement displace(&mesh);
    mesh.AddVertexAttribute(&displace);
    // A stale record of an earlier stroke, and one rim vertex displaced now.
    displace.InitVertex(nCenter, Vector3f(7.0f, 7.0f, 7.0f), Vector3f(1.0f, 0.0f, 0.0f));
    // The new stamp makes the centre's record above out of date, while the rim vertex, written
    // after it, is current. Swapping these steps would turn the stale values into valid input.
    displace.BeginNewStamp();
    const unsigned nRim = nCenter + 1;
    displace.SetVertexPosition(nRim, mesh.GetVertexRef(nRim) + Vector3f(0.5f, 0.0f, 0.25f));
    // Read through the displacement and not the mesh, so the target includes the displaced rim
    // vertex. It must be taken before the step writes the centre's new position.
    const Vector3f vCentroid = MeshUtils::GetOneRingCentroid(displace, nCenter);
    const std::vector<Vector3f> meshBefore = Positions(mesh);
    const Vector3f vRimDisplaced = displace.GetDisplacement(nRim).vDisplacedPos;

    MeshRefinement refine;
    refine.Initialize(&mesh, &displace);
    refine.SetROI(AllTriangles(mesh), false);
    SmoothOnly(refine, 1.0f);
    refine.RefineStep(nullptr);

    // With a displacement given to Initialize, the result goes into the record and the mesh's own
    // positions remain as they were.
    EXPECT_EQ(Positions(mesh), meshBefore);
    ASSERT_TRUE(displace.IsCurrent(nCenter));
    Vector3f vPosition, vReadNormal;
    displace.GetVertex(nCenter, vPosition, &vReadNormal);
    EXPECT_EQ(vPosition, vCentroid);
    EXPECT_EQ(vReadNormal, vNormal);
    // The base position must be fetched afresh from the mesh. Reusing the stale record would give
    // (7, 7, 7) here.
    EXPECT_EQ(displace.GetDisplacement(nCenter).vBasePos, mesh.GetVertexRef(nCenter));
    EXPECT_EQ(displace.GetDisplacement(nRim).vDisplacedPos, vRimDisplaced);
    // The mesh was given a pointer to displace, which is declared after the mesh and so destroyed
    // before it. It is unregistered while both still exist.
    mesh.RemoveVertexAttribute(&displace);
}

TEST(MeshRefinementSmooth, TellsTheTrackerAboutEveryROIVertex)
{
    VFTriangleMesh mesh;
    BuildOffCentreFan(mesh);
    xgm::MeshChangeTracker tracker;
    tracker.Initialize(&mesh);
    // Tracking starts before the step, since the tracker can save the previous state of a triangle
    // only if it is told ahead of the change.
    tracker.BeginTracking(false);
    const std::vector<Vector3f> before = Positions(mesh);

    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.SetChangeTracker(&tracker);
    // One triangle: all three of its vertices are on the preserved ROI
    // border, so nothing moves, yet every triangle around them is reported.
    refine.SetROI({0}, false);
    SmoothOnly(refine, 1.0f);
    refine.RefineStep(nullptr);

    EXPECT_EQ(Positions(mesh), before);
    // Triangle 0 contains the centre, and all six triangles of the fan meet there, so reporting
    // the surroundings of its three vertices covers the whole fan.
    EXPECT_EQ(tracker.GetSavedTriangles().size(), 6u);
}

// ---- UV layers ------------------------------------------------------------------------------------------

TEST(MeshRefinementSmooth, UVsFollowMovedVertices)
{
    GridScene scene;
    UVLayerMesh layerB;
    // A single chart means there is no seam, so the interior vertices stay free to move.
    const std::vector<int> vCharts(scene.mesh.GetMaxTriangleID(), 0);
    uvtest::BuildChartLayer(scene.mesh, scene.layer, vCharts);  // (x, y)
    // An affine map, for example (1, 1) to (3, 2). Interpolating UVs linearly inside a triangle
    // reproduces such a map up to rounding, so after the move each corner's UV must equal the map
    // of its new position. The second layer is stretched and mirrored, so a mix-up between the
    // layers would show.
    const auto mapB = [](const Vector3f& p) { return Vector2f(2.0f * p.X() + 1.0f, 3.0f - p.Y()); };
    uvtest::BuildChartLayer(scene.mesh, layerB, vCharts, [&](int, const Vector3f& p) { return mapB(p); });
    const std::vector<Vector3f> before = Positions(scene.mesh);

    MeshRefinement refine;
    refine.Initialize(&scene.mesh, nullptr);
    refine.AddUVLayers({&scene.layer, &layerB});
    refine.SetROI(scene.vROI, false);
    SmoothOnly(refine, 0.6f);
    refine.RefineStep(nullptr);

    unsigned nMoved = 0;
    for (unsigned tID : AllTriangles(scene.mesh)) {
        const unsigned* pTri = scene.mesh.GetTriangle(tID);
        for (unsigned k = 0; k < 3; ++k) {
            const Vector3f& p = scene.mesh.GetVertexRef(pTri[k]);
            // Counts triangle corners, not vertices, so a moved vertex is counted once per
            // triangle around it. That is enough for the check below that something moved at all;
            // otherwise unchanged UVs would pass.
            nMoved += p != before[pTri[k]] ? 1 : 0;
            // A layer has vertex IDs of its own, so the UV is looked up by triangle and corner
            // rather than by the mesh's vertex ID.
            const Vector3f uvA = scene.layer.GetVertexRef(scene.layer.GetUVVertex(tID, k));
            const Vector3f uvB = layerB.GetVertexRef(layerB.GetUVVertex(tID, k));
            EXPECT_NEAR(uvA.X(), p.X(), 1e-5f) << "vertex " << pTri[k];
            EXPECT_NEAR(uvA.Y(), p.Y(), 1e-5f) << "vertex " << pTri[k];
            EXPECT_NEAR(uvB.X(), mapB(p).X(), 1e-5f) << "vertex " << pTri[k];
            EXPECT_NEAR(uvB.Y(), mapB(p).Y(), 1e-5f) << "vertex " << pTri[k];
            EXPECT_EQ(uvA.Z(), 0.0f);
        }
    }
    EXPECT_GT(nMoved, 0u);
    EXPECT_TRUE(scene.layer.CheckConsistency());
    EXPECT_TRUE(layerB.CheckConsistency());
}

// ---- Tangential smoothing --------------------------------------------------------------------------------

// Ten smoothing steps at alpha 0.5 on a unit sphere of 12 stacks and 24 slices,
// over the whole sphere or over its upper half with the border preserved. A
// pull straight to the one-ring centroid moves every vertex inwards (up to
// 0.2 here, near the poles) and shrinks the sphere; the pull within the
// tangent plane keeps the vertices on the sphere while they still slide
// along it.
struct TangentialCase
{
    const char* szName;
    bool bUpperHalf;
};

std::ostream& operator<<(std::ostream& out, const TangentialCase& c)
{
    return out << c.szName;
}

class SmoothTangentialTest : public ::testing::TestWithParam<TangentialCase>
{
protected:
    struct Outcome
    {
        double fMaxOffSphere = 0.0;  // largest | |p| - 1 | over all vertices
        double fMeanMove = 0.0;      // mean distance a vertex of the region moved
        std::vector<unsigned char> bytes;
    };

    // Builds a new sphere on each call, so runs differ only in the two arguments and their stored
    // bytes can be compared directly.
    Outcome Run(bool bTangential, xgm::IParallelJobManager* pJobs)
    {
        VFTriangleMesh mesh;
        samplingtest::AddSphere(mesh, Vector3f::ZERO, 1.0f, 12, 24);
        const std::vector<Vector3f> vStart = Positions(mesh);
        std::vector<unsigned> vROI;
        for (unsigned tID : AllTriangles(mesh)) {
            // With 12 stacks a ring of vertices lies on the equator, so no triangle straddles z =
            // 0 and the border of the upper half is that ring.
            if (!GetParam().bUpperHalf || mesh.GetTriCentroid(tID).Z() > 0.0f) {
                vROI.push_back(tID);
            }
        }
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        if (pJobs != nullptr) {
            refine.SetJobManager(pJobs);
        }
        refine.SetROI(vROI, false);
        SmoothOnly(refine, 0.5f);
        refine.SetTangentialSmoothing(bTangential);
        for (int step = 0; step < 10; ++step) {
            refine.RefineStep(nullptr);
        }
        Outcome out;
        // Read after the steps. Smoothing alone changes no connectivity, so these are still the
        // vertices that the region started with.
        const std::set<unsigned>& vertices = refine.GetROIVertexSet();
        for (unsigned vID : std::vector<unsigned>(mesh.VerticesBegin(), mesh.VerticesEnd())) {
            const Vector3f& p = mesh.GetVertexRef(vID);
            // Taken over the whole mesh, while the mean move below is taken over the region's
            // vertices, so the fixed lower half doesn't dilute it.
            out.fMaxOffSphere = std::max(out.fMaxOffSphere, std::fabs(static_cast<double>(p.Length()) - 1.0));
            if (vertices.count(vID) != 0) {
                out.fMeanMove += (p - vStart[vID]).Length() / static_cast<double>(vertices.size());
            }
        }
        out.bytes = uvtest::StoredBytes(mesh);
        return out;
    }
};

TEST_P(SmoothTangentialTest, KeepsVerticesOnACurvedSurfaceWhereThePlainPullShrinksIt)
{
    const Outcome plain = Run(false, nullptr);
    const Outcome tangential = Run(true, nullptr);
    // The sphere's own polygon lies within 1 - cos(7.5 degrees) = 0.0086 of
    // it; the plain pull goes well beyond, the tangential one stays close.
    EXPECT_GT(plain.fMaxOffSphere, 0.015);
    EXPECT_LT(tangential.fMaxOffSphere, 0.004);
    // The region's vertices do slide along the sphere (a tenth of an edge
    // length on average, or more).
    EXPECT_GT(tangential.fMeanMove, 0.03);

    samplingtest::ThreadedJobManager threaded(4);
    // The stored bytes are compared instead of positions within a tolerance, so four workers must
    // reproduce the run without a job manager bit for bit.
    EXPECT_EQ(tangential.bytes, Run(true, &threaded).bytes);
}

INSTANTIATE_TEST_SUITE_P(MeshRefinement, SmoothTangentialTest,
                         ::testing::Values(TangentialCase{"WholeSphere", false},
                                           TangentialCase{"UpperHalfBorderPreserved", true}),
                         [](const ::testing::TestParamInfo<TangentialCase>& info) { return info.param.szName; });

// The same ten steps over the whole sphere with the generator's normals: each
// moved vertex goes from its tangent plane back onto the sphere that the
// normals describe (the plane alone leaves it up to 0.004 off, see above) and
// takes the sphere's normal there.
TEST(MeshRefinementSmooth, TangentialSmoothingReturnsVerticesOntoTheSurfaceTheirNormalsDescribe)
{
    // This mesh type is used because CheckMeshConsistency at the end inspects it.
    meshtest::InspectableMesh mesh;
    samplingtest::AddSphere(mesh, Vector3f::ZERO, 1.0f, 12, 24);
    const std::vector<unsigned> vVertices(mesh.VerticesBegin(), mesh.VerticesEnd());
    const std::vector<Vector3f> vStart = Positions(mesh);
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.SetROI(AllTriangles(mesh), false);
    SmoothOnly(refine, 0.5f);
    refine.SetTangentialSmoothing(true);
    for (int step = 0; step < 10; ++step) {
        refine.RefineStep(nullptr);
    }
    double fMaxOff = 0.0, fMaxDegrees = 0.0, fMeanMove = 0.0;
    for (unsigned vID : vVertices) {
        Vector3f p, n;
        mesh.GetVertex(vID, p, &n);
        fMaxOff = std::max(fMaxOff, std::fabs(static_cast<double>(p.Length()) - 1.0));
        // The sphere is centred at the origin, so the position is also the direction of the true
        // normal there. Dividing by both lengths makes this the cosine of the angle between the
        // two.
        const double fCos = static_cast<double>(n.Dot(p) / (n.Length() * p.Length()));
        // Rounding can lift the cosine slightly above 1, where acos returns NaN. std::max would
        // then keep the old maximum and the vertex would go unmeasured, hence the clamp.
        fMaxDegrees = std::max(fMaxDegrees, std::acos(std::min(1.0, fCos)) * 180.0 / 3.14159265358979323846);
        fMeanMove += (p - vStart[vID]).Length() / static_cast<double>(vVertices.size());
    }
    // A step of length d within the tangent plane ends about d^2 / 2 off a unit sphere, for
    // example 0.00125 for d = 0.05. The bound is tight enough to require the return onto the
    // surface after the step.
    EXPECT_LT(fMaxOff, 2e-4);
    EXPECT_LT(fMaxDegrees, 0.5);
    // The vertices do slide along the sphere.
    EXPECT_GT(fMeanMove, 0.03);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
}

// ---- Thread count ------------------------------------------------------------------------------------------

TEST(MeshRefinementSmooth, ResultsDoNotDependOnTheWorkerCount)
{
    VFTriangleMesh meshes[2];
    UVLayerMesh layers[2];
    std::vector<unsigned char> start;
    // Declared outside the loop, so the job manager outlives the remesher that is given its
    // address.
    samplingtest::ThreadedJobManager threaded(4);
    for (int m = 0; m < 2; ++m) {
        VFTriangleMesh& mesh = meshes[m];
        samplingtest::AddSphere(mesh, Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 10, 14);
        for (unsigned vID : std::vector<unsigned>(mesh.VerticesBegin(), mesh.VerticesEnd())) {
            // Scales each vertex along its radius by a factor between 0.9 and 1.1. The factor
            // depends on the ID alone, so both meshes start out identical, yet uneven enough for
            // the smoother to have work.
            mesh.SetVertex(vID, mesh.GetVertexRef(vID) * (1.0f + 0.1f * std::sin(3.0f * static_cast<float>(vID))));
        }
        start = uvtest::StoredBytes(mesh);
        std::vector<int> vCharts(mesh.GetMaxTriangleID(), 0);
        uvtest::BuildChartLayer(mesh, layers[m], vCharts,
                                [](int, const Vector3f& p) { return Vector2f(p.X() + p.Z(), p.Y()); });

        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.AddUVLayer(&layers[m]);
        if (m == 1) {
            refine.SetJobManager(&threaded);
        }
        refine.SetROI(AllTriangles(mesh), false);
        SmoothOnly(refine, 0.7f);
        // With the guard on, the comparison also covers which moves are refused, not just where
        // vertices end up.
        refine.SetPreventNormalFlips(true);
        for (int step = 0; step < 3; ++step) {
            refine.RefineStep(nullptr);
        }
    }
    // Without this check the two comparisons below would also hold if no vertex had moved.
    EXPECT_NE(uvtest::StoredBytes(meshes[0]), start);
    EXPECT_EQ(uvtest::StoredBytes(meshes[0]), uvtest::StoredBytes(meshes[1]));
    EXPECT_EQ(uvtest::StoredBytes(layers[0]), uvtest::StoredBytes(layers[1]));
}

// ---- Beside a border no pass may change ------------------------------------------------------

// A vertex v over a border that runs straight from a through b to c, under a
// corner f: its one-ring's centroid lies close to the border, and moving there
// would narrow its triangle (a, b, v) into a sliver that the border keeps
// (a fixed boundary, a preserved ROI border). Asked to refuse such slivers,
// the remesher keeps the vertex; where the border may change, or the pull
// leaves the triangle wide enough, the vertex moves.
struct BorderPullCase
{
    const char* name;
    // The four ring vertices average to (1, fApex / 4). For 0.8 that is y = 0.2, an angle at a of
    // atan(0.2) = 11.3 degrees, below the 15 the test demands. For 1.6 it is y = 0.4 and 21.8
    // degrees, which is wide enough. The start at y = 0.5 has 26.6 degrees.
    float fApex;  // height of f; the centroid is at a quarter of it
    int nBoundaryMode;
    bool bPreserveROIBorder;
    bool bRefuseSlivers;
    bool bMoves;
};

class SmoothBesideAFrozenBorder : public ::testing::TestWithParam<BorderPullCase>
{
};

TEST_P(SmoothBesideAFrozenBorder, NoVertexIsPulledOntoAStraightRunOfIt)
{
    const BorderPullCase& c = GetParam();
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = mesh.AppendVertex(Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned cc = mesh.AppendVertex(Vector3f(2.0f, 0.0f, 0.0f));
    const unsigned f = mesh.AppendVertex(Vector3f(1.0f, c.fApex, 0.0f));
    const Vector3f vStart(1.0f, 0.5f, 0.0f);
    const unsigned v = mesh.AppendVertex(vStart);
    // The four triangles close the ring around v, so it is the one interior vertex and a, b, cc
    // and f form the mesh boundary.
    mesh.AppendTriangle(a, b, v);
    mesh.AppendTriangle(b, cc, v);
    mesh.AppendTriangle(cc, f, v);
    mesh.AppendTriangle(f, a, v);
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    SmoothOnly(refine, 1.0f);
    refine.SetBoundaryMode(c.nBoundaryMode);
    refine.SetPreserveROIBoundary(c.bPreserveROIBorder);
    refine.SetRefuseBorderSlivers(c.bRefuseSlivers);
    // The region is the whole mesh, so its border coincides with the mesh boundary.
    refine.SetROI(AllTriangles(mesh), false);
    refine.RefineStep(nullptr);

    Vector3f p;
    mesh.GetVertex(v, p);
    if (c.bMoves) {
        // A vertex that may move must go all the way to the centroid, as alpha is 1. A partial
        // pull that stops short of the sliver would fail here.
        EXPECT_NEAR(p.Y(), 0.25f * c.fApex, 1e-5f);
    } else {
        EXPECT_EQ(p, vStart);
    }
    // Whatever happened, the border triangle is no narrower than 15 degrees
    // where the border is kept.
    const Vector3f pa = mesh.GetVertexRef(a);
    // The edge from a to b lies on the x axis, so the direction from a to v is the triangle's
    // angle at a.
    const float fAngle = std::atan2(p.Y() - pa.Y(), p.X() - pa.X()) * 180.0f / 3.14159265f;
    if (c.bRefuseSlivers && (c.nBoundaryMode == MeshRefinement::BoundaryFixed || c.bPreserveROIBorder)) {
        EXPECT_GE(fAngle, 15.0f);
    }
}

// The first two cases differ only in the request to refuse slivers, the first and fourth only in
// the boundary mode, and the first and last only in the height of f, so a failure points to one
// condition.
const BorderPullCase kBorderPullCases[] = {
    {"PulledTowardsAFixedBoundary", 0.8f, MeshRefinement::BoundaryFixed, false, true, false},
    {"PulledTowardsAFixedBoundaryNotGuarded", 0.8f, MeshRefinement::BoundaryFixed, false, false, true},
    {"PulledTowardsAPreservedROIBorder", 0.8f, MeshRefinement::BoundaryFixed, true, true, false},
    {"PulledTowardsAFreeBoundary", 0.8f, MeshRefinement::BoundaryFree, false, true, true},
    {"PullThatLeavesTheTriangleWide", 1.6f, MeshRefinement::BoundaryFixed, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SmoothBesideAFrozenBorder, ::testing::ValuesIn(kBorderPullCases),
                         [](const ::testing::TestParamInfo<BorderPullCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
