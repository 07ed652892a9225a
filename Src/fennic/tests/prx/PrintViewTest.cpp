// What the print view draws, without a GL context: the printer bed's frame,
// label, grid and colours from plain inputs (a coarse 285 x 153 mm bed and a
// square one, in millimetre, centimetre and inch scenes); the renderer's
// object colours, shader choice and slice-warning lines; the stability
// markers' ball colour over a contact hull, and the print tool's
// mass-properties widget on a 12-triangle box with a stand-in analysis.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PrintToolScene.h"
#include "SceneGraph/Camera.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "sg/Renderer.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/widgets/MassPropsMarkers.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "core/InputEvent.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "prx/ui/PRXMassPropsWidget.h"
#include "prx/ui/PRXToolUI.h"
#include "prx/ui/PRXToolRenderer.h"
#include "prx/ui/PrinterBedDrawing.h"

namespace prx {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using Wm4::Vector4f;

// Compares all four components, alpha included. The checks are non-fatal, so a wrong colour
// reports each component that is off. The default tolerance leaves room for colours written as
// rounded decimals, such as 0.87451 for 223/255.
void ExpectColour(const Vector4f& actual, const Vector4f& expected, float fTolerance = 1e-4f)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], fTolerance) << "component " << i;
    }
}

// Builds the drawing's inputs by hand, so no printer database is needed. The width w runs along x,
// the depth d along z and the height h along y. The box is centred on x and z and stands on y = 0.
PrinterBedInputs Bed(float w, float d, float h, int nUnits, float fScale, bool bPrintContext)
{
    PrinterBedInputs in;
    in.BoxMillimetres = Wm4::AxisAlignedBox3f(-w / 2, w / 2, 0, h, -d / 2, d / 2);
    // Unit 1 is centimetres and 2 is inches; other values count as millimetres. The scene box is
    // the millimetre box times s, so the two agree: a width of 285 in centimetres at scale 2 gives
    // s = 0.2 and an x range from -28.5 to 28.5.
    const float fMm = nUnits == 1 ? 0.1f : (nUnits == 2 ? 1.0f / 25.4f : 1.0f);
    const float s = fMm * fScale;
    in.BoxScene = Wm4::AxisAlignedBox3f(-s * w / 2, s * w / 2, 0, s * h, -s * d / 2, s * d / 2);
    in.fMillimetreToScene = s;
    in.fScale = fScale;
    in.nUnits = nUnits;
    in.bPrintContext = bPrintContext;
    // Non-zero on x and z with different values and signs, so a shift by the origin shows up and
    // its axes cannot be mistaken for one another. The height stays unshifted.
    in.vWorldOriginInScene = Vector3f(5, 0, -3);
    in.nBackgroundTop = 0x444240;
    // The 4:1 proportion that the label quad has to keep.
    in.nLabelWidth = 200;
    in.nLabelHeight = 50;
    return in;
}

