#pragma once
// What the two drop gizmos share on top of the on-surface gizmo: a mode
// button beside the rotate disc (id 11) that switches orientation mode on and
// off when a click on it is released over it, and, in orientation mode, in
// place of the rotate disc and scale fin, a tilt cone (id 12) dragged over a
// sphere of 50 pixels about the part's origin. The open-part gizmo adds a
// twist flag (id 13) on a circle of 50 pixels with a pie of the twist angle.
//
// Every drag but a click on the mode button ends with fc::IDecal::EndEdit and
// then the drop interface's own end call (EndDropEdit); such a click calls
// neither. UI thread only.

#include "libgui/widgets/DecalManipWidget.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class DragDropManipWidgetBase : public DecalManipWidget
{
public:
    enum DropHandleID
    {
        ModeButton = 11,
        TiltHandle = 12,
        TwistHandle = 13
    };

    DragDropManipWidgetBase();
    ~DragDropManipWidgetBase() override;

    void UpdateGeometry() override;
    bool ShowScaleHandle() override { return !m_bOrientationMode; }
    bool ShowRotateHandle() override { return !m_bOrientationMode; }
    void BeginHandleDrag(const MouseEvent& event) override;
    void UpdateHandleDrag(const MouseEvent& event) override;
    void EndHandleDrag(const MouseEvent& event) override;
    bool IsOrientationMode() const { return m_bOrientationMode; }

    // ---- state for the tool UI and tests ---------------------------------------------
    const Wm4::Vector3f& GetTiltDirection() const { return m_vTiltDir; }
    float GetTilt() const { return m_fTilt; }
    float GetHeading() const { return m_fHeading; }
    float GetTwist() const { return m_fTwist; }
    float GetOrientRadius() const { return m_fOrientRadius; }
    const xgm::Frame3f& GetPartFrame() const { return m_frame; }

protected:
    /// Tilt direction (0, 0, 1), tilt, heading and twist 0.
    void ResetOrientation();
    /// The open-part gizmo's twist flag and pie.
    virtual bool HasTwistHandle() const = 0;
    /// After a tilt or twist step changed the orientation values.
    virtual void OnOrientationChanged() = 0;
    /// The drop interface's end of a drag, after fc::IDecal::EndEdit.
    virtual void EndDropEdit() = 0;

    bool m_bOrientationMode = false;
    float m_fOrientRadius = 0.0f;
    xgm::Frame3f m_frame;
    Wm4::Vector3f m_vTiltDir{0.0f, 0.0f, 1.0f};
    float m_fTilt = 0.0f;
    float m_fHeading = 0.0f;
    float m_fTwist = 0.0f;

private:
    void TiltStep(const MouseEvent& event);
    void TwistStep(const MouseEvent& event);
    void AppendTwist(float s);
};

}  // namespace fc
