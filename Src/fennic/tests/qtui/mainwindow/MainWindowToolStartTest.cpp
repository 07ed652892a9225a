// The tool-start slots on the window's tool manager with fake builders under
// the real tool ids: the gate, the selection count and its message, the
// objects handed over, what happens to a running tool; the starts from the
// face selection with the hand-over of its triangles and the selection
// brought back after the tool; deleting objects down to the empty scene; the
// plane-cut and transform dispatch; and the hot keys that start tools, edit
// the face selection or step the running tool's settings.

#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrushTools/IStamp.h"
#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolParameter.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "CreationTools/CreateOrientedElementTool.h"
#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/DuplicateSOTool.h"
#include "EditTools/IBoolean.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/IExtrude.h"
#include "EditTools/IOffset.h"
#include "EditTools/IReduce.h"
#include "EditTools/ISmoothBoundary.h"
#include "EditTools/ISmoother.h"
#include "EditTools/ISurfaceCut.h"
#include "SelectionTools/IExtract.h"
#include "mesh/core/IMesh.h"
#include "sg/LiveMeshSO.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/UIManager.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::MainWindow;
using fc::test::FakeBuilder;
using fc::test::FakeTool;

// Records every box and presses its only button.
class RecordingBoxes : public fc::IModalBoxPresenter
{
public:
    // Installs this object as the process-wide presenter and keeps the one it displaced, which the
    // destructor puts back. Recorders therefore nest: a second one in an inner scope takes the
    // boxes until that scope ends, and they must be destroyed in the reverse order of their
    // creation.
    RecordingBoxes() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~RecordingBoxes() override { fc::SetModalBoxPresenter(m_pPrevious); }
    int Run(const fc::ModalBoxRequest& request) override
    {
        // The three lists grow together, so one index describes one box. The captions are joined
        // with '|', so a box with a second button would read like "Ok|Cancel" and fail a
        // comparison with "Ok".
        vHeadings.push_back(request.sHeading.toStdString());
        vTexts.push_back(request.sText.toStdString());
        vButtons.push_back(request.vCaptions.join(QLatin1Char('|')).toStdString());
        // The presenter's answer: 0 stands for the first caption, so the slot that opened the box
        // goes on at once instead of waiting for a user.
        return 0;
    }
    std::vector<std::string> vHeadings;
    std::vector<std::string> vTexts;
    std::vector<std::string> vButtons;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

// How many objects must be selected for a slot to start its tool; CountMet turns each value into a
// test on the number.
enum Count { Any, One, AtLeastOne, AtLeastTwo, AtMostOne, Pair };
// Which objects the builder must receive: the whole selection in its order, just the front of it,
// or an empty list even when something is selected.
enum Objects { All, First, None };
// What a slot does to a tool already running: keep it on the stack below the new one, apply it and
// then end it, or end it without applying.
enum Running { Leave, AcceptEndAll, EndAll };

// The texts are compared character for character with what the box shows, so a change of wording
// in the window has to be made here too.
const char* const kCombineText = "You must select at least two objects to combine";
const char* const kShellsText = "Cannot operate on multiple selections.";
const char* const kBooleanText = "Sorry, currently you can only apply a Boolean to a pair of objects.";

// One row of expectations for a slot that starts from the object selection.
// EachSlotFollowsItsGateCountObjectsAndRunningToolRule reads each field in turn, so a new slot
// needs just a new row.
struct StartCase {
    const char* pSlot;
    void (MainWindow::*pStart)();
    int nTool;
    // True when the slot asks the builder's CanBuild before it looks at the count. A closed gate
    // then hides the count message; with false, the message still appears.
    bool bGate;
    Count eCount;
    const char* pMessage;  // shown when the count is not met; null: silent
    Objects eObjects;
    // Tested with kRunningTool on the stack and the smallest selection that meets eCount.
    Running eRunning;
};

// Expands to two initializers, the slot's name as a string and its member pointer, so a row cannot
// name one slot and call another. SLOT_OF(OnBeginBrush) gives "OnBeginBrush",
// &MainWindow::OnBeginBrush.
#define SLOT_OF(NAME) #NAME, &MainWindow::NAME

// The three Boolean slots share one tool id, so this table cannot tell them apart; the operation
// each one sets is checked in InitializersSetTheStartedToolUpForTheCommand.
const StartCase kStarts[] = {
    {SLOT_OF(OnBeginAlignSO), fc::ToolTypeId::AlignSO, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginBooleanUnion), fc::ToolTypeId::Boolean, true, Pair, kBooleanText, All, Leave},
    {SLOT_OF(OnBeginBooleanDifference), fc::ToolTypeId::Boolean, true, Pair, kBooleanText, All, Leave},
    {SLOT_OF(OnBeginBooleanIntersection), fc::ToolTypeId::Boolean, true, Pair, kBooleanText, All, Leave},
    {SLOT_OF(OnBeginBrush), fc::ToolTypeId::SurfaceBrush, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginClearanceAnalysis), fc::ToolTypeId::ClearanceAnalysis, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginCombine), fc::ToolTypeId::Combine, true, AtLeastTwo, kCombineText, All, Leave},
    {SLOT_OF(OnBeginConvexDecomposition), fc::ToolTypeId::ConvexDecomposition, false, AtLeastOne, nullptr, All, EndAll},
    {SLOT_OF(OnBeginCreateInteriorSurface), fc::ToolTypeId::CreateInteriorSurface, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginCreatePivot), fc::ToolTypeId::CreatePivot, true, Any, nullptr, All, AcceptEndAll},
    {SLOT_OF(OnBeginCurveHandle), fc::ToolTypeId::CurveHandle, true, One, nullptr, First, Leave},
    {SLOT_OF(OnBeginDeviationAnalysis), fc::ToolTypeId::DeviationAnalysis, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginDuplicate), fc::ToolTypeId::Duplicate, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginExtractExteriorSurface), fc::ToolTypeId::ExtractExteriorSurface, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginGenerateFaceGroups), fc::ToolTypeId::GenerateFaceGroups, true, One, nullptr, First, Leave},
    {SLOT_OF(OnBeginHollow), fc::ToolTypeId::Hollow, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginInspector), fc::ToolTypeId::Inspector, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginMakePattern), fc::ToolTypeId::MakePattern, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginMakeSolid), fc::ToolTypeId::MakeSolid, true, Any, nullptr, First, Leave},
    {SLOT_OF(OnBeginMeasuring), fc::ToolTypeId::Measuring, true, AtLeastOne, nullptr, All, Leave},
    {SLOT_OF(OnBeginMeshQuery), fc::ToolTypeId::MeshQuery, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginMirror), fc::ToolTypeId::Mirror, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginOrientationOptimization), fc::ToolTypeId::Orientation, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginPrintBedLayout), fc::ToolTypeId::PrintBedLayout, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginSelection), fc::ToolTypeId::FaceSelection, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginSeparateShells), fc::ToolTypeId::SeparateShells, false, AtMostOne, kShellsText, All, AcceptEndAll},
    {SLOT_OF(OnBeginSliceAnalysis), fc::ToolTypeId::SliceAnalysis, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginSmoothBrush), fc::ToolTypeId::SmoothBrush, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginSOPlaneCut), fc::ToolTypeId::SimpleCutSO, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginSOTransform), fc::ToolTypeId::TransformSO, true, Any, nullptr, All, Leave},
    {SLOT_OF(OnBeginSplitNonManifoldSurface), fc::ToolTypeId::SplitNonManifoldSurface, true, Any, nullptr, First,
     Leave},
    {SLOT_OF(OnBeginStabilityAnalysis), fc::ToolTypeId::Stability, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginStamp), fc::ToolTypeId::Stamp, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginStrengthAnalysis), fc::ToolTypeId::Strength, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginStrokeSelection), fc::ToolTypeId::StrokeSelection, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginThicknessAnalysis), fc::ToolTypeId::ThicknessAnalysis, true, One, nullptr, All, Leave},
    {SLOT_OF(OnBeginUnifyPatches), fc::ToolTypeId::UnifyPatches, false, AtLeastOne, nullptr, All, EndAll},
    {SLOT_OF(OnBeginUnwrap), fc::ToolTypeId::Unwrap, true, One, nullptr, First, Leave},
    {SLOT_OF(OnBeginUVLayout), fc::ToolTypeId::UVLayout, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginVolBrush), fc::ToolTypeId::VolumeBrush, false, One, nullptr, First, AcceptEndAll},
    {SLOT_OF(OnBeginWeldCracks), fc::ToolTypeId::WeldCracks, true, One, nullptr, First, Leave},
    {SLOT_OF(OnConfigureSceneUnits), fc::ToolTypeId::Units, false, Any, nullptr, None, AcceptEndAll},
};

