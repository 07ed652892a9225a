// The inspector widget's ball layout over 2,000 defects on a box: one layout
// (20 passes, every ball against every other) with the geometry build, and a
// rebuild of the geometry from kept placements without layout, beside the
// same repulsion passes with the neighbours found by CGAL's
// Orthogonal_k_neighbor_search on a k-d tree rebuilt at every pass.
//
// The widget's passes see the balls moved earlier in the same pass; a tree
// built at the start of a pass cannot, so the CGAL row is the same work with
// neighbour lists one pass stale, not a bit-equal twin. A layout of 2,000
// defects should finish well under 1 s and a rebuild under 2 ms.
//
// Counters:
//   balls      markers laid out or drawn
//   spread     mean distance from each ball to its nearest other (units of r)

#include <benchmark/benchmark.h>

#include <CGAL/Orthogonal_k_neighbor_search.h>
#include <CGAL/Search_traits_3.h>
#include <CGAL/Search_traits_adapter.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/property_map.h>
#include <boost/iterator/counting_iterator.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "EditTools/InspectorTool.h"
#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/toolui/analysis/InspectorToolUI.h"
#include "libgui/widgets/InspectorManipWidget.h"
#include "libgui/widgets/MarkerBallLayout.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using Wm4::Vector3f;

typedef CGAL::Simple_cartesian<double> Kernel;
typedef Kernel::Point_3 Point;
typedef CGAL::Search_traits_3<Kernel> BaseTraits;
typedef CGAL::Search_traits_adapter<std::size_t, CGAL::Pointer_property_map<Point>::type, BaseTraits> Traits;
typedef CGAL::Orthogonal_k_neighbor_search<Traits> Search;
typedef Search::Tree Tree;
typedef Search::Distance Distance;

constexpr int kDefects = 2000;
const float kR = std::sqrt(3.0f);
const float kBall = 0.1f;

class Defect final : public xgm::MeshDefect
{
public:
    Defect(int nType, const Vector3f& v) : m_nType(nType), m_v(v) {}
    int GetType() const override { return m_nType; }
    void Draw(xgm::GeometryBuffer&) const override {}
    Vector3f& GetLocation(Vector3f& vPosition, Vector3f* pNormal) const override
    {
        if (pNormal != nullptr) {
            *pNormal = Vector3f(0.0f, 0.0f, 1.0f);
        }
        vPosition = m_v;
        return vPosition;
    }
    void GetTriangles(std::vector<unsigned>&) const override {}
    bool Repair(const std::shared_ptr<xgm::SurfaceChange>&) override { return false; }

private:
    int m_nType;
    Vector3f m_v;
};

class Tracker final : public xgm::MeshDefectTracker
{
public:
    void Recompute(const std::vector<std::shared_ptr<xgm::MeshDefect>>& v)
    {
        m_listDefects.assign(v.begin(), v.end());
        m_sigDefectsChanged.Emit();
    }
};

class Inspector final : public fc::InspectorTool
{
public:
    Inspector(const std::shared_ptr<fc::MeshSO>& pTarget, const std::shared_ptr<Tracker>& pTracker)
    {
        m_pTargetSO = pTarget;
        m_pDefectTracker = pTracker;
    }
    int GetAcceptAction() override { return 8; }
    int GetCancelAction() override { return 4; }
};

// Spots on the faces of the box -1..1, seeded.
std::vector<Vector3f> BoxSpots(int n)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<Vector3f> v;
    for (int i = 0; i < n; ++i) {
        Vector3f p(coordinate(random), coordinate(random), coordinate(random));
        const int nAxis = i % 3;
        p[nAxis] = (i / 3) % 2 == 0 ? 1.0f : -1.0f;
        v.push_back(p);
    }
    return v;
}

std::vector<Vector3f> StartBalls()
{
    std::vector<Vector3f> v;
    for (const Vector3f& p : BoxSpots(kDefects)) {
        v.push_back(fc::MarkerBallLayout::StartPosition(Vector3f(0, 0, 0), kR, p));
    }
    return v;
}

double MeanNearest(const std::vector<Vector3f>& v)
{
    double fSum = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        float fNearest = std::numeric_limits<float>::max();
        for (size_t k = 0; k < v.size(); ++k) {
            if (k != i) fNearest = std::min(fNearest, (v[i] - v[k]).Length());
        }
        fSum += fNearest;
    }
    return fSum / static_cast<double>(v.size()) / kBall;
}

// A widget over 2,000 defects, seen by an orthographic camera of 0.01 units
// per pixel (so r = 0.1, about the balls' mean spacing on the sphere).
struct Rig
{
    Rig()
    {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh* pMesh = pSurface->GetMesh();
        pMesh->AppendVertex(Vector3f(-1, -1, -1));
        pMesh->AppendVertex(Vector3f(1, 1, 1));
        pMesh->AppendVertex(Vector3f(1, -1, 1));
        pMesh->AppendTriangle(0, 1, 2);
        auto pTarget = std::make_shared<fc::MeshSO>();
        pTarget->SetSurface(pSurface);
        std::vector<std::shared_ptr<xgm::MeshDefect>> vDefects;
        int i = 0;
        for (const Vector3f& p : BoxSpots(kDefects)) {
            vDefects.push_back(std::make_shared<Defect>(1 + (i++ % 3), p));
        }
        pTracker = std::make_shared<Tracker>();
        pTracker->Recompute(vDefects);
        pUI = std::make_shared<fc::InspectorToolUI>();
        pUI->BindToTool(std::make_shared<Inspector>(pTarget, pTracker), nullptr);
        pCamera = std::make_shared<xgm::Camera>();
        pCamera->SetViewport(0, 0, 400, 400);
        pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        pCamera->SetPerspectiveEnabled(false);
        pCamera->SetOrthographicBase(-2.0f, 2.0f, 2.0f, -2.0f);
        const Vector3f z(0, 0, -1), y(0, 1, 0);
        pCamera->SetFrameImmediate(z * -10.0f, y.Cross(z), y, z);
        pUI->GetWidget()->SetCamera(pCamera);
    }
    ~Rig() { pUI->Shutdown(); }

