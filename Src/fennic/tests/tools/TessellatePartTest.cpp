// Slab walls and caps from slice contours: the band of a square and its
// normals, a thickness of 0 and mirroring, contours too short for a band;
// loops grouped into complexes with the holes the orientation gives, seeds
// counted per complex, and a clockwise first loop refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "tools/TessellatePart.h"

namespace {

using TessellatePart::Loop;
using TessellatePart::LoopSet;
using TessellatePart::MeshList;
using Wm4::Vector2d;
using Wm4::Vector3f;

// A square of side s centred at (cx, cy), counter-clockwise unless told.
Loop Square(double cx, double cy, double s, bool bClockwise = false)
{
    const double h = s / 2.0;
    Loop loop{Vector2d(cx - h, cy - h), Vector2d(cx + h, cy - h), Vector2d(cx + h, cy + h), Vector2d(cx - h, cy + h)};
    if (bClockwise) {
        std::reverse(loop.begin(), loop.end());
    }
    return loop;
}

Vector3f TriangleCentroid(const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    Vector3f p[3];
    mesh.GetTriVertices(tID, p);
    return (p[0] + p[1] + p[2]) / 3.0f;
}

TEST(TessellatePartWalls, ASquareGivesAnOutwardBandBetweenPlusAndMinusHalfTheThickness)
{
    struct Case {
        bool bMirror;
        float fFacing;  // +1 outward, -1 inward
    };
    for (const Case& c : {Case{false, 1.0f}, Case{true, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << "mirror " << c.bMirror);
        MeshList vWalls;
        // Off the origin, so that mirroring shows.
        EXPECT_TRUE(TessellatePart::computeWalls({Square(2.5, 0.5, 1.0)}, vWalls, 0.2, c.bMirror));
        ASSERT_EQ(vWalls.size(), 1u);
        const xgm::VFTriangleMesh& wall = *vWalls[0];
        EXPECT_EQ(wall.GetVertexCount(), 8u);
        EXPECT_EQ(wall.GetTriangleCount(), 8u);
        const Vector3f vCentre(c.bMirror ? -2.5f : 2.5f, 0.5f, 0.0f);
        for (auto it = wall.VerticesBegin(); it != wall.VerticesEnd(); ++it) {
            Vector3f p, n;
            wall.GetVertex(*it, p, &n);
            EXPECT_NEAR(std::fabs(p[2]), 0.1f, 1e-6f);
            EXPECT_NEAR(std::fabs(p[0] - vCentre[0]), 0.5f, 1e-6f);
            Vector3f vOut = p - vCentre;
            vOut[2] = 0.0f;
            // Mirrored, they face inward with the triangles until the caller turns both.
            EXPECT_GT(c.fFacing * n.Dot(vOut), 0.0f) << "vertex normals point away from the centre";
            EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
        }
        for (auto it = wall.TrianglesBegin(); it != wall.TrianglesEnd(); ++it) {
            Vector3f vOut = TriangleCentroid(wall, *it) - vCentre;
            vOut[2] = 0.0f;
            EXPECT_GT(c.fFacing * wall.GetTriNormal(*it).Dot(vOut), 0.0f) << "triangle " << *it;
        }
    }
}

TEST(TessellatePartWalls, AThicknessOfZeroGivesEveryVertexTheNormalAlongX)
{
    MeshList vWalls;
    TessellatePart::computeWalls({Square(0, 0, 1)}, vWalls, 0.0, false);
    ASSERT_EQ(vWalls.size(), 1u);
    for (auto it = vWalls[0]->VerticesBegin(); it != vWalls[0]->VerticesEnd(); ++it) {
        Vector3f p, n;
        vWalls[0]->GetVertex(*it, p, &n);
        EXPECT_EQ(n, Vector3f(1.0f, 0.0f, 0.0f));
    }
}

TEST(TessellatePartWalls, LoopsTooShortForABandGiveNoMesh)
{
    MeshList vWalls;
    const LoopSet vLoops{Loop{}, Loop{Vector2d(0, 0), Vector2d(1, 0)}, Square(0, 0, 1)};
    TessellatePart::computeWalls(vLoops, vWalls, 0.2, false);
    EXPECT_EQ(vWalls.size(), 1u);
}

TEST(TessellatePartCaps, TwoSquaresAndAClockwiseSquareInsideTheFirstGiveTwoComplexesTheFirstHoled)
{
    // A large square, a square beside it, and a small clockwise square inside the first.
    const LoopSet vLoops{Square(0, 0, 4), Square(6, 0, 2), Square(0, 0, 1, true)};
    MeshList vCaps;
    std::vector<TessellatePart::CapComplexReport> vReport;
    ASSERT_TRUE(TessellatePart::computeCaps(vLoops, vCaps, false, &vReport));
    ASSERT_EQ(vCaps.size(), 1u);
    ASSERT_EQ(vReport.size(), 2u);
    // The first complex: the large square and its hole, one loop marked, one
    // seed; the second: the square beside it alone, counted within its own
    // complex and not against all three loops.
    EXPECT_EQ(vReport[0].nLoops, 2u);
    EXPECT_EQ(vReport[0].nMarked, 1u);
    EXPECT_EQ(vReport[0].nHoleSeeds, 1u);
    EXPECT_EQ(vReport[1].nLoops, 1u);
    EXPECT_EQ(vReport[1].nMarked, 1u);
    EXPECT_EQ(vReport[1].nHoleSeeds, 0u);

    const xgm::VFTriangleMesh& cap = *vCaps[0];
    ASSERT_GT(cap.GetTriangleCount(), 0u);
    int nInHole = 0, nInFirst = 0, nInSecond = 0;
    for (auto it = cap.TrianglesBegin(); it != cap.TrianglesEnd(); ++it) {
        const Vector3f c = TriangleCentroid(cap, *it);
        EXPECT_EQ(c[2], 0.0f) << "caps lie in z = 0";
        if (std::fabs(c[0]) < 0.3f && std::fabs(c[1]) < 0.3f) {  // the smoothed hole reaches 0.36
            ++nInHole;
        } else if (std::fabs(c[0]) < 2.0f) {
            ++nInFirst;
        } else if (std::fabs(c[0] - 6.0f) < 1.0f) {
            ++nInSecond;
        }
    }
    EXPECT_EQ(nInHole, 0);
    EXPECT_GT(nInFirst, 0);
    EXPECT_GT(nInSecond, 0);
}

TEST(TessellatePartCaps, AnInnerLoopRunningTheSameWayStaysFilled)
{
    const LoopSet vLoops{Square(0, 0, 4), Square(0, 0, 1)};
    MeshList vCaps;
    std::vector<TessellatePart::CapComplexReport> vReport;
    ASSERT_TRUE(TessellatePart::computeCaps(vLoops, vCaps, false, &vReport));
    ASSERT_EQ(vReport.size(), 1u);
    EXPECT_EQ(vReport[0].nMarked, 2u);
    EXPECT_EQ(vReport[0].nHoleSeeds, 0u);
    int nInside = 0;
    for (auto it = vCaps[0]->TrianglesBegin(); it != vCaps[0]->TrianglesEnd(); ++it) {
        const Vector3f c = TriangleCentroid(*vCaps[0], *it);
        nInside += std::fabs(c[0]) < 0.3f && std::fabs(c[1]) < 0.3f ? 1 : 0;
    }
    EXPECT_GT(nInside, 0);
}

TEST(TessellatePartCaps, AClockwiseFirstLoopIsRefused)
{
    MeshList vCaps;
    EXPECT_FALSE(TessellatePart::computeCaps({Square(0, 0, 4, true), Square(6, 0, 2)}, vCaps, false));
    EXPECT_TRUE(vCaps.empty());
    // Mirroring turns a counter-clockwise loop clockwise.
    EXPECT_FALSE(TessellatePart::computeCaps({Square(0, 0, 4)}, vCaps, true));
    EXPECT_TRUE(vCaps.empty());
}

TEST(TessellatePartCaps, ComplexesAndInteriorPointsOfSmallLoops)
{
    auto Polygon = [](const Loop& loop) {
        xgm::Polygon2f p;
        for (const Vector2d& v : loop) p.AppendVertex(Wm4::Vector2f(float(v[0]), float(v[1])));
        return p;
    };
    // A loop inside a hole is a hole of the outer complex too.
    const std::vector<xgm::Polygon2f> vLoops{Polygon(Square(0, 0, 1)), Polygon(Square(0, 0, 9)),
                                             Polygon(Square(0, 0, 4)), Polygon(Square(20, 0, 1))};
    std::vector<TessellatePart::LoopComplex> vComplexes;
    TessellatePart::ComputeLoopComplexes(vLoops, vComplexes);
    ASSERT_EQ(vComplexes.size(), 2u);
    EXPECT_EQ(vComplexes[0].nOuter, 1u);
    EXPECT_EQ(vComplexes[0].vHoles, (std::vector<unsigned>{2, 0}));
    EXPECT_EQ(vComplexes[1].nOuter, 3u);
    EXPECT_TRUE(vComplexes[1].vHoles.empty());
    EXPECT_FALSE(TessellatePart::ContainsLoop(vLoops[0], vLoops[1]));
    // A square and a triangle still get a point inside.
    for (const Loop& loop : {Square(3, 3, 1), Loop{Vector2d(0, 0), Vector2d(1, 0), Vector2d(0, 1)}}) {
        const xgm::Polygon2f polygon = Polygon(loop);
        Wm4::Vector2f p;
        ASSERT_TRUE(TessellatePart::FindInteriorPoint(polygon, p));
        EXPECT_TRUE(polygon.Contains(p));
    }
}

}  // namespace
