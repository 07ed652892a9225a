/*
 * Shows the curve handle in two passes: Render puts the target object on screen again, and
 * RenderOverlay has the tool's curve fill a geometry buffer, draws that buffer and passes its
 * first line strip to DrawTube. DrawTube refines the strip through RefineCenterLine and carries a
 * frame from point to point, joining the rings around neighbouring points.
 */
#include "libgui/renderers/surface/CurveHandleToolRenderer.h"

#include <cmath>

#include "EditTools/CurveHandleTool.h"
#include "Operators/CurveHandle.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/Frame3.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/MeshRendererSupport.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/TargetRendererFactory.h"
#include "platform/GLApi.h"
#include "sg/Renderer.h"

namespace fc {

namespace {

const Wm4::Vector4f kLineColor(0.4f, 0.4f, 1.0f, 1.0f);
constexpr float kLineWidth = 4.0f;
// Green of 15, 134 and 21 out of 255.
const float kTubeColor[4] = {0.058824f, 0.52549f, 0.082353f, 1.0f};
// The rim loops run up to and including this count, so a ring is 9 points whose last falls on the
// first and closes it.
constexpr int kSides = 8;
constexpr float kTwoPi = 6.28318530717958647692f;

// The refined centre line between draws; emptied, keeping its capacity, by
// every tube draw.
std::vector<Wm4::Vector3f>& ScratchPoints()
{
    // All callers share this one list: a reference held from one draw sees the points of the next.
    static std::vector<Wm4::Vector3f> s_vPoints;
    return s_vPoints;
}

// Gives the zero vector for a zero length instead of dividing by it. DrawTube tests for that value
// before it aligns a frame.
Wm4::Vector3f Unit(const Wm4::Vector3f& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v / fLength : Wm4::Vector3f::ZERO;
}

// An offset from the frame's origin, not a position: t = 0 gives fRadius along the X axis, a
// quarter turn gives fRadius along Y.
Wm4::Vector3f RimOffset(const xgm::Frame3f& frame, float fRadius, float t)
{
    return fRadius * (std::cos(t) * frame.GetAxisX() + std::sin(t) * frame.GetAxisY());
}

void Vertex(xgm::IGLApi& gl, const Wm4::Vector3f& p) { gl.Vertex3f(p.X(), p.Y(), p.Z()); }

void Normal(xgm::IGLApi& gl, const Wm4::Vector3f& n) { gl.Normal3f(n.X(), n.Y(), n.Z()); }

}  // namespace

CurveHandleToolRenderer::CurveHandleToolRenderer() : CurveHandleToolRenderer(nullptr, nullptr) {}

CurveHandleToolRenderer::CurveHandleToolRenderer(const std::shared_ptr<CurveHandleTool>& pTool,
                                                 const std::shared_ptr<MeshSORenderer>& pTargetRenderer)
    : ToolRenderer(pTool), m_pTool(pTool), m_pTargetRenderer(pTargetRenderer)
{
}

CurveHandleToolRenderer::~CurveHandleToolRenderer() = default;

std::shared_ptr<ToolRenderer> CurveHandleToolRenderer::CreateForTool(
    const std::shared_ptr<Tool>& pTool, const std::shared_ptr<SceneRenderer>& pSceneRenderer)
{
    return CreateTargetRenderer<CurveHandleToolRenderer, CurveHandleTool>(
        pTool, pSceneRenderer, [](CurveHandleTool& tool) { return tool.GetTargetSO(); });
}

void CurveHandleToolRenderer::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr) {
        return;
    }
    if (m_pTargetRenderer != nullptr) {
        // Without an x-ray program nothing is pushed, and nothing may be popped.
        const size_t nDepth = pRenderer->m_vOverrideShaderStack.size();
        pRenderer->PushDefaultOverrideShader(meshrender::XRayShaderType);
        const SORenderFlags flags;
        m_pTargetRenderer->Render(pRenderer, &flags);
        if (pRenderer->m_vOverrideShaderStack.size() > nDepth) {
            pRenderer->PopOverrideShader();
        }
    }
}

void CurveHandleToolRenderer::RenderOverlay(Renderer* pRenderer)
{
    if (pRenderer == nullptr || m_pTool == nullptr || m_pTool->GetPointList().size() < 2) {
        return;
    }
    xgm::GeometryBuffer buffer;
    buffer.m_CurrentColor = kLineColor;
    buffer.m_fLineWidth = kLineWidth;
    m_pTool->GetCurveHandle().DrawCurve(buffer);
    pRenderer->DrawPrimitiveSet(buffer);

    float a = 0.0f, b = 0.0f;
    m_pTool->GetParameterSet()->GetFloatValue(CurveHandleTool::kStartRadius, a);
    m_pTool->GetParameterSet()->GetFloatValue(CurveHandleTool::kEndRadius, b);
    // An end radius of exactly 0 stands for "same as the start": 0.5 and 0 give an even tube of
    // 0.5, while 0.5 and 0.01 still taper.
    if (b == 0.0f) {
        b = a;
    }
    // Further strips in the buffer are drawn as lines only and get no tube.
    if (!buffer.m_LineStrips.empty()) {
        // DrawTube sets no colour itself, so it has to be set here first.
        xgm::GL().Color4fv(kTubeColor);
        DrawTube(buffer.m_LineStrips.front().vPoints, a, b);
    }
}

