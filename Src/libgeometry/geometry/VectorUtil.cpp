/*
 * Computes triangle measures, vector helpers, aligning rotations and box queries as stateless
 * templates that answer by value or through reference outputs. Area, aspect ratio and triangle
 * normal widen their input to double before subtracting and narrow only the result, while
 * barycentric, perpendicular and rotation code stays in the caller's precision. The 2-D and 3-D
 * forms share the helpers of the unnamed namespace where the formula does not depend on dimension.
 * The instantiations at the end must cover each element type that callers use.
 */
#include "geometry/VectorUtil.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/DebugAssert.h"

namespace xgm {

namespace {

using Wm4::Vector2;
using Wm4::Vector3;

// Single-precision epsilon (2^-23). TriangleNormal uses it for both real types.
constexpr double kTriangleNormalEpsilon = 1.1920929e-7;



// 0.5 * sqrt(|e1|^2 |e2|^2 - (e1.e2)^2). The difference is Lagrange's identity
// for |e1 x e2|^2 and can come out a few ulps below zero for (nearly) collinear
// edges; it is clamped so that such triangles get area 0 rather than NaN.
template <class Vec>
double GramArea(const Vec& e1, const Vec& e2)
{
    // Edges (3, 0) and (0, 4) give a dot product of 0 and 9 * 16 = 144, hence an area of 0.5 * 12
    // = 6. Only dot products are needed, so the same code serves 2-D and 3-D edges.
    const double fDot = e1.Dot(e2);
    const double fSquared = e1.SquaredLength() * e2.SquaredLength() - fDot * fDot;
    return 0.5 * std::sqrt(fSquared > 0.0 ? fSquared : 0.0);
}

// Circumradius over twice the inradius, written in side lengths: 1 for an equilateral triangle and
// growing as the triangle gets thinner. Sides 3, 4, 5 give s = 6 and 60 / (8 * 3 * 2 * 1) = 1.25.
// Sides 1, 1, 2 make the denominator 0 and the result infinite; two coincident vertices give 0 /
// 0, which is NaN.
double AspectRatioFromSides(double a, double b, double c)
{
    const double s = 0.5 * (a + b + c);
    return (a * b * c) / (8.0 * (s - a) * (s - b) * (s - c));
}

// Angle of the align rotations: pi at or below cosine -1, 0 at or above 1.
template <class Real>
Real AlignAngle(Real fCosine)
{
    // Rounding can push a cosine slightly past 1 or -1, where acos would return NaN, so both ends
    // are answered without calling it.
    if (fCosine <= Real(-1)) {
        return Wm4::Math<Real>::PI;
    }
    if (fCosine < Real(1)) {
        return std::acos(fCosine);
    }
    return Real(0);
}

// Box arithmetic. Floating boxes use the plain operations; int boxes go
// through 64 bits so that extreme corners (the empty box among them) give a
// saturated side length or the exact midpoint instead of overflowing.
template <class Real>
Real Side(Real fMin, Real fMax)
{
    return fMax - fMin;
}

int Side(int nMin, int nMax)
{
    // The empty int box has Min = 2147483647 and Max = -2147483647; the difference, -4294967294,
    // does not fit an int and comes back as the lowest int.
    const int64_t nSide = int64_t(nMax) - int64_t(nMin);
    if (nSide > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (nSide < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(nSide);
}

float Midpoint(float fMin, float fMax) { return (fMin + fMax) * 0.5f; }
double Midpoint(double fMin, double fMax) { return (fMin + fMax) / 2.0; }
// Integer division truncates toward zero; the sum of two ints fits in 64 bits
// and half of it fits back into an int.
int Midpoint(int nMin, int nMax) { return static_cast<int>((int64_t(nMin) + int64_t(nMax)) / 2); }

// Bound for the inverted empty box and start value for minimum searches. Its negation is also
// representable, in int as well as in the floating types.
template <class Real>
Real Largest()
{
    return std::numeric_limits<Real>::max();
}

// Keeps a unless b is strictly smaller. A NaN in b is therefore passed over, while a NaN in a
// stays; MaxOf behaves the same way.
template <class Real>
Real MinOf(Real a, Real b)
{
    return b < a ? b : a;
}

template <class Real>
Real MaxOf(Real a, Real b)
{
    return b > a ? b : a;
}

// Solves the 2x2 normal equations of p - v2 = b0 (v0 - v2) + b1 (v1 - v2);
// in 3-D this is the least-squares fit, i.e. p projected into the plane.
template <class Vec, class Real>
void BarycentricFromEdges(const Vec& v0, const Vec& v1, const Vec& v2, const Vec& p, Real& b0, Real& b1,
                          Real& b2)
{
    const Vec kE0 = v0 - v2, kE1 = v1 - v2, kD = p - v2;
    const Real fA00 = kE0.Dot(kE0), fA01 = kE0.Dot(kE1), fA11 = kE1.Dot(kE1);
    const Real fR0 = kD.Dot(kE0), fR1 = kD.Dot(kE1);
    // The determinant equals the squared length of the cross product of the two edges, so the
    // triangle must have a non-zero area. For v0 = (1, 0), v1 = (0, 1), v2 = (0, 0) and p = (0.25,
    // 0.25) it is 1, and the weights come out as 0.25, 0.25 and 0.5.
    const Real fDet = fA11 * fA00 - fA01 * fA01;
    b0 = (fR0 * fA11 - fR1 * fA01) / fDet;
    b1 = (fR1 * fA00 - fR0 * fA01) / fDet;
    // Taking the last weight as the remainder makes the three sum to 1 up to rounding, even for
    // points outside the triangle, where some weights are negative.
    b2 = Real(1) - b0 - b1;
}

template <class Vec>
bool IsObtuseImpl(const Vec& v0, const Vec& v1, const Vec& v2)
{
    // Law of cosines on squared lengths, without square roots: an angle is obtuse when the square
    // of the opposite side exceeds the sum of the other two. Sides 2, 3, 4 qualify since 16 > 4 +
    // 9; the right triangle 3, 4, 5 does not, since 25 > 25 is false.
    const auto fA = (v1 - v2).SquaredLength();
    const auto fB = (v0 - v2).SquaredLength();
    const auto fC = (v0 - v1).SquaredLength();
    return fA > fB + fC || fC > fA + fB || fB > fA + fC;
}

}  // namespace

// ---- Triangle measures -------------------------------------------------------

template <class Real>
Real TriangleArea(const Vector3<Real>& v0, const Vector3<Real>& v1, const Vector3<Real>& v2)
{
    const Vector3<double> kP0 = ToDouble(v0);
    const Vector3<double> kCross = (ToDouble(v1) - kP0).Cross(ToDouble(v2) - kP0);
    return static_cast<Real>(0.5 * kCross.Length());
}

// The area carries no sign, so clockwise and counter-clockwise triangles give the same value.
template <class Real>
Real TriangleArea(const Vector2<Real>& v0, const Vector2<Real>& v1, const Vector2<Real>& v2)
{
    const Vector2<double> kP0 = ToDouble(v0);
    return static_cast<Real>(GramArea(ToDouble(v1) - kP0, ToDouble(v2) - kP0));
}

template <class Real>
Real TriangleAspectRatio(const Vector3<Real>& v0, const Vector3<Real>& v1, const Vector3<Real>& v2)
{
    const Vector3<double> kP0 = ToDouble(v0), kP1 = ToDouble(v1), kP2 = ToDouble(v2);
    return static_cast<Real>(
        AspectRatioFromSides((kP1 - kP0).Length(), (kP2 - kP1).Length(), (kP0 - kP2).Length()));
}

template <class Real>
Real TriangleAspectRatio(const Vector2<Real>& v0, const Vector2<Real>& v1, const Vector2<Real>& v2)
{
    const Vector2<double> kP0 = ToDouble(v0), kP1 = ToDouble(v1), kP2 = ToDouble(v2);
    return static_cast<Real>(
        AspectRatioFromSides((kP1 - kP0).Length(), (kP2 - kP1).Length(), (kP0 - kP2).Length()));
}

template <class Real>
void BarycentricCoords(const Vector3<Real>& v0, const Vector3<Real>& v1, const Vector3<Real>& v2,
                       const Vector3<Real>& p, Real& b0, Real& b1, Real& b2)
{
    BarycentricFromEdges(v0, v1, v2, p, b0, b1, b2);
}

template <class Real>
void BarycentricCoords2(const Vector2<Real>& v0, const Vector2<Real>& v1, const Vector2<Real>& v2,
                        const Vector2<Real>& p, Real& b0, Real& b1, Real& b2)
{
    BarycentricFromEdges(v0, v1, v2, p, b0, b1, b2);
}

// Returns the unit normal following the right-hand rule for the order v0, v1, v2, or the zero
// vector for a degenerate triangle. Callers must be ready for that zero.
template <class Real>
Vector3<Real> TriangleNormal(const Vector3<Real>& v0, const Vector3<Real>& v1, const Vector3<Real>& v2,
                             Real* pArea)
{
    const Vector3<double> kP0 = ToDouble(v0);
    Vector3<double> kE1 = ToDouble(v1) - kP0;
    Vector3<double> kE2 = ToDouble(v2) - kP0;
    // The area has to be taken before the edges are scaled to unit length below. It is also
    // written when the normal is then rejected.
    if (pArea != nullptr) {
        *pArea = static_cast<Real>(GramArea(kE1, kE2));
    }
    // Unit edges make the threshold below an angle test that does not depend
    // on the triangle's size. No guard here on purpose: a zero-length edge turns
    // into NaN and is rejected by the finiteness test.
    const double fLen1 = kE1.Length(), fLen2 = kE2.Length();
    for (int i = 0; i < 3; ++i) {
        kE1[i] /= fLen1;
        kE2[i] /= fLen2;
    }
    // With unit edges the cross product's length is the sine of the angle at v0, so the threshold
    // rejects angles there very close to 0 or to pi.
    const Vector3<double> kN = kE1.Cross(kE2);
    const double fLen = kN.Length();
    if (!std::isfinite(fLen) || fLen < kTriangleNormalEpsilon) {
        return Vector3<Real>::ZERO;
    }
    return FromDouble<Real>(kN * (1.0 / fLen));
}

template <class Real>
Vector3<Real> InterpolateNormal(const Vector3<Real>& v0, const Vector3<Real>& v1, const Vector3<Real>& v2,
                                const Vector3<Real>& n0, const Vector3<Real>& n1, const Vector3<Real>& n2,
                                const Vector3<Real>& p)
{
    Real b0, b1, b2;
    // The weights are not clamped, so a point outside the triangle extrapolates the vertex
    // normals, and a point off the plane counts as its projection.
    BarycentricCoords(v0, v1, v2, p, b0, b1, b2);
    return Normalized(n0 * b0 + n1 * b1 + n2 * b2);
}

template <class Real>
bool IsObtuse(const Vector3<Real>& v0, const Vector3<Real>& v1, const Vector3<Real>& v2)
{
    return IsObtuseImpl(v0, v1, v2);
}

template <class Real>
bool IsObtuse2(const Vector2<Real>& v0, const Vector2<Real>& v1, const Vector2<Real>& v2)
{
    return IsObtuseImpl(v0, v1, v2);
}

template <class Real>
Wm4::AxisAlignedBox3<Real> TriangleBounds(const Vector3<Real>& v0, const Vector3<Real>& v1, const Vector3<Real>& v2)
{
    Wm4::AxisAlignedBox3<Real> box;
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = MinOf(MinOf(v0[k], v1[k]), v2[k]);
        box.Max[k] = MaxOf(MaxOf(v0[k], v1[k]), v2[k]);
    }
    return box;
}

// ---- Vectors -----------------------------------------------------------------

template <class Real>
Vector2<Real> Normalized(const Vector2<Real>& v)
{
    // Normalize works in place and returns the length, so a copy is scaled and the argument stays
    // as it was.
    Vector2<Real> kResult = v;
    kResult.Normalize();
    return kResult;
}

template <class Real>
Vector3<Real> Normalized(const Vector3<Real>& v)
{
    Vector3<Real> kResult = v;
    kResult.Normalize();
    return kResult;
}

template <class Real>
Vector3<Real> UnitCross(const Vector3<Real>& a, const Vector3<Real>& b)
{
    return Normalized(a.Cross(b));
}

// Builds two unit vectors perpendicular to n such that u x w points along n. For n = (0, 0, 1)
// this gives u = (0, 1, 0) and w = (-1, 0, 0). Pass bIsUnit only for an n of unit length, since w
// takes its length from it.
template <class Real>
void ComputePerpVectors(const Vector3<Real>& n, Vector3<Real>& u, Vector3<Real>& w, bool bIsUnit)
{
    const Vector3<Real> kN = bIsUnit ? n : Normalized(n);
    // Build u from the two components that include the largest one, so it is
    // never the zero vector for a non-zero n.
    if (std::fabs(kN[0]) >= std::fabs(kN[1]) && std::fabs(kN[0]) >= std::fabs(kN[2])) {
        u = Vector3<Real>(-kN[1], kN[0], Real(0));
    } else {
        u = Vector3<Real>(Real(0), kN[2], -kN[1]);
    }
    u.Normalize();
    w = kN.Cross(u);
}

// Here h picks the direction: w is h projected into the plane perpendicular to n, and u is n x w.
// For n = (0, 0, 1) and h along (1, 0, 1), w is (1, 0, 0) and u is (0, 1, 0). The order differs
// from the overload without h, as here w x u points along n. The flag bIsUnit vouches for both n
// and h, and h must not be parallel to n.
template <class Real>
void ComputePerpVectors(const Vector3<Real>& n, const Vector3<Real>& h, Vector3<Real>& u, Vector3<Real>& w,
                        bool bIsUnit)
{
    const Vector3<Real> kN = bIsUnit ? n : Normalized(n);
    const Vector3<Real> kH = bIsUnit ? h : Normalized(h);
    w = Normalized(kN.Cross(kH.Cross(kN)));
    u = kN.Cross(w);
}

// Angle from a to b about n, in (-pi, pi], after both are projected into the plane perpendicular
// to n. The projection is right only for a unit n, and neither a nor b may be parallel to n, as
// the asserts demand. For a = X, b = Y, n = Z the result is pi / 2; swapping a and b gives -pi /
// 2.
template <class Real>
Real PlaneAngleSigned(const Vector3<Real>& a, const Vector3<Real>& b, const Vector3<Real>& n)
{
    Vector3<Real> kA = a - n * a.Dot(n);
    Real fLen = kA.Normalize();
    lgASSERT(fLen > 0.0f);
    Vector3<Real> kB = b - n * b.Dot(n);
    fLen = kB.Normalize();
    lgASSERT(fLen > (Real)0);
    // Clamping keeps rounding from carrying the dot product of two unit vectors outside the domain
    // of acos.
    const Real fAngle = std::acos(Clamp(kA.Dot(kB), Real(-1), Real(1)));
    return kA.Cross(kB).Dot(n) < Real(0) ? -fAngle : fAngle;
}

template <class Real>
Real DistanceL1(const Vector2<Real>& a, const Vector2<Real>& b)
{
    // The differences are formed and summed in double and rounded to Real once: (1, 2) and (4, -2)
    // give 3 + 4 = 7.
    double fSum = 0.0;
    for (int i = 0; i < 2; ++i) {
        fSum += std::fabs(double(a[i]) - double(b[i]));
    }
    return static_cast<Real>(fSum);
}

template <class Real>
Real DistanceL1(const Vector3<Real>& a, const Vector3<Real>& b)
{
    double fSum = 0.0;
    for (int i = 0; i < 3; ++i) {
        fSum += std::fabs(double(a[i]) - double(b[i]));
    }
    return static_cast<Real>(fSum);
}

template <class Real>
Real NormL1(const Vector2<Real>& v)
{
    return std::fabs(v[0]) + std::fabs(v[1]);
}

template <class Real>
Real NormL1(const Vector3<Real>& v)
{
    return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
}

template <class Real>
bool EpsilonEqual(const Vector3<Real>& a, const Vector3<Real>& b, Real fEpsilon)
{
    for (int i = 0; i < 3; ++i) {
        // The negated comparison makes a NaN component count as unequal. Because the test is
        // strict, an fEpsilon of 0 makes even identical vectors unequal.
        if (!(std::fabs(a[i] - b[i]) < fEpsilon)) {
            return false;
        }
    }
    return true;
}

// Both limits are inclusive, and minValue must not exceed maxValue. A floating NaN fails both
// comparisons and is returned unchanged.
template <class T>
T Clamp(T value, T minValue, T maxValue)
{
    if (value < minValue) {
        return minValue;
    }
    if (value > maxValue) {
        return maxValue;
    }
    return value;
}

template <class Real>
Real RoundDecimals(Real x, int nDecimals)
{
    // Whole-number rounding sends halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. The
    // scaled path below sends them upward instead: with one decimal, 0.25 becomes 0.3 but -0.25
    // becomes -0.2.
    if (nDecimals == 0) {
        return x > Real(0) ? std::floor(x + Real(0.5)) : std::ceil(x - Real(0.5));
    }
    static const double s_afFactors[7] = {10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0, 10000000.0};
    lgASSERT(nDecimals > 0 && nDecimals < 7);
    // Out-of-range counts use the nearest table entry rather than reading past it.
    const double fFactor = s_afFactors[Clamp(nDecimals, 1, 7) - 1];
    return static_cast<Real>(std::floor(double(x) * fFactor + 0.5) / fFactor);
}

// ---- Rotations and matrices ----------------------------------------------------

template <class Real>
void ComputeAlignRotation(const Vector3<Real>& a, const Vector3<Real>& b, Wm4::Matrix3<Real>& R)
{
    // For a = X and b = (0, 2, 0) the cross product is (0, 0, 2), so the axis is Z, the cosine is
    // 0 and the turn is 90 degrees.
    Vector3<Real> kAxis = a.Cross(b);
    if (kAxis.SquaredLength() > Wm4::Math<Real>::EPSILON) {
        kAxis.Normalize();
        // Only the length of b is divided out, so a must be a unit vector.
        const Real fCosine = a.Dot(b) / b.Length();
        R.FromAxisAngle(kAxis, AlignAngle(fCosine));
    } else if (a.Dot(b) < Real(0)) {
        // Opposite vectors leave the cross product without a usable direction; a half turn about
        // any perpendicular of a does the job.
        Vector3<Real> kU, kW;
        ComputePerpVectors(a, kU, kW, false);
        R.FromAxisAngle(kU, Wm4::Math<Real>::DEG_TO_RAD * Real(180));
    } else {
        R.MakeIdentity();
    }
}

// Turns the Z axis onto the direction of v, which need not be unit length. With bInverse the angle
// is negated, giving the rotation that takes v back to Z. For v = (1, 0, 0) the axis is Y and the
// angle 90 degrees. A zero v ends in the identity branch.
template <class Real>
void ComputeRotationFromZ(const Vector3<Real>& v, Wm4::Matrix3<Real>& R, bool bInverse)
{
    const Real fSign = bInverse ? Real(-1) : Real(1);
    Vector3<Real> kAxis = Vector3<Real>::UNIT_Z.Cross(v);
    if (kAxis.SquaredLength() > Wm4::Math<Real>::EPSILON) {
        kAxis.Normalize();
        const Real fCosine = v[2] / v.Length();
        R.FromAxisAngle(kAxis, fSign * AlignAngle(fCosine));
    } else if (v[2] < Real(0)) {
        // X is perpendicular to Z, so it can serve as the axis of the half turn.
        R.FromAxisAngle(Vector3<Real>::UNIT_X, Wm4::Math<Real>::DEG_TO_RAD * (fSign * Real(180)));
    } else {
        R.MakeIdentity();
    }
}

template <class Real>
Real FrobeniusNorm(const Wm4::Matrix3<Real>& M)
{
    // The matrix converts to a pointer to its nine entries, which are walked as one flat array.
    // Squaring in double keeps large float entries from overflowing.
    const Real* afEntry = M;
    double fSum = 0.0;
    for (int i = 0; i < 9; ++i) {
        fSum += double(afEntry[i]) * double(afEntry[i]);
    }
    return static_cast<Real>(std::sqrt(fSum));
}

template <class Real>
Real MaxAbsEntry(const Wm4::Matrix3<Real>& M)
{
    const Real* afEntry = M;
    Real fMax = std::fabs(afEntry[0]);
    for (int i = 1; i < 9; ++i) {
        fMax = MaxOf(fMax, Real(std::fabs(afEntry[i])));
    }
    return fMax;
}

template <class Real>
bool EpsilonEqual(const Wm4::Matrix3<Real>& A, const Wm4::Matrix3<Real>& B, Real fEpsilon)
{
    // Compares the largest absolute difference strictly, so an fEpsilon of 0 rejects even
    // identical matrices.
    return MaxAbsEntry(A - B) < fEpsilon;
}

// ---- Boxes ---------------------------------------------------------------------

template <class Real>
void ComputeBounds(const Vector3<Real>* pPoints, unsigned int nCount, Wm4::AxisAlignedBox3<Real>& box)
{
    // No points give an inverted box, Min above Max on each axis, and pPoints is not read. Growing
    // such a box by a point with MinOf and MaxOf yields exactly that point.
    if (nCount == 0) {
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = Largest<Real>();
            box.Max[k] = -Largest<Real>();
        }
        return;
    }
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = box.Max[k] = pPoints[0][k];
    }
    for (unsigned int i = 1; i < nCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = MinOf(box.Min[k], pPoints[i][k]);
            box.Max[k] = MaxOf(box.Max[k], pPoints[i][k]);
        }
    }
}

