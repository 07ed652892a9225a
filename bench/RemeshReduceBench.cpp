// Edge-collapse reduction and region remeshing: speed and the quality of what
// comes out.
//
// Reduction: a closed, bumpy geodesic sphere of 250k, 1M and 4M triangles
// (radius about 1, in mm) is reduced to a tenth of its triangles by
// xgm::MeshReducer, by the Reduce tool's region operator xgm::SurfaceReducer
// (the whole surface as one region) and, on the same input in the same run,
// by OpenMesh's
// DecimaterT in its usual configuration (quadric module without an error
// bound, plus the normal-flipping module) and by meshoptimizer's
// meshopt_simplify (no error bound, so it aims at the same count). The three
// run one after the other for each input, so each comparison is made under
// the same machine load. Each size runs twice: at the origin and moved to
// (100, 100, 10) mm, where a part sits on a print bed; the result should not
// depend on it. Only the reduction itself is timed (for OpenMesh: module
// set-up, initialisation and decimation; its garbage collection is reported
// apart as gc_ms, since our mesh is not compacted).
//
// Remeshing: xgm::MeshRefinement in the region-remesh configuration (lengths
// 0.8 L to 4/3 L, flip mode 1, no normal flips, fixed boundary, preserved
// ROI border) on a cap of about 20k triangles of a latitude-longitude
// sphere, and on the whole of a 200k-triangle one; L is the mean length of
// the region's edges before remeshing. Each RefineStep is timed. A third case
// runs single RefineSteps on a 2k-triangle bump of a geodesic sphere, the way
// a sculpting brush refines after each stroke segment (the ROI may grow).
//
// Remeshing beside CGAL: ten region-remesh steps of xgm::MeshRefinement (as
// configured above; again with SetTangentialSmoothing; with that and
// SetCollapseWithinMaxLength; with those and SetAngleImprovement; and the
// last once more at 0.89 L, the mean edge length CGAL's result comes to) and
// CGAL's Polygon_mesh_processing::isotropic_remeshing with ten iterations at
// the same target length L, on a closed 1M-triangle torus (R 20 mm, r 8 mm,
// grid cells twice as long around the ring as around the tube; L the mean
// edge length), on the half at x > 0 of a 200k- and of a 400k-triangle one (a
// region of 100k and of 200k triangles) and on the polar cap of a
// latitude-longitude sphere of 1M triangles (its fifth of the bands nearest
// the pole, 200k triangles; FENNIC_REMESH_CAP_SPHERE_TRIANGLES), whose
// borders all keep (CGAL: protect_constraints). The Remesh tool's region operator
// xgm::SurfaceRemesher (goal 2 at L, ten rounds, then its fairing rounds) runs
// on the same inputs, from region set-up to the region replaced in the
// surface; once more at 0.89 L, where its result came to the density of
// CGAL's on the torus, and after CGAL's case at the length whose result has
// the triangle count nearest CGAL's on that input (MatchedToCgal: the factor
// found by an untimed bisection, as length_factor, and CGAL's count, as
// cgal_tris). They alternate, repetition after
// repetition (FENNIC_REMESH_REPETITIONS, default 2). Timed: thread CPU time
// of the remeshing alone (the machine is shared). held_MB and peak_MB are
// heap bytes from every operator new of this program, over the state before
// the run: what the result holds afterwards and the highest point on the way.
// Also: under_30deg_pct (triangles of the region with an angle below 30
// degrees), volume_change_pct of the whole closed mesh, mean_edge_per_L, in_range
// and edge_spread (standard deviation over mean of the lengths) over the
// region's interior edges, under_1deg (triangles with an
// angle below one degree) and under_1deg_all_on_border (of those, the ones
// whose three corners are vertices of the input region's border).
//
// Counters of every run:
//   tris          triangles of the result (for remeshing: of the ROI)
//   min_angle     smallest triangle angle of the result (region), degrees
//   hausdorff     symmetric distance to the input, sampled: the vertices and
//                 triangle centroids of each side to the nearest point of the
//                 other surface (a triangle bounding-volume tree per mesh)
//   rms           root mean square of the same sampled distances
//   mean          mean of the same sampled distances
//   inverted      result triangles whose normal points against the normal of
//                 the input triangle nearest to their centroid
//   mean_vertices_to_input, mean_centroids_to_input, mean_vertices_to_result,
//   mean_centroids_to_result
//                 the mean split by sample kind and direction
// Remeshing beside CGAL on a torus also: torus_vertex_offset (mean distance
// of the region's vertices from the exact torus the input samples).
// Remeshing also: ms_per_step, in_range (fraction of the region's interior
// edges with length in [0.8 L, 4/3 L]) and the same two for the input
// (min_angle_in, in_range_in).
//
// Sizes can be lowered for a quick run: FENNIC_REDUCE_BENCH_TRIANGLES (a
// single reduction input size instead of the three) and
// FENNIC_REMESH_BENCH_TRIANGLES (the whole-sphere remesh, default 200000).

// OpenMesh's property vectors trip a false -Wmaybe-uninitialized inside the
// standard allocator once inlined here; the state must be set before the
// standard headers come in.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModNormalFlippingT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#include <meshoptimizer.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Surface_mesh.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshReducer.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh/surface/GSurface.h"
#include "Operators/SurfaceReducer.h"
#include "Operators/SurfaceRemesher.h"
#include "spatial/IMeshBVTree.h"

