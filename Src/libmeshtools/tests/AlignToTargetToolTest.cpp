// The align-to-target tool in a real tools context: a sphere patch moved by
// a known rigid motion comes back onto its sphere; a lumpy shape gives the
// motion itself back; the settings' defaults, clamps and what restarts the
// alignment; the step rules of one update; reset, accept and undo; the
// projection target removed while the tool runs; the selection handed back
// when undo passes the activation.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EditTools/AlignToTargetTool.h"
#include "SamplingTestUtil.h"
#include "ShellTestKit.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;
using V3d = Wm4::Vector3d;
using M3d = Wm4::Matrix3<double>;

constexpr double kPi = 3.14159265358979323846;

// The callback fills the surface's own mesh before the object takes the surface, so TargetRig can
// read the shape, note its triangles and move it in one pass.
std::shared_ptr<MeshSO> MakeObject(const std::function<void(xgm::VFTriangleMesh&)>& build)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    build(*pSurface->GetMesh());
    pSurface->GetMaterialSet(true);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

void AddUnitSphere(xgm::VFTriangleMesh& mesh) { samplingtest::AddSphere(mesh, V3(0, 0, 0), 1.0f, 24, 48); }
// The target sphere finer, so that its facets lie within 3e-4 of the sphere.
void AddFineUnitSphere(xgm::VFTriangleMesh& mesh) { samplingtest::AddSphere(mesh, V3(0, 0, 0), 1.0f, 64, 128); }

// A sphere pulled out of shape so that no motion maps it onto itself.
void AddLumpyShape(xgm::VFTriangleMesh& mesh)
{
    AddUnitSphere(mesh);
    // A few vertices show the distortion: (1, 0, 0) goes to (2, 0, 0.2), (0, 1, 0) to (0.3, 1, 0)
    // and (0, 0, 1) to (0, 0, 0.6). The loop takes every id below the maximum, which relies on the
    // sphere just built having no gaps in its ids.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        const V3 p = mesh.GetVertexRef(v);
        mesh.SetVertex(v, V3(2.0f * p[0] + 0.3f * p[1] * p[1], p[1] + 0.25f * p[2] * p[0], 0.6f * p[2] + 0.2f * p[0]));
    }
}

// 5 degrees about (1, 2, 0.5), then 0.2 along (1, 1, 1) normalised.
M3d KnownRotation()
{
    V3d axis(1.0, 2.0, 0.5);
    // The axis has length 2.29 as written. FromAxisAngle expects a unit axis and would otherwise
    // build a matrix that is no rotation.
    axis.Normalize();
    M3d R;
    R.FromAxisAngle(axis, 5.0 * kPi / 180.0);
    return R;
}
// About 0.1155 along each axis. Since the rotation is about the world origin, this is also where
// the centre of the moved unit sphere ends up, which the sphere test uses.
V3d KnownTranslation()
{
    V3d t(1.0, 1.0, 1.0);
    t.Normalize();
    return 0.2 * t;
}

// Rotates about the world origin first and translates after, q = R p + t; the tests that undo the
// motion depend on this order. The sum is done in double and rounded to float once on storing, an
// error far below the 1e-3 the tests allow.
void MoveRigidly(xgm::VFTriangleMesh& mesh)
{
    const M3d R = KnownRotation();
    const V3d t = KnownTranslation();
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (!mesh.IsVertex(v)) {
            continue;
        }
        const V3 p = mesh.GetVertexRef(v);
        const V3d q = R * V3d(p[0], p[1], p[2]) + t;
        mesh.SetVertex(v, V3(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])));
    }
}

V3d D(const V3& v) { return V3d(v[0], v[1], v[2]); }

// Is cancelled from construction on, so a solve that gets it finds the request at its first check.
// The overrides are empty because no test reads the progress.
class CancelledMonitor : public xgm::ProgressMonitor
{
public:
    CancelledMonitor() { Cancel(); }
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
};

