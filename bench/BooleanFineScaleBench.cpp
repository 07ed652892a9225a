// The refine-and-merge mesh boolean (xgm::MeshBoolean) at Target Length
// Scales finer than the tool's default, on seeded placements of a coarse
// CAD solid crossing a finer model, each result checked against CGAL's exact
// corefinement of the same triangles.
//
// Each pair is made from its seed alone (a generator of this file's own, the
// same on every machine): the placement, turn and size of the coarse solid,
// chosen so that its surface crosses the other's. Both meshes are written as
// binary STL files and imported as the program imports them. The sphere or
// torus is the target, the box or cylinder the tool; the operation is the
// seed modulo 3 (0 union, 1 difference: target less tool, 2 intersection).
// The boolean runs as the boolean tool accepts (Precise, Search Depth 2, the
// fast preview completed, the result change recorded) on a pool of
// FENNIC_BOOLEAN_BENCH_THREADS workers (default 1).
//
// Benchmarks (one run each; the time is the boolean's wall time alone):
//   BM_FineScaleSphereBox/seed/scale_x1000/post_reduce
//       a 5,120-triangle icosphere of radius 10 and a 12-triangle box as CAD
//       writes it (8 corners, two triangles a face), sides 4 to 16, turned
//       at random; seeds 1-120 at 0.1 with Post Reduce on, seeds 1-36 at
//       0.117 with Post Reduce off, and seeds 1-120 at the default 1
//   BM_FineScaleTorusCylinder/seed/scale_x1000/post_reduce
//       a 50,000-triangle torus (radii 10 and 3) and a 64-sided cylinder as
//       CAD writes it (its sides 128 long thin triangles, each cap a fan from
//       one rim corner), radius 0.8 to 2, length 12 to 15, through the
//       torus's tube at a random place, tilt and offset; seeds 1-12 at 0.5
//       and at the default 1, with Post Reduce on
//
// Counters: op; right (1 when the result is closed and its volume within
// 0.5 % of CGAL's), refused (1 when the boolean reported no result), wrong
// (a result that is not right); level_budget and computation_bound (1 when
// that ended the boolean; -1 where the operator has no such bound);
// refused_joins, levels, finest (the finest level refined, -1 where the
// operator does not tell), refined (triangles), crease_work; volume, exact
// (CGAL's volume) and error (relative), closed, faces.
//
// Run one family with --benchmark_filter, e.g. 'SphereBox/.*scale_x1000:117/';
// the JSON output (--benchmark_format=json) holds every counter of every pair.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchBooleanResult.h"
#include "BenchCadCylinder.h"
#include "BenchEnv.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Operators/MeshBoolean.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"

namespace {

using V3d = Wm4::Vector3d;
using benchboolean::Closed;
using benchboolean::CgalMesh;
using benchboolean::Kernel;
using benchboolean::ToCgal;
using benchboolean::Volume;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr double kPi = 3.14159265358979323846;

// ---- The seeded generator ----------------------------------------------------------------

// splitmix64: the same numbers for the same seed on every machine and library.
class PairRandom
{
public:
    explicit PairRandom(uint64_t nSeed) : m_nState(nSeed * 0x2545F4914F6CDD1Dull + 0x9E3779B97F4A7C15ull) {}

    double Uniform(double dLo, double dHi)
    {
        uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return dLo + (dHi - dLo) * double(z >> 11) / 9007199254740992.0;
    }

    V3d Direction()
    {
        const double z = Uniform(-1, 1), a = Uniform(0, 2 * kPi), s = std::sqrt(std::max(0.0, 1 - z * z));
        return V3d(s * std::cos(a), s * std::sin(a), z);
    }

    // A turn drawn evenly over all turns (a unit quaternion from three
    // uniform numbers), as the rows of a matrix.
    std::array<V3d, 3> Turn()
    {
        const double u1 = Uniform(0, 1), u2 = Uniform(0, 2 * kPi), u3 = Uniform(0, 2 * kPi);
        const double a = std::sqrt(1 - u1), b = std::sqrt(u1);
        const double w = a * std::sin(u2), x = a * std::cos(u2), y = b * std::sin(u3), z = b * std::cos(u3);
        return {V3d(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)),
                V3d(2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)),
                V3d(2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y))};
    }

private:
    uint64_t m_nState;
};

// ---- The meshes ---------------------------------------------------------------------------

