// The transform tool: its edits as undo steps inside the tool, the transform
// it gives the objects in world and local frame mode, and, built and run by a
// real tool manager, its initial frame, the scene-unit parameters, linked
// pivots, reset, cancel, accept and undo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <memory>

#include "EditTools/TransformSOTool.h"
#include "Core/ActionHistory.h"
#include "EditTools/TransformSOToolBuilder.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/PivotSO.h"
#include "SceneTestUtil.h"
#include "ToolTestUtil.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace {

using Wm4::Matrix3f;
using Wm4::Vector3f;

// The angle is in radians and the entries are listed row by row. Used with column vectors, a
// positive angle turns X towards Y: (1, 0, 0) becomes (cos, sin, 0).
Matrix3f RotationZ(float fAngle)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    return Matrix3f(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

// Same convention as RotationZ, with a positive angle turning Y towards Z.
Matrix3f RotationX(float fAngle)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    return Matrix3f(1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

// Compares component by component and carries on after a mismatch, so one failure reports each
// component that is off. A tolerance of 0 demands equal values; the tests use it where a value
// must be restored or left untouched rather than recomputed.
void ExpectNear(const Vector3f& a, const Vector3f& b, float fTol = 1e-5f)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], fTol) << "component " << i;
    }
}

// Activated and updated once, as the tool manager does.
struct ActiveTool : test::ToolInHistory<TransformSOTool>
{
    // Activation writes an entry to the history, so tests that count entries read the history size
    // after this constructor has run.
    ActiveTool()
    {
        pTool->Activate();
        pTool->Update();
    }
};