// A target shape (a sphere or the lumpy shape) as the projection target, and
// the same shape moved by the known motion as the selected object, with the
// triangles on its upper side (y > 0.2 before the motion) selected (all of
// them on the lumpy shape).
struct TargetRig : ShellRig
{
    explicit TargetRig(bool bLumpy = false)
    {
        RegisterBuilder(AlignToTargetTool::TypeID, std::make_shared<AlignToTargetToolBuilder>());
        // On the sphere the object gets the coarser mesh and the target the finer one, so their
        // vertices do not pair up. The lumpy shape uses the same mesh for both, which makes the
        // exact inverse of the motion the answer to expect.
        auto build = bLumpy ? &AddLumpyShape : &AddUnitSphere;
        pTarget = MakeObject(bLumpy ? &AddLumpyShape : &AddFineUnitSphere);
        pObject = MakeObject([this, build, bLumpy](xgm::VFTriangleMesh& mesh) {
            build(mesh);
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                V3 v[3];
                mesh.GetTriVertices(*it, v);
                // Compares the height of the triangle's centroid: corners at y = 0.1, 0.3 and 0.35
                // average 0.25, so that triangle is in the patch.
                if (bLumpy || (v[0][1] + v[1][1] + v[2][1]) / 3.0f > 0.2f) {
                    patch.insert(*it);
                }
            }
            // Must come after the patch is chosen, because the height test refers to the unmoved
            // shape. Only vertex positions change here, so the triangle ids in the patch stay
            // valid.
            MoveRigidly(mesh);
        });
        pScene->AddSceneObject(pTarget, false);
        pScene->SetProjectionTarget(pTarget);
        AddSelected(pObject);
    }

    // Goes through two tools: a face selection holding the patch, then the alignment started on
    // it. Returns null when the selection does not start, and also when the alignment is refused,
    // since the cast of a null pointer is null.
    std::shared_ptr<AlignToTargetTool> Start()
    {
        std::shared_ptr<FaceSelectionTool> pSelection = SelectFaces(patch);
        if (pSelection == nullptr) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<AlignToTargetTool>(StartOnFaces(AlignToTargetTool::TypeID, pSelection));
    }

    // Returns copies in the mesh's vertex order, so a snapshot outlives later changes to the mesh.
    // Comparing two snapshots index by index is meaningful only while no vertex is added or
    // removed in between.
    std::vector<V3> Positions() const
    {
        std::vector<V3> v;
        const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            v.push_back(mesh.GetVertexRef(*it));
        }
        return v;
    }

    std::shared_ptr<MeshSO> pTarget, pObject;
    std::set<unsigned> patch;
};

bool IsIdentity(const xgm::XForm3d& X)
{
    // The probe has three different non-zero components, so a shift, or a turn about any one
    // coordinate axis, moves it.
    const V3d p(0.3, -0.7, 1.1);
    return (X.TransformPoint(p) - p).Length() < 1e-12;
}

// The largest gap between the images of four points. The first three lie in the plane x + y + z =
// 1 and the fourth, with sum 1.5, does not, so two affine transforms that agree on all four agree
// everywhere.
double Distance(const xgm::XForm3d& a, const xgm::XForm3d& b)
{
    double d = 0.0;
    for (const V3d& p : {V3d(1, 0, 0), V3d(0, 1, 0), V3d(0, 0, 1), V3d(0.5, 0.5, 0.5)}) {
        d = std::max(d, (a.TransformPoint(p) - b.TransformPoint(p)).Length());
    }
    return d;
}

