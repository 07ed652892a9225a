// The face transform operator: strip rows and bevel rows from the loop
// distance, the moved faces, open and fixed open-boundary loops, frames and
// the motion carried between regions, the output selection, region
// recomputation, and the strip textures (made only with UVs and a material
// set, constant across the strip, fitted into the unit square, undone with
// the change).

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/MeshFacesTransform.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"

namespace {

using namespace mrtest;
using xgm::MeshFacesTransform;

constexpr float kPi = 3.14159265358979f;

Wm4::Matrix3f RotationZ(float fDegrees)
{
    // The axis and angle constructor takes radians, hence the conversion: 90 degrees becomes pi /
    // 2.
    return Wm4::Matrix3f(Wm4::Vector3f(0.0f, 0.0f, 1.0f), fDegrees * kPi / 180.0f);
}

// Three caps of the sphere (top, bottom, one side) whose one-rings stay
// apart, and the two poles alone.
std::set<unsigned> SphereCaps(const xgm::VFTriangleMesh& mesh)
{
    return SelectWhere(mesh, [](const Wm4::Vector3f& c) {
        // The height bands do not overlap: the poles need |z| above 1.7 and the side cap needs |z|
        // below 0.55. The x limit keeps the side cap to one side of the sphere instead of a ring
        // around it.
        return c.Z() > 1.7f || c.Z() < -1.7f || (c.X() > 1.4f && std::fabs(c.Z()) < 0.55f);
    });
}

std::set<unsigned> SpherePoles(const xgm::VFTriangleMesh& mesh)
{
    // One test on |z| selects both poles, and the wide band between them, which is left out, makes
    // them two regions.
    return SelectWhere(mesh, [](const Wm4::Vector3f& c) { return std::fabs(c.Z()) > 1.2f; });
}

// The operator over the surface and selection, parameters at their defaults.
void Start(MeshFacesTransform& op, xgm::GSurface& surface, const std::set<unsigned>& sel)
{
    // The order matters: the regions are computed from the surface given here, and the parameters
    // are set up once those regions exist.
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sel));
    op.InitializeParameters();
}

// Adds up the strips of a region, as it has one join per loop. A strip has two triangles per loop
// edge and row, so a loop of 8 edges with 3 rows gives 8 * 2 * 3 = 48.
size_t StripTriangleCount(const MeshFacesTransform& op, unsigned nROI)
{
    size_t n = 0;
    for (const MeshFacesTransform::JoinLoop& join : op.GetTransformROIs()[nROI].vJoins) {
        n += join.vJoinTriangles.size();
    }
    return n;
}

// Every selected face of region nROI in the edit, corner by corner, against
// its corners before the edit.
void ExpectMovedFaces(const MeshFacesTransform& op, unsigned nROI,
                      const std::function<Wm4::Vector3f(const Wm4::Vector3f&)>& motion, float fTolerance)
{
    const auto& roi = op.GetROIs()[nROI];
    const auto& edit = op.GetEditedROIs()[nROI].EditMesh;
    // The region mesh and the edited mesh use the same triangle ids, but their vertex ids may
    // differ. Positions are therefore compared through the corners of each triangle instead of by
    // vertex id.
    for (unsigned tID : op.GetTransformROIs()[nROI].sTriangles) {
        const unsigned* pBefore = roi.ROIMesh.GetTriangle(tID);
        const unsigned* pAfter = edit.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            const Wm4::Vector3f vExpected = motion(roi.ROIMesh.GetVertexRef(pBefore[j]));
            const Wm4::Vector3f vActual = edit.GetVertexRef(pAfter[j]);
            EXPECT_LT((vExpected - vActual).Length(), fTolerance) << "region " << nROI << " triangle " << tID;
        }
    }
}

// ---- Rows ------------------------------------------------------------------------------------

struct RowCase
{
    // Distance along z. The sign matters for the motion but not for the number of rows: -2 gives
    // two regular rows, just as 2 would.
    float fLift;
    // In the cases below a value above zero adds two bevel rows, whatever its size: 3.5 gives 3
    // rows at 0 and 5 rows at 0.5.
    float fHarden;
    int nRows;  // regular rows plus bevel rows
};

class FaceTransformRows : public ::testing::TestWithParam<RowCase>
{
};

