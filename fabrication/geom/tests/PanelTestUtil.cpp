/*
 * Measures a flattened panel against the mesh it was cut from, and builds the meshes that the
 * panel tests flatten. The checker gathers its findings as text, so a test compares the result
 * with an empty string and a failure prints what went wrong. The tree builder walks a mesh from
 * face 0 and returns faces and cut edges in the form the panel constructor takes. The mesh
 * builders add vertices and faces in a fixed order, and tests pick faces and vertices by those
 * indices.
 */
#include "PanelTestUtil.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "fab/basics/triangle.h"

namespace paneltest {

using OpenMesh::FaceHandle;
using Point = quill::TriMesh::Point;

std::string panel_fault(const quillfab::panel_t& panel)
{
    std::ostringstream fault;
    const quill::TriMesh& mesh = *panel.mesh;
    double area3 = 0;
    for (const auto& entry : panel.tris) {
        const quillfab::flat_tri_t& tri = entry.second;
        area3 += mesh.area(tri.face);
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const double flat = (tri.p[j] - tri.p[i]).length();
            const double real = (mesh.X()[tri.v[j].idx()] - mesh.X()[tri.v[i].idx()]).length();
            // The tolerance is relative: a side 100 long may be off by 1e-10. The floor of 1e-300
            // keeps it above zero for a side of length 0.
            if (std::fabs(flat - real) > 1e-12 * std::max(real, 1e-300)) {
                fault << "face " << tri.face.idx() << " side " << i << ": " << flat << " flat, " << real << " real; ";
            }
        }
        const quillfab::flat_vec2 a = tri.p[1] - tri.p[0];
        const quillfab::flat_vec2 b = tri.p[2] - tri.p[0];
        // Negating the comparison reports a triangle of zero area or with NaN coordinates too, not
        // just a clockwise one.
        if (!(a.x() * b.y() - a.y() * b.x() > 0)) fault << "face " << tri.face.idx() << " turns clockwise; ";
    }
    // n triangles joined by n - 1 hinges keep 3n - 2(n - 1) = n + 2 free sides; two triangles give
    // 6 - 2 = 4.
    if (panel.border.size() != panel.tris.size() + 2) fault << "border " << panel.border.size() << "; ";
    if (std::fabs(panel.area() - area3) > 1e-9 * std::max(area3, 1.0)) {
        fault << "area " << panel.area() << " against " << area3 << "; ";
    }
    return fault.str();
}

face_tree random_face_tree(const quill::TriMesh& mesh, boost::random::mt19937& rng)
{
    face_tree tree;
    std::vector<FaceHandle> frontier{FaceHandle(0)};
    tree.faces.insert(FaceHandle(0));
    quillfab::panel_t::edge_set hinges;
    // Each pass either adds a face or drops one from the frontier, so the loop ends. A face that
    // has grown stays in and may branch again.
    while (!frontier.empty()) {
        // Grow from a random face of the frontier, so the trees vary.
        const size_t k = rng() % frontier.size();
        const FaceHandle f = frontier[k];
        bool grown = false;
        for (auto h : mesh.fh_range(f)) {
            const FaceHandle g = mesh.face_handle(mesh.opposite_halfedge_handle(h));
            if (g.is_valid() && !tree.faces.count(g)) {
                tree.faces.insert(g);
                // Only a face new to the tree brings a hinge, so there is one hinge fewer than
                // faces and no ring can close.
                hinges.insert(mesh.edge_handle(h));
                frontier.push_back(g);
                grown = true;
                break;
            }
        }
        // Faces never leave the tree, so a face without free neighbours can be dropped for good.
        if (!grown) frontier.erase(frontier.begin() + static_cast<long>(k));
    }
    for (FaceHandle f : tree.faces)
        for (auto h : mesh.fh_range(f))
            if (!hinges.count(mesh.edge_handle(h))) tree.cut.insert(mesh.edge_handle(h));
    return tree;
}

Mesh unit_square()
{
    Mesh mesh = quill::make_ref<quill::TriMesh>();
    const auto a = mesh->add_vertex(Point(0, 0, 0));
    const auto b = mesh->add_vertex(Point(1, 0, 0));
    const auto c = mesh->add_vertex(Point(1, 1, 0));
    const auto d = mesh->add_vertex(Point(0, 1, 0));
    mesh->add_face(a, b, c);
    mesh->add_face(a, c, d);
    return mesh;
}

Mesh bent_sliver_strip(int n)
{
    Mesh mesh = quill::make_ref<quill::TriMesh>();
    std::vector<OpenMesh::VertexHandle> v;
    for (int i = 0; i <= n; ++i) {
        // Points alternate between two rails 0.01 apart that wind round.
        const double along = 0.005 * i;
        const double angle = 0.3 * i;
        const double side = (i % 2) * 100.0;
        v.push_back(mesh->add_vertex(Point(along, side * std::cos(angle * 0.01), side * std::sin(angle * 0.01))));
    }
    for (int i = 0; i + 2 <= n; ++i) {
        // The order alternates so that neighbours run along their shared side in opposite
        // directions: face 0 goes from v[2] to v[1], face 1 from v[1] to v[2]. With equal orders
        // the mesh would refuse the second face.
        if (i % 2 == 0) {
            mesh->add_face(v[i], v[i + 2], v[i + 1]);
        } else {
            mesh->add_face(v[i], v[i + 1], v[i + 2]);
        }
    }
    return mesh;
}

Mesh fan(int n)
{
    Mesh mesh = quill::make_ref<quill::TriMesh>();
    const auto centre = mesh->add_vertex(Point(0, 0, 1));
    std::vector<OpenMesh::VertexHandle> rim;
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * M_PI * i / n;
        rim.push_back(mesh->add_vertex(Point(std::cos(angle), std::sin(angle), 0)));
    }
    for (int i = 0; i < n; ++i) mesh->add_face(centre, rim[i], rim[(i + 1) % n]);
    return mesh;
}

}  // namespace paneltest
