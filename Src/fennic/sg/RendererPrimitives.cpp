// The renderer's preview geometry (a geometry buffer's lists, cylinders and
// spheres) and screen-aligned images.

#include "sg/Renderer.h"

#include <cmath>

#include "core/Texture.h"
#include "geometry/GLDraw.h"
#include "geometry/GeometryBuffer.h"
#include "image/Image.h"
#include "platform/GLApi.h"

namespace fc {

namespace {

using Polyline = xgm::GeometryBuffer::Polyline;

// GL refuses a line width that is not positive; such elements keep the width in force.
void SetElementLineWidth(xgm::IGLApi& gl, float fWidth)
{
    // The test is also false for NaN, so an undefined width never reaches GL either.
    if (fWidth > 0.0f) {
        gl.LineWidth(fWidth);
    }
}

// Line width is GL state that outlasts an element, so widths 3, 0, 1 are drawn as 3, 3, 1. The
// last width carries over from loops to strips and on to the segment lists.
void DrawPolylines(xgm::IGLApi& gl, const std::list<Polyline>& polylines, GLenum eMode)
{
    for (const Polyline& line : polylines) {
        gl.Color4fv(line.Color);
        SetElementLineWidth(gl, line.fWidth);
        gl.Begin(eMode);
        for (const Wm4::Vector3f& p : line.vPoints) {
            gl.Vertex3fv(p);
        }
        gl.End();
    }
}

// A negative or undefined end radius means the start radius.
float EndRadius(const xgm::GeometryBuffer::Cylinder& cylinder)
{
    // NaN needs its own test because comparing it with zero yields false. Zero counts as a real
    // radius: radii 2 and -1 give 2 at the end, while 2 and 0 give 0, a cone.
    return std::isnan(cylinder.fRadius1) || cylinder.fRadius1 < 0.0f ? cylinder.fRadius0 : cylinder.fRadius1;
}

}  // namespace

void Renderer::DrawPrimitiveSet(const xgm::GeometryBuffer& buffer)
{
    xgm::IGLApi& gl = xgm::GL();
    // These groups cover the lighting switch and the line width changed below. The current color
    // and the light model are in neither, so they keep the last values set here.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Color4f(0.3f, 0.3f, 0.3f, 1.0f);
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);

    for (const xgm::GeometryBuffer::TriangleSet& triangles : buffer.m_TriangleSets) {
        gl.Color4fv(triangles.Color);
        gl.Begin(GL_TRIANGLES);
        for (size_t i = 0; i < triangles.vPositions.size(); ++i) {
            // Normals may be fewer than positions. A vertex without one takes the last normal set:
            // with 6 positions and 3 normals, vertices 3 to 5 use normal 2.
            if (i < triangles.vNormals.size()) {
                gl.Normal3fv(triangles.vNormals[i]);
            }
            gl.Vertex3fv(triangles.vPositions[i]);
        }
        gl.End();
    }

    // Many solids get fewer segments each, so that frames stay interactive.
    const int nCylinderSegments = xgm::GeometryBuffer::GetFacetCount(buffer.m_Cylinders.size());
    for (const xgm::GeometryBuffer::Cylinder& cylinder : buffer.m_Cylinders) {
        gl.Color4fv(cylinder.Color);
        xgm::DrawCylinder(cylinder.vEnd0, cylinder.vEnd1, cylinder.fRadius0, EndRadius(cylinder), nCylinderSegments);
    }
    const int nSphereSegments = xgm::GeometryBuffer::GetFacetCount(buffer.m_Spheres.size());
    for (const xgm::GeometryBuffer::Sphere& sphere : buffer.m_Spheres) {
        gl.Color4fv(sphere.Color);
        gl.MatrixMode(GL_MODELVIEW);
        // DrawSphere takes no center, so the matrix is moved there. Without the push and pop, each
        // translation would add to the one before.
        gl.PushMatrix();
        gl.Translatef(sphere.vCenter[0], sphere.vCenter[1], sphere.vCenter[2]);
        xgm::DrawSphere(sphere.fRadius, nSphereSegments, nSphereSegments);
        gl.PopMatrix();
    }

    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // Lines carry no normals; unlit, they show their stored colors unchanged.
    gl.Disable(GL_LIGHTING);
    gl.Color4f(0.5f, 0.5f, 0.5f, 1.0f);
    DrawPolylines(gl, buffer.m_LineLoops, GL_LINE_LOOP);
    DrawPolylines(gl, buffer.m_LineStrips, GL_LINE_STRIP);
    for (const xgm::GeometryBuffer::SegmentList& segments : buffer.m_LineSegments) {
        gl.Color4fv(segments.Color);
        SetElementLineWidth(gl, segments.fWidth);
        const bool bPointColors = segments.UsesPointColors();
        // Points are taken in pairs: 3 segments read vPoints[0] to vPoints[5]. Point colors use
        // the same index, so vColors must reach as far whenever UsesPointColors is true.
        const size_t nPoints = 2 * segments.GetSegmentCount();
        gl.Begin(GL_LINES);
        for (size_t i = 0; i < nPoints; ++i) {
            if (bPointColors) {
                gl.Color4fv(segments.vColors[i]);
            }
            gl.Vertex3fv(segments.vPoints[i]);
        }
        gl.End();
    }
    gl.PopAttrib();
}

// The texture is local, so the image is uploaded anew on each call. The bytes are passed as RGBA
// without a look at the image's channel count.
void Renderer::DrawTexturedQuad(const xgm::Image& image, float fCenterX, float fCenterY, float fWidth,
                                float fHeight)
{
    Begin2DOverlay(true);
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);

    xgm::Texture texture;
    texture.SetImage(image.Width(), image.Height(), image.Bytes(), GL_RGBA);
    // Replace mode takes color and alpha from the image, so its own alpha drives the blending.
    texture.SetEnvironmentMode(GL_REPLACE);
    const bool bBound = texture.Bind() != 0;

    // The position is the center: center 100 and width 40 span 80 to 120. The image's first row
    // lies along y0.
    const float x0 = fCenterX - fWidth / 2.0f;
    const float y0 = fCenterY - fHeight / 2.0f;
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0.0f, 0.0f);
    gl.Vertex3f(x0, y0, 0.0f);
    gl.TexCoord2f(1.0f, 0.0f);
    gl.Vertex3f(x0 + fWidth, y0, 0.0f);
    gl.TexCoord2f(1.0f, 1.0f);
    gl.Vertex3f(x0 + fWidth, y0 + fHeight, 0.0f);
    gl.TexCoord2f(0.0f, 1.0f);
    gl.Vertex3f(x0, y0 + fHeight, 0.0f);
    gl.End();

    if (bBound) {
        texture.Unbind();
    }
    gl.PopAttrib();
    End2DOverlay();
}

}  // namespace fc
