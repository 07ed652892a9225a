// Tolerant reading of a large binary STL file by the fabrication libraries
// (quillfab::safe_read_mesh: own STL reader, welding, defect search, manifold
// write-back) beside OpenMesh's plain read_mesh of the same file, in one run.
//
// The file is a closed torus of about 2 million facets, written once per run
// into the temporary folder. FENNIC_SAFE_READ_BENCH_TRIANGLES sets another
// count.

#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fab/io/mesh_io.h"
#include "fab/io/stl.h"
#include "quill/TriMesh.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;
using Vec3 = quill::Vector<double, 3>;

unsigned TriangleCount()
{
    const char* count = std::getenv("FENNIC_SAFE_READ_BENCH_TRIANGLES");
    const double n = count != nullptr ? std::atof(count) : 0.0;
    return n >= 8 ? static_cast<unsigned>(n) : 2000000u;
}

struct ScratchFile
{
    std::string path;
    ~ScratchFile() { std::remove(path.c_str()); }
};

// A torus of nu x nv quads, two facets each, written with write_stl.
const std::string& TorusFile()
{
    static ScratchFile file;
    if (!file.path.empty()) return file.path;
    const unsigned quads = TriangleCount() / 2;
    const unsigned nu = static_cast<unsigned>(std::sqrt(quads * 4.0)), nv = quads / nu;
    auto at = [&](unsigned i, unsigned j) {
        const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
        return Vec3((10 + 3 * std::cos(v)) * std::cos(u), (10 + 3 * std::cos(v)) * std::sin(u), 3 * std::sin(v));
    };
    std::vector<quillfab::triangle_t<3>> soup;
    soup.reserve(2u * nu * nv);
    for (unsigned i = 0; i < nu; ++i)
        for (unsigned j = 0; j < nv; ++j) {
            soup.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            soup.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    file.path = "/tmp/fennic-safe-read-bench-" + std::to_string(::getpid()) + ".stl";
    quillfab::write_stl(file.path, soup, true);
    return file.path;
}

void BM_SafeReadMesh(benchmark::State& state)
{
    const std::string& path = TorusFile();
    for (auto _ : state) {
        quill::TriMesh mesh;
        const quillfab::mesh_error_list errors =
            quillfab::safe_read_mesh(mesh, path, 1e-8, 1e-8, false, true, OpenMesh::IO::Options());
        state.counters["vertices"] = static_cast<double>(mesh.n_vertices());
        state.counters["triangles"] = static_cast<double>(mesh.n_faces());
        state.counters["errors"] = static_cast<double>(errors.size());
    }
}

void BM_OpenMeshReadMesh(benchmark::State& state)
{
    const std::string& path = TorusFile();
    for (auto _ : state) {
        OMesh mesh;
        if (!OpenMesh::IO::read_mesh(mesh, path)) {
            state.SkipWithError("read failed");
            return;
        }
        state.counters["vertices"] = static_cast<double>(mesh.n_vertices());
        state.counters["triangles"] = static_cast<double>(mesh.n_faces());
    }
}

BENCHMARK(BM_SafeReadMesh)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenMeshReadMesh)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
