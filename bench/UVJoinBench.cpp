// The UV join mesher side by side with CGAL's Constrained_Delaunay_triangulation_2
// on the same constraint set, in one run.
//
// Input: a region of about 50,000 vertices (a square grid over UV [0, 1]^2 on
// a gently curved surface; FENNIC_UV_JOIN_BENCH_VERTICES changes it; argument 1
// jitters the inner grid points) and a
// pasted disc whose boundary loop has 2,000 vertices
// (FENNIC_UV_JOIN_BENCH_LOOP) on a circle of radius 0.3 about the centre, a
// fan around one middle vertex.
//
//   BM_UVJoinMesher       the whole join: triangulating every region vertex
//                         and the loop, removing outside and hole, placing
//                         the loop points through a mesh mask over the
//                         region, inserting and welding the pasted disc
//   BM_Delaunay2Only      the library's triangulation step alone, same points,
//                         constraints and hole seed
//   BM_CgalConstrainedDelaunay2
//                         CGAL: inserting the same points (range insertion),
//                         the region's boundary and the pasted loop as
//                         constraints, then marking the faces between them
//                         (nesting-level flood as in CGAL's own example)
//
// Counters: ring_triangles (triangles between the region boundary and the
// loop), points.

#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <chrono>
#include <cmath>
#include <list>
#include <random>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/Delaunay2.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/UVJoinMesher.h"
#include "mesh_processing/VFMeshMask.h"

namespace {

using Clock = std::chrono::steady_clock;
using V2 = Wm4::Vector2f;
using V3 = Wm4::Vector3f;

constexpr double kPi = 3.14159265358979323846;

struct Input
{
    xgm::VFTriangleMesh region;
    xgm::VFTriangleMesh paste;
    std::vector<unsigned> regionLoop;
    std::vector<unsigned> pasteLoop;
    V2 vSeed;
};

// bJitter moves every inner grid point by up to 0.15 of a cell each way (a fixed
// sequence: no four points cocircular, every UV triangle still counter-clockwise).
const Input& GetInput(bool bJitter)
{
    static Input* pInputs[2] = {nullptr, nullptr};
    Input*& pInput = pInputs[bJitter ? 1 : 0];
    if (pInput != nullptr) {
        return *pInput;
    }
    pInput = new Input();
    Input& in = *pInput;
    std::mt19937 random(17);
    std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
    const size_t nVertices = benchenv::EnvSize("FENNIC_UV_JOIN_BENCH_VERTICES", 50000);
    const size_t nLoop = benchenv::EnvSize("FENNIC_UV_JOIN_BENCH_LOOP", 2000);
    const unsigned n = static_cast<unsigned>(std::lround(std::sqrt(static_cast<double>(nVertices)))) - 1;

    in.region.AppendUVSet();
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            V2 uv(float(i) / float(n), float(j) / float(n));
            if (bJitter && i > 0 && j > 0 && i < n && j < n) {
                uv += V2(jitter(random), jitter(random)) / float(n);
            }
            const unsigned v = in.region.AppendVertex(V3(uv[0], uv[1], 0.1f * std::sin(3.0f * uv[0]) * uv[1]));
            in.region.SetUVAndGrow(v, 0, uv);
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            in.region.AppendTriangle(a, b, d);
            in.region.AppendTriangle(a, d, c);
        }
    }

    // The disc: a centre and nLoop rim points, counter-clockwise in UV. The rim
    // is turned by half a step so that no rim point meets a grid point.
    in.paste.AppendUVSet();
    const unsigned nCentre = in.paste.AppendVertex(V3(0.5f, 0.5f, 0.5f));
    in.paste.SetUVAndGrow(nCentre, 0, V2(0.5f, 0.5f));
    std::vector<unsigned> rim;
    for (size_t k = 0; k < nLoop; ++k) {
        const double a = 2.0 * kPi * (double(k) + 0.37) / double(nLoop);
        const V2 uv(float(0.5 + 0.3 * std::cos(a)), float(0.5 + 0.3 * std::sin(a)));
        const unsigned v = in.paste.AppendVertex(V3(uv[0], uv[1], 0.5f));
        in.paste.SetUVAndGrow(v, 0, uv);
        rim.push_back(v);
    }
    for (size_t k = 0; k < nLoop; ++k) {
        in.paste.AppendTriangle(nCentre, rim[k], rim[(k + 1) % nLoop]);
    }

    std::vector<std::vector<unsigned>> loops;
    MeshUtils::FindBoundaryLoops(in.region, loops);
    in.regionLoop = loops.at(0);
    loops.clear();
    MeshUtils::FindBoundaryLoops(in.paste, loops);
    in.pasteLoop = loops.at(0);
    // The join mesher's own seed: the centroid of the pasted triangle on the
    // loop's first edge.
    V2 uv0, uv1;
    in.paste.GetUV(in.pasteLoop[0], 0, uv0);
    in.paste.GetUV(in.pasteLoop[1], 0, uv1);
    in.vSeed = (V2(0.5f, 0.5f) + uv0 + uv1) * 0.33333334f;
    return in;
}

void BM_UVJoinMesher(benchmark::State& state)
{
    Input& in = const_cast<Input&>(GetInput(state.range(0) != 0));
    xgm::VFMeshMask projector;
    projector.InitializeFromUVs(&in.region, false);
    unsigned nRing = 0;
    for (auto _ : state) {
        xgm::UVJoinMesher joiner;
        const auto t0 = Clock::now();
        joiner.SetRegionMesh(&in.region);
        joiner.SetPasteMesh(&in.paste);
        joiner.SetProjector(&projector);
        const bool bOK = joiner.Compute();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!bOK) {
            state.SkipWithError("UVJoinMesher::Compute failed");
            return;
        }
        nRing = joiner.GetJoinedMesh().GetTriangleCount() - in.paste.GetTriangleCount();
    }
    state.counters["ring_triangles"] = nRing;
    state.counters["points"] = double(in.region.GetVertexCount() + in.pasteLoop.size());
}

