// Shape builders of the geometry set: each tessellates one widget shape into
// the set's primitives. Filled parts carry the caller's pick id; borders and
// decorations are never pickable.

#include <cmath>
#include <initializer_list>

#include "tools/GeometrySet.h"

namespace xgm {

using Wm4::Vector3f;

namespace {

constexpr float TwoPi = 6.2831853f;
constexpr float Pi = 3.14159265f;

// Angle 0 lies on the frame's X axis and a quarter turn on its Y axis. The result is in the space
// the frame is given in, so the append calls still apply m_vFrame to it.
Vector3f RimPoint(const Frame3f& frame, float r, float t)
{
    return frame.GetOrigin() + r * std::cos(t) * frame.GetAxisX() + r * std::sin(t) * frame.GetAxisY();
}

// i = n gives a full turn, which meets i = 0 again up to rounding; with n = 32, i = 8 gives
// 1.5708. n must not be 0.
float RimAngle(int i, int n)
{
    return TwoPi * static_cast<float>(i) / static_cast<float>(n);
}

// Puts back the set's frame, pick id, line width and colour when a builder ends.
class SavedBuilderState
{
public:
    // Only records the state; each builder then sets the frame, pick id or width it needs.
    explicit SavedBuilderState(GeometrySet& set)
        : m_set(set), m_frame(set.m_vFrame), m_nPickID(set.m_nPickID), m_fLineWidth(set.m_fLineWidth)
    {
    }
    // m_vColor is not among the restored values, which is why builders that set it leave the
    // border colour behind.
    ~SavedBuilderState()
    {
        m_set.m_vFrame = m_frame;
        m_set.m_nPickID = m_nPickID;
        m_set.m_fLineWidth = m_fLineWidth;
    }
    SavedBuilderState(const SavedBuilderState&) = delete;
    SavedBuilderState& operator=(const SavedBuilderState&) = delete;

private:
    GeometrySet& m_set;
    Frame3f m_frame;
    int32_t m_nPickID;
    float m_fLineWidth;
};

// A filled polygon given as a triangle or quad plus its outline, in the XY
// plane of the set's current frame; the outline is never pickable.
void AppendOutline(GeometrySet& set, std::initializer_list<Vector3f> points, const GeometrySet::Color& color)
{
    // The loop takes the pick id current when it is begun, so the id has to be 0 before
    // BeginLineLoop. The line width is left as the caller set it.
    const int32_t nSavedID = set.m_nPickID;
    set.m_nPickID = 0;
    set.BeginLineLoop(color);
    // The first point is not repeated at the end, because a line loop closes itself.
    for (const Vector3f& p : points) {
        set.AppendLineLoopVertex(p);
    }
    set.m_nPickID = nSavedID;
}

}  // namespace

void GeometrySet::AppendDisc(const Color& color, const Frame3f& frame, float fRadius, int nSegments)
{
    BeginTriangleFan(color);
    AppendFanVertex(frame.GetOrigin());
    // Runs to nSegments inclusive so that the last triangle closes the disc: 32 segments make 34
    // vertices with the centre.
    for (int i = 0; i <= nSegments; ++i) {
        AppendFanVertex(RimPoint(frame, fRadius, RimAngle(i, nSegments)));
    }
}

void GeometrySet::AppendCone(const Color& color, const Frame3f& frame, float fRadius, float fHeight, int nSegments)
{
    BeginTriangleFan(color);
    AppendFanVertex(frame.GetOrigin());
    // The base rim is walked backwards so that, in a right-handed frame with positive height, its
    // winding faces away from the apex. The side fan below walks forwards and faces outwards.
    for (int i = nSegments; i >= 0; --i) {
        AppendFanVertex(RimPoint(frame, fRadius, RimAngle(i, nSegments)));
    }
    BeginTriangleFan(color);
    AppendFanVertex(frame.GetOrigin() + fHeight * frame.GetZAxis());
    for (int i = 0; i <= nSegments; ++i) {
        AppendFanVertex(RimPoint(frame, fRadius, RimAngle(i, nSegments)));
    }
}

void GeometrySet::AppendCylinder(const Color& color, float fRadius, float fHeight, int nSegments)
{
    const auto rim = [&](int i, float z) {
        const float t = RimAngle(i, nSegments);
        return Vector3f(fRadius * std::cos(t), fRadius * std::sin(t), z);
    };
    BeginTriangleStrip(color, false);
    for (int i = 0; i <= nSegments; ++i) {
        // The bottom point goes first in each pair, so the a side of the strip is the rim at z = 0
        // and the b side the rim at z = fHeight.
        AppendStripPair(rim(i, 0.0f), rim(i, fHeight));
    }
    // The loop's last pair meets the first only up to rounding; this one repeats it exactly. It
    // acts on the last strip begun, so it must run before another strip starts.
    CloseTriangleStrip();
    BeginTriangleFan(color);
    AppendFanVertex(Vector3f(0.0f, 0.0f, 0.0f));
    for (int i = 0; i <= nSegments; ++i) {
        AppendFanVertex(rim(i, 0.0f));
    }
    BeginTriangleFan(color);
    AppendFanVertex(Vector3f(0.0f, 0.0f, fHeight));
    for (int i = nSegments; i >= 0; --i) {
        AppendFanVertex(rim(i, fHeight));
    }
}

void GeometrySet::AppendBox(const Color& color, float fEdge, bool bDrawEdges, const Color& edgeColor)
{
    const float m = fEdge / 2.0f;
    // Corners with the same number lie above each other, t at +m and b at -m, so each side face
    // joins two neighbouring t corners to the b corners below them.
    const Vector3f t0(-m, -m, m), t1(m, -m, m), t2(m, m, m), t3(-m, m, m);
    const Vector3f b0(-m, -m, -m), b1(m, -m, -m), b2(m, m, -m), b3(-m, m, -m);
    AppendQuad(t0, t1, t2, t3, color);
    AppendQuad(b0, b1, b2, b3, color);
    AppendQuad(t0, t1, b1, b0, color);
    AppendQuad(t2, t3, b3, b2, color);
    AppendQuad(t1, t2, b2, b1, color);
    AppendQuad(t3, t0, b0, b3, color);
    if (!bDrawEdges) {
        return;
    }
    SavedBuilderState saved(*this);
    // Needed for the four AppendLine calls, since AppendOutline clears the id only for its own
    // loop. The two outlines give eight edges and the lines the four upright ones.
    m_nPickID = 0;
    AppendOutline(*this, {t0, t1, t2, t3}, edgeColor);
    AppendOutline(*this, {b0, b1, b2, b3}, edgeColor);
    AppendLine(t0, b0, edgeColor);
    AppendLine(t1, b1, edgeColor);
    AppendLine(t2, b2, edgeColor);
    AppendLine(t3, b3, edgeColor);
}

void GeometrySet::AppendBorderedDisc(const Frame3f& frame, float fRadius, const Color& fill, const Color& border)
{
    AppendDisc(fill, frame, fRadius, 32);
    // A border with zero alpha adds no loop at all. The circle uses the same 32 segments as the
    // disc, so its vertices fall on the disc's rim.
    if (border[3] > 0.0f) {
        SavedBuilderState saved(*this);
        m_nPickID = 0;
        AppendCircle(border, frame, fRadius, 32);
    }
}

void GeometrySet::AppendProtractorRing(const Frame3f& frame, float fRadius, const Color& ringColor,
                                       const Color& tickColor, int nTicks)
{
    SavedBuilderState saved(*this);
    m_nPickID = 0;
    m_fLineWidth = 1.0f;
    AppendCircle(ringColor, frame, fRadius, 64);
    for (int i = 0; i < nTicks; ++i) {
        const float a = RimAngle(i, nTicks);
        float fLengthFactor = 1.0f;
        m_fLineWidth = 1.0f;
        // Rounding can leave an angle just under a multiple, where fmod would return nearly the
        // whole divisor; the small offset moves it just past. Quarter turns are tested first
        // because they are multiples of an eighth turn too. With 72 ticks, i = 18 is a quarter
        // turn and i = 9 an eighth.
        if (std::fabs(std::fmod(a + 1e-5f, Pi / 2.0f)) < 0.001f) {
            fLengthFactor = 2.0f;
            m_fLineWidth = 2.0f;
        } else if (std::fabs(std::fmod(a + 1e-5f, Pi / 4.0f)) < 0.001f) {
            fLengthFactor = 1.5f;
            m_fLineWidth = 2.0f;
        }
        Vector3f u = std::cos(a) * frame.GetAxisX() + std::sin(a) * frame.GetAxisY();
        u.Normalize();
        // Half the tick length, centred on the ring: for radius 10 a plain tick runs from 9.5 to
        // 10.5, an eighth-turn tick from 9.25 to 10.75 and a quarter-turn tick from 9 to 11.
        const float d = 0.05f * fLengthFactor * fRadius;
        AppendLine(frame.GetOrigin() + (fRadius - d) * u, frame.GetOrigin() + (fRadius + d) * u, tickColor);
    }
}

void GeometrySet::AppendFlatArrow(const Frame3f& frame, float fLength, float fWidth, float fHeadFraction,
                                  float fPixelSize, const Color& fill, const Color& border)
{
    SavedBuilderState saved(*this);
    // Replaces the set's frame rather than combining with it, so the arrow is placed by the given
    // frame alone until the saved one returns.
    m_vFrame = frame;
    // fHeadFraction sets where the shaft ends, while the head's length and half width both come
    // from fWidth. Length 10, width 2 and fraction 0.2 give q = 8 and a tip at about 10.
    const float q = fLength - fLength * fHeadFraction;
    const float w = fWidth / 2.0f;
    // Pulls the head back a thousandth of fPixelSize so it overlaps the shaft end and leaves no
    // gap.
    const float s0 = q - 0.001f * fPixelSize;
    m_vColor = fill;
    AppendQuad(Vector3f(q, w, 0), Vector3f(0, w, 0), Vector3f(0, -w, 0), Vector3f(q, -w, 0), m_vColor);
    AppendTriangle(Vector3f(s0, fWidth, 0), Vector3f(s0 + fWidth, 0, 0), Vector3f(s0, -fWidth, 0), m_vColor);
    m_vColor = border;
    // Goes round the shaft, then the lower head corner, the tip and the upper corner, so no line
    // crosses where the shaft meets the head.
    AppendOutline(*this,
                  {Vector3f(q, w, 0), Vector3f(0, w, 0), Vector3f(0, -w, 0), Vector3f(q, -w, 0),
                   Vector3f(s0, -fWidth, 0), Vector3f(s0 + fWidth, 0, 0), Vector3f(s0, fWidth, 0)},
                  m_vColor);
}

void GeometrySet::AppendScaledFlatArrow(const Frame3f& frame, float fSize, float fPixelSize, const Color& fill,
                                        const Color& border)
{
    SavedBuilderState saved(*this);
    m_vFrame = frame;
    // The head adds 0.2 x beyond the shaft, so dividing by 1.2 puts the tip at about fSize. For
    // 1.2: x = 1, the shaft runs from 0.105 to 1 with half width 0.08, and the head has half width
    // 0.2.
    const float x = fSize / 1.2f;
    const float w = 0.08f * x;
    const float x0 = 0.105f * x;
    const float h = 0.2f * x;
    const float s0 = x - 0.001f * fPixelSize;
    m_vColor = fill;
    AppendQuad(Vector3f(x, w, 0), Vector3f(x0, w, 0), Vector3f(x0, -w, 0), Vector3f(x, -w, 0), m_vColor);
    AppendTriangle(Vector3f(s0, h, 0), Vector3f(s0 + h, 0, 0), Vector3f(s0, -h, 0), m_vColor);
    m_vColor = border;
    AppendOutline(*this,
                  {Vector3f(x, w, 0), Vector3f(x0, w, 0), Vector3f(x0, -w, 0), Vector3f(x, -w, 0),
                   Vector3f(s0, -h, 0), Vector3f(s0 + h, 0, 0), Vector3f(s0, h, 0)},
                  m_vColor);
}

void GeometrySet::AppendPointerTriangle(const Frame3f& frame, float fHalfWidth, float fLength, const Color& fill,
                                        const Color& border)
{
    SavedBuilderState saved(*this);
    m_vFrame = frame;
    m_vColor = fill;
    // A negative fLength moves the tip to the -X side and reverses the triangle's winding with it.
    AppendTriangle(Vector3f(0, fHalfWidth, 0), Vector3f(fLength, 0, 0), Vector3f(0, -fHalfWidth, 0), m_vColor);
    m_vColor = border;
    AppendOutline(*this, {Vector3f(0, -fHalfWidth, 0), Vector3f(fLength, 0, 0), Vector3f(0, fHalfWidth, 0)},
                  m_vColor);
}

void GeometrySet::AppendBorderedRectangle(const Frame3f& frame, float fHeight, float fWidth, const Color& fill,
                                          const Color& border)
{
    SavedBuilderState saved(*this);
    m_vFrame = frame;
    // The frame's origin is a corner, not the centre, and height comes before width in the
    // parameters: 2 and 5 give corners (0, 0), (5, 0), (5, 2) and (0, 2).
    const Vector3f p0(0, 0, 0), p1(fWidth, 0, 0), p2(fWidth, fHeight, 0), p3(0, fHeight, 0);
    AppendQuad(p0, p1, p2, p3, fill);
    AppendOutline(*this, {p0, p1, p2, p3}, border);
}

void GeometrySet::AppendBorderedRightTriangle(const Frame3f& frame, float fHeight, float fWidth, const Color& fill,
                                              const Color& border)
{
    SavedBuilderState saved(*this);
    m_vFrame = frame;
    // The right angle sits at the frame's origin, with the width along X and the height along Y.
    const Vector3f p0(0, 0, 0), p1(fWidth, 0, 0), p2(0, fHeight, 0);
    AppendTriangle(p0, p1, p2, fill);
    AppendOutline(*this, {p0, p1, p2}, border);
}

void GeometrySet::AppendArcBand(const Frame3f& frame, float fAngle0, float fAngle1, float fRadiusA, float fRadiusB,
                                const Color& fill, const Color& border)
{
    SavedBuilderState saved(*this);
    m_vFrame = frame;
    constexpr int nSteps = 32;
    BeginTriangleStrip(fill, false);
    for (int i = 0; i <= nSteps; ++i) {
        // The last step takes fAngle1 itself, so the end edge carries no interpolation error.
        // Angles are not wrapped: 0 to 1.6 advances by 0.05 a step, and fAngle1 below fAngle0
        // sweeps backwards.
        const float t = i < nSteps ? fAngle0 + (fAngle1 - fAngle0) * static_cast<float>(i) / nSteps : fAngle1;
        const Vector3f u(std::cos(t), std::sin(t), 0.0f);
        AppendStripPair(fRadiusA * u, fRadiusB * u);
    }
    // Traces the last strip, so it has to follow the loop before any other strip is begun.
    TraceStripEdges(border);
}

}  // namespace xgm
