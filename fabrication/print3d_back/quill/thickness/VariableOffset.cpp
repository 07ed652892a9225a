/*
 * Grows a mesh outward by a separate offset at each vertex, changing only the neighbourhood of the
 * triangles that move. An envelope level set around those triangles comes first, because it fixes
 * the spacing and the grid on which the grown solid is then evaluated. One route intersects the
 * two level sets cell by cell and unites the resulting piece with the mesh; the other cuts the
 * mesh and the grown surface along the envelope, welds the halves and smooths the seam. Both
 * return a plain copy when there is no envelope and finally put corners outside it back in place.
 */
#include "quill/thickness/VariableOffset.h"

#include "quill/Levelset.h"
#include "quill/SparseGrid.h"
#include "quill/TriangleMesh.h"
#include "quill/Contour.h"
#include "quill/Debug.h"
#include "quill/FastSweep.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/session/Print3dDebug.h"
#include "quill/Rasterize.h"

#include "fab/mesh/decimate.h"
#include "fab/mesh/relax.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

namespace quill {

namespace {

using TV = Vector<double, 3>;
using VH = OpenMesh::VertexHandle;

constexpr float kInf = std::numeric_limits<float>::infinity();

// 1 + sqrt(1/2) + sqrt(1/3), summed in single precision.
float band_cells()
{
    return 1.0f + std::sqrt(0.5f) + std::sqrt(1.0f / 3.0f);
}

// About 1.91 + 2.28 = 4.19 cells: the extra thickness that keeps the grown surface and its narrow
// band inside the envelope.
double envelope_cells()
{
    return std::sqrt(3.0) * 1.1 + static_cast<double>(band_cells());
}

Ref<TriMesh> mesh_of(const ContourMesh& contour)
{
    return make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
}

// The level set with the cells outside the range set to +-infinity, on the
// same grid (every block kept, so that it still combines cell by cell with
// the envelope).
Ref<Levelset<3>> restricted_on_grid(const Levelset<3>& ls, const Box<double>& range)
{
    Array<float> values(ls.values.size());
    // Level set values are in cells, the range is a length. With dx = 0.1 and a range of +-0.23
    // the limits are +-2.3, so 2.5 becomes +infinity and 2.3 or less in size is kept.
    const float lo = static_cast<float>(range.min / ls.dx()), hi = static_cast<float>(range.max / ls.dx());
    for (int i = 0; i < values.size(); ++i) {
        const float v = ls.values[i];
        values[i] = v < lo ? -kInf : (v > hi ? kInf : v);
    }
    return make_ref<Levelset<3>>(ls.grid, range, values);
}

// Mesh cuts nudge the corners of the triangles they cut (by far less than a
// cell); corners of the input outside the envelope did not move and are put
// back exactly where they were.
void restore_untouched_corners(const TriMesh& mesh, const Levelset<3>& envelope, TriMesh& result)
{
    const Box<TV> box = mesh.bounding_box();
    // Scales with the model: a diagonal of 100 lets a corner be found within 0.001.
    const double tolerance = 1e-5 * (box.max - box.min).length();
    const RawArray<const TV> R = result.X();
    // A separate copy in vertex order: moving corners of the result leaves the searched positions
    // alone, and an index found in the tree is also the vertex number.
    Array<TV> points(R.size());
    std::copy(R.begin(), R.end(), points.begin());
    const auto near = make_ref<PointTree>(points, 4);
    const RawArray<const TV> X = mesh.X();
    for (const auto v : mesh.vertices()) {
        const TV& p = X[v.idx()];
        // Points off the envelope's grid read as infinity and so count as outside. Corners inside
        // or on the envelope are skipped, as they may have moved for good.
        if (!(envelope.interpolate(p, std::numeric_limits<double>::infinity()) > 0))
            continue;
        int index = -1;
        near->closest_point(p, index, tolerance);
        if (index >= 0)
            result.set_point(VH(index), TriMesh::Point(p[0], p[1], p[2]));
    }
}

}  // namespace

void write_debug_mesh(const std::string& filename, const TriMesh& mesh)
{
    if (print3d_debug)
        mesh.write(filename);
}

void write_debug_levelset(const std::string& filename, const Levelset<3>& levelset)
{
    // The contour is built inside the condition, so a normal run does not pay for it.
    if (print3d_debug)
        mesh_of(dualcontour(*levelset.grid, levelset.values))->write(filename);
}

Ptr<Levelset<3>> variable_mesh_offset_envelope(const TriMesh& hires, ConstOffsetField offset, double spacing,
                                               int max_cells)
{
    if (!(static_cast<int>(hires.n_vertices()) == offset.size()))
        debug::assertion_failed("quill::variable_mesh_offset_envelope", __FILE__, __LINE__,
                                "(int)hires.n_vertices()==offset.size()", nullptr);
    if (offset.size() == 0)
        return Ptr<Levelset<3>>();
    double h = offset.flat[0];
    for (int i = 1; i < offset.size(); ++i)
        h = std::max(h, offset.flat[i]);
    // Nothing grows, and callers take the null result as the sign to copy the mesh.
    if (h == 0)
        return Ptr<Levelset<3>>();
    std::cout << "maximum offset = " << h << std::endl;

    // The triangles that move, on compact vertex numbers in order of first use.
    std::vector<int> compact(hires.n_vertices(), -1);
    std::vector<TV> points;
    std::vector<double> offsets;
    std::vector<Vector<int, 3>> triangles;
    double A = 0;
    const RawArray<const TV> X = hires.X();
    for (const auto f : hires.faces()) {
        const auto corners = hires.vertex_handles(f);
        bool moves = false;
        for (int k = 0; k < 3; ++k)
            moves |= !(offset.flat[corners[k].idx()] == 0);
        // One corner with an offset is enough to keep a triangle, so the shell tapers down to the
        // still corners next to the moving ones.
        if (!moves)
            continue;
        Vector<int, 3> t;
        for (int k = 0; k < 3; ++k) {
            int& c = compact[static_cast<size_t>(corners[k].idx())];
            if (c < 0) {
                c = static_cast<int>(points.size());
                points.push_back(X[corners[k].idx()]);
                offsets.push_back(offset.flat[corners[k].idx()]);
            }
            t[k] = c;
        }
        triangles.push_back(t);
        A += hires.area(f);
    }

    // Solves e^3 * max_cells = 2A(h + K e), the volume of a shell reaching h + K e to both sides
    // of area A, by repeated substitution, since the thickness itself depends on e. With A = 100,
    // h = 1 and a million cells, e goes 0.0585, 0.0629, 0.0632 and settles. The count is an
    // estimate, not a hard limit.
    const double K = envelope_cells();
    double e = 0;
    for (int i = 0; i < 10; ++i)
        e = std::cbrt((e * 2 * A * K + 2 * A * h) / max_cells);
    double dx = spacing;
    // A negative spacing asks for the estimate; a positive one is only ever coarsened. With e =
    // 0.0632, 0.05 becomes 0.0632 and 0.1 stays.
    if (spacing < 0 || spacing < e) {
        std::cout << "choosing spacing for maximally " << max_cells << " levelset cells: dx = " << e << ", old "
                  << spacing << std::endl;
        dx = e;
    }
    Array<Vector<int, 3>> elements(static_cast<int>(triangles.size()));
    std::copy(triangles.begin(), triangles.end(), elements.begin());
    Array<TV> P(static_cast<int>(points.size()));
    std::copy(points.begin(), points.end(), P.begin());
    Array<double> grown(static_cast<int>(offsets.size()));
    // Corners with offset 0 get the margin too, so the envelope closes around them as well.
    for (int i = 0; i < grown.size(); ++i)
        grown[i] = offsets[static_cast<size_t>(i)] + K * dx;
    const auto topology = make_ref<TriangleMesh>(elements);
    const Ref<Levelset<3>> envelope = rasterize_thick_shell(*topology, P, grown, dx, -1.0);
    std::cout << "envelope ls has dx = " << dx << ", " << envelope->grid->cells() << " cells. " << std::endl;
    return envelope;
}

// Builds the grown solid as the union of a shell of varying thickness and the object itself, then
// rebuilds the distances around its surface. The offsets must not be negative and must match the
// tree's nodes one to one.
Ref<Levelset<3>> variable_mesh_offset_levelset(const TriangleTree& tree, ConstOffsetField offset, double dx,
                                               const Ref<const SparseGrid<3>>& grid)
{
    const char* const function = "quill::variable_mesh_offset_levelset";
    if (!(offset.size() == tree.mesh->nodes()))
        debug::assertion_failed(function, __FILE__, __LINE__, "offset.size()==tree.mesh->nodes()", nullptr);
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < offset.size(); ++i)
        least = std::min(least, offset.flat[i]);
    if (!(offset.size() == 0 || least >= 0))
        debug::assertion_failed(function, __FILE__, __LINE__, "offset.flat.min() >= 0", nullptr);

