// The support solid mesher beside OpenVDB on the same work: 500 posts of
// diameter 3 mm (a 25 x 20 field, 6 mm apart, 20 to 40 mm tall, each a chain
// of two segments), meshed at a cell size of an eighth of the post diameter.
//
//   ours:    SupportMesher::GenerateSolid (the distance field of the
//            segments on the grid) and MeshGrid (polygoniser, cleaning)
//   OpenVDB: tools::meshToVolume of the same posts as closed 32-sided
//            cylinders (signed distances, 3 voxels each side) and
//            tools::volumeToMesh at 0, voxel size = our cell size (oneTBB)
//
// Reported per run: the time of each stage (ours: the field, the polygoniser
// and the cleaning apart) and the result's triangle count.
// FENNIC_SUPPORT_MESHER_BENCH_POSTS sets another number of posts.

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "base/ProgressMonitor.h"
#include "fabrication/SupportMesher.h"
#include "fabrication/SupportPostGraph.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using Clock = std::chrono::steady_clock;
using V3f = Wm4::Vector3f;

constexpr float PostRadius = 1.5f;
constexpr float Spacing = 6.0f;
constexpr int Columns = 25;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Notes when the cleaning stage starts.
class CleaningClock : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override
    {
        if (sText == "Cleaning...") {
            tCleaning = Clock::now();
        }
    }
    Clock::time_point tCleaning;
};

struct Post
{
    V3f vTop, vMiddle, vBottom;
};

std::vector<Post> MakePosts()
{
    const size_t nPosts = benchenv::EnvSize("FENNIC_SUPPORT_MESHER_BENCH_POSTS", 500);
    std::vector<Post> vPosts;
    for (size_t n = 0; n < nPosts; ++n) {
        const float x = Spacing * static_cast<float>(n % Columns);
        const float z = Spacing * static_cast<float>(n / Columns);
        const float fHeight = 20.0f + static_cast<float>((n * 7) % 21);
        vPosts.push_back(Post{V3f(x, fHeight, z), V3f(x, 0.5f * fHeight, z), V3f(x, 0.0f, z)});
    }
    return vPosts;
}

const std::vector<Post>& ThePosts()
{
    static const std::vector<Post> vPosts = MakePosts();
    return vPosts;
}

// World Y up.
std::shared_ptr<xgm::SupportPostGraph> MakeGraph(const std::vector<Post>& vPosts)
{
    auto pGraph = std::make_shared<xgm::SupportPostGraph>();
    pGraph->BaseFrame = xgm::Frame3f(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, -1), V3f(0, 1, 0));
    for (const Post& post : vPosts) {
        auto hTop = pGraph->AddNode(post.vTop, PostRadius);
        auto hMiddle = pGraph->AddNode(post.vMiddle, PostRadius);
        auto hBottom = pGraph->AddNode(post.vBottom, PostRadius);
        pGraph->AddEdge(hTop, hMiddle, false);
        pGraph->Link(hTop, hMiddle);
        pGraph->AddEdge(hMiddle, hBottom, false);
        pGraph->Link(hMiddle, hBottom);
    }
    return pGraph;
}

// A closed cylinder with flat caps, as OpenVDB's input.
void AppendCylinder(std::vector<openvdb::Vec3s>& vPoints, std::vector<openvdb::Vec3I>& vTriangles, const V3f& vBottom,
                    float fHeight, float r, int nSides)
{
    const unsigned nBase = static_cast<unsigned>(vPoints.size());
    vPoints.emplace_back(vBottom.X(), vBottom.Y(), vBottom.Z());
    vPoints.emplace_back(vBottom.X(), vBottom.Y() + fHeight, vBottom.Z());
    for (int k = 0; k < nSides; ++k) {
        const float a = 2.0f * static_cast<float>(M_PI) * k / nSides;
        const float x = vBottom.X() + r * std::cos(a), z = vBottom.Z() + r * std::sin(a);
        vPoints.emplace_back(x, vBottom.Y(), z);
        vPoints.emplace_back(x, vBottom.Y() + fHeight, z);
    }
    for (int k = 0; k < nSides; ++k) {
        const unsigned b0 = nBase + 2 + 2 * k, t0 = b0 + 1;
        const unsigned b1 = nBase + 2 + 2 * ((k + 1) % nSides), t1 = b1 + 1;
        vTriangles.emplace_back(b0, t0, t1);
        vTriangles.emplace_back(b0, t1, b1);
        vTriangles.emplace_back(nBase, b0, b1);
        vTriangles.emplace_back(nBase + 1, t1, t0);
    }
}

