/*
 * Collects coloured lines, triangles, quads, fans, strips and labels, draws them with
 * immediate-mode OpenGL and finds the nearest pickable one along a ray. The append methods map
 * points through the current frame at once and stamp the current pick ID and tag, so later changes
 * to these affect only later primitives. Loops, fans and strips store a first index and a count
 * into a vertex array shared by their kind; a Begin call must therefore come before its vertices,
 * and only the one begun last can grow. Render and FindRayHit both walk these stored world-space
 * lists.
 */
#include "tools/GeometrySet.h"

#include <cmath>
#include <limits>

#include "geometry/VectorUtil.h"
#include "platform/GLApi.h"
#include "wm4/Wm4IntrRay3Triangle3.h"

namespace xgm {

using Wm4::Vector3f;

namespace {

constexpr float TwoPi = 6.2831853f;
constexpr float Pi = 3.14159265f;

// Only the alpha is scaled by the caller's factor: a colour alpha of 0.5 with a factor of 0.5 is
// drawn at 0.25.
void SetColor(IGLApi& gl, const GeometrySet::Color& color, float fAlpha)
{
    gl.Color4f(color[0], color[1], color[2], color[3] * fAlpha);
}

// The ray parameter of the point of the ray closest to the infinite line
// through p along the unit (or zero) direction d, and the distance between
// them; all in double precision.
double LineRayDistance(const Wm4::Vector3d& p, const Wm4::Vector3d& d, const Wm4::Ray3d& ray, double& fRayT)
{
    // Example: a ray from the origin along z and a line through (3, 1, 5) along x give a01 = 0, b0
    // = 3, b1 = -5 and det = 1. Then s0 = -3 and s1 = 5, so the closest points are (0, 1, 5) and
    // (0, 0, 5), at distance 1.
    const Wm4::Vector3d diff = p - ray.Origin;
    const double a01 = -d.Dot(ray.Direction);
    const double b0 = diff.Dot(d);
    const double b1 = -diff.Dot(ray.Direction);
    // For unit directions this is the squared sine of the angle between them; the 1e-12 limit
    // below is an angle of about a millionth of a radian.
    const double det = std::fabs(1.0 - a01 * a01);
    // The fallback pairs the ray's origin with its foot on the line. It stays in force for nearly
    // parallel directions, where dividing by det would blow up, and when the closest point lies
    // behind the origin.
    double s0 = -b0;
    double s1 = 0.0;
    if (det >= 1e-12) {
        // Closest points of the two lines; the ray's is kept when in front of its origin.
        const double fRayS = a01 * b0 - b1;
        if (fRayS >= 0.0) {
            s0 = (a01 * b1 - b0) / det;
            s1 = fRayS / det;
        }
    }
    fRayT = s1;
    const Wm4::Vector3d onLine = p + d * s0;
    const Wm4::Vector3d onRay = ray.Origin + ray.Direction * s1;
    return (onLine - onRay).Length();
}

// Nearest-hit bookkeeping of FindRayHit: a candidate replaces the best only
// when strictly nearer, so the primitive tested first keeps a tie.
struct RayHitSearch
{
    Wm4::Ray3d ray;
    // The starting value doubles as the mark for no hit, which FindRayHit tests at the end.
    double fBestT = std::numeric_limits<double>::max();
    Vector3f vHit;
    int nID = 0;

    void TestTriangle(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, int nPickID, bool bCullBack)
    {
        const Wm4::Triangle3d tri(ToDouble(p0), ToDouble(p1), ToDouble(p2));
        // A triangle without a usable normal has no inside to hit.
        if ((tri.V[1] - tri.V[0]).Cross(tri.V[2] - tri.V[0]).Length() <= 1e-12) {
            return;
        }
        Wm4::IntrRay3Triangle3d query(ray, tri);
        if (!query.Find()) {
            return;
        }
        const double t = query.GetRayT();
        // The negated form also turns away a NaN parameter, which would otherwise become a best
        // that nothing could beat.
        if (!(t < fBestT)) {
            return;
        }
        if (bCullBack) {
            // Culled strips are hit only on the side that faces the ray.
            Wm4::Vector3d normal = (tri.V[1] - tri.V[0]).Cross(tri.V[2] - tri.V[0]);
            normal.Normalize();
            // Leaving before the best is updated keeps a culled face from hiding a primitive
            // farther along the ray.
            if (normal.Dot(ray.Direction) > 0.0) {
                return;
            }
        }
        fBestT = t;
        const Wm4::Vector3d hit = ray.Origin + ray.Direction * t;
        vHit = Vector3f(static_cast<float>(hit[0]), static_cast<float>(hit[1]), static_cast<float>(hit[2]));
        nID = nPickID;
    }
};

}  // namespace

GeometrySet::GeometrySet() = default;

GeometrySet::~GeometrySet() = default;

// Drops the primitives together with their shared vertex arrays, since the stored index ranges
// mean nothing without them. The pick ID returns to 0, so what is appended next cannot be picked
// until a new ID is set; the tag and line width keep their values.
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
    m_vLabels.clear();
    if (bResetFrame) {
        m_vFrame = Frame3f();
    }
    m_nPickID = 0;
}

