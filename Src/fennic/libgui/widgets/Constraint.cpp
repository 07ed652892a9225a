/*
 * Ties a handle's world frame to its target's frame and supplies the ray arithmetic and drawing
 * state that handles share. SetFrame stores the pose relative to the target, and
 * UpdateFrameFromTarget rebuilds the world pose from it, so the stored local frame decides where a
 * handle goes once the target has moved. The static helpers keep no state and turn a pointer ray
 * into a point on a plane or line. BeginHandleGeometry must run before primitives are appended,
 * and DrawHandleGeometry after.
 */
#include "libgui/widgets/Constraint.h"

#include <cfloat>
#include <cmath>

#include "geometry/VectorUtil.h"
#include "platform/GLApi.h"
#include "tools/GeometrySet.h"
#include "libgui/widgets/WidgetSizeSettings.h"
#include "mesh_processing/MinDistances.h"
#include "wm4/Wm4DistLine3Ray3.h"

namespace xgm {

namespace {

uint64_t g_nNextSerial = 1;

// Below this |n . d| a ray counts as parallel to a plane: the hit would lie
// thousands of scene units away.
constexpr float kParallelTolerance = 1e-6f;

bool IsFinite(const Wm4::Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

}  // namespace

Constraint::Constraint(ConstraintTarget* pTarget) : m_pTarget(pTarget), m_nSerial(g_nNextSerial++)
{
    // The derived part does not exist yet and OnTargetChanged is pure here, so the target must not
    // notify from inside AddListener.
    m_pTarget->AddListener(this);
}

Constraint::~Constraint()
{
    // The target is used once more here, so it must outlive the constraint.
    m_pTarget->RemoveListener(this);
}

int32_t Constraint::GetType() const
{
    return KindNone;
}

// A kind overrides the updates it can answer; the rest report false and leave their outputs
// untouched.
bool Constraint::UpdateTranslate(const Wm4::Ray3f&, const Frame3f&, Wm4::Vector3f&, bool&)
{
    return false;
}

bool Constraint::UpdateRotate(const Wm4::Ray3f&, const Frame3f&, Wm4::Matrix3f&)
{
    return false;
}

bool Constraint::UpdateUniformScale(const Wm4::Ray3f&, const Frame3f&, float&)
{
    return false;
}

bool Constraint::UpdateAxisScale(const Wm4::Ray3f&, const Frame3f&, Wm4::Vector3f&)
{
    return false;
}

void Constraint::SetFrame(const Frame3f& frame)
{
    m_Frame = frame;
    const Frame3f T = m_pTarget->GetFrame();
    // The offset stays in world axes: a handle 2 units along world X from the target stays there
    // when the target turns, instead of swinging around it.
    m_LocalFrame.GetOrigin() = frame.GetOrigin() - T.GetOrigin();
    Wm4::Vector3f vLocalAxes[3];
    for (int i = 0; i < 3; ++i) {
        const Wm4::Vector3f a = frame.GetAxis(i);
        // Dot products with the target's axes give the axis in target coordinates;
        // UpdateFrameFromTarget multiplies by the target's rotation to undo this.
        vLocalAxes[i] = Wm4::Vector3f(a.Dot(T.GetAxisX()), a.Dot(T.GetAxisY()), a.Dot(T.GetZAxis()));
    }
    m_LocalFrame.SetAxes(vLocalAxes[0], vLocalAxes[1], vLocalAxes[2]);
    m_LocalFrame.Orthonormalize(2);
    UpdateFrameFromTarget(T);
}

void Constraint::UpdateFrameFromTarget(const Frame3f& T)
{
    m_Frame.SetOrigin(m_LocalFrame.GetOrigin() + T.GetOrigin());
    if (m_nFrameMode != 1 && m_nFrameMode != 3) {
        return;
    }
    Wm4::Vector3f vAxes[3];
    for (int i = 0; i < 3; ++i) {
        const Wm4::Vector3f vCandidate = T.GetRotation() * m_LocalFrame.GetAxis(i);
        // A turn of 60 degrees gives a dot product of 0.5 and is taken; 120 degrees gives -0.5 and
        // the old axis stays. The choice is made per axis, so the mixture may not be perpendicular
        // and has to be orthonormalised below.
        vAxes[i] = vCandidate.Dot(m_Frame.GetAxis(i)) < 0.001f ? m_Frame.GetAxis(i) : vCandidate;
    }
    m_Frame.SetAxes(vAxes[0], vAxes[1], vAxes[2]);
    m_Frame.Orthonormalize(2);
}

void Constraint::SetFrameFromPointNormal(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal)
{
    SetFrame(MakeFrame(vPoint, vNormal));
}

Frame3f Constraint::MakeFrame(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection)
{
    Wm4::Vector3f n = vDirection;
    n.Normalize();
    Wm4::Vector3f u, w;
    ComputePerpVectors(n, u, w, true);
    return Frame3f(vOrigin, u, w, n);
}

float Constraint::ComputeFade(const Wm4::Vector3f& vAxis, const Wm4::Vector3f& vView)
{
    // Both vectors must have unit length. An axis along the view gives e = 0 and vanishes; e =
    // 0.019 gives (0.019 - 0.003) / 0.032 = 0.5.
    const float e = 1.0f - std::fabs(vAxis.Dot(vView));
    if (e < 0.003f) {
        return 0.0f;
    }
    if (e < 0.035f) {
        return (e - 0.003f) / 0.032f;
    }
    return 1.0f;
}

float Constraint::ComputeSizeUnit(float fHandleSize, const WidgetViewState& view)
{
    return fc::WidgetSizeSettings::GetWidgetScale() * fHandleSize * view.sizeFactor;
}

bool Constraint::IntersectPlane(const Wm4::Ray3f& ray, const Wm4::Vector3f& vNormal, const Wm4::Vector3f& vPoint,
                                Wm4::Vector3f& vHit, float& fRayParameter)
{
    // Written as a negated comparison so that a NaN dot product is rejected too.
    if (!(std::fabs(vNormal.Dot(ray.Direction)) >= kParallelTolerance)) {
        return false;
    }
    const float t = IntersectRayPlane(Plane3f(vNormal, vPoint), ray.Origin, ray.Direction);
    if (!std::isfinite(t) || t < 0.0f) {
        return false;
    }
    const Wm4::Vector3f p = ray.Origin + ray.Direction * t;
    if (!IsFinite(p)) {
        return false;
    }
    // The outputs are written only on success, so a caller's earlier values survive a miss.
    vHit = p;
    fRayParameter = t;
    return true;
}

Wm4::Vector3f Constraint::NearestPointOnLine(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                             const Wm4::Ray3f& ray, float& fRayParameter)
{
    Wm4::Vector3f d = vDirection;
    d.Normalize();
    Wm4::DistLine3Ray3f query(Wm4::Line3f(vOrigin, d), ray);
    // The query fills in both parameters while computing the distance, so this call must come
    // before they are read.
    query.GetSquared();
    fRayParameter = query.GetRayParameter();
    return vOrigin + d * query.GetLineParameter();
}

void Constraint::BeginHandleGeometry(GeometrySet& geometry, const Frame3f& handleFrame) const
{
    geometry.Clear(true);
    geometry.m_vFrame = handleFrame;
    geometry.m_vColor = m_vColor;
    geometry.m_nPickID = 1;
}

void Constraint::DrawHandleGeometry(GeometrySet& geometry, float fAlpha, unsigned int nAttribMask,
                                    bool bLessEqual) const
{
    IGLApi& gl = GL();
    // The mask has to cover the enable, line and, with bLessEqual, depth state changed below, or
    // the changes outlast PopAttrib.
    gl.PushAttrib(nAttribMask);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_BLEND);
    if (bLessEqual) {
        gl.DepthFunc(GL_LEQUAL);
    }
    geometry.m_fAlpha = fAlpha;
    geometry.m_vLineColor =
        m_bPinned ? GeometrySet::Color(1.0f, 0.0f, 0.0f, 1.0f) : GeometrySet::Color(0.0f, 0.0f, 0.0f, 1.0f);
    gl.LineWidth(1.5f);
    geometry.Render(true, false);
    gl.PopAttrib();
}

}  // namespace xgm
