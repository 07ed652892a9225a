#pragma once
// The overhang tool's UI: pointer gestures in the 3D view become support
// edits (a click adds a support tip on the surface or removes the support
// under it, Ctrl removes supports, a drag draws a strut, a drag off the object
// runs a post down to the base plane), the parameters live in the settings
// section "OVERHANG_TOOL" from one run to the next, and the warnings get
// their texts. The strut preview is drawn by the overhang renderer from the
// public fields below. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class OverhangTool;

class OverhangToolUI : public ToolUI
{
public:
    /// The version written with the settings.
    static constexpr int SettingsVersion = 205;
    /// The keys of its settings section, in the order written.
    static constexpr const char* kPreset = "Preset";
    static constexpr const char* kOverhangAngle = "OverhangAngle";
    static constexpr const char* kVerticalOffset = "VerticalOffset";
    static constexpr const char* kSupportAngle = "SupportAngle";
    static constexpr const char* kDensity = "Density";
    static constexpr const char* kLayerHeight = "LayerHeight";
    static constexpr const char* kTopSize = "TopSize";
    static constexpr const char* kBaseSize = "BaseSize";
    static constexpr const char* kTipSize = "TipSize";
    static constexpr const char* kTipHeight = "TipHeight";
    static constexpr const char* kBaseDiscSize = "BaseDiscSize";
    static constexpr const char* kBaseDiscHeight = "BaseDiscHeight";
    static constexpr const char* kPostResolution = "PostResolution";
    static constexpr const char* kOptimizeRounds = "OptimizeRounds";
    static constexpr const char* kAllowTopSupport = "AllowTopSupport";
    static constexpr const char* kSolidMinOffset = "SolidMinOffset";

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void RestoreSettings() override;
    void Shutdown() override;
    void GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;

    /// Writes the settings section (lengths in millimetres).
    void SaveSettings();
    /// Whether a drag from A to B counts as horizontal (within 7.5 degrees).
    static bool IsNearlyHorizontal(const Wm4::Vector3f& a, const Wm4::Vector3f& b);
    /// The ray through the screen point hits the tool's target: point and triangle.
    bool PickTargetSurface(const Wm4::Vector2f& vScreen, Wm4::Vector3f& vHit, unsigned& tID);

    std::shared_ptr<OverhangTool> m_pTool;
    int m_nDragState = 0;
    Wm4::Vector2f m_vPressScreenPos{0.0f, 0.0f};
    Wm4::Vector3f m_vCurHitPoint{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vStrutStart{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vStrutEnd{0.0f, 0.0f, 0.0f};
    unsigned m_nCurHitTri = 0;
    Wm4::Vector3f m_vPressHitPoint{0.0f, 0.0f, 0.0f};
    unsigned m_nPressHitTri = 0;
    bool m_bShowStrutPreview = false;
    bool m_bHorizontalStrut = false;
    bool m_bShiftDown = false;

private:
    // The world ray of the event (its own, or the camera's through its position).
    bool EventRay(const MouseEvent& event, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const;
    void RefreshPanelButtons();
};

}  // namespace fc
