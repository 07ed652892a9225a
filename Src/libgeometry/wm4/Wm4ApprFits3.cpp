#include "wm4/Wm4ApprFits3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/Eigenvalues>

#include "Wm5ApprCylinderFit3.h"
#include "Wm5ContBox3.h"
#include "Wm5ContMinBox3.h"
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

namespace {

// Points whose scatter about their mean is this small a share of its largest
// direction lie in one plane (or on one line) to the rounding of the sums.
constexpr double kFlatScatter = 1e-12;
// An iteration whose centre moves less than this share of the points' extent
// (or less than the rounding of the points' own coordinates) has converged.
constexpr double kSphereStep = 1e-10;
// A fit whose radius passes this many times the points' extent is running
// away towards their plane (the bound is checked on the result).
constexpr double kDivergedRadius = 10.0 * MaxSphereRadiusToExtent;

// Points in double precision, moved to their mean and divided by their extent
// (their largest distance from the mean): they fill the unit ball about the
// origin, their mean at the origin.
struct UnitPoints
{
    std::vector<Vector3<double>> vPoints;
    Vector3<double> vMean = Vector3<double>(0.0, 0.0, 0.0);
    double fExtent = 0.0;
};

// False when there are fewer than 4 points, a coordinate is not finite, or
// they all coincide.
template <class Real>
bool MakeUnitPoints(int iQuantity, const Vector3<Real>* akPoint, UnitPoints& unit)
{
    if (iQuantity < 4 || akPoint == nullptr) {
        return false;
    }
    const size_t n = size_t(iQuantity);
    unit.vPoints.resize(n);
    Vector3<double> vSum(0.0, 0.0, 0.0);
    for (size_t i = 0; i < n; ++i) {
        unit.vPoints[i] = Vector3<double>(double(akPoint[i][0]), double(akPoint[i][1]), double(akPoint[i][2]));
        vSum += unit.vPoints[i];
    }
    unit.vMean = vSum / double(n);
    double fExtent = 0.0;
    for (Vector3<double>& p : unit.vPoints) {
        p -= unit.vMean;
        fExtent = std::max(fExtent, p.Length());
    }
    if (!std::isfinite(fExtent) || !(fExtent > 0.0)) {
        return false;
    }
    unit.fExtent = fExtent;
    for (Vector3<double>& p : unit.vPoints) {
        p /= fExtent;
    }
    return true;
}

// The root mean square distance of the points from c: the least-squares
// radius about c (a square root of a mean of squares, never negative).
double RootMeanSquareDistance(const std::vector<Vector3<double>>& vPoints, const Vector3<double>& c)
{
    double fSum = 0.0;
    for (const Vector3<double>& p : vPoints) {
        fSum += (p - c).SquaredLength();
    }
    return std::sqrt(fSum / double(vPoints.size()));
}

// A sphere of unit points whose radius is at most fLimit times their extent.
bool IsBoundedSphere(const Vector3<double>& c, double r, double fLimit)
{
    return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]) && std::isfinite(r) && r > 0.0 &&
           r <= fLimit;
}

