/*
 * Draws the pivot gizmo in two stages. Render captures the model-view matrix and flags in one
 * reusable deferred object and queues it; when that object is drawn, it restores the matrix and
 * calls back into the renderer, which takes the camera, refreshes the geometry if it is stale and
 * renders both sets. One validity flag ties the rest together: the pivot's changed signal, camera
 * movement and a new highlight or visibility state clear it, and a finished rebuild sets it.
 */
#include "libgui/renderers/PivotSORenderer.h"

#include <cmath>

#include "SceneGraph/Camera.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "platform/GLApi.h"
#include "sg/IDrawable.h"
#include "sg/Renderer.h"

namespace fc {

using Wm4::Vector2f;
using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

// The draw queued by Render: the gizmo under the model-view matrix and with
// the flags of the last Render. It holds its renderer weakly: once the
// renderer is gone it draws nothing.
class PivotSORenderer_Deferred : public IDrawable
{
public:
    explicit PivotSORenderer_Deferred(std::weak_ptr<PivotSORenderer> pRenderer) : m_pRenderer(std::move(pRenderer))
    {
    }

    void Draw(Renderer* pRenderer) override
    {
        // The renderer owns this object, so a shared pointer back would form a cycle and neither
        // would be freed. The lock also keeps the renderer alive until the draw ends.
        const std::shared_ptr<PivotSORenderer> pPivotRenderer = m_pRenderer.lock();
        if (pPivotRenderer == nullptr) {
            return;
        }
        xgm::IGLApi& gl = xgm::GL();
        gl.PushMatrix();
        // Identity followed by the multiply replaces the current matrix with the saved one,
        // whatever transform is in force when the queue runs.
        gl.LoadIdentity();
        gl.MultMatrixd(m_ModelView);
        pPivotRenderer->DrawPivotGeometry(pRenderer, m_Flags);
        gl.PopMatrix();
    }

