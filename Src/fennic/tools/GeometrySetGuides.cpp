// Measuring guides of the geometry set (faded lines, rulers, grids, axes with
// end ticks) and the fade and billboard helpers that gizmos orient their flat
// handles with. Guides are never pickable.

#include <cmath>

#include "tools/GeometrySet.h"

namespace xgm {

using Wm4::Vector3f;

namespace {

// Only the alpha is zeroed; the RGB stays, so a gradient towards this end fades out without
// darkening.
GeometrySet::Color Transparent(const GeometrySet::Color& color)
{
    return GeometrySet::Color(color[0], color[1], color[2], 0.0f);
}

// Guides append with the null pick id; the set's pick id, line width and
// frame are put back when a guide ends.
class SavedGuideState
{
public:
    // The initialisers copy the old values before the body overwrites them. The frame is saved but
    // not changed here, so guide points still go through the set's current frame.
    explicit SavedGuideState(GeometrySet& set)
        : m_set(set), m_frame(set.m_vFrame), m_nPickID(set.m_nPickID), m_fLineWidth(set.m_fLineWidth)
    {
        set.m_nPickID = 0;
        set.m_fLineWidth = 1.0f;
    }
    ~SavedGuideState()
    {
        m_set.m_vFrame = m_frame;
        m_set.m_nPickID = m_nPickID;
        m_set.m_fLineWidth = m_fLineWidth;
    }
    // A copy would put the saved state back a second time when it is destroyed.
    SavedGuideState(const SavedGuideState&) = delete;
    SavedGuideState& operator=(const SavedGuideState&) = delete;

private:
    GeometrySet& m_set;
    Frame3f m_frame;
    int32_t m_nPickID;
    float m_fLineWidth;
};

// Number of major steps on each side of the centre: the extent in whole steps, plus one.
int MajorStepCount(float fExtent, float fStep)
{
    // The cast truncates and the added step carries the guide past the requested extent: 10 with
    // step 3 gives 3 + 1 = 4 steps (reach 12), 10 with step 5 gives 2 + 1 = 3 (reach 15). fStep
    // must be positive.
    return static_cast<int>(fExtent / fStep) + 1;
}

// Takes its argument by value because Wm4's Normalize works in place and returns the length. A
// vector of near-zero length comes back as the zero vector.
Vector3f NormalizedOrZero(Vector3f v)
{
    v.Normalize();
    return v;
}

// Three segments at the set's current line width: fading in, solid, fading out.
void AppendFadedSegments(GeometrySet& set, const Vector3f& p, const Vector3f& d, float fHalfLength,
                         float fFadeLength, const GeometrySet::Color& color)
{
    const GeometrySet::Color clear = Transparent(color);
    // Both offsets are multiples of d, so the lengths hold in local units only for a unit d. With
    // half length 10 and fade 2, the line is solid from -10 to 10 and its alpha reaches 0 at -12
    // and 12.
    const Vector3f inner = fHalfLength * d;
    const Vector3f outer = (fHalfLength + fFadeLength) * d;
    set.AppendGradientSegment(p - outer, p - inner, clear, color);
    set.AppendGradientSegment(p - inner, p + inner, color, color);
    set.AppendGradientSegment(p + inner, p + outer, color, clear);
}

}  // namespace

void GeometrySet::AppendFadedLine(const Vector3f& p, const Vector3f& d, float fHalfLength, float fFadeLength,
                                  const Color& color)
{
    SavedGuideState saved(*this);
    AppendFadedSegments(*this, p, d, fHalfLength, fFadeLength, color);
}

void GeometrySet::AppendRuler(const Frame3f& frame, const Vector3f& d, const Vector3f& o, float fLength,
                              const Color& lineColor, const Color& tickColor, int nSubdivisions, float fStep)
{
    SavedGuideState saved(*this);
    const int n = MajorStepCount(fLength, fStep);
    const float q = static_cast<float>(n) * fStep;
    // Solid out to the outermost major tick at q rather than to fLength, then fading over a
    // further fifth of q.
    AppendFadedSegments(*this, o, d, q, 0.2f * q, lineColor);

    // Tick size follows fLength, not the step: for length 10, u is 0.5 long, so minor ticks reach
    // 0.5 to each side of the line and major ticks 0.75.
    const Vector3f u = (0.05f * fLength) * frame.GetAxisY();
    for (int i = 0; i <= n; ++i) {
        const float w = static_cast<float>(i) * fStep;
        // The width is stamped on a segment as it is appended, so it has to be set before the call
        // and lowered again before the minor ticks.
        m_fLineWidth = 2.0f;
        AppendLine((o + w * d) - 1.5f * u, (o + w * d) + 1.5f * u, tickColor);
        // At i = 0 both sides coincide, so the centre tick is appended once.
        if (i > 0) {
            AppendLine((o - w * d) - 1.5f * u, (o - w * d) + 1.5f * u, tickColor);
        }
        m_fLineWidth = 1.0f;
        // Minor ticks beyond the last major one would lie outside the solid part of the line.
        if (i == n) {
            continue;
        }
        for (int j = 1; j < nSubdivisions; ++j) {
            const float z = w + (static_cast<float>(j) / static_cast<float>(nSubdivisions)) * fStep;
            AppendLine((o + z * d) - u, (o + z * d) + u, tickColor);
            AppendLine((o - z * d) - u, (o - z * d) + u, tickColor);
        }
    }
}

void GeometrySet::AppendGrid(const Vector3f& u, const Vector3f& v, const Vector3f& c, float fExtent,
                             const Color& color, int nSubdivisions, float fStep)
{
    SavedGuideState saved(*this);
    const int n = MajorStepCount(fExtent, fStep);
    const float fHalf = static_cast<float>(n) * fStep;
    // The first pass lays lines along u spaced along v, the second swaps the roles. Extent 4, step
    // 2 and 2 subdivisions give n = 3, so each pass has 7 major and 6 minor lines, each made of
    // three segments.
    const Vector3f passes[2][2] = {{u, v}, {v, u}};
    for (const auto& pass : passes) {
        const Vector3f& line = pass[0];
        const Vector3f& spacing = pass[1];
        for (int j = 0; j <= n; ++j) {
            const float w = static_cast<float>(j) * fStep;
            m_fLineWidth = 2.0f;
            AppendFadedSegments(*this, c + w * spacing, line, fHalf, 0.2f * fHalf, color);
            if (j > 0) {
                AppendFadedSegments(*this, c - w * spacing, line, fHalf, 0.2f * fHalf, color);
            }
            m_fLineWidth = 1.0f;
            if (j == n) {
                continue;
            }
            for (int k = 1; k < nSubdivisions; ++k) {
                const float z = w + (static_cast<float>(k) / static_cast<float>(nSubdivisions)) * fStep;
                AppendFadedSegments(*this, c + z * spacing, line, fHalf, 0.2f * fHalf, color);
                AppendFadedSegments(*this, c - z * spacing, line, fHalf, 0.2f * fHalf, color);
            }
        }
    }
}

void GeometrySet::AppendAxisWithEndTicks(const Frame3f& frame, const Vector3f& d, const Frame3f& tickFrame,
                                         float fHalfLength, float fTickSize, const Color& color, bool bDrawAxis)
{
    const Vector3f xAxis = frame.GetAxisX();
    const Vector3f yAxis = frame.GetAxisY();
    // Directions are compared by their projection onto the frame's XY plane; one along the frame's
    // Z axis projects to (0, 0).
    const auto inPlane = [&](const Vector3f& v) { return Wm4::Vector2f(v.Dot(xAxis), v.Dot(yAxis)); };
    const auto negligible = [](const Wm4::Vector2f& v) {
        return std::fabs(v[0]) < 1e-4f && std::fabs(v[1]) < 1e-4f;
    };
    Wm4::Vector2f k = inPlane(d);
    if (negligible(k)) {
        return;  // the axis points at the viewer: nothing to show
    }
    k.Normalize();

    SavedGuideState saved(*this);
    const Vector3f& o = frame.GetOrigin();
    if (bDrawAxis) {
        AppendFadedSegments(*this, o, d, fHalfLength, 0.2f * fHalfLength, color);
    }

    // The tick runs along the axis of G that is most nearly perpendicular to
    // the axis in the plane; an earlier axis wins a tie.
    Wm4::Vector2f candidates[3];
    bool bKept[3];
    for (int i = 0; i < 3; ++i) {
        candidates[i] = inPlane(tickFrame.GetAxis(i));
        bKept[i] = !negligible(candidates[i]);
    }
    // Fallback for when no candidate passes the threshold below. If the third axis is negligible
    // too, t becomes zero and the ticks have no length.
    Wm4::Vector2f chosen = bKept[2] ? candidates[2] : Wm4::Vector2f(0.0f, 0.0f);
    float fThreshold = 0.9999f;
    for (int i = 0; i < 3; ++i) {
        // Candidates are not normalized, so foreshortening also lowers this value. With d along
        // the frame's X and G equal to the frame, the values are 1 and 0 and the third axis is
        // dropped, so the tick runs along Y.
        const float fAlong = std::fabs(candidates[i].Dot(k));
        if (bKept[i] && fAlong < fThreshold) {
            chosen = candidates[i];
            fThreshold = fAlong;
        }
    }

    const Vector3f t = (1.5f * fTickSize) * (chosen[0] * xAxis + chosen[1] * yAxis);
    m_fLineWidth = 2.0f;
    AppendLine((o + fHalfLength * d) - t, (o + fHalfLength * d) + t, color);
    AppendLine((o - fHalfLength * d) - t, (o - fHalfLength * d) + t, color);
}

// Z ends up as the part of the eye-to-p direction perpendicular to n, so it points away from the
// eye. For p at the origin, n = (1, 0, 0) and e = (0, 0, 5), Y is (0, -1, 0) and Z is (0, 0, -1).
// n is stored as given and should be unit length; if the eye lies on the line through p along n, Y
// and Z are zero.
void MakeAxisBillboardFrame(Frame3f& frame, const Vector3f& p, const Vector3f& n, const Vector3f& e)
{
    const Vector3f v = NormalizedOrZero(p - e);
    const Vector3f y = NormalizedOrZero(v.Cross(n));
    const Vector3f z = NormalizedOrZero(n.Cross(y));
    frame.SetOrigin(p);
    frame.SetAxes(n, y, z);
}

// For unit vectors this fades out as they become perpendicular, whichever way either points: 0
// beyond about 73 degrees, 1 within about 66. A dot product of -0.35 gives 0.5.
float ComputeAxisViewFade(const Vector3f& a, const Vector3f& b)
{
    const float x = std::fabs(a.Dot(b));
    if (x < 0.3f) {
        return 0.0f;
    }
    if (x < 0.4f) {
        return (x - 0.3f) / (0.4f - 0.3f);
    }
    return 1.0f;
}

// The opposite case to ComputeAxisViewFade: for unit vectors it fades out as they become parallel,
// reaching 0 within about 8 degrees and 1 beyond about 15. |a.b| = 0.98 gives x = 0.02 and a
// result of 0.4.
float ComputeAxisEdgeOnFade(const Vector3f& a, const Vector3f& b)
{
    const float x = 1.0f - std::fabs(a.Dot(b));
    if (x < 0.01f) {
        return 0.0f;
    }
    if (x < 0.035f) {
        return (x - 0.01f) / 0.025f;
    }
    return 1.0f;
}

}  // namespace xgm
