/*
 * Rebuilds a set of pickable arrows and bars from the tool's candidates at every overlay pass and
 * turns clicks on them into a selection. BuildGeometry fills m_geometry and tags each candidate's
 * shapes with its index plus one; RenderOverlay then draws that set. PickOrientation and HitTest
 * cast a ray at the same m_geometry, so they see what the last build left there and find nothing
 * before the first one. A press stores the id it hit, and only a release on the same id reaches
 * the tool.
 */
#include "libgui/widgets/DirectionSetWidget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "AnalysisTools/OrientationTool.h"
#include "Core/ITransformable.h"
#include "Operators/OrientationOptimization.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "geometry/XForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

namespace {

using Color = xgm::GeometrySet::Color;
using Wm4::Vector3f;

constexpr float kHalfPi = 1.5707963267948966f;
/// Bar heights: pixels per unit of a factor.
constexpr float kBarScale = 50.0f;

const Color kBarStrength(0.83f, 0.07f, 0.07f, 1.0f);
const Color kBarVolume(0.14f, 0.9f, 0.14f, 1.0f);
const Color kBarArea(0.03f, 0.03f, 0.78f, 1.0f);
const Color kGuideGrey(0.5f, 0.5f, 0.5f, 0.5f);

bool IsFinite(const Vector3f& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

/// The tool's rotation and origin as its transform interface gives them; a
/// tool without one answers through its transform record, which holds the
/// same values.
void GetToolRotation(const std::shared_ptr<OrientationTool>& pTool, Wm4::Matrix3f& M, Vector3f& c)
{
    if (auto* pTransformable = dynamic_cast<ITransformable*>(pTool.get())) {
        M = pTransformable->ITransformable_GetRotation();
        c = pTransformable->ITransformable_GetOrigin();
        return;
    }
    const xgm::XForm3f xform = pTool->GetCurrentTransform();
    M = xform.GetRotation();
    c = xform.GetCenter() + xform.GetTranslation();
}

/// A 3 x 3 matrix acting on column vectors as a column-major 4 x 4 GL matrix.
void ToGL(const Wm4::Matrix3f& R, GLfloat m[16])
{
    // GL stores columns one after another, so R(0, 1) lands in m[4]. The fourth row and column are
    // those of the identity matrix, which leaves the translation to the caller.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            m[4 * c + r] = (r < 3 && c < 3) ? R(r, c) : (r == c ? 1.0f : 0.0f);
        }
    }
}

}  // namespace

DirectionSetWidget::DirectionSetWidget() = default;

DirectionSetWidget::~DirectionSetWidget() = default;

void DirectionSetWidget::SetTool(const std::shared_ptr<OrientationTool>& pTool)
{
    m_pTool = pTool;
    const std::shared_ptr<MeshSO> pTarget = pTool != nullptr ? pTool->GetTargetObject() : nullptr;
    const std::shared_ptr<xgm::GSurface> pSurface = pTarget != nullptr ? pTarget->GetSurface() : nullptr;
    if (pSurface != nullptr && pSurface->GetMesh() != nullptr) {
        m_ObjectBounds = pSurface->GetMesh()->GetBounds();
    }
}

// ---- input -------------------------------------------------------------------------

InteractionResult DirectionSetWidget::OnMouseDown(const MouseEvent& event)
{
    m_nPressedID = PickOrientation(event.vPosition);
    if (m_nPressedID == 0) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    return CaptureSelf();
}

InteractionResult DirectionSetWidget::OnMouseDrag(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult DirectionSetWidget::OnMouseUp(const MouseEvent& event)
{
    // The pointer is picked anew at release, so sliding off the arrow before letting go selects
    // nothing. Ids start at 1 and the tool counts from 0: id 3 selects candidate 2.
    const int nID = PickOrientation(event.vPosition);
    if (nID != 0 && nID == m_nPressedID && m_pTool != nullptr) {
        m_pTool->SetSelectedOrientation(nID - 1);
    }
    m_nPressedID = 0;
    return InteractionResult(InteractionResult::Handled);
}

// ---- picking -------------------------------------------------------------------------

bool DirectionSetWidget::GetObjectRay(const Wm4::Vector2f& vScreen, Vector3f& vOrigin, Vector3f& vDirection) const
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr || m_pTool == nullptr) {
        return false;
    }
    Vector3f o, d;
    pCamera->GetPixelRay(vScreen[0], vScreen[1], o, d, false);
    const xgm::XForm3f inverse = m_pTool->GetCurrentTransform().GetInverse();
    // The origin is mapped as a point and the direction as a vector, so the transform's
    // translation moves only the origin. The direction is not normalised again.
    vOrigin = inverse.TransformPoint(o);
    vDirection = inverse.TransformVector(d);
    return IsFinite(vOrigin) && IsFinite(vDirection);
}

