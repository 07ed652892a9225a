// Importing and exporting a large binary STL through the file commands
// (MeshImporter: read, new scene normalised into the unit box; MeshExporter:
// copies of the surfaces, the inverse scene transform and the +Z-up turn,
// written on the progress window's worker thread) beside the raw reader and
// writer of the geometry library and OpenMesh's read_mesh and write_mesh of
// the same file, in one run. The counter "beyond_raw_ms" of the command
// benchmarks is their time per iteration minus the raw reader's (or
// writer's) mean time measured first in the same run.
//
// The mesh is a wavy grid of about 5 million triangles;
// FENNIC_FILE_BENCH_TRIANGLES sets another count. Qt runs on its offscreen
// platform; settings and files go to a private folder.

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <benchmark/benchmark.h>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <QApplication>
#include <QString>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "BenchMeshFiles.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/Scene.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/surface/GSurface.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/MeshExporter.h"
#include "qtui/files/MeshImporter.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"

namespace {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;
using Clock = std::chrono::steady_clock;

// The private folder of the settings and files; removed when the program ends
// (the large file is hundreds of megabytes).
const std::string& BenchFolder()
{
    static const std::string s_sFolder = [] {
        char szTemplate[] = "/tmp/fennic_file_bench_XXXXXX";
        const char* szDir = mkdtemp(szTemplate);
        const std::string sDir = szDir != nullptr ? szDir : "/tmp";
        setenv("XDG_CONFIG_HOME", sDir.c_str(), 1);
        setenv("HOME", sDir.c_str(), 1);
        setenv("_HLVD_ROOT", sDir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (szDir != nullptr) {
            // Kept apart from this static, which is gone before the handler runs.
            static const std::string* s_pToRemove = new std::string(sDir);
            std::atexit([] {
                std::error_code error;
                std::filesystem::remove_all(*s_pToRemove, error);
            });
        }
        return sDir;
    }();
    return s_sFolder;
}

// A wavy grid of about n triangles, written as binary STL.
const std::string& LargeSTL()
{
    static const std::string s_sPath = [] {
        const size_t nTriangles = benchenv::EnvSize("FENNIC_FILE_BENCH_TRIANGLES", 5000000);
        const std::string sPath = BenchFolder() + "/large.stl";
        benchmesh::WriteWavyGridSTL(sPath, nTriangles);
        return sPath;
    }();
    return s_sPath;
}

QApplication* Application()
{
    static int s_nArgs = 1;
    static char s_Name[] = "mesh_file_commands_bench";
    static char* s_Args[] = {s_Name, nullptr};
    static QApplication* s_pApplication = [] {
        BenchFolder();
        return new QApplication(s_nArgs, s_Args);
    }();
    return s_pApplication;
}

// The file commands' host: a tools context and nothing else.
class BenchHost : public fc::FileCommandHost
{
public:
    BenchHost() : m_pContext(std::make_shared<fc::MeshToolsContext>()) { m_pContext->Initialize(); }
    std::shared_ptr<fc::MeshToolsContext> GetFileToolsContext() override { return m_pContext; }
    QString GetApplicationTitle() const override { return QStringLiteral("Fennic"); }
    void SetTitle(const QString&) override {}
    void BeginModalOperation() override {}
    void EndModalOperation() override {}

private:
    std::shared_ptr<fc::MeshToolsContext> m_pContext;
};

// Mean seconds per iteration of the raw reader and writer, for the counters.
double g_fRawReadSeconds = 0;
double g_fRawWriteSeconds = 0;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_RawRead(benchmark::State& state)
{
    const std::wstring sPath = xgm::AbstractUI::ToWString(QString::fromStdString(LargeSTL()));
    double fTotal = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        xgm::MeshFileReader reader(sPath);
        reader.SetSTLWeldStrategy(xgm::MeshFileReader::Adaptive);
        if (!reader.Read()) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(reader.GetMeshCount());
        fTotal += Seconds(start);
    }
    g_fRawReadSeconds = fTotal / double(state.iterations());
}

void BM_Import(benchmark::State& state)
{
    Application();
    Config::GetInstance()->SetSTLMergeTechnique(QStringLiteral("Adaptive"));
    const QString sPath = QString::fromStdString(LargeSTL());
    double fTotal = 0;
    for (auto _ : state) {
        BenchHost host;
        std::vector<std::shared_ptr<fc::SceneObject>> vObjects;
        const Clock::time_point start = Clock::now();
        if (!fc::MeshImporter(host).Import(sPath, false, false, false, false, vObjects)) {
            state.SkipWithError("import failed");
            return;
        }
        fTotal += Seconds(start);
    }
    state.counters["beyond_raw_ms"] = 1000.0 * (fTotal / double(state.iterations()) - g_fRawReadSeconds);
}

// The imported scene the write benchmarks write.
BenchHost& ImportedScene()
{
    static BenchHost* s_pHost = [] {
        Application();
        auto* pHost = new BenchHost();
        std::vector<std::shared_ptr<fc::SceneObject>> vObjects;
        fc::MeshImporter(*pHost).Import(QString::fromStdString(LargeSTL()), false, false, false, false, vObjects);
        return pHost;
    }();
    return *s_pHost;
}

void BM_RawWrite(benchmark::State& state)
{
    xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(QString::fromStdString(LargeSTL())));
    reader.Read();
    const std::shared_ptr<xgm::GSurface> pSurface = reader.GetMesh(0);
    const std::wstring sOut = xgm::AbstractUI::ToWString(QString::fromStdString(BenchFolder() + "/raw.stl"));
    double fTotal = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        xgm::MeshFileWriter writer(sOut);
        writer.AddObject(pSurface.get());
        writer.SetBinary(1);
        if (!writer.Write()) {
            state.SkipWithError("write failed");
            return;
        }
        fTotal += Seconds(start);
    }
    g_fRawWriteSeconds = fTotal / double(state.iterations());
}

void BM_Export(benchmark::State& state)
{
    BenchHost& host = ImportedScene();
    const QString sOut = QString::fromStdString(BenchFolder() + "/exported.stl");
    const auto& vObjects = host.GetFileToolsContext()->GetScene()->GetObjects();
    double fTotal = 0;
    for (auto _ : state) {
        std::string sError;
        const Clock::time_point start = Clock::now();
        if (fc::MeshExporter(host).ExportObjects(sOut, vObjects, true, false, sError, false) !=
            fc::MeshExporter::Written) {
            state.SkipWithError("export failed");
            return;
        }
        fTotal += Seconds(start);
    }
    state.counters["beyond_raw_ms"] = 1000.0 * (fTotal / double(state.iterations()) - g_fRawWriteSeconds);
}

void BM_OpenMeshRead(benchmark::State& state)
{
    for (auto _ : state) {
        OMesh mesh;
        if (!OpenMesh::IO::read_mesh(mesh, LargeSTL())) {
            state.SkipWithError("OpenMesh read failed");
            return;
        }
        benchmark::DoNotOptimize(mesh.n_faces());
    }
}

void BM_OpenMeshWrite(benchmark::State& state)
{
    OMesh mesh;
    OpenMesh::IO::read_mesh(mesh, LargeSTL());
    const std::string sOut = BenchFolder() + "/openmesh.stl";
    for (auto _ : state) {
        if (!OpenMesh::IO::write_mesh(mesh, sOut, OpenMesh::IO::Options::Binary)) {
            state.SkipWithError("OpenMesh write failed");
            return;
        }
    }
}

}  // namespace

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenMeshRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenMeshWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
