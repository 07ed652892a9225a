// The create-pivot tool and its UI in a scene UI context, with the tool
// started through the tool manager as the window's command does: pivots
// dropped by double click, A and Q, their names, links and undo steps, the
// options T flips, the settings kept between uses, and who may be a target.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "FennicTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/transform/CreatePivotToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "geometry/XForm3.h"
#include "mesh/changes/MeshTransform.h"
#include "core/InputEvent.h"
#include "sys/Config.h"
#include "tools/CreatePivotTool.h"

namespace fc {
namespace {

using V3 = Wm4::Vector3f;

// The tool's settings section, named as every tool's is.
const std::string kSection = Tool::TypeToString(CreatePivotTool::TypeID);

// Settings left by an earlier test (the settings live in memory) are set aside.
void ForgetStoredSettings() { Config::GetInstance()->SetToolSettingInt(kSection, "SettingsVersion", 0); }

// Compares the distance between the points, with the limit itself included.
bool Near(const V3& a, const V3& b, float fTolerance = 1e-4f) { return (a - b).Length() <= fTolerance; }

// Runs the tool through the manager and the context's input handler, so that binding, restoring
// and storing settings happen as part of starting and ending it. Mouse events go straight to the
// UI as rays, without a camera. Start has to succeed before Click, DoubleClick or Key is used,
// since these call pUI directly.
struct PivotRig
{
    PivotRig()
    {
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        pScene = pContext->GetScene();
        pHistory = pManager->GetActionHistory();
        pManager->GetToolRegistry()->ReserveID(CreatePivotTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(CreatePivotTool::TypeID,
                                                     std::make_shared<CreatePivotToolBuilder>());
        // The UI is registered under the same type as the tool. That is how the handler can bring
        // it up on activation and why Start looks it up instead of making one.
        pContext->GetToolManagerInputHandler()->RegisterToolUI(CreatePivotTool::TypeID,
                                                                std::make_shared<CreatePivotToolUI>());
        pCube = test::MakeGridBoxObject(V3(-1, -1, -1), V3(1, 1, 1), 4);
        pScene->AddSceneObject(pCube, false);
        // The selection is what Start hands to the tool as its targets, so the cube has to be
        // selected before any test starts.
        pScene->SelectObject(pCube, false, true);
        // Closes the setup as a step of its own, so that undoing the start of the tool does not
        // reach back into it.
        pHistory->PushInteractionGuard();
    }
    ~PivotRig() { pContext->Shutdown(); }

    /// Starts the tool on the selection; its UI is bound and restored.
    bool Start()
    {
        pTool = std::dynamic_pointer_cast<CreatePivotTool>(
            pManager->ActivateTool(CreatePivotTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        // The UI is asked for only when activation gave a tool of the expected type. Otherwise pUI
        // is cleared, so that no UI from an earlier start remains.
        pUI = pTool != nullptr ? std::dynamic_pointer_cast<CreatePivotToolUI>(
                                     pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool))
                               : nullptr;
        // Separates the activation from what follows. The first undo after a drop then takes the
        // pivot away and leaves the tool running.
        pHistory->PushInteractionGuard();
        return pTool != nullptr && pUI != nullptr;
    }
    /// Ends every tool, as starting another one does.
    void End()
    {
        // pTool and pUI keep pointing to the ended tool and its UI until the next Start replaces
        // them.
        pManager->CancelAllTools(true);
        EXPECT_EQ(pManager->GetActiveTool(), nullptr);
    }

    // Fills in the left button and the ray but no pixel position, so these tests reach code that
    // works from the ray.
    static MouseEvent Ray(const V3& vOrigin, const V3& vDirection)
    {
        MouseEvent event;
        event.bLeft = true;
        event.vRayOrigin = vOrigin;
        event.vRayDirection = vDirection;
        event.bRayValid = true;
        return event;
    }
    /// A press and release straight down onto the cube's top at (x, z).
    void Click(float x, float z)
    {
        // The ray starts at y = 5 and the cube's top is at y = 1, so a click at (0.5, 0.25) hits
        // (0.5, 1, 0.25). Both x and z must stay within -1 and 1 or the ray misses the cube.
        pUI->OnMouseDown(Ray(V3(x, 5, z), V3(0, -1, 0)));
        pUI->OnMouseUp(Ray(V3(x, 5, z), V3(0, -1, 0)));
    }
    void DoubleClick(float x, float z)
    {
        const MouseEvent event = Ray(V3(x, 5, z), V3(0, -1, 0));
        // The release is sent only when the press was captured. A double click that is not handled
        // thus ends here without an up event.
        if (pUI->OnMouseDoubleClick(event).nCode == InteractionResult::Capture) {
            pUI->OnMouseDoubleClickUp(event);
        }
    }
    InteractionResult Key(char c) { return pUI->OnKeyEvent(KeyEvent(c)); }

    // Collects the pivots in scene order, so the first dropped comes first. The list is a
    // snapshot: it does not notice later drops or undos and has to be fetched again after them.
    std::vector<std::shared_ptr<PivotSO>> Pivots() const
    {
        std::vector<std::shared_ptr<PivotSO>> vPivots;
        for (const auto& pObject : pScene->GetObjects()) {
            if (auto pPivot = std::dynamic_pointer_cast<PivotSO>(pObject)) {
                vPivots.push_back(pPivot);
            }
        }
        return vPivots;
    }

    // The context is declared first and therefore released last, after the UI, the tool and the
    // scene pointers held here.
    std::shared_ptr<SceneUIContext> pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<ActionHistory> pHistory;
    std::shared_ptr<MeshSO> pCube;
    std::shared_ptr<CreatePivotTool> pTool;
    std::shared_ptr<CreatePivotToolUI> pUI;
};

TEST(CreatePivotToolTest, TheToolIsTransientWithoutAcceptAndStartsFromItsDefaults)
{
    // Both calls are needed: one replaces the file, the other marks the values held in memory with
    // version 0, which an activation does not accept.
    test::UseFreshSettingsFile();
    ForgetStoredSettings();
    PivotRig rig;
    CreatePivotToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.pTool->GetType(), ToolTypeId::CreatePivot);
    EXPECT_EQ(rig.pTool->GetTypeName(), "CreatePivot");
    EXPECT_TRUE(rig.pTool->IsTransient());
    rig.pTool->SetLinkToTarget(true);
    rig.pTool->SetSymmetric(true);
    rig.pTool->SetPositionMode(4);
    rig.pTool->SetOffset(0.5f);
    // The options were moved away from their defaults first, so the reset has something to clear.
    // It clears the link and the offset but keeps the position mode, and the checks below hold
    // that split in place.
    rig.pTool->OnResetToDefaults();
    EXPECT_FALSE(rig.pTool->GetLinkToTarget()) << "reset clears the link option";
    EXPECT_EQ(rig.pTool->GetOffset(), 0.0f);
    EXPECT_EQ(rig.pTool->GetPositionMode(), 4) << "reset keeps the placement mode";
    // Turned on again so that the stored settings differ from the defaults in this option too.
    rig.pTool->SetLinkToTarget(true);
    rig.End();

    // Settings of another version: the next activation keeps its defaults.
    Config::GetInstance()->SetToolSettingInt(kSection, "SettingsVersion", 204);
    // Ending the tool stored mode 4, symmetric and link on. Just the version was rewritten, so
    // those values are still present, and the defaults found below show that they were passed
    // over.
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.pTool->GetPositionMode(), 0);
    EXPECT_EQ(rig.pTool->GetFrameMode(), 1);
    EXPECT_FALSE(rig.pTool->GetSymmetric());
    EXPECT_FALSE(rig.pTool->GetLinkToTarget());
    EXPECT_FALSE(rig.pTool->HasPreviewFrame());
}

TEST(CreatePivotToolTest, ADoubleClickDropsANumberedPivotAtTheClickWithYUpAsOneUndoStep)
{
    test::UseFreshSettingsFile();
    ForgetStoredSettings();
    PivotRig rig;
    ASSERT_TRUE(rig.Start());
    rig.DoubleClick(0.2f, 0.3f);
    EXPECT_TRUE(rig.Pivots().empty()) << "a double click without a preview is not handled";

    // A press places the preview, a drag moves it; nothing exists yet.
    EXPECT_EQ(rig.pUI->OnMouseDown(PivotRig::Ray(V3(0.5f, 5, 0.5f), V3(0, -1, 0))).nCode, InteractionResult::Capture);
    // The press only placed the preview at (0.5, 1, 0.5) and started a drag. The pivot itself
    // waits for the double click or the A key.
    EXPECT_TRUE(rig.pUI->IsDragging());
    rig.pUI->OnMouseDrag(PivotRig::Ray(V3(0.2f, 5, 0.3f), V3(0, -1, 0)));
    EXPECT_TRUE(Near(rig.pTool->GetPreviewFrame().GetOrigin(), V3(0.2f, 1, 0.3f)));
    rig.pUI->OnMouseUp(PivotRig::Ray(V3(0.2f, 5, 0.3f), V3(0, -1, 0)));
    EXPECT_FALSE(rig.pUI->IsDragging());
    // A move with no button held is not handled, so hovering cannot pull the preview away from
    // where the drag left it.
    EXPECT_EQ(rig.pUI->OnMouseMove(PivotRig::Ray(V3(0.7f, 5, 0.7f), V3(0, -1, 0))).nCode,
              InteractionResult::NotHandled);
    EXPECT_TRUE(rig.Pivots().empty());

    rig.DoubleClick(0.2f, 0.3f);
    auto vPivots = rig.Pivots();
    ASSERT_EQ(vPivots.size(), 1u);
    EXPECT_EQ(vPivots[0]->GetName(), L"Pivot1");
    EXPECT_TRUE(Near(vPivots[0]->GetFrame().GetOrigin(), V3(0.2f, 1, 0.3f)));
    EXPECT_TRUE(Near(vPivots[0]->GetFrame().GetAxisY(), V3(0, 1, 0)));
    EXPECT_EQ(vPivots[0]->GetLinkedSO(), nullptr);
    EXPECT_FALSE(rig.pScene->IsSelected(vPivots[0])) << "added without selecting it";
    // The first drop used up the preview, so a second double click at the same place has nothing
    // to drop. A new press is needed in between, as the click below shows.
    rig.DoubleClick(0.2f, 0.3f);
    EXPECT_EQ(rig.Pivots().size(), 1u) << "no new placement, no new pivot";

    rig.Click(-0.4f, 0.1f);
    EXPECT_EQ(rig.Key('A').nCode, InteractionResult::Handled);
    ASSERT_EQ(rig.Pivots().size(), 2u);
    EXPECT_EQ(rig.Pivots()[1]->GetName(), L"Pivot2");

    // One undo takes one drop away.
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.Pivots().size(), 1u);
    rig.pHistory->Undo(false);
    EXPECT_TRUE(rig.Pivots().empty());
    // One redo brings back one pivot although two were undone, so the drops are separate steps in
    // both directions.
    rig.pHistory->Redo(false);
    EXPECT_EQ(rig.Pivots().size(), 1u);
}

TEST(CreatePivotToolTest, SymmetricDropsAMirroredPairAndLinkedPivotsFollowTheirObject)
{
    test::UseFreshSettingsFile();
    ForgetStoredSettings();
    PivotRig rig;
    ASSERT_TRUE(rig.Start());
    rig.pTool->SetSymmetric(true);
    // T flips the link option. It starts off, so one press turns it on for the pair, and the
    // second press further down turns it off for the single pivot.
    EXPECT_EQ(rig.Key('T').nCode, InteractionResult::Handled);
    EXPECT_TRUE(rig.pTool->GetLinkToTarget());
    rig.Click(0.5f, 0.25f);
    rig.Key('A');
    auto vPivots = rig.Pivots();
    ASSERT_EQ(vPivots.size(), 2u);
    EXPECT_TRUE(Near(vPivots[0]->GetFrame().GetOrigin(), V3(0.5f, 1, 0.25f)));
    EXPECT_TRUE(Near(vPivots[1]->GetFrame().GetOrigin(), V3(-0.5f, 1, 0.25f))) << "mirrored across x = 0";
    EXPECT_NE(vPivots[0]->GetName(), vPivots[1]->GetName());
    for (const auto& pPivot : vPivots) {
        // Both halves of the pair are linked to the cube, although only the first was placed by a
        // click on it.
        EXPECT_EQ(pPivot->GetLinkedSO(), rig.pCube);
    }

    // Moving the cube moves both pivots; one unlinked pivot stays.
    rig.Key('T');
    EXPECT_FALSE(rig.pTool->GetLinkToTarget()) << "T twice restores the option";
    rig.pTool->SetSymmetric(false);
    rig.Click(0.0f, -0.5f);
    rig.Key('A');
    ASSERT_EQ(rig.Pivots().size(), 3u);
    // The tool is ended before the cube moves, so the pivots have to follow through their links
    // and not with help from the tool.
    rig.End();
    xgm::XForm3d shift;
    shift.SetTranslation(Wm4::Vector3d(0, 0, 2));
    auto pMove = std::make_shared<xgm::MeshTransform>();
    pMove->Set(shift);
    rig.pCube->ApplyTransform(pMove);
    vPivots = rig.Pivots();
    // The shift adds 2 to z: 0.25 becomes 2.25 for both linked pivots, while x and y stay. The
    // third pivot has no link and keeps z = -0.5.
    EXPECT_TRUE(Near(vPivots[0]->GetFrame().GetOrigin(), V3(0.5f, 1, 2.25f)));
    EXPECT_TRUE(Near(vPivots[1]->GetFrame().GetOrigin(), V3(-0.5f, 1, 2.25f)));
    EXPECT_TRUE(Near(vPivots[2]->GetFrame().GetOrigin(), V3(0.0f, 1, -0.5f)));
}

TEST(CreatePivotToolTest, QDropsOneFromTheLastToolsFrameAndKeepsTheMode)
{
    test::UseFreshSettingsFile();
    ForgetStoredSettings();
    PivotRig rig;
    ASSERT_TRUE(rig.Start());
    rig.pTool->SetPositionMode(4);
    rig.pTool->SetSymmetric(true);
    rig.Key('Q');
    EXPECT_TRUE(rig.Pivots().empty()) << "no frame kept from a previous tool";
    xgm::Frame3f published(V3(3, 2, 1));
    published.SetFromNormal(V3(0, 0, 1));
    // Stands in for an earlier tool that leaves its frames with the manager, which is where Q
    // takes its frame from.
    rig.pManager->OnToolFramesPublished({published});
    EXPECT_EQ(rig.Key('Q').nCode, InteractionResult::Handled);
    const auto vPivots = rig.Pivots();
    ASSERT_EQ(vPivots.size(), 1u) << "one pivot, symmetric or not";
    EXPECT_TRUE(Near(vPivots[0]->GetFrame().GetOrigin(), V3(3, 2, 1)));
    // The pivot's Y axis takes the normal of the published frame, in the same way as a clicked
    // pivot's Y takes the surface normal.
    EXPECT_TRUE(Near(vPivots[0]->GetFrame().GetAxisY(), V3(0, 0, 1)));
    EXPECT_EQ(vPivots[0]->GetLinkedSO(), nullptr);
    EXPECT_EQ(rig.pTool->GetPositionMode(), 4);
}

TEST(CreatePivotToolTest, SymmetricAndOffsetEditsBecomeOneUndoStepEachAtTheCheckpoint)
{
    test::UseFreshSettingsFile();
    ForgetStoredSettings();
    PivotRig rig;
    ASSERT_TRUE(rig.Start());
    rig.pTool->Update();
    ToolParameterSet& parameters = *rig.pTool->GetParameterSet();
    rig.pTool->SetSymmetric(true);
    // The checkpoint turns the pending edit into a history step. It is called once after each
    // edit, so the symmetric flag and the offset can be undone one at a time, the latest first.
    parameters.NotifyPotentialStateCheckpoint("ICreateElement");
    rig.pTool->SetOffset(0.25f);
    parameters.NotifyPotentialStateCheckpoint("ICreateElement");
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pTool->GetOffset(), 0.0f);
    EXPECT_TRUE(rig.pTool->GetSymmetric());
    rig.pHistory->Undo(false);
    EXPECT_FALSE(rig.pTool->GetSymmetric());
    // Two redos bring the edits back in the order they were made, so both values are checked after
    // the second.
    rig.pHistory->Redo(false);
    rig.pHistory->Redo(false);
    EXPECT_TRUE(rig.pTool->GetSymmetric());
    EXPECT_EQ(rig.pTool->GetOffset(), 0.25f);
}

