// The boundary merge: the join step's midpoint rule, seam and border-curve
// pulls, the remeshing pass and loop read-back, the failure flag, and the
// repair of loops of unequal length.

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/BorderEdgeCurveSet.h"
#include "mesh_processing/EdgeWelder.h"
#include "mesh_processing/MeshBoundaryMerge.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshSpatialDS.h"
#include "wm4/Wm4DistVector3Triangle3.h"

namespace {

using V3 = Wm4::Vector3f;
const double kPi = 3.14159265358979323846;

struct Tube
{
    std::vector<unsigned> vLow;   // ring at z0
    std::vector<unsigned> vHigh;  // ring at z1
};

// An open tube of radius 1 between z0 and z1 with N vertices per ring, the
// rings turned by fPhase (radians).
Tube AddTube(xgm::VFTriangleMesh& mesh, int N, float z0, float z1, float fPhase = 0.0f, unsigned nGroup = 0)
{
    Tube tube;
    // On an empty mesh the low ring takes ids 0 to N - 1 and the high ring N to 2N - 1, so v % N
    // is the place around the ring in both. The UV test uses this.
    for (int i = 0; i < N; ++i) {
        double a = fPhase + 2.0 * kPi * i / N;
        tube.vLow.push_back(mesh.AppendVertex(V3((float)std::cos(a), (float)std::sin(a), z0)));
    }
    for (int i = 0; i < N; ++i) {
        double a = fPhase + 2.0 * kPi * i / N;
        tube.vHigh.push_back(mesh.AppendVertex(V3((float)std::cos(a), (float)std::sin(a), z1)));
    }
    for (int i = 0; i < N; ++i) {
        int j = (i + 1) % N;
        // Side i gets triangles 2i and 2i + 1 on an empty mesh, facing outward. The group test
        // picks its half of the tube by these ids.
        mesh.AppendTriangleInGroup(tube.vLow[i], tube.vLow[j], tube.vHigh[j], nGroup, xgm::IMesh::InvalidID);
        mesh.AppendTriangleInGroup(tube.vLow[i], tube.vHigh[j], tube.vHigh[i], nGroup, xgm::IMesh::InvalidID);
    }
    return tube;
}

V3 Pos(const xgm::VFTriangleMesh& mesh, unsigned v)
{
    V3 p;
    mesh.GetVertex(v, p);
    return p;
}

// Collects debug output lines while alive.
class OutputCapture
{
public:
    OutputCapture()
    {
        // The handler holds this object's address, so the capture must not be moved, and the
        // destructor has to restore the old handler before the text goes away.
        m_Old = xgm::SetDebugOutputHandler([this](const char* p) { m_Text += p; });
    }
    ~OutputCapture() { xgm::SetDebugOutputHandler(m_Old); }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
    xgm::DebugOutputHandler m_Old;
};

// Remeshing that neither splits, collapses nor smooths: positions after
// Compute are those the join step gave.
void NoRemesh(xgm::MeshBoundaryMerge& merge)
{
    merge.SetStepParameters(0, 1e30f, 0.0f, 0.0f);
}

// Requires an open edge between neighbours all the way round, the closing pair included. Fewer
// than three ids are rejected, so an emptied, failed loop does not pass.
bool IsBoundaryLoop(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    if (vLoop.size() < 3) {
        return false;
    }
    for (size_t i = 0; i < vLoop.size(); ++i) {
        unsigned a = vLoop[i], b = vLoop[(i + 1) % vLoop.size()];
        if (!mesh.IsVertex(a) || !mesh.IsBoundaryEdge(a, b)) {
            return false;
        }
    }
    return true;
}

// One case of the midpoint rule. Both sides move, so each takes half the step factor: at 1 the
// loops meet in the middle, at 0.5 each covers a quarter of the gap.
struct StepCase
{
    float fT;
    float fFraction;  // of the distance to the partner
};

class JoinStepTest : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(JoinStepTest, MovesTowardNearestPartnerBeforeEitherSideMoves)
{
    xgm::VFTriangleMesh meshA, meshB;
    // The rings have equal counts and no turn between them, so each vertex has its partner
    // straight above or below at 0.2 and the move is purely vertical.
    Tube a = AddTube(meshA, 12, -1.0f, 0.0f);
    Tube b = AddTube(meshB, 12, 0.2f, 1.2f);
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, b.vLow);
    NoRemesh(merge);
    merge.Compute(GetParam().fT);
    double dStep = 0.0;
    merge.GetMaxStep(dStep);
    // With a factor of 0.8 the move is 0.2 * 0.4 = 0.08: side A ends at z = 0.08 and side B at
    // 0.12.
    const float fMove = 0.2f * GetParam().fFraction;
    // The step reported by the merge is the distance moved, not the gap to the partner.
    EXPECT_NEAR(dStep, fMove, 1e-5);
    for (unsigned v : a.vHigh) {
        EXPECT_NEAR(Pos(meshA, v)[2], fMove, 1e-5);
    }
    // Had the second side read the moved first side, it would move less.
    for (unsigned v : b.vLow) {
        EXPECT_NEAR(Pos(meshB, v)[2], 0.2f - fMove, 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(StepFactors, JoinStepTest,
                         ::testing::Values(StepCase{1.0f, 0.5f}, StepCase{0.8f, 0.4f}, StepCase{0.5f, 0.25f}));

// Whether some triangle of the mesh faces against its normal before (the
// normals in the same order as the triangle ids).
bool SomeTriangleTurnedOver(const xgm::VFTriangleMesh& mesh, const std::vector<V3>& vBefore)
{
    // Triangles are matched by id, so the mesh must have kept its numbering since the normals were
    // taken. Ids added later have no earlier normal and are left out.
    for (unsigned t = 0; t < mesh.GetMaxTriangleID() && t < vBefore.size(); ++t) {
        V3 p[3];
        mesh.GetTriVertices(t, p);
        // The test is negated so that a triangle squeezed to zero area, or one with a NaN
        // coordinate, also counts as turned over.
        if (!((p[1] - p[0]).Cross(p[2] - p[0]).Dot(vBefore[t]) > 0.0f)) {
            return true;
        }
    }
    return false;
}

// The normals are left at their raw length, twice the triangle's area, as the comparison needs
// only the sign of a dot product. There is no test for unused ids, so the mesh must have no gaps.
std::vector<V3> TriangleNormals(const xgm::VFTriangleMesh& mesh)
{
    std::vector<V3> vNormals;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        V3 p[3];
        mesh.GetTriVertices(t, p);
        vNormals.push_back((p[1] - p[0]).Cross(p[2] - p[0]));
    }
    return vNormals;
}

// A band a tenth of its gap to the partner wide, its loop moving towards the
// partner past the band's other rim: the whole step turns the band's
// triangles over; kept upright, each loop vertex moves only as far as turns
// none over, still towards its partner.
TEST(MeshBoundaryMergeTest, UprightLoopMovesTurnNoTriangleOver)
{
    for (bool bUpright : {false, true}) {
        xgm::VFTriangleMesh meshA, meshB;
        // The loop at z = 1.0 has its partner at z = 0, and the band's other rim is at 0.9. A
        // whole step goes to 0.5, well past the rim; the upright one must stop between 0.9 and
        // 1.0.
        Tube a = AddTube(meshA, 12, 0.9f, 1.0f);
        Tube b = AddTube(meshB, 12, -1.0f, 0.0f);
        const std::vector<V3> vBefore = TriangleNormals(meshA);
        xgm::MeshBoundaryMerge merge;
        merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, b.vHigh);
        merge.SetKeepLoopMovesUpright(bUpright);
        NoRemesh(merge);
        merge.Compute(1.0f);
        // The plain run is expected to turn triangles over. That shows the set-up really provokes
        // the case which the upright run has to avoid.
        EXPECT_EQ(SomeTriangleTurnedOver(meshA, vBefore), !bUpright) << "upright " << bUpright;
        for (unsigned v : a.vHigh) {
            const float z = Pos(meshA, v)[2];
            EXPECT_LT(z, 1.0f) << "upright " << bUpright;
            // The upright run must also have moved: the check above demands a z below 1.0, this
            // one a z above the rim.
            EXPECT_TRUE(bUpright ? z > 0.9f : z < 0.9f) << "upright " << bUpright << ": " << z;
        }
    }
}

TEST(MeshBoundaryMergeTest, IdenticalLoopsGiveStepZeroAndStillRemesh)
{
    xgm::VFTriangleMesh meshA, meshB;
    Tube a = AddTube(meshA, 12, -1.0f, 0.0f);
    Tube b = AddTube(meshB, 12, 0.0f, 1.0f);
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, b.vLow);
    // The ring's edges are about 0.52 long, well above the 0.2 asked for, so the band has
    // something to refine even though the loops already coincide.
    merge.SetStepParameters(0, 0.2f, 0.4f, 0.0f);
    merge.Compute(1.0f);
    // A step of zero must not be taken as a reason to skip the remeshing, which is checked next.
    EXPECT_EQ(merge.GetMaxStep(), 0.0);
    std::vector<unsigned> vRefined;
    merge.GetRefinedTriangles(&meshA, vRefined);
    EXPECT_FALSE(vRefined.empty());
}