TEST(AlignToTargetToolTest, ASpherePatchComesBackOntoItsSphereInOneUpdate)
{
    TargetRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // The default (0.01 mm) is coarse for a unit sphere: the fit runs its 50 steps.
    pTool->SetToleranceWorld(0.0f);
    // Only the sizes are compared, as the rig keeps unsigned ids and the tool a set of int.
    EXPECT_EQ(pTool->GetSelectedTriangles().size(), rig.patch.size());
    // Asking for the transform runs the pending solve, so the status and step count below are
    // meaningful only after this call.
    const xgm::XForm3d X = pTool->GetCurrentTransform();
    EXPECT_TRUE(pTool->IsComputed());
    EXPECT_EQ(pTool->GetStatus(), AlignToTargetTool::Aligned);
    EXPECT_LE(pTool->GetStepCount(), 50);
    // The sphere is turned into itself by any rotation about its centre, so
    // what the fit must give back is the centre and the patch on the sphere.
    EXPECT_LT(X.TransformPoint(KnownTranslation()).Length(), 1e-3);
    const xgm::VFTriangleMesh& mesh = *rig.pObject->GetSurface()->GetMesh();
    // The object's mesh still holds the moved positions, because nothing is written to it before
    // accept; the test therefore applies X itself. Only the patch was fitted, so only its corners
    // are checked.
    for (unsigned t : rig.patch) {
        unsigned v[3];
        mesh.GetTriangle(t, v);
        for (unsigned k : v) {
            EXPECT_NEAR(X.TransformPoint(D(mesh.GetVertexRef(k))).Length(), 1.0, 1e-3);
        }
    }
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST(AlignToTargetToolTest, ALumpyShapeGivesTheMotionBackInOneUpdate)
{
    TargetRig rig(true);
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetToleranceWorld(0.0f);
    const xgm::XForm3d X = pTool->GetCurrentTransform();
    EXPECT_LE(pTool->GetStepCount(), 50);
    // X undoes p -> R p + t: X(R p + t) = p.
    const M3d R = KnownRotation();
    // These four points do not share a plane, so together they pin down both the rotation and the
    // translation.
    for (const V3d& p : {V3d(1, 0, 0), V3d(0, 1, 0), V3d(0, 0, 1), V3d(0.5, -0.5, 0.2)}) {
        EXPECT_LT((X.TransformPoint(R * p + KnownTranslation()) - p).Length(), 1e-3);
    }
}

TEST(AlignToTargetToolTest, EveryActivationStartsFromTheDefaults)
{
    TargetRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // The default is a length in millimetres converted by the manager, so the expected value is
    // taken from the same conversion and can be compared exactly.
    const float fTolerance = rig.pManager->MillimetersToWorld(0.01f);
    pTool->SetSourceType(7);
    pTool->SetTransformMode(0);
    pTool->SetMaxIterations(12);
    pTool->SetToleranceWorld(0.5f);
    rig.pManager->CancelActiveTool();
    // Start puts a face selection before the alignment, hence a second cancel before the rig is
    // started again.
    rig.pManager->CancelActiveTool();

    pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetSourceType(), 3);
    EXPECT_EQ(pTool->GetTransformMode(), 1);
    EXPECT_EQ(pTool->GetMaxIterations(), 50);
    EXPECT_EQ(pTool->GetToleranceWorld(), fTolerance);
    EXPECT_FALSE(pTool->IsComputed());
}

// One row type for both setters: bIterations picks which one runs. Iteration counts travel as
// floats and are cast back to int, which is exact for the values used.
struct ClampCase
{
    bool bIterations;
    float fIn;
    float fStored;
};

class AlignToTargetClampTest : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(AlignToTargetClampTest, SettersClampToTheirRanges)
{
    const ClampCase c = GetParam();
    TargetRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    if (c.bIterations) {
        pTool->SetMaxIterations(static_cast<int>(c.fIn));
        EXPECT_EQ(pTool->GetMaxIterations(), static_cast<int>(c.fStored));
    } else {
        pTool->SetToleranceWorld(c.fIn);
        EXPECT_EQ(pTool->GetToleranceWorld(), c.fStored);
    }
}