void BM_Delaunay2Only(benchmark::State& state)
{
    const Input& in = GetInput(state.range(0) != 0);
    unsigned nRing = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        xgm::Delaunay2<double> delaunay;
        for (unsigned v = 0; v < in.region.GetMaxVertexID(); ++v) {
            V2 uv;
            in.region.GetUV(v, 0, uv);
            delaunay.AddVertex(Wm4::Vector2d(uv[0], uv[1]), int(v) + 10);
        }
        for (size_t i = 0; i < in.regionLoop.size(); ++i) {
            delaunay.AddConstraintEdge(int(in.regionLoop[i]), int(in.regionLoop[(i + 1) % in.regionLoop.size()]));
        }
        const int nFirst = int(in.region.GetMaxVertexID());
        for (size_t i = 0; i < in.pasteLoop.size(); ++i) {
            V2 uv;
            in.paste.GetUV(in.pasteLoop[i], 0, uv);
            delaunay.AddVertex(Wm4::Vector2d(uv[0], uv[1]), nFirst + int(i) + 10);
        }
        for (size_t i = 0; i < in.pasteLoop.size(); ++i) {
            delaunay.AddConstraintEdge(nFirst + int(i), nFirst + int((i + 1) % in.pasteLoop.size()));
        }
        delaunay.AddHoleSeed(Wm4::Vector2d(in.vSeed[0], in.vSeed[1]));
        xgm::Delaunay2Settings<double> settings;
        settings.bRemoveOutside = true;
        settings.fEpsilon = 2.220446049250313e-16;
        settings.nQueryType = xgm::Delaunay2Settings<double>::QueryReal;
        delaunay.SetSettings(settings);
        const bool bOK = delaunay.Compute();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!bOK) {
            state.SkipWithError("Delaunay2::Compute failed");
            return;
        }
        nRing = unsigned(delaunay.GetSimplexQuantity());
    }
    state.counters["ring_triangles"] = nRing;
}

// ---- CGAL ------------------------------------------------------------------------------------

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
struct FaceInfo
{
    int nesting_level = -1;
    bool InDomain() const { return nesting_level % 2 == 1; }
};
using Vb = CGAL::Triangulation_vertex_base_2<Kernel>;
using Fbb = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using Fb = CGAL::Constrained_triangulation_face_base_2<Kernel, Fbb>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;

// Flood from the infinite face: every constraint crossed adds one nesting level.
void MarkDomains(CDT& cdt)
{
    for (CDT::Face_handle f : cdt.all_face_handles()) {
        f->info().nesting_level = -1;
    }
    std::list<CDT::Edge> border;
    auto Mark = [&](CDT::Face_handle start, int nLevel) {
        if (start->info().nesting_level != -1) {
            return;
        }
        std::list<CDT::Face_handle> queue;
        queue.push_back(start);
        while (!queue.empty()) {
            CDT::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info().nesting_level != -1) {
                continue;
            }
            f->info().nesting_level = nLevel;
            for (int i = 0; i < 3; ++i) {
                CDT::Edge e(f, i);
                CDT::Face_handle n = f->neighbor(i);
                if (n->info().nesting_level == -1) {
                    if (cdt.is_constrained(e)) {
                        border.push_back(e);
                    } else {
                        queue.push_back(n);
                    }
                }
            }
        }
    };
    Mark(cdt.infinite_face(), 0);
    while (!border.empty()) {
        CDT::Edge e = border.front();
        border.pop_front();
        CDT::Face_handle n = e.first->neighbor(e.second);
        if (n->info().nesting_level == -1) {
            Mark(n, e.first->info().nesting_level + 1);
        }
    }
}

void BM_CgalConstrainedDelaunay2(benchmark::State& state)
{
    const Input& in = GetInput(state.range(0) != 0);
    std::vector<CDT::Point> regionPoints, loopPoints;
    for (unsigned v = 0; v < in.region.GetMaxVertexID(); ++v) {
        V2 uv;
        in.region.GetUV(v, 0, uv);
        regionPoints.emplace_back(uv[0], uv[1]);
    }
    for (unsigned a : in.pasteLoop) {
        V2 uv;
        in.paste.GetUV(a, 0, uv);
        loopPoints.emplace_back(uv[0], uv[1]);
    }
    size_t nRing = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CDT cdt;
        cdt.insert(regionPoints.begin(), regionPoints.end());
        std::vector<CDT::Point> boundary;
        for (unsigned v : in.regionLoop) {
            boundary.push_back(regionPoints[v]);
        }
        cdt.insert_constraint(boundary.begin(), boundary.end(), true);
        cdt.insert_constraint(loopPoints.begin(), loopPoints.end(), true);
        MarkDomains(cdt);
        size_t nInDomain = 0;
        for (CDT::Face_handle f : cdt.finite_face_handles()) {
            nInDomain += f->info().InDomain() ? 1 : 0;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        nRing = nInDomain;
    }
    state.counters["ring_triangles"] = double(nRing);
    state.counters["points"] = double(regionPoints.size() + loopPoints.size());
}

}  // namespace

// Argument: 0 the regular grid, 1 the jittered one.
BENCHMARK(BM_UVJoinMesher)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Arg(0)->Arg(1);
BENCHMARK(BM_Delaunay2Only)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Arg(0)->Arg(1);
BENCHMARK(BM_CgalConstrainedDelaunay2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Arg(0)->Arg(1);
