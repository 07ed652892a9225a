// Convert to Open Part and Convert to Solid Part headless, started on a face
// selection as the window starts them: loop stepping and the overlay keys,
// the hole-fill settings and their undo, the part handed on at accept (and
// none after a part that could not be made), the solid part's parameters,
// millimetre size and hints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "DropTestKit.h"
#include "Parts/PartMaker.h"
#include "Parts/SolidPartMaker.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "geometry/VectorUtil.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"
#include "libgui/toolui/parts/MakePartTool.h"
#include "libgui/toolui/parts/MakeSolidPartTool.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

// Answers the continue question as told and records every report.
class AnsweringErrors : public RecordingErrorHandler
{
public:
    bool AskAbortOrContinue(const std::shared_ptr<Tool>& pTool, unsigned int nCode) override
    {
        // Called for the record it keeps; its own answer is dropped in favour of bContinue.
        RecordingErrorHandler::AskAbortOrContinue(pTool, nCode);
        return bContinue;
    }
    // True lets the tool end without a part, false keeps it active.
    bool bContinue = false;
};

// A flat n x n grid of unit cells in the XY plane.
std::shared_ptr<MeshSO> PlaneObject(unsigned n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            // Vertex (i, j) gets index j * (n + 1) + i purely through the order of these appends,
            // and the triangles below rely on it.
            mesh.AppendVertex(Vector3f(static_cast<float>(i), static_cast<float>(j), 0.0f));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned v = j * (n + 1) + i;
            // Both triangles run counter-clockwise seen from +Z and share the cell's diagonal.
            // With n = 16, cell (1, 0) has v = 1 and gives (1, 2, 19) and (1, 19, 18).
            mesh.AppendTriangle(v, v + 1, v + n + 2);
            mesh.AppendTriangle(v, v + n + 2, v + n + 1);
        }
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    // The part tool hands this name on together with the part, which the accept test checks.
    pObject->SetFilename("/models/plate.obj");
    return pObject;
}

// Collects the ids of the triangles whose centroid passes the test, so a triangle that straddles a
// limit is taken or left as a whole.
template <typename Test>
std::set<unsigned> TrianglesWhere(const MeshSO& object, Test test)
{
    std::set<unsigned> chosen;
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        if (test((p[0] + p[1] + p[2]) / 3.0f)) {
            chosen.insert(*it);
        }
    }
    return chosen;
}

// The shell rig with both part tools registered and an error handler whose answer a test can
// choose.
struct PartToolRig : ShellRig
{
    PartToolRig()
    {
        RegisterBuilder(MakePartTool::TypeID, std::make_shared<MakePartToolBuilder>());
        RegisterBuilder(MakeSolidPartTool::TypeID, std::make_shared<MakeSolidPartToolBuilder>());
        pAnswers = std::make_shared<AnsweringErrors>();
        // The rig keeps its own pointer to the handler, so tests can set the answer beforehand and
        // read the reports afterwards.
        pManager->SetErrorHandler(pAnswers);
    }

    // Goes through object selection and face selection before starting the tool. Null means that
    // the faces could not be selected, that the tool refused to start, or that another type came
    // back.
    template <class TTool>
    std::shared_ptr<TTool> Start(const std::shared_ptr<MeshSO>& pObject, const std::set<unsigned>& triangles)
    {
        AddSelected(pObject);
        const auto pSelection = SelectFaces(triangles);
        if (pSelection == nullptr) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<TTool>(StartOnFaces(TTool::TypeID, pSelection));
    }

