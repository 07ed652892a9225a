// The volume brush driven as stored commands drive it (SetBrushHitAtPoint,
// BeginStroke, ContinueStrokeAtPoint, one PreRenderUpdate per frame,
// EndStroke) on a sphere, a box with a face group per side and a sphere with
// a fin on one edge: the history step of a stroke, the stamp lag, mirrored
// stamps, the refinement constraints, the octree after a stroke, seeded
// strokes undone and redone, and the setters of its interfaces.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/DrawPlaneGrid.h"
#include "BrushTools/VolumeBrushTool.h"
#include "BrushTools/VolumeBrushToolBuilder.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/MeshSOHistoryNodes.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "base/BinarySerializer.h"
#include "geometry/FalloffStamps.h"
#include "SegmentedBoxTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"
#include "platform/GLRecorder.h"
#include "spatial/IMeshOctree.h"

namespace fc {
namespace {

using Wm4::Vector3f;
// The rig registers the builder and activates the tool under this one ID, so both calls have to
// keep using the same constant.
constexpr unsigned kVolumeBrush = 34;

// Hands out a raw mesh that the caller owns: BrushRig passes it on to a GSurface, while the
// reference sphere of the mirrored-stamp test is deleted by hand. Two calls with the same
// arguments must give the same vertex IDs and positions, because that test compares a stroked
// sphere with a newly made one by ID.
xgm::VFTriangleMesh* MakeSphere(int nStacks, int nSlices)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(*pMesh);
    return pMesh;
}

// The cube [-1, 1]^3 with n x n quads per side, side k in face group k.
xgm::VFTriangleMesh* MakeGroupedBox(int n)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    // Keyed by lattice indices and not by positions, so neighbouring sides get the same vertex
    // along a shared edge and three sides share each corner. Without this each side would be a
    // separate open sheet, and there would be no group borders inside one closed surface for the
    // tests to watch.
    std::map<std::tuple<int, int, int>, unsigned> ids;
    auto vertex = [&](int i, int j, int k) {
        const auto key = std::make_tuple(i, j, k);
        auto it = ids.find(key);
        if (it != ids.end()) {
            return it->second;
        }
        // The lattice runs from 0 to n on each axis; with n = 12 the step is 1/6, index 0 lands on
        // -1 and index 12 on 1.
        const float s = 2.0f / static_cast<float>(n);
        const unsigned vID = pMesh->AppendVertex(Vector3f(-1.0f + s * i, -1.0f + s * j, -1.0f + s * k));
        ids[key] = vID;
        return vID;
    };
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        for (int nSide = 0; nSide < 2; ++nSide) {
            // Axis 0, 1, 2 with the low or high side gives groups 0 to 5: x = -1 is 2 * 0 + 0 = 0,
            // x = 1 is 1 and z = 1 is 2 * 2 + 1 = 5. The group-restriction test relies on this
            // numbering.
            const unsigned nGroup = static_cast<unsigned>(2 * nAxis + nSide);
            for (int a = 0; a < n; ++a) {
                for (int b = 0; b < n; ++b) {
                    // The side's own axis is held at 0 or n and the next two axes, taken
                    // cyclically, carry a and b. That order makes a, b and the side's axis
                    // right-handed on all three axes, so one winding rule serves every pair of
                    // sides.
                    auto corner = [&](int da, int db) {
                        int c[3];
                        c[nAxis] = nSide * n;
                        c[(nAxis + 1) % 3] = a + da;
                        c[(nAxis + 2) % 3] = b + db;
                        return vertex(c[0], c[1], c[2]);
                    };
                    unsigned q[4] = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
                    if (nSide == 0) {
                        // The corner order faces along the positive axis, which is outwards only
                        // for the high side. Swapping the second and fourth corner turns the low
                        // side round and leaves the split along q[0]-q[2] where it was.
                        std::swap(q[1], q[3]);
                    }
                    pMesh->AppendTriangleInGroup(q[0], q[1], q[2], nGroup, xgm::IMesh::InvalidID);
                    pMesh->AppendTriangleInGroup(q[0], q[2], q[3], nGroup, xgm::IMesh::InvalidID);
                }
            }
        }
    }
    return pMesh;
}

// Turns everything the mesh stores into bytes, so that tests can compare whole states bit for bit:
// a difference in connectivity or in free slots counts just as a moved vertex does.
std::vector<unsigned char> Record(const xgm::VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    mesh.Store(s);
    return s.GetBuffer();
}

// A whole tool environment around one mesh: context, camera, scene with a single selected object,
// history and brush. A test constructs it, calls Start, adjusts the settings it depends on and
// then strokes; pTool is null until Start has run.
struct BrushRig
{
    std::shared_ptr<MeshToolsContext> pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<ActionHistory> pHistory;
    std::shared_ptr<MeshSO> pObject;
    std::shared_ptr<VolumeBrushTool> pTool;

