// The unwrap tool in a real tool manager: the parameter table activation
// gives, setters ignored while inactive, names that fill the free "Unwrap %d"
// numbers, the source left as it was, one undo removing every new object and
// redo bringing them back identical, a closed shell adding nothing, and the
// computation run in the progress window, where Cancel changes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/UnwrapTool.h"
#include "ManagerTestUtil.h"
#include "Operators/SurfaceUnwrapper.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

// A 12-triangle box, one face group per side, or all in one group.
std::shared_ptr<xgm::GSurface> MakeBox(const Vector3f& vMin, bool bOneGroup)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    unsigned v[8];
    for (unsigned i = 0; i < 8; ++i) {
        // Bit 1 of i picks the far x side, bit 2 the far y side and bit 4 the far z side, so
        // corner 5 is vMin + (2, 0, 3). The box is 2 by 1 by 3.
        v[i] = mesh.AppendVertex(vMin + Vector3f((i & 1) ? 2.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 3.0f : 0.0f));
    }
    // Corners run so that each side's normal points outward: for the first, (4 - 0) x (6 - 0) =
    // (0, 0, 3) x (0, 1, 3) = (-3, 0, 0), on the side at minimum x. A reordered quad would turn
    // that side inside out.
    const unsigned quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (unsigned s = 0; s < 6; ++s) {
        const unsigned* q = quads[s];
        // The sides share the eight corners either way, so the mesh itself is always closed. With
        // one group per side each piece is a rectangle with a rim; with a single group the piece
        // is the whole shell and has no open edge.
        const unsigned g = bOneGroup ? 0 : s;
        mesh.AppendTriangleInGroup(v[q[0]], v[q[1]], v[q[2]], g, 0);
        mesh.AppendTriangleInGroup(v[q[0]], v[q[2]], v[q[3]], g, 0);
    }
    return pSurface;
}

// A dense scan of a bumpy dome, open at its rim: about 100k triangles (long
// thin ones near the pole), cut into 16 face groups by sector.
std::shared_ptr<xgm::GSurface> MakeDenseDome()
{
    // These numbers carry the triangle count a test relies on: 256 in the cap plus 195 * 256 * 2 =
    // 99840 in the bands gives 100096, just over the required 100000. Lowering nAround or nRings
    // breaks that check.
    const unsigned nAround = 256, nRings = 196, nSectors = 16;
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    auto point = [](float phi, float a) {
        // The bump fades to zero at phi = 0, so the surface meets the pole vertex at height 10
        // exactly. The whole number 7 makes the bump repeat after a full turn, so the last column
        // joins the first without a step.
        const float r = 10.0f * (1.0f + 0.03f * std::sin(7.0f * a) * std::sin(5.0f * phi));
        return Vector3f(r * std::sin(phi) * std::cos(a), r * std::cos(phi), r * std::sin(phi) * std::sin(a));
    };
    const unsigned nTop = mesh.AppendVertex(Vector3f(0.0f, 10.0f, 0.0f));
    std::vector<unsigned> v;
    for (unsigned r = 1; r <= nRings; ++r) {
        for (unsigned i = 0; i < nAround; ++i) {
            // The angle phi ends at 1.5, a little short of a quarter turn (about 1.571), and
            // nothing closes the last ring, which leaves the rim open. The float factor comes
            // first, so r / nRings is never an integer division.
            v.push_back(mesh.AppendVertex(point(1.5f * r / nRings, 6.2831853f * i / nAround)));
        }
    }
    // Multiplying before dividing keeps the integer result useful: columns 0 to 15 give group 0,
    // 16 to 31 give group 1, and column 255 gives 15. With i / nAround first, every column would
    // land in group 0.
    auto group = [&](unsigned i) { return i * nSectors / nAround; };
    for (unsigned i = 0; i < nAround; ++i) {
        mesh.AppendTriangleInGroup(nTop, v[(i + 1) % nAround], v[i], group(i), 0);
    }
    for (unsigned r = 0; r + 1 < nRings; ++r) {
        for (unsigned i = 0; i < nAround; ++i) {
            // The last column wraps to column 0 and reuses its vertices, so there is no seam of
            // doubled vertices where the turn closes.
            const unsigned i1 = (i + 1) % nAround;
            const unsigned a = v[r * nAround + i], b = v[r * nAround + i1];
            const unsigned c = v[(r + 1) * nAround + i1], d = v[(r + 1) * nAround + i];
            mesh.AppendTriangleInGroup(a, b, c, group(i), 0);
            mesh.AppendTriangleInGroup(a, c, d, group(i), 0);
        }
    }
    return pSurface;
}

