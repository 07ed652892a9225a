// The tools that edit a face selection: the base's steps with a test
// operator (history of an activation, a refused activation, cancel, an edit
// that cannot be computed), and the reduce, remesh and set-UV tools in a
// real tool manager: their parameter tables, activation resets, setters while
// inactive, the reduction's triangle count, and undo of an accepted edit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "Core/ToolShell.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/RemeshTool.h"
#include "CancellingProgressDisplay.h"
#include "ChangeTestUtil.h"
#include "GSurfaceTestUtil.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/SurfaceReducer.h"
#include "Operators/SurfaceRemesher.h"
#include "Operators/SurfaceUVGenerator.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "UVTools/SetUVTool.h"
#include "base/BitSet.h"
#include "geometry/AxisBoxSet.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Checks the shared behaviour of tools that edit a face selection, first with a small test tool
// and operator whose success, refusal and cancelling are switched by flags, then with the reduce,
// remesh, offset and set-UV tools. Start opens a face selection, passes its triangles on and
// activates the edit tool; the tests then change parameters, ask for the preview, and accept or
// cancel. They judge the outcome by the tool stack, the history entries, the error reports and the
// stored bytes of the surface. Flags on the test builder must be set before Start, because they
// are copied when the tool is built.
typedef std::set<unsigned> Triangles;

// A closed sphere of radius 2 with about 2 * stacks * slices triangles.
std::shared_ptr<MeshSO> MakeSphereObject(unsigned nStacks, unsigned nSlices)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.0f;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// The byte image of the whole surface. Equal images before and after stand for an untouched or
// exactly restored surface, including a UV layer or material an edit had to add.
std::vector<unsigned char> Bytes(const std::shared_ptr<MeshSO>& pObject)
{
    return surftest::StoredBytes(*pObject->GetSurface());
}

// ---- a test operator and a tool around it --------------------------------------------------

// Replaces each region by an identical copy, or fails to compute.
class TestOperator : public xgm::MultiComponentMeshEdit
{
public:
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    // The region passed in is left alone, so a successful run yields the same triangles again. A
    // pending cancel is handled before m_bSucceed is looked at, so it wins over both settings of
    // that flag.
    bool ApplyEdit(EditROI&, unsigned) override
    {
        if (m_nRunsToCancel > 0) {
            // As a Cancel pressed while the region is edited.
            --m_nRunsToCancel;
            // False alone would count as a failed edit. Marking the operator as cancelled first is
            // what lets the tool stay open without an error report.
            SetCancelled();
            return false;
        }
        return m_bSucceed;
    }

    bool m_bSucceed = true;
    // How many coming runs end as cancelled; each such run takes one off. With 1, the first
    // computation is cancelled and the next goes through, which the two cancel tests rely on.
    int m_nRunsToCancel = 0;
};

constexpr int kTestToolType = ToolTypeId::PythonMeshEdit;  // a slot no tool of this library fills

// The base's pattern with one float parameter "amount" in the group "ITest".
class TestEditTool : public FaceSelectionEditTool
{
public:
    // The lambdas capture this, which holds because the parameter set belongs to the tool itself.
    // The group name must match the one tests pass to NotifyPotentialStateCheckpoint, or the
    // checkpoint would not reach this tool.
    TestEditTool()
    {
        GetParameterSet()->AddFloatParameter(ToolFloatParameter(
            "amount", [this] { return m_fAmount; }, [this](float f) { SetAmount(f); }));
        ToolShell::AddGroup(*this, "ITest", [this] { ToolShell::OnStateCheckpoint(*this); }, nullptr);
    }

    int GetType() const override { return kTestToolType; }
    std::string GetTypeName() const override { return "Test"; }
    void GetPreviewRegions(std::vector<PreviewRegion>& v) override { OperatorPreviewRegions(&m_Operator, v); }
    int GetPreviewVersion() override { return OperatorPreviewVersion(&m_Operator); }
    // The operator is bound before the refusal is answered, so a refused activation also has to
    // clean up a bound operator. A values change is opened only outside undo and redo: a tool
    // activated again by the history must not start a new edit while old ones are replayed.
    bool InitializeEdit() override
    {
        const bool bOK = BindOperator(m_Operator, true, false);
        if (!IsInUndoRedo()) {
            GetParameterSet()->BeginValuesChange();
        }
        return bOK && !m_bRefuse;
    }
    bool HasEditOperator() override { return true; }
    const xgm::BitSet* GetEditROITriangles() override { return OperatorROITriangles(&m_Operator); }
    void GetEditROIBounds(xgm::AxisBoxSet& bounds) override { OperatorROIBounds(&m_Operator, bounds); }
    int GetEditAcceptAction() override { return ToolActionApply; }
    // The text passed along marks this tool's failure messages in the debug output, where a test
    // below looks for it.
    bool ApplyEdit() override { return ApplyOperatorEdit(m_Operator, "Src/libmeshtools/tests/TestEditTool"); }
    // The node takes the selected triangles as they are at this moment, so a later change to the
    // selection does not alter what the node puts back.
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override
    {
        return std::make_shared<SelectedAreaActivationChangedHistoryNode<TestEditTool>>("TestEditTool", bActivated,
                                                                                        GetSelectedTriangles());
    }
    void CommitParameterChanges(bool bPushGuard) override { CommitWithGuard(bPushGuard); }
    void GetResultTriangles(std::set<int>& s) override { OperatorResultTriangles(&m_Operator, s); }

    // An inactive tool and an unchanged value both return early, so neither opens an edit.
    // BeginParameterEdit comes before the assignment, while m_fAmount still has its old value for
    // the undo step.
    void SetAmount(float f)
    {
        if (!IsActive() || f == m_fAmount) {
            return;
        }
        BeginParameterEdit();
        m_fAmount = f;
    }

