// The transform tool: its preview steps as undo steps, the transform it hands
// out in world and local frame mode, and accepting it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "EditTools/TransformSOTool.h"
#include "SceneGraph/MeshSO.h"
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

Matrix3f RotationZ(float fAngle)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    return Matrix3f(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix3f RotationX(float fAngle)
{
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    return Matrix3f(1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float fTol = 1e-5f)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], fTol) << "component " << i;
    }
}

struct ActiveTool : test::ToolInHistory<TransformSOTool>
{
    ActiveTool() { pTool->Activate(); }
};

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

TEST(TransformSOToolTest, NothingIsRecordedWithoutAChangeAndTheFrameModeOnlyChangesWhileActive)
{
    test::ToolInHistory<TransformSOTool> rig;
    const uint32_t nStart = rig.pHistory->GetSize();
    rig.pTool->ITransformable_SetFrameMode(1);
    EXPECT_EQ(rig.pTool->ITransformable_GetFrameMode(), 0);
    rig.pTool->ITransformable_EndInteraction();
    EXPECT_EQ(rig.pHistory->GetSize(), nStart);

    rig.pTool->Activate();
    rig.pTool->ITransformable_EndInteraction();
    EXPECT_EQ(rig.pHistory->GetSize(), nStart);
    rig.pTool->ITransformable_SetFrameMode(1);
    EXPECT_EQ(rig.pTool->ITransformable_GetFrameMode(), 1);
}

// p' = R F S F^T (p - c) + c + t, with F the identity in world frame mode.
struct TransformCase
{
    const char* pName;
    int nFrameMode;
    Matrix3f mBase;
};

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
        const Vector3f s(2.0f, 0.5f, 3.0f), t(0.25f, 4.0f, -1.0f);
        rig.pTool->ITransformable_SetRotation(R);
        rig.pTool->ITransformable_SetScale(s);
        rig.pTool->ITransformable_SetTranslation(t);

        const Matrix3f F = c.nFrameMode == 1 ? base.GetRotation() : Matrix3f::IDENTITY;
        const Matrix3f S(s[0], s[1], s[2]);
        const Vector3f vCentre = base.GetOrigin();
        for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(3, 1, -2), Vector3f(-1.5f, 0.25f, 4)}) {
            Vector3f q = p;
            rig.pTool->GetCurrentTransform()->TransformPoint(q, true);
            ExpectNear(q, R * F * S * F.Transpose() * (p - vCentre) + vCentre + t, 1e-4f);
        }
        ExpectNear(rig.pTool->ITransformable_GetFrame().GetOrigin(), vCentre + t);
        ExpectNear(rig.pTool->ITransformable_GetOrigin(), vCentre + t);
    }
}

TEST(TransformSOToolTest, AcceptingMovesTheMeshesAndPivotsAndStartsTheNextPreviewAtTheResult)
{
    ActiveTool rig;
    auto pBox = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(Vector3f(1.0f, 1.0f, 5.0f)));
    rig.pTool->SetObjects({pBox}, {pPivot});
    // The joint bounds span (0, 0, 0) .. (2, 2, 5.05): centre (1, 1, 2.525).
    ExpectNear(rig.pTool->ITransformable_GetBaseFrame().GetOrigin(), Vector3f(1.0f, 1.0f, 2.525f));

    rig.pTool->ITransformable_SetTranslation(Vector3f(10.0f, 0.0f, 0.0f));
    rig.pTool->ITransformable_SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    rig.pTool->Apply();

    Vector3f v;
    pBox->GetSurface()->GetMesh()->GetVertex(0, v);  // (0, 0, 0) about the centre, doubled, moved
    ExpectNear(v, Vector3f(9.0f, -1.0f, -2.525f));
    ExpectNear(pPivot->GetFrame().GetOrigin(), Vector3f(11.0f, 1.0f, 7.475f));
    ExpectNear(rig.pTool->ITransformable_GetTranslation(), Vector3f(0, 0, 0), 0.0f);
    ExpectNear(rig.pTool->ITransformable_GetScale(), Vector3f(1, 1, 1), 0.0f);
    ExpectNear(rig.pTool->ITransformable_GetBaseFrame().GetOrigin(), Vector3f(11.0f, 1.0f, 2.525f));
}

}  // namespace
}  // namespace fc
