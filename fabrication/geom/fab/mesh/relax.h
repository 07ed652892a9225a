#pragma once
// Relaxation remeshing: a triangle mesh is remeshed in place towards a target
// edge length while its vertices stay on the input surface. Each iteration
// splits long edges, collapses short ones (under topology, normal, boundary and
// distance checks), flips edges to better-shaped triangles, marks feature edges
// and vertices by angle, and moves every interior non-feature vertex to the
// centroid of its neighbours, projected onto its tangent plane and back onto the
// input surface.
//
// The feature bits written on edges and vertices stay on the mesh afterwards;
// face and vertex normals are requested for the call and released again, so a
// mesh keeps exactly the normals it had. Indices are not stable across a call
// (the mesh is garbage-collected first and after every collapse step).

#include "quill/TriMesh.h"

namespace quillfab {

/// Remeshes towards target_length (see the header comment). feature_angle and
/// angle_tol are in degrees. The loop stops after max_iterations, or as soon
/// as the worst triangle quality exceeds min_quality (or stops changing while
/// positive); with until_stable that test applies only after an iteration that
/// split, collapsed and flipped nothing. Edges longer than target_length *
/// split_ratio are split, edges up to target_length * collapse_ratio are
/// collapse candidates, and edges up to degenerate_ratio times the input's box
/// diagonal are collapsed without the shape and distance checks. A collapse is
/// refused when the kept vertex lies farther than dist_tol (area-weighted RMS)
/// from the planes of the removed vertex's faces; a negative dist_tol means
/// target_length / 50. Without project, vertices move to the plain neighbour
/// centroid; with keep_boundary, boundary edges are neither split nor
/// collapsed. `unused` is ignored. Progress goes to standard output when
/// verbose. Returns whether any split, collapse, flip or vertex move happened.
bool relax(quill::TriMesh& mesh, double target_length, double feature_angle, double min_quality, bool until_stable,
           int max_iterations, bool collapse, bool split, double dist_tol, double angle_tol, double degenerate_ratio,
           bool verbose, double collapse_ratio, double split_ratio, int unused, bool project, bool keep_boundary);

/// Improves the shape of a mesh's triangles without changing its resolution:
/// relax at the mean edge length with minimum quality 0.1, ten iterations,
/// collapses only of edges up to a tenth of that length (and degenerate ones),
/// splits only of edges over ten times it, angle tolerance 1 degree, projected
/// smoothing, boundary not kept.
bool relax_acceptable(quill::TriMesh& mesh, double feature_angle, double dist_tol);

}  // namespace quillfab
