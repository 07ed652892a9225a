/*
 * Chooses how an assembly is turned or scaled for its printer. The support search joins the meshes
 * into one and compares the value of each rotation with the part's own volume: first the identity,
 * then large faces put face down, then the minimiser, which is given values already found. Either
 * of the first two stages can end the search early. The fitting functions compare extents with the
 * bed instead. The hull, the minimiser and the lower hull search are reached through
 * OrientationServices, and the overloads without that argument pass the default set.
 */
#include "quill/orient/Orientation.h"

#include "quill/model/Assembly.h"
#include "quill/orient/MinLowerHull.h"
#include "quill/model/Print3dObject.h"
#include "quill/estimates/PrintTimeBox.h"
#include "quill/printers/Printer.h"
#include "quill/orient/SupportAndTimeInsideBox.h"

#include "quill/Reactive.h"
#include "quill/Sobol.h"
#include "quill/TriMesh.h"
#include "quill/minimize_over_SO3.h"
#include "quill/bridge/Conversions.h"

#include "fab/triangulation/mesh_convex_hull.h"
#include "fab/basics/triangle.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numeric>

namespace quill {

namespace {

using TV = Vector<double, 3>;

/// Every object's mesh appended in object order, and the sum of their
/// volumes.
Ref<TriMesh> combined_mesh(const Assembly& assembly, double* total_volume)
{
    Ref<TriMesh> combined = make_ref<TriMesh>();
    double volume = 0;
    for (const Ref<Print3dObject>& o : assembly.objects()) {
        const Ref<TriMesh> mesh = o->mesh->get();
        combined->add_mesh(*mesh);
        volume += mesh->volume();
    }
    if (total_volume) *total_volume = volume;
    return combined;
}

}  // namespace

const OrientationServices& default_orientation_services()
{
    static const OrientationServices services{
        [](const TriMesh& mesh) { return mesh_convex_hull(mesh); },
        [](const OrientationServices::Objective& f, int count1, int count2, double a, double b, double c,
           const double* at_identity, const OrientationServices::Seeds* seeds) {
            return minimize_over_SO3(f, count1, count2, a, b, c, at_identity, seeds);
        },
        [](const Ref<const TriMesh>& mesh, double final_tolerance, double start_tolerance, int samples, int starts,
           bool verbose) { return min_lower_hull(mesh, final_tolerance, start_tolerance, samples, starts, verbose); }};
    return services;
}

bool is_support_free(const TriangleTree& tree, const Rotation& c, int n)
{
    if (n < 1 || tree.X.size() == 0) return true;
    const Box<TV> B = turned_box(tree.X, c, nullptr);
    const TV E = B.max - B.min;
    const double h = E[2], L = std::max({E[0], E[1], E[2]});
    // The rays are turned back into the mesh's own frame, so one tree serves every rotation
    // without being rebuilt.
    const Rotation back = c.conjugate();
    const TV up = back * TV(0.0, 0.0, 1.0);
    Sobol sobol(Box<Vector<double, 2>>(Vector<double, 2>(B.min[0], B.min[1]), Vector<double, 2>(B.max[0], B.max[1])));
    for (int i = 0; i < n; ++i) {
        const Vector<double, 2> p = sobol.vector();
        // The ray starts h below the box, so t_max - h is the height of the hit above the bottom.
        // With h = 20 the limit is 0.02: a hit at 20.01 counts as resting on the bed, one at 20.05
        // as an overhang.
        Ray<TV> ray(back * TV(p[0], p[1], B.min[2] - h), up);
        if (tree.intersection(ray, L * 1e-6) && ray.t_max - h > 0.001 * h) return false;
    }
    return true;
}

bool try_support_orientation(const Rotation& c, double X, const std::function<double(const Rotation&, int)>& objective,
                             const TriangleTree& tree, Rotation& best, double& best_value, double angle_tolerance,
                             double& out)
{
    // A negative best_value means there is no best yet, so the first candidate is valued and taken
    // whatever it costs.
    if (best_value >= 0) {
        const Rotation d = best.conjugate() * c;
        // q and -q are the same rotation; the absolute value of s gives both the same angle,
        // between 0 and pi.
        const double angle = 2 * std::atan2(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), std::fabs(d.s));
        if (angle_tolerance > angle) return false;
    }
    const double value = objective(c, 1000);
    out = value;
    // The sampled value includes the part itself, so its distance from X is the support. With X =
    // 1000 and a value of 1015 the support is 15: under the 2 % limit of 20 but not under 1, so
    // the run with 20000 rays decides, and it must come within 1 of 1000.
    const double d = std::fabs(value - X);
    if (best_value >= 0 && std::fabs(best_value - X) <= d) return false;
    best_value = value;
    best = c;
    // From here on false only means that the search goes on; best and best_value keep the new
    // candidate.
    if (d > 0.02 * X) return false;
    if (!is_support_free(tree, c, 500)) return false;
    if (0.001 * X > d) return true;
    return 0.001 * X > std::fabs(objective(c, 20000) - X);
}