    explicit BrushRig(xgm::VFTriangleMesh* pMesh)
    {
        pContext->Initialize();
        pManager = pContext->GetToolManager();
        pScene = pContext->GetScene();
        pHistory = pContext->GetActionHistory();
        auto pCamera = std::make_shared<xgm::Camera>();
        // The eye sits on the +z axis, 3 away from the front of a unit sphere, with -z as the
        // third axis. The points from Front and side 5 of the grouped box lie on the half that
        // faces it.
        const Vector3f vEye(0.0f, 0.0f, 4.0f);
        pCamera->SetFrames(vEye, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), vEye, Vector3f(1, 0, 0),
                           Vector3f(0, 1, 0), Vector3f(0, 0, -1));
        pCamera->SetViewport(0, 0, 400, 400);
        pManager->SetCamera(pCamera);
        pManager->GetToolRegistry()->ReserveID(kVolumeBrush);
        pManager->GetToolRegistry()->RegisterBuilder(kVolumeBrush, std::make_shared<VolumeBrushToolBuilder>());
        pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
        pScene->AddSceneObject(pObject, false);
        // The selection must hold exactly this object, because Start passes the scene's selection
        // to ActivateTool and the builder refuses any other count than one.
        pScene->ClearSelection();
        pScene->SelectObject(pObject, false, false);
        pHistory->PushInteractionGuard();
    }

    // Activates the brush on the selected object and gives it a known operation, falloff, size and
    // strength. Refinement, symmetry and group settings are not touched here, so a test whose
    // outcome depends on them sets them afterwards.
    void Start(std::shared_ptr<xgm::BrushOperation3D> pOperation = std::make_shared<xgm::DrawOp3D>())
    {
        pTool = std::dynamic_pointer_cast<VolumeBrushTool>(
            pManager->ActivateTool(kVolumeBrush, pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        pTool->SetPrimaryBrush(pOperation);
        pTool->SetPrimaryStamp(std::make_shared<xgm::CosineStamp3D>(1.0f));
        // Size and strength are set only after activation, since an inactive tool ignores both, as
        // the setter test checks.
        pTool->SetSize(0.3f);
        pTool->SetStrength(0.5f);
    }

    // Looked up through the object's surface on each call and not kept, so a test reads the
    // object's present mesh after strokes, undo and redo.
    xgm::VFTriangleMesh& Mesh() const { return *pObject->GetSurface()->GetMesh(); }

    /// A stroke through the points, one frame after each.
    void Stroke(const std::vector<Vector3f>& vPoints, float fPressure = 1.0f)
    {
        // vPoints must not be empty. The hover and its frame come before the press because the
        // regions under the brush are gathered in a frame; without one, ApplyBrush has nothing to
        // work on. A single point gives a press and a release with one frame between them.
        pTool->SetBrushHitAtPoint(vPoints[0]);
        pTool->PreRenderUpdate();
        pTool->BeginStroke(fPressure);
        pTool->PreRenderUpdate();
        for (size_t i = 1; i < vPoints.size(); ++i) {
            pTool->ContinueStrokeAtPoint(vPoints[i], fPressure, true);
            pTool->PreRenderUpdate();
        }
        // No catch-up loop is needed before this call: ending the stroke works off the samples
        // still queued and adds the last stamp.
        pTool->EndStroke();
    }

    /// The mesh-object nodes recorded since entry nFrom.
    std::vector<std::shared_ptr<HistoryNode>> MeshNodesSince(uint32_t nFrom) const
    {
        // Nodes of other kinds are passed over, so entries that do not concern a mesh object leave
        // the count alone. Callers take nFrom from GetSize() before the stroke; with nothing
        // recorded since, the result is empty.
        std::vector<std::shared_ptr<HistoryNode>> v;
        for (uint32_t i = nFrom; i < pHistory->GetSize(); ++i) {
            std::shared_ptr<HistoryNode> pNode = pHistory->GetEntry(i)->GetNode();
            if (std::dynamic_pointer_cast<MeshSOHistoryNode>(pNode) != nullptr) {
                v.push_back(pNode);
            }
        }
        return v;
    }
};

// The point of the unit sphere's front half above (x, y): Front(0.6, 0) is (0.6, 0, 0.8). Outside
// the unit disc the square root is held at 0 instead of becoming NaN, and the result then no
// longer lies on the sphere.
Vector3f Front(float x, float y)
{
    return Vector3f(x, y, std::sqrt(std::max(0.0f, 1.0f - x * x - y * y)));
}

// ---- building ------------------------------------------------------------------------------

TEST(VolumeBrushToolBuilderTest, BuildsOnlyForOneMeshObjectWhenNoToolOrATransientOneRuns)
{
    struct Case
    {
        int nSelected;
        uint32_t nState;
        bool bExpected;
    };
    // A running tool is acceptable only when it is also transient; the active flag alone blocks
    // the brush. The last two rows keep the state at 0, so there it is the object count alone that
    // refuses.
    const Case cases[] = {
        {1, 0, true},
        {1, ToolSelectionSummary::ToolActive | ToolSelectionSummary::ToolTransient, true},
        {1, ToolSelectionSummary::ToolActive, false},
        {2, 0, false},
        {0, 0, false},
    };
    VolumeBrushToolBuilder builder;
    for (const Case& c : cases) {
        ToolSelectionSummary summary;
        summary.selectedCount = c.nSelected;
        summary.stateFlags = c.nState;
        EXPECT_EQ(builder.CanBuild(summary), c.bExpected) << c.nSelected << " selected, state " << c.nState;
    }
    std::shared_ptr<Tool> pTool;
    // Build is called directly here, without CanBuild, and so has to do its own checks: first the
    // right type in the wrong number, then the right number of the wrong type. Either way pTool
    // must stay null.
    builder.Build(pTool, nullptr, {std::make_shared<MeshSO>(), std::make_shared<MeshSO>()});
    EXPECT_EQ(pTool, nullptr) << "two objects";
    builder.Build(pTool, nullptr, {std::make_shared<PivotSO>()});
    EXPECT_EQ(pTool, nullptr) << "not a mesh";
}

// ---- strokes -------------------------------------------------------------------------------

TEST(VolumeBrushToolTest, AStrokeIsOneNodeWhoseKindFollowsRefinementAtItsStart)
{
    struct Case
    {
        const char* pName;
        bool bRefineAtStart;
        bool bRefineLater;
        bool bMeshChange;
    };
    // The expected kind equals bRefineAtStart in each row. The last two rows are the telling ones:
    // there the setting differs between press and release, and a tool that looked at it when the
    // stroke ends would record the other kind.
    const Case cases[] = {
        {"refinement on", true, true, true},
        {"refinement off", false, false, false},
        {"switched on during the stroke", false, true, false},
        {"switched off during the stroke", true, false, true},
    };
    for (const Case& c : cases) {
        BrushRig rig(MakeSphere(24, 32));
        rig.Start();
        rig.pTool->SetEnableRefinement(c.bRefineAtStart);
        const uint32_t nBefore = rig.pHistory->GetSize();
        const std::vector<unsigned char> vBefore = Record(rig.Mesh());
        rig.pTool->SetBrushHitAtPoint(Front(0.0f, 0.0f));
        rig.pTool->PreRenderUpdate();
        rig.pTool->BeginStroke(1.0f);
        rig.pTool->PreRenderUpdate();
        // The stroke is spelled out instead of using rig.Stroke, because the switch has to fall
        // between the press frame and the next sample.
        rig.pTool->SetEnableRefinement(c.bRefineLater);
        rig.pTool->ContinueStrokeAtPoint(Front(0.1f, 0.0f), 1.0f, true);
        rig.pTool->PreRenderUpdate();
        rig.pTool->EndStroke();
        const auto vNodes = rig.MeshNodesSince(nBefore);
        ASSERT_EQ(vNodes.size(), 1u) << c.pName;
        // Both node classes are tested, one expected and the other excluded, so a node that is
        // neither of them fails as well.
        EXPECT_EQ(std::dynamic_pointer_cast<MeshSOMeshChangedHistoryNode>(vNodes[0]) != nullptr, c.bMeshChange)
            << c.pName;
        EXPECT_EQ(std::dynamic_pointer_cast<MeshSOVertexChangedHistoryNode>(vNodes[0]) != nullptr, !c.bMeshChange)
            << c.pName;
        // Makes sure the stroke really changed the mesh; otherwise a node recorded for an empty
        // stroke would pass the checks above.
        EXPECT_NE(Record(rig.Mesh()), vBefore) << c.pName;
    }
}

// Follows the applied-stamp count and the indicator through two strokes. Each sample's step stamps
// at the sample before it, a stamp that falls on the press point again is skipped, and the count
// runs on from the first stroke into the second.
TEST(VolumeBrushToolTest, StampsLagOneSampleAndSamplesQueuedMeanwhileAreAllApplied)
{
    BrushRig rig(MakeSphere(24, 32));
    rig.Start();
    rig.pTool->SetEnableRefinement(false);
    std::vector<Vector3f> vSamples, vStamps, vSurface;
    auto indicator = [&] { rig.pTool->GetBrushIndicator(vSamples, vStamps, vSurface); };
    // Frames until every sample had its step: how many a frame takes depends
    // on how long the steps take.
    auto catchUp = [&] {
        // The limit of ten frames turns a queue that never empties into a failed expectation
        // instead of an endless loop.
        for (int k = 0; k < 10 && !rig.pTool->IsStrokeCaughtUp(); ++k) {
            rig.pTool->PreRenderUpdate();
        }
        EXPECT_TRUE(rig.pTool->IsStrokeCaughtUp());
    };

    // Neighbouring points are at least 0.2 apart, ten times the 2e-2 tolerance used below, so a
    // position check cannot mistake one sample for the next.
    const Vector3f a = Front(0.0f, 0.0f), b = Front(0.2f, 0.0f), c = Front(0.4f, 0.0f), d = Front(0.6f, 0.0f);
    rig.pTool->SetBrushHitAtPoint(a);
    EXPECT_FALSE(rig.pTool->ApplyBrush()) << "nothing before a frame gathered the regions";
    rig.pTool->PreRenderUpdate();
    rig.pTool->BeginStroke(1.0f);
    // A sample while the press stamp is pending waits its turn.
    rig.pTool->ContinueStrokeAtPoint(b, 1.0f, true);
    indicator();
    EXPECT_LT((vSamples[0] - a).Length(), 1e-3f);
    EXPECT_LT((vStamps[0] - a).Length(), 1e-3f);

    // The frames apply the press stamp, then take the queued sample, whose
    // stamp lies on the press point again and is not applied twice.
    rig.pTool->PreRenderUpdate();
    catchUp();
    // Two steps, one stamp: the press stamps at a, and the step for b would stamp at a once more
    // and is skipped.
    EXPECT_EQ(rig.pTool->GetAppliedStampCount(), 1) << "the first stamp lands on the press hit";
    indicator();
    EXPECT_LT((vSamples[0] - b).Length(), 2e-2f) << "the queued sample was taken";
    rig.pTool->PreRenderUpdate();
    EXPECT_EQ(rig.pTool->GetAppliedStampCount(), 1) << "no sample, no stamp";

    rig.pTool->ContinueStrokeAtPoint(c, 1.0f, true);
    rig.pTool->ContinueStrokeAtPoint(d, 1.0f, true);
    indicator();
    EXPECT_LT((vStamps[0] - b).Length(), 2e-2f) << "the stamp is one sample behind";
    EXPECT_LT((vSamples[0] - c).Length(), 2e-2f) << "the later sample waits in the queue";
    rig.pTool->PreRenderUpdate();
    catchUp();
    // The step for c stamps at b and the step for d stamps at c, which takes the count from 1 to
    // 3. No stamp has been made at d yet.
    EXPECT_EQ(rig.pTool->GetAppliedStampCount(), 3) << "the queued sample was applied too";
    indicator();
    EXPECT_LT((vStamps[0] - c).Length(), 2e-2f);
    rig.pTool->ContinueStrokeAtPoint(d, 1.0f, false);
    rig.pTool->PreRenderUpdate();
    EXPECT_EQ(rig.pTool->GetAppliedStampCount(), 3) << "a sample without apply moves the brush only";
    rig.pTool->EndStroke();
    EXPECT_EQ(rig.pTool->GetAppliedStampCount(), 3) << "the last sample moved the brush only";

    // The end of a stroke applies what is still queued and stamps the last
    // sample, which the lag would otherwise leave out.
    rig.pTool->SetBrushHitAtPoint(a);
    rig.pTool->PreRenderUpdate();
    rig.pTool->BeginStroke(1.0f);
    rig.pTool->PreRenderUpdate();
    EXPECT_EQ(rig.pTool->GetAppliedStampCount(), 4);
    rig.pTool->ContinueStrokeAtPoint(b, 1.0f, true);
    rig.pTool->ContinueStrokeAtPoint(c, 1.0f, true);
    rig.pTool->EndStroke();
    // Starting from 4, the step for b falls on the press point and is skipped, the step for c
    // stamps at b (5), and the closing stamp at c makes 6.
    EXPECT_EQ(rig.pTool->GetAppliedStampCount(), 6) << "the stamps at b and c";
    indicator();
    EXPECT_LT((vStamps[0] - c).Length(), 2e-2f) << "the last stamp lies on the last sample";
}

TEST(VolumeBrushToolTest, AMirroredStampOnThePlaneMovesSharedVerticesOnce)
{
    // A sphere symmetric about x = 0; a stamp centred on the plane covers the
    // same vertices twice. Merged, they move as far as one stamp moves them.
    std::vector<Vector3f> vSingle, vSymmetric;
    for (bool bSymmetric : {false, true}) {
        BrushRig rig(MakeSphere(24, 32));
        rig.Start();
        rig.pTool->SetEnableRefinement(false);
        rig.pTool->SetSymmetry(bSymmetric);
        rig.pTool->SetBrushHitAtPoint(Front(0.0f, 0.1f));
        rig.pTool->PreRenderUpdate();
        // The mirrored stamp has a record of its own even when its centre lies on the plane and
        // both cover the same vertices; the merging shows only in the vertex moves.
        EXPECT_EQ(rig.pTool->GetStampRecords().size(), bSymmetric ? 2u : 1u);
        rig.pTool->BeginStroke(1.0f);
        rig.pTool->PreRenderUpdate();
        rig.pTool->EndStroke();
        std::vector<Vector3f>& vMoves = bSymmetric ? vSymmetric : vSingle;
        const xgm::VFTriangleMesh& mesh = rig.Mesh();
        // With refinement off no vertex is added or removed, so an index means the same vertex in
        // both runs and in the untouched reference sphere. That is also why the loop needs no
        // check for free slots.
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            Vector3f p;
            mesh.GetVertex(vID, p);
            vMoves.push_back(p);
        }
    }
    ASSERT_EQ(vSymmetric.size(), vSingle.size());
    const xgm::VFTriangleMesh* pReference = MakeSphere(24, 32);
    float fLargest = 0.0f;
    for (unsigned vID = 0; vID < vSingle.size(); ++vID) {
        Vector3f p;
        pReference->GetVertex(vID, p);
        // The largest move away from the untouched sphere guards the comparison: if neither run
        // moved anything, the two results would agree trivially.
        fLargest = std::max(fLargest, (vSingle[vID] - p).Length());
        EXPECT_NEAR((vSymmetric[vID] - vSingle[vID]).Length(), 0.0f, 1e-5f) << vID;
    }
    delete pReference;
    EXPECT_GT(fLargest, 1e-3f);

    // Off the plane the mirrored stamp moves the mirror-image vertices.
    BrushRig rig(MakeSphere(24, 32));
    rig.Start();
    rig.pTool->SetEnableRefinement(false);
    rig.pTool->SetSymmetry(true);
    // A copy and not a reference, since the stroke changes the rig's mesh in place.
    const xgm::VFTriangleMesh before(rig.Mesh());
    rig.pTool->SetBrushHitAtPoint(Front(0.5f, 0.0f));
    rig.pTool->PreRenderUpdate();
    ASSERT_EQ(rig.pTool->GetStampRecords().size(), 2u);
    const Vector3f c0 = rig.pTool->GetStampRecords()[0].vStampCenter;
    const Vector3f c1 = rig.pTool->GetStampRecords()[1].vStampCenter;
    // The default symmetry plane is x = 0, so only the sign of x changes: a centre near (0.5, 0,
    // 0.87) has its image near (-0.5, 0, 0.87).
    EXPECT_NEAR((c1 - Vector3f(-c0.X(), c0.Y(), c0.Z())).Length(), 0.0f, 1e-6f) << "the mirror image of the centre";
    rig.pTool->BeginStroke(1.0f);
    rig.pTool->PreRenderUpdate();
    rig.pTool->EndStroke();
    float fMovedRight = 0.0f, fMovedLeft = 0.0f;
    for (unsigned vID = 0; vID < before.GetMaxVertexID(); ++vID) {
        Vector3f p, q;
        before.GetVertex(vID, p);
        rig.Mesh().GetVertex(vID, q);
        (p.X() > 0.0f ? fMovedRight : fMovedLeft) += (q - p).Length();
    }
    EXPECT_GT(fMovedRight, 0.0f);
    // The two sums are compared relative to their size, because each adds up rounding errors over
    // many vertices. Vertices with x = 0 count to the left.
    EXPECT_NEAR(fMovedLeft, fMovedRight, 1e-3f * fMovedRight);
}

