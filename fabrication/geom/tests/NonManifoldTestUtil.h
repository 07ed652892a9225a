#pragma once
// Stores built from explicit vertices and faces, soups of simple solids and
// the structural checks the non-manifold mesh tests share.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "fab/mesh/nonmanifold_mesh.h"

namespace nmtest {

using Vec3 = quill::Vector<double, 3>;
using quillfab::NonManifoldMesh;
using quillfab::triangle_t;
using Face = std::array<int32_t, 3>;

/// A store holding the points as vertices 0, 1, ... and the faces in order.
std::unique_ptr<NonManifoldMesh> store_of(const std::vector<Vec3>& points, const std::vector<Face>& faces);

/// The tetrahedron with corner `apex` and three more corners offset from it
/// along the given directions, faces outward.
std::vector<triangle_t<3>> tetra_soup(const Vec3& apex, const Vec3& dx, const Vec3& dy, const Vec3& dz);

/// Pages: triangles on the spine (0,0,0)-(0,0,1) with third corner at
/// (cos t, sin t, 0.5) for each angle t in degrees, all running the same way
/// along the spine.
std::vector<triangle_t<3>> book_soup(const std::vector<double>& angles);

/// The signed volume enclosed by the store's faces (outward faces count
/// positive).
double volume(const NonManifoldMesh& m);

/// Every index and incidence of the store agrees with the face records.
void expect_consistent_indices(const NonManifoldMesh& m);

/// Every edge has at most two faces, two faces on an edge run along it in
/// opposite directions, and every vertex with faces has one fan. With
/// `closed`, no edge has a single face either.
void expect_manifold(const NonManifoldMesh& m, bool closed);

}  // namespace nmtest
