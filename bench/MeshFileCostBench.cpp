// Reading mesh files costs time in proportion to their bytes, whatever their
// shape: each case reads files of growing size and reports the fitted
// complexity (expected: O(N)).
//
//   ObjFan     an OBJ fan of N triangles around one vertex (80k triangles is
//              about 3 MB): every triangle lands in the same vertex's lists
//   StlGrid    a binary STL of N facets (a grid; 1M facets at the top)
//   MtlMany    an OBJ naming N materials of its library, one face run each
//   MtlManyMaps the same with texture coordinates, each material naming a
//              texture that is not there (a converter's output; 100k at the top)
//   OffBigFace an OFF whose one face has N corners
//
// The files are written once per run into the temporary folder.
// FENNIC_MESHFILE_BENCH_SCALE divides every size (a quick check: 16).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"

namespace {

int64_t Scaled(int64_t n)
{
    const int64_t nScale = static_cast<int64_t>(benchenv::EnvSize("FENNIC_MESHFILE_BENCH_SCALE", 1));
    return std::max<int64_t>(n / nScale, 8);
}

std::string ScratchFolder()
{
    const char* pTmp = std::getenv("TMPDIR");
    return std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp");
}

// Files written by this run, removed when it ends.
class ScratchFiles
{
public:
    ~ScratchFiles()
    {
        for (const auto& entry : m_Files) {
            std::remove(entry.second.c_str());
            std::remove((entry.second + ".mtl").c_str());  // a material library beside it
        }
    }
    // The path of the file called sName, written by write(path) on first use.
    template<class Writer>
    const std::string& Get(const std::string& sName, Writer write)
    {
        auto it = m_Files.find(sName);
        if (it == m_Files.end()) {
            const std::string sPath =
                ScratchFolder() + "/fennic_meshfile_bench_" + std::to_string(static_cast<long>(getpid())) + "_" + sName;
            write(sPath);
            it = m_Files.emplace(sName, sPath).first;
        }
        return it->second;
    }

private:
    std::map<std::string, std::string> m_Files;
};

ScratchFiles& Files()
{
    static ScratchFiles s_Files;
    return s_Files;
}

void WriteText(const std::string& sPath, const std::string& sText)
{
    std::FILE* pFile = std::fopen(sPath.c_str(), "wb");
    if (pFile != nullptr) {
        std::fwrite(sText.data(), 1, sText.size(), pFile);
        std::fclose(pFile);
    }
}

void ObjFan(const std::string& sPath, int64_t nTriangles)
{
    std::string s = "v 0 0 0\n";
    char line[96];
    for (int64_t i = 0; i <= nTriangles; ++i) {
        const double a = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(nTriangles + 1);
        std::snprintf(line, sizeof(line), "v %.6f %.6f 0\n", std::cos(a), std::sin(a));
        s += line;
    }
    for (int64_t i = 0; i < nTriangles; ++i) {
        std::snprintf(line, sizeof(line), "f 1 %lld %lld\n", static_cast<long long>(i + 2),
                      static_cast<long long>(i + 3));
        s += line;
    }
    WriteText(sPath, s);
}

void PutUInt(std::string& s, uint32_t n)
{
    for (int i = 0; i < 4; ++i) {
        s.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
}

void PutFloat(std::string& s, float f)
{
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    PutUInt(s, n);
}

// A square grid of about nFacets facets (two per cell), binary STL.
void StlGrid(const std::string& sPath, int64_t nFacets)
{
    const unsigned n = static_cast<unsigned>(std::sqrt(static_cast<double>(nFacets) / 2.0)) + 1;
    std::string s(80, ' ');
    PutUInt(s, 2 * n * n);
    s.reserve(84 + 50ull * 2 * n * n);
    auto facet = [&s](float x0, float y0, float x1, float y1, float x2, float y2) {
        PutFloat(s, 0.0f);
        PutFloat(s, 0.0f);
        PutFloat(s, 1.0f);
        for (const float f : {x0, y0, 0.0f, x1, y1, 0.0f, x2, y2, 0.0f}) {
            PutFloat(s, f);
        }
        s.push_back(0);
        s.push_back(0);
    };
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = 0; j < n; ++j) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            facet(x, y, x + 1, y, x + 1, y + 1);
            facet(x, y, x + 1, y + 1, x, y + 1);
        }
    }
    WriteText(sPath, s);
}

