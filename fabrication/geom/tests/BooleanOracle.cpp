#include "BooleanOracle.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <map>

namespace geomtest {

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

CgalMesh to_cgal(const quill::TriMesh& mesh)
{
    CgalMesh out;
    std::map<int, CgalMesh::Vertex_index> vertex_of;
    for (const auto v : mesh.vertices()) {
        const auto p = mesh.point(v);
        vertex_of[v.idx()] = out.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
    }
    for (const auto f : mesh.faces()) {
        std::vector<CgalMesh::Vertex_index> corners;
        for (const auto v : mesh.fv_range(f)) corners.push_back(vertex_of[v.idx()]);
        out.add_face(corners);
    }
    return out;
}

}  // namespace

std::optional<double> oracle_volume(boolean_op op, const std::vector<const quill::TriMesh*>& meshes)
{
    CgalMesh result = to_cgal(*meshes.at(0));
    for (size_t i = 1; i < meshes.size(); ++i) {
        CgalMesh other = to_cgal(*meshes[i]);
        CgalMesh out;
        bool valid = false;
        switch (op) {
        case boolean_op::unite: valid = PMP::corefine_and_compute_union(result, other, out); break;
        case boolean_op::subtract: valid = PMP::corefine_and_compute_difference(result, other, out); break;
        case boolean_op::intersect: valid = PMP::corefine_and_compute_intersection(result, other, out); break;
        }
        if (!valid) return std::nullopt;
        result = std::move(out);
    }
    return CGAL::to_double(PMP::volume(result));
}

}  // namespace geomtest
