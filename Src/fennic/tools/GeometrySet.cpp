#include "tools/GeometrySet.h"

#include <cmath>

#include "platform/GLApi.h"

namespace xgm {

using Wm4::Vector3f;

namespace {

constexpr float TwoPi = 6.2831853f;
constexpr float Pi = 3.14159265f;

void SetColor(IGLApi& gl, const GeometrySet::Color& color, float fAlpha)
{
    gl.Color4f(color[0], color[1], color[2], color[3] * fAlpha);
}

}  // namespace

GeometrySet::GeometrySet() = default;

GeometrySet::~GeometrySet() = default;

void GeometrySet::Clear(bool bResetFrame)
{
    m_vTriangles.clear();
    m_vQuads.clear();
    m_vFans.clear();
    m_vFanVertices.clear();
    m_vStrips.clear();
    m_vStripPairs.clear();
    m_vSegments.clear();
    m_vLineLoops.clear();
    m_vLoopVertices.clear();
    if (bResetFrame) {
        m_vFrame = Frame3f();
    }
    m_nPickID = 0;
}

Vector3f GeometrySet::ToWorld(const Vector3f& p) const
{
    return m_vFrame.GetOrigin() + p[0] * m_vFrame.GetAxisX() + p[1] * m_vFrame.GetAxisY() +
           p[2] * m_vFrame.GetAxis(2);
}

// ---- primitives ------------------------------------------------------------------------------

void GeometrySet::BeginLineLoop(const Color& color)
{
    m_vLineLoops.push_back(
        {m_nPickID, m_nTag, static_cast<int32_t>(m_vLoopVertices.size()), 0, color, m_fLineWidth});
}

void GeometrySet::AppendLineLoopVertex(const Vector3f& p)
{
    m_vLoopVertices.push_back(ToWorld(p));
    ++m_vLineLoops.back().nCount;
}

void GeometrySet::AppendGradientSegment(const Vector3f& p0, const Vector3f& p1, const Color& color0,
                                        const Color& color1)
{
    m_vSegments.push_back({m_nPickID, m_nTag, ToWorld(p0), ToWorld(p1), color0, color1, m_fLineWidth});
}

void GeometrySet::AppendLine(const Vector3f& p0, const Vector3f& p1, const Color& color)
{
    AppendGradientSegment(p0, p1, color, color);
}

void GeometrySet::AppendTriangle(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Color& color)
{
    m_vTriangles.push_back({m_nPickID, m_nTag, ToWorld(p0), ToWorld(p1), ToWorld(p2), color});
}

void GeometrySet::AppendQuad(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                             const Color& color)
{
    m_vQuads.push_back({m_nPickID, m_nTag, ToWorld(p0), ToWorld(p1), ToWorld(p2), ToWorld(p3), color});
}

void GeometrySet::BeginTriangleFan(const Color& color)
{
    m_vFans.push_back({m_nPickID, m_nTag, static_cast<int32_t>(m_vFanVertices.size()), 0, color});
}

void GeometrySet::AppendFanVertex(const Vector3f& p)
{
    m_vFanVertices.push_back(ToWorld(p));
    ++m_vFans.back().nCount;
}

void GeometrySet::BeginTriangleStrip(const Color& color, bool bCullBackFaces)
{
    m_vStrips.push_back(
        {m_nPickID, m_nTag, bCullBackFaces, static_cast<int32_t>(m_vStripPairs.size()), 0, color});
}

void GeometrySet::AppendStripPair(const Vector3f& a, const Vector3f& b)
{
    m_vStripPairs.push_back({ToWorld(a), ToWorld(b)});
    ++m_vStrips.back().nCount;
}

void GeometrySet::CloseTriangleStrip()
{
    Strip& strip = m_vStrips.back();
    const StripPair first = m_vStripPairs[static_cast<size_t>(strip.nFirst)];
    m_vStripPairs.push_back(first);
    ++strip.nCount;
}

// ---- shapes --------------------------------------------------------------------------------------

void GeometrySet::AppendCircle(const Color& color, const Frame3f& frame, float fRadius, int nSegments)
{
    BeginLineLoop(color);
    for (int i = 0; i < nSegments; ++i) {
        const float t = TwoPi * static_cast<float>(i) / static_cast<float>(nSegments);
        AppendLineLoopVertex(frame.GetOrigin() + fRadius * std::cos(t) * frame.GetAxisX() +
                             fRadius * std::sin(t) * frame.GetAxisY());
    }
}

void GeometrySet::AppendSphere(const Color& color, float r, int nSlices, int nStacks, const Color* pSecondColor)
{
    const float fTheta = Pi / static_cast<float>(nStacks);
    const float fPhi = TwoPi / static_cast<float>(nSlices);
    const auto point = [&](int i, int j) {
        const float fPolar = static_cast<float>(i) * fTheta;
        const float fAzimuth = static_cast<float>(j) * fPhi;
        return Vector3f(r * std::sin(fPolar) * std::cos(fAzimuth), r * std::sin(fPolar) * std::sin(fAzimuth),
                        r * std::cos(fPolar));
    };
    for (int i = 1; i <= nStacks - 2; ++i) {
        Color band = color;
        if (pSecondColor != nullptr) {
            const float f = (std::cos(i * fTheta) + std::cos((i + 1) * fTheta)) / 2.0f;
            band = color * f + *pSecondColor * (1.0f - f);
        }
        BeginTriangleStrip(band, false);
        for (int j = 0; j < nSlices; ++j) {
            AppendStripPair(point(i, j), point(i + 1, j));
        }
        CloseTriangleStrip();
    }
    BeginTriangleFan(color);
    AppendFanVertex(Vector3f(0.0f, 0.0f, r));
    for (int j = 0; j <= nSlices; ++j) {
        AppendFanVertex(point(1, j));
    }
    BeginTriangleFan(pSecondColor != nullptr ? *pSecondColor : color);
    AppendFanVertex(Vector3f(0.0f, 0.0f, -r));
    for (int j = nSlices; j >= 0; --j) {
        AppendFanVertex(point(nStacks - 1, j));
    }
}

// ---- drawing ---------------------------------------------------------------------------------------

void GeometrySet::Render(bool bUseFillColors, bool bUseLineColors)
{
    IGLApi& gl = GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.DepthFunc(GL_LEQUAL);
    gl.Disable(GL_CULL_FACE);
    SetColor(gl, m_vLineColor, m_fAlpha);
    GLfloat fSavedLineWidth = 1.0f;
    gl.GetFloatv(GL_LINE_WIDTH, &fSavedLineWidth);
    float fLineWidth = fSavedLineWidth;
    const auto setWidth = [&](float fWidth) {
        if (fWidth != fLineWidth) {
            gl.LineWidth(fWidth);
            fLineWidth = fWidth;
        }
    };

    for (const LineLoop& loop : m_vLineLoops) {
        if (bUseLineColors) {
            SetColor(gl, loop.color, m_fAlpha);
        }
        setWidth(loop.fWidth);
        gl.Begin(GL_LINE_LOOP);
        for (int32_t i = 0; i < loop.nCount; ++i) {
            gl.Vertex3fv(m_vLoopVertices[static_cast<size_t>(loop.nFirst + i)]);
        }
        gl.End();
    }

    // One batch, broken only where the width changes (GL takes no width inside a batch).
    if (!m_vSegments.empty()) {
        setWidth(m_vSegments.front().fWidth);
        gl.Begin(GL_LINES);
        for (const Segment& segment : m_vSegments) {
            if (segment.fWidth != fLineWidth) {
                gl.End();
                setWidth(segment.fWidth);
                gl.Begin(GL_LINES);
            }
            if (bUseLineColors) {
                SetColor(gl, segment.color0, m_fAlpha);
            }
            gl.Vertex3fv(segment.p0);
            if (bUseLineColors) {
                SetColor(gl, segment.color1, m_fAlpha);
            }
            gl.Vertex3fv(segment.p1);
        }
        gl.End();
    }
    setWidth(fSavedLineWidth);

    // Filled primitives go behind lines drawn over them.
    gl.DepthFunc(GL_LESS);
    SetColor(gl, m_vFillColor, m_fAlpha);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(1.0f, 1.0f);

    if (!m_vTriangles.empty()) {
        gl.Begin(GL_TRIANGLES);
        for (const Triangle& triangle : m_vTriangles) {
            if (bUseFillColors) {
                SetColor(gl, triangle.color, m_fAlpha);
            }
            gl.Vertex3fv(triangle.p0);
            gl.Vertex3fv(triangle.p1);
            gl.Vertex3fv(triangle.p2);
        }
        gl.End();
    }
    if (!m_vQuads.empty()) {
        gl.Begin(GL_TRIANGLES);
        for (const Quad& quad : m_vQuads) {
            if (bUseFillColors) {
                SetColor(gl, quad.color, m_fAlpha);
            }
            for (const Vector3f* p : {&quad.p0, &quad.p1, &quad.p2, &quad.p0, &quad.p2, &quad.p3}) {
                gl.Vertex3fv(*p);
            }
        }
        gl.End();
    }
    for (const Fan& fan : m_vFans) {
        if (bUseFillColors) {
            SetColor(gl, fan.color, m_fAlpha);
        }
        gl.Begin(GL_TRIANGLE_FAN);
        for (int32_t i = 0; i < fan.nCount; ++i) {
            gl.Vertex3fv(m_vFanVertices[static_cast<size_t>(fan.nFirst + i)]);
        }
        gl.End();
    }
    gl.PushAttrib(GL_ENABLE_BIT);
    for (const Strip& strip : m_vStrips) {
        if (bUseFillColors) {
            SetColor(gl, strip.color, m_fAlpha);
        }
        gl.PushAttrib(GL_ENABLE_BIT);
        // Back faces are the ones culled by default; nothing here changes that.
        if (strip.bCullBackFaces) {
            gl.Enable(GL_CULL_FACE);
        } else {
            gl.Disable(GL_CULL_FACE);
        }
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int32_t i = 0; i < strip.nCount; ++i) {
            const StripPair& pair = m_vStripPairs[static_cast<size_t>(strip.nFirst + i)];
            gl.Vertex3fv(pair.a);
            gl.Vertex3fv(pair.b);
        }
        gl.End();
        gl.PopAttrib();
    }
    gl.PopAttrib();

    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.PopAttrib();
}

}  // namespace xgm
