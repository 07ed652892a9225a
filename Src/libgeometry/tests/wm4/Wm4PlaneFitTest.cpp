// The orthogonal plane fit of the Wm4 layer: points on known planes give
// those planes back (normal up to sign), a slab of points gives its middle
// plane, and an empty set gives no plane, for float and double.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "wm4/Wm4ApprPlaneFit3.h"

namespace {

using Wm4::Vector3;

template <class Real>
class Wm4PlaneFitTest : public ::testing::Test
{
protected:
    static constexpr double kTol = sizeof(Real) == 4 ? 1e-4 : 1e-10;
};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Wm4PlaneFitTest, RealTypes);

// The fitted normal is unit, parallel to n, and the constant is n . p for the
// sign the fit chose.
template <class Real>
void ExpectPlane(const Wm4::Plane3<Real>& plane, const Vector3<Real>& n, const Vector3<Real>& p, double fTol)
{
    EXPECT_NEAR(plane.Normal.Length(), 1.0, fTol);
    const Real fSign = plane.Normal.Dot(n) < 0 ? Real(-1) : Real(1);
    EXPECT_NEAR(std::fabs(double(plane.Normal.Dot(n))), 1.0, fTol);
    EXPECT_NEAR(double(fSign * plane.Constant), double(n.Dot(p)), fTol);
}

TYPED_TEST(Wm4PlaneFitTest, PointsOnAPlaneGiveThatPlane)
{
    using Real = TypeParam;
    struct Case
    {
        Vector3<Real> n, p;
    };
    const Real s = Real(1) / std::sqrt(Real(3));
    const Case cases[] = {
        {Vector3<Real>(0, 0, 1), Vector3<Real>(0, 0, 0)},
        {Vector3<Real>(1, 0, 0), Vector3<Real>(2, 5, -1)},
        {Vector3<Real>(s, s, s), Vector3<Real>(1, 2, 3)},
        {Vector3<Real>(0, Real(0.6), Real(-0.8)), Vector3<Real>(-4, 1, 0.5)},
    };
    for (const Case& c : cases) {
        // Two in-plane directions from the normal.
        Vector3<Real> a = std::fabs(c.n.X()) < Real(0.9) ? Vector3<Real>(1, 0, 0) : Vector3<Real>(0, 1, 0);
        a = a - c.n * c.n.Dot(a);
        a.Normalize();
        const Vector3<Real> b = c.n.Cross(a);
        std::vector<Vector3<Real>> vPoints;
        for (int i = 0; i < 12; ++i) {
            const Real t = Real(0.5236) * Real(i);
            vPoints.push_back(c.p + a * (Real(2) * std::cos(t)) + b * std::sin(t));
        }
        const Wm4::Plane3<Real> plane = Wm4::OrthogonalPlaneFit3(int(vPoints.size()), vPoints.data());
        ExpectPlane(plane, c.n, c.p, this->kTol);
        for (const Vector3<Real>& q : vPoints)
            EXPECT_NEAR(double(plane.DistanceTo(q)), 0.0, this->kTol);
    }
}

// Points alternately 0.1 above and below z = 1: the middle plane.
TYPED_TEST(Wm4PlaneFitTest, ASlabGivesItsMiddlePlane)
{
    using Real = TypeParam;
    std::vector<Vector3<Real>> vPoints;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j)
            vPoints.push_back(Vector3<Real>(Real(i), Real(j), Real(1) + Real(((i + j) % 2) ? 0.1 : -0.1)));
    }
    const Wm4::Plane3<Real> plane = Wm4::OrthogonalPlaneFit3(int(vPoints.size()), vPoints.data());
    ExpectPlane(plane, Vector3<Real>(0, 0, 1), Vector3<Real>(0, 0, 1), this->kTol);
}

TYPED_TEST(Wm4PlaneFitTest, NoPointsGiveNoPlane)
{
    using Real = TypeParam;
    const Wm4::Plane3<Real> plane = Wm4::OrthogonalPlaneFit3<Real>(0, nullptr);
    EXPECT_EQ(plane.Normal, Vector3<Real>::ZERO);
    EXPECT_EQ(plane.Constant, Real(0));
}

}  // namespace