// A 2 x 2 patch of the flat grid (loop of 8 unit edges) lifted along z.
TEST_P(FaceTransformRows, FollowTheLoopDistanceOverTheLoopEdge)
{
    const RowCase& c = GetParam();
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    const MeshCounts countsBefore = CountEdges(*surface.GetMesh());
    MeshFacesTransform op;
    // Cells 3 to 4 in both directions lie inside the 8 x 8 grid, so the loop stays off the open
    // boundary and the strip is closed.
    Start(op, surface, Block(8, 3, 4, 3, 4));
    ASSERT_EQ(op.GetROIs().size(), 1u);
    // The unit edges are what the lift is divided by, so a lift of 3.5 gives 3 regular rows.
    EXPECT_FLOAT_EQ(op.GetAvgLoopEdgeLength(), 1.0f);
    op.SetHarden(c.fHarden);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, c.fLift));
    ASSERT_TRUE(op.Validate(false));
    ASSERT_EQ(op.GetTransformROIs()[0].vJoins.size(), 1u);
    EXPECT_TRUE(op.GetTransformROIs()[0].vJoins[0].bClosed);
    // For example, a lift of 3.5 with harden 0.5 has 3 + 2 = 5 rows and so 8 * 2 * 5 = 80
    // triangles.
    EXPECT_EQ(StripTriangleCount(op, 0), size_t(8 * 2 * c.nRows));
    // The tolerance grows with the lift because float rounding does: at 250 it is about 0.0025,
    // while at 0.2 it stays near 0.00001.
    ExpectMovedFaces(op, 0, [&](const Wm4::Vector3f& p) { return p + Wm4::Vector3f(0.0f, 0.0f, c.fLift); },
                     1e-5f * (1.0f + std::fabs(c.fLift)));

    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(*surface.GetMesh()));
    const MeshCounts countsAfter = CountEdges(*surface.GetMesh());
    // The strip has to be joined along both of its rims. A rim left open would show up here as
    // additional boundary edges.
    EXPECT_EQ(countsAfter.nBoundaryEdges, countsBefore.nBoundaryEdges);
    EXPECT_EQ(countsAfter.nNonManifoldEdges, 0);
}

// The lift of 0.2 is shorter than one edge and still gets one row, and 250 runs into the limit of
// 100. The last case lowers the patch and hardens it, for 2 + 2 rows.
INSTANTIATE_TEST_SUITE_P(Cases, FaceTransformRows,
                         ::testing::Values(RowCase{1.0f, 0.0f, 1}, RowCase{3.5f, 0.0f, 3}, RowCase{3.5f, 0.5f, 5},
                                           RowCase{1.0f, 1.0f, 3}, RowCase{0.2f, 0.0f, 1},
                                           RowCase{250.0f, 0.0f, 100}, RowCase{-2.0f, 0.25f, 4}));

TEST(FaceTransform, RowCountAndBevelWidth)
{
    // The quotient is cut off, not rounded: 3.99 gives 3. A distance of zero still gives one row,
    // so that a strip exists.
    EXPECT_EQ(MeshFacesTransform::RowCount(3.99f, 1.0f), 3);
    EXPECT_EQ(MeshFacesTransform::RowCount(0.0f, 1.0f), 1);
    // The quotient overflows to infinity, as does 1 / 0 on the next line, and both end at the
    // limit of 100. Neither may be converted to an integer before it is limited.
    EXPECT_EQ(MeshFacesTransform::RowCount(1e30f, 1e-30f), 100);
    EXPECT_EQ(MeshFacesTransform::RowCount(1.0f, 0.0f), 100);
    // 0 / 0 is NaN, which fails every ordered comparison. It has to come out as the minimum of 1,
    // not as the limit.
    EXPECT_EQ(MeshFacesTransform::RowCount(0.0f, 0.0f), 1);
    EXPECT_EQ(MeshFacesTransform::BevelWidth(2.0f, 2, 0.0f, 1.0f), 0.0f);
    // No vertex moved: no bevel, however hard.
    EXPECT_EQ(MeshFacesTransform::BevelWidth(2.0f, 2, 1.0f, 1e-8f), 0.0f);
    // The length per row is 2 / 2 = 1. Harden 0.5 mixes the factors 0.5 and 0.01 in equal parts,
    // so the width is 1 * 0.255 = 0.255.
    EXPECT_FLOAT_EQ(MeshFacesTransform::BevelWidth(2.0f, 2, 0.5f, 1.0f), 1.0f * (0.5f * 0.5f + 0.5f * 0.01f));
    // The sign of the length is dropped, and a single row takes the factor 0.33 in place of 0.5: 3
    // * (0.165 + 0.005) = 0.51.
    EXPECT_FLOAT_EQ(MeshFacesTransform::BevelWidth(-3.0f, 1, 0.5f, 1.0f), 3.0f * (0.5f * 0.33f + 0.5f * 0.01f));
}

TEST(FaceTransform, ZeroMotionHardenedBuildsStripsWithoutBevel)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    MeshFacesTransform op;
    Start(op, surface, Block(8, 3, 4, 3, 4));
    op.SetHarden(0.7f);
    ASSERT_TRUE(op.Validate(false));
    // Distance zero still gives the one regular row, while harden 0.7 adds no bevel rows because
    // nothing moved: 8 * 2 = 16 triangles.
    EXPECT_EQ(StripTriangleCount(op, 0), size_t(8 * 2));
}