// nMaterials materials in a library beside the OBJ; one triangle per material,
// with texture coordinates and a missing texture per material when bMaps.
void MtlMany(const std::string& sPath, int64_t nMaterials, bool bMaps = false)
{
    const std::string sLibrary = sPath + ".mtl";
    std::string mtl;
    std::string obj = "mtllib " + sLibrary.substr(sLibrary.find_last_of('/') + 1) + "\n";
    if (bMaps) {
        obj += "vt 0 0\nvt 1 0\nvt 0 1\n";
    }
    char line[96];
    for (int64_t i = 0; i < nMaterials; ++i) {
        std::snprintf(line, sizeof(line), "newmtl m%lld\nKd 1 1 1\n", static_cast<long long>(i));
        mtl += line;
        if (bMaps) {
            std::snprintf(line, sizeof(line), "map_Kd missing_t%lld.png\n", static_cast<long long>(i));
            mtl += line;
        }
        std::snprintf(line, sizeof(line), "v %lld 0 0\nv %lld 1 0\nv %lld 0 1\n", static_cast<long long>(i),
                      static_cast<long long>(i), static_cast<long long>(i));
        obj += line;
    }
    for (int64_t i = 0; i < nMaterials; ++i) {
        const long long a = 3 * i + 1, b = 3 * i + 2, c = 3 * i + 3;
        if (bMaps) {
            std::snprintf(line, sizeof(line), "usemtl m%lld\nf %lld/1 %lld/2 %lld/3\n", static_cast<long long>(i), a, b, c);
        } else {
            std::snprintf(line, sizeof(line), "usemtl m%lld\nf %lld %lld %lld\n", static_cast<long long>(i), a, b, c);
        }
        obj += line;
    }
    WriteText(sLibrary, mtl);
    WriteText(sPath, obj);
}

// One face of nCorners corners around a circle.
void OffBigFace(const std::string& sPath, int64_t nCorners)
{
    std::string s = "OFF\n" + std::to_string(nCorners) + " 1 0\n";
    char line[96];
    for (int64_t i = 0; i < nCorners; ++i) {
        const double a = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(nCorners);
        std::snprintf(line, sizeof(line), "%.6f %.6f 0\n", std::cos(a), std::sin(a));
        s += line;
    }
    s += std::to_string(nCorners);
    for (int64_t i = 0; i < nCorners; ++i) {
        s += " " + std::to_string(i);
    }
    s += "\n";
    WriteText(sPath, s);
}

void ReadFile(benchmark::State& state, const std::string& sPath)
{
    uint64_t nTriangles = 0;
    for (auto _ : state) {
        xgm::MeshFileReader reader(std::wstring(sPath.begin(), sPath.end()));
        if (!reader.Read() || reader.GetMeshCount() == 0) {
            state.SkipWithError(("read failed: " + reader.GetError()).c_str());
            return;
        }
        nTriangles = reader.GetMesh(0)->GetMesh()->GetTriangleCount();
    }
    state.counters["triangles"] = static_cast<double>(nTriangles);
    state.SetComplexityN(state.range(0));
}

void BM_ObjFan(benchmark::State& state)
{
    const int64_t n = Scaled(state.range(0));
    const std::string& sPath = Files().Get("fan" + std::to_string(n) + ".obj", [n](const std::string& p) {
        ObjFan(p, n);
    });
    ReadFile(state, sPath);
}

void BM_StlGrid(benchmark::State& state)
{
    const int64_t n = Scaled(state.range(0));
    const std::string& sPath = Files().Get("grid" + std::to_string(n) + ".stl", [n](const std::string& p) {
        StlGrid(p, n);
    });
    ReadFile(state, sPath);
}

void BM_MtlMany(benchmark::State& state)
{
    const int64_t n = Scaled(state.range(0));
    const std::string& sPath = Files().Get("materials" + std::to_string(n) + ".obj", [n](const std::string& p) {
        MtlMany(p, n);
    });
    ReadFile(state, sPath);
}

void BM_MtlManyMaps(benchmark::State& state)
{
    const int64_t n = Scaled(state.range(0));
    const std::string& sPath = Files().Get("materials_maps" + std::to_string(n) + ".obj", [n](const std::string& p) {
        MtlMany(p, n, true);
    });
    ReadFile(state, sPath);
}

void BM_OffBigFace(benchmark::State& state)
{
    const int64_t n = Scaled(state.range(0));
    const std::string& sPath = Files().Get("face" + std::to_string(n) + ".off", [n](const std::string& p) {
        OffBigFace(p, n);
    });
    ReadFile(state, sPath);
}

}  // namespace

// Sizes double from one run to the next.
static void Doubling(benchmark::internal::Benchmark* pBench, int64_t nFirst)
{
    for (int64_t n = nFirst; n <= 8 * nFirst; n *= 2) {
        pBench->Arg(n);
    }
    pBench->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_ObjFan)->Apply([](benchmark::internal::Benchmark* b) { Doubling(b, 10000); });
BENCHMARK(BM_StlGrid)->Apply([](benchmark::internal::Benchmark* b) { Doubling(b, 125000); })->Iterations(2);
BENCHMARK(BM_MtlMany)->Apply([](benchmark::internal::Benchmark* b) { Doubling(b, 2000); });
BENCHMARK(BM_MtlManyMaps)->Apply([](benchmark::internal::Benchmark* b) { Doubling(b, 12500); });
BENCHMARK(BM_OffBigFace)->Apply([](benchmark::internal::Benchmark* b) { Doubling(b, 12500); });
