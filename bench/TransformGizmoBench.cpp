// The transform gizmo's per-frame cost: one full geometry build (every part,
// the button ring and its letters) and the pick of a press, for an idle gizmo
// and during a snapped rotation (protractor with 720 ticks and its label).
// A build should stay well under 0.5 ms.
//
// Counters:
//   primitives   triangles, quads, segments and strips of the built set

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>

#include "Core/ITransformable.h"
#include "SceneGraph/Camera.h"
#include "libgui/widgets/SpatialLocation.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

// A private folder for the settings the gizmo reads.
void UseBenchFolder()
{
    // Runs once per process, however many Rigs are made. mkdtemp writes the chosen name into
    // szTemplate, so that has to be a writable array, and szDir points into it until sDir takes
    // its copy. If no folder can be made, /tmp itself is used.
    static const bool s_bDone = [] {
        char szTemplate[] = "/tmp/fennic_gizmo_bench_XXXXXX";
        const char* szDir = mkdtemp(szTemplate);
        const std::string sDir = szDir != nullptr ? szDir : "/tmp";
        setenv("XDG_CONFIG_HOME", sDir.c_str(), 1);
        setenv("HOME", sDir.c_str(), 1);
        return true;
    }();
    (void)s_bDone;
}

// Holds its pose in memory: what a drag sets is what the next getter returns. The frame is built
// from the origin alone, so a stored rotation or scale does not show in it.
class StillTarget : public fc::ITransformable
{
public:
    Vector3f ITransformable_GetOrigin() override { return m_vOrigin; }
    void ITransformable_SetOrigin(const Vector3f& v) override { m_vOrigin = v; }
    Vector3f ITransformable_GetTranslation() override { return m_vOrigin; }
    bool ITransformable_CanScale() override { return true; }
    Vector3f ITransformable_GetScale() override { return m_vScale; }
    void ITransformable_SetScale(const Vector3f& v) override { m_vScale = v; }
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_mRotation; }
    void ITransformable_SetRotation(const Wm4::Matrix3f& m) override { m_mRotation = m; }
    bool ITransformable_HasFrame() override { return true; }
    xgm::Frame3f ITransformable_GetBaseFrame() override { return xgm::Frame3f(); }
    xgm::Frame3f ITransformable_GetFrame() override { return xgm::Frame3f(m_vOrigin); }

    Vector3f m_vOrigin{0.0f, 0.0f, 0.0f};
    Vector3f m_vScale{1.0f, 1.0f, 1.0f};
    Wm4::Matrix3f m_mRotation = Wm4::Matrix3f::IDENTITY;
};

// Returns a fresh default frame on every call, so the frame source does not follow what the target
// stores.
class IdentitySource : public xgm::ISpatialFrame
{
public:
    xgm::Frame3f GetFrame() override { return xgm::Frame3f(); }
};

struct Rig
{
    explicit Rig(unsigned int nRotateTicks)
    {
        UseBenchFolder();
        // Config is one shared instance, so the tick count outlives the Rig. Each Rig sets its
        // own, or the 720 of the rotation benchmark would carry over into the next one.
        Config::GetInstance()->SetTransformRotateSnapTicks(nRotateTicks);
        pCamera->SetViewport(0, 0, 800, 600);
        pCamera->SetPerspective(30.0f, 800.0f / 600.0f, 0.1f, 100.0f);
        Vector3f z(-0.4f, -0.5f, -0.77f);
        z.Normalize();
        // World up less its part along z, which leaves y at right angles to z. With z[1] about
        // -0.5, y is about (-0.2, 0.75, -0.38) before it is normalized. A z parallel to world up
        // would leave a zero vector here.
        Vector3f y = Vector3f(0, 1, 0) - z * z[1];
        y.Normalize();
        // The eye stands at about (8, 10, 15.4), 20 units from the target at the origin, with z
        // pointing from the eye to the target.
        pCamera->SetFrameImmediate(z * -20.0f, y.Cross(z), y, z);
        pWidget->SetCamera(pCamera);
        pWidget->SetTarget(pTarget);
        pWidget->SetFrameSource(std::make_shared<IdentitySource>());
    }

    size_t PrimitiveCount() const
    {
        const xgm::GeometrySet& set = pWidget->GetGeometry();
        return set.GetTriangles().size() + set.GetQuads().size() + set.GetSegments().size() + set.GetStrips().size();
    }

    std::shared_ptr<xgm::Camera> pCamera = std::make_shared<xgm::Camera>();
    std::shared_ptr<StillTarget> pTarget = std::make_shared<StillTarget>();
    std::shared_ptr<fc::TransformManipWidget> pWidget = std::make_shared<fc::TransformManipWidget>();
};

void BM_BuildIdle(benchmark::State& state)
{
    Rig rig(72);
    for (auto _ : state) {
        rig.pWidget->UpdateGeometry();
        benchmark::DoNotOptimize(rig.pWidget->GetPixelSize());
    }
    state.counters["primitives"] = static_cast<double>(rig.PrimitiveCount());
}
BENCHMARK(BM_BuildIdle)->Unit(benchmark::kMicrosecond);

// Press the Z arc (found by scanning), then build while it is dragged.
void BM_BuildDuringRotation(benchmark::State& state)
{
    Rig rig(720);
    rig.pWidget->UpdateGeometry();
    bool bPressed = false;
    // Probes every second pixel of a 200 x 200 window around the viewport's centre (400, 300), at
    // most 10,000 picks. Both loops test bPressed, so the first hit ends the scan.
    for (int y = 200; y < 400 && !bPressed; y += 2) {
        for (int x = 300; x < 500 && !bPressed; x += 2) {
            if (rig.pWidget->PickHandle(Vector2f(static_cast<float>(x), static_cast<float>(y))) ==
                fc::TransformManipWidget::ZArc) {
                fc::MouseEvent event(static_cast<float>(x), static_cast<float>(y));
                event.bLeft = true;
                // No move or release follows, so the press is still held during every timed build.
                rig.pWidget->OnMouseDown(event);
                bPressed = true;
            }
        }
    }
    if (!bPressed) {
        // Without a press the loop would time an idle build under the rotation's name, so the run
        // ends with an error.
        state.SkipWithError("no Z arc on screen");
        return;
    }
    for (auto _ : state) {
        rig.pWidget->UpdateGeometry();
        benchmark::DoNotOptimize(rig.pWidget->GetProtractorRadius());
    }
    state.counters["primitives"] = static_cast<double>(rig.PrimitiveCount());
}
BENCHMARK(BM_BuildDuringRotation)->Unit(benchmark::kMicrosecond);

void BM_PickPress(benchmark::State& state)
{
    Rig rig(72);
    // One build, outside the timing, gives the picks their geometry; the loop then measures
    // PickHandle alone.
    rig.pWidget->UpdateGeometry();
    int nPart = 0;
    for (auto _ : state) {
        nPart = rig.pWidget->PickHandle(Vector2f(400.0f, 300.0f));
        benchmark::DoNotOptimize(nPart);
    }
    state.counters["primitives"] = static_cast<double>(rig.PrimitiveCount());
}
BENCHMARK(BM_PickPress)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
