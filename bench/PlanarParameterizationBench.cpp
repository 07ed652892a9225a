// The planar parameterization (conformal map, method 7; as-rigid-as-possible,
// method 8) side by side with CGAL's Surface_mesh_parameterization LSCM and
// ARAP, on the same patches, in one run.
//
// Patches (argument 0: 0 disc, 1 hemisphere, 2 cylinder patch) are polar or
// rectangular grids of about 50,000 vertices (FENNIC_PLANAR_PARAM_BENCH_VERTICES
// changes it). Only the flattening is timed; CGAL's mesh is built beforehand.
//
// Counters (both scale-free: UVs are first scaled to the 3-D area):
//   rms_stretch  area-weighted root-mean-square stretch of the UV -> 3-D map
//   max_stretch  largest singular value of that map over all triangles
//   flipped      UV triangles whose orientation differs from the majority

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_parameterization/ARAP_parameterizer_3.h>
#include <CGAL/Surface_mesh_parameterization/LSCM_parameterizer_3.h>
#include <CGAL/Surface_mesh_parameterization/parameterize.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "parameterization/PlanarParameterization.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using VertexIndex = SurfaceMesh::Vertex_index;
namespace SMP = CGAL::Surface_mesh_parameterization;

constexpr double kPi = 3.14159265358979323846;

// Points and normals run in parallel, one pair per vertex, and triangles index into both.
// Triangles wind counterclockwise about the normals.
struct Patch
{
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<double, 3>> normals;
    std::vector<std::array<int, 3>> triangles;
};

// Shape 2 is the cylinder patch, 1 the hemisphere, and any other value the disc. The vertex target
// is rounded down to a whole grid, so the actual count is usually a little lower.
Patch MakePatch(int nShape)
{
    const size_t nTarget = benchenv::EnvSize("FENNIC_PLANAR_PARAM_BENCH_VERTICES", 50000);
    Patch p;
    if (nShape == 2) {
        // A target of 50,000 gives n = 223 and 49,729 vertices. The minimum of 4 also keeps the
        // divisions by n - 1 away from zero.
        const int n = std::max(4, int(std::sqrt(double(nTarget))));
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // The angle spans a third of a turn, so the sheet never meets itself and keeps a
                // single border loop, as a planar map needs.
                const double a = (2 * kPi / 3) * i / (n - 1);
                p.points.push_back({std::cos(a), std::sin(a), 1.5 * j / (n - 1)});
                p.normals.push_back({std::cos(a), std::sin(a), 0});
            }
        }
        for (int j = 0; j + 1 < n; ++j) {
            for (int i = 0; i + 1 < n; ++i) {
                const int v = j * n + i;
                p.triangles.push_back({v, v + 1, v + n + 1});
                p.triangles.push_back({v, v + n + 1, v + n});
            }
        }
        return p;
    }
    // One centre plus nRings * nSeg vertices, with nSeg near 2 pi nRings, comes to about 2 pi
    // nRings squared, hence the root. For 50,000 this gives 89 rings of 559 segments, or 49,752
    // vertices, and on the disc the outer ring's spacing matches the distance between rings.
    const int nRings = std::max(2, int(std::sqrt(double(nTarget) / (2 * kPi))));
    const int nSeg = std::max(6, int(2 * kPi * nRings));
    auto Add = [&](double r, double a) {
        if (nShape == 1) {
            // The radius 0..1 becomes a polar angle 0..pi/2, so the outermost ring lies on the
            // equator. On a unit sphere the position is also the normal, which is why q is stored
            // twice.
            const double phi = r * kPi / 2;
            const std::array<double, 3> q = {std::sin(phi) * std::cos(a), std::sin(phi) * std::sin(a), std::cos(phi)};
            p.points.push_back(q);
            p.normals.push_back(q);
        } else {
            p.points.push_back({r * std::cos(a), r * std::sin(a), 0});
            p.normals.push_back({0, 0, 1});
        }
    };
    // The centre has to go in first: Id() below adds 1 to skip it, and the inner fan refers to it
    // as vertex 0.
    Add(0, 0);
    for (int r = 1; r <= nRings; ++r) {
        for (int s = 0; s < nSeg; ++s) {
            Add(double(r) / nRings, 2 * kPi * s / nSeg);
        }
    }
    // Rings count from 1, and the remainder closes each ring: with 559 segments, Id(1, 559) is
    // Id(1, 0) = 1, while ring 2 starts at 560.
    auto Id = [&](int r, int s) { return 1 + (r - 1) * nSeg + (s % nSeg); };
    for (int s = 0; s < nSeg; ++s) {
        p.triangles.push_back({0, Id(1, s), Id(1, s + 1)});
    }
    for (int r = 2; r <= nRings; ++r) {
        for (int s = 0; s < nSeg; ++s) {
            p.triangles.push_back({Id(r - 1, s), Id(r, s), Id(r, s + 1)});
            p.triangles.push_back({Id(r - 1, s), Id(r, s + 1), Id(r - 1, s + 1)});
        }
    }
    return p;
}

