// First-hit rays, all hits of rays and nearest points against the mesh
// octree and the triangle bounding-volume tree, beside CGAL's AABB tree and
// Embree 3 (one thread), on the same inputs in one run; plus the cost of
// building each structure, its build time and the memory it holds and needs
// at its peak while building.
//
// Inputs, at about 250k, 1M and 4M triangles each:
//  - "sphere": a geodesic sphere (an icosahedron whose faces are split into
//    n x n triangles, projected onto a sphere of radius 50);
//  - "lion": the lion of CGAL's example meshes (data/meshes/lion.off in
//    /usr/share/doc/libcgal-demo/data.tar.gz, 14859 triangles, Debian package
//    libcgal-demo), refined by midpoint subdivision (each step gives 4x the
//    triangles: 238k, 951k, 3.8M). Another OFF file can be named in
//    FENNIC_SPATIAL_BENCH_MODEL.
// Only one input is held at a time.
//
// Fairness: the structures are built from the same triangles (the mesh's, in
// id order), and every query batch is the same for every structure. For each
// input the repetitions of all structures are interleaved (repetition 1 of
// every structure, then repetition 2, ...), so a change of the machine's load
// hits all of them alike. Times are CPU times of the process (the machine is
// shared). Peers run in their usual configuration: CGAL's tree over a vector
// of Triangle_3 of Simple_cartesian<double>, with accelerate_distance_queries
// for nearest points; Embree with a default device limited to one thread, a
// default scene, and for nearest points its point query with a closest-point
// callback. Answers are compared with the octree's: "differ" counts queries
// whose answer (hit or not, distance along the ray, nearest distance, number
// of hits) differs beyond 1e-5 of the input's size.
//
// Memory: "heap_held_MB" is what the built structure keeps allocated through
// operator new (counted with the sizes malloc reserved), "heap_peak_MB" the
// most it had allocated at once while it was built; these do not depend on
// how the allocator hands pages back, so they are the figures to compare
// (Embree allocates its own way and is not counted there). "held_MB" is the
// growth of the resident set the built structure keeps, "peak_MB" the
// highest growth while it was built (the peak counter of the resident set is
// reset before each build).
//
// Environment:
//   FENNIC_SPATIAL_BENCH_SIZES    triangle counts, comma-separated (default 250000,1000000,4000000)
//   FENNIC_SPATIAL_BENCH_QUERIES  queries of each kind (default 100000)
//   FENNIC_SPATIAL_BENCH_REPS     interleaved repetitions (default 3)
//   FENNIC_SPATIAL_BENCH_MODEL    an OFF file to use instead of the lion
//   FENNIC_SPATIAL_BENCH_ANSWERS  a folder to write the octree's answers to (exact ids and
//                                 points), for comparing two builds

#include <benchmark/benchmark.h>

#include <embree3/rtcore.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshBVTree.h"
#include "spatial/IMeshOctree.h"

// ---- Heap accounting ------------------------------------------------------------------

#include "HeapCounter.h"

