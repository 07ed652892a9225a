// Slots of commands whose features are not built yet. Each exists, so that
// the actions and menus are connected to their final slots, and does nothing
// until its feature comes.

#include "qtui/mainwindow/MainWindow.h"

namespace fc {

// File commands.
void MainWindow::OnExportSVG() {}

// Online, help, feedback and diagnostic commands.
void MainWindow::OnVelto() {}
void MainWindow::OnSaveToMarketPlace() {}
void MainWindow::OnSaveCopyToMarketPlace() {}
void MainWindow::OnSignOut() {}
void MainWindow::OnGoPremium() {}
void MainWindow::OnGoPremiumAfterLogIn() {}
void MainWindow::OnMyProjects() {}
void MainWindow::OnMore() {}

// Making parts, solid parts and polygons from a face selection.
void MainWindow::OnBeginMakePart() {}
void MainWindow::OnBeginMakeSolidPart() {}
void MainWindow::OnBeginMakePolygon() {}

// Copy and the running tool.
void MainWindow::OnCopy() {}
void MainWindow::OnAnalyzeMassProperties() {}
void MainWindow::OnListParametersForCurrentTool() {}

}  // namespace fc