// Works in two passes, because the scale and the majority orientation must be known before any
// triangle's stretch can be measured. uv must hold one entry per point of the patch, in the same
// order.
void SetStretchCounters(benchmark::State& state, const Patch& p, const std::vector<std::array<double, 2>>& uv)
{
    double fArea3 = 0, fAreaUV = 0;
    int nPos = 0, nNeg = 0;
    for (const auto& t : p.triangles) {
        const auto &a = p.points[t[0]], &b = p.points[t[1]], &c = p.points[t[2]];
        double e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = b[k] - a[k];
            e2[k] = c[k] - a[k];
        }
        const double cx = e1[1] * e2[2] - e1[2] * e2[1], cy = e1[2] * e2[0] - e1[0] * e2[2],
                     cz = e1[0] * e2[1] - e1[1] * e2[0];
        fArea3 += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        // The signed UV area: its sign gives the triangle's orientation, its magnitude goes into
        // the total used for scaling.
        const double A = 0.5 * ((uv[t[1]][0] - uv[t[0]][0]) * (uv[t[2]][1] - uv[t[0]][1]) -
                                (uv[t[2]][0] - uv[t[0]][0]) * (uv[t[1]][1] - uv[t[0]][1]));
        fAreaUV += std::fabs(A);
        (A > 0 ? nPos : nNeg) += 1;
    }
    // The majority orientation counts as the right one, so a map that comes out mirrored as a
    // whole is not reported as flipped.
    const int nSign = nPos >= nNeg ? 1 : -1;
    // Dividing UVs by this makes the total UV area equal the 3-D area. With a UV area of 4 and a
    // 3-D area of 1 the scale is 2, and halving the coordinates brings the UV area down to 1.
    const double fScale = std::sqrt(fAreaUV / fArea3);  // UV units per 3-D unit
    double fSum = 0, fMax = 0;
    for (const auto& t : p.triangles) {
        const double s1 = uv[t[0]][0] / fScale, t1 = uv[t[0]][1] / fScale;
        const double s2 = uv[t[1]][0] / fScale, t2 = uv[t[1]][1] / fScale;
        const double s3 = uv[t[2]][0] / fScale, t3 = uv[t[2]][1] / fScale;
        const double A = nSign * 0.5 * ((s2 - s1) * (t3 - t1) - (s3 - s1) * (t2 - t1));
        const auto &q1 = p.points[t[0]], &q2 = p.points[t[1]], &q3 = p.points[t[2]];
        // A triangle that is flipped or has no UV area would give a meaningless or infinite
        // derivative below. It is left out of the sum and makes max_stretch infinite, which later
        // triangles cannot lower.
        if (A <= 0) {
            fMax = HUGE_VAL;
            continue;
        }
        double Ss[3], St[3];
        for (int k = 0; k < 3; ++k) {
            // Ss and St are the derivatives of the 3-D position along the two UV axes, constant
            // over the triangle. nSign is also inside A, so it cancels out. For UVs (0,0), (1,0),
            // (0,1) mapped to the origin, (2,0,0) and (0,1,0), A is 0.5, Ss is (2,0,0) and St is
            // (0,1,0).
            Ss[k] = nSign * (q1[k] * (t2 - t3) + q2[k] * (t3 - t1) + q3[k] * (t1 - t2)) / (2 * A);
            St[k] = nSign * (q1[k] * (s3 - s2) + q2[k] * (s1 - s3) + q3[k] * (s2 - s1)) / (2 * A);
        }
        // a, b and c form the symmetric 2 x 2 matrix whose eigenvalues are the squared singular
        // values of the map. The example above gives 4, 0 and 1.
        const double a = Ss[0] * Ss[0] + Ss[1] * Ss[1] + Ss[2] * Ss[2];
        const double b = Ss[0] * St[0] + Ss[1] * St[1] + Ss[2] * St[2];
        const double c = St[0] * St[0] + St[1] * St[1] + St[2] * St[2];
        double e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = q2[k] - q1[k];
            e2[k] = q3[k] - q1[k];
        }
        const double cx = e1[1] * e2[2] - e1[2] * e2[1], cy = e1[2] * e2[0] - e1[0] * e2[2],
                     cz = e1[0] * e2[1] - e1[1] * e2[0];
        const double fA3 = 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        // Half of a + c is the mean of the two squared singular values, weighted here by 3-D area;
        // a map that keeps all lengths ends with an rms of 1.
        fSum += 0.5 * (a + c) * fA3;
        // The root of the larger eigenvalue is the largest stretch in any direction: for 4, 0, 1
        // it is sqrt(0.5 * (5 + 3)) = 2.
        fMax = std::max(fMax, std::sqrt(0.5 * (a + c + std::sqrt((a - c) * (a - c) + 4 * b * b))));
    }
    state.counters["rms_stretch"] = std::sqrt(fSum / fArea3);
    state.counters["max_stretch"] = fMax;
    state.counters["flipped"] = double(std::min(nPos, nNeg));
}