// Setters called before ITransformable_EndInteraction collect into one values node, and ending the
// interaction adds the guard that closes the step. That is why translation and scale together add
// two entries, and why a single Undo or Redo takes both values along.
TEST(TransformSOToolTest, EachInteractionIsOneUndoStepThatPutsThePreviewBack)
{
    ActiveTool rig;
    const uint32_t nStart = rig.pHistory->GetSize();
    rig.pTool->ITransformable_SetTranslation(Vector3f(1.0f, 2.0f, 3.0f));
    rig.pTool->ITransformable_SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    rig.pTool->ITransformable_EndInteraction();
    EXPECT_EQ(rig.pHistory->GetSize(), nStart + 2);  // the values node and the guard

    rig.pHistory->Undo(false);
    ExpectNear(rig.pTool->ITransformable_GetTranslation(), Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
    ExpectNear(rig.pTool->ITransformable_GetScale(), Vector3f(1.0f, 1.0f, 1.0f), 0.0f);
    rig.pHistory->Redo(false);
    ExpectNear(rig.pTool->ITransformable_GetTranslation(), Vector3f(1.0f, 2.0f, 3.0f), 0.0f);
    ExpectNear(rig.pTool->ITransformable_GetScale(), Vector3f(2.0f, 2.0f, 2.0f), 0.0f);
}

// Before activation a frame mode change is ignored and the getter keeps returning 0. The same call
// takes effect once the tool is active, so callers have to activate first and choose the mode
// afterwards.
TEST(TransformSOToolTest, NothingIsRecordedWithoutAChangeAndTheFrameModeOnlyChangesWhileActive)
{
    test::ToolInHistory<TransformSOTool> rig;
    uint32_t nStart = rig.pHistory->GetSize();
    rig.pTool->ITransformable_SetFrameMode(1);
    EXPECT_EQ(rig.pTool->ITransformable_GetFrameMode(), 0);
    rig.pTool->ITransformable_EndInteraction();
    EXPECT_EQ(rig.pHistory->GetSize(), nStart);

    rig.pTool->Activate();
    EXPECT_EQ(rig.Entries().back(), "[TransformSOTool - ActivationChanged (Activated)]");
    // The size is read again because activation has just added an entry of its own, which would
    // otherwise be counted as a recorded edit.
    nStart = rig.pHistory->GetSize();
    rig.pTool->Update();
    rig.pTool->ITransformable_EndInteraction();
    EXPECT_EQ(rig.pHistory->GetSize(), nStart);
    rig.pTool->ITransformable_SetFrameMode(1);
    EXPECT_EQ(rig.pTool->ITransformable_GetFrameMode(), 1);
}

// p' = R F S F^T (p - c) + c + t, with F the identity in world frame mode.
struct TransformCase
{
    const char* pName;
    // 0 scales along the world axes, 1 along the axes of the base frame.
    int nFrameMode;
    // Rotation given to the base frame. The world case has one too, to show that in mode 0 the
    // frame's turn has no influence on the scale directions.
    Matrix3f mBase;
};

// Worked example for the world case: p = (0, 0, 0) and centre (1, -2, 0.5) give p - c = (-1, 2,
// -0.5). Scaling gives (-2, 1, -1.5), the turn of 0.7 about X gives about (-2, 1.731, -0.503), and
// adding centre and translation gives about (-0.75, 3.731, -1.003).
TEST(TransformSOToolTest, TheCurrentTransformScalesAlongTheFrameAxesThenTurnsAndMovesAboutTheCentre)
{
    const TransformCase cases[] = {
        {"world", 0, RotationZ(0.5f)},
        {"local", 1, RotationZ(0.5f)},
        {"local, tilted", 1, RotationX(1.1f) * RotationZ(-0.3f)},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.pName);
        ActiveTool rig;
        xgm::Frame3f base(Vector3f(1.0f, -2.0f, 0.5f));
        base.Rotate(c.mBase, false);
        rig.pTool->ITransformable_SetBaseFrame(base);
        rig.pTool->ITransformable_SetFrameMode(c.nFrameMode);
        const Matrix3f R = RotationX(0.7f);
        // Three different factors, so that a scale applied along the wrong axis or after the
        // rotation changes the result.
        const Vector3f s(2.0f, 0.5f, 3.0f), t(0.25f, 4.0f, -1.0f);
        rig.pTool->ITransformable_SetRotation(R);
        rig.pTool->ITransformable_SetScale(s);
        rig.pTool->ITransformable_SetTranslation(t);

        // With F the identity, F S F^T is just S. In local mode F^T takes the offset into frame
        // coordinates, S scales it there and F brings it back.
        const Matrix3f F = c.nFrameMode == 1 ? base.GetRotation() : Matrix3f::IDENTITY;
        const Matrix3f S(s[0], s[1], s[2]);
        const Vector3f vCentre = base.GetOrigin();
        for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(3, 1, -2), Vector3f(-1.5f, 0.25f, 4)}) {
            // TransformPoint overwrites its argument, so it works on a copy and p stays available
            // for the expected value.
            Vector3f q = p;
            rig.pTool->BuildObjectTransform()->TransformPoint(q, true);
            ExpectNear(q, R * F * S * F.Transpose() * (p - vCentre) + vCentre + t, 1e-4f);
        }
        // The centre is the fixed point of scale and rotation, so only the translation moves it:
        // (1, -2, 0.5) + (0.25, 4, -1) = (1.25, 2, -0.5) in each case.
        ExpectNear(rig.pTool->ITransformable_GetFrame().GetOrigin(), vCentre + t);
        ExpectNear(rig.pTool->ITransformable_GetOrigin(), vCentre + t);
    }
}

// ---- built and run by a real tool manager ------------------------------------------------------

std::vector<Vector3f> Positions(MeshSO& object)
{
    // The positions are copied out in the mesh's iteration order. A list taken earlier therefore
    // keeps its values when the object is transformed, and two lists of the same object can be
    // compared index by index as long as no vertices come or go.
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    std::vector<Vector3f> v;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        v.push_back(mesh.GetVertexRef(*it));
    }
    return v;
}

/// The extent of the positions along a direction.
float Extent(const std::vector<Vector3f>& v, const Vector3f& d)
{
    // Starts from the first position, so the list must not be empty. The direction is not
    // normalised here; the result is a length only for a unit vector. The unit box turned by 30
    // degrees about Y measures cos 30 + sin 30 = 1.366 along X, but 1 along its own edges.
    float lo = v.front().Dot(d), hi = lo;
    for (const Vector3f& p : v) {
        lo = std::min(lo, p.Dot(d));
        hi = std::max(hi, p.Dot(d));
    }
    return hi - lo;
}

