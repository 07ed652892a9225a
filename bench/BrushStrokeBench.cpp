// One interactive stroke step of the surface brush and of the volume brush
// (Draw, and Drag, the volume brush a new user starts with) in the 3D view,
// beside a bare vertex-buffer draw of the same mesh, on spheres of about
// 250 k, 1 M and 4 M triangles, in one run and one GL context.
//
// The brushes run as a user has them: the tools' own settings (refinement on,
// the size 0.15 and the strengths and spacing of the operations' defaults) on
// a sphere of radius 1, which is what the program makes of a model it opens
// into a new scene (it fits the first model into a box of side 2). The brush
// is the same size on every mesh, so the region a step touches holds four
// times the vertices on 4 M triangles that it holds on 1 M: the counter
// region_vertices gives the vertices under the stamps per step, and a step
// whose cost follows the touched region grows no faster than it.
//
// A step is what the program does for one pointer sample of a drag: the
// sample reaches the tool through the view's input path (a pointer move with
// the left button held), the next frame applies the brush there, refreshes
// the vertex buffers under the touched region and draws the view (the
// stroke's region over the last frame); each timed step ends with glFinish.
// A stroke is 32 steps of 6 pixels across the front of the sphere, on one of
// seven rows; the press, the release (which records the stroke in the
// history) and an undo after it, which gives the next stroke the mesh the
// user opened, are not timed. The counters brush_ms and draw_ms split a step
// into the brush's work (the tool's stroke steps of the frame, as the tool
// times them) and the rest of the step: the sample's way in, the buffer
// refresh and the drawing. The
// stroke-end rows time the release and the frame after it, each after an
// untimed stroke. The reference puts per-face-normal triangles of the same
// mesh into one vertex buffer object and times a clear plus one glDrawArrays.
// The brush-work rows time the brush's own part of each step alone, as the
// thread's processor time of one pre-render update of the tool right after
// the sample came in (the stamp with its region, refinement, tree and
// normals); the frame after it is drawn untimed. The thread's processor time
// is what a loaded machine disturbs least.
//
// Needs a display: run it under xvfb-run on Mesa, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/brush_stroke_bench
// FENNIC_BRUSH_BENCH_TRIANGLES replaces the three sizes with one.
// FENNIC_BRUSH_BENCH_WHOLE_PRESENT=1 has every frame swapped whole, as a
// window system without a copy of part of the back buffer does, instead of
// putting only a stroke frame's changed rectangles on the screen: the
// counters present_changed (the share of steps shown as changed rectangles)
// and present_kpixels (the thousands of pixels a step put on the screen)
// tell which way the steps went.
// The region-draw rows split a stroke frame's mesh draw into the cost of its
// triangles and that of its buffers' calls: the same 8,500 triangles (what a
// 1 M stroke frame's region buffers hold) in 1, 50 or 500 buffers, /1 with
// 20 of 50 drawn from their arrays without compiling, as a partial redraw
// draws the buffers it refreshed.
// FENNIC_BRUSH_BENCH_REWRITE=0 has the mesh renderer rebuild every buffer a
// step touches instead of rewriting the changed records in place (to compare
// the two in one build). FENNIC_BRUSH_BENCH_SHARED_WHOLE=1 has it fill the
// face decomposition's shared buffer afresh and draw it whole every frame
// instead of keeping it and drawing only its runs in the redrawn part.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QGLWidget>
#include <QMouseEvent>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BareVertexBufferDraw.h"
#include "BenchEnv.h"
#include "PeakResident.h"
#include "BrushTools/BrushTool.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "spatial/OctreeFaceDecomposition.h"
#include "sys/Config.h"
#include "core/Vertex3Buffer.h"

namespace {

constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;
constexpr unsigned SurfaceBrushType = 32;
constexpr unsigned VolumeBrushType = 34;
constexpr int StepsPerStroke = 32;
constexpr int PixelsPerStep = 6;
constexpr int StrokeRows = 7;

// The brush a row times: the surface brush with its default operation, or
// the volume brush with Draw or with Drag.
enum class Brush
{
    Surface,
    VolumeDraw,
    VolumeDrag
};

struct BenchView
{
    std::shared_ptr<fc::SceneUIContextCollection> pContexts = std::make_shared<fc::SceneUIContextCollection>();
    fc::GraphicsViewScene3D scene{pContexts};
    fc::SinglePaneGraphicsView view{&scene, nullptr};