    TestOperator m_Operator;
    float m_fAmount = 1.0f;
    bool m_bRefuse = false;

protected:
    // These two answers let the base tell a computation that failed from one the user cancelled:
    // the first is reported and closes the tool, the second keeps it open in silence.
    bool ValidateEdit() override { return ValidateOperator(&m_Operator); }
    bool IsEditCancelled() override { return OperatorCancelled(&m_Operator); }
};

// Carries the switches that must be in place before activation, since a test gets hold of the tool
// only after Start has already activated it.
class TestEditToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    // Exactly one object is required, which is also what makes the use of vSelected.front() in
    // Build valid.
    bool CanBuild(const ToolSelectionSummary& summary) override { return summary.selectedCount == 1; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override
    {
        auto pNew = std::make_shared<TestEditTool>();
        pNew->SetToolManager(pManager);
        pNew->SetTarget(std::dynamic_pointer_cast<MeshSO>(vSelected.front()));
        // The flags are copied here once. Changing them on the builder later affects only tools
        // built afterwards.
        pNew->m_Operator.m_bSucceed = m_bSucceed;
        pNew->m_bRefuse = m_bRefuse;
        pTool = pNew;
    }

    bool m_bSucceed = true;
    bool m_bRefuse = false;
};

// ---- a context with a sphere, the face selection and the edit tools ------------------------

class EditToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(ReduceTool::TypeID);
        registry.RegisterBuilder(ReduceTool::TypeID, std::make_shared<ReduceToolBuilder>());
        registry.ReserveID(RemeshTool::TypeID);
        registry.RegisterBuilder(RemeshTool::TypeID, std::make_shared<RemeshToolBuilder>());
        registry.ReserveID(OffsetTool::TypeID);
        registry.RegisterBuilder(OffsetTool::TypeID, std::make_shared<OffsetToolBuilder>());
        registry.ReserveID(SetUVTool::TypeID);
        registry.RegisterBuilder(SetUVTool::TypeID, std::make_shared<SetUVToolBuilder>());
        registry.ReserveID(kTestToolType);
        m_pTestBuilder = std::make_shared<TestEditToolBuilder>();
        registry.RegisterBuilder(kTestToolType, m_pTestBuilder);
        m_pSphere = MakeSphereObject(12, 16);
        m_Rig.pScene->AddSceneObject(m_pSphere, true);
    }

    // Read through the scene object each time, so it follows a surface exchanged by SetSurface as
    // well as the edits of an accepted tool.
    const xgm::VFTriangleMesh& Mesh() const { return *m_pSphere->GetSurface()->GetMesh(); }

    // The triangles whose centroid has x > 0: one half of the sphere.
    Triangles Hemisphere() const
    {
        // Evaluated on the mesh as it is now. Called after an edit, it describes the edited mesh
        // and not the area that was selected at the start.
        return mrtest::SelectWhere(Mesh(), [](const Wm4::Vector3f& c) { return c.X() > 0.0f; });
    }

    // Starts the face selection with the triangles, then the tool from it, as
    // the window's start does; the tool or null.
    template <class T>
    std::shared_ptr<T> Start(int nType, const Triangles& triangles)
    {
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pSphere}));
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        pSelection->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_Rig.pHistory->PushInteractionGuard();
        // This is the index of the guard just pushed, so NewEntries begins with that guard and
        // leaves out the selection's own entries.
        m_nFirstEntry = m_Rig.pHistory->GetSize() - 1;
        return std::dynamic_pointer_cast<T>(
            m_Rig.Activate(nType, {m_pSphere}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    }

    // The history entries recorded since Start, in short form.
    std::vector<std::string> NewEntries() const
    {
        const std::vector<std::string> vAll = m_Rig.Entries();
        // The start index is limited to the list's length, because a history that has become
        // shorter than m_nFirstEntry would otherwise put the begin iterator past the end.
        return std::vector<std::string>(vAll.begin() + std::min<size_t>(m_nFirstEntry, vAll.size()), vAll.end());
    }

    // Null when another kind of tool is active or none is, so a test can use it to see whether the
    // edit tool has handed back to the face selection.
    std::shared_ptr<FaceSelectionTool> ActiveSelection() const
    {
        return std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    }

    ManagerRig m_Rig;
    std::shared_ptr<TestEditToolBuilder> m_pTestBuilder;
    std::shared_ptr<MeshSO> m_pSphere;
    size_t m_nFirstEntry = 0;
};

// Whether vEntries holds vExpected in this order (other entries may lie between).
::testing::AssertionResult HasInOrder(const std::vector<std::string>& vEntries,
                                      const std::vector<std::string>& vExpected)
{
    // The search goes on behind the last match. Entries {A, x, B} satisfy {A, B}, but {B, A} do
    // not, because B is then looked for only after A; a text expected twice needs two entries.
    auto it = vEntries.begin();
    for (const std::string& s : vExpected) {
        it = std::find(it, vEntries.end(), s);
        if (it == vEntries.end()) {
            std::string sAll;
            for (const std::string& e : vEntries) {
                sAll += "\n  " + e;
            }
            // The whole list goes into the message, since the missing text alone would not show
            // whether the entry is absent or only in the wrong place.
            return ::testing::AssertionFailure() << "missing \"" << s << "\" in order; entries:" << sAll;
        }
        ++it;
    }
    return ::testing::AssertionSuccess();
}

// ---- the base, with the test operator ----------------------------------------------------------