template <class Real>
void ComputeBounds(const Vector2<Real>* pPoints, unsigned int nCount, Wm4::AxisAlignedBox2<Real>& box)
{
    if (nCount == 0) {
        for (int k = 0; k < 2; ++k) {
            box.Min[k] = Largest<Real>();
            box.Max[k] = -Largest<Real>();
        }
        return;
    }
    for (int k = 0; k < 2; ++k) {
        box.Min[k] = box.Max[k] = pPoints[0][k];
    }
    for (unsigned int i = 1; i < nCount; ++i) {
        for (int k = 0; k < 2; ++k) {
            box.Min[k] = MinOf(box.Min[k], pPoints[i][k]);
            box.Max[k] = MaxOf(box.Max[k], pPoints[i][k]);
        }
    }
}

// An int box rounds its centre toward zero: 0 to 5 gives 2, and -5 to 0 gives -2.
template <class Real>
Vector3<Real> BoxCenter(const Wm4::AxisAlignedBox3<Real>& box)
{
    return Vector3<Real>(Midpoint(box.Min[0], box.Max[0]), Midpoint(box.Min[1], box.Max[1]),
                         Midpoint(box.Min[2], box.Max[2]));
}

template <class Real>
Vector2<Real> BoxCenter2(const Wm4::AxisAlignedBox2<Real>& box)
{
    return Vector2<Real>(Midpoint(box.Min[0], box.Max[0]), Midpoint(box.Min[1], box.Max[1]));
}

