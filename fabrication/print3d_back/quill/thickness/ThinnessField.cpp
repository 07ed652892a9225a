/*
 * Scores mesh vertices from 0 to 1 for thinness and tidies such scores over the surface. The level
 * set route sweeps the solid's inside distances once, then for a falling series of depths erodes a
 * copy, regrows it past the original surface and records each vertex's signed surface distance to
 * the regrown boundary; the depth where that distance turns positive gives the score. The ray
 * route needs no level set and averages ray hits from triangles onto their nodes. The cleaning and
 * smoothing passes take a finished field and return a new one, so they can be chained in the
 * caller's order.
 */
#include "quill/thickness/ThinnessField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "quill/BlockTree.h"
#include "quill/Hashtable.h"
#include "quill/Levelset.h"
#include "quill/Ray.h"
#include "quill/SurfaceDistance.h"
#include "quill/TriangleMesh.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/FastSweep.h"
#include "quill/Rasterize.h"

namespace quill {

namespace {

using TV = Vector<double, 3>;
using VertexHandle = OpenMesh::VertexHandle;
using Seeds = Hashtable<VertexHandle, double>;

constexpr double infinity = std::numeric_limits<double>::infinity();

void add_to_values(Levelset<3>& levelset, float shift)
{
    for (float& value : levelset.values)
        value += shift;
}

// Where the regrown shape's boundary crosses the edge xa-xb (whose ends the
// tree classifies differently), as a parameter in [0, 1] from xa, and the
// sign of the values across the final bracket (+1 when they rise from the
// near end to the far end, -1 when they fall, 0 when unknown).
struct Crossing
{
    double t;
    double rise;
};

// Bisects the edge, keeping lo on xa's side and hi on xb's, until the bracket is at most two cells
// long, then interpolates linearly once both values are finite. With lo = 0.5, hi = 0.75, f_lo =
// 0.5 and f_hi = -1.5, t is 0.5 + 0.25 * 0.5 / 2 = 0.5625.
Crossing find_crossing(const Levelset<3>& ls, const BlockTree<3>& tree, const TV& xa, const TV& xb, double dx)
{
    const RawArray<const float> values = ls.values;
    const double len = (xb - xa).length();
    const double cells = 2 * dx / len;
    const bool outside_a = tree.point_outside(xa, values);
    const auto at = [&](double s) { return xa + (xb - xa) * s; };
    double lo = 0, hi = 1;
    for (int halvings = 0;; ++halvings) {
        if (hi - lo <= cells) {
            const double f_lo = ls.interpolate(at(lo), infinity);
            if (std::isfinite(f_lo)) {
                const double f_hi = ls.interpolate(at(hi), infinity);
                if (std::isfinite(f_hi)) {
                    const double t = lo + (hi - lo) * f_lo / (f_lo - f_hi);
                    // Two zero values make t NaN, which fails this test as well, so the halving
                    // goes on.
                    if (t >= 0)
                        return {t, f_hi > f_lo ? 1.0 : (f_hi < f_lo ? -1.0 : 0.0)};
                }
            }
        }
        // By now the bracket is about a millionth of the edge, so its middle is good enough
        // without usable values.
        if (halvings == 20)
            return {(lo + hi) / 2, 0.0};
        const double mid = (lo + hi) / 2;
        if (tree.point_outside(at(mid), values) == outside_a) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
}

// Seeds the map at both ends of every edge that crosses the regrown shape's
// boundary: the distance along the edge to the crossing, positive at the end
// inside the shape.
Seeds crossing_seeds(const TriMesh& mesh, const Levelset<3>& ls, const BlockTree<3>& tree)
{
    Seeds seeds;
    const RawArray<const TV> X = mesh.X();
    const RawArray<const float> values = ls.values;
    // A vertex can end several crossed edges; the crossing nearest to it wins, whatever its sign.
    const auto seed = [&](VertexHandle v, double value) {
        const auto found = seeds.find(v);
        if (found == seeds.end() || std::abs(value) <= std::abs(found->second))
            seeds[v] = value;
    };
    for (const auto e : mesh.edges()) {
        const auto ends = mesh.vertex_handles(e);
        const TV xa = X[ends[0].idx()], xb = X[ends[1].idx()];
        const bool outside_a = tree.point_outside(xa, values);
        if (outside_a == tree.point_outside(xb, values))
            continue;
        const Crossing crossing = find_crossing(ls, tree, xa, xb, ls.dx());
        // Values fall towards the inside; when the search could not tell,
        // the ends' own classification gives the side.
        const double sign = crossing.rise != 0 ? crossing.rise : (outside_a ? -1.0 : 1.0);
        const double len = (xb - xa).length();
        seed(ends[0], sign * len * crossing.t);
        seed(ends[1], -sign * len * (1 - crossing.t));
    }
    return seeds;
}

// A missing vertex has to raise an error, since a default of 0 would pass for a vertex right on
// the boundary.
double entry(const Seeds& table, VertexHandle v)
{
    const auto found = table.find(v);
    if (found == table.end())
        throw KeyError("Hashtable::get");
    return found->second;
}

}  // namespace

VertexField thinness_field(const TriMesh& mesh, double dx, double thin_threshold, int sublevels)
{
    QUILL_ASSERT("quill::thinness_field", thin_threshold >= 0);
    // The score divides by S - 1, and a crossing needs two depths to lie between.
    QUILL_ASSERT("quill::thinness_field", sublevels >= 2);
    const int S = sublevels;
    const double h = thin_threshold * 0.5 * 1.01;
    const double m = band_margin(dx);

    const auto topology = make_ref<TriangleMesh>(mesh.elements());
    const Ref<Levelset<3>> shape = rasterize(*topology, mesh.X(), dx, true, false, -1);
    // Sweeps the inside down to the deepest erosion h plus the margin m, so that this one result
    // serves all the depths below.
    fast_sweep(*shape, Box<double>(-(h + m), 0), false, true);

    const int n = static_cast<int>(mesh.n_vertices());
    std::vector<double> table(static_cast<size_t>(n) * S, 0.0);
    const RawArray<const TV> X = mesh.X();
    for (int E = 0; E < S; ++E) {
        // The depth falls as E grows: a threshold of 1 with S = 4 gives F = 0.505, 0.379, 0.2525
        // and 0.126.
        const double F = static_cast<double>(S - E) / S * h;
        const Ref<Levelset<3>> regrown = shape->copy();
        // Level set values count cells while depths and sweep ranges are lengths, hence the
        // division by dx.
        add_to_values(*regrown, static_cast<float>(F / dx));
        reinit_interface(*regrown);
        fast_sweep(*regrown, Box<double>(0, 2 * F + 2 * m), false, true);
        // Eroding by F and growing by 2F + m puts the boundary F + m beyond the surface of thick
        // material, so vertices there lie well inside. Where the erosion left nothing near, they
        // stay outside.
        add_to_values(*regrown, -static_cast<float>((2 * F + m) / dx));

        const auto tree = make_ref<BlockTree<3>>(regrown->grid);
        tree->compute_signs(regrown->values);
        Seeds distances = crossing_seeds(mesh, *regrown, *tree);
        propagate_geodesic_distance(mesh, distances);
        for (const auto v : mesh.vertices()) {
            double d = entry(distances, v);
            // A shell the boundary does not cross has no seeds; its side
            // comes from where its vertices lie.
            if (std::isinf(d))
                d = tree->point_outside(X[v.idx()], regrown->values) ? -infinity : infinity;
            table[static_cast<size_t>(v.idx()) * S + E] = d;
        }
    }

    VertexField result(n);
    for (const auto v : mesh.vertices()) {
        const double* r = &table[static_cast<size_t>(v.idx()) * S];
        int first = S;
        // Walks back from the shallowest depth over the unbroken run of positive distances; a
        // positive entry at a deeper level beyond a gap is ignored.
        while (first > 0 && r[first - 1] > 0)
            --first;
        double thinness;
        if (first == 0) {
            thinness = 0;
        } else if (first == S) {
            thinness = 1;
        } else {
            const int c = first - 1;
            const double phi0 = r[c], phi1 = r[first];
            // An infinite side puts the crossing at the finite one.
            const double part = std::isinf(phi0) ? 1.0 : (std::isinf(phi1) ? 0.0 : phi0 / (phi0 - phi1));
            // For distances -3, -1, 1, 2, 4 (S = 5), first is 2, c is 1 and part is -1 / (-1 - 1)
            // = 0.5, so the thinness is 1.5 / 4 = 0.375.
            thinness = (c + part) / (S - 1);
        }
        result[v] = thinness;
    }
    return result;
}

VertexField clean_thinness_field(const TriMesh& mesh, ConstVertexField field, double level, double radius)
{
    const int n = field.size();
    if (n == 0)
        return VertexField(Array<double>(0));
    VertexField phi(n);
    // Negative means thin. With level 0.5, a value of 0.4995 gives -0.0005 and still counts.
    for (int i = 0; i < n; ++i)
        phi.flat[i] = (level - 0.001) - field.flat[i];
    const auto largest = [](const VertexField& d) {
        double big = 0;
        for (int i = 0; i < d.size(); ++i)
            big = std::max(big, std::abs(d.flat[i]));
        return big;
    };
    const auto shifted = [n](const VertexField& d, double by) {
        VertexField s(n);
        for (int i = 0; i < n; ++i)
            s.flat[i] = d.flat[i] + by;
        return s;
    };
    VertexField d = signed_distance_to_contour(mesh, phi);
    if (largest(d) != infinity) {
        // Adding radius shrinks the thin region. The distances are then measured anew from the
        // shrunk contour before radius is taken off again; on the old distances the two shifts
        // would just cancel and the specks would survive.
        d = signed_distance_to_contour(mesh, shifted(d, radius));
        if (largest(d) != infinity)
            d = signed_distance_to_contour(mesh, shifted(d, -radius));
    }
    VertexField result(n);
    for (int i = 0; i < n; ++i)
        result.flat[i] = d.flat[i] > 0 ? 0.0 : std::max(level, field.flat[i]);
    return result;
}

VertexField smooth_thinness_field(const TriMesh& mesh, ConstVertexField field, int iterations, double alpha,
                                  double reach)
{
    const int n = field.size();
    VertexField marked(n);
    for (int i = 0; i < n; ++i) {
        // A hugely negative but finite mark pulls the zero crossing of an edge practically onto
        // its thin end, so distances start from the thin vertices themselves.
        marked.flat[i] = field.flat[i] == 0 ? -8.988465674311579e307 : field.flat[i];
    }
    VertexField d = distance_to_contour(mesh, marked);
    for (int i = 0; i < n; ++i) {
        // Thin vertices get distances of at most 0, so with a reach of 0 or more they are always
        // smoothed and the assertion below holds for them.
        if (field.flat[i] > 0)
            d.flat[i] = -d.flat[i];
    }
    QUILL_ASSERT("quill::smooth_thinness_field", (int)mesh.n_vertices() == field.size());

    const RawArray<const TV> X = mesh.X();
    Array<double> current(n), next(n);
    for (int i = 0; i < n; ++i)
        current[i] = field.flat[i];
    // Each pass reads current and writes next, so the result does not depend on the order of the
    // vertices.
    for (int pass = 0; pass < iterations; ++pass) {
        for (const auto v : mesh.vertices()) {
            const int i = v.idx();
            if (d.flat[i] > reach) {
                QUILL_ASSERT("quill::smooth_thinness_field", field.flat[i] == 0);
                next[i] = 0;
                continue;
            }
            double sum = 0, weights = 0;
            for (const VertexHandle u : mesh.vertex_one_ring(v)) {
                const double w = 1 / (X[i] - X[u.idx()]).length();
                sum += w * current[u.idx()];
                weights += w;
            }
            const double mean = weights > 0 ? sum / weights : current[i];
            // The input is a floor: an input of 0.8 among neighbours averaging 0.2 would blend to
            // 0.5 at alpha 0.5, but stays 0.8.
            next[i] = std::max((1 - alpha) * current[i] + alpha * mean, field.flat[i]);
        }
        std::swap(current, next);
    }
    return VertexField(current);
}

Array<double> ray_thinness_field_weighted(const TriangleTree& tree, double thin_threshold)
{
    const double T = thin_threshold;
    const double eps = 1e-4 * T;
    const double c = (2 * eps + 1) * T;
    const int nodes = tree.mesh->nodes();
    Array<double> num(nodes), den(nodes);
    for (const Vector<int, 3>& tri : tree.mesh->elements) {
        const TV x0 = tree.X[tri[0]], x1 = tree.X[tri[1]], x2 = tree.X[tri[2]];
        const TV normal_area = (x1 - x0).cross(x2 - x0);
        const double twice_area = normal_area.length();
        const TV normal = twice_area > 0 ? normal_area / twice_area : TV(1, 0, 0);
        const TV centroid = (x0 + x1 + x2) / 3.0;
        // The ray starts just below the surface, so that it does not hit its own triangle.
        Ray<TV> ray(centroid - normal * eps, -normal, c - eps);
        tree.intersection(ray, 1e-8);
        // The intersection shortens t_max to the hit, so A is the free length below the start
        // point.
        const double A = ray.t_max;
        if (T > A) {
            const double area = twice_area / 2;
            // Triangles with longer rays are left out of both sums and do not dilute the mean.
            // Areas 1 and 3 with A / T of 0.5 and 0.9 give (0.5 + 0.3) / 4 = 0.2.
            for (int k = 0; k < 3; ++k) {
                num[tri[k]] += area * (1 - A / T);
                den[tri[k]] += area;
            }
        }
    }
    Array<double> result(nodes);
    for (int i = 0; i < nodes; ++i)
        result[i] = num[i] / (den[i] == 0 ? 1.0 : den[i]);
    return result;
}

}  // namespace quill
