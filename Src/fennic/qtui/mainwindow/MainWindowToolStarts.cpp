// The slots that start a tool on the scene's selection: each decides whether
// the tool may start now, which objects it gets and what happens to a tool
// that is already running, then hands the start to the current context's
// tool manager. The starts from a face selection hand the new tool the
// selected triangles and, for most tools, bring the face selection back with
// the tool's result when it is accepted.

#include <QAction>
#include <QCoreApplication>

#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/StandardToolInitializers.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolSequenceActions.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/SeparateShellsTool.h"
#include "SceneGraph/Scene.h"
#include "sg/LiveMeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "base/DebugAssert.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libraries/PolygonLibrary.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/mainwindow/MainWindowToolInitializers.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "qtui/files/FileCommandHost.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/UsageCaptureManager.h"
#include "tools/ExportVectorGraphicsTool.h"
#include "tools/LiveMesh_DuplicateInitializer.h"
#include "libgui/toolui/parts/MakePartTool.h"
#include "libgui/toolui/parts/MakePolygonTool.h"
#include "libgui/toolui/parts/MakeSolidPartTool.h"

namespace fc {

namespace {

// Looks the text up in the "QObject" translation context; tr() inside a MainWindow method searches
// under the window's own class instead.
QString Generic(const char* pText)
{
    return QCoreApplication::translate("QObject", pText);
}

// Heading and text are shown as passed, so the caller translates them; the button's caption alone
// is looked up here.
void ShowOkMessage(const QString& sHeading, const QString& sText)
{
    ShowModalMessageBox(sHeading, sText, ModalIconWarning, Generic("Ok"));
}

// The Export SVG tool's save dialog over the window, starting in the
// window's last save folder, which a written drawing moves on.
class WindowSVGDialogHost : public ExportVectorGraphicsTool::IDialogHost
{
public:
    QWidget* GetDialogParent() override { return MainWindow::PeekInstance(); }
    QString GetLastSaveFolder() override
    {
        // An empty folder is returned when there is no window or its document is not a
        // FileCommandHost, so the caller must accept an empty string.
        FileCommandHost* pHost = Document();
        return pHost != nullptr ? pHost->GetLastSaveFolder() : QString();
    }
    void SetLastSaveFolder(const QString& sFolder) override
    {
        if (FileCommandHost* pHost = Document()) {
            pHost->SetLastSaveFolder(sFolder);
        }
    }

private:
    // The host is looked up on each call and not kept, because the dialog host object is static
    // and can outlive a window. The pointer cast yields null for a document of another kind, and
    // both folder methods test for that.
    static FileCommandHost* Document()
    {
        MainWindow* pWindow = MainWindow::PeekInstance();
        return pWindow != nullptr ? dynamic_cast<FileCommandHost*>(&pWindow->GetDocument()) : nullptr;
    }
};

}  // namespace

// How one slot starts its tool.
struct MainWindow::DirectToolStart
{
    // How many objects must be selected. StartTool checks this before it touches a running tool,
    // so a refused start changes nothing.
    enum Count
    {
        AnyCount,
        ExactlyOne,   // else nothing
        AtLeastOne,   // else nothing
        AtLeastTwo,   // else the combine message
        AtMostOne     // else the separate-shells message
    };
    // Which part of the selection goes to the tool. With three objects selected, AllSelected hands
    // over three and FirstSelected the front one.
    enum Objects
    {
        AllSelected,
        FirstSelected,
        // Matches neither branch in StartTool, so the tool gets an empty list whatever is
        // selected.
        NoObjects
    };
    // What StartTool does with a running tool before the new one is activated.
    enum Running
    {
        LeaveRunning,
        // The active tool is accepted first, then whatever still runs is cancelled; EndAll cancels
        // without accepting.
        AcceptAndEndAll,
        EndAll
    };