// A positive angle turns Z towards X, hence the minus sign in the lower left corner. The columns
// are the turned X, Y and Z axes, which the scale test uses as the directions of the box's edges.
Matrix3f RotationY(float fAngle)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    return Matrix3f(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

// Runs the tool through a real manager, scene and history. A test adds objects, calls Start, edits
// through SetVector or the ITransformable setters, and ends with accept or cancel. GoogleTest
// builds a new fixture for each test, so nothing carries over between tests, but the cases of a
// loop inside one test share the scene and the history.
class TransformSOToolManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The builder is registered under the same type ID that Start later passes to Activate.
        m_Rig.pManager->GetToolRegistry()->ReserveID(TransformSOTool::TypeID);
        m_Rig.pManager->GetToolRegistry()->RegisterBuilder(TransformSOTool::TypeID,
                                                            std::make_shared<TransformSOToolBuilder>());
    }

    // The box is already in the scene when it is returned. The test shares ownership, so it can
    // still inspect the object after the tool has finished with it.
    std::shared_ptr<MeshSO> AddBox(const Vector3f& lo, const Vector3f& hi)
    {
        auto pBox = test::MakeBoxObject(lo, hi);
        m_Rig.pScene->AddSceneObject(pBox, false);
        return pBox;
    }

    /// The tool on the objects, as the transform command starts it.
    std::shared_ptr<TransformSOTool> Start(const ToolManager::ObjectList& vObjects)
    {
        // The guard goes in before activation, so the tool's entries do not join whatever step
        // came before. The cast yields null when no tool, or a tool of another type, comes back,
        // which is why callers assert on the result before using it.
        m_Rig.pHistory->PushInteractionGuard();
        return std::dynamic_pointer_cast<TransformSOTool>(m_Rig.Activate(TransformSOTool::TypeID, vObjects));
    }

    /// A panel edit: the value written, then the group's checkpoint.
    void SetVector(Tool& tool, const char* pName, const Vector3f& v)
    {
        // The write alone does not finish the undo step; the checkpoint for the ITransformable
        // group does. Tests that call the ITransformable setters directly finish with
        // ITransformable_EndInteraction instead.
        EXPECT_TRUE(tool.GetParameterSet()->SetVector3fValue(pName, v)) << pName;
        tool.GetParameterSet()->NotifyPotentialStateCheckpoint(ITransformable::InterfaceName());
    }

    test::ManagerRig m_Rig;
};

// Doubles the first scale component only. In local mode the box grows from 1 to 2 along its own
// turned edge. In world mode it grows from 1.366 to 2.732 along scene X, while its extents along Y
// (1) and Z (1.366) stay.
TEST_F(TransformSOToolManagerTest, ScaleActsAlongTheLocalFrameOrAlongTheSceneAxes)
{
    // A unit box turned 30 degrees about Y together with its local frame.
    const Matrix3f R = RotationY(0.5235988f);
    struct Case
    {
        const char* pName;
        int nMode;  // -1: the mode activation chose
        // Unit directions at right angles to each other: the one whose extent must double and the
        // two whose extents must not change.
        Vector3f vDoubled, vKept1, vKept2;
    };
    const Case cases[] = {
        {"local frame", -1, R.GetColumn(0), R.GetColumn(1), R.GetColumn(2)},
        {"world frame", 0, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pBox = AddBox(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f));
        // The transform is applied to the surface, not to the scene object, so the object's frame
        // is given the same axes separately below. Without that step the local frame would not
        // line up with the box's edges.
        xgm::MeshTransform turn;
        turn.Set(xgm::XForm3d(Wm4::Vector3d::ZERO, 1.0, Wm4::Matrix3d(R(0, 0), R(0, 1), R(0, 2), R(1, 0), R(1, 1),
                                                                      R(1, 2), R(2, 0), R(2, 1), R(2, 2)),
                              Wm4::Vector3d::ZERO));
        turn.Apply(*pBox->GetSurface(), true);
        xgm::Frame3f frame(Vector3f(0, 0, 0));
        frame.SetAxes(R.GetColumn(0), R.GetColumn(1), R.GetColumn(2));
        pBox->SetFrame(frame, false);
        // Taken after the turn and before the tool starts, so the comparison sees the tool's
        // effect alone.
        const std::vector<Vector3f> vBefore = Positions(*pBox);

        auto pTool = Start({pBox});
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->ITransformable_GetFrameMode(), 1) << "one mesh object: its own frame";
        ExpectNear(pTool->ITransformable_GetBaseFrame().GetAxisX(), R.GetColumn(0));
        // The mode is switched only now because the tool has to be active for the change to take
        // hold, and because the check above needs the mode that activation chose.
        if (c.nMode >= 0) {
            EXPECT_TRUE(pTool->GetParameterSet()->SetIntValue(ITransformable::kPivotFrameMode, c.nMode));
        }
        SetVector(*pTool, ITransformable::kScale, Vector3f(2, 1, 1));
        m_Rig.pManager->AcceptActiveTool();

        const std::vector<Vector3f> vAfter = Positions(*pBox);
        EXPECT_NEAR(Extent(vAfter, c.vDoubled), 2.0f * Extent(vBefore, c.vDoubled), 1e-4f);
        EXPECT_NEAR(Extent(vAfter, c.vKept1), Extent(vBefore, c.vKept1), 1e-4f);
        EXPECT_NEAR(Extent(vAfter, c.vKept2), Extent(vBefore, c.vKept2), 1e-4f);
        // The next case adds its own box, so this one, already scaled, is taken out of the scene.
        m_Rig.pScene->RemoveSceneObject(pBox);
    }
}

