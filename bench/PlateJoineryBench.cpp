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

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "fab/base/prop_manager.h"
#include "fab/plate/plate_joinery_driver.h"
#include "fab/plate/plate_set.h"
#include "fab/plate/polymesh.h"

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

}  // namespace

BENCHMARK(BM_PlateJoinery)->Arg(0)->Arg(1)->ArgName("box0_shelf1")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