namespace {

using V3 = Wm4::Vector3f;

using Kernel = CGAL::Simple_cartesian<double>;
using CgalPoint = Kernel::Point_3;
using CgalTriangle = Kernel::Triangle_3;
using CgalRay = Kernel::Ray_3;
using CgalTriangles = std::vector<CgalTriangle>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;
using CgalRayHit = CgalTree::Intersection_and_primitive_id<CgalRay>::Type;

using benchenv::EnvSize;

const char* kCgalData = "/usr/share/doc/libcgal-demo/data.tar.gz";
const char* kCgalModel = "data/meshes/lion.off";

// ---- Inputs ----------------------------------------------------------------------------

struct Input
{
    xgm::VFTriangleMesh mesh;
    // The same triangles for the peers, in mesh id order (index = triangle id).
    std::vector<float> vPositions;  // x, y, z per vertex, padded for Embree's vector loads
    std::vector<unsigned> vIndices;
    CgalTriangles vCgalTriangles;
    double fSize = 1.0;  // diagonal of the bounding box
    std::vector<V3> vPoints, vRayOrigins, vRayDirections;
};

struct IndexedMesh
{
    std::vector<V3> vVertices;
    std::vector<unsigned> vTriangles;  // three per triangle
};

// Splits every triangle into four at its edge midpoints (shared per edge).
IndexedMesh Subdivide(const IndexedMesh& in)
{
    IndexedMesh out;
    out.vVertices = in.vVertices;
    std::unordered_map<uint64_t, unsigned> midpoints;
    auto Midpoint = [&](unsigned a, unsigned b) {
        const uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
        auto it = midpoints.find(key);
        if (it != midpoints.end()) {
            return it->second;
        }
        const unsigned id = static_cast<unsigned>(out.vVertices.size());
        out.vVertices.push_back((in.vVertices[a] + in.vVertices[b]) * 0.5f);
        midpoints.emplace(key, id);
        return id;
    };
    out.vTriangles.reserve(in.vTriangles.size() * 4);
    for (size_t t = 0; t + 2 < in.vTriangles.size(); t += 3) {
        const unsigned a = in.vTriangles[t], b = in.vTriangles[t + 1], c = in.vTriangles[t + 2];
        const unsigned ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
        for (unsigned v : {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca}) {
            out.vTriangles.push_back(v);
        }
    }
    return out;
}

// An icosahedron whose faces are split into n x n triangles, projected onto a
// sphere of radius 50 around (0, 0, 50): 20 n^2 triangles.
IndexedMesh GeodesicSphere(size_t nTriangles)
{
    const int n = std::max(1, static_cast<int>(std::lround(std::sqrt(nTriangles / 20.0))));
    const double p = (1.0 + std::sqrt(5.0)) / 2.0;
    const double corners[12][3] = {{-1, p, 0}, {1, p, 0}, {-1, -p, 0}, {1, -p, 0}, {0, -1, p}, {0, 1, p},
                                   {0, -1, -p}, {0, 1, -p}, {p, 0, -1}, {p, 0, 1}, {-p, 0, -1}, {-p, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    IndexedMesh out;
    std::unordered_map<uint64_t, unsigned> shared;  // corners and edge points, by a key independent of the face
    auto Point = [&](int a, int b, int c, int wa, int wb, int wc) {
        double v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = (wa * corners[a][k] + wb * corners[b][k] + wc * corners[c][k]) / n;
        }
        const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        out.vVertices.emplace_back(static_cast<float>(50.0 * v[0] / r), static_cast<float>(50.0 * v[1] / r),
                                   static_cast<float>(50.0 * v[2] / r + 50.0));
        return static_cast<unsigned>(out.vVertices.size() - 1);
    };
    auto Vertex = [&](int a, int b, int c, int wa, int wb, int wc) -> unsigned {
        // A point with a zero weight lies on an edge or at a corner, which
        // neighbouring faces share: keyed by its corners (ascending) and weights.
        std::pair<int, int> weights[3] = {{a, wa}, {b, wb}, {c, wc}};
        std::sort(weights, weights + 3);
        uint64_t key = 0;
        int nZero = 0;
        for (const auto& w : weights) {
            if (w.second == 0) {
                ++nZero;
                continue;
            }
            key = (key << 24) | (static_cast<uint64_t>(w.first) << 16) | static_cast<uint64_t>(w.second);
        }
        if (nZero == 0) {
            return Point(a, b, c, wa, wb, wc);
        }
        auto it = shared.find(key);
        if (it != shared.end()) {
            return it->second;
        }
        const unsigned id = Point(a, b, c, wa, wb, wc);
        shared.emplace(key, id);
        return id;
    };
    for (const auto& f : faces) {
        std::vector<unsigned> grid;  // row i (weight of b), column j (weight of c)
        auto At = [&](int i, int j) { return grid[static_cast<size_t>(i) * (n + 1) + j]; };
        grid.assign(static_cast<size_t>(n + 1) * (n + 1), 0);
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; i + j <= n; ++j) {
                grid[static_cast<size_t>(i) * (n + 1) + j] = Vertex(f[0], f[1], f[2], n - i - j, i, j);
            }
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; i + j < n; ++j) {
                for (unsigned v : {At(i, j), At(i + 1, j), At(i, j + 1)}) {
                    out.vTriangles.push_back(v);
                }
                if (i + j + 2 <= n) {
                    for (unsigned v : {At(i + 1, j), At(i + 1, j + 1), At(i, j + 1)}) {
                        out.vTriangles.push_back(v);
                    }
                }
            }
        }
    }
    return out;
}

// Reads an OFF text (polygons become fans); false when it is not one.
bool ParseOff(std::istream& in, IndexedMesh& out)
{
    std::string sLine, sHeader;
    auto NextLine = [&](std::string& s) {
        while (std::getline(in, s)) {
            const size_t nStart = s.find_first_not_of(" \t\r");
            if (nStart != std::string::npos && s[nStart] != '#') {
                return true;
            }
        }
        return false;
    };
    if (!NextLine(sHeader) || sHeader.compare(0, 3, "OFF") != 0) {
        return false;
    }
    std::istringstream header(sHeader.substr(3));
    size_t nVertices = 0, nFaces = 0;
    if (!(header >> nVertices >> nFaces)) {
        if (!NextLine(sLine)) {
            return false;
        }
        std::istringstream counts(sLine);
        if (!(counts >> nVertices >> nFaces)) {
            return false;
        }
    }
    for (size_t i = 0; i < nVertices; ++i) {
        float x, y, z;
        if (!(in >> x >> y >> z)) {
            return false;
        }
        out.vVertices.emplace_back(x, y, z);
    }
    for (size_t f = 0; f < nFaces; ++f) {
        size_t nCorners = 0;
        if (!(in >> nCorners) || nCorners < 3) {
            return false;
        }
        std::vector<unsigned> corners(nCorners);
        for (unsigned& c : corners) {
            if (!(in >> c) || c >= nVertices) {
                return false;
            }
        }
        std::getline(in, sLine);  // colours, if any
        for (size_t k = 1; k + 1 < nCorners; ++k) {
            for (unsigned v : {corners[0], corners[k], corners[k + 1]}) {
                out.vTriangles.push_back(v);
            }
        }
    }
    return true;
}

bool ReadModel(IndexedMesh& out, std::string& sError)
{
    const char* szPath = std::getenv("FENNIC_SPATIAL_BENCH_MODEL");
    if (szPath != nullptr && *szPath != '\0') {
        std::ifstream file(szPath);
        if (!ParseOff(file, out)) {
            sError = std::string("cannot read the OFF file ") + szPath;
            return false;
        }
        return true;
    }
    // The archive's name and member are fixed above; nothing from outside
    // reaches this command line.
    const std::string sCommand = std::string("tar -xzOf ") + kCgalData + " " + kCgalModel + " 2>/dev/null";
    FILE* pPipe = popen(sCommand.c_str(), "r");
    if (pPipe == nullptr) {
        sError = "cannot run tar";
        return false;
    }
    std::string sText;
    char buffer[65536];
    size_t nRead;
    while ((nRead = std::fread(buffer, 1, sizeof(buffer), pPipe)) > 0) {
        sText.append(buffer, nRead);
    }
    pclose(pPipe);
    std::istringstream in(sText);
    if (!ParseOff(in, out)) {
        sError = std::string("cannot read ") + kCgalModel + " from " + kCgalData + " (install libcgal-demo)";
        return false;
    }
    return true;
}