TEST(FaceTransform, ScaleAloneTakesRowsFromTheDisplacement)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    MeshFacesTransform op;
    // Cells 2 to 5 span 2 to 6 in x and y, so the centre is (4, 4), the fixed point of the scaling
    // checked below.
    Start(op, surface, Block(8, 2, 5, 2, 5));
    // The loop corners lie 2 (or 2 sqrt 2) from the centre; scaled by 2 in the
    // plane they move that far, the mean loop distance is above 2.
    op.SetScale(Wm4::Vector3f(2.0f, 2.0f, 1.0f));
    ASSERT_TRUE(op.Validate(false));
    const size_t nLoopEdges = op.GetTransformROIs()[0].vLoops[0].vLoop.size();
    EXPECT_EQ(nLoopEdges, 16u);
    // The 16 loop vertices move about 2.33 on average. Divided by the unit edge and cut off, this
    // gives 2 rows, so 16 * 2 * 2 = 64 triangles.
    EXPECT_EQ(StripTriangleCount(op, 0), nLoopEdges * 2 * 2);
    ExpectMovedFaces(op, 0, [](const Wm4::Vector3f& p) {
        return Wm4::Vector3f(4.0f + 2.0f * (p.X() - 4.0f), 4.0f + 2.0f * (p.Y() - 4.0f), p.Z());
    }, 1e-4f);
}

// A cap on the sphere's side (normal along +x) stretched by 2 along z: along
// the pivot frame's Z axis (the cap's normal) in mode 1, along world z otherwise.
TEST(FaceTransform, PivotFrameModeChoosesTheScaleAxes)
{
    for (int nMode = 0; nMode < 2; ++nMode) {
        xgm::GSurface surface;
        AddSphere(*surface.GetMesh());
        MeshFacesTransform op;
        Start(op, surface, SelectWhere(*surface.GetMesh(), [](const Wm4::Vector3f& c) {
                  return c.X() > 1.4f && std::fabs(c.Z()) < 0.55f;
              }));
        ASSERT_EQ(op.GetROIs().size(), 1u);
        op.SetPivotFrameMode(nMode);
        op.SetScale(Wm4::Vector3f(1.0f, 1.0f, 2.0f));
        ASSERT_TRUE(op.Validate(false));
        const xgm::Frame3f f = op.GetPivotFrame();
        // Checked in both modes: the pivot frame itself follows the cap's normal either way, and
        // the mode changes just the axes in which the scale is applied.
        EXPECT_GT(f.GetZAxis().X(), 0.99f);
        ExpectMovedFaces(op, 0, [&](const Wm4::Vector3f& p) {
            // Taken relative to the frame's origin first, as both modes scale about that point.
            // The vector conversions then change the axes without adding the origin again.
            Wm4::Vector3f q = p - f.GetOrigin();
            if (nMode == 1) {
                f.ToFrameV(q);
                q.Z() *= 2.0f;
                f.FromFrameV(q);
            } else {
                q.Z() *= 2.0f;
            }
            return q + f.GetOrigin();
        }, 1e-4f);
    }
}

TEST(FaceTransform, DistanceLineGoesToTheDebugOutput)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    MeshFacesTransform op;
    Start(op, surface, Block(8, 3, 4, 3, 4));
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    // The capture has to be in place before Validate, which is when the line is written.
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(op.Validate(false));
    // All 8 loop vertices move by the lift of 1, so the mean distance and the translation length
    // both read 1.000000.
    EXPECT_NE(capture.Text().find("AvgDist 1.000000  avgcount 8 Translate 1.000000\n"), std::string::npos)
        << capture.Text();
}

// ---- Open boundary -------------------------------------------------------------------------

// A 2 x 2 patch on the grid's left side: two loop edges lie on the open boundary.
TEST(FaceTransform, LoopOnTheOpenBoundaryGivesAnOpenStrip)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    MeshFacesTransform op;
    // Cells 0 to 1 in x touch the grid's left side. Of the 8 edges around the patch, 2 lie on the
    // open boundary and take no part in the strip.
    Start(op, surface, Block(8, 0, 1, 3, 4));
    ASSERT_EQ(op.GetROIs().size(), 1u);
    ASSERT_TRUE(op.GetROIs()[0].bValid);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(op.Validate(false));
    const auto& joins = op.GetTransformROIs()[0].vJoins;
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_FALSE(joins[0].bClosed);
    // An open run of 6 edges has 7 vertices, one more than its edges, whereas a closed loop has
    // the same number of both.
    EXPECT_EQ(joins[0].vFixedVertices.size(), 7u);
    // A lift of 1 over unit edges is one row, so the 6 inner edges give 12 triangles.
    EXPECT_EQ(joins[0].vJoinTriangles.size(), 6u * 2u);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(*surface.GetMesh()));
}