// The border is rounded up to a step of five, and the cases do not go below 10: 5 percent of 285
// is 14.25 and gives 15, while 100 and 30 give 5 and 1.5 but both expect 10. The 150 x 400 case
// has its larger side in depth, which shows that either side can decide.
TEST(PrinterBedDrawingTest, TheFrameIsFivePercentOfTheLargerSideInStepsOfFiveAndTheLabelNineTenthsOfIt)
{
    const struct
    {
        float w, d;
        float fBorder, fLabel;
    } cases[] = {{285, 153, 15, 13.5f}, {100, 100, 10, 9}, {150, 400, 20, 18}, {30, 20, 10, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.d));
        // A millimetre scene at scale 1, so the border in millimetres and the border in scene
        // units must be the same number.
        const PrinterBedGeometry g = ComputePrinterBedGeometry(Bed(c.w, c.d, 100, 3, 1, true));
        EXPECT_FLOAT_EQ(g.fBorderMillimetres, c.fBorder);
        EXPECT_FLOAT_EQ(g.fBorder, c.fBorder);
        EXPECT_FLOAT_EQ(g.fLabelHeightMillimetres, c.fLabel);
        // Fatal, because the corners read below mean nothing without a label.
        ASSERT_TRUE(g.bHasLabel);
        // The label lies on the middle of the front strip, its height 0.9 l,
        // its width kept to the texture's 4:1.
        const float zOuter = g.Label.vCorners[0][2], zInner = g.Label.vCorners[3][2];
        // Corners 0 and 1 lie on the outer edge, from left to right, and corner 3 on the inner
        // one. For 285 x 153 the bed ends at z = 76.5 and the border is 15 wide, so the label is
        // centred on z = 84, reaches from 77.25 to 90.75 and is 54 wide.
        EXPECT_NEAR(zOuter - zInner, c.fLabel, 1e-4f);
        EXPECT_NEAR(0.5f * (zOuter + zInner), g.vMax[2] + 0.5f * g.fBorder, 1e-4f);
        EXPECT_NEAR(g.Label.vCorners[1][0] - g.Label.vCorners[0][0], 4.0f * c.fLabel, 1e-3f);
        EXPECT_NEAR(g.Label.vCorners[0][1], g.fFloor + 0.005f, 1e-6f);
        // The arrow points out of the front (+z) side.
        EXPECT_NEAR(g.vArrow[1][2], g.vMax[2] + 2.0f * g.fBorder, 1e-4f);
    }
}