void CurveHandleToolRenderer::RenderOnTop(Renderer*) {}

// Points at x = 0, 4 and 8 become 0, 3, 4, 5, 7, 8. The output is cleared before the input is
// read, so the two must be different lists.
void CurveHandleToolRenderer::RefineCenterLine(const std::vector<Wm4::Vector3f>& vPoints,
                                               std::vector<Wm4::Vector3f>& vRefined)
{
    vRefined.clear();
    // Written as i + 1 < size because size - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < vPoints.size(); ++i) {
        const Wm4::Vector3f d = vPoints[i + 1] - vPoints[i];
        vRefined.push_back(i == 0 ? vPoints[0] : vPoints[i] + 0.25f * d);
        vRefined.push_back(vPoints[i] + 0.75f * d);
        vRefined.push_back(vPoints[i + 1]);
    }
}

void CurveHandleToolRenderer::DrawTube(const std::vector<Wm4::Vector3f>& vPoints, float fStartRadius,
                                       float fEndRadius)
{
    std::vector<Wm4::Vector3f>& q = ScratchPoints();
    RefineCenterLine(vPoints, q);
    // Tested after the refinement, so a short input still empties the scratch list. Past this test
    // there are at least 3 refined points, which makes q[1] valid and the divisor n - 1 nonzero.
    if (vPoints.size() < 2) {
        return;
    }
    const size_t n = q.size();
    xgm::IGLApi& gl = xgm::GL();
    xgm::Frame3f f0(q[0]);
    const Wm4::Vector3f vFirst = Unit(q[1] - q[0]);
    // If the first two points coincide there is no direction to align to, and the frame keeps its
    // initial axes.
    if (vFirst != Wm4::Vector3f::ZERO) {
        f0.AlignZAxis(vFirst);
    }
    const float g = static_cast<float>(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // The radius follows the point's index, not the length along the curve. With 6 points and
        // radii 1 to 2, the ring at index 3 has s = 3/5 and radius 1.6 wherever that point lies.
        const float s0 = static_cast<float>(i) / g;
        const float s1 = static_cast<float>(i + 1) / g;
        const float w = (1.0f - s0) * fStartRadius + s0 * fEndRadius;
        const float v = (1.0f - s1) * fStartRadius + s1 * fEndRadius;
        // Moved along and turned by the smallest rotation: the rings do not twist.
        xgm::Frame3f f1 = f0;
        f1.SetOrigin(q[i + 1]);
        const Wm4::Vector3f vAlong = Unit(q[i + 1] - q[i]);
        // A repeated point gives no direction, so the ring keeps the axes of the one before.
        if (vAlong != Wm4::Vector3f::ZERO) {
            f1.AlignZAxis(vAlong);
        }
        if (i == 0) {
            gl.Begin(GL_TRIANGLE_FAN);
            Normal(gl, -f0.GetZAxis());
            Vertex(gl, f0.GetOrigin());
            for (int j = 0; j <= kSides; ++j) {
                // The angle runs down from a full turn to 0, against the direction of the end cap,
                // so that this fan faces back along the tube.
                const float t = (1.0f - static_cast<float>(j) / kSides) * kTwoPi;
                Vertex(gl, f0.GetOrigin() + RimOffset(f0, w, t));
            }
            gl.End();
        }
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int j = 0; j <= kSides; ++j) {
            const float t = static_cast<float>(j) * kTwoPi / kSides;
            const Wm4::Vector3f e1 = RimOffset(f1, v, t);
            const Wm4::Vector3f e0 = RimOffset(f0, w, t);
            // The normal points straight out from the centre line; the slope of a tapering tube
            // does not enter into it.
            Normal(gl, Unit(e1));
            Vertex(gl, f1.GetOrigin() + e1);
            Normal(gl, Unit(e0));
            Vertex(gl, f0.GetOrigin() + e0);
        }
        gl.End();
        // i + 2 == n marks the last segment, whose far ring f1 carries the end cap.
        if (i + 2 == n) {
            gl.Begin(GL_TRIANGLE_FAN);
            Normal(gl, f1.GetZAxis());
            Vertex(gl, f1.GetOrigin());
            for (int j = 0; j <= kSides; ++j) {
                const float t = static_cast<float>(j) * kTwoPi / kSides;
                Vertex(gl, f1.GetOrigin() + RimOffset(f1, v, t));
            }
            gl.End();
        }
        // The far ring becomes the near ring of the next segment. Its radius comes from the same
        // index, so neighbouring strips meet without a gap.
        f0 = f1;
    }
}

}  // namespace fc