V3 RandomUnit(std::mt19937& rng)
{
    std::normal_distribution<double> dist(0.0, 1.0);
    for (;;) {
        const double x = dist(rng), y = dist(rng), z = dist(rng);
        const double fLength = std::sqrt(x * x + y * y + z * z);
        if (fLength > 1e-3) {
            return V3(static_cast<float>(x / fLength), static_cast<float>(y / fLength), static_cast<float>(z / fLength));
        }
    }
}

// Points within 2% of the input's size from a random point of a random
// triangle (where picking and projection happen). Rays from anywhere in the
// bounding box grown by a quarter on each side, half of them aimed at a
// random point of the surface, half in a random direction.
void BuildQueries(Input& input, size_t nQueries)
{
    std::mt19937 rng(2024);
    const size_t nTriangles = input.vIndices.size() / 3;
    std::uniform_int_distribution<size_t> pick(0, nTriangles - 1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto SurfacePoint = [&](V3* pNormal) {
        const size_t t = pick(rng);
        V3 v[3];
        for (int k = 0; k < 3; ++k) {
            const float* p = &input.vPositions[3 * input.vIndices[3 * t + k]];
            v[k] = V3(p[0], p[1], p[2]);
        }
        float a = unit(rng), b = unit(rng);
        if (a + b > 1.0f) {
            a = 1.0f - a;
            b = 1.0f - b;
        }
        if (pNormal != nullptr) {
            *pNormal = (v[1] - v[0]).Cross(v[2] - v[0]);
            pNormal->Normalize();
        }
        return v[0] + (v[1] - v[0]) * a + (v[2] - v[0]) * b;
    };
    Wm4::AxisAlignedBox3f box = input.mesh.GetBounds();
    std::uniform_real_distribution<float> offset(-0.02f, 0.02f);
    std::uniform_real_distribution<float> inBox[3] = {
        std::uniform_real_distribution<float>(1.25f * box.Min[0] - 0.25f * box.Max[0], 1.25f * box.Max[0] - 0.25f * box.Min[0]),
        std::uniform_real_distribution<float>(1.25f * box.Min[1] - 0.25f * box.Max[1], 1.25f * box.Max[1] - 0.25f * box.Min[1]),
        std::uniform_real_distribution<float>(1.25f * box.Min[2] - 0.25f * box.Max[2], 1.25f * box.Max[2] - 0.25f * box.Min[2])};
    const float fSize = static_cast<float>(input.fSize);
    for (size_t i = 0; i < nQueries; ++i) {
        V3 vNormal;
        const V3 vSurface = SurfacePoint(&vNormal);
        input.vPoints.push_back(vSurface + vNormal * (offset(rng) * fSize));
        const V3 o(inBox[0](rng), inBox[1](rng), inBox[2](rng));
        V3 d = (i % 2 == 0) ? SurfacePoint(nullptr) - o : RandomUnit(rng);
        if (d.Normalize() < 1e-6f) {
            d = V3(0.0f, 0.0f, 1.0f);
        }
        input.vRayOrigins.push_back(o);
        input.vRayDirections.push_back(d);
    }
}

std::unique_ptr<Input> MakeInput(const std::string& sShape, size_t nTriangles, std::string& sError)
{
    IndexedMesh indexed;
    if (sShape == "sphere") {
        indexed = GeodesicSphere(nTriangles);
    } else {
        if (!ReadModel(indexed, sError)) {
            return nullptr;
        }
        // Steps of 4x, as close to the size as they come (in ratio).
        while (!indexed.vTriangles.empty() && indexed.vTriangles.size() / 3 * 2 < nTriangles) {
            indexed = Subdivide(indexed);
        }
    }
    auto p = std::make_unique<Input>();
    p->mesh.Reserve(static_cast<unsigned>(indexed.vVertices.size()), static_cast<unsigned>(indexed.vTriangles.size() / 3));
    for (const V3& v : indexed.vVertices) {
        p->mesh.AppendVertex(v);
    }
    for (size_t t = 0; t + 2 < indexed.vTriangles.size(); t += 3) {
        p->mesh.AppendTriangle(indexed.vTriangles[t], indexed.vTriangles[t + 1], indexed.vTriangles[t + 2]);
    }
    // The peers get the mesh's triangles in id order, so their indices are
    // our ids.
    for (auto it = p->mesh.BeginVertices(), itEnd = p->mesh.EndVertices(); it != itEnd; ++it) {
        const V3& v = p->mesh.GetVertexRef(*it);
        p->vPositions.insert(p->vPositions.end(), {v[0], v[1], v[2]});
    }
    p->vPositions.push_back(0.0f);  // Embree reads 16 bytes at the last vertex
    unsigned tExpected = 0;
    for (auto it = p->mesh.BeginTriangles(), itEnd = p->mesh.EndTriangles(); it != itEnd; ++it, ++tExpected) {
        if (*it != tExpected) {
            sError = "triangle ids are not dense";
            return nullptr;
        }
        unsigned nVertices[3];
        p->mesh.GetTriangle(*it, nVertices);
        V3 v[3];
        p->mesh.GetTriVertices(*it, v);
        p->vIndices.insert(p->vIndices.end(), {nVertices[0], nVertices[1], nVertices[2]});
        p->vCgalTriangles.emplace_back(CgalPoint(v[0][0], v[0][1], v[0][2]), CgalPoint(v[1][0], v[1][1], v[1][2]),
                                       CgalPoint(v[2][0], v[2][1], v[2][2]));
    }
    const Wm4::AxisAlignedBox3f box = p->mesh.GetBounds();
    p->fSize = std::sqrt(std::pow(box.Max[0] - box.Min[0], 2.0) + std::pow(box.Max[1] - box.Min[1], 2.0) +
                         std::pow(box.Max[2] - box.Min[2], 2.0));
    BuildQueries(*p, EnvSize("FENNIC_SPATIAL_BENCH_QUERIES", 100000));
    return p;
}

// ---- Memory ------------------------------------------------------------------------------

// A field of /proc/self/status in MB (VmRSS, VmHWM).
double StatusMB(const char* szField)
{
    std::ifstream status("/proc/self/status");
    std::string sLine;
    const size_t nField = std::strlen(szField);
    while (std::getline(status, sLine)) {
        if (sLine.compare(0, nField, szField) == 0 && sLine.size() > nField && sLine[nField] == ':') {
            return std::atof(sLine.c_str() + nField + 1) / 1024.0;
        }
    }
    return 0.0;
}

// Measures what a build keeps resident and its peak on the way.
class MemoryProbe
{
public:
    MemoryProbe()
    {
        malloc_trim(0);
        m_fBase = StatusMB("VmRSS");
        std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to the current resident set
        m_nHeapBase = g_nLiveBytes.load();
        g_nPeakBytes.store(m_nHeapBase);
    }
    void Report(benchmark::State& state) const
    {
        constexpr double kMB = 1024.0 * 1024.0;
        const size_t nLive = g_nLiveBytes.load(), nPeak = g_nPeakBytes.load();
        state.counters["heap_held_MB"] = nLive > m_nHeapBase ? (nLive - m_nHeapBase) / kMB : 0.0;
        state.counters["heap_peak_MB"] = nPeak > m_nHeapBase ? (nPeak - m_nHeapBase) / kMB : 0.0;
        state.counters["held_MB"] = std::max(0.0, StatusMB("VmRSS") - m_fBase);
        state.counters["peak_MB"] = std::max(0.0, StatusMB("VmHWM") - m_fBase);
    }

private:
    double m_fBase = 0.0;
    size_t m_nHeapBase = 0;
};

// ---- Embree ------------------------------------------------------------------------------

struct EmbreeScene
{
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    EmbreeScene() = default;
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;
    ~EmbreeScene()
    {
        if (scene != nullptr) {
            rtcReleaseScene(scene);
        }
        if (device != nullptr) {
            rtcReleaseDevice(device);
        }
    }
};

RTCDevice EmbreeDevice()
{
    static RTCDevice device = rtcNewDevice("threads=1,set_affinity=0");
    return device;
}

// The triangles as one Embree geometry; with a filter, every candidate hit
// goes through it.
std::unique_ptr<EmbreeScene> BuildEmbree(const Input& input, RTCFilterFunctionN filter)
{
    auto p = std::make_unique<EmbreeScene>();
    RTCDevice device = EmbreeDevice();
    rtcRetainDevice(device);
    p->device = device;
    p->scene = rtcNewScene(device);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, input.vPositions.data(), 0,
                               3 * sizeof(float), (input.vPositions.size() - 1) / 3);
    rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, input.vIndices.data(), 0,
                               3 * sizeof(unsigned), input.vIndices.size() / 3);
    if (filter != nullptr) {
        rtcSetGeometryIntersectFilterFunction(geometry, filter);
    }
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(p->scene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(p->scene);
    return p;
}