// The starts from the face selection.
enum Before { NoCheck, TargetSet, TwoObjectsThenTargetSet };
// What the slot does last, whether or not a tool was started: leave the view alone, ask for a
// cache reset of the 3D scene, or show the object browser.
enum Closing { NoClosing, Redraw, ShowBrowser };

const char* const kNoTargetHeading = "No target surface set";
const char* const kNoTargetText = "Please set target surface using the Object Browser or the Actions menu.";
const char* const kFewObjectsHeading = "Not enough objects";
const char* const kFewObjectsText = "Surfaces can only be attracted towards different surfaces present in the scene.";

// One row for a slot that works on the triangles of a running face selection. Such a slot also
// refuses when the face selection is missing or the object selection is not exactly one, so those
// rules need no field.
struct SelectionStartCase {
    const char* pSlot;
    void (MainWindow::*pStart)();
    int nTool;
    bool bRestore;  // the face selection comes back with the tool's result
    // The checks that answer with a message box instead of a silent refusal: a projection target
    // must be set, and for one slot the scene must also hold at least two objects.
    Before eBefore;
    Closing eClosing;
};

// OnBeginClearFaceGroup and OnBeginCreateFaceGroup look the same here because they start the same
// tool id; the group each one sets is checked in the initializer test.
const SelectionStartCase kSelectionStarts[] = {
    {SLOT_OF(OnBeginAlignToTarget), fc::ToolTypeId::AlignToTarget, true, TargetSet, NoClosing},
    {SLOT_OF(OnBeginAttractToTarget), fc::ToolTypeId::AttractToTarget, true, TwoObjectsThenTargetSet, NoClosing},
    {SLOT_OF(OnBeginBridge), fc::ToolTypeId::Bridge, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginClearFaceGroup), fc::ToolTypeId::CreateFaceGroup, false, NoCheck, NoClosing},
    {SLOT_OF(OnBeginCreateFaceGroup), fc::ToolTypeId::CreateFaceGroup, false, NoCheck, NoClosing},
    {SLOT_OF(OnBeginDeform), fc::ToolTypeId::Deform, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginDiscard), fc::ToolTypeId::Discard, false, NoCheck, Redraw},
    {SLOT_OF(OnBeginExtract), fc::ToolTypeId::Extract, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginExtrude), fc::ToolTypeId::Extrude, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginFacePlanarCut), fc::ToolTypeId::FacePlanarCut, false, NoCheck, NoClosing},
    {SLOT_OF(OnBeginFaceTransform), fc::ToolTypeId::FaceTransform, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginFaceVariationalMove), fc::ToolTypeId::FaceVariationalMove, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginFitPrimitive), fc::ToolTypeId::FitPrimitive, true, NoCheck, NoClosing},
    // The flipped faces stay selected: the selection session goes on.
    {SLOT_OF(OnBeginFlipNormals), fc::ToolTypeId::FlipNormals, true, NoCheck, Redraw},
    {SLOT_OF(OnBeginHair), fc::ToolTypeId::Hair, false, NoCheck, NoClosing},
    {SLOT_OF(OnBeginHandle), fc::ToolTypeId::Handle, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginJoinBoundary), fc::ToolTypeId::JoinBoundary, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginOffset), fc::ToolTypeId::Offset, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginReduce), fc::ToolTypeId::Reduce, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginRemesh), fc::ToolTypeId::Remesh, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginReplace), fc::ToolTypeId::Replace, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginSeparate), fc::ToolTypeId::Separate, false, NoCheck, ShowBrowser},
    {SLOT_OF(OnBeginSetUV), fc::ToolTypeId::SetUV, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginSmooth), fc::ToolTypeId::Smooth, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginSmoothBoundary), fc::ToolTypeId::SmoothBoundary, true, NoCheck, NoClosing},
    {SLOT_OF(OnBeginStitchBoundary), fc::ToolTypeId::StitchBoundary, false, NoCheck, NoClosing},
    {SLOT_OF(OnBeginTestPythonMeshEdit), fc::ToolTypeId::PythonMeshEdit, false, NoCheck, NoClosing},
};

// Tells whether n selected objects satisfy the rule. With three objects, AtLeastTwo holds and Pair
// does not; with none, AtMostOne holds and One does not.
bool CountMet(Count eCount, size_t n)
{
    switch (eCount) {
    case Any: return true;
    case One: return n == 1;
    case AtLeastOne: return n >= 1;
    case AtLeastTwo: return n >= 2;
    case AtMostOne: return n <= 1;
    case Pair: return n == 2;
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator is not handled.
    return false;
}

// Tools of the kinds the starts' initializers set up. Each puts its setting
// back to the default when it activates, so only a setting made after
// activation stays.
class FakeBooleanTool : public FakeTool, public fc::IBoolean
{
public:
    using FakeTool::FakeTool;
    bool Activate() override
    {
        // Reset before the base activation: a slot that set the operation before activating the
        // tool would lose it here and show operation 0, which the "difference" and "intersection"
        // rows would catch.
        m_nOperation = 0;
        return FakeTool::Activate();
    }
    int GetOperationType() const override { return m_nOperation; }
    // Takes 0, 1 and 2 and turns any other number into 0, so a slot passing 3 would read back as
    // operation 0.
    void SetOperationType(int nType) override { m_nOperation = nType >= 0 && nType <= 2 ? nType : 0; }
    int m_nOperation = 0;
    // The settings the starts never touch.
    bool SupportsOperationType() override { return true; }
    bool IsOperationTypeEnabled() override { return true; }
    bool SupportsSolutionType() override { return false; }
    void SetSolutionType(int) override {}
    int GetSolutionType() override { return 0; }
    bool SupportsMaxRefineDepth() override { return false; }
    int GetMaxRefineDepth() override { return 0; }
    void SetMaxRefineDepth(int) override {}
    bool SupportsPreviewIterations() override { return false; }
    int GetPreviewIterations() override { return 0; }
    void SetPreviewIterations(int) override {}
    bool SupportsPreserveGroupBoundaryEdges() override { return false; }
    bool GetPreserveGroupBoundaryEdges() override { return false; }
    void SetPreserveGroupBoundaryEdges(bool) override {}
    bool SupportsPostReduce() override { return false; }
    bool GetPostReduce() override { return false; }
    void SetPostReduce(bool) override {}
};

// Derives from the real tool, so the group id and triangles that the window sets go through the
// real setters and can be read back, while activation and the accept and cancel actions are
// replaced.
class FakeFaceGroupTool : public fc::CreateFaceGroupTool
{
public:
    bool Activate() override
    {
        SetGroupID(xgm::IMesh::InvalidID);
        // Calls Tool::Activate by its qualified name, so activation work that CreateFaceGroupTool
        // might add in between does not run; the test needs just the held settings.
        return Tool::Activate();
    }
    bool IsInteractive() const override { return true; }  // stays, to be looked at
    int GetAcceptAction() override { return fc::ToolActionApply; }
    int GetCancelAction() override { return fc::ToolActionClose; }
};

// Keeps the real tool's targets, name suffix and select flag. Being interactive, it is still the
// active tool after the slot returns, when the test reads them.
class FakeDuplicateTool : public fc::DuplicateSOTool
{
public:
    bool IsInteractive() const override { return true; }
    int GetAcceptAction() override { return fc::ToolActionApply; }
    int GetCancelAction() override { return fc::ToolActionClose; }
};

class FakePivotTool : public fc::CreateOrientedElementTool
{
public:
    // The number Stack() prints for this tool; the initializer test expects it as "506".
    int GetType() const override { return fc::ToolTypeId::CreatePivot; }
    int GetAcceptAction() override { return fc::ToolActionStayActive; }
    int GetCancelAction() override { return fc::ToolActionClose; }
    // Left empty so that the tool puts no pivot object into the scene, which later cases would
    // otherwise find among the objects.
    void CreateElement(const xgm::Frame3f&, const std::shared_ptr<fc::SceneObject>&) override {}
};

// Builds one kind of tool for the objects it is given.
template <class T>
class KindBuilder : public fc::ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    // The gate is open for every selection, so the initializer test sees what the slot sets up and
    // not whether it was allowed to start.
    bool CanBuild(const fc::ToolSelectionSummary&) override { return true; }
    // Creates the tool, gives it the manager, then hands over the objects, and sets the
    // out-parameter last. What differs between kinds sits in Make and Bind, which are specialized
    // below for the types that need it.
    void Build(std::shared_ptr<fc::Tool>& pTool, const std::shared_ptr<fc::ToolManager>& pManager,
               const std::vector<std::shared_ptr<fc::SceneObject>>& vSelected) override
    {
        auto pNew = Make();
        pNew->SetToolManager(pManager);
        Bind(*pNew, vSelected);
        pTool = pNew;
    }

private:
    // The default suits tools with a default constructor. A specialization must be declared before
    // the first use that would instantiate the general version, so keep those of Make and Bind
    // above the tests.
    std::shared_ptr<T> Make() { return std::make_shared<T>(); }
    // Ignores the objects; FakeBooleanTool uses this version, as its test reads the operation and
    // not the targets.
    void Bind(fc::Tool&, const std::vector<std::shared_ptr<fc::SceneObject>>&) {}
};

