#pragma once
// Internal: the steps that the self-intersection fixing, clipping and
// partitioning share.

#include "quill/TriMesh.h"

namespace quillfab {
namespace detail {

/// The text of the nonclosed_error thrown for an open input.
extern const char* const nonclosed_message;

/// Throws nonclosed_error when a live edge lacks a face on one of its sides.
void require_closed(const quill::TriMesh& mesh);

/// The length of the diagonal of the mesh's bounding box; 0 when it is empty.
double box_diagonal(const quill::TriMesh& mesh);

/// The clean-ups before an intersection search: skinny triangles flipped (179
/// degrees, 10 passes), edges up to `shortest` collapsed, isolated vertices and
/// twin triangles removed.
void clean_before_search(quill::TriMesh& mesh, double shortest);

/// remove_primitive_intersections, returning whether it moved or cut
/// anything. When it did not, its one pass over the untouched mesh, through
/// trees built from the mesh as it is, found no near-contact closer than
/// mindist.
bool remove_primitive_intersections_moving(quill::TriMesh& mesh, double mindist, double delta);

}  // namespace detail
}  // namespace quillfab
