/*
 * Turns corner tables and index tables into triangles in a caller's mesh, and builds the shared
 * objects the joinery tests need. Each solid hands its tables to one helper, which adds the
 * vertices first and then the triangles. The sphere refines the icosahedron's tables as plain
 * arrays and touches the mesh once, at the end. No function here clears the mesh, so a second
 * solid joins what it already holds.
 */
#include "JoineryTestUtil.h"

#include <array>
#include <cmath>
#include <map>

#include "fab/joinery/joinery.h"

namespace joinerytest {

namespace {

void add_faces(quill::TriMesh& mesh, const std::vector<Vec3>& corners, const std::vector<std::array<int, 3>>& faces)
{
    // Face indices count from the first corner of this call, so they go through the returned
    // handles: in a mesh that already holds vertices, corner 0 is not vertex 0.
    std::vector<quill::TriMesh::VertexHandle> v;
    for (const Vec3& p : corners) v.push_back(mesh.add_vertex(quill::TriMesh::Point(p[0], p[1], p[2])));
    for (const auto& f : faces) mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
}

}  // namespace

void add_tetrahedron(quill::TriMesh& mesh, double s)
{
    add_faces(mesh, {Vec3(s, s, s), Vec3(s, -s, -s), Vec3(-s, s, -s), Vec3(-s, -s, s)},
              {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
}

void add_octahedron(quill::TriMesh& mesh, double s)
{
    add_faces(mesh, {Vec3(s, 0, 0), Vec3(-s, 0, 0), Vec3(0, s, 0), Vec3(0, -s, 0), Vec3(0, 0, s), Vec3(0, 0, -s)},
              {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
}

void add_tetrahedral_cube(quill::TriMesh& mesh, double s)
{
    // Corners by bits (x, y, z); 0, 3, 5 and 6 form the tetrahedron.
    std::vector<Vec3> corners;
    for (int c = 0; c < 8; ++c) corners.push_back(Vec3(c & 1 ? s : -s, c & 2 ? s : -s, c & 4 ? s : -s));
    add_faces(mesh, corners,
              {{0, 2, 3}, {0, 3, 1}, {4, 5, 6}, {5, 7, 6}, {0, 1, 5}, {0, 5, 4},
               {2, 6, 3}, {3, 6, 7}, {0, 4, 6}, {0, 6, 2}, {1, 3, 5}, {3, 7, 5}});
}

namespace {

// Indices into the corners in the order icosahedron_corners lists them; reordering either table
// alone breaks the solid.
const std::vector<std::array<int, 3>> kIcosahedronFaces = {
    {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
    {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};

std::vector<Vec3> icosahedron_corners(double r)
{
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<Vec3> corners = {Vec3(-1, t, 0), Vec3(1, t, 0),  Vec3(-1, -t, 0), Vec3(1, -t, 0),
                                 Vec3(0, -1, t), Vec3(0, 1, t),  Vec3(0, -1, -t), Vec3(0, 1, -t),
                                 Vec3(t, 0, -1), Vec3(t, 0, 1),  Vec3(-t, 0, -1), Vec3(-t, 0, 1)};
    for (Vec3& c : corners) c = c * (r / c.length());
    return corners;
}

}  // namespace

void add_icosahedron(quill::TriMesh& mesh, double r)
{
    add_faces(mesh, icosahedron_corners(r), kIcosahedronFaces);
}

void add_icosphere(quill::TriMesh& mesh, int levels, double r)
{
    std::vector<Vec3> corners = icosahedron_corners(r);
    std::vector<std::array<int, 3>> faces = kIcosahedronFaces;
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middles;
        const auto middle = [&](int a, int b) {
            // Faces that share an edge may name its ends in either order. Sorting them gives one
            // key, so the edge gets one middle vertex and no crack opens: 12 corners and 30 edges
            // become 42 corners.
            const auto key = std::minmax(a, b);
            const auto it = middles.find(key);
            if (it != middles.end()) return it->second;
            // The sum needs no halving, since the next line scales it to length r.
            const Vec3 m = corners[a] + corners[b];
            corners.push_back(m * (r / m.length()));
            return middles[key] = static_cast<int>(corners.size()) - 1;
        };
        std::vector<std::array<int, 3>> finer;
        for (const auto& f : faces) {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            // The four children keep their parent's winding, so outward faces stay outward.
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces.swap(finer);
    }
    add_faces(mesh, corners, faces);
}

boost::shared_ptr<quillfab::prop_manager> joinery_props()
{
    boost::shared_ptr<quillfab::prop_manager> props(new quillfab::prop_manager);
    quillfab::edge_joinery::joinery_t::add_props(*props);
    props->add_prop<double>("unit_conversion", 72.0, true);
    return props;
}

boost::shared_ptr<quillfab::edge_mesh_t> edges_of(const std::vector<Vec3>& positions,
                                                  const std::vector<std::pair<int, int>>& edges)
{
    // A position without edges keeps an empty list. Edge ends are not checked and must be valid
    // positions; an edge given twice is listed twice.
    std::vector<std::vector<int>> neighbors(positions.size());
    for (const auto& e : edges) {
        neighbors[e.first].push_back(e.second);
        neighbors[e.second].push_back(e.first);
    }
    return boost::shared_ptr<quillfab::edge_mesh_t>(new quillfab::edge_mesh_t(positions, {}, neighbors));
}

}  // namespace joinerytest
