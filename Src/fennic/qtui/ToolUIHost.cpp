/*
 * Forwards requests declared in a libgui header to the UIManager singleton, so that callers need
 * to include neither the manager nor the main window. Nothing is stored here; the print context
 * question goes to a free function instead of the manager.
 */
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

void ShowTip(const QString& sText)
{
    if (UIManager* pUIManager = UIManager::GetInstance()) {
        pUIManager->UpdateToolTipWidget(sText, false, false);
    }
}

void HideTip(const QString& sText)
{
    if (UIManager* pUIManager = UIManager::GetInstance()) {
        pUIManager->HideToolTipWidget(sText);
    }
}

}  // namespace ToolUIHost
}  // namespace fc
