// Nothing in the modelling window's menu bar is silent: with a coarse
// 12-triangle box open, every enabled item of every menu and submenu is
// triggered, and what it does must be seen: a tool starts, a message box or
// file chooser is asked for (both answered by the test, as a user closing
// them), a window or dialog opens, a web page is asked for, the scene or its
// undo history changes, the view moves, or a setting (a check mark) changes.
// Each item has a row naming what it does (one of the effects named); an
// item without a row fails, so a command added later must say what it does. Items that end or empty the
// window (Exit) are checked by their own tests and only listed here. The
// buttons of the Edit and Analysis palettes and of the action bar are walked
// the same way (a panel or pop-up that opens is seen too).

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QGLWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysisTools/MeasuringTool.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolTypeIds.h"
#include "EventualAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "EditTools/HollowTool.h"
#include "ShellTestKit.h"
#include "UrlCatcher.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "platform/DebugOutput.h"
#include "base/DebugGeometry.h"
#include "sys/AutoSaveManager.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/VisualSchemeManager.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::MainWindow;

// What an item is seen to do.
enum Effect : unsigned
{
    kNothing = 0,
    kTool = 1,        // the active tool changed
    kBox = 2,         // a message box was asked for
    kFileChooser = 4, // a file chooser was asked for
    kWindow = 8,      // a window or dialog was shown
    kWeb = 16,        // a web page or mail was asked for
    kScene = 32,      // the scene or its history changed
    kView = 64,       // the camera moved
    kSetting = 128,   // the item's check mark changed
    kPanel = 512,     // a panel or pop-up of the window opened or closed
    kToolSetting = 1024,  // a setting of the running tool changed
    kLog = 2048,      // a report was written to the debug output
    kDebugDrawing = 4096,  // the debug geometry drawn over the scene changed
    kSaved = 8192,    // an auto-save archive was queued or written
    kDrawn = 16384,   // what the view draws changed (watched in the panel walks)
    kClipboard = 32768,  // the clipboard's text changed
    kEndsWindow = 256 // closes or empties the window: checked by its own tests
};

std::string Describe(unsigned nEffects)
{
    static const std::pair<unsigned, const char*> names[] = {
        {kTool, "tool"},     {kBox, "box"},   {kFileChooser, "file chooser"}, {kWindow, "window"},
        {kWeb, "web"},       {kScene, "scene"}, {kView, "view"},              {kSetting, "setting"},
        {kPanel, "panel"},   {kToolSetting, "tool setting"}, {kLog, "log"},
        {kDebugDrawing, "debug drawing"}, {kSaved, "saved"}, {kDrawn, "drawing"},
        {kClipboard, "clipboard"},
    };
    std::string s;
    for (const auto& name : names) {
        if ((nEffects & name.first) != 0) {
            s += s.empty() ? "" : "+";
            s += name.second;
        }
    }
    return s.empty() ? "nothing" : s;
}

// Answers every box as closed and every file chooser as cancelled, counting them.
class ScriptedAnswers : public fc::IModalBoxPresenter, public fc::IFileDialogPresenter
{
public:
    ScriptedAnswers() : m_pBoxes(fc::SetModalBoxPresenter(this)), m_pFiles(fc::SetFileDialogPresenter(this)) {}
    ~ScriptedAnswers() override
    {
        fc::SetModalBoxPresenter(m_pBoxes);
        fc::SetFileDialogPresenter(m_pFiles);
    }
    int Run(const fc::ModalBoxRequest&) override
    {
        ++nBoxes;
        return -1;
    }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        ++nChoosers;
        return QString();
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        ++nChoosers;
        return QString();
    }
    QString GetExistingFolder(QWidget*, const QString&) override
    {
        ++nChoosers;
        return QString();
    }

    int nBoxes = 0;
    int nChoosers = 0;

private:
    fc::IModalBoxPresenter* m_pBoxes;
    fc::IFileDialogPresenter* m_pFiles;
};

class MenuWalkWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        // The walk picks every theme; later cases draw with the default one.
        fc::VisualSchemeManager::GetInstance().SelectScheme(fc::VisualSchemeManager::DefaultSchemeName);
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    struct Snapshot {
        int32_t nTool = -1;
        int nBoxes = 0;
        int nChoosers = 0;
        int nModalsClosed = 0;
        int nPopupsClosed = 0;
        std::set<QWidget*> windows;
        bool bBrowser = false;
        std::set<QWidget*> panels;
        size_t nUrls = 0;
        std::string sScene;
        uint32_t nHistory = 0;
        uint32_t nPosition = 0;
        std::string sCamera;
        bool bChecked = false;
        std::string sToolSettings;
        size_t nLogged = 0;
        size_t nDebugItems = 0;
        size_t nSaved = 0;
        size_t nDrawing = 0;
        QString sClipboard;
        // Widgets shown in the tool panels (a folded section shows fewer).
        size_t nShownInPanels = 0;
        // The check marks of the panels' switches and toggles.
        std::string sPanelChecks;
        // Which of the panels' buttons are enabled (a button greys out once
        // it has nothing more to act on).
        std::string sPanelEnabled;
    };

    Snapshot Take(QAction* pAction)
    {
        Snapshot s;
        const std::shared_ptr<fc::SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
        const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
        s.nTool = pManager->HasActiveTool() ? pManager->GetActiveToolType() : -1;
        s.sClipboard = QApplication::clipboard()->text();
        s.nBoxes = m_pAnswers->nBoxes + (m_pToolErrors != nullptr ? static_cast<int>(m_pToolErrors->vShown.size()) : 0);
        s.nChoosers = m_pAnswers->nChoosers;
        s.nModalsClosed = m_nModalsClosed;
        s.nPopupsClosed = m_nPopupsClosed;
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (pWidget->isVisible() && pWidget != m_pWindow && qobject_cast<QMenu*>(pWidget) == nullptr) {
                s.windows.insert(pWidget);
            }
        }
        s.bBrowser = m_pWindow->ObjectBrowserVisible();
        // Named widgets shown in the window or over its view: panels, palettes, pop-ups.
        for (QWidget* pWidget : QApplication::allWidgets()) {
            if (pWidget->isVisible() && !pWidget->objectName().isEmpty() && qobject_cast<QMenu*>(pWidget) == nullptr &&
                (pWidget->isWindow() || pWidget->parentWidget() == nullptr || pWidget->window() == m_pWindow ||
                 pWidget->window()->graphicsProxyWidget() != nullptr)) {
                s.panels.insert(pWidget);
            }
        }
        for (QWidget* pPanel : fc::UIManager::GetInstance()->GetPanelWidgets()) {
            if (pPanel->isVisible()) {
                for (QWidget* pWidget : pPanel->findChildren<QWidget*>()) {
                    s.nShownInPanels += pWidget->isVisible() ? 1 : 0;
                }
                for (QPushButton* pButton : pPanel->findChildren<QPushButton*>()) {
                    if (pButton->isVisible() && pButton->isCheckable()) {
                        s.sPanelChecks += pButton->isChecked() ? '1' : '0';
                    }
                    if (pButton->isVisible()) {
                        s.sPanelEnabled += pButton->isEnabled() ? '1' : '0';
                    }
                }
            }
        }
        s.nUrls = m_pUrls->vOpened.size();
        const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
        std::ostringstream scene;
        scene << fc::test::SceneState(*pScene) << " selected " << pScene->GetSelection().size() << " target "
              << (pScene->GetTargetSO() != nullptr ? pScene->GetTargetSO()->GetID() : -1) << " visible";
        for (const auto& pObject : pScene->GetObjects()) {
            scene << pObject->IsVisible();
        }
        s.sScene = scene.str();
        s.nHistory = pContext->GetActionHistory()->GetSize();
        s.nPosition = pContext->GetActionHistory()->GetPosition();
        const std::shared_ptr<xgm::Camera> pCamera = pManager->GetCamera();
        if (pCamera != nullptr) {
            std::ostringstream camera;
            const Wm4::Vector3f e = pCamera->GetEye(), t = pCamera->GetTarget();
            camera << e.X() << "," << e.Y() << "," << e.Z() << "/" << t.X() << "," << t.Y() << "," << t.Z();
            s.sCamera = camera.str();
        }
        s.bChecked = pAction->isChecked();
        if (const std::shared_ptr<fc::Tool> pTool = pManager->GetActiveTool()) {
            if (pTool->GetParameterSet() != nullptr) {
                pTool->GetParameterSet()->ListParameters(s.sToolSettings);
            }
        }
        s.nLogged = m_pLog != nullptr ? m_pLog->Text().size() : 0;
        s.nDebugItems = xgm::GetDebugPoints().size() + xgm::GetDebugLines().size() + xgm::GetDebugSpheres().size() +
                        xgm::GetDebugCylinders().size();
        s.nSaved = AutoSaveManager::GetInstance()->GetQueueLength();
        if (m_bWatchDrawing) {
            const std::vector<unsigned char> vFrame = ReadViewFrame(true);
            s.nDrawing = fc::test::BytesHash(vFrame);
        }
        return s;
    }

    static unsigned Compare(const Snapshot& a, const Snapshot& b)
    {
        unsigned n = kNothing;
        n |= a.nTool != b.nTool ? kTool : 0;
        n |= a.nBoxes != b.nBoxes ? kBox : 0;
        n |= a.nChoosers != b.nChoosers ? kFileChooser : 0;
        n |= a.nModalsClosed != b.nModalsClosed ? kWindow : 0;
        for (QWidget* pWidget : b.windows) {
            n |= a.windows.count(pWidget) == 0 ? kWindow : 0;
        }
        n |= a.bBrowser != b.bBrowser ? kWindow : 0;
        n |= a.panels != b.panels || a.nPopupsClosed != b.nPopupsClosed || a.nShownInPanels != b.nShownInPanels ||
                     a.sPanelEnabled != b.sPanelEnabled
                 ? kPanel
                 : 0;
        n |= a.nUrls != b.nUrls ? kWeb : 0;
        n |= a.sScene != b.sScene || a.nHistory != b.nHistory || a.nPosition != b.nPosition ? kScene : 0;
        n |= a.sCamera != b.sCamera ? kView : 0;
        n |= a.bChecked != b.bChecked || a.sPanelChecks != b.sPanelChecks ? kSetting : 0;
        n |= a.nTool == b.nTool && a.sToolSettings != b.sToolSettings ? kToolSetting : 0;
        n |= a.nLogged != b.nLogged ? kLog : 0;
        n |= a.nDebugItems != b.nDebugItems ? kDebugDrawing : 0;
        n |= a.nSaved != b.nSaved ? kSaved : 0;
        n |= a.nDrawing != b.nDrawing ? kDrawn : 0;
        n |= a.sClipboard != b.sClipboard ? kClipboard : 0;
        return n;
    }

    // The window for editing a selected coarse box; the boxes a failing tool
    // shows are kept (and counted as boxes).
    void Prepare()
    {
        // The asset libraries come before the interface is enabled, as at
        // start-up (MainWindow::InitializeUI): the action bar's Shaders button
        // is enabled only when a shader library exists then, which a case
        // that runs first in its process would otherwise not find.
        Window()->InitializeLibraries();
        ShowForEditing(true);
        m_pToolErrors = std::make_shared<fc::test::RecordingErrorBoxes>();
        if (const auto pHandler = m_pWindow->GetSceneUIContext()->GetToolManagerInputHandler()) {
            pHandler->SetErrorBoxes(m_pToolErrors);
        }
        auto* pOther = new xgm::VFTriangleMesh();
        usermodels::AddCoarseBox(*pOther, Wm4::Vector3f(14.0f, -3.0f, -2.0f), Wm4::Vector3f(18.0f, 3.0f, 2.0f));
        m_pOther = AddSelectedMesh(pOther);
        auto* pMesh = new xgm::VFTriangleMesh();
        usermodels::AddCoarseBox(*pMesh, Wm4::Vector3f(-10.0f, -5.0f, -2.0f), Wm4::Vector3f(10.0f, 5.0f, 2.0f));
        m_pBox = AddSelectedMesh(pMesh);
        // The walk starts with the object browser closed, as its item says.
        if (m_pWindow->ObjectBrowserVisible()) {
            m_pWindow->OnToggleObjectBrowser();
        }
        QApplication::processEvents();
    }

    // Items that are enabled only while they have something to act on, which
    // PrepareFor gives them.
    static bool NeedsSomethingToActOn(const std::string& sItem)
    {
        return sItem == "Actions > Clear Target" || sItem == "View > Previous View" || sItem == "View > Next View";
    }

    // Every enabled, visible item of the menu and its submenus, with its path
    // (and those that PrepareFor enables).
    static void Collect(QMenu* pMenu, const QString& sPath, std::vector<std::pair<QString, QAction*>>& vItems)
    {
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->isSeparator() || !pAction->isVisible()) {
                continue;
            }
            QString sText = pAction->text();
            sText.remove(QLatin1Char('&'));
            const QString sItem = sPath + QStringLiteral(" > ") + sText;
            if (pAction->menu() != nullptr) {
                Collect(pAction->menu(), sItem, vItems);
            } else if (pAction->isEnabled() || NeedsSomethingToActOn(sItem.toStdString())) {
                vItems.emplace_back(sItem, pAction);
            }
        }
    }

    // Back to the box selected with no tool, no window beside the main one,
    // the history where it was and the item's check mark as it was.
    void Restore(QAction* pAction, const Snapshot& before)
    {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (pWidget->isVisible() && pWidget != m_pWindow && before.windows.count(pWidget) == 0 &&
                qobject_cast<QMenu*>(pWidget) == nullptr) {
                pWidget->hide();
            }
        }
        if (pAction != nullptr && pAction->isCheckable() && pAction->isChecked() != before.bChecked) {
            pAction->trigger();
        }
        const std::shared_ptr<fc::SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
        pContext->GetToolManager()->CancelAllTools(true);
        // Hidden or deselected, the box is shown and selected again, and the
        // menu bar is the editing one.
        const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
        bool bHidden = false;
        for (const auto& pObject : pScene->GetObjects()) {
            bHidden = bHidden || !pObject->IsVisible();
        }
        if (bHidden) {
            m_pWindow->OnShowAll();
        }
        if (pScene->GetSelection().empty()) {
            pScene->SelectObject(m_pBox, false, true);
        }
        if (m_pWindow->ObjectBrowserVisible() != before.bBrowser) {
            m_pWindow->OnToggleObjectBrowser();
        }
        m_pWindow->BuildFullMenuBar();
        const std::shared_ptr<fc::ActionHistory> pHistory = pContext->GetActionHistory();
        for (int i = 0; i < 8 && pHistory->GetPosition() < before.nPosition && pHistory->CanRedo(); ++i) {
            pHistory->Redo(false);
        }
        for (int i = 0; i < 8 && pHistory->GetPosition() > before.nPosition && pHistory->CanUndo(); ++i) {
            pHistory->Undo(false);
        }
        QApplication::processEvents();
    }

    // The item at the path in the menu bar as it is now (menus are rebuilt
    // by some commands), or null.
    // An item whose text follows a state (Show / Hide Objects Browser) is
    // found as the action it was.
    QAction* Find(const QString& sItem) const
    {
        std::vector<std::pair<QString, QAction*>> vItems;
        CollectAll(vItems);
        for (const auto& item : vItems) {
            if (item.first == sItem) {
                return item.second;
            }
        }
        const auto it = m_Walked.find(sItem);
        for (const auto& item : vItems) {
            if (it != m_Walked.end() && item.second == it->second) {
                return item.second;
            }
        }
        return nullptr;
    }

    void CollectAll(std::vector<std::pair<QString, QAction*>>& vItems) const
    {
        for (QAction* pMenuAction : m_pWindow->menuBar()->actions()) {
            QString sText = pMenuAction->text();
            sText.remove(QLatin1Char('&'));
            // The development menu is not a user's (it comes with the
            // development mode the tests' folders set): it is walked alone.
            if (pMenuAction->menu() != nullptr && pMenuAction->isVisible() &&
                (sText == QStringLiteral(".fc")) == m_bDevelopmentMenu) {
                Collect(pMenuAction->menu(), sText, vItems);
            }
        }
    }

    // The texts of the enabled buttons of the palette, built afresh.
    std::vector<QString> PaletteTexts(bool bAnalysis) const
    {
        std::vector<QString> vTexts;
        for (QPushButton* pButton : PaletteButtons(bAnalysis)) {
            if (pButton->isEnabled() && !pButton->text().isEmpty()) {
                vTexts.push_back(pButton->text());
            }
        }
        return vTexts;
    }

    QList<QPushButton*> PaletteButtons(bool bAnalysis) const
    {
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        if (bAnalysis) {
            pUI->CreateAnalysisToolPanel();
        } else {
            pUI->CreateEditToolPanel();
        }
        QList<QPushButton*> vButtons;
        for (QWidget* pPanel : pUI->GetPanelWidgets()) {
            if (pPanel->objectName() == (bAnalysis ? QStringLiteral("AnalysisPalette") : QStringLiteral("EditPalette"))) {
                vButtons = pPanel->findChildren<QPushButton*>();
            }
        }
        return vButtons;
    }

    // Clicks the palette's button and waits, within a bound, for what it does to be seen.
    unsigned ClickAndWatch(bool bAnalysis, const QString& sText, Snapshot& before)
    {
        QPushButton* pButton = nullptr;
        for (QPushButton* p : PaletteButtons(bAnalysis)) {
            pButton = p->text() == sText ? p : pButton;
        }
        if (pButton == nullptr) {
            ADD_FAILURE() << "the button is gone";
            return kNothing;
        }
        QAction none;
        before = Take(&none);
        pButton->click();
        unsigned nSeen = kNothing;
        for (int i = 0; i < 40 && nSeen == kNothing; ++i) {
            QApplication::processEvents();
            nSeen = Compare(before, Take(&none));
            if (nSeen == kNothing) {
                QTest::qWait(25);
            }
        }
        return nSeen | Compare(before, Take(&none));
    }

    // Triggers the item and waits, within a bound, for what it does to be seen.
    unsigned TriggerAndWatch(const QString& sItem, Snapshot& before)
    {
        QAction* pAction = Find(sItem);
        if (pAction == nullptr) {
            ADD_FAILURE() << "the item is gone";
            return kNothing;
        }
        before = Take(pAction);
        pAction->trigger();
        unsigned nSeen = kNothing;
        // Loads and some dialogs finish after the trigger returns.
        for (int i = 0; i < 40 && nSeen == kNothing; ++i) {
            QApplication::processEvents();
            if (QAction* pNow = Find(sItem)) {
                nSeen = Compare(before, Take(pNow));
            }
            if (nSeen == kNothing) {
                QTest::qWait(25);
            }
        }
        QApplication::processEvents();
        if (QAction* pNow = Find(sItem)) {
            nSeen |= Compare(before, Take(pNow));
        }
        return nSeen;
    }

    void WalkMenus(const std::map<std::string, unsigned>& rows)
    {
        std::vector<std::pair<QString, QAction*>> vItems;
        CollectAll(vItems);
        ASSERT_GT(vItems.size(), m_bDevelopmentMenu ? 5u : 20u);
        std::vector<QString> vPaths;
        for (const auto& item : vItems) {
            vPaths.push_back(item.first);
            m_Walked[item.first] = item.second;
        }
        std::set<std::string> seen;
        for (const QString& sPath : vPaths) {
            const std::string sItem = sPath.toStdString();
            SCOPED_TRACE(sItem);
            seen.insert(sItem);
            const auto it = rows.find(sItem);
            if (it != rows.end() && it->second == kEndsWindow) {
                continue;
            }
            PrepareFor(sItem);
            QAction* pPrepared = Find(sPath);
            if (pPrepared == nullptr || !pPrepared->isEnabled()) {
                seen.erase(sItem);
                ADD_FAILURE() << "\"" << sItem << "\" stays disabled with something to act on";
                CleanUpAfter(sItem);
                continue;
            }
            Snapshot before;
            const unsigned nSeen = TriggerAndWatch(sPath, before);
            if (m_pLog != nullptr && (it == rows.end() || (nSeen & it->second) == 0)) {
                // What the program reported on the way helps to see why.
                const std::string sLog = m_pLog->Text();
                std::cerr << sItem << " wrote: " << sLog.substr(before.nLogged) << "\n";
                for (const std::string& sBox : m_pToolErrors->vShown) {
                    std::cerr << "tool error box: " << sBox << "\n";
                }
            }
            if (it == rows.end()) {
                ADD_FAILURE() << "no row for \"" << sItem << "\"; it does: " << Describe(nSeen);
            } else {
                EXPECT_NE(nSeen, 0u) << "\"" << sItem << "\" does nothing that is seen";
                EXPECT_NE(nSeen & it->second, 0u)
                    << "\"" << sItem << "\" should do " << Describe(it->second) << "; it does " << Describe(nSeen);
            }
            Restore(Find(sPath), before);
            CleanUpAfter(sItem);
        }
        // A row whose item is gone or disabled is out of date.
        for (const auto& row : rows) {
            EXPECT_EQ(seen.count(row.first), 1u) << "row \"" << row.first << "\" names no enabled item";
        }
    }

    void CloseModalsBy(QTimer& closer)
    {
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (QWidget* pModal = QApplication::activeModalWidget()) {
                ++m_nModalsClosed;
                pModal->close();
            }
            // A menu that runs its own loop (a panel's defaults menu) is
            // closed as a user closes it, and counts as a pop-up seen.
            if (m_bClosePopups) {
                if (QWidget* pPopup = QApplication::activePopupWidget()) {
                    ++m_nPopupsClosed;
                    pPopup->close();
                }
            }
        });
        closer.start();
    }

    // Gives the items that act on something (a step to undo, a target, a
    // kept view, a hidden object, the pointer over the model) something to
    // act on.
    void PrepareFor(const std::string& sItem)
    {
        const std::shared_ptr<fc::SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
        fc::GraphicsViewScene3D* pView = m_pWindow->GetGraphicsViewScene();
        if (sItem.rfind("Actions > Undo", 0) == 0 || sItem.rfind("Actions > Redo", 0) == 0) {
            m_pWindow->OnBeginDuplicate();
            if (sItem.rfind("Actions > Redo", 0) == 0) {
                pContext->GetActionHistory()->Undo(false);
            }
        } else if (sItem.rfind("View > Theme > ", 0) == 0) {
            if (QAction* pItem = Find(QString::fromStdString(sItem)); pItem != nullptr && pItem->isChecked()) {
                for (QAction* pOther : pItem->actionGroup()->actions()) {
                    if (pOther != pItem) {
                        pOther->trigger();
                        break;
                    }
                }
            }
        } else if (sItem == "Actions > Clear Target") {
            pContext->GetScene()->SetProjectionTarget(m_pOther);
        } else if (sItem == "Actions > Copy") {
            // Something to copy: a point measured on the box.
            QApplication::clipboard()->clear();
            m_pWindow->OnBeginMeasuring();
            auto pMeasure = std::dynamic_pointer_cast<fc::MeasuringTool>(pContext->GetToolManager()->GetActiveTool());
            if (pMeasure == nullptr) {
                ADD_FAILURE() << "the measuring tool did not start before " << sItem;
            } else {
                pMeasure->SetMeasureMode(fc::MeasuringTool::PointCoord);
                pMeasure->SetFirstFrame(xgm::Frame3f(Wm4::Vector3f(1.0f, 2.0f, 3.0f)));
            }
        } else if (sItem == "View > Recenter View") {
            // Away from the fitted view (a save to the online library fits it
            // for its thumbnail).
            pView->SetCameraLookAt(Wm4::Vector3f(30.0f, 20.0f, 60.0f), Wm4::Vector3f(4.0f, 0.0f, 0.0f),
                                   Wm4::Vector3f(0.0f, 1.0f, 0.0f));
        } else if (sItem == "View > Recenter At Cursor") {
            QWidget* pViewport = m_pWindow->GetGraphicsView()->viewport();
            const QPoint centre = pViewport->rect().center();
            QMouseEvent move(QEvent::MouseMove, centre, pViewport->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(pViewport, &move);
            pView->SetCameraLookAt(Wm4::Vector3f(30.0f, 20.0f, 60.0f), Wm4::Vector3f(4.0f, 0.0f, 0.0f),
                                   Wm4::Vector3f(0.0f, 1.0f, 0.0f));
        } else if (sItem == "View > Previous View" || sItem == "View > Next View") {
            // An orbit by an Alt drag keeps the views before and after it.
            QWidget* pViewport = m_pWindow->GetGraphicsView()->viewport();
            const QPoint from = pViewport->rect().center(), to = from + QPoint(40, 20);
            QTest::mousePress(pViewport, Qt::LeftButton, Qt::AltModifier, from);
            for (int k = 1; k <= 4; ++k) {
                const QPoint p = from + (to - from) * k / 4;
                QMouseEvent move(QEvent::MouseMove, p, pViewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                                 Qt::AltModifier);
                QApplication::sendEvent(pViewport, &move);
            }
            QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::AltModifier, to);
            if (sItem == "View > Next View") {
                pView->PreviousView();
            }
        } else if (sItem == "View > Show All") {
            m_pOther->SetVisible(false);
        } else if (sItem == ".fc > Clear Debug Geometry") {
            lgDebugAddPoint(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        } else if (sItem == ".fc > List Parameters") {
            if (!pContext->GetToolManager()->HasActiveTool()) {
                m_pWindow->OnBeginSelection();
            }
            if (!pContext->GetToolManager()->HasActiveTool()) {
                ADD_FAILURE() << "no tool runs before " << sItem;
            }
        } else if (sItem == ".fc > Test PythonMeshEdit") {
            // Its start needs a face selection. The selection tool is started
            // by the window's own command: a key press would depend on which
            // widget holds the focus after the item walked before.
            m_pWindow->OnBeginSelection();
            auto pSelection =
                std::dynamic_pointer_cast<fc::FaceSelectionTool>(pContext->GetToolManager()->GetActiveTool());
            if (pSelection == nullptr) {
                ADD_FAILURE() << "face selection did not start before " << sItem;
            } else {
                pSelection->SetSelection({0, 1}, true, fc::FaceSelectionTool::ReplaceSelection);
                pContext->GetActionHistory()->PushInteractionGuard();
            }
        }
        QApplication::processEvents();
    }

    void CleanUpAfter(const std::string& sItem)
    {
        if (sItem == "Print") {
            m_pWindow->OnEndPrintPreview();  // back to modelling
        }
        const std::shared_ptr<fc::SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
        if (sItem.rfind("Actions > Undo", 0) == 0) {
            // The duplicate made for it goes again.
            pContext->GetActionHistory()->Undo(false);
        }
        if (sItem == "Actions > Copy" && pContext->GetToolManager()->HasActiveTool()) {
            pContext->GetToolManager()->CancelActiveTool();
        }
        const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
        pScene->ClearProjectionTarget();
        pScene->ClearSelection();
        pScene->SelectObject(m_pBox, false, true);
        QApplication::processEvents();
    }

    std::unique_ptr<ScriptedAnswers> m_pAnswers;
    std::unique_ptr<xgm::DebugOutputCapture> m_pLog;
    std::shared_ptr<fc::test::RecordingErrorBoxes> m_pToolErrors;
    std::unique_ptr<fc::test::UrlCatcher> m_pUrls;
    std::shared_ptr<fc::MeshSO> m_pBox;    // selected
    std::shared_ptr<fc::MeshSO> m_pOther;  // beside it
    int m_nModalsClosed = 0;
    bool m_bClosePopups = false;
    int m_nPopupsClosed = 0;
    bool m_bDevelopmentMenu = false;
    bool m_bWatchDrawing = false;
    // Each walked item's action as the walk began.
    std::map<QString, QAction*> m_Walked;
};

