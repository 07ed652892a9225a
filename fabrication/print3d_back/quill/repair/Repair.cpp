#include "quill/repair/Repair.h"

#include "quill/BlockTree.h"
#include "quill/Box.h"
#include "quill/Levelset.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/FastSweep.h"
#include "quill/bridge/Conversions.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/bridge/Shrinkwrap.h"
#include "quill/Rasterize.h"

#include "fab/basics/triangle.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace quill {

namespace {

using Vec3 = Vector<double, 3>;

double box_diagonal(const TriMesh& mesh)
{
    const Box<Vec3> box = mesh.bounding_box();
    return mesh.n_vertices() > 0 && box.min[0] <= box.max[0] ? (box.max - box.min).length() : 0.0;
}

bool finite(const Vec3& p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

/// Points spread over triangles at about one spacing apart: per triangle
/// (a, b, c) with r = round(|b - a| / h) and u = round(|c - a| / h), the
/// lattice points a + (i/r)(b - a) + (j/u)(c - a) with 0 <= i < r, j >= 0,
/// inside the triangle, j running fastest. Triangles with a non-finite
/// corner, or with r or u 0, give none.
class SurfaceSampler
{
public:
    SurfaceSampler(std::vector<quillfab::triangle_t<3>> triangles, double h) : m_triangles(std::move(triangles)), m_h(h)
    {
    }

    bool next(Vec3& sample)
    {
        for (; m_triangle < m_triangles.size(); ++m_triangle) {
            const quillfab::triangle_t<3>& t = m_triangles[m_triangle];
            if (!finite(t.p0) || !finite(t.p1) || !finite(t.p2)) continue;
            const double r = std::floor((t.p1 - t.p0).length() / m_h + 0.5);
            const double u = std::floor((t.p2 - t.p0).length() / m_h + 0.5);
            if (r == 0 || u == 0) continue;
            const double wi = m_i / r, wj = m_j / u;
            sample = (1 - wi - wj) * t.p0 + wi * t.p1 + wj * t.p2;
            ++m_j;
            if (1 - m_i / r - m_j / u < 0) {
                m_j = 0;
                ++m_i;
            }
            if (m_i >= r) {
                m_i = m_j = 0;
                ++m_triangle;
            }
            return true;
        }
        return false;
    }

private:
    std::vector<quillfab::triangle_t<3>> m_triangles;
    size_t m_triangle = 0;
    int32_t m_i = 0, m_j = 0;
    double m_h;
};

std::vector<OpenMesh::FaceHandle> live_faces(const TriMesh& mesh)
{
    std::vector<OpenMesh::FaceHandle> faces;
    for (const auto f : mesh.faces()) {
        if (!mesh.status(f).hidden()) faces.push_back(f);
    }
    return faces;
}

}  // namespace

const RepairServices& bridge_repair_services()
{
    static const RepairServices services{
        [](const TriMesh& mesh) { return repair_mesh(mesh); },
        [](const TriMesh& mesh, double amount, double lo, double hi, double tolerance, double final_tolerance) {
            return shrinkwrap(mesh, amount, lo, hi, tolerance, final_tolerance);
        }};
    return services;
}

Ref<TriMesh> repair_mesh(const TriMesh& mesh) { return repair(mesh, 1e-5); }

bool repair_lost_visible_parts(const TriMesh& input, const TriMesh& repaired, double tolerance)
{
    // Distances outside the repaired surface out to the tolerance, and which
    // side of it the cells farther away lie on. The sweep keeps the exact
    // distances rasterized near the surface: a wall thinner than a cell has
    // no cell inside it, and a sweep from the cells beside a sign change
    // alone would put its own surface cells far from it.
    const Ref<TriangleMesh> topology = make_ref<TriangleMesh>(repaired.elements());
    const Ref<Levelset<3>> levelset = rasterize(*topology, repaired.X(), tolerance / 2, true, false, -1.0);
    fast_sweep(*levelset, Box<double>(0.0f, static_cast<float>(tolerance)), true, true);
    const Ref<BlockTree<3>> tree = block_tree(*levelset);
    Ptr<TriangleTree> exact;

    SurfaceSampler sampler(quillfab_triangles(input, live_faces(input)), tolerance);
    const double dx = levelset->dx();
    Vec3 p;
    while (sampler.next(p)) {
        // Level-set values are in cells; the tolerance is a length.
        const float value = static_cast<float>(levelset->interpolate(p, std::numeric_limits<double>::infinity()));
        const double distance = static_cast<double>(value) * dx;
        if (distance <= tolerance) continue;
        if (!tree->point_outside(p, levelset->values)) continue;
        if (!exact) exact = triangle_tree(repaired, 4);
        std::cout << "point outside: [" << p[0] << "," << p[1] << "," << p[2] << "], distance " << distance
                  << ", max distance " << tolerance << ", closest point distance " << exact->distance(p) << std::endl;
        return true;
    }
    return false;
}

Ref<TriMesh> repair_or_shrinkwrap(const TriMesh& mesh) { return repair_or_shrinkwrap(mesh, bridge_repair_services()); }

Ref<TriMesh> repair_or_shrinkwrap(const TriMesh& mesh, const RepairServices& services)
{
    RepairOutcome outcome;
    return repair_or_shrinkwrap(mesh, services, outcome);
}

Ref<TriMesh> repair_or_shrinkwrap(const TriMesh& mesh, const RepairServices& services, RepairOutcome& outcome)
{
    outcome = RepairOutcome();
    const double d = box_diagonal(mesh);
    const double tolerance = std::max(0.01 * d, 1.0);
    try {
        const Ref<TriMesh> repaired = services.repair(mesh);
        if (repair_lost_visible_parts(mesh, *repaired, tolerance)) {
            const char* message = "Apparently, repair discarded some visible parts of the mesh.";
            std::cout << message << std::endl;
            throw std::runtime_error(message);
        }
        return repaired;
    } catch (const std::exception& e) {
        outcome.reason = e.what();
        std::cout << "repair failed, falling back to shrinkwrap." << std::endl;
    } catch (...) {
        outcome.reason = "the repair failed";
        std::cout << "repair failed, falling back to shrinkwrap." << std::endl;
    }
    Ref<TriMesh> wrapped = shrinkwrap_mesh(mesh, 0.001 * d, std::max(0.0015 * d, 0.1), 0.001, 0.001, services);
    outcome.shrinkwrapped = true;
    return wrapped;
}

Ref<TriMesh> shrinkwrap_mesh(const TriMesh& mesh, double amount, double spacing, double tolerance,
                             double final_tolerance)
{
    return shrinkwrap_mesh(mesh, amount, spacing, tolerance, final_tolerance, bridge_repair_services());
}

Ref<TriMesh> shrinkwrap_mesh(const TriMesh& mesh, double amount, double spacing, double tolerance,
                             double final_tolerance, const RepairServices& services)
{
    // Growing the spacing past the whole mesh cannot make the level set any
    // smaller: a failure that persists there is not one of size.
    const double limit = box_diagonal(mesh);
    for (;;) {
        std::cout << "Shrinkwrap " << amount << ", " << spacing << ", " << tolerance << ", " << final_tolerance
                  << std::endl;
        try {
            return services.shrinkwrap(mesh, amount, spacing, spacing, tolerance, final_tolerance);
        } catch (const std::bad_alloc&) {
            spacing *= 1.5;
            if (!(spacing <= limit) || !std::isfinite(spacing)) throw;
            std::cout << "out of memory in shrinkwrap. Trying with increased spacing " << spacing << std::endl;
        }
    }
}

}  // namespace quill
