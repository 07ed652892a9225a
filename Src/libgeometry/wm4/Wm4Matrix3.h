/*
 * Dense 3x3 arithmetic held entirely in the header. Arithmetic operators, Transpose and Inverse
 * return new matrices, while the Make, Set, FromAxisAngle and Orthonormalize calls overwrite the
 * object itself. FromAxisAngle and ToAxisAngle are two directions of one conversion: the first
 * writes sine terms with opposite signs into mirrored entries, and the second subtracts those
 * entries to recover the axis. Inverse shares the ZERO constant as its answer for a singular
 * matrix, so callers have to test for that result themselves.
 */
#pragma once
// 3x3 matrix of the Wm4 layer.
//
// Nine reals in row-major order (entry (r, c) is element 3r + c). A matrix acts
// on column vectors: M * v. Rotations built from an axis and an angle turn
// vectors counter-clockwise about the axis (right-hand rule).

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Matrix3
{
public:
    // Zero matrix when bZero, else the identity.
    explicit Matrix3(bool bZero = true)
    {
        if (bZero) {
            MakeZero();
        } else {
            MakeIdentity();
        }
    }
    Matrix3(Real fM00, Real fM01, Real fM02, Real fM10, Real fM11, Real fM12, Real fM20, Real fM21, Real fM22)
        : m_afEntry{fM00, fM01, fM02, fM10, fM11, fM12, fM20, fM21, fM22}
    {
    }
    // Rows (bColumns false) or columns (bColumns true) given as vectors.
    Matrix3(const Vector3<Real>& kU, const Vector3<Real>& kV, const Vector3<Real>& kW, bool bColumns)
    {
        // Columns are the images of the unit axes under M * v, so this form builds a change of
        // basis. For example, kU = (1, 2, 3) fills elements 0, 3 and 6 here, but elements 0, 1 and
        // 2 in the row form.
        if (bColumns) {
            for (int r = 0; r < 3; ++r) {
                m_afEntry[3 * r + 0] = kU[r];
                m_afEntry[3 * r + 1] = kV[r];
                m_afEntry[3 * r + 2] = kW[r];
            }
        } else {
            for (int c = 0; c < 3; ++c) {
                m_afEntry[0 + c] = kU[c];
                m_afEntry[3 + c] = kV[c];
                m_afEntry[6 + c] = kW[c];
            }
        }
    }
    // Rotation about a unit axis by fAngle radians.
    Matrix3(const Vector3<Real>& rkAxis, Real fAngle) { FromAxisAngle(rkAxis, fAngle); }
    // Diagonal matrix.
    Matrix3(Real fM00, Real fM11, Real fM22) : m_afEntry{fM00, 0, 0, 0, fM11, 0, 0, 0, fM22} {}

    // These conversions make m[i] a flat index over all nine elements: m[5] is row 1, column 2,
    // not a row. The pointer refers to the matrix's own storage and is valid only while the matrix
    // lives.
    operator const Real*() const { return m_afEntry; }
    operator Real*() { return m_afEntry; }
    // Indices must be 0 to 2 and are not checked. (1, 2) gives element 5, but (0, 3) would quietly
    // give element 3, which belongs to (1, 0).
    Real operator()(int iRow, int iCol) const { return m_afEntry[3 * iRow + iCol]; }
    Real& operator()(int iRow, int iCol) { return m_afEntry[3 * iRow + iCol]; }

    Matrix3& MakeZero()
    {
        for (Real& f : m_afEntry) f = Real(0);
        return *this;
    }
    Matrix3& MakeIdentity()
    {
        // Clearing first matters because only the diagonal is written afterwards.
        MakeZero();
        m_afEntry[0] = m_afEntry[4] = m_afEntry[8] = Real(1);
        return *this;
    }
    Matrix3& MakeDiagonal(Real fM00, Real fM11, Real fM22)
    {
        MakeZero();
        m_afEntry[0] = fM00;
        m_afEntry[4] = fM11;
        m_afEntry[8] = fM22;
        return *this;
    }

    // With c = cos t, s = sin t, C = 1 - c, for a unit axis (x, y, z).
    Matrix3& FromAxisAngle(const Vector3<Real>& rkAxis, Real fAngle)
    {
        // The axis is not normalised here, so a non-unit one yields a matrix that is no rotation.
        // Example: axis (0, 0, 1) with a quarter turn has cosine 0 and sine 1, so element 1 is -1,
        // element 3 is 1, and (1, 0, 0) turns to (0, 1, 0).
        const Real fCos = std::cos(fAngle), fSin = std::sin(fAngle), fOneMinusCos = Real(1) - fCos;
        const Real fX = rkAxis[0], fY = rkAxis[1], fZ = rkAxis[2];
        const Real fX2 = fX * fX, fY2 = fY * fY, fZ2 = fZ * fZ;
        const Real fXYM = fX * fY * fOneMinusCos, fXZM = fX * fZ * fOneMinusCos, fYZM = fY * fZ * fOneMinusCos;
        const Real fXSin = fX * fSin, fYSin = fY * fSin, fZSin = fZ * fSin;
        m_afEntry[0] = fX2 * fOneMinusCos + fCos;
        // Mirrored entries, such as 1 and 3, share one symmetric product and differ only in the
        // sign of the sine term. Swapping those signs would reverse the sense of rotation.
        m_afEntry[1] = fXYM - fZSin;
        m_afEntry[2] = fXZM + fYSin;
        m_afEntry[3] = fXYM + fZSin;
        m_afEntry[4] = fY2 * fOneMinusCos + fCos;
        m_afEntry[5] = fYZM - fXSin;
        m_afEntry[6] = fXZM - fYSin;
        m_afEntry[7] = fYZM + fXSin;
        m_afEntry[8] = fZ2 * fOneMinusCos + fCos;
        return *this;
    }

    // Axis and angle (0..pi) of a rotation matrix.
    void ToAxisAngle(Vector3<Real>& rkAxis, Real& rfAngle) const;

    Vector3<Real> GetRow(int iRow) const
    {
        return Vector3<Real>(m_afEntry[3 * iRow], m_afEntry[3 * iRow + 1], m_afEntry[3 * iRow + 2]);
    }
    void SetRow(int iRow, const Vector3<Real>& rkV)
    {
        m_afEntry[3 * iRow] = rkV[0];
        m_afEntry[3 * iRow + 1] = rkV[1];
        m_afEntry[3 * iRow + 2] = rkV[2];
    }
    Vector3<Real> GetColumn(int iCol) const
    {
        return Vector3<Real>(m_afEntry[iCol], m_afEntry[3 + iCol], m_afEntry[6 + iCol]);
    }
    void SetColumn(int iCol, const Vector3<Real>& rkV)
    {
        m_afEntry[iCol] = rkV[0];
        m_afEntry[3 + iCol] = rkV[1];
        m_afEntry[6 + iCol] = rkV[2];
    }

    bool operator==(const Matrix3& m) const
    {
        // Exact comparison without tolerance: matrices that differ by rounding are unequal, and
        // one holding a NaN is unequal even to itself.
        for (int i = 0; i < 9; ++i)
            if (m_afEntry[i] != m.m_afEntry[i]) return false;
        return true;
    }
    bool operator!=(const Matrix3& m) const { return !(*this == m); }

    Matrix3 operator+(const Matrix3& m) const
    {
        Matrix3 r;
        for (int i = 0; i < 9; ++i) r.m_afEntry[i] = m_afEntry[i] + m.m_afEntry[i];
        return r;
    }
    Matrix3 operator-(const Matrix3& m) const
    {
        Matrix3 r;
        for (int i = 0; i < 9; ++i) r.m_afEntry[i] = m_afEntry[i] - m.m_afEntry[i];
        return r;
    }
    Matrix3 operator*(Real f) const
    {
        Matrix3 r;
        for (int i = 0; i < 9; ++i) r.m_afEntry[i] = f * m_afEntry[i];
        return r;
    }
    Matrix3 operator-() const { return *this * Real(-1); }

    Matrix3 operator*(const Matrix3& m) const
    {
        // The result is built apart from both operands, so a = a * b reads no overwritten entries.
        // In (A * B) * v, B acts on v first.
        Matrix3 r;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                r.m_afEntry[3 * row + col] = m_afEntry[3 * row] * m.m_afEntry[col] +
                                             m_afEntry[3 * row + 1] * m.m_afEntry[3 + col] +
                                             m_afEntry[3 * row + 2] * m.m_afEntry[6 + col];
            }
        }
        return r;
    }

    // M * v (v as a column vector).
    Vector3<Real> operator*(const Vector3<Real>& v) const
    {
        return Vector3<Real>(m_afEntry[0] * v[0] + m_afEntry[1] * v[1] + m_afEntry[2] * v[2],
                             m_afEntry[3] * v[0] + m_afEntry[4] * v[1] + m_afEntry[5] * v[2],
                             m_afEntry[6] * v[0] + m_afEntry[7] * v[1] + m_afEntry[8] * v[2]);
    }

    // For a rotation the transpose is also the inverse, which makes TransposeTimes a cheap way to
    // undo one rotation after another.
    Matrix3 Transpose() const
    {
        return Matrix3(m_afEntry[0], m_afEntry[3], m_afEntry[6], m_afEntry[1], m_afEntry[4], m_afEntry[7],
                       m_afEntry[2], m_afEntry[5], m_afEntry[8]);
    }
    // Transpose() * m
    Matrix3 TransposeTimes(const Matrix3& m) const { return Transpose() * m; }
    // this * m.Transpose()
    Matrix3 TimesTranspose(const Matrix3& m) const { return *this * m.Transpose(); }

    Real Determinant() const
    {
        // Cofactors of row 0 with their signs already folded in by the order of subtraction, hence
        // the plain sum below. For diag(2, 3, 4) they are 12, 0 and 0, giving 24.
        const Real fCo00 = m_afEntry[4] * m_afEntry[8] - m_afEntry[5] * m_afEntry[7];
        const Real fCo10 = m_afEntry[5] * m_afEntry[6] - m_afEntry[3] * m_afEntry[8];
        const Real fCo20 = m_afEntry[3] * m_afEntry[7] - m_afEntry[4] * m_afEntry[6];
        return m_afEntry[0] * fCo00 + m_afEntry[1] * fCo10 + m_afEntry[2] * fCo20;
    }

    // Inverse; the zero matrix when the determinant's magnitude is at most ZERO_TOLERANCE.
    Matrix3 Inverse() const;

    // Gram-Schmidt on the columns (column 0 kept in direction).
    void Orthonormalize();

    static const Matrix3 ZERO;
    static const Matrix3 IDENTITY;