// Iterations stay within 1 to 1000 and the tolerance within 0 to 9999: -3 becomes 1, 5000 becomes
// 1000 and 20000 becomes 9999, while 7, 1000 and 0.25 pass unchanged.
INSTANTIATE_TEST_SUITE_P(Ranges, AlignToTargetClampTest,
                         ::testing::Values(ClampCase{true, 0, 1}, ClampCase{true, -3, 1}, ClampCase{true, 5000, 1000},
                                           ClampCase{true, 1000, 1000}, ClampCase{true, 7, 7},
                                           ClampCase{false, -1, 0}, ClampCase{false, 20000, 9999},
                                           ClampCase{false, 0.25f, 0.25f}));

TEST(AlignToTargetToolTest, SettersDoNothingWhileInactive)
{
    AlignToTargetTool tool;
    tool.SetMaxIterations(7);
    tool.SetToleranceWorld(2.0f);
    tool.SetSourceType(9);
    EXPECT_EQ(tool.GetMaxIterations(), 50);
    EXPECT_EQ(tool.GetSourceType(), 3);
    // The default tolerance depends on the manager's scale, and this tool has no manager, so the
    // test asks only that 2.0 was not taken.
    EXPECT_NE(tool.GetToleranceWorld(), 2.0f);
}

TEST(AlignToTargetToolTest, BudgetAndToleranceWaitForTheNextUpdateWhichContinues)
{
    TargetRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetMaxIterations(1);
    const xgm::XForm3d first = pTool->GetCurrentTransform();
    EXPECT_EQ(pTool->GetStepCount(), 1) << "a budget of 1 runs exactly one step";
    EXPECT_FALSE(IsIdentity(first));

    pTool->SetMaxIterations(3);
    pTool->SetToleranceWorld(0.0f);
    EXPECT_TRUE(pTool->IsComputed());
    // Exactly zero, not merely small: the stored transform must be returned as it was, without
    // another step.
    EXPECT_EQ(Distance(pTool->GetCurrentTransform(), first), 0.0) << "the preview stays";
    EXPECT_EQ(pTool->GetStepCount(), 1);

    pTool->UpdateAlignment();
    // The count adds up over updates: 1 step from the first solve plus the new budget of 3.
    EXPECT_EQ(pTool->GetStepCount(), 4) << "the update continues from the first step";
    // A huge tolerance is tested only from an update's second step on.
    pTool->SetToleranceWorld(9999.0f);
    pTool->UpdateAlignment();
    // The budget is still 3, but the second step of this update passes the tolerance test and ends
    // it: 4 + 2 = 6.
    EXPECT_EQ(pTool->GetStepCount(), 6);
}

TEST(AlignToTargetToolTest, ASourceTypeOrModeChangeRestartsFromTheIdentity)
{
    // Each change gets its own rig, so the second starts from an untouched object and a fresh
    // tool.
    for (int nWhich = 0; nWhich < 2; ++nWhich) {
        TargetRig rig;
        auto pTool = rig.Start();
        ASSERT_NE(pTool, nullptr);
        pTool->SetMaxIterations(2);
        const xgm::XForm3d fresh = pTool->GetCurrentTransform();
        pTool->UpdateAlignment();
        EXPECT_EQ(pTool->GetStepCount(), 4);
        if (nWhich == 0) {
            pTool->SetSourceType(4);
        } else {
            pTool->SetTransformMode(0);
        }
        EXPECT_FALSE(pTool->IsComputed());
        const xgm::XForm3d again = pTool->GetCurrentTransform();
        EXPECT_EQ(pTool->GetStepCount(), 2);
        // Two steps from the identity must give the same result as the first two. Had the solve
        // gone on from the four steps already made, it would differ. The match also expects that
        // neither changed setting alters the fit itself.
        EXPECT_LT(Distance(again, fresh), 1e-12);
    }
}