    // Both level sets are asked for on the caller's grid, so the result can be combined with
    // others on that grid.
    const Ptr<const SparseGrid<3>> on(grid);
    const Ref<Levelset<3>> base = rasterize(*tree.mesh, tree.X, dx, true, false, -1.0, on);
    const Ref<Levelset<3>> shell = rasterize_thick_shell(*tree.mesh, tree.X, offset.flat, dx, 2 * std::sqrt(3.0) * dx, on);
    write_debug_levelset("debug-thick-shell.om", *shell);

    // The object's solid joins the shell: cells inside the surface, and whole
    // blocks deep inside it, become -infinity.
    const SparseGrid<3>& G = *shell->grid;
    const int cells = SparseGrid<3>::block_cells;
    for (int b = 0; b < G.blocks(); ++b) {
        const Vector<int, 3> key = G.block(b);
        // Blocks are matched by key rather than by position, and a block that base lacks falls
        // through to the inside test.
        const int at = base->grid->find_block(key);
        bool done = false;
        if (at >= 0) {
            for (int c = 0; c < cells; ++c) {
                const float v = base->values[at * cells + c];
                if (v <= 0)
                    shell->values[b * cells + c] = -kInf;
                else if (std::isfinite(v))
                    done = true;
            }
        }
        // With no such cell, one point, 1.5 cells in from the block's corner, decides for the
        // whole block.
        if (!done && tree.inside(dx * TV(key[0] + 1.5, key[1] + 1.5, key[2] + 1.5)))
            for (int c = 0; c < cells; ++c)
                shell->values[b * cells + c] = -kInf;
    }