RTCRayHit EmbreeRay(const V3& o, const V3& d)
{
    RTCRayHit rayHit;
    rayHit.ray.org_x = o[0];
    rayHit.ray.org_y = o[1];
    rayHit.ray.org_z = o[2];
    rayHit.ray.dir_x = d[0];
    rayHit.ray.dir_y = d[1];
    rayHit.ray.dir_z = d[2];
    rayHit.ray.tnear = 0.0f;
    rayHit.ray.tfar = std::numeric_limits<float>::infinity();
    rayHit.ray.time = 0.0f;
    rayHit.ray.mask = 0xFFFFFFFFu;
    rayHit.ray.id = 0;
    rayHit.ray.flags = 0;
    rayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    return rayHit;
}

// All hits: the filter counts each candidate and rejects it, so the search goes on.
struct AllHitsContext
{
    RTCIntersectContext context;
    size_t nHits = 0;
};

void CountAndRejectHit(const RTCFilterFunctionNArguments* pArgs)
{
    auto* pContext = reinterpret_cast<AllHitsContext*>(pArgs->context);
    for (unsigned i = 0; i < pArgs->N; ++i) {
        if (pArgs->valid[i] != 0) {
            ++pContext->nHits;
            pArgs->valid[i] = 0;
        }
    }
}

// Closest point of a triangle to p (the usual region walk over the
// triangle's Voronoi regions), in single precision as Embree's samples do.
V3 ClosestPointOnTriangle(const V3& p, const V3& a, const V3& b, const V3& c)
{
    const V3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        return a;
    }
    const V3 bp = p - b;
    const float d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0.0f && d4 <= d3) {
        return b;
    }
    const V3 cp = p - c;
    const float d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0.0f && d5 <= d6) {
        return c;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        return a + ab * (d1 / (d1 - d3));
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return a + ac * (d2 / (d2 - d6));
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const float fDenom = 1.0f / (va + vb + vc);
    return a + ab * (vb * fDenom) + ac * (vc * fDenom);
}