namespace {

using V3 = Wm4::Vector3f;
using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;
using Clock = std::chrono::steady_clock;

constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kInvalid = xgm::IMesh::InvalidID;

double Seconds(Clock::time_point t0, Clock::time_point t1)
{
    return std::chrono::duration<double>(t1 - t0).count();
}

using benchenv::EnvSize;

// ---- Test shapes ----------------------------------------------------------------------------

// Radius of the bumpy sphere in direction d (unit): a few broad bumps plus a
// finer ripple, so that the reducers meet both flat-ish and curved regions.
float BumpyRadius(const V3& d)
{
    const double x = d.X(), y = d.Y(), z = d.Z();
    const double fBroad = 0.08 * std::sin(5.0 * x + 1.0) * std::sin(4.0 * y + 2.0) * std::sin(3.0 * z + 0.5);
    const double fRipple = 0.015 * std::sin(17.0 * x) * std::sin(19.0 * y + 1.0) * std::sin(13.0 * z + 2.0);
    return static_cast<float>(1.0 + fBroad + fRipple);
}

// Geodesic sphere: every face of an icosahedron cut into k^2 triangles by a
// barycentric grid, the grid points pushed out to the sphere (bumpy when
// asked). 20 k^2 triangles, 10 k^2 + 2 vertices. Grid points on shared
// icosahedron edges and corners are made once: a point is keyed by its
// integer barycentric weights on the icosahedron corners.
void BuildGeodesicSphere(xgm::VFTriangleMesh& mesh, unsigned k, bool bBumpy)
{
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    const double vCorners[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                    {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    unsigned nFaces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Wind every face outwards whatever the table says.
    for (auto& face : nFaces) {
        double e1[3], e2[3], c[3];
        for (int i = 0; i < 3; ++i) {
            e1[i] = vCorners[face[1]][i] - vCorners[face[0]][i];
            e2[i] = vCorners[face[2]][i] - vCorners[face[0]][i];
            c[i] = vCorners[face[0]][i] + vCorners[face[1]][i] + vCorners[face[2]][i];
        }
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        if (n[0] * c[0] + n[1] * c[1] + n[2] * c[2] < 0.0) {
            std::swap(face[1], face[2]);
        }
    }

    std::unordered_map<uint64_t, unsigned> vertexOfKey;
    vertexOfKey.reserve(static_cast<size_t>(10) * k * k + 2);
    mesh.Reserve(10 * k * k + 2, 20 * k * k);

    auto GridVertex = [&](const unsigned face[3], unsigned i, unsigned j) {
        struct Weight
        {
            unsigned nCorner, nWeight;
        };
        Weight w[3] = {{face[0], k - i - j}, {face[1], i}, {face[2], j}};
        std::sort(std::begin(w), std::end(w), [](const Weight& a, const Weight& b) {
            // Corners with weight 0 last, so that an edge point's key does
            // not depend on which face made it.
            if ((a.nWeight == 0) != (b.nWeight == 0)) {
                return a.nWeight != 0;
            }
            return a.nCorner < b.nCorner;
        });
        uint64_t nKey = 0;
        for (const Weight& e : w) {
            const uint64_t nPart = e.nWeight == 0 ? 0xFFFFu : ((uint64_t(e.nCorner) << 12) | e.nWeight);
            nKey = (nKey << 16) | nPart;
        }
        auto found = vertexOfKey.find(nKey);
        if (found != vertexOfKey.end()) {
            return found->second;
        }
        double p[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = (vCorners[face[0]][c] * (k - i - j) + vCorners[face[1]][c] * i + vCorners[face[2]][c] * j) / k;
        }
        V3 d(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        d.Normalize();
        const V3 vPosition = d * (bBumpy ? BumpyRadius(d) : 1.0f);
        const unsigned vID = mesh.AppendVertex(vPosition, &d);
        vertexOfKey.emplace(nKey, vID);
        return vID;
    };

    for (const auto& face : nFaces) {
        for (unsigned j = 0; j < k; ++j) {
            for (unsigned i = 0; i + j < k; ++i) {
                const unsigned a = GridVertex(face, i, j);
                const unsigned b = GridVertex(face, i + 1, j);
                const unsigned c = GridVertex(face, i, j + 1);
                mesh.AppendTriangle(a, b, c);
                if (i + j + 1 < k) {
                    mesh.AppendTriangle(b, GridVertex(face, i + 1, j + 1), c);
                }
            }
        }
    }
    if (bBumpy) {
        MeshUtils::EstimateNormals(mesh, 1, false);
    }
}

// Latitude-longitude sphere of radius 1 with about nTriangles triangles,
// twice as many slices as stacks: long thin triangles near the poles and
// valence-slices pole vertices, the kind of input a remesh has to clean up.
void BuildLatLongSphere(xgm::VFTriangleMesh& mesh, size_t nTriangles, int& nStacks, int& nSlices)
{
    nStacks = std::max(4, static_cast<int>(std::lround(std::sqrt(static_cast<double>(nTriangles) / 4.0))));
    nSlices = 2 * nStacks;
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(mesh);
}

std::vector<unsigned> AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vTris;
    vTris.reserve(mesh.GetTriangleCount());
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            vTris.push_back(tID);
        }
    }
    return vTris;
}

// ---- Quality measures -----------------------------------------------------------------------

double MinAngleDegrees(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTris)
{
    double fMin = 180.0;
    for (unsigned tID : vTris) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        V3 p[3];
        mesh.GetTriVertices(tID, p);
        for (int j = 0; j < 3; ++j) {
            const V3 u = p[(j + 1) % 3] - p[j];
            const V3 v = p[(j + 2) % 3] - p[j];
            const double fLu = u.Length(), fLv = v.Length();
            double fAngle = 0.0;
            if (fLu > 0.0 && fLv > 0.0) {
                const double fCos = std::max(-1.0, std::min(1.0, static_cast<double>(u.Dot(v)) / (fLu * fLv)));
                fAngle = std::acos(fCos) * 180.0 / kPi;
            }
            fMin = std::min(fMin, fAngle);
        }
    }
    return fMin;
}

// Fraction of the listed triangles with an angle below fDegrees.
double FractionUnderAngle(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTris, double fDegrees)
{
    size_t nTris = 0, nUnder = 0;
    for (unsigned tID : vTris) {
        if (mesh.IsTriangle(tID)) {
            ++nTris;
            nUnder += MinAngleDegrees(mesh, {tID}) < fDegrees ? 1 : 0;
        }
    }
    return nTris > 0 ? static_cast<double>(nUnder) / nTris : 0.0;
}

// Fraction of the edges whose two triangles are both in vTris that have a
// length within [fMin, fMax]; also gives the mean length of those edges.
double FractionInRange(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTris, double fMin,
                       double fMax, double* pMeanLength = nullptr, double* pSpread = nullptr)
{
    std::vector<char> inRegion(mesh.GetMaxTriangleID(), 0);
    for (unsigned tID : vTris) {
        inRegion[tID] = 1;
    }
    std::vector<char> seen(mesh.GetMaxEdgeID(), 0);
    size_t nEdges = 0, nInRange = 0;
    double fSum = 0.0, fSumSquares = 0.0;
    for (unsigned tID : vTris) {
        unsigned nTriEdges[3];
        if (!mesh.IsTriangle(tID) || !mesh.GetTriEdges(tID, nTriEdges)) {
            continue;
        }
        for (unsigned eID : nTriEdges) {
            if (seen[eID]) {
                continue;
            }
            seen[eID] = 1;
            unsigned nV[2], nT[2];
            mesh.GetEdge(eID, nV, nT);
            if (nT[0] == kInvalid || nT[1] == kInvalid || !inRegion[nT[0]] || !inRegion[nT[1]]) {
                continue;
            }
            V3 p[2];
            mesh.GetEdgeVertices(eID, p);
            const double fLength = (p[1] - p[0]).Length();
            ++nEdges;
            fSum += fLength;
            fSumSquares += fLength * fLength;
            if (fLength >= fMin && fLength <= fMax) {
                ++nInRange;
            }
        }
    }
    if (pMeanLength != nullptr) {
        *pMeanLength = nEdges > 0 ? fSum / nEdges : 0.0;
    }
    if (pSpread != nullptr) {
        // Standard deviation over mean of the edge lengths.
        const double fMean = nEdges > 0 ? fSum / nEdges : 0.0;
        const double fVariance = nEdges > 0 ? std::max(0.0, fSumSquares / nEdges - fMean * fMean) : 0.0;
        *pSpread = fMean > 0.0 ? std::sqrt(fVariance) / fMean : 0.0;
    }
    return nEdges > 0 ? static_cast<double>(nInRange) / nEdges : 0.0;
}

struct DistanceStats
{
    double fMax = 0.0;
    double fSumSquares = 0.0;
    double fSum = 0.0;
    size_t nSamples = 0;
    size_t nInverted = 0;
    // The vertex samples alone.
    double fVertexSum = 0.0;
    size_t nVertexSamples = 0;
};

// Distances from the vertices and centroids of the listed triangles of one
// mesh to the surface indexed by tree; centroid queries also compare the
// triangle's normal with the normal of the nearest triangle found.
void SampleDistances(const xgm::VFTriangleMesh& from, const std::vector<unsigned>& vTris, xgm::IMeshBVTree& tree,
                     DistanceStats& stats)
{
    const xgm::VFTriangleMesh& to = *tree.GetMesh();
    std::vector<char> vertexDone(from.GetMaxVertexID(), 0);
    auto Sample = [&](const V3& p, unsigned* ptNearest) {
        V3 vNearest;
        unsigned tNearest = kInvalid;
        if (!tree.FindNearestPoint(p, vNearest, tNearest)) {
            return;
        }
        const double fDistance = (p - vNearest).Length();
        stats.fMax = std::max(stats.fMax, fDistance);
        stats.fSumSquares += fDistance * fDistance;
        stats.fSum += fDistance;
        ++stats.nSamples;
        if (ptNearest != nullptr) {
            *ptNearest = tNearest;
        }
    };
    for (unsigned tID : vTris) {
        if (!from.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = from.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            if (!vertexDone[pTri[j]]) {
                vertexDone[pTri[j]] = 1;
                V3 p;
                from.GetVertex(pTri[j], p);
                const double fBefore = stats.fSum;
                const size_t nBefore = stats.nSamples;
                Sample(p, nullptr);
                stats.fVertexSum += stats.fSum - fBefore;
                stats.nVertexSamples += stats.nSamples - nBefore;
            }
        }
        unsigned tNearest = kInvalid;
        Sample(from.GetTriCentroid(tID), &tNearest);
        if (tNearest != kInvalid && from.GetTriNormal(tID).Dot(to.GetTriNormal(tNearest)) < 0.0f) {
            ++stats.nInverted;
        }
    }
}

