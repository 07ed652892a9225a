/*
 * Checks the per-vertex colour brushes on a small grid mesh: painting through a volume or a
 * surface stamp, and blurring colours toward their neighbours. Two helpers do the work:
 * PaintCentre runs one paint operation under a stamp that covers only the centre vertex, and Blur
 * runs the smoothing over the whole grid. Both build a fresh mesh, fill a region with vertices
 * and, for surface stamps, UVs, apply the operation, then return colours read back from the mesh
 * along with the region's modified list. The tests compare those with hand-computed values or with
 * a second run from the same start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "BrushTestUtil.h"
#include "Brushes/BrushContext.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "Brushes/ColorBrushOps.h"

using brushtest::GridID;
using brushtest::Pos;
using Wm4::Vector2f;
using Wm4::Vector3f;
using Wm4::Vector4f;
using xgm::BrushROI;
using xgm::BrushSettings;
using xgm::VFTriangleMesh;

namespace {

constexpr float kTol = 1e-6f;

// The component index goes into the message because alpha often follows a different path from rgb.
// A tolerance of 0 turns this into an exact comparison.
void ExpectColorNear(const Vector4f& expected, const Vector4f& actual, float fTol, const std::string& sWhat)
{
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(expected[c], actual[c], fTol) << sWhat << " component " << c;
    }
}

Vector4f ColorOf(const VFTriangleMesh& mesh, unsigned vID)
{
    Vector4f v;
    mesh.GetVertexColor(vID, v);
    return v;
}

// A uniform start colour lets one value stand for every vertex that a stamp should have left
// alone.
void PaintAll(VFTriangleMesh& mesh, const Vector4f& vColor)
{
    for (unsigned v : brushtest::AllVertices(mesh)) {
        mesh.SetVertexColor(v, vColor);
    }
}

// Sets only strength and pass count; the other settings keep their defaults.
BrushSettings StrengthOf(float fStrength, int nIterations = 1)
{
    BrushSettings settings;
    settings.fStrength = fStrength;
    settings.nIterations = nIterations;
    return settings;
}

// Paints the grid's centre (weight fWeight, nothing else under the stamp)
// with the volume or the surface paint operation.
Vector4f PaintCentre(bool bSurface, const Vector4f& vOld, const Vector4f& vPaint, float fStrength, float fWeight,
                     std::vector<unsigned>* pModified = nullptr)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    PaintAll(mesh, vOld);
    BrushROI roi;
    roi.vVertices = brushtest::AllVertices(mesh);
    xgm::BrushContext context;
    context.pMesh = &mesh;
    // Positions are stored in region order but looked up by vertex id below, so the region must
    // list the vertices in id order.
    const std::vector<Vector3f> vBefore = [&] {
        std::vector<Vector3f> v;
        for (unsigned i : roi.vVertices) {
            v.push_back(Pos(mesh, i));
        }
        return v;
    }();
    if (bSurface) {
        roi.vUVs = brushtest::PlanarUVs(mesh, roi.vVertices);
        xgm::PaintVertexOpUV op;
        op.SetColor(vPaint);
        op.Apply(context, roi, StrengthOf(fStrength), brushtest::SpotStampUV(1.0f, Vector2f(0, 0), fWeight), nullptr);
        // The surface operation also leaves its result in the region. The vertex id doubles as the
        // index into vNewColors, which works here because the region is not shuffled as it can be
        // in Blur.
        EXPECT_TRUE(ColorOf(mesh, GridID(0, 0)) == roi.vNewColors[GridID(0, 0)]);
    } else {
        xgm::PaintVertexOp3D op;
        op.SetColor(vPaint);
        op.Apply(context, roi, StrengthOf(fStrength), brushtest::SpotStamp(1.0f, Vector3f(0, 0, 0), fWeight), nullptr);
    }
    // Only the colour changes, and only under the stamp.
    for (unsigned i : roi.vVertices) {
        EXPECT_TRUE(vBefore[i] == Pos(mesh, i)) << "position of " << i;
        if (i != GridID(0, 0)) {
            EXPECT_TRUE(vOld == ColorOf(mesh, i)) << "colour of " << i;
        }
    }
    if (pModified != nullptr) {
        *pModified = roi.vModified;
    }
    return ColorOf(mesh, GridID(0, 0));
}

TEST(ColorBrushOpsTest, PaintCompositesThePaintOverTheOldColour)
{
    struct Row
    {
        const char* pName;
        Vector4f vOld, vPaint;
        float fStrength, fWeight;
        Vector4f vExpected;
    };
    const Vector4f white(1, 1, 1, 1);
    const Vector4f paint(0.2f, 0.4f, 0.6f, 1.0f);
    // The expected values follow b = strength * weight * paint alpha and f = old alpha * (1 - b):
    // alpha becomes f + b and rgb becomes (b * paint + f * old) / (f + b). For "half weight" b =
    // 0.5 and f = 0.5, so red is 0.5 * 0.2 + 0.5 * 1 = 0.6. For "over transparent" b = 0.25 and f
    // = 0, so the old rgb drops out entirely.
    const Row rows[] = {
        // b = 1, f = 0: exactly the paint.
        {"opaque, full", white, paint, 1.0f, 1.0f, paint},
        // b = 0.5 over opaque: half-way, alpha 1.
        {"half weight", white, paint, 1.0f, 0.5f, Vector4f(0.6f, 0.7f, 0.8f, 1.0f)},
        {"half-transparent paint", white, Vector4f(0.2f, 0.4f, 0.6f, 0.5f), 1.0f, 1.0f,
         Vector4f(0.6f, 0.7f, 0.8f, 1.0f)},
        // b = 0.25 over a transparent colour: the paint's rgb, alpha b.
        {"over transparent", Vector4f(0.9f, 0.9f, 0.9f, 0.0f), paint, 0.5f, 0.5f, Vector4f(0.2f, 0.4f, 0.6f, 0.25f)},
        // f + b = 0: nothing to divide by, the old colour stays.
        {"transparent over transparent", Vector4f(0.3f, 0.2f, 0.1f, 0.0f), Vector4f(0.5f, 0.5f, 0.5f, 0.0f), 1.0f,
         1.0f, Vector4f(0.3f, 0.2f, 0.1f, 0.0f)},
        {"zero strength over transparent", Vector4f(0.3f, 0.2f, 0.1f, 0.0f), paint, 0.0f, 1.0f,
         Vector4f(0.3f, 0.2f, 0.1f, 0.0f)},
    };
    for (const Row& row : rows) {
        for (bool bSurface : {false, true}) {
            const std::string sWhat = std::string(row.pName) + (bSurface ? " (surface)" : " (volume)");
            std::vector<unsigned> vModified;
            const Vector4f vResult = PaintCentre(bSurface, row.vOld, row.vPaint, row.fStrength, row.fWeight, &vModified);
            ExpectColorNear(row.vExpected, vResult, kTol, sWhat);
            for (int c = 0; c < 4; ++c) {
                EXPECT_TRUE(std::isfinite(vResult[c])) << sWhat;
            }
            // The centre counts as modified even in the rows where its colour stays the same,
            // since the stamp reaches it.
            EXPECT_EQ(std::vector<unsigned>{GridID(0, 0)}, vModified) << sWhat;
        }
    }
}

TEST(ColorBrushOpsTest, PaintColourIsKeptAndCopiesStartRed)
{
    const Vector4f red(1, 0, 0, 1), blue(0, 0, 1, 0.5f), white(1, 1, 1, 1);
    xgm::PaintVertexOp3D volume;
    xgm::PaintVertexOpUV surface;
    xgm::SmoothColorOpUV blur;
    EXPECT_TRUE(red == volume.GetColor());
    EXPECT_TRUE(red == surface.GetColor());
    volume.SetColor(blue);
    surface.SetColor(blue);
    blur.SetColor(blue);
    // Both paint operations keep the colour they are given, while the blur ignores SetColor and
    // goes on reporting white.
    EXPECT_TRUE(blue == volume.GetColor());
    EXPECT_TRUE(blue == surface.GetColor());
    EXPECT_TRUE(white == blur.GetColor());
    // A copy does not inherit the blue set above; it starts from the default red, so a caller has
    // to set its colour again.
    EXPECT_TRUE(red == volume.Copy()->GetColor());
    EXPECT_TRUE(red == surface.Copy()->GetColor());
}

// ---- SmoothColor ------------------------------------------------------------------------------------

struct BlurRun
{
    std::vector<Vector4f> vColors;
    std::vector<unsigned> vModified;
};

// The grid with a seeded random colour per vertex, blurred once.
BlurRun Blur(float fStrength, int nIterations, const std::shared_ptr<xgm::ScalarStampUV>& pStamp, unsigned nOrderSeed)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    // The fixed seed gives every call the same start colours, which is what makes separate runs
    // comparable. The colours are assigned before any shuffle, so the region's order cannot
    // influence them.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (unsigned v : brushtest::AllVertices(mesh)) {
        mesh.SetVertexColor(v, Vector4f(value(rng), value(rng), value(rng), value(rng)));
    }
    BrushROI roi;
    roi.vVertices = brushtest::AllVertices(mesh);
    if (nOrderSeed != 0) {
        std::shuffle(roi.vVertices.begin(), roi.vVertices.end(), std::mt19937(nOrderSeed));
    }
    // The UVs are built from the region's vertex list, so this has to come after the shuffle.
    roi.vUVs = brushtest::PlanarUVs(mesh, roi.vVertices);
    xgm::BrushContext context;
    context.pMesh = &mesh;
    xgm::SmoothColorOpUV op;
    op.Apply(context, roi, StrengthOf(fStrength, nIterations), pStamp, nullptr);
    BlurRun run;
    // Colours are collected in mesh order, not region order, so entry i means the same vertex in
    // every run; the modified list is sorted below for the same reason.
    for (unsigned v : brushtest::AllVertices(mesh)) {
        run.vColors.push_back(ColorOf(mesh, v));
    }
    run.vModified = roi.vModified;
    std::sort(run.vModified.begin(), run.vModified.end());
    return run;
}

TEST(ColorBrushOpsTest, SmoothColorMovesTowardTheNeighbourMeanWithAlphaOne)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    PaintAll(mesh, Vector4f(0, 0, 1, 1));
    mesh.SetVertexColor(GridID(0, 0), Vector4f(1, 0, 0, 0.2f));
    BrushROI roi;
    roi.vVertices = brushtest::AllVertices(mesh);
    roi.vUVs = brushtest::PlanarUVs(mesh, roi.vVertices);
    xgm::BrushContext context;
    context.pMesh = &mesh;
    xgm::SmoothColorOpUV op;
    // a = s^2 w = 0.25 toward (0, 0, 1, 1).
    op.Apply(context, roi, StrengthOf(0.5f, 1), brushtest::SpotStampUV(1.0f, Vector2f(0, 0)), nullptr);
    // Red goes 1 + 0.25 * (0 - 1) = 0.75 and alpha 0.2 + 0.25 * (1 - 0.2) = 0.4.
    ExpectColorNear(Vector4f(0.75f, 0.0f, 0.25f, 0.4f), ColorOf(mesh, GridID(0, 0)), kTol, "one pass");
    // A second application raises alpha further toward 1.
    op.Apply(context, roi, StrengthOf(0.5f, 1), brushtest::SpotStampUV(1.0f, Vector2f(0, 0)), nullptr);
    // The neighbours are outside the stamp and unchanged, so alpha is 0.4 + 0.25 * (1 - 0.4) =
    // 0.55.
    EXPECT_NEAR(0.55f, ColorOf(mesh, GridID(0, 0)).W(), kTol);
}

TEST(ColorBrushOpsTest, SmoothColorZeroStrengthChangesNothing)
{
    const BlurRun before = Blur(0.5f, 0, brushtest::FlatStampUV(1.0f, 1.0f), 0);  // no pass at all
    const BlurRun run = Blur(0.0f, 5, brushtest::FlatStampUV(1.0f, 1.0f), 0);
    EXPECT_EQ(before.vColors, run.vColors);
    std::vector<unsigned> vAll(25);
    std::iota(vAll.begin(), vAll.end(), 0u);
    // At zero strength all 25 vertices are still listed as modified, although no colour differs.
    EXPECT_EQ(vAll, run.vModified);
}

// Every average of a pass reads the colours of the pass before, so the order
// of the region's vertices does not matter.
TEST(ColorBrushOpsTest, SmoothColorPassesReadThePreviousPass)
{
    // The weight falls from 1 at the centre to 0.8 at distance 1 and 0.2 at distance 2. It reaches
    // 0 at about 2.24, inside the 2.5 radius, and the clamp stops it going negative beyond that.
    const auto pStamp = std::make_shared<brushtest::FunctionStampUV>(
        2.5f, [](const Vector2f& uv) { return std::max(0.0f, 1.0f - 0.2f * uv.SquaredLength()); });
    const BlurRun a = Blur(0.8f, 3, pStamp, 0);
    const BlurRun b = Blur(0.8f, 3, pStamp, 17);
    const BlurRun start = Blur(0.8f, 0, pStamp, 0);
    ASSERT_EQ(a.vColors.size(), b.vColors.size());
    for (size_t i = 0; i < a.vColors.size(); ++i) {
        // Zero tolerance: even a rounding difference between the two orders fails.
        ExpectColorNear(a.vColors[i], b.vColors[i], 0.0f, "vertex " + std::to_string(i));
    }
    // Without this check, a blur that did nothing would pass the order comparison.
    EXPECT_NE(start.vColors, a.vColors);
    EXPECT_EQ(a.vModified, b.vModified);
}

}  // namespace