struct EmbreeNearest
{
    const Input* pInput;
    V3 vPoint;
    float fBest = FLT_MAX;
    unsigned tBest = RTC_INVALID_GEOMETRY_ID;
};

bool EmbreeClosestPoint(RTCPointQueryFunctionArguments* pArgs)
{
    auto* pQuery = static_cast<EmbreeNearest*>(pArgs->userPtr);
    const Input& input = *pQuery->pInput;
    V3 v[3];
    for (int k = 0; k < 3; ++k) {
        const float* p = &input.vPositions[3 * input.vIndices[3 * pArgs->primID + k]];
        v[k] = V3(p[0], p[1], p[2]);
    }
    const float fDistance = (ClosestPointOnTriangle(pQuery->vPoint, v[0], v[1], v[2]) - pQuery->vPoint).Length();
    if (fDistance < pArgs->query->radius) {
        pArgs->query->radius = fDistance;
        pQuery->fBest = fDistance;
        pQuery->tBest = pArgs->primID;
        return true;
    }
    return false;
}

// ---- Structures of the current input ------------------------------------------------------

struct Answers
{
    std::vector<float> vRayDistance;  // FLT_MAX: no hit
    std::vector<float> vNearestDistance;
    std::vector<size_t> vHitCounts;
};

struct Current
{
    std::string sKey;
    std::unique_ptr<Input> pInput;
    std::string sError;
    std::unique_ptr<xgm::IMeshOctree> pOctree;
    std::unique_ptr<xgm::IMeshBVTree> pBVTree;
    std::unique_ptr<CgalTree> pCgal;
    std::unique_ptr<EmbreeScene> pEmbree;
    std::unique_ptr<EmbreeScene> pEmbreeAllHits;
    std::unique_ptr<Answers> pReference;  // the octree's
};

Current& TheCurrent()
{
    static Current current;
    return current;
}

// The input named by shape and size, made when another one is held (which is
// dropped first); null with the reason in sError when it cannot be made.
Input* GetInput(const std::string& sShape, size_t nTriangles, std::string& sError)
{
    Current& current = TheCurrent();
    const std::string sKey = sShape + "/" + std::to_string(nTriangles);
    if (current.sKey != sKey) {
        // Dropped in the reverse order of their dependencies on the input.
        current.pReference.reset();
        current.pEmbreeAllHits.reset();
        current.pEmbree.reset();
        current.pCgal.reset();
        current.pBVTree.reset();
        current.pOctree.reset();
        current.pInput.reset();
        current.sError.clear();
        malloc_trim(0);
        current.sKey = sKey;
        current.pInput = MakeInput(sShape, nTriangles, current.sError);
    }
    sError = current.sError;
    return current.pInput.get();
}

xgm::IMeshOctree& Octree()
{
    Current& current = TheCurrent();
    if (current.pOctree == nullptr) {
        current.pOctree = std::make_unique<xgm::IMeshOctree>(&current.pInput->mesh);
        current.pOctree->Rebuild();
        current.pOctree->BuildQueryLayout();
    }
    return *current.pOctree;
}

xgm::IMeshBVTree& BVTree()
{
    Current& current = TheCurrent();
    if (current.pBVTree == nullptr) {
        current.pBVTree = std::make_unique<xgm::IMeshBVTree>(&current.pInput->mesh);
        current.pBVTree->ExpandAll();
    }
    return *current.pBVTree;
}

CgalTree& Cgal()
{
    Current& current = TheCurrent();
    if (current.pCgal == nullptr) {
        const Input& input = *current.pInput;
        current.pCgal = std::make_unique<CgalTree>(input.vCgalTriangles.begin(), input.vCgalTriangles.end());
        current.pCgal->build();
        current.pCgal->accelerate_distance_queries();
    }
    return *current.pCgal;
}

RTCScene Embree()
{
    Current& current = TheCurrent();
    if (current.pEmbree == nullptr) {
        current.pEmbree = BuildEmbree(*current.pInput, nullptr);
    }
    return current.pEmbree->scene;
}

// ---- The queries, one function per structure and kind --------------------------------------

void OctreeFirstHits(const Input& input, std::vector<float>& vDistance)
{
    xgm::IMeshOctree& octree = Octree();
    V3 vHit;
    unsigned tID;
    for (size_t i = 0; i < input.vRayOrigins.size(); ++i) {
        const V3& o = input.vRayOrigins[i];
        vDistance[i] = octree.FindRayIntersection(o, input.vRayDirections[i], vHit, tID) ? (vHit - o).Length() : FLT_MAX;
    }
}

void BVTreeFirstHits(const Input& input, std::vector<float>& vDistance)
{
    xgm::IMeshBVTree& tree = BVTree();
    V3 vHit;
    unsigned tID;
    for (size_t i = 0; i < input.vRayOrigins.size(); ++i) {
        const V3& o = input.vRayOrigins[i];
        vDistance[i] = tree.FindRayIntersection(o, input.vRayDirections[i], vHit, tID) ? (vHit - o).Length() : FLT_MAX;
    }
}

