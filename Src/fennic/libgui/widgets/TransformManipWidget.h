#pragma once
// The transform gizmo that tool UIs put on the object being edited.
//
// Three axis arrows (move along an axis), three plane triangles (move in a
// plane), three scale squares (scale along an axis), a centre cube (scale
// uniformly), three rotation arcs (turn about an axis) and, on a ring of 200
// pixels about the centre, the buttons "W" and "L" (world-aligned or the
// object's own frame), "S" (snapping) and "A" (absolute snapping). Every part
// has a constant size on screen.
//
// The geometry is rebuilt before every on-top draw and the same geometry is
// picked on the next press. A press on a part captures the mouse; each drag
// step writes the new position, rotation or scale straight into the target,
// computed from the values taken at the press and the current pointer only
// (never from the previous step); the release ends the interaction through
// ITransformable_EndInteraction and emits HandleReleasedSignal. The buttons
// act on release.
//
// Two coordinate spaces: local (scene) coordinates, in which the gizmo is drawn
// and picked, and world units, in which snap steps and labels are expressed.
// The coordinate transform maps world units to local coordinates (MapPoint)
// and back (UnmapPoint).
//
// The drags live in TransformManipWidgetDrags.cpp, the geometry build in
// TransformManipWidgetGeometry.cpp. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "geometry/ICoordinateXForm3.h"
#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class IDimensionable;
class ISpatialFrame;
}  // namespace xgm

namespace fc {

class ITransformable;

class TransformManipWidget : public Widget
{
public:
    /// Part ids: what a press picks and what the geometry is drawn under.
    enum PartID
    {
        DisabledPart = -1,
        NoPart = 0,
        CenterCube = 2,
        XArrow = 4,
        YArrow = 5,
        ZArrow = 6,
        XYTriangle = 7,
        YZTriangle = 8,
        ZXTriangle = 9,
        XSquare = 10,
        YSquare = 11,
        ZSquare = 12,
        XArc = 13,
        YArc = 14,
        ZArc = 15,
        WorldButton = 16,
        LocalButton = 17,
        SnapButton = 18,
        AbsoluteButton = 19
    };