// FakeBooleanTool takes its constructors from FakeTool, so it is built from a spec with the tool
// id instead of by the general Make.
template <>
std::shared_ptr<FakeBooleanTool> KindBuilder<FakeBooleanTool>::Make()
{
    fc::test::ToolSpec spec;
    spec.nType = fc::ToolTypeId::Boolean;
    return std::make_shared<FakeBooleanTool>(spec, nullptr, std::make_shared<fc::test::TypeSettings>());
}

template <>
void KindBuilder<FakeFaceGroupTool>::Bind(fc::Tool& tool, const std::vector<std::shared_ptr<fc::SceneObject>>& v)
{
    // Uses the first object alone; an empty list or an object that is not a mesh gives a null
    // target. The static_cast holds because Build passes the very tool that Make created for this
    // type.
    static_cast<FakeFaceGroupTool&>(tool).SetTarget(v.empty() ? nullptr : std::dynamic_pointer_cast<fc::MeshSO>(v[0]));
}

template <>
void KindBuilder<FakeDuplicateTool>::Bind(fc::Tool& tool, const std::vector<std::shared_ptr<fc::SceneObject>>& v)
{
    static_cast<FakeDuplicateTool&>(tool).SetTargets(v);
}

template <>
void KindBuilder<FakePivotTool>::Bind(fc::Tool& tool, const std::vector<std::shared_ptr<fc::SceneObject>>& v)
{
    static_cast<FakePivotTool&>(tool).SetTargets(v);
}

// Its number is 20: the tests look for "20" in Stack() and for "P20" in the log, so choosing
// another tool here means changing those strings as well.
const int kRunningTool = fc::ToolTypeId::Offset;  // an interactive tool that applies on accept
const int kOtherTool = fc::ToolTypeId::AlignSO;   // a tool that is not the face-selection tool

// Declared ahead so that the fixture can name it in PressQThrough; a reference parameter does not
// need the complete type, which follows further down.
struct QCase;

// Shared set-up of the tests. Prepare or PrepareFromSelection must run first, as they fill the
// context, manager and scene that the other helpers use; Reset then gives a known selection and
// clean counters before a slot is called.
class ToolStartTest : public fc::test::WindowTest
{
protected:
    void PressQThrough(const QCase& c);
    // Fake builders under the case's tool id and the running tool's; three
    // objects in the scene.
    void Prepare(int nTool)
    {
        MainWindow* pWindow = Window();
        ASSERT_NE(pWindow->GetGraphicsViewScene(), nullptr);
        m_pContext = pWindow->GetSceneUIContext();
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        // Run again for each case, so an id may already have a builder; RegisterBuilder still has
        // to return true. When nTool is kRunningTool itself, the id is registered twice and
        // m_Builders keeps the second builder.
        for (int nType : {nTool, kRunningTool}) {
            fc::test::ToolSpec spec;
            spec.nType = nType;
            auto pBuilder = std::make_shared<FakeBuilder>(spec, &m_vLog);
            m_pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(nType));
            ASSERT_TRUE(m_pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(nType), pBuilder));
            m_Builders[nType] = pBuilder;
        }
        // Tops the scene up to three and does not add three each time. After a case that deleted
        // two objects, the next Prepare adds two, so Reset can again index objects 0 to 2.
        while (m_pScene->GetObjects().size() < 3) {
            auto pObject = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
            m_pScene->AddSceneObject(pObject, false);
        }
    }

    // Ends every tool and selects n objects, the last object first.
    std::vector<std::shared_ptr<fc::SceneObject>> Reset(size_t n)
    {
        // Tools end and the selection is cleared before the log and counters are wiped, so entries
        // written while tools end do not count for the next slot call.
        m_pManager->CancelAllTools(false);
        m_pScene->ClearSelection();
        const auto vObjects = m_pScene->GetObjects();
        // Selection order differs from scene order on purpose: n = 2 selects object 2, then object
        // 0. A slot that passed the first object of the scene instead of the first selected one
        // would fail. n may be at most 3.
        const size_t order[] = {2, 0, 1};
        for (size_t k = 0; k < n; ++k) {
            m_pScene->SelectObject(vObjects[order[k]], false, false);
        }
        m_vLog.clear();
        for (auto& entry : m_Builders) {
            entry.second->m_nBuilt = 0;
            // An empty function leaves the gate open, so a case that closed it does not affect the
            // next one.
            entry.second->m_CanBuild = nullptr;
        }
        // Read back from the scene, so the tests compare a tool's targets with the order the scene
        // really reports.
        return m_pScene->GetSelection();
    }

    // The face-selection tool's builder, and a builder of area tools under
    // the tool id (one-shot unless bInteractive), on top of Prepare's.
    void PrepareFromSelection(int nTool, bool bInteractive = true)
    {
        // Must come before the registrations below: when nTool is Offset or AlignSO, Prepare puts
        // a plain fake builder under that id, and the area builder has to replace it.
        Prepare(kOtherTool);
        fc::ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(fc::FaceSelectionTool::TypeID);
        ASSERT_TRUE(registry.RegisterBuilder(fc::FaceSelectionTool::TypeID,
                                             std::make_shared<fc::test::SelectionToolBuilder>()));
        fc::test::ToolSpec spec;
        spec.nType = nTool;
        spec.bInteractive = bInteractive;
        m_pAreaBuilder = std::make_shared<fc::test::AreaToolBuilder>(spec, &m_vLog);
        registry.ReserveID(static_cast<unsigned int>(nTool));
        ASSERT_TRUE(registry.RegisterBuilder(static_cast<unsigned int>(nTool), m_pAreaBuilder));
        // Entered in the map too, so that Reset also clears its build count and gate.
        m_Builders[nTool] = m_pAreaBuilder;
    }

    // Starts face selection on the selected object and selects the triangles
    // as the user would, as one undo step.
    std::shared_ptr<fc::FaceSelectionTool> StartFaceSelection(const std::set<unsigned>& triangles)
    {
        // Gives null when the activation fails or yields another kind of tool. The function
        // returns a value, so it cannot use ASSERT itself; callers check the pointer.
        auto pTool = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->ActivateTool(
            fc::FaceSelectionTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false));
        if (pTool != nullptr) {
            pTool->SetSelection(triangles, true, fc::FaceSelectionTool::ReplaceSelection);
        }
        return pTool;
    }

    // The tool numbers from the bottom of the stack to the top, separated by blanks. Face
    // selection with a tool of type 9 above it gives "2 9"; no tool gives an empty string.
    std::string Stack() const
    {
        fc::ToolManager::ToolList vTools;
        m_pManager->GetToolStack(vTools, false);
        std::string s;
        // Walked backwards because the list starts with the topmost tool, while the expected
        // strings start with the lowest.
        for (auto it = vTools.rbegin(); it != vTools.rend(); ++it) {
            s += (s.empty() ? "" : " ") + std::to_string((*it)->GetType());
        }
        return s;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    // The latest builder registered through the helpers for each tool id. Look up just ids that
    // were prepared: operator[] would insert a null pointer for any other number.
    std::map<int, std::shared_ptr<FakeBuilder>> m_Builders;
    // The same object as its entry in m_Builders, kept with its own type for access to
    // m_pLastTool.
    std::shared_ptr<fc::test::AreaToolBuilder> m_pAreaBuilder;
    // Written by the fake tools; "P" and the tool number mark an applied tool. The builders hold
    // its address, so it is a member and not a local of one helper.
    std::vector<std::string> m_vLog;
};

