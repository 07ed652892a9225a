// The View menu's slots: camera history and re-centring, the display
// switches of the 3D view, and showing and hiding the selected objects.

#include <QAction>

#include "Core/MeshToolsContext.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/Config.h"
#include "sys/VisualSchemeManager.h"

namespace fc {

namespace {

// The switch follows the check mark Qt has just flipped; the view then
// redraws everything, since the switch changes what its caches hold.
void ApplyDisplaySwitch(GraphicsViewScene3D* pView, QAction* pItem, void (Config::*pSetter)(bool))
{
    if (pItem == nullptr) {
        return;
    }
    (Config::GetInstance()->*pSetter)(pItem->isChecked());
    if (pView != nullptr) {
        pView->InvalidateView(true);
    }
}

}  // namespace

void MainWindow::OnPreviousView()
{
    if (m_pScene3D != nullptr) {
        m_pScene3D->PreviousView();
    }
}

void MainWindow::OnNextView()
{
    if (m_pScene3D != nullptr) {
        m_pScene3D->NextView();
    }
}

void MainWindow::OnReCenterView()
{
    if (m_pScene3D != nullptr) {
        m_pScene3D->ReCenterView();
    }
}

void MainWindow::OnReCenterViewAtCursor()
{
    if (m_pScene3D != nullptr) {
        m_pScene3D->ReCenterViewAtCursor();
    }
}

void MainWindow::OnToggleWireframe()
{
    if (m_pScene3D != nullptr) {
        m_pScene3D->ToggleWireframe();
    }
}

void MainWindow::OnToggleBoundaryInfo()
{
    if (m_pScene3D != nullptr) {
        m_pScene3D->ToggleBoundaryInfo();
    }
}

void MainWindow::OnToggledShowGrid()
{
    ApplyDisplaySwitch(m_pScene3D, m_pShowGridItem, &Config::SetDrawGrid);
}

void MainWindow::OnToggledShowPrintbedFCView()
{
    ApplyDisplaySwitch(m_pScene3D, m_pShowPrinterBedItem, &Config::SetDrawPrintBed_FCView);
}

void MainWindow::OnToggledShowPrintbed()
{
    ApplyDisplaySwitch(m_pScene3D, m_pTogglePrinterBedItem, &Config::SetDrawPrintBed);
}

void MainWindow::OnToggledOrthoCamera()
{
    ApplyDisplaySwitch(m_pScene3D, m_pOrthographicViewItem, &Config::SetEnableOrthoCamera);
}

void MainWindow::OnToggledTransparentTarget()
{
    ApplyDisplaySwitch(m_pScene3D, m_pTransparentTargetItem, &Config::SetRenderTargetTransparent);
}

void MainWindow::OnToggleVisibilityCheckButton()
{
    emit onObjectsToggleVisibility(false);
}

void MainWindow::OnToggleVisibility()
{
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr) {
        return;
    }
    m_pCurrentContext->GetScene()->ToggleSelectionVisibility();
    // In print preparation the print tool follows, as for the eye button.
    OnObjectShownOrHidden();
    m_pScene3D->InvalidateView(true);
}

void MainWindow::OnShowAll()
{
    if (m_pScene3D != nullptr && m_pCurrentContext != nullptr) {
        m_pCurrentContext->GetScene()->ShowAllObjects();
        m_pScene3D->InvalidateView(true);
    }
    emit onObjectsToggleVisibility(true);
    OnObjectShownOrHidden();
}

void MainWindow::OnThemeSelected(QAction* pAction)
{
    if (VisualSchemeManager::GetInstance().SelectScheme(pAction->text().toStdString()) && m_pScene3D != nullptr) {
        m_pScene3D->SetColorScheme(VisualSchemeManager::GetInstance().GetScheme());
    }
    SyncThemeMenu();
}

}  // namespace fc