// A selection with exactly one mesh uses that mesh's frame in local mode, whatever pivots come
// with it, and a single pivot uses its own frame. The other selections get world mode, world axes
// and the mean of all origins, pivots included: the two pivots at (5, 1, -3) and (-1, 3, 1) give
// (2, 2, -1).
TEST_F(TransformSOToolManagerTest, TheInitialFrameIsTheOneMeshsFrameElseTheMeanOfTheOriginsWithWorldAxes)
{
    auto pA = AddBox(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    auto pB = AddBox(Vector3f(4, -2, 0), Vector3f(6, 0, 1));
    xgm::Frame3f turned(pA->GetFrame().GetOrigin());
    turned.Rotate(RotationZ(0.4f), true);
    pA->SetFrame(turned, false);
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(Vector3f(5.0f, 1.0f, -3.0f)), false);
    m_Rig.pScene->AddSceneObject(pPivot, false);
    auto pPivot2 = std::make_shared<PivotSO>();
    pPivot2->SetFrame(xgm::Frame3f(Vector3f(-1.0f, 3.0f, 1.0f)), false);
    m_Rig.pScene->AddSceneObject(pPivot2, false);
    // Origins are copied before any tool runs. Each case ends in cancel, which must leave the
    // objects in place, so these values hold for the whole loop and for the accepted move after
    // it.
    const Vector3f a = pA->GetFrame().GetOrigin(), b = pB->GetFrame().GetOrigin();
    const Vector3f p = pPivot->GetFrame().GetOrigin(), q = pPivot2->GetFrame().GetOrigin();

    struct Case
    {
        const char* pName;
        ToolManager::ObjectList vObjects;
        int nMode;
        Vector3f vOrigin, vAxisX;
    };
    // The pivot stands first in the second case, to show that the mesh is picked by its kind and
    // not by its place in the list.
    const Case cases[] = {
        {"two meshes", {pA, pB}, 0, 0.5f * (a + b), Vector3f(1, 0, 0)},
        {"one mesh and a pivot: the mesh's frame", {pPivot, pA}, 1, a, turned.GetAxisX()},
        {"one pivot", {pPivot}, 1, p, Vector3f(1, 0, 0)},
        {"two pivots", {pPivot, pPivot2}, 0, 0.5f * (p + q), Vector3f(1, 0, 0)},
        {"two meshes and a pivot", {pA, pPivot, pB}, 0, (a + b + p) / 3.0f, Vector3f(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pTool = Start(c.vObjects);
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->ITransformable_GetFrameMode(), c.nMode);
        ExpectNear(pTool->ITransformable_GetOrigin(), c.vOrigin);
        ExpectNear(pTool->ITransformable_GetBaseFrame().GetAxisX(), c.vAxisX);
        // Compares both directions: the pivot must be active when it is in the selection and
        // inactive when it is not, as with the two meshes alone.
        EXPECT_TRUE(pPivot->IsActive() == (std::find(c.vObjects.begin(), c.vObjects.end(), pPivot) != c.vObjects.end()))
            << "a held pivot is marked active";
        m_Rig.pManager->CancelActiveTool();
        EXPECT_FALSE(pPivot->IsActive());
    }

    // Both move by the translation on accept; the pivot is released.
    auto pTool = Start({pA, pPivot});
    ASSERT_NE(pTool, nullptr);
    SetVector(*pTool, ITransformable::kTranslation, Vector3f(1, 2, 3));
    m_Rig.pManager->AcceptActiveTool();
    ExpectNear(pPivot->GetFrame().GetOrigin(), p + Vector3f(1, 2, 3));
    ExpectNear(pA->GetFrame().GetOrigin(), a + Vector3f(1, 2, 3));
    EXPECT_FALSE(pPivot->IsActive());
}

// A world point w maps to the scene as 10 w + (1, -2, 0.5). The target (3, 4, -1) is therefore the
// scene point (31, 38, -9.5), and the inverse transform at the end has to lead from there back to
// the target.
TEST_F(TransformSOToolManagerTest, OriginWorldLandsTheObjectAtThatWorldPoint)
{
    // World to scene: scale 10, then a shift.
    xgm::XForm3d sceneTransform(Wm4::Vector3d(1.0, -2.0, 0.5), 10.0, Wm4::Matrix3d::IDENTITY, Wm4::Vector3d::ZERO);
    m_Rig.pScene->SetSceneTransform(sceneTransform);
    ASSERT_NEAR(m_Rig.pManager->GetWorldToSceneScale(), 10.0, 1e-9);
    auto pBox = AddBox(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    auto pTool = Start({pBox});
    ASSERT_NE(pTool, nullptr);

    const Vector3f vWorld(3.0f, 4.0f, -1.0f);
    SetVector(*pTool, ITransformable::kOriginWorld, vWorld);
    Vector3f v;
    ASSERT_TRUE(pTool->GetParameterSet()->GetVector3fValue(ITransformable::kOriginWorld, v));
    ExpectNear(v, vWorld, 1e-4f);
    // A translation is a difference of points, so only the scale applies to it. If the scene shift
    // were added as well, X would come out as 6 instead of 5.
    SetVector(*pTool, ITransformable::kTranslationWorld, Vector3f(0.5f, 0, 0));
    ASSERT_TRUE(pTool->GetParameterSet()->GetVector3fValue(ITransformable::kTranslation, v));
    ExpectNear(v, Vector3f(5.0f, 0, 0), 1e-4f);  // half a world unit is five scene units
    // The world translation written above replaced the move to the target point, so the origin is
    // set once more before accepting.
    SetVector(*pTool, ITransformable::kOriginWorld, vWorld);
    m_Rig.pManager->AcceptActiveTool();

    const Wm4::Vector3d o = sceneTransform.GetInverse().TransformPoint(
        Wm4::Vector3d(pBox->GetFrame().GetOrigin()[0], pBox->GetFrame().GetOrigin()[1], pBox->GetFrame().GetOrigin()[2]));
    EXPECT_NEAR(o[0], vWorld[0], 1e-4);
    EXPECT_NEAR(o[1], vWorld[1], 1e-4);
    EXPECT_NEAR(o[2], vWorld[2], 1e-4);
}

// The second offset has two components of 6e-8 and a length of about 8.5e-8. Moves of up to 1e-7
// are dropped here, while 1e-6 is recorded.
TEST_F(TransformSOToolManagerTest, AMoveBelowTheThresholdRecordsNothing)
{
    auto pBox = AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    auto pTool = Start({pBox});
    ASSERT_NE(pTool, nullptr);
    // Read after Start, since starting the tool adds entries of its own.
    const uint32_t nBefore = m_Rig.pHistory->GetSize();
    for (const Vector3f& d : {Vector3f(1e-7f, 0, 0), Vector3f(0, 6e-8f, 6e-8f), Vector3f(0, 0, 0)}) {
        pTool->ITransformable_SetTranslation(d);
        pTool->ITransformable_SetScale(Vector3f(1, 1, 1));
        pTool->ITransformable_EndInteraction();
        // Zero tolerance shows that the tiny move is discarded and not merely left out of the
        // history, so the preview and the recorded values cannot drift apart.
        ExpectNear(pTool->ITransformable_GetTranslation(), Vector3f(0, 0, 0), 0.0f);
        ExpectNear(pTool->ITransformable_GetScale(), Vector3f(1, 1, 1), 0.0f);
    }
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nBefore);
    pTool->ITransformable_SetTranslation(Vector3f(1e-6f, 0, 0));
    pTool->ITransformable_EndInteraction();
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nBefore + 2) << "a longer move is one values node and a guard";
}

