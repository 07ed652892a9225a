// Seeding of the support forest generator and its segment clearance tests on
// a bumpy ball of about 100k triangles floating over the ground, with about
// 2,000 tips on its underside. The ray part of the clearance test (is there a
// hit of the object strictly between a and b) runs side by side with CGAL's
// AABB_tree (do_intersect with a Segment_3) on the same segments.
//
//   BM_InitializeGraph         tips, object and ground terminators (the ground
//                              visibility job on the tool framework's
//                              threaded job manager)
//   BM_SegmentBlocked          the whole clearance test (ray, then the post
//                              volume against the object's octree)
//   BM_SegmentRay_Octree       the ray part on the object's octree
//   BM_SegmentRay_CgalAabbTree the same segments through CGAL
//   BM_Generate/<workers>      a whole run on 1 and 8 workers, with each
//                              stage's seconds as counters: sampling
//                              (InitializeGraph), growth (GrowForest), pruning
//                              (both series of passes), optimisation (20
//                              rounds; its forces job is the part spread over
//                              the workers), struts (threshold 27, the middle
//                              of the strut density range) with bracing when
//                              the policy asks for it, and meshes
//                              (GenerateSupportMeshes)
// Counters: blocked (segments reported blocked); mismatches (ray verdicts
// that differ from CGAL's).
//
// Sizes: FENNIC_SUPPORT_BENCH_TRIANGLES (default 100000), FENNIC_SUPPORT_BENCH_TIPS
// (default 2000), FENNIC_SUPPORT_BENCH_THREADS (default 8).

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchEnv.h"
#include "Core/ToolManParallelJobManager2.h"
#include "fabrication/ISupportGeometryGenerator.h"
#include "fabrication/SupportGenPolicy.h"
#include "fabrication/SupportForestGenerator.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace {

using V3f = Wm4::Vector3f;
using Kernel = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;

struct Scene
{
    std::shared_ptr<xgm::GSurface> pSurface;
    std::vector<xgm::SupportForestGenerator::TipRecord> vTips;
    std::vector<std::pair<V3f, V3f>> vSegments;
    CgalTriangles cgalTriangles;
};

// The ball: radius 20 around (0, 30, 0), its surface rippled by 1.
const Scene& TheScene()
{
    static const std::unique_ptr<Scene> scene = [] {
        auto s = std::make_unique<Scene>();
        s->pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *s->pSurface->GetMesh();
        const size_t nWanted = benchenv::EnvSize("FENNIC_SUPPORT_BENCH_TRIANGLES", 100000);
        xgm::SphereGenerator sphere;
        sphere.m_nStacks = std::max(3, static_cast<int>(std::sqrt(nWanted / 4.0)));
        sphere.m_nSlices = 2 * sphere.m_nStacks;
        sphere.m_fRadius = 20.0f;
        sphere.Generate(mesh);
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (!mesh.IsVertex(v)) {
                continue;
            }
            V3f p = mesh.GetVertexRef(v);
            V3f u = p;
            u.Normalize();
            const float r = 20.0f + std::sin(3 * u.X() + 1) * std::sin(4 * u.Y()) * std::sin(5 * u.Z() + 2);
            mesh.SetVertex(v, u * r + V3f(0, 30, 0));
        }
        MeshUtils::EstimateNormals(mesh, 0, false);
        s->pSurface->UpdateSpatialStructures(false, true, false);

        // Tips: centroids of down-facing triangles, evenly picked.
        std::vector<unsigned> vDown;
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            if (!mesh.IsTriangle(t)) {
                continue;
            }
            V3f p[3];
            mesh.GetTriVertices(t, p);
            s->cgalTriangles.emplace_back(Kernel::Point_3(p[0].X(), p[0].Y(), p[0].Z()),
                                          Kernel::Point_3(p[1].X(), p[1].Y(), p[1].Z()),
                                          Kernel::Point_3(p[2].X(), p[2].Y(), p[2].Z()));
            V3f n = (p[1] - p[0]).Cross(p[2] - p[0]);
            n.Normalize();
            if (n.Y() < -0.7f) {
                vDown.push_back(t);
            }
        }
        const size_t nTips = std::min(vDown.size(), benchenv::EnvSize("FENNIC_SUPPORT_BENCH_TIPS", 2000));
        for (size_t i = 0; i < nTips; ++i) {
            const unsigned t = vDown[i * vDown.size() / nTips];
            V3f p[3];
            mesh.GetTriVertices(t, p);
            s->vTips.push_back({0.0f, (p[0] + p[1] + p[2]) / 3.0f, t, 0xFFFFFFFFu});
        }
        // Segments of the kind growth tests: from 1 below each tip down to the
        // ground, and toward random points around and under the ball (some
        // through it).
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-30.0f, 30.0f), height(0.0f, 60.0f);
        for (const auto& tip : s->vTips) {
            const V3f a = tip.vPosition - V3f(0, 1, 0);
            s->vSegments.emplace_back(a, V3f(a.X(), 0, a.Z()));
            s->vSegments.emplace_back(a, V3f(spread(random), height(random), spread(random)));
        }
        return s;
    }();
    return *scene;
}

