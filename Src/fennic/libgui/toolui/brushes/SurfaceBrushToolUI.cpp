/*
 * Turns surface brush keys into option changes and colour picks. Characters are tried as shared
 * keys first, then here, and whatever remains goes to the base class; a key that has a code goes
 * there directly. BindToTool supplies the tool the handlers use, and Shutdown releases it.
 */
#include "libgui/toolui/brushes/SurfaceBrushToolUI.h"

#include <vector>

#include "core/InputEvent.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"

namespace fc {

InteractionResult SurfaceBrushToolUI::OnBrushKeyEvent(const KeyEvent& event)
{
    const InteractionResult handled(InteractionResult::Handled);
    if (event.nCode == KeyEvent::NoCode) {
        if (HandleSharedKey(event.cCharacter)) {
            return handled;
        }
        switch (event.cCharacter) {
            case 'S':
                m_pTool->SetSymmetry(!m_pTool->GetSymmetry());
                return handled;
            case 'P':
            case 'p':
                PickColor();
                return handled;
            default:
                break;
        }
    }
    return SculptBrushToolUI::OnBrushKeyEvent(event);
}

void SurfaceBrushToolUI::PickColor()
{
    std::vector<Wm4::Vector3f> vHits;
    std::vector<Wm4::Vector3f> vPositions;
    std::vector<const Wm4::Vector3f*> vHitRefs;
    // vHitRefs receives an address inside vHits, so room is reserved beforehand, and vHits must
    // neither grow nor go away before the colour is read.
    vHits.reserve(1);
    m_pTool->AppendBrushIndicator(vHits, vPositions, vHitRefs);
    if (!vHitRefs.empty()) {
        PickColorAt(*vHitRefs.front());
    }
}

std::shared_ptr<ToolUI> SurfaceBrushToolUI::Clone() { return std::make_shared<SurfaceBrushToolUI>(); }

void SurfaceBrushToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    BindSculptTool(m_pTool, pTool, pManager);
}

void SurfaceBrushToolUI::Shutdown()
{
    SculptBrushToolUI::Shutdown();
    m_pTool.reset();
}

}  // namespace fc
