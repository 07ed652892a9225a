#pragma once
// Face depths: how many layers of surface enclose a face. A ray leaves the
// face's centroid along its normal; every crossing on the way out counts +1
// where it leaves through a face's front and -1 where it enters through one.
// On a closed, outward-facing surface that overlaps itself, the outer hull has
// depth 0, what lies inside one other layer depth 1, and so on.

#include <memory>
#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/basics/abb_tree.h"
#include "fab/basics/triangle.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

using FaceIndexMap = boost::unordered_map<int, int>;

/// What depth queries against one mesh share: the triangles of its live
/// faces (neither deleted nor hidden) in face index order, their tree, the
/// maps between face index and triangle position, and a scratch hit list.
struct depth_query_t
{
    explicit depth_query_t(const quill::TriMesh& mesh);

    std::vector<triangle_t<3>> triangles;
    FaceIndexMap face_to_triangle;
    FaceIndexMap triangle_to_face;
    std::unique_ptr<abb_tree_t<3, 2>> tree;
    std::vector<ray_intersection_result_t<3>> hits;
};

/// How many perturbed rays face_depth tries after the first one before it
/// decides by a majority of jittered rays.
constexpr int face_depth_retries = 100;

/// The depth of `triangle` against the mesh whose query data are given; hits
/// on the triangle of face `own` (-1 for none) are ignored. A ray that passes
/// through the common edge of two faces crossed in the same sense, or that
/// runs nearly parallel to a face it crosses, is cast again from a jittered
/// point of the triangle in a jittered direction (an mt19937 seeded with 0 at
/// every call). After `retries` such retries the depth is the most frequent
/// count among several jittered rays (the smallest of equally frequent ones).
int face_depth(const triangle_t<3>& triangle, const quill::TriMesh& mesh, int own, const abb_tree_t<3, 2>& tree,
               std::vector<ray_intersection_result_t<3>>& hits, const FaceIndexMap& face_to_triangle,
               const FaceIndexMap& triangle_to_face, int retries = face_depth_retries);

/// face_depth of the face's own triangle with the face as own face, through
/// the shared query data.
int face_depth(const quill::TriMesh& mesh, OpenMesh::FaceHandle face, depth_query_t& query);

/// The depth of every listed face, in list order, against the mesh itself
/// (faces are not reoriented: a lone inside-out surface has depth -1).
std::vector<int> face_depths(const quill::TriMesh& mesh, const std::vector<OpenMesh::FaceHandle>& faces);

/// A new mesh of the connected components of the mesh whose depth equals
/// `depth`. Each closed component is first oriented to enclose a positive
/// volume (open ones keep their orientation) and takes the depth of its first
/// face; the result holds the reoriented faces.
quill::Ref<quill::TriMesh> extract_depth(const quill::TriMesh& mesh, int depth);

}  // namespace quillfab
