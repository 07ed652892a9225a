#include "quill/repair/ResolveIntersections.h"

#include "quill/BlockTree.h"
#include "quill/Levelset.h"
#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/Contour.h"
#include "quill/Debug.h"
#include "quill/FastSweep.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/CopyMaterial.h"
#include "quill/model/Print3dObject.h"
#include "quill/Rasterize.h"

#include "fab/mesh/decimate.h"

#include <cmath>
#include <iostream>
#include <limits>

namespace quill {

namespace {

constexpr const char* kFunction = "quill::resolve_intersections";

/// What an exact zero of the combined value becomes, in cells.
constexpr float kTie = 0.25f;

using LevelsetList = std::vector<Ref<const Levelset<3>>>;
using TreeList = std::vector<Ref<const BlockTree<3>>>;

/// Where the meshes are rasterized, relative to their own place: an odd
/// fraction of a cell, so that the sides of CAD parts at round coordinates
/// never lie on grid planes. On a grid plane the parting surface between two
/// bodies that share a side would run within the side itself, and the
/// booleans cannot tell such coplanar faces apart.
Vector<double, 3> grid_shift(double spacing)
{
    return spacing * Vector<double, 3>(0.3183098861837907, 0.2718281828459045, 0.1414213562373095);
}

Ref<Levelset<3>> surface_levelset(const TriMesh& mesh, double spacing)
{
    const auto topology = make_ref<TriangleMesh>(mesh.elements());
    const RawArray<const Vector<double, 3>> points = mesh.X();
    Array<Vector<double, 3>> X(points.size());
    const Vector<double, 3> shift = grid_shift(spacing);
    for (int i = 0; i < X.size(); ++i) X[i] = points[i] + shift;
    return rasterize(*topology, X, spacing, true, false, -1.0);
}

/// The value of the mesh being resolved (next to last input) against the
/// earlier meshes (the inputs before it) and the moved union (the last):
/// negative where the point lies inside the moved union and deeper inside
/// the mesh being resolved than inside every earlier mesh. Where an earlier
/// mesh holds the point beyond its band, x (the band in cells) stands in for
/// its depth, so that the point stays with it unless the mesh being resolved
/// holds it as deep.
void combine(double x, float bound, int count, const std::vector<const float*>& inputs, float* output)
{
    const float inf = std::numeric_limits<float>::infinity();
    const size_t K = inputs.size();
    const float* current = inputs[K - 2];
    const float* outer = inputs[K - 1];
    for (int p = 0; p < count; ++p) {
        const float c = current[p];
        const float o = outer[p];
        float d = inf;
        for (size_t i = 0; i + 2 < K; ++i) {
            if (inputs[i][p] < d) d = inputs[i][p];
        }
        float e;
        if (std::isfinite(c)) {
            if (std::isfinite(d))
                e = c - d;
            else if (d == inf)
                e = -inf;
            else
                e = static_cast<float>(c + x);
        } else {
            e = c > 0 ? inf : -inf;
        }
        float out = e > o ? e : o;
        // Far values are bounded by a few cells: beside a value near zero a
        // huge one would put the contour on the grid point itself.
        if (!(std::fabs(out) <= bound)) out = std::copysign(bound, out);
        // A tie (or a point on a surface) stays outside, with the earlier
        // meshes, and off the grid point: contours through grid points make
        // triangles without area that the booleans cannot cut.
        if (out == 0) out = kTie;
        output[p] = out;
    }
}

/// Removes the shells of the contour that enclose next to nothing: sheets
/// folded flat where the region's values hover about zero along a grid plane.
/// They lie on the union's own sides and would confuse the booleans.
void drop_flat_shells(TriMesh& m, double spacing)
{
    const std::vector<Ref<TriMesh>> shells = m.component_meshes();
    if (shells.size() < 2) return;
    const double least = 1e-3 * spacing * spacing * spacing;
    std::vector<Ref<TriMesh>> kept;
    for (const Ref<TriMesh>& shell : shells)
        if (std::fabs(shell->volume()) > least) kept.push_back(shell);
    if (kept.size() == shells.size()) return;
    m.clean();
    for (const Ref<TriMesh>& shell : kept) m.add_mesh(*shell);
    m.garbage_collection();
}

}  // namespace

std::vector<Ref<Print3dObject>> resolve_intersections(std::vector<Ref<Print3dObject>> objects, double spacing,
                                                      double tolerance, double min_volume_fraction)
{
    if (objects.size() < 2) return objects;
    std::vector<Ref<const TriMesh>> meshes;
    for (const Ref<Print3dObject>& object : objects) {
        object->mesh->pull();
        meshes.push_back(object->mesh->get());
    }
    const Ref<TriMesh> outer = csg_union(meshes);
    std::vector<Ref<Print3dObject>> result;
    for (const Ref<TriMesh>& piece :
         resolve_intersections(outer, meshes, 0.0, spacing, tolerance, min_volume_fraction))
        result.push_back(make_ref<Print3dObject>(Ref<const TriMesh>(piece), false));
    return result;
}

std::vector<Ref<TriMesh>> resolve_intersections(const Ref<TriMesh>& outer, const std::vector<Ref<const TriMesh>>& meshes,
                                                double offset, double spacing, double tolerance,
                                                double min_volume_fraction)
{
    const size_t n = meshes.size();
    if (n < 2) return {outer->copy()};
    QUILL_ASSERT(kFunction, spacing > 0);

    const double G = band_margin(spacing);
    const double H = G <= offset ? offset : G;
    const double reach = 2 * spacing + G;
    // The depth an earlier mesh has at least where it holds a point beyond
    // its band, in cells like the values it is compared with.
    const double x = reach / spacing;

    LevelsetList levelsets;
    TreeList trees;
    for (const Ref<const TriMesh>& mesh : meshes) {
        const Ref<Levelset<3>> L = surface_levelset(*mesh, spacing);
        fast_sweep(*L, Box<double>(static_cast<float>(-reach), static_cast<float>(reach)), false, true);
        levelsets.push_back(L);
        trees.push_back(block_tree(*L));
    }
    // The union moved outward by H, so that the combined level sets reach past
    // the union's surface and the booleans, not the grid, make the outside.
    const Ref<Levelset<3>> grown = surface_levelset(*outer, spacing);
    fast_sweep(*grown, Box<double>(std::min(H - G, 0.0), G + H), false, true);
    const float shift = static_cast<float>(H / spacing);
    for (float& v : grown->values) v -= shift;
    grown->range = Box<double>(grown->range.min - H, grown->range.max - H);
    const Ref<const Levelset<3>> moved = restrict_range(*grown, Box<double>(-G, G));
    const Ref<const BlockTree<3>> moved_tree = block_tree(*moved);

    Ref<TriMesh> remaining = outer->copy();
    std::vector<Ref<TriMesh>> pieces;
    double volume = 0;
    // What the decimations of `remaining` took from its volume.
    double decimated = 0;
    const float bound = static_cast<float>(x + 1);
    const auto op = [x, bound](int count, const std::vector<const float*>& inputs, float* output) {
        combine(x, bound, count, inputs, output);
    };
    while (!levelsets.empty()) {
        if (levelsets.size() == 1) {
            pieces.push_back(remaining);
        } else {
            LevelsetList inputs = levelsets;
            TreeList input_trees = trees;
            inputs.push_back(moved);
            input_trees.push_back(moved_tree);
            const Ref<Levelset<3>> region = levelset_operation(inputs, input_trees, op);
            fast_sweep(*region, Box<double>(-G, G), false, true);
            // Marching cubes, not dual contouring: where two bodies are equally
            // deep the region's values hover about zero, and dual contouring
            // pinches such saddles into edges the booleans cannot take.
            const ContourMesh contour = marching_cubes(*region->grid, region->values);
            Ref<TriMesh> m = make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
            m->translate(-grid_shift(spacing));
            for (TriMesh::VertexIter v = m->vertices_begin(); v != m->vertices_end(); ++v) {
                const auto& p = m->point(*v);
                if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) continue;
                std::cout << "deleting point " << v->idx() << std::endl;
                m->delete_vertex(*v);
                QUILL_ASSERT(kFunction, false);
            }
            decimate(*m, std::numeric_limits<int>::max(), 1.0, tolerance, 0.01);
            drop_flat_shells(*m, spacing);
            pieces.push_back(csg_intersection(*m, *remaining));
            remaining = csg_difference(*remaining, *m);
            const double before = remaining->volume();
            decimate(*remaining, std::numeric_limits<int>::max(), 1.0, tolerance, 0.01);
            decimated += before - remaining->volume();
        }
        volume += pieces.back()->volume();
        std::cout << "made new volume, total volume now " << volume << std::endl;
        levelsets.pop_back();
        trees.pop_back();
    }

    // The pieces must fill the union: a boolean that lost or doubled a region
    // fails here. Decimation may move the remaining surface by up to the
    // tolerance, which on a dense convex surface (a 33k-vertex sphere of
    // radius 10 at 0.001) cuts its chords a few 1e-4 of the volume inward;
    // the pieces are measured against the union less what it took.
    const double union_volume = outer->volume();
    {
        const double outer_volume = union_volume - decimated;
        QUILL_ASSERT(kFunction, fabs(volume/outer_volume - 1) < 1e-4);
    }

    const double threshold = union_volume * min_volume_fraction;
    std::vector<Ref<TriMesh>> result;
    for (size_t k = 0; k < n; ++k) {
        const Ref<TriMesh>& piece = pieces[k];
        if (!(piece->volume() > threshold)) continue;
        const std::vector<Ref<TriMesh>> components = piece->nested_components();
        piece->clean();
        for (const Ref<TriMesh>& component : components) {
            if (component->volume() > threshold) piece->add_mesh(*component);
        }
        piece->garbage_collection();
        result.push_back(copy_metadata(*meshes[n - 1 - k], *piece));
    }
    return result;
}

}  // namespace quill