TEST_F(EditToolsTest, ActivationEditAndAcceptFollowTheFamilyHistory)
{
    const Triangles half = Hemisphere();
    auto pTool = Start<TestEditTool>(kTestToolType, half);
    ASSERT_NE(pTool, nullptr);
    // The stack lists the type ids from the bottom up, with a star at the active tool: 2 is the
    // face selection and 69 the test tool on top of it.
    EXPECT_EQ(m_Rig.Stack(), "2 69*");
    EXPECT_EQ(pTool->GetSelectedTrianglesConst(), std::set<int>(half.begin(), half.end()));

    // One panel interaction: the edit, then the group's checkpoint.
    pTool->GetParameterSet()->SetFloatValue("amount", 3.0f);
    // Without the checkpoint the edit would stay open. Closing it is what records the values node
    // and the guard expected between the two activation entries.
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint("ITest");
    m_Rig.pManager->AcceptActiveTool();

    EXPECT_TRUE(HasInOrder(NewEntries(), {"[TestEditTool - ActivationChanged (Activated)]",
                                          "[ToolParameterSet_ValuesChangedHistoryNode]", "guard",
                                          "[TestEditTool - ActivationChanged (Deactivated)]"}));
    // The face selection is back with the edit's output triangles.
    auto pRestored = ActiveSelection();
    ASSERT_NE(pRestored, nullptr);
    // The operator copies its region unchanged, so the restored selection has as many triangles as
    // the starting one. The ids may differ, which is why the sets are compared only with the
    // tool's own list below.
    EXPECT_EQ(pRestored->GetSelectedTriangles().size(), Hemisphere().size());
    EXPECT_EQ(pRestored->GetSelectedTriangles(), Triangles(pTool->GetTrianglesToRestore().begin(),
                                                           pTool->GetTrianglesToRestore().end()));
}

TEST_F(EditToolsTest, AnActivationThatFindsNothingToEditPopsTheTool)
{
    // Must be set before Start, which builds the tool from this builder. Start then returns null
    // because the refused tool is no longer the one that comes out of the activation.
    m_pTestBuilder->m_bRefuse = true;
    EXPECT_EQ(Start<TestEditTool>(kTestToolType, Hemisphere()), nullptr);
    EXPECT_EQ(m_Rig.Stack(), "2*");
    EXPECT_EQ(ActiveSelection()->GetSelectedTriangles(), Hemisphere());
}

TEST_F(EditToolsTest, CancelLeavesTheMeshAsItWas)
{
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start<TestEditTool>(kTestToolType, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    // Asking for the region before the cancel makes sure there is an edit in place to throw away.
    EXPECT_NE(pTool->GetEditROI(nullptr), nullptr);
    m_Rig.pManager->CancelActiveTool();
    EXPECT_EQ(Bytes(m_pSphere), before);
    EXPECT_EQ(m_Rig.Stack(), "2*");
}

TEST_F(EditToolsTest, AnEditThatCannotBeComputedIsReportedAndRecordsNothing)
{
    // Activation still succeeds with this flag; the failure shows only when Accept has the region
    // computed.
    m_pTestBuilder->m_bSucceed = false;
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start<TestEditTool>(kTestToolType, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    // Reports from the start are dropped, so the comparison below sees only what the accept
    // raised.
    m_Rig.pErrors->vReports.clear();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(m_Rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});
    EXPECT_EQ(Bytes(m_pSphere), before);
    for (const std::string& s : NewEntries()) {
        EXPECT_EQ(s.find("MeshSO"), std::string::npos) << s;
    }
    // Only the edit tool closed: the face selection is there as it was.
    EXPECT_EQ(m_Rig.Stack(), "2*");
    EXPECT_EQ(ActiveSelection()->GetSelectedTriangles(), Hemisphere());

    // Should the operator fail at apply time anyway, nothing is recorded and
    // the selection stays as it was.
    auto pDirect = std::make_shared<TestEditTool>();
    pDirect->SetTarget(m_pSphere);
    pDirect->SetSelectedTriangles({1, 2, 3});
    pDirect->m_Operator.m_bSucceed = false;
    pDirect->Activate();
    const size_t nBefore = m_Rig.pHistory->GetSize();
    // The capture has to be in place before Apply, as it is the only trace of the failure that the
    // test can read here.
    xgm::DebugOutputCapture capture;
    pDirect->Apply();
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nBefore);
    EXPECT_EQ(Bytes(m_pSphere), before);
    EXPECT_EQ(pDirect->GetTrianglesToRestore(), std::set<int>({1, 2, 3}));
    EXPECT_NE(capture.Text().find("[Src/libmeshtools/tests/TestEditTool:"), std::string::npos);
    pDirect->Shutdown();
}