// Symmetric sampled distance between a result region and an input region,
// each measured against the whole of the other mesh. Inverted triangles are
// counted on the result side only.
void ReportDistances(benchmark::State& state, const xgm::VFTriangleMesh& result,
                     const std::vector<unsigned>& vResultTris, xgm::IMeshBVTree& resultTree,
                     const xgm::VFTriangleMesh& input, const std::vector<unsigned>& vInputTris,
                     xgm::IMeshBVTree& inputTree)
{
    DistanceStats toInput, toResult;
    SampleDistances(result, vResultTris, inputTree, toInput);
    SampleDistances(input, vInputTris, resultTree, toResult);
    const size_t nSamples = toInput.nSamples + toResult.nSamples;
    state.counters["hausdorff"] = std::max(toInput.fMax, toResult.fMax);
    state.counters["rms"] = nSamples > 0 ? std::sqrt((toInput.fSumSquares + toResult.fSumSquares) / nSamples) : 0.0;
    state.counters["mean"] = nSamples > 0 ? (toInput.fSum + toResult.fSum) / nSamples : 0.0;
    state.counters["inverted"] = static_cast<double>(toInput.nInverted);
    auto Mean = [](double fSum, size_t n) { return n > 0 ? fSum / static_cast<double>(n) : 0.0; };
    state.counters["mean_vertices_to_input"] = Mean(toInput.fVertexSum, toInput.nVertexSamples);
    state.counters["mean_centroids_to_input"] =
        Mean(toInput.fSum - toInput.fVertexSum, toInput.nSamples - toInput.nVertexSamples);
    state.counters["mean_vertices_to_result"] = Mean(toResult.fVertexSum, toResult.nVertexSamples);
    state.counters["mean_centroids_to_result"] =
        Mean(toResult.fSum - toResult.fVertexSum, toResult.nSamples - toResult.nVertexSamples);
}

// ---- Reduction ------------------------------------------------------------------------------

// The reduction input and its index, made once per size and placement for
// all reducers.
struct ReduceInput
{
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vTris;
    xgm::IMeshBVTree tree;
    unsigned nTarget = 0;
};

// Where the moved inputs sit, in mm.
const V3 kBedPlacement(100.0f, 100.0f, 10.0f);

// state.range(0): wanted triangle count; state.range(1): 1 for the input
// moved to kBedPlacement.
ReduceInput& GetReduceInput(const benchmark::State& state)
{
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<ReduceInput>> inputs;
    const std::pair<int64_t, int64_t> key(state.range(0), state.range(1));
    std::unique_ptr<ReduceInput>& pInput = inputs[key];
    if (!pInput) {
        // Only one size is held at a time: the 4M inputs are large.
        for (auto& entry : inputs) {
            if (entry.first.first != key.first) {
                entry.second.reset();
            }
        }
        pInput = std::make_unique<ReduceInput>();
        const double nWanted = static_cast<double>(key.first);
        const unsigned k = std::max(2u, static_cast<unsigned>(std::lround(std::sqrt(nWanted / 20.0))));
        BuildGeodesicSphere(pInput->mesh, k, true);
        if (key.second != 0) {
            for (unsigned vID = 0; vID < pInput->mesh.GetMaxVertexID(); ++vID) {
                if (pInput->mesh.IsVertex(vID)) {
                    pInput->mesh.SetVertex(vID, pInput->mesh.GetVertexRef(vID) + kBedPlacement);
                }
            }
        }
        pInput->vTris = AllTriangles(pInput->mesh);
        pInput->tree.SetMesh(&pInput->mesh);
        pInput->nTarget = pInput->mesh.GetTriangleCount() / 10;
    }
    return *pInput;
}

void ReportReduction(benchmark::State& state, const xgm::VFTriangleMesh& result)
{
    ReduceInput& input = GetReduceInput(state);
    const std::vector<unsigned> vResultTris = AllTriangles(result);
    xgm::IMeshBVTree resultTree(&result);
    state.counters["input_tris"] = input.mesh.GetTriangleCount();
    state.counters["target"] = input.nTarget;
    state.counters["tris"] = result.GetTriangleCount();
    state.counters["min_angle"] = MinAngleDegrees(result, vResultTris);
    ReportDistances(state, result, vResultTris, resultTree, input.mesh, input.vTris, input.tree);
}