    BenchView()
    {
        scene.SetPartialPresentEnabled(benchenv::EnvSize("FENNIC_BRUSH_BENCH_WHOLE_PRESENT", 0) == 0);
        view.resize(ViewWidth, ViewHeight);
        view.show();
        QTest::qWaitForWindowExposed(&view);
    }
    void Frame()
    {
        view.viewport()->repaint();
        view.GetGLWidget()->makeCurrent();
        glFinish();
    }
    void Press(const QPoint& at) { QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at); }
    void Move(const QPoint& to)
    {
        QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }
    void Release(const QPoint& at) { QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at); }
};

BenchView* g_pView = nullptr;

// A unit sphere of about nTriangles triangles: 2 S (T - 1) with T = S.
xgm::VFTriangleMesh* MakeSphere(size_t nTriangles)
{
    const int n = static_cast<int>(std::lround(0.5 + std::sqrt(static_cast<double>(nTriangles) / 2.0)));
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = n;
    sphere.m_nSlices = n;
    sphere.Generate(*pMesh);
    return pMesh;
}

// Every vertex slot's position (unused slots at the origin).
std::vector<Wm4::Vector3f> Positions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Wm4::Vector3f> v(mesh.GetMaxVertexID(), Wm4::Vector3f(0, 0, 0));
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            mesh.GetVertex(vID, v[vID]);
        }
    }
    return v;
}

// The sphere in the view and the brush started on it with its own settings;
// null (and the state skipped) when the tool did not start.
struct StrokeSetup
{
    std::shared_ptr<fc::SceneUIContext> pContext;
    std::shared_ptr<fc::MeshSO> pObject;
    std::shared_ptr<fc::ToolManager> pManager;
    std::shared_ptr<fc::BrushTool> pBrush;
    size_t nTriangles = 0;
};

bool StartBrush(benchmark::State& state, Brush brush, size_t nRequested, StrokeSetup& setup)
{
    setup.pContext = g_pView->scene.GetCurrentContext();
    std::shared_ptr<fc::Scene> pScene = setup.pContext->GetScene();
    pScene->RemoveAll();
    // Each row opens its sphere into a new scene, and a new scene starts a new
    // undo history (as opening a scene file does): without this the history
    // keeps every earlier row's sphere (the removal's undo holds the object,
    // about 650 MB at 1M with its octree and buffers), and the process grows
    // by that much a row. The history's limits are the main window's: crop at
    // one and a half of the configured budget down to one, keeping 10 steps.
    const std::shared_ptr<fc::ActionHistory> pHistory = setup.pContext->GetToolManager()->GetActionHistory();
    pHistory->Clear();
    pHistory->PushInteractionGuard();
    const uint64_t nBudget = Config::GetInstance()->GetMaxUndoMemorySize();
    pHistory->SetMemoryLimits(true, nBudget + nBudget / 2, nBudget, fc::ActionHistory::KeptUndoSteps);
    setup.pObject = std::make_shared<fc::MeshSO>();
    setup.pObject->SetSurface(std::make_shared<xgm::GSurface>(MakeSphere(nRequested), nullptr, true));
    setup.nTriangles = setup.pObject->GetSurface()->GetMesh()->GetTriangleCount();
    pScene->AddSceneObject(setup.pObject, false);
    pScene->ClearSelection();
    pScene->SelectObject(setup.pObject, false, false);
    // The view looks at the equator, where the sphere's triangles are alike at
    // every size (at a pole the slices meet).
    g_pView->scene.SetCameraLookAt(Wm4::Vector3f(4, 0, 0), Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0, 0, 1));
    g_pView->Frame();  // builds the mesh renderer's buffers
    const char* pRewrite = std::getenv("FENNIC_BRUSH_BENCH_REWRITE");
    const bool bSharedWhole = benchenv::EnvSize("FENNIC_BRUSH_BENCH_SHARED_WHOLE", 0) != 0;
    if (const auto pRenderer = std::dynamic_pointer_cast<fc::MeshSORenderer>(
            setup.pContext->GetSceneRenderer()->FindSORenderer(setup.pObject))) {
        if (pRewrite != nullptr && std::string(pRewrite) == "0") {
            pRenderer->SetRewriteBuffersInPlace(false);
        }
        if (bSharedWhole) {
            pRenderer->SetKeepSharedBuffer(false);
        }
    }

    setup.pManager = setup.pContext->GetToolManager();
    setup.pManager->GetActionHistory()->PushInteractionGuard();
    const unsigned nType = brush == Brush::Surface ? SurfaceBrushType : VolumeBrushType;
    std::shared_ptr<fc::Tool> pTool = setup.pManager->ActivateTool(nType, {setup.pObject}, nullptr, nullptr, false);
    setup.pBrush = std::dynamic_pointer_cast<fc::BrushTool>(pTool);
    if (setup.pBrush == nullptr) {
        state.SkipWithError("the brush tool did not start");
        return false;
    }
    // The start is a step of its own: the undo after each stroke takes back
    // the stroke alone.
    setup.pManager->GetActionHistory()->PushInteractionGuard();
    if (auto pVolume = std::dynamic_pointer_cast<fc::VolumeBrushTool>(pTool)) {
        // Brushes > Draw or Drag: the operation with the settings it keeps.
        if (brush == Brush::VolumeDraw) {
            pVolume->SetPrimaryBrush(std::make_shared<xgm::DrawOp3D>());
        } else {
            pVolume->SetPrimaryBrush(std::make_shared<xgm::TranslateOp3D>());
        }
    }
    g_pView->Frame();
    return true;
}

