// Reading a large binary STL file: our reader (each weld strategy that a
// closed model meets: exact merging, which the default adaptive strategy
// stops at, and tolerance region growing) against OpenMesh's STL reader, on
// the same file in the same run.
//
// The file is a closed torus of about 2 million facets, written once per run
// into the temporary folder. FENNIC_STL_BENCH_TRIANGLES sets another count;
// FENNIC_STL_BENCH_ORDER=shuffled puts its facets in a random order.
//
// BM_StlReadProcesses measures whole processes, as a user starting a program
// on the file would see them: each iteration starts, one after the other, this
// program reading the file with our reader (default weld), this program
// reading it with OpenMesh, and admesh in its usual configuration (all checks)
// and with the exact edge check only. Per reader it reports wall and CPU
// seconds, the process's peak resident memory (the kernel's maximum resident
// set of the child, in MB), the memory it holds with the mesh read (ours and
// OpenMesh), the triangle counts (and vertex counts of ours and OpenMesh) to
// compare, and fennic_over_admesh_cpu, our CPU time over admesh's. bench_rss_MB is this
// program's own resident memory, a floor under every child's peak.
// FENNIC_STL_BENCH_BEFORE may name another build of this program (an earlier
// version of the reader): it then reads the file too, as "fennic_before", in
// the same iterations.

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <chrono>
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

// Puts the facets of a one-solid binary STL file in a random order (the same
// in every run), as files whose facets follow no surface order have them.
void ShuffleFacets(const std::string& sPath)
{
    const size_t kHead = 84, kFacet = 50;
    std::vector<char> vBytes;
    if (FILE* pFile = std::fopen(sPath.c_str(), "rb")) {
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pFile)) > 0) {
            vBytes.insert(vBytes.end(), buffer, buffer + n);
        }
        std::fclose(pFile);
    }
    if (vBytes.size() < kHead) {
        return;
    }
    const size_t nFacets = (vBytes.size() - kHead) / kFacet;
    std::vector<size_t> vOrder(nFacets);
    std::iota(vOrder.begin(), vOrder.end(), size_t(0));
    std::shuffle(vOrder.begin(), vOrder.end(), std::mt19937_64(77));
    std::vector<char> vShuffled(vBytes.begin(), vBytes.begin() + kHead);
    vShuffled.reserve(vBytes.size());
    for (size_t i : vOrder) {
        vShuffled.insert(vShuffled.end(), vBytes.begin() + kHead + i * kFacet, vBytes.begin() + kHead + (i + 1) * kFacet);
    }
    if (FILE* pFile = std::fopen(sPath.c_str(), "wb")) {
        std::fwrite(vShuffled.data(), 1, vShuffled.size(), pFile);
        std::fclose(pFile);
    }
}

// A torus of nu x nv quads, two facets each, written as binary STL.
const std::string& TorusFile()
{
    static const ScratchFile s_File{[] {
        const unsigned nTriangles = TriangleCount();
        const char* pTmp = std::getenv("TMPDIR");
        const std::string sPath = std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/fennic_stl_bench_" +
                                  std::to_string(static_cast<long>(getpid())) + ".stl";
        benchmesh::WriteTorusSTL(sPath, nTriangles);
        const char* pOrder = std::getenv("FENNIC_STL_BENCH_ORDER");
        if (pOrder != nullptr && std::string(pOrder) == "shuffled") {
            ShuffleFacets(sPath);
        }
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

// ---- Whole processes ----------------------------------------------------------------------

// A child started with this variable set to "fennic" or "openmesh" reads the
// file named by FENNIC_STL_READ_FILE, prints its triangle count and ends
// before the benchmarks start.
const char* const kChildReader = "FENNIC_STL_READ_CHILD";
const char* const kChildFile = "FENNIC_STL_READ_FILE";

// This process's resident memory in MB. A child's peak can be no lower: it
// starts as a copy of this process before it becomes the reader.
double ResidentMB()
{
    FILE* pStatus = std::fopen("/proc/self/status", "r");
    if (pStatus == nullptr) {
        return 0.0;
    }
    char line[256];
    double dKB = 0.0;
    while (std::fgets(line, sizeof(line), pStatus) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            dKB = std::atof(line + 6);
        }
    }
    std::fclose(pStatus);
    return dKB / 1024.0;
}

int RunChildRead(const std::string& sReader, const std::string& sPath)
{
    if (sReader == "fennic") {
        xgm::MeshFileReader reader(std::wstring(sPath.begin(), sPath.end()));
        if (!reader.Read() || reader.GetMeshCount() != 1) {
            return 1;
        }
        const xgm::VFTriangleMesh& mesh = *reader.GetMesh(0)->GetMesh();
        std::printf("%u triangles, %u vertices, %.1f MB held\n", mesh.GetTriangleCount(), mesh.GetVertexCount(),
                    ResidentMB());
        return 0;
    }
    OMesh mesh;
    OpenMesh::IO::Options options(OpenMesh::IO::Options::Binary);
    if (!OpenMesh::IO::read_mesh(mesh, sPath, options)) {
        return 1;
    }
    std::printf("%zu triangles, %zu vertices, %.1f MB held\n", static_cast<size_t>(mesh.n_faces()),
                static_cast<size_t>(mesh.n_vertices()), ResidentMB());
    return 0;
}

const bool s_bChildDone = [] {
    const char* pReader = std::getenv(kChildReader);
    const char* pFile = std::getenv(kChildFile);
    if (pReader != nullptr && pFile != nullptr) {
        const int nResult = RunChildRead(pReader, pFile);
        std::fflush(stdout);
        std::_Exit(nResult);
    }
    return false;
}();

struct ProcessRun
{
    bool bOK = false;
    double dWall = 0.0;  // s
    double dCPU = 0.0;   // s, user + system
    double dPeakMB = 0.0;
    double dTriangles = 0.0;  // the count the reader printed
    double dVertices = 0.0;   // ours and OpenMesh (not printed by an earlier build of this program)
    double dHeldMB = 0.0;     // resident memory with the mesh read, as printed
};

// The number in "..., N<sUnit>" of a child's output line; 0 without one.
double NumberBefore(const std::string& sOutput, const char* pUnit)
{
    const size_t nUnit = sOutput.find(pUnit);
    if (nUnit == std::string::npos) {
        return 0.0;
    }
    const size_t nComma = sOutput.rfind(", ", nUnit);
    return nComma != std::string::npos ? std::atof(sOutput.c_str() + nComma + 2) : 0.0;
}

// Runs argv (a program on PATH, or this program when argv[0] is empty) with
// the extra environment and waits for it.
ProcessRun RunProcess(std::vector<std::string> vArgs, const std::vector<std::string>& vEnv)
{
    ProcessRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        return run;
    }
    const auto tStart = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        for (const std::string& s : vEnv) {
            putenv(const_cast<char*>(s.c_str()));
        }
        std::vector<char*> argv;
        for (std::string& s : vArgs) {
            argv.push_back(&s[0]);
        }
        argv.push_back(nullptr);
        if (vArgs[0] == "self") {
            execv("/proc/self/exe", argv.data());
        } else {
            execvp(argv[0], argv.data());
        }
        std::_Exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return run;
    }
    std::string sOutput;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) {
        sOutput.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int nStatus = 0;
    struct rusage usage;
    if (wait4(pid, &nStatus, 0, &usage) != pid) {
        return run;
    }
    run.dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    run.dCPU = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    run.dPeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.bOK = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    // Ours prints "N triangles"; admesh prints "Number of facets : N".
    const size_t nFacets = sOutput.find("Number of facets");
    if (nFacets != std::string::npos) {
        const size_t nColon = sOutput.find(':', nFacets);
        run.dTriangles = nColon != std::string::npos ? std::atof(sOutput.c_str() + nColon + 1) : 0.0;
    } else {
        run.dTriangles = std::atof(sOutput.c_str());
        run.dVertices = NumberBefore(sOutput, " vertices");
        run.dHeldMB = NumberBefore(sOutput, " MB held");
    }
    return run;
}

