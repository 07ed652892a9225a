/*
 * Cuts a mesh into bed-sized regions by intersecting it with one box per grid cell. The grid is
 * sized and centred first, then each cell's connected components are stored under consecutive
 * indices, which cell_regions uses to refer to region_meshes. Cuts are recorded from the lower
 * cell towards the higher one only, so a shared plane is not listed again from its far side.
 */
#include "quill/split/SplitPartition.h"

#include "quill/model/Print3dObject.h"

#include "quill/TriMesh.h"
#include "quill/Format.h"
#include "quill/bridge/MeshProcessing.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace quill {
namespace split {

namespace {

// Vertex v is (bit 2, bit 1, bit 0) of v.
const int cube_triangles[12][3] = {{1, 3, 2}, {1, 2, 0}, {6, 7, 5}, {6, 5, 4}, {4, 5, 1}, {4, 1, 0},
                                   {3, 7, 6}, {3, 6, 2}, {2, 6, 4}, {2, 4, 0}, {5, 7, 3}, {5, 3, 1}};

/// The cube [lo, lo + size].
Ref<TriMesh> cell_box(const Vector3& lo, const Vector3& size)
{
    const Ref<TriMesh> box = make_ref<TriMesh>();
    TriMesh::VertexHandle v[8];
    for (int i = 0; i < 8; ++i) {
        // Vertex 5 is binary 101, so it takes high x, low y and high z. The triangles face
        // outwards only while all three sizes are positive, which partition checks for its cells.
        v[i] = box->add_vertex(TriMesh::Point(lo.x() + (i >> 2 & 1) * size.x(), lo.y() + (i >> 1 & 1) * size.y(),
                                              lo.z() + (i & 1) * size.z()));
    }
    for (const auto& t : cube_triangles)
        box->add_face(v[t[0]], v[t[1]], v[t[2]]);
    return box;
}

std::string bed_text(const Vector3& bed_size)
{
    // The classic locale keeps the error text the same whatever global locale the program has set.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << bed_size;
    return text.str();
}

}  // namespace

Ref<TriMesh> unit_cube()
{
    return cell_box(Vector3(0, 0, 0), Vector3(1, 1, 1));
}

Partition partition(const Vector3& bed_size, const Print3dObject& object, const Box3& box, double join_adjustment)
{
    object.mesh->pull();
    return partition(bed_size, *object.mesh->get(), box, join_adjustment);
}

Partition partition(const Vector3& bed_size, const TriMesh& mesh, const Box3& box, double join_adjustment)
{
    const Vector3 c = bed_size - Vector3(join_adjustment);
    if (std::min({c.x(), c.y(), c.z()}) <= 0) {
        throw std::runtime_error(format_helper("partition: no room in bed: bed size %s, join adjustment %g",
                                               bed_text(bed_size).c_str(), join_adjustment));
    }
    const Vector3 e = box.max - box.min;
    Vector<int, 3> n;
    Vector3 o;
    for (int k = 0; k < 3; ++k) {
        // Rounding up makes the grid cover the box, and the excess is shared between both ends.
        // With a cell of 190 and an extent of 400, n is 3 and the grid starts 85 before the box,
        // so the cuts lie 105 and 295 into it. An extent of 190 gives one cell and no cut.
        n[k] = static_cast<int>(std::ceil(e[k] / c[k]));
        o[k] = box.min[k] + (e[k] - n[k] * c[k]) / 2;
    }
    const double e_min = std::min({e.x(), e.y(), e.z()});
    const double least_volume = std::pow(1e-6 * e_min, 3);

    Partition result;
    for (int i = 0; i < n.x(); ++i) {
        for (int j = 0; j < n.y(); ++j) {
            for (int k = 0; k < n.z(); ++k) {
                const Vector3 t(i * c.x(), j * c.y(), k * c.z());
                const Ref<TriMesh> s = csg_intersection(*cell_box(o + t, c), mesh);
                // Indexing creates the entry even if no component is kept, which lets later
                // lookups of a neighbour succeed.
                std::vector<int>& cell = result.cell_regions[Vector<int, 3>(i, j, k)];
                for (const Ref<TriMesh>& m : s->component_meshes()) {
                    if (m->n_vertices() == 0 || m->volume() < least_volume)
                        continue;
                    // The index is the list's size before the push, so these two lines must stay
                    // in this order.
                    cell.push_back(static_cast<int>(result.region_meshes.size()));
                    result.region_meshes.push_back(m);
                    if (i < n.x() - 1) {
                        result.grid_cuts.push_back(
                            {{Vector3(1, 0, 0), o + t + Vector3(c.x(), 0, 0)}, {i, j, k}, {i + 1, j, k}});
                    }
                    if (j < n.y() - 1) {
                        result.grid_cuts.push_back(
                            {{Vector3(0, 1, 0), o + t + Vector3(0, c.y(), 0)}, {i, j, k}, {i, j + 1, k}});
                    }
                    if (k < n.z() - 1) {
                        result.grid_cuts.push_back(
                            {{Vector3(0, 0, 1), o + t + Vector3(0, 0, c.z())}, {i, j, k}, {i, j, k + 1}});
                    }
                }
            }
        }
    }
    return result;
}

}  // namespace split
}  // namespace quill
