#pragma once
// A Bezier curve in space of any degree over the parameter range [0, 1]:
// positions by de Casteljau's construction, the first derivative from the
// difference control points, and arc length by Romberg integration of the
// speed (order 8, computed in double), as Wild Magic's curves measure it.

#include <cmath>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class BezierCurve3
{
public:
    // The control points are copied; the degree is their count minus one
    // (nDegree + 1 points are read).
    BezierCurve3(int nDegree, const Vector3<Real>* pControlPoints)
        : m_vControl(pControlPoints, pControlPoints + (nDegree < 0 ? 0 : nDegree + 1))
    {
    }

    int GetDegree() const { return static_cast<int>(m_vControl.size()) - 1; }
    const std::vector<Vector3<Real>>& GetControlPoints() const { return m_vControl; }

    Real GetMinTime() const { return Real(0); }
    Real GetMaxTime() const { return Real(1); }

    Vector3<Real> GetPosition(Real t) const { return Evaluate(m_vControl, t); }

    Vector3<Real> GetFirstDerivative(Real t) const
    {
        const int n = GetDegree();
        if (n < 1) {
            return Vector3<Real>(Real(0), Real(0), Real(0));
        }
        std::vector<Vector3<Real>> vDiff(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            vDiff[static_cast<size_t>(i)] = (m_vControl[static_cast<size_t>(i) + 1] - m_vControl[static_cast<size_t>(i)]) *
                                            static_cast<Real>(n);
        }
        return Evaluate(vDiff, t);
    }

    Real GetSpeed(Real t) const { return GetFirstDerivative(t).Length(); }

    // Arc length between the two parameters (negative when t1 < t0).
    Real GetLength(Real t0, Real t1) const
    {
        constexpr int kOrder = 8;
        double rom[2][kOrder];
        const double a = static_cast<double>(t0), b = static_cast<double>(t1);
        double h = b - a;
        rom[0][0] = 0.5 * h * (Speed(a) + Speed(b));
        for (int i = 2, ip0 = 1; i <= kOrder; ++i, ip0 *= 2, h *= 0.5) {
            double dSum = 0.0;
            for (int j = 1; j <= ip0; ++j) {
                dSum += Speed(a + h * (j - 0.5));
            }
            rom[1][0] = 0.5 * (rom[0][0] + h * dSum);
            for (int k = 1, kp0 = 4; k < i; ++k, kp0 *= 4) {
                rom[1][k] = (kp0 * rom[1][k - 1] - rom[0][k - 1]) / (kp0 - 1);
            }
            for (int j = 0; j < i; ++j) {
                rom[0][j] = rom[1][j];
            }
        }
        return static_cast<Real>(rom[0][kOrder - 1]);
    }

    Real GetTotalLength() const { return GetLength(GetMinTime(), GetMaxTime()); }

private:
    static Vector3<Real> Evaluate(const std::vector<Vector3<Real>>& vPoints, Real t)
    {
        if (vPoints.empty()) {
            return Vector3<Real>(Real(0), Real(0), Real(0));
        }
        std::vector<Vector3<Real>> v(vPoints);
        const Real s = Real(1) - t;
        for (size_t n = v.size(); n > 1; --n) {
            for (size_t i = 0; i + 1 < n; ++i) {
                v[i] = v[i] * s + v[i + 1] * t;
            }
        }
        return v[0];
    }

    double Speed(double t) const { return static_cast<double>(GetSpeed(static_cast<Real>(t))); }

    std::vector<Vector3<Real>> m_vControl;
};

}  // namespace Wm4
