/*
 * Draws the build volume of the active printer in three stages. GatherPrinterBedInputs reads the
 * bed, the scene scale, the background colour and the label size into a plain struct;
 * ComputePrinterBedGeometry turns that into lines, quads and colours without touching GL;
 * DrawPrinterBed sends the result out in immediate mode. Lines go first, then the floor and frame
 * pushed slightly back in depth, and the label last. The frame width is chosen in millimetres and
 * converted once, and the strips, arrow and label are all sized from it.
 */
#include "prx/ui/PrinterBedDrawing.h"

#include <QColor>
#include <QString>

#include <algorithm>
#include <cmath>

#include "Core/ToolManager.h"
#include "core/Texture.h"
#include "platform/GLApi.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"
#include "sys/Config.h"

namespace prx {

using Wm4::Vector3f;
using Wm4::Vector4f;

namespace {

const Vector4f kFloorColour(0.41f, 0.4f, 0.39f, 1.0f);
/// The box sits this far below the floor, so that objects on the floor are not hidden by it.
const float kFloorDrop = 0.0025f;
/// The label floats this far over the floor.
const float kLabelLift = 0.005f;

/// The first of 10, 15, 20, ... that is at least 5% of the larger floor side.
float BorderMillimetres(const Wm4::AxisAlignedBox3f& box)
{
    // Sides of 420 by 300 give a threshold of 21, so the width steps through 10, 15 and 20 and
    // stops at 25. A small or empty box keeps the minimum of 10.
    const float D = std::max(box.Max[0] - box.Min[0], box.Max[2] - box.Min[2]);
    float l = 10.0f;
    while (l < 0.05f * D) {
        l += 5.0f;
    }
    return l;
}

PrinterBedGeometry::Quad FloorQuad(float x0, float z0, float x1, float z1, float y, const Vector4f& colour)
{
    PrinterBedGeometry::Quad quad;
    // The corners run around the rectangle; GL_QUADS joins them in this order, and swapping two
    // neighbours would fold the quad into a bow tie.
    quad.vCorners = {Vector3f(x0, y, z0), Vector3f(x0, y, z1), Vector3f(x1, y, z1), Vector3f(x1, y, z0)};
    quad.Colour = colour;
    return quad;
}

void AppendGrid(const PrinterBedInputs& in, PrinterBedGeometry& g)
{
    switch (in.nUnits) {
    case 1:  // centimetres: a line per millimetre
        g.fGridStep = 0.1f * in.fScale;
        g.nMajorInterval = 10;
        break;
    case 2:  // inches: a line per eighth of an inch
        g.fGridStep = 0.125f * in.fScale;
        g.nMajorInterval = 8;
        break;
    case 3:
        g.fGridStep = 1.0f * in.fScale;
        g.nMajorInterval = 10;
        break;
    // An interval of 1 makes each line a major one, and the step is one scene unit whatever the
    // scale.
    default:
        g.fGridStep = 1.0f;
        g.nMajorInterval = 1;
        break;
    }
    // A zero or negative step would keep the loops below from reaching their far side. The negated
    // comparison also catches NaN, which a plain test for <= 0 would let through.
    if (!(g.fGridStep > 0.0f) || !std::isfinite(g.fGridStep)) {
        return;
    }
    const Vector3f& lo = g.vMin;
    const Vector3f& hi = g.vMax;
    int n = 1;
    // Each position is computed from the line number instead of by adding steps, so rounding
    // errors do not build up across the bed. The count starts one step inside and the comparison
    // is strict, so no line falls on the box's own sides.
    for (float x = lo[0] + g.fGridStep; x < hi[0]; x = lo[0] + float(++n) * g.fGridStep) {
        g.vGridLines.push_back({Vector3f(x, g.fFloor, lo[2]), Vector3f(x, g.fFloor, hi[2]),
                                GridLineColor(n, g.nMajorInterval)});
    }
    n = 1;
    // These lines are counted from the front side (largest z) towards the back, so the major lines
    // keep their spacing from the front edge even when the depth is not a whole number of steps.
    for (float z = hi[2] - g.fGridStep; z > lo[2]; z = hi[2] - float(++n) * g.fGridStep) {
        g.vGridLines.push_back({Vector3f(lo[0], g.fFloor, z), Vector3f(hi[0], g.fFloor, z),
                                GridLineColor(n, g.nMajorInterval)});
    }
}

void GLVertex(xgm::IGLApi& gl, const Vector3f& p) { gl.Vertex3f(p[0], p[1], p[2]); }

// The texture coordinate that, through the texture matrix Bind loads, lands
// on the image's own coordinate f (0..1) along one side: the image sits
// centred in a texture of a power-of-two size.
float ImageTexCoord(float f, int nImage, int nTexture, float fScale)
{
    if (nImage <= 0 || nTexture <= 0 || !(fScale > 0.0f)) {
        return f;
    }
    // An image 100 wide in a texture 128 wide starts at 14, so f = 0 aims at 14/128 = 0.109 and f
    // = 1 at 114/128 = 0.891. The return line then undoes a scaling about the centre 0.5: with a
    // scale of 0.5 the first becomes -0.281.
    const float fOffset = float((nTexture - nImage) / 2);
    const float fTarget = (fOffset + f * float(nImage)) / float(nTexture);
    return 0.5f + (fTarget - 0.5f) / fScale;
}

}  // namespace

Wm4::Vector4f GridLineColor(int n, int k)
{
    if (k != 0 && n % k == 0) {
        return Vector4f(0.54f, 0.56f, 0.59f, 1.0f);
    }
    if (k / 2 != 0 && n % (k / 2) == 0) {
        return Vector4f(0.5f, 0.52f, 0.52f, 1.0f);
    }
    return Vector4f(0.47f, 0.47f, 0.47f, 1.0f);
}

void SetGridLineColor(int n, int k)
{
    const Vector4f c = GridLineColor(n, k);
    xgm::GL().Color4f(c[0], c[1], c[2], c[3]);
}

Wm4::Vector4f BedFrameColor(unsigned int nBackgroundTop)
{
    const unsigned int nInverse = ~nBackgroundTop & 0xffffffu;
    const float r = float((nInverse >> 16) & 0xffu) / 255.0f;
    const float g = float((nInverse >> 8) & 0xffu) / 255.0f;
    const float b = float(nInverse & 0xffu) / 255.0f;
    // All three parts must be dark for the grey to step in. A background of 0xF0F0F0 inverts to
    // 15/255 = 0.059 in each part and becomes grey, while 0x202020 inverts to 0.875 and is kept.
    if (r < 0.1f && g < 0.1f && b < 0.1f) {
        return Vector4f(0.3f, 0.3f, 0.3f, 1.0f);
    }
    return Vector4f(r, g, b, 1.0f);
}

Wm4::AxisAlignedBox3f PrinterBedGeometry::GetDrawnBounds() const
{
    const float w = fBorder;
    // The front reaches out by two widths, one for the strip and one for the arrow beyond it; the
    // other sides need only the strip.
    return Wm4::AxisAlignedBox3f(vMin[0] - w, vMax[0] + w, fFloor, vMax[1], vMin[2] - w, vMax[2] + 2.0f * w);
}

PrinterBedGeometry ComputePrinterBedGeometry(const PrinterBedInputs& in)
{
    PrinterBedGeometry g;
    g.fBorderMillimetres = BorderMillimetres(in.BoxMillimetres);
    const float w = g.fBorderMillimetres * in.fMillimetreToScene;
    g.fBorder = w;

    // The drop is in scene units and applies in either context; the world origin is added on top
    // of it outside the print context.
    Vector3f vShift(0.0f, -kFloorDrop, 0.0f);
    if (!in.bPrintContext) {
        vShift += in.vWorldOriginInScene;
    }
    g.vMin = Vector3f(in.BoxScene.Min[0], in.BoxScene.Min[1], in.BoxScene.Min[2]) + vShift;
    g.vMax = Vector3f(in.BoxScene.Max[0], in.BoxScene.Max[1], in.BoxScene.Max[2]) + vShift;
    const Vector3f& lo = g.vMin;
    const Vector3f& hi = g.vMax;
    const float F = lo[1];
    g.fFloor = F;

    if (in.bPrintContext) {
        AppendGrid(in, g);
    }

    g.FrameColour = BedFrameColor(in.nBackgroundTop);
    const Vector4f& frame = g.FrameColour;
    // The loop raises the four uprights and the lines after it close the top. The bottom has no
    // edge lines, since the frame strips already border the floor.
    const float corners[4][2] = {{lo[0], lo[2]}, {lo[0], hi[2]}, {hi[0], lo[2]}, {hi[0], hi[2]}};
    for (const auto& c : corners) {
        g.vEdges.push_back({Vector3f(c[0], F, c[1]), Vector3f(c[0], hi[1], c[1]), frame});
    }
    g.vEdges.push_back({Vector3f(lo[0], hi[1], lo[2]), Vector3f(lo[0], hi[1], hi[2]), frame});
    g.vEdges.push_back({Vector3f(hi[0], hi[1], lo[2]), Vector3f(hi[0], hi[1], hi[2]), frame});
    g.vEdges.push_back({Vector3f(lo[0], hi[1], lo[2]), Vector3f(hi[0], hi[1], lo[2]), frame});
    g.vEdges.push_back({Vector3f(lo[0], hi[1], hi[2]), Vector3f(hi[0], hi[1], hi[2]), frame});

    g.vQuads.push_back(FloorQuad(lo[0], lo[2], hi[0], hi[2], F, kFloorColour));
    // The strips share the corners out so that none overlap: the left one takes both of its
    // corners, the back one the right back corner, the right one the right front corner, and the
    // front one none. Changing one strip's ends means changing its neighbour's.
    g.vQuads.push_back(FloorQuad(lo[0] - w, lo[2] - w, lo[0], hi[2] + w, F, frame));
    g.vQuads.push_back(FloorQuad(lo[0], lo[2] - w, hi[0] + w, lo[2], F, frame));
    g.vQuads.push_back(FloorQuad(hi[0], lo[2], hi[0] + w, hi[2] + w, F, frame));
    g.vQuads.push_back(FloorQuad(lo[0], hi[2], hi[0], hi[2] + w, F, frame));

    const float G = 0.5f * (lo[0] + hi[0]);
    g.vArrow = {Vector3f(G - w, F, hi[2] + w), Vector3f(G, F, hi[2] + 2.0f * w), Vector3f(G + w, F, hi[2] + w)};

    // A frame of 15 mm gives a label 13.5 mm high, leaving 0.75 mm free on each side of the strip.
    // The width follows the image's proportions: 200 by 50 pixels come out 54 mm wide.
    g.fLabelHeightMillimetres = 0.9f * g.fBorderMillimetres;
    if (in.nLabelWidth > 0 && in.nLabelHeight > 0) {
        const float h = g.fLabelHeightMillimetres * in.fMillimetreToScene;
        const float fHalfWidth = float(in.nLabelWidth) * (h / float(in.nLabelHeight)) / 2.0f;
        const float zMid = hi[2] + w / 2.0f;
        const float zOuter = zMid + h / 2.0f, zInner = zMid - h / 2.0f;
        const float y = F + kLabelLift;
        g.bHasLabel = true;
        // The first two corners lie on the outer side, towards the viewer at the front, and the
        // order has to match the texture coordinates in DrawPrinterBed.
        g.Label.vCorners = {Vector3f(G - fHalfWidth, y, zOuter), Vector3f(G + fHalfWidth, y, zOuter),
                            Vector3f(G + fHalfWidth, y, zInner), Vector3f(G - fHalfWidth, y, zInner)};
        g.Label.Colour = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    }
    return g;
}

bool GatherPrinterBedInputs(const std::shared_ptr<PrinterBed>& pBed, const fc::ToolManager& mainManager,
                            bool bPrintContext, PrinterBedInputs& in)
{
    if (pBed == nullptr) {
        return false;
    }
    PrintersData* pData = PrintersData::Instance();
    if (pData == nullptr) {
        return false;
    }
    in.BoxMillimetres = pBed->GetBuildVolumeBox(false);
    in.BoxScene = pBed->GetBuildVolumeBox(true);
    in.fMillimetreToScene = mainManager.MillimetersToScene(1.0f);
    in.fScale = float(mainManager.GetWorldToSceneScale());
    in.nUnits = mainManager.GetSceneUnits();
    in.bPrintContext = bPrintContext;
    const Wm4::Vector3d vOrigin = mainManager.GetWorldOriginInScene();
    in.vWorldOriginInScene = Vector3f(float(vOrigin[0]), float(vOrigin[1]), float(vOrigin[2]));
    in.nBackgroundTop = Config::GetInstance()->GetBackgroundColorTop().rgb() & 0xffffffu;
    // Cleared first, so that an empty printer name leaves no label even when the caller passes a
    // struct used before.
    in.nLabelWidth = 0;
    in.nLabelHeight = 0;
    const QString sName = pData->GetActivePrinterName();
    if (!sName.isEmpty()) {
        pData->GetLabelTexture(sName, &in.nLabelWidth, &in.nLabelHeight);
    }
    return true;
}

void DrawPrinterBed(const std::shared_ptr<PrinterBed>& pBed, const fc::ToolManager& mainManager, bool bPrintContext)
{
    PrinterBedInputs in;
    if (!GatherPrinterBedInputs(pBed, mainManager, bPrintContext, in)) {
        return;
    }
    const PrinterBedGeometry g = ComputePrinterBedGeometry(in);

    xgm::IGLApi& gl = xgm::GL();
    // Pushed only after the early return above, so that each push meets the PopAttrib at the end.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.LineWidth(1.0f);

    gl.Begin(GL_LINES);
    for (const std::vector<PrinterBedGeometry::Line>* pLines : {&g.vGridLines, &g.vEdges}) {
        for (const PrinterBedGeometry::Line& line : *pLines) {
            gl.Color4f(line.Colour[0], line.Colour[1], line.Colour[2], line.Colour[3]);
            GLVertex(gl, line.vFrom);
            GLVertex(gl, line.vTo);
        }
    }
    gl.End();

    // The floor and the frame behind the grid lines drawn on them.
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    // With a factor of 0 and one unit, the fill moves back by the smallest depth step that can be
    // told apart, whatever its slope.
    gl.PolygonOffset(0.0f, 1.0f);
    gl.Begin(GL_QUADS);
    for (const PrinterBedGeometry::Quad& quad : g.vQuads) {
        gl.Color4f(quad.Colour[0], quad.Colour[1], quad.Colour[2], quad.Colour[3]);
        for (const Vector3f& p : quad.vCorners) {
            GLVertex(gl, p);
        }
    }
    gl.End();
    gl.Begin(GL_TRIANGLES);
    gl.Color4f(g.FrameColour[0], g.FrameColour[1], g.FrameColour[2], g.FrameColour[3]);
    for (const Vector3f& p : g.vArrow) {
        GLVertex(gl, p);
    }
    gl.End();

    if (g.bHasLabel) {
        // The geometry holds only the label's size and place, so the texture itself is fetched
        // again here by the active printer's name. A null texture or a failed Bind leaves the
        // strip blank.
        const std::shared_ptr<xgm::Texture> pTexture =
            PrintersData::Instance()->GetLabelTexture(PrintersData::Instance()->GetActivePrinterName(), nullptr, nullptr);
        // Over the frame strip without a depth test: the strip is there
        // already, and objects drawn later still hide it where they stand in front.
        gl.Disable(GL_DEPTH_TEST);
        if (pTexture != nullptr && pTexture->Bind() != 0) {
            const float tex[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            const float fScale = pTexture->GetTexCoordScale();
            gl.Begin(GL_QUADS);
            gl.Color4f(g.Label.Colour[0], g.Label.Colour[1], g.Label.Colour[2], g.Label.Colour[3]);
            for (int i = 0; i < 4; ++i) {
                gl.TexCoord2f(ImageTexCoord(tex[i][0], int(pTexture->GetWidth()), pTexture->GetGLWidth(), fScale),
                              ImageTexCoord(tex[i][1], int(pTexture->GetHeight()), pTexture->GetGLHeight(), fScale));
                GLVertex(gl, g.Label.vCorners[i]);
            }
            gl.End();
            pTexture->Unbind();
        }
    }
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.PopAttrib();
}

}  // namespace prx