void CgalFirstHits(const Input& input, std::vector<float>& vDistance)
{
    CgalTree& tree = Cgal();
    for (size_t i = 0; i < input.vRayOrigins.size(); ++i) {
        const V3& o = input.vRayOrigins[i];
        const V3& d = input.vRayDirections[i];
        const CgalRay ray(CgalPoint(o[0], o[1], o[2]), Kernel::Vector_3(d[0], d[1], d[2]));
        const auto hit = tree.first_intersection(ray);
        vDistance[i] = FLT_MAX;
        if (hit) {
            if (const CgalPoint* p = boost::get<CgalPoint>(&hit->first)) {
                vDistance[i] = static_cast<float>(std::sqrt(CGAL::squared_distance(ray.source(), *p)));
            } else {
                vDistance[i] = 0.0f;  // a segment: the ray runs in the triangle's plane
            }
        }
    }
}

void EmbreeFirstHits(const Input& input, std::vector<float>& vDistance)
{
    RTCScene scene = Embree();
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    for (size_t i = 0; i < input.vRayOrigins.size(); ++i) {
        RTCRayHit rayHit = EmbreeRay(input.vRayOrigins[i], input.vRayDirections[i]);
        rtcIntersect1(scene, &context, &rayHit);
        vDistance[i] = rayHit.hit.geomID != RTC_INVALID_GEOMETRY_ID ? rayHit.ray.tfar : FLT_MAX;
    }
}

void OctreeAllHits(const Input& input, std::vector<size_t>& vCounts)
{
    xgm::IMeshOctree& octree = Octree();
    std::vector<xgm::IMeshOctree::RayHit> vHits;
    for (size_t i = 0; i < input.vRayOrigins.size(); ++i) {
        vHits.clear();
        octree.FindAllRayIntersections(input.vRayOrigins[i], input.vRayDirections[i], vHits, false);
        vCounts[i] = vHits.size();
    }
}

void CgalAllHits(const Input& input, std::vector<size_t>& vCounts)
{
    CgalTree& tree = Cgal();
    std::vector<CgalRayHit> vHits;
    for (size_t i = 0; i < input.vRayOrigins.size(); ++i) {
        const V3& o = input.vRayOrigins[i];
        const V3& d = input.vRayDirections[i];
        vHits.clear();
        tree.all_intersections(CgalRay(CgalPoint(o[0], o[1], o[2]), Kernel::Vector_3(d[0], d[1], d[2])),
                               std::back_inserter(vHits));
        vCounts[i] = vHits.size();
    }
}

void EmbreeAllHits(const Input& input, std::vector<size_t>& vCounts)
{
    // A scene of its own: the filter would slow every first-hit ray down.
    std::unique_ptr<EmbreeScene>& pScene = TheCurrent().pEmbreeAllHits;
    if (pScene == nullptr) {
        pScene = BuildEmbree(input, CountAndRejectHit);
    }
    for (size_t i = 0; i < input.vRayOrigins.size(); ++i) {
        AllHitsContext context;
        rtcInitIntersectContext(&context.context);
        RTCRayHit rayHit = EmbreeRay(input.vRayOrigins[i], input.vRayDirections[i]);
        rtcIntersect1(pScene->scene, &context.context, &rayHit);
        vCounts[i] = context.nHits;
    }
}

void OctreeNearest(const Input& input, std::vector<float>& vDistance)
{
    xgm::IMeshOctree& octree = Octree();
    V3 vNearest;
    unsigned tID;
    for (size_t i = 0; i < input.vPoints.size(); ++i) {
        const V3& p = input.vPoints[i];
        vDistance[i] = octree.FindNearestPoint(p, vNearest, tID) ? (vNearest - p).Length() : FLT_MAX;
    }
}

void BVTreeNearest(const Input& input, std::vector<float>& vDistance)
{
    xgm::IMeshBVTree& tree = BVTree();
    V3 vNearest;
    unsigned tID;
    for (size_t i = 0; i < input.vPoints.size(); ++i) {
        const V3& p = input.vPoints[i];
        vDistance[i] = tree.FindNearestPoint(p, vNearest, tID) ? (vNearest - p).Length() : FLT_MAX;
    }
}

void CgalNearest(const Input& input, std::vector<float>& vDistance)
{
    CgalTree& tree = Cgal();
    for (size_t i = 0; i < input.vPoints.size(); ++i) {
        const V3& p = input.vPoints[i];
        const CgalPoint q(p[0], p[1], p[2]);
        const auto result = tree.closest_point_and_primitive(q);
        vDistance[i] = static_cast<float>(std::sqrt(CGAL::squared_distance(q, result.first)));
    }
}

void EmbreeNearestPoints(const Input& input, std::vector<float>& vDistance)
{
    RTCScene scene = Embree();
    for (size_t i = 0; i < input.vPoints.size(); ++i) {
        const V3& p = input.vPoints[i];
        RTCPointQuery query;
        query.x = p[0];
        query.y = p[1];
        query.z = p[2];
        query.time = 0.0f;
        query.radius = std::numeric_limits<float>::infinity();
        RTCPointQueryContext context;
        rtcInitPointQueryContext(&context);
        EmbreeNearest nearest{&input, p};
        rtcPointQuery(scene, &query, &context, EmbreeClosestPoint, &nearest);
        vDistance[i] = nearest.fBest;
    }
}

// ---- Benchmarks ------------------------------------------------------------------------------

enum class Kind
{
    FirstHit,
    AllHits,
    Nearest
};