TEST(FaceTransform, FixBoundaryGivesOneClosedStripAndRemovesTheFins)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    const MeshCounts countsBefore = CountEdges(*surface.GetMesh());
    MeshFacesTransform op;
    Start(op, surface, Block(8, 0, 1, 3, 4));
    // Set before Validate, since it decides whether the two edges on the open boundary are part of
    // the loop.
    op.SetFixBoundary(true);
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(op.Validate(false));
    const auto& joins = op.GetTransformROIs()[0].vJoins;
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_TRUE(joins[0].bClosed);
    // The loop now runs around the whole patch, the two boundary edges included: 8 edges, 8
    // vertices and 16 triangles.
    EXPECT_EQ(joins[0].vFixedVertices.size(), 8u);
    EXPECT_EQ(joins[0].vJoinTriangles.size(), 8u * 2u);
    // No fin: every edit triangle is a region triangle or a strip triangle.
    const auto& roi = op.GetROIs()[0];
    const auto& edit = op.GetEditedROIs()[0].EditMesh;
    // The exact sum leaves no room for a leftover: one additional triangle in the edit would break
    // the equality.
    EXPECT_EQ(edit.GetTriangleCount(), roi.ROIMesh.GetTriangleCount() + 16u);
    EXPECT_TRUE(MeshIsSound(edit));
    for (auto it = edit.VerticesBegin(); it != edit.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = edit.GetVertexRef(*it);
        // Original boundary vertices sit at whole values of y. A point at x = 0 and z = 0 that is
        // more than a quarter away from a whole y, such as y = 3.5, would be a remnant of a split
        // boundary edge.
        EXPECT_FALSE(p.X() == 0.0f && p.Z() == 0.0f && std::fabs(p.Y() - std::round(p.Y())) > 0.25f) << *it;
    }
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(MeshIsSound(*surface.GetMesh()));
    EXPECT_EQ(CountEdges(*surface.GetMesh()).nBoundaryEdges, countsBefore.nBoundaryEdges);
}

// ---- Frames and carried motion ------------------------------------------------------------

TEST(FaceTransform, LaterRegionsFollowRegionZerosTangents)
{
    // The frames are compared as they stand right after the parameters are set up, with no
    // transform applied.
    xgm::GSurface surface;
    AddSphere(*surface.GetMesh());
    MeshFacesTransform op;
    Start(op, surface, SphereCaps(*surface.GetMesh()));
    const auto& trois = op.GetTransformROIs();
    ASSERT_EQ(trois.size(), 3u);
    for (const auto& roi : op.GetROIs()) {
        ASSERT_TRUE(roi.bValid);
    }
    for (size_t i = 0; i < trois.size(); ++i) {
        const xgm::Frame3f& f = trois[i].Frame;
        EXPECT_LT((f.GetZAxis() - trois[i].vNormal).Length(), 1e-5f) << i;
        EXPECT_LT((f.GetOrigin() - trois[i].vCentroid).Length(), 1e-6f) << i;
        // The least turn from region 0's frame.
        xgm::Frame3f expected = trois[0].Frame;
        // For region 0 the normal is already the Z axis, so the expected frame is its own. For the
        // others, matching the X axis as well rules out an additional twist about the normal.
        expected.AlignZAxis(trois[i].vNormal);
        EXPECT_LT((f.GetAxisX() - expected.GetAxisX()).Length(), 1e-5f) << i;
    }
    // The caps' normals disagree: the shared frame keeps the world axes.
    const xgm::Frame3f shared = op.GetSharedFrameValue();
    // Compared exactly, because the axes are expected to be the untouched world axes and not the
    // result of a calculation. Just the origin, the mean of the three region origins, needs a
    // tolerance.
    EXPECT_EQ(shared.GetZAxis(), Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    Wm4::Vector3f vMean = (trois[0].Frame.GetOrigin() + trois[1].Frame.GetOrigin() + trois[2].Frame.GetOrigin()) / 3.0f;
    EXPECT_LT((shared.GetOrigin() - vMean).Length(), 1e-6f);
}

TEST(FaceTransform, PivotFrames)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    MeshFacesTransform op;
    // The blocks cover 1 to 3 and 5 to 7 in both directions, so their centres are (2, 2) and (6,
    // 6), and the mean is (4, 4).
    Start(op, surface, Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6)));
    ASSERT_EQ(op.GetTransformROIs().size(), 2u);
    // Region 0 is either block; x0 is the lower x of its cells.
    const Wm4::Vector3f vCentre0 = op.GetTransformROIs()[0].vCentroid;
    // Which block becomes region 0 is not fixed, so the expected values are derived from its
    // centre: 2 gives x0 = 1, and 6 gives x0 = 5.
    const double x0 = vCentre0.X() < 4.0f ? 1.0 : 5.0;
    EXPECT_LT((vCentre0 - Wm4::Vector3f(float(x0) + 1.0f, float(x0) + 1.0f, 0.0f)).Length(), 1e-5f);
    EXPECT_LT((op.GetPivotFrame().GetOrigin() - Wm4::Vector3f(4.0f, 4.0f, 0.0f)).Length(), 1e-5f);
    // With the shared origin off, the pivot moves from the mean of the regions to the centre of
    // region 0. Turning the shared frame off as well leaves it there.
    op.SetUseSharedOrigin(false);
    EXPECT_LT((op.GetPivotFrame().GetOrigin() - vCentre0).Length(), 1e-5f);
    op.SetSharedFrame(false);
    EXPECT_LT((op.GetPivotFrame().GetOrigin() - vCentre0).Length(), 1e-5f);
    op.SetTranslation(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    op.SetRotation(RotationZ(90.0f));
    const xgm::Frame3f moved = op.GetTransformedPivotFrame();
    // The rotation turns about the pivot itself, so it does not shift the origin: only the
    // translation shows here, and only the rotation shows in the X axis below.
    EXPECT_LT((moved.GetOrigin() - vCentre0 - Wm4::Vector3f(1.0f, 0.0f, 0.0f)).Length(), 1e-5f);
    const xgm::Frame3f pivot = op.GetPivotFrame();
    EXPECT_LT((moved.GetAxisX() - RotationZ(90.0f) * pivot.GetAxisX()).Length(), 1e-5f);

    double fMin = 0.0, fMax = 0.0;
    // Without the shared frame the extents cover region 0 alone, x0 to x0 + 2. With it they cover
    // both blocks, 1 to 7. The coordinates are small whole numbers, so exact comparison is fine.
    op.GetExtentsAlongAxis(Wm4::Vector3f(1.0f, 0.0f, 0.0f), fMin, fMax);
    EXPECT_EQ(fMin, x0);
    EXPECT_EQ(fMax, x0 + 2.0);
    op.SetSharedFrame(true);
    op.GetExtentsAlongAxis(Wm4::Vector3f(1.0f, 0.0f, 0.0f), fMin, fMax);
    EXPECT_EQ(fMin, 1.0);
    EXPECT_EQ(fMax, 7.0);
}

