// Reading a large binary STL file: our reader (each weld strategy that a
// closed model meets: exact merging, which the default adaptive strategy
// stops at, and tolerance region growing) against OpenMesh's STL reader, on
// the same file in the same run.
//
// The file is a closed torus of about 2 million facets, written once per run
// into the temporary folder. FENNIC_STL_BENCH_TRIANGLES sets another count.

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/surface/GSurface.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/core/VFTriangleMesh.h"
#include "BenchMeshFiles.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

unsigned TriangleCount()
{
    const char* pCount = std::getenv("FENNIC_STL_BENCH_TRIANGLES");
    const double fCount = pCount != nullptr ? std::atof(pCount) : 0.0;
    return fCount >= 8 ? static_cast<unsigned>(fCount) : 2000000u;
}

// The scratch file goes when the program ends.
struct ScratchFile
{
    std::string sPath;
    ~ScratchFile() { std::remove(sPath.c_str()); }
};

// A torus of nu x nv quads, two facets each, written as binary STL.
const std::string& TorusFile()
{
    static const ScratchFile s_File{[] {
        const unsigned nTriangles = TriangleCount();
        const char* pTmp = std::getenv("TMPDIR");
        const std::string sPath = std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/fennic_stl_bench_" +
                                  std::to_string(static_cast<long>(getpid())) + ".stl";
        benchmesh::WriteTorusSTL(sPath, nTriangles);
        return sPath;
    }()};
    return s_File.sPath;
}

void BM_StlRead_Fennic(benchmark::State& state, xgm::MeshFileReader::STLWeldStrategy eStrategy)
{
    const std::string& sPath = TorusFile();
    for (auto _ : state) {
        xgm::MeshFileReader reader(std::wstring(sPath.begin(), sPath.end()));
        reader.SetSTLWeldStrategy(eStrategy);
        if (!reader.Read() || reader.GetMeshCount() != 1) {
            state.SkipWithError(("read failed: " + reader.GetError()).c_str());
            return;
        }
        state.counters["vertices"] = reader.GetMesh(0)->GetMesh()->GetVertexCount();
        state.counters["triangles"] = reader.GetMesh(0)->GetMesh()->GetTriangleCount();
    }
}

void BM_StlRead_OpenMesh(benchmark::State& state)
{
    const std::string& sPath = TorusFile();
    for (auto _ : state) {
        OMesh mesh;
        OpenMesh::IO::Options options(OpenMesh::IO::Options::Binary);
        if (!OpenMesh::IO::read_mesh(mesh, sPath, options)) {
            state.SkipWithError("read failed");
            return;
        }
        state.counters["vertices"] = static_cast<double>(mesh.n_vertices());
        state.counters["triangles"] = static_cast<double>(mesh.n_faces());
    }
}

BENCHMARK_CAPTURE(BM_StlRead_Fennic, Adaptive, xgm::MeshFileReader::Adaptive)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_StlRead_Fennic, RegionGrowing, xgm::MeshFileReader::RegionGrowing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_StlRead_OpenMesh)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