    std::shared_ptr<Tracker> pTracker;
    std::shared_ptr<fc::InspectorToolUI> pUI;
    std::shared_ptr<xgm::Camera> pCamera;
};

void BM_InspectorLayout(benchmark::State& state)
{
    Rig rig;
    const std::vector<std::shared_ptr<xgm::MeshDefect>> vDefects(rig.pTracker->GetDefects().begin(),
                                                                 rig.pTracker->GetDefects().end());
    for (auto _ : state) {
        rig.pTracker->Recompute(vDefects);
        rig.pUI->GetWidget()->UpdateGeometry();
    }
    std::vector<Vector3f> vBalls;
    for (const auto& placement : rig.pUI->GetWidget()->GetPlacements()) {
        vBalls.push_back(placement.second.vBall);
    }
    state.counters["balls"] = static_cast<double>(vBalls.size());
    state.counters["spread"] = MeanNearest(vBalls);
}
BENCHMARK(BM_InspectorLayout)->Unit(benchmark::kMillisecond);

void BM_InspectorRebuildWithoutLayout(benchmark::State& state)
{
    Rig rig;
    rig.pUI->GetWidget()->UpdateGeometry();
    for (auto _ : state) {
        rig.pUI->GetWidget()->UpdateGeometry();
        benchmark::DoNotOptimize(rig.pUI->GetWidget()->GetGeometry().GetStrips().size());
    }
    state.counters["balls"] = static_cast<double>(rig.pUI->GetWidget()->GetMarkers().size());
}
BENCHMARK(BM_InspectorRebuildWithoutLayout)->Unit(benchmark::kMillisecond);

void BM_SpreadAllPairs(benchmark::State& state)
{
    const std::vector<Vector3f> vStart = StartBalls();
    std::vector<Vector3f> vBalls;
    for (auto _ : state) {
        vBalls = vStart;
        fc::MarkerBallLayout::Spread(vBalls, Vector3f(0, 0, 0), kR, kBall);
        benchmark::DoNotOptimize(vBalls.data());
    }
    state.counters["balls"] = static_cast<double>(vBalls.size());
    state.counters["spread"] = MeanNearest(vBalls);
}
BENCHMARK(BM_SpreadAllPairs)->Unit(benchmark::kMillisecond);

// The same passes and push, with each ball's at most 8 nearest others within
// R/4 taken from a k-d tree built over the positions at the start of the pass.
void SpreadWithCgal(std::vector<Vector3f>& vBalls, float R, float r)
{
    const float N = R / 4.0f;
    const size_t n = vBalls.size();
    std::vector<Point> vPoints(n);
    for (int nPass = 0; nPass < fc::MarkerBallLayout::kPasses; ++nPass) {
        for (size_t i = 0; i < n; ++i) {
            vPoints[i] = Point(vBalls[i][0], vBalls[i][1], vBalls[i][2]);
        }
        Tree tree(boost::counting_iterator<std::size_t>(0), boost::counting_iterator<std::size_t>(n), Tree::Splitter(),
                  Traits(CGAL::make_property_map(vPoints)));
        Distance distance(CGAL::make_property_map(vPoints));
        for (size_t j = 0; j < n; ++j) {
            const Vector3f pj = vBalls[j];
            Search search(tree, Point(pj[0], pj[1], pj[2]), fc::MarkerBallLayout::kMaxNeighbours + 1, 0, true,
                          distance);
            Vector3f vPush(0, 0, 0);
            for (auto it = search.begin(); it != search.end(); ++it) {
                if (it->first == j) {
                    continue;
                }
                const float d = std::sqrt(static_cast<float>(it->second));
                if (d < N && d < r && d >= 1e-6f) {
                    const Vector3f pk = vBalls[it->first];
                    vPush += (pj - pk) / d * (r - d);
                }
            }
            const Vector3f v = pj + vPush;
            const float fLength = v.Length();
            vBalls[j] = fLength > 1e-6f ? v * (R / fLength) : Vector3f(0, 0, 0);
        }
    }
}

void BM_SpreadCgalKNeighbours(benchmark::State& state)
{
    const std::vector<Vector3f> vStart = StartBalls();
    std::vector<Vector3f> vBalls;
    for (auto _ : state) {
        vBalls = vStart;
        SpreadWithCgal(vBalls, kR, kBall);
        benchmark::DoNotOptimize(vBalls.data());
    }
    state.counters["balls"] = static_cast<double>(vBalls.size());
    state.counters["spread"] = MeanNearest(vBalls);
}
BENCHMARK(BM_SpreadCgalKNeighbours)->Unit(benchmark::kMillisecond);

}  // namespace
