/*
 * Converts the points to Wild Magic 5 vectors, lets that library fit the plane, and converts the
 * result back.
 */
#include "wm4/Wm4ApprPlaneFit3.h"

#include <vector>

#include "Wm5ApprPlaneFit3.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
Plane3<Real> OrthogonalPlaneFit3(int iQuantity, const Vector3<Real>* akPoint)
{
    // Must precede the reserve: a negative count cast to size_t would be enormous.
    if (iQuantity < 1 || akPoint == nullptr) {
        return Plane3<Real>();
    }
    std::vector<Wm5::Vector3<Real>> vPoints;
    vPoints.reserve(static_cast<size_t>(iQuantity));
    for (int i = 0; i < iQuantity; ++i) {
        vPoints.push_back(Wm5Bridge::ToWm5(akPoint[i]));
    }
    const Wm5::Plane3<Real> kPlane = Wm5::OrthogonalPlaneFit3<Real>(iQuantity, vPoints.data());
    return Plane3<Real>(Wm5Bridge::FromWm5(kPlane.Normal), kPlane.Constant);
}

// The template body is visible only here, so another Real type needs its own instantiation, or
// callers fail to link.
template Plane3<float> OrthogonalPlaneFit3<float>(int, const Vector3<float>*);
template Plane3<double> OrthogonalPlaneFit3<double>(int, const Vector3<double>*);

}  // namespace Wm4