    std::weak_ptr<PivotSORenderer> m_pRenderer;
    SORenderFlags m_Flags;
    GLdouble m_ModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

namespace {

const Color FreeHighlightColor(0.87451f, 0.87451f, 0.164706f, 1.0f);
const Color LinkedHighlightColor(0.87451f, 0.486275f, 0.0f, 1.0f);
const Color SphereColor(0.7f, 0.7f, 0.7f, 1.0f);
const Color RingHighlightColor(0.6f, 0.6f, 0.6f, 1.0f);
const Color RingColor(0.4f, 0.4f, 0.4f, 1.0f);
const Color OnTopRingColor(0.08f, 0.08f, 0.08f, 1.0f);
const Color AxisColors[3] = {Color(0.83f, 0.07f, 0.07f, 1.0f), Color(0.14f, 0.9f, 0.14f, 1.0f),
                             Color(0.03f, 0.03f, 0.78f, 1.0f)};

// The largest gizmo, as a part of the scene box's largest side.
constexpr float SceneSizeFraction = 0.05f;

Color WithAlpha(const Color& color, float fAlpha) { return Color(color[0], color[1], color[2], fAlpha); }

// A frame at the local origin whose XY plane holds a ring.
xgm::Frame3f RingFrame(const Vector3f& vX, const Vector3f& vY)
{
    // The cross product completes a right-handed frame, so the third axis is the ring's normal: X
    // and Y give Z, X and Z give -Y.
    return xgm::Frame3f(Vector3f(0.0f, 0.0f, 0.0f), vX, vY, vX.Cross(vY));
}

}  // namespace

PivotSORenderer::PivotSORenderer(const std::shared_ptr<PivotSO>& pPivot) : SORenderer(pPivot), m_pPivotSO(pPivot)
{
    if (m_pPivotSO != nullptr) {
        // The handler captures a bare this, so the connection must not outlive the renderer; the
        // destructor cuts it. It only marks the geometry, and the rebuild waits for the next draw.
        m_PivotChanged = m_pPivotSO->GetChangedSignal().Connect(
            [this](const std::shared_ptr<SceneObject>&, SOChangedFlagSet) { m_bGeometryValid = false; });
    }
}

PivotSORenderer::~PivotSORenderer() { m_PivotChanged.Disconnect(); }

std::shared_ptr<SORenderer> PivotSORenderer::CloneFor(const std::shared_ptr<SceneObject>& pObject)
{
    const std::shared_ptr<PivotSO> pPivotSO = std::dynamic_pointer_cast<PivotSO>(pObject);
    lgASSERT(pPivotSO);
    return std::make_shared<PivotSORenderer>(pPivotSO);
}

void PivotSORenderer::Render(Renderer* pRenderer, const SORenderFlags* pFlags)
{
    // Created on the first Render and not in the constructor, because weak_from_this yields
    // nothing until a shared_ptr owns the renderer.
    if (m_pDeferredDraw == nullptr) {
        const std::shared_ptr<PivotSORenderer> pThis =
            std::dynamic_pointer_cast<PivotSORenderer>(weak_from_this().lock());
        lgASSERT(pThis);
        m_pDeferredDraw = std::make_shared<PivotSORenderer_Deferred>(pThis);
    }
    // With null flags the deferred draw keeps those of the previous call, or the defaults if there
    // were none.
    if (pFlags != nullptr) {
        m_pDeferredDraw->m_Flags = *pFlags;
    }
    xgm::GL().GetDoublev(GL_MODELVIEW_MATRIX, m_pDeferredDraw->m_ModelView);
    if (pRenderer != nullptr) {
        pRenderer->QueueDeferredDraw(m_pDeferredDraw);
    }
}

void PivotSORenderer::OnCameraChanged()
{
    // The camera is known only after the first draw, which builds the geometry anyway.
    if (m_pCamera == nullptr || m_pPivotSO == nullptr) {
        return;
    }
    const Vector3f vCenter = m_pPivotSO->GetFrame().GetOrigin();
    Vector2f vScreen0, vScreen1;
    m_pCamera->WorldToScreen(vCenter, vScreen0);
    // Stepping one radius along the camera's own X axis keeps the offset parallel to the screen,
    // so the projected distance is the radius in pixels.
    m_pCamera->WorldToScreen(vCenter + m_fRadius * m_pCamera->GetXAxis(), vScreen1);
    const float d = (vScreen1 - vScreen0).Length();
    // A clamped gizmo is meant to look smaller than the wanted size.
    if (m_bClamped && d < static_cast<float>(m_nPixelSize - 2)) {
        return;
    }
    // For 12 wanted pixels, 12.4 keeps the geometry and 12.6 rebuilds it. A clamped gizmo gets
    // here from 10 pixels up, so at 11 it is rebuilt and the clamp decided afresh.
    if (std::fabs(d - static_cast<float>(m_nPixelSize)) > 0.5f) {
        m_bGeometryValid = false;
    }
}

void PivotSORenderer::OnSettingsChanged() {}

bool PivotSORenderer::IsCachedFrameCurrent() { return false; }

bool PivotSORenderer::DrawsDeferred() { return true; }

bool PivotSORenderer::IsFixedSize() { return true; }

void PivotSORenderer::DrawPivotGeometry(Renderer* pRenderer, const SORenderFlags& flags)
{
    if (m_pPivotSO == nullptr || pRenderer == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Must precede UpdatePivotGeometry, which sizes the gizmo with this camera and returns early
    // without one.
    m_pCamera = pRenderer->GetCamera();
    const bool bHighlighted = flags.bSelected || m_pPivotSO->IsActive();
    UpdatePivotGeometry(pRenderer, bHighlighted);
    if (m_pGeometry != nullptr) {
        // Highlighted, the whole gizmo shows through objects.
        if (bHighlighted) {
            gl.Disable(GL_DEPTH_TEST);
        }
        m_pGeometry->DepthTestedSet.Render(true, true);
        gl.Disable(GL_DEPTH_TEST);
        gl.DepthMask(GL_FALSE);
        m_pGeometry->OnTopSet.Render(true, true);
        // GL_ENABLE_BIT does not cover the depth mask, so PopAttrib would leave depth writes off
        // for whatever is drawn next.
        gl.DepthMask(GL_TRUE);
        gl.Enable(GL_DEPTH_TEST);
    }
    gl.PopAttrib();
}

void PivotSORenderer::UpdatePivotGeometry(Renderer*, bool bHighlighted)
{
    if (m_pPivotSO == nullptr || m_pCamera == nullptr) {
        return;
    }
    const bool bVisible = m_pPivotSO->IsVisible();
    const bool bLinked = m_pPivotSO->GetLinkedSO() != nullptr;
    // These two states come from the caller and the pivot at draw time, so they are compared here
    // with those of the last build.
    if (bHighlighted != m_bLastHighlighted || bVisible != m_bLastVisible) {
        m_bGeometryValid = false;
    }
    if (m_bGeometryValid) {
        return;
    }
    m_bLastHighlighted = bHighlighted;
    m_bLastVisible = bVisible;
    if (m_pGeometry == nullptr) {
        m_pGeometry = std::make_shared<PivotGeometry>();
    }

    // The radius that shows the wanted pixel size, unless the scene is small.
    const xgm::Frame3f frame = m_pPivotSO->GetFrame();
    const Vector3f& vCenter = frame.GetOrigin();
    float c = m_pCamera->PixelsToWorldLength(vCenter, static_cast<float>(m_nPixelSize), false);
    m_bClamped = false;
    if (const std::shared_ptr<Scene> pScene = std::dynamic_pointer_cast<Scene>(m_pPivotSO->GetScene())) {
        // With a largest side of 10 the limit is 0.5: a wanted radius of 0.8 becomes 0.5 and
        // counts as clamped, while 0.3 stays.
        const float s = SceneSizeFraction * xgm::BoxMaxDimension(pScene->GetBounds(true));
        if (s < c) {
            c = s;
            m_bClamped = true;
        }
    }
    m_pPivotSO->SetRadius(c);
    m_fRadius = c;

    xgm::GeometrySet& depthTested = m_pGeometry->DepthTestedSet;
    xgm::GeometrySet& onTop = m_pGeometry->OnTopSet;
    depthTested.Clear(true);
    onTop.Clear(true);
    onTop.m_vFrame = frame;
    depthTested.m_vFrame = onTop.m_vFrame;
    onTop.m_fLineWidth = bHighlighted ? 2.0f : 1.0f;

    // Hidden wins over highlighted, so a selected hidden pivot is still drawn at 0.25.
    const float a = !bVisible ? 0.25f : (bHighlighted ? 1.0f : 0.6f);
    const bool bReduced = m_bClamped && !bHighlighted;
    const int n = bReduced ? 8 : 16;

    const Color sphereColor =
        bHighlighted ? WithAlpha(bLinked ? LinkedHighlightColor : FreeHighlightColor, a) : WithAlpha(SphereColor, a);
    depthTested.AppendSphere(sphereColor, m_pPivotSO->GetRadius(), n, n, nullptr);

    // One pixel more than the wanted radius, which puts the rings just outside an unclamped
    // sphere.
    const float m = m_pCamera->PixelsToWorldLength(vCenter, static_cast<float>(m_nPixelSize + 1), false);
    const Color ringColor = WithAlpha(bHighlighted ? RingHighlightColor : RingColor, a);
    const Vector3f X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);
    depthTested.AppendCircle(ringColor, RingFrame(X, Y), m, n);
    depthTested.AppendCircle(ringColor, RingFrame(Y, Z), m, n);
    onTop.AppendCircle(WithAlpha(OnTopRingColor, a), RingFrame(X, Z), m, n);

    if (!bReduced) {
        // With a radius of 0.5 the axes are 1 long, or 2 when highlighted. The width of 3 belongs
        // to the whole set, so it thickens the on-top ring too.
        float L = 2.0f * c;
        if (bHighlighted) {
            L = 4.0f * c;
            onTop.m_fLineWidth = 3.0f;
        }
        const Vector3f vAxes[3] = {X, Y, Z};
        for (int i = 0; i < 3; ++i) {
            onTop.AppendLine(Vector3f(0.0f, 0.0f, 0.0f), L * vAxes[i], WithAlpha(AxisColors[i], a));
        }
    }
    // Set last, so that a change signal raised during the rebuild, should SetRadius cause one,
    // does not force another rebuild on the next draw.
    m_bGeometryValid = true;
}

}  // namespace fc