// The algebraic sphere of unit points: the least-squares solution of
// |q|^2 = 2 c.q + k. Because the points' mean is the origin, its normal
// equations split into S c = 1/2 sum q |q|^2 with the scatter S = sum q q^T,
// and k = mean |q|^2; the radius^2 k + |c|^2 is then the mean of |q - c|^2.
// False when S is singular (the points in one plane or on one line).
bool AlgebraicUnitSphere(const std::vector<Vector3<double>>& vPoints, Vector3<double>& c, double& r)
{
    Eigen::Matrix3d S = Eigen::Matrix3d::Zero();
    Eigen::Vector3d b = Eigen::Vector3d::Zero();
    for (const Vector3<double>& p : vPoints) {
        const Eigen::Vector3d q(p[0], p[1], p[2]);
        S += q * q.transpose();
        b += q * (0.5 * q.squaredNorm());
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eigen(S);
    if (eigen.info() != Eigen::Success) {
        return false;
    }
    const Eigen::Vector3d lambda = eigen.eigenvalues();  // ascending
    if (!(lambda[0] > kFlatScatter * lambda[2])) {
        return false;
    }
    const Eigen::Matrix3d& V = eigen.eigenvectors();
    const Eigen::Vector3d x = V * (V.transpose() * b).cwiseQuotient(lambda);
    c = Vector3<double>(x[0], x[1], x[2]);
    r = RootMeanSquareDistance(vPoints, c);
    return IsBoundedSphere(c, r, std::numeric_limits<double>::max());
}

// The points' distances from c and the unit directions from c to them (zero
// for a point at c).
void DistancesFrom(const std::vector<Vector3<double>>& vPoints, const Vector3<double>& c,
                   std::vector<double>& vDistances, std::vector<Eigen::Vector3d>* pDirections)
{
    vDistances.resize(vPoints.size());
    if (pDirections != nullptr) {
        pDirections->resize(vPoints.size());
    }
    for (size_t i = 0; i < vPoints.size(); ++i) {
        const Vector3<double> q = vPoints[i] - c;
        const double d = q.Length();
        vDistances[i] = d;
        if (pDirections != nullptr) {
            (*pDirections)[i] = d > 0.0 ? Eigen::Vector3d(q[0] / d, q[1] / d, q[2] / d) : Eigen::Vector3d::Zero();
        }
    }
}

double Mean(const std::vector<double>& v)
{
    double fSum = 0.0;
    for (double x : v) {
        fSum += x;
    }
    return fSum / double(v.size());
}

// The sum of squared distances of the points from the sphere about c whose
// radius is their mean distance from c (the best radius for that centre).
double GeometricCost(const std::vector<Vector3<double>>& vPoints, const Vector3<double>& c)
{
    std::vector<double> vDistances;
    DistancesFrom(vPoints, c, vDistances, nullptr);
    const double fMean = Mean(vDistances);
    double fCost = 0.0;
    for (double d : vDistances) {
        fCost += (d - fMean) * (d - fMean);
    }
    return fCost;
}

// One Levenberg-Marquardt step of the geometric fit over the centre alone
// (the radius is the mean distance, eliminated): with d_i the distances from
// c, n_i the unit directions from c to the points and bars their means, the
// residuals d_i - dbar change by -(n_i - nbar).delta, so the step solves
// (M + mu diag(M)) delta = sum (n_i - nbar)(d_i - dbar) with
// M = sum (n_i - nbar)(n_i - nbar)^T. False when it cannot be solved.
bool GeometricStep(const std::vector<Vector3<double>>& vPoints, const Vector3<double>& c, double fDamping,
                   Vector3<double>& vStep)
{
    std::vector<double> vDistances;
    std::vector<Eigen::Vector3d> vDirections;
    DistancesFrom(vPoints, c, vDistances, &vDirections);
    const double fMeanDistance = Mean(vDistances);
    Eigen::Vector3d vMeanDirection = Eigen::Vector3d::Zero();
    for (const Eigen::Vector3d& u : vDirections) {
        vMeanDirection += u;
    }
    vMeanDirection /= double(vDirections.size());
    Eigen::Matrix3d M = Eigen::Matrix3d::Zero();
    Eigen::Vector3d g = Eigen::Vector3d::Zero();
    for (size_t i = 0; i < vDirections.size(); ++i) {
        const Eigen::Vector3d u = vDirections[i] - vMeanDirection;
        M += u * u.transpose();
        g += u * (vDistances[i] - fMeanDistance);
    }
    for (int k = 0; k < 3; ++k) {
        M(k, k) += fDamping * M(k, k) + std::numeric_limits<double>::min();
    }
    const Eigen::LDLT<Eigen::Matrix3d> solver(M);
    if (solver.info() != Eigen::Success) {
        return false;
    }
    const Eigen::Vector3d delta = solver.solve(g);
    if (!delta.allFinite()) {
        return false;
    }
    vStep = Vector3<double>(delta[0], delta[1], delta[2]);
    return true;
}

}  // namespace