// Each row goes through three stages: selections of 0 to 3 objects with the gate open, a closed
// gate, and a start while another tool runs.
TEST_F(ToolStartTest, EachSlotFollowsItsGateCountObjectsAndRunningToolRule)
{
    REQUIRE_DISPLAY();
    for (const StartCase& c : kStarts) {
        SCOPED_TRACE(c.pSlot);
        Prepare(c.nTool);
        MainWindow* pWindow = Window();
        // Taken anew for each row, after Prepare, because Prepare has just put a new builder into
        // the map.
        FakeBuilder& builder = *m_Builders[c.nTool];

        // The selection count, its message and the objects handed over.
        for (size_t n = 0; n <= 3; ++n) {
            SCOPED_TRACE("selected " + std::to_string(n));
            const auto vSelection = Reset(n);
            RecordingBoxes boxes;
            (pWindow->*c.pStart)();
            // Counts 0 to 3 tell all the rules apart: One and AtMostOne differ at 0, AtLeastTwo
            // and Pair at 3.
            const bool bStarts = CountMet(c.eCount, n);
            EXPECT_EQ(builder.m_nBuilt, bStarts ? 1 : 0);
            if (bStarts || c.pMessage == nullptr) {
                EXPECT_TRUE(boxes.vTexts.empty());
            } else {
                // Has to stop the test on failure, as the next lines read element 0.
                ASSERT_EQ(boxes.vTexts.size(), 1u);
                EXPECT_EQ(boxes.vTexts[0], c.pMessage);
                EXPECT_EQ(boxes.vButtons[0], "Ok");
            }
            if (bStarts) {
                std::vector<std::shared_ptr<fc::SceneObject>> vExpected;
                if (c.eObjects == All) {
                    vExpected = vSelection;
                } else if (c.eObjects == First && !vSelection.empty()) {
                    // A slot with no count rule also starts on an empty selection; the expected
                    // list then stays empty, as it does for None.
                    vExpected.push_back(vSelection.front());
                }
                EXPECT_EQ(builder.m_vLastTargets, vExpected);
                EXPECT_EQ(m_pManager->GetActiveToolType(), c.nTool);
            }
        }

        // A closed gate stops gated slots silently, before their count check.
        for (size_t n = 1; n <= 2; ++n) {
            Reset(n);
            // Set after Reset, which would otherwise open the gate again.
            builder.m_CanBuild = [](const fc::ToolSelectionSummary&) { return false; };
            RecordingBoxes boxes;
            (pWindow->*c.pStart)();
            // Holds for ungated slots as well: they skip the early question, but a closed gate
            // still has to prevent the build.
            EXPECT_EQ(builder.m_nBuilt, 0);
            // True for one row alone, OnBeginSeparateShells with two objects: it has a message and
            // no gate, so its count check still speaks up.
            const bool bMessage = !c.bGate && c.pMessage != nullptr && !CountMet(c.eCount, n);
            EXPECT_EQ(boxes.vTexts.size(), bMessage ? 1u : 0u) << n;
        }

        // A running tool: left below the new one, accepted and ended, or ended.
        size_t nSelected = 0;
        // Finds the smallest selection that lets the slot start: 0 for Any and AtMostOne, 1 for
        // One and AtLeastOne, 2 for AtLeastTwo and Pair.
        while (!CountMet(c.eCount, nSelected)) {
            ++nSelected;
        }
        Reset(nSelected);
        // Started after Reset, which ends all tools and clears the log; the log then shows whether
        // this tool was applied by the slot.
        ASSERT_NE(m_pManager->ActivateTool(kRunningTool, {}, nullptr, nullptr, false), nullptr);
        (pWindow->*c.pStart)();
        const std::string sTool = std::to_string(c.nTool);
        // Read before the Reset at the end of the loop body wipes the log.
        const bool bApplied = std::find(m_vLog.begin(), m_vLog.end(), "P20") != m_vLog.end();
        switch (c.eRunning) {
        case Leave:
            EXPECT_EQ(Stack(), "20 " + sTool);
            EXPECT_FALSE(bApplied);
            break;
        case AcceptEndAll:
            EXPECT_EQ(Stack(), sTool);
            EXPECT_TRUE(bApplied);
            break;
        // The stack looks the same as for AcceptEndAll; the missing "P20" is what tells that the
        // tool's work was dropped.
        case EndAll:
            EXPECT_EQ(Stack(), sTool);
            EXPECT_FALSE(bApplied);
            break;
        }
        Reset(0);
    }
}