// Counts the steps a job reports; its user presses Cancel when the given step
// is reported (0: never).
class StepMonitor : public xgm::ProgressMonitor
{
public:
    explicit StepMonitor(int nCancelAt) : m_nCancelAt(nCancelAt) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override
    {
        // The count is raised before the comparison, so the first report is step 1 and a cancel
        // step of 0 never matches. Counting goes on after Cancel, which lets a test see whether
        // the job really stopped reporting.
        if (++nSteps == m_nCancelAt) {
            Cancel();
        }
    }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    int nSteps = 0;

private:
    int m_nCancelAt;
};

// The progress window of a headless run: progress jobs run at once, each with
// a fresh monitor whose user cancels at the given step (0: never).
class StepDisplay : public ToolManager::IProgressTrackingExecutor
{
public:
    explicit StepDisplay(int nCancelAt) : nCancelAt(nCancelAt) {}
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bCancellable) override
    {
        ++nJobs;
        // Stays false once any job was started without the cancel option, so one check at the end
        // covers all jobs so far.
        bAllCancellable = bAllCancellable && bCancellable;
        // Each job counts its steps from zero, so with a cancel step of 3 a second job is also
        // stopped at its own third step. The display's nSteps, in contrast, adds up over jobs
        // until a test resets it.
        StepMonitor monitor(nCancelAt);
        const bool bAnswer = job(&monitor);
        nSteps += monitor.nSteps;
        return bAnswer;
    }
    int nCancelAt;
    int nJobs = 0;
    int nSteps = 0;
    bool bAllCancellable = true;
};

// Names come in scene order, so comparing two results checks the order of the objects as well as
// their names.
std::vector<std::wstring> Names(const Scene& scene)
{
    std::vector<std::wstring> v;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        v.push_back(pObject->GetName());
    }
    return v;
}

// Flattens the vertices of all mesh objects into x, y, z triples in scene order and skips other
// objects. Tests compare the lists with exact equality, so a redo that came back even slightly
// moved would fail.
std::vector<float> Positions(const Scene& scene)
{
    std::vector<float> v;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
            const xgm::VFTriangleMesh& mesh = *pMesh->GetSurface()->GetMesh();
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                Vector3f p;
                mesh.GetVertex(*it, p);
                v.insert(v.end(), {p.X(), p.Y(), p.Z()});
            }
        }
    }
    return v;
}

// Each test gets its own rig with the unwrap tool registered under its type id, which Start needs
// in order to activate it by that id.
class UnwrapToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(UnwrapTool::TypeID);
        registry.RegisterBuilder(UnwrapTool::TypeID, std::make_shared<UnwrapToolBuilder>());
    }

    std::shared_ptr<MeshSO> AddObject(const std::shared_ptr<xgm::GSurface>& pSurface, const wchar_t* pName)
    {
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(pObject, false);
        m_Rig.pScene->SetObjectName(pObject, pName, true);
        return pObject;
    }

    // Tests hand the manager a plain pointer to a StepDisplay on their own stack. That object is
    // gone when the test body returns, while the rig lives on until the fixture is destroyed, so
    // the pointer is cleared here, also after a failed ASSERT.
    void TearDown() override { m_Rig.pManager->SetProgressTrackingExecutor(nullptr); }

    // Selects the object, pushes the interaction guard and only then activates the tool on it. The
    // result is null when activation gives no UnwrapTool, so callers assert on it before use.
    std::shared_ptr<UnwrapTool> Start(const std::shared_ptr<MeshSO>& pObject)
    {
        m_Rig.pScene->SelectObject(pObject, false, true);
        m_Rig.pHistory->PushInteractionGuard();
        return std::dynamic_pointer_cast<UnwrapTool>(m_Rig.Activate(UnwrapTool::TypeID, {pObject}));
    }

    ManagerRig m_Rig;
};

