// The surface unwrapper flattening one open piece of about 100k triangles (a
// bumpy dome cut from a scan, long thin triangles near its pole) with its
// as-rigid-as-possible algorithm, beside CGAL's Surface_mesh_parameterization
// ARAP_parameterizer_3 (its defaults: lambda 1000, free border from two
// pinned vertices) of the same piece. Both results get the same distortion
// figures, with the UVs scaled to the piece's 3-D area: Sander et al.'s L2
// stretch of the whole piece (1 is isometric), the area-weighted mean and the
// largest L-infinity stretch, and the number of flipped triangles.
// UNWRAP_BENCH_RINGS sets the dome's rings of 256 vertices (default 196:
// 100,096 triangles). CGAL stays in this program only.

#include <benchmark/benchmark.h>

#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_parameterization/ARAP_parameterizer_3.h>
#include <CGAL/Surface_mesh_parameterization/parameterize.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "CgalMeshCopy.h"
#include "Operators/SurfaceUnwrapper.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsSubMesh.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace SMP = CGAL::Surface_mesh_parameterization;

constexpr unsigned kAround = 256;

struct Input
{
    std::shared_ptr<xgm::GSurface> pSurface = std::make_shared<xgm::GSurface>();
    CgalMesh cgal;

    Input()
    {
        const unsigned nRings = static_cast<unsigned>(benchenv::EnvSize("UNWRAP_BENCH_RINGS", 196));
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        auto point = [](float phi, float a) {
            const float r = 10.0f * (1.0f + 0.03f * std::sin(7.0f * a) * std::sin(5.0f * phi));
            return Wm4::Vector3f(r * std::sin(phi) * std::cos(a), r * std::cos(phi), r * std::sin(phi) * std::sin(a));
        };
        const unsigned nTop = mesh.AppendVertex(Wm4::Vector3f(0.0f, 10.0f, 0.0f));
        std::vector<unsigned> v;
        for (unsigned r = 1; r <= nRings; ++r) {
            for (unsigned i = 0; i < kAround; ++i) {
                v.push_back(mesh.AppendVertex(point(1.5f * r / nRings, 6.2831853f * i / kAround)));
            }
        }
        for (unsigned i = 0; i < kAround; ++i) {
            mesh.AppendTriangle(nTop, v[(i + 1) % kAround], v[i]);
        }
        for (unsigned r = 0; r + 1 < nRings; ++r) {
            for (unsigned i = 0; i < kAround; ++i) {
                const unsigned i1 = (i + 1) % kAround;
                const unsigned a = v[r * kAround + i], b = v[r * kAround + i1];
                const unsigned c = v[(r + 1) * kAround + i1], d = v[(r + 1) * kAround + i];
                mesh.AppendTriangle(a, b, c);
                mesh.AppendTriangle(a, c, d);
            }
        }
        benchcgal::CopyToSurfaceMesh(mesh, cgal);
    }
};

Input& SharedInput()
{
    static Input input;
    return input;
}

struct Distortion
{
    double dL2 = 0.0;       // sqrt(sum A L2^2 / sum A)
    double dMeanLinf = 0.0; // sum A Linf / sum A
    double dMaxLinf = 0.0;
    int nFlipped = 0;
};

// The triangles' 3-D corners and UVs, three a triangle; the UVs are scaled so
// that their area is the 3-D area and mirrored when most of them are.
Distortion Measure(const std::vector<Wm4::Vector3d>& vP, std::vector<Wm4::Vector2d> vQ)
{
    const size_t nTris = vP.size() / 3;
    auto signedArea = [&](size_t t) {
        const Wm4::Vector2d& a = vQ[3 * t];
        const Wm4::Vector2d& b = vQ[3 * t + 1];
        const Wm4::Vector2d& c = vQ[3 * t + 2];
        return 0.5 * ((b.X() - a.X()) * (c.Y() - a.Y()) - (c.X() - a.X()) * (b.Y() - a.Y()));
    };
    double dArea = 0.0, dUVArea = 0.0;
    for (size_t t = 0; t < nTris; ++t) {
        dArea += 0.5 * (vP[3 * t + 1] - vP[3 * t]).Cross(vP[3 * t + 2] - vP[3 * t]).Length();
        dUVArea += signedArea(t);
    }
    const double s = std::sqrt(dArea / std::fabs(dUVArea));
    const double m = dUVArea < 0.0 ? -1.0 : 1.0;
    for (Wm4::Vector2d& q : vQ) {
        q = Wm4::Vector2d(s * q.X(), m * s * q.Y());
    }
    Distortion d;
    double dSumA = 0.0, dSumL2 = 0.0, dSumLinf = 0.0;
    for (size_t t = 0; t < nTris; ++t) {
        const double dA = signedArea(t);
        if (!(dA > 0.0)) {
            ++d.nFlipped;
            continue;
        }
        const Wm4::Vector2d& q1 = vQ[3 * t];
        const Wm4::Vector2d& q2 = vQ[3 * t + 1];
        const Wm4::Vector2d& q3 = vQ[3 * t + 2];
        const Wm4::Vector3d& p1 = vP[3 * t];
        const Wm4::Vector3d& p2 = vP[3 * t + 1];
        const Wm4::Vector3d& p3 = vP[3 * t + 2];
        const Wm4::Vector3d Ss = (p1 * (q2.Y() - q3.Y()) + p2 * (q3.Y() - q1.Y()) + p3 * (q1.Y() - q2.Y())) / (2.0 * dA);
        const Wm4::Vector3d St = (p1 * (q3.X() - q2.X()) + p2 * (q1.X() - q3.X()) + p3 * (q2.X() - q1.X())) / (2.0 * dA);
        const double a = Ss.Dot(Ss), b = Ss.Dot(St), c = St.Dot(St);
        const double dLinf = std::sqrt(0.5 * ((a + c) + std::sqrt((a - c) * (a - c) + 4.0 * b * b)));
        const double dA3 = 0.5 * (p2 - p1).Cross(p3 - p1).Length();
        dSumA += dA3;
        dSumL2 += dA3 * 0.5 * (a + c);
        dSumLinf += dA3 * dLinf;
        d.dMaxLinf = std::max(d.dMaxLinf, dLinf);
    }
    d.dL2 = std::sqrt(dSumL2 / dSumA);
    d.dMeanLinf = dSumLinf / dSumA;
    return d;
}

