#pragma once
// The retained drawing of a 3D widget: coloured line loops, segments,
// triangles, quads, triangle fans and triangle strips, appended in the set's
// local frame and stored already in world coordinates, then drawn every frame
// with immediate-mode GL. Each primitive carries the pick id and tag current
// when it was appended.
//
// On top of the primitives sit the shape builders (circles, discs, cones,
// cylinders, spheres, boxes, flat arrows, pointers, bordered shapes, arc bands,
// the protractor ring), stroke-font labels and measuring guides (faded lines,
// rulers, grids, axes with end ticks). FindRayHit returns the pick id of the
// nearest pickable primitive a ray meets. UI thread only; Render needs the
// view's context current.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Frame3.h"
#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class GeometrySet
{
public:
    typedef Wm4::Vector4f Color;

    struct Triangle
    {
        int32_t nID;
        uint32_t nTag;
        Wm4::Vector3f p0, p1, p2;
        Color color;
    };
    struct Quad
    {
        int32_t nID;
        uint32_t nTag;
        Wm4::Vector3f p0, p1, p2, p3;
        Color color;
    };
    struct Fan
    {
        int32_t nID;
        uint32_t nTag;
        int32_t nFirst;
        int32_t nCount;
        Color color;
    };
    struct Strip
    {
        int32_t nID;
        uint32_t nTag;
        bool bCullBackFaces;
        int32_t nFirst;
        int32_t nCount;
        Color color;
    };
    struct StripPair
    {
        Wm4::Vector3f a, b;
    };
    struct Segment
    {
        int32_t nID;
        uint32_t nTag;
        Wm4::Vector3f p0, p1;
        Color color0, color1;
        float fWidth;
    };
    struct LineLoop
    {
        int32_t nID;
        uint32_t nTag;
        int32_t nFirst;
        int32_t nCount;
        Color color;
        float fWidth;
    };
    /// A stroke-font label placed by a frame of its own (not m_vFrame).
    struct Label
    {
        int32_t nID;
        uint32_t nTag;
        float fLineWidth;
        Color strokeColor;
        Color backgroundColor;
        std::string text;
        Frame3f frame;
        float fHeight;
        /// Advance of the whole string in world units.
        float fWidth;
        /// World polylines; a single point is drawn as a dot.
        std::vector<std::vector<Wm4::Vector3f>> strokes;
    };

    GeometrySet();
    ~GeometrySet();

    /// Empties every list and sets the pick id to 0; with bResetFrame the frame
    /// becomes the identity frame at the origin.
    void Clear(bool bResetFrame);

    void EnableLinePicking(bool bEnable) { m_bPickLines = bEnable; }
    /// Largest ray-to-line distance that picks a segment.
    void SetPickRadius(float fRadius) { m_fLinePickTolerance = fRadius; }

    // ---- primitives (points in the local frame) ------------------------------------

    void BeginLineLoop(const Color& color);
    /// Extends the last loop begun.
    void AppendLineLoopVertex(const Wm4::Vector3f& p);
    void AppendGradientSegment(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Color& color0,
                               const Color& color1);
    void AppendLine(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Color& color);
    void AppendTriangle(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Wm4::Vector3f& p2, const Color& color);
    void AppendQuad(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Wm4::Vector3f& p2,
                    const Wm4::Vector3f& p3, const Color& color);
    /// rect is (x0, y0, x1, y1) in the local XY plane.
    void AppendRectangle(const Wm4::Vector4f& rect, const Color& color);
    void BeginTriangleFan(const Color& color);
    /// Extends the last fan begun; a fan's first vertex is its centre.
    void AppendFanVertex(const Wm4::Vector3f& p);
    void BeginTriangleStrip(const Color& color, bool bCullBackFaces);
    /// Extends the last strip begun.
    void AppendStripPair(const Wm4::Vector3f& a, const Wm4::Vector3f& b);
    /// Appends the last strip's first pair once more.
    void CloseTriangleStrip();
    /// Outlines of the last strip, never pickable: both side polylines and the
    /// first and last rungs (edges), the two rims as loops without the closing
    /// pair (rims), or every step-th rung (rungs; step 0 means 1).
    void TraceStripEdges(const Color& color);
    void TraceStripRims(const Color& color);
    void TraceStripRungs(const Color& color, int nStep);

    // ---- shapes ------------------------------------------------------------------

    /// A line loop of n vertices O + r cos t X + r sin t Y of the frame's
    /// origin O and axes X, Y (given in the local frame).
    void AppendCircle(const Color& color, const Frame3f& frame, float fRadius, int nSegments);
    /// A sphere about the local origin with its poles on the local Z axis:
    /// bands between the caps as closed strips, the caps as fans. With a second
    /// colour the bands blend towards it by the cosine of their polar angle and
    /// the south cap takes it.
    void AppendSphere(const Color& color, float fRadius, int nSlices, int nStacks, const Color* pSecondColor);
    /// A fan: the frame's origin, then n + 1 rim points (the last equal to the first).
    void AppendDisc(const Color& color, const Frame3f& frame, float fRadius, int nSegments);
    /// Base fan and side fan up to the apex O + h Z.
    void AppendCone(const Color& color, const Frame3f& frame, float fRadius, float fHeight, int nSegments);
    /// About the local Z axis from z = 0 to z = h: a closed side strip and two caps.
    void AppendCylinder(const Color& color, float fRadius, float fHeight, int nSegments);
    /// A cube of edge e about the local origin; edges are never pickable.
    void AppendBox(const Color& color, float fEdge, bool bDrawEdges, const Color& edgeColor);
    void AppendBorderedDisc(const Frame3f& frame, float fRadius, const Color& fill, const Color& border);
    /// A 64-segment circle with n radial ticks, longer at eighth and quarter turns; never pickable.
    void AppendProtractorRing(const Frame3f& frame, float fRadius, const Color& ringColor, const Color& tickColor,
                              int nTicks);
    /// Arrows along the frame's +X in its XY plane; m_vColor is left at the border colour.
    void AppendFlatArrow(const Frame3f& frame, float fLength, float fWidth, float fHeadFraction, float fPixelSize,
                         const Color& fill, const Color& border);
    void AppendScaledFlatArrow(const Frame3f& frame, float fSize, float fPixelSize, const Color& fill,
                               const Color& border);
    /// Points along +X, or -X for a negative length; m_vColor is left at the border colour.
    void AppendPointerTriangle(const Frame3f& frame, float fHalfWidth, float fLength, const Color& fill,
                               const Color& border);
    void AppendBorderedRectangle(const Frame3f& frame, float fHeight, float fWidth, const Color& fill,
                                 const Color& border);
    void AppendBorderedRightTriangle(const Frame3f& frame, float fHeight, float fWidth, const Color& fill,
                                     const Color& border);
    /// A 32-step strip between radii ra and rb from angle a0 to a1 (radians), outlined.
    void AppendArcBand(const Frame3f& frame, float fAngle0, float fAngle1, float fRadiusA, float fRadiusB,
                       const Color& fill, const Color& border);

    // ---- stroke-font labels ----------------------------------------------------------

    /// One label with its baseline start at the frame's origin, x along the
    /// frame's X axis and up along its Y axis. m_vFrame does not apply.
    void AppendText(const std::string& text, const Frame3f& frame, const Color& strokeColor, float fLineWidth,
                    float fHeight, const Color& backgroundColor);
    /// The width AppendText gives the same text.
    static float MeasureText(const std::string& text, float fHeight);
    /// A label centred along X on the frame's origin (and along Y with
    /// bCenterVertically); the frame used and the width are returned on request.
    void AppendCenteredText(const Frame3f& frame, float fHeight, const std::string& text, const Color& strokeColor,
                            float fLineWidth, bool bCenterVertically, const Color& backgroundColor,
                            Frame3f* pUsedFrame = nullptr, float* pWidth = nullptr);
    /// A centred label flanked by a pointer triangle on each side.
    void AppendDimensionLabel(const Frame3f& frame, float fHeight, const std::string& text, const Color& strokeColor,
                              const Color& backgroundColor, const Color& pointerFill, const Color& pointerBorder,
                              float fLineWidth, bool bCenterX, bool bCenterVertically);

    // ---- guides (never pickable) ---------------------------------------------------------

    /// A line through p along d of half length x, fading out over e beyond each end.
    void AppendFadedLine(const Wm4::Vector3f& p, const Wm4::Vector3f& d, float fHalfLength, float fFadeLength,
                         const Color& color);
    /// A ruler along d about o with major ticks every step and m - 1 minor
    /// ticks between them; ticks run along the frame's Y axis.
    void AppendRuler(const Frame3f& frame, const Wm4::Vector3f& d, const Wm4::Vector3f& o, float fLength,
                     const Color& lineColor, const Color& tickColor, int nSubdivisions, float fStep);
    /// A square grid about c spanned by u and v.
    void AppendGrid(const Wm4::Vector3f& u, const Wm4::Vector3f& v, const Wm4::Vector3f& c, float fExtent,
                    const Color& color, int nSubdivisions, float fStep);
    /// An axis through the frame's origin along d with a tick at each end,
    /// the tick along the axis of G most nearly perpendicular to d in the frame's XY plane.
    void AppendAxisWithEndTicks(const Frame3f& frame, const Wm4::Vector3f& d, const Frame3f& tickFrame,
                                float fHalfLength, float fTickSize, const Color& color, bool bDrawAxis);

    // ---- drawing -------------------------------------------------------------------

    /// Lines first (loops, then segments in one batch), then filled primitives
    /// pushed back by polygon offset (triangles, quads, fans, strips); every
    /// alpha times m_fAlpha. The attribute groups it changes are restored; the
    /// depth function is left at GL_LESS.
    void Render(bool bUseFillColors, bool bUseLineColors);

    /// The nearest pickable primitive the ray meets (segments only with line
    /// picking on); on equal ray parameters the one tested first keeps the
    /// hit. nHitID is 0 on false.
    bool FindRayHit(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, int& nHitID) const;

    const std::vector<LineLoop>& GetLineLoops() const { return m_vLineLoops; }
    const std::vector<Segment>& GetSegments() const { return m_vSegments; }
    const std::vector<Fan>& GetFans() const { return m_vFans; }
    const std::vector<Strip>& GetStrips() const { return m_vStrips; }
    const std::vector<Triangle>& GetTriangles() const { return m_vTriangles; }
    const std::vector<Quad>& GetQuads() const { return m_vQuads; }
    const std::vector<Label>& GetLabels() const { return m_vLabels; }
    const std::vector<Wm4::Vector3f>& GetLoopVertices() const { return m_vLoopVertices; }
    const std::vector<Wm4::Vector3f>& GetFanVertices() const { return m_vFanVertices; }
    const std::vector<StripPair>& GetStripPairs() const { return m_vStripPairs; }
    /// The label's background quad, corners in drawing order.
    static void GetLabelQuad(const Label& label, Wm4::Vector3f corners[4]);

    /// Stamped on every primitive appended from now on; 0 is never hit.
    int32_t m_nPickID = 0;
    uint32_t m_nTag = 0;
    bool m_bPickLines = false;
    float m_fLinePickTolerance = 0.0f;
    Color m_vColor{1.0f, 0.0f, 0.0f, 1.0f};
    /// Stamped on loops (when begun) and segments (when appended).
    float m_fLineWidth = 1.0f;
    /// Local-to-world frame applied to every point at append time.
    Frame3f m_vFrame;
    /// Multiplied into every alpha when drawing.
    float m_fAlpha = 1.0f;
    Color m_vFillColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_vLineColor{0.0f, 0.0f, 0.0f, 1.0f};

private:
    Wm4::Vector3f ToWorld(const Wm4::Vector3f& p) const;

    std::vector<Triangle> m_vTriangles;
    std::vector<Quad> m_vQuads;
    std::vector<Fan> m_vFans;
    std::vector<Wm4::Vector3f> m_vFanVertices;
    std::vector<Strip> m_vStrips;
    std::vector<StripPair> m_vStripPairs;
    std::vector<Segment> m_vSegments;
    std::vector<LineLoop> m_vLineLoops;
    std::vector<Wm4::Vector3f> m_vLoopVertices;
    std::vector<Label> m_vLabels;
};

/// A frame at p with X = n whose Y and Z turn the XY plane to face the eye e.
void MakeAxisBillboardFrame(Frame3f& frame, const Wm4::Vector3f& p, const Wm4::Vector3f& n,
                            const Wm4::Vector3f& e);
/// 0 below |a.b| = 0.3, 1 above 0.4, linear between.
float ComputeAxisViewFade(const Wm4::Vector3f& a, const Wm4::Vector3f& b);
/// 0 when 1 - |a.b| is below 0.01, 1 above 0.035, linear between.
float ComputeAxisEdgeOnFade(const Wm4::Vector3f& a, const Wm4::Vector3f& b);

}  // namespace xgm