TEST(MeshBoundaryMergeTest, LoopsStayBoundaryLoopsWhileTheBandIsRemeshed)
{
    xgm::VFTriangleMesh meshA, meshB;
    Tube a = AddTube(meshA, 16, -1.0f, 0.0f);
    // With 16 against 24 vertices and a turn of 0.1 the vertices have no exact partners, so the
    // loops can only come together through remeshing and repeated steps.
    Tube b = AddTube(meshB, 24, 0.3f, 1.3f, 0.1f);
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, b.vLow);
    OutputCapture capture;
    double dFirst = -1.0;
    for (int i = 0; i < 12; ++i) {
        // Smoothing runs for the first six passes and is then switched off, so that the last
        // passes settle without vertices being pulled off the loops.
        merge.SetStepParameters(0, 0.3f, 0.4f, i < 6 ? 0.5f : 0.0f);
        merge.Compute(1.0f);
        // The first step is the yardstick for convergence; -1 marks it as not yet taken, since a
        // real step is not negative.
        if (dFirst < 0.0) {
            dFirst = merge.GetMaxStep();
        }
        // The loops are fetched after each pass, because remeshing changes which vertices they
        // consist of.
        std::vector<std::vector<unsigned>> v1, v2;
        merge.GetMergedLoops(v1, v2);
        ASSERT_EQ(v1.size(), 1u);
        EXPECT_TRUE(IsBoundaryLoop(meshA, v1[0])) << "iteration " << i;
        EXPECT_TRUE(IsBoundaryLoop(meshB, v2[0])) << "iteration " << i;
        EXPECT_FALSE(merge.IsLoopFailed(0, 0));
    }
    // The last step must have shrunk to less than a twentieth of the first.
    EXPECT_LT(merge.GetMaxStep(), 0.05 * dFirst);
    // The report of a loop that could not be followed starts with this word; the lost-loop test
    // below expects such a line.
    EXPECT_EQ(capture.Text().find("Used"), std::string::npos);
}

TEST(MeshBoundaryMergeTest, BothLoopsOnOneMeshAreTrackedApart)
{
    xgm::VFTriangleMesh mesh;
    Tube a = AddTube(mesh, 16, -1.0f, 0.0f);
    Tube b = AddTube(mesh, 16, 0.2f, 1.2f, 0.05f);
    xgm::MeshBoundaryMerge merge;
    // The same mesh stands on both sides of the pair, so edits made around one loop reach the
    // tracking of both.
    merge.AddLoopPair(&mesh, {}, a.vHigh, &mesh, {}, b.vLow);
    for (int i = 0; i < 4; ++i) {
        merge.SetStepParameters(0, 0.4f, 0.4f, 0.0f);
        merge.Compute(1.0f);
    }
    std::vector<std::vector<unsigned>> v1, v2;
    merge.GetMergedLoops(v1, v2);
    EXPECT_TRUE(IsBoundaryLoop(mesh, v1[0]));
    EXPECT_TRUE(IsBoundaryLoop(mesh, v2[0]));
    // Two valid but identical loops would mean that both sides had been read back from the same
    // border.
    EXPECT_NE(v1[0], v2[0]);
}

