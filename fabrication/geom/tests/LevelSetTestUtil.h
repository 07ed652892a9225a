#pragma once
// Shared by the level-set, extraction and offset tests: meshes built in code,
// the closedness check of an extracted surface, and the progress lines a call
// writes to standard output.

#include <functional>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "quill/TriMesh.h"

namespace geomtest {

/// A closed torus around the z axis: `major` x `minor` quads of two
/// triangles, facing outward.
void add_torus(quill::TriMesh& mesh, double major_radius, double minor_radius, int major, int minor,
               const Vec3& centre = Vec3());

/// "" when every edge has a face on both sides and every vertex has a single
/// fan of faces; else the first fault found.
std::string closed_manifold_fault(const quill::TriMesh& mesh);

/// The lines that `run` writes to standard output.
std::vector<std::string> stdout_lines(const std::function<void()>& run);

/// The line without its "fab/geom/levelset-3d:NNN " prefix; the line itself
/// when it has none.
std::string without_source_prefix(const std::string& line);

}  // namespace geomtest
