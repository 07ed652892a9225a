// The face-group generator on a faceted height field of about 1 M triangles
// (a grid whose ridges and valleys make planar strips), with the opening-angle
// test at 10 degrees, beside CGAL's connected_components on the same
// triangles as a Surface_mesh, with every edge whose dihedral angle reaches
// the same threshold constrained (the same partition: the opening-angle test
// is symmetric on each edge). FACE_GROUP_BENCH_CELLS sets the grid's cells
// per side (default 708: 2 x 708^2 triangles).

#include <benchmark/benchmark.h>

#include <CGAL/Polygon_mesh_processing/compute_normal.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "Operators/FaceGroupGenerator.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr float kAngleDegrees = 10.0f;

// Heights: ridges every 8 cells along X, valleys between them, and a gentle
// wave along Y that stays below the threshold between neighbouring cells.
float Height(int i, int j)
{
    const int k = i % 16;
    const float fRoof = 0.25f * static_cast<float>(k < 8 ? k : 16 - k);
    return fRoof + 0.5f * std::sin(static_cast<float>(j) * 0.01f);
}

struct Input
{
    std::shared_ptr<xgm::GSurface> pSurface = std::make_shared<xgm::GSurface>();
    CgalMesh cgal;

    Input()
    {
        const int n = static_cast<int>(benchenv::EnvSize("FACE_GROUP_BENCH_CELLS", 708));
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        std::vector<CgalMesh::Vertex_index> vCgal;
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const Wm4::Vector3f p(static_cast<float>(i), static_cast<float>(j), Height(i, j));
                mesh.AppendVertex(p);
                vCgal.push_back(cgal.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
            }
        }
        auto id = [n](int i, int j) { return static_cast<unsigned>(j * (n + 1) + i); };
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const unsigned a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
                mesh.AppendTriangle(a, b, c);
                mesh.AppendTriangle(a, c, d);
                cgal.add_face(vCgal[a], vCgal[b], vCgal[c]);
                cgal.add_face(vCgal[a], vCgal[c], vCgal[d]);
            }
        }
    }
};

Input& SharedInput()
{
    static Input input;
    return input;
}

void BM_FaceGroupGenerator(benchmark::State& state)
{
    Input& input = SharedInput();
    xgm::FaceGroupGenerator generator;
    generator.SetSurface(input.pSurface.get());
    generator.SetAngleThreshold(kAngleDegrees);
    size_t nGroups = 0;
    for (auto _ : state) {
        generator.SetMode(0);  // drops the result and rewinds the ids: a full computation
        benchmark::DoNotOptimize(generator.Compute());
        nGroups = generator.GetGroups().size();
    }
    state.counters["groups"] = static_cast<double>(nGroups);
    state.counters["triangles"] = static_cast<double>(input.pSurface->GetMesh()->GetTriangleCount());
}
BENCHMARK(BM_FaceGroupGenerator)->Unit(benchmark::kMillisecond);

void BM_FaceGroupGeneratorIntoChange(benchmark::State& state)
{
    Input& input = SharedInput();
    xgm::FaceGroupGenerator generator;
    generator.SetSurface(input.pSurface.get());
    for (auto _ : state) {
        generator.SetAngleThreshold(kAngleDegrees);
        xgm::FaceGroupChange change;
        benchmark::DoNotOptimize(generator.AppendToChange(change));
    }
}
BENCHMARK(BM_FaceGroupGeneratorIntoChange)->Unit(benchmark::kMillisecond);

void BM_CgalConnectedComponentsByDihedralAngle(benchmark::State& state)
{
    Input& input = SharedInput();
    CgalMesh& mesh = input.cgal;
    const double dCos = std::cos(kAngleDegrees * 3.14159265358979323846 / 180.0);
    size_t nGroups = 0;
    for (auto _ : state) {
        auto normals = mesh.add_property_map<CgalMesh::Face_index, Kernel::Vector_3>("f:n").first;
        PMP::compute_face_normals(mesh, normals);
        auto constrained = mesh.add_property_map<CgalMesh::Edge_index, bool>("e:c", false).first;
        for (CgalMesh::Edge_index e : mesh.edges()) {
            const CgalMesh::Halfedge_index h = mesh.halfedge(e);
            if (mesh.is_border(e)) {
                continue;
            }
            const double dDot = normals[mesh.face(h)] * normals[mesh.face(mesh.opposite(h))];
            constrained[e] = !(dDot > dCos);
        }
        auto components = mesh.add_property_map<CgalMesh::Face_index, std::size_t>("f:cc").first;
        nGroups = PMP::connected_components(mesh, components, CGAL::parameters::edge_is_constrained_map(constrained));
        mesh.remove_property_map(components);
        mesh.remove_property_map(constrained);
        mesh.remove_property_map(normals);
    }
    state.counters["groups"] = static_cast<double>(nGroups);
}
BENCHMARK(BM_CgalConnectedComponentsByDihedralAngle)->Unit(benchmark::kMillisecond);

}  // namespace