// The rows: an item's path in the menu bar and what it does.
const std::map<std::string, unsigned>& Rows()
{
    static const std::map<std::string, unsigned> rows = {
        // With the box in the scene, Open first asks whether to keep it.
        {"File > Open", kBox},
        {"File > Save", kFileChooser},
        {"File > Save As", kFileChooser},
        // Add to the scene or replace it?
        {"File > Import", kWindow},
        {"File > Import Bunny", kWindow},
        // The online open dialog, or the not-connected box on a machine
        // without a network.
        {"File > Import Velto", kWindow | kBox},
        // The save dialog beside the scene's thumbnail, or the not-connected
        // box; "Save To Velto" opens it too while the scene is no online
        // project.
        {"File > Save To Velto", kWindow | kBox},
        {"File > Save as a copy to Velto", kWindow | kBox},
        {"File > Import Sphere", kWindow},
        {"File > Import Plane", kWindow},
        {"File > Import Parts Folder", kFileChooser},
        {"File > Import Reference", kFileChooser},
        {"File > Export", kFileChooser},
        {"File > Export SVG", kTool},
        {"File > Send to Velto Design", kBox},
        {"File > Preferences", kWindow},
        {"File > Start Reelcast", kWeb},
        // Asks to save, then ends the program (MainWindowTest's closing tests).
        {"File > Exit", kEndsWindow},
        // Each after a step to undo or redo (a duplicate of the box).
        {"Actions > Undo", kScene},
        {"Actions > Redo", kScene},
        {"Actions > Undo (Skip Tools)", kScene},
        {"Actions > Redo (Skip Tools)", kScene},
        {"Actions > Configure Units", kTool},
        // The selected box becomes the target.
        {"Actions > Set as Target", kScene},
        // After the other box is made the target.
        {"Actions > Clear Target", kScene},
        {"Actions > Copy", kClipboard},
        {"View > Recenter View", kView},
        // With the pointer over the box.
        {"View > Recenter At Cursor", kView},
        // After two views were kept (and, for Next View, a step back).
        {"View > Previous View", kView},
        {"View > Next View", kView},
        {"View > Toggle Visibility", kScene},
        {"View > Show Objects Browser", kWindow},
        // After the box was hidden.
        {"View > Show All", kScene},
        {"View > Show Wireframe", kSetting},
        {"View > Show Boundaries", kSetting},
        {"View > Show Grid", kSetting},
        {"View > Show Printer Bed", kSetting},
        {"View > Orthographic View", kSetting},
        {"View > Transparent Target", kSetting},
        // The current theme's entry is walked after another was picked.
        {"View > Theme > darkLight", kSetting},
        {"View > Theme > darkMedium", kSetting},
        {"View > Theme > lightDark", kSetting},
        {"View > Theme > lightLight", kSetting},
        {"View > Theme > lightMedium", kSetting},
        // The help document, or a box saying it is missing.
        {"Help > Tool Help", kBox | kWeb},
        {"Help > 3D Printing with Fennic...", kBox | kWeb},
        {"Help > Keyboard Shortcuts", kBox | kWeb},
        {"Help > fennic.example Online Help", kWeb},
        {"Help > fennic.example Online Forum", kWeb},
        {"Help > fennic @ YouTube", kWeb},
        {"Help > @fennic @ Twitter", kWeb},
        {"Help > Show Application Log", kWindow},
        {"Help > About Fennic", kWindow},
        {"Feedback > Report a Bug", kWindow},
        {"My Account > Sign In", kWindow},
        {"My Account > Go Premium", kWeb},
        {"My Account > Configure Proxy", kWindow},
    };
    return rows;
}