template <class Real>
Vector3<Real> BoxDimensions(const Wm4::AxisAlignedBox3<Real>& box)
{
    return Vector3<Real>(Side(box.Min[0], box.Max[0]), Side(box.Min[1], box.Max[1]), Side(box.Min[2], box.Max[2]));
}

template <class Real>
Vector2<Real> BoxDimensions(const Wm4::AxisAlignedBox2<Real>& box)
{
    return Vector2<Real>(Side(box.Min[0], box.Max[0]), Side(box.Min[1], box.Max[1]));
}

// The axis k must be 0, 1 or 2; it indexes the corners directly.
template <class Real>
Real BoxDimension(const Wm4::AxisAlignedBox3<Real>& box, int k)
{
    return Side(box.Min[k], box.Max[k]);
}

template <class Real>
Real BoxDimension2(const Wm4::AxisAlignedBox2<Real>& box, int k)
{
    return Side(box.Min[k], box.Max[k]);
}

template <class Real>
Real BoxMaxDimension(const Wm4::AxisAlignedBox3<Real>& box)
{
    // Starting from 0 makes an inverted box report 0 rather than a negative size.
    Real fMax = Real(0);
    for (int k = 0; k < 3; ++k) {
        fMax = MaxOf(fMax, Side(box.Min[k], box.Max[k]));
    }
    return fMax;
}

