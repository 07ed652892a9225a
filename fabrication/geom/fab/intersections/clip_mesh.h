#pragma once
// Cutting one mesh by another closed mesh: clipping keeps the part outside,
// partitioning returns both parts, and primitive-intersection removal against
// another mesh moves the first mesh's near-contacts with it apart. The meshes
// are combined into one, whose faces remember their input in the face
// property "origin" (1 for the first mesh, 2 for the other).

#include <utility>

#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

/// The part of the mesh outside the closed clipper (inside, for a clipper
/// turned inside out), open along the cut. Throws nonclosed_error
/// "Intersections will only work on closed meshes." for an open clipper.
quill::Ref<quill::TriMesh> clip_mesh(const quill::TriMesh& mesh, const quill::TriMesh& clipper);

/// (outside, inside): the parts of the mesh outside and inside the closed
/// cutter (swapped for a cutter turned inside out), each open along the cut.
/// Throws nonclosed_error for an open cutter.
std::pair<quill::Ref<quill::TriMesh>, quill::Ref<quill::TriMesh>> partition_mesh(const quill::TriMesh& mesh,
                                                                                  const quill::TriMesh& cutter);

/// A copy of the mesh after its near-contacts, with itself and with the other
/// mesh, are moved apart (remove_primitive_intersections at 1e-8 and 1e-6 of
/// the combined box's diagonal); the result keeps the face property "origin",
/// 1 on every face.
quill::Ref<quill::TriMesh> remove_primitive_intersections(const quill::TriMesh& mesh, const quill::TriMesh& other);

}  // namespace quillfab