TEST(VolumeBrushToolTest, ARefiningStrokeKeepsTheFinEdgeAndWithPreserveGroupsTheGroupBorders)
{
    // A fin: a third triangle on one edge near the stroke.
    xgm::VFTriangleMesh* pMesh = MakeSphere(24, 32);
    // The search offers one edge per triangle, from its first to its second corner, and keeps the
    // one whose midpoint is nearest to the middle of the coming stroke. The refinement is then
    // certain to work around the fin.
    unsigned nFinA = 0, nFinB = 0;
    {
        Vector3f vNearest;
        float fBest = FLT_MAX;
        for (unsigned tID = 0; tID < pMesh->GetMaxTriangleID(); ++tID) {
            if (!pMesh->IsTriangle(tID)) {
                continue;
            }
            unsigned t[3];
            pMesh->GetTriangle(tID, t);
            Vector3f p0, p1;
            pMesh->GetVertex(t[0], p0);
            pMesh->GetVertex(t[1], p1);
            const float d = (0.5f * (p0 + p1) - Front(0.05f, 0.0f)).Length();
            if (d < fBest) {
                fBest = d;
                nFinA = t[0];
                nFinB = t[1];
            }
        }
        Vector3f p0, p1;
        pMesh->GetVertex(nFinA, p0);
        pMesh->GetVertex(nFinB, p1);
        // The tip is the edge's midpoint pushed out from the sphere's centre by 30 percent. The
        // appended triangle is the third on that edge, which makes the edge non-manifold.
        const unsigned vTip = pMesh->AppendVertex(0.5f * (p0 + p1) * 1.3f);
        pMesh->AppendTriangle(nFinA, nFinB, vTip);
    }
    BrushRig fin(pMesh);
    fin.Start();
    fin.pTool->SetEnableRefinement(true);
    fin.pTool->SetRefine(1.0f);
    fin.Stroke({Front(0.0f, 0.0f), Front(0.05f, 0.0f), Front(0.1f, 0.0f)});
    // The lookup is by the two old vertex IDs, so it succeeds only if the remesher has neither
    // split, flipped nor collapsed this edge and has kept both its ends.
    const unsigned eFin = fin.Mesh().FindEdge(nFinA, nFinB);
    ASSERT_NE(eFin, xgm::IMesh::InvalidID) << "the fin's edge survives";
    EXPECT_TRUE(fin.Mesh().IsNonManifold(eFin));

    // A box: strokes across the edge between sides 4 (z = -1... ) and 5 (z = 1)
    // and side 0 (x = -1); group borders keep their corners with preserveGroups.
    auto borderVertices = [](const xgm::VFTriangleMesh& mesh) {
        std::vector<Vector3f> v;
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            // Remeshing leaves free slots in the ID range, so IsVertex has to come first.
            // Positions are collected and not IDs, because the question is whether the border
            // still has a vertex at the same place.
            if (mesh.IsVertex(vID) && mesh.IsGroupBoundaryVertex(vID)) {
                Vector3f p;
                mesh.GetVertex(vID, p);
                v.push_back(p);
            }
        }
        return v;
    };
    // The run without preservation is the counterpart: it shows that this stroke does reach and
    // change the border, so the first run does not pass merely because the brush missed it.
    for (bool bPreserve : {true, false}) {
        BrushRig box(MakeGroupedBox(12));
        // Remeshing alone: only the remesher moves vertices.
        box.Start(std::make_shared<xgm::RefineOp3D>());
        box.pTool->SetEnableRefinement(true);
        box.pTool->SetRefine(1.0f);
        box.pTool->SetRefineSmooth(1.0f);
        box.pTool->SetPreserveGroups(bPreserve);
        const size_t nGroupsBefore = [&] {
            std::set<unsigned> g;
            for (unsigned t = 0; t < box.Mesh().GetMaxTriangleID(); ++t) {
                if (box.Mesh().IsTriangle(t)) {
                    g.insert(box.Mesh().GetTriangleGroup(t));
                }
            }
            return g.size();
        }();
        const std::vector<Vector3f> vBorderBefore = borderVertices(box.Mesh());
        // The stroke starts on side 5 (z = 1), crosses the edge at x = 1, z = 1 and goes down side
        // 1 (x = 1). Remeshing thus has triangles of both groups to deal with.
        box.Stroke({Vector3f(0.9f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.95f), Vector3f(1.0f, 0.0f, 0.8f)});
        const std::vector<Vector3f> vBorderAfter = borderVertices(box.Mesh());
        if (bPreserve) {
            // Every border vertex before is still a border vertex at its place.
            for (const Vector3f& p : vBorderBefore) {
                bool bFound = false;
                for (const Vector3f& q : vBorderAfter) {
                    bFound = bFound || (p - q).Length() < 1e-5f;
                }
                EXPECT_TRUE(bFound) << "border vertex " << p.X() << " " << p.Y() << " " << p.Z();
            }
        } else {
            // One lost border vertex is enough. With 12 quads per side the box starts with 8
            // corners and 12 * 11 edge vertices, 140 in all, and most of them lie far from the
            // stroke.
            size_t nKept = 0;
            for (const Vector3f& p : vBorderBefore) {
                bool bFound = false;
                for (const Vector3f& q : vBorderAfter) {
                    bFound = bFound || (p - q).Length() < 1e-5f;
                }
                nKept += bFound ? 1 : 0;
            }
            EXPECT_LT(nKept, vBorderBefore.size()) << "free borders are remeshed";
        }
        std::set<unsigned> groupsAfter;
        for (unsigned t = 0; t < box.Mesh().GetMaxTriangleID(); ++t) {
            if (box.Mesh().IsTriangle(t)) {
                groupsAfter.insert(box.Mesh().GetTriangleGroup(t));
            }
        }
        // The remesher must give new triangles a group that already exists and must not use up a
        // side: six groups before, six after.
        EXPECT_EQ(groupsAfter.size(), nGroupsBefore);
    }
}