    unsigned int nTool;
    // True asks the tool manager's CanActivateTool first and gives up silently when it refuses. A
    // slot that has already asked, such as OnBeginDuplicate, passes false.
    bool bGate;
    Count eCount;
    Objects eObjects;
    Running eRunning;
};

// Works in a fixed order: gate, selection count, object list, ending of running tools, activation.
// All refusals come before the running tool is ended, so a start that is turned down leaves the
// user's current work alone. The result is what the manager hands back, and null does not always
// mean a refusal: a one-shot tool has already finished by then, which is why StartSeparateShells
// catches its tool another way.
std::shared_ptr<Tool> MainWindow::StartTool(const DirectToolStart& start, ToolInitializer* pInitializer)
{
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    // The question is put while the old tool is still active, so the answer depends on that tool
    // too and not just on the scene.
    if (start.bGate && !pManager->CanActivateTool(start.nTool, nullptr)) {
        return nullptr;
    }
    // The list is held by value from before the running tool is accepted or cancelled. The new
    // tool therefore gets the objects that were selected when the command was given, even if
    // ending the old tool changes the selection.
    const ToolManager::ObjectList vSelection = pScene->GetSelection();
    const size_t nSelected = vSelection.size();
    switch (start.eCount) {
    case DirectToolStart::AnyCount:
        break;
    case DirectToolStart::ExactlyOne:
        if (nSelected != 1) {
            return nullptr;
        }
        break;
    case DirectToolStart::AtLeastOne:
        if (nSelected < 1) {
            return nullptr;
        }
        break;
    case DirectToolStart::AtLeastTwo:
        if (nSelected < 2) {
            ShowOkMessage(tr("Fennic"), tr("You must select at least two objects to combine"));
            return nullptr;
        }
        break;
    case DirectToolStart::AtMostOne:
        if (nSelected > 1) {
            ShowOkMessage(QStringLiteral("Separate Shells"), QStringLiteral("Cannot operate on multiple selections."));
            return nullptr;
        }
        break;
    }
    ToolManager::ObjectList vObjects;
    if (start.eObjects == DirectToolStart::AllSelected) {
        vObjects = vSelection;
    } else if (start.eObjects == DirectToolStart::FirstSelected && !vSelection.empty()) {
        // With AnyCount the selection may be empty; the test above then skips this line and the
        // tool is activated with an empty list.
        vObjects.push_back(vSelection.front());
    }
    // Accepting has to come before cancelling, since after CancelAllTools no tool would be left to
    // accept. LeaveRunning skips the whole step and leaves the running tool to ActivateTool.
    if (start.eRunning != DirectToolStart::LeaveRunning && pManager->HasActiveTool()) {
        if (start.eRunning == DirectToolStart::AcceptAndEndAll) {
            pManager->AcceptActiveTool();
        }
        pManager->CancelAllTools(true);
    }
    // The initializer stays the caller's. Callers pass the address of a local or a unique_ptr's
    // get(), so it has to live until this call returns and must not be deleted by the manager.
    return pManager->ActivateTool(start.nTool, vObjects, pInitializer, nullptr, false);
}

// Takes the context from its caller and does not ask CanActivateTool, which BooleanSlot does
// beforehand. False means the selection was not a pair and the user was told; true means the
// activation was attempted, not that a tool is now running.
bool MainWindow::BeginBoolean(const std::shared_ptr<SceneUIContext>& pContext, int nMode)
{
    if (pContext->GetScene()->GetSelection().size() != 2) {
        ShowOkMessage(Generic("Fennic"), Generic("Sorry, currently you can only apply a Boolean to a pair of objects."));
        return false;
    }
    const ToolManager::ObjectList vObjects = pContext->GetScene()->GetSelection();
    // A local is enough here: both of its hooks, before and after activation, run inside the
    // ActivateTool call below.
    BooleanInitializer initializer(nMode);
    pContext->GetToolManager()->ActivateTool(ToolTypeId::Boolean, vObjects, &initializer, nullptr, false);
    return true;
}

namespace {

// Shared body of the three boolean slots, which differ in nMode alone. It stays silent without a
// view or context or when the manager refuses the tool; a selection that is not a pair is reported
// by BeginBoolean.
void BooleanSlot(MainWindow& window, GraphicsViewScene3D* pView, int nMode)
{
    const std::shared_ptr<SceneUIContext> pContext = window.GetSceneUIContext();
    if (pView == nullptr || pContext == nullptr ||
        !pContext->GetToolManager()->CanActivateTool(ToolTypeId::Boolean, nullptr)) {
        return;
    }
    const bool bOK = window.BeginBoolean(pContext, nMode);
    lgASSERT(bOK);
}

}  // namespace

void MainWindow::OnBeginBooleanUnion()
{
    BooleanSlot(*this, m_pScene3D, 0);
}

void MainWindow::OnBeginBooleanDifference()
{
    BooleanSlot(*this, m_pScene3D, 1);
}

void MainWindow::OnBeginBooleanIntersection()
{
    BooleanSlot(*this, m_pScene3D, 2);
}

// ---- starts without a closing step ---------------------------------------------

#define FC_DIRECT_START(SLOT, TOOL, GATE, COUNT, OBJECTS, RUNNING)                                          \
    void MainWindow::SLOT()                                                                                 \
    {                                                                                                       \
        StartTool({ToolTypeId::TOOL, GATE, DirectToolStart::COUNT, DirectToolStart::OBJECTS,                \
                   DirectToolStart::RUNNING});                                                              \
    }

// Export SVG: the tool on the selection when its builder allows it.
void MainWindow::OnExportSVG()
{
    // Static, so that the address given to the tool class stays valid after this slot returns. It
    // has to be set before StartTool, so that the tool has its host from the moment it starts.
    static WindowSVGDialogHost s_DialogHost;
    ExportVectorGraphicsTool::SetDialogHost(&s_DialogHost);
    StartTool({ToolTypeId::ExportSVG, true, DirectToolStart::AnyCount, DirectToolStart::AllSelected,
               DirectToolStart::LeaveRunning});
}

// A row reads slot, tool, gate, count, objects, running. OnBeginCombine, for instance, asks the
// manager first, wants two or more objects or shows the combine message, hands over the whole
// selection and does not end a running tool itself. The generated slots drop the tool StartTool
// returns, so a start that needs a step afterwards cannot be a row here and is written out as its
// own method.
FC_DIRECT_START(OnBeginAlignSO, AlignSO, true, AnyCount, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginClearanceAnalysis, ClearanceAnalysis, true, AnyCount, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginCombine, Combine, true, AtLeastTwo, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginConvexDecomposition, ConvexDecomposition, false, AtLeastOne, AllSelected, EndAll)
FC_DIRECT_START(OnBeginCreateInteriorSurface, CreateInteriorSurface, true, AnyCount, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginCurveHandle, CurveHandle, true, ExactlyOne, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginDeviationAnalysis, DeviationAnalysis, true, AnyCount, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginExtractExteriorSurface, ExtractExteriorSurface, true, AnyCount, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginGenerateFaceGroups, GenerateFaceGroups, true, ExactlyOne, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginHollow, Hollow, true, AnyCount, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginInspector, Inspector, true, ExactlyOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginMakePattern, MakePattern, true, AnyCount, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginMakeSolid, MakeSolid, true, AnyCount, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginMeasuring, Measuring, true, AtLeastOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginMeshQuery, MeshQuery, true, ExactlyOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginMirror, Mirror, true, ExactlyOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginOrientationOptimization, Orientation, true, ExactlyOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginPrintBedLayout, PrintBedLayout, true, AnyCount, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginSliceAnalysis, SliceAnalysis, true, ExactlyOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginSmoothBrush, SmoothBrush, false, ExactlyOne, FirstSelected, AcceptAndEndAll)
FC_DIRECT_START(OnBeginSOPlaneCut, SimpleCutSO, true, AnyCount, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginSOTransform, TransformSO, true, AnyCount, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginSplitNonManifoldSurface, SplitNonManifoldSurface, true, AnyCount, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginStabilityAnalysis, Stability, true, ExactlyOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginStrengthAnalysis, Strength, true, ExactlyOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginThicknessAnalysis, ThicknessAnalysis, true, ExactlyOne, AllSelected, LeaveRunning)
FC_DIRECT_START(OnBeginUnifyPatches, UnifyPatches, false, AtLeastOne, AllSelected, EndAll)
FC_DIRECT_START(OnBeginUnwrap, Unwrap, true, ExactlyOne, FirstSelected, LeaveRunning)
FC_DIRECT_START(OnBeginUVLayout, UVLayout, false, ExactlyOne, FirstSelected, AcceptAndEndAll)
FC_DIRECT_START(OnBeginWeldCracks, WeldCracks, true, ExactlyOne, FirstSelected, LeaveRunning)

#undef FC_DIRECT_START

namespace {

// Keeps the tool the manager activates: a one-shot tool is applied and ended
// within the activation, which then hands back no tool.
class KeepStartedTool : public ToolInitializer
{
public:
    // Called during the activation, while a one-shot tool still exists. Copying the shared pointer
    // keeps the tool alive after the manager lets go of it, so its outcome can still be read.
    int32_t OnAfterActivate(const std::shared_ptr<Tool>& pTool) override
    {
        m_pTool = pTool;
        return Continue;
    }
    // Stays null when the start was refused before the activation reached the hook.
    std::shared_ptr<Tool> m_pTool;
};

}  // namespace

// Returns the tool even if it has already finished, so callers can ask it what it found. Null
// means no tool was activated; with two objects selected, for example, StartTool shows its message
// and the hook never runs.
std::shared_ptr<Tool> MainWindow::StartSeparateShells()
{
    KeepStartedTool started;
    // The returned pointer is ignored because it is null for a tool that ended within its
    // activation; the initializer's copy is the one to use.
    StartTool({ToolTypeId::SeparateShells, false, DirectToolStart::AtMostOne, DirectToolStart::AllSelected,
               DirectToolStart::AcceptAndEndAll},
              &started);
    return started.m_pTool;
}

// Shift+Y and the menu: the tool runs at once; an object of one shell is
// left as it was, and a box says so (the Edit palette's button reports
// through the UI manager instead).
void MainWindow::OnBeginSeparateShells()
{
    // A null tool means the start was refused. StartTool has then already shown its own message or
    // chosen to stay silent, so no second box appears here.
    const auto pTool = std::dynamic_pointer_cast<SeparateShellsTool>(StartSeparateShells());
    if (pTool != nullptr && pTool->FoundNothingToSeparate()) {
        ShowModalMessageBox(tr("Separate Shells"), tr("No multiple shells found."), ModalIconNone, tr("Ok"));
    }
}

// ---- starts with a closing step -------------------------------------------------

void MainWindow::OnBeginSelection()
{
    // Starting face selection is a step of its own: undoing the first stroke
    // keeps the tool with the selection it started with.
    if (StartTool({ToolTypeId::FaceSelection, false, DirectToolStart::ExactlyOne, DirectToolStart::FirstSelected,
                   DirectToolStart::AcceptAndEndAll}) != nullptr &&
        m_pCurrentContext != nullptr) {
        // Pushed once the tool is running, so that the guard lies between the start and the first
        // stroke. After a refused start there is no step to mark and none is pushed.
        m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
    }
}

void MainWindow::OnBeginStrokeSelection()
{
    // As for face selection: undoing the first stroke keeps the tool.
    if (StartTool({ToolTypeId::StrokeSelection, false, DirectToolStart::ExactlyOne, DirectToolStart::FirstSelected,
                   DirectToolStart::AcceptAndEndAll}) != nullptr &&
        m_pCurrentContext != nullptr) {
        // Pushed before the tip is shown, and only for a tool that really started.
        m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
        // The tool has no panel: the tip says what a drag does, and that it
        // leaves the face selection alone.
        UIManager::GetInstance()->UpdateToolTipWidget(
            tr("Drag across the object to draw a band along the stroke (C snaps it to creases). The band is not a "
               "face selection: use Select (S) to select faces."),
            false, false);
        // Leaves here so that the hint below is kept for starts that failed.
        return;
    }
    // Of the reasons for a failed start, only a wrong object count is explained. With exactly one
    // object selected the slot stays silent, because the hint would be wrong.
    if (m_pCurrentContext != nullptr && m_pCurrentContext->GetScene()->GetSelection().size() != 1) {
        UIManager::GetInstance()->UpdateToolTipWidget(tr("Select one object to stroke."), false, false);
    }
}

// Starting a brush is a step of its own, as for face selection: undoing the
// first stroke keeps the brush with the mesh it started on.
void MainWindow::OnBeginBrush()
{
    // With any other number of objects selected nothing changes.
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr ||
        m_pCurrentContext->GetScene()->GetSelection().size() != 1) {
        // StartTool tests the count as well, but the library panel below is switched whatever it
        // returns. Without this early return, pressing the key with two objects selected would
        // change the panel and start no brush.
        return;
    }
    const bool bStarted = StartTool({ToolTypeId::SurfaceBrush, false, DirectToolStart::ExactlyOne,
                                     DirectToolStart::FirstSelected, DirectToolStart::AcceptAndEndAll}) != nullptr;
    // The library panel offers the brush images, whether the brush started or not.
    ShowLibraryList(1);
    // Remembered only for a brush that started, so a refused start keeps the earlier value.
    // OnBeginVolBrush writes false to the same flag, which makes it tell which of the two brushes
    // was last in use.
    if (bStarted) {
        m_bLastBrushWasSurface = true;
        m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
    }
}

