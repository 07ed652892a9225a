/*
 * Minimises a function of several variables without derivatives, by Powell's direction-set method.
 * Each pass minimises along every nonzero direction in turn: line_minimise brackets a minimum,
 * brent narrows it, and the point moves there. The pass's overall step may then replace one of the
 * directions. Each line search starts from the current point and keeps the best value found, so
 * with comparable (non-NaN) values the result is never worse than the start.
 */
#include "quill/Powell.h"

#include "quill/Debug.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quill {

namespace {

using Point = std::vector<double>;

// The function along origin + t * direction. It holds references, so origin and direction must
// stay unchanged while a search runs; line_minimise updates them only afterwards. The scratch
// point is reused to avoid an allocation per evaluation.
struct Line
{
    const std::function<double(RawArray<const double>)>& f;
    const Point& origin;
    const Point& direction;
    mutable Point at;

    double operator()(double t) const
    {
        for (size_t i = 0; i < at.size(); ++i) at[i] = origin[i] + t * direction[i];
        return f(RawArray<const double>(at.data(), static_cast<int>(at.size())));
    }
};

/// Brackets a minimum of the line from [0, step]: a < b < c (or reversed)
/// with g(b) below g(a) and g(c).
void bracket(const Line& g, double step, double& a, double& b, double& c, double& fb)
{
    constexpr double golden = 1.618033988749895;
    a = 0;
    b = step;
    double fa = g(a);
    fb = g(b);
    // Makes a to b run downhill. If g(1) is above g(0) for step 1, then a = 1, b = 0 and the next
    // probe is c = -1.618.
    if (fb > fa) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    c = b + golden * (b - a);
    double fc = g(c);
    // Strides grow by the golden ratio (1, 2.618, 5.236, ...) while the value falls. The guard
    // ends the walk on a function that keeps falling, in which case c may still be the lowest
    // point.
    for (int guard = 0; fc < fb && guard < 60; ++guard) {
        a = b;
        fa = fb;
        b = c;
        fb = fc;
        c = b + golden * (b - a);
        fc = g(c);
    }
}

/// Brent's minimisation of the line inside the bracket; returns the
/// parameter of the least value and sets `fmin`.
double brent(const Line& g, double a, double b, double c, double fb, double xtol, double& fmin)
{
    constexpr double cgold = 0.3819660112501051;
    double lo = std::min(a, c), hi = std::max(a, c);
    // x is the best point so far, w the second best and v the previous w; all three start at b,
    // whose value is already known.
    double x = b, w = b, v = b, fx = fb, fw = fb, fv = fb;
    double d = 0, e = 0;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double mid = 0.5 * (lo + hi);
        // The added xtol keeps the tolerance above zero at x = 0: with xtol 0.001 it is 0.001 at x
        // = 0 and 0.01 at x = 9.
        const double tol1 = xtol * std::fabs(x) + xtol, tol2 = 2 * tol1;
        if (std::fabs(x - mid) <= tol2 - 0.5 * (hi - lo)) break;
        bool golden_step = true;
        if (std::fabs(e) > tol1) {
            // A parabola through x, w and v.
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            q = std::fabs(q);
            const double e_before = e;
            e = d;
            // The parabola's step p / q is taken only if it is under half the step before last and
            // lands strictly inside the interval; otherwise a golden-section step follows.
            // Comparing products avoids dividing by a zero q.
            if (std::fabs(p) < std::fabs(0.5 * q * e_before) && p > q * (lo - x) && p < q * (hi - x)) {
                d = p / q;
                const double u = x + d;
                if (u - lo < tol2 || hi - u < tol2) d = mid > x ? tol1 : -tol1;
                golden_step = false;
            }
        }
        if (golden_step) {
            // The golden-section step goes into the larger part of the interval, 0.382 of the way
            // from x to its far end.
            e = x >= mid ? lo - x : hi - x;
            d = cgold * e;
        }
        // A probe closer than tol1 to x would tell little beyond rounding, so shorter steps are
        // lengthened to tol1.
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d > 0 ? tol1 : -tol1);
        const double fu = g(u);
        if (fu <= fx) {
            (u >= x ? lo : hi) = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            (u < x ? lo : hi) = u;
            // A probe that is no better than x still narrows the interval, and it can replace w or
            // v for the next parabola.
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    fmin = fx;
    return x;
}

/// Moves `x` to the least point along `direction` and scales the direction
/// by the step taken; returns the value there.
double line_minimise(const std::function<double(RawArray<const double>)>& f, Point& x, Point& direction,
                     double step, double xtol)
{
    const Line g{f, x, direction, Point(x.size())};
    double a, b, c, fb;
    bracket(g, step, a, b, c, fb);
    double fmin;
    const double t = brent(g, a, b, c, fb, xtol, fmin);
    for (size_t i = 0; i < x.size(); ++i) {
        // The direction becomes the actual displacement, so its length is the distance moved.
        direction[i] *= t;
        x[i] += direction[i];
    }
    return fmin;
}

}  // namespace

