// Warp (the deform tool) on a region of about 50k vertices (the middle
// 224 x 224 cells of a bumpy 300 x 300 grid) with 10 handles:
//
//   Frame      one frame of a drag: a handle target moves, the region is
//              re-solved with the kept factor (one back substitution for the
//              three coordinates) and its normals re-estimated
//   AddHandle  a frame after a handle was added or removed: the system is
//              rebuilt and factorised again
//
// beside Eigen's SimplicialLDLT on the same system (L D L + W, the same
// constraints and right-hand side), factorised once and solving alone, and
// factorising and solving.
//
// FENNIC_DEFORM_BENCH_SIDE sets the region side in cells (default 224, 50625
// vertices); the grid is 76 cells wider.

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <Eigen/SparseCholesky>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "BenchEnv.h"
#include "EditTools/DeformTool.h"
#include "EditTools/DeformToolRegion.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/LaplacianDeformer.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace {

unsigned RegionSide() { return static_cast<unsigned>(benchenv::EnvSize("FENNIC_DEFORM_BENCH_SIDE", 224)); }

struct Fixture
{
    Fixture()
    {
        // With m = 224, n is 300 and the region is cells 38 to 261 both ways, which leaves a rim
        // of 38 cells on all four sides. It has 225 * 225 = 50,625 vertices.
        const unsigned m = RegionSide(), n = m + 76, lo = 38, hi = 38 + m;
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        const float fScale = 1.0f / static_cast<float>(n);
        // Vertices go in row by row, so grid point (i, j) has ID j * (n + 1) + i. The triangles
        // and the handle positions below rely on that order.
        for (unsigned j = 0; j <= n; ++j) {
            for (unsigned i = 0; i <= n; ++i) {
                const float x = i * fScale, y = j * fScale;
                mesh.AppendVertex(Wm4::Vector3f(x, y, 0.02f * std::sin(25.0f * x) * std::cos(19.0f * y)));
            }
        }
        for (unsigned j = 0; j < n; ++j) {
            for (unsigned i = 0; i < n; ++i) {
                const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                const unsigned t0 = mesh.AppendTriangle(a, b, d);
                const unsigned t1 = mesh.AppendTriangle(a, d, c);
                if (i >= lo && i < hi && j >= lo && j < hi) {
                    triangles.insert(static_cast<int>(t0));
                    triangles.insert(static_cast<int>(t1));
                }
            }
        }
        MeshUtils::EstimateNormals(mesh, 1, false);
        pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(pSurface);
        // Ten handles spread over the region, on grid vertices.
        for (unsigned k = 0; k < 10; ++k) {
            // With m = 224 the columns are 94, 122, 150, 178 and 206 and the rows 112 and 186. A
            // side under 8 cells makes m / 8 zero, and the five handles of a row fall on one
            // vertex.
            const unsigned i = lo + m / 4 + (k % 5) * (m / 8), j = lo + m / 3 + (k / 5) * (m / 3);
            vHandleSources.push_back(j * (n + 1) + i);
        }
    }

    // Makes a new tool over the shared object and runs its first update, so that the timed loops
    // do not pay for it. The region is read after Activate(), once target and selection are set.
    // Callers end with Shutdown().
    std::shared_ptr<fc::DeformTool> MakeTool() const
    {
        auto pTool = std::make_shared<fc::DeformTool>();
        pTool->SetTarget(pObject);
        pTool->SetSelectedTriangles(triangles);
        pTool->Activate();
        const fc::DeformToolRegion& region = pTool->GetRegion();
        for (unsigned s : vHandleSources) {
            // vHandleSources holds IDs of the whole mesh, while the tool's handles use the region
            // mesh's own IDs. Each handle is given its vertex's present position.
            const int v = static_cast<int>(region.GetVertexMap().GetNew(s));
            pTool->AddHandle(v, region.GetRegionMesh().GetVertexRef(static_cast<unsigned>(v)));
        }
        pTool->UpdateDeformation();
        return pTool;
    }

