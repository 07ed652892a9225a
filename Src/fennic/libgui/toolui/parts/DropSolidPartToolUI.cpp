/*
 * Binds the solid-part drop tool to one placement gizmo and carries the tool's operation type
 * between sessions through the tool settings. BindToTool must have found a tool of the right class
 * before a gizmo is made; the settings code tests for that tool as well. RestoreSettings and
 * Shutdown are a pair: both look at the part's operation preference, and settings are read or
 * written just for parts whose preference is 0.
 */
#include "libgui/toolui/parts/DropSolidPartToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/DropSolidPartTool.h"
#include "libgui/toolui/parts/DropToolUI.h"
#include "libgui/widgets/DragDropSolidPartManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "sys/Config.h"

namespace fc {

DropSolidPartToolUI::DropSolidPartToolUI() = default;

DropSolidPartToolUI::~DropSolidPartToolUI() = default;

std::shared_ptr<ToolUI> DropSolidPartToolUI::Clone() { return std::make_shared<DropSolidPartToolUI>(); }

void DropSolidPartToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<DropSolidPartTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    // A tool of another class leaves this UI without a gizmo, since CreateManipWidget dereferences
    // m_pTool.
    if (m_pTool == nullptr) {
        return;
    }
    m_pManipWidget = CreateManipWidget();
    GetWidgetSet()->AddWidget(m_pManipWidget);
}

void DropSolidPartToolUI::RestoreSettings()
{
    if (m_pTool == nullptr) {
        return;
    }
    // Preferences count from 1 and operation types from 0, so preference 3 sets operation 2. A
    // value outside 0 to 4 leaves the tool's operation as it is.
    const int nPreference = m_pTool->GetPartDefinition().m_nAppendOperationPreference;
    if (nPreference == 0) {
        int nStored = 0;
        if (Config::GetInstance()->GetToolSettingInt(Tool::TypeToString(m_pTool->GetType()), OperationTypeKey,
                                                     nStored)) {
            m_pTool->SetOperationType(nStored);
        }
    } else if (nPreference >= 1 && nPreference <= 4) {
        m_pTool->SetOperationType(nPreference - 1);
    }
}

void DropSolidPartToolUI::Shutdown()
{
    // The same test as in RestoreSettings: an operation forced by a part is not written over the
    // user's choice.
    if (m_pTool != nullptr && m_pTool->GetPartDefinition().m_nAppendOperationPreference == 0) {
        Config* pConfig = Config::GetInstance();
        pConfig->SetToolSettingInt(Tool::TypeToString(m_pTool->GetType()), OperationTypeKey,
                                   m_pTool->GetOperationType());
        pConfig->SaveConfig();
    }
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    m_pManipWidget.reset();
}

std::shared_ptr<DragDropSolidPartManipWidget> DropSolidPartToolUI::CreateManipWidget()
{
    auto pWidget = std::make_shared<DragDropSolidPartManipWidget>();
    pWidget->SetCamera(GetCamera());
    // Both interface pointers share ownership of the one tool with m_pTool.
    pWidget->Configure(m_pTool->GetTargetSO(), std::static_pointer_cast<IDecal>(m_pTool),
                       std::static_pointer_cast<IDragDropSolid>(m_pTool));
    return pWidget;
}

void DropSolidPartToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    // Codes 1002 to 1004 concern open boundary loops, so with true they go to the base class.
    if (!DropToolUI::FindFatalErrorText(nErrorCode, true, sTitle, sText)) {
        ToolUI::GetFatalErrorMessage(nErrorCode, sTitle, sText);
    }
}

}  // namespace fc
