#pragma once
// The 3D-view input of Grow Hair. In planting mode (0, after binding) a left
// click on the target's surface plants a guide hair at the hit point; in
// length-brush mode (1) a left press on the surface starts a stroke that
// lengthens (Shift) or shortens the guides under a spherical brush, applied by
// the renderer once per drawn frame while pending. Left and Right switch to
// mode 0 and 1 and reset the brush (radius 0.1, strength 0.5); Up and Down
// push the hair along -X and +X. The wheel scales the radius by 1.1 per
// notch, Ctrl+wheel changes the strength by 0.02; neither is clamped (the
// patch clamps the brush factor). A ray that misses the surface changes
// nothing. Keeps no settings; UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class HairTool;

class HairToolUI : public ToolUI
{
public:
    enum BrushMode : int
    {
        PlantMode = 0,
        LengthBrushMode = 1
    };

    HairToolUI();
    ~HairToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    bool WantsDoubleClick() override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding; planting mode with the brush reset.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

    /// ApplyBrush when a stroke left it pending; the renderer calls it once per frame.
    void ApplyPendingBrush();
    /// Scales the guide lengths in the brush by 1 + 0.1 strength (Shift) or
    /// 1 - 0.1 strength.
    void ApplyBrush();
    /// The factor ApplyBrush uses.
    float GetBrushFactor() const;

    int GetBrushMode() const { return m_nBrushMode; }
    bool IsDragging() const { return m_bDragging; }
    bool IsApplyPending() const { return m_bApplyPending; }
    bool IsGrowing() const { return m_bGrow; }
    float GetBrushRadius() const { return m_fBrushRadius; }
    float GetBrushStrength() const { return m_fBrushStrength; }
    const Wm4::Vector3f& GetBrushCenter() const { return m_vBrushCenter; }

private:
    bool CastRay(const MouseEvent& event, Wm4::Vector3f& vHit, int& tHit) const;
    void ResetBrush(int nMode);

    std::shared_ptr<HairTool> m_pTool;
    int m_nBrushMode = LengthBrushMode;
    bool m_bDragging = false;
    bool m_bApplyPending = false;
    bool m_bGrow = false;
    float m_fBrushRadius = 0.1f;
    float m_fBrushStrength = 0.5f;
    Wm4::Vector3f m_vBrushCenter{0.0f, 0.0f, 0.0f};
};

}  // namespace fc