TEST(CreatePivotToolTest, SettingsStoredAtShutdownComeBackAtTheNextActivation)
{
    test::UseFreshSettingsFile();
    ForgetStoredSettings();
    PivotRig rig;
    ASSERT_TRUE(rig.Start());
    // The four values differ from the defaults, which are 0, 1, off and off, so a setting that
    // failed to come back would show.
    rig.pTool->SetPositionMode(2);
    rig.pTool->SetFrameMode(0);
    rig.pTool->SetSymmetric(true);
    rig.pTool->SetLinkToTarget(true);
    rig.End();
    Config* pConfig = Config::GetInstance();
    int nValue = 0;
    ASSERT_TRUE(pConfig->GetToolSettingInt(kSection, "SettingsVersion", nValue));
    EXPECT_EQ(nValue, 205);
    ASSERT_TRUE(pConfig->GetToolSettingInt(kSection, CreatePivotToolUI::kPositionMode, nValue));
    EXPECT_EQ(nValue, 2);

    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(rig.pTool->GetPositionMode(), 2);
    EXPECT_EQ(rig.pTool->GetFrameMode(), 0);
    EXPECT_TRUE(rig.pTool->GetSymmetric());
    EXPECT_TRUE(rig.pTool->GetLinkToTarget());
    rig.End();

    // Undoing the start ends the tool: its UI stores nothing meanwhile.
    ASSERT_TRUE(rig.Start());
    // Mode 7 is a value that was never stored, so finding it in the settings later would mean that
    // the undone tool had written them.
    rig.pTool->SetPositionMode(7);
    // More than one undo may be needed, since guards lie on top of the activation. The limit of
    // three keeps the loop finite if the tool never ends, and the assertion after it reports that
    // case.
    for (int k = 0; k < 3 && rig.pManager->GetActiveTool() != nullptr; ++k) {
        rig.pHistory->Undo(false);
    }
    ASSERT_EQ(rig.pManager->GetActiveTool(), nullptr);
    ASSERT_TRUE(pConfig->GetToolSettingInt(kSection, CreatePivotToolUI::kPositionMode, nValue));
    EXPECT_EQ(nValue, 2);
}