// An icosahedron subdivided nLevels times, its corners on the sphere of
// radius r about the origin (20 x 4^nLevels triangles).
void AddIcosphere(xgm::VFTriangleMesh& mesh, double r, int nLevels)
{
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<V3d> vPoints = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                                {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    for (V3d& p : vPoints) {
        p.Normalize();
    }
    std::vector<std::array<int, 3>> vFaces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int nLevel = 0; nLevel < nLevels; ++nLevel) {
        std::map<std::pair<int, int>, int> mid;
        const auto middle = [&](int a, int b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto it = mid.find(key);
            if (it != mid.end()) {
                return it->second;
            }
            V3d p = vPoints[a] + vPoints[b];
            p.Normalize();
            vPoints.push_back(p);
            return mid[key] = int(vPoints.size()) - 1;
        };
        std::vector<std::array<int, 3>> vFiner;
        for (const auto& f : vFaces) {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            vFiner.push_back({f[0], ab, ca});
            vFiner.push_back({f[1], bc, ab});
            vFiner.push_back({f[2], ca, bc});
            vFiner.push_back({ab, bc, ca});
        }
        vFaces.swap(vFiner);
    }
    const unsigned nFirst = mesh.GetMaxVertexID();
    for (const V3d& p : vPoints) {
        mesh.AppendVertex(Wm4::Vector3f(float(r * p[0]), float(r * p[1]), float(r * p[2])));
    }
    for (const auto& f : vFaces) {
        mesh.AppendTriangle(nFirst + f[0], nFirst + f[1], nFirst + f[2]);
    }
}

// A closed torus about the z axis, nu x nv quads of two triangles each.
void AddTorus(xgm::VFTriangleMesh& mesh, double dMajor, double dMinor, int nu, int nv)
{
    const unsigned nFirst = mesh.GetMaxVertexID();
    for (int i = 0; i < nu; ++i) {
        const double u = 2 * kPi * i / nu;
        for (int j = 0; j < nv; ++j) {
            const double v = 2 * kPi * j / nv, r = dMajor + dMinor * std::cos(v);
            mesh.AppendVertex(
                Wm4::Vector3f(float(r * std::cos(u)), float(r * std::sin(u)), float(dMinor * std::sin(v))));
        }
    }
    const auto at = [&](int i, int j) { return nFirst + unsigned((i % nu) * nv + (j % nv)); };
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
}

// A point of a solid's own frame (x along the rows of turn) placed at centre.
V3d Place(const std::array<V3d, 3>& turn, const V3d& centre, const V3d& p)
{
    return centre + turn[0] * p[0] + turn[1] * p[1] + turn[2] * p[2];
}

// A box of half sides h about its centre, as CAD writes it: eight corners,
// each face two triangles, wound outwards.
void AddBox(xgm::VFTriangleMesh& mesh, const std::array<V3d, 3>& turn, const V3d& centre, const V3d& h)
{
    unsigned v[8];
    for (int k = 0; k < 8; ++k) {
        const double x = (k == 1 || k == 2 || k == 5 || k == 6) ? h[0] : -h[0];
        const double y = (k == 2 || k == 3 || k == 6 || k == 7) ? h[1] : -h[1];
        const V3d p = Place(turn, centre, V3d(x, y, k >= 4 ? h[2] : -h[2]));
        v[k] = mesh.AppendVertex(Wm4::Vector3f(float(p[0]), float(p[1]), float(p[2])));
    }
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f) {
        mesh.AppendTriangle(v[t[0]], v[t[1]], v[t[2]]);
    }
}

// A cylinder of nSides sides along its own z axis, as CAD writes it: each
// side a quad of two long thin triangles, each cap a fan from its first rim
// corner, wound outwards.
void AddCylinder(xgm::VFTriangleMesh& mesh, const std::array<V3d, 3>& turn, const V3d& centre, double dRadius,
                 double dLength, int nSides)
{
    std::vector<unsigned> vBottom, vTop;
    for (int k = 0; k < nSides; ++k) {
        const double a = 2 * kPi * k / nSides;
        for (int s = 0; s < 2; ++s) {
            const V3d p = Place(turn, centre, V3d(dRadius * std::cos(a), dRadius * std::sin(a), (s - 0.5) * dLength));
            (s == 0 ? vBottom : vTop)
                .push_back(mesh.AppendVertex(Wm4::Vector3f(float(p[0]), float(p[1]), float(p[2]))));
        }
    }
    benchboolean::AppendCadCylinderTriangles(mesh, vBottom, vTop);
}

