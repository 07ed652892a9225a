#pragma once
// The strength tool's UI: pressing on the target places a probe there and
// dragging moves it; the renderer shows the weak section nearest the probe.
// The section arrows are hidden while the probe is dragged. No settings.
// UI thread only.

#include <memory>

#include "geometry/Frame3.h"
#include "libgui/toolui/ToolUI.h"

namespace fc {

class StrengthTool;

class StrengthToolUI : public ToolUI
{
public:
    StrengthToolUI();
    ~StrengthToolUI() override;

    /// A hit on the target starts a probe (handled); a miss leaves none.
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    /// Moves the probe to the new hit while one is placed. Always handled.
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// A tool of another kind is reported ("m_pTool").
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

    std::shared_ptr<StrengthTool> GetStrengthTool() const { return m_pTool; }
    bool HasProbe() const { return m_bHasProbe; }
    bool IsProbeDragging() const { return m_bProbeDragging; }
    const xgm::Frame3f& GetProbeFrame() const { return m_ProbeFrame; }
    int GetProbeTriangle() const { return m_nProbeTri; }

private:
    bool Pick(const Wm4::Vector2f& vScreen);

    std::shared_ptr<StrengthTool> m_pTool;
    bool m_bHasProbe = false;
    xgm::Frame3f m_ProbeFrame;
    int m_nProbeTri = -1;
    bool m_bProbeDragging = false;
};

}  // namespace fc