void BM_SupportMesher_Ours(benchmark::State& state)
{
    const std::vector<Post>& vPosts = ThePosts();
    std::shared_ptr<xgm::SupportPostGraph> pGraph = MakeGraph(vPosts);
    for (auto _ : state) {
        xgm::SupportMesher mesher(pGraph.get(), 1.0f);
        mesher.SetCellSize(2.0f * PostRadius / 8.0f);
        xgm::SupportMesher::Grid grid;
        xgm::GSurface surface;
        const auto t0 = Clock::now();
        mesher.GenerateSolid(grid, nullptr);
        const auto t1 = Clock::now();
        CleaningClock clock;
        mesher.MeshGrid(grid, surface, &clock);
        const auto t2 = Clock::now();
        state.counters["field_ms"] = Milliseconds(t0, t1);
        state.counters["polygonize_ms"] = Milliseconds(t1, clock.tCleaning);
        state.counters["clean_ms"] = Milliseconds(clock.tCleaning, t2);
        state.counters["mesh_ms"] = Milliseconds(t1, t2);
        state.counters["total_ms"] = Milliseconds(t0, t2);
        state.counters["faces"] = static_cast<double>(surface.GetMesh()->GetTriangleCount());
        state.counters["cells"] = static_cast<double>(grid.GetValues().size());
    }
}

void BM_SupportMesher_OpenVDB(benchmark::State& state)
{
    openvdb::initialize();
    std::vector<openvdb::Vec3s> vPoints;
    std::vector<openvdb::Vec3I> vTriangles;
    for (const Post& post : ThePosts()) {
        AppendCylinder(vPoints, vTriangles, post.vBottom, post.vTop.Y() - post.vBottom.Y(), PostRadius, 32);
    }
    const float h = 2.0f * PostRadius / 8.0f;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto transform = openvdb::math::Transform::createLinearTransform(h);
        // meshToVolume takes the points in index space.
        std::vector<openvdb::Vec3s> vIndexPoints;
        vIndexPoints.reserve(vPoints.size());
        for (const auto& p : vPoints) {
            vIndexPoints.push_back(transform->worldToIndex(p));
        }
        openvdb::tools::QuadAndTriangleDataAdapter<openvdb::Vec3s, openvdb::Vec3I> adapter(vIndexPoints, vTriangles);
        auto grid = openvdb::tools::meshToVolume<openvdb::FloatGrid>(adapter, *transform, 3.0f, 3.0f);
        const auto t1 = Clock::now();
        std::vector<openvdb::Vec3s> vOutPoints;
        std::vector<openvdb::Vec3I> vOutTriangles;
        std::vector<openvdb::Vec4I> vOutQuads;
        openvdb::tools::volumeToMesh(*grid, vOutPoints, vOutTriangles, vOutQuads, 0.0);
        const auto t2 = Clock::now();
        state.counters["field_ms"] = Milliseconds(t0, t1);
        state.counters["mesh_ms"] = Milliseconds(t1, t2);
        state.counters["total_ms"] = Milliseconds(t0, t2);
        state.counters["faces"] = static_cast<double>(vOutTriangles.size() + 2 * vOutQuads.size());
    }
}

}  // namespace

BENCHMARK(BM_SupportMesher_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SupportMesher_OpenVDB)->Unit(benchmark::kMillisecond)->Iterations(1);