int DirectionSetWidget::PickOrientation(const Wm4::Vector2f& vScreen)
{
    Vector3f vOrigin, vDirection;
    if (!GetObjectRay(vScreen, vOrigin, vDirection)) {
        return 0;
    }
    Vector3f vHit;
    int nID = 0;
    if (!m_geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return 0;
    }
    return nID;
}

bool DirectionSetWidget::HitTest(float x, float y, float& fDistance)
{
    fDistance = 0.0f;
    Vector3f vOrigin, vDirection;
    if (!GetObjectRay(Wm4::Vector2f(x, y), vOrigin, vDirection)) {
        return false;
    }
    Vector3f vHit;
    int nID = 0;
    if (!m_geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return false;
    }
    fDistance = (vHit - vOrigin).Length();
    return true;
}

// ---- geometry and drawing ----------------------------------------------------------------

void DirectionSetWidget::BuildGeometry()
{
    // Clearing comes before the early returns, so a missing camera, tool or optimiser leaves
    // nothing to draw or pick.
    m_geometry.Clear(true);
    m_geometry.m_fLineWidth = 2.0f;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr || m_pTool == nullptr || m_pTool->GetOptimizer() == nullptr) {
        return;
    }
    const Wm4::AxisAlignedBox3f& B = m_ObjectBounds;
    const Vector3f C((B.Min[0] + B.Max[0]) * 0.5f, (B.Min[1] + B.Max[1]) * 0.5f, (B.Min[2] + B.Max[2]) * 0.5f);
    // Half the box diagonal, the radius of a sphere about C that holds the whole box: sides 30, 40
    // and 0 give R = 25.
    const float R = (Vector3f(B.Max[0], B.Max[1], B.Max[2]) - Vector3f(B.Min[0], B.Min[1], B.Min[2])).Length() * 0.5f;
    // u is the world length of 30 pixels at the coordinate origin and p that of one pixel at C. If
    // 100 pixels measure 50 units at both places, u = 15 and p = 0.5. Taking both from the camera
    // lets arrows and bars keep about the same size on screen when the view zooms.
    const float u = pCamera->PixelsToWorldLength(Vector3f(0.0f, 0.0f, 0.0f), 100.0f, true) / 100.0f * 30.0f;
    const float p = pCamera->PixelsToWorldLength(C, 100.0f, true) / 100.0f;

    // A copy: selecting a candidate may make the tool touch its optimiser.
    const std::vector<xgm::PrintOrientation> vCandidates = m_pTool->GetOptimizer()->GetOrientations(false);
    const int nSelected = m_pTool->GetSelectedOrientation();
    if (vCandidates.empty()) {
        return;
    }
    // The smallest metric starts from the largest float, the largest from the
    // smallest positive one: equal metrics then give t = 1 when positive and
    // t = 0 otherwise.
    float m0 = FLT_MAX;
    float m1 = FLT_MIN;
    for (const xgm::PrintOrientation& candidate : vCandidates) {
        m0 = std::min(m0, candidate.fMetric);
        m1 = std::max(m1, candidate.fMetric);
    }
    // With one shared positive metric this moves the lower end to 0 and avoids dividing 0 by 0.
    // Metrics 2, 3 and 6 give t = 0, 0.25 and 1.
    if (m0 == m1) {
        m0 = 0.0f;
    }

    for (size_t k = 0; k < vCandidates.size(); ++k) {
        const xgm::PrintOrientation& candidate = vCandidates[k];
        // Set from the index before any skip, so an unusable candidate does not shift the ids of
        // those after it.
        m_geometry.m_nPickID = static_cast<int32_t>(k) + 1;
        Vector3f d = candidate.vUp;
        if (!IsFinite(d) || d.Normalize() <= 0.0f) {
            continue;  // no direction to draw along
        }
        float t = (candidate.fMetric - m0) / (m1 - m0);
        if (!std::isfinite(t)) {
            t = 0.0f;
        }
        const bool bSelected = static_cast<int>(k) == nSelected;

        Wm4::Matrix3f mAlign;
        // Turns the X axis onto d. The frame sits 3 u inside the sphere of radius R, so the arrows
        // stand around the box at one common distance from C.
        xgm::ComputeAlignRotation(Vector3f(1.0f, 0.0f, 0.0f), d, mAlign);
        xgm::Frame3f arrowFrame(C + d * (R - 3.0f * u));
        arrowFrame.Rotate(mAlign, true);

        Color fill = Color(1.0f, 1.0f, 1.0f, 1.0f) * t + Color(1.0f, 0.5f, 0.5f, 1.0f) * (1.0f - t);
        fill[3] = bSelected ? 1.0f : 0.5f;
        const Color border = bSelected ? Color(0.0f, 0.0f, 1.0f, 1.0f) : Color(0.0f, 0.0f, 0.0f, 1.0f);
        // With u = 15 the length runs from 45 at t = 0 over 67.5 at t = 0.5 to 90 at t = 1.
        const float L = (1.0f - t) * 3.0f * u + t * 6.0f * u;
        m_geometry.AppendScaledFlatArrow(arrowFrame, L, p, fill, border);
        const float h = L / 1.2f * 0.08f;

        // The bars: x across the arrow, y along it, beside the shaft.
        const xgm::Frame3f savedFrame = m_geometry.m_vFrame;
        xgm::Frame3f barFrame = arrowFrame;
        // A turn of -90 degrees about the arrow's Z axis makes the bar frame's Y axis point along
        // d and its X axis along the arrow's -Y.
        barFrame.Rotate(Wm4::Matrix3f(arrowFrame.GetAxis(2), -kHalfPi), true);
        barFrame.SetOrigin(barFrame.GetOrigin() + d * (8.0f * p + h));
        m_geometry.m_vFrame = barFrame;
        const float x0 = 3.0f * p + h;
        const float fTop = kBarScale * p;
        // The two grey lines mark the values 0 and 1 of the chart; a bar of value 0.4 ends 20
        // pixels above the lower one.
        m_geometry.AppendLine(Vector3f(h, 0.0f, 0.0f), Vector3f(x0 + 36.0f * p, 0.0f, 0.0f), kGuideGrey);
        m_geometry.AppendLine(Vector3f(h, fTop, 0.0f), Vector3f(x0 + 36.0f * p, fTop, 0.0f), kGuideGrey);
        struct Bar
        {
            float x;
            float fValue;
            const Color& color;
            const char* pLabel;
        };
        // Each bar is 8 pixels wide and the next starts 11 pixels on, which leaves a gap of 3. The
        // last ends at x0 + 30 p, 6 pixels before the guide lines do.
        const Bar bars[] = {{x0, candidate.fStrength, kBarStrength, "S"},
                            {x0 + 11.0f * p, candidate.fSupportVolume, kBarVolume, "V"},
                            {x0 + 22.0f * p, candidate.fSupportArea, kBarArea, "A"}};
        for (const Bar& bar : bars) {
            m_geometry.AppendRectangle(Wm4::Vector4f(bar.x, 0.0f, bar.x + 8.0f * p, fTop * bar.fValue), bar.color);
        }
        if (bSelected) {
            for (const Bar& bar : bars) {
                const Vector3f vOrigin =
                    barFrame.GetOrigin() - d * (11.0f * p) - arrowFrame.GetAxis(1) * (bar.x + p);
                const xgm::Frame3f labelFrame(vOrigin, barFrame.GetAxis(0), barFrame.GetAxis(1),
                                              barFrame.GetAxis(2));
                m_geometry.AppendText(bar.pLabel, labelFrame, Color(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 8.0f * p,
                                      Color(1.0f, 1.0f, 1.0f, 0.0f));
            }
        }
        // Without this the next candidate would start from this one's bar frame.
        m_geometry.m_vFrame = savedFrame;
    }
    m_geometry.m_nPickID = 0;
}

void DirectionSetWidget::Render(Renderer*) {}

void DirectionSetWidget::RenderOverlay(Renderer*)
{
    // Built before the tool is tested, so a widget whose tool was taken away still drops its old
    // shapes.
    BuildGeometry();
    if (m_pTool == nullptr) {
        return;
    }
    Wm4::Matrix3f M;
    Vector3f c;
    GetToolRotation(m_pTool, M, c);

    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_CULL_FACE);
    gl.LineWidth(2.0f);
    gl.PushMatrix();
    // GL applies the last of these calls to a vertex first: c moves to the origin, M turns, c
    // moves back, so c stays fixed. With c = (10, 0, 0) and 90 degrees about Z, (12, 0, 0) becomes
    // (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
    gl.Translatef(c[0], c[1], c[2]);
    GLfloat m[16];
    ToGL(M, m);
    gl.MultMatrixf(m);
    gl.Translatef(-c[0], -c[1], -c[2]);
    m_geometry.Render(true, true);
    gl.PopMatrix();
    gl.PopAttrib();
}

}  // namespace fc