void MainWindow::OnBeginVolBrush()
{
    // No check of its own is needed first, since nothing here runs after a refused start. A
    // returned tool also proves that the context was not null, which the guard below relies on.
    if (StartTool({ToolTypeId::VolumeBrush, false, DirectToolStart::ExactlyOne, DirectToolStart::FirstSelected,
                   DirectToolStart::AcceptAndEndAll}) != nullptr) {
        m_bLastBrushWasSurface = false;
        m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
    }
}

void MainWindow::OnBeginStamp()
{
    // With any other number of objects selected nothing changes.
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr ||
        m_pCurrentContext->GetScene()->GetSelection().size() != 1) {
        // Needed for the same reason as in OnBeginBrush: the library panel below is switched even
        // if the tool does not start.
        return;
    }
    // A failed activation skips the guard alone; the panel still turns to the stamps.
    if (StartTool({ToolTypeId::Stamp, false, DirectToolStart::ExactlyOne, DirectToolStart::FirstSelected,
                   DirectToolStart::AcceptAndEndAll}) != nullptr) {
        m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
    }
    // The library panel offers the stamps.
    ShowLibraryList(2);
}

void MainWindow::OnBeginDuplicate()
{
    // The gate is asked here and not through StartTool, so that a refusal also skips the object
    // browser at the end.
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr ||
        !m_pCurrentContext->GetToolManager()->CanActivateTool(ToolTypeId::Duplicate, nullptr)) {
        return;
    }
    // The duplicate of a single live mesh is a snapshot.
    const Scene::ObjectList vSelection = m_pCurrentContext->GetScene()->GetSelection();
    // Declared outside the branch so that it lives through the activation. Left empty, its get()
    // is null and the tool starts without an initializer.
    std::unique_ptr<ToolInitializer> pInitializer;
    // The size test comes first and protects the access to element 0 when nothing is selected. Two
    // selected live meshes do not count as a single one, so they are duplicated without the
    // initializer.
    if (vSelection.size() == 1 && std::dynamic_pointer_cast<LiveMeshSO>(vSelection[0]) != nullptr) {
        pInitializer = std::make_unique<LiveMesh_DuplicateInitializer>();
    }
    // The gate is false because the manager was asked above. A running tool is not ended here.
    StartTool({ToolTypeId::Duplicate, false, DirectToolStart::AnyCount, DirectToolStart::AllSelected,
               DirectToolStart::LeaveRunning},
              pInitializer.get());
    // Runs whatever StartTool returned, so the browser opens even if no tool results.
    ShowObjectBrowser();
}