    /// What a running drag keeps; local coordinates unless a name says world.
    /// Nothing is reset at the release: the next press overwrites it.
    struct DragState
    {
        Wm4::Vector3f vDragAxis{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vSecondPlaneAxis{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vGrabOffset{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vWorldStart{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vNearestFullStep{0.0f, 0.0f, 0.0f};
        Wm4::Vector3f vLabelAnchor{0.0f, 0.0f, 0.0f};
        float fLabelValue1 = 0.0f;
        float fLabelValue2 = 0.0f;
        // rotation
        Wm4::Vector3f vStartHit{0.0f, 0.0f, 0.0f};
        float fStartAngle = 0.0f;
        float fCurrentAngle = 0.0f;
        float fCurrentAbsoluteAngle = 0.0f;
        bool bSnapped = false;
        Wm4::Matrix3f mStartRotation = Wm4::Matrix3f::IDENTITY;
        xgm::Frame3f vRotationPlaneFrame;
        xgm::Frame3f vStartDirectionFrame;
        // scales
        float fUnitFactor = 1.0f;
        Wm4::Vector3f vStartScale{1.0f, 1.0f, 1.0f};
        Wm4::Vector3f vCurrentScale{1.0f, 1.0f, 1.0f};
        Wm4::Vector3f vGrabPoint{0.0f, 0.0f, 0.0f};
        /// Axis scale uses component 0; the uniform scale all three.
        Wm4::Vector3f vSizeAtScaleOne{1.0f, 1.0f, 1.0f};
        Wm4::Vector3f vCurrentSize{1.0f, 1.0f, 1.0f};
        Wm4::Vector2f vStartScreenPoint{0.0f, 0.0f};
        int nSnappedAxis = -1;
    };

    TransformManipWidget();
    ~TransformManipWidget() override;

    /// 1 snapping switched, 2 absolute snapping switched, 3 translate snap
    /// ticks changed, 4 snap step changed.
    xgm::Signal<int> SnapSettingsSignal;
    /// After the release that ends a press on a part, with the part's id.
    xgm::Signal<int> HandleReleasedSignal;

    // ---- configuration ------------------------------------------------------------

    /// Part flags in the order X, Y, Z arrow; YZ, ZX, XY triangle (by normal);
    /// X, Y, Z square; X, Y, Z arc; centre cube pickable.
    void SetHandlesEnabled(bool bXArrow, bool bYArrow, bool bZArrow, bool bYZ, bool bZX, bool bXY, bool bXSquare,
                           bool bYSquare, bool bZSquare, bool bXArc, bool bYArc, bool bZArc, bool bCenter);
    /// The frame-button ring (first) and the snap buttons (third); the second is unused.
    void SetExtraPartFlags(bool bFrameButtons, bool bUnused, bool bSnapButtons);
    void SetFrameMode(int nMode) { m_nFrameMode = nMode; }
    int GetFrameMode() const { return m_nFrameMode; }
    void SetSizeScale(float fScale) { m_fSizeScale = fScale; }
    float GetSizeScale() const { return m_fSizeScale; }
    void SetRotationSnapping(bool bEnable) { m_bRotationSnapping = bEnable; }
    bool GetRotationSnapping() const { return m_bRotationSnapping; }
    /// Stores, writes the configuration and emits SnapSettingsSignal(1).
    void SetSnappingEnabled(bool bEnable);
    bool GetSnappingEnabled() const { return m_bSnapping; }
    /// Stores, writes the configuration and emits SnapSettingsSignal(2).
    void SetAbsoluteSnapping(bool bEnable);
    bool GetAbsoluteSnapping() const { return m_bAbsoluteSnapping; }
    /// Clamps to 1..100, stores, writes the configuration, emits SnapSettingsSignal(3).
    void SetTranslateSnapTicks(int nTicks);
    int GetTranslateSnapTicks() const { return m_nTranslateSnapTicks; }
    int GetRotateSnapTicks() const { return m_nRotateSnapTicks; }
    /// The step in world units; the local step follows the coordinate
    /// transform. Emits SnapSettingsSignal(4).
    void SetSnapStep(float fWorldStep);
    float GetSnapStep() const { return m_fSnapStepWorld; }
    float GetLocalSnapStep() const { return m_fSnapStepLocal; }
    /// Replaces the coordinate transform (a non-uniform one is reported and used).
    void SetTransformFrame(const std::shared_ptr<xgm::ICoordinateXForm3f>& pTransform);
    /// Whether the frame mode can be used while the target's scale is non-uniform.
    bool CanEditInFrameMode();
    /// The id of the part under the screen point, 0 when none.
    int PickHandle(const Wm4::Vector2f& vScreen);

    // ---- state for the tool UI and tests ------------------------------------------------

    int GetActivePart() const { return m_nActivePart; }
    const DragState& GetDragState() const { return m_Drag; }
    const xgm::GeometrySet& GetGeometry() const { return m_Geometry; }
    const xgm::Frame3f& GetGizmoFrame() const { return m_vGizmoFrame; }
    /// Local length of one screen pixel at the gizmo times the size scale (last build).
    float GetPixelSize() const { return m_fPixelSize; }
    /// The radius at which rotations snap (last build).
    float GetProtractorRadius() const { return m_fProtractorRadius; }

    // ---- input and drawing --------------------------------------------------------

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// The arrow keys step the snap ticks of the active part.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    bool HitTest(float x, float y, float& fDistance) override;

    virtual void SetTarget(const std::shared_ptr<ITransformable>& pTarget);
    virtual void SetFrameSource(const std::shared_ptr<xgm::ISpatialFrame>& pSource);
    virtual void SetDimensionSource(const std::shared_ptr<xgm::IDimensionable>& pSource);
    virtual void UpdateGeometry();
    virtual void BuildGeometry();

    virtual bool GetXArrowEnabled() const { return m_bParts[0]; }
    virtual bool GetYArrowEnabled() const { return m_bParts[1]; }
    virtual bool GetZArrowEnabled() const { return m_bParts[2]; }
    virtual bool GetXYTriangleEnabled() const { return m_bParts[3]; }
    virtual bool GetYZTriangleEnabled() const { return m_bParts[4]; }
    virtual bool GetZXTriangleEnabled() const { return m_bParts[5]; }
    virtual bool GetXSquareEnabled() const { return m_bParts[6]; }
    virtual bool GetYSquareEnabled() const { return m_bParts[7]; }
    virtual bool GetZSquareEnabled() const { return m_bParts[8]; }
    virtual bool GetXArcEnabled() const { return m_bParts[9]; }
    virtual bool GetYArcEnabled() const { return m_bParts[10]; }
    virtual bool GetZArcEnabled() const { return m_bParts[11]; }

    virtual void BeginDrag(const MouseEvent& event);
    virtual void UpdateDrag(const MouseEvent& event);
    virtual void EndDrag(const MouseEvent& event);

private:
    // Drags (TransformManipWidgetDrags.cpp). Each runs with bBegin at the press
    // and without it for every drag step.
    void DispatchDrag(const MouseEvent& event, bool bBegin);
    void DragAxisMove(const Wm4::Vector2f& vScreen, int nAxis, bool bBegin);
    void DragPlaneMove(const Wm4::Vector2f& vScreen, int nNormalAxis, bool bBegin);
    void DragRotation(const Wm4::Vector2f& vScreen, int nAxis, bool bBegin);
    void DragAxisScale(const Wm4::Vector2f& vScreen, int nAxis, bool bBegin);
    void DragUniformScale(const Wm4::Vector2f& vScreen, bool bBegin);
    /// The camera's ray through the pixel (rows from the top); false without a camera.
    bool GetPixelRay(const Wm4::Vector2f& vScreen, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const;
    /// The point of the line (A, d) nearest the pixel ray; false when the ray
    /// runs (nearly) along the line or the answer is not finite.
    bool NearestPointOnAxis(const Wm4::Vector2f& vScreen, const Wm4::Vector3f& vA, const Wm4::Vector3f& vD,
                            Wm4::Vector3f& vNearest) const;
    /// The pixel ray's hit on the plane through A with unit normal n; false when
    /// the ray runs (nearly) along the plane, away from it, or the answer is not finite.
    bool HitPlane(const Wm4::Vector2f& vScreen, const Wm4::Vector3f& vA, const Wm4::Vector3f& vN,
                  Wm4::Vector3f& vHit) const;
    void ApplyPosition(const Wm4::Vector3f& vPosition);
    float ComputeUnitFactor() const;
    float TranslateQuantum() const;

    // Geometry (TransformManipWidgetGeometry.cpp).
    void AppendArrows(float s, float G, float H, const Wm4::Vector3f& vEye, const Wm4::Vector3f& vView);
    void AppendMoveSnapDisplay(float H, const xgm::Frame3f& billboard, const Wm4::Vector3f& vEye);
    void AppendTriangles(float F, float I, const Wm4::Vector3f& vView);
    void AppendPlaneSnapDisplay(float F, float H, const xgm::Frame3f& billboard);
    void AppendCenterCube(float G);
    void AppendUniformScaleDisplay(float H, float f, float g, const xgm::Frame3f& billboard);
    void AppendScaleSquares(float G, float g, float f, const Wm4::Vector3f& vEye, const Wm4::Vector3f& vView,
                            bool bRotationIsIdentity);
    void AppendScaleSnapDisplay(float H, float f, float g, const xgm::Frame3f& billboard);
    void AppendArcs(float H, const Wm4::Vector3f& vView);
    void AppendRotationDisplay(float H, const xgm::Frame3f& billboard, const Wm4::Vector3f& vEye);
    void AppendButtons(float F, const xgm::Frame3f& billboard, bool bNonUniform, bool bIdentity);
    void AppendSizeLabel(const std::string& text, float h, int nAxis, float d, const xgm::Frame3f& billboard,
                         const xgm::GeometrySet::Color& textColor);
    bool IsDragging() const;
    bool PartFlag(int nPart) const;

    std::shared_ptr<ITransformable> m_pTarget;
    std::shared_ptr<xgm::ISpatialFrame> m_pFrameSource;
    int m_nFrameMode = 0;
    std::shared_ptr<xgm::ICoordinateXForm3f> m_pTransform;
    xgm::Frame3f m_vGizmoFrame;
    xgm::Frame3f m_vDragStartFrame;
    std::shared_ptr<xgm::IDimensionable> m_pDimensionSource;
    xgm::GeometrySet m_Geometry;
    float m_fPixelSize = 0.0f;
    int m_nActivePart = NoPart;
    float m_fSizeScale = 1.0f;
    bool m_bRotationSnapping = true;
    int m_nRotateSnapTicks = 72;
    bool m_bSnapping = false;
    bool m_bAbsoluteSnapping = true;
    float m_fSnapStepWorld = 1.0f;
    float m_fSnapStepLocal = 1.0f;
    int m_nTranslateSnapTicks = 4;
    bool m_bParts[13] = {true, true, true, true, true, true, true, true, true, true, true, true, true};
    bool m_bFrameButtons = true;
    bool m_bSnapButtons = true;
    DragState m_Drag;
    float m_fProtractorRadius = 0.0f;
};

}  // namespace fc