// The pivot is both held by the tool and linked to the box that the tool moves. It has to shift by
// 3 in total, from x = 0.5 to 3.5; a shift as a held object plus another through its parent would
// end at 6.5.
TEST_F(TransformSOToolManagerTest, APivotLinkedToAHeldObjectMovesOnce)
{
    auto pBox = AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(Vector3f(0.5f, 2.0f, 0.5f)), false);
    m_Rig.pScene->AddSceneObject(pPivot, false);
    pPivot->SetParentSO(pBox);
    const Vector3f vBox = pBox->GetFrame().GetOrigin();

    auto pTool = Start({pBox, pPivot});
    ASSERT_NE(pTool, nullptr);
    SetVector(*pTool, ITransformable::kTranslation, Vector3f(3, 0, 0));
    m_Rig.pManager->AcceptActiveTool();
    ExpectNear(pBox->GetFrame().GetOrigin(), vBox + Vector3f(3, 0, 0));
    ExpectNear(pPivot->GetFrame().GetOrigin(), Vector3f(3.5f, 2.0f, 0.5f));
}

// Resetting by interface name puts translation, scale and rotation back while the tool stays the
// manager's active tool. Undoing the committed reset has to bring back the scale (2, 3, 4) that
// was set before it.
TEST_F(TransformSOToolManagerTest, ResetReturnsToIdentityWithoutLeavingTheTool)
{
    auto pBox = AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    auto pTool = Start({pBox});
    ASSERT_NE(pTool, nullptr);
    SetVector(*pTool, ITransformable::kTranslation, Vector3f(1, 2, 3));
    SetVector(*pTool, ITransformable::kScale, Vector3f(2, 3, 4));
    pTool->ITransformable_SetRotation(RotationX(0.3f));
    pTool->GetParameterSet()->ResetToDefaults(ITransformable::InterfaceName());
    EXPECT_TRUE(pTool->IsActive());
    EXPECT_EQ(m_Rig.pManager->GetActiveTool(), pTool);
    ExpectNear(pTool->ITransformable_GetTranslation(), Vector3f(0, 0, 0), 0.0f);
    ExpectNear(pTool->ITransformable_GetScale(), Vector3f(1, 1, 1), 0.0f);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), Matrix3f::IDENTITY);
    // The reset is an undo step of its own once committed.
    pTool->ITransformable_EndInteraction();
    m_Rig.pHistory->Undo(false);
    ExpectNear(pTool->ITransformable_GetScale(), Vector3f(2, 3, 4), 0.0f);
}

