// Rigid ICP alignment of two 100k-triangle meshes: the geometry library's
// ICPAlignment (octree nearest points through the surface target, Eigen's
// JacobiSVD per step) beside a reference written here that pairs points with
// CGAL's AABB tree (Simple_cartesian<double>, accelerated distance queries)
// and solves each step with Eigen's JacobiSVD. Both run the same number of
// steps from the same start on one thread; each iteration builds its search
// structure from scratch, as a fresh alignment does.
//
// The source is the target turned 10 degrees about (1, 1, 0) and moved.
// FENNIC_BENCH_ICP_STACKS (default 159) sets the sphere's stacks; slices are
// twice that, so the default gives 99 856 triangles. FENNIC_BENCH_ICP_STEPS
// (default 10) sets the step count.
//
// The "patch" pair is the align-to-target tool's load: 50 steps of the upper
// half of the moved shape (50 176 vertices) against a 200 704-triangle
// target (224 stacks), the patch moved by 5 degrees and 0.2 units.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/GSurfaceTargetWrapper.h"
#include "mesh_processing/ICPAlignment.h"
#include "mesh_processing/MeshGenerators.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using CgalPoint = Kernel::Point_3;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;
using V3 = Wm4::Vector3f;

struct Inputs
{
    /// bPatch: the tool's load (see the head of the file); otherwise the whole shape.
    explicit Inputs(bool bPatch)
    {
        const int nStacks =
            bPatch ? 224 : static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_ICP_STACKS", 159));
        nSteps = bPatch ? 50u : static_cast<unsigned>(benchenv::EnvSize("FENNIC_BENCH_ICP_STEPS", 10));
        xgm::SphereGenerator gen;
        gen.m_fRadius = 1.0f;
        gen.m_nStacks = nStacks;
        gen.m_nSlices = 2 * nStacks;
        gen.Generate(target);
        // A lumpy shape without symmetry.
        for (unsigned v = 0; v < target.GetMaxVertexID(); ++v) {
            const V3 p = target.GetVertexRef(v);
            target.SetVertex(v, V3(2.0f * p[0] + 0.3f * p[1] * p[1], p[1] + 0.25f * p[2] * p[0], 0.6f * p[2] + 0.2f * p[0]));
        }
        source.Copy(target, false);
        for (unsigned v = 0; v < source.GetMaxVertexID(); ++v) {
            if (!bPatch || source.GetVertexRef(v)[1] > 0.0f) {
                vSourceIDs.push_back(v);
            }
        }
        const double fAngle = bPatch ? 5.0 : 10.0;
        const Eigen::Vector3d t = bPatch ? Eigen::Vector3d(0.2, 0.0, 0.0) : Eigen::Vector3d(0.1, -0.05, 0.08);
        Eigen::Matrix3d R(Eigen::AngleAxisd(fAngle * M_PI / 180.0, Eigen::Vector3d(1, 1, 0).normalized()));
        for (unsigned v = 0; v < source.GetMaxVertexID(); ++v) {
            const V3 p = source.GetVertexRef(v);
            const Eigen::Vector3d q = R * Eigen::Vector3d(p[0], p[1], p[2]) + t;
            source.SetVertex(v, V3(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2])));
        }
        for (unsigned t = 0; t < target.GetMaxTriangleID(); ++t) {
            Wm4::Vector3d p[3];
            target.GetTriVertices(t, p);
            triangles.emplace_back(CgalPoint(p[0][0], p[0][1], p[0][2]), CgalPoint(p[1][0], p[1][1], p[1][2]),
                                   CgalPoint(p[2][0], p[2][1], p[2][2]));
        }
        for (unsigned v : vSourceIDs) {
            const V3 p = source.GetVertexRef(v);
            points.emplace_back(p[0], p[1], p[2]);
        }
    }

    xgm::VFTriangleMesh target, source;
    std::vector<unsigned> vSourceIDs;
    CgalTriangles triangles;
    std::vector<Eigen::Vector3d> points;
    unsigned nSteps = 10;
};

// Read only by the runs; not const because the surface and the solver take
// plain mesh pointers.
Inputs& GetInputs()
{
    static Inputs inputs(false);
    return inputs;
}

