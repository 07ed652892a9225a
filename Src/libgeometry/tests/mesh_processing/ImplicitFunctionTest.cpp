// The scalar-field interface: the default combined queries and how they
// follow an implementation's own combined evaluation.

#include <gtest/gtest.h>

#include <cmath>

#include "mesh_processing/ImplicitFunction.h"

namespace {

using Wm4::Vector3f;

// Squared distance from the origin; counts the evaluations it is asked for.
class SquaredDistance : public xgm::ImplicitFunction
{
public:
    explicit SquaredDistance(float fIso) : xgm::ImplicitFunction(fIso) {}

    float Value(const Vector3f& p) const override
    {
        // The counters let the tests prove which functions a combined query went through, not only
        // that its numbers are right.
        ++m_nValueCalls;
        return p.SquaredLength();
    }
    Vector3f& Gradient(const Vector3f& p, Vector3f& vGradient) const override
    {
        ++m_nGradientCalls;
        vGradient = p * 2.0f;
        return vGradient;
    }
    int GetSeedCount() const override { return 1; }
    void GetSeedPoints(float* pPoints, int& nCount, int nCapacity) const override
    {
        // The count is in floats, not points: one seed point gives 3. Set to 0 first, it stays 0
        // when the buffer cannot hold a whole point.
        nCount = 0;
        if (nCapacity >= 3) {
            // The seed lies on the iso surface: for an iso value of 4 it is (2, 0, 0), whose
            // squared length is 4.
            pPoints[0] = std::sqrt(m_fIsoValue);
            pPoints[1] = pPoints[2] = 0.0f;
            nCount = 3;
        }
    }

    mutable int m_nValueCalls = 0;
    mutable int m_nGradientCalls = 0;
};

// The same field, evaluated once for both value and gradient.
class SquaredDistanceInOne : public SquaredDistance
{
public:
    using SquaredDistance::SquaredDistance;
    void ValueAndGradient(const Vector3f& p, Vector3f& vGradient, float& fValue) const override
    {
        // Works without Value and Gradient, so their inherited counters stay at 0.
        ++m_nCombinedCalls;
        fValue = p.SquaredLength();
        vGradient = p * 2.0f;
    }
    mutable int m_nCombinedCalls = 0;
};

TEST(ImplicitFunctionTest, DefaultCombinedQueriesUseValueAndGradient)
{
    SquaredDistance f(4.0f);
    EXPECT_EQ(4.0f, f.GetIsoValue());
    Vector3f vGradient;
    float fValue = 0.0f;
    f.ValueAndGradient(Vector3f(1, 2, 3), vGradient, fValue);
    // 1 + 4 + 9 = 14. The next query subtracts the iso value of 4 and gives 10, with the gradient
    // unchanged.
    EXPECT_EQ(14.0f, fValue);
    EXPECT_EQ(Vector3f(2, 4, 6), vGradient);
    EXPECT_EQ(1, f.m_nValueCalls);
    EXPECT_EQ(1, f.m_nGradientCalls);

    f.ValueAndGradientFromIso(Vector3f(1, 2, 3), vGradient, fValue);
    EXPECT_EQ(10.0f, fValue);
    EXPECT_EQ(Vector3f(2, 4, 6), vGradient);
}

TEST(ImplicitFunctionTest, ValueFromIsoFollowsAnOverriddenCombinedEvaluation)
{
    SquaredDistanceInOne f(1.0f);
    Vector3f vGradient;
    float fValue = 0.0f;
    f.ValueAndGradientFromIso(Vector3f(0, 0, 3), vGradient, fValue);
    // 9 - 1 = 8. The counters below show that the value came from the override, in one call.
    EXPECT_EQ(8.0f, fValue);
    EXPECT_EQ(Vector3f(0, 0, 6), vGradient);
    EXPECT_EQ(1, f.m_nCombinedCalls);
    EXPECT_EQ(0, f.m_nValueCalls);
    EXPECT_EQ(0, f.m_nGradientCalls);
}

}  // namespace
