// Saving and reopening a scene file of one large mesh (a closed torus of about
// 2 million triangles) beside OpenMesh writing and reading the same mesh as a
// binary PLY, in the same run (run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true to interleave the repetitions).
//
// BM_SceneFileSave: the scene stored into an archive and the archive written.
// BM_SceneFileOpen: the file read and the scene restored from it.
// BM_PlyWrite / BM_PlyRead: OpenMesh's binary PLY writer and reader.
// Each reports the file's size in MB. FENNIC_SCENE_BENCH_TRIANGLES sets
// another triangle count.

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "BenchEnv.h"
#include "Core/ActionHistory.h"
#include "Core/HistoryActionTargets.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

// Two torus meshes with the same vertices and triangles, one inside a scene and one in OpenMesh,
// are built on first use and shared by the four benchmarks. The save and write runs time the
// making of a file from these inputs. The open and read runs first write their own file outside
// the timed loop, so they don't depend on another benchmark having run before them. Counters are
// set after the loops, from the file on disk and the triangle counts.
size_t TriangleCount() { return benchenv::EnvSize("FENNIC_SCENE_BENCH_TRIANGLES", 2000000); }

// The process id in the name keeps two runs at the same time from overwriting each other's files.
std::string TempPath(const char* pName)
{
    return std::string(P_tmpdir) + "/fennic_scene_bench_" + std::to_string(getpid()) + "_" + pName;
}

// Counts in units of 1024 x 1024 bytes and gives 0 when the file can't be examined, so a missing
// file shows up as a zero counter.
double FileMB(const std::string& sPath)
{
    struct stat st = {};
    return stat(sPath.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / (1024.0 * 1024.0) : 0.0;
}

// A closed torus (radii 10 and 3) of nu x nv quads, nu = 4 nv, two triangles each.
template <typename AddVertex, typename AddTriangle>
void BuildTorus(size_t nTriangles, AddVertex addVertex, AddTriangle addTriangle)
{
    // The torus has 2 nu nv = 8 nv squared triangles, hence the division by 8. For 2,000,000 this
    // gives nv = 500 and nu = 2000, which is exact; other counts are rounded down. The floor of 3
    // keeps the tube a real ring, so the smallest torus has 72 triangles.
    const int nv = std::max(3, static_cast<int>(std::sqrt(static_cast<double>(nTriangles) / 8.0)));
    const int nu = 4 * nv;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < nu; ++i) {
        const double u = 2 * pi * i / nu;
        for (int j = 0; j < nv; ++j) {
            const double v = 2 * pi * j / nv;
            // Vertices are handed out row by row, so vertex (i, j) has index i * nv + j. The
            // triangle loop below relies on that order, and on the receiver numbering vertices
            // from 0.
            addVertex(static_cast<float>((10 + 3 * std::cos(v)) * std::cos(u)),
                      static_cast<float>((10 + 3 * std::cos(v)) * std::sin(u)), static_cast<float>(3 * std::sin(v)));
        }
    }
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // The remainders join the last row and column to the first, which closes the surface
            // without duplicate vertices. With nu = 2000 and nv = 500, the last quad (1999, 499)
            // gets a = 999999, b = 499, c = 0 and d = 999500.
            const unsigned a = i * nv + j, b = ((i + 1) % nu) * nv + j;
            const unsigned c = ((i + 1) % nu) * nv + (j + 1) % nv, d = i * nv + (j + 1) % nv;
            addTriangle(a, b, c);
            addTriangle(a, c, d);
        }
    }
}

class NoTools : public fc::IToolActionTarget
{
public:
    bool HasActiveTool() override { return false; }
    int32_t GetActiveToolType() override { return 0; }
    bool IsActiveToolTransient() override { return false; }
    void UndoToolAction(const std::shared_ptr<fc::HistoryNode>&) override {}
    void RedoToolAction(const std::shared_ptr<fc::HistoryNode>&) override {}
};

// The member order matters: pHistory is built from pTools and pScene, so both must be declared
// before it. The constructor body runs after all three exist and then gives the scene its history.
struct SceneWithHistory
{
    SceneWithHistory() { pScene->SetActionHistory(pHistory); }
    std::shared_ptr<fc::Scene> pScene = std::make_shared<fc::Scene>();
    std::shared_ptr<NoTools> pTools = std::make_shared<NoTools>();
    std::shared_ptr<fc::ActionHistory> pHistory = std::make_shared<fc::ActionHistory>(pTools, pScene);
};

