/*
 * Runs the print-time models on simplified meshes to time a tray, to find the scale for a target
 * time and to find the quickest orientation. Each estimate first merges the objects' meshes, then
 * asks the services for a time function and calls it as often as needed. The overloads without a
 * services argument pass the default set. A tray is timed strictly, so a misfit raises an error,
 * while the searches over one assembly use the penalty and always have a number to compare.
 */
#include "quill/estimates/TimeEstimates.h"

#include "quill/model/Assembly.h"
#include "quill/printers/Printer.h"
#include "quill/estimates/TrayEstimates.h"

#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/minimize_over_SO3.h"

#include "fab/mesh/decimate.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace quill {

namespace {

/// The vertex budget of the simplified mesh of a whole assembly.
constexpr int max_estimate_vertices = 50000;

}  // namespace

const TimeEstimateServices& default_time_estimate_services()
{
    // Built once on first use and kept until the program ends, so callers may hold the reference.
    static const TimeEstimateServices services{
        [](TriMesh& mesh, int max_remove, double max_normal_deviation, double tolerance, double min_quality) {
            return decimate(mesh, max_remove, max_normal_deviation, tolerance, min_quality);
        },
        [](const Printer& printer, const Ref<TriMesh>& mesh, bool strict, const std::vector<double>* copies) {
            return print_time_function(printer, mesh, strict, copies);
        },
        [](const OrientationServices::Objective& f, int count1, int count2, double a, double b, double c,
           const double* at_identity, const OrientationServices::Seeds* seeds) {
            return minimize_over_SO3(f, count1, count2, a, b, c, at_identity, seeds);
        }};
    return services;
}

Ref<TriMesh> simplified_assembly_mesh(const Assembly& assembly)
{
    return simplified_assembly_mesh(assembly, default_time_estimate_services());
}

Ref<TriMesh> simplified_assembly_mesh(const Assembly& assembly, const TimeEstimateServices& services)
{
    const auto objects = assembly.objects();
    // The total is needed before the loop below, because each object's share depends on it.
    long total = 0;
    for (const auto& o : objects) total += o->mesh->get()->n_vertices();
    Ref<TriMesh> merged = make_ref<TriMesh>();
    for (const auto& o : objects) {
        const Ref<TriMesh> mesh = o->mesh->get();
        if (total <= max_estimate_vertices) {
            merged->add_mesh(*mesh);
            continue;
        }
        // Decimation changes the mesh it is given, so it works on a copy and not on the object's
        // own mesh.
        const Ref<TriMesh> copy = mesh->copy();
        const int n = static_cast<int>(copy->n_vertices());
        // Each object keeps its proportional share, rounded down. With 75000 and 25000 vertices
        // the targets are 37500 and 12500, so k is 37500 and 12500.
        const int target = static_cast<int>(float(n) / float(total) * float(max_estimate_vertices));
        const int k = n - target;
        const int removed = services.decimate(*copy, k, 30, 1, 0.01);
        std::cout << "decimated " << removed << " vertices, " << merged->n_vertices()
                  << " left, requested simplification by " << k << std::endl;
        merged->add_mesh(*copy);
    }
    return merged;
}

Ref<TriMesh> tray_estimate_mesh(const Tray& tray, const std::vector<double>& copies)
{
    return tray_estimate_mesh(tray, copies, default_time_estimate_services());
}

Ref<TriMesh> tray_estimate_mesh(const Tray& tray, const std::vector<double>& copies,
                                const TimeEstimateServices& services)
{
    Ref<TriMesh> placed = make_ref<TriMesh>();
    for (const auto& entry : tray) {
        const Ref<TriMesh> mesh = simplified_assembly_mesh(*entry->assembly, services);
        // This is a new mesh even when nothing was decimated, so moving its points below leaves
        // the assembly's objects where they are.
        for (const auto v : mesh->vertices()) {
            const auto& p = mesh->point(v);
            const Vector<double, 3> q = entry->frame * Vector<double, 3>(p[0], p[1], p[2]);
            mesh->set_point(v, TriMesh::Point(q[0], q[1], q[2]));
        }
        placed->add_mesh(*mesh);
        // Tested after the mesh is added, so the first entry is always included.
        if (!copies.empty()) break;
    }
    return placed;
}