void Report(benchmark::State& state, const Distortion& d, size_t nTris)
{
    state.counters["L2_stretch"] = d.dL2;
    state.counters["mean_Linf"] = d.dMeanLinf;
    state.counters["max_Linf"] = d.dMaxLinf;
    state.counters["flipped"] = d.nFlipped;
    state.counters["triangles"] = static_cast<double>(nTris);
}

void BM_SurfaceUnwrapperARAP(benchmark::State& state)
{
    Input& input = SharedInput();
    const xgm::VFTriangleMesh& source = *input.pSurface->GetMesh();
    xgm::SurfaceUnwrapper unwrapper;
    bool bOK = false;
    for (auto _ : state) {
        unwrapper.Initialize(input.pSurface.get(), Wm4::Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
        unwrapper.SetElementMode(0);
        unwrapper.SetAlgorithm(0);
        unwrapper.SetPackingMode(0);
        unwrapper.Validate();
        bOK = unwrapper.GetElements().size() == 1 && unwrapper.GetElements()[0].bUnwrapped;
        benchmark::DoNotOptimize(bOK);
    }
    if (!bOK) {
        state.SkipWithError("the piece was not flattened");
        return;
    }
    // The flat piece keeps the element mesh's ids: its 3-D corners are those of
    // the same sub-mesh taken again.
    const xgm::SurfaceUnwrapper::UnwrapElement& element = unwrapper.GetElements()[0];
    xgm::VFTriangleMesh shape;
    MeshUtils::GetSubMesh(source, shape, element.vTriangles, nullptr, nullptr, false);
    const xgm::VFTriangleMesh& flat = *element.pSurface->GetMesh();
    std::vector<Wm4::Vector3d> vP;
    std::vector<Wm4::Vector2d> vQ;
    for (auto it = shape.TrianglesBegin(); it != shape.TrianglesEnd(); ++it) {
        const unsigned* t = shape.GetTriangle(*it);
        for (int k = 0; k < 3; ++k) {
            const Wm4::Vector3f& p = shape.GetVertexRef(t[k]);
            const Wm4::Vector3f& q = flat.GetVertexRef(t[k]);
            vP.emplace_back(p.X(), p.Y(), p.Z());
            vQ.emplace_back(q.X(), q.Z());
        }
    }
    Report(state, Measure(vP, vQ), vP.size() / 3);
}
BENCHMARK(BM_SurfaceUnwrapperARAP)->Unit(benchmark::kMillisecond);

void BM_CgalARAPParameterizer(benchmark::State& state)
{
    Input& input = SharedInput();
    CgalMesh& mesh = input.cgal;
    const CgalMesh::Halfedge_index hBorder = CGAL::Polygon_mesh_processing::longest_border(mesh).first;
    auto uvs = mesh.add_property_map<CgalMesh::Vertex_index, Kernel::Point_2>("v:uv").first;
    SMP::Error_code error = SMP::OK;
    for (auto _ : state) {
        SMP::ARAP_parameterizer_3<CgalMesh> parameterizer;
        error = SMP::parameterize(mesh, parameterizer, hBorder, uvs);
        benchmark::DoNotOptimize(error);
    }
    if (error != SMP::OK) {
        state.SkipWithError(SMP::get_error_message(error));
        return;
    }
    std::vector<Wm4::Vector3d> vP;
    std::vector<Wm4::Vector2d> vQ;
    for (CgalMesh::Face_index f : mesh.faces()) {
        for (CgalMesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
            const Kernel::Point_3& p = mesh.point(v);
            vP.emplace_back(p.x(), p.y(), p.z());
            vQ.emplace_back(uvs[v].x(), uvs[v].y());
        }
    }
    Report(state, Measure(vP, vQ), vP.size() / 3);
}
BENCHMARK(BM_CgalARAPParameterizer)->Unit(benchmark::kMillisecond);

}  // namespace