TEST(MeshBoundaryMergeTest, SeamCurvePullsEachVertexHalfwayFirst)
{
    xgm::VFTriangleMesh meshA, meshB;
    Tube a = AddTube(meshA, 12, -1.0f, 0.0f);
    Tube b = AddTube(meshB, 12, 0.0f, 1.0f);  // partners coincide
    auto pSeam = std::make_shared<std::vector<Wm4::Segment3f>>();
    // A horizontal plane of segments at z = 0.4 (a ring of the same radius).
    for (int i = 0; i < 48; ++i) {
        double a0 = 2.0 * kPi * i / 48, a1 = 2.0 * kPi * (i + 1) / 48;
        V3 p0((float)std::cos(a0), (float)std::sin(a0), 0.4f), p1((float)std::cos(a1), (float)std::sin(a1), 0.4f);
        // Normalize makes d a unit vector and returns its former length. It has to run before the
        // segment is built, which takes a centre, a unit direction and half the length.
        V3 d = p1 - p0;
        float fLen = d.Normalize();
        pSeam->push_back(Wm4::Segment3f((p0 + p1) * 0.5f, d, fLen * 0.5f));
    }
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, b.vLow, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      pSeam);
    NoRemesh(merge);
    merge.Compute(1.0f);
    // p = halfway to the seam (z 0.2), then halfway back toward the partner at z 0.
    for (unsigned v : a.vHigh) {
        // The order of the two pulls shows in the result: seam first gives 0 to 0.2 to 0.1, while
        // partner first would give 0 and then 0.2.
        EXPECT_NEAR(Pos(meshA, v)[2], 0.1f, 1e-4);
    }
}

TEST(MeshBoundaryMergeTest, GroupBorderVertexSnapsOntoItsBorderCurve)
{
    // Tube A: two face groups, split along the triangles of the first half.
    xgm::VFTriangleMesh meshA, meshB;
    Tube a = AddTube(meshA, 8, -1.0f, 0.0f);
    // Triangles 0 to 7 are the first four of the eight sides; the other half stays in group 0. The
    // groups meet at ring positions 0 and 4.
    for (unsigned t = 0; t < 8; ++t) {
        meshA.SetTriangleGroup(t, 5);
    }
    Tube b = AddTube(meshB, 8, 0.2f, 1.2f);
    auto pCurves = std::make_shared<xgm::BorderEdgeCurveSet>();
    // Every border curve of groups (0, 5) is the vertical line x = 2, y = 0.
    pCurves->AddSegment(V3(2, 0, -5), V3(2, 0, 5), 5, 0);
    xgm::MeshBoundaryMerge merge;
    merge.SetPreserveGroupBoundaries(true);
    merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, b.vLow, nullptr, nullptr, nullptr, nullptr, pCurves,
                      nullptr);
    NoRemesh(merge);
    merge.Compute(1.0f);
    int nSnapped = 0;
    for (unsigned v : a.vHigh) {
        V3 p = Pos(meshA, v);
        if (meshA.IsGroupBoundaryVertex(v)) {
            // The vertex is first moved halfway to its partner, to z = 0.1, and then put on the
            // nearest point of the line, which changes x and y but keeps that height.
            EXPECT_NEAR(p[0], 2.0f, 1e-5);
            EXPECT_NEAR(p[1], 0.0f, 1e-5);
            EXPECT_NEAR(p[2], 0.1f, 1e-5);
            ++nSnapped;
        } else {
            EXPECT_NEAR(p[2], 0.1f, 1e-5);
            // Other vertices move straight up, so they stay on the unit circle and are not drawn
            // towards the curve.
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1]), 1.0f, 1e-5);
        }
    }
    // The high ring crosses the group border twice, at positions 0 and 4. The count also keeps the
    // test from passing when no vertex was recognised as a border vertex.
    EXPECT_EQ(nSnapped, 2);
}

// Nearest points over every triangle of a mesh, by brute force.
class BruteForceSurface : public xgm::IMeshSpatialDS
{
public:
    // The mesh is held by reference, so it must outlive the surface, and a query sees its current
    // shape. A test that edits the mesh has to hand in a copy if the target is to stand still.
    explicit BruteForceSurface(const xgm::VFTriangleMesh& mesh) : m_Mesh(mesh) {}
    // The overrides without a search of their own are empty answers that satisfy the interface;
    // the nearest-point query does the work.
    void Clear() override {}
    Wm4::AxisAlignedBox3f GetBounds() override { return Wm4::AxisAlignedBox3f(); }
    bool FindRayIntersection(const V3&, const V3&, V3&, unsigned&) override { return false; }
    bool FindNearestPoint(const V3& p, V3& q, unsigned& tID) override
    {
        // Starting at the largest float also tells whether a triangle was found at all: on a mesh
        // without triangles the method returns false and leaves q and tID as they were.
        float fBest = std::numeric_limits<float>::max();
        for (unsigned t = 0; t < m_Mesh.GetMaxTriangleID(); ++t) {
            if (!m_Mesh.IsTriangle(t)) {
                continue;
            }
            unsigned c[3];
            m_Mesh.GetTriangle(t, c);
            Wm4::Triangle3f tri(Pos(m_Mesh, c[0]), Pos(m_Mesh, c[1]), Pos(m_Mesh, c[2]));
            Wm4::DistVector3Triangle3f dist(p, tri);
            float d = dist.Get();
            // The strict comparison keeps the lowest triangle id when several are equally near, as
            // happens for points on a shared edge.
            if (d < fBest) {
                fBest = d;
                q = dist.GetClosestPoint1();
                tID = t;
            }
        }
        return fBest < std::numeric_limits<float>::max();
    }
    void RemoveTriangles(const std::vector<unsigned>&) override {}
    void InsertTriangles(const std::vector<unsigned>&, unsigned) override {}

private:
    const xgm::VFTriangleMesh& m_Mesh;
};

