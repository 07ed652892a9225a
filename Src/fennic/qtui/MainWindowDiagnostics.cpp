// Diagnostic commands of the debug menu: the debug geometry emptied, the
// undo history written to the log or cleared.

#include "Core/ActionHistory.h"
#include "base/DebugGeometry.h"
#include "libgui/SceneUIContext.h"
#include "qtui/MainWindow.h"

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

}  // namespace fc
