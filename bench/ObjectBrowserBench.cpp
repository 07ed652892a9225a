// The object browser over a scene of 1,000 meshes beside a plain QListWidget
// with 1,000 items: rebuilding every row, and showing a new selection (every
// tenth object) in the rows; the rebuild also at 100,000 (a file of that many
// solids), in a shown browser. Qt runs on its offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QListWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/SceneObject.h"
#include "qtui/panels/QSceneGraphWidget.h"

namespace {

// Each benchmark builds its widget and data before the timed loop, so the loop measures row or
// selection work. The rebuild benchmarks read the object count from range(0) and whether the
// widget is shown from range(1). The selection benchmarks instead keep kObjects rows and step an
// offset through 0 to 9, so consecutive iterations select different rows.
constexpr int kObjects = 1000;

QApplication* Application()
{
    // QApplication keeps referring to argc and argv after construction, so both have static
    // storage.
    static int s_nArgs = 1;
    static char s_Name[] = "object_browser_bench";
    static char* s_Args[] = {s_Name, nullptr};
    // Built on the first call and shared by later ones, since a process may hold one QApplication.
    // The platform variable must be set before the constructor, which loads the platform plugin.
    static QApplication* s_pApplication = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(s_nArgs, s_Args);
    }();
    return s_pApplication;
}

// A mesh as far as the browser can tell.
class ListedSO : public fc::SceneObject
{
public:
    std::string GetTypeName() const override { return "MeshSO"; }
    std::shared_ptr<fc::SceneObject> Clone() override { return std::make_shared<ListedSO>(); }
    Wm4::AxisAlignedBox3f GetBounds(bool) override { return Wm4::AxisAlignedBox3f(0, 1, 0, 1, 0, 1); }
    bool FindRayIntersection(const Wm4::Ray3f&, fc::SceneHitInfo&) override { return false; }
};

std::shared_ptr<fc::Scene> MakeScene(int nObjects = kObjects)
{
    auto pScene = std::make_shared<fc::Scene>();
    for (int i = 0; i < nObjects; ++i) {
        pScene->AddSceneObject(std::make_shared<ListedSO>(), false);
    }
    return pScene;
}

void BM_BrowserRebuildRows(benchmark::State& state)
{
    Application();
    const std::shared_ptr<fc::Scene> pScene = MakeScene(static_cast<int>(state.range(0)));
    fc::QSceneGraphWidget browser(false, nullptr, 10);
    browser.SetScene(pScene);
    if (state.range(1) != 0) {
        browser.setMinimizeWidget(1.0f, false);
    }
    for (auto _ : state) {
        browser.RebuildRows();
        if (state.range(1) != 0) {
            // What the event loop does next in a shown browser: polish, lay
            // out and draw, and delete the rows that left.
            QCoreApplication::processEvents();
            // processEvents() leaves DeferredDelete events pending when no event loop is running,
            // so they are sent explicitly; otherwise old rows would pile up across iterations.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            // A hidden browser still has to free its old rows, but that cost is kept out of the
            // measured time.
            state.PauseTiming();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
    }
    state.counters["rows"] = browser.GetRowCount();
}
BENCHMARK(BM_BrowserRebuildRows)
    ->ArgNames({"objects", "shown"})
    ->Args({kObjects, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_BrowserSyncSelection(benchmark::State& state)
{
    Application();
    const std::shared_ptr<fc::Scene> pScene = MakeScene();
    fc::QSceneGraphWidget browser(false, nullptr, 10);
    browser.SetScene(pScene);
    int nOffset = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // With the listeners gone, the selection changes below cannot update the browser through
        // this signal before the timed call.
        pScene->GetSelectionSignal().DisconnectAll();
        pScene->ClearSelection();
        // Offset 3 selects objects 3, 13, up to 993: 100 of the 1,000.
        for (int i = nOffset; i < kObjects; i += 10) {
            pScene->SelectObject(pScene->GetObjects()[i], false, false);
        }
        nOffset = (nOffset + 1) % 10;
        state.ResumeTiming();
        browser.SyncSelectionFromScene();
    }
}
BENCHMARK(BM_BrowserSyncSelection)->Unit(benchmark::kMillisecond);

void BM_QListWidgetRebuild(benchmark::State& state)
{
    Application();
    QListWidget list;
    if (state.range(1) != 0) {
        list.show();
    }
    for (auto _ : state) {
        // Deletes the previous iteration's items at once, within the measured time, so no deferred
        // deletes need flushing here.
        list.clear();
        for (int i = 0; i < state.range(0); ++i) {
            auto* pItem = new QListWidgetItem(QStringLiteral("Mesh %1").arg(i), &list);
            pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
            pItem->setCheckState(Qt::Checked);
        }
        if (state.range(1) != 0) {
            QCoreApplication::processEvents();
        }
    }
}
BENCHMARK(BM_QListWidgetRebuild)
    ->ArgNames({"objects", "shown"})
    ->Args({kObjects, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_QListWidgetSyncSelection(benchmark::State& state)
{
    Application();
    QListWidget list;
    // In this mode selected items add up; under single selection each setSelected(true) would
    // replace the one before.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int i = 0; i < kObjects; ++i) {
        // The list passed as parent owns the item and appends it as row i.
        new QListWidgetItem(QStringLiteral("Mesh %1").arg(i), &list);
    }
    int nOffset = 0;
    for (auto _ : state) {
        // Clearing and selecting are both timed here, as the widget itself holds the selection.
        list.clearSelection();
        for (int i = nOffset; i < kObjects; i += 10) {
            list.item(i)->setSelected(true);
        }
        nOffset = (nOffset + 1) % 10;
    }
}
BENCHMARK(BM_QListWidgetSyncSelection)->Unit(benchmark::kMillisecond);

}  // namespace
