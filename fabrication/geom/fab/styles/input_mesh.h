#pragma once
// What the fabstyle driver checks of the mesh a maker brings before a
// style works on it: a binary STL cut short (a broken download) is refused,
// and a mesh that is open, inside out or crosses itself is named in a
// warning, since every style reads the mesh as a closed solid.

#include <string>
#include <vector>

namespace quill {
class TriMesh;
}

namespace quillfab {

/// Throws std::runtime_error when the file is a binary STL whose header
/// counts more triangles than the file holds.
void check_stl_complete(const std::string& file);

/// One line per problem found: boundary edges (open), a negative enclosed
/// volume (inside out) and faces that cross each other.
std::vector<std::string> mesh_warnings(const quill::TriMesh& mesh);

}  // namespace quillfab
