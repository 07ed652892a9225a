// Drawing a large mesh in the 3D view, beside a minimal vertex-buffer draw
// loop of the same mesh loaded with OpenMesh, in one run and one GL context.
//
// A closed torus of about 1 M and 4 M triangles is written once per size as a
// binary STL file into the temporary folder. The view case reads it with the
// program's reader into a mesh object of the view's scene and times whole
// frames of the view (every frame draws the scene afresh: the cached frame is
// invalidated before each); the reference case reads it with OpenMesh, puts
// per-face-normal triangles into one vertex buffer object and times a clear
// plus one glDrawArrays with fixed-function lighting. Each timed frame ends
// with glFinish. Both report triangles per second ("tri/s"). A third case
// draws the reference buffer with the view's surface program bound instead of
// fixed-function lighting: what the per-pixel lighting costs on its own.
//
// Needs a display: run it under xvfb-run on Mesa, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/view_draw_bench
// FENNIC_VIEW_BENCH_TRIANGLES replaces the two sizes with one;
// FENNIC_VIEW_BENCH_ITERATIONS fixes the number of timed frames, so that two
// runs with different counts give the instructions of one frame
// (perf stat -e instructions) whatever the load.

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <QApplication>
#include <QGLWidget>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BareVertexBufferDraw.h"
#include "BenchEnv.h"
#include "BenchMeshFiles.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;

// A torus of about nTriangles facets as binary STL in the temporary folder;
// each size is written once and removed when the program ends.
struct ScratchFiles
{
    std::map<size_t, std::string> paths;
    ~ScratchFiles()
    {
        for (const auto& entry : paths) {
            std::remove(entry.second.c_str());
        }
    }
};

const std::string& TorusFile(size_t nTriangles)
{
    static ScratchFiles s_Files;
    auto found = s_Files.paths.find(nTriangles);
    if (found != s_Files.paths.end()) {
        return found->second;
    }
    const char* pTmp = std::getenv("TMPDIR");
    const std::string sPath = std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/fennic_view_bench_" +
                              std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(nTriangles) + ".stl";
    benchmesh::WriteTorusSTL(sPath, nTriangles);
    return s_Files.paths[nTriangles] = sPath;
}

// The one view of the run, shown at a fixed size.
struct BenchView
{
    std::shared_ptr<fc::SceneUIContextCollection> pContexts = std::make_shared<fc::SceneUIContextCollection>();
    fc::GraphicsViewScene3D scene{pContexts};
    fc::SinglePaneGraphicsView view{&scene, nullptr};

    BenchView()
    {
        view.resize(ViewWidth, ViewHeight);
        view.show();
        QTest::qWaitForWindowExposed(&view);
    }
    void Frame()
    {
        view.viewport()->repaint();
        view.GetGLWidget()->makeCurrent();
        glFinish();
    }
};

BenchView* g_pView = nullptr;

void SetTriangleCounters(benchmark::State& state, size_t nTriangles)
{
    state.counters["triangles"] = static_cast<double>(nTriangles);
    state.counters["tri/s"] = benchmark::Counter(static_cast<double>(nTriangles) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_View(benchmark::State& state, size_t nRequested)
{
    const std::string& sPath = TorusFile(nRequested);
    xgm::MeshFileReader reader(std::wstring(sPath.begin(), sPath.end()));
    if (!reader.Read() || reader.GetMeshCount() != 1) {
        state.SkipWithError(("read failed: " + reader.GetError()).c_str());
        return;
    }
    std::shared_ptr<fc::Scene> pScene = g_pView->scene.GetCurrentContext()->GetScene();
    pScene->RemoveAll();
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(reader.GetMesh(0));
    const size_t nTriangles = pObject->GetSurface()->GetMesh()->GetTriangleCount();
    pScene->AddSceneObject(pObject, false);
    g_pView->scene.ReCenterView();
    g_pView->Frame();  // builds the mesh renderer's buffers
    for (auto _ : state) {
        g_pView->scene.InvalidateView(true);
        g_pView->Frame();
    }
    SetTriangleCounters(state, nTriangles);
    pScene->RemoveAll();
    g_pView->Frame();
}

void BM_OpenMeshVertexBuffer(benchmark::State& state, size_t nRequested, bool bSurfaceProgram)
{
    const std::string& sPath = TorusFile(nRequested);
    OMesh mesh;
    OpenMesh::IO::Options options(OpenMesh::IO::Options::Binary);
    if (!OpenMesh::IO::read_mesh(mesh, sPath, options)) {
        state.SkipWithError("read failed");
        return;
    }
    std::vector<float> vData;
    vData.reserve(mesh.n_faces() * 18);
    for (const auto face : mesh.faces()) {
        OMesh::Point p[3];
        int k = 0;
        for (const auto vertex : mesh.fv_range(face)) {
            p[k++] = mesh.point(vertex);
        }
        benchdraw::AppendFaceNormalTriangle(vData, p[0], p[1], p[2]);
    }
    const size_t nTriangles = mesh.n_faces();
    std::function<void(bool)> fAroundLoop;
    if (bSurfaceProgram) {
        // The view's frame has built the programs in this context.
        const std::shared_ptr<fc::Shader> pProgram = fc::Renderer::GetBuiltInShaders().pActive;
        if (pProgram == nullptr || !pProgram->IsCompiled()) {
            state.SkipWithError("no surface program");
            return;
        }
        fAroundLoop = [pProgram](bool bBegin) {
            if (bBegin) {
                pProgram->Bind();
            } else {
                pProgram->Release();
            }
        };
    }
    benchdraw::TimeBareDraw(state, g_pView->view.GetGLWidget(), vData, 60.0f, fAroundLoop);
    SetTriangleCounters(state, nTriangles);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* pDisplay = std::getenv("DISPLAY");
    if (pDisplay == nullptr || *pDisplay == '\0') {
        std::fprintf(stderr, "view_draw_bench needs a display: run it under xvfb-run\n");
        return 1;
    }
    const benchenv::RunFolder folder("fennic_view_bench");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    {
        BenchView view;
        g_pView = &view;
        const size_t nOne = benchenv::EnvSize("FENNIC_VIEW_BENCH_TRIANGLES", 0);
        const std::vector<size_t> vSizes = nOne > 0 ? std::vector<size_t>{nOne} : std::vector<size_t>{1000000, 4000000};
        const size_t nIterations = benchenv::EnvSize("FENNIC_VIEW_BENCH_ITERATIONS", 0);
        for (size_t nSize : vSizes) {
            const std::string sSize = std::to_string(nSize);
            // Mesa rasterizes on threads of its own: wall-clock time is what counts.
            for (auto* pBenchmark :
                 {benchmark::RegisterBenchmark(("BM_View/" + sSize).c_str(), BM_View, nSize),
                  benchmark::RegisterBenchmark(("BM_OpenMeshVertexBuffer/" + sSize).c_str(), BM_OpenMeshVertexBuffer,
                                               nSize, false),
                  benchmark::RegisterBenchmark(("BM_OpenMeshVertexBufferSurfaceProgram/" + sSize).c_str(),
                                               BM_OpenMeshVertexBuffer, nSize, true)}) {
                pBenchmark->Unit(benchmark::kMillisecond)->UseRealTime();
                if (nIterations > 0) {
                    pBenchmark->Iterations(static_cast<benchmark::IterationCount>(nIterations));
                } else {
                    pBenchmark->MinTime(2.0);
                }
            }
        }
        benchmark::RunSpecifiedBenchmarks();
        g_pView = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