void BM_Reduce_MeshReducer(benchmark::State& state)
{
    ReduceInput& input = GetReduceInput(state);
    xgm::VFTriangleMesh mesh;
    for (auto _ : state) {
        mesh = input.mesh;
        const Clock::time_point t0 = Clock::now();
        xgm::MeshReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.ReduceToTriangleCount(input.nTarget, nullptr);
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    ReportReduction(state, mesh);
}

void BM_Reduce_OpenMeshDecimater(benchmark::State& state)
{
    ReduceInput& input = GetReduceInput(state);
    xgm::VFTriangleMesh result;
    double fGcSeconds = 0.0;
    for (auto _ : state) {
        OMesh omesh;
        std::vector<OMesh::VertexHandle> vHandles(input.mesh.GetMaxVertexID());
        for (unsigned vID = 0; vID < input.mesh.GetMaxVertexID(); ++vID) {
            if (input.mesh.IsVertex(vID)) {
                V3 p;
                input.mesh.GetVertex(vID, p);
                vHandles[vID] = omesh.add_vertex(OMesh::Point(p.X(), p.Y(), p.Z()));
            }
        }
        for (unsigned tID : input.vTris) {
            const unsigned* pTri = input.mesh.GetTriangle(tID);
            omesh.add_face(vHandles[pTri[0]], vHandles[pTri[1]], vHandles[pTri[2]]);
        }

        // The decimater releases the status flags it requested when it goes;
        // holding our own request keeps them for the garbage collection.
        omesh.request_vertex_status();
        omesh.request_edge_status();
        omesh.request_face_status();
        // The normal-flipping module compares face normals; it expects them held.
        omesh.request_face_normals();
        omesh.update_face_normals();

        const Clock::time_point t0 = Clock::now();
        {
            OpenMesh::Decimater::DecimaterT<OMesh> decimater(omesh);
            OpenMesh::Decimater::ModQuadricT<OMesh>::Handle hQuadric;
            OpenMesh::Decimater::ModNormalFlippingT<OMesh>::Handle hNormalFlip;
            decimater.add(hQuadric);
            decimater.add(hNormalFlip);
            decimater.module(hQuadric).unset_max_err();
            decimater.initialize();
            decimater.decimate_to_faces(0, input.nTarget);
        }
        const Clock::time_point t1 = Clock::now();
        omesh.garbage_collection();
        fGcSeconds = Seconds(t1, Clock::now());
        state.SetIterationTime(Seconds(t0, t1));

        // Into our mesh type for the measurements (the same code for all sides).
        result.Clear(false);
        for (auto vh : omesh.vertices()) {
            const OMesh::Point& p = omesh.point(vh);
            result.AppendVertex(V3(p[0], p[1], p[2]));
        }
        unsigned nRefused = 0;
        for (auto fh : omesh.faces()) {
            unsigned nTri[3], j = 0;
            for (auto vh : omesh.fv_range(fh)) {
                nTri[j++ % 3] = static_cast<unsigned>(vh.idx());
            }
            if (result.AppendTriangle(nTri[0], nTri[1], nTri[2]) == kInvalid) {
                ++nRefused;
            }
        }
        state.counters["refused_faces"] = nRefused;
    }
    state.counters["gc_ms"] = fGcSeconds * 1000.0;
    ReportReduction(state, result);
}

// meshoptimizer's simplifier on the input's index buffer. Its input set-up
// (dense positions and indices) is not timed; it keeps the original vertices,
// so the result refers to them directly.
void BM_Reduce_Meshoptimizer(benchmark::State& state)
{
    ReduceInput& input = GetReduceInput(state);
    std::vector<float> vPositions;
    std::vector<unsigned> vDense(input.mesh.GetMaxVertexID(), kInvalid);
    for (unsigned vID = 0; vID < input.mesh.GetMaxVertexID(); ++vID) {
        if (input.mesh.IsVertex(vID)) {
            vDense[vID] = static_cast<unsigned>(vPositions.size() / 3);
            const V3& p = input.mesh.GetVertexRef(vID);
            vPositions.insert(vPositions.end(), {p.X(), p.Y(), p.Z()});
        }
    }
    std::vector<unsigned> vIndices;
    vIndices.reserve(input.vTris.size() * 3);
    for (unsigned tID : input.vTris) {
        const unsigned* pTri = input.mesh.GetTriangle(tID);
        vIndices.insert(vIndices.end(), {vDense[pTri[0]], vDense[pTri[1]], vDense[pTri[2]]});
    }
    const size_t nVertices = vPositions.size() / 3;
    std::vector<unsigned> vResult(vIndices.size());
    size_t nResultIndices = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        nResultIndices = meshopt_simplify(vResult.data(), vIndices.data(), vIndices.size(), vPositions.data(),
                                          nVertices, 3 * sizeof(float), static_cast<size_t>(input.nTarget) * 3,
                                          std::numeric_limits<float>::max(), 0, nullptr);
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    xgm::VFTriangleMesh result;
    for (size_t i = 0; i < nVertices; ++i) {
        result.AppendVertex(V3(vPositions[3 * i], vPositions[3 * i + 1], vPositions[3 * i + 2]));
    }
    unsigned nRefused = 0;
    for (size_t i = 0; i + 2 < nResultIndices; i += 3) {
        if (result.AppendTriangle(vResult[i], vResult[i + 1], vResult[i + 2]) == kInvalid) {
            ++nRefused;
        }
    }
    state.counters["refused_faces"] = nRefused;
    ReportReduction(state, result);
}

// The Reduce tool's operator on the same input taken as one region (the whole
// closed surface), at the tool's defaults with the triangle-count goal set to
// the same target. Timed: region set-up, the edit and the replacement of the
// region in the surface, i.e. what a user waits for after Accept; the three
// stages are also reported apart.
void BM_Reduce_SurfaceReducer(benchmark::State& state)
{
    ReduceInput& input = GetReduceInput(state);
    xgm::GSurface surface;
    const std::set<unsigned> sRegion(input.vTris.begin(), input.vTris.end());
    double fSetup = 0.0, fEdit = 0.0, fApply = 0.0;
    for (auto _ : state) {
        *surface.GetMesh() = input.mesh;
        const Clock::time_point t0 = Clock::now();
        xgm::SurfaceReducer op;
        op.Initialize(&surface);
        const bool bRegion = op.SetEditTriangles(sRegion);
        op.ResetParameters();
        op.SetGoalType(xgm::SurfaceReducer::GoalTriangleCount);
        op.SetTriangleCount(static_cast<int>(input.nTarget));
        const Clock::time_point t1 = Clock::now();
        const bool bEdited = bRegion && op.Validate(false);
        const Clock::time_point t2 = Clock::now();
        const bool bApplied = bEdited && op.ApplyToSurface(surface);
        const Clock::time_point t3 = Clock::now();
        fSetup = Seconds(t0, t1);
        fEdit = Seconds(t1, t2);
        fApply = Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t3));
        if (!bApplied) {
            state.SkipWithError("the region reduction failed");
            return;
        }
    }
    state.counters["setup_ms"] = fSetup * 1000.0;
    state.counters["edit_ms"] = fEdit * 1000.0;
    state.counters["apply_ms"] = fApply * 1000.0;
    ReportReduction(state, *surface.GetMesh());
}

// For each input size, at the origin and moved: the four reducers in turn.
void RegisterReductions()
{
    std::vector<int64_t> vSizes = {250000, 1000000, 4000000};
    const size_t nOnly = EnvSize("FENNIC_REDUCE_BENCH_TRIANGLES", 0);
    if (nOnly > 0) {
        vSizes = {static_cast<int64_t>(nOnly)};
    }
    const std::pair<const char*, void (*)(benchmark::State&)> reducers[] = {
        {"BM_Reduce_MeshReducer", BM_Reduce_MeshReducer},
        {"BM_Reduce_SurfaceReducer", BM_Reduce_SurfaceReducer},
        {"BM_Reduce_OpenMeshDecimater", BM_Reduce_OpenMeshDecimater},
        {"BM_Reduce_Meshoptimizer", BM_Reduce_Meshoptimizer}};
    for (int64_t nSize : vSizes) {
        for (int64_t nMoved : {0, 1}) {
            for (const auto& reducer : reducers) {
                benchmark::RegisterBenchmark(reducer.first, reducer.second)
                    ->Args({nSize, nMoved})
                    ->ArgNames({"tris", "moved"})
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            }
        }
    }
}

const int kReductionsRegistered = (RegisterReductions(), 0);

// ---- Remeshing ------------------------------------------------------------------------------

constexpr float kRemeshSmoothing = 0.5f;  // the region remesh's smoothing setting
constexpr int kRemeshSteps = 10;

// One remesh case: the input mesh, its region and the target length.
struct RemeshInput
{
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vROI;
    xgm::IMeshBVTree tree;
    float fTargetLength = 0.0f;
    double fMinAngle = 0.0;
    double fInRange = 0.0;

    void Finish()
    {
        std::sort(vROI.begin(), vROI.end());
        tree.SetMesh(&mesh);
        double fMean = 0.0;
        FractionInRange(mesh, vROI, 0.0, 1e30, &fMean);
        fTargetLength = static_cast<float>(fMean);
        fMinAngle = MinAngleDegrees(mesh, vROI);
        fInRange = FractionInRange(mesh, vROI, 0.8 * fTargetLength, 4.0 / 3.0 * fTargetLength);
    }
};

// A polar cap of about 20k triangles of a 100k-triangle latitude-longitude
// sphere: whole bands of triangles around the +Z pole.
RemeshInput& GetCapInput()
{
    static std::unique_ptr<RemeshInput> pInput;
    if (!pInput) {
        pInput = std::make_unique<RemeshInput>();
        int nStacks = 0, nSlices = 0;
        BuildLatLongSphere(pInput->mesh, 100000, nStacks, nSlices);
        const int nBands = std::max(1, static_cast<int>(std::lround(20000.0 / (2.0 * nSlices))));
        const double fCosLimit = std::cos(kPi * nBands / nStacks);
        for (unsigned tID : AllTriangles(pInput->mesh)) {
            const V3 c = pInput->mesh.GetTriCentroid(tID);
            if (c.Z() / c.Length() > fCosLimit) {
                pInput->vROI.push_back(tID);
            }
        }
        pInput->Finish();
    }
    return *pInput;
}

RemeshInput& GetWholeSphereInput()
{
    static std::unique_ptr<RemeshInput> pInput;
    if (!pInput) {
        pInput = std::make_unique<RemeshInput>();
        int nStacks = 0, nSlices = 0;
        BuildLatLongSphere(pInput->mesh, EnvSize("FENNIC_REMESH_BENCH_TRIANGLES", 200000), nStacks, nSlices);
        pInput->vROI = AllTriangles(pInput->mesh);
        pInput->Finish();
    }
    return *pInput;
}

