#include "libgui/toolui/ToolUIHost.h"

#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"

namespace fc {
namespace ToolUIHost {

void SymmetryPlaneAccepted()
{
    if (UIManager* pUIManager = UIManager::GetInstance()) {
        pUIManager->OnSymmetryCustomPLaneAccept();
    }
}

void OverhangSupportsChanged(bool bSupportsExist)
{
    if (UIManager* pUIManager = UIManager::GetInstance()) {
        pUIManager->UpdateOverhangPanelButtons(bSupportsExist);
    }
}

bool IsPrintContextCurrent()
{
    return IsPrxContextCurrent();
}

}  // namespace ToolUIHost
}  // namespace fc
