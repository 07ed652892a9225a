// The make-solid tool in the real main window: the Edit palette's "Make
// Solid" on an open hemisphere shows the make-solid panel with its Update
// button, Update draws the solid of the new settings, Accept adds it, closed,
// beside the hidden source, and Ctrl+Z gives the scene back as it was. On a
// 1M-triangle sphere the solid's computation shows the progress window, whose
// Cancel stops it and leaves the scene and the undo history as they were,
// also when it is pressed during the Sharp Edge Preserve solid's attraction
// to the input, which then ends soon after the press: soon in processor
// time, so that waiting for a core on a loaded machine is not taken for a
// computation that does not hear the press.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "EditTools/MakeSolidTool.h"
#include "Operators/MakeSolid.h"
#include "ShellTestKit.h"
#include "SolidTopologyTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh_processing/MeshGenerators.h"
#include "libgui/renderers/solid/MakeSolidToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/QThreadedProgressMonitor.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/widgets/QToolbarButton.h"

namespace {

using fc::MainWindow;

// The processor time (user and system) of every thread of the process, by
// its id, as the kernel counts it (in clock ticks).
std::map<long, double> ThreadProcessorTimes()
{
    std::map<long, double> times;
    const double fTick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* pFolder = opendir("/proc/self/task");
    if (pFolder == nullptr) {
        return times;
    }
    while (const dirent* pEntry = readdir(pFolder)) {
        char* pEnd = nullptr;
        const long nId = std::strtol(pEntry->d_name, &pEnd, 10);
        if (pEnd == pEntry->d_name || *pEnd != '\0') {
            continue;
        }
        std::ifstream stat(std::string("/proc/self/task/") + pEntry->d_name + "/stat");
        std::string sLine;
        if (!std::getline(stat, sLine) || sLine.rfind(')') == std::string::npos) {
            continue;  // the thread ended meanwhile
        }
        // After the name: the state, then ten fields, then user and system time.
        std::istringstream fields(sLine.substr(sLine.rfind(')') + 1));
        std::string sField;
        double fUser = 0.0, fSystem = 0.0;
        for (int k = 0; k < 11 && fields >> sField; ++k) {
        }
        if (fields >> fUser >> fSystem) {
            times[nId] = (fUser + fSystem) * fTick;
        }
    }
    closedir(pFolder);
    return times;
}

double ProcessProcessorTime()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The work of the process since a start: the most processor time any one
// thread spent since then (threads are read at each Look, so that one that
// ends is still counted up to its last reading), or the process's time that
// the readings do not account for, if that is more. On a quiet machine it is
// the wall time of the busiest thread's stretch; waiting for a core adds
// nothing.
class ThreadWork
{
public:
    ThreadWork() : m_Start(ThreadProcessorTimes()), m_Last(m_Start), m_fProcessStart(ProcessProcessorTime()) {}

    void Look()
    {
        for (const auto& thread : ThreadProcessorTimes()) {
            m_Last[thread.first] = thread.second;
        }
    }