TEST(AlignToTargetToolTest, ACancelledSolveKeepsWhatItReachedAndCounts)
{
    TargetRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // Brings the step count to 0 and the transform to the identity, so what is counted below comes
    // from the cancelled solve alone.
    pTool->ResetAlignment();
    CancelledMonitor monitor;
    EXPECT_TRUE(pTool->RunAlignmentSolve(&monitor));
    // Two steps run although the monitor was cancelled beforehand, the same least number as with a
    // huge tolerance.
    EXPECT_EQ(pTool->GetStepCount(), 2);
    EXPECT_FALSE(IsIdentity(pTool->GetCurrentTransform()));
    EXPECT_TRUE(pTool->IsComputed());
}

TEST(AlignToTargetToolTest, ResetShowsTheObjectUnmovedAndAcceptThenAppliesTheIdentity)
{
    TargetRig rig;
    const std::vector<V3> before = rig.Positions();
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_FALSE(IsIdentity(pTool->GetCurrentTransform()));
    pTool->ResetAlignment();
    // A reset counts as computed. Otherwise the next request for the transform, or the accept
    // below, would solve again and move the object.
    EXPECT_TRUE(pTool->IsComputed());
    EXPECT_TRUE(IsIdentity(pTool->GetCurrentTransform()));
    EXPECT_EQ(pTool->GetStepCount(), 0);
    rig.pManager->AcceptActiveTool();
    const std::vector<V3> after = rig.Positions();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_LT((after[i] - before[i]).Length(), 1e-6f);
    }
}

TEST(AlignToTargetToolTest, AcceptAppliesTransformAndFrameAndOneUndoRestoresBoth)
{
    TargetRig rig;
    const std::vector<V3> before = rig.Positions();
    const xgm::Frame3f frameBefore = rig.pObject->GetFrame();
    const auto targetState = ObjectContentStates(*rig.pScene).at(rig.pTarget->GetID());
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetToleranceWorld(0.0f);
    // Accept without an update solves once first.
    rig.pManager->AcceptActiveTool();
    // Another tool may be active after the accept; the test asks only that it is not this one.
    EXPECT_EQ(rig.pManager->GetActiveTool() == pTool, false);
    // The patch now lies on the unit sphere.
    const xgm::VFTriangleMesh& mesh = *rig.pObject->GetSurface()->GetMesh();
    for (unsigned t : rig.patch) {
        unsigned v[3];
        mesh.GetTriangle(t, v);
        EXPECT_NEAR(mesh.GetVertexRef(v[0]).Length(), 1.0f, 1e-3f);
    }
    // The frame took the turned axes and kept its origin.
    const xgm::Frame3f frameAfter = rig.pObject->GetFrame();
    // Only the axes turn with the alignment. The size of the turn is not checked, because a sphere
    // fits its target under any rotation about its centre.
    EXPECT_EQ(frameAfter.GetOrigin(), frameBefore.GetOrigin());
    EXPECT_GT((frameAfter.GetAxisX() - frameBefore.GetAxisX()).Length(), 1e-3f);

    // The accept, then the face selection's own steps back to the start.
    rig.pHistory->Undo(false);
    const std::vector<V3> after = rig.Positions();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        // The positions are compared within a small tolerance after undo, whereas the target's
        // content state further down must match exactly, as neither accept nor undo may touch it.
        EXPECT_LT((after[i] - before[i]).Length(), 1e-5f);
    }
    const xgm::Frame3f frameUndone = rig.pObject->GetFrame();
    EXPECT_LT((frameUndone.GetAxisX() - frameBefore.GetAxisX()).Length(), 1e-5f);
    EXPECT_LT((frameUndone.GetAxisY() - frameBefore.GetAxisY()).Length(), 1e-5f);
    EXPECT_EQ(ObjectContentStates(*rig.pScene).at(rig.pTarget->GetID()), targetState);
}

