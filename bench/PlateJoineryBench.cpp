// The plate joinery driver on coarse plate constructions.
//
// Inputs, built in code from axis-aligned slabs:
// - a 6 x 4 x 3 box open at the top, 0.5 thick, with a divider standing
//   across it (6 plates): dovetails (L tails, a sliding T dovetail, corner
//   blocks);
// - a 12 x 10 x 30 shelf, 0.75 thick: two sides, bottom, top, four shelves,
//   a back and a divider under the lowest shelf (10 plates): dowels sized
//   from the plate heights (auto_dowel).
// BM_PlateJoinery runs make_plate_joinery whole (joins and corners, the
// style, the carving by subtract_parts, the disassembly order) and reports
// the solids and their summed volume.
//
// BM_CgalDifference carves the same plates with CGAL: the style's cutters,
// collected as apply collects them, each grown by 1e-4 of its plate's
// longest box side as subtract_parts grows them, taken out of the plate's
// slab one by one with corefine_and_compute_difference (Surface_mesh, Epick
// or Epeck). The cutters cannot go in as they are: a cutter shares the
// slab's two faces (it is cut from the plate's own slab) and often its end
// faces and edges, so the difference would be non-manifold. CGAL returns
// false on the box's first plate's first cutter and, with Epick, then makes
// no progress on the second (over 200 s); Epeck refuses 7 of the box's 34
// cutters and keeps too much volume. All of a plate's cutters appended as
// one mesh intersect themselves, which corefinement does not take either.
// Growing them is what subtract_parts does for the same reason. With Epick
// each carved slab is checked for self-intersections outside the timing
// and the run stops at the first: its rounded intersection points make the
// shelf's back intersect itself after its first dowel hole, and the next
// difference never finishes. Conversion and
// growing happen outside the timing. Counters: the summed volume of the
// carved plates and `failed`, the differences CGAL refused (0 when every
// plate was carved).

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <memory>
#include <type_traits>

#include <iostream>
#include <string>
#include <vector>

#include "QuillSpheres.h"
#include "fab/common/prop_manager.h"
#include "fab/mesh/offset.h"
#include "fab/plate/dovetail_joinery.h"
#include "fab/plate/dowel_joinery.h"
#include "fab/plate/plate_corner.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/plate_joinery_driver.h"
#include "fab/plate/plate_set.h"
#include "fab/plate/polymesh.h"
#include "quill/TriMesh.h"