// For each row: five silent refusals, then one real start with its way back, then the message
// boxes of the two slots that check for a target.
TEST_F(ToolStartTest, FaceSelectionStartsHandOverTheSelectedAreaAndBringItBack)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();  // so that frames are drawn
    for (const SelectionStartCase& c : kSelectionStarts) {
        SCOPED_TRACE(c.pSlot);
        PrepareFromSelection(c.nTool);
        MainWindow* pWindow = Window();
        fc::test::AreaToolBuilder& builder = *m_pAreaBuilder;
        // Set for every row so that the target check passes unless a step removes the target.
        // Object 1 is never the selected one here, since Reset(1) picks object 2.
        m_pScene->SetProjectionTarget(m_pScene->GetObjects()[1]);
        const std::string sTool = std::to_string(c.nTool);

        // Silent refusals: no face selection running, another tool, two
        // selected objects, or a closed gate. The closing step runs anyway.
        struct Refusal {
            // One reason to refuse. nRunning is 0 for no tool, 2 for the real face selection, or
            // another tool's number; nSelected is the object selection at the moment the slot is
            // called.
            const char* pName;
            int nRunning;  // 0: none
            size_t nSelected;
            bool bGateOpen;
        };
        const Refusal refusals[] = {
            {"no tool", 0, 1, true},
            {"another tool", kOtherTool, 1, true},
            {"nothing selected", 2, 0, true},
            {"two objects selected", 2, 2, true},
            {"gate closed", 2, 1, false},
        };
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.pName);
            const auto vSelection = Reset(1);
            if (r.nRunning == 2) {
                // Started while one object is selected, because it takes its target from the
                // selection. The selection is changed afterwards, so the slot meets a running face
                // selection with none or two objects selected.
                ASSERT_NE(StartFaceSelection({1, 3}), nullptr);
            } else if (r.nRunning != 0) {
                ASSERT_NE(m_pManager->ActivateTool(static_cast<unsigned int>(r.nRunning), {}, nullptr, nullptr, false),
                          nullptr);
            }
            if (r.nSelected == 0) {
                m_pScene->ClearSelection();
            } else if (r.nSelected == 2) {
                m_pScene->SelectObject(m_pScene->GetObjects()[0], false, false);
            }
            // Refers to the current row of refusals; the Reset that opens the next step removes
            // the function before the table goes out of scope.
            builder.m_CanBuild = [&r](const fc::ToolSelectionSummary&) { return r.bGateOpen; };
            // Brings both closing effects to their off state: browser hidden, and a repaint to use
            // up a pending cache reset. Whatever shows up after the call then comes from the slot.
            pWindow->HideObjectBrowser();
            pWindow->GetGraphicsView()->viewport()->repaint();
            ASSERT_FALSE(pWindow->GetGraphicsViewScene()->IsCacheResetPending());
            const std::string sStack = Stack();
            RecordingBoxes boxes;
            (pWindow->*c.pStart)();
            EXPECT_EQ(builder.m_nBuilt, 0);
            EXPECT_TRUE(boxes.vTexts.empty());
            EXPECT_EQ(Stack(), sStack);
            // Checked although nothing was built: the closing step has to happen on a refusal too,
            // and the other slots must not trigger it.
            EXPECT_EQ(pWindow->GetGraphicsViewScene()->IsCacheResetPending(), c.eClosing == Redraw);
            EXPECT_EQ(pWindow->ObjectBrowserVisible(), c.eClosing == ShowBrowser);
        }

        // The start: the tool gets the selected object and triangles above the
        // face selection; accepting it brings the face selection back with
        // the tool's resulting area, or ends with the tool.
        const auto vSelection = Reset(1);
        const auto pSelection = StartFaceSelection({1, 3});
        ASSERT_NE(pSelection, nullptr);
        // Stays installed until the end of this loop pass; noTarget and oneObject further down
        // take over for their own blocks and then give the boxes back to it.
        RecordingBoxes boxes;
        (pWindow->*c.pStart)();
        EXPECT_TRUE(boxes.vTexts.empty());
        ASSERT_EQ(builder.m_nBuilt, 1);
        EXPECT_EQ(builder.m_vLastTargets, vSelection);
        const auto pArea = std::dynamic_pointer_cast<fc::test::FakeAreaTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pArea, nullptr);
        // The triangles picked in the face selection must arrive unchanged; FakeAreaTool keeps
        // them as int, hence the other set type.
        EXPECT_EQ(pArea->m_Given, std::set<int>({1, 3}));
        EXPECT_EQ(Stack(), "2 " + sTool);
        // A slot that brings the face selection back queues one follow-up action at the start,
        // before the tool is accepted; the others queue none.
        EXPECT_EQ(m_pManager->GetPendingSequenceActionCount(), c.bRestore ? 1u : 0u);
        // Chosen to share nothing with {1, 3}, so the restored selection can be seen to come from
        // the tool's result and not from the old selection.
        pArea->m_Result = {4, 5};
        m_pManager->AcceptActiveTool();
        if (c.bRestore) {
            ASSERT_EQ(Stack(), "2");
            const auto pRestored = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
            ASSERT_NE(pRestored, nullptr);
            // A new tool has to be running, not the old one. pSelection still owns the old tool,
            // so its address cannot have been reused and the comparison means what it says.
            EXPECT_NE(pRestored, pSelection);
            EXPECT_EQ(pRestored->GetTargetObject(), vSelection[0]);
            EXPECT_EQ(pRestored->GetSelectedTriangles(), std::set<unsigned>({4, 5}));
        } else {
            // Without a restore, both the accepted tool and the face selection below it are gone.
            EXPECT_EQ(Stack(), "");
        }

        // Message A without a projection target; message B, before A, with
        // fewer than two objects in the scene.
        if (c.eBefore != NoCheck) {
            // Also sets the build count back to 0, which the start above left at 1.
            Reset(1);
            m_pScene->ClearProjectionTarget();
            ASSERT_NE(StartFaceSelection({1, 3}), nullptr);
            RecordingBoxes noTarget;
            (pWindow->*c.pStart)();
            EXPECT_EQ(builder.m_nBuilt, 0);
            ASSERT_EQ(noTarget.vTexts.size(), 1u);
            EXPECT_EQ(noTarget.vHeadings[0], kNoTargetHeading);
            EXPECT_EQ(noTarget.vTexts[0], kNoTargetText);
            EXPECT_EQ(noTarget.vButtons[0], "Ok");
        }
        if (c.eBefore == TwoObjectsThenTargetSet) {
            const auto vKeep = Reset(1);
            // A copy of the list, since auto drops a reference; removing objects from the scene
            // does not disturb the loop over it.
            const auto vObjects = m_pScene->GetObjects();
            for (const auto& pObject : vObjects) {
                if (pObject != vKeep[0]) {
                    m_pScene->RemoveSceneObject(pObject);
                }
            }
            ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
            ASSERT_NE(StartFaceSelection({1, 3}), nullptr);
            // With a target set, the number of objects is the one condition left unmet.
            m_pScene->SetProjectionTarget(vKeep[0]);
            RecordingBoxes oneObject;
            (pWindow->*c.pStart)();
            EXPECT_EQ(builder.m_nBuilt, 0);
            ASSERT_EQ(oneObject.vTexts.size(), 1u);
            EXPECT_EQ(oneObject.vHeadings[0], kFewObjectsHeading);
            EXPECT_EQ(oneObject.vTexts[0], kFewObjectsText);
        }
        m_pScene->ClearProjectionTarget();
        // Selects nothing and so works even when a single object is left; the next
        // PrepareFromSelection fills the scene up again.
        Reset(0);
    }
}

// Writes what the started tool holds as a short text, so tools of different kinds can be compared
// through one table column.
TEST_F(ToolStartTest, InitializersSetTheStartedToolUpForTheCommand)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    struct Case {
        const char* pName;
        void (MainWindow::*pStart)();
        unsigned int nTool;
        bool bFromFaceSelection;  // started while face selection runs on {2, 7}
        bool bLiveMesh;           // a live mesh is selected first
        size_t nSelected;
        std::string sExpected;  // what the started tool holds; empty: nothing started
    };
    const Case cases[] = {
        {"union", &MainWindow::OnBeginBooleanUnion, fc::ToolTypeId::Boolean, false, false, 2, "operation 0"},
        {"difference", &MainWindow::OnBeginBooleanDifference, fc::ToolTypeId::Boolean, false, false, 2, "operation 1"},
        {"intersection", &MainWindow::OnBeginBooleanIntersection, fc::ToolTypeId::Boolean, false, false, 2,
         "operation 2"},
        {"clear face group", &MainWindow::OnBeginClearFaceGroup, fc::ToolTypeId::CreateFaceGroup, true, false, 1,
         "group 0 of 2 7"},
        {"create face group", &MainWindow::OnBeginCreateFaceGroup, fc::ToolTypeId::CreateFaceGroup, true, false, 1,
         "new group of 2 7"},
        {"duplicate a live mesh", &MainWindow::OnBeginDuplicate, fc::ToolTypeId::Duplicate, false, true, 1,
         "unselected snapshot"},
        {"duplicate a live mesh and a mesh", &MainWindow::OnBeginDuplicate, fc::ToolTypeId::Duplicate, false, true, 2,
         "selected copy"},
        {"duplicate a mesh", &MainWindow::OnBeginDuplicate, fc::ToolTypeId::Duplicate, false, false, 1,
         "selected copy"},
        {"pivot on the face selection", &MainWindow::OnBeginCreatePivot, fc::ToolTypeId::CreatePivot, true, false, 1,
         "pivot on 2 7"},
        {"pivot on an object", &MainWindow::OnBeginCreatePivot, fc::ToolTypeId::CreatePivot, false, false, 1,
         "pivot on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        PrepareFromSelection(kOtherTool);
        fc::ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(c.nTool);
        std::shared_ptr<fc::ToolBuilder> pBuilder;
        switch (c.nTool) {
        // The labels are the numbers of fc::ToolTypeId::Boolean, CreateFaceGroup and Duplicate and
        // must stay in step with them; the two CreatePivot cases take the default.
        case 39: pBuilder = std::make_shared<KindBuilder<FakeBooleanTool>>(); break;
        case 50: pBuilder = std::make_shared<KindBuilder<FakeFaceGroupTool>>(); break;
        case 42: pBuilder = std::make_shared<KindBuilder<FakeDuplicateTool>>(); break;
        default: pBuilder = std::make_shared<KindBuilder<FakePivotTool>>(); break;
        }
        ASSERT_TRUE(registry.RegisterBuilder(c.nTool, pBuilder));
        std::shared_ptr<fc::LiveMeshSO> pLive;
        if (c.bLiveMesh) {
            pLive = std::make_shared<fc::LiveMeshSO>();
            m_pScene->AddSceneObject(pLive, false);
        }
        Reset(0);
        if (pLive != nullptr) {
            m_pScene->SelectObject(pLive, false, false);
        }
        // Uses the current selection size as the next object index. With a live mesh already
        // selected, size 1 picks object 1; starting from nothing, objects 0 and 1 are picked for a
        // selection of two.
        while (m_pScene->GetSelection().size() < c.nSelected) {
            m_pScene->SelectObject(m_pScene->GetObjects()[m_pScene->GetSelection().size()], false, false);
        }
        if (c.bFromFaceSelection) {
            // Comes after the objects are selected, as the face selection needs its target; the
            // two pivot cases differ in this step alone.
            ASSERT_NE(StartFaceSelection({2, 7}), nullptr);
        }
        (pWindow->*c.pStart)();

        const std::shared_ptr<fc::Tool> pTool = m_pManager->GetActiveTool();
        ASSERT_NE(pTool, nullptr);
        std::string sHeld;
        // Each cast fits one kind of fake tool. Were another tool active, the text would stay
        // empty and differ from every expected value.
        if (const auto pBoolean = std::dynamic_pointer_cast<FakeBooleanTool>(pTool)) {
            sHeld = "operation " + std::to_string(pBoolean->GetOperationType());
        } else if (const auto pGroup = std::dynamic_pointer_cast<FakeFaceGroupTool>(pTool)) {
            // FakeFaceGroupTool sets the invalid id when it activates, so "new group" means the
            // slot left it alone, and "group 0" means the slot set 0 after activation.
            sHeld = pGroup->GetGroupID() == xgm::IMesh::InvalidID ? "new group of" : "group " + std::to_string(pGroup->GetGroupID()) + " of";
            for (int tID : pGroup->GetSelectedTriangles()) {
                sHeld += " " + std::to_string(tID);
            }
        } else if (const auto pDuplicate = std::dynamic_pointer_cast<FakeDuplicateTool>(pTool)) {
            // Joins two settings: the flag gives "selected" or "unselected", the name suffix gives
            // the second word. A live mesh selected alone is expected as "unselected snapshot";
            // with a second object, or without a live mesh, it is "selected copy".
            sHeld = (pDuplicate->GetSelectDuplicate() ? "selected " : "unselected ") + pDuplicate->GetNameSuffix();
        } else if (const auto pPivot = std::dynamic_pointer_cast<FakePivotTool>(pTool)) {
            sHeld = "pivot on";
            for (unsigned tID : pPivot->GetTargetTriangles()) {
                sHeld += " " + std::to_string(tID);
            }
            EXPECT_EQ(Stack(), "506");  // the face selection ended first
        }
        EXPECT_EQ(sHeld, c.sExpected);
        Reset(0);
        // Removed after Reset has ended the tool and cleared the selection, so the next case
        // starts with the boxes alone.
        if (pLive != nullptr) {
            m_pScene->RemoveSceneObject(pLive);
        }
    }
}

