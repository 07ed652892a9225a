#pragma once
// MakerBot ".thing" jobs: a zip archive of one STL file per print object and
// "manifest.json", which names the objects, their placements on the build
// plate and the extruder slot ("plastic A" or "plastic B") that prints each.
// "Right Extruder" prints with plastic A and "Left Extruder" with plastic B;
// other materials take the slots in turn, and more than two are combined
// (with one warning per process). Manifest strings are JSON-escaped.

#include "quill/output/ObjetJob.h"

#include <string>
#include <vector>

namespace quill {

class Assembly;
class TriMesh;

/// The STL files "<assembly file stem>-<n>.stl" (n counting over the whole
/// call) and "manifest.json" written into `dir`; returns their paths, the
/// manifest last. quill::IOError "failed to open '<path>' for writing" when
/// the manifest cannot be written.
std::vector<std::string> write_thing_files(const std::string& dir, const std::vector<Ref<const Assembly>>& assemblies,
                                           const AssemblyFrames& frames);

/// The name of the mesh's material. No "material" property fails the
/// condition "found"; a property without a material fails "mat" ("While
/// writing .thing file, material not found!").
std::string get_material_name(const TriMesh& mesh);

/// The job written into the caller's work folder, then the archive `path` of
/// exactly the files this call wrote (older files in the folder stay out).
/// An empty work folder means a temporary one. The archive replaces the old
/// file only once complete; failures raise and keep it.
void write_thing(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                 const AssemblyFrames& frames, const std::string& work_folder);

/// The same in a temporary folder of its own, removed when the call ends.
void write_thing(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                 const AssemblyFrames& frames);

}  // namespace quill
