// Automatic part splitting of a dense part over eight bed cells beside CGAL's
// Polygon_mesh_processing::clip with the same eight cell boxes, in one run.
//
// Input: a UV sphere of about 200k faces (FENNIC_SPLIT_BENCH_TRIANGLES),
// diameter 150, on a bed of 100 with no joins, so the grid is 2 x 2 x 2 cells
// of 100. Ours: split_assembly (the partition's eight intersections with the
// whole mesh, the interfaces, aggregates and final meshing), and the
// partition alone. CGAL: for each cell a fresh copy of the sphere clipped by
// the cell's box with clip_volume (closed pieces), the copies made outside
// the timing; its Epick kernel on Surface_mesh.
//
// A split that throws is reported as the run's error.
//
// Counters: pieces (assemblies or closed clipped meshes that are not empty),
// volume (their summed volume; the sphere's on both sides), and for the split
// crossings (edges crossing faces in its pieces, summed: 0 for clean pieces).

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "QuillSpheres.h"
#include "fab/intersections/edge_face_search.h"
#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/PrinterSet.h"
#include "quill/split/SplitMeshing.h"
#include "quill/split/SplitPartition.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

const Vec3 bed(100, 100, 100);

struct Input
{
    quill::Ref<quill::PrinterSet> printers = quill::make_ref<quill::PrinterSet>();
    quill::Ref<quill::TriMesh> sphere = quill::make_ref<quill::TriMesh>();
    quill::Ref<quill::TriMesh> male = quill::make_ref<quill::TriMesh>();
    quill::Ref<quill::TriMesh> female = quill::make_ref<quill::TriMesh>();
};

const Input& the_input()
{
    static const std::unique_ptr<Input> input = [] {
        auto in = std::make_unique<Input>();
        const size_t triangles = benchenv::EnvSize("FENNIC_SPLIT_BENCH_TRIANGLES", 200000);
        const int n = std::max(4, static_cast<int>(std::lround(std::sqrt(double(triangles) / 2))));
        fennic_bench::add_sphere(*in->sphere, n, n, Vec3(), Vec3(0.3, 1, 0.7), 0.9);
        in->sphere->scale(75, Vec3());
        fennic_bench::add_sphere(*in->male, 8, 8, Vec3(0, 0, 2), Vec3(0, 0, 1), 0);
        fennic_bench::add_sphere(*in->female, 8, 8, Vec3(0, 0, 2), Vec3(0, 0, 1), 0);
        in->female->scale(1.2, Vec3(0, 0, 2));
        return in;
    }();
    return *input;
}

quill::Ref<quill::Assembly> assembly_of(const Input& in)
{
    const auto object = quill::make_ref<quill::Print3dObject>(quill::Ref<const quill::TriMesh>(in.sphere), false);
    return quill::make_ref<quill::Assembly>("sphere", in.printers->get("MakerBot Replicator 2"),
                                            std::vector<quill::Ref<quill::Print3dObject>>{object});
}

// ---- Ours ---------------------------------------------------------------------------------

void BM_SplitAssembly(benchmark::State& state)
{
    const Input& in = the_input();
    const auto assembly = assembly_of(in);
    for (auto _ : state) {
        std::vector<quill::Ref<quill::Assembly>> pieces;
        try {
            pieces = quill::split::split_assembly(*assembly, bed, *in.male, *in.female, 1.0, 20, 1.0, 0, 0.5);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        double volume = 0;
        size_t crossings = 0;
        for (const auto& piece : pieces) {
            const auto objects = piece->objects();
            objects[0]->mesh->pull();
            const auto mesh = objects[0]->mesh->get();
            volume += mesh->volume();
            const auto copy = mesh->copy();
            crossings += quillfab::find_edge_face_intersections(*copy, false).size();
        }
        state.counters["pieces"] = double(pieces.size());
        state.counters["volume"] = volume;
        state.counters["crossings"] = double(crossings);
        state.ResumeTiming();
    }
}

void BM_Partition(benchmark::State& state)
{
    const Input& in = the_input();
    for (auto _ : state) {
        quill::split::Partition part;
        try {
            part = quill::split::partition(bed, *in.sphere, in.sphere->bounding_box(), 0);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        double volume = 0;
        for (const auto& m : part.region_meshes)
            volume += m->volume();
        state.counters["pieces"] = double(part.region_meshes.size());
        state.counters["volume"] = volume;
        state.ResumeTiming();
    }
}

// ---- CGAL ---------------------------------------------------------------------------------

void BM_CgalClipByCells(benchmark::State& state)
{
    const Input& in = the_input();
    const auto box = in.sphere->bounding_box();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CgalMesh>> copies;
        for (int c = 0; c < 8; ++c)
            copies.push_back(std::make_unique<CgalMesh>(fennic_bench::to_cgal<CgalMesh>(*in.sphere)));
        state.ResumeTiming();
        double volume = 0;
        int pieces = 0;
        for (int c = 0; c < 8; ++c) {
            // The grid is centred on the box: cells of 100 from the centre - 100.
            const Vec3 lo = (box.min + box.max) * 0.5 - bed + Vec3(c >> 2 & 1, c >> 1 & 1, c & 1) * 100.0;
            const CGAL::Iso_cuboid_3<Kernel> cell(Kernel::Point_3(lo.x(), lo.y(), lo.z()),
                                                  Kernel::Point_3(lo.x() + 100, lo.y() + 100, lo.z() + 100));
            PMP::clip(*copies[c], cell, CGAL::parameters::clip_volume(true));
            state.PauseTiming();
            if (copies[c]->number_of_faces() > 0) {
                ++pieces;
                volume += PMP::volume(*copies[c]);
            }
            state.ResumeTiming();
        }
        state.counters["pieces"] = pieces;
        state.counters["volume"] = volume;
    }
}

BENCHMARK(BM_SplitAssembly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Partition)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalClipByCells)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
