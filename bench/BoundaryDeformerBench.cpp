// The layered boundary deformer on a 1,521-vertex patch (a 38 x 38 quad grid
// with a smooth bump) in mode 2, the mode the mesh paste uses for parts of
// that size: Encode, and Reconstruct after the boundary is bent. Beside it, a
// reference written here rebuilds the same patch from the same boundary by
// Laplacian coordinates (uniform weights) with Eigen's SimplicialLLT,
// factorising and solving in every iteration as a fresh rebuild does.
//
// Large patches: Reconstruct in modes 4 and 5 on a 20,164-vertex patch (a
// 141 x 141 grid; FENNIC_BOUNDARY_BENCH_SIDE sets the side), where only the
// base mesh of at most 1,024 vertices is solved and the detail rides on it;
// beside them the same Eigen reference on the full patch with no base mesh,
// once factorising in every iteration and once with the factor kept.
//
// Targets: Reconstruct in mode 2 stays well under 30 ms on one core, so the
// paste preview stays interactive; modes 4 and 5 on the large patch stay well
// below the full-patch reference.

#include <benchmark/benchmark.h>

#include <Eigen/Sparse>

#include <cmath>
#include <set>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/COILSDeformer.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using Wm4::Vector3f;

constexpr int GridSize = 38;

int LargeGridSize()
{
    static const int nSide = static_cast<int>(benchenv::EnvSize("FENNIC_BOUNDARY_BENCH_SIDE", 141));
    return nSide;
}

