/*
 * Adds to the oriented element tool what is specific to pivots: CreateElement makes and registers
 * one pivot per call, and a single switch decides whether it is parented to the object it was
 * placed on. The switch is read only at creation, so changing it later leaves existing pivots
 * alone. The builder at the end makes the tool and binds its targets.
 */
#include "tools/CreatePivotTool.h"

#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "core/fcTranslation.h"

namespace fc {

CreatePivotTool::CreatePivotTool()
{
    GetParameterSet()->AddBooleanParameter(ToolBooleanParameter(
        CreatePivotTool::kLinkToTarget, [this] { return GetLinkToTarget(); }, [this](bool b) { SetLinkToTarget(b); }));
}

CreatePivotTool::~CreatePivotTool() = default;

int CreatePivotTool::GetType() const { return TypeID; }

std::string CreatePivotTool::GetTypeName() const { return "CreatePivot"; }

bool CreatePivotTool::IsTransient() const { return true; }

bool CreatePivotTool::Activate()
{
    // Reset before the base activation, so that code running there already sees the default.
    m_bLinkToTarget = false;
    return CreateOrientedElementTool::Activate();
}

void CreatePivotTool::CreateElement(const xgm::Frame3f& frame, const std::shared_ptr<SceneObject>& pTarget)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pScene == nullptr) {
        return;
    }
    auto pPivot = std::make_shared<PivotSO>();
    // Set before the pivot enters the scene, so it is never there at its initial frame.
    pPivot->SetFrame(frame);
    pScene->AddSceneObject(pPivot, false);
    pManager->AddNewObjectID(pPivot);
    // A taken name is refused: the pivot then keeps the name the scene gave it.
    pScene->SetObjectName(pPivot, pScene->GenerateNumberedName(QtTranslationProvider::TranslateToWString("Pivot")),
                          true);
    // The cast yields null for a missing target as well as for one that cannot be transformed; the
    // pivot then stays without a parent.
    const auto pParent = std::dynamic_pointer_cast<TransformableSceneObject>(pTarget);
    if (m_bLinkToTarget && pParent != nullptr) {
        pPivot->SetParentSO(pParent);
    }
}

void CreatePivotTool::ResetSubclassParameters() { m_bLinkToTarget = false; }

bool CreatePivotTool::GetLinkToTarget() { return m_bLinkToTarget; }

void CreatePivotTool::SetLinkToTarget(bool bLink)
{
    if (ToolShell::SetParameter(*this, m_bLinkToTarget, bLink, [this] { NotifyParametersChanged(); })) {
        NoteParameterEditOpened();
    }
}

CreatePivotToolBuilder::CreatePivotToolBuilder() : ShellToolBuilder(CreatePivotTool::TypeID) {}

std::shared_ptr<Tool> CreatePivotToolBuilder::MakeTool() { return std::make_shared<CreatePivotTool>(); }

void CreatePivotToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The cast relies on MakeTool of this same builder having made the tool.
    static_cast<CreatePivotTool&>(tool).SetTargets(vTargets);
}

}  // namespace fc