// The vertices under the stamps of the last step (both stamps when symmetric).
size_t RegionVertices(const fc::BrushTool& brush)
{
    size_t n = 0;
    if (const auto* pVolume = dynamic_cast<const fc::VolumeBrushTool*>(&brush)) {
        for (const xgm::BrushROI& roi : pVolume->GetStampRecords()) {
            n += roi.vVertices.size();
        }
    } else if (const auto* pSurface = dynamic_cast<const fc::SurfaceBrushTool*>(&brush)) {
        for (const fc::SurfaceBrushTool::ROI& roi : pSurface->GetROIs()) {
            n += roi.vROIVertices.size();
        }
    }
    return n;
}

// The process's resident size over a row's strokes: after each stroke's end
// (and undo), the resident size; the row's counters give where it started,
// where it ended, the growth per stroke after the first, the process's peak
// so far and what the undo history says it holds.
struct ResidentTrack
{
    double fStartMB = fennic_bench::status_kb("VmRSS") / 1024.0;
    std::vector<double> vAfterStroke;

    void Stroke() { vAfterStroke.push_back(fennic_bench::status_kb("VmRSS") / 1024.0); }

    void Report(benchmark::State& state, const StrokeSetup& setup) const
    {
        const double fEnd = fennic_bench::status_kb("VmRSS") / 1024.0;
        state.counters["rss_start_MB"] = fStartMB;
        state.counters["rss_end_MB"] = fEnd;
        state.counters["peak_rss_MB"] = fennic_bench::status_kb("VmHWM") / 1024.0;
        state.counters["rss_per_stroke_kB"] =
            vAfterStroke.size() > 1
                ? 1024.0 * (vAfterStroke.back() - vAfterStroke.front()) / static_cast<double>(vAfterStroke.size() - 1)
                : 0.0;
        state.counters["history_MB"] =
            static_cast<double>(setup.pManager->GetActionHistory()->GetTotalBytes()) / (1 << 20);
    }
};

// Where stroke k starts and which way it goes: rows above and below the
// middle, left to right and back.
QPoint StrokeStart(int k)
{
    const QPoint vCentre(ViewWidth / 2, ViewHeight / 2);
    const int nHalf = StepsPerStroke * PixelsPerStep / 2;
    return vCentre + QPoint((k % 2 == 0) ? -nHalf : nHalf, 20 * (k % StrokeRows) - 60);
}

QPoint StrokeStep(int k) { return QPoint((k % 2 == 0) ? PixelsPerStep : -PixelsPerStep, 0); }

// The stroke recorded, then taken back, so that the next one starts on the
// mesh as it was opened.
void EndAndUndo(const StrokeSetup& setup, const QPoint& vAt)
{
    g_pView->Release(vAt);
    g_pView->Frame();
    setup.pManager->GetActionHistory()->Undo(false);
    g_pView->Frame();
}

