#pragma once
// Quadric mesh decimation: halfedge collapses in order of least quadric error
// (OpenMesh's decimater and quadric module), each vetoed when it would turn a
// surviving face's normal by more than a bound (OpenMesh's normal-flipping
// module) or leave a face of poor shape (FaceQualityModule).

#include "quill/TriMesh.h"

namespace quillfab {

/// Simplifies the mesh in place, then compacts it (handles taken before are
/// not valid after). max_collapses bounds the number of collapses, each of
/// which removes one vertex (0 or a negative value: no bound).
/// max_normal_deviation is in degrees (used at single precision).
/// max_quadric_error is an exclusive bound on a collapse's quadric error
/// (+infinity: none; 0 allows no collapse). Face normals, and vertex normals,
/// that the mesh carried before are up to date afterwards; face normals it did
/// not carry are removed again. Should the decimater refuse to start, writes
/// "ERROR: could not initialize decimation." to the standard error stream and
/// leaves the mesh as it was.
void decimate(quill::TriMesh& mesh, int max_collapses, double max_normal_deviation, double max_quadric_error);

}  // namespace quillfab

namespace quill {

/// Removes at most `max_remove` vertices (none for 0 or less) by the same
/// collapses, each keeping its surviving faces' normals within
/// `max_normal_deviation` degrees, its quadric error (a squared distance)
/// below `tolerance` squared and every face it moves at a shape quality of at
/// least `min_quality`; locked vertices stay. Returns the number of vertices
/// removed (0 when nothing changed).
int decimate(TriMesh& mesh, int max_remove, double max_normal_deviation, double tolerance, double min_quality);

}  // namespace quill