TEST(VolumeBrushToolTest, AfterAStrokeTheOctreeHoldsNoDisplacedTriangleAndAnswersAsTheMeshDoes)
{
    for (bool bRefine : {false, true}) {
        BrushRig rig(MakeSphere(24, 32));
        rig.Start(std::make_shared<xgm::InflateOp3D>());
        rig.pTool->SetEnableRefinement(bRefine);
        rig.Stroke({Front(0.0f, 0.0f), Front(0.1f, 0.05f), Front(0.2f, 0.1f)});
        xgm::IMeshOctree& octree = rig.pObject->GetSurface()->GetOctree();
        EXPECT_EQ(octree.GetDisplacement(), nullptr);
        // CheckDisplacementCleared reports through the debug output and not through a return
        // value, so the capture has to be in place before the call and its text is searched for an
        // assertion.
        xgm::DebugOutputCapture capture;
        octree.CheckDisplacementCleared();
        EXPECT_EQ(capture.Text().find("ASSERT"), std::string::npos) << capture.Text();

        // Rays through the stroked area hit what a scan of every triangle hits.
        const xgm::VFTriangleMesh& mesh = rig.Mesh();
        // Rays run straight down at y = 0.05 through the area of the stroke. The limit of 0.31
        // leaves room for the rounding that builds up in x, so that the ray at 0.3 is not dropped.
        for (float x = -0.3f; x <= 0.31f; x += 0.05f) {
            const Vector3f o(x, 0.05f, 5.0f), d(0.0f, 0.0f, -1.0f);
            std::vector<xgm::IMeshOctree::RayHit> vHits;
            octree.FindAllRayIntersections(o, d, vHits, true);
            // The reference answer tests every triangle without the octree, so a triangle filed in
            // the wrong cell, or left there after it moved, shows up as a different distance.
            float fBest = FLT_MAX;
            for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
                if (!mesh.IsTriangle(t)) {
                    continue;
                }
                Vector3f v[3];
                mesh.GetTriVertices(t, v);
                // Moeller-Trumbore.
                const Vector3f e1 = v[1] - v[0], e2 = v[2] - v[0], p = d.Cross(e2);
                const float det = e1.Dot(p);
                // A determinant near zero means that the ray runs along the triangle's plane;
                // dividing by it would give meaningless coordinates.
                if (std::fabs(det) < 1e-12f) {
                    continue;
                }
                const Vector3f s = o - v[0];
                const float u = s.Dot(p) / det;
                const Vector3f q = s.Cross(e1);
                const float w = d.Dot(q) / det;
                const float t0 = e2.Dot(q) / det;
                // The borders are included, so a ray that meets a shared edge is not lost between
                // two triangles. As d has unit length, t0 is a distance and can be compared with
                // the length from o to the hit.
                if (u >= 0 && w >= 0 && u + w <= 1 && t0 > 0) {
                    fBest = std::min(fBest, t0);
                }
            }
            ASSERT_FALSE(vHits.empty()) << x;
            // Only the first hit is compared, so the octree must also return its hits with the
            // nearest one in front.
            EXPECT_NEAR((vHits[0].vHit - o).Length(), fBest, 1e-4f) << "ray at x " << x << " refine " << bRefine;
        }
    }
}

