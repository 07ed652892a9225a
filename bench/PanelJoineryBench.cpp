// Panel joinery: making the flat parts of panels in the trivial, gear and
// laced styles, on the four tours of a 2,400-face sphere (merged once under
// the length cost, seeded) and on one half of a long flat strip of thin
// triangles, the largest panel a merge can build from a dense band.
//
// A trivial part of a 4,000-face strip half takes about 0.75 s, of 1,000
// faces 32 ms: the part label tries each triangle's centroid, incentre and
// hinge midpoints against the whole contour.
//
// Counters:
//   points  contour points of the parts made in one iteration

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fab/common/prop_manager.h"
#include "fab/panel/gear_joinery.h"
#include "fab/panel/laced_joinery.h"
#include "fab/panel/panel_joinery_properties.h"
#include "fab/panel/panel_set.h"
#include "fab/cutting/part.h"

namespace {

using quillfab::panel_set_t;
using quillfab::panel_t;
using Point = quill::TriMesh::Point;
using namespace quillfab::panel_joinery;

double length_cost(const panel_set_t::panel_ptr& panel)
{
    return panel->length();
}

quill::Ref<quill::TriMesh> sphere(int rings, int segments, double radius)
{
    quill::Ref<quill::TriMesh> mesh = quill::make_ref<quill::TriMesh>();
    const auto north = mesh->add_vertex(Point(0, 0, radius));
    std::vector<std::vector<OpenMesh::VertexHandle>> ring(static_cast<size_t>(rings));
    for (int r = 0; r < rings; ++r) {
        const double polar = M_PI * (r + 1) / (rings + 1);
        for (int s = 0; s < segments; ++s) {
            const double azimuth = 2 * M_PI * s / segments;
            ring[r].push_back(mesh->add_vertex(Point(radius * std::sin(polar) * std::cos(azimuth),
                                                     radius * std::sin(polar) * std::sin(azimuth),
                                                     radius * std::cos(polar))));
        }
    }
    const auto south = mesh->add_vertex(Point(0, 0, -radius));
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        mesh->add_face(north, ring[0][s], ring[0][t]);
        for (int r = 0; r + 1 < rings; ++r) {
            mesh->add_face(ring[r][s], ring[r + 1][s], ring[r + 1][t]);
            mesh->add_face(ring[r][s], ring[r + 1][t], ring[r][t]);
        }
        mesh->add_face(ring[rings - 1][s], south, ring[rings - 1][t]);
    }
    return mesh;
}

// A flat strip of n triangles 0.05 wide between two rails, 0.1 along.
quill::Ref<quill::TriMesh> strip(int n)
{
    quill::Ref<quill::TriMesh> mesh = quill::make_ref<quill::TriMesh>();
    std::vector<OpenMesh::VertexHandle> low, high;
    for (int i = 0; i <= n / 2 + 1; ++i) {
        low.push_back(mesh->add_vertex(Point(0.1 * i, 0, 0)));
        high.push_back(mesh->add_vertex(Point(0.1 * i + 0.05, 0.05, 0)));
    }
    for (int i = 0; static_cast<int>(mesh->n_faces()) < n; ++i) {
        mesh->add_face(low[i], low[i + 1], high[i]);
        if (static_cast<int>(mesh->n_faces()) < n) mesh->add_face(low[i + 1], high[i + 1], high[i]);
    }
    return mesh;
}

boost::shared_ptr<quillfab::prop_manager> settings()
{
    boost::shared_ptr<quillfab::prop_manager> props(new quillfab::prop_manager);
    install_properties(*props);
    props->add_prop<double>("kerf", 0.0, true);
    props->add_prop<double>("stock_depth", 0.125, true);
    props->set_prop<double>("seam_tick_spacing", 0.05);
    return props;
}

boost::shared_ptr<joinery_t> style(int which, const quill::Ref<quill::TriMesh>& mesh)
{
    const quill::Ptr<const quill::TriMesh> m(mesh);
    if (which == 0) return boost::shared_ptr<joinery_t>(new trivial_joinery_t(m, settings()));
    if (which == 1) return boost::shared_ptr<joinery_t>(new gear_joinery_t(m, settings()));
    return boost::shared_ptr<joinery_t>(new laced_joinery_t(m, settings()));
}

void run(benchmark::State& state, const quill::Ref<quill::TriMesh>& mesh, const boost::shared_ptr<panel_set_t>& set,
         const std::vector<panel_set_t::panel_ptr>& tours)
{
    const boost::shared_ptr<joinery_t> joinery = style(static_cast<int>(state.range(0)), mesh);
    joinery->set_panel_set(set, false);
    size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const auto& tour : tours) points += joinery->make_part(set, tour)->polygons[0].size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}

void BM_SphereTourParts(benchmark::State& state)
{
    static const quill::Ref<quill::TriMesh> mesh = sphere(30, 40, 10.0);
    static const boost::shared_ptr<panel_set_t> set = [] {
        boost::shared_ptr<panel_set_t> s(new panel_set_t(quill::Ptr<const quill::TriMesh>(mesh), &length_cost, 7));
        while (s->tours.size() > 4 && s->step_merge_tours()) {
        }
        return s;
    }();
    run(state, mesh, set, std::vector<panel_set_t::panel_ptr>(set->tours.begin(), set->tours.end()));
}

void BM_StripHalfPart(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(1));
    const quill::Ref<quill::TriMesh> mesh = strip(n);
    const quill::Ptr<const quill::TriMesh> m(mesh);
    std::vector<OpenMesh::FaceHandle> first, second;
    for (int f = 0; f < n; ++f) (f < n / 2 ? first : second).push_back(OpenMesh::FaceHandle(f));
    const panel_set_t::panel_ptr a(new panel_t(m, first));
    const panel_set_t::panel_ptr b(new panel_t(m, second));
    const boost::shared_ptr<panel_set_t> set(new panel_set_t(m, {a, b}, &length_cost, 0));
    run(state, mesh, set, {a});
}

BENCHMARK(BM_SphereTourParts)->Arg(0)->Arg(1)->Arg(2)->ArgName("style")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripHalfPart)
    ->ArgsProduct({{0, 1, 2}, {2000, 8000}})
    ->ArgNames({"style", "faces"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