TEST_F(MenuWalkWindowTest, EveryEnabledMenuItemDoesSomethingThatIsSeen)
{
    REQUIRE_DISPLAY();
    m_pAnswers = std::make_unique<ScriptedAnswers>();
    m_pUrls = std::make_unique<fc::test::UrlCatcher>();
    Prepare();
    // Dialogs that run their own modal loop are closed as soon as they show.
    QTimer closer;
    CloseModalsBy(closer);
    WalkMenus(Rows());
}

// The rows of the development menu (the tests' folders set the development
// mode): an item's path and what it does.
const std::map<std::string, unsigned>& DevelopmentRows()
{
    static const std::map<std::string, unsigned> rows = {
        {".fc > Dump History", kLog},
        {".fc > Clear History", kScene},
        {".fc > Force Autosave", kSaved},
        // After a debug point was drawn.
        {".fc > Clear Debug Geometry", kDebugDrawing},
        // The stroke selection starts on the box and stays (its tip says
        // what a drag does).
        {".fc > Stroke Select", kTool},
        {".fc > Curve Handle", kTool},
        // Starts on the box and waits for strokes.
        {".fc > UV Layout", kTool},
        // On a face selection.
        {".fc > Test PythonMeshEdit", kTool},
        // The bake is queued as a job and says so (its colours are checked
        // by the render tricks' own test).
        {".fc > Per-Vertex AO color", kScene | kLog},
        // A live-mesh port is opened for the box, and the log says where.
        {".fc > Run Current XGMHack", kLog},
        // The selected box's mass and centre.
        {".fc > Mass Properties", kLog},
        // The running tool's parameters (a tool is started for it).
        {".fc > List Parameters", kLog},
    };
    return rows;
}

TEST_F(MenuWalkWindowTest, EveryEnabledDevelopmentMenuItemDoesSomethingThatIsSeen)
{
    REQUIRE_DISPLAY();
    m_pAnswers = std::make_unique<ScriptedAnswers>();
    m_pUrls = std::make_unique<fc::test::UrlCatcher>();
    m_pLog = std::make_unique<xgm::DebugOutputCapture>(xgm::DebugOutputCapture::Threads::CallingThread);
    Prepare();
    QTimer closer;
    CloseModalsBy(closer);
    m_bDevelopmentMenu = true;
    WalkMenus(DevelopmentRows());

    // What the walk passes over, disabled, is a command not built yet, and
    // its tip says so.
    int nDisabled = 0;
    for (QAction* pMenuAction : m_pWindow->menuBar()->actions()) {
        if (pMenuAction->menu() == nullptr || pMenuAction->text() != QStringLiteral(".fc")) {
            continue;
        }
        for (QAction* pItem : pMenuAction->menu()->actions()) {
            if (pItem->isSeparator() || pItem->menu() != nullptr || pItem->isEnabled()) {
                continue;
            }
            ++nDisabled;
            EXPECT_TRUE(pItem->toolTip().endsWith(QStringLiteral(" is not available yet")))
                << ".fc > " << pItem->text().toStdString() << ": " << pItem->toolTip().toStdString();
        }
    }
    EXPECT_EQ(nDisabled, 0) << "every development command is built";
}

// The rows of the Edit and Analysis palettes (one of two boxes selected): a
// button's palette and text, and what it does.
const std::map<std::string, unsigned>& PaletteRows()
{
    static const std::map<std::string, unsigned> rows = {
        {"Edit > Mirror", kTool},
        {"Edit > Duplicate", kScene},
        {"Edit > Transform", kTool},
        {"Edit > Align", kTool},
        {"Edit > Create Pivot", kTool},
        {"Edit > Plane Cut", kTool},
        // A box has no open edge: the tip says there is no crack to close,
        // and the fly-out closes.
        {"Edit > Close Cracks", kPanel},
        {"Edit > Generate Face Groups", kTool},
        {"Edit > Make Solid", kTool},
        {"Edit > Make Pattern", kTool},
        {"Edit > Hollow", kTool},
        {"Edit > Make Slices", kTool | kPanel},
        // A box is one shell: the box says there is nothing to separate.
        {"Edit > Separate Shells", kBox},
        {"Edit > Add Tube", kTool},
        {"Edit > Unwrap", kTool},
        {"Edit > Generate Complex", kTool},
        // With one object selected the analysis palette offers these.
        {"Analysis > Inspector", kTool},
        {"Analysis > Units/Dimensions", kTool},
        {"Analysis > Orientation", kTool},
        {"Analysis > Overhangs", kTool},
        {"Analysis > Strength", kTool | kPanel},
        {"Analysis > Measure", kTool},
        {"Analysis > Stability", kTool | kPanel},
        {"Analysis > Slicing", kTool | kPanel},
        {"Analysis > Thickness", kTool | kPanel},
        {"Analysis > Layout/Packing", kTool | kPanel},
        {"Analysis > Mesh Query", kTool},
    };
    return rows;
}

// Every enabled button of the Edit and Analysis palettes, clicked with one box
// of two selected, is seen to do something; each has a row saying what.
TEST_F(MenuWalkWindowTest, EveryEnabledPaletteButtonDoesSomethingThatIsSeen)
{
    REQUIRE_DISPLAY();
    m_pAnswers = std::make_unique<ScriptedAnswers>();
    m_pUrls = std::make_unique<fc::test::UrlCatcher>();
    Prepare();
    QTimer closer;
    CloseModalsBy(closer);
    std::set<std::string> seen;
    for (bool bAnalysis : {false, true}) {
        const std::vector<QString> vTexts = PaletteTexts(bAnalysis);
        ASSERT_FALSE(vTexts.empty());
        for (const QString& sText : vTexts) {
            const std::string sItem = std::string(bAnalysis ? "Analysis > " : "Edit > ") + sText.toStdString();
            SCOPED_TRACE(sItem);
            seen.insert(sItem);
            Snapshot before;
            const unsigned nSeen = ClickAndWatch(bAnalysis, sText, before);
            const auto it = PaletteRows().find(sItem);
            if (it == PaletteRows().end()) {
                ADD_FAILURE() << "no row for \"" << sItem << "\"; it does: " << Describe(nSeen);
            } else {
                EXPECT_NE(nSeen, 0u) << "\"" << sItem << "\" does nothing that is seen";
                EXPECT_NE(nSeen & it->second, 0u)
                    << "\"" << sItem << "\" should do " << Describe(it->second) << "; it does " << Describe(nSeen);
            }
            Restore(nullptr, before);
            CleanUpAfter(sItem);
        }
    }
    for (const auto& row : PaletteRows()) {
        EXPECT_EQ(seen.count(row.first), 1u) << "row \"" << row.first << "\" names no enabled button";
    }
}

// The rows of the action bar beside the view: a button's text and what it does.
const std::map<std::string, unsigned>& ActionBarRows()
{
    static const std::map<std::string, unsigned> rows = {
        // Add to the scene or replace it?
        {"Import", kWindow},
        // The program's menu opens beside the bar.
        {"Fennic", kPanel},
        {"Select", kTool},
        {"Sculpt", kTool},
        {"Stamp", kTool},
        {"Edit", kPanel},
        {"Analysis", kPanel},
        {"Export", kFileChooser},
        // The shaders pop-up, once the shader library has loaded.
        {"Shaders", kPanel},
        // Print preparation: the print context with the print tool.
        {"Print", kTool},
    };
    return rows;
}

