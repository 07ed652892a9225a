/*
 * Checks the records that a curve deformer builds for a closed loop, and the list of position
 * constraints it keeps beside them. SetCurve comes before everything else in each test: it makes
 * one record per loop point, with neighbours, weights and offset, and starts an empty constraint
 * list. The tests then read both through GetPointInfo and GetConstraints.
 */
#include "mesh_processing/LaplacianCurveDeformer.h"

#include <gtest/gtest.h>

namespace {

using xgm::LaplacianCurveDeformer;
using xgm::PolyLoop3f;

TEST(LaplacianCurveDeformer, TwoPointLoopHasTheOtherPointTwiceWithHalfWeights)
{
    PolyLoop3f loop;
    loop.AppendVertex(Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    loop.AppendVertex(Wm4::Vector3f(4.0f, 0.0f, -1.0f));
    LaplacianCurveDeformer deformer;
    deformer.SetCurve(&loop);
    const auto& info = deformer.GetPointInfo();
    ASSERT_EQ(info.size(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        // With two points the previous and the next one are the same, so the id appears twice and
        // the two halves still add up to 1. The offset is then simply the other point minus this
        // one: (3, -2, -4) for point 0.
        EXPECT_EQ(info[i].vNeighbours, (std::vector<unsigned>{1u - i, 1u - i}));
        EXPECT_EQ(info[i].vWeights, (std::vector<float>{0.5f, 0.5f}));
        EXPECT_EQ(info[i].vOffset, loop.GetVertex(1 - i) - loop.GetVertex(i));
    }
}

TEST(LaplacianCurveDeformer, LoopPointsHaveUmbrellaOffsets)
{
    PolyLoop3f loop;
    for (const Wm4::Vector3f& p : {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(2, 2, 0),
                                   Wm4::Vector3f(0, 2, 0)}) {
        loop.AppendVertex(p);
    }
    LaplacianCurveDeformer deformer;
    deformer.SetCurve(&loop);
    const auto& info = deformer.GetPointInfo();
    ASSERT_EQ(info.size(), 4u);
    // The previous point comes first, then the next, and both wrap around the end of the loop.
    EXPECT_EQ(info[0].vNeighbours, (std::vector<unsigned>{3u, 1u}));
    EXPECT_EQ(info[2].vNeighbours, (std::vector<unsigned>{1u, 3u}));
    // The offset is the mean of the neighbours minus the point: (0, 2, 0) and (2, 0, 0) average to
    // (1, 1, 0), from which point 0 subtracts nothing and point 2 subtracts (2, 2, 0).
    EXPECT_EQ(info[0].vOffset, Wm4::Vector3f(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(info[2].vOffset, Wm4::Vector3f(-1.0f, -1.0f, 0.0f));

    // Short loops are safe: one point has no neighbour, none has no record.
    PolyLoop3f single;
    single.AppendVertex(Wm4::Vector3f(1, 1, 1));
    deformer.SetCurve(&single);
    ASSERT_EQ(deformer.GetPointInfo().size(), 1u);
    EXPECT_TRUE(deformer.GetPointInfo()[0].vNeighbours.empty());
    PolyLoop3f empty;
    deformer.SetCurve(&empty);
    EXPECT_TRUE(deformer.GetPointInfo().empty());
}

TEST(LaplacianCurveDeformer, ConstraintsAreKeptPerPointAndDroppedByANewCurve)
{
    PolyLoop3f loop;
    for (int i = 0; i < 5; ++i) {
        loop.AppendVertex(Wm4::Vector3f(static_cast<float>(i), static_cast<float>(i * i), 0.0f));
    }
    const std::vector<Wm4::Vector3f> before = loop.GetVertices();
    LaplacianCurveDeformer deformer;
    deformer.SetCurve(&loop);
    deformer.SetPositionConstraint(2, Wm4::Vector3f(9, 9, 9), 1.0f);
    deformer.SetPositionConstraint(4, Wm4::Vector3f(1, 1, 1), 2.0f);
    // The second call for point 2 replaces target and weight but keeps its place at the front of
    // the list.
    deformer.SetPositionConstraint(2, Wm4::Vector3f(7, 7, 7), 3.0f);
    ASSERT_EQ(deformer.GetConstraints().size(), 2u);
    EXPECT_EQ(deformer.GetConstraints()[0].vTarget, Wm4::Vector3f(7, 7, 7));
    EXPECT_EQ(deformer.GetConstraints()[0].fWeight, 3.0f);

    deformer.Solve();
    deformer.FixBoundary(1.0f);
    EXPECT_EQ(loop.GetVertices(), before);

    // Even the same loop counts as a new curve.
    deformer.SetCurve(&loop);
    EXPECT_TRUE(deformer.GetConstraints().empty());
    deformer.SetPositionConstraint(1, Wm4::Vector3f(0, 0, 0), 1.0f);
    deformer.ClearConstraints();
    EXPECT_TRUE(deformer.GetConstraints().empty());
}

}  // namespace
