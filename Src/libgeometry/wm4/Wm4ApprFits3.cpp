#include "wm4/Wm4ApprFits3.h"

#include <vector>

#include "Wm5ApprCylinderFit3.h"
#include "Wm5ApprQuadraticFit3.h"
#include "Wm5ApprSphereFit3.h"
#include "Wm5ContBox3.h"
#include "Wm5ContMinBox3.h"
#include "Wm5Sphere3.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

namespace {

template <class Real>
std::vector<Wm5::Vector3<Real>> ToWm5Points(int iQuantity, const Vector3<Real>* akPoint)
{
    std::vector<Wm5::Vector3<Real>> vPoints;
    if (iQuantity <= 0 || akPoint == nullptr) {
        return vPoints;
    }
    vPoints.reserve(size_t(iQuantity));
    for (int i = 0; i < iQuantity; ++i) {
        vPoints.push_back(Wm5Bridge::ToWm5(akPoint[i]));
    }
    return vPoints;
}

template <class Real>
Box3<Real> FromWm5Box(const Wm5::Box3<Real>& b)
{
    return Box3<Real>(Wm5Bridge::FromWm5(b.Center), Wm5Bridge::FromWm5(b.Axis[0]), Wm5Bridge::FromWm5(b.Axis[1]),
                      Wm5Bridge::FromWm5(b.Axis[2]), b.Extent[0], b.Extent[1], b.Extent[2]);
}

}  // namespace

template <class Real>
Real CylinderFit3(int iQuantity, const Vector3<Real>* akPoint, Vector3<Real>& rkCenter, Vector3<Real>& rkAxis,
                  Real& rfRadius, Real& rfHeight, bool bInputsAreInitialGuess)
{
    std::vector<Wm5::Vector3<Real>> vPoints = ToWm5Points(iQuantity, akPoint);
    if (vPoints.empty()) {
        return Real(0);
    }
    Wm5::Vector3<Real> kCenter = Wm5Bridge::ToWm5(rkCenter);
    Wm5::Vector3<Real> kAxis = Wm5Bridge::ToWm5(rkAxis);
    Real fRadius = rfRadius, fHeight = rfHeight;
    Wm5::CylinderFit3<Real> kFit(iQuantity, vPoints.data(), kCenter, kAxis, fRadius, fHeight,
                                 bInputsAreInitialGuess);
    rkCenter = Wm5Bridge::FromWm5(kCenter);
    rkAxis = Wm5Bridge::FromWm5(kAxis);
    rfRadius = fRadius;
    rfHeight = fHeight;
    return Real(kFit);
}

template <class Real>
bool SphereFit3(int iQuantity, const Vector3<Real>* akPoint, int iMaxIterations, Sphere3<Real>& rkSphere)
{
    std::vector<Wm5::Vector3<Real>> vPoints = ToWm5Points(iQuantity, akPoint);
    if (vPoints.empty()) {
        return false;
    }
    Wm5::Sphere3<Real> kSphere(Wm5Bridge::ToWm5(rkSphere.Center), rkSphere.Radius);
    const bool bConverged = Wm5::SphereFit3<Real>(iQuantity, vPoints.data(), iMaxIterations, kSphere, false);
    rkSphere.Center = Wm5Bridge::FromWm5(kSphere.Center);
    rkSphere.Radius = kSphere.Radius;
    return bConverged;
}

template <class Real>
Real QuadraticSphereFit3(int iQuantity, const Vector3<Real>* akPoint, Vector3<Real>& rkCenter, Real& rfRadius)
{
    std::vector<Wm5::Vector3<Real>> vPoints = ToWm5Points(iQuantity, akPoint);
    if (vPoints.empty()) {
        return Real(0);
    }
    Wm5::Vector3<Real> kCenter;
    Real fRadius = Real(0);
    const Real fError = Wm5::QuadraticSphereFit3<Real>(iQuantity, vPoints.data(), kCenter, fRadius);
    rkCenter = Wm5Bridge::FromWm5(kCenter);
    rfRadius = fRadius;
    return fError;
}

template <class Real>
Box3<Real> ContAlignedBox(int iQuantity, const Vector3<Real>* akPoint)
{
    std::vector<Wm5::Vector3<Real>> vPoints = ToWm5Points(iQuantity, akPoint);
    if (vPoints.empty()) {
        return Box3<Real>();
    }
    return FromWm5Box(Wm5::ContAlignedBox<Real>(iQuantity, vPoints.data()));
}

template <class Real>
Box3<Real> ContOrientedBox(int iQuantity, const Vector3<Real>* akPoint)
{
    std::vector<Wm5::Vector3<Real>> vPoints = ToWm5Points(iQuantity, akPoint);
    if (vPoints.empty()) {
        return Box3<Real>();
    }
    return FromWm5Box(Wm5::ContOrientedBox<Real>(iQuantity, vPoints.data()));
}

template <class Real>
Box3<Real> ContMinBox(int iQuantity, const Vector3<Real>* akPoint, Real fEpsilon)
{
    std::vector<Wm5::Vector3<Real>> vPoints = ToWm5Points(iQuantity, akPoint);
    if (vPoints.empty()) {
        return Box3<Real>();
    }
    const Wm5::Box3<Real> kBox = Wm5::MinBox3<Real>(iQuantity, vPoints.data(), fEpsilon, Wm5::Query::QT_REAL);
    return FromWm5Box(kBox);
}

#define WM4_APPR_FITS_INST(R)                                                                                          \
    template R CylinderFit3<R>(int, const Vector3<R>*, Vector3<R>&, Vector3<R>&, R&, R&, bool);                       \
    template bool SphereFit3<R>(int, const Vector3<R>*, int, Sphere3<R>&);                                            \
    template R QuadraticSphereFit3<R>(int, const Vector3<R>*, Vector3<R>&, R&);                                       \
    template Box3<R> ContAlignedBox<R>(int, const Vector3<R>*);                                                       \
    template Box3<R> ContOrientedBox<R>(int, const Vector3<R>*);                                                      \
    template Box3<R> ContMinBox<R>(int, const Vector3<R>*, R);
WM4_APPR_FITS_INST(float)
WM4_APPR_FITS_INST(double)
#undef WM4_APPR_FITS_INST

}  // namespace Wm4