// Reads p as coordinates along the frame's axes: with the origin at (1, 0, 0) and unaltered axes,
// (2, 3, 0) becomes (3, 3, 0).
Vector3f GeometrySet::ToWorld(const Vector3f& p) const
{
    return m_vFrame.GetOrigin() + p[0] * m_vFrame.GetAxisX() + p[1] * m_vFrame.GetAxisY() +
           p[2] * m_vFrame.GetAxis(2);
}

// ---- primitives ------------------------------------------------------------------------------

void GeometrySet::BeginLineLoop(const Color& color)
{
    // The range starts at the present end of the shared array with a count of 0, so a loop that
    // gets no vertices is simply empty.
    m_vLineLoops.push_back(
        {m_nPickID, m_nTag, static_cast<int32_t>(m_vLoopVertices.size()), 0, color, m_fLineWidth});
}

void GeometrySet::AppendLineLoopVertex(const Vector3f& p)
{
    // Needs a loop begun since the last Clear, because back() on an empty list is undefined. Array
    // and count must grow together or the range would miss the new point.
    m_vLoopVertices.push_back(ToWorld(p));
    ++m_vLineLoops.back().nCount;
}

void GeometrySet::AppendGradientSegment(const Vector3f& p0, const Vector3f& p1, const Color& color0,
                                        const Color& color1)
{
    // The width is stored with the segment, so one set can mix widths; Render splits its batch
    // where they change.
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

void GeometrySet::AppendRectangle(const Wm4::Vector4f& rect, const Color& color)
{
    // The rectangle holds two opposite corners in the frame's z = 0 plane: (0, 0, 2, 1) gives (0,
    // 0), (2, 0), (2, 1), (0, 1) in that order.
    AppendQuad(Vector3f(rect[0], rect[1], 0.0f), Vector3f(rect[2], rect[1], 0.0f), Vector3f(rect[2], rect[3], 0.0f),
               Vector3f(rect[0], rect[3], 0.0f), color);
}

void GeometrySet::BeginTriangleFan(const Color& color)
{
    m_vFans.push_back({m_nPickID, m_nTag, static_cast<int32_t>(m_vFanVertices.size()), 0, color});
}

void GeometrySet::AppendFanVertex(const Vector3f& p)
{
    // The first vertex after BeginTriangleFan is the hub that the fan's triangles share; later
    // ones form the rim in order.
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
    // Two successive pairs bound one four-sided piece of the strip, so n pairs give n - 1 pieces
    // and a single pair gives no surface.
    m_vStripPairs.push_back({ToWorld(a), ToWorld(b)});
    ++m_vStrips.back().nCount;
}

void GeometrySet::CloseTriangleStrip()
{
    // Closes the band by repeating its first pair, which is already in world space and so is not
    // mapped again. The strip must have at least one pair, otherwise nFirst points past its data.
    Strip& strip = m_vStrips.back();
    const StripPair first = m_vStripPairs[static_cast<size_t>(strip.nFirst)];
    m_vStripPairs.push_back(first);
    ++strip.nCount;
}

// ---- strip outlines --------------------------------------------------------------------------

// The strip's pairs are world points already: trace with the identity frame
// and the null pick id, then put both back.
void GeometrySet::TraceStripEdges(const Color& color)
{
    const Strip strip = m_vStrips.back();
    const int32_t nSavedID = m_nPickID;
    const Frame3f savedFrame = m_vFrame;
    m_nPickID = 0;
    m_vFrame = Frame3f();
    const auto pair = [&](int32_t i) { return m_vStripPairs[static_cast<size_t>(strip.nFirst + i)]; };
    // Follows both long sides, then adds the two end rungs: 4 pairs give 6 side segments and 2
    // rungs. In a closed strip the two rungs fall on the same place.
    for (int32_t i = 0; i + 1 < strip.nCount; ++i) {
        AppendLine(pair(i).a, pair(i + 1).a, color);
        AppendLine(pair(i).b, pair(i + 1).b, color);
    }
    if (strip.nCount > 0) {
        AppendLine(pair(0).a, pair(0).b, color);
        AppendLine(pair(strip.nCount - 1).a, pair(strip.nCount - 1).b, color);
    }
    m_nPickID = nSavedID;
    m_vFrame = savedFrame;
}

void GeometrySet::TraceStripRims(const Color& color)
{
    const Strip strip = m_vStrips.back();
    const int32_t nSavedID = m_nPickID;
    const Frame3f savedFrame = m_vFrame;
    m_nPickID = 0;
    m_vFrame = Frame3f();
    for (int nSide = 0; nSide < 2; ++nSide) {
        BeginLineLoop(color);
        // The last pair is left out because in a closed strip it repeats the first, and a line
        // loop joins its ends itself: 5 stored pairs give 4 vertices on each rim.
        for (int32_t i = 0; i + 1 < strip.nCount; ++i) {
            const StripPair pair = m_vStripPairs[static_cast<size_t>(strip.nFirst + i)];
            AppendLineLoopVertex(nSide == 0 ? pair.a : pair.b);
        }
    }
    m_nPickID = nSavedID;
    m_vFrame = savedFrame;
}

void GeometrySet::TraceStripRungs(const Color& color, int nStep)
{
    const Strip strip = m_vStrips.back();
    const int32_t nSavedID = m_nPickID;
    const Frame3f savedFrame = m_vFrame;
    m_nPickID = 0;
    m_vFrame = Frame3f();
    // A step of zero or less would never advance the loop, so it counts as 1. With 9 pairs and a
    // step of 4 the rungs are at pairs 0, 4 and 8.
    const int32_t nStride = nStep > 0 ? nStep : 1;
    for (int32_t k = 0; k < strip.nCount; k += nStride) {
        const StripPair pair = m_vStripPairs[static_cast<size_t>(strip.nFirst + k)];
        AppendLine(pair.a, pair.b, color);
    }
    m_nPickID = nSavedID;
    m_vFrame = savedFrame;
}

// ---- shapes --------------------------------------------------------------------------------------

void GeometrySet::AppendCircle(const Color& color, const Frame3f& frame, float fRadius, int nSegments)
{
    // The given frame is nested in the set's current one, since its points pass through ToWorld as
    // they are appended. Four segments give points at 0, 90, 180 and 270 degrees; the loop
    // supplies the closing edge.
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
    // Row i counts down from the pole at +z and column j runs around the axis, so row 0 and row
    // nStacks are the poles.
    const auto point = [&](int i, int j) {
        const float fPolar = static_cast<float>(i) * fTheta;
        const float fAzimuth = static_cast<float>(j) * fPhi;
        return Vector3f(r * std::sin(fPolar) * std::cos(fAzimuth), r * std::sin(fPolar) * std::sin(fAzimuth),
                        r * std::cos(fPolar));
    };
    // The bands leave out the rows touching the poles, which the two fans cover. With 8 stacks, i
    // runs from 1 to 6 and the bands span rows 1 to 7; with 2 stacks there are no bands and the
    // fans meet at row 1.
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
    // Runs to nSlices inclusive, because a fan does not close itself and must repeat its first rim
    // point.
    for (int j = 0; j <= nSlices; ++j) {
        AppendFanVertex(point(1, j));
    }
    BeginTriangleFan(pSecondColor != nullptr ? *pSecondColor : color);
    AppendFanVertex(Vector3f(0.0f, 0.0f, -r));
    // Goes around backwards so that the lower cap's triangles also face outwards.
    for (int j = nSlices; j >= 0; --j) {
        AppendFanVertex(point(nStacks - 1, j));
    }
}

// ---- drawing ---------------------------------------------------------------------------------------

void GeometrySet::Render(bool bUseFillColors, bool bUseLineColors)
{
    IGLApi& gl = GL();
    // Enable flags, line width and point size changed below return to the caller's values at the
    // last PopAttrib.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    gl.DepthFunc(GL_LEQUAL);
    gl.Disable(GL_CULL_FACE);
    // Stands for the lines when bUseLineColors is false, as no loop or segment then sets a colour
    // of its own.
    SetColor(gl, m_vLineColor, m_fAlpha);
    GLfloat fSavedLineWidth = 1.0f;
    // Reading the real width lets setWidth skip calls that would change nothing from the first
    // primitive on.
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
        // Loops cannot share a batch, because GL joins the last vertex to the first only at End.
        gl.Begin(GL_LINE_LOOP);
        for (int32_t i = 0; i < loop.nCount; ++i) {
            gl.Vertex3fv(m_vLoopVertices[static_cast<size_t>(loop.nFirst + i)]);
        }
        gl.End();
    }

    // One batch, broken only where the width changes (GL takes no width inside a batch).
    if (!m_vSegments.empty()) {
        // Set before Begin so that the first segment does not break the batch straight away.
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
            // A separate colour before each end lets GL blend along the segment when smooth
            // shading is on.
            if (bUseLineColors) {
                SetColor(gl, segment.color1, m_fAlpha);
            }
            gl.Vertex3fv(segment.p1);
        }
        gl.End();
    }

    for (const Label& label : m_vLabels) {
        const float fBackgroundAlpha = label.backgroundColor[3] * m_fAlpha;
        if (fBackgroundAlpha > 0.0f) {
            SetColor(gl, label.backgroundColor, m_fAlpha);
            // The backdrop is drawn before the strokes and sits slightly behind their plane, so it
            // does not cover the text.
            Vector3f corners[4];
            GetLabelQuad(label, corners);
            gl.Begin(GL_QUADS);
            for (const Vector3f& corner : corners) {
                gl.Vertex3fv(corner);
            }
            gl.End();
        }
        if (bUseLineColors) {
            SetColor(gl, label.strokeColor, m_fAlpha);
        }
        for (const std::vector<Vector3f>& stroke : label.strokes) {
            setWidth(label.fLineWidth);
            // A line strip with one vertex draws nothing, so a lone point such as a dot is drawn
            // as a GL point, twice the line width across.
            if (stroke.size() == 1) {
                gl.PointSize(2.0f * label.fLineWidth);
                gl.Begin(GL_POINTS);
            } else {
                gl.Begin(GL_LINE_STRIP);
            }
            for (const Vector3f& p : stroke) {
                gl.Vertex3fv(p);
            }
            gl.End();
        }
    }
    setWidth(fSavedLineWidth);

    // Filled primitives go behind lines drawn over them.
    gl.DepthFunc(GL_LESS);
    // The fallback for fills, set after the lines because their colours have replaced the current
    // one.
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
            // Splits along the p0 to p2 diagonal, the same split FindRayHit tests, so a bent quad
            // is picked where it is drawn.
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
        // Pushed for each strip so that its culling choice does not carry over to the next.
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

