/*
 * Turns the markup's dimensions into shapes to draw and pick, and maps a hit back to its
 * dimension. RenderOverlay has BuildGeometry refill both sets before it draws them. HitTest casts
 * a ray into the handle set left by that pass and keeps the pick name it finds, which
 * FindDimensionByPickName decodes and looks up in the current markup. The kept name links the two
 * calls, so a hit test or SetLastHitPickName has to come before the lookup.
 */
#include "libgui/widgets/DimensionSetWidget.h"

#include "SceneGraph/Camera.h"
#include "platform/GLApi.h"
#include "tools/Dimension.h"
#include "tools/DimensionMarkup.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

// Ids from 1 up to this step survive the round trip through the two pick name methods; a larger id
// would run into the range of the other end point.
constexpr int32_t kEndPointNameStep = 1000000;

const Color kWithTarget(0.14f, 0.9f, 0.14f, 1.0f);
const Color kWithoutTarget(0.83f, 0.07f, 0.07f, 1.0f);
const Color kActiveLine(0.87451f, 0.486275f, 0.0f, 1.0f);
const Color kActiveEnd(0.03f, 0.03f, 0.78f, 1.0f);
const Color kRing(0.08f, 0.08f, 0.08f, 1.0f);

Color WithAlpha(Color c, float fAlpha)
{
    c[3] = fAlpha;
    return c;
}

}  // namespace

DimensionSetWidget::DimensionSetWidget() = default;

DimensionSetWidget::~DimensionSetWidget() = default;

void DimensionSetWidget::SetMarkup(const std::shared_ptr<DimensionMarkup>& pMarkup)
{
    m_pMarkup = pMarkup;
    // The drawing is rebuilt every frame: the change itself needs no work.
    m_MarkupConnection = pMarkup != nullptr ? pMarkup->m_ChangedSignal.Connect([] {}) : xgm::SignalConnection();
}

int32_t DimensionSetWidget::MakeHandlePickName(int32_t nID, int nEndPoint)
{
    // Id 7 becomes 1000007 at end point 0 and 2000007 at end point 1.
    return kEndPointNameStep * (nEndPoint + 1) + nID;
}

bool DimensionSetWidget::DecodeHandlePickName(int32_t nName, int32_t& nID, int& nEndPoint)
{
    if (nName == NoPickName || nName < kEndPointNameStep) {
        return false;
    }
    // 2000007 lies above 2000000, so it gives end point 1 and id 7; 1000007 gives end point 0 and
    // the same id.
    nEndPoint = nName > 2 * kEndPointNameStep ? 1 : 0;
    nID = nName - (nEndPoint + 1) * kEndPointNameStep;
    return true;
}

