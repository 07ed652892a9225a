#pragma once
// Cutting a triangle mesh with a plane.

#include "fab/basics/plane.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// A new mesh holding the part of the mesh on the side of the plane opposite
/// to its normal, open along the cut; the input is not changed. Vertices
/// closer to the plane than tolerance times the mean edge length are moved
/// onto it first (with tolerance 0 a vertex exactly on the plane counts as
/// kept), and edges crossing the plane are split where they cross it. Faces
/// without a kept vertex go, so a face lying in the plane goes too.
///
/// With mirror set, the kept part is completed by its reflection in the plane
/// (the normal must have unit length), sharing the vertices on the plane: a
/// closed mesh gives a closed mesh symmetric about the plane. Reflected faces
/// the mesh cannot take are left out, silently: OpenMesh's message streams
/// are off meanwhile and restored however the call ends.
quill::Ref<quill::TriMesh> cut(const quill::TriMesh& mesh, const plane_t& plane, bool mirror, double tolerance);

}  // namespace quillfab
