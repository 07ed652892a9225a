// The one-call print preparation (quill::prepare_for_printing with repair and
// overlap separation on, the flat API's settings otherwise) on an assembly of
// three overlapping spheres of about 33k vertices each (99,924 in all, within
// the 100,000-vertex budget), radius 10 mm, each with its own print settings
// so that they stay three objects; beside what CGAL and OpenVDB do of the
// same job: CGAL's corefine_and_compute_union of the three meshes plus
// OpenVDB's meshToLevelSet and volumeToMesh of each at the same spacing.
//
// FENNIC_PREPARE_BENCH_RINGS sets the spheres' rings and segments (183).
// BENCH_VERBOSE in the environment lets the pipeline's standard output
// through (its per-piece volumes).
//
// Counters:
//   objects   the objects the assembly holds afterwards (ours)
//   volume    of the result (ours: summed over the objects)
//   valid     1 when the method reports success (ours: no exception)

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "QuillSpheres.h"
#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/repair/PrepareForPrinting.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/PrinterSet.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr double kSpacing = 0.5;

const std::vector<quill::Ref<quill::TriMesh>>& the_meshes()
{
    static const std::vector<quill::Ref<quill::TriMesh>> meshes = [] {
        std::vector<quill::Ref<quill::TriMesh>> out;
        const int rings = static_cast<int>(benchenv::EnvSize("FENNIC_PREPARE_BENCH_RINGS", 183));
        const Vec3 centres[3] = {Vec3(0, 0, 0), Vec3(0.8, 0, 0), Vec3(0.4, 0.7, 0.1)};
        for (int i = 0; i < 3; ++i) {
            const auto mesh = quill::make_ref<quill::TriMesh>();
            fennic_bench::add_sphere(*mesh, rings, rings, centres[i], Vec3(0.3, 1, 0.7), 0.4 * i);
            mesh->scale(10, Vec3(0, 0, 0));
            out.push_back(mesh);
        }
        return out;
    }();
    return meshes;
}

void BM_PrepareForPrinting(benchmark::State& state)
{
    const auto printers = quill::make_ref<quill::PrinterSet>();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<quill::Ref<quill::Print3dObject>> objects;
        const char* coatings[3] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            objects.push_back(
                quill::make_ref<quill::Print3dObject>(quill::Ref<const quill::TriMesh>(the_meshes()[i]), false));
            objects.back()->get_print_info().coating_material = coatings[i];
        }
        const auto assembly =
            quill::make_ref<quill::Assembly>("bench", printers->get("MakerBot Replicator 2"), objects);
        std::streambuf* saved = std::getenv("BENCH_VERBOSE") ? std::cout.rdbuf() : std::cout.rdbuf(nullptr);
        state.ResumeTiming();
        bool valid = true;
        try {
            double scale = 1;
            quill::prepare_for_printing(*assembly, true, 0.0, kSpacing, 0.001, true, false, false, nullptr, 0.0,
                                        100000, &scale);
        } catch (const std::exception& e) {
            valid = false;
            std::cerr << "prepare_for_printing: " << e.what() << std::endl;
        }
        state.PauseTiming();
        std::cout.rdbuf(saved);
        double volume = 0;
        for (const auto& o : assembly->objects()) {
            o->mesh->pull();
            volume += o->mesh->get()->volume();
        }
        state.counters["objects"] = double(assembly->objects().size());
        state.counters["volume"] = volume;
        state.counters["valid"] = valid ? 1 : 0;
        state.ResumeTiming();
    }
}

void BM_CgalUnion_OpenVdbLevelSets(benchmark::State& state)
{
    openvdb::initialize();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CgalMesh> meshes;
        for (const auto& m : the_meshes()) meshes.push_back(fennic_bench::to_cgal<CgalMesh>(*m));
        std::vector<std::vector<openvdb::Vec3s>> points(3);
        std::vector<std::vector<openvdb::Vec3I>> triangles(3);
        for (int i = 0; i < 3; ++i) {
            const quill::TriMesh& m = *the_meshes()[i];
            for (const auto v : m.vertices()) {
                const auto& p = m.point(v);
                points[i].emplace_back(float(p[0]), float(p[1]), float(p[2]));
            }
            for (const auto f : m.faces()) {
                const auto c = m.vertex_handles(f);
                triangles[i].emplace_back(c[0].idx(), c[1].idx(), c[2].idx());
            }
        }
        state.ResumeTiming();
        CgalMesh first_two, all;
        bool valid = PMP::corefine_and_compute_union(meshes[0], meshes[1], first_two);
        valid = valid && PMP::corefine_and_compute_union(first_two, meshes[2], all);
        size_t contour_faces = 0;
        const auto transform = openvdb::math::Transform::createLinearTransform(kSpacing);
        for (int i = 0; i < 3; ++i) {
            auto grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points[i], triangles[i], 3.0f);
            std::vector<openvdb::Vec3s> out_points;
            std::vector<openvdb::Vec3I> out_triangles;
            std::vector<openvdb::Vec4I> out_quads;
            openvdb::tools::volumeToMesh(*grid, out_points, out_triangles, out_quads, 0.0);
            contour_faces += out_triangles.size() + 2 * out_quads.size();
        }
        state.PauseTiming();
        state.counters["volume"] = valid ? PMP::volume(all) : 0;
        state.counters["contour_faces"] = double(contour_faces);
        state.counters["valid"] = valid ? 1 : 0;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PrepareForPrinting)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalUnion_OpenVdbLevelSets)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