private:
    Real m_afEntry[9];
};

// v^T * M (v as a row vector).
template <class Real>
inline Vector3<Real> operator*(const Vector3<Real>& v, const Matrix3<Real>& m)
{
    // Each component is v dotted with a column, so this equals m.Transpose() * v; with a rotation
    // it turns v the opposite way from m * v.
    return Vector3<Real>(v[0] * m(0, 0) + v[1] * m(1, 0) + v[2] * m(2, 0),
                         v[0] * m(0, 1) + v[1] * m(1, 1) + v[2] * m(2, 1),
                         v[0] * m(0, 2) + v[1] * m(1, 2) + v[2] * m(2, 2));
}

template <class Real>
inline Matrix3<Real> operator*(Real f, const Matrix3<Real>& m)
{
    return m * f;
}

template <class Real>
Matrix3<Real> Matrix3<Real>::Inverse() const
{
    // Builds the adjugate: element (r, c) receives the signed cofactor of (c, r), so no separate
    // transpose is needed. For diag(2, 4, 5) the diagonal becomes 20, 10, 8, and dividing by the
    // determinant 40 gives 0.5, 0.25, 0.2.
    Matrix3 kInverse;
    kInverse.m_afEntry[0] = m_afEntry[4] * m_afEntry[8] - m_afEntry[5] * m_afEntry[7];
    kInverse.m_afEntry[1] = m_afEntry[2] * m_afEntry[7] - m_afEntry[1] * m_afEntry[8];
    kInverse.m_afEntry[2] = m_afEntry[1] * m_afEntry[5] - m_afEntry[2] * m_afEntry[4];
    kInverse.m_afEntry[3] = m_afEntry[5] * m_afEntry[6] - m_afEntry[3] * m_afEntry[8];
    kInverse.m_afEntry[4] = m_afEntry[0] * m_afEntry[8] - m_afEntry[2] * m_afEntry[6];
    kInverse.m_afEntry[5] = m_afEntry[2] * m_afEntry[3] - m_afEntry[0] * m_afEntry[5];
    kInverse.m_afEntry[6] = m_afEntry[3] * m_afEntry[7] - m_afEntry[4] * m_afEntry[6];
    kInverse.m_afEntry[7] = m_afEntry[1] * m_afEntry[6] - m_afEntry[0] * m_afEntry[7];
    kInverse.m_afEntry[8] = m_afEntry[0] * m_afEntry[4] - m_afEntry[1] * m_afEntry[3];
    const Real fDet = m_afEntry[0] * kInverse.m_afEntry[0] + m_afEntry[1] * kInverse.m_afEntry[3] +
                      m_afEntry[2] * kInverse.m_afEntry[6];
    // The limit is absolute, not relative to the entries. 0.001 times the identity has determinant
    // 1e-9: the float version returns ZERO, the double version inverts it.
    if (std::fabs(fDet) <= Math<Real>::ZERO_TOLERANCE) {
        return ZERO;
    }
    const Real fInvDet = Real(1) / fDet;
    for (Real& f : kInverse.m_afEntry) f *= fInvDet;
    return kInverse;
}