void MainWindow::OnBeginCreatePivot()
{
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr) {
        return;
    }
    // A pivot is placed on the area picked with the face selection when one
    // runs: its triangles are taken before the running tools end.
    CreateOrientedElementTool_SelectionInitializer initializer;
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    // The cast is null when no tool or another tool is active; the triangle list then stays empty
    // and the pivot starts without a picked area.
    if (const auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(pManager->GetActiveTool())) {
        initializer.m_Triangles = pSelection->GetSelectedTriangles();
    }
    // An empty list passes null in place of an initializer with nothing in it, so a face selection
    // without selected triangles starts the tool as if none had been running. The gate is still
    // asked while the face selection is active, because StartTool ends running tools only after
    // its checks.
    StartTool({ToolTypeId::CreatePivot, true, DirectToolStart::AnyCount, DirectToolStart::AllSelected,
               DirectToolStart::AcceptAndEndAll},
              initializer.m_Triangles.empty() ? nullptr : &initializer);
}

void MainWindow::OnConfigureSceneUnits()
{
    // In this context the view's hot box takes the place of the Units tool, and a running tool is
    // left as it is.
    if (IsPrxContextCurrent()) {
        if (m_pScene3D != nullptr) {
            m_pScene3D->ShowHotBox();
        }
        return;
    }
    // The tool gets no objects whatever is selected, and a running tool is accepted before it
    // starts.
    StartTool({ToolTypeId::Units, false, DirectToolStart::AnyCount, DirectToolStart::NoObjects,
               DirectToolStart::AcceptAndEndAll});
}

