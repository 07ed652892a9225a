// The fit primitive tool's UI on a real tool: one Local-frame gizmo per
// fitted primitive standing at its frame, gizmos replaced one for one by a
// refit, snapping (and the configuration's transform-snapping flag) off, and
// "CreateNewObjects" kept in "FIT_PRIMITIVE_TOOL" without a version.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "Core/ToolManager.h"
#include "EditTools/FitPrimitiveTool.h"
#include "LazyTestApplication.h"
#include "EditTools/FitPrimitiveTransformAdapter.h"
#include "Operators/FitPrimitive.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/surface/FitPrimitiveToolUI.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "sys/Config.h"

namespace fc {
namespace {

// Runs the fit tool on caps selected on a ball and watches the gizmos its UI keeps. FitUIRig
// builds context, scene and ball, Start selects the caps, activates the tool and binds the UI, and
// the destructor takes it all down in reverse. The tests then change the tool directly and read
// the result from the UI's gizmo lists. Config is shared by all the tests here, so those that
// depend on a setting write it before they call Start.
const char* const kSection = "FIT_PRIMITIVE_TOOL";

struct FitUIRig
{
    FitUIRig()
    {
        // A refit may show the progress window.
        test::LazyTestApplication("fennic_toolui_tests");
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        pScene = pContext->GetScene();
        pManager->SetCamera(pCamera);
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 2.0f;
        sphere.m_nStacks = 16;
        sphere.m_nSlices = 24;
        sphere.Generate(*pSurface->GetMesh());
        pSphere = std::make_shared<MeshSO>();
        pSphere->SetSurface(pSurface);
        pScene->AddSceneObject(pSphere, false);
    }
    // The UI goes first while its tool still lives, then the tool, and the context last. The null
    // checks serve tests that never call Start or that have already dropped the UI.
    ~FitUIRig()
    {
        if (pUI != nullptr) {
            pUI->Shutdown();
        }
        if (pTool != nullptr) {
            pTool->Shutdown();
        }
        pContext->Shutdown();
    }

    // Separate caps round the first nCaps of +X, -X, +Y, -Y, +Z.
    std::set<int> Caps(unsigned nCaps) const
    {
        // Five entries, so nCaps must not exceed 5.
        const Wm4::Vector3f dirs[5] = {Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(-1, 0, 0), Wm4::Vector3f(0, 1, 0),
                                       Wm4::Vector3f(0, -1, 0), Wm4::Vector3f(0, 0, 1)};
        const xgm::VFTriangleMesh& mesh = *pSphere->GetSurface()->GetMesh();
        std::set<int> caps;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned* t = mesh.GetTriangle(*it);
            const Wm4::Vector3f c =
                (mesh.GetVertexRef(t[0]) + mesh.GetVertexRef(t[1]) + mesh.GetVertexRef(t[2])) / 3.0f;
            for (unsigned i = 0; i < nCaps; ++i) {
                // On a ball of radius 2 this keeps centroids within about 37 degrees of the axis
                // (1.6 / 2 = 0.8). Halfway between two neighbouring axes the product is only about
                // 1.41, so the caps never touch and each can be fitted by its own primitive.
                if (c.Dot(dirs[i]) > 1.6f) {
                    caps.insert(static_cast<int>(*it));
                }
            }
        }
        return caps;
    }

    // Returns void because ASSERT_TRUE needs that. Target and selection are set before Activate.
    // Binding alone yields no gizmos; they are there once RestoreSettings has run, so tests can
    // count them right after this call.
    void Start(unsigned nCaps)
    {
        pTool = std::make_shared<FitPrimitiveTool>();
        pTool->SetToolManager(pManager);
        pTool->SetTarget(pSphere);
        pTool->SetSelectedTriangles(Caps(nCaps));
        ASSERT_TRUE(pTool->Activate());
        pUI = std::make_shared<FitPrimitiveToolUI>();
        pUI->BindToTool(pTool, pManager);
        EXPECT_TRUE(pUI->GetGizmos().empty());
        pUI->RestoreSettings();
    }

