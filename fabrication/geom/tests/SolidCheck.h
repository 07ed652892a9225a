#pragma once
// The check that the result of a solid boolean is a valid solid surface.

#include <string>

#include "quill/TriMesh.h"

namespace geomtest {

/// "" when the mesh is closed and manifold (closed_manifold_fault), no vertex
/// has faces beyond its one fan, no edge crosses a face, and there is no
/// near-contact at 1e-8 of the box's diagonal; else the first fault found.
std::string solid_fault(quill::TriMesh& mesh);

}  // namespace geomtest