TEST_F(UnwrapToolTest, ActivationSetsTheDefaultsAndSettersWaitForAnActiveTool)
{
    auto pObject = AddObject(MakeBox(Vector3f(0, 0, 0), false), L"box");
    UnwrapTool idle;
    idle.SetElementMode(0);
    EXPECT_EQ(idle.GetElementMode(), 1) << "an inactive tool changes nothing";

    auto pTool = Start(pObject);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::Unwrap);
    EXPECT_EQ(pTool->GetTypeName(), "Unwrap");
    EXPECT_EQ(pObject->GetOwner(), pTool.get());
    const ToolParameterSet& set = *pTool->GetParameterSet();
    // The start values are none of the expected ones, and neighbouring expected values differ (1,
    // 0, 2), so a getter that returned true without writing its output would still be caught.
    int n = -1;
    float f = -1.0f;
    EXPECT_TRUE(set.GetIntValue(IUnwrap::kElementMode, n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(set.GetIntValue(IUnwrap::kAlgorithm, n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(set.GetIntValue(IUnwrap::kPackingMode, n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(set.GetFloatValue(IUnwrap::kPackingWidth, f));
    EXPECT_FLOAT_EQ(f, m_Rig.pManager->MillimetersToWorld(200.0f));
    EXPECT_TRUE(set.GetFloatValue(IUnwrap::kPackingHeight, f));
    EXPECT_FLOAT_EQ(f, m_Rig.pManager->MillimetersToWorld(250.0f));
    EXPECT_TRUE(set.GetFloatValue(IUnwrap::kPackingBorder, f));
    EXPECT_FLOAT_EQ(f, m_Rig.pManager->MillimetersToWorld(1.0f));

    pTool->SetAlgorithm(1);
    EXPECT_EQ(pTool->GetUnwrapper()->GetAlgorithm(), 1);
    // The tool takes the border in world units while the unwrapper holds millimetres: 3 mm
    // converted to world units goes in and 3 must come out.
    pTool->SetPackingBorder(m_Rig.pManager->MillimetersToWorld(3.0f));
    EXPECT_NEAR(pTool->GetUnwrapper()->GetBorder(), 3.0f, 1e-5f);
    EXPECT_EQ(pTool->GetUnwrapper()->GetElementCount(), 6u);
    m_Rig.pManager->CancelActiveTool();
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), 1u) << "cancel adds nothing";
    EXPECT_EQ(pObject->GetOwner(), m_Rig.pScene.get());
}

TEST_F(UnwrapToolTest, AcceptNamesTheFreeNumbersLeavesTheSourceAndUndoesInOneStep)
{
    // These two boxes only occupy the names with numbers 1 and 3. The six new pieces must then
    // take 2, 4, 5, 6, 7 and 8, filling the gap first and stepping over 3.
    AddObject(MakeBox(Vector3f(20, 0, 0), true), L"Unwrap 1");
    AddObject(MakeBox(Vector3f(40, 0, 0), true), L"Unwrap 3");
    auto pObject = AddObject(MakeBox(Vector3f(-1, 0.5f, 2), false), L"box");
    const changetest::Snapshot before = changetest::TakeSnapshot(*pObject->GetSurface());
    const std::vector<float> vBefore = Positions(*m_Rig.pScene);

    auto pTool = Start(pObject);
    ASSERT_NE(pTool, nullptr);
    pTool->SetPackingMode(1);
    pTool->Update();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());

    const std::vector<std::wstring> vNames = Names(*m_Rig.pScene);
    ASSERT_EQ(vNames.size(), 9u);
    const std::vector<std::wstring> vExpected = {L"Unwrap 1", L"Unwrap 3", L"box",      L"Unwrap 2", L"Unwrap 4",
                                                 L"Unwrap 5", L"Unwrap 6", L"Unwrap 7", L"Unwrap 8"};
    EXPECT_EQ(vNames, vExpected);
    EXPECT_TRUE(changetest::TakeSnapshot(*pObject->GetSurface()) == before) << "the source is only read";
    // In a line to the right of the source, each flat and facing up.
    const auto pFirst = std::dynamic_pointer_cast<MeshSO>(m_Rig.pScene->GetObjects()[3]);
    ASSERT_NE(pFirst, nullptr);
    const Wm4::AxisAlignedBox3f box = pFirst->GetSurface()->GetMesh()->GetBounds();
    // The source starts at x = -1 and is 2 wide, so its right edge is x = 1, where the first piece
    // begins. Its lowest y is 0.5, the height at which the flat piece must lie.
    EXPECT_NEAR(box.Min[0], 1.0f, 1e-4f);
    EXPECT_NEAR(box.Max[1], 0.5f, 1e-5f);
    EXPECT_EQ(pFirst->GetFilename(), "no_file");
    const std::vector<float> vAfter = Positions(*m_Rig.pScene);

    // A single Undo has to take away all six objects; if each had its own history step, five would
    // remain here.
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Names(*m_Rig.pScene), std::vector<std::wstring>({L"Unwrap 1", L"Unwrap 3", L"box"}));
    EXPECT_EQ(Positions(*m_Rig.pScene), vBefore);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(Names(*m_Rig.pScene), vExpected);
    EXPECT_EQ(Positions(*m_Rig.pScene), vAfter);
}

TEST_F(UnwrapToolTest, AClosedShellGivesAFailedElementAndAcceptAddsNothing)
{
    auto pObject = AddObject(MakeBox(Vector3f(0, 0, 0), true), L"box");
    auto pTool = Start(pObject);
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetUnwrapper()->GetElementCount(), 1u);
    // The shell is still listed as an element, marked as failed, rather than left out. Accept then
    // adds no object but does close the tool, as the owner going back to the scene shows.
    EXPECT_TRUE(pTool->GetUnwrapper()->GetElements()[0].bFailed);
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), 1u);
    EXPECT_EQ(pObject->GetOwner(), m_Rig.pScene.get());
}