// The same box goes through a cancelled and then an accepted run. Cancel must leave the positions
// exactly equal and hand ownership back to the scene, which also lets the second Start take the
// object again.
TEST_F(TransformSOToolManagerTest, CancelKeepsTheObjectAndAcceptIsUndoneInOneStep)
{
    auto pBox = AddBox(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    const std::vector<Vector3f> vBefore = Positions(*pBox);
    const xgm::Frame3f frameBefore = pBox->GetFrame();

    auto pTool = Start({pBox});
    ASSERT_NE(pTool, nullptr);
    SetVector(*pTool, ITransformable::kTranslation, Vector3f(4, 0, 0));
    m_Rig.pManager->CancelActiveTool();
    EXPECT_EQ(Positions(*pBox), vBefore);
    EXPECT_EQ(m_Rig.pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(pBox->GetOwner(), m_Rig.pScene.get()) << "the object goes back to the scene";

    pTool = Start({pBox});
    ASSERT_NE(pTool, nullptr);
    pTool->ITransformable_SetRotation(RotationZ(0.8f));
    pTool->ITransformable_SetScale(Vector3f(2, 2, 2));
    pTool->ITransformable_SetTranslation(Vector3f(-1, 5, 2));
    pTool->ITransformable_EndInteraction();
    m_Rig.pManager->AcceptActiveTool();
    const std::vector<Vector3f> vAfter = Positions(*pBox);
    // Stops here if accept changed nothing, because the undo and redo comparisons below would then
    // pass without proving anything.
    ASSERT_NE(vAfter, vBefore);
    // Rotation and scale act about the object's own origin, so its frame origin shifts by the
    // translation alone.
    ExpectNear(pBox->GetFrame().GetOrigin(), frameBefore.GetOrigin() + Vector3f(-1, 5, 2), 1e-4f);

    // The object's transform entry is undone by the inverse transform: exact
    // up to rounding.
    m_Rig.pHistory->Undo(false);
    const std::vector<Vector3f> vUndone = Positions(*pBox);
    // The sizes must match before the loop below indexes both lists.
    ASSERT_EQ(vUndone.size(), vBefore.size());
    for (size_t k = 0; k < vBefore.size(); ++k) {
        ExpectNear(vUndone[k], vBefore[k], 1e-5f);
    }
    ExpectNear(pBox->GetFrame().GetOrigin(), frameBefore.GetOrigin(), 1e-5f);
    ExpectNear(pBox->GetFrame().GetAxisX(), frameBefore.GetAxisX(), 1e-5f);
    m_Rig.pHistory->Redo(false);
    const std::vector<Vector3f> vRedone = Positions(*pBox);
    for (size_t k = 0; k < vAfter.size(); ++k) {
        ExpectNear(vRedone[k], vAfter[k], 1e-5f);
    }
}

// Every vertex's position and normal, bit for bit.
std::vector<float> VertexValues(MeshSO& object)
{
    // Writes six floats per vertex, position first and then normal, so a mismatch at index 6k + 3
    // is the X component of the normal of the k-th vertex visited.
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    std::vector<float> v;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p, n;
        mesh.GetVertex(*it, p, &n);
        v.insert(v.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
    }
    return v;
}

// A coarse CAD box, long and thin, turned, scaled unevenly and moved far off:
// mapping its float coordinates back through the inverse transform lands off
// in the last bits, so undo and redo must give back the values themselves.
TEST_F(TransformSOToolManagerTest, UndoAndRedoOfAnAcceptedTransformGiveBackEveryValueExactly)
{
    struct Case
    {
        const char* pName;
        float fAngle;
        Vector3f vScale;
        Vector3f vMove;
    };
    // The far move is the hardest case: near 1234 neighbouring floats lie about 0.00012 apart, so
    // the low bits of coordinates such as 0.1 are lost in the moved position and no inverse
    // calculation can recover them.
    const Case cases[] = {
        {"turned and scaled", 0.8f, Vector3f(1.7f, 1.7f, 1.7f), Vector3f(-1, 5, 2)},
        {"scaled unevenly and moved far", 2.3f, Vector3f(0.31f, 3.9f, 1.1f), Vector3f(1234.5f, -0.001f, 77.7f)},
        {"turned a little", 1e-3f, Vector3f(1, 1, 1), Vector3f(0.1f, 0.2f, 0.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pBox = AddBox(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(40.7f, 0.25f, 0.9f));
        const std::vector<float> vBefore = VertexValues(*pBox);
        auto pTool = Start({pBox});
        ASSERT_NE(pTool, nullptr);
        pTool->ITransformable_SetRotation(RotationZ(c.fAngle));
        pTool->ITransformable_SetScale(c.vScale);
        pTool->ITransformable_SetTranslation(c.vMove);
        pTool->ITransformable_EndInteraction();
        m_Rig.pManager->AcceptActiveTool();
        const std::vector<float> vAfter = VertexValues(*pBox);
        ASSERT_NE(vAfter, vBefore);
        // The second round shows that undo and redo do not wear down the values they restore: each
        // pass must give the same floats as the first.
        for (int nCycle = 0; nCycle < 2; ++nCycle) {
            m_Rig.pHistory->Undo(false);
            EXPECT_EQ(VertexValues(*pBox), vBefore) << "undo " << nCycle;
            m_Rig.pHistory->Redo(false);
            EXPECT_EQ(VertexValues(*pBox), vAfter) << "redo " << nCycle;
        }
    }
}

// Calls the builder directly with an empty selection. The pointer starts out null and must still
// be null afterwards, which is how a caller can tell that there is no tool to activate.
TEST_F(TransformSOToolManagerTest, ASelectionWithoutTransformableObjectsBuildsNoTool)
{
    TransformSOToolBuilder builder;
    std::shared_ptr<Tool> pTool;
    builder.Build(pTool, m_Rig.pManager, {});
    EXPECT_EQ(pTool, nullptr);
}

}  // namespace
}  // namespace fc
