// Opening a large binary STL as start-up does, up to the first frame the 3D
// view has drawn, beside a minimal reference on the same file in the same
// run: OpenMesh reads it, one vertex buffer is uploaded and drawn once.
// Needs a display (xvfb-run); both time until glFinish has returned.
//
// Run it on Mesa under xvfb-run, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/open_first_frame_bench
// FENNIC_OPEN_BENCH_TRIANGLES (default 2000000) sets the file's size.

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <benchmark/benchmark.h>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <QApplication>
#include <QGLWidget>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "BenchMeshFiles.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/files/ImportCommands.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// A private folder for the settings, the log and the file.
const std::string& BenchFolder()
{
    static const std::string s_sFolder = [] {
        char szTemplate[] = "/tmp/fennic_open_bench_XXXXXX";
        const char* szDir = mkdtemp(szTemplate);
        const std::string sDir = szDir != nullptr ? szDir : "/tmp";
        setenv("XDG_CONFIG_HOME", sDir.c_str(), 1);
        setenv("HOME", sDir.c_str(), 1);
        // Release mode: the shaders come from the compiled-in resources.
        unsetenv("_HLVD_ROOT");
        return sDir;
    }();
    return s_sFolder;
}

// A wavy grid of about n triangles, written as binary STL.
const std::string& LargeSTL()
{
    static const std::string s_sPath = [] {
        const size_t nTriangles = benchenv::EnvSize("FENNIC_OPEN_BENCH_TRIANGLES", 2000000);
        const std::string sPath = BenchFolder() + "/large.stl";
        benchmesh::WriteWavyGridSTL(sPath, nTriangles);
        return sPath;
    }();
    return s_sPath;
}

QApplication* Application()
{
    static int s_nArgs = 1;
    static char s_Name[] = "open_first_frame_bench";
    static char* s_Args[] = {s_Name, nullptr};
    static QApplication* s_pApplication = [] {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return new QApplication(s_nArgs, s_Args);
    }();
    return s_pApplication;
}

bool HasDisplay()
{
    const char* szDisplay = std::getenv("DISPLAY");
    return szDisplay != nullptr && *szDisplay != '\0';
}

// The window's part of the file commands, over the view's active context.
class ViewHost : public fc::FileCommandHost
{
public:
    explicit ViewHost(std::shared_ptr<fc::SceneUIContext> pContext) : m_pContext(std::move(pContext)) {}
    std::shared_ptr<fc::MeshToolsContext> GetFileToolsContext() override { return m_pContext; }
    QString GetApplicationTitle() const override { return QStringLiteral("Halvard Fennic"); }
    void SetTitle(const QString&) override {}
    void BeginModalOperation() override {}
    void EndModalOperation() override {}

private:
    std::shared_ptr<fc::SceneUIContext> m_pContext;
};

void BM_Fennic_OpenToFirstFrame(benchmark::State& state)
{
    if (!HasDisplay()) {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    Application();
    const QString sPath = QString::fromStdString(LargeSTL());
    for (auto _ : state) {
        state.PauseTiming();
        auto pContexts = std::make_shared<fc::SceneUIContextCollection>();
        auto pViewScene = std::make_unique<fc::GraphicsViewScene3D>(pContexts);
        auto pView = std::make_unique<fc::SinglePaneGraphicsView>(pViewScene.get(), nullptr);
        pView->resize(kViewWidth, kViewHeight);
        pView->show();
        QCoreApplication::processEvents();
        pView->viewport()->repaint();
        ViewHost host(pContexts->GetActiveContext());
        state.ResumeTiming();

        // What start-up does with the file named on the command line.
        if (!fc::ImportCommands(host).OpenOrImportFile(sPath)) {
            state.SkipWithError("the file was not opened");
            break;
        }
        pViewScene->ReCenterView();
        pView->viewport()->repaint();
        pView->GetGLWidget()->makeCurrent();
        glFinish();

        state.PauseTiming();
        size_t nTriangles = 0;
        for (const auto& pObject : host.GetFileToolsContext()->GetScene()->GetObjects()) {
            if (const auto pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject)) {
                nTriangles += pMesh->GetSurface()->GetMesh()->GetTriangleCount();
            }
        }
        state.counters["triangles"] = static_cast<double>(nTriangles);
        pView->GetGLWidget()->makeCurrent();
        pView->setScene(nullptr);
        pViewScene.reset();
        pView.reset();
        pContexts.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Fennic_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_OpenMesh_ReadUploadDraw(benchmark::State& state)
{
    if (!HasDisplay()) {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    Application();
    const std::string sPath = LargeSTL();
    QGLWidget widget;
    widget.resize(kViewWidth, kViewHeight);
    widget.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        OMesh mesh;
        OpenMesh::IO::Options options(OpenMesh::IO::Options::Binary);
        if (!OpenMesh::IO::read_mesh(mesh, sPath, options)) {
            state.SkipWithError("OpenMesh could not read the file");
            break;
        }
        mesh.request_face_normals();
        mesh.update_face_normals();
        // One interleaved position and normal buffer, three corners per face.
        std::vector<float> vData;
        vData.reserve(mesh.n_faces() * 18);
        for (const auto face : mesh.faces()) {
            const OMesh::Normal n = mesh.normal(face);
            for (const auto vertex : mesh.fv_range(face)) {
                const OMesh::Point& p = mesh.point(vertex);
                vData.insert(vData.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
            }
        }
        widget.makeCurrent();
        glViewport(0, 0, kViewWidth, kViewHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLuint nBuffer = 0;
        glGenBuffers(1, &nBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, nBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vData.size() * sizeof(float)), vData.data(),
                     GL_STATIC_DRAW);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
        glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vData.size() / 6));
        glFinish();
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &nBuffer);
        state.counters["triangles"] = static_cast<double>(mesh.n_faces());
    }
}
BENCHMARK(BM_OpenMesh_ReadUploadDraw)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