TEST_F(ToolStartTest, DeleteRemovesTheSelectedObjectsDownToTheEmptyScene)
{
    REQUIRE_DISPLAY();
    Prepare(kRunningTool);
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    // The bed item, the configuration value and the action bar are all switched on first;
    // otherwise finding them off after the last deletion would prove nothing.
    pWindow->GetShowPrinterBedItem()->setChecked(true);
    Config::GetInstance()->SetDrawPrintBed_FCView(true);
    fc::UIManager::GetInstance()->EnableActionBar();
    QAction* pDelete = pWindow->GetAction(MainWindow::ActDelete);

    // A running tool other than face selection keeps every object.
    auto vSelection = Reset(2);
    ASSERT_NE(m_pManager->ActivateTool(kRunningTool, {}, nullptr, nullptr, false), nullptr);
    pDelete->trigger();
    EXPECT_EQ(m_pScene->GetObjects().size(), 3u);

    // Without a tool, the selected objects go.
    vSelection = Reset(2);
    // Reset(2) has ended the running tool and selected objects 2 and 0, so object 1 is the one
    // that must remain.
    pDelete->trigger();
    ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_NE(m_pScene->GetObjects()[0], vSelection[0]);
    EXPECT_NE(m_pScene->GetObjects()[0], vSelection[1]);
    // One object is left, so the window must not have gone into its empty-scene state yet.
    EXPECT_TRUE(fc::UIManager::GetInstance()->IsActionBarEnabled());

    // The last object of a scene is never deleted this way.
    m_pScene->SelectObject(m_pScene->GetObjects()[0], false, false);
    pDelete->trigger();
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);

    // Deleting the last two objects returns to the empty-scene state.
    m_pScene->AddSceneObject(fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
    // Selects both the survivor and the new box. The same command that refused the last single
    // object has to remove everything when two are selected.
    m_pScene->SelectAll();
    pDelete->trigger();
    EXPECT_TRUE(m_pScene->GetObjects().empty());
    EXPECT_FALSE(fc::UIManager::GetInstance()->IsActionBarEnabled());
    EXPECT_FALSE(Config::GetInstance()->GetDrawPrintBed_FCView());

    // The deletion ends with an interaction guard in the history.
    const auto pHistory = m_pContext->GetActionHistory();
    // Stops the test before the next line computes an index from the size.
    ASSERT_GT(pHistory->GetSize(), 1u);
    EXPECT_EQ(pHistory->GetEntry(pHistory->GetSize() - 1)->GetNode()->Describe(), "[InteractionGuard]");
}

