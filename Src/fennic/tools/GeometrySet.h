#pragma once
// The retained drawing of a 3D widget: coloured line loops, segments,
// triangles, quads, triangle fans and triangle strips, appended in the set's
// local frame and stored already in world coordinates, then drawn every frame
// with immediate-mode GL. Each primitive carries the pick id and tag current
// when it was appended.
//
// So far the set holds what the pivot gizmo draws: the primitive appends, the
// circle and sphere builders and drawing. Labels, the other shape builders and
// ray picking come with the widgets that need them. UI thread only, with the
// view's context current.

#include <cstdint>
#include <vector>

#include "geometry/Frame3.h"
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

    GeometrySet();
    ~GeometrySet();

    /// Empties every list and sets the pick id to 0; with bResetFrame the frame
    /// becomes the identity frame at the origin.
    void Clear(bool bResetFrame);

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
    void BeginTriangleFan(const Color& color);
    /// Extends the last fan begun; a fan's first vertex is its centre.
    void AppendFanVertex(const Wm4::Vector3f& p);
    void BeginTriangleStrip(const Color& color, bool bCullBackFaces);
    /// Extends the last strip begun.
    void AppendStripPair(const Wm4::Vector3f& a, const Wm4::Vector3f& b);
    /// Appends the last strip's first pair once more.
    void CloseTriangleStrip();

    // ---- shapes ------------------------------------------------------------------

    /// A line loop of n vertices O + r cos t X + r sin t Y of the frame's
    /// origin O and axes X, Y (given in the local frame).
    void AppendCircle(const Color& color, const Frame3f& frame, float fRadius, int nSegments);
    /// A sphere about the local origin with its poles on the local Z axis:
    /// bands between the caps as closed strips, the caps as fans. With a second
    /// colour the bands blend towards it by the cosine of their polar angle and
    /// the south cap takes it.
    void AppendSphere(const Color& color, float fRadius, int nSlices, int nStacks, const Color* pSecondColor);

    // ---- drawing -------------------------------------------------------------------

    /// Lines first (loops, then segments in one batch), then filled primitives
    /// pushed back by polygon offset (triangles, quads, fans, strips); every
    /// alpha times m_fAlpha. The attribute groups it changes are restored; the
    /// depth function is left at GL_LESS.
    void Render(bool bUseFillColors, bool bUseLineColors);

    const std::vector<LineLoop>& GetLineLoops() const { return m_vLineLoops; }
    const std::vector<Segment>& GetSegments() const { return m_vSegments; }
    const std::vector<Fan>& GetFans() const { return m_vFans; }
    const std::vector<Strip>& GetStrips() const { return m_vStrips; }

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
};

}  // namespace xgm