    double Seconds()
    {
        Look();
        double fMost = 0.0, fSeen = 0.0;
        for (const auto& thread : m_Last) {
            const auto start = m_Start.find(thread.first);
            const double fSpent = thread.second - (start == m_Start.end() ? 0.0 : start->second);
            fMost = std::max(fMost, fSpent);
            fSeen += std::max(0.0, fSpent);
        }
        return std::max(fMost, ProcessProcessorTime() - m_fProcessStart - fSeen);
    }

private:
    std::map<long, double> m_Start;
    std::map<long, double> m_Last;
    double m_fProcessStart;
};

class MakeSolidWindowTest : public fc::test::WindowTest
{
protected:
    void Prepare()
    {
        MainWindow* pWindow = Window();
        ShowForEditing(true);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pHemi = fc::test::MakeHemisphereObject(1.0f, 8, 24);
        m_pScene->AddSceneObject(m_pHemi, false);
        m_pScene->SetObjectName(m_pHemi, L"Hemi", true);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pHemi, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // The pixels of a frame that differ from its first one (a corner of the
    // background) by more than a little in any channel.
    static size_t LitPixels(const std::vector<unsigned char>& v)
    {
        size_t n = 0;
        for (size_t k = 0; k + 3 < v.size(); k += 4) {
            for (size_t c = 0; c < 3; ++c) {
                if (std::abs(int(v[k + c]) - int(v[c])) > 24) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }

    // Every object's content and whether it is shown.
    std::map<int32_t, std::string> State() const
    {
        std::map<int32_t, std::string> states = fc::test::ObjectContentStates(*m_pScene);
        for (const auto& pObject : m_pScene->GetObjects()) {
            states[pObject->GetID()] += pObject->IsVisible() ? " shown" : " hidden";
        }
        return states;
    }

    // The button of the last panel with the text or object name.
    static QPushButton* FindButton(QWidget* pParent, const QString& sTextOrName)
    {
        for (QPushButton* pButton : pParent->findChildren<QPushButton*>()) {
            if (pButton->text() == sTextOrName || pButton->objectName() == sTextOrName) {
                return pButton;
            }
        }
        return nullptr;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pHemi;
};

TEST_F(MakeSolidWindowTest, ThePaletteToolUpdatesAcceptsAClosedSolidAndCtrlZRestoresTheScene)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::map<int32_t, std::string> before = State();
    ASSERT_EQ(before.size(), 1u);
    const size_t nHemiPixels = LitPixels(ReadViewFrame());
    ASSERT_GT(nHemiPixels, 1000u);

    // The Edit palette's row starts the tool.
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPalette.isEmpty());
    QPushButton* pRow = FindButton(vPalette.back(), QStringLiteral("Make Solid"));
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(pRow->isEnabled());
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pTool = std::dynamic_pointer_cast<fc::MakeSolidTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTarget(), m_pHemi);

    // The make-solid panel: both sections, then Update with Accept/Cancel.
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QStringList vTitles;
    for (fcStandardToolProperties* pPanel : pProperties->findChildren<fcStandardToolProperties*>()) {
        vTitles << pPanel->GetHeader()->title();
    }
    EXPECT_EQ(vTitles, (QStringList{"Make Solid", "Advanced"}));
    QPushButton* pUpdate = FindButton(pProperties, QStringLiteral("Update"));
    QPushButton* pAccept = FindButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pUpdate, nullptr);
    ASSERT_NE(pAccept, nullptr);
    ASSERT_NE(FindButton(pProperties, QStringLiteral("CancelButton")), nullptr);

    // A coarse solid, as the accuracy and density entries would set it; it
    // reaches the operator with Update.
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidResolution, 32);
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kMeshResolution, 32);
    EXPECT_EQ(pTool->GetSolidOperator()->GetSolidResolution(), 128);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    EXPECT_EQ(pTool->GetSolidOperator()->GetSolidResolution(), 32);
    EXPECT_EQ(pTool->GetSolidOperator()->GetMeshResolution(), 32);
    EXPECT_EQ(State(), before) << "nothing reaches the scene before accept";

    // The next frame shows the solid of the new settings where the source stood.
    const size_t nSolidPixels = LitPixels(ReadViewFrame());
    const auto pRenderer = std::dynamic_pointer_cast<fc::MakeSolidToolRenderer>(
        m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_TRUE(pRenderer->HasPreview());
    EXPECT_EQ(pRenderer->GetCachedResult(), pTool->GetResult());
    EXPECT_EQ(pTool->GetSolidOperator()->GetSolidResolution(), 32);
    EXPECT_GT(nSolidPixels, nHemiPixels / 2);
    EXPECT_LT(nSolidPixels, nHemiPixels * 2);

    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    ASSERT_EQ(m_pScene->GetObjects().size(), 2u);
    const auto pSolid = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->FindObjectByName(L"Hemi (solid)"));
    ASSERT_NE(pSolid, nullptr);
    EXPECT_GT(pSolid->GetSurface()->GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(pSolid->GetSurface()->GetMesh()->CountOpenEdges(), 0u);
    EXPECT_TRUE(pSolid->IsVisible());
    EXPECT_FALSE(m_pHemi->IsVisible());
    // The new solid is what is selected, ready to export or edit.
    const std::vector<std::shared_ptr<fc::SceneObject>> vSelected = m_pScene->GetSelection();
    ASSERT_EQ(vSelected.size(), 1u);
    EXPECT_EQ(vSelected.front(), pSolid);

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_TRUE(m_pHemi->IsVisible());
    EXPECT_EQ(State(), before);
}

