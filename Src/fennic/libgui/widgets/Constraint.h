#pragma once
// A drag constraint: turns the pointer's world ray into one constrained motion
// of a target (a translation along an axis, in a plane or in the view plane, a
// rotation about an axis, a scale along an axis or a uniform scale).
//
// Each constraint has a world frame (origin = handle position, Z = the axis
// or plane normal) kept relative to its target's frame, draws a small handle
// that decides whether the pointer is over it, and answers every drag step
// with a delta that the caller applies to the target. Per drag: HitTest
// (pick), BeginDrag, then one update per pointer move. An update answers false
// when the ray gives no usable motion (a ray parallel to the drag plane, a
// point behind the ray's origin, a non-finite result); the caller then leaves
// the target alone.
//
// A constraint adds itself to its target's listeners on construction and
// removes itself on destruction; constraint sets create and delete them. UI
// thread only; Render needs the view's GL context current.

#include <cstdint>

#include "geometry/Frame3.h"
#include "libgui/widgets/ConstraintTarget.h"
#include "libgui/widgets/WidgetViewState.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class GeometrySet;

class Constraint : public ConstraintTarget::Listener
{
public:
    typedef Wm4::Vector4f Color;

    /// Kind codes of GetType.
    enum Kind
    {
        KindNone = 0,
        KindVector = 1,
        KindAxisRotation = 2,
        KindAxisScale = 3,
        KindPlaneTranslate = 4,
        KindViewTranslate = 5,
        KindUniformScale = 6
    };

    /// Both frames the identity, frame mode 0, not pinned, colour black.
    explicit Constraint(ConstraintTarget* pTarget);
    ~Constraint() override;
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;

    void OnTargetChanged(ConstraintTarget* pTarget) override = 0;
    virtual int32_t GetType() const;
    /// Rebuilds and draws the handle.
    virtual void Render(const WidgetViewState& view) = 0;
    /// Whether the ray is over the handle: vHitPoint is the point of the
    /// constraint's locus the ray designates, fRayDistance its ray parameter,
    /// fMissDistance 0 and nPickId the pick id of the handle primitive hit.
    virtual bool HitTest(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, float& fMissDistance, float& fRayDistance,
                         unsigned& nPickId) = 0;
    /// Records the drag's start. frame is a copy of this constraint's frame.
    virtual void BeginDrag(const Wm4::Ray3f& ray, const Frame3f& frame) = 0;
    /// Translation for the new ray: a delta (bRelative) or the new position.
    virtual bool UpdateTranslate(const Wm4::Ray3f& ray, const Frame3f& frame, Wm4::Vector3f& vDelta,
                                 bool& bRelative);
    /// Rotation since the previous update.
    virtual bool UpdateRotate(const Wm4::Ray3f& ray, const Frame3f& frame, Wm4::Matrix3f& R);
    virtual bool UpdateUniformScale(const Wm4::Ray3f& ray, const Frame3f& frame, float& fDelta);
    virtual bool UpdateAxisScale(const Wm4::Ray3f& ray, const Frame3f& frame, Wm4::Vector3f& vDelta);
    /// Places the constraint in world space and records the frame relative to
    /// the target's: the origin as a plain offset, the axes in the target's axes.
    virtual void SetFrame(const Frame3f& frame);

    /// A frame at point whose Z axis is normal, given to SetFrame.
    void SetFrameFromPointNormal(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal);
    Wm4::Vector3f GetAxis() const { return m_Frame.GetZAxis(); }
    const Frame3f& GetFrame() const { return m_Frame; }
    const Frame3f& GetLocalFrame() const { return m_LocalFrame; }
    int32_t GetFrameMode() const { return m_nFrameMode; }
    /// 1 and 3 turn the axes with the target; any other value only moves the origin.
    void SetFrameMode(int32_t nMode) { m_nFrameMode = nMode; }
    const Color& GetColor() const { return m_vColor; }
    void SetColor(const Color& color) { m_vColor = color; }
    bool IsPinned() const { return m_bPinned; }
    void SetPinned(bool bPinned) { m_bPinned = bPinned; }
    ConstraintTarget* GetTarget() const { return m_pTarget; }
    /// Increases with every constraint made: the order constraint sets keep.
    uint64_t GetSerial() const { return m_nSerial; }

    /// A frame at vOrigin whose Z axis is the normalised direction.
    static Frame3f MakeFrame(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    /// 0 when 1 - |a.v| < 0.003, (e - 0.003) / 0.032 below 0.035, else 1.
    static float ComputeFade(const Wm4::Vector3f& vAxis, const Wm4::Vector3f& vView);
    /// Widget scale x handle size x view.sizeFactor.
    static float ComputeSizeUnit(float fHandleSize, const WidgetViewState& view);
    /// The hit of the ray with the plane through vPoint with normal vNormal;
    /// false when the ray is (nearly) parallel to the plane or the hit is
    /// behind the ray's origin or not finite.
    static bool IntersectPlane(const Wm4::Ray3f& ray, const Wm4::Vector3f& vNormal, const Wm4::Vector3f& vPoint,
                               Wm4::Vector3f& vHit, float& fRayParameter);
    /// The point of the line through vOrigin along vDirection (normalised here)
    /// nearest to the ray, with the ray parameter of the ray's nearest point.
    static Wm4::Vector3f NearestPointOnLine(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                            const Wm4::Ray3f& ray, float& fRayParameter);

    /// Handles below this fade are not picked.
    static constexpr float MinPickFade = 0.2f;

protected:
    /// Origin = local origin + target origin; with frame mode 1 or 3 the axes
    /// also turn with the target (an axis that would turn by 90 degrees or
    /// more in one step keeps its old direction).
    void UpdateFrameFromTarget(const Frame3f& targetFrame);
    /// Empties the handle geometry and gets it ready for the handle's
    /// primitives: the given frame, the constraint colour, pick id 1.
    void BeginHandleGeometry(GeometrySet& geometry, const Frame3f& handleFrame) const;
    /// Draws handle geometry the way every handle is drawn: the given attribute
    /// groups pushed, lighting off, blending on (with bLessEqual the depth test
    /// less-or-equal), alpha fAlpha, lines 1.5 wide in red when pinned and black
    /// otherwise, fill colours as appended; then the attributes are popped.
    void DrawHandleGeometry(GeometrySet& geometry, float fAlpha, unsigned int nAttribMask, bool bLessEqual) const;

    Frame3f m_Frame;
    Frame3f m_LocalFrame;

private:
    ConstraintTarget* m_pTarget;
    int32_t m_nFrameMode = 0;
    bool m_bPinned = false;
    Color m_vColor{0.0f, 0.0f, 0.0f, 1.0f};
    uint64_t m_nSerial;
};

}  // namespace xgm
