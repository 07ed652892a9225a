// The fabrication slicer's planar stack beside CGAL's Polygon_mesh_slicer
// over an AABB tree, on the same torus and the same 200 planes.
//
// The input is a closed torus (tube radius 1 about a circle of radius 3) of
// 2 x FENNIC_BENCH_FAB_SLICER_RINGS x FENNIC_BENCH_FAB_SLICER_SEGMENTS
// triangles (default 1000 x 500: 1M). The planes are normal to the torus's
// axis, evenly across its height. The fabrication side runs the whole slice:
// the tree's plane sections, chaining into rings, cleaning and making flat
// parts; its "sections only" run shows the share of the plane sections.
// CGAL gives polylines only. Both trees are built before the timed loops.
//
// The pipeline benchmarks run the slicer's whole compute_slices (slicing,
// small parts, thinness, outlines, biscuits, labels and the page layout) on a
// 200k-triangle torus at 40 slices (FENNIC_BENCH_FAB_PIPELINE_RINGS x
// _SEGMENTS, default 450 x 222), with its plane sections and CGAL's slicer on
// the same 40 planes beside it.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_halfedge_graph_segment_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/plane.h"
#include "fab/basics/error.h"
#include "fab/slicer/mesh_slicer.h"
#include "fab/slicer/properties.h"
#include "fab/slicer/slice_pipeline.h"
#include "quill/TriMesh.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using HGSP = CGAL::AABB_halfedge_graph_segment_primitive<SurfaceMesh>;
using AABBTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, HGSP>>;
using Slicer = CGAL::Polygon_mesh_slicer<SurfaceMesh, Kernel>;
using CgalPolylines = std::vector<std::vector<Kernel::Point_3>>;
using Vec3 = quill::Vector<double, 3>;

constexpr int PlaneCount = 200;

struct Input
{
    std::vector<quillfab::triangle_t<3>> soup;
    std::unique_ptr<quillfab::abb_tree_t<3, 2>> pTree;
    SurfaceMesh cgalMesh;
    std::unique_ptr<AABBTree> pCgalTree;
    std::vector<double> vDepths;
};

