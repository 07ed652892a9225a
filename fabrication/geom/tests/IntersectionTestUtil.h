#pragma once
// Meshes and intersection records built in code for the tests of the
// self-intersection stages: grids, triangle lists with shared vertices and
// the working properties.

#include <vector>

#include "fab/intersections/ef_intersection.h"
#include "fab/intersections/intersection_props.h"
#include "quill/TriMesh.h"

namespace geomtest {

/// The grid [0, n]^2 in the plane z = z0 (or a copy shifted by `offset` in x),
/// every unit square split by its diagonal from (i, j) to (i + 1, j + 1).
/// Vertex (i, j) has index first + j (n + 1) + i, where first is the number of
/// vertices the mesh had before.
void add_grid(quill::TriMesh& mesh, int n, double offset = 0);

/// The vertex index of grid point (i, j) of the first grid of size n.
inline int grid_vertex(int n, int i, int j)
{
    return j * (n + 1) + i;
}

/// Adds the vertices and faces (index triples into `points`) to the mesh.
void add_faces(quill::TriMesh& mesh, const std::vector<quill::Vector<double, 3>>& points,
               const std::vector<quill::Vector<int, 3>>& faces);

/// The properties the record search leaves: the face and edge
/// "intersections" lists (empty) and "intersection" (-1 everywhere).
void add_search_properties(quill::TriMesh& mesh);

/// The vertex properties paths and patches read: "intersection" (-1) and
/// "vertex type" (ordinary).
void add_curve_properties(quill::TriMesh& mesh);

/// Makes records a and b neighbours of each other.
void link(std::vector<quillfab::EFIntersection>& records, int a, int b);

}  // namespace geomtest
