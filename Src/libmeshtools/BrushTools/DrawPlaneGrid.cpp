/*
 * Draws a square grid as GL line segments, and for the symmetry plane wraps it in saved and
 * restored GL state.
 */
#include "BrushTools/DrawPlaneGrid.h"

#include "platform/GLApi.h"

namespace fc {

void DrawPlaneGrid(const xgm::Frame3f& frame, int nCount, float fSpacing)
{
    // Half the side: 30 divisions of 0.1 give h = 1.5.
    const float h = static_cast<float>(nCount) * fSpacing * 0.5f;
    const Wm4::Vector3f vOrigin = frame.GetOrigin();
    const Wm4::Vector3f vU = frame.GetAxisX();
    const Wm4::Vector3f vV = frame.GetAxisY();
    const auto point = [&](float u, float v) { return vOrigin + u * vU + v * vV; };
    xgm::IGLApi& gl = xgm::GL();
    gl.Begin(GL_LINES);
    // The inclusive bound draws the closing edge: 30 divisions give 31 positions and 62 segments.
    for (int i = 0; i <= nCount; ++i) {
        const float c = -h + static_cast<float>(i) * fSpacing;
        gl.Vertex3fv(point(-h, c));
        gl.Vertex3fv(point(h, c));
        gl.Vertex3fv(point(c, -h));
        gl.Vertex3fv(point(c, h));
    }
    gl.End();
}

void DrawSymmetryPlaneGrid(const xgm::Frame3f& frame)
{
    xgm::IGLApi& gl = xgm::GL();
    // These bits cover the lighting switch, line width and colour set below; changing other state
    // needs its bit added.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(1.0f);
    gl.Color3f(0.5f, 0.5f, 0.5f);
    DrawPlaneGrid(frame, 30, 0.1f);
    gl.PopAttrib();
}

}  // namespace fc