TEST_F(UnwrapToolTest, TheUnwrapIsComputedOnceInTheProgressWindowBeforeAFrameOrOnAccept)
{
    StepDisplay display(0);
    m_Rig.pManager->SetProgressTrackingExecutor(&display);
    for (bool bFrameFirst : {true, false}) {
        SCOPED_TRACE(bFrameFirst ? "a frame first" : "accept at once");
        auto pObject = AddObject(MakeBox(Vector3f(0, 0, 0), false), L"box");
        // Taken after this round's box is added, since the scene keeps the results of the round
        // before: the first round goes from 1 to 7 objects, the second from 8 to 14.
        const size_t nObjects = m_Rig.pScene->GetObjects().size();
        // The display is shared by both rounds, so the counters restart here and the expected
        // single job is per round.
        display.nJobs = display.nSteps = 0;
        auto pTool = Start(pObject);
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(display.nJobs, 0) << "activation computes nothing";
        if (bFrameFirst) {
            pTool->PreRenderUpdate();
            EXPECT_EQ(display.nJobs, 1);
            EXPECT_GT(display.nSteps, 7) << "finding the pieces, each of the six, then the packing";
            // A second frame without any change must reuse the result. The job count checked after
            // accept covers this call too: it stays at 1 only if neither this frame nor accept
            // computes again.
            pTool->PreRenderUpdate();
            ASSERT_EQ(pTool->GetUnwrapper()->GetElements().size(), 6u);
        }
        m_Rig.pManager->AcceptActiveTool();
        EXPECT_EQ(display.nJobs, 1);
        EXPECT_TRUE(display.bAllCancellable);
        EXPECT_EQ(m_Rig.pScene->GetObjects().size(), nObjects + 6);
    }
}

TEST_F(UnwrapToolTest, CancellingTheComputationOfADenseScanChangesNothingAndKeepsTheToolOpen)
{
    auto pObject = AddObject(MakeDenseDome(), L"scan");
    ASSERT_GT(pObject->GetSurface()->GetMesh()->GetTriangleCount(), 100000u);
    const changetest::Snapshot before = changetest::TakeSnapshot(*pObject->GetSurface());
    StepDisplay display(3);  // while the second of the 16 pieces is reported
    m_Rig.pManager->SetProgressTrackingExecutor(&display);
    auto pTool = Start(pObject);
    ASSERT_NE(pTool, nullptr);
    // Recorded after Start, so whatever activation itself puts in the history belongs to the
    // baseline and only entries added by the stopped computations would show up as a difference.
    const std::vector<std::string> vEntries = m_Rig.Entries();

    pTool->PreRenderUpdate();
    EXPECT_EQ(display.nJobs, 1);
    EXPECT_EQ(display.nSteps, 3) << "the job stops at the cancel";
    EXPECT_TRUE(pTool->IsStoppedByUser());
    EXPECT_TRUE(pTool->GetUnwrapper()->GetElements().empty()) << "no half-done preview";
    pTool->PreRenderUpdate();
    EXPECT_EQ(display.nJobs, 1) << "the next frame does not start it again";

    m_Rig.pManager->AcceptActiveTool();
    // Accept does not settle for the missing result but starts a second job, whose fresh monitor
    // cancels at its third step again.
    EXPECT_EQ(display.nJobs, 2) << "accept computes again";
    EXPECT_EQ(m_Rig.Stack(), "55*") << "stopped again: nothing is written and the tool stays open";
    EXPECT_EQ(m_Rig.Entries(), vEntries);
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), 1u);
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());

    // A changed parameter asks for the unwrap again.
    pTool->SetPackingMode(1);
    EXPECT_FALSE(pTool->IsStoppedByUser());
    m_Rig.pManager->CancelActiveTool();
    EXPECT_EQ(m_Rig.pScene->GetObjects().size(), 1u);
    EXPECT_TRUE(changetest::TakeSnapshot(*pObject->GetSurface()) == before);
}

}  // namespace
}  // namespace test
}  // namespace fc