template <class Real>
Real BoxMaxDimension2(const Wm4::AxisAlignedBox2<Real>& box)
{
    Real fMax = Real(0);
    for (int k = 0; k < 2; ++k) {
        fMax = MaxOf(fMax, Side(box.Min[k], box.Max[k]));
    }
    return fMax;
}

template <class Real>
Real BoxMinDimension(const Wm4::AxisAlignedBox3<Real>& box)
{
    // Unlike the maximum, this lets negative sides through, so an inverted box gives a negative
    // result.
    Real fMin = Largest<Real>();
    for (int k = 0; k < 3; ++k) {
        fMin = MinOf(fMin, Side(box.Min[k], box.Max[k]));
    }
    return fMin;
}

template <class Real>
Real BoxMinDimension(const Wm4::AxisAlignedBox2<Real>& box)
{
    Real fMin = Largest<Real>();
    for (int k = 0; k < 2; ++k) {
        fMin = MinOf(fMin, Side(box.Min[k], box.Max[k]));
    }
    return fMin;
}

template <class Real>
Wm4::AxisAlignedBox3<Real> BoxAroundPoint(const Vector3<Real>& p, Real fRadius)
{
    // The constructor takes a minimum and maximum pair per axis, not two corners. A point at x = 1
    // with radius 0.5 spans 0.5 to 1.5 there.
    return Wm4::AxisAlignedBox3<Real>(p[0] - fRadius, p[0] + fRadius, p[1] - fRadius, p[1] + fRadius,
                                      p[2] - fRadius, p[2] + fRadius);
}