Inputs& GetPatchInputs()
{
    static Inputs inputs(true);
    return inputs;
}

void BM_ICPAlignment(benchmark::State& state, Inputs& (*getInputs)())
{
    Inputs& in = getInputs();
    double fMax = 0.0;
    for (auto _ : state) {
        // A new surface over the target: its octree is built by the first step.
        xgm::GSurface surface(&in.target, nullptr, false);
        xgm::GSurfaceTargetWrapper wrapper(&surface);
        xgm::ICPAlignment icp;
        icp.SetSource(&in.source, in.vSourceIDs, &wrapper);
        icp.Initialize();
        icp.RunSteps(in.nSteps);
        fMax = icp.GetStats().fMax;
        benchmark::DoNotOptimize(icp.m_xAccumulated);
    }
    state.counters["triangles"] = static_cast<double>(in.target.GetTriangleCount());
    state.counters["source_vertices"] = static_cast<double>(in.vSourceIDs.size());
    state.counters["last_max_deviation"] = fMax;
}

// Reference: AABB-tree pairing and a JacobiSVD solve per step, with the
// transform composed as rotation about the initial centroid.
void BM_ReferenceCgalAabbEigenSvd(benchmark::State& state, Inputs& (*getInputs)())
{
    const Inputs& in = getInputs();
    double fMax = 0.0;
    for (auto _ : state) {
        CgalTree tree(in.triangles.begin(), in.triangles.end());
        tree.accelerate_distance_queries();
        const size_t n = in.points.size();
        std::vector<Eigen::Vector3d> current = in.points, nearest(n);
        Eigen::Matrix3d Racc = Eigen::Matrix3d::Identity();
        Eigen::Vector3d c0 = Eigen::Vector3d::Zero();
        for (const auto& p : in.points) {
            c0 += p;
        }
        c0 /= static_cast<double>(n);
        Eigen::Vector3d tAcc = Eigen::Vector3d::Zero();
        for (unsigned nStep = 0; nStep < in.nSteps; ++nStep) {
            for (size_t i = 0; i < n; ++i) {
                const CgalPoint q = tree.closest_point(CgalPoint(current[i][0], current[i][1], current[i][2]));
                nearest[i] = Eigen::Vector3d(q.x(), q.y(), q.z());
            }
            Eigen::Vector3d cs = Eigen::Vector3d::Zero(), ct = Eigen::Vector3d::Zero();
            for (size_t i = 0; i < n; ++i) {
                cs += current[i];
                ct += nearest[i];
            }
            cs /= static_cast<double>(n);
            ct /= static_cast<double>(n);
            Eigen::Matrix3d H = Eigen::Matrix3d::Zero();
            fMax = 0.0;
            for (size_t i = 0; i < n; ++i) {
                const Eigen::Vector3d a = current[i] - cs, b = nearest[i] - ct;
                H += a * b.transpose();
                fMax = std::max(fMax, (a - b).norm());
            }
            const Eigen::JacobiSVD<Eigen::Matrix3d> svd(H, Eigen::ComputeFullU | Eigen::ComputeFullV);
            Eigen::Matrix3d V = svd.matrixV();
            if (svd.matrixU().determinant() * V.determinant() < 0.0) {
                V.col(2) = -V.col(2);
            }
            const Eigen::Matrix3d Rs = V * svd.matrixU().transpose();
            Racc = Rs * Racc;
            tAcc += ct - cs;
            for (size_t i = 0; i < n; ++i) {
                current[i] = Racc * (in.points[i] - c0) + c0 + tAcc;
            }
        }
        benchmark::DoNotOptimize(Racc);
    }
    state.counters["triangles"] = static_cast<double>(in.triangles.size());
    state.counters["last_max_deviation"] = fMax;
}

BENCHMARK_CAPTURE(BM_ICPAlignment, whole, &GetInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReferenceCgalAabbEigenSvd, whole, &GetInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ICPAlignment, patch, &GetPatchInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReferenceCgalAabbEigenSvd, patch, &GetPatchInputs)->Unit(benchmark::kMillisecond);

}  // namespace
