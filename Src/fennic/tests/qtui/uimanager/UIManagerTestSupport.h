#pragma once
// The UI manager's tests: a shown main window with its action bar, fake
// tools under chosen ids in the modelling context, box objects in the scene
// and the analytics commands caught.

#include <QCoreApplication>
#include <QEvent>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/widgets/IFocusedTextEntryWidget.h"
#include "sys/AnalyticsSignals.h"
#include "sys/PanelModes.h"

namespace fc {
namespace test {

/// The UI manager reports and takes panel modes by number.
constexpr int Number(PanelMode eMode)
{
    return static_cast<int>(eMode);
}

class UIManagerTest : public WindowTest
{
protected:
    void TearDown() override
    {
        IFocusedEntryReset();
        WindowTest::TearDown();
    }

    // The window with its action bar and the interface enabled.
    MainWindow* Prepare()
    {
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        m_pManager = pWindow->GetSceneUIContext()->GetToolManager();
        m_pScene = pWindow->GetSceneUIContext()->GetScene();
        UI()->EnableUI();
        return pWindow;
    }
    static UIManager* UI() { return UIManager::GetInstance(); }

    // A fake builder under the id.
    std::shared_ptr<FakeBuilder> AddTool(int nType, bool bAcceptCancel = true, int nCancel = ToolActionClose)
    {
        ToolSpec spec;
        spec.nType = nType;
        spec.nCancel = nCancel;
        auto pBuilder = std::make_shared<FakeBuilder>(spec, nullptr);
        pBuilder->m_bUsesAcceptCancel = bAcceptCancel;
        m_pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(nType));
        m_pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(nType), pBuilder);
        m_Builders[nType] = pBuilder;
        return pBuilder;
    }
    std::shared_ptr<Tool> Start(int nType)
    {
        return m_pManager->ActivateTool(static_cast<unsigned int>(nType), m_pScene->GetSelection(), nullptr, nullptr,
                                        false);
    }
    // n box objects, the first nVisible visible, all selected.
    void Objects(size_t n, size_t nVisible)
    {
        while (m_pScene->GetObjects().size() < n) {
            m_pScene->AddSceneObject(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
        }
        m_pScene->ClearSelection();
        for (size_t i = 0; i < n; ++i) {
            m_pScene->GetObjects()[i]->SetVisible(i < nVisible);
            m_pScene->SelectObject(m_pScene->GetObjects()[i], false, false);
        }
    }
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void IFocusedEntryReset() { IFocusedTextEntryWidget::SetFocused(nullptr); }

    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<Scene> m_pScene;
    std::map<int, std::shared_ptr<FakeBuilder>> m_Builders;
};

// The analytics commands sent while it lives.
class CommandSink
{
public:
    CommandSink()
        : m_Plain(kelGA::CommandSignal().Connect([this](const std::string& s) { vCommands.push_back(s); })),
          m_WithParams(kelGA::CommandWithParamsSignal().Connect(
              [this](const std::string& s, const kelGA::CMD_PARAMS&) { vCommands.push_back(s); }))
    {
    }
    std::vector<std::string> vCommands;

private:
    xgm::ScopedSignalConnection m_Plain;
    xgm::ScopedSignalConnection m_WithParams;
};

}  // namespace test
}  // namespace fc