void large_face_normals(const TriMesh& mesh, std::vector<TV>& out)
{
    const std::vector<quillfab::triangle_t<3>> triangles = quillfab_triangles(mesh);
    std::vector<std::pair<double, size_t>> order;
    order.reserve(triangles.size());
    double total = 0;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const double area = triangles[i].area();
        total += area;
        // Negated areas make the ascending sort put the largest first, and the index in the pair
        // settles equal areas by face order.
        order.emplace_back(-area, i);
    }
    std::sort(order.begin(), order.end());
    out.reserve(out.size() + 100);
    for (const auto& [negative_area, i] : order) {
        // Sorted order lets the first small face end the loop. Areas 60, 39.5 and 0.5 give a limit
        // of 1, so two normals are added.
        if (-negative_area < 0.01 * total) break;
        const quillfab::triangle_t<3>& t = triangles[i];
        const TV n = (t.p1 - t.p0).cross(t.p2 - t.p0);
        const double length = n.length();
        out.push_back(length > 0 ? n / length : TV(1.0, 0.0, 0.0));
    }
}

Rotation optimal_orientation_for_support(const Assembly& assembly, int count1, int count2,
                                         const Ptr<const TriMesh>& hint)
{
    return optimal_orientation_for_support(assembly, count1, count2, hint, default_orientation_services());
}

Rotation optimal_orientation_for_support(const Assembly& assembly, int count1, int count2,
                                         const Ptr<const TriMesh>& hint, const OrientationServices& services)
{
    double X = 0;
    const Ref<TriMesh> mesh = combined_mesh(assembly, &X);
    if (mesh->n_vertices() == 0) return Rotation();
    std::cout << "optimizing orientation: vertices = " << mesh->n_vertices() << ", triangles = " << mesh->n_faces()
              << std::endl;

    const Ref<const Printer> printer = assembly.printer();
    const SupportAndTimeInsideBox objective(mesh, printer, printer->bed_size(), 0);
    const auto value_at = [&objective](const Rotation& q, int n) { return objective(q, n); };
    const TriangleTree& tree = objective.tree();

    Rotation best;
    double best_value = -1, out = -1;
    if (try_support_orientation(Rotation(), X, value_at, tree, best, best_value, 0.0001, out)) return Rotation();
    // The identity was valued with no best to beat, so this is its value, handed to the minimiser
    // below.
    const double start_value = best_value;

    OrientationServices::Seeds seeds;
    if (count1 > 0) {
        const TriMesh& source = hint && hint->n_faces() > 0 ? *hint : *mesh;
        std::vector<TV> directions;
        // Seeds come only from hull faces. When the hull is empty or fails, the mesh's own faces
        // are still tried for the best but are not passed on as seeds.
        bool record_seeds = true;
        try {
            const Ref<TriMesh> hull = services.convex_hull(source);
            if (hull->n_faces() > 0) {
                large_face_normals(*hull, directions);
            } else {
                record_seeds = false;
            }
        } catch (...) {
            record_seeds = false;
        }
        if (!record_seeds) {
            // large_face_normals appends, so normals gathered before an exception have to go
            // first.
            directions.clear();
            large_face_normals(*mesh, directions);
        }
        seeds.reserve(directions.size());
        for (const TV& n : directions) {
            const Rotation c = Rotation::align_directions(n, TV(0.0, 0.0, -1.0));
            // NaN stays in place when the candidate is skipped as too close to the best, and then
            // there is no value to seed.
            double value = std::nan("");
            if (try_support_orientation(c, X, value_at, tree, best, best_value, 0.0001, value)) return best;
            if (record_seeds && !std::isnan(value)) seeds.emplace_back(c, value);
        }
    }

    const OrientationServices::Objective f = [&objective](const Rotation& q) { return objective(q, 1000); };
    const auto [r, m] = services.minimize(f, count1, count2, 1e-6, 0.01, 0.0001, &start_value, &seeds);
    if (best_value <= m) return best;
    // A value of 0.99 bed volumes or more marks a best that does not fit or nearly fills the bed.
    // Otherwise r is returned unless it is a plain turn about z: a quarter turn with x = y = 0 and
    // z = 0.707 fails every test and falls through, while one about x has z = 0 and is returned.
    // Testing z first keeps zero out of the divisions.
    if (best_value >= 0.99 * objective.bed_volume() || std::fabs(r.z) <= 0.001 || std::fabs(r.x / r.z) >= 0.00174 ||
        std::fabs(r.y / r.z) >= 0.00174) {
        return r;
    }
    // The minimiser only turned the part about the vertical, and the best
    // face-down turn fits: keep that one.
    return best;
}