// ---- dispatching ------------------------------------------------------------------

void MainWindow::OnBeginPlaneCut()
{
    // The face cut is preferred whenever the manager allows it, otherwise the object cut is tried.
    // A null context also ends in the second branch, where StartTool returns at once. Both slots
    // ask the manager again for their own tool, so nothing starts if neither is allowed.
    if (m_pCurrentContext != nullptr &&
        m_pCurrentContext->GetToolManager()->CanActivateTool(ToolTypeId::FacePlanarCut, nullptr)) {
        OnBeginFacePlanarCut();
    } else {
        OnBeginSOPlaneCut();
    }
}

void MainWindow::OnBeginTransform()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    // The object transform is asked first, the reverse of OnBeginPlaneCut, so it wins if the
    // manager would allow both. If it allows neither, nothing happens.
    if (pManager->CanActivateTool(ToolTypeId::TransformSO, nullptr)) {
        OnBeginSOTransform();
    } else if (pManager->CanActivateTool(ToolTypeId::FaceTransform, nullptr)) {
        OnBeginFaceTransform();
    }
}

// ---- deleting ---------------------------------------------------------------------

void MainWindow::OnBeginDeleteSelected()
{
    // What is deleted depends on the running tool: the selected faces during a face selection, the
    // selected objects when no tool runs and the scene holds at least two. With any other tool
    // active, or with a single object and no tool, nothing is removed. If the scene ends up empty,
    // the window is put back into its state without a model.
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    if (pScene->GetObjects().empty()) {
        return;
    }
    // HasActiveTool is asked first so that the type is read only when there is a tool.
    if (pManager->HasActiveTool() && pManager->GetActiveToolType() == static_cast<int32_t>(ToolTypeId::FaceSelection)) {
        OnBeginDiscard();
        // The discard starts with NoRestore, so it does not bring the face selection back.
        // Starting the selection again lets the user pick and delete more faces straight away.
        OnBeginSelection();
    } else if (!pManager->HasActiveTool() && pScene->GetObjects().size() >= 2) {
        OnBeginDeleteSelectedObjects();
    }
    // The scene is read again because the deletion may have emptied it. With two objects, both
    // selected, the count goes from 2 to 0 and the steps below run; with one of them selected, one
    // remains and the slot ends here.
    if (!pScene->GetObjects().empty()) {
        return;
    }
    InitializeUI(false);
    UIManager::GetInstance()->DisableActionBar();
    // The slot toggles, so it is called only while the browser shows; otherwise it would open it.
    if (ObjectBrowserVisible()) {
        OnToggleObjectBrowser();
    }
    // The print bed is switched off only if its menu item exists and is checked.
    if (m_pShowPrinterBedItem != nullptr && m_pShowPrinterBedItem->isChecked()) {
        Config::GetInstance()->SetDrawPrintBed_FCView(false);
    }
    if (fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance()) {
        pDialog->ShowOverView(true);
    }
}

void MainWindow::OnBeginDeleteSelectedObjects()
{
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    // Held by value, so the loop walks a fixed list even if removing an object changes the scene's
    // own selection.
    const Scene::ObjectList vSelection = pScene->GetSelection();
    for (const auto& pObject : vSelection) {
        pScene->RemoveSceneObject(pObject);
    }
    UsageCaptureManager::GetInstance()->ToolStarted(QStringLiteral("OnDeleteSelectedObjects"));
    // Pushed once after the loop, so the removals of one command are not split from each other by
    // a guard. Deleting three objects gives three removals and one guard.
    m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
    m_pScene3D->InvalidateView(true);
}

// ---- starts from the face selection ---------------------------------------------

