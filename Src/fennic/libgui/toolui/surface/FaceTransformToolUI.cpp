/*
 * Puts one transform gizmo in the view for a face transform or soft transform tool. BindToTool
 * asks the derived UI's AcceptTool for the tool's ITransformable, and CreateWidget then wires
 * that, a frame adapter and the derived UI's MakeDimension into the gizmo. The adapters hold
 * shared pointers and query the tool at each call, so they cache no geometry. The derived classes
 * differ only in the tool type they accept and the operator they measure.
 */
#include "libgui/toolui/surface/FaceTransformToolUI.h"

#include <utility>

#include "Core/ITransformable.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "EditTools/FaceTransformTool.h"
#include "EditTools/FaceVariationalMoveTool.h"
#include "Operators/MeshFacesTransform.h"
#include "Operators/MeshFacesVariationalMove.h"
#include "SceneGraph/Scene.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

// ---- the shared part ----------------------------------------------------------------------------

FaceTransformGizmoToolUI::~FaceTransformGizmoToolUI() = default;

void FaceTransformGizmoToolUI::BindToTool(const std::shared_ptr<Tool>& pTool,
                                          const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // AcceptTool also sets the derived class's m_pTool, which MakeDimension passes on, so it has
    // to run before CreateWidget.
    m_pTransformable = AcceptTool(pTool);
    fcASSERT_AS(m_pTransformable != nullptr, "m_pTool");
    if (m_pTransformable == nullptr) {
        return;
    }
    m_pGizmo = CreateWidget();
    GetWidgetSet()->AddWidget(m_pGizmo);
}

void FaceTransformGizmoToolUI::Shutdown()
{
    ToolUI::Shutdown();
    // Emptying the set is not enough to free the gizmo: m_pGizmo holds it too and is reset next.
    GetWidgetSet()->RemoveAllWidgets();
    m_pGizmo.reset();
}

// Needs a non-null m_pTransformable, which BindToTool checks first. The UI must already be owned
// by a shared_ptr, because shared_from_this is used for the frame source.
std::shared_ptr<TransformManipWidget> FaceTransformGizmoToolUI::CreateWidget()
{
    auto pWidget = std::make_shared<TransformManipWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->SetRotationSnapping(true);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
    }
    // The grid increment of this moment; later changes of the grid leave the step.
    const std::shared_ptr<Scene> pScene = GetScene();
    // Without a scene the step falls back to 1.0.
    pWidget->SetSnapStep(static_cast<float>(pScene != nullptr ? pScene->GetGridIncrement() : 1.0));
    pWidget->SetTarget(m_pTransformable);
    pWidget->SetFrameSource(std::make_shared<FaceTransformToolUI_TransformFrame>(
        std::static_pointer_cast<FaceTransformGizmoToolUI>(shared_from_this())));
    // Only mode 1 is passed on as 1; any other value the tool reports becomes 0.
    pWidget->SetFrameMode(m_pTransformable->ITransformable_GetFrameMode() == 1 ? 1 : 0);
    pWidget->SetDimensionSource(MakeDimension());
    return pWidget;
}

// ---- adapters -----------------------------------------------------------------------------------

FaceTransformToolUI_TransformFrame::FaceTransformToolUI_TransformFrame(std::shared_ptr<FaceTransformGizmoToolUI> pUI)
    : m_pUI(std::move(pUI))
{
}

xgm::Frame3f FaceTransformToolUI_TransformFrame::GetFrame()
{
    // Goes through the UI rather than holding the transformable itself; without a UI or a target
    // the gizmo gets a default-constructed frame.
    const std::shared_ptr<ITransformable> pTarget = m_pUI != nullptr ? m_pUI->GetTransformable() : nullptr;
    return pTarget != nullptr ? pTarget->ITransformable_GetFrame() : xgm::Frame3f();
}

FaceTransformToolUI_Dimension::FaceTransformToolUI_Dimension(std::shared_ptr<FaceTransformTool> pTool)
    : m_pTool(std::move(pTool))
{
}

void FaceTransformToolUI_Dimension::GetRange(const Wm4::Vector3f& vAxis, double& fMin, double& fMax)
{
    // m_pTool is not checked here: CreateWidget makes this adapter only after AcceptTool has
    // returned a tool.
    m_pTool->GetFacesTransform()->GetExtentsAlongAxis(vAxis, fMin, fMax);
}

FaceVariationalMoveToolUI_Dimension::FaceVariationalMoveToolUI_Dimension(std::shared_ptr<FaceVariationalMoveTool> pTool)
    : m_pTool(std::move(pTool))
{
}

void FaceVariationalMoveToolUI_Dimension::GetRange(const Wm4::Vector3f& vAxis, double& fMin, double& fMax)
{
    m_pTool->GetVariationalMove()->GetExtentsAlongAxis(vAxis, fMin, fMax);
}

// ---- the two UIs --------------------------------------------------------------------------------

std::shared_ptr<ToolUI> FaceTransformToolUI::Clone() { return std::make_shared<FaceTransformToolUI>(); }

std::shared_ptr<ITransformable> FaceTransformToolUI::AcceptTool(const std::shared_ptr<Tool>& pTool)
{
    m_pTool = std::dynamic_pointer_cast<FaceTransformTool>(pTool);
    // A failed cast leaves m_pTool empty, and the upcast of an empty pointer stays empty, which
    // BindToTool takes as a refusal.
    return std::static_pointer_cast<ITransformable>(m_pTool);
}

std::shared_ptr<xgm::IDimensionable> FaceTransformToolUI::MakeDimension()
{
    return std::make_shared<FaceTransformToolUI_Dimension>(m_pTool);
}

std::shared_ptr<ToolUI> FaceVariationalMoveToolUI::Clone() { return std::make_shared<FaceVariationalMoveToolUI>(); }

std::shared_ptr<ITransformable> FaceVariationalMoveToolUI::AcceptTool(const std::shared_ptr<Tool>& pTool)
{
    m_pTool = std::dynamic_pointer_cast<FaceVariationalMoveTool>(pTool);
    return std::static_pointer_cast<ITransformable>(m_pTool);
}

std::shared_ptr<xgm::IDimensionable> FaceVariationalMoveToolUI::MakeDimension()
{
    return std::make_shared<FaceVariationalMoveToolUI_Dimension>(m_pTool);
}

}  // namespace fc