template <class Real>
bool BoxContains(const Wm4::Box3<Real>& box, const Vector3<Real>& p)
{
    // Projects the offset from the centre onto each box axis and compares it with the half-length
    // in Extent, which requires unit axes. Points exactly on a face count as inside.
    const Vector3<Real> kD = p - box.Center;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(kD.Dot(box.Axis[k])) > box.Extent[k]) {
            return false;
        }
    }
    return true;
}

template <class Real>
bool BoxContains(const Wm4::Box2<Real>& box, const Vector2<Real>& p)
{
    const Vector2<Real> kD = p - box.Center;
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(kD.Dot(box.Axis[k])) > box.Extent[k]) {
            return false;
        }
    }
    return true;
}

// Template bodies in a .cpp serve other source files only for the types instantiated there, so a
// new element type needs its own line here. The int type gets the box and clamp sets but not the
// real-valued one.
XGM_VECTORUTIL_REAL_VARIANTS(, float)
XGM_VECTORUTIL_REAL_VARIANTS(, double)
XGM_VECTORUTIL_BOX_VARIANTS(, int)
XGM_VECTORUTIL_BOX_VARIANTS(, float)
XGM_VECTORUTIL_BOX_VARIANTS(, double)
XGM_VECTORUTIL_CLAMP_VARIANT(, char)
XGM_VECTORUTIL_CLAMP_VARIANT(, unsigned char)
XGM_VECTORUTIL_CLAMP_VARIANT(, short)
XGM_VECTORUTIL_CLAMP_VARIANT(, unsigned short)
XGM_VECTORUTIL_CLAMP_VARIANT(, int)
XGM_VECTORUTIL_CLAMP_VARIANT(, unsigned int)
XGM_VECTORUTIL_CLAMP_VARIANT(, float)
XGM_VECTORUTIL_CLAMP_VARIANT(, double)

}  // namespace xgm