TEST(MeshBoundaryMergeTest, MovedVerticesTakeTheSourceUVAtTheirNewPosition)
{
    const int N = 12;
    xgm::VFTriangleMesh meshA, meshB, source;
    Tube a = AddTube(meshA, N, -1.0f, 0.0f);
    Tube b = AddTube(meshB, N, 0.2f, 1.2f);
    // The source reaches up to z = 1, while tube A ends at 0. The moved ring at z = 0.1 lies
    // outside A's old surface but on the source, so the source can supply the UV there.
    AddTube(source, N, -1.0f, 1.0f);
    auto uvArray = [N](const xgm::VFTriangleMesh& mesh) {
        std::vector<Wm4::Vector2f> vUVs(mesh.GetMaxVertexID());
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            // u is the place around the ring and v the height, so the expected UV can be worked
            // out from a position. On the side where the ring closes u jumps back to 0; vertex 3
            // does not touch it.
            vUVs[v] = Wm4::Vector2f((float)(v % N) / (float)N, Pos(mesh, v)[2]);
        }
        return vUVs;
    };
    xgm::UVLayerMesh layerA, sourceLayer;
    layerA.SetBaseMesh(&meshA);
    layerA.BuildFromUVArray(meshA, uvArray(meshA), 0);
    sourceLayer.SetBaseMesh(&source);
    sourceLayer.BuildFromUVArray(source, uvArray(source), 0);
    BruteForceSurface surface(source);
    std::vector<xgm::UVLayerMesh*> vSources{&sourceLayer};
    xgm::MeshBoundaryMerge merge;
    // Only side A has a layer and a source surface; side B passes an empty list and nulls.
    merge.AddLoopPair(&meshA, {&layerA}, a.vHigh, &meshB, {}, b.vLow, &surface, nullptr, &vSources, nullptr);
    NoRemesh(merge);
    merge.Compute(1.0f);
    std::vector<unsigned> vTris;
    unsigned v = a.vHigh[3];
    meshA.GetVertexTriangles(v, vTris, false);
    ASSERT_FALSE(vTris.empty());
    unsigned t[3], e[3];
    meshA.GetTriangle(vTris[0], t);
    layerA.GetTriangle(vTris[0], e);
    for (int k = 0; k < 3; ++k) {
        // Finds which corner of the triangle is the moved vertex. The layer's triangle shares id
        // and corner order, so e[k] is the UV element to read.
        if (t[k] == v) {
            V3 uv;
            layerA.GetVertex(e[k], uv);
            // The move is vertical, so u stays at 3/12 = 0.25 while v goes from 0 to the new
            // height of 0.1.
            EXPECT_NEAR(uv[0], 3.0f / N, 1e-5);
            EXPECT_NEAR(uv[1], 0.1f, 1e-5);
            EXPECT_EQ(uv[2], 0.0f);
        }
    }
}

// The projection after each remeshing pass works on the vertices of that
// mesh's refined region only: a list left over from the other mesh (with ids
// beyond this mesh's) must not be projected too.
TEST(MeshBoundaryMergeTest, ProjectionTouchesOnlyTheRemeshedMeshsOwnVertices)
{
    // Both orders are run, so the small mesh is handled once after the big one and once before it.
    for (int nOrder = 0; nOrder < 2; ++nOrder) {
        xgm::VFTriangleMesh big, small;
        Tube a = AddTube(big, 48, -1.0f, 0.0f);
        Tube b = AddTube(small, 6, 0.2f, 1.2f);
        // The surfaces use copies of the starting shapes, because the meshes themselves are
        // changed while being projected.
        xgm::VFTriangleMesh bigSource(big), smallSource(small);
        BruteForceSurface bigSurface(bigSource), smallSurface(smallSource);
        xgm::MeshBoundaryMerge merge;
        if (nOrder == 0) {
            merge.AddLoopPair(&big, {}, a.vHigh, &small, {}, b.vLow, &bigSurface, &smallSurface);
        } else {
            merge.AddLoopPair(&small, {}, b.vLow, &big, {}, a.vHigh, &smallSurface, &bigSurface);
        }
        merge.SetStepParameters(0, 0.5f, 0.4f, 0.0f);
        OutputCapture capture;
        for (int i = 0; i < 3; ++i) {
            merge.Compute(1.0f);
        }
        // With a stale list the small mesh was written at ids of the big one
        // (outside its tables; the address sanitizer stops there).
        for (xgm::VFTriangleMesh* pMesh : {&big, &small}) {
            for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
                if (pMesh->IsVertex(v)) {
                    const V3 p = Pos(*pMesh, v);
                    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
                }
            }
        }
        // The small mesh starts with 12 ids and the big one with 96. The limit of 64 leaves room
        // for splits but stays below the top of the big mesh's range.
        EXPECT_EQ(small.GetMaxVertexID() <= 64u, true) << "the small mesh grew to the big one's ids";
    }
}