void BM_StrokeStep(benchmark::State& state, Brush brush, size_t nRequested)
{
    StrokeSetup setup;
    if (!StartBrush(state, brush, nRequested, setup)) {
        return;
    }
    const std::shared_ptr<fc::BrushTool> pTool = setup.pBrush;
    const auto pMeshRenderer = std::dynamic_pointer_cast<fc::MeshSORenderer>(
        setup.pContext->GetSceneRenderer()->FindSORenderer(setup.pObject));
    double fBuffersMade = 0.0;
    double fBuffersRewritten = 0.0;
    double fTrianglesRewritten = 0.0;
    double fSharedVertices = 0.0;
    int nStep = 0;
    int nStrokes = 0;
    double fBrushSeconds = 0.0;
    double fDrawSeconds = 0.0;
    double fRegionVertices = 0.0;
    double fPresentedPixels = 0.0;
    int nChangedPresents = 0;
    size_t nMoved = 0;
    QPoint vAt = StrokeStart(0);
    ResidentTrack resident;
    // The mesh as opened: every stroke but the last is undone.
    const std::vector<Wm4::Vector3f> vStart = Positions(*setup.pObject->GetSurface()->GetMesh());
    for (auto _ : state) {
        if (nStep % StepsPerStroke == 0) {
            state.PauseTiming();
            if (nStep > 0) {
                EndAndUndo(setup, vAt);
                resident.Stroke();
            }
            vAt = StrokeStart(nStrokes);
            g_pView->Press(vAt);
            g_pView->Frame();
            ++nStrokes;
            state.ResumeTiming();
        }
        vAt += StrokeStep(nStrokes - 1);
        const auto start = std::chrono::steady_clock::now();
        g_pView->Move(vAt);
        // The frame runs the stroke step once, as the view does for every
        // frame (a second pass of its own here would gather the regions again
        // and grow the redraw region, which no frame of the program does);
        // the tool times its part of it.
        g_pView->Frame();
        const double fStep = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double fBrush = pTool->GetLastFrameStepSeconds();
        fBrushSeconds += fBrush;
        fDrawSeconds += fStep - fBrush;
        fRegionVertices += static_cast<double>(RegionVertices(*pTool));
        const std::vector<fc::WindowPixelRect>& vRects = g_pView->scene.GetLastPresentRects();
        double fPixels = vRects.empty() ? static_cast<double>(ViewWidth) * ViewHeight : 0.0;
        for (const fc::WindowPixelRect& rect : vRects) {
            fPixels += static_cast<double>(rect.nWidth) * rect.nHeight;
        }
        fPresentedPixels += fPixels;
        nChangedPresents += vRects.empty() ? 0 : 1;
        if (pMeshRenderer != nullptr) {
            fBuffersMade += pMeshRenderer->GetDecomposition().GetLastBuffersMade();
            fBuffersRewritten += pMeshRenderer->GetDecomposition().GetLastBuffersRewritten();
            fTrianglesRewritten += pMeshRenderer->GetDecomposition().GetLastTrianglesRewritten();
            const std::vector<xgm::IVertex3Buffer*>& vActive = pMeshRenderer->GetActiveBuffers();
            if (!vActive.empty() && pMeshRenderer->GetDecomposition().GetSharedBufferSpans(vActive.front()) != nullptr) {
                fSharedVertices += vActive.front()->GetVertexCount();
            }
        }
        ++nStep;
    }
    {
        // The vertices the last stroke moved (a check that the brush ran;
        // refinement may have reused some slots).
        const std::vector<Wm4::Vector3f> vEnd = Positions(*setup.pObject->GetSurface()->GetMesh());
        for (size_t i = 0; i < vStart.size() && i < vEnd.size(); ++i) {
            nMoved += vStart[i] != vEnd[i] ? 1 : 0;
        }
    }
    g_pView->Release(vAt);
    state.counters["triangles"] = static_cast<double>(setup.nTriangles);
    if (auto pVolume = std::dynamic_pointer_cast<fc::VolumeBrushTool>(pTool)) {
        state.counters["brush_radius"] = pVolume->GetSize();
    } else if (auto pSurface = std::dynamic_pointer_cast<fc::SurfaceBrushTool>(pTool)) {
        state.counters["brush_radius"] = pSurface->GetSize();
    }
    state.counters["moved_vertices"] = static_cast<double>(nMoved);
    // Per step: the vertices under the stamps, the sample and the brush (with
    // the remeshing, the octree and normals), and the buffer refresh and
    // drawing of the frame.
    state.counters["region_vertices"] = nStep > 0 ? fRegionVertices / nStep : 0.0;
    state.counters["brush_ms"] = nStep > 0 ? 1000.0 * fBrushSeconds / nStep : 0.0;
    state.counters["draw_ms"] = nStep > 0 ? 1000.0 * fDrawSeconds / nStep : 0.0;
    // How the steps' frames went to the screen.
    state.counters["present_changed"] = nStep > 0 ? static_cast<double>(nChangedPresents) / nStep : 0.0;
    state.counters["present_kpixels"] = nStep > 0 ? fPresentedPixels / nStep / 1000.0 : 0.0;
    // Per step: the buffers the frame built afresh, those it rewrote in
    // place, and the triangles written again in those.
    state.counters["buffers_built"] = nStep > 0 ? fBuffersMade / nStep : 0.0;
    state.counters["buffers_rewritten"] = nStep > 0 ? fBuffersRewritten / nStep : 0.0;
    state.counters["triangles_rewritten"] = nStep > 0 ? fTrianglesRewritten / nStep : 0.0;
    // The vertices of the face decomposition's shared buffer (kept and drawn
    // by its runs; 0 with FENNIC_BRUSH_BENCH_SHARED_WHOLE=1).
    state.counters["shared_vertices"] = nStep > 0 ? fSharedVertices / nStep : 0.0;
    resident.Report(state, setup);
    setup.pManager->CancelActiveTool();
    setup.pContext->GetScene()->RemoveAll();
    g_pView->Frame();
}

