// The mesh boolean on the solids users brought (a 32-sided cone with a
// 24-sided rod turned through its wall, a 16-sided cone in an 80-triangle
// sphere, a 16-sided cone leaving a 20k-triangle latitude-longitude sphere
// through its pole), each read as its file stands: the cones' exporter wrote the
// corner at the full turn of the base apart from the first by a rounding
// (10 and -2.4e-15), so a reading that joins only equal corners leaves the
// cone open along a slit of no width from the base centre through that
// corner to the apex. The program's reader welds it shut (and its boolean
// was right); the operator, handed the cone as it stands, took it for an
// open surface, left out the checks of closed inputs and offered the
// intersection 4.3 % short, and tried every level of the union and the
// difference for most of a minute before refusing them. The boolean tool's
// settings and steps (preview, completion, change), as the random test runs
// them: each operation is right (closed, manifold, within half a percent of
// the exact volume) and undoes to the input, slit and all.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "BooleanTestChecks.h"
#include "BooleanUserPairs.h"
#include "Operators/MeshBoolean.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::MeshBoolean;

struct UserPairCase
{
    const char* pName;
    void (*target)(xgm::VFTriangleMesh&);
    void (*tool)(xgm::VFTriangleMesh&);
    int nOperation;
    double dExact;
};

void Cone32AsRead(xgm::VFTriangleMesh& m) { boolsolids::AddCone32(m, true); }
void Cone16AsRead(xgm::VFTriangleMesh& m) { boolsolids::AddCone16(m, true); }
void Cone16PoleAsRead(xgm::VFTriangleMesh& m) { boolsolids::AddCone16Pole(m, true); }

const UserPairCase kCases[] = {
    {"ConeRodUnion", Cone32AsRead, boolsolids::AddTurnedRod24, MeshBoolean::Union, boolsolids::kCone32Rod24.dUnion},
    {"ConeLessRod", Cone32AsRead, boolsolids::AddTurnedRod24, MeshBoolean::Difference,
     boolsolids::kCone32Rod24.dDifference},
    {"ConeRodIntersection", Cone32AsRead, boolsolids::AddTurnedRod24, MeshBoolean::Intersection,
     boolsolids::kCone32Rod24.dIntersection},
    {"ConeSphereUnion", Cone16AsRead, boolsolids::AddSphere80, MeshBoolean::Union,
     boolsolids::kCone16Sphere80.dUnion},
    {"ConeLessSphere", Cone16AsRead, boolsolids::AddSphere80, MeshBoolean::Difference,
     boolsolids::kCone16Sphere80.dDifference},
    {"SphereLessCone", boolsolids::AddSphere80, Cone16AsRead, MeshBoolean::Difference,
     boolsolids::kSphere80Volume - boolsolids::kCone16Sphere80.dIntersection},
    {"ConeSphereIntersection", Cone16AsRead, boolsolids::AddSphere80, MeshBoolean::Intersection,
     boolsolids::kCone16Sphere80.dIntersection},
    // The 16-sided cone whose apex leaves a 20k-triangle latitude-longitude
    // sphere through its pole, on its axis: refused at once as overlapping
    // too thinly, the band of the sphere's triangles about the pole that
    // the cone crosses (as flat as they lie across the axis) taken for the
    // overlap's thickness.
    {"PoleSphereConeUnion", boolsolids::AddUVSphere20k, Cone16PoleAsRead, MeshBoolean::Union,
     boolsolids::kUVSphere20kCone16Pole.dUnion},
    {"PoleSphereLessCone", boolsolids::AddUVSphere20k, Cone16PoleAsRead, MeshBoolean::Difference,
     boolsolids::kUVSphere20kCone16Pole.dDifference},
    {"PoleSphereConeIntersection", boolsolids::AddUVSphere20k, Cone16PoleAsRead, MeshBoolean::Intersection,
     boolsolids::kUVSphere20kCone16Pole.dIntersection},
};

void PrintTo(const UserPairCase& c, std::ostream* pOut) { *pOut << c.pName; }

class MeshBooleanUserPairTest : public ::testing::TestWithParam<UserPairCase>
{
};

TEST_P(MeshBooleanUserPairTest, AConeReadWithItsSeamCornerTwiceGivesTheExactVolume)
{
    const UserPairCase& c = GetParam();
    xgm::DebugOutputCapture quiet;
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    c.target(*pTarget->GetMesh());
    c.tool(*pTool->GetMesh());
    // The cone as read: open along its slit (four edges of one triangle each).
    const bool bSphereFirst = c.target == boolsolids::AddSphere80 || c.target == boolsolids::AddUVSphere20k;
    const xgm::VFTriangleMesh& cone = *(bSphereFirst ? pTool : pTarget)->GetMesh();
    ASSERT_EQ(cone.CountOpenEdges(), 4u);
    const xgm::VFTriangleMesh original(*pTarget->GetMesh());

    MeshBoolean op;
    op.SetOperationType(c.nOperation);
    op.SetPreserveGroupBoundaryEdges(true);
    op.SetPostReduce(true);
    op.SetSolutionType(1);
    op.SetMaxRefineDepth(2);
    op.SetPreviewIterations(2);
    op.SetUseIntersectionCurves(false);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    op.SetFastPreview(true);
    op.SetTrackChanges(true);
    xgm::MeshChange change;
    ASSERT_TRUE(op.Validate() && op.Validate_CompleteFastPreview() && op.ComputeResultChange(change))
        << c.pName << ": refused (" << booltest::RefusalReason(op) << ")";

    change.Apply(*pTarget, true, true, false);
    const xgm::VFTriangleMesh& result = *pTarget->GetMesh();
    EXPECT_TRUE(MeshUtils::IsClosed(result)) << c.pName << ": " << result.CountOpenEdges() << " open edges";
    EXPECT_EQ(booltest::CountNonManifoldEdges(result), 0) << c.pName;
    EXPECT_EQ(booltest::CountTrianglesOfNoArea(result), 0) << c.pName;
    EXPECT_NEAR(booltest::SignedVolume(result), c.dExact, 0.005 * c.dExact) << c.pName;
    // Undone, the target is as it was, its slit too.
    change.Apply(*pTarget, false, true, false);
    const xgm::VFTriangleMesh& undone = *pTarget->GetMesh();
    ASSERT_EQ(undone.GetVertexCount(), original.GetVertexCount()) << c.pName;
    ASSERT_EQ(undone.GetTriangleCount(), original.GetTriangleCount()) << c.pName;
    for (unsigned v = 0; v < original.GetMaxVertexID(); ++v) {
        if (original.IsVertex(v)) {
            ASSERT_TRUE(undone.IsVertex(v)) << c.pName << ": vertex " << v;
            EXPECT_TRUE(undone.GetVertexRef(v) == original.GetVertexRef(v)) << c.pName << ": vertex " << v;
        }
    }
    for (unsigned t = 0; t < original.GetMaxTriangleID(); ++t) {
        if (original.IsTriangle(t)) {
            ASSERT_TRUE(undone.IsTriangle(t)) << c.pName << ": triangle " << t;
            const unsigned* a = original.GetTriangleVertexIDs(t);
            const unsigned* b = undone.GetTriangleVertexIDs(t);
            EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << c.pName << ": triangle " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, MeshBooleanUserPairTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UserPairCase>& info) { return info.param.pName; });

}  // namespace
