// The smooth tool on a region of about 100k vertices (every triangle of a
// bumpy, noisy grid selected; its border and three rings held):
//
//   First        activation and the first smoothed region: the smoother's
//                records, the thin-plate matrix, the constraints, the factor
//                and the solve
//   SmoothStep   one step of "smooth": a new right-hand side, the kept factor
//   ScaleStep    one step of "scale": new constraint rows, a new factor
//
// beside Eigen's SimplicialLDLT factorising and solving the same cotangent
// system (L M^-1 L + C, the same constraints and right-hand side), and solving
// it alone with the factor kept.
//
// FENNIC_SMOOTH_BENCH_SIDE sets the grid side in cells (default 315, 99856
// vertices).

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <Eigen/SparseCholesky>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "BenchEnv.h"
#include "EditTools/SmoothTool.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/ThinPlateDeformer.h"
#include "mesh_processing/ThinPlateRegionSmoother.h"

namespace {

// Cells along one side, not vertices: 315 cells give 316 x 316 = 99856 vertices and 2 x 315 x 315
// = 198450 triangles. It must be at least 1, since the grid spacing is its reciprocal.
unsigned Side() { return static_cast<unsigned>(benchenv::EnvSize("FENNIC_SMOOTH_BENCH_SIDE", 315)); }

// Makes a height field over the unit square, with n cells a side and vertices appended row by row
// in x. The triangle indices below count on that order.
std::shared_ptr<fc::MeshSO> MakeGridObject(unsigned n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const float fScale = 1.0f / static_cast<float>(n);
    // The fixed seed gives the same noise in each run, so timings of different runs are of the
    // same mesh.
    uint32_t r = 1u;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The first step
            // gives 214013 + 2531011 = 2745024, whose bits from 16 up are 41; the noise is then
            // (41 / 32767 - 0.5) x 0.2, or about -0.1 of a cell.
            r = r * 214013u + 2531011u;
            const float fNoise = (static_cast<float>((r >> 16) & 0x7FFF) / 32767.0f - 0.5f) * 0.2f * fScale;
            const float x = i * fScale, y = j * fScale;
            mesh.AppendVertex(Wm4::Vector3f(x, y, 0.02f * std::sin(25.0f * x) * std::cos(19.0f * y) + fNoise));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // Corners a and b lie on row j, c and d above them on row j + 1. With n = 315 the
            // first cell has a = 0, b = 1, c = 316, d = 317, giving triangles (0, 1, 317) and (0,
            // 317, 316), both counter-clockwise seen from +z.
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    // Has to follow the triangles, as the normals are estimated from the mesh's connectivity.
    MeshUtils::EstimateNormals(mesh, 1, false);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// One grid object and the set of all its triangle ids, shared by the tools that the benchmarks
// make. pObject is initialised before the constructor body walks its mesh.
struct Fixture
{
    Fixture() : pObject(MakeGridObject(Side()))
    {
        const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            triangles.insert(static_cast<int>(*it));
        }
    }
    // Returns a tool with its target and selection set but not yet active. The caller activates
    // it, and calls Deactivate and then Shutdown when done.
    std::shared_ptr<fc::SmoothTool> MakeTool() const
    {
        auto pTool = std::make_shared<fc::SmoothTool>();
        pTool->SetTarget(pObject);
        pTool->SetSelectedTriangles(triangles);
        return pTool;
    }
    std::shared_ptr<fc::MeshSO> pObject;
    std::set<int> triangles;
};

// The benchmark library may call a benchmark function several times while it settles the iteration
// count; the static keeps the grid from being rebuilt each time. The side is read once, at the
// first call.
Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// The tool's whole life is inside the loop, so creating it, Deactivate and Shutdown count towards
// the time as well.
void BM_Smooth_First(benchmark::State& state)
{
    const Fixture& f = TheFixture();
    size_t nVertices = 0;
    for (auto _ : state) {
        const std::shared_ptr<fc::SmoothTool> pTool = f.MakeTool();
        pTool->Activate();
        nVertices = pTool->GetSmoothedRegionMesh().GetVertexCount();
        pTool->Deactivate();
        pTool->Shutdown();
    }
    state.counters["vertices"] = static_cast<double>(nVertices);
}

void BM_Smooth_SmoothStep(benchmark::State& state)
{
    const std::shared_ptr<fc::SmoothTool> pTool = TheFixture().MakeTool();
    pTool->Activate();
    // Asks for the region once before timing, so that the first smoothing, with its matrix and
    // factor, stays out of the step times.
    pTool->GetSmoothedRegionMesh();
    bool bUp = false;
    for (auto _ : state) {
        // Alternates 0.9 and 1.0, so no two successive iterations ask for the same value and find
        // nothing changed.
        pTool->SetSmooth(bUp ? 1.0f : 0.9f);
        bUp = !bUp;
        benchmark::DoNotOptimize(&pTool->GetSmoothedRegionMesh());
    }
    pTool->Deactivate();
    pTool->Shutdown();
}

void BM_Smooth_ScaleStep(benchmark::State& state)
{
    const std::shared_ptr<fc::SmoothTool> pTool = TheFixture().MakeTool();
    pTool->Activate();
    pTool->GetSmoothedRegionMesh();
    bool bUp = false;
    for (auto _ : state) {
        // Alternates 2 and 4 for the same reason as in the smooth step.
        pTool->SetScale(bUp ? 4.0f : 2.0f);
        bUp = !bUp;
        benchmark::DoNotOptimize(&pTool->GetSmoothedRegionMesh());
    }
    pTool->Deactivate();
    pTool->Shutdown();
}

// The smoother's own system, rebuilt with Eigen from its records and
// constraints after one smoothing.
struct EigenSystem
{
    // A is n x n and B is n x 3, one column per coordinate. Both are owned here, so they outlive
    // the tool they were read from.
    Eigen::SparseMatrix<double> A;
    Eigen::MatrixXd B;