void DimensionSetWidget::BuildGeometry()
{
    // Clearing comes before the check below, so that without a camera or markup no older shapes
    // stay to be drawn or picked.
    m_HandleSet.Clear(true);
    m_OverlaySet.Clear(true);
    m_HandleSet.m_fLineWidth = 2.0f;
    m_OverlaySet.m_fLineWidth = 2.0f;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr || m_pMarkup == nullptr) {
        return;
    }
    // World length of 100 pixels at the scene origin, scaled down to the handle radius: if 100
    // pixels span 50 units, o is 3.5. The one length serves every handle, whatever its own depth.
    const float r = pCamera->PixelsToWorldLength(Vector3f(0.0f, 0.0f, 0.0f), 100.0f, true);
    const float o = r / 100.0f * HandleRadiusPixels;
    const std::shared_ptr<Dimension> pActive = m_pMarkup->GetActiveDimension();
    for (const std::shared_ptr<Dimension>& pDimension : m_pMarkup->GetDimensions()) {
        const bool bActive = pDimension == pActive;
        const Color base = pDimension->HasTarget() ? kWithTarget : kWithoutTarget;
        const Color line = bActive ? kActiveLine : WithAlpha(base, 0.5f);
        // Other kinds get neither a line nor handles, so they cannot be picked here either.
        if (pDimension->kind != Dimension::StraightKind) {
            continue;
        }
        m_OverlaySet.m_nPickID = pDimension->id;
        m_OverlaySet.AppendGradientSegment(pDimension->pointA, pDimension->pointB, line, line);
        if (bActive) {
            for (const Vector3f& p : {pDimension->pointA, pDimension->pointB}) {
                m_OverlaySet.m_vFrame = xgm::Frame3f();
                m_OverlaySet.m_vFrame.SetOrigin(p);
                m_OverlaySet.AppendSphere(kActiveEnd, o / 3.0f, 8, 8, nullptr);
            }
            // The balls were placed by moving the set's frame; it is put back so that the next
            // dimension's segment does not start from a ball's position.
            m_OverlaySet.m_vFrame = xgm::Frame3f();
        }
        for (int k = 0; k < 2; ++k) {
            const Vector3f& p = k == 0 ? pDimension->pointA : pDimension->pointB;
            m_HandleSet.m_vFrame.SetOrigin(p);
            // The name is set before the sphere and rings are appended, so a hit on this handle
            // reports both the dimension and the end.
            m_HandleSet.m_nPickID = MakeHandlePickName(pDimension->id, k);
            const float t = bActive ? 1.5f * o : o;
            m_HandleSet.AppendSphere(bActive ? WithAlpha(base, 0.25f) : base, t, 16, 16, nullptr);
            const Vector3f zero(0.0f, 0.0f, 0.0f);
            const Vector3f X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);
            // The axes are permuted cyclically, which keeps each frame right-handed and puts the
            // three rings in perpendicular planes around the end point.
            m_HandleSet.AppendCircle(kRing, xgm::Frame3f(zero, Y, Z, X), t, 16);
            m_HandleSet.AppendCircle(kRing, xgm::Frame3f(zero, Z, X, Y), t, 16);
            m_HandleSet.AppendCircle(kRing, xgm::Frame3f(zero, X, Y, Z), t, 16);
            m_HandleSet.m_nPickID = NoPickName;
        }
    }
    m_OverlaySet.m_nPickID = NoPickName;
}

void DimensionSetWidget::Render(Renderer*) {}

void DimensionSetWidget::RenderOverlay(Renderer*)
{
    BuildGeometry();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_CULL_FACE);
    gl.LineWidth(2.0f);
    m_HandleSet.Render(true, true);
    // Lines and end balls come second and without the depth test, so they show through the scene
    // and over the handles.
    gl.Disable(GL_DEPTH_TEST);
    m_OverlaySet.Render(true, true);
    gl.PopAttrib();
}

bool DimensionSetWidget::HitTest(float x, float y, float& fDistance)
{
    fDistance = 0.0f;
    // Reset before any early return, so a miss does not leave the previous handle's name for
    // FindDimensionByPickName.
    m_nLastHitPickName = NoPickName;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return false;
    }
    Vector3f vOrigin, vDirection;
    pCamera->GetPixelRay(x, y, vOrigin, vDirection, false);
    Vector3f vHit;
    int nName = NoPickName;
    if (!m_HandleSet.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nName)) {
        return false;
    }
    m_nLastHitPickName = nName;
    fDistance = (vHit - vOrigin).Length();
    return true;
}

std::shared_ptr<Dimension> DimensionSetWidget::FindDimensionByPickName(int& nEndPoint) const
{
    int32_t nID = 0;
    int nEnd = 0;
    if (m_pMarkup == nullptr || !DecodeHandlePickName(m_nLastHitPickName, nID, nEnd)) {
        return nullptr;
    }
    for (const std::shared_ptr<Dimension>& pDimension : m_pMarkup->GetDimensions()) {
        if (pDimension->id == nID) {
            // Written only when a dimension matches; otherwise the caller's value stays as it was.
            nEndPoint = nEnd;
            return pDimension;
        }
    }
    return nullptr;
}

}  // namespace fc
