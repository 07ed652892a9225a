// The as-rigid-as-possible deformer on a 50k-vertex region (a bumpy grid with
// its boundary held and a centre patch lifted), rotations fitted on 8 threads,
// beside an Eigen-only reference of the same local/global scheme: JacobiSVD
// per vertex and SimplicialLLT for the global step, on the same one-rings and
// cotangent weights (single-threaded).
//
//   Full  binding, system build and factorisation, 1 + 10 global steps
//   Warm  5 rounds from the previous solution with the held factor
//
// FENNIC_ARAP_BENCH_SIDE sets the grid side in vertices (default 224).

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <Eigen/LU>
#include <Eigen/SVD>
#include <Eigen/SparseCholesky>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "Core/ToolManParallelJobManager2.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ARAPDeformer.h"

namespace {

// Times the deformer against a plain Eigen solver on one shared region, which is built on first
// use and then reused by the benchmarks. Each benchmark works on its own copy of the mesh, so the
// shared rest shape stays as built. The Eigen side takes its one-rings and weights from a bound
// deformer, then assembles and factors its own matrix. The full variants set up the system inside
// the timed loop, while the warm ones solve once before it and continue from that state.
struct Region
{
    xgm::VFTriangleMesh mesh;
    std::vector<xgm::PositionConstraint> constraints;
};

void MakeRegion(Region& r)
{
    // The default gives 224 * 224 = 50176 vertices. The side must be at least 2, because the
    // spacing divides by side - 1.
    const unsigned side = static_cast<unsigned>(benchenv::EnvSize("FENNIC_ARAP_BENCH_SIDE", 224));
    const float fScale = 1.0f / static_cast<float>(side - 1);
    for (unsigned j = 0; j < side; ++j) {
        for (unsigned i = 0; i < side; ++i) {
            const float x = i * fScale, y = j * fScale;
            r.mesh.AppendVertex(Wm4::Vector3f(x, y, 0.05f * std::sin(12.0f * x) * std::cos(9.0f * y)));
        }
    }
    for (unsigned j = 0; j + 1 < side; ++j) {
        for (unsigned i = 0; i + 1 < side; ++i) {
            // Vertices were appended row by row, so (i, j) has index j * side + i. Both triangles
            // share the diagonal from a to a + side + 1: with side 224 the first cell gives (0, 1,
            // 225) and (0, 225, 224).
            const unsigned a = j * side + i;
            r.mesh.AppendTriangle(a, a + 1, a + side + 1);
            r.mesh.AppendTriangle(a, a + side + 1, a + side);
        }
    }
    for (unsigned j = 0; j < side; ++j) {
        for (unsigned i = 0; i < side; ++i) {
            const unsigned v = j * side + i;
            const float dx = i * fScale - 0.5f, dy = j * fScale - 0.5f;
            xgm::PositionConstraint c;
            c.nVertex = static_cast<int>(v);
            c.fWeight = 100.0f;
            // The boundary test comes first and the patch is its else branch, so a vertex gets at
            // most one constraint. The patch is the disc of radius 0.1 around (0.5, 0.5), compared
            // as a squared distance; free vertices get no entry.
            if (i == 0 || j == 0 || i + 1 == side || j + 1 == side) {
                c.vTarget = r.mesh.GetVertexRef(v);
                r.constraints.push_back(c);
            } else if (dx * dx + dy * dy < 0.01f) {
                c.vTarget = r.mesh.GetVertexRef(v) + Wm4::Vector3f(0.05f, 0.0f, 0.2f);
                r.constraints.push_back(c);
            }
        }
    }
}

Region& TheRegion()
{
    static Region r;
    // An empty mesh marks the region as not yet filled, so later calls skip the generation.
    if (r.mesh.GetVertexCount() == 0) {
        MakeRegion(r);
    }
    return r;
}

void Bind(xgm::ARAPDeformer& deformer, xgm::VFTriangleMesh* pMesh, const Region& r)
{
    deformer.SetMesh(pMesh);
    for (const xgm::PositionConstraint& c : r.constraints) {
        deformer.SetPositionConstraint(c.nVertex, c.vTarget, c.fWeight);
    }
    deformer.ResetWarmStart();
}

void BM_ARAP_Full_8Threads(benchmark::State& state)
{
    Region& r = TheRegion();
    fc::ToolManParallelJobManager2 jobs(8);
    for (auto _ : state) {
        // Copying the rest mesh is kept out of the timing. A fresh copy is needed each time
        // because Solve is handed this mesh as its output.
        state.PauseTiming();
        xgm::VFTriangleMesh mesh(r.mesh);
        state.ResumeTiming();
        xgm::ARAPDeformer deformer;
        Bind(deformer, &mesh, r);
        deformer.Solve(&mesh, &jobs);
        benchmark::DoNotOptimize(mesh.GetVertexRef(0));
    }
    state.counters["vertices"] = r.mesh.GetVertexCount();
}

void BM_ARAP_Warm_8Threads(benchmark::State& state)
{
    Region& r = TheRegion();
    fc::ToolManParallelJobManager2 jobs(8);
    xgm::VFTriangleMesh mesh(r.mesh), output(r.mesh);
    xgm::ARAPDeformer deformer;
    Bind(deformer, &mesh, r);
    // This first solve runs before the loop, so its cost is not part of the measured rounds.
    deformer.Solve(&mesh, &jobs);
    for (auto _ : state) {
        deformer.Solve(&output, &jobs);
        benchmark::DoNotOptimize(output.GetVertexRef(0));
    }
    state.counters["vertices"] = r.mesh.GetVertexCount();
}

// The same local/global scheme with Eigen alone.
class EigenARAP
{
public:
    // Assembles and factors the global matrix once; later steps change only the right-hand side.
    // The one-ring records and constraints are held by reference and must outlive this object.
    EigenARAP(const xgm::ARAPDeformer& deformer, const xgm::VFTriangleMesh& mesh,
              const std::vector<xgm::PositionConstraint>& constraints)
        : m_info(deformer.GetVertexInfo()), m_constraints(constraints)
    {
        const int n = static_cast<int>(m_info.size());
        m_P.resize(n, 3);
        for (int i = 0; i < n; ++i) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(static_cast<unsigned>(i));
            m_P.row(i) << p.X(), p.Y(), p.Z();
        }
        std::vector<Eigen::Triplet<double>> triplets;
        for (int i = 0; i < n; ++i) {
            double dSum = 0.0;
            for (size_t k = 0; k < m_info[i].vNeighbours.size(); ++k) {
                triplets.emplace_back(i, static_cast<int>(m_info[i].vNeighbours[k]), -m_info[i].vWeights[k]);
                dSum += m_info[i].vWeights[k];
            }
            triplets.emplace_back(i, i, dSum);
        }
        for (const xgm::PositionConstraint& c : m_constraints) {
            // setFromTriplets sums duplicates, so this adds to the diagonal entry already pushed:
            // a weight of 100 adds 10000. Without any constraint each row would sum to zero,
            // leaving a singular matrix that has no Cholesky factor.
            triplets.emplace_back(c.nVertex, c.nVertex, static_cast<double>(c.fWeight) * c.fWeight);
        }
        Eigen::SparseMatrix<double> A(n, n);
        A.setFromTriplets(triplets.begin(), triplets.end());
        m_llt.compute(A);
        m_R.assign(static_cast<size_t>(n), Eigen::Matrix3d::Identity());
    }

