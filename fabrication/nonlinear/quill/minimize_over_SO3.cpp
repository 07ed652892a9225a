#include "quill/minimize_over_SO3.h"

#include "quill/Powell.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quill {

namespace {

using TV = Vector<double, 3>;

/// Element i (from 1) of the van der Corput sequence in `base`.
double radical_inverse(unsigned i, unsigned base)
{
    double inverse = 1.0 / base, scale = inverse, x = 0;
    while (i > 0) {
        x += (i % base) * scale;
        i /= base;
        scale *= inverse;
    }
    return x;
}

/// Rotation i of the scan: the Halton point (bases 2, 3, 5) through
/// Shoemake's map from the unit cube to uniformly spread unit quaternions.
Rotation scan_rotation(int i)
{
    const double u1 = radical_inverse(static_cast<unsigned>(i) + 1, 2);
    const double u2 = radical_inverse(static_cast<unsigned>(i) + 1, 3);
    const double u3 = radical_inverse(static_cast<unsigned>(i) + 1, 5);
    const double a = std::sqrt(1 - u1), b = std::sqrt(u1);
    const double t2 = 2 * M_PI * u2, t3 = 2 * M_PI * u3;
    Rotation q(b * std::cos(t3), a * std::sin(t2), a * std::cos(t2), b * std::sin(t3));
    if (q.s < 0) q = Rotation(-q.s, -q.x, -q.y, -q.z);
    return q;
}

/// The angle of the rotation taking a to b.
double angle_between(const Rotation& a, const Rotation& b)
{
    return (a.conjugate() * b).angle();
}

struct Refiner
{
    const std::function<double(const Rotation&)>& f;

    /// Powell's search over rotation vectors v, the rotation exp(v) q0;
    /// returns the best rotation and its value (never worse than q0's).
    Tuple<Rotation, double> operator()(const Rotation& q0, double value0, double step, double tolerance) const
    {
        Rotation best = q0;
        double best_value = value0;
        const auto g = [&](RawArray<const double> v) {
            Rotation q = rotation_from_vector(TV(v[0], v[1], v[2])) * q0;
            q.normalize();
            const double value = f(q);
            if (value < best_value) {
                best_value = value;
                best = q;
            }
            return value;
        };
        std::vector<double> v{0, 0, 0};
        powell(g, RawArray<double>(v.data(), 3), step, tolerance, 1e-9, 50);
        return Tuple<Rotation, double>(best, best_value);
    }
};

}  // namespace

Rotation rotation_from_vector(const Vector<double, 3>& v)
{
    const double angle = v.length();
    if (!(angle > 0)) return Rotation();
    const double s = std::sin(0.5 * angle) / angle;
    return Rotation(std::cos(0.5 * angle), s * v[0], s * v[1], s * v[2]);
}

Tuple<Rotation, double> minimize_over_SO3(const std::function<double(const Rotation&)>& f, int samples, int starts,
                                          double final_tolerance, double start_tolerance, double separation,
                                          const double* identity_value, const std::vector<RotationSeed>* seeds)
{
    std::vector<RotationSeed> candidates;
    candidates.reserve(1 + (seeds ? seeds->size() : 0) + static_cast<size_t>(std::max(samples, 0)));
    candidates.emplace_back(Rotation(), identity_value ? *identity_value : f(Rotation()));
    if (seeds) {
        for (const RotationSeed& seed : *seeds) {
            Rotation q = std::get<0>(seed);
            q.normalize();
            candidates.emplace_back(q, std::get<1>(seed));
        }
    }
    for (int i = 0; i < samples; ++i) {
        const Rotation q = scan_rotation(i);
        candidates.emplace_back(q, f(q));
    }

    // The best candidates, ties in candidate order, each far enough from those
    // taken before it.
    std::vector<size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::get<1>(candidates[a]) < std::get<1>(candidates[b]);
    });
    std::vector<size_t> chosen;
    for (size_t k : order) {
        if (static_cast<int>(chosen.size()) >= std::max(starts, 1)) break;
        bool apart = true;
        for (size_t c : chosen) {
            apart = apart && angle_between(std::get<0>(candidates[c]), std::get<0>(candidates[k])) >= separation;
        }
        if (apart) chosen.push_back(k);
    }

    Tuple<Rotation, double> best = candidates[chosen.front()];
    if (starts < 1) return best;

    // The first steps span about the distance between scanned rotations.
    const double step = std::min(0.5, 2.0 * std::cbrt(1.0 / (std::max(samples, 0) + 1.0)));
    const Refiner refine{f};
    for (size_t c : chosen) {
        const auto refined = refine(std::get<0>(candidates[c]), std::get<1>(candidates[c]), step, start_tolerance);
        if (std::get<1>(refined) < std::get<1>(best)) best = refined;
    }
    best = refine(std::get<0>(best), std::get<1>(best), std::max(10 * start_tolerance, 10 * final_tolerance),
                  final_tolerance);
    Rotation q = std::get<0>(best);
    q.normalize();
    return Tuple<Rotation, double>(q, std::get<1>(best));
}

}  // namespace quill
