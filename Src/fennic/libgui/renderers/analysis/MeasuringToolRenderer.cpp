/*
 * Draws with direct GL calls in the on-top pass alone; the other two passes are empty. RenderOnTop
 * takes the sample points and the fit from the tool on each call, builds the cylinder's side with
 * CylinderSideStrip, and keeps the point count and strip so that the getters can report the last
 * pass. Scene coordinates are computed in double and narrowed to float when the vertices are made.
 */
#include "libgui/renderers/analysis/MeasuringToolRenderer.h"

#include <cmath>

#include "AnalysisTools/MeasuringTool.h"
#include "base/DebugAssert.h"
#include "platform/GLApi.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/MeasuringToolRenderer";

}  // namespace

MeasuringToolRenderer::MeasuringToolRenderer() : ToolRenderer(nullptr) {}

MeasuringToolRenderer::MeasuringToolRenderer(const std::shared_ptr<MeasuringTool>& pTool)
    : ToolRenderer(pTool), m_pTool(pTool)
{
}

MeasuringToolRenderer::~MeasuringToolRenderer() = default;

std::shared_ptr<ToolRenderer> MeasuringToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                                   const std::shared_ptr<SceneRenderer>&)
{
    const std::shared_ptr<MeasuringTool> pMeasure = std::dynamic_pointer_cast<MeasuringTool>(pTool);
    if (pMeasure == nullptr) {
        (lgASSERT)(kSource, __LINE__, "pTool");
        return nullptr;
    }
    return std::make_shared<MeasuringToolRenderer>(pMeasure);
}

void MeasuringToolRenderer::Render(Renderer*) {}

void MeasuringToolRenderer::RenderOverlay(Renderer*) {}

std::vector<Wm4::Vector3f> MeasuringToolRenderer::CylinderSideStrip(const Wm4::Vector3d& vCenter,
                                                                    const Wm4::Vector3d& vAxis, double fRadius,
                                                                    double fHalfHeight, int nSegments)
{
    // The axis may have any non-zero length, as a normalized copy is used. nSegments must be at
    // least 1, since it is a divisor below.
    Wm4::Vector3d a = vAxis;
    a.Normalize();
    // Two unit vectors across the axis.
    Wm4::Vector3d u = std::fabs(a[0]) < 0.9 ? Wm4::Vector3d(1, 0, 0) : Wm4::Vector3d(0, 1, 0);
    // Removes the part of u along the axis. The x axis is the starting choice unless the cylinder
    // lies within about 26 degrees of it, where almost nothing would remain to normalize. For axis
    // (0, 0, 1), u is (1, 0, 0) and v becomes (0, 1, 0).
    u = u - a * u.Dot(a);
    u.Normalize();
    const Wm4::Vector3d v = a.Cross(u);
    std::vector<Wm4::Vector3f> vStrip;
    vStrip.reserve(static_cast<size_t>(2 * (nSegments + 1)));
    for (int k = 0; k <= nSegments; ++k) {
        // The modulo brings the last step back to angle 0, so the closing pair equals the first
        // exactly and rounding leaves no seam. With 32 segments, 33 pairs or 66 points result.
        const double t = 2.0 * 3.14159265358979323846 * (k % nSegments) / nSegments;
        const Wm4::Vector3d r = (u * std::cos(t) + v * std::sin(t)) * fRadius;
        // The lower end comes first in each pair; a quad strip needs this same order throughout,
        // or its faces would twist.
        for (double s : {-fHalfHeight, fHalfHeight}) {
            const Wm4::Vector3d p = vCenter + a * s + r;
            vStrip.emplace_back(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        }
    }
    return vStrip;
}

void MeasuringToolRenderer::RenderOnTop(Renderer*)
{
    // Reset before the early return, so the getters report an empty pass when nothing is drawn.
    m_nLastPoints = 0;
    m_vLastStrip.clear();
    if (m_pTool == nullptr || m_pTool->GetMeasureMode() != MeasuringTool::FitCylinder) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    // Saves what is changed below, the blend function included through the colour buffer bit. No
    // return may be added before PopAttrib.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_LIGHTING);
    const std::vector<Wm4::Vector3d>& vPoints = m_pTool->GetFitSamplePoints();
    gl.PointSize(2.0f);
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.Begin(GL_POINTS);
    for (const Wm4::Vector3d& p : vPoints) {
        gl.Vertex3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    }
    gl.End();
    m_nLastPoints = vPoints.size();
    if (m_pTool->HasMeasurement()) {
        Wm4::Vector3d vCenter, vAxis;
        double fRadius = 0.0, fHeight = 0.0;
        m_pTool->GetFittedCylinder(vCenter, vAxis, fRadius, fHeight);
        // The strip helper measures from the centre, so a height of 10 is passed as 5.
        m_vLastStrip = CylinderSideStrip(vCenter, vAxis, fRadius, fHeight / 2.0, CylinderSegments);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Color4f(0.0f, 0.0f, 1.0f, 0.2f);
        gl.Begin(GL_QUAD_STRIP);
        for (const Wm4::Vector3f& p : m_vLastStrip) {
            gl.Vertex3f(p[0], p[1], p[2]);
        }
        gl.End();
    }
    gl.PopAttrib();
}

}  // namespace fc
