// Stroke-font labels of the geometry set. The font covers the characters that
// widget labels are made of (digits, sign, separators, the letters of the
// gizmo buttons and "^", a small square used as the degree sign); every other
// byte draws a box. Glyph coordinates are in units of the label height with
// the baseline at y = 0 and the cap line at y = 1.

#include <array>
#include <vector>

#include "base/DebugAssert.h"
#include "tools/GeometrySet.h"

namespace xgm {

using Wm4::Vector3f;

namespace {

struct GlyphPoint
{
    float x, y;
};

// Each inner polyline is one pen stroke, so separate polylines are not joined; an empty outer
// list, as the space has, draws nothing but still moves the pen by fAdvance.
struct Glyph
{
    std::vector<std::vector<GlyphPoint>> polylines;
    float fAdvance;
};

// Extra pen advance between two characters, in units of the height.
constexpr float CharacterSpacing = 0.15f;

const Glyph& FindGlyph(char c)
{
    // Has to come before the table, whose initializer fills all 256 entries with this box and then
    // overwrites the ones that have a drawing.
    static const Glyph box{{{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}, {0, 0}}}, 0.5f};
    static const std::array<Glyph, 256> table = [] {
        std::array<Glyph, 256> glyphs;
        glyphs.fill(box);
        // Where char is signed, a byte above 127 would be a negative index; the cast maps it to
        // 128 to 255, and the lookup below casts the same way.
        const auto set = [&](char ch, Glyph glyph) { glyphs[static_cast<unsigned char>(ch)] = std::move(glyph); };
        set(' ', {{}, 0.2f});
        set(',', {{{{0.2f, 0.2f}, {0, -0.2f}}}, 0.2f});
        set('-', {{{{0.5f, 0.5f}, {0, 0.5f}}}, 0.5f});
        set('.', {{{{0.1f, 0}}}, 0.2f});
        set('0', {{{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}, {0, 0}}, {{0, 0}, {0.5f, 1}}}, 0.5f});
        set('1', {{{{0.25f, 0}, {0.25f, 1}}}, 0.5f});
        set('2', {{{{0, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {0.5f, 0}}}, 0.5f});
        set('3', {{{{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}}, {{0.5f, 0.5f}, {0, 0.5f}}}, 0.5f});
        set('4', {{{{0.5f, 1}, {0.5f, 0}}, {{0, 1}, {0, 0.5f}, {0.5f, 0.5f}}}, 0.5f});
        set('5', {{{{0.5f, 1}, {0, 1}, {0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}}}, 0.5f});
        set('6', {{{{0.5f, 1}, {0, 1}, {0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}}}, 0.5f});
        set('7', {{{{0, 1}, {0.5f, 1}, {0.25f, 0}}}, 0.5f});
        set('8', {{{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}, {0, 0}}, {{0.5f, 0.5f}, {0, 0.5f}}}, 0.5f});
        set('9', {{{{0.5f, 0.5f}, {0, 0.5f}, {0, 1}, {0.5f, 1}, {0.5f, 0}}}, 0.5f});
        set('A', {{{{0, 0}, {0.35f, 1}, {0.7f, 0}}, {{0.175f, 1.0f / 3.0f}, {0.525f, 1.0f / 3.0f}}}, 0.7f});
        set('L', {{{{0, 1}, {0, 0}, {0.5f, 0}}}, 0.5f});
        set('S', {{{{0.7f, 0.875f},
                    {0.525f, 1},
                    {0.175f, 1},
                    {0, 0.875f},
                    {0, 0.625f},
                    {0.175f, 0.5f},
                    {0.525f, 0.5f},
                    {0.7f, 0.375f},
                    {0.7f, 0.125f},
                    {0.525f, 0},
                    {0.175f, 0},
                    {0, 0.125f}}},
                  0.7f});
        set('V', {{{{0, 1}, {0.35f, 0}, {0.7f, 1}}}, 0.7f});
        set('W', {{{{0, 1}, {0.225f, 0}, {0.45f, 1}, {0.675f, 0}, {0.9f, 1}}}, 0.9f});
        set('^', {{{{0, 0.8f}, {0.2f, 0.8f}, {0.2f, 1}, {0, 1}, {0, 0.8f}}}, 0.2f});
        return glyphs;
    }();
    return table[static_cast<unsigned char>(c)];
}

}  // namespace

