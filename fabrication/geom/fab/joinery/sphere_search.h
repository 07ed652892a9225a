#pragma once
// The direction searches the joint styles share: a pattern search that
// maximises an objective over unit vectors, and the refinement of an edge
// mesh's vertex normals so that edges leave each tangent plane as little as
// possible.

#include <functional>
#include <vector>

#include "quill/Vector.h"

namespace quillfab {

class edge_mesh_t;

namespace edge_joinery {

using vec3 = quill::Vector<double, 3>;

/// x over its length; the zero vector gives (1, 0, 0).
vec3 unit(const vec3& x);
/// A vector perpendicular to n (not normalised), by the core library's rule.
vec3 perpendicular(const vec3& n);

/// Maximises f over unit vectors from the unit vector n: five candidates at
/// the current step around n, the best strictly better one taken, else the
/// step halved, from 0.2 while the step exceeds tol. Leaves n at the best
/// direction and returns f there; with tol >= 0.2 returns f(n), n unchanged.
/// The five plane directions are a compile-time table, so searches may run
/// on several threads at once.
double sphere_pattern_search(const std::function<double(const vec3&)>& f, vec3& n, double tol);

/// Turns each vertex normal of the edge mesh (resized to the vertex count)
/// to minimise the largest |normal . d| over the unit directions d of its
/// edges, keeping the side it started on. Returns that largest value over all
/// vertices (0 without vertices): the sine of the steepest edge.
double refine_normals(edge_mesh_t& edges);

}  // namespace edge_joinery
}  // namespace quillfab