void BM_StlReadProcesses(benchmark::State& state)
{
    const std::string& sPath = TorusFile();
    struct Reader
    {
        const char* pName;
        std::vector<std::string> vArgs;
        std::vector<std::string> vEnv;
    };
    std::vector<Reader> vReaders = {
        {"fennic", {"self"}, {std::string(kChildReader) + "=fennic", std::string(kChildFile) + "=" + sPath}},
        {"openmesh", {"self"}, {std::string(kChildReader) + "=openmesh", std::string(kChildFile) + "=" + sPath}},
        {"admesh", {"admesh", sPath}, {}},
        {"admesh_exact", {"admesh", "--exact", sPath}, {}},
    };
    const char* pBefore = std::getenv("FENNIC_STL_BENCH_BEFORE");
    if (pBefore != nullptr && *pBefore != '\0') {
        vReaders.insert(vReaders.begin() + 1, Reader{"fennic_before",
                                                     {pBefore},
                                                     {std::string(kChildReader) + "=fennic",
                                                      std::string(kChildFile) + "=" + sPath}});
    }
    for (auto _ : state) {
        for (const Reader& reader : vReaders) {
            const ProcessRun run = RunProcess(reader.vArgs, reader.vEnv);
            if (!run.bOK) {
                state.SkipWithError((std::string(reader.pName) + " failed").c_str());
                return;
            }
            const std::string sName(reader.pName);
            state.counters[sName + "_wall_s"] += run.dWall;
            state.counters[sName + "_cpu_s"] += run.dCPU;
            state.counters[sName + "_peak_MB"] += run.dPeakMB;
            state.counters[sName + "_triangles"] = run.dTriangles;
            if (run.dVertices > 0.0) {
                state.counters[sName + "_vertices"] = run.dVertices;
            }
            if (run.dHeldMB > 0.0) {
                state.counters[sName + "_held_MB"] += run.dHeldMB;
            }
        }
    }
    // Our CPU time over admesh's (usual configuration), summed over the iterations.
    state.counters["fennic_over_admesh_cpu"] = state.counters["fennic_cpu_s"].value / state.counters["admesh_cpu_s"].value;
    for (auto& counter : state.counters) {
        if (counter.first.find("_triangles") == std::string::npos && counter.first.find("_vertices") == std::string::npos &&
            counter.first != "bench_rss_MB" && counter.first != "fennic_over_admesh_cpu") {
            counter.second = benchmark::Counter(counter.second.value, benchmark::Counter::kAvgIterations);
        }
    }
    state.counters["bench_rss_MB"] = ResidentMB();
}

BENCHMARK(BM_StlReadProcesses)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_CAPTURE(BM_StlRead_Fennic, Adaptive, xgm::MeshFileReader::Adaptive)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_StlRead_Fennic, RegionGrowing, xgm::MeshFileReader::RegionGrowing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_StlRead_OpenMesh)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