PrintTimeFunction assembly_print_time_function(const Assembly& assembly)
{
    return assembly_print_time_function(assembly, default_time_estimate_services());
}

PrintTimeFunction assembly_print_time_function(const Assembly& assembly, const TimeEstimateServices& services)
{
    // Not strict, so that an orientation or scale that does not fit yields a large time instead of
    // an exception.
    return services.print_time_function(*assembly.printer(), simplified_assembly_mesh(assembly, services), false,
                                        nullptr);
}

double estimate_time(const Tray& tray, const std::vector<double>& copies)
{
    return estimate_time(tray, copies, default_time_estimate_services());
}

double estimate_time(const Tray& tray, const std::vector<double>& copies, const TimeEstimateServices& services)
{
    const Ref<TriMesh> mesh = tray_estimate_mesh(tray, copies, services);
    // An empty tray gets through the mesh step with an empty mesh and raises its ValueError here.
    const Ref<const Printer> printer = tray_printer(tray);
    // The copy list must outlive the model; it is used here and nowhere after.
    const PrintTimeFunction f =
        services.print_time_function(*printer, mesh, true, copies.empty() ? nullptr : &copies);
    // The frames are already applied to the points and the copy offsets hold at scale 1 only, so
    // the identity and 1.0 are the right arguments.
    return f(Rotation(), 1.0);
}

double time_scale(const Assembly& assembly, double target, double tolerance)
{
    return time_scale(assembly, target, tolerance, default_time_estimate_services());
}

double time_scale(const Assembly& assembly, double target, double tolerance, const TimeEstimateServices& services)
{
    // The mesh is simplified once here; the loop then only evaluates f at new scales. The search
    // assumes that time grows with scale.
    const PrintTimeFunction f = assembly_print_time_function(assembly, services);
    const double inf = std::numeric_limits<double>::infinity();
    double lo = 0;
    double hi = inf;
    for (;;) {
        double s;
        // lo is the largest scale found too quick and hi the smallest found too slow; 0 and
        // infinity mean not found yet. If times at 1, 2 and 4 are 10, 80 and 640 for a target of
        // 100, the bracket becomes 2 to 4 and the next scale is about 2.83.
        if (lo == 0) {
            s = std::isfinite(hi) ? hi / 2 : 1.0;
        } else {
            s = std::isfinite(hi) ? std::sqrt(hi * lo) : 2 * lo;
        }
        double t;
        try {
            t = f(Rotation(), s);
        } catch (const std::runtime_error&) {
            // An infinite time moves hi down to this scale. Exceptions of other kinds leave the
            // function.
            t = inf;
        }
        if (std::isnan(t)) {
            // Reported and then taken as too long, so that the search narrows
            // instead of stopping the caller.
            debug::warning("condition failed: !isnan(time)", "quill::time_scale", __FILE__, __LINE__);
            t = inf;
        }
        // A time that failed is never close enough: inf - target is inf, and
        // so is tolerance * inf.
        if (std::isfinite(t) && tolerance * std::max(target, t) >= std::fabs(t - target)) return s;
        if (t < target) {
            lo = s;
        } else {
            hi = s;
        }
        // Ends the search where the time jumps past the target and no scale meets it. With
        // tolerance 0.01, a bracket of 1.97 to 2 returns 1.985, a scale that was not itself timed.
        if (std::isfinite(hi) && 2 * tolerance * hi >= std::fabs(hi - lo)) return (hi + lo) / 2;
        // A scale that underflows to 0 or overflows would loop for ever.
        if (!(s > 0) || !std::isfinite(s)) return s;
    }
}

Rotation optimal_orientation_for_time(const Assembly& assembly, int count1, int count2)
{
    return optimal_orientation_for_time(assembly, count1, count2, default_time_estimate_services());
}

Rotation optimal_orientation_for_time(const Assembly& assembly, int count1, int count2,
                                      const TimeEstimateServices& services)
{
    const PrintTimeFunction f = assembly_print_time_function(assembly, services);
    // g refers to the local f, so it must not be kept beyond this call.
    const OrientationServices::Objective g = [&f](const Rotation& r) { return f(r, 1.0); };
    // The two null pointers pass neither a known value at the identity nor seeds.
    const auto [r, value] = services.minimize(g, count1, count2, 1e-6, 0.01, 0.0001, nullptr, nullptr);
    static_cast<void>(value);
    return r;
}

}  // namespace quill
