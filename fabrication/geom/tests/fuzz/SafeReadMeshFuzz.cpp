// Mesh files read through OpenMesh's readers are outside input: the first
// byte picks the format (OBJ, OFF or PLY, byte % 3) and whether open patches
// are zipped together (byte / 3 odd), the rest is the file, read by the
// tolerant reader from a scratch file. Any bytes may give a mesh with a list
// of defects or a std::runtime_error (nonmanifold_error among them); the
// mesh it gives has no non-manifold vertex.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "fab/io/mesh_io.h"
#include "quill/TriMesh.h"

namespace {

const char* const kExtensions[] = {"obj", "off", "ply"};

struct scratch_files
{
    std::string names[3];
    scratch_files()
    {
        char folder[] = "/tmp/quillfab-mesh-fuzz-XXXXXX";
        if (!mkdtemp(folder)) abort();
        for (int i = 0; i < 3; ++i) names[i] = std::string(folder) + "/input." + kExtensions[i];
        root = folder;
    }
    ~scratch_files()
    {
        for (const std::string& name : names) std::remove(name.c_str());
        rmdir(root.c_str());
    }
    std::string root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static scratch_files files;
    if (size == 0) return 0;
    const std::string& file = files.names[data[0] % 3];
    const bool zip = (data[0] / 3) % 2 == 1;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) abort();
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    quill::TriMesh mesh;
    try {
        quillfab::safe_read_mesh(mesh, file, 1e-8, 1e-8, zip, true, OpenMesh::IO::Options());
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (auto v : mesh.vertices())
        if (!mesh.is_manifold(v)) {
            std::cerr << "non-manifold vertex " << v.idx() << " in the result\n";
            abort();
        }
    return 0;
}