// ---- The seeded pairs --------------------------------------------------------------------

constexpr double kSphereRadius = 10.0;
constexpr double kTorusMajor = 10.0, kTorusMinor = 3.0;

// A box that crosses the sphere of radius 10 about the origin: some of it
// inside, some outside, and the sphere not wholly inside it (each margin at
// least 0.2, so that no face only grazes the sphere).
void AddCrossingBox(xgm::VFTriangleMesh& mesh, uint64_t nSeed)
{
    PairRandom random(nSeed);
    for (;;) {
        const V3d h(random.Uniform(2, 8), random.Uniform(2, 8), random.Uniform(2, 8));
        const std::array<V3d, 3> turn = random.Turn();
        const V3d centre = random.Direction() * random.Uniform(4, 12);
        // The origin in the box's frame: its nearest and farthest box points.
        const V3d o(-centre.Dot(turn[0]), -centre.Dot(turn[1]), -centre.Dot(turn[2]));
        double dNear = 0, dFar = 0;
        bool bSphereInside = true;
        for (int a = 0; a < 3; ++a) {
            const double d = std::max(0.0, std::fabs(o[a]) - h[a]);
            dNear += d * d;
            const double f = std::fabs(o[a]) + h[a];
            dFar += f * f;
            bSphereInside = bSphereInside && std::fabs(o[a]) + kSphereRadius < h[a] - 0.2;
        }
        if (std::sqrt(dNear) < kSphereRadius - 0.2 && std::sqrt(dFar) > kSphereRadius + 0.2 && !bSphereInside) {
            AddBox(mesh, turn, centre, h);
            return;
        }
    }
}

// A cylinder through the torus's tube: its axis across the tube (within 30
// degrees of the plane the tube's section lies in), offset from the tube's
// centre line by at most a third of what the tube leaves beside it, both
// caps outside the tube.
void AddCylinderThroughTube(xgm::VFTriangleMesh& mesh, uint64_t nSeed)
{
    PairRandom random(nSeed);
    const double u = random.Uniform(0, 2 * kPi);
    const V3d tangent(-std::sin(u), std::cos(u), 0), radial(std::cos(u), std::sin(u), 0), up(0, 0, 1);
    const double dRadius = random.Uniform(0.8, 2.0), dLength = random.Uniform(12, 15);
    const double dAcross = random.Uniform(0, 2 * kPi), dTilt = random.Uniform(-kPi / 6, kPi / 6);
    V3d axis = (radial * std::cos(dAcross) + up * std::sin(dAcross)) * std::cos(dTilt) + tangent * std::sin(dTilt);
    axis.Normalize();
    // Two directions across the axis.
    V3d side = tangent - axis * tangent.Dot(axis);
    side.Normalize();
    const V3d other = axis.Cross(side);
    const double dRoom = (kTorusMinor - dRadius) / 3.0;
    const V3d centre =
        radial * kTorusMajor + side * random.Uniform(-dRoom, dRoom) + other * random.Uniform(-dRoom, dRoom);
    AddCylinder(mesh, {side, other, axis}, centre, dRadius, dLength, 64);
}

// ---- Import, reference and checks --------------------------------------------------------

bool WriteSTL(const std::string& sPath, const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned char> out(80, ' ');
    const uint32_t nFacets = mesh.GetTriangleCount();
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<unsigned char>((nFacets >> (8 * i)) & 0xFF));
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        float vRecord[12] = {0, 0, 0};
        const unsigned* c = mesh.GetTriangleVertexIDs(t);
        for (int k = 0; k < 3; ++k) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(c[k]);
            for (int a = 0; a < 3; ++a) {
                vRecord[3 + 3 * k + a] = p[a];
            }
        }
        const size_t nAt = out.size();
        out.resize(nAt + 50, 0);
        std::memcpy(out.data() + nAt, vRecord, sizeof(vRecord));
    }
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    if (pFile == nullptr) {
        return false;
    }
    const bool bWritten = std::fwrite(out.data(), 1, out.size(), pFile) == out.size();
    return std::fclose(pFile) == 0 && bWritten;
}

