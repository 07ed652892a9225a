#pragma once
// Internal: closed solids of a welded triangle soup that touch one another,
// as CAD tools export them (boxes stacked, side by side, meeting along an
// edge), put more than two triangles on the edges where they meet, and where
// they share a face its triangles reverse each other. Such a solid is found
// by pairing the triangles around each crowded edge and is given vertices of
// its own, so that all of its triangles reach the store and it stays closed.

#include <cstdint>
#include <vector>

namespace quillfab {

class NonManifoldMesh;

namespace detail {

/// corners: three vertex ids of the store per triangle. Triangles join into
/// shells across edges that carry two of them and, on edges that carry
/// more, pairwise: turning about the edge, a triangle and the next one that
/// closes a solid between them. When some edge carries more than two
/// triangles, every shell that is closed (each of its edges carries two of
/// its triangles, running the edge in opposite directions) gets copies
/// (`copy_vertex`) of the vertices it shares with other triangles, and its
/// corners are rewritten to them; at each vertex the triangles met first in
/// soup order keep it. Degenerate triangles are left as they are; a repeat
/// of an earlier triangle follows that triangle. Returns whether a corner
/// changed.
bool separate_touching_shells(NonManifoldMesh& store, std::vector<int32_t>& corners);

}  // namespace detail
}  // namespace quillfab
