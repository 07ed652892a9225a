#pragma once
// Closing a mesh's holes up to an area, beside TriMesh::fill_holes, which
// bounds the perimeter.

namespace quill {

class TriMesh;

/// Closes every hole whose area is at most max_area (every hole with the
/// largest finite double or more), as TriMesh::fill_holes does, and returns
/// the number of holes closed. A hole's area is the length of the vector area
/// of its loop (half the sum of the cross products of successive corners):
/// the exact area of a flat hole, the area of its largest shadow otherwise.
int fill_holes_by_area(TriMesh& mesh, double max_area);

}  // namespace quill