// OnBeginPlaneCut and OnBeginTransform choose between two tools: the gate of the first decides
// whether the second is started.
TEST_F(ToolStartTest, PlaneCutAndTransformDispatchOnTheirGates)
{
    REQUIRE_DISPLAY();
    struct Case {
        const char* pName;
        void (MainWindow::*pStart)();
        int nFirst;   // asked first
        int nSecond;  // started when the first gate is closed
        bool bFirstOpen;
        bool bSecondStarted;
    };
    const Case cases[] = {
        {"plane cut, face gate open", &MainWindow::OnBeginPlaneCut, fc::ToolTypeId::FacePlanarCut, 44, true, false},
        {"plane cut, face gate closed", &MainWindow::OnBeginPlaneCut, fc::ToolTypeId::FacePlanarCut, 44, false, true},
        {"transform, object gate open", &MainWindow::OnBeginTransform, fc::ToolTypeId::TransformSO, 24, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Both ids get a builder, and m_Builders keeps the two side by side since it is keyed by
        // tool id. Reset follows both calls, so it clears both counters.
        Prepare(c.nFirst);
        Prepare(c.nSecond);
        Reset(1);
        const bool bOpen = c.bFirstOpen;
        // Only the first tool's gate is set; the second stays open, so a missing start of the
        // second tool is the slot's decision and not a refusal by its builder.
        m_Builders[c.nFirst]->m_CanBuild = [bOpen](const fc::ToolSelectionSummary&) { return bOpen; };
        (Window()->*c.pStart)();
        EXPECT_EQ(m_Builders[c.nSecond]->m_nBuilt, c.bSecondStarted ? 1 : 0);
        // The object transform starts itself when its gate is open.
        if (c.nFirst == 43) {
            EXPECT_EQ(m_Builders[43]->m_nBuilt, 1);
        }
    }
}

// Q steps the running tool's setting; the parameters are the fake tool's.
struct QCase {
    const char* pName;
    int nTool;
    const char* pParameter;
    char cKind;  // 'i' int, 'f' float, 'b' boolean
    // Doubles carry all three kinds, with 0 and 1 for booleans. {0, 1, 4, 0} starts at 0 and
    // presses Q three times, expecting 1, 4 and 0.
    std::vector<double> vValues;  // the start value, then the value after each Q
    bool bCommit;  // each Q is one undo step
};

// Starts the case's tool on the fake tool's parameter and presses Q once for
// each value after the first, checking each value and the undo steps.
void ToolStartTest::PressQThrough(const QCase& c)
{
    SCOPED_TRACE(c.pName);
    Prepare(c.nTool);
    Reset(1);
    // Shared with the getters and setters that the tool's parameter set keeps, so the value lives
    // as long as the last of them and can still be read here.
    auto pValue = std::make_shared<double>(c.vValues[0]);
    const std::string sName = c.pParameter;
    const char cKind = c.cKind;
    // Called for a newly built tool, so it must be in place before ActivateTool. It captures
    // copies and not the case, because the builder stays registered after this function has
    // returned.
    m_Builders[c.nTool]->m_OnBuilt = [pValue, sName, cKind](FakeTool& tool) {
        fc::ToolParameterSet& set = *tool.GetParameterSet();
        if (cKind == 'i') {
            set.AddIntParameter(fc::ToolIntParameter(
                sName, [pValue] { return static_cast<int>(*pValue); }, [pValue](int n) { *pValue = n; }));
        } else if (cKind == 'f') {
            // Values pass through float and come back slightly off: 0.4 returns as about
            // 0.400000006. The comparison below therefore allows 1e-6.
            set.AddFloatParameter(fc::ToolFloatParameter(
                sName, [pValue] { return static_cast<float>(*pValue); }, [pValue](float f) { *pValue = f; }));
        } else {
            set.AddBooleanParameter(fc::ToolBooleanParameter(
                sName, [pValue] { return *pValue != 0.0; }, [pValue](bool b) { *pValue = b ? 1.0 : 0.0; }));
        }
    };
    ASSERT_NE(m_pManager->ActivateTool(static_cast<unsigned int>(c.nTool), m_pScene->GetSelection(), nullptr,
                                       nullptr, false),
              nullptr);
    const auto pHistory = m_pContext->GetActionHistory();
    for (size_t k = 1; k < c.vValues.size(); ++k) {
        const uint32_t nBefore = pHistory->GetSize();
        Window()->OnHotKey_Q();
        // Reads the value that the parameter's setter wrote, so a hot key that just showed a new
        // number without storing it would fail.
        EXPECT_NEAR(*pValue, c.vValues[k], 1e-6) << "Q " << k;
        if (c.bCommit) {
            // Asks for growth and not for an exact number of entries; the last entry must be the
            // guard that closes the step.
            ASSERT_GT(pHistory->GetSize(), nBefore);
            EXPECT_EQ(pHistory->GetEntry(pHistory->GetSize() - 1)->GetNode()->Describe(), "[InteractionGuard]");
        } else {
            // For settings that are not undoable, a press must leave the history untouched.
            EXPECT_EQ(pHistory->GetSize(), nBefore);
        }
    }
    // Needs two presses, so that the expected value was itself set by a Q. For {0, 1, 4, 0, 1} the
    // last press gives 1 and one undo must return to 0.
    if (c.bCommit && c.vValues.size() > 2) {
        // One undo step gives back the value before the last Q.
        Window()->Undo();
        EXPECT_NEAR(*pValue, c.vValues[c.vValues.size() - 2], 1e-6);
    }
    Reset(0);
}

// The saved smoothness Q gives back is the process's, 9999 until a first Q
// saved one: this case runs alone, in a process of its own
// (fennic_window_tests/fresh_process).
TEST_F(ToolStartTest, TheFirstQOfTheProcessOnNoSmoothnessGivesTheStartValue)
{
    REQUIRE_DISPLAY();
    // A single press from 0. The case must stay alone in its test, as an earlier Q on a nonzero
    // smoothness would save that value and it would come back instead of 9999.
    PressQThrough({"smooth boundary, first Q on 0",
                   fc::ToolTypeId::SmoothBoundary,
                   fc::ISmoothBoundary::kSmoothness,
                   'f',
                   {0.0, 9999.0},
                   true});
}

TEST_F(ToolStartTest, HotKeyQStepsTheRunningToolsSetting)
{
    REQUIRE_DISPLAY();
    // Some rows start outside the usual cycle to show where Q leads from there: cut type 3 goes to
    // 0, brush type 1 goes to 2. The last row gives AlignSO a cut type as well and expects it
    // unchanged, so the tool's type decides and not the parameter's name.
    const QCase cases[] = {
        // A smoothness is saved first, so that what Q gives back on no
        // smoothness is that one whatever earlier cases saved.
        {"smooth boundary",
         fc::ToolTypeId::SmoothBoundary,
         fc::ISmoothBoundary::kSmoothness,
         'f',
         {0.4, 0.0, 0.4, 0.0, 0.4},
         true},
        {"object plane cut", fc::ToolTypeId::SimpleCutSO, fc::ISurfaceCut::kCutType, 'i', {0, 1, 4, 0, 1}, true},
        {"face plane cut", fc::ToolTypeId::FacePlanarCut, fc::ISurfaceCut::kCutType, 'i', {0, 1, 4, 0}, true},
        {"plane cut, other type", fc::ToolTypeId::SimpleCutSO, fc::ISurfaceCut::kCutType, 'i', {3, 0}, true},
        {"face selection brush", fc::ToolTypeId::FaceSelection, fc::IBrush::kBrushType, 'i', {2, 0, 2, 0}, false},
        {"face selection brush, other", fc::ToolTypeId::FaceSelection, fc::IBrush::kBrushType, 'i', {1, 2}, false},
        {"smooth", fc::ToolTypeId::Smooth, fc::ISmoother::kScale, 'f', {1.0, 100000.0}, true},
        {"reduce", fc::ToolTypeId::Reduce, fc::IReduce::kPercentage, 'f', {0.5, 0.9}, true},
        {"extrude", fc::ToolTypeId::Extrude, fc::IExtrude::kDirectionType, 'i', {0, 1, 0}, false},
        {"extract", fc::ToolTypeId::Extract, fc::IExtract::kDirectionType, 'i', {2, 0}, false},
        {"offset", fc::ToolTypeId::Offset, fc::IOffset::kConnected, 'b', {0, 1, 0}, false},
        {"fit primitive", fc::ToolTypeId::FitPrimitive, fc::FitPrimitiveTool::kCreateNewObjects, 'b', {1, 0}, false},
        {"stamp", fc::ToolTypeId::Stamp, fc::IStamp::kSnapDimension, 'b', {0, 1}, false},
        {"boolean", fc::ToolTypeId::Boolean, fc::IBoolean::kPreserveGroupBoundaryEdges, 'b', {1, 0, 1}, true},
        {"other tool", fc::ToolTypeId::AlignSO, fc::ISurfaceCut::kCutType, 'i', {0, 0}, false},
    };
    for (const QCase& c : cases) {
        PressQThrough(c);
    }
}

// Records what the window asks of its document.
class OpeningDocument : public fc::IMainWindowDocument
{
public:
    // Stays false even in the case with an object, so the refusal there has to come from the
    // scene's own objects and not from the document's answer.
    bool HasObjects() const override { return false; }
    bool StoreScene(const std::shared_ptr<fc::SceneArchive>&) override { return false; }
    bool RestoreScene(const std::shared_ptr<fc::SceneArchive>&) override { return false; }
    bool OpenFile(const QString& sPath) override
    {
        vCalls.push_back("open " + sPath.toStdString());
        return true;
    }
    bool SaveScene() override { return false; }
    void ExportFile() override {}
    bool OpenSceneFile(const QString& sPath) override
    {
        vCalls.push_back("scene " + sPath.toStdString());
        return true;
    }
    bool ImportMeshFile(const QString& sPath, bool bWithTextures) override
    {
        // Adds " textures" when the flag is set, so one string shows both the path and the flag.
        vCalls.push_back("import " + sPath.toStdString() + (bWithTextures ? " textures" : ""));
        return true;
    }
    // A reference to the test's own list: the window owns the document, and the test reads the
    // calls without going through it. The list must outlive the document.
    std::vector<std::string>& vCalls;
    explicit OpeningDocument(std::vector<std::string>& vLog) : vCalls(vLog) {}
};

TEST_F(ToolStartTest, HotKeyQWithoutAToolReopensTheLastFileInAnEmptyScene)
{
    REQUIRE_DISPLAY();
    struct Case {
        const char* pName;
        const char* pLastFile;
        bool bTextures;
        bool bObjects;
        const char* pExpected;  // null: nothing opened
    };
    // The first two rows show that the file ending is matched in either case and that the texture
    // setting plays no part for a scene file. With an empty path, or with an object in the scene,
    // Q opens nothing.
    const Case cases[] = {
        {"scene file in capitals", "/models/part.FNX", false, false, "scene /models/part.FNX"},
        {"scene file", "/models/part.fnx", true, false, "scene /models/part.fnx"},
        {"mesh file", "/models/part.stl", false, false, "import /models/part.stl"},
        {"mesh file with textures", "/models/part.obj", true, false, "import /models/part.obj textures"},
        {"no last file", "", false, false, nullptr},
        {"objects in the scene", "/models/part.stl", false, true, nullptr},
    };
    MainWindow* pWindow = Window();
    std::vector<std::string> vCalls;
    pWindow->SetDocument(std::make_unique<OpeningDocument>(vCalls));
    // This test does not call Prepare, which would fill the scene with three boxes; the scene has
    // to be empty for Q to open a file.
    fc::Scene& scene = *pWindow->GetSceneUIContext()->GetScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        vCalls.clear();
        // Config is shared by the whole process, so both settings are written for every case and
        // none is inherited from the row before.
        Config::GetInstance()->SetLastLoadedFile(QString::fromUtf8(c.pLastFile));
        Config::GetInstance()->SetAlwaysImportTextures(c.bTextures);
        std::shared_ptr<fc::MeshSO> pObject;
        if (c.bObjects) {
            pObject = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
            scene.AddSceneObject(pObject, false);
        }
        pWindow->OnHotKey_Q();
        if (c.pExpected == nullptr) {
            EXPECT_TRUE(vCalls.empty());
        } else {
            // Compares the whole list, so a second call or a fallback to another way of opening
            // would fail too.
            EXPECT_EQ(vCalls, std::vector<std::string>{c.pExpected});
        }
        if (pObject != nullptr) {
            // Empties the scene again for a case that might follow.
            scene.RemoveSceneObject(pObject);
        }
    }
    // Takes the document out of the window before vCalls, which it refers to, goes out of scope.
    pWindow->SetDocument(nullptr);
}