// The octree's full answers (triangle ids and points, exactly, in the order
// found), for comparing two builds of it on the same inputs.
void WriteOctreeAnswers(const Input& input, const std::string& sPath)
{
    FILE* pFile = std::fopen(sPath.c_str(), "w");
    if (pFile == nullptr) {
        return;
    }
    xgm::IMeshOctree& octree = Octree();
    auto Point = [&](const V3& v) {
        std::fprintf(pFile, " %a %a %a", static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]));
    };
    std::vector<xgm::IMeshOctree::RayHit> vHits;
    for (size_t i = 0; i < input.vRayOrigins.size(); ++i) {
        V3 vHit;
        unsigned tID = xgm::IMesh::InvalidID;
        const bool bHit = octree.FindRayIntersection(input.vRayOrigins[i], input.vRayDirections[i], vHit, tID);
        std::fprintf(pFile, "ray %zu %d %u", i, bHit ? 1 : 0, bHit ? tID : 0u);
        if (bHit) {
            Point(vHit);
        }
        vHits.clear();
        octree.FindAllRayIntersections(input.vRayOrigins[i], input.vRayDirections[i], vHits, false);
        std::fprintf(pFile, "\nhits %zu %zu", i, vHits.size());
        for (const auto& hit : vHits) {
            std::fprintf(pFile, " %u", hit.tID);
            Point(hit.vHit);
        }
        std::fprintf(pFile, "\n");
    }
    for (size_t i = 0; i < input.vPoints.size(); ++i) {
        V3 vNearest;
        unsigned tID = xgm::IMesh::InvalidID;
        const bool bFound = octree.FindNearestPoint(input.vPoints[i], vNearest, tID);
        std::fprintf(pFile, "nearest %zu %d %u", i, bFound ? 1 : 0, bFound ? tID : 0u);
        if (bFound) {
            Point(vNearest);
        }
        std::fprintf(pFile, "\n");
    }
    std::fclose(pFile);
}

Answers& Reference(const Input& input)
{
    Current& current = TheCurrent();
    if (current.pReference == nullptr) {
        // FENNIC_SPATIAL_BENCH_ANSWERS: a folder to write the octree's answers to, one file per input.
        const char* szAnswers = std::getenv("FENNIC_SPATIAL_BENCH_ANSWERS");
        if (szAnswers != nullptr && *szAnswers != '\0') {
            std::string sName = current.sKey;
            std::replace(sName.begin(), sName.end(), '/', '_');
            WriteOctreeAnswers(input, std::string(szAnswers) + "/" + sName + ".txt");
        }
        auto p = std::make_unique<Answers>();
        p->vRayDistance.resize(input.vRayOrigins.size());
        p->vNearestDistance.resize(input.vPoints.size());
        p->vHitCounts.resize(input.vRayOrigins.size());
        OctreeFirstHits(input, p->vRayDistance);
        OctreeNearest(input, p->vNearestDistance);
        OctreeAllHits(input, p->vHitCounts);
        current.pReference = std::move(p);
    }
    return *current.pReference;
}

size_t CountDifferences(const std::vector<float>& a, const std::vector<float>& b, double fTolerance)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool bFoundA = a[i] != FLT_MAX, bFoundB = b[i] != FLT_MAX;
        if (bFoundA != bFoundB || (bFoundA && std::fabs(static_cast<double>(a[i]) - b[i]) > fTolerance)) {
            ++n;
        }
    }
    return n;
}

void RunQueries(benchmark::State& state, const std::string& sShape, size_t nTriangles, Kind kind,
                const std::function<void(const Input&, std::vector<float>&)>& fDistances,
                const std::function<void(const Input&, std::vector<size_t>&)>& fCounts)
{
    std::string sError;
    Input* pInput = GetInput(sShape, nTriangles, sError);
    if (pInput == nullptr) {
        state.SkipWithError(sError.c_str());
        return;
    }
    const Answers& reference = Reference(*pInput);
    const size_t nQueries = kind == Kind::Nearest ? pInput->vPoints.size() : pInput->vRayOrigins.size();
    std::vector<float> vDistance(nQueries);
    std::vector<size_t> vCounts(nQueries);
    switch (kind) {
    case Kind::FirstHit:
    case Kind::Nearest:
        fDistances(*pInput, vDistance);  // warm: builds the structure, outside the timed loop
        break;
    case Kind::AllHits:
        fCounts(*pInput, vCounts);
        break;
    }
    for (auto _ : state) {
        if (kind == Kind::AllHits) {
            fCounts(*pInput, vCounts);
        } else {
            fDistances(*pInput, vDistance);
        }
    }
    size_t nFound = 0, nDiffer = 0;
    const double fTolerance = 1e-5 * pInput->fSize;
    if (kind == Kind::AllHits) {
        for (size_t i = 0; i < nQueries; ++i) {
            nFound += vCounts[i];
            nDiffer += vCounts[i] != reference.vHitCounts[i] ? 1 : 0;
        }
    } else {
        const std::vector<float>& vRef = kind == Kind::FirstHit ? reference.vRayDistance : reference.vNearestDistance;
        for (float f : vDistance) {
            nFound += f != FLT_MAX ? 1 : 0;
        }
        nDiffer = CountDifferences(vDistance, vRef, fTolerance);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nQueries));
    state.counters["triangles"] = static_cast<double>(pInput->mesh.GetTriangleCount());
    state.counters[kind == Kind::AllHits ? "hits" : "found"] = static_cast<double>(nFound);
    state.counters["differ"] = static_cast<double>(nDiffer);
}

