// The convex decomposition tool in a tools context of its own: parts, hulls,
// samples and cells of coarse boxes, planar groups and flat objects; the
// shift of the cells beside the object; S taken by the UI; accept leaves the
// object and the history as they were apart from the tool's own nodes; a
// dense scan computed behind the progress display, and its Cancel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "base/ProgressMonitor.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "core/InputEvent.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/analysis/ConvexDecompToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "tools/ConvexDecompTool.h"
#include "tools/ConvexDecomposition.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// A 12-triangle box (8 shared corners, outward normals); the triangles of the
// faces on the low X, Y and Z sides in group nLowGroup, the others in
// nHighGroup.
std::shared_ptr<MeshSO> MakeBox(const Vector3f& lo, const Vector3f& hi, unsigned nLowGroup, unsigned nHighGroup)
{
    std::shared_ptr<MeshSO> pObject = test::MakeBoxObject(lo, hi);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    // MakeBoxSurface's faces: -Z, +Z, -Y, +Y, -X, +X, two triangles each.
    const bool bLow[6] = {true, false, true, false, true, false};
    for (unsigned t = 0; t < 12; ++t) {
        mesh.SetTriangleGroup(t, bLow[t / 2] ? nLowGroup : nHighGroup);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return pObject;
}

// A square sheet of n x n quads in the plane x = 0, its normals along +X.
std::shared_ptr<MeshSO> MakeSheet(int n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const Vector3f vNormal = Vector3f::UNIT_X;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            mesh.AppendVertex(Vector3f(0.0f, float(i) / float(n), float(j) / float(n)), &vNormal);
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const unsigned a = unsigned(j * (n + 1) + i), b = a + 1, c = a + unsigned(n + 1), d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

std::vector<Vector3f> VertexPositions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Vector3f> v;
    for (unsigned k = 0; k < mesh.GetMaxVertexID(); ++k) {
        if (mesh.IsVertex(k)) {
            Vector3f p;
            mesh.GetVertex(k, p);
            v.push_back(p);
        }
    }
    return v;
}

// The positions of a part's cell: the vertices after its hull's.
std::vector<Vector3f> CellPositions(const ConvexDecompPart& part, unsigned nHullVertices)
{
    const std::vector<Vector3f> v = VertexPositions(*part.pSurface->GetMesh());
    return std::vector<Vector3f>(v.begin() + nHullVertices, v.end());
}

unsigned HullVertexCount(const xgm::VFTriangleMesh& source, const std::vector<unsigned>& vVertices)
{
    xgm::GSurface hull;
    ConvexDecomposition::ComputePartHull(source, vVertices, hull);
    return hull.GetMesh()->GetVertexCount();
}

struct DecompCase
{
    const char* pName;
    std::shared_ptr<MeshSO> (*make)();
    size_t nParts;
    // Hull triangles of each part, in part order.
    std::vector<unsigned> vHullTriangles;
    // The cells' shift along X (the object's width).
    float fShift;
    // Whether the cells have triangles (the points span a volume).
    bool bCells;
};

class ConvexDecompositionCases : public ::testing::TestWithParam<DecompCase>
{
};

TEST_P(ConvexDecompositionCases, PartsHullsAndShiftedCells)
{
    const DecompCase& c = GetParam();
    const std::shared_ptr<MeshSO> pObject = c.make();
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    ConvexDecomposition decomposition;
    decomposition.SetObject(pObject);
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    decomposition.Compute();

    // Diagnostics go to the debug output: one ring line per centre, no failed assertion.
    const std::string sDebug = capture.Text();
    EXPECT_EQ(sDebug.find("lgASSERT"), std::string::npos) << sDebug;
    EXPECT_NE(sDebug.find("Center is 0 - has "), std::string::npos) << sDebug;

    const std::vector<ConvexDecompPart>& vParts = decomposition.GetParts();
    ASSERT_EQ(vParts.size(), c.nParts);
    EXPECT_EQ(decomposition.GetSamples().size(), size_t(mesh.GetVertexCount()));
    std::vector<Vector3f> vCentres;
    for (size_t i = 0; i < vParts.size(); ++i) {
        SCOPED_TRACE(i);
        const ConvexDecompPart& part = vParts[i];
        EXPECT_TRUE(std::is_sorted(part.vVertices.begin(), part.vVertices.end()));
        EXPECT_EQ(part.vCentre, part.vMarker);
        vCentres.push_back(part.vCentre);
        const unsigned nHullVertices = HullVertexCount(mesh, part.vVertices);
        const xgm::VFTriangleMesh& display = *part.pSurface->GetMesh();
        const unsigned nCellTriangles = display.GetTriangleCount() - c.vHullTriangles[i];
        EXPECT_EQ(nCellTriangles > 0, c.bCells);
        // The cell vertices are white.
        for (unsigned v = nHullVertices; v < display.GetMaxVertexID(); ++v) {
            Wm4::Vector4f color;
            display.GetVertexColor(v, color);
            EXPECT_EQ(color, Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }
    // The hulls hold exactly the expected triangles.
    for (size_t i = 0; i < vParts.size(); ++i) {
        xgm::GSurface hull;
        ConvexDecomposition::ComputePartHull(mesh, vParts[i].vVertices, hull);
        EXPECT_EQ(hull.GetMesh()->GetTriangleCount(), c.vHullTriangles[i]) << i;
    }
    // The cells lie one object width along +X from the cells computed in place.
    std::vector<std::unique_ptr<xgm::VFTriangleMesh>> vInPlace;
    ConvexDecomposition::ComputeVoronoiCells(vCentres, decomposition.GetSamples(), vInPlace, 0.0f);
    ASSERT_EQ(vInPlace.size(), vParts.size());
    for (size_t i = 0; i < vParts.size(); ++i) {
        const std::vector<Vector3f> vShifted = CellPositions(vParts[i], HullVertexCount(mesh, vParts[i].vVertices));
        const std::vector<Vector3f> vUnshifted = VertexPositions(*vInPlace[i]);
        ASSERT_EQ(vShifted.size(), vUnshifted.size()) << i;
        for (size_t k = 0; k < vShifted.size(); ++k) {
            EXPECT_FLOAT_EQ(vShifted[k][0], vUnshifted[k][0] + c.fShift);
            EXPECT_EQ(vShifted[k][1], vUnshifted[k][1]);
            EXPECT_EQ(vShifted[k][2], vUnshifted[k][2]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, ConvexDecompositionCases,
    ::testing::Values(
        // One group: one part whose hull is the whole box's 12 triangles.
        DecompCase{"OneGroupBox", [] { return MakeBox(Vector3f(0, 0, 0), Vector3f(2, 1, 1), 3, 3); }, 1, {12}, 2.0f,
                   true},
        // Two groups of three faces each: two corner hulls (7 corners, 10 triangles).
        DecompCase{"TwoGroupBox", [] { return MakeBox(Vector3f(-1, 0, 0), Vector3f(2, 1, 1), 4, 1); }, 2, {10, 10},
                   3.0f, true},
        // Corners of a cube about the centre of a single group: the samples
        // lie on one sphere around it, which plain floating point tests of
        // the tetrahedralisation cannot sort out.
        DecompCase{"OneGroupCube", [] { return MakeBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 0, 0); }, 1, {12},
                   2.0f, true},
        // A sheet: one planar group, no hull triangles; no width along X, so
        // the cells stay in place.
        DecompCase{"FlatSheet", [] { return MakeSheet(4); }, 1, {0}, 0.0f, true}),
    [](const ::testing::TestParamInfo<DecompCase>& info) { return info.param.pName; });

TEST(ConvexDecomposition, PlanarGroupsOfACoarseBoxFinish)
{
    // Every face of a CAD box its own group: six planar parts, no hull triangles.
    const std::shared_ptr<MeshSO> pObject = MakeBox(Vector3f(0, 0, 0), Vector3f(1, 2, 3), 0, 0);
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    for (unsigned t = 0; t < 12; ++t) {
        mesh.SetTriangleGroup(t, 10 + t / 2);
    }
    ConvexDecomposition decomposition;
    decomposition.SetObject(pObject);
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    decomposition.Compute();
    EXPECT_EQ(capture.Text().find("lgASSERT"), std::string::npos) << capture.Text();
    ASSERT_EQ(decomposition.GetParts().size(), 6u);
    for (const ConvexDecompPart& part : decomposition.GetParts()) {
        EXPECT_EQ(part.vTriangles.size(), 2u);
        EXPECT_EQ(part.vVertices.size(), 4u);
    }
}

TEST(ConvexDecomposition, ABoxOfFinelyGriddedFacesFinishes)
{
    // Many points on each hull face and on one sphere of corners: the hull
    // and the tetrahedralisation must sort out the ties.
    const std::shared_ptr<MeshSO> pObject = test::MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 4);
    MeshUtils::EstimateNormals(*pObject->GetSurface()->GetMesh(), 1, false);
    ConvexDecomposition decomposition;
    decomposition.SetObject(pObject);
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    decomposition.Compute();
    EXPECT_EQ(capture.Text().find("lgASSERT"), std::string::npos) << capture.Text();
    ASSERT_EQ(decomposition.GetParts().size(), 1u);
    const ConvexDecompPart& part = decomposition.GetParts()[0];
    xgm::GSurface hull;
    ConvexDecomposition::ComputePartHull(*pObject->GetSurface()->GetMesh(), part.vVertices, hull);
    EXPECT_GE(hull.GetMesh()->GetTriangleCount(), 12u);
    EXPECT_GT(part.pSurface->GetMesh()->GetTriangleCount(), hull.GetMesh()->GetTriangleCount());
}

TEST(ConvexDecomposition, CentresAndSamplesInOnePlaneGiveEmptyCells)
{
    // A flat object whose samples stayed in its plane: no tetrahedra, one
    // empty cell per centre.
    const std::vector<Vector3f> vCentres = {{0.5f, 0.5f, 0}, {2.5f, 0.5f, 0}};
    std::vector<Vector3f> vSamples;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 2; ++j) {
            vSamples.emplace_back(float(i), float(j), 0.0f);
        }
    }
    std::vector<std::unique_ptr<xgm::VFTriangleMesh>> vCells;
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    ConvexDecomposition::ComputeVoronoiCells(vCentres, vSamples, vCells, 1.0f);
    ASSERT_EQ(vCells.size(), 2u);
    EXPECT_EQ(vCells[0]->GetTriangleCount(), 0u);
    EXPECT_EQ(vCells[1]->GetTriangleCount(), 0u);
    EXPECT_EQ(capture.Text(), "Center is 0 - has 0 tets in one-ring\nCenter is 1 - has 0 tets in one-ring\n");
}

TEST(ConvexDecomposition, OneGroupCellIsBoundedBySamples)
{
    const std::shared_ptr<MeshSO> pObject = MakeBox(Vector3f(0, 0, 0), Vector3f(2, 1, 1), 0, 0);
    ConvexDecomposition decomposition;
    decomposition.SetObject(pObject);
    decomposition.Compute();
    ASSERT_EQ(decomposition.GetParts().size(), 1u);
    const ConvexDecompPart& part = decomposition.GetParts()[0];
    // The hull's corners are the box's corners.
    EXPECT_EQ(HullVertexCount(*pObject->GetSurface()->GetMesh(), part.vVertices), 8u);
    Vector3f vMin = decomposition.GetSamples()[0], vMax = vMin;
    for (const Vector3f& p : decomposition.GetSamples()) {
        for (int k = 0; k < 3; ++k) {
            vMin[k] = std::min(vMin[k], p[k]);
            vMax[k] = std::max(vMax[k], p[k]);
        }
    }
    const std::vector<Vector3f> vCell = CellPositions(part, 8);
    ASSERT_FALSE(vCell.empty());
    // The samples surround the centre, so its cell is finite: it holds the
    // centre and stays within one sample extent of the samples.
    Vector3f vCellMin = vCell[0], vCellMax = vCell[0];
    for (Vector3f p : vCell) {
        p[0] -= 2.0f;
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(std::isfinite(p[k]));
            vCellMin[k] = std::min(vCellMin[k], p[k]);
            vCellMax[k] = std::max(vCellMax[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        const float fExtent = vMax[k] - vMin[k];
        EXPECT_LT(vCellMin[k], part.vCentre[k]) << k;
        EXPECT_GT(vCellMax[k], part.vCentre[k]) << k;
        EXPECT_GE(vCellMin[k], vMin[k] - fExtent) << k;
        EXPECT_LE(vCellMax[k], vMax[k] + fExtent) << k;
    }
}

// A scan-like sphere of radius 10: nRings - 1 regular rings of nSegments
// points (all on one sphere) and two poles, its triangles in nGroups
// longitude wedges, normals outwards.
std::shared_ptr<MeshSO> MakeScannedSphere(int nRings, int nSegments, int nGroups)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const double dPi = 3.14159265358979323846;
    const unsigned nSouth = mesh.AppendVertex(Vector3f(0, 0, -10));
    for (int r = 1; r < nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            const double dPolar = dPi * r / nRings, dAround = 2.0 * dPi * s / nSegments;
            mesh.AppendVertex(Vector3f(float(10 * std::sin(dPolar) * std::cos(dAround)),
                                       float(10 * std::sin(dPolar) * std::sin(dAround)), float(-10 * std::cos(dPolar))));
        }
    }
    const unsigned nNorth = mesh.AppendVertex(Vector3f(0, 0, 10));
    auto at = [&](int r, int s) { return unsigned(1 + (r - 1) * nSegments + s % nSegments); };
    for (int s = 0; s < nSegments; ++s) {
        const unsigned g = unsigned(1 + s * nGroups / nSegments);
        mesh.AppendTriangleInGroup(nSouth, at(1, s + 1), at(1, s), g, 0);
        for (int r = 1; r + 1 < nRings; ++r) {
            mesh.AppendTriangleInGroup(at(r, s), at(r, s + 1), at(r + 1, s + 1), g, 0);
            mesh.AppendTriangleInGroup(at(r, s), at(r + 1, s + 1), at(r + 1, s), g, 0);
        }
        mesh.AppendTriangleInGroup(nNorth, at(nRings - 1, s), at(nRings - 1, s + 1), g, 0);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// A progress display that runs each job at once on the calling thread; with
// bCancel its user presses Cancel at the job's first report.
class ImmediateProgressDisplay : public ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bCancellable) override
    {
        ++nJobs;
        bAllCancellable = bAllCancellable && bCancellable;
        Monitor monitor(bCancel);
        const bool bAnswer = job(&monitor);
        nReports += monitor.nReports;
        return bAnswer;
    }
    bool bCancel = false;
    int nJobs = 0;
    int nReports = 0;
    bool bAllCancellable = true;

private:
    class Monitor : public xgm::ProgressMonitor
    {
    public:
        explicit Monitor(bool bCancel) : m_bCancel(bCancel) {}
        void SetStepCount(unsigned) override { Report(); }
        void SetCurrentStep(unsigned) override { Report(); }
        void SetTextArgs(const std::vector<std::string>&) override {}
        void SetTextArgs(unsigned, unsigned) override {}
        void SetText(const std::string&) override { Report(); }
        int nReports = 0;

    private:
        void Report()
        {
            if (nReports++ == 0 && m_bCancel) {
                Cancel();
            }
        }
        bool m_bCancel;
    };
};

// ---- the tool in a tools context ----------------------------------------------------------

class ConvexDecompToolRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pContext->Initialize();
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pHistory = m_pContext->GetActionHistory();
        m_pManager->GetToolRegistry()->ReserveID(ConvexDecompTool::TypeID);
        m_pManager->GetToolRegistry()->RegisterBuilder(ConvexDecompTool::TypeID,
                                                       std::make_shared<ConvexDecompToolBuilder>());
        m_pObject = MakeBox(Vector3f(0, 0, 0), Vector3f(2, 1, 1), 1, 2);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pHistory->PushInteractionGuard();
    }
    void TearDown() override
    {
        m_pManager->CancelAllTools(false);
        m_pManager->SetProgressTrackingExecutor(nullptr);
        m_pContext->Shutdown();
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> v;
        for (uint32_t k = 0; k < m_pHistory->GetSize(); ++k) {
            v.push_back(m_pHistory->GetEntry(k)->GetNode()->Describe());
        }
        return v;
    }

    std::shared_ptr<SceneUIContext> m_pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ActionHistory> m_pHistory;
    std::shared_ptr<MeshSO> m_pObject;
};

