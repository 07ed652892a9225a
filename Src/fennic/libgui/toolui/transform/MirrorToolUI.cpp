/*
 * Adapts PlaneFrameToolUI to the mirror tool. The base class calls AcceptTool while binding, which
 * keeps the tool as an IMirror, and asks GetPlaneTargetObject for the surface to sample when a
 * screen line is fitted. One fatal and one warning code get mirror texts; other codes fall through
 * to ToolUI.
 */
#include "libgui/toolui/transform/MirrorToolUI.h"

#include <QCoreApplication>

#include "Core/Tool.h"
#include "EditTools/IMirror.h"
#include "EditTools/MirrorTool.h"

namespace fc {

// True turns on the pivot axis remap, so a snapped plane takes its normal from the pivot's X axis,
// negated.
MirrorToolUI::MirrorToolUI() : PlaneFrameToolUI(true, "Src/fennic/libgui/MirrorToolUI") {}

MirrorToolUI::~MirrorToolUI() = default;

std::shared_ptr<ToolUI> MirrorToolUI::Clone() { return std::make_shared<MirrorToolUI>(); }

void MirrorToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (nErrorCode != MirrorTool::MirrorFailedErrorCode) {
        ToolUI::GetFatalErrorMessage(nErrorCode, sTitle, sText);
        return;
    }
    sTitle = QCoreApplication::translate("fc::MirrorToolUI", "Mirror");
    sText = QCoreApplication::translate("fc::MirrorToolUI",
                                        "The object could not be mirrored about this plane. Nothing was changed; "
                                        "move or turn the plane and Accept again, or Cancel.");
}

void MirrorToolUI::GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (nErrorCode != MirrorTool::WarningNothingAbovePlane) {
        ToolUI::GetWarningMessage(nErrorCode, sTitle, sText);
        return;
    }
    sTitle = QCoreApplication::translate("fc::MirrorToolUI", "Nothing to Mirror");
    sText = QCoreApplication::translate("fc::MirrorToolUI",
                                        "The whole object lies behind the mirror plane, so mirroring would leave "
                                        "nothing. Nothing was changed; move the plane or flip its side, or Cancel.");
}

bool MirrorToolUI::AcceptTool(const std::shared_ptr<Tool>& pTool)
{
    // Assigned even when the cast fails, so a refused tool also clears one kept earlier.
    m_pTool = std::dynamic_pointer_cast<IMirror>(pTool);
    return m_pTool != nullptr;
}

std::shared_ptr<MeshSO> MirrorToolUI::GetPlaneTargetObject()
{
    return m_pTool != nullptr ? m_pTool->GetTargetObject() : nullptr;
}

}  // namespace fc