// The mesh written as a binary STL and read back as the program imports a
// file (its y axis up), or null where that failed.
std::shared_ptr<xgm::GSurface> AsImported(const xgm::VFTriangleMesh& mesh)
{
    char szFolder[] = "/tmp/fennic_fine_scale_bench_XXXXXX";
    if (mkdtemp(szFolder) == nullptr) {
        return nullptr;
    }
    const std::string sPath = std::string(szFolder) + "/part.stl";
    std::shared_ptr<xgm::GSurface> pSurface;
    if (WriteSTL(sPath, mesh)) {
        xgm::MeshFileReader reader(std::wstring(sPath.begin(), sPath.end()));
        if (reader.Read() && reader.GetMeshCount() == 1) {
            pSurface = reader.GetMesh(0);
            xgm::XForm3d turn;
            turn.SetRotation(Wm4::Matrix3d(1, 0, 0, 0, 0, 1, 0, -1, 0));
            xgm::MeshTransform transform;
            transform.Set(turn);
            transform.Apply(*pSurface, true);
            pSurface->GetOctree().Rebuild();
        }
    }
    std::remove(sPath.c_str());
    rmdir(szFolder);
    return pSurface;
}

std::shared_ptr<xgm::GSurface> CopyOf(const xgm::GSurface& surface)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    *pSurface->GetMesh() = *surface.GetMesh();
    pSurface->GetOctree().Rebuild();
    return pSurface;
}


// CGAL's exact corefinement's volume for the operation, or NaN where it
// gave none.
double ExactVolume(const xgm::VFTriangleMesh& target, const xgm::VFTriangleMesh& tool, int nOperation)
{
    CgalMesh a = ToCgal(target), b = ToCgal(tool), out;
    bool bValid = false;
    switch (nOperation) {
    case 0:
        bValid = PMP::corefine_and_compute_union(a, b, out);
        break;
    case 1:
        bValid = PMP::corefine_and_compute_difference(a, b, out);
        break;
    default:
        bValid = PMP::corefine_and_compute_intersection(a, b, out);
        break;
    }
    return bValid && CGAL::is_closed(out) ? PMP::volume(out) : std::nan("");
}



// What ended a refused boolean, where the operator has that bound (-1 where
// it has none) and tells its finest level refined (-1 where it does not).
template <class Op>
auto ComputationBound(const Op& op, int) -> decltype(op.GetComputationBudgetExceeded(), double())
{
    return op.GetComputationBudgetExceeded() ? 1.0 : 0.0;
}
template <class Op>
double ComputationBound(const Op&, long)
{
    return -1.0;
}
template <class Op>
auto FinestLevel(const Op& op, int) -> decltype(op.GetFinestLevelRefined(), double())
{
    return double(op.GetFinestLevelRefined());
}
template <class Op>
double FinestLevel(const Op&, long)
{
    return -1.0;
}

fc::ToolManParallelJobManager2& Jobs()
{
    static fc::ToolManParallelJobManager2 jobs((int)benchenv::EnvSize("FENNIC_BOOLEAN_BENCH_THREADS", 1));
    return jobs;
}

// ---- The runs ------------------------------------------------------------------------------

using AddPart = void (*)(xgm::VFTriangleMesh&, uint64_t);

