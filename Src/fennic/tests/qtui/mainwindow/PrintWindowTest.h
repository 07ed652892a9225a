#pragma once
// A main window for one print-preparation test over the fake flat API: the
// fake's printers, the printer database and the print tool's carry-over
// reset before and after; the 3D Print button, the menu items, the running
// print tool.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>

#include "Core/ToolManager.h"
#include "FakeBwx.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintersData.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"

namespace fc {
namespace test {

class PrintWindowTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The settings store keeps in memory what earlier cases set (Basic
        // Rendering, the locale, stored answers), and a fresh settings file
        // is read over that: each case starts from the defaults, as a first
        // start does.
        Config::GetInstance()->SetDefaults();
        Config::GetInstance()->RestoreConfig();
        FakeBwx::Get().Reset();
        PrintersData::DiscardInstance();
        prx::PRXTool::DiscardStateSnapshot();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        PrintersData::DiscardInstance();
        FakeBwx::Get().Reset();
    }

    QToolbarButton* PrintButton()
    {
        for (QToolbarButton* pButton : Window()->findChildren<QToolbarButton*>()) {
            if (pButton->toolTip() == QStringLiteral("3D Print")) {
                return pButton;
            }
        }
        return nullptr;
    }
    /// The item of the menu bar's menu, as the menu about to show has it.
    QAction* MenuItem(const QString& sMenu, const QString& sText)
    {
        for (QAction* pMenu : Window()->menuBar()->actions()) {
            if (pMenu->text() == sMenu && pMenu->menu() != nullptr) {
                emit pMenu->menu()->aboutToShow();
                for (QAction* pItem : pMenu->menu()->actions()) {
                    if (pItem->text() == sText) {
                        return pItem;
                    }
                }
            }
        }
        return nullptr;
    }
    QAction* PrintMenuItem(const QString& sText) { return MenuItem(QStringLiteral("Print"), sText); }
    std::shared_ptr<prx::PRXTool> PrintTool()
    {
        return std::dynamic_pointer_cast<prx::PRXTool>(Window()->GetSceneUIContext()->GetToolManager()->GetActiveTool());
    }
};

}  // namespace test
}  // namespace fc