void RunBuild(benchmark::State& state, const std::string& sShape, size_t nTriangles, const std::string& sPeer)
{
    std::string sError;
    Input* pInput = GetInput(sShape, nTriangles, sError);
    if (pInput == nullptr) {
        state.SkipWithError(sError.c_str());
        return;
    }
    const Input& input = *pInput;
    for (auto _ : state) {
        state.PauseTiming();
        {
            MemoryProbe probe;
            state.ResumeTiming();
            if (sPeer == "octree") {
                // The tree, then the compact copy its queries run on (made
                // by itself after the first thousand or so queries); the
                // copy's share is reported apart.
                xgm::IMeshOctree octree(&input.mesh);
                octree.Rebuild();
                const std::clock_t nLayoutStart = std::clock();
                octree.BuildQueryLayout();
                state.counters["layout_ms"] = 1000.0 * (std::clock() - nLayoutStart) / CLOCKS_PER_SEC;
                benchmark::DoNotOptimize(octree.GetRoot());
                state.PauseTiming();
                probe.Report(state);
                state.counters["nodes"] = static_cast<double>(octree.GetNodePool().GetAllocatedCount());
            } else if (sPeer == "bvtree") {
                // Building only files every triangle under one root; ExpandAll
                // makes every split, as a tree that queries have refined everywhere.
                xgm::IMeshBVTree tree(&input.mesh);
                tree.ExpandAll();
                benchmark::DoNotOptimize(tree.GetRoot());
                state.PauseTiming();
                probe.Report(state);
            } else if (sPeer == "cgal") {
                CgalTree tree(input.vCgalTriangles.begin(), input.vCgalTriangles.end());
                tree.build();
                tree.accelerate_distance_queries();
                benchmark::DoNotOptimize(&tree);
                state.PauseTiming();
                probe.Report(state);
            } else {
                std::unique_ptr<EmbreeScene> pScene = BuildEmbree(input, nullptr);
                benchmark::DoNotOptimize(pScene->scene);
                state.PauseTiming();
                probe.Report(state);
            }
        }
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(input.mesh.GetTriangleCount());
}

std::vector<size_t> Sizes()
{
    std::vector<size_t> vSizes;
    const char* szSizes = std::getenv("FENNIC_SPATIAL_BENCH_SIZES");
    std::stringstream in(szSizes != nullptr && *szSizes != '\0' ? szSizes : "250000,1000000,4000000");
    std::string sItem;
    while (std::getline(in, sItem, ',')) {
        const long long n = std::atoll(sItem.c_str());
        if (n > 0) {
            vSizes.push_back(static_cast<size_t>(n));
        }
    }
    return vSizes;
}

void RegisterAll()
{
    const int nReps = static_cast<int>(EnvSize("FENNIC_SPATIAL_BENCH_REPS", 3));
    using DistanceQuery = std::function<void(const Input&, std::vector<float>&)>;
    using CountQuery = std::function<void(const Input&, std::vector<size_t>&)>;
    const std::vector<std::pair<std::string, DistanceQuery>> firstHits = {
        {"octree", OctreeFirstHits}, {"bvtree", BVTreeFirstHits}, {"cgal", CgalFirstHits}, {"embree", EmbreeFirstHits}};
    const std::vector<std::pair<std::string, CountQuery>> allHits = {
        {"octree", OctreeAllHits}, {"cgal", CgalAllHits}, {"embree", EmbreeAllHits}};
    const std::vector<std::pair<std::string, DistanceQuery>> nearest = {
        {"octree", OctreeNearest}, {"bvtree", BVTreeNearest}, {"cgal", CgalNearest}, {"embree", EmbreeNearestPoints}};
    for (size_t nTriangles : Sizes()) {
        for (const std::string sShape : {"sphere", "lion"}) {
            const std::string sInput = sShape + "/" + std::to_string(nTriangles);
            auto Register = [&](const std::string& sName, int nRep, auto fRun) {
                benchmark::RegisterBenchmark((sName + "/" + sInput + "/rep:" + std::to_string(nRep)).c_str(), fRun)
                    ->Iterations(1)
                    ->MeasureProcessCPUTime()
                    ->Unit(benchmark::kMillisecond);
            };
            for (int r = 1; r <= nReps; ++r) {
                for (const char* szPeer : {"octree", "bvtree", "cgal", "embree"}) {
                    const std::string sPeer = szPeer;
                    Register(std::string("Build/") + szPeer, r, [sShape, nTriangles, sPeer](benchmark::State& state) {
                        RunBuild(state, sShape, nTriangles, sPeer);
                    });
                }
            }
            for (int r = 1; r <= nReps; ++r) {
                for (const auto& peer : firstHits) {
                    const DistanceQuery f = peer.second;
                    Register("FirstHit/" + peer.first, r, [sShape, nTriangles, f](benchmark::State& state) {
                        RunQueries(state, sShape, nTriangles, Kind::FirstHit, f, nullptr);
                    });
                }
            }
            for (int r = 1; r <= nReps; ++r) {
                for (const auto& peer : allHits) {
                    const CountQuery f = peer.second;
                    Register("AllHits/" + peer.first, r, [sShape, nTriangles, f](benchmark::State& state) {
                        RunQueries(state, sShape, nTriangles, Kind::AllHits, nullptr, f);
                    });
                }
            }
            for (int r = 1; r <= nReps; ++r) {
                for (const auto& peer : nearest) {
                    const DistanceQuery f = peer.second;
                    Register("Nearest/" + peer.first, r, [sShape, nTriangles, f](benchmark::State& state) {
                        RunQueries(state, sShape, nTriangles, Kind::Nearest, f, nullptr);
                    });
                }
            }
        }
    }
}

const int kRegistered = (RegisterAll(), 0);

}  // namespace