void BM_PlanarParameterization(benchmark::State& state)
{
    const Patch p = MakePatch(int(state.range(0)));
    const int nMethod = int(state.range(1));
    std::vector<std::array<double, 2>> uv(p.points.size());
    for (auto _ : state) {
        // The mesh is rebuilt off the clock in each iteration, so every Compute starts from one
        // that has no earlier result on it.
        state.PauseTiming();
        xgm::VFTriangleMesh mesh;
        for (size_t i = 0; i < p.points.size(); ++i) {
            const Wm4::Vector3f v(float(p.points[i][0]), float(p.points[i][1]), float(p.points[i][2]));
            const Wm4::Vector3f n(float(p.normals[i][0]), float(p.normals[i][1]), float(p.normals[i][2]));
            mesh.AppendVertex(v, &n);
        }
        for (const auto& t : p.triangles) {
            // The patch's indices serve directly as vertex IDs, which relies on vertices being
            // numbered from 0 in the order they were appended.
            mesh.AppendTriangle(unsigned(t[0]), unsigned(t[1]), unsigned(t[2]));
        }
        state.ResumeTiming();
        xgm::PlanarParameterization param;
        param.m_nOutputMode = 2;
        param.SetMesh(&mesh);
        param.SetMethod(nMethod);
        // Returning here skips the counters, which would otherwise be computed from UVs that were
        // not filled in.
        if (!param.Compute()) {
            state.SkipWithError("Compute failed");
            return;
        }
        state.PauseTiming();
        for (size_t i = 0; i < p.points.size(); ++i) {
            uv[i] = {param.GetUVs()[i].X(), param.GetUVs()[i].Y()};
        }
        // The benchmark loop stops the timer itself when it ends, so the timer has to be running
        // again by the end of the body.
        state.ResumeTiming();
    }
    SetStretchCounters(state, p, uv);
    state.counters["vertices"] = double(p.points.size());
}

void BM_CgalParameterization(benchmark::State& state)
{
    const Patch p = MakePatch(int(state.range(0)));
    // Method 8 selects ARAP; any other value runs LSCM, the counterpart of the conformal method 7.
    const bool bArap = state.range(1) == 8;
    std::vector<std::array<double, 2>> uv(p.points.size());
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh sm;
        std::vector<VertexIndex> vIds;
        for (const auto& q : p.points) {
            // The handles are kept by point index, so the results can be read back in the patch's
            // order and measured by the same function as the other benchmark's.
            vIds.push_back(sm.add_vertex(Kernel::Point_3(q[0], q[1], q[2])));
        }
        for (const auto& t : p.triangles) {
            sm.add_face(vIds[t[0]], vIds[t[1]], vIds[t[2]]);
        }
        auto uvMap = sm.add_property_map<VertexIndex, Kernel::Point_2>("v:uv").first;
        // CGAL needs a half-edge on the border of the patch to know which loop to flatten from;
        // finding it is left out of the timing.
        const auto bhd = CGAL::Polygon_mesh_processing::longest_border(sm).first;
        state.ResumeTiming();
        const SMP::Error_code err = bArap ? SMP::parameterize(sm, SMP::ARAP_parameterizer_3<SurfaceMesh>(), bhd, uvMap)
                                          : SMP::parameterize(sm, SMP::LSCM_parameterizer_3<SurfaceMesh>(), bhd, uvMap);
        if (err != SMP::OK) {
            state.SkipWithError("CGAL parameterize failed");
            return;
        }
        state.PauseTiming();
        for (size_t i = 0; i < vIds.size(); ++i) {
            uv[i] = {uvMap[vIds[i]].x(), uvMap[vIds[i]].y()};
        }
        state.ResumeTiming();
    }
    SetStretchCounters(state, p, uv);
    state.counters["vertices"] = double(p.points.size());
}

// Arguments: patch (0 disc, 1 hemisphere, 2 cylinder), method (7 conformal / LSCM, 8 ARAP).
void Args(benchmark::internal::Benchmark* b)
{
    for (int nShape : {0, 1, 2}) {
        for (int nMethod : {7, 8}) {
            b->Args({nShape, nMethod});
        }
    }
    // The count is fixed at one because a single flattening at this size is long enough to time;
    // the stretch counters describe that run's UVs.
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

// Both benchmarks take the same argument list, so each patch and method pair appears once for each
// library and the rows can be compared directly.
BENCHMARK(BM_PlanarParameterization)->Apply(Args);
BENCHMARK(BM_CgalParameterization)->Apply(Args);
