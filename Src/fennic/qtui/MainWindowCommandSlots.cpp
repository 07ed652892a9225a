// Slots of commands whose features are not built yet. Each exists, so that
// the actions and menus are connected to their final slots, and does nothing
// until its feature comes.

#include "qtui/MainWindow.h"

namespace fc {

// File commands.
void MainWindow::OnExportSVG() {}

// Online, help, feedback and diagnostic commands.
void MainWindow::OnVelto() {}
void MainWindow::OnSaveToMarketPlace() {}
void MainWindow::OnSaveCopyToMarketPlace() {}
void MainWindow::OnSendToVeltoDesign() {}
void MainWindow::OnPreferences() {}
void MainWindow::OnShowFennicLog() {}
void MainWindow::OnShowAboutBox() {}
void MainWindow::OnReportBug() {}
void MainWindow::OnSignIn() {}
void MainWindow::OnSignOut() {}
void MainWindow::OnGoPremium() {}
void MainWindow::OnGoPremiumAfterLogIn() {}
void MainWindow::OnMyProjects() {}
void MainWindow::OnMore() {}
void MainWindow::OnConfigureProxy() {}
void MainWindow::OnInitializeUpgradeCheck() {}

// Hot keys.
void MainWindow::OnHotKey_O() {}

// Tool starts from a face selection.
void MainWindow::OnBeginSetUV() {}
void MainWindow::OnBeginTestPythonMeshEdit() {}
void MainWindow::OnBeginFlipNormals() {}
void MainWindow::OnBeginCreateFaceGroup() {}
void MainWindow::OnBeginClearFaceGroup() {}
void MainWindow::OnBeginReplace() {}
void MainWindow::OnBeginAlignToTarget() {}
void MainWindow::OnBeginAttractToTarget() {}
void MainWindow::OnBeginReduce() {}
void MainWindow::OnBeginRemesh() {}
void MainWindow::OnBeginExtrude() {}
void MainWindow::OnBeginExtract() {}
void MainWindow::OnBeginOffset() {}
void MainWindow::OnBeginBridge() {}
void MainWindow::OnBeginHandle() {}
void MainWindow::OnBeginHair() {}
void MainWindow::OnBeginJoinBoundary() {}
void MainWindow::OnBeginStitchBoundary() {}
void MainWindow::OnBeginSmooth() {}
void MainWindow::OnBeginSmoothBoundary() {}
void MainWindow::OnBeginDeform() {}
void MainWindow::OnBeginFaceVariationalMove() {}
void MainWindow::OnBeginMakePart() {}
void MainWindow::OnBeginMakeSolidPart() {}
void MainWindow::OnBeginFitPrimitive() {}
void MainWindow::OnBeginMakePolygon() {}
void MainWindow::OnBeginSeparate() {}
void MainWindow::OnBeginFacePlanarCut() {}
void MainWindow::OnBeginFaceTransform() {}
void MainWindow::OnBeginDiscard() {}

// Selection, copy, target surface and the running tool.
void MainWindow::OnSetTargetSurface() {}
void MainWindow::OnClearTargetSurface() {}
void MainWindow::OnSelectAll() {}
void MainWindow::OnExpandSelectionOneRing() {}
void MainWindow::OnContractSelectionOneRing() {}
void MainWindow::OnInvertConnected() {}
void MainWindow::OnExpandToConnected() {}
void MainWindow::OnExpandToConnectedGroups() {}
void MainWindow::OnExpandToSameGroups() {}
void MainWindow::OnSelectVisible() {}
void MainWindow::OnCopy() {}
void MainWindow::OnAnalyzeMassProperties() {}
void MainWindow::OnListParametersForCurrentTool() {}

}  // namespace fc
