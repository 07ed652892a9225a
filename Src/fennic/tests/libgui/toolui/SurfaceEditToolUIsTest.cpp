// The user interfaces of the tools that edit a selected area, without a
// window: the nudges of the extract, extrude, offset, replace and remesh keys
// and wheel as asynchronous changes, the extrude UI's error texts and handle
// gizmo, and the settings sections of the offset,
// attract, reduce and remesh UIs (versions, the millimetre offset rule,
// "SaveToolSettings", undo and redo, the order of the written keys), and the
// stored spellings of the tool UIs' own keys.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/HistoryNode.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/ExtrudeEditTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/RemeshTool.h"
#include "EditTools/ReplaceTool.h"
#include "FennicTestUtil.h"
#include "ManagerTestUtil.h"
#include "Operators/SurfaceReplacer.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/toolui/analysis/MeasuringToolUI.h"
#include "libgui/toolui/analysis/OverhangToolUI.h"
#include "libgui/toolui/selection/FaceSelectionToolUI.h"
#include "libgui/toolui/surface/FitPrimitiveToolUI.h"
#include "libgui/toolui/surface/SurfaceEditToolUIs.h"
#include "libgui/toolui/transform/AlignSOToolUI.h"
#include "libgui/toolui/transform/CreatePivotToolUI.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {
namespace test {
namespace {

// Fixture for UIs over real tools. SetUp gives each test a fresh settings file, the tool builders
// and a sphere of radius 2; Start activates a tool on half of that sphere, and Bind puts a new UI
// on it. Nothing here goes through the input handler, so the tests call RestoreSettings, Shutdown
// and the event methods themselves.
class SurfaceEditToolUIsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings come first, so that values saved by another test are not read back here.
        // The path is kept because some tests read the file as text.
        m_sSettingsFile = UseFreshSettingsFile();
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        Register<OffsetToolBuilder>(OffsetTool::TypeID);
        Register<ExtractToolBuilder>(ExtractEditTool::TypeID);
        Register<ExtrudeToolBuilder>(ExtrudeEditTool::TypeID);
        Register<ReplaceToolBuilder>(ReplaceTool::TypeID);
        Register<AttractToTargetToolBuilder>(AttractToTargetTool::TypeID);
        Register<ReduceToolBuilder>(ReduceTool::TypeID);
        Register<RemeshToolBuilder>(RemeshTool::TypeID);
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 2.0f;
        sphere.m_nStacks = 12;
        sphere.m_nSlices = 16;
        sphere.Generate(*pSurface->GetMesh());
        // The estimate works on the generated triangles and so has to come after Generate.
        MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
        m_pSphere = std::make_shared<MeshSO>();
        m_pSphere->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(m_pSphere, true);
    }

    // Reserves the type's ID and registers a default-constructed builder for it. The registry
    // takes unsigned IDs, hence the casts.
    template <class Builder>
    void Register(int nType)
    {
        m_Rig.pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(nType));
        m_Rig.pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(nType),
                                                           std::make_shared<Builder>());
    }

    // The face selection holding the +x half, then the tool from it.
    template <class T>
    std::shared_ptr<T> Start(int nType)
    {
        // ASSERT macros do not compile in a function that returns a value, so a failure is noted
        // with EXPECT and answered with null. Callers have to check the result before they use it.
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pSphere}));
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        const xgm::VFTriangleMesh& mesh = *m_pSphere->GetSurface()->GetMesh();
        std::set<unsigned> half;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned* t = mesh.GetTriangle(*it);
            // Comparing the sum of the three x values with 0 tests the side of the triangle's
            // centre. Corners at 2, -1 and 0 sum to 1 and are taken; a sum of exactly 0 is left
            // out.
            if (mesh.GetVertexRef(t[0]).X() + mesh.GetVertexRef(t[1]).X() + mesh.GetVertexRef(t[2]).X() > 0.0f) {
                half.insert(*it);
            }
        }
        // Replaces whatever was selected, so the tool starts from exactly this half.
        pSelection->SetSelection(half, true, FaceSelectionTool::ReplaceSelection);
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        // Separates the selection from the activation in the history, so that the two can be
        // undone one at a time.
        m_Rig.pHistory->PushInteractionGuard();
        // The cast gives null both when the activation failed and when the tool is not a T.
        auto pTool = std::dynamic_pointer_cast<T>(
            m_Rig.Activate(nType, {m_pSphere}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
        if (pTool != nullptr) {
            // Runs one update by hand, so that the tool has been brought up to date before a UI is
            // bound or a value is read.
            pTool->Update();
        }
        return pTool;
    }

    // Makes a new UI on every call, so several UIs can be put on one tool in turn. It does not
    // call RestoreSettings: the tool keeps its values until a test asks for the stored ones.
    template <class UI>
    std::shared_ptr<UI> Bind(const std::shared_ptr<Tool>& pTool)
    {
        auto pUI = std::make_shared<UI>();
        pUI->BindToTool(pTool, m_Rig.pManager);
        return pUI;
    }

    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pSphere;
    // Path of this test's own settings file, for checks on what was really written to disk.
    QString m_sSettingsFile;
};

// A tool history node that runs an action whenever the history applies it.
class ActionNode : public ToolHistoryNode
{
public:
    explicit ActionNode(std::function<void()> action) : m_Action(std::move(action)) {}
    int32_t GetType() const override { return ApplicationState; }
    std::string Describe() const override { return "[ActionNode]"; }
    // Both arguments are ignored, so the action runs for an undo as well as for a redo.
    void Apply(const std::shared_ptr<Tool>&, bool) override { m_Action(); }

private:
    std::function<void()> m_Action;
};