template <class Real>
void Matrix3<Real>::Orthonormalize()
{
    // Order matters: kU must have unit length before its dot product gives a true projection.
    // Columns (2, 0, 0) and (1, 3, 0) become (1, 0, 0) and (0, 1, 0). A column left shorter than
    // ZERO_TOLERANCE after the subtractions normalises to zero, so dependent columns do not
    // produce a rotation.
    Vector3<Real> kU = GetColumn(0), kV = GetColumn(1), kW = GetColumn(2);
    kU.Normalize();
    kV -= kU * kU.Dot(kV);
    kV.Normalize();
    kW -= kU * kU.Dot(kW);
    // Uses kW with its kU part already removed, which loses less accuracy than projecting the
    // original column twice.
    kW -= kV * kV.Dot(kW);
    kW.Normalize();
    SetColumn(0, kU);
    SetColumn(1, kV);
    SetColumn(2, kW);
}

template <class Real>
void Matrix3<Real>::ToAxisAngle(Vector3<Real>& rkAxis, Real& rfAngle) const
{
    // A rotation's trace is 1 + 2 cos t. A quarter turn about z has trace 1, hence cosine 0. ACos
    // absorbs rounding that pushes the cosine just past 1 or -1.
    const Real fTrace = m_afEntry[0] + m_afEntry[4] + m_afEntry[8];
    const Real fCos = Real(0.5) * (fTrace - Real(1));
    rfAngle = ACos(fCos);
    if (rfAngle > Real(0)) {
        if (rfAngle < Math<Real>::PI) {
            // These differences equal 2 sin t times the axis, so normalising removes the factor.
            // The quarter turn about z gives (0, 0, 2). At angle pi the sine vanishes, hence the
            // separate branch.
            rkAxis = Vector3<Real>(m_afEntry[7] - m_afEntry[5], m_afEntry[2] - m_afEntry[6],
                                   m_afEntry[3] - m_afEntry[1]);
            rkAxis.Normalize();
        } else {
            // Angle pi: the axis comes from the diagonal.
            if (m_afEntry[0] >= m_afEntry[4] && m_afEntry[0] >= m_afEntry[8]) {
                // For a half turn M = 2 a a^T - I, so the root's argument is 4x^2 and element 1 is
                // 2xy. Starting from the largest diagonal entry keeps the divisor well away from
                // zero. The positive root is as good as the negative, since a and -a describe the
                // same half turn.
                rkAxis[0] = Real(0.5) * std::sqrt(m_afEntry[0] - m_afEntry[4] - m_afEntry[8] + Real(1));
                const Real fHalfInverse = Real(0.5) / rkAxis[0];
                rkAxis[1] = fHalfInverse * m_afEntry[1];
                rkAxis[2] = fHalfInverse * m_afEntry[2];
            } else if (m_afEntry[4] >= m_afEntry[8]) {
                rkAxis[1] = Real(0.5) * std::sqrt(m_afEntry[4] - m_afEntry[0] - m_afEntry[8] + Real(1));
                const Real fHalfInverse = Real(0.5) / rkAxis[1];
                rkAxis[0] = fHalfInverse * m_afEntry[1];
                rkAxis[2] = fHalfInverse * m_afEntry[5];
            } else {
                rkAxis[2] = Real(0.5) * std::sqrt(m_afEntry[8] - m_afEntry[0] - m_afEntry[4] + Real(1));
                const Real fHalfInverse = Real(0.5) / rkAxis[2];
                rkAxis[0] = fHalfInverse * m_afEntry[2];
                rkAxis[1] = fHalfInverse * m_afEntry[5];
            }
        }
    } else {
        // With no rotation every axis fits, so a fixed one is returned.
        rkAxis = Vector3<Real>::UNIT_X;
    }
}

// Initialisation order against other static objects is not fixed, so another static's initialiser
// may read IDENTITY before its ones are set.
template <class Real> const Matrix3<Real> Matrix3<Real>::ZERO(true);
template <class Real> const Matrix3<Real> Matrix3<Real>::IDENTITY(false);

typedef Matrix3<float> Matrix3f;
typedef Matrix3<double> Matrix3d;

}  // namespace Wm4