// Without a shared frame, region 0's turn about its Z axis turns every region
// about its own Z axis, and its lift along Z lifts each along its own normal.
TEST(FaceTransform, RegionZerosMotionIsCarriedToTheOtherRegions)
{
    xgm::GSurface surface;
    AddSphere(*surface.GetMesh());
    MeshFacesTransform op;
    Start(op, surface, SpherePoles(*surface.GetMesh()));
    ASSERT_EQ(op.GetTransformROIs().size(), 2u);
    // Both switches are needed: otherwise the regions would turn in one common frame or about one
    // common origin.
    op.SetSharedFrame(false);
    op.SetUseSharedOrigin(false);
    const float fAngle = 30.0f * kPi / 180.0f;
    op.SetRotation(RotationZ(30.0f));
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 0.5f));
    ASSERT_TRUE(op.Validate(false));
    for (unsigned i = 0; i < 2; ++i) {
        const xgm::Frame3f& f = op.GetTransformROIs()[i].Frame;
        // The expected motion is built from the region's own frame: turn about its Z axis through
        // its origin, then lift by 0.5 along that same axis.
        const Wm4::Matrix3f R(f.GetZAxis(), fAngle);
        ExpectMovedFaces(op, i, [&](const Wm4::Vector3f& p) {
            return R * (p - f.GetOrigin()) + f.GetOrigin() + f.GetZAxis() * 0.5f;
        }, 1e-4f);
    }
    // The poles' normals are opposite: the caps turn opposite ways in the world.
    EXPECT_LT(op.GetTransformROIs()[0].Frame.GetZAxis().Dot(op.GetTransformROIs()[1].Frame.GetZAxis()), -0.99f);
}

// ---- Output, change type and region recomputation --------------------------------------------

TEST(FaceTransform, OutputIsTheMovedFacesOnly)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    MeshFacesTransform op;
    // The blocks have 2 x 2 and 2 x 3 cells, which makes 8 + 12 = 20 selected triangles in two
    // separate regions.
    const std::set<unsigned> sel = Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 4, 6));
    Start(op, surface, sel);
    EXPECT_EQ(op.GetChangeType(), xgm::MultiComponentMeshEdit::ReplaceRegions);
    // Read before the change is computed, so a triangle group at or above this number must have
    // been made by the edit.
    const unsigned nFirstGroup = surface.GetMesh()->GetNextGroupID();
    op.SetTranslation(Wm4::Vector3f(0.3f, 0.0f, 0.8f));
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    // The count is compared instead of the ids, since the regions are replaced in the surface. The
    // loops below use the groups to show that no strip triangle is among the output.
    EXPECT_EQ(op.GetOutputTriangles().size(), sel.size());
    std::set<unsigned> sStripGroups;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (mesh.GetTriangleGroup(*it) >= nFirstGroup) {
            sStripGroups.insert(mesh.GetTriangleGroup(*it));
            EXPECT_EQ(op.GetOutputTriangles().count(*it), 0u) << *it;
        }
    }
    // One new group per strip.
    EXPECT_EQ(sStripGroups.size(), 2u);
    for (unsigned tID : op.GetOutputTriangles()) {
        // The moved faces keep groups from before the edit, so their groups stay distinct from
        // those of the strips.
        EXPECT_LT(mesh.GetTriangleGroup(tID), nFirstGroup);
    }
}

