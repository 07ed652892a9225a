// Process-wide debug primitive lists and the probe.

#include <gtest/gtest.h>

#include "base/DebugGeometry.h"

namespace {

// The primitive lists are shared by the whole process. Clearing them before and after each test
// keeps the counts and the index 0 look-ups independent of what ran earlier.
class DebugGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearAll(); }
    void TearDown() override { ClearAll(); }
    static void ClearAll()
    {
        lgDebugClearPoints();
        lgDebugClearLines();
        lgDebugClearSpheres();
        lgDebugClearCylinders();
        lgDebugClearBoxes();
    }
};

TEST_F(DebugGeometryTest, BoxStoresPerAxisMinimumAndMaximum)
{
    // The corners are mixed on purpose: y runs from 5 down to 0, while x and z rise. Sorting each
    // axis by itself gives the minimum (1, 0, 2) and the maximum (3, 5, 4); keeping the corners
    // whole would leave 5 as the minimum of y.
    lgDebugAddBox(Wm4::Vector3f(1, 5, 2), Wm4::Vector3f(3, 0, 4), 0.1f, 0.2f, 0.3f);
    ASSERT_EQ(1u, xgm::GetDebugBoxes().size());
    const xgm::DebugBox& box = xgm::GetDebugBoxes()[0];
    const float afExpected[9] = {1, 0, 2, 3, 5, 4, 0.1f, 0.2f, 0.3f};
    const float* afStored = &box.fMinX;
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(afExpected[i], afStored[i]) << "float " << i;
    }
}

TEST_F(DebugGeometryTest, RecordsKeepTheDocumentedFloatOrder)
{
    // The radius 9 is passed fourth, before the colour, but is stored after it as the last of the
    // seven floats.
    lgDebugAddSphere(1, 2, 3, 9, 0.4f, 0.5f, 0.6f);
    // The arguments go point, radius, point, radius. The record holds both points first and then
    // the radii 7 and 8.
    lgDebugAddCylinder(Wm4::Vector3f(1, 2, 3), 7, Wm4::Vector3f(4, 5, 6), 8, 0.1f, 0.2f, 0.3f);
    lgDebugAddLineV(Wm4::Vector3f(1, 2, 3), Wm4::Vector3f(4, 5, 6), 0.7f, 0.8f, 0.9f);
    lgDebugAddPointV(Wm4::Vector3f(1, 2, 3), 0.1f, 0.2f, 0.3f);

    // The sizes leave no room for padding or further members. Adding a field to a record breaks
    // the build here, before the float-by-float comparisons run.
    static_assert(sizeof(xgm::DebugSphere) == 7 * sizeof(float), "sphere record");
    static_assert(sizeof(xgm::DebugCylinder) == 11 * sizeof(float), "cylinder record");
    static_assert(sizeof(xgm::DebugLine) == 9 * sizeof(float), "line record");
    static_assert(sizeof(xgm::DebugPoint) == 6 * sizeof(float), "point record");

    const float* afSphere = &xgm::GetDebugSpheres()[0].x;
    const float afSphereExpected[7] = {1, 2, 3, 0.4f, 0.5f, 0.6f, 9};  // radius last
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(afSphereExpected[i], afSphere[i]) << "sphere float " << i;

    const float* afCyl = &xgm::GetDebugCylinders()[0].x0;
    const float afCylExpected[11] = {1, 2, 3, 4, 5, 6, 7, 8, 0.1f, 0.2f, 0.3f};
    for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(afCylExpected[i], afCyl[i]) << "cylinder float " << i;

    const float* afLine = &xgm::GetDebugLines()[0].x0;
    const float afLineExpected[9] = {1, 2, 3, 4, 5, 6, 0.7f, 0.8f, 0.9f};
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(afLineExpected[i], afLine[i]) << "line float " << i;

    EXPECT_EQ(1u, xgm::GetDebugPoints().size());
}

TEST_F(DebugGeometryTest, ClearingOneListLeavesTheOthers)
{
    lgDebugClearBoxes();  // clearing an empty list is harmless
    // One primitive goes into each of the five lists, so a clear that reached too far would show
    // up as a count of 0 instead of 1.
    lgDebugAddPoint(0, 0, 0, 1, 1, 1);
    lgDebugAddLine(0, 0, 0, 1, 1, 1, 1, 1, 1);
    lgDebugAddSphere(0, 0, 0, 1, 1, 1, 1);
    lgDebugAddCylinder(Wm4::Vector3f::ZERO, 1, Wm4::Vector3f::UNIT_X, 1, 1, 1, 1);
    lgDebugAddBox(Wm4::Vector3f::ZERO, Wm4::Vector3f::ONE, 1, 1, 1);

    lgDebugClearBoxes();
    EXPECT_TRUE(xgm::GetDebugBoxes().empty());
    EXPECT_EQ(1u, xgm::GetDebugPoints().size());
    EXPECT_EQ(1u, xgm::GetDebugLines().size());
    EXPECT_EQ(1u, xgm::GetDebugSpheres().size());
    EXPECT_EQ(1u, xgm::GetDebugCylinders().size());
}

TEST_F(DebugGeometryTest, ProbeRoundTrips)
{
    lgDebugSetProbe(Wm4::Vector3f(1, 2, 3), 1.0f);
    Wm4::Vector3f vPoint;
    // Starts at a value other than the 1.0 that was set, so the comparison cannot pass unless the
    // call fills it in.
    float fScalar = 0;
    lgDebugGetProbe(vPoint, fScalar);
    EXPECT_EQ(Wm4::Vector3f(1, 2, 3), vPoint);
    EXPECT_EQ(1.0f, fScalar);

    // The pair has its own setter and getter, and the two points must come back in the order in
    // which they were given.
    lgDebugSetProbePair(Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1, 0));
    Wm4::Vector3f v0, v1;
    lgDebugGetProbePair(v0, v1);
    EXPECT_EQ(Wm4::Vector3f::UNIT_X, v0);
    EXPECT_EQ(Wm4::Vector3f::UNIT_Y, v1);
}

}  // namespace