TEST(BorderEdgeCurveSetTest, GroupOrderSharesOneCurveAndAbsentPairsGiveTheQuery)
{
    xgm::BorderEdgeCurveSet set;
    set.AddSegment(V3(0, 0, 0), V3(1, 0, 0), 7, 3);
    // The groups are swapped on purpose; both segments must end up in one curve, stored with the
    // smaller group first.
    set.AddSegment(V3(1, 0, 0), V3(1, 1, 0), 3, 7);
    ASSERT_EQ(set.Curves().size(), 1u);
    const auto& pCurve = set.Curves().begin()->second;
    EXPECT_EQ(pCurve->nGroupA, 3u);
    EXPECT_EQ(pCurve->nGroupB, 7u);
    EXPECT_EQ(pCurve->vSegments.size(), 2u);
    V3 q;
    // The query (2, 0.5, 0) is nearest to the second segment, the one added with the groups
    // swapped, at (1, 0.5, 0).
    EXPECT_TRUE(set.FindNearestPoint(V3(2, 0.5f, 0), 7, 3, q));
    EXPECT_NEAR((q - V3(1, 0.5f, 0)).Length(), 0.0f, 1e-6);
    // For a pair without a curve the call reports false but still writes q, setting it to the
    // query point, so a caller that ignores the result leaves its vertex in place.
    EXPECT_FALSE(set.FindNearestPoint(V3(2, 0.5f, 3), 1, 2, q));
    EXPECT_EQ(q, V3(2, 0.5f, 3));
    // A zero-length segment keeps a zero direction.
    set.AddSegment(V3(5, 5, 5), V3(5, 5, 5), 1, 2);
    // Normalizing a zero vector has no meaningful result, so the direction has to be exactly zero.
    // The curve is looked up with the smaller group first.
    EXPECT_EQ(set.Curves().at({1u, 2u})->vSegments[0].Direction, V3::ZERO);
}

TEST(MeshBoundaryMergeTest, LostLoopIsMarkedFailedWithAnEmptyList)
{
    xgm::VFTriangleMesh meshA, meshB;
    Tube a = AddTube(meshA, 8, -1.0f, 0.0f);
    Tube b = AddTube(meshB, 8, 0.2f, 1.2f);
    xgm::MeshBoundaryMerge merge;
    // Not a boundary loop: the middle ring of a longer tube does not exist, so
    // give interior ids (a closed mesh region has none on the boundary).
    xgm::VFTriangleMesh meshC;
    Tube c1 = AddTube(meshC, 8, -1.0f, 0.0f);
    std::vector<unsigned> vInterior;
    // Close the ring by a second tube sharing the high ring: its vertices become interior.
    for (int i = 0; i < 8; ++i) {
        // The list is the tube's high ring, a real ring of live vertices that stops being a border
        // once the second tube is attached to it.
        vInterior.push_back(c1.vHigh[i]);
    }
    std::vector<unsigned> vTop;
    for (int i = 0; i < 8; ++i) {
        double ang = 2.0 * kPi * i / 8;
        vTop.push_back(meshC.AppendVertex(V3((float)std::cos(ang), (float)std::sin(ang), 1.0f)));
    }
    for (int i = 0; i < 8; ++i) {
        int j = (i + 1) % 8;
        // The new triangles use the existing ring's ids instead of copies, which is what closes
        // its edges and makes its vertices interior.
        meshC.AppendTriangle(c1.vHigh[i], c1.vHigh[j], vTop[j]);
        meshC.AppendTriangle(c1.vHigh[i], vTop[j], vTop[i]);
    }
    merge.AddLoopPair(&meshC, {}, vInterior, &meshB, {}, b.vLow);
    OutputCapture capture;
    NoRemesh(merge);
    merge.Compute(1.0f);
    EXPECT_TRUE(merge.IsLoopFailed(0, 0));
    // Failure is recorded per side: the partner loop on meshB is a proper border and must stay
    // usable.
    EXPECT_FALSE(merge.IsLoopFailed(0, 1));
    std::vector<std::vector<unsigned>> v1, v2;
    merge.GetMergedLoops(v1, v2);
    EXPECT_TRUE(v1[0].empty());
    // The report gives the number of loops that could be followed against the number supplied:
    // here none out of one.
    EXPECT_NE(capture.Text().find("Used 0 trackers but 1 loops"), std::string::npos);
    // The owner's weld of the pair is refused and leaves the mesh as it was.
    unsigned nVerts = meshB.GetVertexCount();
    xgm::EdgeWelder welder;
    welder.Initialize(&meshB);
    // One span is empty, so there is nothing to pair with the other loop. The unchanged vertex
    // count shows that the refusal comes before any edit.
    EXPECT_FALSE(welder.WeldEdgeSpans(v1[0], v2[0], false, false));
    EXPECT_EQ(meshB.GetVertexCount(), nVerts);
    (void)a;
}

TEST(MeshBoundaryMergeTest, NonPositiveStepFactorMovesNothing)
{
    xgm::VFTriangleMesh meshA, meshB;
    Tube a = AddTube(meshA, 8, -1.0f, 0.0f);
    Tube b = AddTube(meshB, 8, 0.2f, 1.2f);
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, b.vLow);
    // The NaN case matters because it compares false with everything: a plain test for a factor of
    // zero or less would let it through and spread NaN into the positions.
    for (float fT : {0.0f, -1.0f, std::nanf("")}) {
        merge.Compute(fT);
        EXPECT_EQ(merge.GetMaxStep(), 0.0);
        // Exact equality, as the vertex must not have been written at all.
        EXPECT_EQ(Pos(meshA, a.vHigh[0])[2], 0.0f);
    }
}