bool Handled(const InteractionResult& r) { return r.nCode == InteractionResult::Handled; }

// ---- nudges ---------------------------------------------------------------------------------

// The settings keys the tool UIs name as constants
// keep the spellings that settings files have always held; the one place
// besides the UIs where they are written out.
TEST(ToolUISettingsKeysTest, TheKeysKeepTheirStoredSpellings)
{
    // Each constant stands beside its literal spelling, and case matters: some keys start with a
    // small letter ("offsetMM", "measureMode"), others with a capital. With a changed spelling,
    // values in existing settings files would no longer be found. The offset and attract UIs can
    // share "offsetMM" because each writes to a section of its own.
    const struct
    {
        const char* pConstant;
        const char* pStored;
    } keys[] = {
        {OffsetToolUI::kOffsetMM, "offsetMM"},
        {AttractToTargetToolUI::kOffsetMM, "offsetMM"},
        {MeasuringToolUI::kMeasureMode, "measureMode"},
        {MeasuringToolUI::kDirectionMode, "directionMode"},
        {CreatePivotToolUI::kPositionMode, "PositionMode"},
        {CreatePivotToolUI::kFrameMode, "FrameMode"},
        {CreatePivotToolUI::kSymmetric, "Symmetric"},
        {CreatePivotToolUI::kLinked, "Linked"},
        {AlignSOToolUI::kSourceType, "SourceType"},
        {AlignSOToolUI::kTargetType, "TargetType"},
        {AlignSOToolUI::kTransformMode, "TransformMode"},
        {FitPrimitiveToolUI::kCreateNewObjects, "CreateNewObjects"},
        {FaceSelectionToolUI::kBrushAreaType, "BrushAreaType"},
        {OverhangToolUI::kPreset, "Preset"},
        {OverhangToolUI::kOverhangAngle, "OverhangAngle"},
        {OverhangToolUI::kVerticalOffset, "VerticalOffset"},
        {OverhangToolUI::kSupportAngle, "SupportAngle"},
        {OverhangToolUI::kDensity, "Density"},
        {OverhangToolUI::kLayerHeight, "LayerHeight"},
        {OverhangToolUI::kTopSize, "TopSize"},
        {OverhangToolUI::kBaseSize, "BaseSize"},
        {OverhangToolUI::kTipSize, "TipSize"},
        {OverhangToolUI::kTipHeight, "TipHeight"},
        {OverhangToolUI::kBaseDiscSize, "BaseDiscSize"},
        {OverhangToolUI::kBaseDiscHeight, "BaseDiscHeight"},
        {OverhangToolUI::kPostResolution, "PostResolution"},
        {OverhangToolUI::kOptimizeRounds, "OptimizeRounds"},
        {OverhangToolUI::kAllowTopSupport, "AllowTopSupport"},
        {OverhangToolUI::kSolidMinOffset, "SolidMinOffset"},
    };
    for (const auto& key : keys) {
        // Compares the characters. Comparing the two pointers would say nothing about the
        // spelling.
        EXPECT_STREQ(key.pConstant, key.pStored);
    }
}

TEST_F(SurfaceEditToolUIsTest, ExtractWheelNudgesAreOneChangeCommittedByTheNextKey)
{
    auto pTool = Start<ExtractEditTool>(ExtractEditTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<ExtractToolUI>(pTool);
    // Offset and history size at the start are the base for all later checks; the test does not
    // rely on the tool's default offset.
    const float fStart = pTool->GetOffset();
    const uint32_t nSteps = m_Rig.pHistory->GetSize();

    EXPECT_TRUE(Handled(pUI->OnMouseWheel(SlideEvent(-1.0f))));
    EXPECT_FLOAT_EQ(pTool->GetOffset(), fStart - 0.001f);
    // Two more notches join the change opened by the first, so ID 1 stays pending and the history
    // does not grow.
    pUI->OnMouseWheel(SlideEvent(-1.0f));
    pUI->OnMouseWheel(SlideEvent(-1.0f));
    EXPECT_TRUE(pTool->IsAsyncChangePending(1));
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps);

    // Up commits the wheel change (one step) and opens a key change.
    EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::UpArrow)))));
    EXPECT_FALSE(pTool->IsAsyncChangePending(1));
    EXPECT_TRUE(pTool->IsAsyncChangePending(2));
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps + 2);  // the values node and its guard
    // Any key while the key change is pending counts as handled.
    EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::Delete)))));
    // A wheel step commits the key change.
    pUI->OnMouseWheel(SlideEvent(1.0f));
    // The notch closes the key change (ID 2) and opens a wheel change of its own. Two changes are
    // now committed, with two nodes each, which gives +4.
    EXPECT_FALSE(pTool->IsAsyncChangePending(2));
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps + 4);
    // Commits the last wheel change too. That makes three committed changes (wheel, key, wheel),
    // so it takes three undos to get back to the starting offset.
    pTool->FlushAsyncParameterChange(true);
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    EXPECT_FLOAT_EQ(pTool->GetOffset(), fStart);
}