TEST_F(EditToolsTest, AcceptingAComputationTheUserCancelledKeepsTheToolOpen)
{
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start<TestEditTool>(kTestToolType, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    // The computation Accept asks for is cancelled.
    pTool->m_Operator.m_nRunsToCancel = 1;
    m_Rig.pErrors->vReports.clear();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(pTool->m_Operator.GetCancelState(), 1);
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    // Still open, the test tool stays on top of the stack. A failed computation, as in the test
    // before, would have left only the face selection.
    EXPECT_EQ(m_Rig.Stack(), "2 69*");
    EXPECT_EQ(Bytes(m_pSphere), before);
    // The next Accept computes anew, and goes through.
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    EXPECT_EQ(m_Rig.Stack(), "2*");
}

TEST_F(EditToolsTest, AcceptAfterThePreviewsComputationWasCancelledComputesItAnewAndApplies)
{
    auto pTool = Start<TestEditTool>(kTestToolType, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    pTool->m_Operator.m_nRunsToCancel = 1;
    std::vector<FaceSelectionEditTool::PreviewRegion> vPreview;
    // Here the preview uses up the one cancel. The region then comes back marked as not edited,
    // and the accept must not take that leftover for a finished result.
    pTool->GetPreviewRegions(vPreview);
    ASSERT_EQ(pTool->m_Operator.GetCancelState(), 1);
    ASSERT_FALSE(vPreview.empty());
    EXPECT_TRUE(vPreview[0].bNotEdited);
    m_Rig.pErrors->vReports.clear();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    // Back to 0, which shows that a new run took place and cleared the mark of the cancelled one.
    EXPECT_EQ(pTool->m_Operator.GetCancelState(), 0);
    EXPECT_EQ(m_Rig.Stack(), "2*");
}

// The preview's computation on a dense region runs under the progress
// display; Cancel on its first report stops it, the mesh and the undo history
// stay as they were and the tool stays open.
TEST_F(EditToolsTest, CancelOnTheFirstReportOfADenseRegionsPreviewChangesNothing)
{
    // Only the surface is exchanged; the scene object stays the same one. A sphere of 200 stacks
    // and 300 slices has 2 * 200 * 300 - 2 * 300 = 119400 triangles, so half of it is a large
    // region.
    m_pSphere->SetSurface(MakeSphereObject(200, 300)->GetSurface());
    for (const int nType : {ReduceTool::TypeID, RemeshTool::TypeID, OffsetTool::TypeID}) {
        SCOPED_TRACE(nType);
        CancellingDisplay display;
        auto pTool = Start<FaceSelectionEditTool>(nType, Hemisphere());
        ASSERT_NE(pTool, nullptr);
        // Guards the premise: if the operator's limit for large regions rose above this size, the
        // test should stop here and not go on with a region too small for the progress display.
        ASSERT_GT(Hemisphere().size(), size_t(xgm::SurfaceReducer::LargeRegionTriangles));
        const std::vector<unsigned char> before = Bytes(m_pSphere);
        const std::vector<std::string> vEntries = m_Rig.Entries();
        const uint32_t nPosition = m_Rig.pHistory->GetPosition();
        // The display is attached only around the preview, so the single job counted below is the
        // preview's. It is detached again at once, because it is a local of the loop and the
        // manager outlives it.
        m_Rig.pManager->SetProgressTrackingExecutor(&display);
        std::vector<FaceSelectionEditTool::PreviewRegion> vPreview;
        pTool->GetPreviewRegions(vPreview);
        m_Rig.pManager->SetProgressTrackingExecutor(nullptr);
        EXPECT_EQ(display.nJobs, 1);
        EXPECT_GE(display.nReports, 1);
        EXPECT_FALSE(display.bAnswers);
        EXPECT_TRUE(display.bCancellable);
        EXPECT_EQ(Bytes(m_pSphere), before);
        EXPECT_EQ(m_Rig.Entries(), vEntries);
        EXPECT_EQ(m_Rig.pHistory->GetPosition(), nPosition);
        EXPECT_EQ(m_Rig.pManager->GetActiveTool(), pTool);
        // Closes the edit tool and the face selection under it, so the next type starts from an
        // empty stack.
        m_Rig.pManager->CancelAllTools(false);
    }
}

TEST_F(EditToolsTest, SelectionSetsAndTheActivationNodeRestoreTheStartingArea)
{
    TestEditTool tool;
    std::set<int> sSelection = {4, 5, 6};
    tool.SetSelectedTriangles(sSelection);
    EXPECT_EQ(tool.GetTrianglesToRestore(), sSelection);
    // Its own set: the selection stays, the result follows it.
    tool.SetSelectedTriangles(tool.GetSelectedTriangles());
    EXPECT_EQ(tool.GetSelectedTrianglesConst(), sSelection);
    EXPECT_EQ(tool.GetType(), kTestToolType);
    // The same number appears as "fatal 100" in the reports of the failed accepts, so a change to
    // it has to be made in both places.
    EXPECT_EQ(FaceSelectionEditTool::EditFailedErrorCode, 100u);

    auto pTool = std::make_shared<TestEditTool>();
    pTool->SetSelectedTriangles({7, 8});
    const std::shared_ptr<ToolHistoryNode> pNode = pTool->MakeActivationChangedHistoryNode(false);
    EXPECT_EQ(pNode->Describe(), "[TestEditTool - ActivationChanged (Deactivated)]");
    // The selection is changed before each Apply, so finding {7, 8} again must come from the node.
    // Both directions are tried, since the starting area is the same whether the activation is
    // undone or redone.
    pTool->SetSelectedTriangles({1});
    pNode->Apply(pTool, false);
    EXPECT_EQ(pTool->GetSelectedTrianglesConst(), std::set<int>({7, 8}));
    pTool->SetSelectedTriangles({1});
    pNode->Apply(pTool, true);
    EXPECT_EQ(pTool->GetSelectedTrianglesConst(), std::set<int>({7, 8}));
    // A tool without a target pops nothing at shutdown.
    pTool->Shutdown();
}

// ---- the reduce, remesh and set-UV tools ---------------------------------------------------

TEST_F(EditToolsTest, EachToolRecordsItsOwnActivationNodes)
{
    // The value in each row has to differ from what the activation sets, for example 0.25 against
    // a percentage of 0.5. An unchanged value would open no edit, and the values entry would be
    // missing.
    struct Case
    {
        int nType;
        const char* pClass;
        const char* pTypeName;
        const char* pKey;
        float fValue;
        const char* pGroup;
    };
    const Case cases[] = {
        {ToolTypeId::Reduce, "ReduceTool", "Reduce", IReduce::kPercentage, 0.25f, IReduce::GetParameterGroupName()},
        {ToolTypeId::Remesh, "RemeshTool", "Remesh", IRemesh::kSmooth, 0.5f, IRemesh::GetParameterGroupName()},
        {ToolTypeId::SetUV, "SetUVTool", "SetUV", IUVGenerator::kInputSmoothingAlpha, 0.5f,
         IUVGenerator::GetParameterGroupName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pClass);
        // The base class is enough as template argument, since all three tools are used here only
        // through what they share.
        auto pTool = Start<FaceSelectionEditTool>(c.nType, Hemisphere());
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->GetType(), c.nType);
        EXPECT_EQ(pTool->GetTypeName(), c.pTypeName);
        EXPECT_EQ(pTool->GetTargetSO(), m_pSphere);
        EXPECT_TRUE(pTool->HasPreview());
        EXPECT_TRUE(pTool->GetParameterSet()->SetFloatValue(c.pKey, c.fValue));
        pTool->GetParameterSet()->NotifyPotentialStateCheckpoint(c.pGroup);
        m_Rig.pManager->CancelActiveTool();
        const std::string sClass = c.pClass;
        EXPECT_TRUE(HasInOrder(NewEntries(), {"[" + sClass + " - ActivationChanged (Activated)]",
                                              "[ToolParameterSet_ValuesChangedHistoryNode]", "guard",
                                              "[" + sClass + " - ActivationChanged (Deactivated)]"}));
        // Cancelling the edit tool brought the face selection back; this closes it as well, so the
        // next row starts clean.
        m_Rig.pManager->CancelAllTools(false);
    }
}

TEST_F(EditToolsTest, ReduceRemovesThePercentageOfTheRegionAndUndoesExactly)
{
    const Triangles region = Hemisphere();
    const size_t nTotal = Mesh().GetTriangleCount();
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    // The percentage is the share to remove: 0.75 leaves a quarter of the region, while the
    // triangles outside it are not touched.
    auto pTool = Start<ReduceTool>(ReduceTool::TypeID, region);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetPercentage(), 0.5f);
    pTool->GetParameterSet()->SetFloatValue(IReduce::kPercentage, 0.75f);
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint("IReduce");
    std::vector<FaceSelectionEditTool::PreviewRegion> vPreview;
    pTool->GetPreviewRegions(vPreview);
    // The half sphere is one connected piece, so there is one preview region here and one box
    // further down.
    ASSERT_EQ(vPreview.size(), 1u);
    EXPECT_FALSE(vPreview[0].bNotEdited);
    EXPECT_GT(pTool->GetPreviewVersion(), 0);
    xgm::AxisBoxSet boxes;
    const xgm::BitSet* pROI = pTool->GetEditROI(&boxes);
    ASSERT_NE(pROI, nullptr);
    EXPECT_EQ(pROI->CountSet(), region.size());
    EXPECT_EQ(boxes.GetBoxes().size(), 1u);

    m_Rig.pManager->AcceptActiveTool();
    // The target is cut down to a whole number, not rounded: a region of 101 triangles would give
    // trunc(25.25) = 25. The mesh total then falls by the difference between the region and this
    // target.
    const size_t nTarget = static_cast<size_t>(std::trunc((1.0 - 0.75) * static_cast<double>(region.size())));
    EXPECT_EQ(Mesh().GetTriangleCount(), nTotal - region.size() + nTarget);
    auto pRestored = ActiveSelection();
    ASSERT_NE(pRestored, nullptr);
    EXPECT_EQ(pRestored->GetSelectedTriangles().size(), nTarget);
    const std::vector<unsigned char> after = Bytes(m_pSphere);

    // Two steps each way: the returned selection first, then the reduction. Redo must give the
    // same bytes as the accept did, so it cannot depend on a new reduction that comes out slightly
    // different.
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Bytes(m_pSphere), before);
    m_Rig.pHistory->Redo(false);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(Bytes(m_pSphere), after);
}

