// Print-bed packing of 20 objects of 30 mm (ten 30 mm cylinders of 48 sides
// and ten L-shaped brackets, 30 x 30 mm with 10 mm arms, two boxes in one
// mesh) on a 250 x 210 mm bed, with a 1 mm border and the bed's centre as
// the packing origin, at "Fastest" (60 turns, 1 mm cells) and "Max Quality"
// (180 turns, 0.25 mm cells) on 8 threads. Beside it, the baseline: a
// bottom-left packing of the same objects' bounding boxes (grown by the
// border), largest first, at the lowest then leftmost free corner.
//
// Counters: onBed0 (objects on the real bed), beds (beds used, spill beds
// included) and used (the area of the box around the footprints on bed 0 as
// a fraction of the bed: smaller is tighter).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/ToolManParallelJobManager2.h"
#include "Operators/PrintBedOptimization.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using V3 = Wm4::Vector3f;

void AppendBox(xgm::VFTriangleMesh& m, const V3& lo, const V3& hi)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = m.AppendVertex(V3((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]));
    }
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        m.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        m.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

std::shared_ptr<xgm::GSurface> Cylinder(const V3& c)
{
    auto p = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *p->GetMesh();
    const int n = 48;
    const unsigned b = m.AppendVertex(c);
    const unsigned t = m.AppendVertex(c + V3(0, 20, 0));
    std::vector<unsigned> lo(n), hi(n);
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / n;
        const V3 r(15.0f * std::cos(a), 0, 15.0f * std::sin(a));
        lo[i] = m.AppendVertex(c + r);
        hi[i] = m.AppendVertex(c + r + V3(0, 20, 0));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        m.AppendTriangle(b, lo[j], lo[i]);
        m.AppendTriangle(t, hi[i], hi[j]);
        m.AppendTriangle(lo[i], lo[j], hi[j]);
        m.AppendTriangle(lo[i], hi[j], hi[i]);
    }
    return p;
}

std::shared_ptr<xgm::GSurface> Bracket(const V3& o)
{
    auto p = std::make_shared<xgm::GSurface>();
    AppendBox(*p->GetMesh(), o, o + V3(30, 10, 10));
    AppendBox(*p->GetMesh(), o + V3(0, 0, 10), o + V3(10, 10, 30));
    return p;
}

std::vector<std::shared_ptr<xgm::GSurface>> Objects()
{
    std::vector<std::shared_ptr<xgm::GSurface>> v;
    for (int i = 0; i < 10; ++i) {
        v.push_back(Cylinder(V3(40.0f * i, 0, 0)));
        v.push_back(Bracket(V3(40.0f * i, 0, 100)));
    }
    return v;
}

const Wm4::AxisAlignedBox3f kBed(-125.0f, 125.0f, 0.0f, 200.0f, -105.0f, 105.0f);
const float kBorder = 1.0f;

Wm4::AxisAlignedBox3f Footprint(const xgm::PackedObjectInfo& r)
{
    const xgm::VFTriangleMesh& m = *r.pSurface->GetMesh();
    Wm4::AxisAlignedBox3f box(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f);
    for (unsigned v = 0; v < m.GetMaxVertexID(); ++v) {
        V3 p;
        m.GetVertex(v, p);
        const Wm4::Vector3d q = r.translation.TransformPoint(r.rotation.TransformPoint(Wm4::Vector3d(p[0], p[1], p[2])));
        for (int a = 0; a < 3; ++a) {
            box.Min[a] = std::min(box.Min[a], static_cast<float>(q[a]));
            box.Max[a] = std::max(box.Max[a], static_cast<float>(q[a]));
        }
    }
    return box;
}

void Report(benchmark::State& state, int nOnBed0, int nBeds, float fMinX, float fMaxX, float fMinZ, float fMaxZ)
{
    const float fBed = (kBed.Max[0] - kBed.Min[0]) * (kBed.Max[2] - kBed.Min[2]);
    state.counters["onBed0"] = nOnBed0;
    state.counters["beds"] = nBeds;
    state.counters["used"] = nOnBed0 > 0 ? (fMaxX - fMinX) * (fMaxZ - fMinZ) / fBed : 0.0;
}