// A hemisphere of radius 1 (upper: z >= 0, lower: z <= 0) with S vertices on
// its equator ring and K rings; returns the equator ring.
std::vector<unsigned> AddHemisphere(xgm::VFTriangleMesh& mesh, int S, int K, bool bUpper)
{
    // The sign puts the pole and the rings above or below the equator; the winding helper further
    // down uses the same flag to keep the faces outward.
    const float fSign = bUpper ? 1.0f : -1.0f;
    unsigned nPole = mesh.AppendVertex(V3(0, 0, fSign));
    std::vector<std::vector<unsigned>> vRings;
    for (int k = 1; k <= K; ++k) {
        // Ring k lies at an angle of k/K of a quarter turn from the pole: with K = 8, ring 4 is at
        // 45 degrees and ring 8 is the equator.
        double th = 0.5 * kPi * k / K;
        std::vector<unsigned> vRing;
        for (int i = 0; i < S; ++i) {
            double a = 2.0 * kPi * i / S;
            vRing.push_back(mesh.AppendVertex(V3((float)(std::sin(th) * std::cos(a)),
                                                 (float)(std::sin(th) * std::sin(a)),
                                                 k == K ? 0.0f : fSign * (float)std::cos(th))));
        }
        vRings.push_back(vRing);
    }
    // Mirroring in z reverses the winding, so the lower half swaps two corners. Both halves then
    // face outward and their borders run in opposite directions, as the two sides of a seam
    // should.
    auto tri = [&](unsigned a, unsigned b, unsigned c) {
        if (bUpper) {
            mesh.AppendTriangle(a, b, c);
        } else {
            mesh.AppendTriangle(a, c, b);
        }
    };
    for (int i = 0; i < S; ++i) {
        tri(nPole, vRings[0][i], vRings[0][(i + 1) % S]);
    }
    // K rings have K - 1 bands between them; the cap at the pole has already been filled by the
    // fan above.
    for (int k = 0; k + 1 < K; ++k) {
        for (int i = 0; i < S; ++i) {
            int j = (i + 1) % S;
            tri(vRings[k][i], vRings[k + 1][i], vRings[k + 1][j]);
            tri(vRings[k][i], vRings[k + 1][j], vRings[k][j]);
        }
    }
    return vRings.back();
}

TEST(MeshBoundaryMergeTest, SphereHalvesOfUnequalTessellationMergeAndWeldClosed)
{
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vUpper = AddHemisphere(mesh, 40, 8, true);
    std::vector<unsigned> vLower = AddHemisphere(mesh, 64, 12, false);
    // Pull the halves apart a little so that the loops must travel.
    for (unsigned v : vLower) {
        V3 p = Pos(mesh, v);
        // Only the lower equator ring is shifted, by 0.02; the rest of that half stays where it
        // was.
        mesh.SetVertex(v, V3(p[0], p[1], -0.02f));
    }
    xgm::MeshBoundaryMerge merge;
    merge.SetConstrainBoundaryEdges(true);
    merge.AddLoopPair(&mesh, {}, vUpper, &mesh, {}, vLower);
    OutputCapture capture;
    // The target length is the circumference divided by 52, midway between 40 and 64 vertices, or
    // about 0.121. One loop has to gain vertices and the other to lose some.
    const float fLength = (float)(2.0 * kPi / 52.0);
    int nIterations = 0;
    for (; nIterations < 30; ++nIterations) {
        // Smoothing stops after fifteen passes, which lets the step drop below the limit in the
        // remaining ones.
        merge.SetStepParameters(0, fLength, 0.4f, nIterations < 15 ? 0.5f : 0.0f);
        merge.Compute(1.0f);
        std::vector<std::vector<unsigned>> v1, v2;
        merge.GetMergedLoops(v1, v2);
        ASSERT_TRUE(IsBoundaryLoop(mesh, v1[0])) << nIterations;
        ASSERT_TRUE(IsBoundaryLoop(mesh, v2[0])) << nIterations;
        // Leaves early once converged; the check after the loop catches a run that used up its
        // thirty passes instead.
        if (merge.GetMaxStep() < 1e-4) {
            break;
        }
    }
    EXPECT_LT(merge.GetMaxStep(), 1e-4);
    EXPECT_EQ(capture.Text().find("Used"), std::string::npos);
    // Remeshing may leave the loops with different vertex counts. The repair comes after the last
    // pass and before the weld, which needs the loops to match one to one.
    merge.ExplicitlyFixMergeFailures();
    // The loops are read again, since the repair can add vertices to them.
    std::vector<std::vector<unsigned>> v1, v2;
    merge.GetMergedLoops(v1, v2);
    ASSERT_EQ(v1[0].size(), v2[0].size());
    xgm::EdgeWelder welder;
    welder.Initialize(&mesh);
    EXPECT_TRUE(welder.WeldEdgeSpans(v1[0], v2[0], false, false));
    // A closed result shows that the weld joined the whole seam: a single open edge would fail
    // here.
    EXPECT_TRUE(MeshUtils::IsClosed(mesh));
}

// Randomly jittered loops and edge lengths: the remesher edits in different
// orders, and no merged loop ever holds a dead or interior vertex id.
class MergeJitterTest : public ::testing::TestWithParam<unsigned>
{
};

// A failed side must hand back an empty list, and whatever ids are handed back must be live and on
// the border. Losing a loop is accepted; returning stale ids for it is not.
TEST_P(MergeJitterTest, MergedLoopsHoldOnlyLiveBoundaryVertices)
{
    std::srand(GetParam());
    auto jitter = [](float f) { return f * ((float)std::rand() / (float)RAND_MAX - 0.5f); };
    xgm::VFTriangleMesh meshA, meshB;
    // Ring sizes lie between 20 and 39, and the second ring is turned by up to half a radian
    // either way, so the loops rarely match.
    Tube a = AddTube(meshA, 20 + std::rand() % 20, -1.0f, 0.0f);
    Tube b = AddTube(meshB, 20 + std::rand() % 20, 0.2f, 1.2f, jitter(1.0f));
    for (xgm::VFTriangleMesh* pMesh : {&meshA, &meshB}) {
        for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
            V3 p = Pos(*pMesh, v);
            pMesh->SetVertex(v, p + V3(jitter(0.1f), jitter(0.1f), jitter(0.1f)));
        }
    }
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, b.vLow);
    for (int i = 0; i < 8; ++i) {
        // The edge length lies between 0.15 and 0.35 and changes from pass to pass, which mixes
        // splits with collapses.
        merge.SetStepParameters(0, 0.15f + std::fabs(jitter(0.4f)), 0.4f, 0.5f);
        merge.Compute(1.0f);
        std::vector<std::vector<unsigned>> v1, v2;
        merge.GetMergedLoops(v1, v2);
        for (int side = 0; side < 2; ++side) {
            const xgm::VFTriangleMesh& mesh = side ? meshB : meshA;
            const std::vector<unsigned>& vLoop = side ? v2[0] : v1[0];
            if (merge.IsLoopFailed(0, side)) {
                EXPECT_TRUE(vLoop.empty());
            }
            for (unsigned v : vLoop) {
                ASSERT_TRUE(mesh.IsVertex(v));
                ASSERT_TRUE(mesh.IsBoundaryVertex(v));
            }
        }
    }
    // The repair is run on whatever the passes left, including loops of unequal size; it has to
    // get through without a particular result being expected.
    merge.ExplicitlyFixMergeFailures();
}