TEST_F(SurfaceEditToolUIsTest, ExtrudeWheelAndArrowsNudgeTheOffsetInTheirOwnChanges)
{
    auto pTool = Start<ExtrudeEditTool>(ExtrudeEditTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<ExtrudeToolUI>(pTool);
    const float fStart = pTool->GetOffset();
    const uint32_t nSteps = m_Rig.pHistory->GetSize();

    // One event and the state expected after it. Offset and history growth are both counted from
    // the start of the test, not from the row before, so the order of the rows matters.
    struct Row
    {
        bool bWheel;
        float fAmount;  // wheel amount, or +1 Up / -1 Down
        float fOffset;  // expected, from the start
        int nPending;
        uint32_t nMoreSteps;
    };
    // The history grows only when the kind of event changes. Three notches stay at +0, the first
    // arrow commits them (+2), two more arrows add nothing, and the last notch commits the arrows
    // (+4). The offset meanwhile runs 0.001, 0.002, 0.001, 0.002, 0.003, 0.002, 0.001.
    const Row rows[] = {
        {true, 1.0f, 0.001f, 1, 0},    {true, 1.0f, 0.002f, 1, 0},
        {true, -1.0f, 0.001f, 1, 0},   {false, 1.0f, 0.002f, 2, 2},  // the wheel change is flushed first
        {false, 1.0f, 0.003f, 2, 2},   {false, -1.0f, 0.002f, 2, 2},
        {true, -1.0f, 0.001f, 1, 4},  // the key change is flushed first
    };
    for (const Row& row : rows) {
        const InteractionResult r =
            row.bWheel ? pUI->OnMouseWheel(SlideEvent(row.fAmount))
                       : pUI->OnKeyEvent(KeyEvent(static_cast<int>(row.fAmount > 0.0f ? KeyEvent::UpArrow
                                                                                       : KeyEvent::DownArrow)));
        EXPECT_TRUE(Handled(r));
        // The offset is a sum of several float steps, so it is compared within 1e-6, a thousandth
        // of one nudge.
        EXPECT_NEAR(pTool->GetOffset(), fStart + row.fOffset, 1e-6f);
        EXPECT_TRUE(pTool->IsAsyncChangePending(row.nPending));
        // The IDs in use are 1 and 2, so 3 minus one gives the other: 3 - 1 = 2 and 3 - 2 = 1. The
        // two kinds are never pending together.
        EXPECT_FALSE(pTool->IsAsyncChangePending(3 - row.nPending));
        EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps + row.nMoreSteps);
    }
}

TEST_F(SurfaceEditToolUIsTest, ExtrudeNamesItsInitializationFailureOnly)
{
    // The tool is never activated. The message depends on the code passed in, so a bound UI is
    // enough.
    auto pUI = Bind<ExtrudeToolUI>(std::make_shared<ExtrudeEditTool>());
    struct Row
    {
        unsigned int nCode;
        const char* pTitle;
        const char* pText;
    };
    // The neighbours 122 and 124 show that 123 alone has its own text and that no range of codes
    // around it is matched. The texts are compared letter for letter.
    const Row rows[] = {
        {123, "Extrude Initialization Failed",
         "Interior faces selected - cannot perform extrude on interior surface faces"},
        {122, "Error", "An unknown fatal error has ocurred in the current Tool. Aborting."},
        {124, "Error", "An unknown fatal error has ocurred in the current Tool. Aborting."},
    };
    for (const Row& row : rows) {
        // Both strings are new for each row, so a call that left them unset could not pass with
        // the previous row's text.
        QString sTitle, sText;
        pUI->GetFatalErrorMessage(row.nCode, sTitle, sText);
        EXPECT_EQ(sTitle, row.pTitle) << row.nCode;
        EXPECT_EQ(sText, row.pText) << row.nCode;
    }
}

TEST_F(SurfaceEditToolUIsTest, ExtrudeGizmoSitsOnTheHandleAndShutdownDropsIt)
{
    auto pTool = Start<ExtrudeEditTool>(ExtrudeEditTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<ExtrudeToolUI>(pTool);
    // Binding alone does not restore settings, so the test makes this call itself before it looks
    // at the gizmo.
    pUI->RestoreSettings();
    ASSERT_NE(pUI->GetHandleGizmo(), nullptr);
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 1u);
    // Shutdown has to let go in two places: the widget set becomes empty, and the UI's own pointer
    // to the gizmo becomes null.
    pUI->Shutdown();
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
    EXPECT_EQ(pUI->GetHandleGizmo(), nullptr);
}

TEST_F(SurfaceEditToolUIsTest, NothingIsHandledBeforeTheOperatorExists)
{
    // Tools whose operator is gone stand in for tools that have none yet.
    struct NoOperatorExtract : ExtractEditTool
    {
        bool HasEditOperator() override { return false; }
    };
    struct NoOperatorRemesh : RemeshTool
    {
        bool HasEditOperator() override { return false; }
    };
    // These tools are made directly and not through Start, so no activation has run and the
    // override alone decides what HasEditOperator answers.
    auto pExtract = std::make_shared<NoOperatorExtract>();
    auto pExtractUI = Bind<ExtractToolUI>(pExtract);
    EXPECT_FALSE(Handled(pExtractUI->OnMouseWheel(SlideEvent(1.0f))));
    EXPECT_FALSE(Handled(pExtractUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::UpArrow)))));
    // It is not enough that the events are refused. Neither a wheel change (1) nor a key change
    // (2) may have been opened on the way.
    EXPECT_FALSE(pExtract->IsAsyncChangePending(1));
    EXPECT_FALSE(pExtract->IsAsyncChangePending(2));
    struct NoOperatorExtrude : ExtrudeEditTool
    {
        bool HasEditOperator() override { return false; }
    };
    auto pExtrude = std::make_shared<NoOperatorExtrude>();
    auto pExtrudeUI = Bind<ExtrudeToolUI>(pExtrude);
    EXPECT_FALSE(Handled(pExtrudeUI->OnMouseWheel(SlideEvent(1.0f))));
    EXPECT_FALSE(Handled(pExtrudeUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::DownArrow)))));
    EXPECT_FALSE(pExtrude->IsAsyncChangePending(1));
    EXPECT_FALSE(pExtrude->IsAsyncChangePending(2));
    auto pRemesh = std::make_shared<NoOperatorRemesh>();
    auto pRemeshUI = Bind<RemeshToolUI>(pRemesh);
    // F is a key the remesh UI does handle once an operator exists, so the refusal here comes from
    // the missing operator and not from an unknown key.
    EXPECT_FALSE(Handled(pRemeshUI->OnKeyEvent(KeyEvent('F'))));
}