TEST(PrinterBedDrawingTest, TheGridIsDrawnOnlyInThePrintContextWithALinePerMillimetreOrEighthInch)
{
    const Vector4f kMajor(0.54f, 0.56f, 0.59f, 1), kMedium(0.5f, 0.52f, 0.52f, 1), kMinor(0.47f, 0.47f, 0.47f, 1);
    const struct
    {
        const char* pName;
        int nUnits;
        float fScale;
        float fStep;
        int nMajor;
    } cases[] = {
        {"centimetre scene", 1, 1.0f, 0.1f, 10},
        {"centimetre scene, scaled", 1, 2.0f, 0.2f, 10},
        {"inch scene", 2, 1.0f, 0.125f, 8},
        {"millimetre scene", 3, 1.0f, 1.0f, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // The step follows the scene's unit and scale: one millimetre is 0.1 in centimetres and
        // 0.2 at scale 2, while an inch scene uses 0.125 with eight steps to the inch.
        const PrinterBedGeometry g = ComputePrinterBedGeometry(Bed(285, 153, 100, c.nUnits, c.fScale, true));
        EXPECT_NEAR(g.fGridStep, c.fStep, 1e-6f);
        EXPECT_EQ(g.nMajorInterval, c.nMajor);
        // Fatal, because the loop below indexes the first nMajor lines without a check of its own.
        ASSERT_GT(g.vGridLines.size(), size_t(c.nMajor));
        // Lines along z first, numbered from 1 at min.x + step.
        for (int n = 1; n <= c.nMajor; ++n) {
            const PrinterBedGeometry::Line& line = g.vGridLines[size_t(n - 1)];
            // The tolerance is a thousandth of the step, so scenes with a small step are checked
            // as strictly as the millimetre one. Line n stands n steps in from the edge, so no
            // line is expected on the edge itself.
            EXPECT_NEAR(line.vFrom[0], g.vMin[0] + float(n) * c.fStep, 1e-3f * c.fStep);
            EXPECT_EQ(line.vFrom[1], g.fFloor);
            const Vector4f expected = n % c.nMajor == 0 ? kMajor : (n % (c.nMajor / 2) == 0 ? kMedium : kMinor);
            ExpectColour(line.Colour, expected);
        }
        // Covers the lines of both directions. A line starts at its low end and stops at its high
        // end, so the start is held against the minimum and the end against the maximum.
        for (const PrinterBedGeometry::Line& line : g.vGridLines) {
            EXPECT_GT(line.vFrom[0], g.vMin[0] - 1e-4f);
            EXPECT_LT(line.vTo[0], g.vMax[0] + 1e-4f);
            EXPECT_GT(line.vFrom[2], g.vMin[2] - 1e-4f);
            EXPECT_LT(line.vTo[2], g.vMax[2] + 1e-4f);
        }

        // The same bed with only the print context switched off, so a difference from g comes from
        // that flag alone.
        const PrinterBedGeometry outside = ComputePrinterBedGeometry(Bed(285, 153, 100, c.nUnits, c.fScale, false));
        EXPECT_TRUE(outside.vGridLines.empty());
        // Outside print preparation the box follows the world origin.
        EXPECT_NEAR(outside.vMin[0] - g.vMin[0], 5.0f, 1e-4f);
        EXPECT_NEAR(outside.vMin[2] - g.vMin[2], -3.0f, 1e-4f);
    }
}

TEST(PrinterBedDrawingTest, TheFrameColourIsTheBackgroundInvertedAndGreyWhereThatIsBlack)
{
    // The colour's highest byte is the first component. 0x444240 is 68, 66, 64, which inverts to
    // 187, 189, 191. White would invert to black, so the 0.3 grey takes its place.
    ExpectColour(BedFrameColor(0x000000), Vector4f(1, 1, 1, 1));
    ExpectColour(BedFrameColor(0xffffff), Vector4f(0.3f, 0.3f, 0.3f, 1));
    ExpectColour(BedFrameColor(0x444240), Vector4f(187.0f / 255, 189.0f / 255, 191.0f / 255, 1));
    PrinterBedInputs in = Bed(100, 100, 100, 3, 1, true);
    in.nBackgroundTop = 0;
    const PrinterBedGeometry g = ComputePrinterBedGeometry(in);
    // Fatal checks on the counts here and for the quads below, so that a missing part is not
    // passed over by the loops.
    ASSERT_EQ(g.vEdges.size(), 8u) << "four vertical, four top edges, no bottom ones";
    for (const PrinterBedGeometry::Line& edge : g.vEdges) {
        ExpectColour(edge.Colour, Vector4f(1, 1, 1, 1));
        // A vertical edge may start on the floor, so it is the higher end that has to be above it.
        // An edge of the bottom face would have both ends at floor height.
        EXPECT_GT(std::max(edge.vFrom[1], edge.vTo[1]), g.fFloor) << "no edge lies on the floor";
    }
    // Quad 0 is the bed's surface in a fixed colour, independent of the background. The four after
    // it are the frame's strips and take the inverted background, white here.
    ASSERT_EQ(g.vQuads.size(), 5u);
    ExpectColour(g.vQuads[0].Colour, Vector4f(0.41f, 0.4f, 0.39f, 1));
    for (size_t i = 1; i < g.vQuads.size(); ++i) {
        ExpectColour(g.vQuads[i].Colour, Vector4f(1, 1, 1, 1));
    }
    // Everything lies within the drawn bounds the camera frames.
    const Wm4::AxisAlignedBox3f box = g.GetDrawnBounds();
    for (const PrinterBedGeometry::Quad& quad : g.vQuads) {
        for (const Vector3f& p : quad.vCorners) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(p[k], box.Min[k] - 1e-4f);
                EXPECT_LE(p[k], box.Max[k] + 1e-4f);
            }
        }
    }
}