    /// The number of history entries describing themselves as sText.
    size_t CountEntries(const std::string& sText) const
    {
        size_t n = 0;
        for (uint32_t k = 1; k < pHistory->GetSize(); ++k) {
            // Nodes are matched by their description, which the history node test pins down to the
            // letter.
            n += pHistory->GetEntry(k)->GetNode()->Describe() == sText ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<AnsweringErrors> pAnswers;
};

// Sends one key press to the tool and returns its answer.
InteractionResult Key(MakePartTool& tool, int nCode) { return tool.OnKeyEvent(KeyEvent(nCode)); }

// A plate with a disc selected around its centre, less the given holes.
std::set<unsigned> DiscWithHoles(const MeshSO& plate, const std::vector<Vector3f>& vHoles)
{
    // The disc has radius 6.5 around (8, 8). On the 16-cell plate it spans 1.5 to 14.5 and keeps
    // clear of the border; on the 12-cell plate it runs past the border and the selection ends
    // there.
    return TrianglesWhere(plate, [&](const Vector3f& c) {
        if ((c - Vector3f(8, 8, 0)).Length() > 6.5f) {
            return false;
        }
        // Each hole leaves out the triangles whose centroid is within 1.2 of its centre.
        return std::none_of(vHoles.begin(), vHoles.end(), [&](const Vector3f& h) { return (c - h).Length() < 1.2f; });
    });
}

// Length of the closed loop: the modulo joins the last vertex back to the first. An empty loop has
// length 0.
float LoopLength(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    float f = 0.0f;
    for (size_t k = 0; k < vLoop.size(); ++k) {
        f += (mesh.GetVertexRef(vLoop[k]) - mesh.GetVertexRef(vLoop[(k + 1) % vLoop.size()])).Length();
    }
    return f;
}

}  // namespace

TEST(MakePartToolTest, TheLongestLoopComesFirstAndTheArrowsStepWithWrapAround)
{
    PartToolRig rig;
    const auto pPlate = PlaneObject(16);
    // The hole centres are 4.5 apart, well over twice the radius of 1.2, so the holes stay
    // separate and add two loops to the disc's rim.
    const auto pTool =
        rig.Start<MakePartTool>(pPlate, DiscWithHoles(*pPlate, {Vector3f(6, 8, 0), Vector3f(10.5f, 8, 0)}));
    ASSERT_NE(pTool, nullptr);
    xgm::PartMaker& maker = pTool->GetPartMaker();
    const auto& vLoops = maker.GetBoundaryLoops();
    ASSERT_EQ(vLoops.size(), 3u);
    const xgm::VFTriangleMesh& mesh = *maker.GetPartSurface().GetMesh();
    const unsigned nStart = maker.GetBoundaryLoopIndex();
    for (unsigned k = 0; k < 3; ++k) {
        // The loop chosen at the start must be at least as long as each of the three; comparing it
        // with itself passes as equal.
        EXPECT_GE(LoopLength(mesh, vLoops[nStart]), LoopLength(mesh, vLoops[k])) << k;
    }

    struct Step
    {
        int nKey;
        int nDelta;  // of the loop index, modulo 3
    };
    // Left steps one forward and Right one back, written as +2 modulo 3 so that the unsigned sum
    // never goes below zero. From the start the offsets run 1, 2, 0, 2, 1, 2, which wraps in both
    // directions.
    const Step steps[] = {{KeyEvent::LeftArrow, 1}, {KeyEvent::LeftArrow, 1}, {KeyEvent::LeftArrow, 1},
                          {KeyEvent::RightArrow, 2}, {KeyEvent::RightArrow, 2}, {KeyEvent::LeftArrow, 1}};
    unsigned nExpected = nStart;
    const uint32_t nEntries = rig.pHistory->GetSize();
    for (const Step& step : steps) {
        EXPECT_EQ(Key(*pTool, step.nKey).nCode, InteractionResult::Handled);
        nExpected = (nExpected + step.nDelta) % 3;
        EXPECT_EQ(maker.GetBoundaryLoopIndex(), nExpected);
    }
    EXPECT_EQ(rig.pHistory->GetSize(), nEntries) << "stepping records nothing";

    // The overlay starts hidden; Up shows it and Down hides it again.
    EXPECT_FALSE(pTool->IsShowingLoops());
    EXPECT_EQ(Key(*pTool, KeyEvent::UpArrow).nCode, InteractionResult::Handled);
    EXPECT_TRUE(pTool->IsShowingLoops());
    EXPECT_EQ(Key(*pTool, KeyEvent::DownArrow).nCode, InteractionResult::Handled);
    EXPECT_FALSE(pTool->IsShowingLoops());
    // A key without a meaning here has to be reported as not handled, rather than swallowed.
    EXPECT_EQ(pTool->OnKeyEvent(KeyEvent('x')).nCode, InteractionResult::NotHandled);
}

// The setters take the panel's index, while the filler has mode values of its own; the tool
// translates both ways.
TEST(MakePartToolTest, PanelIndicesMapToTheFillModesAndEqualValuesChangeNothing)
{
    PartToolRig rig;
    const auto pPlate = PlaneObject(12);
    const auto pTool = rig.Start<MakePartTool>(pPlate, DiscWithHoles(*pPlate, {}));
    ASSERT_NE(pTool, nullptr);
    int nChanged = 0;
    xgm::ScopedSignalConnection connection =
        pTool->GetHoleFillerChangedSignal().Connect([&nChanged] { ++nChanged; });
    const struct
    {
        int nIndex;
        int nMode;
    } cases[] = {{0, xgm::HoleFiller::COILS}, {1, xgm::HoleFiller::RotInvCoord}, {2, xgm::HoleFiller::Membrane}};
    for (const auto& c : cases) {
        // If the tool already has the wanted index, another is set first, for example 0 before 2.
        // Otherwise the next call would change nothing and the mapping would go unproved.
        pTool->SetFillType(c.nIndex == pTool->GetFillType() ? (c.nIndex + 1) % 3 : c.nIndex);
        pTool->SetFillType(c.nIndex);
        EXPECT_EQ(pTool->GetPartMaker().GetHoleFiller().GetFillType(), c.nMode) << c.nIndex;
        EXPECT_EQ(pTool->GetFillType(), c.nIndex);
    }

    // Closes the edit begun by the loop, so its history entry falls before the count is taken and
    // not into the check below.
    pTool->OnInteractionCompleted();
    const uint32_t nEntries = rig.pHistory->GetSize();
    nChanged = 0;
    pTool->SetFillType(pTool->GetFillType());
    pTool->SetBulge(pTool->GetBulge());
    pTool->SetScale(pTool->GetScale());
    // Even a completed interaction may add no entry when the values are those already recorded.
    pTool->OnInteractionCompleted();
    EXPECT_EQ(nChanged, 0);
    EXPECT_EQ(rig.pHistory->GetSize(), nEntries);
}

TEST(MakePartToolTest, ABulgeDragIsOneSettingsNodeAndUndoRestoresTypeBulgeAndScale)
{
    PartToolRig rig;
    const auto pPlate = PlaneObject(12);
    const auto pTool = rig.Start<MakePartTool>(pPlate, DiscWithHoles(*pPlate, {}));
    ASSERT_NE(pTool, nullptr);
    const std::string sNode = "[MakePartTool - ParamsChanged]";
    // Starting the tool records its settings once, which gives the first undo a state to return
    // to.
    EXPECT_EQ(rig.CountEntries(sNode), 1u) << "the starting values";

    // One finished edit: RotInvCoord and a scale.
    pTool->SetFillType(IHoleFiller::RotInvCoord);
    pTool->SetScale(1.5f);
    pTool->OnInteractionCompleted();
    // The values are read back instead of written out: this edit never set the bulge, and undo
    // must restore whatever it was.
    const int nType = pTool->GetFillType();
    const float fBulge = pTool->GetBulge();
    const float fScale = pTool->GetScale();
    ASSERT_EQ(rig.CountEntries(sNode), 2u);

    // A drag through several values, released once, in another type.
    pTool->SetFillType(IHoleFiller::Coils);
    for (float fDegrees : {5.0f, 12.5f, 20.0f, 31.25f}) {
        pTool->SetBulge(fDegrees);
        // The scale moves along with the bulge and ends at 1 + 31.25 / 100 = 1.3125, the value
        // expected after redo. The setters alone record nothing.
        pTool->SetScale(1.0f + fDegrees / 100.0f);
    }
    pTool->OnInteractionCompleted();
    EXPECT_EQ(rig.CountEntries(sNode), 3u) << "one node for the whole drag";
    EXPECT_NEAR(pTool->GetBulge(), 31.25f, 1e-4f);

    // Takes back the drag as a whole: type, bulge and scale return together to the finished edit
    // before it, not to an intermediate value.
    rig.pHistory->Undo(false);
    ASSERT_EQ(rig.pManager->GetActiveTool(), pTool) << "undo stays within the tool";
    EXPECT_EQ(pTool->GetFillType(), nType);
    EXPECT_NEAR(pTool->GetBulge(), fBulge, 1e-4f);
    EXPECT_FLOAT_EQ(pTool->GetScale(), fScale);
    rig.pHistory->Redo(false);
    EXPECT_EQ(pTool->GetFillType(), IHoleFiller::Coils);
    EXPECT_NEAR(pTool->GetBulge(), 31.25f, 1e-4f);
    EXPECT_FLOAT_EQ(pTool->GetScale(), 1.3125f);
}

// Runs accept and cancel on fresh rigs, since either one ends the tool.
TEST(MakePartToolTest, AcceptEmitsOneCompactPartWithTheFileNameAndCancelEmitsNothing)
{
    for (const bool bAccept : {true, false}) {
        SCOPED_TRACE(bAccept ? "accept" : "cancel");
        PartToolRig rig;
        const auto pPlate = PlaneObject(12);
        const std::set<unsigned> disc = DiscWithHoles(*pPlate, {});
        const auto pTool = rig.Start<MakePartTool>(pPlate, disc);
        ASSERT_NE(pTool, nullptr);
        std::vector<std::string> vNames;
        size_t nTriangles = 0;
        bool bCompact = false;
        // The listener only notes what it needs, because the part is passed by reference and is
        // looked at during the call.
        pTool->GetPartMadeSignal().Connect([&](const xgm::MeshPart& part, const std::string& sName) {
            vNames.push_back(sName);
            nTriangles = part.Mesh().GetTriangleCount();
            bCompact = part.Mesh().IsCompact();
        });
        if (bAccept) {
            rig.pManager->AcceptActiveTool();
        } else {
            rig.pManager->CancelActiveTool();
        }
        // The tool must be gone after accept and after cancel alike.
        EXPECT_EQ(rig.pManager->GetActiveTool() == pTool, false);
        if (bAccept) {
            ASSERT_EQ(vNames, std::vector<std::string>{"/models/plate.obj"});
            // The part consists of as many triangles as were selected: the plate has none added
            // and none lost.
            EXPECT_EQ(nTriangles, disc.size());
            EXPECT_TRUE(bCompact);
        } else {
            EXPECT_TRUE(vNames.empty());
        }
        EXPECT_TRUE(rig.pAnswers->vReports.empty());
    }
}

TEST(MakePartToolTest, APartThatCannotBeMadeIsNeverHandedOn)
{
    // Two separate curved caps: the rim is not planar and the cap cannot be
    // filled, so the part cannot be made.
    for (const bool bContinue : {false, true}) {
        SCOPED_TRACE(bContinue ? "yes: the tool ends" : "no: the tool stays");
        PartToolRig rig;
        rig.pAnswers->bContinue = bContinue;
        auto pSurface = std::make_shared<xgm::GSurface>();
        edittest::AddIcosphere(*pSurface->GetMesh(), 3);
        auto pBall = std::make_shared<MeshSO>();
        pBall->SetSurface(pSurface);
        const auto caps = TrianglesWhere(*pBall, [](const Vector3f& c) {
            const float fWave = 0.25f * std::sin(2.0f * std::atan2(c.Z(), c.X()));
            // The upper cap's limit swings between 0.05 and 0.55 and back twice around the Y axis,
            // which makes its rim wavy. The second cap below -0.7 is not connected to it.
            return c.Y() > 0.3f + fWave || c.Y() < -0.7f;
        });
        const auto pTool = rig.Start<MakePartTool>(pBall, caps);
        ASSERT_NE(pTool, nullptr);
        int nEmitted = 0;
        pTool->GetPartMadeSignal().Connect([&](const xgm::MeshPart&, const std::string&) { ++nEmitted; });
        rig.pManager->AcceptActiveTool();
        // The user is asked exactly once, and the recorder writes the question down with its code.
        EXPECT_EQ(rig.pAnswers->vReports, std::vector<std::string>{"abort? 0"});
        EXPECT_EQ(nEmitted, 0);
        // Answering yes ends the tool, no leaves it active; in both cases no part was emitted.
        EXPECT_EQ(rig.pManager->GetActiveTool() == pTool, !bContinue);
    }
}

TEST(MakePartToolTest, ARegionWithoutABoundaryLoopRefusesToStart)
{
    PartToolRig rig;
    auto pSurface = std::make_shared<xgm::GSurface>();
    edittest::AddIcosphere(*pSurface->GetMesh(), 1);
    auto pBall = std::make_shared<MeshSO>();
    pBall->SetSurface(pSurface);
    // All triangles of a closed ball have no open edge and hence no loop to work on. The solid
    // part tool, in contrast, accepts such a region.
    EXPECT_EQ(rig.Start<MakePartTool>(pBall, TrianglesWhere(*pBall, [](const Vector3f&) { return true; })), nullptr);
}

TEST(MakePartToolTest, HistoryNodesDescribeThemselvesAndIgnoreToolsOfAnotherClass)
{
    const std::set<int> triangles{3, 1, 2};
    struct Case
    {
        std::shared_ptr<ToolHistoryNode> pNode;
        const char* pText;
        int32_t nType;
        // Whether applying the node to a tool of another class writes a message that mentions
        // pTool. The activation nodes stay silent, the settings nodes report.
        bool bReportsOtherTools;
    };
    const Case cases[] = {
        {std::make_shared<PartMakerActivationChangedHistoryNode>(true, triangles),
         "[MakePartTool - ActivationChanged (Activated)]", 1, false},
        {std::make_shared<PartMakerActivationChangedHistoryNode>(false, triangles),
         "[MakePartTool - ActivationChanged (Deactivated)]", 1, false},
        {std::make_shared<PartMakerParamsChangedHistoryNode>(), "[MakePartTool - ParamsChanged]", 0, true},
        {std::make_shared<SolidPartMakerActivationChangedHistoryNode>(true, triangles),
         "[MakeSolidPartTool - ActivationChanged (Activated)]", 1, false},
        {std::make_shared<SolidPartMakerParamsChangedHistoryNode>(), "[MakeSolidPartTool - ParamsChanged]", 0, true},
    };
    PartToolRig rig;
    rig.AddSelected(PlaneObject(2));
    // A running tool that is neither of the two part tools, to which each node is then applied.
    const std::shared_ptr<SampleShellTool> pOther = rig.StartSample();
    ASSERT_NE(pOther, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pText);
        EXPECT_EQ(c.pNode->Describe(), c.pText);
        EXPECT_EQ(c.pNode->GetType(), c.nType);
        // A new capture for each case, so that text from an earlier node can't count for a later
        // one.
        xgm::DebugOutputCapture capture;
        c.pNode->Apply(pOther, false);
        EXPECT_EQ(capture.Text().find("pTool") != std::string::npos, c.bReportsOtherTools);
    }
}