// The end of a stroke: the release (the last samples, the history record,
// the octree's compaction) and the first frame after it, which redraws what
// the release changed over the stroke's last frame. Each timed end follows an
// untimed stroke of StepsPerStroke steps and is undone, untimed, after it.
void BM_StrokeEnd(benchmark::State& state, Brush brush, size_t nRequested)
{
    StrokeSetup setup;
    if (!StartBrush(state, brush, nRequested, setup)) {
        return;
    }
    int nStrokes = 0;
    double fReleaseSeconds = 0.0;
    double fFrameSeconds = 0.0;
    const auto pMeshRenderer = std::dynamic_pointer_cast<fc::MeshSORenderer>(
        setup.pContext->GetSceneRenderer()->FindSORenderer(setup.pObject));
    double fBuffersMade = 0.0;
    double fBuffersActive = 0.0;
    ResidentTrack resident;
    for (auto _ : state) {
        state.PauseTiming();
        QPoint vAt = StrokeStart(nStrokes);
        g_pView->Press(vAt);
        g_pView->Frame();
        for (int i = 0; i < StepsPerStroke; ++i) {
            vAt += StrokeStep(nStrokes);
            g_pView->Move(vAt);
            g_pView->Frame();
        }
        ++nStrokes;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        g_pView->Release(vAt);
        const auto released = std::chrono::steady_clock::now();
        g_pView->Frame();
        fReleaseSeconds += std::chrono::duration<double>(released - start).count();
        fFrameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
        state.PauseTiming();
        if (pMeshRenderer != nullptr) {
            fBuffersMade += pMeshRenderer->GetDecomposition().GetLastBuffersMade();
            fBuffersActive += static_cast<double>(pMeshRenderer->GetActiveBuffers().size());
        }
        setup.pManager->GetActionHistory()->Undo(false);
        g_pView->Frame();
        resident.Stroke();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(setup.nTriangles);
    // Per end: the release (the last samples, the history record, the
    // octree) and the frame after it.
    state.counters["release_ms"] = nStrokes > 0 ? 1000.0 * fReleaseSeconds / nStrokes : 0.0;
    state.counters["frame_ms"] = nStrokes > 0 ? 1000.0 * fFrameSeconds / nStrokes : 0.0;
    // The vertex buffers the frame after the release built, of those drawn:
    // the stroke's, not the mesh's.
    state.counters["buffers_built"] = nStrokes > 0 ? fBuffersMade / nStrokes : 0.0;
    state.counters["buffers_drawn"] = nStrokes > 0 ? fBuffersActive / nStrokes : 0.0;
    resident.Report(state, setup);
    setup.pManager->CancelActiveTool();
    setup.pContext->GetScene()->RemoveAll();
    g_pView->Frame();
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The brush's own work of a step: the sample reaches the tool as in
// BM_StrokeStep, one pre-render update of the tool (which applies it) is
// timed by the thread's processor time, and the frame after it is drawn
// untimed (its own update finds no sample left and only gathers the regions
// again where they are).
void BM_BrushWork(benchmark::State& state, Brush brush, size_t nRequested)
{
    StrokeSetup setup;
    if (!StartBrush(state, brush, nRequested, setup)) {
        return;
    }
    const std::shared_ptr<fc::BrushTool> pTool = setup.pBrush;
    int nStep = 0;
    int nStrokes = 0;
    double fRegionVertices = 0.0;
    QPoint vAt = StrokeStart(0);
    ResidentTrack resident;
    for (auto _ : state) {
        if (nStep % StepsPerStroke == 0) {
            if (nStep > 0) {
                EndAndUndo(setup, vAt);
                resident.Stroke();
            }
            vAt = StrokeStart(nStrokes);
            g_pView->Press(vAt);
            g_pView->Frame();
            ++nStrokes;
        }
        vAt += StrokeStep(nStrokes - 1);
        g_pView->Move(vAt);
        const double fStart = ThreadSeconds();
        pTool->PreRenderUpdate();
        state.SetIterationTime(ThreadSeconds() - fStart);
        fRegionVertices += static_cast<double>(RegionVertices(*pTool));
        g_pView->Frame();
        ++nStep;
    }
    g_pView->Release(vAt);
    state.counters["triangles"] = static_cast<double>(setup.nTriangles);
    state.counters["region_vertices"] = nStep > 0 ? fRegionVertices / nStep : 0.0;
    resident.Report(state, setup);
    setup.pManager->CancelActiveTool();
    setup.pContext->GetScene()->RemoveAll();
    g_pView->Frame();
}

void BM_VertexBufferDraw(benchmark::State& state, size_t nRequested)
{
    std::unique_ptr<xgm::VFTriangleMesh> pMesh(MakeSphere(nRequested));
    std::vector<float> vData;
    vData.reserve(static_cast<size_t>(pMesh->GetTriangleCount()) * 18);
    for (unsigned tID = 0; tID < pMesh->GetMaxTriangleID(); ++tID) {
        if (!pMesh->IsTriangle(tID)) {
            continue;
        }
        unsigned nV[3];
        pMesh->GetTriangle(tID, nV);
        Wm4::Vector3f p[3];
        for (int k = 0; k < 3; ++k) {
            pMesh->GetVertex(nV[k], p[k]);
        }
        benchdraw::AppendFaceNormalTriangle(vData, p[0], p[1], p[2]);
    }
    const size_t nTriangles = pMesh->GetTriangleCount();
    benchdraw::TimeBareDraw(state, g_pView->view.GetGLWidget(), vData, 4.0f);
    state.counters["triangles"] = static_cast<double>(nTriangles);
}

// A stroke frame's buffer draws: the triangles of a patch of the view
// (strips of long thin triangles, 50 px by a fraction of a pixel) in
// nBuffers buffers, compiled into buffer objects, or with 20 of 50 refreshed
// and drawn from their arrays without compiling (as a partial redraw draws
// them), timed by the thread's processor time of the calls and the glFinish
// after them (on one core the software rasterizer works on the calling
// thread).
void BM_RegionBuffersDraw(benchmark::State& state)
{
    const int nBuffers = static_cast<int>(state.range(0));
    const bool bSomeFromArrays = state.range(1) != 0;
    constexpr int nTriangles = 8500;
    const int nCompiled = bSomeFromArrays ? nBuffers * 3 / 5 : nBuffers;
    QGLWidget* pWidget = g_pView->view.GetGLWidget();
    pWidget->makeCurrent();
    std::vector<std::unique_ptr<xgm::Vertex3Buffer>> vBuffers;
    const int nEach = nTriangles / nBuffers;
    const float d = 0.8f / nTriangles;
    for (int b = 0; b < nBuffers; ++b) {
        auto pBuffer = std::make_unique<xgm::Vertex3Buffer>();
        for (int t = 0; t < nEach; ++t) {
            const float fU = -0.4f + d * static_cast<float>(b * nEach + t);
            const float fV = -0.05f + 0.1f * static_cast<float>(t % 2);
            const Wm4::Vector3f p[3] = {{fU, fV, 0.9f}, {fU + d, fV, 0.9f}, {fU, fV + 0.05f, 0.9f}};
            for (const Wm4::Vector3f& q : p) {
                xgm::Vertex3f v;
                v.vPosition = q;
                v.vNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
                v.vColor = Wm4::Vector4f(0.8f, 0.8f, 0.8f, 1.0f);
                v.vSecondColor = Wm4::Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
                pBuffer->AppendVertex(v);
            }
        }
        if (b < nCompiled) {
            pBuffer->Draw(false, false);
        }
        vBuffers.push_back(std::move(pBuffer));
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, pWidget->width(), pWidget->height());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glFrustum(-0.3, 0.3, -0.25, 0.25, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -3.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    for (auto _ : state) {
        // The clear is done before the timing starts (the rasterizer runs it
        // at the next flush).
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        const double fStart = ThreadSeconds();
        for (int b = 0; b < nBuffers; ++b) {
            if (b < nCompiled) {
                vBuffers[b]->Draw(false, true);
            } else {
                vBuffers[b]->DrawWithoutCompiling(false, true);
            }
        }
        glFinish();
        state.SetIterationTime(ThreadSeconds() - fStart);
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    state.counters["buffers"] = nBuffers;
    state.counters["triangles"] = nEach * nBuffers;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* pDisplay = std::getenv("DISPLAY");
    if (pDisplay == nullptr || *pDisplay == '\0') {
        std::fprintf(stderr, "brush_stroke_bench needs a display: run it under xvfb-run\n");
        return 1;
    }
    const benchenv::RunFolder folder("fennic_brush_bench");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    {
        BenchView view;
        g_pView = &view;
        const size_t nOne = benchenv::EnvSize("FENNIC_BRUSH_BENCH_TRIANGLES", 0);
        const std::vector<size_t> vSizes =
            nOne > 0 ? std::vector<size_t>{nOne} : std::vector<size_t>{250000, 1000000, 4000000};
        for (size_t nSize : vSizes) {
            const std::string sSize = std::to_string(nSize);
            // Mesa rasterizes on threads of its own: wall-clock time is what counts.
            const std::pair<const char*, Brush> vBrushes[] = {
                {"Surface", Brush::Surface}, {"VolumeDraw", Brush::VolumeDraw}, {"VolumeDrag", Brush::VolumeDrag}};
            for (const auto& brush : vBrushes) {
                benchmark::RegisterBenchmark((std::string("BM_") + brush.first + "BrushStep/" + sSize).c_str(),
                                             BM_StrokeStep, brush.second, nSize)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(2.0)
                    ->UseRealTime();
            }
            for (const auto& brush : vBrushes) {
                benchmark::RegisterBenchmark((std::string("BM_") + brush.first + "BrushWork/" + sSize).c_str(),
                                             BM_BrushWork, brush.second, nSize)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(2.0)
                    ->UseManualTime();
            }
            for (const auto& brush : vBrushes) {
                benchmark::RegisterBenchmark((std::string("BM_") + brush.first + "BrushStrokeEnd/" + sSize).c_str(),
                                             BM_StrokeEnd, brush.second, nSize)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(2.0)
                    ->UseRealTime();
            }
            benchmark::RegisterBenchmark(("BM_VertexBufferDraw/" + sSize).c_str(), BM_VertexBufferDraw, nSize)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark("BM_RegionBuffersDraw", BM_RegionBuffersDraw)
            ->Args({1, 0})
            ->Args({50, 0})
            ->Args({50, 1})
            ->Args({500, 0})
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(1.0)
            ->UseManualTime();
        benchmark::RunSpecifiedBenchmarks();
        g_pView = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