    // The first call needs bInitialStep true, since FitRotations reads m_X. Rotations and
    // positions persist between calls: Run(10, true) makes 11 global solves, and a following
    // Run(5, false) makes 5 more from there.
    void Run(unsigned nRounds, bool bInitialStep)
    {
        if (bInitialStep) {
            Rhs();
            m_X = m_llt.solve(m_B);
        }
        for (unsigned k = 0; k < nRounds; ++k) {
            FitRotations();
            Rhs();
            m_X = m_llt.solve(m_B);
        }
    }
    const Eigen::MatrixXd& X() const { return m_X; }

private:
    void FitRotations()
    {
        for (size_t i = 0; i < m_info.size(); ++i) {
            Eigen::Matrix3d S = Eigen::Matrix3d::Zero();
            for (size_t k = 0; k < m_info[i].vNeighbours.size(); ++k) {
                const unsigned j = m_info[i].vNeighbours[k];
                const Eigen::Vector3d p = (m_P.row(i) - m_P.row(j)).transpose();
                const Eigen::Vector3d x = (m_X.row(i) - m_X.row(j)).transpose();
                // Negative cotangent weights count as zero in the fit only; the matrix and Rhs
                // keep their sign.
                S += std::max(m_info[i].vWeights[k], 0.0f) * p * x.transpose();
            }
            Eigen::JacobiSVD<Eigen::Matrix3d> svd(S, Eigen::ComputeFullU | Eigen::ComputeFullV);
            Eigen::Matrix3d V = svd.matrixV();
            // A negative determinant means a reflection. Eigen sorts singular values in decreasing
            // order, so flipping the last column of V gives a proper rotation at the least cost to
            // the fit.
            if ((V * svd.matrixU().transpose()).determinant() < 0.0) {
                V.col(2) *= -1.0;
            }
            m_R[i] = V * svd.matrixU().transpose();
        }
    }
    // Rebuilds the right-hand side from zero for the current rotations: each edge contributes its
    // rest vector turned by the mean of the rotations at its two ends.
    void Rhs()
    {
        m_B = Eigen::MatrixXd::Zero(m_P.rows(), 3);
        for (size_t i = 0; i < m_info.size(); ++i) {
            for (size_t k = 0; k < m_info[i].vNeighbours.size(); ++k) {
                const unsigned j = m_info[i].vNeighbours[k];
                const Eigen::Vector3d d = (m_P.row(i) - m_P.row(j)).transpose();
                m_B.row(i) += (0.5 * m_info[i].vWeights[k] * (m_R[i] + m_R[j]) * d).transpose();
            }
        }
        for (const xgm::PositionConstraint& c : m_constraints) {
            // Must be the same squared weight that the constructor put on the diagonal, or
            // constrained vertices would be pulled towards a scaled target.
            const double w2 = static_cast<double>(c.fWeight) * c.fWeight;
            m_B.row(c.nVertex) += w2 * Eigen::RowVector3d(c.vTarget.X(), c.vTarget.Y(), c.vTarget.Z());
        }
    }