const CgalTree& TheCgalTree()
{
    static const std::unique_ptr<CgalTree> tree = [] {
        const Scene& scene = TheScene();
        auto t = std::make_unique<CgalTree>(scene.cgalTriangles.begin(), scene.cgalTriangles.end());
        t->build();
        return t;
    }();
    return *tree;
}

std::unique_ptr<xgm::SupportForestGenerator> MakeGenerator(xgm::IParallelJobManager* pManager)
{
    const Scene& scene = TheScene();
    auto pGen = std::make_unique<xgm::SupportForestGenerator>();
    pGen->m_pSurface = scene.pSurface;
    pGen->m_GroundFrame = xgm::Frame3f(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, -1), V3f(0, 1, 0));
    pGen->m_pJobManager = pManager;
    pGen->m_fMillimetre = 1.0f;
    pGen->m_fLayerHeight = 0.2f;
    pGen->m_fPostRadius = 1.5f;
    pGen->m_fTipRadius = 0.25f;
    pGen->m_fTipHeight = 1.0f;
    pGen->m_fDiscRadius = 4.0f;
    pGen->m_fDiscHeight = 0.5f;
    pGen->m_fClearance = 0.5f;
    return pGen;
}

// The octree's ray verdict: a hit strictly between a and b.
bool OctreeRayBlocked(xgm::IMeshOctree& octree, const V3f& a, const V3f& b)
{
    V3f d = b - a;
    const float L = d.Length();
    if (!(L > 1e-6f)) {
        return false;
    }
    d.Normalize();
    V3f vHit;
    unsigned tHit = 0;
    return octree.FindAnyRayIntersection(a, d, vHit, tHit, L) && (vHit - a).Dot(d) < L;
}

bool CgalRayBlocked(const V3f& a, const V3f& b)
{
    return TheCgalTree().do_intersect(
        Kernel::Segment_3(Kernel::Point_3(a.X(), a.Y(), a.Z()), Kernel::Point_3(b.X(), b.Y(), b.Z())));
}

void BM_InitializeGraph(benchmark::State& state)
{
    const Scene& scene = TheScene();
    fc::ToolManParallelJobManager2 jobs(static_cast<int>(benchenv::EnvSize("FENNIC_SUPPORT_BENCH_THREADS", 8)));
    size_t nNodes = 0;
    for (auto _ : state) {
        auto pGen = MakeGenerator(&jobs);
        pGen->m_vTips = scene.vTips;
        pGen->SortTips();
        pGen->SetSupportGraph(std::make_shared<xgm::SupportPostGraph>());
        pGen->InitializeGraph();
        nNodes = pGen->GetSupportGraph()->Nodes.size();
    }
    state.counters["triangles"] = static_cast<double>(scene.cgalTriangles.size());
    state.counters["tips"] = static_cast<double>(scene.vTips.size());
    state.counters["nodes"] = static_cast<double>(nNodes);
}

void BM_SegmentBlocked(benchmark::State& state)
{
    const Scene& scene = TheScene();
    auto pGen = MakeGenerator(nullptr);
    size_t nBlocked = 0;
    for (auto _ : state) {
        nBlocked = 0;
        for (const auto& s : scene.vSegments) {
            nBlocked += pGen->IsSegmentBlocked(s.first, s.second, xgm::SupportForestGenerator::PostSegment, -1.0f);
        }
    }
    state.counters["segments"] = static_cast<double>(scene.vSegments.size());
    state.counters["blocked"] = static_cast<double>(nBlocked);
}