// The region remesh operator's set-up of the remesher, before its steps.
void ConfigureRegionRemesh(xgm::MeshRefinement& refine, xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vROI,
                           float L)
{
    refine.Initialize(&mesh, nullptr);
    refine.SetFixedBoundary(true);
    refine.SetPreserveROIBoundary(true);
    refine.SetROI(vROI, false);
    refine.SetEmitEditSignals(true);
    refine.SetEdgeLengthRange(0.8f * L, 4.0f / 3.0f * L);
    refine.SetSmoothingAlpha(kRemeshSmoothing);
    refine.SetFlipMode(1);
    refine.SetPreventNormalFlips(true);
    refine.SetCollapseTest(0);
}

void ReportRemesh(benchmark::State& state, RemeshInput& input, const xgm::VFTriangleMesh& result,
                  const std::vector<unsigned>& vResultROI, double fStepSeconds, int nSteps)
{
    const double L = input.fTargetLength;
    xgm::IMeshBVTree resultTree(&result);
    state.counters["L"] = L;
    state.counters["steps"] = nSteps;
    state.counters["ms_per_step"] = nSteps > 0 ? fStepSeconds * 1000.0 / nSteps : 0.0;
    state.counters["input_tris"] = static_cast<double>(input.vROI.size());
    state.counters["tris"] = static_cast<double>(vResultROI.size());
    state.counters["min_angle_in"] = input.fMinAngle;
    state.counters["min_angle"] = MinAngleDegrees(result, vResultROI);
    state.counters["in_range_in"] = input.fInRange;
    state.counters["in_range"] = FractionInRange(result, vResultROI, 0.8 * L, 4.0 / 3.0 * L);
    ReportDistances(state, result, vResultROI, resultTree, input.mesh, input.vROI, input.tree);
}

void RunRegionRemesh(benchmark::State& state, RemeshInput& input)
{
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vResultROI;
    double fStepSeconds = 0.0;
    std::vector<double> vStepSeconds;
    for (auto _ : state) {
        mesh = input.mesh;
        xgm::MeshRefinement refine;
        ConfigureRegionRemesh(refine, mesh, input.vROI, input.fTargetLength);
        vStepSeconds.clear();
        for (int nStep = 0; nStep < kRemeshSteps; ++nStep) {
            const Clock::time_point t0 = Clock::now();
            refine.RefineStep(nullptr);
            vStepSeconds.push_back(Seconds(t0, Clock::now()));
        }
        fStepSeconds = 0.0;
        for (double f : vStepSeconds) {
            fStepSeconds += f;
        }
        state.SetIterationTime(fStepSeconds);
        vResultROI = refine.GetROI();
    }
    ReportRemesh(state, input, mesh, vResultROI, fStepSeconds, kRemeshSteps);
    // Whether later steps settle (get cheaper) or keep editing shows here.
    if (!vStepSeconds.empty()) {
        state.counters["first_step_ms"] = vStepSeconds.front() * 1000.0;
        state.counters["last_step_ms"] = vStepSeconds.back() * 1000.0;
    }
}

void BM_Remesh_Cap20k(benchmark::State& state) { RunRegionRemesh(state, GetCapInput()); }

void BM_Remesh_WholeSphere200k(benchmark::State& state) { RunRegionRemesh(state, GetWholeSphereInput()); }

// The brush case: a geodesic sphere of about 80k triangles whose 2k triangles
// nearest the +Z pole were pushed out into a bump (as a stroke would), so that
// their edges are stretched; one RefineStep per iteration on a fresh copy.
RemeshInput& GetBrushInput()
{
    static std::unique_ptr<RemeshInput> pInput;
    if (!pInput) {
        pInput = std::make_unique<RemeshInput>();
        xgm::VFTriangleMesh& mesh = pInput->mesh;
        BuildGeodesicSphere(mesh, 64, false);
        const std::vector<unsigned> vAll = AllTriangles(mesh);
        // Host edge length before the stroke.
        double fMean = 0.0;
        FractionInRange(mesh, vAll, 0.0, 1e30, &fMean);

        std::vector<std::pair<float, unsigned>> vByAngle;
        for (unsigned tID : vAll) {
            const V3 c = mesh.GetTriCentroid(tID);
            vByAngle.emplace_back(std::acos(std::min(1.0f, c.Z() / c.Length())), tID);
        }
        std::sort(vByAngle.begin(), vByAngle.end());
        vByAngle.resize(std::min<size_t>(2000, vByAngle.size()));
        const float fRadius = vByAngle.back().first;
        for (const auto& entry : vByAngle) {
            pInput->vROI.push_back(entry.second);
        }

        // Push the vertices inside the patch out along their normals; the
        // patch border stays put.
        std::vector<char> moved(mesh.GetMaxVertexID(), 0);
        for (unsigned tID : pInput->vROI) {
            const unsigned* pTri = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                const unsigned v = pTri[j];
                if (moved[v]) {
                    continue;
                }
                moved[v] = 1;
                V3 p, n;
                mesh.GetVertex(v, p, &n);
                const float fAngle = std::acos(std::min(1.0f, p.Z() / p.Length()));
                const float s = std::max(0.0f, 1.0f - (fAngle / fRadius) * (fAngle / fRadius));
                mesh.SetVertex(v, p + n * (0.6f * fRadius * s * s));
            }
        }
        MeshUtils::EstimateNormals(mesh, 1, false);
        pInput->Finish();
        pInput->fTargetLength = static_cast<float>(fMean);
        pInput->fInRange =
            FractionInRange(mesh, pInput->vROI, 0.8 * pInput->fTargetLength, 4.0 / 3.0 * pInput->fTargetLength);
    }
    return *pInput;
}

void BM_Remesh_BrushStep2k(benchmark::State& state)
{
    RemeshInput& input = GetBrushInput();
    const float L = input.fTargetLength;
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vResultROI;
    double fTotal = 0.0;
    int nSteps = 0;
    for (auto _ : state) {
        mesh = input.mesh;
        xgm::MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetPreserveROIBoundary(false);
        refine.SetROI(input.vROI, false);
        refine.SetEdgeLengthRange(0.8f * L, 4.0f / 3.0f * L);
        refine.SetSmoothingAlpha(0.7f * kRemeshSmoothing);
        refine.SetCollapseTest(0);
        const Clock::time_point t0 = Clock::now();
        refine.RefineStep(nullptr);
        const double fSeconds = Seconds(t0, Clock::now());
        state.SetIterationTime(fSeconds);
        fTotal += fSeconds;
        ++nSteps;
        vResultROI = refine.GetROI();
    }
    // Per step, not per run: ms_per_step is the mean over the iterations.
    ReportRemesh(state, input, mesh, vResultROI, fTotal, nSteps);
    state.counters["steps"] = 1;
}


// ---- Remeshing beside CGAL --------------------------------------------------------------------

// Heap bytes held by the whole program and the highest value since the last
// ResetHeapPeak; every operator new and delete of this program goes through
// the counting forms at the end of this file.
std::atomic<int64_t> g_nHeapHeld{0};
std::atomic<int64_t> g_nHeapPeak{0};

void ResetHeapPeak() { g_nHeapPeak.store(g_nHeapHeld.load()); }

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

// A torus around the Z axis (ring radius R, tube radius r, in mm) from an
// nRing x nTube grid of quads, each cut along a diagonal. The cells are about
// twice as long around the ring as around the tube, so that the remeshers
// have lengths and angles to mend everywhere.
constexpr double kTorusRingRadius = 20.0;
constexpr double kTorusTubeRadius = 8.0;