void Pack(benchmark::State& state, int nRotations, float fCell)
{
    const auto vObjects = Objects();
    auto pJobs = std::make_shared<fc::ToolManParallelJobManager2>(8);
    xgm::PrintBedOptimization packer;
    packer.SetJobManager(pJobs);
    packer.SetBed(Wm4::Vector3d(0, 0, 0), kBed);
    for (auto _ : state) {
        packer.SetObjects(vObjects, 1.0f);
        packer.SetCellSize(fCell);
        packer.SetBorderWidth(kBorder);
        packer.SetRotationCount(nRotations);
        packer.SetBedOrigin(1);
        packer.SetPackMetric(0);
        packer.Compute(nullptr);
        benchmark::DoNotOptimize(packer.GetLayout(false).data());
    }
    int nOnBed0 = 0;
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    for (const auto& r : packer.GetLayout(false)) {
        if (r->nBed != 0) {
            continue;
        }
        ++nOnBed0;
        const Wm4::AxisAlignedBox3f b = Footprint(*r);
        x0 = std::min(x0, b.Min[0]);
        x1 = std::max(x1, b.Max[0]);
        z0 = std::min(z0, b.Min[2]);
        z1 = std::max(z1, b.Max[2]);
    }
    Report(state, nOnBed0, static_cast<int>(packer.GetBeds().vBeds.size()), x0, x1, z0, z1);
}

void BM_PackFastest(benchmark::State& state) { Pack(state, 60, 1.0f); }
void BM_PackMaxQuality(benchmark::State& state) { Pack(state, 180, 0.25f); }

// Bottom-left packing of the boxes grown by the border: each box, largest
// first, at the lowest and then leftmost corner position (the bed's corner or
// a placed box's right or far side) where it overlaps nothing; a box that
// fits nowhere opens a further bed.
struct Rect
{
    float x, z, w, d;
};

void BM_BottomLeftBoxes(benchmark::State& state)
{
    const auto vObjects = Objects();
    const float W = kBed.Max[0] - kBed.Min[0];
    const float D = kBed.Max[2] - kBed.Min[2];
    std::vector<std::pair<float, float>> vSizes;
    for (const auto& p : vObjects) {
        const Wm4::AxisAlignedBox3f b = p->GetMesh()->GetBounds();
        vSizes.push_back({b.Max[0] - b.Min[0] + 2 * kBorder, b.Max[2] - b.Min[2] + 2 * kBorder});
    }
    std::stable_sort(vSizes.begin(), vSizes.end(),
                     [](const auto& a, const auto& b) { return a.first * a.second > b.first * b.second; });
    std::vector<std::vector<Rect>> vBeds;
    for (auto _ : state) {
        vBeds.assign(1, {});
        for (const auto& s : vSizes) {
            bool bPlaced = false;
            for (size_t t = 0; !bPlaced; ++t) {
                if (t == vBeds.size()) {
                    vBeds.emplace_back();
                }
                std::vector<Rect>& placed = vBeds[t];
                std::vector<float> xs = {0.0f}, zs = {0.0f};
                for (const Rect& r : placed) {
                    xs.push_back(r.x + r.w);
                    zs.push_back(r.z + r.d);
                }
                std::sort(zs.begin(), zs.end());
                std::sort(xs.begin(), xs.end());
                for (float z : zs) {
                    for (float x : xs) {
                        if (x + s.first > W || z + s.second > D) {
                            continue;
                        }
                        const bool bFree = std::none_of(placed.begin(), placed.end(), [&](const Rect& r) {
                            return x < r.x + r.w && r.x < x + s.first && z < r.z + r.d && r.z < z + s.second;
                        });
                        if (bFree) {
                            placed.push_back(Rect{x, z, s.first, s.second});
                            bPlaced = true;
                            break;
                        }
                    }
                    if (bPlaced) {
                        break;
                    }
                }
                if (!bPlaced && placed.empty()) {
                    break;  // too large for any bed
                }
            }
        }
        benchmark::DoNotOptimize(vBeds.data());
    }
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    for (const Rect& r : vBeds[0]) {
        // The object's own box, without the border.
        x0 = std::min(x0, r.x + kBorder);
        x1 = std::max(x1, r.x + r.w - kBorder);
        z0 = std::min(z0, r.z + kBorder);
        z1 = std::max(z1, r.z + r.d - kBorder);
    }
    Report(state, static_cast<int>(vBeds[0].size()), static_cast<int>(vBeds.size()), x0, x1, z0, z1);
}

BENCHMARK(BM_PackFastest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackMaxQuality)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BottomLeftBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
