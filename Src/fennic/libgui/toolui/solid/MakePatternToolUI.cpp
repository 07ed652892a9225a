/*
 * Keeps the view's gizmos in step with the bound tool. BindToTool stores the tool and
 * RestoreSettings then hooks its two signals and builds the gizmos, so binding has to come first.
 * Dragging an end point writes to the shared ramp field through GradientEndpointWrapper, and the
 * tool itself hears of it when the drag ends. The pattern gizmo is built once per RestoreSettings
 * and afterwards only added to or taken out of the widget set, while the end-point gizmos are
 * rebuilt on each gradient change.
 */
#include "libgui/toolui/solid/MakePatternToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "EditTools/MakePatternTool.h"
#include "Fields/ITwoPointRampField.h"
#include "Operators/MakePattern.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

// ---- GradientEndpointWrapper -------------------------------------------------------------------

GradientEndpointWrapper::GradientEndpointWrapper(std::shared_ptr<ITwoPointRampField> pField,
                                                 std::shared_ptr<MakePatternTool> pTool, int nEndpoint)
    : m_pField(std::move(pField)), m_pTool(std::move(pTool)), m_nEndpoint(nEndpoint)
{
}

Wm4::Vector3f GradientEndpointWrapper::ITransformable_GetOrigin() { return m_pField->GetFrame(m_nEndpoint).GetOrigin(); }

void GradientEndpointWrapper::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    m_pField->SetFrame(m_nEndpoint, xgm::Frame3f(vOrigin));
}

Wm4::Matrix3f GradientEndpointWrapper::ITransformable_GetRotation()
{
    const xgm::Frame3f& frame = m_pField->GetFrame(m_nEndpoint);
    Wm4::Matrix3f m;
    // The axes go in as columns, so the matrix turns (1, 0, 0) into the frame's X axis; as rows it
    // would be the inverse rotation.
    m.SetColumn(0, frame.GetAxisX());
    m.SetColumn(1, frame.GetAxisY());
    m.SetColumn(2, frame.GetZAxis());
    return m;
}

xgm::Frame3f GradientEndpointWrapper::ITransformable_GetBaseFrame() { return m_pField->GetFrame(m_nEndpoint); }

xgm::Frame3f GradientEndpointWrapper::ITransformable_GetFrame() { return m_pField->GetFrame(m_nEndpoint); }

xgm::Frame3f GradientEndpointWrapper::GetFrame() { return m_pField->GetFrame(m_nEndpoint); }

void GradientEndpointWrapper::ITransformable_EndInteraction()
{
    // The field holds the dragged position, so the end value is read back from it. The parameter
    // has to be set before the commit, which closes the edit with that value.
    const Wm4::Vector3f vPoint = m_pField->GetFrame(m_nEndpoint).GetOrigin();
    m_pTool->SetGradientPosition(m_nEndpoint, vPoint);
    m_pTool->CommitParameterEdit();
}

// ---- MakePatternToolUI_TransformFrame ----------------------------------------------------------

MakePatternToolUI_TransformFrame::MakePatternToolUI_TransformFrame(std::shared_ptr<MakePatternToolUI> pUI)
    : m_pToolUI(std::move(pUI))
{
}

xgm::Frame3f MakePatternToolUI_TransformFrame::GetFrame()
{
    // The tool is asked on each call and nothing is cached, so the gizmo sees the frame as it is
    // now. With no tool bound a default frame is returned.
    const std::shared_ptr<MakePatternTool>& pTool = m_pToolUI->GetTool();
    return pTool != nullptr ? pTool->ITransformable_GetFrame() : xgm::Frame3f();
}

// ---- MakePatternToolUI -------------------------------------------------------------------------

MakePatternToolUI::MakePatternToolUI() = default;

MakePatternToolUI::~MakePatternToolUI()
{
    // The slots capture a raw this, so they must be cut before the object goes. Shutdown does the
    // same; this covers a UI destroyed without it.
    m_PatternConnection.Disconnect();
    m_GradientConnection.Disconnect();
}

std::shared_ptr<ToolUI> MakePatternToolUI::Clone() { return std::make_shared<MakePatternToolUI>(); }

void MakePatternToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // A tool of another type gives null here, which is why the methods below test m_pTool before
    // using it.
    m_pTool = std::dynamic_pointer_cast<MakePatternTool>(pTool);
    fcASSERT(m_pTool);
    m_bGradientGizmoShown[0] = m_bGradientGizmoShown[1] = false;
}

void MakePatternToolUI::RestoreSettings()
{
    ToolUI::RestoreSettings();
    if (m_pTool == nullptr) {
        return;
    }
    m_PatternConnection = m_pTool->m_ParametersChangedSignal.Connect([this] { UpdatePatternGizmoVisibility(); });
    m_GradientConnection = m_pTool->m_GradientChangedSignal.Connect([this] { OnGradientChanged(); });
    m_pPatternGizmo = CreatePatternGizmo();
    // The new gizmo is not in the widget set yet. If the flag stayed true from an earlier call,
    // the update below would skip AddWidget and the gizmo would never appear.
    m_bPatternGizmoShown = false;
    UpdatePatternGizmoVisibility();
    RefreshGradientGizmos();
}