    const std::vector<xgm::ARAPDeformer::VertexInfo>& m_info;
    const std::vector<xgm::PositionConstraint>& m_constraints;
    Eigen::MatrixXd m_P, m_X, m_B;
    Eigen::SimplicialLLT<Eigen::SparseMatrix<double>> m_llt;
    std::vector<Eigen::Matrix3d> m_R;
};

void BM_EigenReference_Full(benchmark::State& state)
{
    Region& r = TheRegion();
    xgm::VFTriangleMesh mesh(r.mesh);
    // Never solved, only read for its one-rings and weights. It is bound outside the loop, so
    // unlike in BM_ARAP_Full_8Threads binding is not timed.
    xgm::ARAPDeformer records;
    Bind(records, &mesh, r);
    for (auto _ : state) {
        EigenARAP reference(records, mesh, r.constraints);
        reference.Run(10, true);
        benchmark::DoNotOptimize(reference.X().data());
    }
    state.counters["vertices"] = r.mesh.GetVertexCount();
}

void BM_EigenReference_Warm(benchmark::State& state)
{
    Region& r = TheRegion();
    xgm::VFTriangleMesh mesh(r.mesh);
    xgm::ARAPDeformer records;
    Bind(records, &mesh, r);
    EigenARAP reference(records, mesh, r.constraints);
    reference.Run(10, true);
    for (auto _ : state) {
        // Nothing is reset between iterations, so each one refines the result of the last.
        reference.Run(5, false);
        benchmark::DoNotOptimize(reference.X().data());
    }
    state.counters["vertices"] = r.mesh.GetVertexCount();
}

}  // namespace

// Wall-clock time is used because the default CPU time covers only the main thread and would miss
// work done on the job threads.
BENCHMARK(BM_ARAP_Full_8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ARAP_Warm_8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenReference_Full)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenReference_Warm)->Unit(benchmark::kMillisecond)->UseRealTime();