// Every enabled button of the action bar, clicked with one box of two
// selected, is seen to do something; each has a row saying what.
TEST_F(MenuWalkWindowTest, EveryEnabledActionBarButtonDoesSomethingThatIsSeen)
{
    REQUIRE_DISPLAY();
    m_pAnswers = std::make_unique<ScriptedAnswers>();
    m_pUrls = std::make_unique<fc::test::UrlCatcher>();
    Prepare();
    QTimer closer;
    CloseModalsBy(closer);
    QDockWidget* pBar = fc::UIManager::GetInstance()->GetActionBar();
    ASSERT_NE(pBar, nullptr);
    // Shaders comes on when the shader library has loaded.
    auto shadersOn = [pBar] {
        for (fc::QToolbarButton* p : pBar->findChildren<fc::QToolbarButton*>()) {
            if (p->text() == QStringLiteral("Shaders")) {
                return p->isEnabled();
            }
        }
        return false;
    };
    FC_ASSERT_EVENTUALLY(shadersOn(), 10000);
    std::vector<QString> vTexts;
    // The buttons placed in the bar (the Gallery button is made but not
    // placed; the launch panel's tests click it).
    for (fc::QToolbarButton* pButton : pBar->findChildren<fc::QToolbarButton*>()) {
        if (pButton->isEnabled() && !pButton->text().isEmpty() && pButton->isVisibleTo(pBar)) {
            vTexts.push_back(pButton->text());
        }
    }
    ASSERT_GT(vTexts.size(), 5u);
    std::set<std::string> seen;
    for (const QString& sText : vTexts) {
        const std::string sItem = sText.toStdString();
        SCOPED_TRACE(sItem);
        seen.insert(sItem);
        fc::QToolbarButton* pButton = nullptr;
        for (fc::QToolbarButton* p : pBar->findChildren<fc::QToolbarButton*>()) {
            pButton = p->text() == sText ? p : pButton;
        }
        ASSERT_NE(pButton, nullptr);
        QAction none;
        Snapshot before = Take(&none);
        pButton->click();
        unsigned nSeen = kNothing;
        for (int i = 0; i < 40 && nSeen == kNothing; ++i) {
            QApplication::processEvents();
            nSeen = Compare(before, Take(&none));
            if (nSeen == kNothing) {
                QTest::qWait(25);
            }
        }
        nSeen |= Compare(before, Take(&none));
        const auto it = ActionBarRows().find(sItem);
        if (it == ActionBarRows().end()) {
            ADD_FAILURE() << "no row for \"" << sItem << "\"; it does: " << Describe(nSeen);
        } else {
            EXPECT_NE(nSeen, 0u) << "\"" << sItem << "\" does nothing that is seen";
            EXPECT_NE(nSeen & it->second, 0u)
                << "\"" << sItem << "\" should do " << Describe(it->second) << "; it does " << Describe(nSeen);
        }
        // A checked category button is let go again, its panel with it.
        if (pButton->isCheckable() && pButton->isChecked()) {
            pButton->click();
        }
        fc::UIManager::GetInstance()->ClearPanel();
        if (QWidget* pPopup = QApplication::activePopupWidget()) {
            pPopup->close();
        }
        Restore(nullptr, before);
        CleanUpAfter(sItem);
    }
    for (const auto& row : ActionBarRows()) {
        EXPECT_EQ(seen.count(row.first), 1u) << "row \"" << row.first << "\" names no enabled button";
    }
}

// The tools whose panels are walked, each started as a user starts it with
// one of two coarse boxes selected: a palette button ("Edit > Mirror") or an
// action-bar button ("Bar > Sculpt").
const char* const kPanelTools[] = {
    "Edit > Mirror",   "Edit > Transform",           "Edit > Align",    "Edit > Create Pivot",
    "Edit > Plane Cut", "Edit > Generate Face Groups", "Edit > Add Tube", "Analysis > Inspector",
    "Bar > Sculpt",    "Edit > Hollow",              "Edit > Generate Complex", "Analysis > Units/Dimensions",
    // S with the box selected: the Brush/Lasso switch.
    "Select, nothing selected",
    // Then the box's bottom face selected: the selection's menus.
    "Select",
};

// The rows of the tools' panels: the tool, the button's text, and what the
// button does.
const std::map<std::string, unsigned>& PanelRows()
{
    static const std::map<std::string, unsigned> rows = {
        // Accept ends the tool with its result, Cancel ends it without.
        {"Edit > Mirror : Accept", kTool | kScene},
        {"Edit > Mirror : Cancel", kTool},
        // The icon beside a section's title folds its properties.
        {"Edit > Transform : icon button", kPanel},
        {"Edit > Transform : Accept", kTool | kScene},
        {"Edit > Transform : Cancel", kTool},
        {"Edit > Align : icon button", kPanel},
        {"Edit > Align : icon button #2", kPanel},
        {"Edit > Align : icon button #3", kPanel},
        {"Edit > Align : icon button #4", kPanel},
        {"Edit > Align : Accept", kTool | kScene},
        {"Edit > Align : Cancel", kTool},
        {"Edit > Create Pivot : icon button", kPanel},
        {"Edit > Create Pivot : icon button #2", kPanel},
        {"Edit > Plane Cut : icon button", kPanel},
        {"Edit > Plane Cut : icon button #2", kPanel},
        {"Edit > Plane Cut : icon button #3", kPanel},
        {"Edit > Plane Cut : Accept", kTool | kScene},
        {"Edit > Plane Cut : Cancel", kTool},
        {"Edit > Generate Face Groups : icon button", kPanel},
        {"Edit > Generate Face Groups : icon button #2", kPanel},
        {"Edit > Generate Face Groups : Accept", kTool | kScene},
        {"Edit > Generate Face Groups : Cancel", kTool},
        {"Edit > Add Tube : icon button", kPanel},
        {"Edit > Add Tube : icon button #2", kPanel},
        {"Edit > Add Tube : Accept", kTool | kScene},
        {"Edit > Add Tube : Cancel", kTool},
        {"Analysis > Inspector : icon button", kPanel},
        // A sound box has nothing to repair: the panel says so.
        {"Analysis > Inspector : Auto Repair All", kPanel},
        {"Analysis > Inspector : Done", kTool | kPanel},
        // Surface and volume brush.
        {"Bar > Sculpt : SwitchToggle", kTool},
        // Each opens its list of the brush configuration bar.
        {"Bar > Sculpt : Brushes", kPanel | kWindow},
        {"Bar > Sculpt : Falloff", kPanel | kWindow},
        {"Bar > Sculpt : Color", kPanel | kWindow},
        // On a coarse box the hollow's wall leaves no inner shell: Update
        // Hollow, Generate Holes and Remove All Holes are disabled, saying
        // why (they act on a sphere below), and Accept says in a box that
        // there is nothing to hollow and keeps the tool open.
        {"Edit > Hollow : icon button", kPanel},
        {"Edit > Hollow : Accept", kBox},
        {"Edit > Hollow : Cancel", kTool},
        // One face group: Auto-Generate is disabled, saying why.
        {"Edit > Generate Complex : Accept", kTool},
        {"Edit > Generate Complex : Cancel", kTool},
        // The Dimensions section folds.
        {"Analysis > Units/Dimensions : icon button", kPanel},
        // The bar's unit lists (X, Y, Z) drop their lists.
        {"Analysis > Units/Dimensions : icon button #2", kPanel},
        {"Analysis > Units/Dimensions : icon button #3", kPanel},
        {"Analysis > Units/Dimensions : icon button #4", kPanel},
        {"Analysis > Units/Dimensions : Done", kTool | kPanel},
        // The Brush/Lasso switch flips to Lasso (what each lasso then
        // selects is checked by the selection's own window tests).
        {"Select, nothing selected : SwitchToggle", kSetting | kPanel},
        // Each opens its menu beside the panel.
        {"Select : Edit...", kPanel},
        {"Select : Convert To...", kPanel},
        {"Select : Deform...", kPanel},
        {"Select : Modify...", kPanel},
    };
    return rows;
}

// The rows of the face selection's menus, with the box's bottom face
// selected: the menu and row, and what the row does.
const std::map<std::string, unsigned>& MenuRowRows()
{
    static const std::map<std::string, unsigned> rows = {
        {"Select > Edit... > Erase & Fill", kTool},
        {"Select > Edit... > Discard", kScene},
        {"Select > Edit... > Reduce", kTool},
        {"Select > Edit... > Remesh", kTool},
        {"Select > Edit... > Extrude", kTool},
        {"Select > Edit... > Extract", kTool},
        {"Select > Edit... > Offset", kTool},
        // A face of a closed box has no open border to work on: a box says so.
        {"Select > Edit... > Tube Handle", kBox},
        {"Select > Edit... > Bridge", kBox},
        {"Select > Edit... > Join", kBox},
        {"Select > Edit... > Weld Boundaries", kBox},
        {"Select > Edit... > Separate", kScene},
        {"Select > Edit... > Plane Cut", kTool},
        {"Select > Edit... > Flip Normals", kScene},
        {"Select > Edit... > Fit Primitive", kTool},
        {"Select > Edit... > Grow Hair", kTool},
        {"Select > Edit... > SetUV", kTool},
        {"Select > Convert To... > Convert to Open Part", kTool},
        {"Select > Convert To... > Convert to Solid Part", kTool},
        {"Select > Convert To... > Convert to Stamp", kTool},
        {"Select > Deform... > Smooth", kTool},
        {"Select > Deform... > Transform", kTool},
        {"Select > Deform... > Soft Transform", kTool},
        {"Select > Deform... > Warp", kTool},
        {"Select > Modify... > Select All", kScene},
        {"Select > Modify... > Select Visible", kScene},
        {"Select > Modify... > Expand Ring", kScene},
        {"Select > Modify... > Contract Ring", kScene},
        {"Select > Modify... > Expand to Connected", kScene},
        {"Select > Modify... > Expand to Groups", kScene},
        {"Select > Modify... > Invert", kScene},
        {"Select > Modify... > Invert (Connected)", kScene},
        // A face's border has nothing to smooth: a note over the view says so.
        {"Select > Modify... > Optimize Boundary", kPanel},
        {"Select > Modify... > Smooth Boundary", kTool},
        {"Select > Modify... > Create FaceGroup", kScene},
        {"Select > Modify... > Clear FaceGroup", kScene},
    };
    return rows;
}