    EigenSystem()
    {
        const std::shared_ptr<fc::SmoothTool> pTool = TheFixture().MakeTool();
        pTool->Activate();
        pTool->GetSmoothedRegionMesh();
        // The deformer and its records are references into the tool, which therefore stays active
        // until the constraints have been read.
        const xgm::ThinPlateDeformer& deformer = pTool->GetSmoother().GetDeformer();
        const std::vector<xgm::ThinPlateDeformer::VertexInfo>& info = deformer.GetVertexInfo();
        const int n = static_cast<int>(info.size());
        std::vector<Eigen::Triplet<double>> triplets;
        Eigen::VectorXd Minv(n);
        Eigen::MatrixXd delta(n, 3);
        const double a = deformer.GetDetailScale();
        for (int i = 0; i < n; ++i) {
            double dSum = 0.0;
            for (size_t k = 0; k < info[i].vNeighbours.size(); ++k) {
                triplets.emplace_back(i, static_cast<int>(info[i].vNeighbours[k]), info[i].vWeights[k]);
                dSum += info[i].vWeights[k];
            }
            // The diagonal is minus the sum of the row's weights, so each row of L sums to zero:
            // weights 1, 2 and 0.5 give -3.5. A constant offset thus maps to zero, and L M^-1 L
            // alone would be singular; the constraints pin the position.
            triplets.emplace_back(i, i, -dSum);
            Minv[i] = 1.0 / info[i].fArea;
            for (int c = 0; c < 3; ++c) {
                delta(i, c) = a * info[i].vLaplacian[c];
            }
        }
        Eigen::SparseMatrix<double> L(n, n);
        L.setFromTriplets(triplets.begin(), triplets.end());
        // Multiplying by the diagonal on the right scales the columns of L by the inverse areas.
        // The product serves both the matrix and the right-hand side.
        const Eigen::SparseMatrix<double> LM = L * Minv.asDiagonal();
        A = LM * L;
        B = LM * delta;
        std::vector<Eigen::Triplet<double>> diagonal;
        for (const auto& entry : deformer.GetConstraints()) {
            const xgm::ThinPlateDeformer::Constraint& c = entry.second;
            const double w = c.nType == xgm::ThinPlateDeformer::Interior
                                 ? static_cast<double>(c.fWeight) * deformer.GetInteriorWeightScale()
                                 : static_cast<double>(c.fWeight);
            // A least-squares row w x = w p adds w squared to the diagonal and w squared times p
            // to the right-hand side, so a weight of 10 enters as 100 in both. B must already hold
            // LM * delta, since that assignment would overwrite these terms.
            diagonal.emplace_back(static_cast<int>(c.nLocalIndex), static_cast<int>(c.nLocalIndex), w * w);
            B.row(c.nLocalIndex) += w * w * Eigen::RowVector3d(c.vPosition.X(), c.vPosition.Y(), c.vPosition.Z());
        }
        Eigen::SparseMatrix<double> W(n, n);
        W.setFromTriplets(diagonal.begin(), diagonal.end());
        A += W;
        pTool->Deactivate();
        pTool->Shutdown();
    }
};

// Built at the first call, which includes a full smoothing by the tool; both Eigen benchmarks call
// it before their loops.
EigenSystem& TheSystem()
{
    static EigenSystem system;
    return system;
}

void BM_EigenLDLT_FactorAndSolve(benchmark::State& state)
{
    EigenSystem& s = TheSystem();
    for (auto _ : state) {
        // This constructor does the ordering, the symbolic analysis and the numeric factorisation,
        // so all three are timed along with the solve.
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(s.A);
        Eigen::MatrixXd X = ldlt.solve(s.B);
        benchmark::DoNotOptimize(X.data());
    }
    state.counters["vertices"] = static_cast<double>(s.A.rows());
}

void BM_EigenLDLT_SolveOnly(benchmark::State& state)
{
    EigenSystem& s = TheSystem();
    // Factorised once outside the loop, leaving the substitutions for the three columns of B to be
    // timed.
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(s.A);
    for (auto _ : state) {
        Eigen::MatrixXd X = ldlt.solve(s.B);
        benchmark::DoNotOptimize(X.data());
    }
    state.counters["vertices"] = static_cast<double>(s.A.rows());
}

}  // namespace

BENCHMARK(BM_Smooth_First)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Smooth_SmoothStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Smooth_ScaleStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenLDLT_FactorAndSolve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenLDLT_SolveOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

