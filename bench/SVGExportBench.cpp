// Export SVG on a dense scan: an open, gently rippled sheet of about a
// million triangles (FENNIC_SVG_BENCH_TRIANGLES sets another count) written
// with every face polygon (sorted by height), every edge line and the
// boundary path, streamed to a file in the system's temporary folder, as
// the tool writes it. The file's size is reported.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchEnv.h"
#include "geometry/XForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "tools/EVG_ColorSource.h"
#include "tools/SVGDrawingWriters.h"
#include "tools/SVGTextSink.h"

namespace {

const xgm::VFTriangleMesh& DenseSheet()
{
    static const std::unique_ptr<xgm::VFTriangleMesh> s_pMesh = [] {
        const size_t nTriangles = benchenv::EnvSize("FENNIC_SVG_BENCH_TRIANGLES", 1000000);
        const int n = std::max(1, static_cast<int>(std::sqrt(double(nTriangles) / 2.0)));
        auto pMesh = std::make_unique<xgm::VFTriangleMesh>();
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const float x = float(i) / float(n), z = float(j) / float(n);
                pMesh->AppendVertex(Wm4::Vector3f(x, 0.02f * std::sin(40.0f * x) * std::cos(37.0f * z), z));
            }
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const unsigned a = unsigned(j * (n + 1) + i), b = a + 1, c = a + unsigned(n + 1), d = c + 1;
                pMesh->AppendTriangleInGroup(a, d, b, unsigned(i * 8 / n), 0);
                pMesh->AppendTriangleInGroup(a, c, d, unsigned(i * 8 / n), 0);
            }
        }
        return pMesh;
    }();
    return *s_pMesh;
}

void BM_ExportSVGFacesEdgesAndBoundary(benchmark::State& state)
{
    const xgm::VFTriangleMesh& mesh = DenseSheet();
    xgm::XForm3d P;
    P.SetScale(Wm4::Vector3d(2.8346457, 2.8346457, 2.8346457));
    const fc::EVG_ColorSource faces(3), boundary(1);
    const std::string sPath = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/svg_bench.svg";
    long nBytes = 0;
    for (auto _ : state) {
        std::FILE* pFile = std::fopen(sPath.c_str(), "wb");
        fc::SVGTextSink out(pFile);
        fc::WriteSVGHeader(out, 1);
        fc::WriteSVGFacePolygons(out, mesh, 0, 2, Wm4::Vector3f(0, 1, 0), P, faces);
        fc::WriteSVGEdgeLines(out, mesh, 0, 2, P);
        fc::WriteSVGBoundaryLoops(out, mesh, 0, 2, P, boundary, false);
        out.Put("</svg>\n");
        if (!out.Finish()) {
            state.SkipWithError("the write failed");
        }
        nBytes = std::ftell(pFile);
        std::fclose(pFile);
    }
    std::remove(sPath.c_str());
    state.counters["triangles"] = double(mesh.GetTriangleCount());
    state.counters["file_MB"] = double(nBytes) / 1e6;
}
BENCHMARK(BM_ExportSVGFacesEdgesAndBoundary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