// A torus of 2 x rings x segments triangles as a soup and its trees, as a
// CGAL surface mesh and its tree, and (with pMesh) as a fabrication mesh;
// planeCount planes evenly across its height.
Input* MakeTorus(int rings, int segments, int planeCount, quill::TriMesh* pMesh)
{
    Input* pInput = new Input();
    std::vector<Vec3> points;
    std::vector<SurfaceMesh::Vertex_index> vIndex;
    for (int i = 0; i < rings; ++i) {
        const double a = 2 * M_PI * (i + 0.5) / rings;
        for (int j = 0; j < segments; ++j) {
            const double b = 2 * M_PI * (j + 0.25) / segments;
            const double w = 3 + std::cos(b);
            points.emplace_back(w * std::cos(a), w * std::sin(a), std::sin(b));
            vIndex.push_back(pInput->cgalMesh.add_vertex(Kernel::Point_3(points.back()[0], points.back()[1],
                                                                         points.back()[2])));
        }
    }
    std::vector<quill::TriMesh::VertexHandle> vHandles;
    if (pMesh != nullptr)
        for (const Vec3& p : points) vHandles.push_back(pMesh->add_vertex(quill::TriMesh::Point(p[0], p[1], p[2])));
    auto at = [&](int i, int j) { return size_t((i + rings) % rings) * segments + (j + segments) % segments; };
    auto add = [&](size_t p, size_t q, size_t r) {
        if (pMesh != nullptr) pMesh->add_face(vHandles[p], vHandles[q], vHandles[r]);
        quillfab::triangle_t<3> t;
        t.p0 = points[p];
        t.p1 = points[q];
        t.p2 = points[r];
        pInput->soup.push_back(t);
        pInput->cgalMesh.add_face(vIndex[p], vIndex[q], vIndex[r]);
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    pInput->pTree.reset(new quillfab::abb_tree_t<3, 2>(pInput->soup));
    pInput->pCgalTree.reset(
        new AABBTree(edges(pInput->cgalMesh).first, edges(pInput->cgalMesh).second, pInput->cgalMesh));
    pInput->pCgalTree->build();
    for (int k = 0; k < planeCount; ++k) pInput->vDepths.push_back(-0.995 + 1.99 * (k + 0.5) / planeCount);
    return pInput;
}

Input& TheInput()
{
    static Input* pInput = MakeTorus(static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_FAB_SLICER_RINGS", 1000)),
                                     static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_FAB_SLICER_SEGMENTS", 500)),
                                     PlaneCount, nullptr);
    return *pInput;
}

constexpr int PipelineSlices = 40;

struct PipelineInput
{
    quill::Ref<quill::TriMesh> mesh = quill::make_ref<quill::TriMesh>();
    Input* pInput = nullptr;
};

PipelineInput& ThePipelineInput()
{
    static PipelineInput* pPipeline = nullptr;
    if (pPipeline != nullptr) return *pPipeline;
    pPipeline = new PipelineInput();
    pPipeline->pInput =
        MakeTorus(static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_FAB_PIPELINE_RINGS", 450)),
                  static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_FAB_PIPELINE_SEGMENTS", 222)), PipelineSlices,
                  pPipeline->mesh.get());
    return *pPipeline;
}

void BM_FabSlicer_Stack(benchmark::State& state)
{
    Input& input = TheInput();
    quillfab::prop_manager props;
    quillfab::slicer::install_properties(props);
    props.set_prop<std::vector<double>>("depths1", input.vDepths);
    const auto frame = quillfab::slicer::slice_frame(Vec3(0, 0, 1), Vec3(0, 1, 0));
    size_t parts = 0;
    std::streambuf* saved = std::cerr.rdbuf(nullptr);  // "slices = 200" once per run
    for (auto _ : state) {
        const auto slices = quillfab::slicer::slice(*input.pTree, props, frame);
        parts = 0;
        for (const auto& s : slices) parts += s->parts.size();
        benchmark::DoNotOptimize(parts);
    }
    std::cerr.rdbuf(saved);
    state.counters["planes"] = PlaneCount;
    state.counters["parts"] = static_cast<double>(parts);
    state.counters["triangles"] = static_cast<double>(input.soup.size());
}
BENCHMARK(BM_FabSlicer_Stack)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tree's plane sections alone, plane after plane.
void RunSections(benchmark::State& state, const Input& input)
{
    size_t segments = 0;
    for (auto _ : state) {
        segments = 0;
        for (double h : input.vDepths) {
            quillfab::plane_t plane;
            plane.x0 = Vec3(0, 0, h);
            plane.n = Vec3(0, 0, 1);
            std::vector<quillfab::segment_t<3>> out;
            input.pTree->intersect_plane(plane, out);
            segments += out.size();
        }
        benchmark::DoNotOptimize(segments);
    }
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["triangles"] = static_cast<double>(input.soup.size());
}

// CGAL's slicer on the same planes, one after the other.
void RunCgalStack(benchmark::State& state, const Input& input)
{
    Slicer slicer(input.cgalMesh, *input.pCgalTree);
    size_t curves = 0;
    for (auto _ : state) {
        curves = 0;
        for (double h : input.vDepths) {
            CgalPolylines polylines;
            slicer(Kernel::Plane_3(0, 0, 1, -h), std::back_inserter(polylines));
            curves += polylines.size();
        }
        benchmark::DoNotOptimize(curves);
    }
    state.counters["planes"] = static_cast<double>(input.vDepths.size());
    state.counters["curves"] = static_cast<double>(curves);
    state.counters["triangles"] = static_cast<double>(input.soup.size());
}

void BM_FabSlicer_SectionsOnly(benchmark::State& state) { RunSections(state, TheInput()); }
BENCHMARK(BM_FabSlicer_SectionsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalSlicer_Stack(benchmark::State& state) { RunCgalStack(state, TheInput()); }
BENCHMARK(BM_CgalSlicer_Stack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FabSlicer_ComputeSlices40(benchmark::State& state)
{
    PipelineInput& input = ThePipelineInput();
    quillfab::prop_manager props;
    quillfab::slicer::install_properties(props);
    props.add_prop<double>("part_offset", 0.5, false);
    props.add_prop<double>("page_width", -1.0, false);
    props.add_prop<double>("page_height", -1.0, false);
    props.set_prop<std::vector<double>>("depths1", input.pInput->vDepths);
    size_t parts = 0, pages = 0;
    bool ok = true;
    std::streambuf* saved = std::cerr.rdbuf(nullptr);  // the pipeline's progress lines
    std::streambuf* savedOut = std::cout.rdbuf(nullptr);
    for (auto _ : state) {
        std::vector<boost::shared_ptr<quillfab::slice_t>> slices;
        std::vector<quillfab::layout_t> layouts;
        quillfab::part_list_t pieces;
        quillfab::slicer::error_list_t errors;
        ok = ok && quillfab::slicer::compute_slices(*input.mesh, props, slices, layouts, pieces, errors, 0);
        parts = 0;
        for (const auto& s : slices) parts += s->parts.size();
        pages = layouts.empty() ? 0 : layouts.back().size();
        benchmark::DoNotOptimize(parts);
    }
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(saved);
    if (!ok) state.SkipWithError("compute_slices failed");
    state.counters["planes"] = PipelineSlices;
    state.counters["parts"] = static_cast<double>(parts);
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["triangles"] = static_cast<double>(input.pInput->soup.size());
}
BENCHMARK(BM_FabSlicer_ComputeSlices40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FabSlicer_Sections40(benchmark::State& state) { RunSections(state, *ThePipelineInput().pInput); }
BENCHMARK(BM_FabSlicer_Sections40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalSlicer_Stack40(benchmark::State& state) { RunCgalStack(state, *ThePipelineInput().pInput); }
BENCHMARK(BM_CgalSlicer_Stack40)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