TEST(VolumeBrushToolTest, SeededStrokesOnALargeSphereUndoAndRedoBitExactly)
{
    BrushRig rig(MakeSphere(224, 224));
    ASSERT_GT(rig.Mesh().GetTriangleCount(), 95000u);
    rig.Start();
    const std::vector<unsigned char> vOriginal = Record(rig.Mesh());
    // The fixed seed makes a failure repeatable: each run draws the same operations, settings and
    // places in the same order.
    std::mt19937 rng(20261218u);
    std::uniform_real_distribution<float> coord(-0.6f, 0.6f);
    std::uniform_int_distribution<int> pick(0, 3);
    const uint32_t nBefore = rig.pHistory->GetSize();
    const int nStrokes = 50;
    for (int k = 0; k < nStrokes; ++k) {
        std::shared_ptr<xgm::BrushOperation3D> pOperation;
        switch (pick(rng)) {
            case 0: pOperation = std::make_shared<xgm::DrawOp3D>(); break;
            case 1: pOperation = std::make_shared<xgm::Draw2Op3D>(); break;
            case 2: pOperation = std::make_shared<xgm::InflateOp3D>(); break;
            default: pOperation = std::make_shared<xgm::SmoothOp3D>(); break;
        }
        rig.pTool->SetPrimaryBrush(pOperation);
        // The four picks are equally likely, so about half of the strokes refine, and about a
        // quarter each are mirrored or use the modifier. Undo therefore has to cope with both
        // kinds of history node in mixed order.
        rig.pTool->SetEnableRefinement(pick(rng) % 2 == 0);
        rig.pTool->SetSymmetry(pick(rng) == 0);
        rig.pTool->SetStrokeModifier(pick(rng) == 0);
        // The furthest point a stroke can reach is (0.7, 0.63); 0.49 + 0.397 stays below 1, so
        // Front always returns a point on the sphere.
        const float x = coord(rng), y = coord(rng);
        rig.Stroke({Front(x, y), Front(x + 0.05f, y), Front(x + 0.1f, y + 0.03f)});
    }
    EXPECT_EQ(rig.MeshNodesSince(nBefore).size(), static_cast<size_t>(nStrokes));
    const std::vector<unsigned char> vFinal = Record(rig.Mesh());
    ASSERT_NE(vFinal, vOriginal);
    // One Undo per stroke is enough only because each stroke is a single history step. An extra
    // entry recorded during a stroke would leave the mesh short of its original state here.
    for (int k = 0; k < nStrokes; ++k) {
        rig.pHistory->Undo(false);
    }
    EXPECT_TRUE(Record(rig.Mesh()) == vOriginal) << "undoing every stroke restores the mesh record";
    for (int k = 0; k < nStrokes; ++k) {
        rig.pHistory->Redo(false);
    }
    EXPECT_TRUE(Record(rig.Mesh()) == vFinal) << "redoing every stroke gives the stroked record";
}

