#pragma once
// Carrying what is attached to a mesh over to a mesh rebuilt from it: the
// material instance ("material"), the print settings ("print_info"), the
// metadata list ("metadata") and the coating colours painted on it. The
// source is only read; the target keeps its geometry.

#include "quill/Ref.h"

namespace quill {

class TriMesh;

/// The material and the print settings. A property the source lacks leaves
/// the target's as it was (added with its default where missing).
void copy_material(const TriMesh& source, TriMesh& target);

/// Material, print settings and metadata, then the coating colours, then fresh
/// face and vertex normals on the target; returns a new reference to the
/// target, which must be a counted object.
Ref<TriMesh> copy_metadata(const TriMesh& source, TriMesh& target);

/// Every live target vertex takes the colour of the nearest point of the
/// source's surface: the source's vertex colours interpolated there, with its
/// face colour laid over them. Nothing happens when the source has no colours.
void copy_coating_colors(const TriMesh& source, TriMesh& target);

}  // namespace quill