// Both inputs, built once per run; the files are removed at exit.
struct Inputs
{
    Inputs()
    {
        // Debug text is discarded from here on, before any mesh is built, so that it doesn't mix
        // with the benchmark's output.
        xgm::SetDebugOutputHandler([](const char*) {});
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        BuildTorus(
            TriangleCount(), [&](float x, float y, float z) { mesh.AppendVertex(Wm4::Vector3f(x, y, z)); },
            [&](unsigned a, unsigned b, unsigned c) { mesh.AppendTriangle(a, b, c); });
        pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(pSurface);
        source.pScene->AddSceneObject(pObject, false);

        // add_face needs OpenMesh handles, while BuildTorus speaks in indices; this list maps one
        // to the other because handles are pushed in the order the vertices arrive.
        std::vector<OMesh::VertexHandle> vHandles;
        BuildTorus(
            TriangleCount(), [&](float x, float y, float z) { vHandles.push_back(omesh.add_vertex(OMesh::Point(x, y, z))); },
            [&](unsigned a, unsigned b, unsigned c) { omesh.add_face(vHandles[a], vHandles[b], vHandles[c]); });
    }
    ~Inputs()
    {
        std::remove(sScenePath.c_str());
        std::remove(sPlyPath.c_str());
    }

    SceneWithHistory source;
    std::shared_ptr<fc::MeshSO> pObject;
    OMesh omesh;
    const std::string sScenePath = TempPath("scene.fnx");
    const std::string sPlyPath = TempPath("mesh.ply");
};

// The local static is built at the first call and kept for later ones, so repeated calls of a
// benchmark don't rebuild the meshes. Callers fetch it before their timed loop, which keeps the
// construction out of the results. Its destructor removes the files at exit.
Inputs& TheInputs()
{
    static Inputs inputs;
    return inputs;
}

void BM_SceneFileSave(benchmark::State& state)
{
    Inputs& in = TheInputs();
    for (auto _ : state) {
        // A fresh archive per pass means that storing the scene is timed along with the writing,
        // and nothing is carried over from the previous pass.
        auto pArchive = std::make_shared<fc::SceneArchive>();
        in.source.pScene->Store(pArchive);
        if (!pArchive->WriteSingleFile(in.sScenePath)) {
            state.SkipWithError("the scene file could not be written");
            return;
        }
    }
    state.counters["file_MB"] = FileMB(in.sScenePath);
    state.counters["triangles"] = static_cast<double>(in.pObject->GetSurface()->GetMesh()->GetTriangleCount());
}

void BM_SceneFileOpen(benchmark::State& state)
{
    Inputs& in = TheInputs();
    {
        auto pArchive = std::make_shared<fc::SceneArchive>();
        in.source.pScene->Store(pArchive);
        pArchive->WriteSingleFile(in.sScenePath);
    }
    size_t nTriangles = 0;
    for (auto _ : state) {
        // Restoring goes into a new scene each time. The scene and the archive are destroyed at
        // the end of the pass, so their release is timed too.
        SceneWithHistory target;
        auto pArchive = std::make_shared<fc::SceneArchive>();
        if (!pArchive->ReadSingleFile(in.sScenePath) || !target.pScene->Restore(pArchive)) {
            state.SkipWithError("the scene file could not be read");
            return;
        }
        // The source scene was given a single object, the torus, so the front object is expected
        // to be that mesh. The count is copied out because the scene doesn't outlive the pass.
        auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(target.pScene->GetObjects().front());
        nTriangles = pMesh->GetSurface()->GetMesh()->GetTriangleCount();
    }
    state.counters["file_MB"] = FileMB(in.sScenePath);
    state.counters["triangles"] = static_cast<double>(nTriangles);
}

void BM_PlyWrite(benchmark::State& state)
{
    Inputs& in = TheInputs();
    const OpenMesh::IO::Options options(OpenMesh::IO::Options::Binary);
    for (auto _ : state) {
        if (!OpenMesh::IO::write_mesh(in.omesh, in.sPlyPath, options)) {
            state.SkipWithError("OpenMesh could not write the PLY file");
            return;
        }
    }
    state.counters["file_MB"] = FileMB(in.sPlyPath);
    state.counters["triangles"] = static_cast<double>(in.omesh.n_faces());
}

void BM_PlyRead(benchmark::State& state)
{
    Inputs& in = TheInputs();
    OpenMesh::IO::Options options(OpenMesh::IO::Options::Binary);
    OpenMesh::IO::write_mesh(in.omesh, in.sPlyPath, options);
    size_t nFaces = 0;
    for (auto _ : state) {
        OMesh mesh;
        // read_mesh takes the options by reference and may change them to reflect what the file
        // holds, so each pass starts from a new set.
        OpenMesh::IO::Options readOptions(OpenMesh::IO::Options::Binary);
        if (!OpenMesh::IO::read_mesh(mesh, in.sPlyPath, readOptions)) {
            state.SkipWithError("OpenMesh could not read the PLY file");
            return;
        }
        nFaces = mesh.n_faces();
    }
    state.counters["file_MB"] = FileMB(in.sPlyPath);
    state.counters["triangles"] = static_cast<double>(nFaces);
}

// Registration puts each scene benchmark next to its PLY counterpart. Wall-clock time is used so
// that waiting for the disk counts as well.
BENCHMARK(BM_SceneFileSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlyWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneFileOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlyRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