// The rows of the panels of the tools that the menus' rows start: the tool,
// the button, and what it does. Accept ends the tool with its result,
// Cancel without; an icon button beside a section's title folds it.
const std::map<std::string, unsigned>& SelectionEditPanelRows()
{
    static const std::map<std::string, unsigned> rows = {
        {"Select > Edit... > Erase & Fill : icon button", kPanel},
        {"Select > Edit... > Erase & Fill : icon button #2", kPanel},
        {"Select > Edit... > Erase & Fill : Accept", kTool | kScene},
        {"Select > Edit... > Erase & Fill : Cancel", kTool},
        {"Select > Edit... > Reduce : icon button", kPanel},
        {"Select > Edit... > Reduce : icon button #2", kPanel},
        {"Select > Edit... > Reduce : icon button #3", kPanel},
        {"Select > Edit... > Reduce : Accept", kTool | kScene},
        {"Select > Edit... > Reduce : Cancel", kTool},
        {"Select > Edit... > Remesh : icon button", kPanel},
        {"Select > Edit... > Remesh : icon button #2", kPanel},
        {"Select > Edit... > Remesh : icon button #3", kPanel},
        {"Select > Edit... > Remesh : Accept", kTool | kScene},
        {"Select > Edit... > Remesh : Cancel", kTool},
        {"Select > Edit... > Extrude : icon button", kPanel},
        {"Select > Edit... > Extrude : icon button #2", kPanel},
        {"Select > Edit... > Extrude : Accept", kTool | kScene},
        {"Select > Edit... > Extrude : Cancel", kTool},
        {"Select > Edit... > Extract : icon button", kPanel},
        {"Select > Edit... > Extract : icon button #2", kPanel},
        {"Select > Edit... > Extract : Accept", kTool | kScene},
        {"Select > Edit... > Extract : Cancel", kTool},
        {"Select > Edit... > Offset : icon button", kPanel},
        {"Select > Edit... > Offset : Accept", kTool | kScene},
        {"Select > Edit... > Offset : Cancel", kTool},
        {"Select > Edit... > Plane Cut : icon button", kPanel},
        {"Select > Edit... > Plane Cut : icon button #2", kPanel},
        {"Select > Edit... > Plane Cut : icon button #3", kPanel},
        // The plane through the middle of a face cuts nothing off: a box says so.
        {"Select > Edit... > Plane Cut : Accept", kBox},
        {"Select > Edit... > Plane Cut : Cancel", kTool},
        {"Select > Edit... > Fit Primitive : icon button", kPanel},
        {"Select > Edit... > Fit Primitive : icon button #2", kPanel},
        {"Select > Edit... > Fit Primitive : Accept", kTool | kScene},
        {"Select > Edit... > Fit Primitive : Cancel", kTool},
        {"Select > Edit... > Grow Hair : icon button", kPanel},
        {"Select > Edit... > Grow Hair : icon button #2", kPanel},
        // Accept adds the hair object beside the box.
        {"Select > Edit... > Grow Hair : Accept", kTool | kScene},
        {"Select > Edit... > Grow Hair : Cancel", kTool},
        {"Select > Edit... > SetUV : icon button", kPanel},
        {"Select > Edit... > SetUV : Accept", kTool | kScene},
        {"Select > Edit... > SetUV : Cancel", kTool},
        {"Select > Convert To... > Convert to Open Part : icon button", kPanel},
        {"Select > Convert To... > Convert to Open Part : Accept", kTool | kScene},
        {"Select > Convert To... > Convert to Open Part : Cancel", kTool},
        {"Select > Convert To... > Convert to Solid Part : icon button", kPanel},
        {"Select > Convert To... > Convert to Solid Part : Accept", kTool | kScene},
        {"Select > Convert To... > Convert to Solid Part : Cancel", kTool},
        // The selected flat face, one boundary loop, becomes a stamp in the
        // polygon library, and the tool ends.
        {"Select > Convert To... > Convert to Stamp : Accept", kTool | kScene},
        {"Select > Convert To... > Convert to Stamp : Cancel", kTool},
        {"Select > Deform... > Smooth : icon button", kPanel},
        {"Select > Deform... > Smooth : icon button #2", kPanel},
        {"Select > Deform... > Smooth : Accept", kTool | kScene},
        {"Select > Deform... > Smooth : Cancel", kTool},
        {"Select > Deform... > Transform : Accept", kTool | kScene},
        {"Select > Deform... > Transform : Cancel", kTool},
        {"Select > Deform... > Soft Transform : icon button", kPanel},
        {"Select > Deform... > Soft Transform : icon button #2", kPanel},
        {"Select > Deform... > Soft Transform : icon button #3", kPanel},
        {"Select > Deform... > Soft Transform : Accept", kTool | kScene},
        {"Select > Deform... > Soft Transform : Cancel", kTool},
        {"Select > Deform... > Warp : Accept", kTool | kScene},
        {"Select > Deform... > Warp : Cancel", kTool},
        {"Select > Modify... > Smooth Boundary : icon button", kPanel},
        {"Select > Modify... > Smooth Boundary : Accept", kTool | kScene},
        {"Select > Modify... > Smooth Boundary : Cancel", kTool},
    };
    return rows;
}

class PanelWalkWindowTest : public MenuWalkWindowTest
{
protected:
    // Starts the tool as its name says; false when it did not start.
    bool StartTool(const std::string& sTool)
    {
        const std::shared_ptr<fc::ToolManager> pManager = m_pWindow->GetSceneUIContext()->GetToolManager();
        const auto separator = sTool.find(" > ");
        const std::string sWhere = sTool.substr(0, separator);
        const QString sWhat =
            separator == std::string::npos ? QString() : QString::fromStdString(sTool.substr(separator + 3));
        if (sWhere == "Edit" || sWhere == "Analysis") {
            for (QPushButton* pButton : PaletteButtons(sWhere == "Analysis")) {
                if (pButton->text() == sWhat && pButton->isEnabled()) {
                    pButton->click();
                    break;
                }
            }
        } else if (sWhere == "Bar") {
            QDockWidget* pBar = fc::UIManager::GetInstance()->GetActionBar();
            for (fc::QToolbarButton* pButton : pBar->findChildren<fc::QToolbarButton*>()) {
                if (pButton->text() == sWhat && pButton->isEnabled()) {
                    pButton->click();
                    break;
                }
            }
        } else if (sWhere == "Select, nothing selected") {
            return StartSelection(false);
        } else if (sWhere == "Select") {
            if (!StartSelection(true)) {
                return false;
            }
            if (!sWhat.isEmpty()) {
                // "Edit... > Reduce": the row of the selection panel's menu.
                const int nSplit = sWhat.indexOf(QStringLiteral(" > "));
                QPushButton* pRow = MenuRow(sWhat.left(nSplit), sWhat.mid(nSplit + 3));
                if (pRow == nullptr || !pRow->isEnabled()) {
                    return false;
                }
                pRow->click();
                for (int i = 0; i < 400 && pManager->GetActiveToolType() == fc::ToolTypeId::FaceSelection; ++i) {
                    QApplication::processEvents();
                    QTest::qWait(25);
                }
                QApplication::processEvents();
                return pManager->HasActiveTool() && pManager->GetActiveToolType() != fc::ToolTypeId::FaceSelection;
            }
        }
        // Up to ten seconds: a tool that builds its structures on a loaded
        // machine (the sanitized tree beside other jobs) takes more than one.
        for (int i = 0; i < 400 && !pManager->HasActiveTool(); ++i) {
            QApplication::processEvents();
            QTest::qWait(25);
        }
        QApplication::processEvents();
        return pManager->HasActiveTool();
    }

    // S with the box selected starts the face selection, as for the user;
    // then the box's bottom face is selected, which turns the panel into the
    // selection's menus.
    bool StartSelection(bool bSelectFace)
    {
        const std::shared_ptr<fc::SceneUIContext> pContext = m_pWindow->GetSceneUIContext();
        const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
        // A window or dialog shown by the step before may have taken the
        // activation, which the window system does not hand back here: the
        // main window's shortcuts reach it only while it is the active one,
        // as after the user's click into it.
        QApplication::setActiveWindow(m_pWindow);
        QApplication::processEvents();
        m_pWindow->GetGraphicsView()->setFocus();
        QTest::keyClick(m_pWindow, Qt::Key_S);
        QApplication::processEvents();
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(pManager->GetActiveTool());
        if (pSelection == nullptr) {
            QAction* pSelect = m_pWindow->GetAction(MainWindow::ActSelect);
            ADD_FAILURE() << "S did not start the face selection: " << pContext->GetScene()->GetSelection().size()
                          << " selected, action enabled " << (pSelect != nullptr && pSelect->isEnabled())
                          << ", tool " << pManager->GetActiveToolType() << ", active window "
                          << (QApplication::activeWindow() != nullptr
                                  ? QApplication::activeWindow()->metaObject()->className()
                                  : "none")
                          << ", focus "
                          << (QApplication::focusWidget() != nullptr
                                  ? QApplication::focusWidget()->metaObject()->className()
                                  : "none");
            return false;
        }
        if (!bSelectFace) {
            QApplication::processEvents();
            return true;
        }
        pSelection->SetSelection({0, 1}, true, fc::FaceSelectionTool::ReplaceSelection);
        pContext->GetActionHistory()->PushInteractionGuard();
        for (int i = 0; i < 40 && fc::UIManager::GetInstance()->GetEditsMenuButton() == nullptr; ++i) {
            QApplication::processEvents();
            QTest::qWait(25);
        }
        QApplication::processEvents();
        return true;
    }

    // The menu that the selection panel's button with the text opens, opened.
    static fc::QFlyoutWidget* OpenMenu(const QString& sButton)
    {
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        const std::pair<fc::QToolPaneMenuButton*, fc::QFlyoutWidget* (fc::UIManager::*)() const> menus[] = {
            {pUI->GetEditsMenuButton(), &fc::UIManager::GetEditsMenu},
            {pUI->GetConvertToMenuButton(), &fc::UIManager::GetConvertToMenu},
            {pUI->GetDeformMenuButton(), &fc::UIManager::GetDeformMenu},
            {pUI->GetSelectionMenuButton(), &fc::UIManager::GetSelectionMenu},
        };
        for (const auto& menu : menus) {
            if (menu.first != nullptr && menu.first->text() == sButton) {
                menu.first->click();
                QApplication::processEvents();
                return (pUI->*menu.second)();
            }
        }
        return nullptr;
    }

    // The texts of the rows of a menu, by their text label.
    static std::vector<std::pair<QString, QPushButton*>> MenuRows(fc::QFlyoutWidget* pMenu)
    {
        std::vector<std::pair<QString, QPushButton*>> vRows;
        if (pMenu == nullptr) {
            return vRows;
        }
        for (QPushButton* pRow : pMenu->content()->findChildren<QPushButton*>()) {
            QLabel* pText = pRow->findChild<QLabel*>(QStringLiteral("MenuRowText"));
            if (pText != nullptr && pRow->isVisible()) {
                vRows.emplace_back(pText->text(), pRow);
            }
        }
        return vRows;
    }

    static QPushButton* MenuRow(const QString& sButton, const QString& sRow)
    {
        for (const auto& row : MenuRows(OpenMenu(sButton))) {
            if (row.first == sRow) {
                return row.second;
            }
        }
        return nullptr;
    }