void MainWindow::BeginToolFromFaceSelection(const std::shared_ptr<SceneUIContext>& pContext, unsigned int nTool,
                                            const std::shared_ptr<ToolSequenceAction>& pSequenceAction,
                                            std::unique_ptr<ToolInitializer> pExtraInitializer)
{
    // Starts nTool on the faces picked in the running face selection. It needs the manager's
    // consent, an active FaceSelectionTool and exactly one selected object, and returns silently
    // if one of these is missing. The function returns nothing, so slots that need the started
    // tool or must report a refusal, such as OnBeginMakePolygon, repeat these steps themselves.
    const std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    if (!pManager->CanActivateTool(nTool, nullptr)) {
        return;
    }
    // The selection tool has to be fetched before the activation, while it is still the active
    // one. The shared pointer keeps it alive until this function returns.
    const auto pSelectionTool = std::dynamic_pointer_cast<FaceSelectionTool>(pManager->GetActiveTool());
    if (pSelectionTool == nullptr) {
        return;
    }
    const ToolManager::ObjectList vSelection = pContext->GetScene()->GetSelection();
    if (vSelection.size() != 1) {
        return;
    }
    // Lives on the stack through the activation. The selected triangles go in first and the
    // command's own setting after them.
    ToolInitializerSequence sequence;
    sequence.Add(new FromFaceSelectionTool_Initializer(pSelectionTool));
    // release() gives the pointer away, so from here on the sequence is responsible for it.
    // OnBeginClearFaceGroup supplies such an extra initializer; a start without one hands Add a
    // null pointer.
    sequence.Add(pExtraInitializer.release());
    // A null pSequenceAction means that nothing is queued to bring the face selection back.
    pManager->ActivateTool(nTool, vSelection, &sequence, pSequenceAction, false);
}

namespace {

// Says whether a start carries a RestoreSelectionSequenceAction. The face selection tool is no
// longer the active one once the new tool runs, so without that action it does not come back by
// itself.
enum AfterSelectionStart
{
    NoRestore,
    RestoreSelection
};

// A face-selection start of the window: silent without the 3D view.
void StartFromFaceSelection(MainWindow& window, unsigned int nTool, AfterSelectionStart eAfter,
                            std::unique_ptr<ToolInitializer> pExtraInitializer = nullptr)
{
    const std::shared_ptr<SceneUIContext> pContext = window.GetSceneUIContext();
    if (window.GetGraphicsViewScene() == nullptr || pContext == nullptr) {
        return;
    }
    // Stays null for NoRestore and is passed on as such. A new action is made for each start, so
    // no two starts share one.
    std::shared_ptr<ToolSequenceAction> pRestore;
    if (eAfter == RestoreSelection) {
        pRestore = std::make_shared<RestoreSelectionSequenceAction>();
    }
    window.BeginToolFromFaceSelection(pContext, nTool, pRestore, std::move(pExtraInitializer));
}

}  // namespace