TEST(PRXToolRendererTest, SelectedObjectsAreBrightenedAndTheOthersDimmedTowardsGrey)
{
    // Brightening multiplies each component by 1.1, alpha too, and does not clamp: an alpha of 1
    // becomes 1.1.
    ExpectColour(PRXToolRenderer::SelectedColour(Vector4f(0.5f, 0.5f, 0.5f, 1)), Vector4f(0.55f, 0.55f, 0.55f, 1.1f));
    // The expected values agree with 0.6 of the component plus 0.2 of the mean of the three. For
    // pure red the mean is 1/3, so red becomes 0.6 + 0.0667 and the other two 0.0667.
    ExpectColour(PRXToolRenderer::UnselectedColour(Vector4f(1, 0, 0, 1)), Vector4f(0.6667f, 0.0667f, 0.0667f, 1));
    // An object without a material colour.
    ExpectColour(PRXToolRenderer::UnselectedColour(Vector4f(0, 0, 0, 0)), Vector4f(0, 0, 0, 1));

    // The material is decided first: a matching name keeps its own shader even with both flags
    // set. Without one, wall thickness goes before the general analysis. The names are
    // case-sensitive, so "sandstone" in small letters is treated like an ordinary material.
    const struct
    {
        const char* pMaterial;
        bool bWall, bAnalysis;
        PRXToolRenderer::ObjectShader eShader;
    } cases[] = {
        {"", false, false, PRXToolRenderer::ImageLightShader},
        {"", false, true, PRXToolRenderer::AnalysisShader},
        {"", true, true, PRXToolRenderer::WallThicknessShader},
        {"Sandstone", false, false, PRXToolRenderer::NoOverrideShader},
        {"Full Color Sandstone", true, true, PRXToolRenderer::NoOverrideShader},
        {"Multicolor", false, false, PRXToolRenderer::NoOverrideShader},
        {"sandstone", false, false, PRXToolRenderer::ImageLightShader},
        {"White Strong & Flexible", false, false, PRXToolRenderer::ImageLightShader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pMaterial);
        EXPECT_EQ(PRXToolRenderer::ChooseShader(c.pMaterial, c.bWall, c.bAnalysis), c.eShader);
    }
}

TEST(PRXToolRendererTest, SliceWarningsAreYellowOrOrangeLinesOfWidthFour)
{
    // The leading number selects the colour: 0 is yellow, 1 is orange, and 7 stands for a value
    // with no colour of its own. The warning whose last value is true comes out as a closed loop,
    // the two with false as open strips.
    std::vector<PRXTool::SliceWarning> vWarnings(3);
    vWarnings[0] = {0, {Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 1, 1)}, true};
    vWarnings[1] = {1, {Vector3f(0, 2, 0), Vector3f(2, 2, 0)}, false};
    vWarnings[2] = {7, {Vector3f(0, 3, 0), Vector3f(3, 3, 0)}, false};
    xgm::GeometryBuffer buffer;
    PRXToolRenderer::BuildSliceWarnings(vWarnings, buffer);
    ASSERT_EQ(buffer.m_LineLoops.size(), 1u);
    ASSERT_EQ(buffer.m_LineStrips.size(), 2u);
    const auto& loop = buffer.m_LineLoops.front();
    EXPECT_EQ(loop.fWidth, 4.0f);
    EXPECT_EQ(loop.vPoints.size(), 3u);
    ExpectColour(loop.Color, Vector4f(0.87451f, 0.87451f, 0.164706f, 1));
    // Strips keep the order of the warnings, so the front one is warning 1 and the back one is the
    // warning numbered 7.
    ExpectColour(buffer.m_LineStrips.front().Color, Vector4f(0.87451f, 0.486275f, 0, 1));
    EXPECT_EQ(buffer.m_LineStrips.front().fWidth, 4.0f);
    // A newly made buffer supplies the default colour, so the check holds whatever that default
    // is.
    ExpectColour(buffer.m_LineStrips.back().Color, xgm::GeometryBuffer().m_CurrentColor);
}