TEST_F(EditToolsTest, ReduceParametersFollowTheirTable)
{
    auto pTool = Start<ReduceTool>(ReduceTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    xgm::SurfaceReducer& op = *pTool->GetReducer();
    const float fMean = op.GetMeanEdgeLength();
    EXPECT_GT(fMean, 0.0f);

    // Activation values.
    int n = -1;
    float f = -1.0f;
    bool b = false;
    // The whole table is read through the float getter, integer parameters included, so one loop
    // can check them all. The deviation has no fixed default: it is half the region's mean edge
    // length, read from the operator beforehand.
    const struct
    {
        const char* pKey;
        float fExpected;
    } defaults[] = {{IReduce::kGoalType, 0},          {IReduce::kPercentage, 0.5f},
                    {IReduce::kTriangleCount, 1000},  {IReduce::kMaxDeviation, 0.5f * fMean},
                    {IReduce::kReduceMetric, 1},      {IReduce::kSmooth, 0.05f},
                    {IReduce::kNormalThreshold, 0.5f}};
    for (const auto& d : defaults) {
        EXPECT_TRUE(set.GetFloatValue(d.pKey, f)) << d.pKey;
        EXPECT_FLOAT_EQ(f, d.fExpected) << d.pKey;
    }
    EXPECT_TRUE(set.GetBooleanValue(IReduce::kPreserveBoundary, b) && b);
    EXPECT_TRUE(set.GetBooleanValue(IReduce::kPreserveGroups, b) && !b);
    EXPECT_TRUE(set.GetBooleanValue(IReduce::kAdaptive, b) && b);

    // Triangle budget clamps; an unchanged value records nothing.
    set.SetIntValue(IReduce::kTriangleCount, 0);
    EXPECT_TRUE(set.GetIntValue(IReduce::kTriangleCount, n));
    EXPECT_EQ(n, 1);
    set.SetIntValue(IReduce::kTriangleCount, 100000000);
    EXPECT_EQ(pTool->GetTriangleCount(), static_cast<int>(Mesh().GetMaxTriangleID()) - 1);
    EXPECT_EQ(op.GetTriangleCount(), pTool->GetTriangleCount());
    // Closes the edits made so far, so that the check for a changed value below starts from a
    // fresh snapshot.
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint("IReduce");
    int nSignals = 0;
    pTool->GetReduceChangedSignal().Connect([&] { ++nSignals; });
    set.SetIntValue(IReduce::kTriangleCount, pTool->GetTriangleCount());
    EXPECT_EQ(nSignals, 0);
    EXPECT_FALSE(set.HasValueChangedSinceSnapshot());

    // IReduce::kAdaptive is IReduce::kReduceMetric as a flag; metric 2 reads not adaptive.
    set.SetBooleanValue(IReduce::kAdaptive, false);
    EXPECT_EQ(pTool->GetReduceMetric(), 0);
    EXPECT_EQ(op.GetReduceMetric(), 0);
    set.SetIntValue(IReduce::kReduceMetric, 2);
    EXPECT_TRUE(set.GetBooleanValue(IReduce::kAdaptive, b));
    EXPECT_FALSE(b);
    set.SetBooleanValue(IReduce::kAdaptive, true);
    EXPECT_EQ(pTool->GetReduceMetric(), 1);
    // One signal for each real change: metric 1 to 0, 0 to 2 and 2 to 1. Writing the unchanged
    // triangle count added none.
    EXPECT_EQ(nSignals, 3);

    // The deviation in world units, in a scene whose world units differ from its own.
    m_Rig.pScene->SetUnits(1, true);  // centimetres
    const double dScale = m_Rig.pManager->GetSceneToWorldScale();
    // At a scale of 1 the world and scene values would be equal, and a conversion left out or done
    // twice would go unnoticed.
    ASSERT_NE(dScale, 1.0);
    set.SetFloatValue(IReduce::kMaxDeviationWorld, 0.3f);
    EXPECT_FLOAT_EQ(pTool->GetMaxDeviation(), m_Rig.pManager->WorldToScene(0.3f));
    EXPECT_TRUE(set.GetFloatValue(IReduce::kMaxDeviationWorld, f));
    EXPECT_NEAR(f, 0.3f, 1e-6f * std::max(1.0, dScale));
    // A deviation cannot be zero or negative; the smallest value kept is the float epsilon.
    set.SetFloatValue(IReduce::kMaxDeviation, -5.0f);
    EXPECT_FLOAT_EQ(pTool->GetMaxDeviation(), 1.1920929e-7f);

    // Goal types 0, 1 and 2 reach the operator; any other value too.
    for (int nGoal : {1, 2, 0, 3}) {
        set.SetIntValue(IReduce::kGoalType, nGoal);
        EXPECT_EQ(op.GetGoalType(), nGoal);
    }
}

TEST_F(EditToolsTest, ReduceGoalsGiveTheirRegionCounts)
{
    const Triangles region = Hemisphere();
    const size_t n = region.size();
    struct Case
    {
        const char* pName;
        int nGoal;
        float fPercentage;
        int nCount;
        // SIZE_MAX stands for a result that can only be bounded: with a deviation limit the count
        // depends on the shape, so the test just asks for fewer triangles than before.
        size_t nExpected;  // SIZE_MAX: fewer than n
    };
    const Case cases[] = {
        {"percentage 0.5", 0, 0.5f, 1000, n / 2},
        {"percentage 0 leaves the region", 0, 0.0f, 1000, n},
        {"budget below the region", 1, 0.5f, 40, 40},
        {"budget above the region", 1, 0.5f, 100000, n},
        {"goal 3 leaves the region", 3, 0.5f, 40, n},
        {"deviation", 2, 0.5f, 1000, SIZE_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pTool = Start<ReduceTool>(ReduceTool::TypeID, region);
        ASSERT_NE(pTool, nullptr);
        // Percentage and budget are set for each goal, whether it uses them or not. In the rows
        // with a budget the 0.5 must have no effect, and in those with a percentage the count must
        // have none.
        pTool->SetGoalType(c.nGoal);
        pTool->SetPercentage(c.fPercentage);
        pTool->SetTriangleCount(c.nCount);
        if (c.nGoal == 2) {
            pTool->SetMaxDeviation(0.05f);
        }
        std::vector<FaceSelectionEditTool::PreviewRegion> vPreview;
        pTool->GetPreviewRegions(vPreview);
        ASSERT_EQ(vPreview.size(), 1u);
        // The count is taken from the preview and nothing is accepted, so the sphere stays as it
        // was and the one region serves all rows.
        const size_t nResult = vPreview[0].vMeshes.front()->GetTriangleCount();
        if (c.nExpected == SIZE_MAX) {
            EXPECT_LT(nResult, n);
        } else {
            EXPECT_EQ(nResult, c.nExpected);
        }
        m_Rig.pManager->CancelAllTools(false);
    }
}

TEST_F(EditToolsTest, SettersOfReduceAndRemeshAreIgnoredWhileInactiveAndActivationResets)
{
    // Built directly and not activated, so the setters must leave both the tool and its operator
    // at their starting values.
    ReduceTool reduce;
    reduce.SetPercentage(0.9f);
    reduce.SetGoalType(2);
    EXPECT_EQ(reduce.GetPercentage(), 0.5f);
    EXPECT_EQ(reduce.GetReducer()->GetGoalType(), 0);
    RemeshTool remesh;
    remesh.SetIterations(50);
    EXPECT_EQ(remesh.GetIterations(), 10);

    // A second activation starts again from the table.
    for (int k = 0; k < 2; ++k) {
        auto pTool = Start<RemeshTool>(RemeshTool::TypeID, Hemisphere());
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->GetIterations(), 10);
        EXPECT_EQ(pTool->GetGoalType(), 0);
        EXPECT_TRUE(pTool->GetSmoothAcrossGroups());
        // These three values differ from the table, so the second round would find 20, 3 and false
        // if anything were carried over from the first.
        pTool->SetIterations(20);
        pTool->SetGoalType(3);
        pTool->SetSmoothAcrossGroups(false);
        m_Rig.pManager->CancelAllTools(false);
    }
}

TEST_F(EditToolsTest, RemeshParametersFollowTheirTable)
{
    auto pTool = Start<RemeshTool>(RemeshTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    xgm::SurfaceRemesher& op = *pTool->GetRemesher();

    // Iterations are held between 1 and 1000, in the tool as well as in the operator: 0 and -3
    // both become 1, and 5000 becomes 1000.
    const struct
    {
        int nSet;
        int nRead;
    } iterations[] = {{0, 1}, {5000, 1000}, {-3, 1}, {25, 25}};
    for (const auto& c : iterations) {
        set.SetIntValue(IRemesh::kIterations, c.nSet);
        EXPECT_EQ(pTool->GetIterations(), c.nRead) << c.nSet;
        EXPECT_EQ(op.GetIterations(), c.nRead) << c.nSet;
    }

    // The tool keeps the density it was given; the operator clamps it.
    float f = 0.0f;
    // Reading back 1.5 while the operator works with 1.0 is intended here, unlike the iterations,
    // where the tool itself stores the limited number.
    set.SetFloatValue(IRemesh::kDensity, 1.5f);
    EXPECT_TRUE(set.GetFloatValue(IRemesh::kDensity, f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(op.GetDensity(), 1.0f);
    set.SetFloatValue(IRemesh::kDensity, 0.5f);
    float fMin = 0.0f, fMax = 0.0f;
    // Goal 0 with density 0.5 turns a length of 2 into a range from 1.5 to 3, that is 0.75 and 1.5
    // times that length.
    xgm::SurfaceRemesher::EdgeLengthRange(pTool->GetGoalType(), op.GetDensity(), op.GetEdgeLength(), 2.0f, fMin,
                                          fMax);
    EXPECT_FLOAT_EQ(fMin, 1.5f);
    EXPECT_FLOAT_EQ(fMax, 3.0f);

    // World-unit keys, in a scene whose world units differ from its own.
    m_Rig.pScene->SetUnits(1, true);  // centimetres
    ASSERT_NE(m_Rig.pManager->GetWorldToSceneScale(), 1.0);
    set.SetFloatValue(IRemesh::kEdgeLengthWorld, 0.2f);
    // The expected value is worked out in doubles and narrowed once, so the comparison is left
    // with no more than float rounding.
    EXPECT_FLOAT_EQ(pTool->GetEdgeLength(), static_cast<float>(0.2 * m_Rig.pManager->GetWorldToSceneScale()));
    set.SetFloatValue(IRemesh::kTransitionWidthWorld, 0.4f);
    EXPECT_FLOAT_EQ(pTool->GetTransitionWidth(), static_cast<float>(0.4 * m_Rig.pManager->GetWorldToSceneScale()));
    EXPECT_EQ(op.GetTransitionWidth(), pTool->GetTransitionWidth());

    // Goals 0 to 3 reach the operator; reset puts the table back.
    for (int nGoal : {1, 2, 3, 0}) {
        set.SetIntValue(IRemesh::kGoalType, nGoal);
        EXPECT_EQ(op.GetGoalType(), nGoal);
    }
    set.SetBooleanValue(IRemesh::kSmoothAcrossGroups, false);
    EXPECT_FALSE(op.GetSmoothAcrossGroups());
    // Density, iterations, transition width and the smoothing flag are read again to show that the
    // reset reaches the whole group. The edge length returns to the region's mean and not to a
    // constant.
    set.ResetToDefaults("IRemesh");
    bool b = false;
    EXPECT_TRUE(set.GetBooleanValue(IRemesh::kSmoothAcrossGroups, b) && b);
    EXPECT_EQ(pTool->GetDensity(), 0.5f);
    EXPECT_EQ(pTool->GetIterations(), 10);
    EXPECT_EQ(pTool->GetTransitionWidth(), 0.0f);
    EXPECT_EQ(pTool->GetBoundaryMode(), 1);
    EXPECT_EQ(pTool->GetSharpThreshold(), 45.0f);
    EXPECT_FLOAT_EQ(pTool->GetEdgeLength(), op.GetMeanEdgeLength());
}

TEST_F(EditToolsTest, AGroupResetIsOneUndoStepOfItsOwn)
{
    const struct
    {
        int nType;
        const char* pGroup;
        const char* pKey;
        float fDefault;
    } cases[] = {{ReduceTool::TypeID, "IReduce", IReduce::kPercentage, 0.5f},
                 {RemeshTool::TypeID, "IRemesh", IRemesh::kDensity, 0.5f}};
    for (const auto& c : cases) {
        // Both branches are cast to Tool so that the conditional has one type; from here on only
        // the shared interface is needed.
        const std::shared_ptr<Tool> pTool = c.nType == ReduceTool::TypeID
                                                ? std::static_pointer_cast<Tool>(Start<ReduceTool>(c.nType, Hemisphere()))
                                                : std::static_pointer_cast<Tool>(Start<RemeshTool>(c.nType, Hemisphere()));
        ASSERT_NE(pTool, nullptr) << c.pGroup;
        ToolParameterSet& set = *pTool->GetParameterSet();
        // The 0.25 is closed as a step of its own before nSteps is taken. The reset then has to
        // add its two entries without a checkpoint from outside, and one undo must lead back to
        // 0.25 and not further.
        set.SetFloatValue(c.pKey, 0.25f);
        set.NotifyPotentialStateCheckpoint(c.pGroup);
        const uint32_t nSteps = m_Rig.pHistory->GetSize();
        // What the property panel does for its main group: the reset alone.
        set.ResetToDefaults(c.pGroup);
        float f = 0.0f;
        EXPECT_TRUE(set.GetFloatValue(c.pKey, f));
        EXPECT_EQ(f, c.fDefault) << c.pGroup;
        EXPECT_FALSE(set.IsValuesChangeOpen()) << c.pGroup;
        EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps + 2) << c.pGroup;  // the values node and its guard
        m_Rig.pHistory->Undo(false);
        EXPECT_TRUE(set.GetFloatValue(c.pKey, f));
        EXPECT_EQ(f, 0.25f) << c.pGroup;
        // Two cancels: the first closes the edit tool and brings the face selection back, the
        // second closes that.
        m_Rig.pManager->CancelActiveTool();
        m_Rig.pManager->CancelActiveTool();
    }
}

TEST_F(EditToolsTest, SetUVParametersActAtAnyTimeAndItsGroupHasNoReset)
{
    // Unlike reduce and remesh, this tool passes values on to its generator without being
    // activated. Activation still sets its own start value, which is why 0.01 is expected further
    // down.
    SetUVTool inactive;
    inactive.SetInputSmoothingAlpha(0.5f);
    EXPECT_EQ(inactive.GetUVGenerator()->GetInputSmoothingAlpha(), 0.5f);

    auto pTool = Start<SetUVTool>(SetUVTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    xgm::SurfaceUVGenerator& op = *pTool->GetUVGenerator();
    EXPECT_EQ(pTool->GetMapType(), 0);
    EXPECT_FLOAT_EQ(pTool->GetInputSmoothingAlpha(), 0.01f);

    // The value is held between 0 and 1 on both sides: 2 becomes 1, -1 becomes 0, and 0.25 stays
    // as it is.
    const struct
    {
        float fSet;
        float fRead;
    } alphas[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : alphas) {
        set.SetFloatValue(IUVGenerator::kInputSmoothingAlpha, c.fSet);
        EXPECT_EQ(pTool->GetInputSmoothingAlpha(), c.fRead) << c.fSet;
        EXPECT_EQ(op.GetInputSmoothingAlpha(), c.fRead) << c.fSet;
    }
    const struct
    {
        int nSet;
        unsigned nOperator;
    } maps[] = {{1, xgm::SurfaceUVGenerator::AsRigidAsPossible}, {5, xgm::SurfaceUVGenerator::FreeBoundary}};
    for (const auto& c : maps) {
        set.SetIntValue(IUVGenerator::kMapType, c.nSet);
        EXPECT_EQ(pTool->GetMapType(), c.nSet);
        EXPECT_EQ(op.GetMapType(), c.nOperator);
    }

    xgm::DebugOutputCapture capture;
    // With no reset registered for this group the call only writes a message. The map type stays
    // at the 5 written last, which shows that nothing was reset.
    set.ResetToDefaults("IUVGenerator");
    EXPECT_NE(capture.Text().find("[ToolParameterSet] NO ResetToDefaults CALLBACK REGISTERED!\n"), std::string::npos);
    EXPECT_EQ(pTool->GetMapType(), 5);
}

TEST_F(EditToolsTest, BuildersWantOneObjectInAFaceSelection)
{
    // A face selection tool must be active, it must have a selection, and exactly one object must
    // be selected. Each of the last three rows breaks one or more of these conditions, and all
    // three builders must answer alike.
    const struct
    {
        int32_t nFlags;
        int32_t nSelected;
        bool bCan;
    } cases[] = {
        {ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection, 1, true},
        {ToolSelectionSummary::ToolActive, 1, false},
        {ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection, 2, false},
        {0, 1, false},
    };
    ReduceToolBuilder reduce;
    RemeshToolBuilder remesh;
    SetUVToolBuilder setUV;
    for (const auto& c : cases) {
        ToolSelectionSummary summary;
        summary.stateFlags = c.nFlags;
        summary.selectedCount = c.nSelected;
        summary.meshCount = c.nSelected;
        EXPECT_EQ(reduce.CanBuild(summary), c.bCan);
        EXPECT_EQ(remesh.CanBuild(summary), c.bCan);
        EXPECT_EQ(setUV.CanBuild(summary), c.bCan);
    }
}

TEST_F(EditToolsTest, SetUVGivesTheAreaNewUVsAndTheSelectionComesBackOnLiveTriangles)
{
    const Triangles half = Hemisphere();
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start<SetUVTool>(SetUVTool::TypeID, half);
    ASSERT_NE(pTool, nullptr);
    m_Rig.pManager->AcceptActiveTool();
    // Setting UVs rebuilds no part of the mesh's shape, so the sphere still has 384 - 32 = 352
    // triangles.
    EXPECT_EQ(Mesh().GetTriangleCount(), 2u * 12u * 16u - 2u * 16u);
    auto pRestored = ActiveSelection();
    ASSERT_NE(pRestored, nullptr);
    const Triangles restored = pRestored->GetSelectedTriangles();
    EXPECT_EQ(restored.size(), half.size());
    const xgm::UVLayerMesh* pLayer = m_pSphere->GetSurface()->GetUVLayer(0, false);
    ASSERT_NE(pLayer, nullptr);
    // Each restored id must exist in the mesh and in the UV layer alike. An id left over from
    // before the edit would point to a triangle that is no longer there.
    for (unsigned tID : restored) {
        EXPECT_TRUE(Mesh().IsTriangle(tID)) << tID;
        EXPECT_TRUE(pLayer->IsTriangle(tID)) << tID;
    }
    const std::vector<unsigned char> after = Bytes(m_pSphere);
    // Undo gives the surface back exactly: the UV layer and the material the
    // edit had to make go with it; redo brings them back.
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Bytes(m_pSphere), before);
    EXPECT_EQ(m_pSphere->GetSurface()->GetUVLayerCount(), 0u);
    EXPECT_FALSE(m_pSphere->GetSurface()->GetMaterialSet());
    m_Rig.pHistory->Redo(false);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(Bytes(m_pSphere), after);
}

TEST_F(EditToolsTest, CancellingSetUVLeavesTheSurfaceUntouched)
{
    const std::vector<unsigned char> before = Bytes(m_pSphere);
    auto pTool = Start<SetUVTool>(SetUVTool::TypeID, Hemisphere());
    ASSERT_NE(pTool, nullptr);
    // The preview is computed, as the renderer asks for it.
    ASSERT_NE(pTool->GetEditROI(nullptr), nullptr);
    std::vector<FaceSelectionEditTool::PreviewRegion> vPreview;
    pTool->GetPreviewRegions(vPreview);
    EXPECT_FALSE(vPreview.empty());
    EXPECT_EQ(Bytes(m_pSphere), before);
    m_Rig.pManager->CancelActiveTool();
    EXPECT_EQ(Bytes(m_pSphere), before);
    // These two name what the byte comparison would report only as a difference: no UV layer was
    // created and no material was set.
    EXPECT_EQ(m_pSphere->GetSurface()->GetUVLayerCount(), 0u);
    EXPECT_FALSE(m_pSphere->GetSurface()->GetMaterialSet());
    EXPECT_EQ(m_Rig.Stack(), "2*");
}

}  // namespace
}  // namespace test
}  // namespace fc
