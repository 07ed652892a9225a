/*
 * Shows a transform gizmo for each fitted primitive that has a transform adapter, and keeps one
 * tool option in the settings. Binding only stores the tool; RestoreSettings builds the gizmos,
 * subscribes to the tool's transforms-changed signal and loads the option. Each signal then
 * replaces the whole gizmo set, and Shutdown saves the option and undoes the rest.
 */
#include "libgui/toolui/surface/FitPrimitiveToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/FitPrimitiveTransformAdapter.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

namespace {

// The accessors capture the tool by shared pointer, and Restore and Save each run on a temporary
// section, so the section needs no member here.
ToolSettingsSection MakeSection(const std::shared_ptr<FitPrimitiveTool>& pTool)
{
    ToolSettingsSection section(FitPrimitiveTool::TypeID, ToolSettingsSection::NoVersion);
    section.AddBool(
        FitPrimitiveToolUI::kCreateNewObjects, [pTool] { return pTool->GetCreateNewObjects(); },
        [pTool](bool b) { pTool->SetCreateNewObjects(b); });
    return section;
}

}  // namespace

FitPrimitiveToolUI_TransformFrame::FitPrimitiveToolUI_TransformFrame(
    std::shared_ptr<FitPrimitiveTransformAdapter> pAdapter)
    : m_pAdapter(std::move(pAdapter))
{
}

xgm::Frame3f FitPrimitiveToolUI_TransformFrame::GetFrame()
{
    return m_pAdapter != nullptr ? m_pAdapter->ITransformable_GetFrame() : xgm::Frame3f();
}

FitPrimitiveToolUI::FitPrimitiveToolUI() = default;

FitPrimitiveToolUI::~FitPrimitiveToolUI() = default;

std::shared_ptr<ToolUI> FitPrimitiveToolUI::Clone() { return std::make_shared<FitPrimitiveToolUI>(); }

void FitPrimitiveToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<FitPrimitiveTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

void FitPrimitiveToolUI::RestoreSettings()
{
    ToolUI::RestoreSettings();
    if (m_pTool == nullptr) {
        return;
    }
    RebuildPrimitiveWidgets();
    // The callback captures a raw this, so the connection must not outlive the UI; Shutdown
    // disconnects it.
    m_RebuildConnection = m_pTool->GetTransformsChangedSignal().Connect([this] { RebuildPrimitiveWidgets(); });
    MakeSection(m_pTool).Restore();
}

void FitPrimitiveToolUI::RebuildPrimitiveWidgets()
{
    if (m_pTool == nullptr) {
        return;
    }
    const unsigned n = m_pTool->GetPrimitiveCount();
    // Returns before RemoveGizmos, so a signal that arrives with no primitives leaves the existing
    // gizmos in place.
    if (n == 0) {
        return;
    }
    RemoveGizmos();
    const std::shared_ptr<WidgetSet> pWidgets = GetWidgetSet();
    for (unsigned i = 0; i < n; ++i) {
        const std::shared_ptr<FitPrimitiveTransformAdapter> pAdapter = m_pTool->GetPrimitiveTransform(i);
        // A skipped primitive leaves no gap, so gizmo and primitive indices can differ: with three
        // primitives and no adapter for 1, gizmo 1 belongs to primitive 2.
        if (pAdapter == nullptr) {
            continue;
        }
        auto pGizmo = std::make_shared<TransformManipWidget>();
        pGizmo->SetCamera(GetCamera());
        pGizmo->SetRotationSnapping(false);
        pGizmo->SetSnappingEnabled(false);
        pGizmo->SetTarget(pAdapter);
        auto pFrame = std::make_shared<FitPrimitiveToolUI_TransformFrame>(pAdapter);
        pGizmo->SetFrameSource(pFrame);
        pGizmo->SetFrameMode(1);
        if (pWidgets != nullptr) {
            pWidgets->AddWidget(pGizmo);
        }
        // Both vectors grow together, which keeps a gizmo and its frame source at the same index.
        m_vGizmos.push_back(pGizmo);
        m_vFrames.push_back(pFrame);
    }
}

void FitPrimitiveToolUI::Shutdown()
{
    if (m_pTool != nullptr) {
        MakeSection(m_pTool).Save();
    }
    ToolUI::Shutdown();
    // m_pTool stays set, so a signal arriving after the removal would build new gizmos; the
    // connection therefore goes first.
    m_RebuildConnection.Disconnect();
    RemoveGizmos();
}

void FitPrimitiveToolUI::RemoveGizmos()
{
    if (const std::shared_ptr<WidgetSet> pWidgets = GetWidgetSet()) {
        pWidgets->RemoveAllWidgets();
    }
    m_vGizmos.clear();
    m_vFrames.clear();
}

}  // namespace fc