void BuildTorus(xgm::VFTriangleMesh& mesh, size_t nTriangles)
{
    const double R = kTorusRingRadius, r = kTorusTubeRadius;
    const unsigned nTube = std::max(8u, static_cast<unsigned>(std::lround(std::sqrt(nTriangles / 2.5))));
    const unsigned nRing = std::max(8u, static_cast<unsigned>(std::lround(1.25 * nTube)));
    mesh.Reserve(nRing * nTube, 2 * nRing * nTube);
    for (unsigned i = 0; i < nRing; ++i) {
        const double u = 2.0 * kPi * i / nRing;
        for (unsigned j = 0; j < nTube; ++j) {
            const double v = 2.0 * kPi * j / nTube;
            const V3 n(static_cast<float>(std::cos(u) * std::cos(v)), static_cast<float>(std::sin(u) * std::cos(v)),
                       static_cast<float>(std::sin(v)));
            const V3 p(static_cast<float>((R + r * std::cos(v)) * std::cos(u)),
                       static_cast<float>((R + r * std::cos(v)) * std::sin(u)), static_cast<float>(r * std::sin(v)));
            mesh.AppendVertex(p, &n);
        }
    }
    auto Id = [&](unsigned i, unsigned j) { return (i % nRing) * nTube + (j % nTube); };
    for (unsigned i = 0; i < nRing; ++i) {
        for (unsigned j = 0; j < nTube; ++j) {
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
}

// Signed volume enclosed by all triangles of the mesh (closed meshes).
double MeshVolume(const xgm::VFTriangleMesh& mesh)
{
    double fVolume = 0.0;
    for (unsigned tID : AllTriangles(mesh)) {
        Wm4::Vector3d p[3];
        mesh.GetTriVertices(tID, p);
        fVolume += p[0].Dot(p[1].Cross(p[2])) / 6.0;
    }
    return fVolume;
}

// One side-by-side case: the input, its region (every triangle, or those
// whose centroid lies at x > 0) and the target length.
struct CgalRemeshInput
{
    RemeshInput base;
    double fVolume = 0.0;
    bool bWhole = true;
    bool bTorus = false;
    // Triangles of CGAL's last result region (0 before it ran), and the
    // length factor at which the Remesh tool's operator comes nearest that
    // count (0 before the search).
    size_t nCgalTriangles = 0;
    float fMatchedFactor = 0.0f;
};

// A polar cap of a latitude-longitude sphere of about nTriangles triangles:
// the fifth of its bands nearest the +Z pole (needles and a pole of high
// valence in the middle, a ring of fixed border vertices around it).
CgalRemeshInput& GetSphereCapInput(size_t nTriangles)
{
    static std::map<size_t, std::unique_ptr<CgalRemeshInput>> inputs;
    std::unique_ptr<CgalRemeshInput>& pInput = inputs[nTriangles];
    if (!pInput) {
        pInput = std::make_unique<CgalRemeshInput>();
        pInput->bWhole = false;
        xgm::VFTriangleMesh& mesh = pInput->base.mesh;
        int nStacks = 0, nSlices = 0;
        BuildLatLongSphere(mesh, nTriangles, nStacks, nSlices);
        const int nBands = std::max(1, static_cast<int>(std::lround(nStacks / 5.0)));
        const double fCosLimit = std::cos(kPi * nBands / nStacks);
        for (unsigned tID : AllTriangles(mesh)) {
            const V3 c = mesh.GetTriCentroid(tID);
            if (c.Z() / c.Length() > fCosLimit) {
                pInput->base.vROI.push_back(tID);
            }
        }
        pInput->base.Finish();
        pInput->fVolume = MeshVolume(mesh);
    }
    return *pInput;
}

CgalRemeshInput& GetTorusInput(size_t nTriangles, bool bWhole)
{
    static std::map<std::pair<size_t, bool>, std::unique_ptr<CgalRemeshInput>> inputs;
    std::unique_ptr<CgalRemeshInput>& pInput = inputs[{nTriangles, bWhole}];
    if (!pInput) {
        pInput = std::make_unique<CgalRemeshInput>();
        pInput->bWhole = bWhole;
        pInput->bTorus = true;
        xgm::VFTriangleMesh& mesh = pInput->base.mesh;
        BuildTorus(mesh, nTriangles);
        for (unsigned tID : AllTriangles(mesh)) {
            if (bWhole || mesh.GetTriCentroid(tID).X() > 0.0f) {
                pInput->base.vROI.push_back(tID);
            }
        }
        pInput->base.Finish();
        pInput->fVolume = MeshVolume(mesh);
    }
    return *pInput;
}

// Mean distance of the vertices of the listed triangles from the exact torus
// that BuildTorus samples: how far a remesher moved its vertices off the
// surface the input approximates.
double MeanTorusOffset(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTris)
{
    double fSum = 0.0;
    size_t nCount = 0;
    std::vector<char> done(mesh.GetMaxVertexID(), 0);
    for (unsigned tID : vTris) {
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            if (done[pTri[j]]) {
                continue;
            }
            done[pTri[j]] = 1;
            Wm4::Vector3d p;
            mesh.GetVertex(pTri[j], p);
            const double q = std::sqrt(p.X() * p.X() + p.Y() * p.Y()) - kTorusRingRadius;
            fSum += std::abs(std::sqrt(q * q + p.Z() * p.Z()) - kTorusTubeRadius);
            ++nCount;
        }
    }
    return nCount > 0 ? fSum / static_cast<double>(nCount) : 0.0;
}

// Quality of one remeshed result, the same measures for both remeshers.
void ReportSideBySide(benchmark::State& state, CgalRemeshInput& input, const xgm::VFTriangleMesh& result,
                      const std::vector<unsigned>& vResultROI, double fCpuSeconds, int64_t nHeldBytes,
                      int64_t nPeakBytes)
{
    RemeshInput& base = input.base;
    const double L = base.fTargetLength;
    state.counters["cpu_s"] = fCpuSeconds;
    state.counters["L"] = L;
    state.counters["input_tris"] = static_cast<double>(base.vROI.size());
    state.counters["tris"] = static_cast<double>(vResultROI.size());
    state.counters["min_angle"] = MinAngleDegrees(result, vResultROI);
    state.counters["under_30deg_pct"] = 100.0 * FractionUnderAngle(result, vResultROI, 30.0);
    // Slivers, and among them those with all three corners on the input
    // region's border (positions the remeshers keep exactly).
    std::set<std::array<float, 3>> borderPoints;
    {
        std::map<std::pair<unsigned, unsigned>, int> edgeUses;
        for (unsigned tID : base.vROI) {
            const unsigned* pTri = base.mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                ++edgeUses[std::minmax(pTri[j], pTri[(j + 1) % 3])];
            }
        }
        for (const auto& entry : edgeUses) {
            if (entry.second == 1) {
                for (unsigned v : {entry.first.first, entry.first.second}) {
                    const V3& p = base.mesh.GetVertexRef(v);
                    borderPoints.insert({p.X(), p.Y(), p.Z()});
                }
            }
        }
    }
    size_t nSlivers = 0, nBorderSlivers = 0;
    for (unsigned tID : vResultROI) {
        if (MinAngleDegrees(result, {tID}) < 1.0) {
            ++nSlivers;
            const unsigned* pTri = result.GetTriangle(tID);
            int nOnBorder = 0;
            for (int j = 0; j < 3; ++j) {
                const V3& p = result.GetVertexRef(pTri[j]);
                nOnBorder += borderPoints.count({p.X(), p.Y(), p.Z()}) != 0 ? 1 : 0;
            }
            nBorderSlivers += nOnBorder == 3 ? 1 : 0;
        }
    }
    state.counters["under_1deg"] = static_cast<double>(nSlivers);
    state.counters["under_1deg_all_on_border"] = static_cast<double>(nBorderSlivers);
    double fMean = 0.0;
    double fSpread = 0.0;
    state.counters["in_range"] = FractionInRange(result, vResultROI, 0.8 * L, 4.0 / 3.0 * L, &fMean, &fSpread);
    state.counters["mean_edge_per_L"] = fMean / L;
    state.counters["edge_spread"] = fSpread;
    state.counters["volume_change_pct"] = 100.0 * (MeshVolume(result) - input.fVolume) / input.fVolume;
    state.counters["held_MB"] = static_cast<double>(nHeldBytes) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = static_cast<double>(nPeakBytes) / (1024.0 * 1024.0);
    xgm::IMeshBVTree resultTree(&result);
    ReportDistances(state, result, vResultROI, resultTree, base.mesh, base.vROI, base.tree);
    if (input.bTorus) {
        state.counters["torus_vertex_offset"] = MeanTorusOffset(result, vResultROI);
    }
}