TEST_F(SurfaceEditToolUIsTest, OffsetKeysNudgeAndItsWheelIsNotHandled)
{
    auto pTool = Start<OffsetTool>(OffsetTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<OffsetToolUI>(pTool);
    const float fStart = pTool->GetOffset();
    // Three presses of 0.001 each add up to the 0.003 checked below.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::UpArrow)))));
    }
    EXPECT_NEAR(pTool->GetOffset(), fStart + 0.003f, 1e-6f);
    EXPECT_FALSE(Handled(pUI->OnMouseWheel(SlideEvent(1.0f))));
    // After the wheel event no change of ID 2 is open, although the event was not handled, and the
    // offset still holds the 0.003 from the keys.
    EXPECT_FALSE(pTool->IsAsyncChangePending(2));
    EXPECT_NEAR(pTool->GetOffset(), fStart + 0.003f, 1e-6f);
}

TEST_F(SurfaceEditToolUIsTest, ReplaceKeysAndWheel)
{
    auto pTool = Start<ReplaceTool>(ReplaceTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<ReplaceToolUI>(pTool);
    // Q cycles the fill type, one step each, and is not handled.
    for (int nExpected : {0, 1, 2, 0}) {
        // The count is taken anew for each press because every Q is committed at once, unlike the
        // arrows, whose change stays open. The types run 0, 1, 2 and then wrap back to 0.
        const uint32_t nSteps = m_Rig.pHistory->GetSize();
        EXPECT_FALSE(Handled(pUI->OnKeyEvent(KeyEvent('q'))));
        EXPECT_EQ(pTool->GetReplaceType(), nExpected);
        EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps + 2);  // the values node and its guard
    }
    // Right from operator type 5 wraps to 0, Left back to 5.
    pTool->GetReplacer()->SetReplaceType(5);
    // This type belongs to the replacer and runs from 0 to 5. It is a different value from the
    // fill type that Q cycles and that the tool itself returns.
    EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::RightArrow)))));
    EXPECT_EQ(pTool->GetReplacer()->GetReplaceType(), 0);
    pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::LeftArrow)));
    EXPECT_EQ(pTool->GetReplacer()->GetReplaceType(), 5);
    const float fDensity = pTool->GetDensity();
    pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::UpArrow)));
    // Up adds 0.01 to the density, measured from whatever density the tool had.
    EXPECT_FLOAT_EQ(pTool->GetDensity(), fDensity + 0.01f);
    // The wheel (id 3) commits the key change first.
    EXPECT_TRUE(Handled(pUI->OnMouseWheel(SlideEvent(1.0f))));
    EXPECT_FALSE(pTool->IsAsyncChangePending(2));
    EXPECT_TRUE(pTool->IsAsyncChangePending(3));
    // The expected value is absolute, not relative to a start. A tool that began with another
    // boundary rotation would need another number here.
    EXPECT_FLOAT_EQ(pTool->GetBoundaryRotate(), 0.01f);
}

TEST_F(SurfaceEditToolUIsTest, RemeshKeysStepTheDensityAndFlipGroups)
{
    auto pTool = Start<RemeshTool>(RemeshTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<RemeshToolUI>(pTool);
    // The letters stop at the ends of the range: F takes 0.95 to 1.0 and d takes 0.05 to 0.0. The
    // arrows move by 0.01 and are not held at 1, since Up takes 1.0 to 1.01. F in upper case and d
    // in lower case both count.
    const struct
    {
        float fStart;
        KeyEvent key;
        float fExpected;
    } cases[] = {
        {0.95f, KeyEvent('F'), 1.0f},
        {0.05f, KeyEvent('d'), 0.0f},
        {1.0f, KeyEvent(static_cast<int>(KeyEvent::UpArrow)), 1.01f},
        {0.5f, KeyEvent(static_cast<int>(KeyEvent::DownArrow)), 0.49f},
    };
    for (const auto& c : cases) {
        // Commits the change left open by the previous row, so that setting the new starting
        // density does not fall inside it.
        pTool->FlushAsyncParameterChange(true);
        pTool->SetDensity(c.fStart);
        EXPECT_TRUE(Handled(pUI->OnKeyEvent(c.key)));
        EXPECT_FLOAT_EQ(pTool->GetDensity(), c.fExpected) << c.fStart;
    }
    // The flag is compared with its own starting value, so the test holds for either default. G
    // flips it and g flips it back.
    const bool bGroups = pTool->GetPreserveGroups();
    EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent('G'))));
    EXPECT_NE(pTool->GetPreserveGroups(), bGroups);
    pUI->OnKeyEvent(KeyEvent('g'));
    EXPECT_EQ(pTool->GetPreserveGroups(), bGroups);
    // A key with no meaning for this UI is passed on, even though the tool has an operator.
    EXPECT_FALSE(Handled(pUI->OnKeyEvent(KeyEvent('x'))));
}

// ---- settings -------------------------------------------------------------------------------

