/*
 * Searches for the up direction with the smallest lower hull volume, first over fixed directions
 * and then by Powell's method around the best of them. Volumes go through one HullCache, which
 * asks a FastHullVolume when there is one and builds the exact hull otherwise, and which remembers
 * the best direction seen. The refinements return nothing: the answer is what the cache holds at
 * the end. The estimator's reference_up is shared state that has to be moved to a start direction
 * before the refinement around it begins.
 */
#include "quill/orient/MinLowerHull.h"

#include "quill/orient/LowerHull.h"

#include "quill/Rotation.h"
#include "quill/SimplexTree.h"
#include "quill/TriangleMesh.h"
#include "quill/Debug.h"
#include "quill/Powell.h"
#include "quill/Shapes.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

namespace quill {

namespace {

using TV = Vector<double, 3>;

std::ostream& operator<<(std::ostream& out, const TV& v)
{
    return out << "[" << v[0] << "," << v[1] << "," << v[2] << "]";
}

/// The lower hull's volume estimated by rays against a triangle tree, the
/// rotations to a new up measured from `reference_up`.
class FastHullVolume
{
public:
    FastHullVolume(const TriMesh& mesh, int samples) : m_samples(samples), m_tree(triangle_tree(mesh, 8)) {}

    double volume(const TV& up) const
    {
        const Rotation A = Rotation::align_directions(TV(0.0, 0.0, 1.0), reference_up);
        // Going to `up` by way of reference_up keeps this second turn small while a refinement
        // stays near its reference.
        const Rotation B = Rotation::align_directions(reference_up, up);
        return sampled_shadow_volume(*m_tree, B * A, m_samples);
    }

    TV reference_up{0.0, 0.0, 0.0};

private:
    int m_samples;
    Ref<TriangleTree> m_tree;
};

class HullCache
{
public:
    HullCache(const Ref<const TriMesh>& mesh, FastHullVolume* fast, bool verbose)
        : m_mesh(mesh), m_fast(fast), m_verbose(verbose)
    {
    }

    double volume(const TV& up)
    {
        // A direction within 1e-8 of an earlier one gets the stored volume back, with no new entry
        // and no log line, so the size of m_evaluations counts real evaluations.
        for (const auto& [seen, v] : m_evaluations) {
            if ((seen - up).squared_length() <= m_tolerance * m_tolerance) return v;
        }
        const double v = m_fast ? m_fast->volume(up) : lower_hull(*m_mesh, up, 0, 0)->volume();
        m_evaluations.emplace_back(up, v);
        // Strictly smaller, so of equal volumes the earlier direction stays.
        if (v < best_volume) {
            best_up = up;
            best_volume = v;
        }
        if (m_verbose) {
            std::cout << "count " << m_evaluations.size() << ", up " << up << ", volume " << v << ", best "
                      << best_volume << ", diff " << v - best_volume << "\n";
        }
        return v;
    }

    double unwrapped_volume(const Rotation& R0, RawArray<const double> xy)
    {
        if (xy.size() != 2) {
            debug::assertion_failed("quill::{anonymous}::HullCache::unwrapped_volume",
                                    "quill/bwk/print3d/back/lower_hull", __LINE__, "xy.size()==2", nullptr);
        }
        // xy is a rotation vector: its direction is the axis, its length the angle in radians. For
        // (0.5, 0), h is 0.25, c is sin(0.25) / 0.25 = 0.9896 and q's x part is 0.9896 * 0.25 =
        // 0.2474, which is sin(0.25). At length zero the ratio's limit 1 is used. The z part is 0
        // because a turn about the up axis would leave up where it is.
        const TV w(xy[0], xy[1], 0.0);
        const double h = w.length() / 2;
        const double c = h == 0 ? 1 : std::sin(h) / h;
        const Rotation q(std::cos(h), c * w[0] / 2, c * w[1] / 2, c * w[2] / 2);
        return volume((R0 * q) * TV(0.0, 0.0, 1.0));
    }

    /// Powell's search around R0's up, every point through the cache.
    void refine(const Rotation& R0, double tolerance)
    {
        // The end point left in xy is dropped, since the cache has already noted any point that
        // beat the best.
        std::vector<double> xy{0, 0};
        powell([&](RawArray<const double> p) { return unwrapped_volume(R0, p); },
               RawArray<double>(xy.data(), 2), 0.5, 1e-8, tolerance, 100);
    }

    const std::vector<std::pair<TV, double>>& evaluations() const { return m_evaluations; }

    TV best_up{0.0, 0.0, 0.0};
    double best_volume = std::numeric_limits<double>::infinity();

private:
    Ref<const TriMesh> m_mesh;
    FastHullVolume* m_fast;
    double m_tolerance = 1e-8;
    bool m_verbose;
    std::vector<std::pair<TV, double>> m_evaluations;
};

}  // namespace

Tuple<Vector<double, 3>, double> min_lower_hull(const Ref<const TriMesh>& mesh, double final_tolerance,
                                               double start_tolerance, int samples, int starts, bool verbose)
{
    std::unique_ptr<FastHullVolume> fast;
    if (samples >= 1) fast = std::make_unique<FastHullVolume>(*mesh, samples);
    HullCache cache(mesh, fast.get(), verbose);

    const Ref<TriMesh> sphere = sphere_mesh(2, TV(0.0, 0.0, 0.0), 1);
    for (const auto v : sphere->vertices()) cache.volume(to_vector(sphere->point(v)));
    for (const TV& axis : {TV(1.0, 0.0, 0.0), TV(-1.0, 0.0, 0.0), TV(0.0, 1.0, 0.0), TV(0.0, -1.0, 0.0),
                           TV(0.0, 0.0, 1.0), TV(0.0, 0.0, -1.0)}) {
        cache.volume(axis);
    }

    if (starts > 1) {
        // A copy, because each refinement appends to the cache's vector and could move its
        // elements.
        std::vector<std::pair<TV, double>> candidates = cache.evaluations();
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        const size_t n = std::min(candidates.size(), size_t(starts));
        for (size_t i = 0; i < n; ++i) {
            const auto& [up, v] = candidates[i];
            if (verbose) std::cout << "starting point: up " << up << ", volume " << v << "\n";
            if (fast) fast->reference_up = up;
            cache.refine(Rotation::align_directions(TV(0.0, 0.0, 1.0), up), start_tolerance);
        }
    }

    if (verbose) {
        std::cout << "final starting point: up " << cache.best_up << ", volume " << cache.best_volume << "\n";
    }
    // The last search starts from the best direction so far and can only keep or lower
    // best_volume.
    if (fast) fast->reference_up = cache.best_up;
    cache.refine(Rotation::align_directions(TV(0.0, 0.0, 1.0), cache.best_up), final_tolerance);
    std::cout << "min lower hull evaluations = " << cache.evaluations().size() << "\n";
    return Tuple<Vector<double, 3>, double>(cache.best_up, cache.best_volume);
}

}  // namespace quill