TEST(FaceTransform, RegionRecomputationResetsTheTransformsAndKeepsTheParameters)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    MeshFacesTransform op;
    const std::set<unsigned> sel = Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 4, 6));
    Start(op, surface, sel);
    op.SetHarden(0.4f);
    op.SetFixBoundary(true);
    op.SetSharedFrame(false);
    op.SetTranslation(Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    // The overload with an index changes region 1 alone, which the two reads below confirm.
    op.SetScale(1, Wm4::Vector3f(2.0f, 2.0f, 2.0f));
    op.SetRotation(RotationZ(45.0f));
    EXPECT_EQ(op.GetScale(0), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(op.GetScale(1), Wm4::Vector3f(2.0f, 2.0f, 2.0f));

    // Two ways lead to the same recomputation: selecting the same triangles again takes effect at
    // once, while InvalidateROI waits for the next Validate.
    for (int nWay = 0; nWay < 2; ++nWay) {
        if (nWay == 0) {
            ASSERT_TRUE(op.SetEditTriangles(sel));
        } else {
            // The first pass has already reset the transforms, so a new translation is set to give
            // the second pass something to clear.
            op.SetTranslation(Wm4::Vector3f(1.0f, 2.0f, 3.0f));
            op.InvalidateROI();
            EXPECT_TRUE(op.Validate(false));
        }
        for (unsigned i = 0; i < 2; ++i) {
            EXPECT_EQ(op.GetTranslation(i), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(op.GetScale(i), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
            EXPECT_EQ(op.GetRotation(i), Wm4::Matrix3f::IDENTITY);
            // The frames are rebuilt along with the regions, so their origins sit on the centres
            // again.
            EXPECT_LT((op.GetTransformROIs()[i].Frame.GetOrigin() - op.GetTransformROIs()[i].vCentroid).Length(), 1e-6f);
        }
        // These three belong to the operator and not to a region, so the recomputation must keep
        // the values set before the loop.
        EXPECT_FLOAT_EQ(op.GetHarden(), 0.4f);
        EXPECT_TRUE(op.GetFixBoundary());
        EXPECT_FALSE(op.GetSharedFrame());
    }
    // Harden is limited to the range 0 to 1, so 7 becomes 1. NaN, which would slip through a plain
    // pair of comparisons, must end as 0.
    op.SetHarden(7.0f);
    EXPECT_EQ(op.GetHarden(), 1.0f);
    op.SetHarden(std::nanf(""));
    EXPECT_EQ(op.GetHarden(), 0.0f);
}

// ---- Strip textures -------------------------------------------------------------------------

// The textured grid whose UV layer is scaled by fUVScale (texel density 8 x fUVScale per unit).
void TexturedGridScaled(xgm::GSurface& surface, float fUVScale)
{
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    AddTexture(surface);
    xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, false);
    for (auto it = pLayer->VerticesBegin(); it != pLayer->VerticesEnd(); ++it) {
        // Scales the stored UVs in place through the reference. The surface keeps its size, so the
        // texels per unit change by the same factor: 0.25 turns 8 into 2.
        pLayer->GetVertexRef(*it) *= fUVScale;
    }
}

TEST(FaceTransformTexture, NoImagesWithoutUVsOrWithoutAMaterialSet)
{
    for (int nCase = 0; nCase < 2; ++nCase) {
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.0f);
        if (nCase == 1) {
            // UVs, but no material set.
            surface.GetUVLayer(0, true)->BuildFromVertexUVs(*surface.GetMesh(), 0);
            // Confirms the starting point: with false, GetMaterialSet gives nothing back when the
            // surface has no set.
            ASSERT_FALSE(surface.GetMaterialSet(false));
        }
        MeshFacesTransform op;
        Start(op, surface, Block(8, 3, 4, 3, 4));
        op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
        ASSERT_TRUE(op.Validate(true));
        for (const auto& join : op.GetTransformROIs()[0].vJoins) {
            EXPECT_FALSE(join.pImage) << nCase;
        }
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        // Computing the change without textures must not create a material set as a side effect.
        EXPECT_FALSE(surface.GetMaterialSet(false)) << nCase;
    }
}

TEST(FaceTransformTexture, SampleFunctionReadsTheRampAtUAndIgnoresV)
{
    xgm::JoinMeshSampleFunction f;
    f.m_Lerp.AddValue(0.0f, Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    f.m_Lerp.AddValue(0.5f, Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    // The scale multiplies u before the ramp is read. At 1, u = 0.25 falls halfway between the
    // stops at 0 and 0.5 and gives an even mix of both colours.
    f.m_fScale = 1.0f;
    EXPECT_EQ(f.Evaluate(0.25f, 0.0f), f.Evaluate(0.25f, 0.9f));
    EXPECT_EQ(f.Evaluate(0.25f, 0.3f), Wm4::Vector4f(0.5f, 0.0f, 0.5f, 1.0f));
    // Outside the stops the ramp holds its end colours and does not extrapolate: -1 reads the
    // first, 3 the last.
    EXPECT_EQ(f.Evaluate(Wm4::Vector2f(-1.0f, 0.5f)), Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(f.Evaluate(3.0f, 0.5f), Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    f.m_fScale = 2.0f;
    // 0.125 * 2 = 0.25, the same place on the ramp as above, so the same colour is expected.
    EXPECT_EQ(f.Evaluate(0.125f, 0.7f), Wm4::Vector4f(0.5f, 0.0f, 0.5f, 1.0f));
}

// The two halves of the textured grid in two colours: the strip texture shows
// the loop's colours, each image column one colour from bottom to top.
TEST(FaceTransformTexture, StripImageShowsTheLoopColoursConstantAcrossTheStrip)
{
    xgm::GSurface surface;
    TexturedGridScaled(surface, 1.0f);
    const unsigned char red[4] = {220, 20, 20, 255};
    const unsigned char blue[4] = {20, 20, 220, 255};
    // Paints the maps red first, then the block below turns the map of material 1 blue, so the
    // loop crosses from one colour to the other.
    PaintMaps(surface, red);
    {
        xgm::Image& map = *surface.GetMaterialSet()->GetMaterial(1)->DiffuseMap();
        for (unsigned y = 0; y < map.Height(); ++y) {
            for (unsigned x = 0; x < map.Width(); ++x) {
                std::copy(blue, blue + 4, map.GetPixel(x, y));
            }
        }
    }
    MeshFacesTransform op;
    // The 4 x 4 block spans the middle of the grid, so its loop of 16 edges runs through both
    // halves.
    Start(op, surface, Block(8, 2, 5, 2, 5));
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 2.0f));
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(op.Validate(true));
    EXPECT_NE(capture.Text().find("[MeshFacesTransform::FinalizeEdit] Sampling time took "), std::string::npos);
    const auto& joins = op.GetTransformROIs()[0].vJoins;
    ASSERT_EQ(joins.size(), 1u);
    ASSERT_TRUE(joins[0].pImage);
    const xgm::Image& image = *joins[0].pImage;
    EXPECT_EQ(image.Channels(), 4u);
    // Texel density 8 per unit along a loop of 16: 128 texels, plus the border.
    EXPECT_GE(image.Width(), 128u);
    // Columns of one pure colour at mid height keep it from bottom to top.
    int nRed = 0, nBlue = 0;
    for (unsigned x = 0; x < image.Width(); ++x) {
        const unsigned char* pMid = image.GetPixel(x, image.Height() / 2);
        // The limits lie just beside the painted values 220 and 20, so columns in which the two
        // colours blend are counted as neither and skipped.
        const bool bRed = pMid[0] > 215 && pMid[2] < 25;
        const bool bBlue = pMid[2] > 215 && pMid[0] < 25;
        nRed += bRed ? 1 : 0;
        nBlue += bBlue ? 1 : 0;
        if (!bRed && !bBlue) {
            continue;
        }
        for (unsigned y = 0; y < image.Height(); ++y) {
            const unsigned char* p = image.GetPixel(x, y);
            // Both painted colours add up to 260, so a sum below 30 means the texel was not
            // covered by the strip.
            if (p[0] + p[1] + p[2] < 30) {
                continue;  // outside the strip
            }
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(int(p[k]), int(pMid[k]), 2) << x << "," << y;
            }
        }
    }
    // Keeps the loop above from passing emptily: enough columns of both colours must actually have
    // been compared.
    EXPECT_GT(nRed, 20);
    EXPECT_GT(nBlue, 20);

    const size_t nMaterialsBefore = surface.GetMaterialSet()->GetMaterialCount();
    // Taken before the change, to be matched after the undo, and the bytes taken after it are
    // matched again by the redo. Both directions are thus checked exactly, including the material
    // that comes and goes.
    const std::vector<unsigned char> before = StoredBytes(surface);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    const std::vector<unsigned char> after = StoredBytes(surface);
    // The image does not fit the 64-texel atlases: a generated material takes it.
    EXPECT_EQ(surface.GetMaterialSet()->GetMaterialCount(), nMaterialsBefore + 1);
    change.Apply(surface, false, true);
    EXPECT_EQ(surface.GetMaterialSet()->GetMaterialCount(), nMaterialsBefore);
    EXPECT_EQ(StoredBytes(surface), before);
    change.Apply(surface, true, true);
    EXPECT_EQ(StoredBytes(surface), after);
}

TEST(FaceTransformTexture, ShortLoopStillGivesTwoSamples)
{
    xgm::GSurface surface;
    // A texel density of 0.008 per unit: the step is 250, the loop 8 long.
    TexturedGridScaled(surface, 0.001f);
    MeshFacesTransform op;
    Start(op, surface, Block(8, 3, 4, 3, 4));
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(op.Validate(true));
    // At least two samples are taken even though the loop is far shorter than one step. The
    // expected text stops after the first digit of the step size, so how the number is printed
    // further on does not matter.
    EXPECT_NE(capture.Text().find("[MeshFacesTransform::FinalizeEdit] Loop has 2 samples, with stepsize 2"),
              std::string::npos)
        << capture.Text();
}

TEST(FaceTransformTexture, PatchWiderThanTheUnitSquareIsScaledToIt)
{
    xgm::GSurface surface;
    TexturedGridScaled(surface, 1.0f);
    // 16 texels per UV unit: the strip (128 texels long) is 8 units wide.
    surface.GetMaterialSet()->SetDefaultTextureSize(16);
    MeshFacesTransform op;
    Start(op, surface, Block(8, 2, 5, 2, 5));
    // One row is enough here, since the length of the loop and not the height of the strip is what
    // exceeds the unit square.
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(op.Validate(true));
    const auto& join = op.GetTransformROIs()[0].vJoins[0];
    // The strip's triangles have the same ids in the UV edit mesh as in the join, so the ids in
    // vJoinTriangles can be used on it directly.
    const auto& uv = op.GetUVROIs()[0].UVEditMesh;
    float fMax[2] = {0.0f, 0.0f};
    float fMin[2] = {1.0f, 1.0f};
    for (unsigned tID : join.vJoinTriangles) {
        const unsigned* pTri = uv.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 2; ++k) {
                fMax[k] = std::max(fMax[k], uv.GetVertexRef(pTri[j])[k]);
                fMin[k] = std::min(fMin[k], uv.GetVertexRef(pTri[j])[k]);
            }
        }
    }
    // 128 texels at 16 per unit would be 8 units wide, so the patch is shrunk until its width is
    // exactly 1. Its height then stays below 1.
    EXPECT_NEAR(fMax[0] - fMin[0], 1.0f, 1e-5f);
    EXPECT_LT(fMax[1] - fMin[1], 1.0f);
    ASSERT_TRUE(join.pImage);
    // The image shrinks together with the UVs: 16 texels for one unit, and at most 4 more for the
    // border.
    EXPECT_LE(join.pImage->Width(), 16u + 4u);
}

