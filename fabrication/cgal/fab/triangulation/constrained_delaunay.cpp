// The constrained Delaunay triangulation over CGAL: exact constructions, so
// that crossing constraints meet at one exactly computed vertex, and the
// constraint hierarchy of Constrained_triangulation_plus_2, which lists the
// vertices along every input constraint after the crossings have cut it.

#include "fab/triangulation/constrained_delaunay.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace quillfab {
namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;

// The point index a vertex stands for; -1 for crossings not numbered yet.
struct VertexIndex
{
    int index = -1;
};

// Faces of regions that the result leaves out.
struct FaceMark
{
    bool dropped = false;
};

using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<VertexIndex, Kernel>;
using FaceBase =
    CGAL::Triangulation_face_base_with_info_2<FaceMark, Kernel, CGAL::Constrained_triangulation_face_base_2<Kernel>>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_intersections_tag>;
using Triangulation = CGAL::Constrained_triangulation_plus_2<Cdt>;
using Vertex = Triangulation::Vertex_handle;
using Face = Triangulation::Face_handle;
using ConstraintId = Triangulation::Constraint_id;

using Point2 = quill::Vector<double, 2>;
using Pair = quill::Vector<int, 2>;
using Triple = quill::Vector<int, 3>;

std::vector<Vertex> insert_points(Triangulation& tr, const std::vector<Point2>& points)
{
    std::vector<Vertex> vertices;
    vertices.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Point2& p = points[i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            throw std::invalid_argument("constrained_delaunay: point " + std::to_string(i) + " is not finite");
        const Vertex v = tr.insert(Kernel::Point_2(p[0], p[1]));
        if (v->info().index < 0) v->info().index = static_cast<int>(i);
        vertices.push_back(v);
    }
    return vertices;
}

// One id per constraint; a default id for a constraint from a vertex to itself.
std::vector<ConstraintId> insert_constraints(Triangulation& tr, const std::vector<Vertex>& vertices,
                                             const std::vector<Pair>& constraints)
{
    const int n = static_cast<int>(vertices.size());
    std::vector<ConstraintId> ids(constraints.size());
    for (size_t k = 0; k < constraints.size(); ++k) {
        const Pair& c = constraints[k];
        if (c[0] < 0 || c[0] >= n || c[1] < 0 || c[1] >= n)
            throw std::invalid_argument("constrained_delaunay: constraint " + std::to_string(k) +
                                        " names a point that does not exist");
        if (vertices[c[0]] != vertices[c[1]]) ids[k] = tr.insert_constraint(vertices[c[0]], vertices[c[1]]);
    }
    return ids;
}

// The vertices along a constraint, from its first point to its second.
std::vector<Vertex> chain_of(const Triangulation& tr, ConstraintId id, Vertex first)
{
    std::vector<Vertex> chain(tr.vertices_in_constraint_begin(id), tr.vertices_in_constraint_end(id));
    if (!chain.empty() && chain.front() != first) std::reverse(chain.begin(), chain.end());
    return chain;
}

// Numbers the vertices the crossings created, in the order in which the
// constraints meet them, and appends their points.
void append_crossings(const Triangulation& tr, const std::vector<ConstraintId>& ids, const std::vector<Vertex>& vertices,
                      const std::vector<Pair>& constraints, std::vector<Point2>& points)
{
    auto number = [&](Vertex v) {
        if (v->info().index >= 0) return;
        v->info().index = static_cast<int>(points.size());
        points.emplace_back(CGAL::to_double(v->point().x()), CGAL::to_double(v->point().y()));
    };
    for (size_t k = 0; k < ids.size(); ++k)
        if (ids[k] != ConstraintId())
            for (const Vertex v : chain_of(tr, ids[k], vertices[constraints[k][0]])) number(v);
    for (auto v = tr.finite_vertices_begin(); v != tr.finite_vertices_end(); ++v) number(v);
}

// A constraint that the triangulation cut becomes its pieces, in place.
std::vector<Pair> split_constraints(const Triangulation& tr, const std::vector<ConstraintId>& ids,
                                    const std::vector<Vertex>& vertices, const std::vector<Pair>& constraints)
{
    std::vector<Pair> result;
    result.reserve(constraints.size());
    for (size_t k = 0; k < constraints.size(); ++k) {
        const std::vector<Vertex> chain =
            ids[k] == ConstraintId() ? std::vector<Vertex>() : chain_of(tr, ids[k], vertices[constraints[k][0]]);
        if (chain.size() <= 2) {
            result.push_back(constraints[k]);
            continue;
        }
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            result.emplace_back(chain[i]->info().index, chain[i + 1]->info().index);
    }
    return result;
}

// Marks every face that can be reached from `start` without crossing a
// constraint.
void drop_region(const Triangulation& tr, Face start)
{
    std::vector<Face> todo = {start};
    while (!todo.empty()) {
        const Face f = todo.back();
        todo.pop_back();
        if (f->info().dropped) continue;
        f->info().dropped = true;
        for (int i = 0; i < 3; ++i)
            if (!tr.is_constrained(std::make_pair(f, i)) && !f->neighbor(i)->info().dropped)
                todo.push_back(f->neighbor(i));
    }
}

void drop_regions(const Triangulation& tr, bool bounded, const std::vector<Point2>& seeds)
{
    if (tr.dimension() < 2) return;
    if (bounded) {
        auto f = tr.incident_faces(tr.infinite_vertex());
        const auto done = f;
        do {
            drop_region(tr, f);
        } while (++f != done);
    }
    for (const Point2& seed : seeds) {
        if (!std::isfinite(seed[0]) || !std::isfinite(seed[1])) continue;
        const Face f = tr.locate(Kernel::Point_2(seed[0], seed[1]));
        if (f != Face() && !tr.is_infinite(f)) drop_region(tr, f);
    }
}

}  // namespace

std::vector<Triple> constrained_delaunay(std::vector<Point2>& points, std::vector<Pair>& constraints, bool bounded,
                                         const std::vector<Point2>& seeds)
{
    Triangulation tr;
    const std::vector<Vertex> vertices = insert_points(tr, points);
    const std::vector<ConstraintId> ids = insert_constraints(tr, vertices, constraints);
    append_crossings(tr, ids, vertices, constraints, points);
    constraints = split_constraints(tr, ids, vertices, constraints);
    drop_regions(tr, bounded, seeds);

    std::vector<Triple> triangles;
    for (auto f = tr.finite_faces_begin(); f != tr.finite_faces_end(); ++f)
        if (!f->info().dropped)
            triangles.emplace_back(f->vertex(0)->info().index, f->vertex(1)->info().index, f->vertex(2)->info().index);
    return triangles;
}

}  // namespace quillfab