// Convert to Stamp: the make-polygon tool on the face selection; its polygons
// go to the current polygon library. A region without one suitable boundary
// loop refuses to start, and the user is told.
void MainWindow::OnBeginMakePolygon()
{
    // The context and tools are checked here and not by BeginToolFromFaceSelection, because the
    // slot needs the started tool to connect to its signal and to tell a refused selection apart
    // from a command that was not available.
    const std::shared_ptr<SceneUIContext> pContext = GetSceneUIContext();
    if (GetGraphicsViewScene() == nullptr || pContext == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    if (!pManager->CanActivateTool(MakePolygonTool::TypeID, nullptr)) {
        return;
    }
    const auto pSelectionTool = std::dynamic_pointer_cast<FaceSelectionTool>(pManager->GetActiveTool());
    const ToolManager::ObjectList vSelection = pContext->GetScene()->GetSelection();
    // Not a failure worth a message: without a face selection on exactly one object the command
    // simply does not apply.
    if (pSelectionTool == nullptr || vSelection.size() != 1) {
        return;
    }
    ToolInitializerSequence sequence;
    sequence.Add(new FromFaceSelectionTool_Initializer(pSelectionTool));
    // The null sequence action means that the face selection is not queued to return after this
    // tool. The cast turns both a null result and a tool of another kind into null.
    const auto pTool = std::dynamic_pointer_cast<MakePolygonTool>(
        pManager->ActivateTool(MakePolygonTool::TypeID, vSelection, &sequence, nullptr, false));
    if (pTool == nullptr) {
        ShowModalMessageBox(tr("Fennic"),
                            tr("Make Stamp failed to initialize. Most likely your selection does not have any "
                               "suitable boundary loops."),
                            ModalIconWarning, tr("Ok"));
        return;
    }
    // The library is chosen once, at the start, so switching to another one while the tool runs
    // does not redirect its polygons. The weak pointer keeps the connection from holding the
    // library alive; if it is gone when a polygon arrives, the handler does nothing.
    const std::weak_ptr<PolygonLibrary> pLibrary = LibraryManager::GetInstance()->GetCurrentPolygonLibrary();
    pTool->GetPolygonMadeSignal().Connect([pLibrary](const xgm::PolygonPart& part, const std::string& sFilename) {
        if (const std::shared_ptr<PolygonLibrary> pCurrent = pLibrary.lock()) {
            pCurrent->AddGeneratedPart(part, sFilename);
        }
    });
    // The stamp is made from a part: the part list shows.
    ShowLibraryList(0);
}

namespace {

// The part library that made parts go to: the current one when it is a user
// library, else the first user library, which becomes current.
std::shared_ptr<PartLibrary> UserPartLibrary()
{
    // A library type of 0 marks one that is not the user's. The call can change the current
    // library, so it belongs after a start has succeeded.
    LibraryManager* pManager = LibraryManager::GetInstance();
    std::shared_ptr<PartLibrary> pCurrent = pManager->GetCurrentPartLibrary();
    // A user library that is already current is returned as it is, and its open folder is not
    // changed.
    if (pCurrent != nullptr && pCurrent->GetLibraryType() != 0) {
        return pCurrent;
    }
    // Null entries are skipped, and the first match in list order wins.
    for (const std::shared_ptr<PartLibrary>& pLibrary : pManager->GetPartLibraries()) {
        if (pLibrary != nullptr && pLibrary->GetLibraryType() != 0) {
            pManager->SetCurrentPartLibrary(pLibrary);
            // Parts the user makes go to their own folder of the library.
            pLibrary->SetCurrentFolder(QStringLiteral("My Parts"));
            return pLibrary;
        }
    }
    // Reached when no user library was found. The result is then the current library of type 0, or
    // null, which the caller turns into an empty weak pointer.
    return pCurrent;
}

// Starts one of the two part-making tools on the face selection and sends the
// parts it makes to the user part library; a tool that refuses the selection
// is told with sRefusal.
template <class TTool>
void StartPartMaker(MainWindow& window, const QString& sRefusal)
{
    // Follows the same steps as OnBeginMakePolygon, with three differences: the face selection
    // returns when the tool is accepted, the parts go to a part library, and the refusal text
    // comes from the slot. TTool has to offer TypeID and GetPartMadeSignal.
    const std::shared_ptr<SceneUIContext> pContext = window.GetSceneUIContext();
    if (window.GetGraphicsViewScene() == nullptr || pContext == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    // Asked before the selection is looked at. A refusal here is silent, unlike a failed
    // activation further down, which shows sRefusal.
    if (!pManager->CanActivateTool(TTool::TypeID, nullptr)) {
        return;
    }
    const auto pSelectionTool = std::dynamic_pointer_cast<FaceSelectionTool>(pManager->GetActiveTool());
    const ToolManager::ObjectList vSelection = pContext->GetScene()->GetSelection();
    if (pSelectionTool == nullptr || vSelection.size() != 1) {
        return;
    }
    ToolInitializerSequence sequence;
    sequence.Add(new FromFaceSelectionTool_Initializer(pSelectionTool));
    // The restore action is handed over together with the start, since the selection tool stops
    // being the active tool in the course of this call.
    const auto pTool = std::dynamic_pointer_cast<TTool>(pManager->ActivateTool(
        TTool::TypeID, vSelection, &sequence, std::make_shared<RestoreSelectionSequenceAction>(), false));
    if (pTool == nullptr) {
        ShowModalMessageBox(MainWindow::tr("Fennic"), sRefusal, ModalIconWarning, MainWindow::tr("Ok"));
        return;
    }
    // Fetched only after the tool has started, because UserPartLibrary may switch the current
    // library and a refused start should leave it alone. Later changes of the current library do
    // not affect this tool's parts.
    const std::weak_ptr<PartLibrary> pLibrary = UserPartLibrary();
    // The library gets the part before the UI is told, so that the panel can find it when it
    // reacts. If the library no longer exists, both steps are skipped.
    pTool->GetPartMadeSignal().Connect([pLibrary](const xgm::MeshPart& part, const std::string& sFilename) {
        if (const std::shared_ptr<PartLibrary> pTarget = pLibrary.lock()) {
            pTarget->AddPart(part, sFilename);
            UIManager::GetInstance()->PartLibraryPartAppended(part, sFilename);
        }
    });
    window.ShowLibraryList(0);
}

}  // namespace

// Convert to Open Part and Convert to Solid Part: the part tools on the face
// selection; their parts go to the user part library.
void MainWindow::OnBeginMakePart()
{
    // The two part slots share all their steps and differ in the tool type and the refusal text.
    StartPartMaker<MakePartTool>(*this, tr("Make Part failed to initialize. Most likely your selection does not have "
                                           "any suitable boundary loops."));
}

void MainWindow::OnBeginMakeSolidPart()
{
    StartPartMaker<MakeSolidPartTool>(
        *this, tr("Make Solid Part failed to initialize. The selection could not be closed into a solid: its rim "
                  "loops cannot be filled."));
}

// TOOL is written with its ToolTypeId prefix here, whereas FC_DIRECT_START adds the prefix itself.
#define FC_SELECTION_START(SLOT, TOOL, AFTER) \
    void MainWindow::SLOT() { StartFromFaceSelection(*this, TOOL, AFTER); }

// A row reads slot, tool, and whether the face selection returns. OnBeginReduce, for example,
// hands its triangles to the Reduce tool and queues the selection to come back, while OnBeginHair
// queues nothing. The slots need a running face selection on one object and do nothing otherwise,
// which lets OnBeginPlaneCut and OnBeginTransform call them after asking the manager.
FC_SELECTION_START(OnBeginBridge, ToolTypeId::Bridge, RestoreSelection)
FC_SELECTION_START(OnBeginCreateFaceGroup, ToolTypeId::CreateFaceGroup, NoRestore)
FC_SELECTION_START(OnBeginDeform, ToolTypeId::Deform, RestoreSelection)
FC_SELECTION_START(OnBeginExtract, ToolTypeId::Extract, RestoreSelection)
FC_SELECTION_START(OnBeginExtrude, ToolTypeId::Extrude, RestoreSelection)
FC_SELECTION_START(OnBeginFacePlanarCut, ToolTypeId::FacePlanarCut, NoRestore)
FC_SELECTION_START(OnBeginFaceTransform, ToolTypeId::FaceTransform, RestoreSelection)
FC_SELECTION_START(OnBeginFaceVariationalMove, ToolTypeId::FaceVariationalMove, RestoreSelection)
FC_SELECTION_START(OnBeginFitPrimitive, ToolTypeId::FitPrimitive, RestoreSelection)
FC_SELECTION_START(OnBeginHair, ToolTypeId::Hair, NoRestore)
FC_SELECTION_START(OnBeginHandle, ToolTypeId::Handle, RestoreSelection)
FC_SELECTION_START(OnBeginJoinBoundary, ToolTypeId::JoinBoundary, RestoreSelection)
FC_SELECTION_START(OnBeginOffset, ToolTypeId::Offset, RestoreSelection)
FC_SELECTION_START(OnBeginReduce, ToolTypeId::Reduce, RestoreSelection)
FC_SELECTION_START(OnBeginRemesh, ToolTypeId::Remesh, RestoreSelection)
FC_SELECTION_START(OnBeginReplace, ToolTypeId::Replace, RestoreSelection)
FC_SELECTION_START(OnBeginSetUV, ToolTypeId::SetUV, RestoreSelection)
FC_SELECTION_START(OnBeginSmooth, ToolTypeId::Smooth, RestoreSelection)
FC_SELECTION_START(OnBeginSmoothBoundary, ToolTypeId::SmoothBoundary, RestoreSelection)
FC_SELECTION_START(OnBeginStitchBoundary, ToolTypeId::StitchBoundary, NoRestore)

#undef FC_SELECTION_START

void MainWindow::OnBeginAlignToTarget()
{
    // StartFromFaceSelection makes this check too, but the scene is read before it is called.
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr) {
        return;
    }
    // Tested before the face selection is, so the user hears of a missing target even when no
    // faces are being selected.
    if (m_pCurrentContext->GetScene()->GetTargetSO() == nullptr) {
        ShowOkMessage(tr("No target surface set"),
                      tr("Please set target surface using the Object Browser or the Actions menu."));
        return;
    }
    StartFromFaceSelection(*this, ToolTypeId::AlignToTarget, RestoreSelection);
}

void MainWindow::OnBeginAttractToTarget()
{
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    // The object count is tested before the target. With one object and no target, the user is
    // told about the missing second object first, since setting a target alone would not be
    // enough.
    if (pScene->GetObjects().size() < 2) {
        ShowOkMessage(tr("Not enough objects"),
                      tr("Surfaces can only be attracted towards different surfaces present in the scene."));
        return;
    }
    // Having two objects does not make one of them the target, so this needs its own test and
    // message.
    if (pScene->GetTargetSO() == nullptr) {
        ShowOkMessage(tr("No target surface set"),
                      tr("Please set target surface using the Object Browser or the Actions menu."));
        return;
    }
    StartFromFaceSelection(*this, ToolTypeId::AttractToTarget, RestoreSelection);
}

void MainWindow::OnBeginClearFaceGroup()
{
    // Runs the same tool as OnBeginCreateFaceGroup. The extra initializer is what turns it into a
    // clear command, by setting the group to 0 before and after the activation.
    StartFromFaceSelection(*this, ToolTypeId::CreateFaceGroup, NoRestore,
                           std::make_unique<SetClearGroupTool_Initializer>());
}

void MainWindow::OnBeginDiscard()
{
    // Also the first step of OnBeginDeleteSelected, which starts the face selection again itself
    // because this start does not restore it.
    StartFromFaceSelection(*this, ToolTypeId::Discard, NoRestore);
    // The view is redrawn even if the start was refused, as StartFromFaceSelection does not report
    // back. The pointer is tested because that function also returns quietly without a view.
    if (m_pScene3D != nullptr) {
        m_pScene3D->InvalidateView(true);
    }
}

// The flipped faces stay selected and the selection session goes on, so
// that the next command (Reduce by Shift+R, say) finds them.
void MainWindow::OnBeginFlipNormals()
{
    // The restore action is what keeps the flipped faces selected; with NoRestore, as in
    // OnBeginDiscard, the session would not be queued to return.
    StartFromFaceSelection(*this, ToolTypeId::FlipNormals, RestoreSelection);
    if (m_pScene3D != nullptr) {
        m_pScene3D->InvalidateView(true);
    }
}

void MainWindow::OnBeginSeparate()
{
    // Tested here as well so that the object browser does not open without a view. With a view it
    // opens whether or not the tool started.
    if (m_pScene3D == nullptr) {
        return;
    }
    StartFromFaceSelection(*this, ToolTypeId::Separate, NoRestore);
    ShowObjectBrowser();
}

void MainWindow::OnBeginTestPythonMeshEdit()
{
    // Rules out an empty selection only. Two selected objects pass this test and are turned away
    // later by BeginToolFromFaceSelection, which wants exactly one.
    if (m_pCurrentContext == nullptr || m_pCurrentContext->GetScene()->GetSelection().empty()) {
        return;
    }
    StartFromFaceSelection(*this, ToolTypeId::PythonMeshEdit, NoRestore);
}

}  // namespace fc