template <class Real>
SphereFitResult SphereFit3(int iQuantity, const Vector3<Real>* akPoint, int iMaxIterations, Sphere3<Real>& rkSphere)
{
    UnitPoints unit;
    Vector3<double> c(0.0, 0.0, 0.0);
    double r = 0.0;
    if (!MakeUnitPoints(iQuantity, akPoint, unit) || !AlgebraicUnitSphere(unit.vPoints, c, r) ||
        !IsBoundedSphere(c, r, kDivergedRadius)) {
        return SphereFitResult::NoSphere;
    }
    // The geometric fit, which the algebraic start only approaches on noisy
    // points: its centre by damped Gauss-Newton steps (Levenberg-Marquardt)
    // from the algebraic centre, each accepted step lowering the sum of
    // squared distances. On points nearly in a plane the centre runs away
    // from them; past kDivergedRadius it is given up.
    const double fStep = std::max(
        kSphereStep, 64.0 * std::numeric_limits<double>::epsilon() * (1.0 + unit.vMean.Length() / unit.fExtent));
    double fCost = GeometricCost(unit.vPoints, c);
    double fDamping = 1e-3;
    bool bConverged = false, bStuck = false;
    for (int i = 0; i < iMaxIterations && !bConverged && !bStuck; ++i) {
        bool bAccepted = false;
        while (!bAccepted && !bStuck) {
            Vector3<double> vStep;
            if (!GeometricStep(unit.vPoints, c, fDamping, vStep)) {
                // No step to take: the centre reached stays, not converged.
                bStuck = true;
                break;
            }
            const Vector3<double> vNext = c + vStep;
            const double fNextCost = GeometricCost(unit.vPoints, vNext);
            if (fNextCost < fCost) {
                bAccepted = true;
                bConverged = vStep.Length() <= fStep;
                c = vNext;
                fCost = fNextCost;
                fDamping = std::max(fDamping / 3.0, 1e-12);
            } else if (fDamping < 1e12) {
                fDamping *= 4.0;
            } else {
                // No step lowers the cost: the centre is the minimum to the
                // precision of the sums.
                bAccepted = bConverged = true;
            }
        }
        std::vector<double> vDistances;
        DistancesFrom(unit.vPoints, c, vDistances, nullptr);
        r = Mean(vDistances);
        if (!IsBoundedSphere(c, r, kDivergedRadius)) {
            return SphereFitResult::NoSphere;
        }
    }
    if (!IsBoundedSphere(c, r, MaxSphereRadiusToExtent)) {
        return SphereFitResult::NoSphere;
    }
    const Vector3<double> vCentre = unit.vMean + c * unit.fExtent;
    const Sphere3<Real> kSphere{Vector3<Real>{Real(vCentre[0]), Real(vCentre[1]), Real(vCentre[2])},
                                Real(r * unit.fExtent)};
    if (!std::isfinite(kSphere.Center[0]) || !std::isfinite(kSphere.Center[1]) || !std::isfinite(kSphere.Center[2]) ||
        !std::isfinite(kSphere.Radius)) {
        return SphereFitResult::NoSphere;
    }
    rkSphere = kSphere;
    return bConverged ? SphereFitResult::Converged : SphereFitResult::NotConverged;
}

template <class Real>
Real QuadraticSphereFit3(int iQuantity, const Vector3<Real>* akPoint, Vector3<Real>& rkCenter, Real& rfRadius)
{
    UnitPoints unit;
    Vector3<double> c(0.0, 0.0, 0.0);
    double r = 0.0;
    if (!MakeUnitPoints(iQuantity, akPoint, unit) || !AlgebraicUnitSphere(unit.vPoints, c, r) ||
        !IsBoundedSphere(c, r, MaxSphereRadiusToExtent)) {
        return std::numeric_limits<Real>::max();
    }
    double fError = 0.0;
    for (const Vector3<double>& p : unit.vPoints) {
        const double e = (p - c).SquaredLength() - r * r;
        fError += e * e;
    }
    const double fScale2 = unit.fExtent * unit.fExtent;
    const Vector3<double> vCentre = unit.vMean + c * unit.fExtent;
    rkCenter = Vector3<Real>(Real(vCentre[0]), Real(vCentre[1]), Real(vCentre[2]));
    rfRadius = Real(r * unit.fExtent);
    return Real(fError / double(unit.vPoints.size()) * fScale2 * fScale2);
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
    template SphereFitResult SphereFit3<R>(int, const Vector3<R>*, int, Sphere3<R>&);           \
    template R QuadraticSphereFit3<R>(int, const Vector3<R>*, Vector3<R>&, R&);                 \
    template Box3<R> ContAlignedBox<R>(int, const Vector3<R>*);                                 \
    template Box3<R> ContOrientedBox<R>(int, const Vector3<R>*);                                \
    template Box3<R> ContMinBox<R>(int, const Vector3<R>*, R);
WM4_APPR_FITS_INST(float)
WM4_APPR_FITS_INST(double)
#undef WM4_APPR_FITS_INST

}  // namespace Wm4