    // The enabled, shown buttons of the panels the running tool has, by the
    // text a user reads on them (or, without one, their tool tip or name).
    static std::vector<std::pair<QString, QPushButton*>> PanelButtons()
    {
        std::vector<std::pair<QString, QPushButton*>> vButtons;
        std::map<QString, int> count;
        for (QWidget* pPanel : fc::UIManager::GetInstance()->GetPanelWidgets()) {
            if (!pPanel->isVisible()) {
                continue;
            }
            for (QPushButton* pButton : pPanel->findChildren<QPushButton*>()) {
                if (!pButton->isVisible() || !pButton->isEnabled()) {
                    continue;
                }
                QString sName = pButton->text();
                sName = sName.isEmpty() ? pButton->toolTip() : sName;
                sName = sName.isEmpty() ? pButton->objectName() : sName;
                sName = sName.isEmpty() ? QStringLiteral("icon button") : sName;
                sName.remove(QLatin1Char('&'));
                const int n = ++count[sName];
                vButtons.emplace_back(n == 1 ? sName : sName + QStringLiteral(" #%1").arg(n), pButton);
            }
        }
        return vButtons;
    }

    // Clicks the button and waits, within a bound, for what it does to be seen.
    unsigned ClickAndWatchButton(QPushButton* pButton)
    {
        QAction none;
        const Snapshot before = Take(&none);
        pButton->click();
        unsigned nSeen = kNothing;
        for (int i = 0; i < 40 && nSeen == kNothing; ++i) {
            QApplication::processEvents();
            nSeen = Compare(before, Take(&none));
            if (nSeen == kNothing) {
                QTest::qWait(25);
            }
        }
        return nSeen | Compare(before, Take(&none));
    }

    static void CheckRow(const std::map<std::string, unsigned>& rows, const std::string& sItem, unsigned nSeen)
    {
        const auto it = rows.find(sItem);
        if (it == rows.end()) {
            ADD_FAILURE() << "no row for \"" << sItem << "\"; it does: " << Describe(nSeen);
        } else {
            EXPECT_NE(nSeen, 0u) << "\"" << sItem << "\" does nothing that is seen";
            EXPECT_NE(nSeen & it->second, 0u)
                << "\"" << sItem << "\" should do " << Describe(it->second) << "; it does " << Describe(nSeen);
        }
    }

    // Starts the tool afresh for each enabled button of its panels, presses
    // the button and checks its row; a shown, disabled button must say why.
    void WalkPanelOf(const std::string& sTool, const std::map<std::string, unsigned>& rows,
                     std::set<std::string>& seen, const std::function<void()>& prepare = nullptr)
    {
        SCOPED_TRACE(sTool);
        QAction none;
        const Snapshot start = Take(&none);
        if (!StartTool(sTool)) {
            ADD_FAILURE() << "\"" << sTool << "\" did not start a tool";
            BackToStart(start);
            return;
        }
        if (prepare) {
            prepare();
        }
        std::vector<QString> vNames;
        for (const auto& button : PanelButtons()) {
            vNames.push_back(button.first);
        }
        for (QPushButton* pButton : DisabledPanelButtons()) {
            std::string sWhere;
            for (QWidget* p = pButton->parentWidget(); p != nullptr && sWhere.size() < 200; p = p->parentWidget()) {
                sWhere += std::string(" < ") + p->metaObject()->className() + " " + p->objectName().toStdString();
            }
            EXPECT_FALSE(pButton->toolTip().isEmpty())
                << "the disabled button \"" << pButton->text().toStdString() << "\" ("
                << pButton->objectName().toStdString() << sWhere << ") does not say why";
        }
        EXPECT_FALSE(vNames.empty()) << "\"" << sTool << "\" has no panel button";
        BackToStart(start);
        for (const QString& sName : vNames) {
            const std::string sItem = sTool + " : " + sName.toStdString();
            SCOPED_TRACE(sItem);
            ASSERT_TRUE(StartTool(sTool));
            if (prepare) {
                prepare();
            }
            QPushButton* pButton = nullptr;
            for (const auto& button : PanelButtons()) {
                pButton = button.first == sName ? button.second : pButton;
            }
            if (pButton == nullptr) {
                ADD_FAILURE() << "the button is gone";
                BackToStart(start);
                continue;
            }
            seen.insert(sItem);
            CheckRow(rows, sItem, ClickAndWatchButton(pButton));
            BackToStart(start);
        }
    }

    // The panels' shown, disabled action buttons (a property row's own
    // controls follow their property and are left out).
    static std::vector<QPushButton*> DisabledPanelButtons()
    {
        std::vector<QPushButton*> vButtons;
        for (QWidget* pPanel : fc::UIManager::GetInstance()->GetPanelWidgets()) {
            if (!pPanel->isVisible()) {
                continue;
            }
            for (QPushButton* pButton : pPanel->findChildren<QPushButton*>()) {
                bool bInPropertyRow = false;
                for (QWidget* p = pButton->parentWidget(); p != nullptr; p = p->parentWidget()) {
                    bInPropertyRow = bInPropertyRow || p->inherits("fcStandardToolProperties");
                }
                if (pButton->isVisible() && !pButton->isEnabled() && !bInPropertyRow) {
                    vButtons.push_back(pButton);
                }
            }
        }
        return vButtons;
    }

    void BackToStart(const Snapshot& before)
    {
        m_pWindow->GetSceneUIContext()->GetToolManager()->CancelAllTools(true);
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        pUI->ClearPanel();
        if (QWidget* pPopup = QApplication::activePopupWidget()) {
            pPopup->close();
        }
        Restore(nullptr, before);
        CleanUpAfter("");
        pUI->UpdateToolPanel();
        QApplication::processEvents();
    }
};

// Every enabled button of each tool's panel, pressed with the tool just
// started on a coarse box, is seen to do something; each has a row saying
// what. A button shown disabled says why in its tool tip. The face
// selection's panel is walked with nothing and with the box's bottom face
// selected.
TEST_F(PanelWalkWindowTest, EveryEnabledPanelButtonDoesSomethingThatIsSeen)
{
    REQUIRE_DISPLAY();
    m_pAnswers = std::make_unique<ScriptedAnswers>();
    m_pUrls = std::make_unique<fc::test::UrlCatcher>();
    Prepare();
    QTimer closer;
    m_bClosePopups = true;
    CloseModalsBy(closer);
    std::set<std::string> seen;
    for (const char* pTool : kPanelTools) {
        WalkPanelOf(pTool, PanelRows(), seen);
    }
    for (const auto& row : PanelRows()) {
        EXPECT_EQ(seen.count(row.first), 1u) << "row \"" << row.first << "\" names no enabled button";
    }
}

// The face selection's menus, walked with the box's bottom face selected.
const char* const kSelectionMenus[] = {"Edit...", "Convert To...", "Deform...", "Modify..."};

class SelectionMenuWalkWindowTest : public PanelWalkWindowTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // The menu's enabled rows, each pressed with the bottom face selected
    // afresh and checked against its row; the rows that start a tool other
    // than the selection are given back. A disabled row must say why.
    std::vector<std::string> WalkMenu(const char* pMenu, std::set<std::string>& seen)
    {
        SCOPED_TRACE(pMenu);
        std::vector<std::string> vStarted;
        QAction none;
        const Snapshot start = Take(&none);
        std::vector<QString> vRows;
        if (StartTool("Select")) {
            for (const auto& row : MenuRows(OpenMenu(QString::fromLatin1(pMenu)))) {
                if (row.second->isEnabled()) {
                    vRows.push_back(row.first);
                } else {
                    EXPECT_FALSE(row.second->toolTip().isEmpty())
                        << "the disabled row \"" << row.first.toStdString() << "\" does not say why";
                }
            }
        }
        EXPECT_FALSE(vRows.empty()) << "no enabled row";
        BackToStart(start);
        for (const QString& sRow : vRows) {
            const std::string sItem = std::string("Select > ") + pMenu + " > " + sRow.toStdString();
            SCOPED_TRACE(sItem);
            if (!StartTool("Select")) {
                ADD_FAILURE() << "the selection did not start";
                BackToStart(start);
                continue;
            }
            QPushButton* pRow = MenuRow(QString::fromLatin1(pMenu), sRow);
            if (pRow == nullptr) {
                ADD_FAILURE() << "the row is gone";
                BackToStart(start);
                continue;
            }
            seen.insert(sItem);
            CheckRow(MenuRowRows(), sItem, ClickAndWatchButton(pRow));
            const std::shared_ptr<fc::ToolManager> pManager = m_pWindow->GetSceneUIContext()->GetToolManager();
            if (pManager->HasActiveTool() && pManager->GetActiveToolType() != fc::ToolTypeId::FaceSelection) {
                vStarted.push_back(sItem);
            }
            BackToStart(start);
        }
        return vStarted;
    }
};

