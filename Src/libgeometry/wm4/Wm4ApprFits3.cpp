#include "wm4/Wm4ApprFits3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "Wm5ApprCylinderFit3.h"
#include "Wm5ApprQuadraticFit3.h"
#include "Wm5ApprSphereFit3.h"
#include "Wm5ContBox3.h"
#include "Wm5ContMinBox3.h"
#include "Wm5Sphere3.h"
#include "wm4/Wm4ConvexHull2.h"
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

namespace {

// The minimum-volume box of points whose hull is three-dimensional: the best
// of the boxes with a face on a hull face (the minimum-area rectangle of the
// hull's vertices projected onto the face's plane, times their height above
// it; that rectangle has a side along an edge of the projection's outline)
// and the boxes whose axes run along three mutually orthogonal hull edges.
// Wild Magic's MinBox3 takes these candidates too, but it tries every triple
// of hull edges: for the 576 points of a 64-sided tube (its rings and rows
// repeat a few directions over a thousand edges) that took 33 s of an
// optimised build. Parallel edges give the same axes, so each direction is
// tried once here. It also stopped the program on the 26 points of a turned
// box with a grid on its faces (a failed assertion in its hull: the Debian
// build keeps them), and gave boxes of negative extent for a turned thin slab
// and another such box; the hulls here are this library's
// (Wm4ConvexHull3.h, Wm4ConvexHull2.h).
template <class Real>
bool MinBoxOfSolidHull(const std::vector<Vector3<Real>>& vPoints, Real fEpsilon, Box3<Real>& rkBox)
{
    const ConvexHull3<Real> kHull(vPoints, fEpsilon);
    if (kHull.GetDimension() != 3 || kHull.GetNumTriangles() == 0) {
        return false;
    }
    const std::vector<int>& vIndices = kHull.GetIndices();
    std::vector<int> vUnique(vIndices);
    std::sort(vUnique.begin(), vUnique.end());
    vUnique.erase(std::unique(vUnique.begin(), vUnique.end()), vUnique.end());

    Real fMinVolume = Math<Real>::MAX_REAL;
    std::set<std::pair<int, int>> edges;
    std::vector<Vector2<Real>> vProjected(vUnique.size());
    for (size_t f = 0; f + 2 < vIndices.size(); f += 3) {
        const int v[3] = {vIndices[f], vIndices[f + 1], vIndices[f + 2]};
        for (int k = 0; k < 3; ++k) {
            edges.insert(std::minmax(v[k], v[(k + 1) % 3]));
        }
        const Vector3<Real>& p0 = vPoints[size_t(v[0])];
        const Vector3<Real>& p1 = vPoints[size_t(v[1])];
        const Vector3<Real>& p2 = vPoints[size_t(v[2])];
        Vector3<Real> vNormal = (p1 - p0).Cross(p2 - p0);
        if (vNormal.Normalize() <= Real(0)) {
            continue;
        }
        // Axes across the normal: the one of X, Y, Z least along it, made
        // square to it.
        int nLeast = 0;
        for (int k = 1; k < 3; ++k) {
            if (std::fabs(vNormal[k]) < std::fabs(vNormal[nLeast])) {
                nLeast = k;
            }
        }
        Vector3<Real> vU(Real(0), Real(0), Real(0));
        vU[nLeast] = Real(1);
        vU = vU - vNormal * vNormal.Dot(vU);
        vU.Normalize();
        const Vector3<Real> vV = vNormal.Cross(vU);
        Real fMinHeight = Math<Real>::MAX_REAL, fMaxHeight = -Math<Real>::MAX_REAL;
        for (size_t i = 0; i < vUnique.size(); ++i) {
            const Vector3<Real> vDiff = vPoints[size_t(vUnique[i])] - p0;
            vProjected[i] = Vector2<Real>(vU.Dot(vDiff), vV.Dot(vDiff));
            const Real fHeight = vNormal.Dot(vDiff);
            fMinHeight = std::min(fMinHeight, fHeight);
            fMaxHeight = std::max(fMaxHeight, fHeight);
        }
        // The minimum-area rectangle has a side along an edge of the
        // projection's hull.
        const ConvexHull2<Real> kOutline(vProjected, fEpsilon);
        const std::vector<int>& vOutline = kOutline.GetIndices();
        if (kOutline.GetDimension() != 2 || vOutline.size() < 3) {
            continue;
        }
        const Real fHeight = fMaxHeight - fMinHeight;
        for (size_t i = 0; i < vOutline.size(); ++i) {
            Vector2<Real> vD =
                vProjected[size_t(vOutline[(i + 1) % vOutline.size()])] - vProjected[size_t(vOutline[i])];
            if (vD.Normalize() <= Real(0)) {
                continue;
            }
            const Vector2<Real> vPerp(-vD.Y(), vD.X());
            Real fMin[2] = {Math<Real>::MAX_REAL, Math<Real>::MAX_REAL};
            Real fMax[2] = {-Math<Real>::MAX_REAL, -Math<Real>::MAX_REAL};
            for (int j : vOutline) {
                const Real fDot[2] = {vD.Dot(vProjected[size_t(j)]), vPerp.Dot(vProjected[size_t(j)])};
                for (int k = 0; k < 2; ++k) {
                    fMin[k] = std::min(fMin[k], fDot[k]);
                    fMax[k] = std::max(fMax[k], fDot[k]);
                }
            }
            const Real fVolume = (fMax[0] - fMin[0]) * (fMax[1] - fMin[1]) * fHeight;
            if (fVolume < fMinVolume) {
                fMinVolume = fVolume;
                const Vector3<Real> vAxis0 = vU * vD.X() + vV * vD.Y();
                const Vector3<Real> vAxis1 = vU * vPerp.X() + vV * vPerp.Y();
                rkBox.Axis[0] = vAxis0;
                rkBox.Axis[1] = vAxis1;
                rkBox.Axis[2] = vNormal;
                rkBox.Extent[0] = Real(0.5) * (fMax[0] - fMin[0]);
                rkBox.Extent[1] = Real(0.5) * (fMax[1] - fMin[1]);
                rkBox.Extent[2] = Real(0.5) * fHeight;
                rkBox.Center = p0 + vAxis0 * (Real(0.5) * (fMin[0] + fMax[0])) +
                               vAxis1 * (Real(0.5) * (fMin[1] + fMax[1])) +
                               vNormal * (Real(0.5) * (fMinHeight + fMaxHeight));
            }
        }
    }

    // The hull's edge directions, each once: unit vectors turned so that their
    // largest component is positive, sorted, and those within rounding of an
    // earlier one dropped.
    std::vector<std::array<Real, 3>> vDirections;
    vDirections.reserve(edges.size());
    for (const auto& e : edges) {
        Vector3<Real> d = vPoints[size_t(e.second)] - vPoints[size_t(e.first)];
        if (d.Normalize() <= Real(0)) {
            continue;
        }
        int nLargest = 0;
        for (int k = 1; k < 3; ++k) {
            if (std::fabs(d[k]) > std::fabs(d[nLargest])) {
                nLargest = k;
            }
        }
        if (d[nLargest] < Real(0)) {
            d = -d;
        }
        vDirections.push_back({d[0], d[1], d[2]});
    }
    std::sort(vDirections.begin(), vDirections.end());
    const Real fSame = Real(64) * std::numeric_limits<Real>::epsilon();
    std::vector<Vector3<Real>> vAxes;
    for (const auto& d : vDirections) {
        const Vector3<Real> v(d[0], d[1], d[2]);
        bool bSeen = false;
        for (size_t j = vAxes.size(); j-- > 0 && !bSeen;) {
            if (std::fabs(vAxes[j][0] - v[0]) > fSame) {
                break;
            }
            bSeen = std::fabs(vAxes[j][1] - v[1]) <= fSame && std::fabs(vAxes[j][2] - v[2]) <= fSame;
        }
        if (!bSeen) {
            vAxes.push_back(v);
        }
    }

    // Mutually orthogonal triples of them: the points projected onto each.
    const Real fOrthogonal = Math<Real>::ZERO_TOLERANCE;
    const Vector3<Real>& vOrigin = vPoints[size_t(vIndices[0])];
    const size_t nAxes = vAxes.size();
    for (size_t a = 0; a < nAxes; ++a) {
        const Vector3<Real>& vW = vAxes[a];
        for (size_t b = a + 1; b < nAxes; ++b) {
            const Vector3<Real>& vV = vAxes[b];
            if (std::fabs(vV.Dot(vW)) > fOrthogonal) {
                continue;
            }
            for (size_t c = b + 1; c < nAxes; ++c) {
                const Vector3<Real>& vU = vAxes[c];
                if (std::fabs(vU.Dot(vV)) > fOrthogonal || std::fabs(vU.Dot(vW)) > fOrthogonal) {
                    continue;
                }
                Real fMin[3] = {Real(0), Real(0), Real(0)}, fMax[3] = {Real(0), Real(0), Real(0)};
                for (int i : vUnique) {
                    const Vector3<Real> vDiff = vPoints[size_t(i)] - vOrigin;
                    const Real fDot[3] = {vU.Dot(vDiff), vV.Dot(vDiff), vW.Dot(vDiff)};
                    for (int k = 0; k < 3; ++k) {
                        fMin[k] = std::min(fMin[k], fDot[k]);
                        fMax[k] = std::max(fMax[k], fDot[k]);
                    }
                }
                const Real fVolume = (fMax[0] - fMin[0]) * (fMax[1] - fMin[1]) * (fMax[2] - fMin[2]);
                if (fVolume < fMinVolume) {
                    fMinVolume = fVolume;
                    rkBox.Axis[0] = vU;
                    rkBox.Axis[1] = vV;
                    rkBox.Axis[2] = vW;
                    for (int k = 0; k < 3; ++k) {
                        rkBox.Extent[k] = Real(0.5) * (fMax[k] - fMin[k]);
                    }
                    rkBox.Center = vOrigin + vU * (Real(0.5) * (fMin[0] + fMax[0])) +
                                   vV * (Real(0.5) * (fMin[1] + fMax[1])) + vW * (Real(0.5) * (fMin[2] + fMax[2]));
                }
            }
        }
    }
    return fMinVolume < Math<Real>::MAX_REAL;
}

}  // namespace

