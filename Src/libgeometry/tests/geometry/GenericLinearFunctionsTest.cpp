// Key-interpolated ramps: linear between keys, clamped outside, steps at keys
// of equal parameter ordered by the bytes of their values, the empty ramp's
// marker and report, and the two-list blend.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "geometry/GenericLinearFunctions.h"
#include "platform/DebugOutput.h"

namespace {

using V4 = Wm4::Vector4f;

const V4 A(1.0f, 0.0f, 0.0f, 1.0f);
const V4 B(0.0f, 2.0f, 4.0f, 0.5f);

void ExpectNear(const V4& a, const V4& b, float fTol = 1e-6f)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(a[k], b[k], fTol) << "component " << k;
    }
}

V4 Mid(const V4& a, const V4& b)
{
    return V4((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, (a[3] + b[3]) / 2);
}

// The one of two values that comes first by its bytes as unsigned, first byte first.
bool BytesBefore(const V4& a, const V4& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), sizeof(float) * 4) < 0;
}

struct LerpCase
{
    float t;
    V4 expected;
};

TEST(GenericLerpFunctionTest, TwoKeysInterpolateBetweenAndClampOutside)
{
    xgm::GenericLerpFunction f;
    f.AddValue(10.0f, B);
    f.AddValue(0.0f, A);
    const LerpCase cases[] = {
        {5.0f, Mid(A, B)}, {-1.0f, A}, {0.0f, A}, {10.0f, B}, {11.0f, B},
        {2.5f, V4(0.75f, 0.5f, 1.0f, 0.875f)},
    };
    for (const LerpCase& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectNear(f.Evaluate(c.t), c.expected);
    }
    EXPECT_EQ(f.GetMinKey(), 0.0f);
    EXPECT_EQ(f.GetMaxKey(), 10.0f);
}

TEST(GenericLerpFunctionTest, OneKeyGivesItsValueEverywhere)
{
    xgm::GenericLerpFunction f;
    f.AddValue(3.0f, B);
    for (float t : {-1e30f, 0.0f, 3.0f, 4.0f, 1e30f}) {
        EXPECT_EQ(f.Evaluate(t), B) << t;
    }
}

TEST(GenericLerpFunctionTest, KeysAtOneParameterMakeAStepOrderedByValueBytes)
{
    // 0.5f and 2.0f as unsigned bytes: which comes first is decided by the
    // first differing byte in memory, not by the numbers.
    const V4 C(0.5f, 0.0f, 0.0f, 0.0f);
    const V4 E(2.0f, 0.0f, 0.0f, 0.0f);
    const V4 D(0.0f, 0.0f, 9.0f, 0.0f);
    const V4& first = BytesBefore(C, E) ? C : E;
    const V4& last = BytesBefore(C, E) ? E : C;
    for (bool bReversed : {false, true}) {
        xgm::GenericLerpFunction f;
        f.AddValue(2.0f, bReversed ? E : C);
        f.AddValue(2.0f, bReversed ? C : E);
        f.AddValue(4.0f, D);
        ASSERT_EQ(f.GetKeys().size(), 3u);
        EXPECT_EQ(f.Evaluate(2.0f), last);
        ExpectNear(f.Evaluate(1.999f), first);
        ExpectNear(f.Evaluate(3.0f), Mid(last, D));
    }
}

TEST(GenericLerpFunctionTest, TheSameKeyTwiceIsStoredOnce)
{
    xgm::GenericLerpFunction f;
    f.AddValue(1.0f, A);
    f.AddValue(5.0f, B);
    f.AddValue(1.0f, A);
    EXPECT_EQ(f.GetKeys().size(), 2u);
    EXPECT_EQ(f.GetMinKey(), 1.0f);
    EXPECT_EQ(f.GetMaxKey(), 5.0f);
}

TEST(GenericLerpFunctionTest, NoKeysGiveTheMarkerAndAReport)
{
    xgm::GenericLerpFunction f;
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(f.Evaluate(0.0f), V4(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    EXPECT_NE(capture.Text().find("! m_Values.empty()"), std::string::npos);
}

TEST(GenericLerpFunctionTest, PeriodicModeWrapsByWholePeriodsAndEndsWithoutWidth)
{
    xgm::GenericLerpFunction f;
    f.m_nMode = xgm::GenericLerpFunction::Periodic;
    f.AddValue(0.0f, A);
    f.AddValue(10.0f, B);
    xgm::DebugOutputCapture capture;
    ExpectNear(f.Evaluate(25.0f), Mid(A, B), 1e-5f);
    ExpectNear(f.Evaluate(-5.0f), Mid(A, B), 1e-5f);
    // Stepping by periods could never reach a t this far out, nor a range
    // without width; both must return.
    (void)f.Evaluate(1e30f);
    xgm::GenericLerpFunction g;
    g.m_nMode = xgm::GenericLerpFunction::Periodic;
    g.AddValue(1.0f, B);
    EXPECT_EQ(g.Evaluate(7.0f), B);
}

TEST(GenericBilerpFunctionTest, BlendsTheTwoListsBySecondParameter)
{
    const V4 C(0.0f, 0.0f, 1.0f, 0.0f), D(4.0f, 4.0f, 4.0f, 4.0f);
    xgm::GenericBilerpFunction f;
    f.AddValue0(0.0f, A);
    f.AddValue0(1.0f, B);
    f.AddValue1(0.0f, C);
    f.AddValue1(1.0f, D);
    const V4 mean((A[0] + B[0] + C[0] + D[0]) / 4, (A[1] + B[1] + C[1] + D[1]) / 4, (A[2] + B[2] + C[2] + D[2]) / 4,
                  (A[3] + B[3] + C[3] + D[3]) / 4);
    ExpectNear(f.Evaluate(0.5f, 0.5f), mean);
    ExpectNear(f.Evaluate(0.0f, 0.0f), A);
    ExpectNear(f.Evaluate(2.0f, 1.0f), D);
    // s is not limited to [0, 1].
    ExpectNear(f.Evaluate(0.0f, 2.0f), V4(2 * C[0] - A[0], 2 * C[1] - A[1], 2 * C[2] - A[2], 2 * C[3] - A[3]));
}

TEST(GenericBilerpFunctionTest, AnEmptyListIsReported)
{
    xgm::GenericBilerpFunction f;
    f.AddValue0(0.0f, A);
    xgm::DebugOutputCapture capture;
    (void)f.Evaluate(0.0f, 0.0f);
    EXPECT_NE(capture.Text().find("! m_Values0.empty() && ! m_Values1.empty()"), std::string::npos);
}

}  // namespace
