/*
 * Binds the drop tool to its placement gizmo and turns error codes into dialog titles and texts.
 * Two constant tables hold the texts, one for errors that end the drop and one for questions the
 * user may answer with "continue". A code is looked up in the table that belongs to the request,
 * and one that is not found goes on to the base class. The fatal table also serves the solid-part
 * UI through the static FindFatalErrorText.
 */
#include "libgui/toolui/parts/DropToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/DropTool.h"
#include "libgui/widgets/DragDropManipWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

namespace {

struct ErrorText
{
    unsigned int nCode;
    bool bSolidPart;  // also the drop-solid-part tool's
    const char* pTitle;
    const char* pText;
};

// Codes must be unique within a table, because FindText stops at the first match. An entry marked
// true is also shown for solid parts, so its text must fit both kinds of part.
const ErrorText FatalErrors[] = {
    {1001, true, "Initialization Failed", "Drop Initialization Failed - the part handle is Invalid!"},
    {1002, false, "Invalid Part",
     "This part has no open boundary loop, and hence cannot be dropped. Your part must have an open boundary loop "
     "with suitable UV coordinates. Please see the fennic website for help."},
    {1003, false, "Invalid Part",
     "The open boundary loop of this part does not have UV coordinates. Please see the fennic website for help."},
    {1004, false, "Invalid Part",
     "The UV-space bounding box of the open boundary loop of this part does not contain the origin. Please see the "
     "fennic website for help."},
    {1005, true, "Invalid Part",
     "The metadata for this part is corrupt (it refers to vertices that do not exist). You may be able to recover "
     "this part by importing the part mesh file and using the PartMaker tool."},
    {1006, true, "Initialization Failed", "Drop Initialization Failed - SetPart call failed!"},
};

const ErrorText Questions[] = {
    {1100, false, "Suspicious Part",
     "The open boundary loop of this part self-intersects in UV-space. This is likely to cause problems, and "
     "perhaps crashes. Please see the fennic website for help. Are you sure you want to try to drop this part?"},
    {1101, false, "Suspicious Part",
     "The lengths of the boundary loop in 3D and UV space are inconsistent on this part. This is likely to cause "
     "problems, and perhaps crashes. Please see the fennic website for help. Are you sure you want to try to drop "
     "this part?"},
};

// The array is taken by reference so that its length N comes from the table itself; a new entry
// needs no count to be changed. The result points into a constant table and stays valid while the
// program runs.
template <size_t N>
const ErrorText* FindText(const ErrorText (&table)[N], unsigned int nCode)
{
    for (const ErrorText& entry : table) {
        if (entry.nCode == nCode) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

DropToolUI::DropToolUI() = default;

DropToolUI::~DropToolUI() = default;

std::shared_ptr<ToolUI> DropToolUI::Clone() { return std::make_shared<DropToolUI>(); }

void DropToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<DropTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    // CreateManipWidget needs a bound tool, so a failed cast ends the binding before the gizmo is
    // made.
    if (m_pTool == nullptr) {
        return;
    }
    m_pManipWidget = CreateManipWidget();
    GetWidgetSet()->AddWidget(m_pManipWidget);
}

void DropToolUI::Shutdown()
{
    ToolUI::Shutdown();
    // Empties the whole widget set, including widgets added by someone other than BindToTool.
    GetWidgetSet()->RemoveAllWidgets();
    m_pManipWidget.reset();
}

std::shared_ptr<DragDropManipWidget> DropToolUI::CreateManipWidget()
{
    auto pWidget = std::make_shared<DragDropManipWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->Configure(m_pTool->GetTargetSO(), std::static_pointer_cast<IDecal>(m_pTool),
                       std::static_pointer_cast<IDragDrop>(m_pTool));
    return pWidget;
}

bool DropToolUI::FindFatalErrorText(unsigned int nErrorCode, bool bSolidPart, QString& sTitle, QString& sText)
{
    const ErrorText* pEntry = FindText(FatalErrors, nErrorCode);
    // With bSolidPart, code 1003 is found but refused, while 1005 passes. The title and text are
    // left untouched whenever false is returned.
    if (pEntry == nullptr || (bSolidPart && !pEntry->bSolidPart)) {
        return false;
    }
    sTitle = QString::fromUtf8(pEntry->pTitle);
    sText = QString::fromUtf8(pEntry->pText);
    return true;
}

void DropToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (!FindFatalErrorText(nErrorCode, false, sTitle, sText)) {
        ToolUI::GetFatalErrorMessage(nErrorCode, sTitle, sText);
    }
}

void DropToolUI::GetAbortContinueMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    // Fatal codes are not searched here: 1001 falls through to the base class even though it has a
    // text in the other table.
    const ErrorText* pEntry = FindText(Questions, nErrorCode);
    if (pEntry == nullptr) {
        ToolUI::GetAbortContinueMessage(nErrorCode, sTitle, sText);
        return;
    }
    sTitle = QString::fromUtf8(pEntry->pTitle);
    sText = QString::fromUtf8(pEntry->pText);
}

}  // namespace fc