// Args: seed, Target Length Scale x 1000, Post Reduce.
void RunPair(benchmark::State& state, const xgm::VFTriangleMesh& model, AddPart addPart)
{
    const uint64_t nSeed = uint64_t(state.range(0));
    const float fScale = float(state.range(1)) / 1000.0f;
    const bool bPostReduce = state.range(2) != 0;
    const int nOperation = int(nSeed % 3);
    xgm::VFTriangleMesh part;
    addPart(part, nSeed);
    const std::shared_ptr<xgm::GSurface> pModel = AsImported(model), pPart = AsImported(part);
    if (pModel == nullptr || pPart == nullptr) {
        state.SkipWithError("a part's STL could not be written and read back");
        return;
    }
    const double dExact = ExactVolume(*pModel->GetMesh(), *pPart->GetMesh(), nOperation);
    for (auto _ : state) {
        auto pTarget = CopyOf(*pModel);
        auto pTool = CopyOf(*pPart);
        auto pOp = std::make_unique<xgm::MeshBoolean>();
        pOp->m_pJobManager = &Jobs();
        pOp->SetOperationType(nOperation);
        pOp->SetPreserveGroupBoundaryEdges(true);
        pOp->SetPostReduce(bPostReduce);
        pOp->SetSolutionType(1);
        pOp->SetMaxRefineDepth(2);
        pOp->SetPreviewIterations(2);
        pOp->SetTargetLengthScale(fScale);
        pOp->SetUseIntersectionCurves(false);
        pOp->SetConstrainBoundaries(true);
        pOp->SetSurfaceA(pTarget);
        pOp->SetSurfaceB(pTool);
        pOp->SetFastPreview(true);
        pOp->SetTrackChanges(true);
        xgm::MeshChange change;
        const auto start = std::chrono::steady_clock::now();
        const bool bValid = pOp->Validate() && pOp->Validate_CompleteFastPreview() && pOp->ComputeResultChange(change);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        double dVolume = 0.0, dError = 0.0;
        bool bClosed = false;
        if (bValid) {
            change.Apply(*pTarget, true, false, false);
            dVolume = Volume(*pTarget->GetMesh());
            bClosed = Closed(*pTarget->GetMesh());
            dError = std::fabs(dVolume - dExact) / std::fabs(dExact);
        }
        const bool bRight = bValid && bClosed && dError <= 0.005;
        state.counters["op"] = nOperation;
        state.counters["right"] = bRight ? 1 : 0;
        state.counters["refused"] = bValid ? 0 : 1;
        state.counters["wrong"] = bValid && !bRight ? 1 : 0;
        state.counters["level_budget"] = pOp->GetRefineBudgetExceeded() ? 1 : 0;
        state.counters["computation_bound"] = ComputationBound(*pOp, 0);
        state.counters["refused_joins"] = double(pOp->GetRefusedJoins().size());
        state.counters["levels"] = pOp->GetLevelsTried();
        state.counters["finest"] = FinestLevel(*pOp, 0);
        state.counters["refined"] = pOp->GetRefinedRegionTriangles();
        state.counters["crease_work"] = double(pOp->GetCreaseWorkDone());
        state.counters["volume"] = dVolume;
        state.counters["exact"] = dExact;
        state.counters["error"] = dError;
        state.counters["closed"] = bClosed ? 1 : 0;
        state.counters["faces"] = bValid ? double(pTarget->GetMesh()->GetTriangleCount()) : 0.0;
    }
}

const xgm::VFTriangleMesh& TheSphere()
{
    static const xgm::VFTriangleMesh sphere = [] {
        xgm::VFTriangleMesh mesh;
        AddIcosphere(mesh, kSphereRadius, 4);
        return mesh;
    }();
    return sphere;
}

const xgm::VFTriangleMesh& TheTorus()
{
    static const xgm::VFTriangleMesh torus = [] {
        xgm::VFTriangleMesh mesh;
        AddTorus(mesh, kTorusMajor, kTorusMinor, 250, 100);
        return mesh;
    }();
    return torus;
}

void BM_FineScaleSphereBox(benchmark::State& state)
{
    RunPair(state, TheSphere(), AddCrossingBox);
}

void BM_FineScaleTorusCylinder(benchmark::State& state)
{
    RunPair(state, TheTorus(), AddCylinderThroughTube);
}

void SphereBoxPairs(benchmark::internal::Benchmark* b)
{
    for (int nSeed = 1; nSeed <= 120; ++nSeed) {
        b->Args({nSeed, 100, 1});
    }
    for (int nSeed = 1; nSeed <= 36; ++nSeed) {
        b->Args({nSeed, 117, 0});
    }
    for (int nSeed = 1; nSeed <= 120; ++nSeed) {
        b->Args({nSeed, 1000, 1});
    }
}

void TorusCylinderPairs(benchmark::internal::Benchmark* b)
{
    for (int nSeed = 1; nSeed <= 12; ++nSeed) {
        b->Args({nSeed, 500, 1});
    }
    for (int nSeed = 1; nSeed <= 12; ++nSeed) {
        b->Args({nSeed, 1000, 1});
    }
}

}  // namespace

BENCHMARK(BM_FineScaleSphereBox)
    ->Apply(SphereBoxPairs)
    ->ArgNames({"seed", "scale_x1000", "post_reduce"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FineScaleTorusCylinder)
    ->Apply(TorusCylinderPairs)
    ->ArgNames({"seed", "scale_x1000", "post_reduce"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