TEST(CreatePivotToolTest, ASelectedPivotIsNoTargetAndRaysPassThroughIt)
{
    test::UseFreshSettingsFile();
    ForgetStoredSettings();
    PivotRig rig;
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetRadius(0.5f);
    // The pivot lies on the path of the click below: with radius 0.5 around y = 2 it fills y from
    // 1.5 to 2.5, between the ray's start at 5 and the cube's top at 1. If rays stopped at pivots,
    // the preview would land above the cube.
    pPivot->SetFrame(xgm::Frame3f(V3(0.2f, 2.0f, 0.3f)));
    rig.pScene->AddSceneObject(pPivot, false);
    // Selected in addition to the cube, so the tool is handed two objects and must keep just the
    // cube as its target.
    rig.pScene->SelectObject(pPivot, false, false);
    ASSERT_TRUE(rig.Start());
    ASSERT_EQ(rig.pTool->GetTargets().size(), 1u);
    EXPECT_EQ(rig.pTool->GetTargets()[0], rig.pCube);
    rig.Click(0.2f, 0.3f);
    EXPECT_TRUE(Near(rig.pTool->GetPreviewFrame().GetOrigin(), V3(0.2f, 1, 0.3f))) << "the cube behind the pivot";
}

}  // namespace
}  // namespace fc
