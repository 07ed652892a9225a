// Diagnostic commands of the debug menu: the debug geometry emptied, the
// undo history written to the log or cleared, development switches flipped.

#include <QAction>

#include "Core/ActionHistory.h"
#include "base/DebugGeometry.h"
#include "libgui/SceneUIContext.h"
#include "qtui/MainWindow.h"
#include "qtui/UIManager.h"
#include "sys/DevelopmentSwitchRegistry.h"

namespace fc {

void MainWindow::OnDebugClearGeometry()
{
    // Boxes are not among the lists the command clears.
    lgDebugClearPoints();
    lgDebugClearLines();
    lgDebugClearSpheres();
    lgDebugClearCylinders();
}

void MainWindow::OnDebugClearHistory()
{
    if (m_pCurrentContext != nullptr) {
        m_pCurrentContext->GetActionHistory()->Clear();
    }
}

void MainWindow::OnDebugDumpHistory()
{
    if (m_pCurrentContext != nullptr) {
        m_pCurrentContext->GetActionHistory()->DumpHistory();
    }
}

void MainWindow::OnDevelopmentEnvironmentMenuItem()
{
    const auto* pAction = qobject_cast<const QAction*>(sender());
    if (pAction == nullptr) {
        return;
    }
    // The menu item is named after its switch; every flag of the name flips
    // together.
    const std::string sName = pAction->text().toStdString();
    DevelopmentSwitchRegistry& registry = DevelopmentSwitchRegistry::GetInstance();
    registry.Set(sName, !registry.Get(sName));
    UIManager::GetInstance()->updateActionBarForActiveSelection();
}

}  // namespace fc