    const float root3 = std::sqrt(3.0f);
    const float L = band_cells();
    // Marking cells as -infinity spoils the distances next to them. Lowering the values by root3
    // moves the zero level out into the shell's outer band, where distances are still good, and
    // the sweep rebuilds the inside from there.
    for (float& v : shell->values)
        v -= root3;
    // The sweep reaches 1.01 * (2.28 + 1.73) = 4.06 cells down. Adding root3 back leaves values to
    // about -2.32, just past the -2.31 where the band below ends.
    fast_sweep(*shell, Box<double>(static_cast<double>(-1.01f * (L + root3)) * dx, 0), false, false);
    for (float& v : shell->values)
        v += root3;
    const double band = static_cast<double>(1.01f * L) * dx;
    return restricted_on_grid(*shell, Box<double>(-band, band));
}

Ref<TriMesh> variable_mesh_offset_surface(const TriangleTree& tree, ConstOffsetField offset, double dx,
                                          const Ref<const SparseGrid<3>>& grid)
{
    const Ref<Levelset<3>> ls = variable_mesh_offset_levelset(tree, offset, dx, grid);
    return mesh_of(dualcontour(*ls->grid, ls->values));
}

Ref<TriMesh> csg_variable_mesh_offset(const TriMesh& mesh, const TriMesh& hires, const TriangleTree& tree,
                                      ConstOffsetField offset, double spacing, int max_cells)
{
    const Ptr<Levelset<3>> envelope = variable_mesh_offset_envelope(hires, offset, spacing, max_cells);
    if (!envelope)
        return mesh.copy();
    const double dx = envelope->dx();
    const Ref<Levelset<3>> grown = variable_mesh_offset_levelset(tree, offset, dx, envelope->grid);
    // The loop below pairs cells by index alone, which needs equal block layouts.
    if (!(envelope->grid->blocks() == grown->grid->blocks()))
        debug::assertion_failed("quill::csg_variable_mesh_offset", __FILE__, __LINE__,
                                "envelope->blocks()==grown->blocks()", nullptr);
    for (int c = 0; c < grown->values.size(); ++c)
        grown->values[c] = std::max(grown->values[c], envelope->values[c]);
    const Ref<TriMesh> added = mesh_of(dualcontour(*grown->grid, grown->values));
    // Simplified before the union, within a hundredth of a cell, so the cut deals with fewer
    // triangles.
    decimate(*added, static_cast<int>(added->n_vertices()), 5.0, 0.01 * dx, 0.01);
    write_debug_mesh("debug-new-mesh.om", *added);
    if (added->n_faces() == 0)
        return mesh.copy();
    const Ref<TriMesh> result = csg_union(mesh, *added);

    restore_untouched_corners(mesh, *envelope, *result);
    return result;
}