Vector<double, 3> optimal_up_vector_for_support(const Assembly& assembly)
{
    return optimal_up_vector_for_support(assembly, default_orientation_services());
}

Vector<double, 3> optimal_up_vector_for_support(const Assembly& assembly, const OrientationServices& services)
{
    const Ref<TriMesh> mesh = combined_mesh(assembly, nullptr);
    return std::get<0>(services.min_lower_hull(Ref<const TriMesh>(mesh), 1e-8, 0.01, 1000, 10, true));
}

double fit_scale(const Assembly& assembly)
{
    const Box<TV> box = assembly.bounding_box();
    const TV bed = assembly.printer()->bed_size();
    double scale = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        const double extent = box.max[i] - box.min[i];
        // The tightest axis decides, and flat axes are skipped. A 125 x 100 x 50 box on a 250 x
        // 250 x 200 bed allows 2, 2.5 and 4, so the result is 2.
        if (extent > 0) scale = std::min(scale, bed[i] / extent);
    }
    // Nothing to print, or a single point: nothing to scale.
    return std::isfinite(scale) ? scale : 1.0;
}

Tuple<Rotation, double> fit_rotation_and_scale(const Assembly& assembly)
{
    return fit_rotation_and_scale(assembly, default_orientation_services());
}

Tuple<Rotation, double> fit_rotation_and_scale(const Assembly& assembly, const OrientationServices& services)
{
    std::vector<TV> points;
    for (const Ref<Print3dObject>& o : assembly.objects()) {
        const Ref<TriMesh> mesh = o->mesh->get();
        for (const auto v : mesh->vertices()) {
            const auto& p = mesh->point(v);
            points.emplace_back(p[0], p[1], p[2]);
        }
    }
    if (points.empty()) return Tuple<Rotation, double>(Rotation(), 1.0);
    const TV bed = assembly.printer()->bed_size();
    const RawArray<const TV> X(points.data(), static_cast<int>(points.size()));
    const OrientationServices::Objective scale_inside_box = [&](const Rotation& q) {
        const Box<TV> B = turned_box(X, q, nullptr);
        const TV E = B.max - B.min;
        // Above 1 the part sticks out of the bed on some axis, and the reciprocal is the scale
        // that just fits: 1.25 gives 0.8.
        return std::max({E[0] / bed[0], E[1] / bed[1], E[2] / bed[2]});
    };
    const double ratio = scale_inside_box(Rotation());
    if (ratio < 1) return Tuple<Rotation, double>(Rotation(), 1.0);
    if (ratio < 1.001) return Tuple<Rotation, double>(Rotation(), 1 / ratio);
    const auto [r, m] = services.minimize(scale_inside_box, 1000, 1, 0.01, 0.01, 0.0001, &ratio, nullptr);
    // The turn is taken only for a gain of at least a millionth of the ratio; otherwise the part
    // stays as it stands and is only shrunk.
    if (m > ratio || 1e-6 * ratio > std::fabs(ratio - m)) return Tuple<Rotation, double>(Rotation(), 1 / ratio);
    return Tuple<Rotation, double>(r, 1 / m);
}

}  // namespace quill