TEST(PrintMassPropsTest, TheBallIsGreenInsideTheHullYellowNearItsEdgeAndRedOutside)
{
    // A 4 x 4 square hull in the floor plane (u along x, v along -z): the
    // smallest distance from its vertex centroid to a corner is 2 sqrt 2, a
    // quarter of it about 0.707.
    const xgm::Frame3f floor(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0));
    const std::vector<Vector2f> vHull = {Vector2f(-2, -2), Vector2f(2, -2), Vector2f(2, 2), Vector2f(-2, 2)};
    const struct
    {
        Vector3f c;
        int nStability;
    } cases[] = {
        {Vector3f(0, 5, 0), fc::MassPropsMarkers::Inside},     {Vector3f(1.2f, 5, 0), fc::MassPropsMarkers::Inside},
        {Vector3f(1.5f, 5, 0), fc::MassPropsMarkers::NearEdge}, {Vector3f(0, 3, -1.9f), fc::MassPropsMarkers::NearEdge},
        {Vector3f(2.5f, 5, 0), fc::MassPropsMarkers::Outside},  {Vector3f(0, 5, 3), fc::MassPropsMarkers::Outside},
    };
    // Height plays no part, as the centre is projected onto the floor. At x = 1.2 the edge at 2 is
    // 0.8 away, more than 0.707, so it is inside; at 1.5 it is 0.5 away and near the edge. A z of
    // -1.9 is v = 1.9, only 0.1 from the edge, and a z of 3 is v = -3, beyond the hull.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.c[0]) + " " + std::to_string(c.c[2]));
        EXPECT_EQ(fc::MassPropsMarkers::Classify(c.c, floor, vHull), c.nStability);
    }
    EXPECT_EQ(fc::MassPropsMarkers::Classify(Vector3f(0, 1, 0), floor, {}), fc::MassPropsMarkers::Outside)
        << "no contact at all";
}

// A print tool whose stability analysis stands in: a centre of mass, a contact hull.
class StandInPrintTool : public PRXTool
{
public:
    // Replaces the computed result with a value the test sets, so the expected markers follow from
    // known numbers. The contact hull below works the same way.
    Wm4::Vector3d GetCentreOfMass() override { return m_vCentre; }
    std::vector<Vector2f> GetContactHull() override { return m_vHull; }
    // Fills in the contact state held by the base class. The frame places the hull's flat points
    // in space, so it has to be set before the widget builds its geometry.
    void SetContact(const xgm::Frame3f& frame, float fTolerance)
    {
        m_ContactFrame = frame;
        m_fContactTolerance = fTolerance;
    }
    Wm4::Vector3d m_vCentre{0, 0, 0};
    std::vector<Vector2f> m_vHull;
};