Tuple<double, int> powell(const std::function<double(RawArray<const double>)>& f, RawArray<double> x, double scale,
                          double xtol, double ftol, int max_iterations)
{
    QUILL_ASSERT("quill::powell", scale > 0);
    const int n = x.size();
    Point p(x.begin(), x.end());
    const auto value = [&](const Point& q) { return f(RawArray<const double>(q.data(), n)); };
    double fp = value(p);
    std::vector<Point> directions(n, Point(n, 0.0));
    for (int i = 0; i < n; ++i) directions[i][i] = scale;

    int pass = 0;
    while (pass < max_iterations) {
        ++pass;
        const Point start = p;
        const double f_start = fp;
        int biggest = 0;
        double biggest_drop = 0;
        for (int i = 0; i < n; ++i) {
            Point unit = directions[i];
            double length = 0;
            for (double u : unit) length += u * u;
            length = std::sqrt(length);
            // A zero direction cannot be normalised.
            if (!(length > 0)) continue;
            for (double& u : unit) u /= length;
            const double before = fp;
            fp = line_minimise(f, p, unit, length, xtol);
            if (before - fp > biggest_drop) {
                biggest_drop = before - fp;
                biggest = i;
            }
            // Keep a direction's length for the next pass's first step.
            double moved = 0;
            for (double u : unit) moved += u * u;
            // If the point did not move, the old direction stays, since a zero one would be
            // skipped in later passes.
            if (moved > 0) directions[i] = unit;
        }
        // A relative test: a fall from 10 to 9.99 gives 0.02 against 0.1999 for ftol 0.01 and
        // stops. The tiny constant covers values that are both zero.
        if (2 * (f_start - fp) <= ftol * (std::fabs(f_start) + std::fabs(fp)) + 1e-300) break;

        // The pass's overall step, and a point as far again along it.
        Point step(n), extrapolated(n);
        for (int i = 0; i < n; ++i) {
            step[i] = p[i] - start[i];
            extrapolated[i] = p[i] + step[i];
        }
        const double fe = value(extrapolated);
        if (fe < f_start) {
            // Powell's test of whether the overall step is worth keeping as a direction. With
            // f_start 10, fp 6, fe 4 and biggest_drop 2, t = 16 - 72 = -56 and it is kept; with fe
            // 9 and biggest_drop 1, t = 126 - 1 = 125 and it is not.
            const double t = 2 * (f_start - 2 * fp + fe) * std::pow(f_start - fp - biggest_drop, 2) -
                             biggest_drop * std::pow(f_start - fe, 2);
            if (t < 0) {
                double length = 0;
                for (double s : step) length += s * s;
                length = std::sqrt(length);
                if (length > 0) {
                    Point unit = step;
                    for (double& u : unit) u /= length;
                    fp = line_minimise(f, p, unit, length, xtol);
                    // The direction of the biggest drop is dropped because it is likely to be
                    // close to the new one, and keeping both would bring the set nearer to linear
                    // dependence.
                    directions[biggest] = directions[n - 1];
                    directions[n - 1] = unit;
                }
            }
        }
    }
    // The caller's array is both the starting point and the result.
    std::copy(p.begin(), p.end(), x.begin());
    return Tuple<double, int>(fp, pass);
}

}  // namespace quill