    std::shared_ptr<fc::MeshSO> pObject;
    std::set<int> triangles;
    std::vector<unsigned> vHandleSources;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_Deform_Frame(benchmark::State& state)
{
    const std::shared_ptr<fc::DeformTool> pTool = TheFixture().MakeTool();
    const int v = pTool->GetHandles().begin()->first;
    // A copy of the starting position: targets are offsets from it, so the drag does not drift.
    // The z offset runs 0.001, 0.002 up to 0.049, then 0, and so differs from one frame to the
    // next.
    const Wm4::Vector3f p = pTool->GetHandles().begin()->second.vPosition;
    pTool->BeginHandleDrag(v);
    unsigned k = 0;
    for (auto _ : state) {
        pTool->DragHandleTo(v, p + Wm4::Vector3f(0.0f, 0.0f, 0.001f * static_cast<float>(++k % 50)));
        benchmark::DoNotOptimize(&pTool->UpdateDeformation());
    }
    state.counters["vertices"] = static_cast<double>(pTool->CurrentDeformedMesh().GetVertexCount());
    state.counters["factorisations"] = static_cast<double>(pTool->GetRegion().GetDeformer().GetFactorizationCount());
    pTool->Shutdown();
}

void BM_Deform_AddHandle(benchmark::State& state)
{
    const std::shared_ptr<fc::DeformTool> pTool = TheFixture().MakeTool();
    const fc::DeformToolRegion& region = pTool->GetRegion();
    const int v = static_cast<int>(region.GetRegionMesh().GetVertexCount() / 2);
    // Adding and removing the same vertex take turns, so the set of handles does not grow with the
    // iterations. The reported time is a mean over both cases.
    bool bAdd = true;
    for (auto _ : state) {
        if (bAdd) {
            pTool->AddHandle(v, region.GetRegionMesh().GetVertexRef(static_cast<unsigned>(v)));
        } else {
            pTool->RemoveHandle(v);
        }
        bAdd = !bAdd;
        benchmark::DoNotOptimize(&pTool->UpdateDeformation());
    }
    pTool->Shutdown();
}

// The deformer's own system, rebuilt with Eigen from its records and constraints.
struct EigenSystem
{
    Eigen::SparseMatrix<double> A;
    Eigen::MatrixXd B;

    EigenSystem()
    {
        const std::shared_ptr<fc::DeformTool> pTool = TheFixture().MakeTool();
        // deformer and info refer into the tool's region, so everything is read from them before
        // Shutdown().
        const xgm::LaplacianDeformer& deformer = pTool->GetRegion().GetDeformer();
        const std::vector<xgm::LaplacianDeformer::VertexInfo>& info = deformer.GetVertexInfo();
        const int n = static_cast<int>(info.size());
        std::vector<Eigen::Triplet<double>> triplets;
        Eigen::VectorXd D(n);
        Eigen::MatrixXd O(n, 3);
        for (int i = 0; i < n; ++i) {
            double dSum = 0.0;
            for (size_t k = 0; k < info[i].vNeighbours.size(); ++k) {
                triplets.emplace_back(i, static_cast<int>(info[i].vNeighbours[k]), info[i].vWeights[k]);
                dSum += info[i].vWeights[k];
            }
            // The diagonal is minus the sum of the row's weights: 0.5, 0.5 and 1 give -2. Rows of
            // L then add up to zero, so L D L maps a constant vector to zero and cannot be
            // inverted without the constraints added below.
            triplets.emplace_back(i, i, -dSum);
            D[i] = 1.0 / info[i].fArea;
            for (int c = 0; c < 3; ++c) {
                O(i, c) = info[i].vOffset[c];
            }
        }
        Eigen::SparseMatrix<double> L(n, n);
        L.setFromTriplets(triplets.begin(), triplets.end());
        const Eigen::SparseMatrix<double> LD = L * D.asDiagonal();
        // SimplicialLDLT reads one triangle of A, so it relies on L being symmetric: the weight
        // from i to k must equal that from k to i.
        A = LD * L;
        B = L * O;
        std::vector<Eigen::Triplet<double>> diagonal;
        for (const xgm::PositionConstraint& c : deformer.GetConstraints()) {
            // A constraint adds w^2 to its vertex's diagonal entry and w^2 times the target to its
            // row of B. Weight 10 and target (1, 2, 3) add 100 and (100, 200, 300). Repeated
            // constraints on a vertex add up in both places.
            const double w2 = static_cast<double>(c.fWeight) * c.fWeight;
            diagonal.emplace_back(c.nVertex, c.nVertex, w2);
            B.row(c.nVertex) += w2 * Eigen::RowVector3d(c.vTarget.X(), c.vTarget.Y(), c.vTarget.Z());
        }
        Eigen::SparseMatrix<double> W(n, n);
        W.setFromTriplets(diagonal.begin(), diagonal.end());
        A += W;
        pTool->Shutdown();
    }
};

EigenSystem& TheSystem()
{
    static EigenSystem system;
    return system;
}

void BM_EigenLDLT_SolveOnly(benchmark::State& state)
{
    EigenSystem& s = TheSystem();
    // The constructor orders and factorises ahead of the clock; the loop holds the solve alone,
    // with x, y and z as the three columns of B.
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(s.A);
    for (auto _ : state) {
        Eigen::MatrixXd X = ldlt.solve(s.B);
        benchmark::DoNotOptimize(X.data());
    }
    state.counters["vertices"] = static_cast<double>(s.A.rows());
}

void BM_EigenLDLT_FactorAndSolve(benchmark::State& state)
{
    EigenSystem& s = TheSystem();
    for (auto _ : state) {
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(s.A);
        Eigen::MatrixXd X = ldlt.solve(s.B);
        benchmark::DoNotOptimize(X.data());
    }
    state.counters["vertices"] = static_cast<double>(s.A.rows());
}

}  // namespace

// Wall time is reported and sets the iteration count, so work done on other threads would count as
// well.
BENCHMARK(BM_Deform_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Deform_AddHandle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenLDLT_SolveOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenLDLT_FactorAndSolve)->Unit(benchmark::kMillisecond)->UseRealTime();