INSTANTIATE_TEST_SUITE_P(Seeds, MergeJitterTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// ---- Repair of unequal loops ------------------------------------------------------------

// Loop A: vertices on the line y = 0 at given x, the edge of a strip above;
// loop B: the edge of a strip below at given x. The last B vertex sits by
// A[0], as when the loops close, and is not joined into B's strip.
struct FixFixture
{
    // Build appends to these, so a fixture serves one call. A and B hold vertex ids of different
    // meshes, and index i into them is not the id itself, because border and far-side vertices are
    // appended in turn.
    xgm::VFTriangleMesh meshA, meshB;
    std::vector<unsigned> A, B;
    std::vector<unsigned> vBottomB;

    // B's strip joins B[i] and B[i + 1] for every i not in vGaps.
    void Build(const std::vector<float>& vAx, const std::vector<float>& vBx, const std::vector<size_t>& vGaps)
    {
        // A: a strip above y = 0.
        std::vector<unsigned> vTopA;
        for (float x : vAx) {
            A.push_back(meshA.AppendVertex(V3(x, 0, 0)));
            vTopA.push_back(meshA.AppendVertex(V3(x, 1, 0)));
        }
        // The strips are open: A[0] and the last A vertex are not joined, although the merge
        // treats the list as a loop.
        for (size_t i = 0; i + 1 < vAx.size(); ++i) {
            meshA.AppendTriangle(A[i], A[i + 1], vTopA[i + 1]);
            meshA.AppendTriangle(A[i], vTopA[i + 1], vTopA[i]);
        }
        for (float x : vBx) {
            B.push_back(meshB.AppendVertex(V3(x, 0, 0)));
            vBottomB.push_back(meshB.AppendVertex(V3(x, -1, 0)));
        }
        for (size_t i = 0; i + 1 < vBx.size(); ++i) {
            // A gap at i leaves B[i] and B[i + 1] without a joining edge. With seven vertices, gap
            // 5 cuts off the last one, which then belongs to no triangle.
            if (std::find(vGaps.begin(), vGaps.end(), i) != vGaps.end()) {
                continue;
            }
            // The corners run the other way along x than in strip A. Both strips then face +Z and
            // their borders run in opposite directions.
            meshB.AppendTriangle(B[i + 1], B[i], vBottomB[i]);
            meshB.AppendTriangle(B[i + 1], vBottomB[i], vBottomB[i + 1]);
        }
    }
};

TEST(MergeFailureFixTest, EqualLengthLoopsAreUntouched)
{
    FixFixture f;
    // Both loops have eight vertices, though B[1] and B[2] lie far from A[1] and A[2]. Equal
    // counts alone are enough for the repair to leave the pair as it is.
    f.Build({0, 1, 2, 3, 4, 5, 6, 7}, {0, 0.1f, 0.2f, 3, 4, 5, 6, 7}, {});
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&f.meshA, {}, f.A, &f.meshB, {}, f.B);
    unsigned nVerts = f.meshB.GetMaxVertexID();
    merge.ExplicitlyFixMergeFailures();
    EXPECT_EQ(f.meshB.GetMaxVertexID(), nVerts);
    EXPECT_EQ(Pos(f.meshB, f.B[1]), V3(0.1f, 0, 0));
    EXPECT_EQ(Pos(f.meshA, f.A[1]), V3(1, 0, 0));
}

TEST(MergeFailureFixTest, SharedPartnerGetsANewVertexAndTriangleBeforeItsPredecessorsPartner)
{
    // A[4], A[5] near B[3]; A[6] near B[4]; A[5] is nobody's nearest.
    FixFixture f;
    // A has eight vertices and B seven. A[5] at 3.45 is nearest to B[3] at 3.35, but B[3] is
    // nearer to A[4] at 3.3 (0.05 against 0.10), so A[5] is left uncovered.
    f.Build({0, 1, 2, 3, 3.3f, 3.45f, 4, 5}, {1, 2, 3, 3.35f, 4, 5, 0}, {5});
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&f.meshA, {}, f.A, &f.meshB, {}, f.B);
    unsigned nTris = f.meshB.GetTriangleCount();
    OutputCapture capture;
    merge.ExplicitlyFixMergeFailures();
    std::vector<std::vector<unsigned>> v1, v2;
    merge.GetMergedLoops(v1, v2);
    ASSERT_EQ(v2[0].size(), f.B.size() + 1);
    // The new vertex takes place 3 in the loop and pushes the old B[3] to place 4; the loop is
    // then as long as A's.
    unsigned w = v2[0][3];
    EXPECT_EQ(v2[0][4], f.B[3]);
    EXPECT_EQ(f.meshB.GetTriangleCount(), nTris + 1);
    unsigned t[3];
    // The highest id is the triangle just added. It fills in between the edge B[3]-B[4] and the
    // new vertex.
    f.meshB.GetTriangle(f.meshB.GetMaxTriangleID() - 1, t);
    EXPECT_EQ(t[0], f.B[3]);
    EXPECT_EQ(t[1], f.B[4]);
    EXPECT_EQ(t[2], w);
    // The new vertex lies exactly on A[5], so the two loops coincide there, and A itself is not
    // moved.
    EXPECT_EQ(Pos(f.meshB, w), V3(3.45f, 0, 0));
    EXPECT_EQ(Pos(f.meshA, f.A[5]), V3(3.45f, 0, 0));
    EXPECT_NE(capture.Text().find("found bad vtx on loop A at 5"), std::string::npos);
    // The three numbers are the nearest B indices of A[4], A[5] and A[6]. A repeated 3 means that
    // A[5] shares its partner, which is the case that calls for a new vertex.
    EXPECT_NE(capture.Text().find("seq is 3 3 4"), std::string::npos);
}