TEST(PrintMassPropsTest, TheWidgetMarksTheCentrePlumbLineRaysAndContactLoopOfTheFirstSelectedObject)
{
    const std::shared_ptr<fc::MeshSO> pObject = test::Box(Vector3f(-10, 0, -10), Vector3f(10, 20, 10));
    pObject->GetSurface()->UpdateSpatialStructures(false, false, false);
    auto pTool = std::make_shared<StandInPrintTool>();
    pTool->SetPrintObjects({pObject});
    pTool->SetSelectionFromScene({pObject});
    // Fatal, because the widget marks the first selected object and would have nothing to work on.
    ASSERT_EQ(pTool->GetSelectedObjects().size(), 1u);
    // The hull is the box's own 20 x 20 footprint. Its corners are about 14.14 from the middle, so
    // the band that counts as near the edge is about 3.54 wide. This decides the ball colours
    // expected below.
    pTool->m_vHull = {Vector2f(-10, -10), Vector2f(10, -10), Vector2f(10, 10), Vector2f(-10, 10)};
    pTool->SetContact(xgm::Frame3f(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)), 0.1f);

    auto pCamera = std::make_shared<xgm::Camera>();
    pCamera->SetViewport(0, 0, 400, 300);
    pCamera->SetFrame(Vector3f(0, 10, 100), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 10, 0));
    auto pUI = std::make_shared<PRXToolUI>();
    pUI->BindToTool(pTool, nullptr);
    EXPECT_EQ(pUI->GetPrintTool(), pTool);
    EXPECT_FALSE(pUI->IsTransformShown()) << "the gizmo is hidden after binding";
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);

    const xgm::GeometrySet::Color kGreen(0.2f, 0.7f, 0.2f, 1), kYellow(0.9f, 0.9f, 0, 1), kRed(0.9f, 0.2f, 0.2f, 1);
    // The first centre is 8 from the closest hull edge and gives green. The second is 1.5 from the
    // edge at x = 10 and gives yellow. The third has z = 14, outside the hull, and gives red.
    const struct
    {
        Vector3f c;
        xgm::GeometrySet::Color ball;
    } cases[] = {{Vector3f(1, 8, 2), kGreen}, {Vector3f(8.5f, 8, 0), kYellow}, {Vector3f(1, 8, 14), kRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.c[0]) + " " + std::to_string(c.c[2]));
        // The centre is set before the widget is shown. Each pass then fetches the widget again,
        // since showing it puts a new one in place of the last.
        pTool->m_vCentre = Wm4::Vector3d(c.c[0], c.c[1], c.c[2]);
        pUI->ShowMassPropertiesWidget();
        const std::shared_ptr<PRXMassPropsWidget> pWidget = pUI->GetMassPropsWidget();
        ASSERT_NE(pWidget, nullptr);
        pWidget->SetCamera(pCamera);
        pWidget->BuildGeometry();
        ASSERT_TRUE(pWidget->IsGeometryBuilt());
        const xgm::GeometrySet& set = pWidget->GetGeometry();
        int nBalls = 0;
        for (const auto& strip : set.GetStrips()) {
            // Strips with ID 1 make up the ball, and each of them must have the expected colour.
            // They are counted so that the check cannot pass with no ball drawn.
            if (strip.nID == 1) {
                EXPECT_EQ(strip.color, c.ball);
                ++nBalls;
            }
        }
        EXPECT_GT(nBalls, 0);
        // The plumb line from the centre down to the box's lowest height.
        bool bPlumb = false;
        int nRays = 0;
        for (const auto& seg : set.GetSegments()) {
            // The plumb line and the rays both start at the centre and are both black; they are
            // told apart by alpha, 1 for the plumb line and 0.5 for the rays.
            if (seg.color0 == xgm::GeometrySet::Color(0, 0, 0, 1) && (seg.p0 - c.c).Length() < 1e-4f &&
                std::abs(seg.p1[1]) < 1e-4f) {
                bPlumb = true;
            }
            if (seg.color0 == xgm::GeometrySet::Color(0, 0, 0, 0.5f) && (seg.p0 - c.c).Length() < 1e-4f) {
                ++nRays;
                // The box's side walls lie at x and z of plus or minus 10, so a ray that ends on
                // one has 10 as the size of one of these coordinates.
                const bool bOnWall = std::abs(std::abs(seg.p1[0]) - 10) < 1e-3f || std::abs(std::abs(seg.p1[2]) - 10) < 1e-3f;
                EXPECT_TRUE(bOnWall) << seg.p1[0] << " " << seg.p1[2];
            }
        }
        EXPECT_TRUE(bPlumb);
        // With z = 14 the centre is outside the box, and a ray may miss it. The number of rays is
        // therefore fixed only for the two centres inside.
        if (c.c[2] < 10) {
            EXPECT_EQ(nRays, 4) << "from inside, each ray meets a wall";
        }
        int nContactLoops = 0;
        for (const auto& loop : set.GetLineLoops()) {
            // The contact loop shares its red with the ball of an unstable object, but the ball is
            // made of strips, so among the line loops the colour is enough to identify it.
            if (loop.color == kRed) {
                ++nContactLoops;
                EXPECT_EQ(loop.nCount, 4) << "the hull's corners";
            }
        }
        EXPECT_EQ(nContactLoops, 1);
    }
    // Each analysis replaced the widget of the one before; hiding the gizmo empties the set.
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 1u);
    EXPECT_TRUE(pUI->GetWidgetSet()->HasWidget(pUI->GetMassPropsWidget()));
    // Hiding the gizmo also takes out the mass-properties widget, although no gizmo had been shown
    // yet.
    pUI->HideTransformWidget();
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
    EXPECT_FALSE(pUI->IsTransformShown());

    // The gizmo: every part but the YZ and XY triangles, snapping by the grid increment.
    pUI->ShowTransformWidget();
    EXPECT_TRUE(pUI->IsTransformShown());
    const std::shared_ptr<fc::TransformManipWidget> pGizmo = pUI->GetTransformWidget();
    ASSERT_NE(pGizmo, nullptr);
    // The order must match bExpected: arrows, then the XY, YZ and ZX triangles, then squares and
    // arcs. A failure reports only the index, so 3 to 5 are the triangles.
    const bool bFlags[12] = {pGizmo->GetXArrowEnabled(), pGizmo->GetYArrowEnabled(), pGizmo->GetZArrowEnabled(),
                             pGizmo->GetXYTriangleEnabled(), pGizmo->GetYZTriangleEnabled(), pGizmo->GetZXTriangleEnabled(),
                             pGizmo->GetXSquareEnabled(), pGizmo->GetYSquareEnabled(), pGizmo->GetZSquareEnabled(),
                             pGizmo->GetXArcEnabled(), pGizmo->GetYArcEnabled(), pGizmo->GetZArcEnabled()};
    // Of the triangles only the one in the bed's plane (ZX, normal y).
    const bool bExpected[12] = {true, true, true, false, false, true, true, true, true, true, true, true};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(bFlags[i], bExpected[i]) << "part flag " << i;
    }
    EXPECT_TRUE(pGizmo->GetRotationSnapping());
    EXPECT_EQ(pGizmo->GetFrameMode(), 0);
    EXPECT_EQ(pGizmo->GetSnapStep(), 1.0f) << "no scene: a step of 1";
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 1u);
    // Even a default event with no position is reported as handled.
    EXPECT_EQ(pUI->OnMouseDoubleClickUp(fc::MouseEvent()).nCode, fc::InteractionResult::Handled);
    pUI->Shutdown();
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
}

}  // namespace
}  // namespace prx