// A downloaded model of two boxes that touch at one corner, made a blocky
// solid from the Edit palette: the voxels of the two boxes meet at that
// corner, and the accepted solid gives each box its own vertex there, so it
// is closed and manifold at every vertex and edge, with both boxes' volume;
// one Ctrl+Z takes it away again.
TEST_F(MakeSolidWindowTest, ABlockySolidOfBoxesTouchingAtACornerIsClosedAndManifold)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    m_pContext = pWindow->GetSceneUIContext();
    ASSERT_NE(m_pContext, nullptr);
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    auto pMesh = new xgm::VFTriangleMesh();
    solidtopo::AppendOpenBox(*pMesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 20), 0);
    solidtopo::AppendOpenBox(*pMesh, Wm4::Vector3f(20, 20, 20), Wm4::Vector3f(40, 40, 40), 0);
    auto pBoxes = std::make_shared<fc::MeshSO>();
    pBoxes->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    m_pScene->AddSceneObject(pBoxes, false);
    m_pScene->SetObjectName(pBoxes, L"Boxes", true);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(pBoxes, false, false);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    const std::map<int32_t, std::string> before = State();

    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPalette.isEmpty());
    QPushButton* pRow = FindButton(vPalette.back(), QStringLiteral("Make Solid"));
    ASSERT_NE(pRow, nullptr);
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pTool = std::dynamic_pointer_cast<fc::MakeSolidTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QPushButton* pUpdate = FindButton(pProperties, QStringLiteral("Update"));
    QPushButton* pAccept = FindButton(pProperties, QStringLiteral("AcceptButton"));
    ASSERT_NE(pUpdate, nullptr);
    ASSERT_NE(pAccept, nullptr);
    // "Blocky" at a solid resolution whose cells end on the shared corner.
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidType, 0);
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidResolution, 32);
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kMeshResolution, 32);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    ASSERT_EQ(pTool->GetSolidOperator()->GetSolidType(), 0);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    const auto pSolid = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->FindObjectByName(L"Boxes (solid)"));
    ASSERT_NE(pSolid, nullptr);
    const xgm::VFTriangleMesh& solid = *pSolid->GetSurface()->GetMesh();
    EXPECT_EQ(solidtopo::ClosedManifoldFaults(solid), "");
    double dVolume = 0.0;
    for (unsigned tID = 0; tID < solid.GetMaxTriangleID(); ++tID) {
        if (solid.IsTriangle(tID)) {
            Wm4::Vector3f v[3];
            solid.GetTriVertices(tID, v);
            dVolume += static_cast<double>(v[0].Dot(v[1].Cross(v[2]))) / 6.0;
        }
    }
    EXPECT_NEAR(dVolume, 16000.0, 0.5 * 1.25 * 12.0 * 400.0);

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), before);
}

// The progress window while it is shown, or null.
fc::QThreadedProgressMonitor* ShownProgressWindow()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (auto* pMonitor = qobject_cast<fc::QThreadedProgressMonitor*>(pWidget)) {
            if (pMonitor->isVisible() && pMonitor->IsRunning()) {
                return pMonitor;
            }
        }
    }
    return nullptr;
}

TEST_F(MakeSolidWindowTest, CancelInTheProgressWindowOfAMillionTriangleSolidLeavesSceneAndHistoryAsTheyWere)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    // The sphere is made in memory: reading and welding a million-triangle
    // file is not what this test is about, and takes most of its time in
    // the sanitized tree.
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nStacks = 501;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pMesh);
    const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(pMesh);
    ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
    ASSERT_EQ(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), 1000000u);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(pSphere, false, false);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    ReadViewFrame();

    // Make Solid from the Edit palette; the first frame of its preview
    // computes the solid behind the progress window.
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPalette.isEmpty());
    QPushButton* pRow = FindButton(vPalette.back(), QStringLiteral("Make Solid"));
    ASSERT_NE(pRow, nullptr);
    const std::map<int32_t, std::string> before = State();
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pTool = std::dynamic_pointer_cast<fc::MakeSolidTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const uint32_t nPosition = pHistory->GetPosition();
    std::vector<std::shared_ptr<fc::ActionHistoryNode>> vEntries;
    for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
        vEntries.push_back(pHistory->GetEntry(i));
    }

    // The window's Cancel is pressed as soon as the window shows (the
    // computation runs inside the frame's drawing, so the press comes from
    // the event loop the window keeps running).
    bool bPressed = false;
    QString sStatus;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        fc::QThreadedProgressMonitor* pMonitor = ShownProgressWindow();
        if (bPressed || pMonitor == nullptr) {
            return;
        }
        for (QPushButton* pButton : pMonitor->findChildren<QPushButton*>()) {
            if (pButton->text() == QStringLiteral("Cancel") && pButton->isVisible()) {
                sStatus = pMonitor->GetStatusText();
                QTest::mouseClick(pButton, Qt::LeftButton);
                bPressed = true;
            }
        }
    });
    watcher.start();
    ReadViewFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bPressed && !m_pManager->IsExecutionLocked(); }, 120000));
    watcher.stop();
    ASSERT_TRUE(bPressed) << "the progress window showed with a Cancel button";
    EXPECT_TRUE(pTool->GetSolidOperator()->IsAborted());
    EXPECT_FALSE(pTool->GetSolidOperator()->IsValid());

    // Nothing changed, and the tool waits with its panel for Update.
    EXPECT_EQ(State(), before);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    ASSERT_EQ(pHistory->GetSize(), vEntries.size());
    for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
        EXPECT_EQ(pHistory->GetEntry(i), vEntries[i]) << "entry " << i;
    }
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
    EXPECT_NE(FindButton(pUI->GetToolPropertiesWidget(), QStringLiteral("Update")), nullptr);
    EXPECT_EQ(ShownProgressWindow(), nullptr);
    ReadViewFrame();
    EXPECT_FALSE(pTool->GetSolidOperator()->IsValid()) << "drawing does not start the stopped job again";
}

