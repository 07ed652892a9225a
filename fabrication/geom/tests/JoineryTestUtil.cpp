#include "JoineryTestUtil.h"

#include <array>

#include "fab/joinery/joinery.h"

namespace joinerytest {

namespace {

void add_faces(quill::TriMesh& mesh, const std::vector<Vec3>& corners, const std::vector<std::array<int, 3>>& faces)
{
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
    std::vector<std::vector<int>> neighbors(positions.size());
    for (const auto& e : edges) {
        neighbors[e.first].push_back(e.second);
        neighbors[e.second].push_back(e.first);
    }
    return boost::shared_ptr<quillfab::edge_mesh_t>(new quillfab::edge_mesh_t(positions, {}, neighbors));
}

}  // namespace joinerytest