TEST(AlignToTargetToolTest, ATargetRemovedWhileActiveGivesNoAlignment)
{
    TargetRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    // The rig's own pointer keeps the target object alive, so this tests the scene having no
    // projection target, not a destroyed object.
    rig.pScene->ClearProjectionTarget();
    const xgm::XForm3d X = pTool->GetCurrentTransform();
    EXPECT_TRUE(IsIdentity(X));
    // Finding no target still counts as a finished computation, with the identity as its result
    // and the status telling why.
    EXPECT_TRUE(pTool->IsComputed());
    EXPECT_EQ(pTool->GetStatus(), AlignToTargetTool::NoTarget);
    EXPECT_FALSE(pTool->GetStatusText().empty());
    EXPECT_EQ(pTool->GetStepCount(), 0);
    pTool->UpdateAlignment();
    pTool->ResetAlignment();
    EXPECT_EQ(pTool->GetStatus(), AlignToTargetTool::NoTarget);
    const std::vector<V3> before = rig.Positions();
    rig.pManager->AcceptActiveTool();
    const std::vector<V3> after = rig.Positions();
    for (size_t i = 0; i < after.size(); ++i) {
        // Compared exactly, stricter than the 1e-6 allowed after a reset.
        EXPECT_EQ(after[i], before[i]);
    }
}

TEST(AlignToTargetToolTest, ATargetRemovedAfterASolveGivesNoAlignmentAtTheNextUpdate)
{
    TargetRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_FALSE(IsIdentity(pTool->GetCurrentTransform()));
    rig.pScene->ClearProjectionTarget();
    // The solve before the removal left a real transform, so the identity expected next shows that
    // the update discards it instead of keeping the old result.
    pTool->UpdateAlignment();
    EXPECT_TRUE(IsIdentity(pTool->GetCurrentTransform()));
    EXPECT_EQ(pTool->GetStatus(), AlignToTargetTool::NoTarget);
    // A target set again is aligned to afresh.
    rig.pScene->SetProjectionTarget(rig.pTarget);
    pTool->UpdateAlignment();
    EXPECT_EQ(pTool->GetStatus(), AlignToTargetTool::Aligned);
    EXPECT_FALSE(IsIdentity(pTool->GetCurrentTransform()));
}

TEST(AlignToTargetToolTest, TheBuilderWantsAProjectionTargetAndAFaceSelection)
{
    TargetRig rig;
    rig.pScene->ClearProjectionTarget();
    EXPECT_EQ(rig.Start(), nullptr);
    // Start brings up the face selection before it asks for the alignment, so a refusal can leave
    // that selection active.
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_FALSE(rig.pManager->CanActivateTool(AlignToTargetTool::TypeID, nullptr));
}

TEST(AlignToTargetToolTest, TheActivationNodeGivesTheTrianglesBackAndTheAcceptedToolIsOneUndoStep)
{
    TargetRig rig;
    auto pTool = rig.Start();
    ASSERT_NE(pTool, nullptr);
    const std::set<int> triangles = pTool->GetSelectedTriangles();
    ASSERT_FALSE(triangles.empty());
    AlignToTargetActivationChangedHistoryNode node(triangles, true);
    EXPECT_EQ(node.Describe(), "[AlignToTargetTool - ActivationChanged (Activated)]");
    EXPECT_EQ(node.GetType(), 1);
    // Emptying the tool's set first lets the check after Apply show that the node put the
    // triangles back; the local copy was taken before this and is unaffected.
    pTool->GetSelectedTriangles().clear();
    node.Apply(pTool, false);
    EXPECT_EQ(pTool->GetSelectedTriangles(), triangles);

    pTool->SetMaxIterations(20);
    pTool->Update();
    // The accepted tool is one step: one undo ends it without re-entering
    // it, nor does the redo that follows.
    rig.pManager->AcceptActiveTool();
    rig.pHistory->Undo(false);
    // The cast catches any alignment tool, including a new instance that a comparison with pTool
    // would miss, and still allows a tool of another type to be active.
    EXPECT_EQ(std::dynamic_pointer_cast<AlignToTargetTool>(rig.pManager->GetActiveTool()), nullptr);
    rig.pHistory->Redo(false);
    EXPECT_EQ(std::dynamic_pointer_cast<AlignToTargetTool>(rig.pManager->GetActiveTool()), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace fc