namespace {

using vec3 = quill::Vector<double, 3>;
using quillfab::plate_ptr;

/// The slab of the box lo - hi with normal +e_axis.
plate_ptr slab(int id, const vec3& lo, const vec3& hi, int axis)
{
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    quillfab::plane_t plane;
    plane.x0 = vec3(0, 0, 0);
    plane.x0[axis] = lo[axis];
    plane.n = vec3(0, 0, 0);
    plane.n[axis] = 1;
    quillfab::plate_axes_t axes;
    axes.m[a][0] = 1;
    axes.m[b][1] = 1;
    const quillfab::polygon_t ring = {{lo[a], lo[b]}, {hi[a], lo[b]}, {hi[a], hi[b]}, {lo[a], hi[b]}};
    return boost::make_shared<quillfab::plate_t>(id, plane, axes, hi[axis] - lo[axis], quillfab::polygon_set_t{ring});
}

std::vector<plate_ptr> divided_box()
{
    return {slab(0, vec3(0, 0, 0), vec3(6, 4, 0.5), 2),    slab(1, vec3(0, 0, 0), vec3(6, 0.5, 3), 1),
            slab(2, vec3(0, 3.5, 0), vec3(6, 4, 3), 1),    slab(3, vec3(0, 0, 0), vec3(0.5, 4, 3), 0),
            slab(4, vec3(5.5, 0, 0), vec3(6, 4, 3), 0),    slab(5, vec3(2.75, 0, 0), vec3(3.25, 4, 3), 0)};
}

std::vector<plate_ptr> shelf()
{
    const double t = 0.75;
    std::vector<plate_ptr> plates = {slab(0, vec3(0, 0, 0), vec3(t, 10, 30), 0),
                                     slab(1, vec3(12 - t, 0, 0), vec3(12, 10, 30), 0),
                                     slab(2, vec3(0, 0, 0), vec3(12, 10, t), 2),
                                     slab(3, vec3(0, 0, 30 - t), vec3(12, 10, 30), 2)};
    for (int i = 1; i <= 4; ++i) plates.push_back(slab(3 + i, vec3(0, 0, 6 * i), vec3(12, 10, 6 * i + t), 2));
    plates.push_back(slab(8, vec3(0, 10 - t, 0), vec3(12, 10, 30), 1));
    plates.push_back(slab(9, vec3(6 - t / 2, 0, 0), vec3(6 + t / 2, 10, 6 + t), 0));
    return plates;
}

boost::shared_ptr<quillfab::prop_manager> settings(const char* style)
{
    auto props = boost::make_shared<quillfab::prop_manager>();
    quillfab::install_plate_joinery_properties(*props);
    props->add_prop<std::string>("joinery", style, true);
    props->set_prop<bool>("auto_dowel", true);
    return props;
}

std::vector<plate_ptr> input(int which)
{
    return which == 0 ? divided_box() : shelf();
}

const char* style_of(int which)
{
    return which == 0 ? "dovetail" : "dowel";
}

void BM_PlateJoinery(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    const auto props = settings(style_of(which));
    double volume = 0;
    size_t solids = 0;
    for (auto _ : state) {
        std::vector<boost::shared_ptr<quillfab::polymesh_t>> meshes;
        quillfab::plate_joinery::disassembly_order_t steps;
        quillfab::layout_t layouts;
        std::cout.setstate(std::ios::failbit);
        const bool ok = quillfab::make_plate_joinery(input(which), props, meshes, steps, layouts);
        std::cout.clear();
        if (!ok) {
            state.SkipWithError("make_plate_joinery failed");
            return;
        }
        solids = meshes.size();
        volume = 0;
        for (const auto& m : meshes) volume += m->volume();
    }
    state.counters["solids"] = static_cast<double>(solids);
    state.counters["volume"] = volume;
}

/// The slab and the grown cutters of every plate that has cutters.
struct carving_t
{
    std::vector<quill::TriMesh> slabs;
    std::vector<std::vector<quill::TriMesh>> cutters;
};

/// The cutters of the style the driver builds for `which`, with the
/// driver's dowel sizes (auto_dowel).
void collect(int which, quillfab::plate_joinery::cutter_map_t& cutters, std::vector<plate_ptr>& plates)
{
    using namespace quillfab::plate_joinery;
    const auto set = boost::make_shared<quillfab::plate_set_t>(input(which));
    std::unique_ptr<nonflat_joinery_t> style;
    if (which == 0) {
        style = std::make_unique<dovetail_joinery_t>(set);
    } else {
        auto dowels = std::make_unique<dowel_joinery_t>(set);
        double hmin = 1e10, hmax = 0;
        for (const auto& p : set->plates) {
            hmin = std::min(hmin, p->height);
            hmax = std::max(hmax, p->height);
        }
        dowels->dowel_diameter = hmin * 0.25;
        dowels->dowel_length = hmax * 1.5;
        dowels->dowel_density = 1.5 / hmax;
        dowels->dowel_resolution = settings("dowel")->get_value_of<int>("dowel_resolution");
        style = std::move(dowels);
    }
    for (const auto& corner : set->corners) style->subtract(corner, cutters);
    for (const auto& join : set->joins)
        if (!join->in_one_corner()) style->subtract(join, cutters);
    plates = set->plates;
}

const carving_t& carving(int which)
{
    static std::unique_ptr<carving_t> made[2];
    if (made[which]) return *made[which];
    made[which] = std::make_unique<carving_t>();
    carving_t& out = *made[which];
    quillfab::plate_joinery::cutter_map_t cutters;
    std::vector<plate_ptr> plates;
    std::cout.setstate(std::ios::failbit);
    collect(which, cutters, plates);
    for (const auto& plate : plates) {
        const auto& list = cutters[plate];
        if (list.empty()) continue;
        const auto slab_mesh = plate->mesh();
        const auto box = slab_mesh->box();
        double side = 0;
        for (int i = 0; i < 3; ++i) side = std::max(side, box.max[i] - box.min[i]);
        out.slabs.emplace_back();
        slab_mesh->add_to_trimesh(out.slabs.back(), false);
        out.cutters.emplace_back();
        for (const auto& cutter : list) {
            out.cutters.back().emplace_back();
            cutter->add_to_trimesh(out.cutters.back().back(), false);
            quillfab::offset_mesh(out.cutters.back().back(), 1e-4 * side);
        }
    }
    std::cout.clear();
    return out;
}

template <class Kernel>
void BM_CgalDifference(benchmark::State& state)
{
    using Mesh = CGAL::Surface_mesh<typename Kernel::Point_3>;
    namespace PMP = CGAL::Polygon_mesh_processing;
    constexpr bool exact = std::is_same<Kernel, CGAL::Exact_predicates_exact_constructions_kernel>::value;
    const int which = static_cast<int>(state.range(0));
    const carving_t& in = carving(which);
    double volume = 0;
    int failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Mesh> slabs;
        std::vector<std::vector<Mesh>> cutters(in.slabs.size());
        for (size_t i = 0; i < in.slabs.size(); ++i) {
            slabs.push_back(fennic_bench::to_cgal<Mesh>(in.slabs[i]));
            for (const auto& c : in.cutters[i]) cutters[i].push_back(fennic_bench::to_cgal<Mesh>(c));
        }
        state.ResumeTiming();
        failed = 0;
        for (size_t i = 0; i < slabs.size(); ++i)
            for (auto& c : cutters[i]) {
                if (!PMP::corefine_and_compute_difference(slabs[i], c, slabs[i])) ++failed;
                if (!exact) {
                    // Rounded intersection points can make the carved slab
                    // intersect itself, and corefinement does not finish on
                    // such input.
                    state.PauseTiming();
                    const bool broken = PMP::does_self_intersect(slabs[i]);
                    state.ResumeTiming();
                    if (broken) {
                        state.SkipWithError("a difference left a self-intersecting plate (rounded constructions)");
                        return;
                    }
                }
            }
        state.PauseTiming();
        volume = 0;
        for (const auto& m : slabs) volume += CGAL::to_double(PMP::volume(m));
        state.ResumeTiming();
    }
    // The plates without cutters, as they are.
    quillfab::plate_joinery::cutter_map_t cutters;
    std::vector<plate_ptr> plates;
    std::cout.setstate(std::ios::failbit);
    collect(which, cutters, plates);
    std::cout.clear();
    for (const auto& p : plates)
        if (cutters[p].empty()) volume += p->mesh()->volume();
    state.counters["volume"] = volume;
    state.counters["failed"] = failed;
}

}  // namespace

BENCHMARK(BM_PlateJoinery)->Arg(0)->Arg(1)->ArgName("box0_shelf1")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CgalDifference, CGAL::Exact_predicates_inexact_constructions_kernel)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("box0_shelf1")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CgalDifference, CGAL::Exact_predicates_exact_constructions_kernel)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("box0_shelf1")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