// FNV-1a of the bytes.
uint64_t Checksum(const std::vector<unsigned char>& vBytes)
{
    // Each byte is mixed in before the multiplication; the other order is a different hash and
    // would change every expected sum. The product wraps at 64 bits, which is well defined for
    // unsigned numbers.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : vBytes) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

TEST(VolumeBrushToolTest, SeededStrokesGiveTheMeshRecordTheyAlwaysGave)
{
    // Seeded strokes of every kind, refined or not, mirrored or not, on a
    // coarse sphere and on a long thin 12-triangle box (whose triangles the
    // refinement must cut down): the stroked mesh's record (positions,
    // normals, triangles, free slots) must stay the same bit for bit when the
    // brush's inner work is reorganised. A change of the operations or of the
    // refinement rules changes these sums on purpose and must say so.
    static const int kOne[3] = {1, 1, 1};
    // Triangles 1 long and 0.05 wide on the long sides.
    static const int kFewAlong[3] = {4, 10, 10};
    // Half sizes: the box is 4 long and 0.5 wide and high. Four segments along it are 1 long each,
    // and ten across are 0.05 wide.
    static const float kLongThin[3] = {2.0f, 0.25f, 0.25f};
    struct Case
    {
        const char* pName;
        std::function<xgm::VFTriangleMesh*()> make;
        // A point on the surface the strokes run over, from two numbers in [-1, 1].
        std::function<Vector3f(float, float)> on;
        uint64_t nExpected;
    };
    // The points for the boxes lie on the side z = 0.25 and keep 0.4 away from its ends and 0.05
    // from its long edges, so a stroke starts on that side whatever numbers are drawn.
    const Case cases[] = {
        {"coarse sphere", [] { return MakeSphere(10, 14); },
         [](float a, float b) { return Front(0.6f * a, 0.6f * b); }, 5407504629081163010ull},
        {"12-triangle box", [] { return meshtest::MakeSegmentedBox(kOne, kLongThin); },
         [](float a, float b) { return Vector3f(1.6f * a, 0.2f * b, 0.25f); }, 3926435376734908357ull},
        {"box of long thin triangles", [] { return meshtest::MakeSegmentedBox(kFewAlong, kLongThin); },
         [](float a, float b) { return Vector3f(1.6f * a, 0.2f * b, 0.25f); }, 9500569060301020777ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        BrushRig rig(c.make());
        rig.Start();
        // Seeded anew for each case, so all of them see the same draws and adding or dropping a
        // case leaves the other sums alone. Within the loop the number and order of the draws are
        // part of the expected result: one more pick shifts everything after it.
        std::mt19937 rng(20261231u);
        std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
        std::uniform_int_distribution<int> pick(0, 5);
        for (int k = 0; k < 24; ++k) {
            std::shared_ptr<xgm::BrushOperation3D> pOperation;
            switch (pick(rng)) {
                case 0: pOperation = std::make_shared<xgm::DrawOp3D>(); break;
                case 1: pOperation = std::make_shared<xgm::Draw2Op3D>(); break;
                case 2: pOperation = std::make_shared<xgm::InflateOp3D>(); break;
                case 3: pOperation = std::make_shared<xgm::SmoothOp3D>(); break;
                case 4: pOperation = std::make_shared<xgm::PinchOp3D>(); break;
                default: pOperation = std::make_shared<xgm::TranslateOp3D>(); break;
            }
            rig.pTool->SetPrimaryBrush(pOperation);
            // Four of the six picks turn refinement on, so about two strokes in three are refined;
            // symmetry and the modifier come up about once in six.
            rig.pTool->SetEnableRefinement(pick(rng) < 4);
            rig.pTool->SetSymmetry(pick(rng) == 0);
            rig.pTool->SetStrokeModifier(pick(rng) == 0);
            const float a = coord(rng), b = coord(rng);
            std::vector<Vector3f> vPoints;
            for (int i = 0; i < 6; ++i) {
                // A stroke that would leave the range stops at its end: from a = 0.9 the points
                // are at 0.9, 0.96 and then four times at 1. Repeated points are thus part of what
                // the sums cover.
                vPoints.push_back(c.on(std::max(-1.0f, std::min(1.0f, a + 0.06f * i)), b));
            }
            rig.Stroke(vPoints);
        }
        const std::vector<unsigned char> vRecord = Record(rig.Mesh());
        EXPECT_EQ(Checksum(vRecord), c.nExpected)
            << rig.Mesh().GetVertexCount() << " vertices, " << rig.Mesh().GetTriangleCount() << " triangles";
    }
}

// ---- the application -----------------------------------------------------------------------

TEST(VolumeBrushToolTest, PressureScalesStrengthByItsRootAndLeavesTheStoredStrength)
{
    BrushRig rig(MakeSphere(24, 32));
    rig.Start();
    rig.pTool->SetEnableRefinement(false);
    rig.pTool->SetStrength(0.8f);
    rig.Stroke({Front(0.0f, 0.0f)}, 0.25f);
    // The root of 0.25 is 0.5, and 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(rig.pTool->GetLastAppliedStrength(), 0.4f);
    EXPECT_FLOAT_EQ(rig.pTool->GetStrength(), 0.8f);
    rig.Stroke({Front(0.0f, 0.0f)}, 0.0f);
    // The value was 0.4 after the stroke before, so reading 0 shows that a stroke without pressure
    // is still applied, with no strength.
    EXPECT_FLOAT_EQ(rig.pTool->GetLastAppliedStrength(), 0.0f);
}

TEST(VolumeBrushToolTest, AdaptivityAndSmoothingSetTheRemesherAndTheRemesherDiesWithItsApplication)
{
    struct Case
    {
        float fAdaptivity;
        float fDegrees;  // negative: off
    };
    // Adaptivity 0 switches the angle off, which the tool reports as a negative value; above that,
    // more adaptivity means a smaller angle.
    const Case cases[] = {{0.0f, -1.0f}, {0.5f, 10.0f}, {1.0f, 5.0f}};
    for (const Case& c : cases) {
        BrushRig rig(MakeSphere(24, 32));
        rig.Start();
        rig.pTool->SetEnableRefinement(true);
        rig.pTool->SetRefineAdaptive(c.fAdaptivity);
        rig.pTool->SetRefineSmooth(1.0f);
        // Opened before the stroke, because the timing lines searched for below are written while
        // the stamp is applied.
        xgm::DebugOutputCapture capture;
        rig.Stroke({Front(0.0f, 0.0f)});
        if (c.fDegrees < 0.0f) {
            EXPECT_LT(rig.pTool->GetLastAdaptiveAngle(), 0.0f);
        } else {
            EXPECT_NEAR(rig.pTool->GetLastAdaptiveAngle() * 180.0f / 3.14159265f, c.fDegrees, 1e-4f);
        }
        EXPECT_FLOAT_EQ(rig.pTool->GetLastSmoothingAlpha(), 0.7f);
        // The remesher belongs to a single application, so none may be left once the stroke is
        // over.
        EXPECT_FALSE(rig.pTool->HoldsRemesher());
        const std::string sLog = capture.Text();
        for (const char* pLine : {"[VolumeBrushTool::Apply] displace mesh: ",
                                  "[VolumeBrushTool::Apply] refine, update octree, est normals: ",
                                  "[VolumeBrushTool::Apply] total time: "}) {
            EXPECT_NE(sLog.find(pLine), std::string::npos) << pLine;
        }
    }
}

TEST(VolumeBrushToolTest, RestrictToGroupKeepsTheStrokeOnTheFirstStampsGroup)
{
    BrushRig rig(MakeGroupedBox(12));
    rig.Start();
    rig.pTool->SetEnableRefinement(false);
    rig.pTool->SetRestrictToGroup(true);
    // The copy serves for positions and for the group borders alike: whether a vertex lies on a
    // border is asked of the mesh as it was before the stroke.
    const xgm::VFTriangleMesh before(rig.Mesh());
    // Starting on side 5 (z = 1) near its edge with side 1 (x = 1).
    rig.Stroke({Vector3f(0.9f, 0.0f, 1.0f), Vector3f(0.95f, 0.0f, 1.0f)});
    EXPECT_EQ(rig.pTool->GetStrokeGroup(), 5u);
    for (unsigned vID = 0; vID < before.GetMaxVertexID(); ++vID) {
        Vector3f p, q;
        before.GetVertex(vID, p);
        rig.Mesh().GetVertex(vID, q);
        // An exact comparison: a vertex outside the group has to keep its very bits, and even a
        // tiny move counts as moved and must then satisfy both conditions.
        if ((p - q).Length() > 0.0f) {
            EXPECT_NEAR(p.Z(), 1.0f, 1e-6f) << "only side 5 moves";
            EXPECT_FALSE(before.IsGroupBoundaryVertex(vID)) << "border vertices stay ";
        }
    }
}

// ---- setters -------------------------------------------------------------------------------

TEST(VolumeBrushToolTest, SettersClampActOnChangesAndMostOnlyWhileActive)
{
    BrushRig rig(MakeSphere(12, 16));
    // An inactive tool: brush and filter setters do nothing, refinement setters act.
    auto pIdle = std::make_shared<VolumeBrushTool>();
    // The tool gets a manager and a target but is never activated, which is just the state in
    // which most setters must have no effect.
    pIdle->SetToolManager(rig.pManager);
    pIdle->SetTarget(rig.pObject);
    pIdle->SetPrimaryBrush(std::make_shared<xgm::DrawOp3D>());
    const float fStrength = pIdle->GetStrength();
    // Gives a value other than the present one (0.5 would become 0.35), so the unchanged strength
    // afterwards shows that the call was ignored.
    pIdle->SetStrength(fStrength * 0.5f + 0.1f);
    pIdle->SetSize(1.0f);
    pIdle->SetDepth(0.5f);
    pIdle->SetHoldBoundary(!pIdle->GetHoldBoundary());
    const bool bHold = rig.pManager->GetBrushSettingsManager()->GetHoldBoundary();
    EXPECT_EQ(pIdle->GetStrength(), fStrength);
    EXPECT_NE(pIdle->GetSize(), 1.0f);
    EXPECT_EQ(pIdle->GetDepth(), 0.0f);
    EXPECT_EQ(pIdle->GetHoldBoundary(), bHold);
    pIdle->SetRefine(0.9f);
    EXPECT_FLOAT_EQ(pIdle->GetRefine(), 0.9f);
    pIdle->SetTarget(nullptr);

    rig.Start();
    struct FloatCase
    {
        const char* pParameter;
        float fIn;
        float fOut;
    };
    // Seven of the rows are out of range and come back at a limit; depth 0.25 has to pass
    // unchanged. The order matters: the last depth and refine rows leave 0.25 and 0, and the
    // checks for unchanged values below set exactly these again.
    const FloatCase cases[] = {
        {IVolBrush::kSize, 5.0f, 3.2f},         {IVolBrush::kSize, 0.0f, 0.00016f},
        {IVolBrush::kDepth, -3.0f, -1.0f},      {IVolBrush::kDepth, 0.25f, 0.25f},
        {IMeshRefinement::kRefine, 1.7f, 1.0f}, {IMeshRefinement::kRefine, -0.2f, 0.0f},
        {IVolBrush::kStrength, 1.5f, 1.0f},     {IMeshRefinement::kReduce, 2.0f, 1.0f},
    };
    ToolParameterSet* pSet = rig.pTool->GetParameterSet();
    for (const FloatCase& c : cases) {
        // Goes through the parameter set by name and not through the setters, so the limits are
        // shown to hold for values that arrive that way too.
        pSet->SetFloatValue(c.pParameter, c.fIn);
        float fValue = 0.0f;
        ASSERT_TRUE(pSet->GetFloatValue(c.pParameter, fValue)) << c.pParameter;
        EXPECT_FLOAT_EQ(fValue, c.fOut) << c.pParameter << " " << c.fIn;
    }

    // An unchanged value announces nothing; a NaN refinement value counts as a change.
    int nBrushSignals = 0, nRefineSignals = 0;
    xgm::ScopedSignalConnection brush(rig.pTool->GetBrushChangedSignal().Connect([&] { ++nBrushSignals; }));
    xgm::ScopedSignalConnection refine(rig.pTool->GetRefinementChangedSignal().Connect([&] { ++nRefineSignals; }));
    rig.pTool->SetDepth(0.25f);
    rig.pTool->SetRefine(0.0f);
    EXPECT_EQ(nBrushSignals, 0);
    EXPECT_EQ(nRefineSignals, 0);
    rig.pTool->SetRefine(std::nanf(""));
    EXPECT_EQ(nRefineSignals, 1);

    // The symmetry origin ignores moves of 2^-23 (squared) or less.
    int nToolSignals = 0;
    xgm::ScopedSignalConnection plane(rig.pTool->m_ToolChangedSignal.Connect([&](std::shared_ptr<Tool>) {
        ++nToolSignals;
    }));
    // About 3.449e-4, whose square of 1.190e-7 is just under the limit of 1.192e-7. The move of
    // 0.01 further down has a square of 1e-4 and is well above it.
    const float fSmall = std::sqrt(1.1920929e-7f) * 0.999f;
    rig.pTool->ITransformable_SetOrigin(Vector3f(fSmall, 0.0f, 0.0f));
    EXPECT_EQ(rig.pTool->ITransformable_GetOrigin(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(nToolSignals, 0);
    rig.pTool->ITransformable_SetOrigin(Vector3f(0.01f, 0.0f, 0.0f));
    EXPECT_EQ(rig.pTool->ITransformable_GetOrigin(), Vector3f(0.01f, 0.0f, 0.0f));
    EXPECT_EQ(nToolSignals, 1);
    rig.pTool->SetSymmetryNormal(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR((rig.pTool->GetSymmetryNormal() - Vector3f(0.0f, 1.0f, 0.0f)).Length(), 0.0f, 1e-6f);
    rig.pTool->ResetSymmetryPlane();
    EXPECT_EQ(rig.pTool->ITransformable_GetOrigin(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR((rig.pTool->GetSymmetryNormal() - Vector3f(1.0f, 0.0f, 0.0f)).Length(), 0.0f, 1e-6f);

    // Resetting the filter group's defaults leaves the filters alone.
    rig.pTool->SetHoldBoundary(true);
    rig.pTool->SetStrength(0.05f);
    // The strength is the control here: it must leave 0.05, which shows that the reset did act,
    // while the boundary filter set just before stays on.
    pSet->ResetToDefaults("IBrushFilterProp");
    EXPECT_TRUE(rig.pTool->GetHoldBoundary());
    EXPECT_NE(rig.pTool->GetStrength(), 0.05f);
}

// ---- the plane grid ------------------------------------------------------------------------

TEST(DrawPlaneGridTest, CountPlusOneSegmentsEachWayOverTheSquareAroundTheOrigin)
{
    struct Case
    {
        int nCount;
        float fSpacing;
        float fHalf;
    };
    // The half size is count times spacing over two: 30 * 0.1 / 2 = 1.5 and 4 * 0.5 / 2 = 1. A
    // count of 0 still draws one segment each way, both of length zero.
    const Case cases[] = {{30, 0.1f, 1.5f}, {4, 0.5f, 1.0f}, {0, 0.1f, 0.0f}};
    // A frame at (1, 2, 3) in the plane x = 1.
    xgm::Frame3f frame(Vector3f(1.0f, 2.0f, 3.0f));
    frame.AlignZAxis(Vector3f(1.0f, 0.0f, 0.0f));
    // The axes within the plane are read from the frame and not assumed, since the alignment fixes
    // only the normal and leaves the turn about it open.
    const Vector3f vU = frame.GetAxisX(), vV = frame.GetAxisY();
    for (const Case& c : cases) {
        xgm::GLRecorder rec;
        xgm::ScopedGLApi use(rec);
        DrawPlaneGrid(frame, c.nCount, c.fSpacing);
        ASSERT_EQ(rec.CountBatches(), 1u) << c.nCount;
        // Count + 1 lines in each of two directions: 62 segments for a count of 30, 10 for 4 and 2
        // for 0.
        ASSERT_EQ(rec.CountPrimitives(GL_LINES), 2u * static_cast<size_t>(c.nCount + 1)) << c.nCount;
        const std::vector<xgm::GLRecorder::Vertex> vPoints = rec.VerticesOf(GL_LINES);
        float fMaxU = 0.0f, fMaxV = 0.0f;
        for (size_t i = 0; i < vPoints.size(); i += 2) {
            const Vector3f a(vPoints[i].pos[0], vPoints[i].pos[1], vPoints[i].pos[2]);
            const Vector3f b(vPoints[i + 1].pos[0], vPoints[i + 1].pos[1], vPoints[i + 1].pos[2]);
            EXPECT_NEAR(a.X(), 1.0f, 1e-6f);
            EXPECT_NEAR(b.X(), 1.0f, 1e-6f);
            // Each segment runs along one axis across the whole square.
            const Vector3f d = b - a;
            const bool bAlongU = std::fabs(d.Dot(vV)) < 1e-5f;
            const bool bAlongV = std::fabs(d.Dot(vU)) < 1e-5f;
            // Either direction will do, and for the empty grid both hold, because its segments
            // have no length.
            EXPECT_TRUE(bAlongU || bAlongV);
            EXPECT_NEAR(d.Length(), 2.0f * c.fHalf, 1e-5f);
            for (const Vector3f& p : {a, b}) {
                fMaxU = std::max(fMaxU, std::fabs((p - frame.GetOrigin()).Dot(vU)));
                fMaxV = std::max(fMaxV, std::fabs((p - frame.GetOrigin()).Dot(vV)));
            }
        }
        // Together with the length check this centres the grid: a segment 2 * fHalf long whose
        // ends both stay within fHalf of the origin has to reach equally far to either side.
        EXPECT_NEAR(fMaxU, c.fHalf, 1e-5f);
        EXPECT_NEAR(fMaxV, c.fHalf, 1e-5f);
    }
}

}  // namespace
}  // namespace fc
