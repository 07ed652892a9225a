#pragma once
// Reading mesh files into a quill::TriMesh and writing one out, over
// OpenMesh's readers and writers (OBJ, OFF, OM, PLY, STL, chosen by the
// file name's extension) and the library's own STL reader.
//
//   read_mesh       plain reading; faces the half-edge kernel refuses are
//                   repaired (TriMeshImporter).
//   safe_read_mesh  tolerant reading: welds the file's triangles, lists the
//                   non-manifold edges and vertices found, and adds a
//                   manifold mesh. Files named *.stl, *.STL, *.stlb and
//                   *.stla go to the own STL reader; closed solids in them
//                   that touch others along edges or faces come out as
//                   closed solids of their own.
//   write_mesh      writes positions and triangles, with vertex and face
//                   colours where the mesh has them.
//
// All readers append to the given mesh; what it held before stays. The
// tolerant reader switches OpenMesh's process-wide message streams off while
// OpenMesh reads: two such reads must not overlap on different threads.

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/IO/Options.hh>

#include <iosfwd>
#include <string>
#include <vector>

#include "fab/mesh/mesh_error.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

/// Whether OpenMesh's reader for the name's extension succeeded. Never
/// throws for a bad file; face problems are reported on standard error.
bool read_mesh(quill::TriMesh& mesh, const std::string& name, OpenMesh::IO::Options options);

/// Reads the file tolerantly: corners within weld x D (D the diagonal of the
/// input's box) are merged, vertices closer than edge x D to an edge are
/// inserted into it, and the non-manifold edges, then the non-manifold
/// vertices of the welded mesh are returned; the mesh added is manifold.
/// Throws std::runtime_error, with the reason, when the file cannot be
/// opened or read or is no regular file (a pipe, a device or a folder is
/// refused before it is opened; nothing is added then) and nonmanifold_error
/// when the result cannot be put into the half-edge structure. Faces that
/// OpenMesh's reader passed on and that were left out (too few corners, a
/// vertex the file does not have) are counted in one line added to
/// `warnings`, when given.
mesh_error_list safe_read_mesh(quill::TriMesh& mesh, const std::string& name, double weld, double edge, bool zip,
                               bool unused, OpenMesh::IO::Options options,
                               std::vector<std::string>* warnings = nullptr);

/// Why the path names no file a mesh can be read from (a folder, a named
/// pipe, a device, a socket), or empty for a regular file or a path that
/// does not exist (whose reader names it).
std::string not_a_file_reason(const std::string& name);

/// As above from a stream, with OpenMesh's reader for `extension` (STL too).
mesh_error_list safe_read_mesh(quill::TriMesh& mesh, std::istream& in, const std::string& extension, double weld,
                               double edge, bool zip, bool unused, OpenMesh::IO::Options options);

/// Writes the mesh with OpenMesh's writer for the name's extension. Throws
/// std::runtime_error("write_mesh: failed to write mesh to file '<name>'")
/// when there is no such writer or writing fails.
void write_mesh(const std::string& name, const quill::TriMesh& mesh);

/// Writes the mesh's points and faces into the stream as the text of an OBJ
/// file, the same text write_mesh writes to a file named .obj for a mesh
/// without colours (an OBJ's colours would need a material file beside it),
/// so that the caller can check and place the file (text_file_t). Throws
/// std::runtime_error("write_obj: failed to write the mesh") when writing
/// fails.
void write_obj(std::ostream& out, const quill::TriMesh& mesh);

}  // namespace quillfab