TEST(MergeFailureFixTest, DistinctPartnerIsMovedOntoTheUncoveredVertex)
{
    // m[4] = 2, m[5] = 3, m[6] = 4; B[3]'s nearest is A[4], so A[5] is uncovered.
    FixFixture f;
    // A[5] at 3.85 is nearest to B[3] at 3.55 (0.30 against 0.35 for B[4]), but B[3] is nearer to
    // A[4] at 3.3 (0.25). The three partners differ, so B[3] can be moved without taking it from a
    // neighbour.
    f.Build({0, 1, 2, 3, 3.3f, 3.85f, 4.3f, 5}, {1, 2, 3.1f, 3.55f, 4.2f, 5, 0}, {5});
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&f.meshA, {}, f.A, &f.meshB, {}, f.B);
    OutputCapture capture;
    unsigned nVerts = f.meshB.GetVertexCount();
    merge.ExplicitlyFixMergeFailures();
    ASSERT_NE(capture.Text().find("at 5"), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("seq is 2 3 4"), std::string::npos) << capture.Text();
    // The repair moves an existing vertex here, so the count stays the same and the loops remain
    // of unequal length.
    EXPECT_EQ(f.meshB.GetVertexCount(), nVerts);
    EXPECT_EQ(Pos(f.meshB, f.B[3]), V3(3.85f, 0, 0));
    EXPECT_EQ(Pos(f.meshA, f.A[5]), V3(3.85f, 0, 0));
}

TEST(MergeFailureFixTest, NoJoiningEdgeOnlyWritesTheTwoLines)
{
    FixFixture f;
    // The positions are those of the shared-partner test, but gap 3 removes the edge B[3]-B[4]. A
    // new triangle would have nothing to attach to, so the mesh must stay unchanged.
    f.Build({0, 1, 2, 3, 3.3f, 3.45f, 4, 5}, {1, 2, 3, 3.35f, 4, 5, 0}, {3, 5});
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&f.meshA, {}, f.A, &f.meshB, {}, f.B);
    unsigned nVerts = f.meshB.GetVertexCount();
    OutputCapture capture;
    merge.ExplicitlyFixMergeFailures();
    EXPECT_EQ(f.meshB.GetVertexCount(), nVerts);
    EXPECT_EQ(Pos(f.meshA, f.A[5]), V3(3.45f, 0, 0));
    EXPECT_NE(capture.Text().find("found bad vtx on loop A at 5"), std::string::npos);
    EXPECT_NE(capture.Text().find("seq is 3 3 4"), std::string::npos);
}

TEST(MergeFailureFixTest, ClosedEdgeGetsNoExtraTriangleAndEmptyPartnerSkips)
{
    FixFixture f;
    f.Build({0, 1, 2, 3, 3.3f, 3.45f, 4, 5}, {1, 2, 3, 3.35f, 4, 5, 0}, {5});
    // Close the B[3]-B[4] edge from above: it is no longer a boundary edge.
    unsigned vTop = f.meshB.AppendVertex(V3(3.7f, 1, 0));
    // The strip below already uses this edge, so the added triangle is its second. A third one
    // would make the edge non-manifold, which is why the repair must hold back.
    f.meshB.AppendTriangle(f.B[3], f.B[4], vTop);
    unsigned nTris = f.meshB.GetTriangleCount();
    xgm::MeshBoundaryMerge merge;
    merge.AddLoopPair(&f.meshA, {}, f.A, &f.meshB, {}, f.B);
    merge.ExplicitlyFixMergeFailures();
    EXPECT_EQ(f.meshB.GetTriangleCount(), nTris);

    xgm::MeshBoundaryMerge empty;
    // With an empty partner there is no nearest vertex to look for, so the pair has to be passed
    // over before any index is used.
    empty.AddLoopPair(&f.meshA, {}, f.A, &f.meshB, {}, {});
    empty.ExplicitlyFixMergeFailures();
    EXPECT_EQ(f.meshB.GetTriangleCount(), nTris);
}

TEST(MergeFailureFixTest, EdgeStatistics)
{
    xgm::MeshBoundaryMerge none;
    double dMin, dMax, dMean, dVar, dDev;
    none.GetLoopEdgeStatistics(dMin, dMax, dMean, dVar, dDev);
    // With no edges the minimum and maximum keep their starting values, DBL_MAX and 0, so a caller
    // can recognise the empty case by a minimum above the maximum.
    EXPECT_EQ(dMin, DBL_MAX);
    EXPECT_EQ(dMax, 0.0);

    xgm::VFTriangleMesh meshA, meshB;
    Tube a = AddTube(meshA, 4, -1.0f, 0.0f);
    unsigned v = meshB.AppendVertex(V3(0, 0, 0));
    xgm::MeshBoundaryMerge merge;
    // A loop of one vertex counts as one edge, from the vertex to itself, with length 0. Together
    // with the four sides of the square ring that makes five edges.
    merge.AddLoopPair(&meshA, {}, a.vHigh, &meshB, {}, {v});
    merge.GetLoopEdgeStatistics(dMin, dMax, dMean, dVar, dDev);
    const double s = std::sqrt(2.0);
    EXPECT_NEAR(dMin, 0.0, 1e-7);
    EXPECT_NEAR(dMax, s, 1e-6);
    // Four sides of sqrt(2) and one of 0 give a mean of 4 * 1.414 / 5 = 1.131.
    EXPECT_NEAR(dMean, 4 * s / 5, 1e-6);
    EXPECT_NEAR(dDev, std::sqrt(dVar), 1e-12);
    // The variance divides by the number of edges, not by one less: (4 * 0.08 + 1.28) / 5 = 0.32,
    // so the deviation is about 0.566.
    EXPECT_NEAR(dVar, (4 * (s - 4 * s / 5) * (s - 4 * s / 5) + (4 * s / 5) * (4 * s / 5)) / 5, 1e-6);
}

}  // namespace