// Ten region-remesh steps of xgm::MeshRefinement at L (the region remesh's
// configuration, as in RunRegionRemesh). Only the steps are timed; held and
// peak memory count the mesh from its copy of the input on, as for CGAL.
void BM_SideBySide_MeshRefinement(benchmark::State& state, CgalRemeshInput* pInput, bool bTangential,
                                  bool bWithinMax, bool bAngles, float fLengthFactor)
{
    RemeshInput& base = pInput->base;
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vResultROI;
    double fCpu = 0.0;
    int64_t nHeld = 0, nPeak = 0;
    for (auto _ : state) {
        const int64_t nBefore = g_nHeapHeld.load();
        ResetHeapPeak();
        mesh = base.mesh;
        const double t0 = ThreadCpuSeconds();
        {
            xgm::MeshRefinement refine;
            ConfigureRegionRemesh(refine, mesh, base.vROI, fLengthFactor * base.fTargetLength);
            refine.SetTangentialSmoothing(bTangential);
            refine.SetCollapseWithinMaxLength(bWithinMax);
            refine.SetAngleImprovement(bAngles);
            for (int nStep = 0; nStep < kRemeshSteps; ++nStep) {
                refine.RefineStep(nullptr);
            }
            vResultROI = refine.GetROI();
        }
        fCpu = ThreadCpuSeconds() - t0;
        nHeld = g_nHeapHeld.load() - nBefore;
        nPeak = g_nHeapPeak.load() - nBefore;
        state.SetIterationTime(fCpu);
    }
    ReportSideBySide(state, *pInput, mesh, vResultROI, fCpu, nHeld, nPeak);
}

// The Remesh tool's operator on the same region: goal 2 (target edge length L,
// which asks the refinement for [0.8 L, 4/3 L] as above), ten rounds, the
// tool's other defaults (its ten fairing rounds included). Timed: thread CPU
// time from region set-up to the region replaced in the surface. The
// surface's triangles outside the region keep their ids, so the result's
// region is every triangle that is not one of them.
// The Remesh tool's region operator at fLengthFactor times the target length
// on surface, which holds a copy of the input (sRegion its region); false
// when it failed.
bool RunSurfaceRemesher(const RemeshInput& base, const std::set<unsigned>& sRegion, float fLengthFactor,
                        xgm::GSurface& surface)
{
    xgm::SurfaceRemesher op;
    op.Initialize(&surface);
    if (!op.SetEditTriangles(sRegion)) {
        return false;
    }
    op.ResetParameters();
    op.SetGoalType(xgm::SurfaceRemesher::GoalTargetEdgeLength);
    op.SetEdgeLength(fLengthFactor * base.fTargetLength);
    op.SetIterations(kRemeshSteps);
    return op.Validate(false) && op.ApplyToSurface(surface);
}

// The triangles of the result that stand where the input's region stood.
std::vector<unsigned> ResultRegion(const RemeshInput& base, const xgm::VFTriangleMesh& result)
{
    std::vector<unsigned> vResultROI;
    std::vector<char> outside(base.mesh.GetMaxTriangleID(), 0);
    for (unsigned tID : AllTriangles(base.mesh)) {
        outside[tID] = 1;
    }
    for (unsigned tID : base.vROI) {
        outside[tID] = 0;
    }
    for (unsigned tID : AllTriangles(result)) {
        if (tID >= outside.size() || outside[tID] == 0) {
            vResultROI.push_back(tID);
        }
    }
    return vResultROI;
}

void BM_SideBySide_SurfaceRemesher(benchmark::State& state, CgalRemeshInput* pInput, float fLengthFactor)
{
    RemeshInput& base = pInput->base;
    xgm::GSurface surface;
    const std::set<unsigned> sRegion(base.vROI.begin(), base.vROI.end());
    double fCpu = 0.0;
    int64_t nHeld = 0, nPeak = 0;
    for (auto _ : state) {
        *surface.GetMesh() = base.mesh;
        const int64_t nBefore = g_nHeapHeld.load();
        ResetHeapPeak();
        const double t0 = ThreadCpuSeconds();
        const bool bApplied = RunSurfaceRemesher(base, sRegion, fLengthFactor, surface);
        fCpu = ThreadCpuSeconds() - t0;
        nHeld = g_nHeapHeld.load() - nBefore;
        nPeak = g_nHeapPeak.load() - nBefore;
        state.SetIterationTime(fCpu);
        if (!bApplied) {
            state.SkipWithError("the region remesh failed");
            return;
        }
    }
    const xgm::VFTriangleMesh& result = *surface.GetMesh();
    const std::vector<unsigned> vResultROI = ResultRegion(base, result);
    ReportSideBySide(state, *pInput, result, vResultROI, fCpu, nHeld, nPeak);
    state.counters["length_factor"] = fLengthFactor;
}