void BM_SegmentRay_Octree(benchmark::State& state)
{
    const Scene& scene = TheScene();
    xgm::IMeshOctree& octree = scene.pSurface->GetOctree();
    octree.GetRootBounds();
    size_t nBlocked = 0, nMismatches = 0;
    for (auto _ : state) {
        nBlocked = 0;
        for (const auto& s : scene.vSegments) {
            nBlocked += OctreeRayBlocked(octree, s.first, s.second);
        }
    }
    for (const auto& s : scene.vSegments) {
        nMismatches += OctreeRayBlocked(octree, s.first, s.second) != CgalRayBlocked(s.first, s.second);
    }
    state.counters["blocked"] = static_cast<double>(nBlocked);
    state.counters["mismatches"] = static_cast<double>(nMismatches);
}

void BM_SegmentRay_CgalAabbTree(benchmark::State& state)
{
    const Scene& scene = TheScene();
    TheCgalTree();
    size_t nBlocked = 0;
    for (auto _ : state) {
        nBlocked = 0;
        for (const auto& s : scene.vSegments) {
            nBlocked += CgalRayBlocked(s.first, s.second);
        }
    }
    state.counters["blocked"] = static_cast<double>(nBlocked);
}

// Counts the meshes and their triangles.
class CountingSink : public xgm::ISupportGeometryGenerator
{
public:
    bool GenerateGeometry(const xgm::VFTriangleMesh& mesh, std::shared_ptr<xgm::SurfaceChange>, int& nGroupID) override
    {
        nGroupID = static_cast<int>(nMeshes++);
        nTriangles += mesh.GetTriangleCount();
        return true;
    }
    size_t nMeshes = 0;
    size_t nTriangles = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Generate(benchmark::State& state)
{
    const Scene& scene = TheScene();
    fc::ToolManParallelJobManager2 jobs(static_cast<int>(state.range(0)));
    double fSampling = 0.0, fGrowth = 0.0, fPruning = 0.0, fOptimisation = 0.0, fStruts = 0.0, fMeshes = 0.0;
    const auto prune = [](xgm::SupportForestGenerator& gen) {
        for (int nPass = 1; nPass <= 5 && gen.PruneBranches(""); ++nPass) {
        }
    };
    size_t nNodes = 0, nMeshes = 0, nTriangles = 0;
    for (auto _ : state) {
        CountingSink sink;
        auto pGen = MakeGenerator(&jobs);
        pGen->m_pGeometrySink = &sink;
        pGen->m_vTips = scene.vTips;
        pGen->SortTips();
        pGen->SetSupportGraph(std::make_shared<xgm::SupportPostGraph>());
        auto start = std::chrono::steady_clock::now();
        pGen->InitializeGraph();
        fSampling += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        pGen->GrowForest();
        fGrowth += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        prune(*pGen);
        fPruning += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        pGen->m_nOptimizeRounds = 20;
        pGen->OptimizateSupportGraph2();
        fOptimisation += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        prune(*pGen);
        fPruning += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        pGen->m_nStrutThreshold = 27;
        pGen->GenerateStruts();
        const float fBraceSpacing = pGen->m_pPolicy->GetBraceSpacing();
        if (fBraceSpacing > 1.0f && fBraceSpacing < 100.0f) {
            pGen->GenerateBracing();
        }
        fStruts += SecondsSince(start);
        start = std::chrono::steady_clock::now();
        pGen->GenerateSupportMeshes(nullptr);
        fMeshes += SecondsSince(start);
        nNodes = pGen->GetSupportGraph()->Nodes.size();
        nMeshes = sink.nMeshes;
        nTriangles = sink.nTriangles;
    }
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["sampling_s"] = fSampling / n;
    state.counters["growth_s"] = fGrowth / n;
    state.counters["pruning_s"] = fPruning / n;
    state.counters["optimisation_s"] = fOptimisation / n;
    state.counters["struts_bracing_s"] = fStruts / n;
    state.counters["meshes_s"] = fMeshes / n;
    state.counters["tips"] = static_cast<double>(scene.vTips.size());
    state.counters["nodes"] = static_cast<double>(nNodes);
    state.counters["meshes"] = static_cast<double>(nMeshes);
    state.counters["mesh_triangles"] = static_cast<double>(nTriangles);
}

}  // namespace

BENCHMARK(BM_Generate)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InitializeGraph)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SegmentBlocked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentRay_Octree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SegmentRay_CgalAabbTree)->Unit(benchmark::kMillisecond);
