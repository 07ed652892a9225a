#pragma once
// Retriangulation of the faces that intersection curves cut: new vertices at
// the intersection points, the curves as constraints of a constrained
// Delaunay triangulation in each face's plane, and the records linked along
// the curves, with junction records where curves cross inside a face.

#include <stdexcept>
#include <vector>

#include "fab/intersections/ef_intersection.h"
#include "fab/intersections/intersection_props.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// The triangles that replace one cut face.
struct retriangulation_t
{
    int face = -1;
    /// The mesh vertex of each point of the face's point list.
    std::vector<int> vertices;
    /// Triples of positions in `vertices`, counter-clockwise seen along the
    /// face's normal, in the triangulation's order.
    std::vector<quill::Vector<int, 3>> triangles;
};

/// Gives every edge-face record its two vertices (face cut and edge cut),
/// classifies the vertices in "vertex type" (created when missing) and
/// retriangulates every face that intersection points lie on, in face order.
/// Appends junction records and merges those met in several faces; changes no
/// face. Needs the face and edge properties "intersections" and the vertex
/// property "intersection".
std::vector<retriangulation_t> retriangulate_faces(quill::TriMesh& mesh, std::vector<EFIntersection>& records);

/// The work for one face: appends at most one record to `out`.
void retriangulate_face(quill::TriMesh& mesh, int face, std::vector<EFIntersection>& records,
                        FaceIntersectionsHandle face_intersections, EdgeIntersectionsHandle edge_intersections,
                        VertexIntersectionHandle intersection, VertexTypeHandle vertex_type,
                        std::vector<retriangulation_t>& out);

/// The face other than `face` on which the intersection segment between the
/// points of a and b lies. Throws std::runtime_error "find_connecting_face: no
/// connecting face found" when a and b both cross `face` along edges without
/// a common face.
int find_connecting_face(const quill::TriMesh& mesh, const EFIntersection& a, const EFIntersection& b, int face);

/// The face on both edges (that of a's first halfedge first), or -1.
int common_face_of_edges(const quill::TriMesh& mesh, int a, int b);

/// Whether record b neighbours record a, directly or straight through
/// junctions.
bool reaches_intersection(const std::vector<EFIntersection>& records, int a, int b);

/// Makes every reference to record old_index (in the "intersections" lists,
/// the vertices' "intersection" and the neighbouring records) refer to
/// new_index.
void replace_intersection(quill::TriMesh& mesh, std::vector<EFIntersection>& records, int old_index, int new_index);

/// Merges junction record drop into keep and removes drop: the last record
/// moves into its place, and every reference follows.
void merge_intersections(quill::TriMesh& mesh, std::vector<EFIntersection>& records, int keep, int drop);

}  // namespace quillfab