// The Remesh tool's operator at the triangle count of CGAL's result on the
// same input: the length factor is searched (bisection, untimed, once per
// input; the count falls as the length grows) for the result region whose
// triangle count comes nearest CGAL's, then that run is timed. Runs after
// CGAL's case of the same input, whose count it takes.
void BM_SideBySide_SurfaceRemesherMatched(benchmark::State& state, CgalRemeshInput* pInput)
{
    if (pInput->nCgalTriangles == 0) {
        state.SkipWithError("CGAL's case of this input has not run");
        return;
    }
    if (pInput->fMatchedFactor == 0.0f) {
        const std::set<unsigned> sRegion(pInput->base.vROI.begin(), pInput->base.vROI.end());
        float lo = 0.5f, hi = 1.5f, fBest = 1.0f;
        size_t nBestOff = SIZE_MAX;
        for (int i = 0; i < 10; ++i) {
            const float mid = 0.5f * (lo + hi);
            xgm::GSurface surface;
            *surface.GetMesh() = pInput->base.mesh;
            if (!RunSurfaceRemesher(pInput->base, sRegion, mid, surface)) {
                break;
            }
            const size_t n = ResultRegion(pInput->base, *surface.GetMesh()).size();
            const size_t nOff = n > pInput->nCgalTriangles ? n - pInput->nCgalTriangles : pInput->nCgalTriangles - n;
            if (nOff < nBestOff) {
                nBestOff = nOff;
                fBest = mid;
            }
            if (n > pInput->nCgalTriangles) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        pInput->fMatchedFactor = fBest;
    }
    BM_SideBySide_SurfaceRemesher(state, pInput, pInput->fMatchedFactor);
    state.counters["cgal_tris"] = static_cast<double>(pInput->nCgalTriangles);
}

// CGAL's isotropic_remeshing of the same region at the same length, ten
// iterations, in its usual configuration; for a region, the region's border
// is kept as ours is (protect_constraints). Timed: the remeshing only, not
// the copies into and out of CGAL's mesh. Held and peak memory count CGAL's
// mesh from its copy of the input on.
void BM_SideBySide_CgalIsotropic(benchmark::State& state, CgalRemeshInput* pInput)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    RemeshInput& base = pInput->base;
    xgm::VFTriangleMesh result;
    std::vector<unsigned> vResultROI;
    double fCpu = 0.0;
    int64_t nHeld = 0, nPeak = 0;
    for (auto _ : state) {
        const int64_t nBefore = g_nHeapHeld.load();
        ResetHeapPeak();
        CgalMesh cmesh;
        std::vector<CgalMesh::Vertex_index> vOf(base.mesh.GetMaxVertexID());
        for (unsigned vID = 0; vID < base.mesh.GetMaxVertexID(); ++vID) {
            if (base.mesh.IsVertex(vID)) {
                Wm4::Vector3d p;
                base.mesh.GetVertex(vID, p);
                vOf[vID] = cmesh.add_vertex(CgalKernel::Point_3(p.X(), p.Y(), p.Z()));
            }
        }
        std::vector<char> inRegion(base.mesh.GetMaxTriangleID(), 0);
        for (unsigned tID : base.vROI) {
            inRegion[tID] = 1;
        }
        auto patch = cmesh.add_property_map<CgalMesh::Face_index, int>("f:patch", 0).first;
        std::vector<CgalMesh::Face_index> vRegion;
        for (unsigned tID : AllTriangles(base.mesh)) {
            const unsigned* pTri = base.mesh.GetTriangle(tID);
            const CgalMesh::Face_index f = cmesh.add_face(vOf[pTri[0]], vOf[pTri[1]], vOf[pTri[2]]);
            if (inRegion[tID]) {
                patch[f] = 1;
                vRegion.push_back(f);
            }
        }
        const double t0 = ThreadCpuSeconds();
        PMP::isotropic_remeshing(vRegion, base.fTargetLength, cmesh,
                                 CGAL::parameters::number_of_iterations(kRemeshSteps)
                                     .protect_constraints(!pInput->bWhole)
                                     .face_patch_map(patch));
        fCpu = ThreadCpuSeconds() - t0;
        nHeld = g_nHeapHeld.load() - nBefore;
        nPeak = g_nHeapPeak.load() - nBefore;
        state.SetIterationTime(fCpu);

        result.Clear(false);
        vResultROI.clear();
        std::map<CgalMesh::Vertex_index, unsigned> vBack;
        for (CgalMesh::Vertex_index v : cmesh.vertices()) {
            const CgalKernel::Point_3& p = cmesh.point(v);
            vBack[v] = result.AppendVertex(V3(static_cast<float>(p.x()), static_cast<float>(p.y()),
                                              static_cast<float>(p.z())));
        }
        for (CgalMesh::Face_index f : cmesh.faces()) {
            unsigned nTri[3], j = 0;
            for (CgalMesh::Vertex_index v : CGAL::vertices_around_face(cmesh.halfedge(f), cmesh)) {
                nTri[j++ % 3] = vBack[v];
            }
            const unsigned tID = result.AppendTriangle(nTri[0], nTri[1], nTri[2]);
            if (patch[f] == 1) {
                vResultROI.push_back(tID);
            }
        }
    }
    pInput->nCgalTriangles = vResultROI.size();
    ReportSideBySide(state, *pInput, result, vResultROI, fCpu, nHeld, nPeak);
}

// Ours and CGAL's alternate on each input, repetition after repetition, so
// that both see the same machine load.
void RegisterSideBySide()
{
    const size_t nLarge = EnvSize("FENNIC_REMESH_TORUS_TRIANGLES", 1000000);
    const size_t nSmall = EnvSize("FENNIC_REMESH_REGION_TRIANGLES", 200000);
    const size_t nReps = EnvSize("FENNIC_REMESH_REPETITIONS", 2);
    const size_t nCapSphere = EnvSize("FENNIC_REMESH_CAP_SPHERE_TRIANGLES", 1000000);
    struct Case
    {
        const char* szName;
        size_t nTriangles;
        bool bWhole;
        bool bSphereCap;
    };
    // The half of a torus twice as large gives a region of nSmall triangles.
    const Case cases[] = {{"Torus", nLarge, true, false},
                          {"TorusHalf", nSmall, false, false},
                          {"TorusHalf", 2 * nSmall, false, false},
                          {"SphereCap", nCapSphere, false, true}};
    for (const Case& c : cases) {
        for (size_t nRep = 0; nRep < nReps; ++nRep) {
            const std::string sSuffix = std::string("/") + c.szName + "/" + std::to_string(c.nTriangles) + "/rep" +
                                        std::to_string(nRep);
            auto Input = [c]() {
                return c.bSphereCap ? &GetSphereCapInput(c.nTriangles) : &GetTorusInput(c.nTriangles, c.bWhole);
            };
            const struct
            {
                const char* szName;
                bool bTangential, bWithinMax, bAngles;
                float fLengthFactor;
            } ours[] = {{"BM_SideBySide_MeshRefinement", false, false, false, 1.0f},
                        {"BM_SideBySide_MeshRefinementTangential", true, false, false, 1.0f},
                        {"BM_SideBySide_MeshRefinementTangentialWithinMax", true, true, false, 1.0f},
                        {"BM_SideBySide_MeshRefinementTangentialWithinMaxAngles", true, true, true, 1.0f},
                        {"BM_SideBySide_MeshRefinementTangentialWithinMaxAngles_0.89L", true, true, true, 0.89f}};
            for (const auto& o : ours) {
                const bool bTangential = o.bTangential, bWithinMax = o.bWithinMax, bAngles = o.bAngles;
                const float fLengthFactor = o.fLengthFactor;
                benchmark::RegisterBenchmark((o.szName + sSuffix).c_str(),
                                             [Input, bTangential, bWithinMax, bAngles,
                                              fLengthFactor](benchmark::State& s) {
                                                 BM_SideBySide_MeshRefinement(s, Input(), bTangential, bWithinMax,
                                                                              bAngles, fLengthFactor);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            }
            // Also at 0.89 L, where the result comes to CGAL's density.
            for (const float fLengthFactor : {1.0f, 0.89f}) {
                const std::string sName =
                    fLengthFactor == 1.0f ? "BM_SideBySide_SurfaceRemesher" : "BM_SideBySide_SurfaceRemesher_0.89L";
                benchmark::RegisterBenchmark((sName + sSuffix).c_str(),
                                             [Input, fLengthFactor](benchmark::State& s) {
                                                 BM_SideBySide_SurfaceRemesher(s, Input(), fLengthFactor);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            }
            benchmark::RegisterBenchmark(("BM_SideBySide_CgalIsotropic" + sSuffix).c_str(),
                                         [Input](benchmark::State& s) { BM_SideBySide_CgalIsotropic(s, Input()); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
            benchmark::RegisterBenchmark(("BM_SideBySide_SurfaceRemesher_MatchedToCgal" + sSuffix).c_str(),
                                         [Input](benchmark::State& s) { BM_SideBySide_SurfaceRemesherMatched(s, Input()); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
}

const int kSideBySideRegistered = (RegisterSideBySide(), 0);

}  // namespace

BENCHMARK(BM_Remesh_Cap20k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Remesh_WholeSphere200k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Remesh_BrushStep2k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Counting heap: every allocation of the program adds its usable size to the
// held bytes and raises the peak; every release takes it off again.
namespace {

void* CountedAlloc(std::size_t nBytes)
{
    void* p = std::malloc(nBytes == 0 ? 1 : nBytes);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    const int64_t nHeld = g_nHeapHeld.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                          static_cast<int64_t>(malloc_usable_size(p));
    int64_t nPeak = g_nHeapPeak.load();
    while (nHeld > nPeak && !g_nHeapPeak.compare_exchange_weak(nPeak, nHeld)) {
    }
    return p;
}

void CountedFree(void* p)
{
    if (p != nullptr) {
        g_nHeapHeld.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
        std::free(p);
    }
}

}  // namespace

void* operator new(std::size_t nBytes) { return CountedAlloc(nBytes); }
void* operator new[](std::size_t nBytes) { return CountedAlloc(nBytes); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