TEST_F(SurfaceEditToolUIsTest, StoredOffsetIsTakenBelowTwiceTheStartingOffset)
{
    Config* pConfig = Config::GetInstance();
    auto pTool = Start<OffsetTool>(OffsetTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<OffsetToolUI>(pTool);
    ToolManager& manager = *m_Rig.pManager;
    // The start is fixed at 2 mm, so the limit for a stored offset is twice that, 4 mm.
    const float fStartScene = manager.MillimetersToScene(2.0f);
    const struct
    {
        // A stored 3 lies below 4 and is taken. A stored 5 does not, so the tool keeps its 2. A
        // stored -3 is below 4 as well and is taken: the rule has no lower limit.
        float fStored;
        float fExpectedMM;
    } cases[] = {{3.0f, 3.0f}, {5.0f, 2.0f}, {-3.0f, -3.0f}};
    for (const auto& c : cases) {
        // The limit follows the tool's current offset, so the start has to be set again before
        // each restore. Otherwise the 3 mm taken in the first row would move the limit to 6 mm,
        // and 5 would pass.
        pTool->SetOffset(fStartScene);
        pConfig->SetToolSettingInt("OFFSET_TOOL", "SettingsVersion", 205);
        pConfig->SetToolSettingFloat("OFFSET_TOOL", OffsetToolUI::kOffsetMM, c.fStored);
        pConfig->SetToolSettingFloat("OFFSET_TOOL", fc::IOffset::kDensity, 0.7f);
        pUI->RestoreSettings();
        EXPECT_NEAR(manager.SceneToMillimeters(pTool->GetOffset()), c.fExpectedMM, 1e-4f) << c.fStored;
        // The density is restored in each row, also in the one where the offset is turned down.
        // The rule concerns that one key and not the whole section.
        EXPECT_FLOAT_EQ(pTool->GetDensity(), 0.7f);
    }
    // A start at or below zero never takes a stored offset.
    for (float fStart : {0.0f, -1.0f}) {
        pTool->SetOffset(fStart);
        // Twice 0 is 0 and twice -1 is -2, and the stored 0.1 lies below neither, so both starts
        // are kept unchanged.
        pConfig->SetToolSettingFloat("OFFSET_TOOL", OffsetToolUI::kOffsetMM, 0.1f);
        pUI->RestoreSettings();
        EXPECT_EQ(pTool->GetOffset(), fStart);
    }
    // Another version restores nothing.
    pTool->SetOffset(fStartScene);
    // The section still holds a density of 0.7 from above. Starting from 0.5 makes any restore
    // visible.
    pTool->SetDensity(0.5f);
    // 206 is one above the version this UI writes. The versions have to be equal; a newer one is
    // not accepted either.
    pConfig->SetToolSettingInt("OFFSET_TOOL", "SettingsVersion", 206);
    pUI->RestoreSettings();
    EXPECT_EQ(pTool->GetDensity(), 0.5f);
}

TEST_F(SurfaceEditToolUIsTest, ShutdownWritesTheVersionAndEveryKeyAndTheOffsetUIDropsItsWidgets)
{
    Config* pConfig = Config::GetInstance();
    auto pTool = Start<OffsetTool>(OffsetTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<OffsetToolUI>(pTool);
    // Set before Shutdown, since that call writes the values the tool holds at that moment.
    pTool->SetDensity(0.3f);
    pTool->SetConnected(true);
    pUI->Shutdown();
    int nVersion = 0;
    // Each read is asserted before its value is compared, so a key that was never written shows up
    // as missing.
    ASSERT_TRUE(pConfig->GetToolSettingInt("OFFSET_TOOL", "SettingsVersion", nVersion));
    EXPECT_EQ(nVersion, 205);
    float fMM = 0.0f;
    ASSERT_TRUE(pConfig->GetToolSettingFloat("OFFSET_TOOL", OffsetToolUI::kOffsetMM, fMM));
    // Only the UI was shut down. The tool still has its offset and can serve as the reference.
    EXPECT_FLOAT_EQ(fMM, m_Rig.pManager->SceneToMillimeters(pTool->GetOffset()));
    float fDensity = 0.0f;
    ASSERT_TRUE(pConfig->GetToolSettingFloat("OFFSET_TOOL", fc::IOffset::kDensity, fDensity));
    EXPECT_FLOAT_EQ(fDensity, 0.3f);
    bool bConnected = false;
    ASSERT_TRUE(pConfig->GetToolSettingBool("OFFSET_TOOL", fc::IOffset::kConnected, bConnected));
    EXPECT_TRUE(bConnected);
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);

}

TEST_F(SurfaceEditToolUIsTest, ReduceSettingsFollowSaveToolSettingsAndNothingHappensInUndo)
{
    Config* pConfig = Config::GetInstance();
    // The test needs saving to be off at the start. The offset UI above wrote its section without
    // this flag being turned on, while the reduce UI is held back by it.
    ASSERT_FALSE(pConfig->GetEnableSavingToolSettings());
    auto pTool = Start<ReduceTool>(ReduceTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    auto pUI = Bind<ReduceToolUI>(pTool);
    // The version matches the reduce UI's own, so the flag is the only thing left that can stop
    // the restore.
    pConfig->SetToolSettingInt("REDUCE_TOOL", "SettingsVersion", 206);
    pConfig->SetToolSettingFloat("REDUCE_TOOL", fc::IReduce::kPercentage, 0.8f);
    pUI->RestoreSettings();
    // The tool still has 0.5 and not the stored 0.8.
    EXPECT_EQ(pTool->GetPercentage(), 0.5f);
    // 0.25 differs from the stored 0.8, so a Shutdown that did write would be noticed in the read
    // below.
    pTool->SetPercentage(0.25f);
    pUI->Shutdown();
    float f = 0.0f;
    ASSERT_TRUE(pConfig->GetToolSettingFloat("REDUCE_TOOL", fc::IReduce::kPercentage, f));
    EXPECT_EQ(f, 0.8f);  // untouched

    pConfig->SetEnableSavingToolSettings(true);
    // The first UI has been shut down, so a new one is bound to the same tool.
    auto pUI2 = Bind<ReduceToolUI>(pTool);
    pUI2->RestoreSettings();
    EXPECT_FLOAT_EQ(pTool->GetPercentage(), 0.8f);
    // With saving on, the version still has to match. 205 is right for the offset section but not
    // for this one, so the 0.25 set next must survive the restore.
    pConfig->SetToolSettingInt("REDUCE_TOOL", "SettingsVersion", 205);
    pTool->SetPercentage(0.25f);
    pUI2->RestoreSettings();
    EXPECT_FLOAT_EQ(pTool->GetPercentage(), 0.25f);
    // The flag is held by the shared Config instance, so it is switched off again for whatever
    // uses that instance next.
    pConfig->SetEnableSavingToolSettings(false);
}

TEST_F(SurfaceEditToolUIsTest, AttractAndRemeshSectionsRoundTrip)
{
    // The attract tool gets a second sphere as its target, of radius 2.5 around the edited one of
    // radius 2, which leaves a gap of about 0.5. It is in the scene and set as projection target
    // before the tool starts.
    auto pTarget = std::make_shared<MeshSO>();
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.5f;
    sphere.Generate(*pSurface->GetMesh());
    pTarget->SetSurface(pSurface);
    m_Rig.pScene->AddSceneObject(pTarget, false);
    m_Rig.pScene->SetProjectionTarget(pTarget);
    auto pAttract = Start<AttractToTargetTool>(AttractToTargetTool::TypeID);
    ASSERT_NE(pAttract, nullptr);
    auto pAttractUI = Bind<AttractToTargetToolUI>(pAttract);
    pAttract->SetSmooth(0.6f);
    pAttract->SetFindSharpEdges(true);
    pAttractUI->Shutdown();
    // Puts other values into the tool after the save, so the restore has something to change. The
    // check that smooth is now 0.2 shows that the later 0.6 comes from the settings.
    pAttract->ResetToDefaults();
    EXPECT_EQ(pAttract->GetSmooth(), 0.2f);
    pAttractUI->RestoreSettings();
    EXPECT_FLOAT_EQ(pAttract->GetSmooth(), 0.6f);
    EXPECT_TRUE(pAttract->GetFindSharpEdges());
    // Two tools are open, the attract tool and the face selection it was started from. One cancel
    // each clears them, so that the next Start can activate the selection anew.
    m_Rig.pManager->CancelActiveTool();
    m_Rig.pManager->CancelActiveTool();

    auto pRemesh = Start<RemeshTool>(RemeshTool::TypeID);
    ASSERT_NE(pRemesh, nullptr);
    auto pRemeshUI = Bind<RemeshToolUI>(pRemesh);
    pRemesh->SetIterations(7);
    pRemesh->SetBoundaryMode(2);
    pRemeshUI->Shutdown();
    // Same round trip as above: save through Shutdown, reset the tool, then restore into it.
    pRemesh->ResetToDefaults();
    pRemeshUI->RestoreSettings();
    EXPECT_EQ(pRemesh->GetIterations(), 7);
    EXPECT_EQ(pRemesh->GetBoundaryMode(), 2);
}

TEST_F(SurfaceEditToolUIsTest, EachUIWritesTheVersionThenItsTableInOrder)
{
    // Each row names a tool, the section its UI makes, and the name, version and keys expected.
    // The callables postpone the start until the row is reached, because each tool has to be
    // cancelled before the next one starts.
    const struct
    {
        std::function<std::shared_ptr<Tool>()> start;
        std::function<ToolSettingsSection(const std::shared_ptr<Tool>&)> section;
        std::string sSection;
        int nVersion;
        std::vector<std::string> vKeys;
    } cases[] = {
        {[this] { return Start<OffsetTool>(OffsetTool::TypeID); },
         [this](const std::shared_ptr<Tool>& p) { return Bind<OffsetToolUI>(p)->MakeSection(); },
         "OFFSET_TOOL",
         205,
         {OffsetToolUI::kOffsetMM, IOffset::kDensity, IOffset::kSmooth, IOffset::kConnected,
          IOffset::kFixedBoundary, IOffset::kPreserveGroups}},
        {[this] { return Start<RemeshTool>(RemeshTool::TypeID); },
         [this](const std::shared_ptr<Tool>& p) { return Bind<RemeshToolUI>(p)->MakeSection(); },
         "REMESH_TOOL",
         205,
         {IRemesh::kGoalType, IRemesh::kIterations, IRemesh::kSmooth, IRemesh::kNormalThreshold,
          IRemesh::kPreserveGroups, IRemesh::kFindSharpEdges, IRemesh::kSharpThreshold, IRemesh::kBoundaryMode}},
        {[this] { return Start<ReduceTool>(ReduceTool::TypeID); },
         [this](const std::shared_ptr<Tool>& p) { return Bind<ReduceToolUI>(p)->MakeSection(); },
         "REDUCE_TOOL",
         206,
         {IReduce::kGoalType, IReduce::kPercentage, IReduce::kTriangleCount, IReduce::kMaxDeviation,
          IReduce::kReduceMetric, IReduce::kPreserveBoundary}},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<Tool> pTool = c.start();
        ASSERT_NE(pTool, nullptr) << c.sSection;
        // Only the section's name, version and list of keys are looked at here. No value is read
        // from the tool and nothing is stored.
        const ToolSettingsSection section = c.section(pTool);
        EXPECT_EQ(section.GetSectionName(), c.sSection);
        EXPECT_EQ(section.GetVersion(), c.nVersion) << c.sSection;
        // Comparing the vectors checks the order as well as the contents, so moving an entry in a
        // UI's table fails here.
        EXPECT_EQ(section.GetKeys(), c.vKeys) << c.sSection;
        m_Rig.pManager->CancelActiveTool();
        m_Rig.pManager->CancelActiveTool();
    }
    auto pTarget = std::make_shared<MeshSO>();
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.5f;
    sphere.Generate(*pSurface->GetMesh());
    pTarget->SetSurface(pSurface);
    m_Rig.pScene->AddSceneObject(pTarget, false);
    // The projection target is set before Start, as the attract tool is activated with it in
    // place. This is why the tool is handled apart from the table.
    m_Rig.pScene->SetProjectionTarget(pTarget);
    auto pAttract = Start<AttractToTargetTool>(AttractToTargetTool::TypeID);
    ASSERT_NE(pAttract, nullptr);
    const ToolSettingsSection attract = Bind<AttractToTargetToolUI>(pAttract)->MakeSection();
    EXPECT_EQ(attract.GetSectionName(), "ATTRACT_TO_TARGET_TOOL");
    EXPECT_EQ(attract.GetVersion(), 205);
    EXPECT_EQ(attract.GetKeys(),
              (std::vector<std::string>{AttractToTargetToolUI::kOffsetMM, IAttractToTarget::kDensity,
                                        IAttractToTarget::kSmooth, IAttractToTarget::kPreserveGroups,
                                        IAttractToTarget::kEnableRefinement, IAttractToTarget::kFindSharpEdges}));

    // Writing: "SettingsVersion" first, then the entries in table order, then
    // the settings file is stored (new entries are reported as they are made).
    ToolSettingsSection fresh(9999, 7);
    // The names are deliberately out of alphabetical order: a save that sorted its keys would give
    // A, B, C instead of C, A, B.
    const std::vector<std::string> vKeys = {"orderC", "orderA", "orderB"};
    // The getters return constants and the setters do nothing, because this section is only saved
    // and never restored.
    fresh.AddInt(vKeys[0], [] { return 1; }, [](int) {});
    fresh.AddFloat(vKeys[1], [] { return 2.0f; }, [](float) {});
    fresh.AddBool(vKeys[2], [] { return true; }, [](bool) {});
    // The sink has to exist before Save, since it records the reports made while the entries are
    // written.
    RecordingSettingSink sink;
    fresh.Save();
    std::vector<std::string> vWritten;
    for (const auto& report : sink.vReports) {
        vWritten.push_back(report.sName);
    }
    // The prefix is taken from the section itself, so the test does not depend on how the type
    // 9999 is named.
    const std::string sPrefix = fresh.GetSectionName() + ": ";
    EXPECT_EQ(vWritten, (std::vector<std::string>{sPrefix + "SettingsVersion", sPrefix + "orderC",
                                                  sPrefix + "orderA", sPrefix + "orderB"}));
    // Save has also written the file to disk; no Shutdown was needed for that.
    EXPECT_NE(ReadTextFile(m_sSettingsFile).find("orderA="), std::string::npos);
}

TEST_F(SurfaceEditToolUIsTest, TheOffsetIsStoredInMillimetresAndTheFileIsWrittenAtShutdown)
{
    m_Rig.pScene->SetUnits(2, false);  // inches: a scene unit is 25.4 mm
    auto pTool = Start<OffsetTool>(OffsetTool::TypeID);
    ASSERT_NE(pTool, nullptr);
    const ToolManager& manager = *m_Rig.pManager;
    pTool->SetOffset(0.25f);
    // A quarter of an inch, 0.25 * 25.4 = 6.35 mm.
    const float fExpectedMM = manager.SceneToMillimeters(0.25f);
    // Makes sure the units really apply: if the conversion left 0.25 as it was, the comparison
    // below could not tell millimetres from scene units.
    ASSERT_GT(fExpectedMM, 1.0f);
    Bind<OffsetToolUI>(pTool)->Shutdown();
    float fMM = 0.0f;
    ASSERT_TRUE(Config::GetInstance()->GetToolSettingFloat("OFFSET_TOOL", OffsetToolUI::kOffsetMM, fMM));
    EXPECT_FLOAT_EQ(fMM, fExpectedMM);
    // The settings file holds the section: a new start reads it back.
    EXPECT_NE(ReadTextFile(m_sSettingsFile).find("[ToolSettings_OFFSET_TOOL]"), std::string::npos);
    // A second Config object takes the place of a program start. What it knows comes from the file
    // and not from the instance that saved it.
    Config restarted;
    int nVersion = 0;
    ASSERT_TRUE(restarted.GetToolSettingInt("OFFSET_TOOL", "SettingsVersion", nVersion));
    EXPECT_EQ(nVersion, 205);
    ASSERT_TRUE(restarted.GetToolSettingFloat("OFFSET_TOOL", OffsetToolUI::kOffsetMM, fMM));
    EXPECT_FLOAT_EQ(fMM, fExpectedMM);

    // Restored into a scene of other units, the millimetres are converted back.
    m_Rig.pManager->CancelActiveTool();
    m_Rig.pManager->CancelActiveTool();
    m_Rig.pScene->SetUnits(3, false);  // millimetres
    auto pNext = Start<OffsetTool>(OffsetTool::TypeID);
    ASSERT_NE(pNext, nullptr);
    // The start must be positive and more than half the stored offset, or the stored one is turned
    // down. 1.5 * 6.35 is 9.525 mm, twice that is 19.05, and 6.35 lies well below it.
    pNext->SetOffset(manager.MillimetersToScene(1.5f * fExpectedMM));
    Bind<OffsetToolUI>(pNext)->RestoreSettings();
    EXPECT_NEAR(pNext->GetOffset(), manager.MillimetersToScene(fExpectedMM), 1e-4f);
}

TEST_F(SurfaceEditToolUIsTest, NothingIsSavedOrRestoredWhileTheHistoryUndoesOrRedoes)
{
    Config* pConfig = Config::GetInstance();
    // The reduce UI saves and restores only with this flag on. Without it, its row would pass for
    // the wrong reason and fail in the last check, outside the history.
    pConfig->SetEnableSavingToolSettings(true);
    auto pTarget = std::make_shared<MeshSO>();
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.5f;
    sphere.Generate(*pSurface->GetMesh());
    pTarget->SetSurface(pSurface);
    m_Rig.pScene->AddSceneObject(pTarget, false);
    // One target serves the whole test. Only the attract row uses it, but it has to be there
    // before that row starts.
    m_Rig.pScene->SetProjectionTarget(pTarget);

    // Per UI: its section, a stored float key, the value stored there, the
    // tool's getter for that key.
    struct Case
    {
        const char* pSection;
        int nVersion;
        const char* pKey;
        float fStored;
        std::function<std::shared_ptr<Tool>()> start;
        std::function<std::shared_ptr<ToolUI>(const std::shared_ptr<Tool>&)> bind;
        // The getters cast without a check, so the start and get of a row have to name the same
        // tool type.
        std::function<float(Tool&)> get;
    };
    const Case cases[] = {
        {"OFFSET_TOOL", 205, IOffset::kDensity, 0.7f, [this] { return Start<OffsetTool>(OffsetTool::TypeID); },
         [this](const std::shared_ptr<Tool>& p) { return Bind<OffsetToolUI>(p); },
         [](Tool& t) { return static_cast<OffsetTool&>(t).GetDensity(); }},
        {"ATTRACT_TO_TARGET_TOOL", 205, IAttractToTarget::kSmooth, 0.7f,
         [this] { return Start<AttractToTargetTool>(AttractToTargetTool::TypeID); },
         [this](const std::shared_ptr<Tool>& p) { return Bind<AttractToTargetToolUI>(p); },
         [](Tool& t) { return static_cast<AttractToTargetTool&>(t).GetSmooth(); }},
        {"REMESH_TOOL", 205, IRemesh::kSmooth, 0.7f, [this] { return Start<RemeshTool>(RemeshTool::TypeID); },
         [this](const std::shared_ptr<Tool>& p) { return Bind<RemeshToolUI>(p); },
         [](Tool& t) { return static_cast<RemeshTool&>(t).GetSmooth(); }},
        {"REDUCE_TOOL", 206, IReduce::kPercentage, 0.8f, [this] { return Start<ReduceTool>(ReduceTool::TypeID); },
         [this](const std::shared_ptr<Tool>& p) { return Bind<ReduceToolUI>(p); },
         [](Tool& t) { return static_cast<ReduceTool&>(t).GetPercentage(); }},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<Tool> pTool = c.start();
        ASSERT_NE(pTool, nullptr) << c.pSection;
        // The tool's own value is noted first and must differ from the stored one; if they were
        // equal, a forbidden restore could not be seen.
        const float fToolValue = c.get(*pTool);
        ASSERT_NE(fToolValue, c.fStored) << c.pSection;
        // The version has to match the UI's, or the restore would be skipped for that reason and
        // the test would prove nothing about the history.
        pConfig->SetToolSettingInt(c.pSection, "SettingsVersion", c.nVersion);
        pConfig->SetToolSettingFloat(c.pSection, c.pKey, c.fStored);

        // While the node is applied, one UI restores and another shuts down.
        m_Rig.pHistory->PushInteractionGuard();
        int nApplied = 0;
        float fSeen = 0.0f;
        // Forwarding puts the node into the history without applying it; the action runs only on
        // the undo and the redo below. It refers to variables of this pass, so both have to happen
        // within the pass.
        pTool->ForwardHistoryNode(std::make_shared<ActionNode>([&] {
            ++nApplied;
            c.bind(pTool)->RestoreSettings();
            // Read between the restore and the shutdown, so that it shows what the restore alone
            // did to the tool.
            fSeen = c.get(*pTool);
            c.bind(pTool)->Shutdown();
        }));
        // Closes the step, so that the undo takes back this node and leaves the tool's activation
        // alone.
        m_Rig.pHistory->PushInteractionGuard();
        m_Rig.pHistory->Undo(false);
        m_Rig.pHistory->Redo(false);
        // One application for the undo and one for the redo. This also proves that the action ran
        // at all, without which the checks below would mean little.
        EXPECT_EQ(nApplied, 2) << c.pSection;
        EXPECT_EQ(fSeen, fToolValue) << c.pSection;
        EXPECT_EQ(c.get(*pTool), fToolValue) << c.pSection;
        float fStored = 0.0f;
        ASSERT_TRUE(pConfig->GetToolSettingFloat(c.pSection, c.pKey, fStored));
        // A Shutdown that saved would have replaced this by the tool's own value.
        EXPECT_EQ(fStored, c.fStored) << c.pSection;

        // Outside the history both act.
        c.bind(pTool)->RestoreSettings();
        // The counter-check: with the same settings and the same tool, the restore now works. What
        // held it back before was the running undo or redo.
        EXPECT_FLOAT_EQ(c.get(*pTool), c.fStored) << c.pSection;
        // Cancels the tool and then the face selection beneath it, so the next row starts from an
        // empty stack.
        m_Rig.pManager->CancelActiveTool();
        m_Rig.pManager->CancelActiveTool();
    }
    pConfig->SetEnableSavingToolSettings(false);
}

}  // namespace
}  // namespace test
}  // namespace fc