void MakePatternToolUI::Shutdown()
{
    m_PatternConnection.Disconnect();
    m_GradientConnection.Disconnect();
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    // The gizmo was handed a frame source that owns this UI through a shared_ptr, so letting go of
    // the gizmo here keeps the two from holding each other alive.
    m_pPatternGizmo.reset();
    m_bPatternGizmoShown = false;
}

void MakePatternToolUI::GetAbortContinueMessage(unsigned int, QString&, QString&) {}

std::shared_ptr<TransformManipWidget> MakePatternToolUI::CreatePatternGizmo()
{
    auto pGizmo = std::make_shared<TransformManipWidget>();
    pGizmo->SetCamera(GetCamera());
    pGizmo->SetRotationSnapping(true);
    if (const std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        pGizmo->SetTransformFrame(pManager->CreateCoordinateXForm());
        pGizmo->SetSnapStep(static_cast<float>(pManager->GetSceneGridIncrement()));
    }
    pGizmo->SetTarget(std::static_pointer_cast<ITransformable>(m_pTool));
    // The frame source needs an owning pointer to this UI, and shared_from_this requires that the
    // UI is already held by a shared_ptr. This therefore cannot run from a constructor.
    pGizmo->SetFrameSource(
        std::make_shared<MakePatternToolUI_TransformFrame>(std::static_pointer_cast<MakePatternToolUI>(shared_from_this())));
    pGizmo->SetFrameMode(1);
    return pGizmo;
}

void MakePatternToolUI::CreateGradientGizmos()
{
    m_pGradientGizmos[0].reset();
    m_pGradientGizmos[1].reset();
    m_pGradientTargets[0].reset();
    m_pGradientTargets[1].reset();
    // Everything is cleared before the field is looked up, so a tool without a gradient ends with
    // null gizmos, null targets and both flags false.
    m_bGradientGizmoShown[0] = m_bGradientGizmoShown[1] = false;
    const std::shared_ptr<ITwoPointRampField> pField = m_pTool != nullptr ? m_pTool->GetGradientField() : nullptr;
    if (pField == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    for (int i = 0; i < 2; ++i) {
        auto pGizmo = std::make_shared<TransformManipWidget>();
        pGizmo->SetCamera(GetCamera());
        pGizmo->SetRotationSnapping(false);
        if (pManager != nullptr) {
            pGizmo->SetTransformFrame(pManager->CreateCoordinateXForm());
            pGizmo->SetSnapStep(static_cast<float>(pManager->GetSceneGridIncrement()));
        }
        // The wrapper keeps this field instance and the index i, so slot i drives end i. If the
        // tool swaps its field, the gizmos must be rebuilt or they would go on moving the old one.
        m_pGradientTargets[i] = std::make_shared<GradientEndpointWrapper>(pField, m_pTool, i);
        pGizmo->SetTarget(m_pGradientTargets[i]);
        pGizmo->SetFrameMode(0);
        // Translation only: the wrapper refuses scaling, so no scale handle shows.
        pGizmo->SetHandlesEnabled(true, true, true, true, true, true, false, false, false, false, false, false, true);
        pGizmo->SetExtraPartFlags(false, false, false);
        pGizmo->SetSizeScale(0.8f);
        m_pGradientGizmos[i] = pGizmo;
        m_bGradientGizmoShown[i] = true;
    }
}

void MakePatternToolUI::UpdatePatternGizmoVisibility()
{
    // The order of the tests matters: the tool and its pattern are checked for null before the
    // pattern is asked whether it uses the frame.
    const bool bApplies = m_pTool != nullptr && m_pTool->GetPattern() != nullptr &&
                          m_pTool->GetPattern()->UsesPatternFrame() && m_pPatternGizmo != nullptr;
    if (!bApplies) {
        if (m_pPatternGizmo != nullptr && GetWidgetSet()->HasWidget(m_pPatternGizmo)) {
            GetWidgetSet()->RemoveWidget(m_pPatternGizmo);
        }
        m_bPatternGizmoShown = false;
    } else if (!m_bPatternGizmoShown) {
        GetWidgetSet()->AddWidget(m_pPatternGizmo);
        m_bPatternGizmoShown = true;
    }
}

void MakePatternToolUI::RefreshGradientGizmos()
{
    // The old widgets must leave the set while the members still point to them; after
    // CreateGradientGizmos only the new ones could be found.
    for (const auto& pGizmo : m_pGradientGizmos) {
        if (pGizmo != nullptr && GetWidgetSet()->HasWidget(pGizmo)) {
            GetWidgetSet()->RemoveWidget(pGizmo);
        }
    }
    // The refresh can run from inside a gizmo's own end of drag: the old
    // gizmos live on until the next refresh.
    m_pRetiredGizmos[0] = m_pGradientGizmos[0];
    m_pRetiredGizmos[1] = m_pGradientGizmos[1];
    // This resets the member pointers, so the old gizmos have to be in m_pRetiredGizmos by now.
    // Storing them there also released the pair retired by the previous refresh.
    CreateGradientGizmos();
    for (int i = 0; i < 2; ++i) {
        if (m_bGradientGizmoShown[i] && m_pGradientGizmos[i] != nullptr) {
            GetWidgetSet()->AddWidget(m_pGradientGizmos[i]);
        }
    }
}

void MakePatternToolUI::OnGradientChanged()
{
    if (m_pTool != nullptr) {
        RefreshGradientGizmos();
    }
}

}  // namespace fc