namespace prx {
namespace {

// The renderer's 3D pass over a scene of three boxes on the fake printer:
// each object's own mesh renderer is asked to draw it in the colour the
// print renderer chose.
struct ObjectDraw
{
    // One entry for each draw request, in drawing order.
    std::shared_ptr<fc::SceneObject> pObject;
    Vector4f colour;
    bool bNoCulling;
};

// Logs a draw request instead of carrying it out. Because the mesh's own drawing is skipped, the
// matrix calls the GL recorder sees come from the print renderer around it.
class RecordingMeshSORenderer : public fc::MeshSORenderer
{
public:
    RecordingMeshSORenderer(const std::shared_ptr<fc::MeshSO>& pObject, std::vector<ObjectDraw>* pLog)
        : fc::MeshSORenderer(pObject), m_pLog(pLog)
    {
    }
    // The renderer registered with the scene renderer is a pattern with a null object, and copies
    // of it serve the real ones. Each copy gets the same log pointer, so the draws of all objects
    // end up in one list.
    std::shared_ptr<fc::SORenderer> CloneFor(const std::shared_ptr<fc::SceneObject>& pObject) override
    {
        return std::make_shared<RecordingMeshSORenderer>(std::dynamic_pointer_cast<fc::MeshSO>(pObject), m_pLog);
    }
    void Render(fc::Renderer* pRenderer, const fc::SORenderFlags* pFlags) override
    {
        // The colour is read at the moment of the draw, because the print renderer puts the main
        // colour back afterwards.
        m_pLog->push_back({GetMeshSO(), pRenderer->GetMainColor(), pFlags->DrawOptions.bNoFrustumCulling});
    }

private:
    // Not owned: the vector belongs to the test and must be alive whenever a renderer holding this
    // pointer draws.
    std::vector<ObjectDraw>* m_pLog;
};

class PRXToolRendererPassTest : public test::PrintToolScene
{
protected:
    xgm::GLRecorder m_Rec;
    // Declared after the recorder it refers to, so it is constructed later and destroyed earlier.
    // The other order would leave the GL calls directed at a recorder that does not exist.
    xgm::ScopedGLApi m_Use{m_Rec};
};

TEST_F(PRXToolRendererPassTest, TheSelectionIsDrawnBrightUnderThePlacementTheOthersDimAndNoOtherObjectAtAll)
{
    auto pSceneRenderer = std::make_shared<fc::SceneRenderer>(m_pContext);
    std::vector<ObjectDraw> vDraws;
    pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<RecordingMeshSORenderer>(nullptr, &vDraws));
    pSceneRenderer->RegisterToolRenderer(std::make_shared<PRXTool>(), std::make_shared<PRXToolRenderer>());
    const std::shared_ptr<fc::MeshSO> pFirst = Add(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    const std::shared_ptr<fc::MeshSO> pSecond = Add(Vector3f(20, 0, 0), Vector3f(30, 10, 10));
    const std::shared_ptr<fc::MeshSO> pHidden = Add(Vector3f(40, 0, 0), Vector3f(50, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // Hidden only after the tool has started, so it is one of the print objects and is left out
    // for its visibility alone.
    pHidden->SetVisible(false);
    // Added after the print tool took its objects: not a print object.
    const std::shared_ptr<fc::MeshSO> pOther = Add(Vector3f(0, 20, 0), Vector3f(5, 25, 5));

    // Creates the renderer that belongs to the running tool, so this has to come before the lookup
    // below.
    pSceneRenderer->UpdateToolRenderers();
    const auto pRenderer = std::dynamic_pointer_cast<PRXToolRenderer>(pSceneRenderer->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_TRUE(pRenderer->HidesSceneObjects());

    fc::Renderer renderer(std::make_shared<xgm::Camera>());
    const Vector4f mainColour = renderer.GetMainColor();
    // The move is still pending in the tool, so it must appear as a matrix around the selection's
    // draw.
    pTool->SetPosition(pTool->GetPosition() + Vector3f(3, 0, 0));
    // Drops the calls made during set-up, so the counts at the end cover only the two passes
    // below.
    m_Rec.Clear();
    pSceneRenderer->RenderTools(&renderer);
    // The ordinary scene pass is run too, to show that it adds no draws while the print renderer
    // hides the scene's objects.
    pSceneRenderer->RenderSceneObjects(&renderer);
    // Fatal, because the first two entries are read by index below.
    ASSERT_EQ(vDraws.size(), 2u) << "the selected cube, the other visible one; not the hidden one, not the new one";
    const auto colours = pTool->GetMaterialColors();
    // The lookup throws if the tool has no colour for an object, so a missing entry fails the test
    // rather than giving a default colour.
    const auto colourOf = [&](const std::shared_ptr<fc::MeshSO>& p) {
        const auto& c = colours.at(p);
        return Vector4f(c[0], c[1], c[2], c[3]);
    };
    EXPECT_EQ(vDraws[0].pObject, pFirst);
    ExpectColour(vDraws[0].colour, PRXToolRenderer::SelectedColour(colourOf(pFirst)));
    EXPECT_EQ(vDraws[1].pObject, pSecond);
    ExpectColour(vDraws[1].colour, PRXToolRenderer::UnselectedColour(colourOf(pSecond)));
    EXPECT_TRUE(vDraws[0].bNoCulling && vDraws[1].bNoCulling);
    ExpectColour(renderer.GetMainColor(), mainColour);  // given back
    // The selection's draw is under the pending move: a translation by 3 along x.
    bool bMoved = false;
    // Other translations may be recorded as well; one call with exactly this move is enough.
    for (const auto& call : m_Rec.CallsNamed("Translatef")) {
        bMoved = bMoved || (call.vArgs.size() == 3 && std::abs(call.vArgs[0] - 3.0) < 1e-5 && call.vArgs[1] == 0.0 &&
                            call.vArgs[2] == 0.0);
    }
    EXPECT_TRUE(bMoved);
    EXPECT_EQ(m_Rec.CountCalls("PushMatrix"), m_Rec.CountCalls("PopMatrix"));
    // One matrix level for the whole pass: the selection is drawn inside it and the unselected
    // object without one, so the move does not carry over to it.
    EXPECT_EQ(m_Rec.CountCalls("PushMatrix"), 1u);
    (void)pOther;
}

}  // namespace
}  // namespace prx