template <class Real>
Box3<Real> ContMinBox(int iQuantity, const Vector3<Real>* akPoint, Real fEpsilon)
{
    if (iQuantity <= 0 || akPoint == nullptr) {
        return Box3<Real>();
    }
    Box3<Real> kBox;
    if (MinBoxOfSolidHull(std::vector<Vector3<Real>>(akPoint, akPoint + iQuantity), fEpsilon, kBox)) {
        return kBox;
    }
    // Flat, straight or single points: Wild Magic's own cases, with no hull
    // edges to try.
    std::vector<Wm5::Vector3<Real>> vPoints = ToWm5Points(iQuantity, akPoint);
    const Wm5::Box3<Real> kFlat = Wm5::MinBox3<Real>(iQuantity, vPoints.data(), fEpsilon, Wm5::Query::QT_REAL);
    return FromWm5Box(kFlat);
}

#define WM4_APPR_FITS_INST(R)                                                                   \
    template R CylinderFit3<R>(int, const Vector3<R>*, Vector3<R>&, Vector3<R>&, R&, R&, bool); \
    template bool SphereFit3<R>(int, const Vector3<R>*, int, Sphere3<R>&);                      \
    template R QuadraticSphereFit3<R>(int, const Vector3<R>*, Vector3<R>&, R&);                 \
    template Box3<R> ContAlignedBox<R>(int, const Vector3<R>*);                                 \
    template Box3<R> ContOrientedBox<R>(int, const Vector3<R>*);                                \
    template Box3<R> ContMinBox<R>(int, const Vector3<R>*, R);
WM4_APPR_FITS_INST(float)
WM4_APPR_FITS_INST(double)
#undef WM4_APPR_FITS_INST

}  // namespace Wm4
