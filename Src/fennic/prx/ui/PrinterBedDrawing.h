#pragma once
// The active printer's bed in the 3D view: the floor of the build volume
// with a grid, the vertical and top edges of the volume, a frame around the
// floor with an arrow at the front (the +z side) and the printer's name lying
// flat on the front strip.
//
// ComputePrinterBedGeometry builds every line, quad and colour from plain
// inputs, so that sizes and colours can be checked without a GL context;
// DrawPrinterBed gathers the inputs from the bed, the tool manager of the main
// scene and the configuration, and draws that geometry with the current GL
// matrices in scene coordinates. UI thread only; DrawPrinterBed inside the
// view's background drawing.

#include <array>
#include <memory>
#include <vector>

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace fc {
class ToolManager;
}

namespace prx {

class PrinterBed;

struct PrinterBedInputs
{
    /// The build volume in millimetres (its x and z extents size the frame).
    Wm4::AxisAlignedBox3f BoxMillimetres{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    /// The build volume in scene units, floor at y = 0 (where the print tool
    /// places its objects).
    Wm4::AxisAlignedBox3f BoxScene{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    /// Scene length of one millimetre.
    float fMillimetreToScene = 1.0f;
    /// World-to-scene scale and the scene's unit code (1 cm, 2 in, 3 mm).
    float fScale = 1.0f;
    int nUnits = 3;
    /// The print context is current: the grid is drawn and the box sits at
    /// the scene's origin; otherwise it follows the world origin.
    bool bPrintContext = false;
    Wm4::Vector3f vWorldOriginInScene{0.0f, 0.0f, 0.0f};
    /// The view's top background colour, 0xRRGGBB.
    unsigned int nBackgroundTop = 0;
    /// The label's pixel size (0 for no label).
    int nLabelWidth = 0;
    int nLabelHeight = 0;
};

struct PrinterBedGeometry
{
    struct Line
    {
        Wm4::Vector3f vFrom, vTo;
        Wm4::Vector4f Colour;
    };
    /// Four corners, in drawing order.
    struct Quad
    {
        std::array<Wm4::Vector3f, 4> vCorners;
        Wm4::Vector4f Colour;
    };

    /// The frame's width in millimetres and in scene units.
    float fBorderMillimetres = 0.0f;
    float fBorder = 0.0f;
    /// The box as drawn (scene coordinates) and its floor height.
    Wm4::Vector3f vMin{0.0f, 0.0f, 0.0f}, vMax{0.0f, 0.0f, 0.0f};
    float fFloor = 0.0f;
    /// The grid's spacing (scene units) and its major interval; no grid lines
    /// outside the print context.
    float fGridStep = 0.0f;
    int nMajorInterval = 1;
    std::vector<Line> vGridLines;
    Wm4::Vector4f FrameColour{1.0f, 1.0f, 1.0f, 1.0f};
    /// The four vertical and four top edges.
    std::vector<Line> vEdges;
    /// The floor, then the four frame strips.
    std::vector<Quad> vQuads;
    std::array<Wm4::Vector3f, 3> vArrow;
    /// The label's height in millimetres and its quad; its corners take the
    /// texture coordinates (0, 0), (1, 0), (1, 1), (0, 1) in order.
    float fLabelHeightMillimetres = 0.0f;
    bool bHasLabel = false;
    Quad Label;

    /// Everything drawn: the box, the frame and the arrow.
    Wm4::AxisAlignedBox3f GetDrawnBounds() const;
};

/// The grid colour of line n (from 1) with major interval k: major on a
/// multiple of k, medium on a multiple of k / 2, minor otherwise.
Wm4::Vector4f GridLineColor(int n, int k);
/// Sets that colour as the current GL colour.
void SetGridLineColor(int n, int k);
/// The frame colour: the background's inverse, grey 0.3 when that is near black.
Wm4::Vector4f BedFrameColor(unsigned int nBackgroundTop);

PrinterBedGeometry ComputePrinterBedGeometry(const PrinterBedInputs& inputs);

/// The inputs for the bed as the view would draw it now (label size from
/// the printer database's label texture). False without a bed or printer database.
bool GatherPrinterBedInputs(const std::shared_ptr<PrinterBed>& pBed, const fc::ToolManager& mainManager,
                            bool bPrintContext, PrinterBedInputs& inputs);

/// Draws the bed; nothing without a bed or printer database. The GL state is
/// restored afterwards.
void DrawPrinterBed(const std::shared_ptr<PrinterBed>& pBed, const fc::ToolManager& mainManager, bool bPrintContext);

}  // namespace prx