// Sharp Edge Preserve at resolution 256 on the million-triangle sphere: the
// progress window's Cancel, pressed a second after the text turns to
// "Checking for errors..." (the result's repair, smoothing and attraction to
// the input, the longest stretch of this solid), ends the computation soon
// after the press; nothing reaches the scene. The bound is generous (the
// sanitized tree is several times slower): before, the attraction ran to its
// end, over 10 s on a release build.
TEST_F(MakeSolidWindowTest, CancelDuringTheSharpEdgeSolidsAttractionEndsTheComputationSoonAfter)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowForEditing(true);
    m_pContext = pWindow->GetSceneUIContext();
    m_pManager = m_pContext->GetToolManager();
    m_pScene = m_pContext->GetScene();
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nStacks = 501;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pMesh);
    const std::shared_ptr<fc::MeshSO> pSphere = AddSelectedMesh(pMesh);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(pSphere, false, false);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    ReadViewFrame();
    const std::map<int32_t, std::string> before = State();

    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPalette.isEmpty());
    QPushButton* pRow = FindButton(vPalette.back(), QStringLiteral("Make Solid"));
    ASSERT_NE(pRow, nullptr);
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pTool = std::dynamic_pointer_cast<fc::MakeSolidTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QPushButton* pUpdate = FindButton(pProperties, QStringLiteral("Update"));
    ASSERT_NE(pUpdate, nullptr);
    // Sharp Edge Preserve, as the panel's type and accuracy entries set it.
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidType, 3);
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidResolution, 256);
    pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kMeshResolution, 256);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    ASSERT_EQ(pTool->GetSolidOperator()->GetSolidType(), 3);

    using Clock = std::chrono::steady_clock;
    bool bChecking = false, bPressed = false;
    Clock::time_point checking, pressed;
    std::unique_ptr<ThreadWork> pWork;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (pWork != nullptr) {
            pWork->Look();
        }
        fc::QThreadedProgressMonitor* pMonitor = ShownProgressWindow();
        if (bPressed || pMonitor == nullptr) {
            return;
        }
        if (!bChecking && pMonitor->GetStatusText().startsWith(QStringLiteral("Checking for errors"))) {
            bChecking = true;
            checking = Clock::now();
        }
        if (!bChecking || Clock::now() - checking < std::chrono::seconds(1)) {
            return;
        }
        for (QPushButton* pButton : pMonitor->findChildren<QPushButton*>()) {
            if (pButton->text() == QStringLiteral("Cancel") && pButton->isVisible()) {
                pWork = std::make_unique<ThreadWork>();
                QTest::mouseClick(pButton, Qt::LeftButton);
                pressed = Clock::now();
                bPressed = true;
            }
        }
    });
    watcher.start();
    ReadViewFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bPressed && !m_pManager->IsExecutionLocked(); }, 300000));
    const Clock::time_point ended = Clock::now();
    watcher.stop();
    ASSERT_TRUE(bPressed) << "Cancel was pressed while the result was checked and attracted";
    const double fSeconds = std::chrono::duration<double>(ended - pressed).count();
    const double fWork = pWork->Seconds();
    std::printf("the computation ended %.2f s after Cancel, after %.2f s of processor time\n", fSeconds, fWork);
    EXPECT_LT(fWork, 10.0);
    EXPECT_TRUE(pTool->GetSolidOperator()->IsAborted());
    EXPECT_FALSE(pTool->GetSolidOperator()->IsValid());
    EXPECT_EQ(State(), before);
    EXPECT_EQ(ShownProgressWindow(), nullptr);
}

}  // namespace