// Adds up the advances with spacing between characters only, so an empty text measures 0. "10" at
// height 2 gives (0.5 + 0.15 + 0.5) * 2 = 2.3. It counts bytes, so a character encoded in several
// bytes takes one box for each.
float GeometrySet::MeasureText(const std::string& text, float fHeight)
{
    float x = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        x += FindGlyph(text[i]).fAdvance * fHeight;
        if (i + 1 < text.size()) {
            x += CharacterSpacing * fHeight;
        }
    }
    return x;
}

// Puts the left end of the baseline at the frame's origin and runs the text along its X axis. The
// pen steps repeat those of MeasureText; the two must stay in step, or centred labels drift off
// centre.
void GeometrySet::AppendText(const std::string& text, const Frame3f& frame, const Color& strokeColor,
                             float fLineWidth, float fHeight, const Color& backgroundColor)
{
    // The width and strokes are filled in through the reference taken next, which stays valid
    // because nothing else is added to m_vLabels in this method.
    m_vLabels.push_back({m_nPickID, m_nTag, fLineWidth, strokeColor, backgroundColor, text, frame, fHeight, 0.0f, {}});
    Label& label = m_vLabels.back();
    const Vector3f& o = frame.GetOrigin();
    const Vector3f xAxis = frame.GetAxisX();
    const Vector3f yAxis = frame.GetAxisY();
    float x = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = FindGlyph(text[i]);
        for (const std::vector<GlyphPoint>& polyline : glyph.polylines) {
            std::vector<Vector3f> stroke;
            stroke.reserve(polyline.size());
            for (const GlyphPoint& g : polyline) {
                // x is already a length while glyph coordinates are not, so only g.x is multiplied
                // by the height: in "10" at height 2 the zero starts at x = 1.3 and its right edge
                // lies at 2 * 0.5 + 1.3 = 2.3.
                stroke.push_back(o + (fHeight * g.x + x) * xAxis + (fHeight * g.y) * yAxis);
            }
            label.strokes.push_back(std::move(stroke));
        }
        x += glyph.fAdvance * fHeight;
        if (i + 1 < text.size()) {
            x += CharacterSpacing * fHeight;
        }
    }
    label.fWidth = x;
}

void GeometrySet::AppendCenteredText(const Frame3f& frame, float fHeight, const std::string& text,
                                     const Color& strokeColor, float fLineWidth, bool bCenterVertically,
                                     const Color& backgroundColor, Frame3f* pUsedFrame, float* pWidth)
{
    const float w = MeasureText(text, fHeight);
    Frame3f placed = frame;
    // Moves the start back by half the measured width, 1.15 for a width of 2.3, so that the given
    // frame's origin falls in the middle of the text.
    placed.SetOrigin(-(w / 2.0f) * frame.GetAxisX(), true);
    if (bCenterVertically) {
        placed.SetOrigin(-(fHeight / 2.0f) * frame.GetAxisY(), true);
    }
    AppendText(text, placed, strokeColor, fLineWidth, fHeight, backgroundColor);
    if (pUsedFrame != nullptr) {
        *pUsedFrame = placed;
    }
    if (pWidth != nullptr) {
        *pWidth = w;
    }
}

void GeometrySet::AppendDimensionLabel(const Frame3f& frame, float fHeight, const std::string& text,
                                       const Color& strokeColor, const Color& backgroundColor,
                                       const Color& pointerFill, const Color& pointerBorder, float fLineWidth,
                                       bool bCenterX, bool bCenterVertically)
{
    // Dimension labels are always centred along X; anything else is a caller error.
    lgASSERT(bCenterX);
    // Receives the shifted frame, whose origin is the left end of the baseline, so the pointers
    // below can be placed from the text's real ends.
    Frame3f placed;
    float w = 0.0f;
    AppendCenteredText(frame, fHeight, text, strokeColor, fLineWidth, bCenterVertically, backgroundColor, &placed,
                       &w);
    // d raises the pointers to mid-height and q is the gap beside the text. At height 2 and width
    // 2.3 the left one sits at x = -0.5 and the right one at 2.8, both at y = 1.
    const float d = fHeight / 2.0f;
    const float q = fHeight / 4.0f;
    const Vector3f xAxis = placed.GetAxisX();
    const Vector3f yAxis = placed.GetAxisY();
    Frame3f left = placed;
    left.SetOrigin(placed.GetOrigin() + d * yAxis - q * xAxis);
    AppendPointerTriangle(left, d, -d, pointerFill, pointerBorder);
    Frame3f right = placed;
    right.SetOrigin(placed.GetOrigin() + d * yAxis + (w + q) * xAxis);
    AppendPointerTriangle(right, d, d, pointerFill, pointerBorder);
}

}  // namespace xgm
