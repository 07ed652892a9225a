// STL files read tolerantly are outside input: the bytes are the file (ASCII
// or binary), read through the own STL reader, welded, with solids that
// touch kept apart, and made manifold. Any bytes may give a mesh with a list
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

struct scratch_file
{
    std::string name;
    std::string root;
    scratch_file()
    {
        char folder[] = "/tmp/quillfab-stl-fuzz-XXXXXX";
        if (!mkdtemp(folder)) abort();
        root = folder;
        name = root + "/input.stl";
    }
    ~scratch_file()
    {
        std::remove(name.c_str());
        rmdir(root.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static scratch_file file;
    FILE* f = std::fopen(file.name.c_str(), "wb");
    if (!f) abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    quill::TriMesh mesh;
    try {
        quillfab::safe_read_mesh(mesh, file.name, 1e-8, 1e-8, false, true, OpenMesh::IO::Options());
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