// Every enabled row of each of the face selection's menus does something
// that is seen, and so does every enabled button of the panel of each tool
// a row starts.
TEST_P(SelectionMenuWalkWindowTest, EveryEnabledRowAndEditPanelButtonDoesSomethingThatIsSeen)
{
    REQUIRE_DISPLAY();
    m_pAnswers = std::make_unique<ScriptedAnswers>();
    m_pUrls = std::make_unique<fc::test::UrlCatcher>();
    Prepare();
    QTimer closer;
    m_bClosePopups = true;
    CloseModalsBy(closer);
    std::set<std::string> seen;
    const std::string sPrefix = std::string("Select > ") + GetParam() + " > ";
    for (const std::string& sTool : WalkMenu(GetParam(), seen)) {
        WalkPanelOf(sTool, SelectionEditPanelRows(), seen);
    }
    for (const auto* pRows : {&MenuRowRows(), &SelectionEditPanelRows()}) {
        for (const auto& row : *pRows) {
            if (row.first.rfind(sPrefix, 0) == 0) {
                EXPECT_EQ(seen.count(row.first), 1u) << "row \"" << row.first << "\" names no enabled button";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, SelectionMenuWalkWindowTest, ::testing::ValuesIn(kSelectionMenus),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string sName;
                             for (const char* p = info.param; *p != '\0'; ++p) {
                                 if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
                                     sName += *p;
                                 }
                             }
                             return sName;
                         });

// The rows of the panels walked where their buttons have something to act
// on: a tool, a button's text, and what the button does.
const std::map<std::string, unsigned>& ActingPanelRows()
{
    static const std::map<std::string, unsigned> rows = {
        // The shell is made again with the thinner wall (with the progress
        // window): the holes go with the old one, and the button greys out.
        {"Edit > Hollow : Update Hollow", kDrawn | kScene},
        // The holes are placed anew: steps of the history.
        {"Edit > Hollow : Generate Holes", kScene},
        {"Edit > Hollow : Remove All Holes", kScene},
        {"Edit > Hollow : icon button", kPanel},
        {"Edit > Hollow : Accept", kTool | kScene},
        {"Edit > Hollow : Cancel", kTool},
        // The border between the sphere's halves gets its fill (checked
        // below); the button greys out, nothing being left to generate.
        {"Edit > Generate Complex : Auto-Generate", kPanel | kDrawn},
        {"Edit > Generate Complex : Accept", kTool | kScene},
        {"Edit > Generate Complex : Cancel", kTool},
    };
    return rows;
}

// The buttons that have nothing to act on on a coarse box (and so are
// disabled there, saying why) act on a closed sphere of two face groups:
// Hollow with its holes placed and a thinner wall asked for, Generate
// Complex on the border between the halves.
TEST_F(PanelWalkWindowTest, EveryPanelButtonActsWhereItHasSomethingToActOn)
{
    REQUIRE_DISPLAY();
    m_pAnswers = std::make_unique<ScriptedAnswers>();
    m_pUrls = std::make_unique<fc::test::UrlCatcher>();
    Prepare();
    QTimer closer;
    m_bClosePopups = true;
    CloseModalsBy(closer);
    m_bWatchDrawing = true;
    auto* pSphere = new xgm::VFTriangleMesh();
    usermodels::AddLatLongSphere(*pSphere, 16, 24, 12.0f);
    for (unsigned t = 0; t < pSphere->GetMaxTriangleID(); ++t) {
        if (pSphere->IsTriangle(t)) {
            pSphere->SetTriangleGroup(t, pSphere->GetTriCentroid(t).Z() > 0.0f ? 2u : 1u);
        }
    }
    m_pBox = AddSelectedMesh(pSphere);
    // Seen from above, the fill at the equator faces the view.
    m_pWindow->GetGraphicsViewScene()->SetCameraLookAt(Wm4::Vector3f(0.0f, 0.0f, 60.0f), Wm4::Vector3f(0.0f, 0.0f, 0.0f),
                                                       Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    const std::shared_ptr<fc::ToolManager> pManager = m_pWindow->GetSceneUIContext()->GetToolManager();
    std::set<std::string> seen;
    WalkPanelOf("Edit > Hollow", ActingPanelRows(), seen, [pManager]() {
        auto pHollow = std::dynamic_pointer_cast<fc::HollowTool>(pManager->GetActiveTool());
        ASSERT_NE(pHollow, nullptr);
        pHollow->AutoGenerateHoles();
        ASSERT_FALSE(pHollow->GetHoles().empty()) << "no holes placed in the sphere's cavity";
        pHollow->SetOffsetDistanceWorld(pHollow->GetOffsetDistanceWorld() * 0.5f);
        ASSERT_TRUE(pHollow->HasSettingsToPush());
        QApplication::processEvents();
    });
    WalkPanelOf("Edit > Generate Complex", ActingPanelRows(), seen);
    // What Auto-Generate makes: a fill of the border at the equator.
    {
        QAction none;
        const Snapshot start = Take(&none);
        ASSERT_TRUE(StartTool("Edit > Generate Complex"));
        auto pComplex = std::dynamic_pointer_cast<fc::CreateInteriorSurfaceTool>(pManager->GetActiveTool());
        ASSERT_NE(pComplex, nullptr);
        QPushButton* pAuto = nullptr;
        for (const auto& button : PanelButtons()) {
            pAuto = button.first == QStringLiteral("Auto-Generate") ? button.second : pAuto;
        }
        ASSERT_NE(pAuto, nullptr);
        pAuto->click();
        QApplication::processEvents();
        const fc::CreateInteriorSurfaceTool::SurfaceMap* pSurfaces = pComplex->GetResult();
        ASSERT_NE(pSurfaces, nullptr) << "the fill was not made";
        size_t nTriangles = 0;
        for (const auto& entry : *pSurfaces) {
            nTriangles += entry.second.m_surface.GetMesh()->GetTriangleCount();
        }
        EXPECT_EQ(pSurfaces->size(), 1u);
        EXPECT_GT(nTriangles, 0u);
        EXPECT_FALSE(pAuto->isEnabled());
        EXPECT_FALSE(pAuto->toolTip().isEmpty());
        BackToStart(start);
    }
    for (const auto& row : ActingPanelRows()) {
        EXPECT_EQ(seen.count(row.first), 1u) << "row \"" << row.first << "\" names no enabled button";
    }
}

}  // namespace

namespace {

class CommandStateWindowTest : public MenuWalkWindowTest
{
public:
    using MenuWalkWindowTest::m_pBox;
    using MenuWalkWindowTest::m_pOther;
    using MenuWalkWindowTest::CollectAll;
    void OrbitByAltDrag()
    {
        QWidget* pViewport = m_pWindow->GetGraphicsView()->viewport();
        const QPoint from = pViewport->rect().center(), to = from + QPoint(40, 20);
        QTest::mousePress(pViewport, Qt::LeftButton, Qt::AltModifier, from);
        for (int k = 1; k <= 4; ++k) {
            const QPoint p = from + (to - from) * k / 4;
            QMouseEvent move(QEvent::MouseMove, p, pViewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::AltModifier);
            QApplication::sendEvent(pViewport, &move);
        }
        QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::AltModifier, to);
        QApplication::processEvents();
    }
    void PrepareWindow() { Prepare(); }
};

// Items found silent or misleading by users, one row each: what the user
// does and what must be seen.
struct CommandRow {
    const char* pName;
    void (*pCheck)(CommandStateWindowTest& test, MainWindow& window);
};

const CommandRow kCommandRows[] = {
    {"the menus show plain texts (Undo and Redo, no '|' parts)",
     [](CommandStateWindowTest& t, MainWindow& window) {
         EXPECT_EQ(window.GetAction(MainWindow::ActUndo)->text().toStdString(), "Undo");
         EXPECT_EQ(window.GetAction(MainWindow::ActRedo)->text().toStdString(), "Redo");
         std::vector<std::pair<QString, QAction*>> vItems;
         t.CollectAll(vItems);
         std::set<std::string> paths;
         for (const auto& item : vItems) {
             paths.insert(item.first.toStdString());
             EXPECT_FALSE(item.first.contains(QLatin1Char('|'))) << item.first.toStdString();
         }
         EXPECT_EQ(paths.count("Actions > Undo"), 1u);
         EXPECT_EQ(paths.count("Actions > Redo"), 1u);
     }},
    {"Clear Target is enabled only while there is a target",
     [](CommandStateWindowTest& t, MainWindow& window) {
         const std::shared_ptr<fc::Scene> pScene = window.GetSceneUIContext()->GetScene();
         QAction* pClear = window.GetAction(MainWindow::ActClearTarget);
         EXPECT_FALSE(pClear->isEnabled());
         pScene->SetProjectionTarget(t.m_pOther);
         EXPECT_TRUE(pClear->isEnabled());
         pClear->trigger();
         EXPECT_EQ(pScene->GetTargetSO(), nullptr);
         EXPECT_FALSE(pClear->isEnabled());
         // Set through the menu too.
         window.GetAction(MainWindow::ActSetTarget)->trigger();
         EXPECT_EQ(pClear->isEnabled(), pScene->GetTargetSO() != nullptr);
         pScene->ClearProjectionTarget();
         EXPECT_FALSE(pClear->isEnabled());
     }},
    {"Previous and Next View are enabled only while there is a kept view to go to",
     [](CommandStateWindowTest& t, MainWindow& window) {
         QAction* pPrevious = window.GetAction(MainWindow::ActPreviousView);
         QAction* pNext = window.GetAction(MainWindow::ActNextView);
         EXPECT_FALSE(pPrevious->isEnabled());
         EXPECT_FALSE(pNext->isEnabled());
         t.OrbitByAltDrag();
         EXPECT_TRUE(pPrevious->isEnabled());
         EXPECT_FALSE(pNext->isEnabled());
         pPrevious->trigger();
         EXPECT_TRUE(pNext->isEnabled());
         pNext->trigger();
         EXPECT_FALSE(pNext->isEnabled());
         EXPECT_TRUE(pPrevious->isEnabled());
     }},
    {"Shift+R after Flip Normals in one selection session starts Reduce on the flipped faces",
     [](CommandStateWindowTest&, MainWindow& window) {
         const std::shared_ptr<fc::ToolManager> pManager = window.GetSceneUIContext()->GetToolManager();
         QTest::keyClick(&window, Qt::Key_S);
         auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(pManager->GetActiveTool());
         ASSERT_NE(pSelection, nullptr);
         pSelection->SetSelection({0, 1}, true, fc::FaceSelectionTool::ReplaceSelection);
         window.GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
         window.GetAction(MainWindow::ActFlipNormals)->trigger();
         QApplication::processEvents();
         // The session goes on with the flipped faces selected.
         pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(pManager->GetActiveTool());
         ASSERT_NE(pSelection, nullptr);
         EXPECT_EQ(pSelection->GetSelection()->GetSelectionSet().size(), 2u);
         QTest::keyClick(&window, Qt::Key_R, Qt::ShiftModifier);
         QApplication::processEvents();
         EXPECT_EQ(pManager->GetActiveToolType(), fc::ToolTypeId::Reduce);
     }},
};

TEST_F(CommandStateWindowTest, EachCommandRowBehavesAsTheUserExpects)
{
    REQUIRE_DISPLAY();
    for (const CommandRow& row : kCommandRows) {
        SCOPED_TRACE(row.pName);
        PrepareWindow();
        row.pCheck(*this, *m_pWindow);
        m_pWindow->GetSceneUIContext()->GetToolManager()->CancelAllTools(true);
        TearDown();
        SetUp();
    }
}

}  // namespace