// ---- picking --------------------------------------------------------------------------------------

void GeometrySet::GetLabelQuad(const Label& label, Vector3f corners[4])
{
    // Gives the text box a margin of a fifth of its height and sets it a tenth behind the text. A
    // height of 10 and a width of 30 give a quad 34 by 14, starting at (-2, -2) and 1 unit back
    // along z.
    const float h = label.fHeight;
    const float m = 0.2f * h;
    const Vector3f& o = label.frame.GetOrigin();
    const Vector3f x = label.frame.GetAxisX();
    const Vector3f y = label.frame.GetAxisY();
    const Vector3f z = label.frame.GetZAxis();
    corners[0] = o - m * x - m * y - (0.1f * h) * z;
    corners[1] = corners[0] + (label.fWidth + 2.0f * m) * x;
    corners[2] = corners[1] + (h + 2.0f * m) * y;
    corners[3] = corners[0] + (h + 2.0f * m) * y;
}

bool GeometrySet::FindRayHit(const Wm4::Ray3f& ray, Vector3f& vHitPoint, int& nHitID) const
{
    // An ID of 0 means not pickable, so a miss answers 0 and leaves vHitPoint untouched. Line
    // loops are not tested at all. On a tie the order of the blocks below decides, from triangles
    // through to segments.
    nHitID = 0;
    RayHitSearch search;
    search.ray = Wm4::Ray3d(ToDouble(ray.Origin), ToDouble(ray.Direction));

    for (const Triangle& tri : m_vTriangles) {
        if (tri.nID != 0) {
            search.TestTriangle(tri.p0, tri.p1, tri.p2, tri.nID, false);
        }
    }
    for (const Quad& quad : m_vQuads) {
        if (quad.nID != 0) {
            search.TestTriangle(quad.p0, quad.p1, quad.p2, quad.nID, false);
            search.TestTriangle(quad.p0, quad.p2, quad.p3, quad.nID, false);
        }
    }
    for (const Strip& strip : m_vStrips) {
        if (strip.nID == 0) {
            continue;
        }
        // The two halves are wound alike, so back-face culling judges them by the same side. Five
        // pairs make 4 pieces and 8 triangle tests.
        for (int32_t j = 0; j + 1 < strip.nCount; ++j) {
            const StripPair& p = m_vStripPairs[static_cast<size_t>(strip.nFirst + j)];
            const StripPair& q = m_vStripPairs[static_cast<size_t>(strip.nFirst + j + 1)];
            search.TestTriangle(p.a, p.b, q.b, strip.nID, strip.bCullBackFaces);
            search.TestTriangle(p.a, q.b, q.a, strip.nID, strip.bCullBackFaces);
        }
    }
    for (const Fan& fan : m_vFans) {
        if (fan.nID == 0) {
            continue;
        }
        const Vector3f* v = m_vFanVertices.data() + fan.nFirst;
        // Each triangle joins the hub to two neighbouring rim vertices: 6 vertices give 4
        // triangles, and fewer than 3 give none.
        for (int32_t j = 1; j + 1 < fan.nCount; ++j) {
            search.TestTriangle(v[0], v[j], v[j + 1], fan.nID, false);
        }
    }
    for (const Label& label : m_vLabels) {
        if (label.nID == 0) {
            continue;
        }
        // The whole backdrop area counts as the label, even where a transparent background means
        // that Render draws no quad.
        Vector3f c[4];
        GetLabelQuad(label, c);
        search.TestTriangle(c[0], c[1], c[2], label.nID, false);
        search.TestTriangle(c[0], c[2], c[3], label.nID, false);
    }
    // Triangles measure t along the direction as given, segments along the unit one, so the two
    // compare as distances only when the caller passes a unit direction.
    if (m_bPickLines) {
        // The closed form below takes a unit direction; a float direction is
        // unit only to about 1e-7, which nearly parallel lines would magnify.
        Wm4::Ray3d unitRay = search.ray;
        unitRay.Direction.Normalize();
        for (const Segment& segment : m_vSegments) {
            if (segment.nID == 0) {
                continue;
            }
            Wm4::Vector3d d = ToDouble(segment.p1) - ToDouble(segment.p0);
            d.Normalize();
            double fRayT = 0.0;
            const double fDistance = LineRayDistance(ToDouble(segment.p0), d, unitRay, fRayT);
            // The distance must be strictly below the tolerance, which is in world units; a
            // tolerance of 0 picks no line, and a NaN distance is skipped as well.
            if (!(static_cast<double>(m_fLinePickTolerance) > fDistance)) {
                continue;
            }
            // The parameter is rounded to float for the comparison only. Segments that differ by
            // less than that tie, and the one appended first wins; the hit point keeps the full
            // precision.
            const double fCandidate = static_cast<float>(fRayT);
            if (fCandidate < search.fBestT) {
                search.fBestT = fCandidate;
                const Wm4::Vector3d hit = unitRay.Origin + unitRay.Direction * fRayT;
                search.vHit =
                    Vector3f(static_cast<float>(hit[0]), static_cast<float>(hit[1]), static_cast<float>(hit[2]));
                search.nID = segment.nID;
            }
        }
    }
    // Exact equality is enough here, because the best is only ever replaced by a strictly smaller
    // value.
    if (search.fBestT == std::numeric_limits<double>::max()) {
        return false;
    }
    vHitPoint = search.vHit;
    nHitID = search.nID;
    return true;
}

}  // namespace xgm