// A strip image small enough for one of the 64-texel atlases: the strip's
// UVs, made for maps of the default size 256, address the atlas's texels.
TEST(FaceTransformTexture, StripUVsFollowTheSizeOfTheMapThatTookTheImage)
{
    xgm::GSurface surface;
    // Texel density 2 per unit: the loop of 8 is 16 texels long.
    TexturedGridScaled(surface, 0.25f);
    MeshFacesTransform op;
    Start(op, surface, Block(8, 3, 4, 3, 4));
    op.SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    // Read before the change, so that the strip can be recognised afterwards by its new triangle
    // group.
    const unsigned nFirstGroup = surface.GetMesh()->GetNextGroupID();
    const size_t nMaterialsBefore = surface.GetMaterialSet()->GetMaterialCount();
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    // An unchanged count means that an existing atlas took the image and no material was generated
    // for it.
    EXPECT_EQ(surface.GetMaterialSet()->GetMaterialCount(), nMaterialsBefore);
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const xgm::UVLayerMesh& layer = *surface.GetUVLayer(0, false);
    float fMin = FLT_MAX, fMax = -FLT_MAX;
    int nStrip = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (mesh.GetTriangleGroup(*it) < nFirstGroup) {
            continue;
        }
        ++nStrip;
        ASSERT_TRUE(layer.IsTriangle(*it));
        // In the UV layer the triangle's group is the id of its material, which leads to the map
        // that these UVs address.
        const auto pMaterial = surface.GetMaterialSet()->GetMaterial(static_cast<int>(layer.GetTriangleGroup(*it)));
        ASSERT_TRUE(pMaterial && pMaterial->DiffuseMap());
        const float W = static_cast<float>(pMaterial->DiffuseMap()->Width());
        EXPECT_EQ(W, 64.0f);
        const unsigned* pTri = layer.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            // Turns u into texels of the map that is actually used, the unit in which the strip's
            // length is known.
            fMin = std::min(fMin, layer.GetVertexRef(pTri[j]).X() * W);
            fMax = std::max(fMax, layer.GetVertexRef(pTri[j]).X() * W);
        }
    }
    // One row over the loop of 8 edges gives 8 * 2 = 16 triangles, so the span below is measured
    // over the whole strip.
    EXPECT_EQ(nStrip, 16);
    // UVs left as made for a map of 256 would span 16 / 256 = 0.0625, which is just 4 texels on a
    // 64-texel atlas. The full 16 show that they were adjusted to the atlas.
    EXPECT_NEAR(fMax - fMin, 16.0f, 0.01f);
}

}  // namespace