TEST_F(ToolStartTest, HotKeysIXYStartWhatTheRunningToolCallsFor)
{
    REQUIRE_DISPLAY();
    struct Case {
        const char* pName;
        void (MainWindow::*pKey)();
        int nRunning;   // 0: no tool running
        size_t nSelected;
        int nStarted;   // the tool the key starts; 0: none
        size_t nObjectsAfter;
    };
    const Case cases[] = {
        {"I starts the inspector", &MainWindow::OnHotKey_I, 0, 1, fc::ToolTypeId::Inspector, 3},
        {"I with another tool", &MainWindow::OnHotKey_I, fc::ToolTypeId::Offset, 1, fc::ToolTypeId::Inspector, 3},
        {"I in face selection", &MainWindow::OnHotKey_I, fc::ToolTypeId::FaceSelection, 1, 0, 3},
        {"Y starts combine", &MainWindow::OnHotKey_Y, 0, 2, fc::ToolTypeId::Combine, 3},
        {"Y in face selection", &MainWindow::OnHotKey_Y, fc::ToolTypeId::FaceSelection, 2, 0, 3},
        {"X deletes the selected objects", &MainWindow::OnHotKey_X, 0, 2, 0, 1},
        {"X with a tool running", &MainWindow::OnHotKey_X, fc::ToolTypeId::Offset, 2, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Every id used below gets a plain fake builder, face selection included, since the keys
        // are tested on the running tool's type alone. The calls also refill the scene after the
        // case in which X deleted two objects.
        Prepare(fc::ToolTypeId::Inspector);
        Prepare(fc::ToolTypeId::Combine);
        Prepare(fc::ToolTypeId::FaceSelection);
        Reset(c.nSelected);
        if (c.nRunning != 0) {
            ASSERT_NE(m_pManager->ActivateTool(static_cast<unsigned int>(c.nRunning), {}, nullptr, nullptr, false),
                      nullptr);
        }
        (Window()->*c.pKey)();
        // 36 and 40 are the numbers of Inspector and Combine and must match the ids prepared
        // above. Both counts are checked in every case, so a key that starts the wrong tool is
        // noticed.
        EXPECT_EQ(m_Builders[36]->m_nBuilt, c.nStarted == 36 ? 1 : 0);
        EXPECT_EQ(m_Builders[40]->m_nBuilt, c.nStarted == 40 ? 1 : 0);
        EXPECT_EQ(m_pScene->GetObjects().size(), c.nObjectsAfter);
        Reset(0);
    }
    // X with one object in the scene deletes nothing.
    m_pScene->SelectAll();
    while (m_pScene->GetObjects().size() > 1) {
        m_pScene->RemoveSceneObject(m_pScene->GetObjects().back());
    }
    // Selects again after the removals, so the one object left is certainly selected and the
    // refusal is due to the object count.
    m_pScene->SelectAll();
    Window()->OnHotKey_X();
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
}

TEST_F(ToolStartTest, HotKeysInFaceSelectionEditOrHandOverTheSelectedArea)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    struct Case {
        const char* pName;
        // A callable and not a member pointer, because one row triggers a menu action while the
        // others call a hot key slot.
        std::function<void()> press;
        int nStarted;  // the one-shot tool started on the selected area; 0: none
        std::set<unsigned> start;
        const char* pStackAfter;
        std::set<unsigned> after;  // the face selection afterwards, when one runs
        bool bUndoStep;  // the change is one undo step
    };
    // The box has 12 triangles, 0 to 11: inverting {1, 3} leaves the other ten, and the notch to
    // be filled is triangle 11, the one missing from the start set.
    const Case cases[] = {
        {"X discards the selected faces and selects again", [pWindow] { pWindow->OnHotKey_X(); }, 9, {1, 3}, "2",
         {}, false},
        {"Delete does the same", [pWindow] { pWindow->GetAction(MainWindow::ActDelete)->trigger(); }, 9, {1, 3},
         "2", {}, false},
        {"Y separates the selected faces", [pWindow] { pWindow->OnHotKey_Y(); }, 41, {1, 3}, "", {}, false},
        {"I inverts the selection", [pWindow] { pWindow->OnHotKey_I(); }, 0, {1, 3}, "2",
         {0, 2, 4, 5, 6, 7, 8, 9, 10, 11}, true},
        {"O fills a notch of the selection", [pWindow] { pWindow->OnHotKey_O(); }, 0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "2", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // One-shot tools apply and end within the key press, so the stack can be checked right
        // afterwards. Rows that start no tool still need a valid id here and use kOtherTool.
        PrepareFromSelection(c.nStarted != 0 ? c.nStarted : kOtherTool, false);
        Reset(1);
        const auto pSelection = StartFaceSelection(c.start);
        ASSERT_NE(pSelection, nullptr);
        // Closes the step that made the starting selection, so the Undo below takes back the key's
        // change alone and arrives at c.start.
        m_pContext->GetActionHistory()->PushInteractionGuard();
        c.press();
        EXPECT_EQ(Stack(), c.pStackAfter);
        if (c.nStarted != 0) {
            // The tool got the selected triangles and applied at once.
            ASSERT_EQ(m_pAreaBuilder->m_nBuilt, 1);
            // The one-shot tool has already left the stack, so it is reached through the builder,
            // which remembers the last tool it built.
            EXPECT_EQ(m_pAreaBuilder->m_pLastTool->m_Given, std::set<int>(c.start.begin(), c.start.end()));
            EXPECT_NE(std::find(m_vLog.begin(), m_vLog.end(), "P" + std::to_string(c.nStarted)), m_vLog.end());
        }
        const auto pSelectionAfter = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        if (std::string(c.pStackAfter) == "2") {
            ASSERT_NE(pSelectionAfter, nullptr);
            // After a tool was started, the face selection must be a new one; when the key edits
            // the selection itself, the same tool has to stay.
            EXPECT_EQ(pSelectionAfter == pSelection, c.nStarted == 0);
            EXPECT_EQ(pSelectionAfter->GetSelectedTriangles(), c.after);
        }
        if (c.bUndoStep) {
            pWindow->Undo();
            // pSelection is still the running tool in these rows, as the check of identity above
            // requires, so its triangles show the effect of the undo.
            EXPECT_EQ(pSelection->GetSelectedTriangles(), c.start);
        }
        Reset(0);
    }
}

}  // namespace