TEST(MakeSolidPartToolTest, DefaultsParametersAndTheMillimetrePart)
{
    PartToolRig rig;
    rig.pScene->SetUnits(1, false);
    const float fToMillimetres = rig.pManager->SceneToMillimeters(1.0f);
    // If the factor were 1, a size that was never converted would pass the check at the end.
    ASSERT_NE(fToMillimetres, 1.0f);
    const auto pBox = MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 4);
    // Set before the tool starts; the name has to reach the listener unchanged.
    pBox->SetFilename("box.stl");
    const auto all = TrianglesWhere(*pBox, [](const Vector3f&) { return true; });
    const auto pTool = rig.Start<MakeSolidPartTool>(pBox, all);
    ASSERT_NE(pTool, nullptr) << "a closed region makes a solid part";
    EXPECT_TRUE(pTool->GetFixedSize());
    EXPECT_EQ(pTool->GetOperationPreference(), 0);

    // Setting the value it has notifies nobody.
    int nNotified = 0;
    xgm::ScopedSignalConnection connection = pTool->GetParameterSet()->m_GroupChangedSignal.Connect(
        [&nNotified](const std::string&) { ++nNotified; });
    pTool->GetParameterSet()->SetIntValue(MakeSolidPartTool::kOperationPref, 0);
    EXPECT_EQ(nNotified, 0);
    pTool->GetParameterSet()->SetIntValue(MakeSolidPartTool::kOperationPref, 3);
    // Fixed size starts as true, so this is a real change and, with the preference, makes two
    // notifications.
    pTool->GetParameterSet()->SetBooleanValue(MakeSolidPartTool::kFixedSize, false);
    EXPECT_EQ(nNotified, 2);
    EXPECT_EQ(pTool->GetOperationPreference(), 3);

    // Up and Down show the frame.
    EXPECT_EQ(pTool->OnKeyEvent(KeyEvent(KeyEvent::UpArrow)).nCode, InteractionResult::Handled);
    EXPECT_TRUE(pTool->IsShowingFrame());

    std::vector<std::string> vNames;
    xgm::MeshPart made;
    pTool->GetPartMadeSignal().Connect([&](const xgm::MeshPart& part, const std::string& sName) {
        vNames.push_back(sName);
        // A copy, so the part can be examined after accept has returned and the tool is gone.
        made = part;
    });
    rig.pManager->AcceptActiveTool();
    ASSERT_EQ(vNames, std::vector<std::string>{"box.stl"});
    EXPECT_EQ(made.m_nPartType, 1u);
    EXPECT_EQ(made.m_nUnits, 3);
    // This and the preference below show that the values set through the parameter set reach the
    // finished part.
    EXPECT_FALSE(made.m_bFixedSizeHint);
    EXPECT_EQ(made.m_nAppendOperationPreference, 3);
    // The box has sides of 2 scene units. The tolerance is scaled by the same factor, so the
    // relative precision asked for does not depend on the unit.
    EXPECT_NEAR(xgm::BoxMaxDimension(made.Mesh().GetBounds()), 2.0f * fToMillimetres, 1e-4f * fToMillimetres);
    EXPECT_TRUE(made.Mesh().IsCompact());
}

TEST(MakeSolidPartToolTest, ARegionOfNoTrianglesRefusesToStart)
{
    PartToolRig rig;
    const auto pBox = MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 2);
    rig.AddSelected(pBox);
    // A valid selection of one triangle comes first, so that the tool is built normally and only
    // the ids swapped in below can make it refuse.
    const auto pSelection = rig.SelectFaces({0});
    ASSERT_NE(pSelection, nullptr);
    // The face selection hands over ids that are no longer triangles.
    class StaleIds : public ToolInitializer
    {
    public:
        int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override
        {
            // Replaces the ids before activation with one far beyond the small box's triangles.
            std::dynamic_pointer_cast<MakeSolidPartTool>(pTool)->SetSelectedTriangles({100000});
            // The initializer lets activation go on, so the refusal has to come from the tool
            // itself.
            return Continue;
        }
    } stale;
    ToolInitializerSequence sequence;
    sequence.Add(new StaleIds(stale));
    EXPECT_EQ(rig.pManager->ActivateTool(MakeSolidPartTool::TypeID, rig.pScene->GetSelection(), &sequence, nullptr,
                                         false),
              nullptr);
}

}  // namespace test
}  // namespace fc
