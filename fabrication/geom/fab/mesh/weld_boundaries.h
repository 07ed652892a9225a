#pragma once
// Welding a mesh's open boundaries together through the non-manifold mesh
// store.

#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// A new mesh rebuilt from the mesh through NonManifoldMesh: corners within
/// weld_tolerance (relative to the box diagonal) welded, corners within
/// split_tolerance of an edge inserted into it, made manifold with boundaries
/// zipped together (verbose: the store's progress lines). Throws
/// nonmanifold_error when a face still cannot be added.
quill::Ref<quill::TriMesh> weld_boundaries(const quill::TriMesh& mesh, double weld_tolerance, double split_tolerance,
                                           bool verbose);

}  // namespace quillfab