TEST_F(ConvexDecompToolRig, STakenAndAcceptLeavesTheObject)
{
    const std::string sBefore = test::SceneState(*m_pScene);
    const std::vector<std::string> vBefore = Entries();
    const void* pOwnerBefore = m_pObject->GetOwner();
    auto pTool = std::dynamic_pointer_cast<ConvexDecompTool>(
        m_pManager->ActivateTool(ConvexDecompTool::TypeID, {m_pObject}, nullptr, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTypeName(), "ConvexHull");
    EXPECT_EQ(pTool->GetTarget(), m_pObject);
    ASSERT_EQ(pTool->GetDecomposition().GetParts().size(), 2u);
    EXPECT_EQ(m_pObject->GetOwner(), pTool.get());

    ConvexDecompToolUI ui;
    ui.BindToTool(pTool, m_pManager);
    EXPECT_EQ(ui.OnKeyEvent(KeyEvent('S')).nCode, InteractionResult::Handled);
    EXPECT_EQ(ui.OnKeyEvent(KeyEvent('s')).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(ui.OnKeyEvent(KeyEvent(int(KeyEvent::LeftArrow))).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(test::SceneState(*m_pScene), sBefore);
    ui.Shutdown();

    m_pManager->AcceptActiveTool();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(test::SceneState(*m_pScene), sBefore);
    // The history gained only the tool's own nodes (and the guards between them).
    const std::vector<std::string> vAfter = Entries();
    ASSERT_GE(vAfter.size(), vBefore.size());
    EXPECT_TRUE(std::equal(vBefore.begin(), vBefore.end(), vAfter.begin()));
    std::set<std::string> added;
    for (size_t k = vBefore.size(); k < vAfter.size(); ++k) {
        if (vAfter[k].find("[ConvexDecompTool - ") != 0) {
            added.insert(vAfter[k]);
        }
    }
    for (const std::string& s : added) {
        EXPECT_TRUE(s.find("InteractionGuard") != std::string::npos || s.find("Tool") != std::string::npos) << s;
    }
    EXPECT_NE(std::find(vAfter.begin(), vAfter.end(), "[ConvexDecompTool - ActivationChanged (Activated)]"),
              vAfter.end());
    EXPECT_NE(std::find(vAfter.begin(), vAfter.end(), "[ConvexDecompTool - ActivationChanged (Deactivated)]"),
              vAfter.end());
    // The object is no longer held by the tool.
    EXPECT_EQ(m_pObject->GetOwner(), pOwnerBefore);
}

TEST_F(ConvexDecompToolRig, ADenseScanIsComputedBehindTheProgressDisplayAndCancelLeavesItAsItWas)
{
    // 25 k vertices on one sphere in 20 wedges: more than activation computes
    // by itself, and ties everywhere for the hulls and the tetrahedra.
    const std::shared_ptr<MeshSO> pScan = MakeScannedSphere(90, 280, 20);
    const unsigned nVertices = pScan->GetSurface()->GetMesh()->GetVertexCount();
    ASSERT_GT(nVertices, ConvexDecompTool::SynchronousVertexLimit);
    m_pScene->AddSceneObject(pScan, false);
    ImmediateProgressDisplay display;
    m_pManager->SetProgressTrackingExecutor(&display);
    const std::string sBefore = test::SceneState(*m_pScene);

    // Cancel at the first report: the tool stays open with nothing to show.
    display.bCancel = true;
    auto pTool = std::dynamic_pointer_cast<ConvexDecompTool>(
        m_pManager->ActivateTool(ConvexDecompTool::TypeID, {pScan}, nullptr, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->IsComputePending());
    EXPECT_TRUE(pTool->GetDecomposition().GetParts().empty());
    EXPECT_EQ(display.nJobs, 0) << "activation ran a progress job";
    {
        ConvexDecompToolUI ui;
        ui.BindToTool(pTool, m_pManager);
        ui.RestoreSettings();
        ui.Shutdown();
    }
    EXPECT_EQ(display.nJobs, 1);
    EXPECT_TRUE(display.bAllCancellable);
    EXPECT_FALSE(pTool->IsComputePending());
    EXPECT_TRUE(pTool->GetDecomposition().GetParts().empty());
    EXPECT_TRUE(pTool->GetDecomposition().GetSamples().empty());
    EXPECT_TRUE(m_pManager->HasActiveTool());
    EXPECT_EQ(test::SceneState(*m_pScene), sBefore);
    m_pManager->CancelActiveTool();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(test::SceneState(*m_pScene), sBefore);

    // Left to finish: every wedge gets its hull and its cell.
    display.bCancel = false;
    pTool = std::dynamic_pointer_cast<ConvexDecompTool>(
        m_pManager->ActivateTool(ConvexDecompTool::TypeID, {pScan}, nullptr, nullptr, false));
    ASSERT_NE(pTool, nullptr);
    {
        ConvexDecompToolUI ui;
        ui.BindToTool(pTool, m_pManager);
        xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
        ui.RestoreSettings();
        EXPECT_EQ(capture.Text().find("lgASSERT"), std::string::npos);
        ui.Shutdown();
    }
    EXPECT_EQ(display.nJobs, 2);
    EXPECT_GT(display.nReports, 20);
    const ConvexDecomposition& decomposition = pTool->GetDecomposition();
    ASSERT_EQ(decomposition.GetParts().size(), 20u);
    EXPECT_EQ(decomposition.GetSamples().size(), size_t(nVertices));
    const xgm::VFTriangleMesh& mesh = *pScan->GetSurface()->GetMesh();
    for (const ConvexDecompPart& part : decomposition.GetParts()) {
        EXPECT_GT(part.pSurface->GetMesh()->GetTriangleCount(), 0u);
    }
    for (size_t i : {size_t(0), size_t(19)}) {
        // The hull of a wedge of a sphere holds every point of the wedge
        // (its corners are among them) and the cell follows it.
        const ConvexDecompPart& part = decomposition.GetParts()[i];
        xgm::GSurface hull;
        ConvexDecomposition::ComputePartHull(mesh, part.vVertices, hull);
        const unsigned nHullTriangles = hull.GetMesh()->GetTriangleCount();
        ASSERT_GT(nHullTriangles, 0u);
        EXPECT_GT(part.pSurface->GetMesh()->GetTriangleCount(), nHullTriangles);
        const xgm::VFTriangleMesh& h = *hull.GetMesh();
        for (unsigned t = 0; t < h.GetMaxTriangleID(); t += 7) {
            if (!h.IsTriangle(t)) {
                continue;
            }
            Vector3f a, b, c;
            h.GetVertex(h.GetTriangle(t)[0], a);
            h.GetVertex(h.GetTriangle(t)[1], b);
            h.GetVertex(h.GetTriangle(t)[2], c);
            const Vector3f n = (b - a).Cross(c - a);
            for (size_t k = 0; k < part.vVertices.size(); k += 5) {
                Vector3f p;
                mesh.GetVertex(part.vVertices[k], p);
                ASSERT_LE(n.Dot(p - a), 1e-4f * n.Length()) << "a vertex lies outside its part's hull";
            }
        }
    }
    m_pManager->AcceptActiveTool();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(test::SceneState(*m_pScene), sBefore);
}

}  // namespace
}  // namespace fc