void MakePatch(xgm::VFTriangleMesh& mesh, int n = GridSize)
{
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            float x = float(i) / float(n), y = float(j) / float(n);
            mesh.AppendVertex(Vector3f(x, y, 0.3f * std::sin(3.0f * x) * std::cos(2.0f * y)));
        }
    }
    auto at = [n](int i, int j) { return static_cast<unsigned>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// The boundary bent about the line x = 0.5 by 0.3 radians on its right half.
void Bend(Vector3f& p, Vector3f& n)
{
    if (p.X() > 0.5f) {
        Wm4::Matrix3f R(Vector3f::UNIT_Y, 0.3f);
        p = R * (p - Vector3f(0.5f, 0.0f, 0.0f)) + Vector3f(0.5f, 0.0f, 0.0f);
        n = R * n;
    }
}

void BendBoundary(xgm::COILSDeformer& deformer)
{
    for (unsigned v : *deformer.GetBoundaryVertices()) {
        const xgm::Frame3f* f = deformer.GetInitialBoundaryFrame(v);
        Vector3f p = f->GetOrigin(), n = f->GetZAxis();
        Bend(p, n);
        deformer.SetBoundaryVertexFrame(v, p, n, nullptr);
    }
}

// Modes 4 and 5: the patch's own boundary, bent, given to the base vertices it maps to.
void BendPatchBoundary(xgm::COILSDeformer& deformer, const xgm::VFTriangleMesh& patch,
                       const std::vector<unsigned>& loop)
{
    for (unsigned v : loop) {
        Vector3f p, n;
        patch.GetVertex(v, p, &n);
        Bend(p, n);
        deformer.SetBoundaryVertexFrame(deformer.MapBoundaryVertex(v), p, n, nullptr);
    }
}

void ReconstructLargePatch(benchmark::State& state, int nMode)
{
    xgm::VFTriangleMesh mesh;
    MakePatch(mesh, LargeGridSize());
    std::vector<unsigned> loop;
    const int n = LargeGridSize();
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        int i = int(v) % (n + 1), j = int(v) / (n + 1);
        if (i == 0 || j == 0 || i == n || j == n)
            loop.push_back(v);
    }
    xgm::COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(nMode);
    deformer.Encode();
    BendPatchBoundary(deformer, mesh, loop);
    for (auto _ : state) {
        deformer.Reconstruct();
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = mesh.GetVertexCount();
    state.counters["base_vertices"] = deformer.GetBaseMesh().GetVertexCount();
}

void BM_ReconstructMode4Large(benchmark::State& state)
{
    ReconstructLargePatch(state, 4);
}
BENCHMARK(BM_ReconstructMode4Large)->Unit(benchmark::kMillisecond);

void BM_ReconstructMode5Large(benchmark::State& state)
{
    ReconstructLargePatch(state, 5);
}
BENCHMARK(BM_ReconstructMode5Large)->Unit(benchmark::kMillisecond);

void BM_EncodeMode2(benchmark::State& state)
{
    xgm::VFTriangleMesh mesh;
    MakePatch(mesh);
    xgm::COILSDeformer deformer;
    deformer.SetMode(2);
    for (auto _ : state) {
        deformer.SetMesh(&mesh);
        benchmark::DoNotOptimize(deformer.Encode());
    }
    state.counters["vertices"] = mesh.GetVertexCount();
}
BENCHMARK(BM_EncodeMode2)->Unit(benchmark::kMillisecond);

void BM_ReconstructMode2(benchmark::State& state)
{
    xgm::VFTriangleMesh mesh;
    MakePatch(mesh);
    xgm::COILSDeformer deformer;
    deformer.SetMesh(&mesh);
    deformer.SetMode(2);
    deformer.Encode();
    BendBoundary(deformer);
    for (auto _ : state) {
        deformer.Reconstruct();
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = mesh.GetVertexCount();
}
BENCHMARK(BM_ReconstructMode2)->Unit(benchmark::kMillisecond);

// Reference: uniform Laplacian coordinates of the encoded patch, interior
// solved with the bent boundary fixed; the grid side is the argument. With
// bKeepFactor the matrix is factorised once and every iteration only solves.
void EigenLaplacianRebuild(benchmark::State& state, bool bKeepFactor)
{
    const int nSide = static_cast<int>(state.range(0));
    xgm::VFTriangleMesh mesh;
    MakePatch(mesh, nSide);
    const unsigned nCount = mesh.GetMaxVertexID();
    std::vector<std::set<unsigned>> nbrs(nCount);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned t[3];
        mesh.GetTriangle(*it, t);
        for (int k = 0; k < 3; ++k) {
            nbrs[t[k]].insert(t[(k + 1) % 3]);
            nbrs[t[k]].insert(t[(k + 2) % 3]);
        }
    }
    std::vector<Vector3f> pos(nCount), nrm(nCount);
    for (unsigned v = 0; v < nCount; ++v)
        mesh.GetVertex(v, pos[v], &nrm[v]);
    std::vector<bool> boundary(nCount, false);
    for (unsigned v = 0; v < nCount; ++v) {
        int i = int(v) % (nSide + 1), j = int(v) / (nSide + 1);
        boundary[v] = i == 0 || j == 0 || i == nSide || j == nSide;
    }
    std::vector<int> index(nCount, -1);
    int nInterior = 0;
    for (unsigned v = 0; v < nCount; ++v) {
        if (!boundary[v])
            index[v] = nInterior++;
    }
    std::vector<Vector3f> moved = pos;
    for (unsigned v = 0; v < nCount; ++v) {
        if (boundary[v])
            Bend(moved[v], nrm[v]);
    }

    // The system and right-hand side of the rebuild.
    auto assemble = [&](Eigen::SparseMatrix<double>& L, Eigen::MatrixXd& rhs) {
        std::vector<Eigen::Triplet<double>> triplets;
        rhs = Eigen::MatrixXd::Zero(nInterior, 3);
        for (unsigned v = 0; v < nCount; ++v) {
            if (boundary[v])
                continue;
            const int r = index[v];
            const double deg = double(nbrs[v].size());
            triplets.emplace_back(r, r, deg);
            Vector3f delta = pos[v] * float(deg);
            for (unsigned u : nbrs[v]) {
                delta -= pos[u];
                if (boundary[u]) {
                    for (int c = 0; c < 3; ++c)
                        rhs(r, c) += moved[u][c];
                } else {
                    triplets.emplace_back(r, index[u], -1.0);
                }
            }
            for (int c = 0; c < 3; ++c)
                rhs(r, c) += delta[c];
        }
        L.resize(nInterior, nInterior);
        L.setFromTriplets(triplets.begin(), triplets.end());
    };

    Eigen::SparseMatrix<double> L;
    Eigen::MatrixXd rhs;
    Eigen::SimplicialLLT<Eigen::SparseMatrix<double>> kept;
    if (bKeepFactor) {
        assemble(L, rhs);
        kept.compute(L);
    }
    for (auto _ : state) {
        if (bKeepFactor) {
            Eigen::MatrixXd x = kept.solve(rhs);
            benchmark::DoNotOptimize(x.data());
            continue;
        }
        assemble(L, rhs);
        Eigen::SimplicialLLT<Eigen::SparseMatrix<double>> solver(L);
        Eigen::MatrixXd x = solver.solve(rhs);
        benchmark::DoNotOptimize(x.data());
    }
    state.counters["vertices"] = nCount;
}

void BM_EigenLaplacianRebuild(benchmark::State& state)
{
    EigenLaplacianRebuild(state, false);
}
BENCHMARK(BM_EigenLaplacianRebuild)->Arg(GridSize)->Arg(LargeGridSize())->Unit(benchmark::kMillisecond);

void BM_EigenLaplacianSolveKeptFactor(benchmark::State& state)
{
    EigenLaplacianRebuild(state, true);
}
BENCHMARK(BM_EigenLaplacianSolveKeptFactor)->Arg(LargeGridSize())->Unit(benchmark::kMillisecond);

}  // namespace