namespace {

// Locks every live vertex of `mesh` whose distance to `part` is below 1e-10
// (searched up to `reach`) or, with `far_too`, at least `reach`; unlocks the
// others.
void lock_near(TriMesh& mesh, const TriMesh& part, double reach, bool far_too)
{
    const Ref<TriangleTree> tree = triangle_tree(part, 4);
    const RawArray<const TV> X = mesh.X();
    for (const auto v : mesh.vertices()) {
        // The search is capped at reach, so a distance of at least reach means that nothing of the
        // part is nearer.
        const double d = tree->distance(X[v.idx()], reach);
        mesh.status(v).set_locked(d < 1e-10 || (far_too && d >= reach));
    }
}

}  // namespace

// Replaces the mesh inside the envelope by the grown surface. The mesh is clipped first, then the
// envelope is turned inside out so that the same clipping keeps the inner part of the grown
// surface. Locks confine the later steps: relaxing moves the seam strip alone, and decimation
// leaves the original part as it is.
Ref<TriMesh> stitched_variable_mesh_offset(const TriMesh& mesh, const TriMesh& hires, const TriangleTree& tree,
                                           ConstOffsetField offset, double spacing, int max_cells, double seam_width,
                                           int relax_iterations)
{
    if (!(static_cast<int>(hires.n_vertices()) == tree.mesh->nodes()))
        debug::assertion_failed("quill::stitched_variable_mesh_offset", __FILE__, __LINE__,
                                "(int)hires.n_vertices()==hires_tree.mesh->nodes()", nullptr);
    const Ptr<Levelset<3>> envelope = variable_mesh_offset_envelope(hires, offset, spacing, max_cells);
    if (!envelope)
        return mesh.copy();
    const double dx = envelope->dx();
    const Ref<TriMesh> E = mesh_of(dualcontour(*envelope->grid, envelope->values));
    write_debug_mesh("debug-envelope.om", *E);
    write_debug_mesh("debug-hires-mesh.om", hires);
    const Ref<TriMesh> outside = clip_against(mesh, *E);
    E->invert();

    const Ref<TriMesh> grown = variable_mesh_offset_surface(tree, offset, dx, envelope->grid);
    write_debug_mesh("debug-new-mesh.om", *grown);
    // Cells set to infinity can give contour vertices without a finite position; they have to go
    // before the cut.
    const int removed = grown->remove_infinite_vertices();
    grown->garbage_collection();
    std::cout << "removed " << removed << " infinite vertices." << std::endl;
    const Ref<TriMesh> inside = clip_against(*grown, *E);
    // The infinite limit lets boundaries pair up however wide the gap between them is.
    const Ref<TriMesh> welded = weld_boundary_pairs(*inside, *outside, std::numeric_limits<double>::infinity());

    // Frees just the strip of grown surface next to the seam: dx = 0.1 and seam_width = 5 leave
    // vertices nearer than 0.5 to the old part movable, apart from those on it.
    lock_near(*welded, *outside, dx * seam_width, true);
    if (relax_iterations > 0)
        quillfab::relax(*welded, mesh.mean_edge_length(), 360.0, 0.1, false, relax_iterations, false, false,
                        0.001 * dx, 1.0, 1e-6, false, 0.01, 100.0, 10, false, false);
    welded->garbage_collection();
    const Ref<TriMesh> fresh = welded->copy();
    // The locks are set afresh because decimation may work on the whole grown part, not just the
    // strip; vertices on the old part stay locked.
    lock_near(*fresh, *outside, 1e-10, false);
    decimate(*fresh, static_cast<int>(fresh->n_vertices()), 5.0, 0.01 * dx, 0.01);
    restore_untouched_corners(mesh, *envelope, *fresh);
    return fresh;
}

}  // namespace quill
