#pragma once
// Whether a mesh holds near-contacts that its intersection curves cannot be
// computed through: two edges passing close to each other, a vertex close to
// a face, or an edge meeting two unrelated faces at almost the same point.

namespace quill {
class TriMesh;
}

namespace quillfab {

/// True as soon as one of three tests finds a configuration closer than tol
/// (every comparison strict, so tol 0 finds nothing), tried in this order:
/// two edges without a common vertex whose segments are closer than tol; a
/// vertex, not a corner of the face, closer than tol to a face's plane and to
/// its triangle; two consecutive crossings of an edge with faces that hold
/// neither end of the edge and share no edge, less than tol apart along it.
/// Reads the mesh only; deleted faces and edges are left out.
bool has_degenerate_intersections(const quill::TriMesh& mesh, double tol);

}  // namespace quillfab