    std::shared_ptr<SceneUIContext> pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();
    std::shared_ptr<MeshSO> pSphere;
    std::shared_ptr<FitPrimitiveTool> pTool;
    std::shared_ptr<FitPrimitiveToolUI> pUI;
};

TEST(FitPrimitiveToolUITest, OneLocalGizmoPerPrimitiveAtItsFrameWithSnappingOff)
{
    // Switched on first, so that the check after Start proves the flag was turned off and not
    // merely off by default.
    Config::GetInstance()->SetEnableTransformSnapping(true);
    FitUIRig rig;
    rig.Start(3);
    ASSERT_EQ(rig.pUI->GetGizmos().size(), 3u);
    ASSERT_EQ(rig.pUI->GetGizmoFrames().size(), 3u);
    EXPECT_FALSE(Config::GetInstance()->GetEnableTransformSnapping());
    for (unsigned i = 0; i < 3; ++i) {
        const std::shared_ptr<TransformManipWidget>& pGizmo = rig.pUI->GetGizmos()[i];
        EXPECT_EQ(pGizmo->GetFrameMode(), 1);
        EXPECT_FALSE(pGizmo->GetRotationSnapping());
        EXPECT_FALSE(pGizmo->GetSnappingEnabled());
        const xgm::Frame3f frame = rig.pUI->GetGizmoFrames()[i]->GetFrame();
        const xgm::Frame3f expected = rig.pTool->GetFitOperator()->GetPrimitiveCurrentFrame(i);
        // Compared exactly, without a tolerance: the gizmo's frame has to be the operator's own,
        // not a recomputed one.
        EXPECT_EQ(frame.GetOrigin(), expected.GetOrigin());
        EXPECT_EQ(frame.GetZAxis(), expected.GetZAxis());
    }
    // A moved primitive: its gizmo's frame follows.
    const auto pAdapter = rig.pTool->GetPrimitiveTransform(1);
    // Moves the middle primitive by 1 along Z through its adapter, not through the gizmo, so the
    // frame read below must come from the tool's current state.
    pAdapter->ITransformable_SetTranslation(pAdapter->ITransformable_GetTranslation() + Wm4::Vector3f(0, 0, 1));
    EXPECT_EQ(rig.pUI->GetGizmoFrames()[1]->GetFrame().GetOrigin(),
              rig.pTool->GetFitOperator()->GetPrimitiveCurrentFrame(1).GetOrigin());
}

TEST(FitPrimitiveToolUITest, ARefitReplacesTheGizmosOneForOne)
{
    FitUIRig rig;
    rig.Start(3);
    // A copy, not a reference: it keeps the old gizmos alive, so a new one cannot reuse an old
    // address and the pointer comparison below is meaningful.
    const std::vector<std::shared_ptr<TransformManipWidget>> vBefore = rig.pUI->GetGizmos();
    rig.pTool->SetPrimitiveType(4);
    const std::vector<std::shared_ptr<TransformManipWidget>> vAfter = rig.pUI->GetGizmos();
    ASSERT_EQ(vAfter.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_NE(vAfter[i], vBefore[i]);
    }
    // The number follows the primitive count.
    rig.pTool->SetSinglePrimitive(true);
    EXPECT_EQ(rig.pUI->GetGizmos().size(), 1u);
    // create new objects does not refit.
    const auto pOne = rig.pUI->GetGizmos().front();
    // Finding the same pointer afterwards shows that no gizmo was replaced, since a refit would
    // have made a new one.
    rig.pTool->SetCreateNewObjects(true);
    EXPECT_EQ(rig.pUI->GetGizmos().front(), pOne);
    // After shutdown a refit reaches no gizmo.
    rig.pUI->Shutdown();
    EXPECT_TRUE(rig.pUI->GetGizmos().empty());
    // The tool is still active and goes from one primitive back to separate ones, which would
    // bring gizmos back if the UI were still listening.
    rig.pTool->SetSinglePrimitive(false);
    EXPECT_TRUE(rig.pUI->GetGizmos().empty());
    // Leaves the pointer null so that the rig's destructor does not shut the UI down a second
    // time.
    rig.pUI.reset();
}

TEST(FitPrimitiveToolUITest, CreateNewObjectsIsKeptForTheNextRunWithoutAVersion)
{
    Config* pConfig = Config::GetInstance();
    pConfig->SetToolSettingBool(kSection, FitPrimitiveToolUI::kCreateNewObjects, true);
    {
        // The inner scope matters: the value is written during the rig's teardown, so Config can
        // be read only after the closing brace.
        FitUIRig rig;
        rig.Start(1);
        EXPECT_TRUE(rig.pTool->GetCreateNewObjects());
        rig.pTool->SetCreateNewObjects(false);
    }
    // Starts as the opposite of the expected value, so a read that leaves it untouched fails.
    bool bValue = true;
    ASSERT_TRUE(pConfig->GetToolSettingBool(kSection, FitPrimitiveToolUI::kCreateNewObjects, bValue));
    EXPECT_FALSE(bValue);
    int nVersion = 0;
    EXPECT_FALSE(pConfig->GetToolSettingInt(kSection, "SettingsVersion", nVersion));
    {
        // The second run goes the other way, from false to true, so a fixed default cannot satisfy
        // both runs.
        FitUIRig rig;
        rig.Start(1);
        EXPECT_FALSE(rig.pTool->GetCreateNewObjects());
        rig.pTool->SetCreateNewObjects(true);
    }
    ASSERT_TRUE(pConfig->GetToolSettingBool(kSection, FitPrimitiveToolUI::kCreateNewObjects, bValue));
    EXPECT_TRUE(bValue);
}

TEST(FitPrimitiveToolUITest, ACloneIsANewUnboundUI)
{
    FitUIRig rig;
    auto pOther = std::make_shared<FitPrimitiveToolUI>();
    // The cast checks that the clone has the derived type and is not just some ToolUI.
    EXPECT_NE(std::dynamic_pointer_cast<FitPrimitiveToolUI>(pOther->Clone()), nullptr);
    EXPECT_EQ(pOther->GetFitPrimitiveTool(), nullptr);
}

}  // namespace
}  // namespace fc
