// The surface brush on a sphere in a shown view: scripted strokes (synthetic
// pointer records with the view camera's rays, one PreRenderUpdate per frame),
// the spacing rule, displacement strokes, the setters of its interfaces, the
// symmetry plane, the brush switches and its tool UI's keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Brushes/BrushOperationUV.h"
#include "Brushes/StandardBrushOpsUV.h"
#include "Core/ActionHistory.h"
#include "base/BinarySerializer.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "geometry/TexturedStampUV.h"
#include "image/Image.h"
#include "StrokeBandTestUtil.h"
#include "ViewTestFixture.h"
#include "SegmentedBoxTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"
#include "spatial/IMeshOctree.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "libgui/toolui/brushes/SurfaceBrushToolBuilder.h"
#include "libgui/toolui/brushes/SurfaceBrushToolUI.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "sg/Renderer.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Builds a unit sphere, and the cases lean on that shape: they solve ray hits against radius 1
// about the origin and read a vertex's length as its height. Changing the radius or the centre
// breaks those sums.
std::shared_ptr<MeshSO> MakeSphereObject()
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    // This is a coarse mesh whose flat facets dip slightly inside the true sphere, so cases that
    // compare a hit with radius 1 allow a tolerance such as 0.01.
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pMesh);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

// Takes a snapshot of the live vertices in id order. Two snapshots can be compared index by index
// while the same ids are live, which holds as long as refinement is off. With refinement on, the
// sizes or the pairing may differ.
std::vector<Vector3f> Positions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Vector3f> v;
    // The maximum id is an exclusive bound, not a count: ids freed by mesh edits leave holes below
    // it, which IsVertex filters out.
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            Vector3f p;
            mesh.GetVertex(vID, p);
            v.push_back(p);
        }
    }
    return v;
}

size_t CountOf(const std::string& sText, const std::string& sPiece)
{
    size_t n = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" is found twice in "aaa". The log prefixes counted in this file don't overlap
    // themselves.
    for (size_t at = sText.find(sPiece); at != std::string::npos; at = sText.find(sPiece, at + 1)) {
        ++n;
    }
    return n;
}

// ---- the builder ---------------------------------------------------------------------------

TEST(SurfaceBrushToolBuilderTest, BuildsForExactlyOneSelectedObjectWhenNoToolOrATransientOneRuns)
{
    struct Case
    {
        int32_t nSelected;
        int32_t nFlags;
        bool bCanBuild;
    };
    const int32_t nActive = ToolSelectionSummary::ToolActive;
    const int32_t nTransient = ToolSelectionSummary::ToolTransient;
    // One selected object is needed in each accepted row. A running tool blocks the build unless
    // it is also transient, so active plus transient passes and active alone fails. With two
    // objects selected, the transient flag does not help.
    const Case vCases[] = {{1, 0, true},       {1, nActive | nTransient, true}, {1, nActive, false},
                           {0, 0, false},      {2, 0, false},                   {2, nActive | nTransient, false}};
    SurfaceBrushToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    for (const Case& c : vCases) {
        ToolSelectionSummary summary;
        summary.selectedCount = c.nSelected;
        summary.stateFlags = c.nFlags;
        EXPECT_EQ(builder.CanBuild(summary), c.bCanBuild) << c.nSelected << " selected, flags " << c.nFlags;
    }

    // Only a single mesh object gets a brush, bound to it.
    std::shared_ptr<Tool> pTool;
    const std::shared_ptr<MeshSO> pSphere = MakeSphereObject();
    // The builder reports a refusal by leaving the pointer null, so the same pTool can be reused
    // for the two refused selections and then for the accepted one.
    builder.Build(pTool, nullptr, {pSphere, MakeSphereObject()});
    EXPECT_EQ(pTool, nullptr);
    builder.Build(pTool, nullptr, {std::make_shared<PivotSO>()});
    EXPECT_EQ(pTool, nullptr);
    builder.Build(pTool, nullptr, {pSphere});
    auto pBrush = std::dynamic_pointer_cast<SurfaceBrushTool>(pTool);
    // The cast also proves the concrete type. It has to be an ASSERT because the lines below
    // dereference the result.
    ASSERT_NE(pBrush, nullptr);
    EXPECT_EQ(pBrush->GetTargetSO(), pSphere);
    EXPECT_EQ(pBrush->GetTypeName(), "SurfBrush");
    EXPECT_EQ(pBrush->GetType(), ToolTypeId::SurfaceBrush);
    EXPECT_TRUE(pBrush->IsTransient());
    // The tool was built with a null manager, so no manager will end it and the case shuts it down
    // itself.
    pBrush->Shutdown();
}

class SurfaceBrushToolTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        // A skip in the base SetUp does not leave this function, so it has to return here. The
        // members then stay null, which TearDown checks for.
        if (IsSkipped()) {
            return;
        }
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        // The camera looks down -Z from (0, 0, 5) with +Y up. The central ray therefore enters the
        // sphere at (0, 0, 1) and leaves it at (0, 0, -1), and a larger pixel x means a larger
        // world x. The depth, symmetry and colour cases depend on this.
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        m_pSphere = MakeSphereObject();
        MainScene()->AddSceneObject(m_pSphere, true);
        m_pManager = MainContext()->GetToolManager();
        m_pManager->GetActionHistory()->PushInteractionGuard();
        m_pShared = m_pManager->GetBrushSettingsManager();
        ResetSharedBrushSettings();
        // Size, symmetry, alignment, lazyness and the plane's origin and rotation are not covered
        // by the reset above, so they are set here. Cases that change the size put it back to this
        // 0.3.
        m_pShared->SetBrushSize(0.3f);
        m_pShared->SetSymmetric(false);
        m_pShared->SetAlignToStroke(false);
        m_pShared->SetLazyness(0.0f);
        m_pShared->SetSymmetryOrigin(Vector3f(0, 0, 0));
        m_pShared->SetSymmetryRotation(Wm4::Matrix3f::IDENTITY);
        Frame();
    }

    void TearDown() override
    {
        // The manager is null when SetUp skipped. Otherwise the cancel ends a tool that a case
        // left running, for example after a failed ASSERT, before the base fixture takes the view
        // down.
        if (m_pManager != nullptr) {
            m_pManager->CancelActiveTool();
        }
        m_pTool.reset();
        test::ViewTest::TearDown();
    }

    // The brush settings are the program's one shared record, which the cases
    // change (an operation's strength and spacing, the options, the
    // textures): each case starts from their defaults.
    void ResetSharedBrushSettings()
    {
        // A freshly built manager supplies the option defaults, so the reset follows the class if
        // a default changes there and no values are repeated here.
        const BrushSettingsManager defaults;
        // These are the two operations the cases start by name. A case that starts another one
        // from the shared manager must add its name here, or its changed settings carry over into
        // the next case.
        for (const char* pName : {"Draw2OpUV", "Draw2DisplacedLayeredOpUV"}) {
            if (const std::shared_ptr<xgm::BrushOperation> pOperation = m_pShared->FindBrushOperation(pName)) {
                xgm::BrushSettings settings;
                pOperation->GetDefaultSettings(settings);
                m_pShared->SetSettings(pOperation, settings);
            }
        }
        m_pShared->SetPrimaryBrushTexture(nullptr);
        m_pShared->SetSecondaryBrushTexture(nullptr);
        m_pShared->SetEditingSymmetryPlane(defaults.IsEditingSymmetryPlane());
        m_pShared->SetSymmetryFrame(defaults.GetSymmetryFrame());
        m_pShared->SetHoldBoundary(defaults.GetHoldBoundary());
        m_pShared->SetPreserveGroups(defaults.GetPreserveGroups());
        m_pShared->SetRestrictToGroup(defaults.GetRestrictToGroup());
        m_pShared->SetRestrictToExterior(defaults.GetRestrictToExterior());
        m_pShared->SetSurfSnap(defaults.GetSurfSnap());
        m_pShared->SetContinuous(defaults.GetContinuous());
    }

    // Starts the brush on the sphere with the named primary operation.
    void Start(const char* pOperation = "Draw2OpUV")
    {
        // The tool is started through the manager, as in the program, so strokes reach its action
        // history. The cast gives null if no tool started or another type did, and the check below
        // catches both.
        m_pTool = std::dynamic_pointer_cast<SurfaceBrushTool>(
            m_pManager->ActivateTool(ToolTypeId::SurfaceBrush, {m_pSphere}, nullptr, nullptr, false));
        ASSERT_NE(m_pTool, nullptr);
        ASSERT_TRUE(m_pTool->IsActive());
        auto pPrototype = m_pShared->FindBrushOperation(pOperation);
        ASSERT_NE(pPrototype, nullptr) << pOperation;
        // The tool gets a clone, so the prototype that the shared manager hands out to later cases
        // is not the object the strokes run with.
        m_pTool->SetPrimaryBrush(pPrototype->Clone());
        // With refinement off, strokes move vertices but don't add or remove any, so before and
        // after snapshots match index by index. Cases that want refinement turn it on after Start.
        m_pTool->SetEnableRefinement(false);
    }

    // A fresh dense sphere in the scene and the brush started on it, no
    // spacing and the size given.
    void StartOnDenseSphere(float fSize)
    {
        // Repointing the member makes Start and Mesh() work on the new object. Callers remove it
        // from the scene at the end of their pass, before the next dense sphere is added.
        m_pSphere = std::make_shared<MeshSO>();
        m_pSphere->SetSurface(std::make_shared<xgm::GSurface>(test::MakeDenseSphere(96, 128), nullptr, true));
        MainScene()->AddSceneObject(m_pSphere, true);
        Start();
        // Spacing and size are set after Start because the tool's brush setters change nothing
        // while it is inactive.
        m_pTool->SetSpacing(0.0f);
        m_pTool->SetSize(fSize);
    }

    xgm::VFTriangleMesh& Mesh() const { return *m_pSphere->GetSurface()->GetMesh(); }

    // Builds a pointer record with the camera's ray already filled in and marked valid. The cases
    // don't assume the ray direction has unit length: they normalise it before measuring along it.
    // Pass false for bLeft to get a hover without a button.
    MouseEvent At(float x, float y, bool bLeft = true) const
    {
        MouseEvent event(x, y);
        event.bLeft = bLeft;
        m_pViewScene->GetCamera()->GetPixelRay(x, y, event.vRayOrigin, event.vRayDirection, false);
        event.bRayValid = true;
        return event;
    }

    // Press, one frame, then for each step a drag and a frame, and the release.
    void Stroke(float x0, float y0, float dx, int nSteps, bool bCtrl = false)
    {
        // With nSteps 0 this is a click: press, one frame and a release on the same pixel.
        // Otherwise the release repeats the last drag's position. For example, dx 2 and 8 steps
        // from centre - 10 end at centre + 6.
        MouseEvent press = At(x0, y0);
        // Ctrl is set on the press alone. The drags and the release don't carry it, so an inverted
        // stroke shows that the tool keeps the state it saw at the press.
        press.bCtrl = bCtrl;
        m_pTool->OnMouseDown(press);
        m_pTool->PreRenderUpdate();
        for (int k = 1; k <= nSteps; ++k) {
            m_pTool->OnMouseDrag(At(x0 + dx * static_cast<float>(k), y0));
            m_pTool->PreRenderUpdate();
        }
        m_pTool->OnMouseUp(At(x0 + dx * static_cast<float>(nSteps), y0));
    }

    // World length of the pointer path along the sphere's front, from the
    // brush positions the tool reports.
    float CentreX() const { return Width * 0.5f; }
    float CentreY() const { return Height * 0.5f; }

    // The object being sculpted. Mesh() reads through it, so it must be changed before Start and
    // not while the tool runs on it.
    std::shared_ptr<MeshSO> m_pSphere;
    // Stays null when SetUp skipped, which is how TearDown tells the two situations apart.
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<BrushSettingsManager> m_pShared;
    // Null until Start. It still holds the old tool after CancelActiveTool, until the next Start
    // or TearDown replaces or drops it.
    std::shared_ptr<SurfaceBrushTool> m_pTool;
};

// ---- strokes -----------------------------------------------------------------------------

TEST_F(SurfaceBrushToolTest, PressAndReleaseWithoutMotionStampOnceUnlessAlignedToTheStroke)
{
    for (bool bAlign : {false, true}) {
        SCOPED_TRACE(bAlign ? "align to stroke" : "plain");
        Start();
        m_pTool->SetAlignToStroke(bAlign);
        const std::vector<Vector3f> vBefore = Positions(Mesh());
        // Read after Start, so whatever the activation put into the history does not count towards
        // the stroke.
        const uint32_t nHistory = m_pManager->GetActionHistory()->GetSize();
        Stroke(CentreX(), CentreY(), 0.0f, 0);
        // An aligned stamp takes its direction from the stroke. A click has no direction, so the
        // aligned pass must end with no stamp, an untouched mesh and no history entry.
        EXPECT_EQ(m_pTool->GetAppliedStampCount(), bAlign ? 0 : 1);
        EXPECT_EQ(Positions(Mesh()) != vBefore, !bAlign);
        // One mesh change and its guard for a stroke that changed the mesh; nothing otherwise.
        EXPECT_EQ(m_pManager->GetActionHistory()->GetSize() - nHistory, bAlign ? 0u : 2u);
        // Switched back before the cancel, while the setter still has an effect.
        m_pTool->SetAlignToStroke(false);
        m_pManager->CancelActiveTool();
    }
}

TEST_F(SurfaceBrushToolTest, SpacingHoldsStampsBackUntilTheBrushTravelledTwiceSpacingTimesRadius)
{
    struct Case
    {
        float fSpacing;
        int nSteps;
        float fStepPixels;
    };
    // The brush radius is 0.3, so the travel needed between stamps is 2 x spacing x 0.3: nothing
    // for the first row, then 0.15, 0.3 and 0.6 world units.
    const Case vCases[] = {{0.0f, 6, 2.0f}, {0.25f, 12, 2.0f}, {0.5f, 10, 3.0f}, {1.0f, 8, 1.0f}};
    for (const Case& c : vCases) {
        SCOPED_TRACE("spacing " + std::to_string(c.fSpacing));
        Start();
        m_pTool->SetSpacing(c.fSpacing);
        ASSERT_EQ(m_pTool->GetSpacing(), c.fSpacing);
        const float r = m_pTool->GetSize();
        // The capture begins after Start and lives for one pass, so the lines counted below belong
        // to this row's stroke.
        xgm::DebugOutputCapture capture;

        // The world path: the brush positions of each sample.
        MouseEvent press = At(CentreX() - 10.0f, CentreY());
        m_pTool->OnMouseDown(press);
        m_pTool->PreRenderUpdate();
        float fLength = 0.0f;
        std::vector<Vector3f> vHits;
        std::vector<Vector3f> vPositions;
        std::vector<const Vector3f*> vRefs;
        // The call appends to the vectors, so back() is the newest sample and earlier entries
        // remain in front of it.
        m_pTool->AppendBrushIndicator(vHits, vPositions, vRefs);
        Vector3f vLast = vHits.back();
        for (int k = 1; k <= c.nSteps; ++k) {
            m_pTool->OnMouseDrag(At(CentreX() - 10.0f + c.fStepPixels * static_cast<float>(k), CentreY()));
            m_pTool->AppendBrushIndicator(vHits, vPositions, vRefs);
            // Adds up the straight distances between successive raw hits. They are read before the
            // frame runs, so this is the pointer's path on the surface and not the places where
            // stamps landed.
            fLength += (vHits.back() - vLast).Length();
            vLast = vHits.back();
            m_pTool->PreRenderUpdate();
        }
        m_pTool->OnMouseUp(At(CentreX(), CentreY()));
        const int nStamps = m_pTool->GetAppliedStampCount();
        const size_t nDropped = CountOf(capture.Text(), "Distance ");
        if (c.fSpacing == 0.0f) {
            // The press gives one stamp, the lag makes the first drag repeat the press point, and
            // the release adds the last point. Six steps therefore give 1 + 5 + 1 = 7 stamps.
            EXPECT_EQ(nStamps, c.nSteps + 1) << "every frame with a sample stamps";
            EXPECT_EQ(nDropped, 0u);
        } else {
            // The first stamp is free and each later one needs a full threshold of travel. With
            // spacing 0.25 and radius 0.3 the threshold is 0.15, so a path of 0.5 allows at most
            // floor(3.33) + 1 = 4 stamps.
            EXPECT_LE(nStamps, static_cast<int>(std::floor(fLength / (2.0f * c.fSpacing * r))) + 1);
            EXPECT_GE(nStamps, 1);
            // The press, the drags and, at the release, the last sample once
            // more (the stamps lag one sample behind the pointer): every
            // sample not stamped was dropped by the spacing and logged.
            EXPECT_EQ(static_cast<int>(nDropped), c.nSteps + 2 - nStamps) << "one line per dropped sample";
            EXPECT_NE(capture.Text().find("   threshold "), std::string::npos);
        }
        // Spacing goes back to zero before the cancel, because the setter needs an active tool.
        m_pTool->SetSpacing(0.0f);
        m_pManager->CancelActiveTool();
    }
}

TEST_F(SurfaceBrushToolTest, SamplesThatArriveBeforeTheNextFrameAreQueuedAndAllApplied)
{
    // Eight drags between two frames (a slow frame): none is dropped; the
    // release applies what is still queued and stamps the release point.
    Start();
    const MouseEvent press = At(CentreX() - 12.0f, CentreY());
    m_pTool->OnMouseDown(press);
    // This frame applies the press, so the count of 1 below is settled before the drags start to
    // queue.
    m_pTool->PreRenderUpdate();
    ASSERT_EQ(m_pTool->GetAppliedStampCount(), 1);
    // The drags are 3 pixels apart, so the eighth lands on centre + 12, which is also where the
    // release comes.
    for (int k = 1; k <= 8; ++k) {
        m_pTool->OnMouseDrag(At(CentreX() - 12.0f + 3.0f * static_cast<float>(k), CentreY()));
    }
    // No frame has run since the drags, so they must still be waiting here. The release has to
    // work through them without the help of another PreRenderUpdate.
    EXPECT_TRUE(m_pTool->IsSamplePending());
    m_pTool->OnMouseUp(At(CentreX() + 12.0f, CentreY()));
    // The press, seven drags (the first lies on the press point, stamped
    // already) and the release point.
    EXPECT_EQ(m_pTool->GetAppliedStampCount(), 9);
    std::vector<Vector3f> vHits;
    std::vector<Vector3f> vPositions;
    std::vector<const Vector3f*> vRefs;
    m_pTool->AppendBrushIndicator(vHits, vPositions, vRefs);
    MouseEvent last = At(CentreX() + 12.0f, CentreY());
    Vector3f vRay = last.vRayDirection;
    vRay.Normalize();
    // Solves |o + t d| = 1 for a unit direction d and takes the nearer root, t = -b - sqrt(b^2 -
    // (|o|^2 - 1)). For the central ray from (0, 0, 5), b is -5, so t = 5 - sqrt(25 - 24) = 4 and
    // the point is (0, 0, 1). Without the normalising step the formula does not hold.
    const float b = last.vRayOrigin.Dot(vRay);
    const Vector3f vRelease =
        last.vRayOrigin + (-b - std::sqrt(b * b - (last.vRayOrigin.SquaredLength() - 1.0f))) * vRay;
    // The expected point lies on the exact sphere while the brush sits on a faceted mesh, hence
    // the wide tolerance.
    EXPECT_LT((vPositions.back() - vRelease).Length(), 0.05f) << "the last stamp lies on the release point";
}

TEST_F(SurfaceBrushToolTest, WithSpacingZeroTheRidgeIsTheSameWhateverTheFrameRate)
{
    // The same slow straight drag on two fresh dense spheres: once with a
    // frame after every sample, once with six samples to a frame (a heavy
    // mesh). Every sample is stamped either way, so the ridges are the same:
    // no beads where a slow frame would have dropped samples.
    std::vector<std::vector<Vector3f>> vResults;
    for (int nPerFrame : {1, 6}) {
        SCOPED_TRACE(std::to_string(nPerFrame) + " samples a frame");
        StartOnDenseSphere(0.2f);
        const xgm::Camera& camera = *m_pViewScene->GetCamera();
        const float fStart = test::ColumnOverEquator(camera, -0.4f, CentreY(), static_cast<float>(Width));
        const float fEnd = test::ColumnOverEquator(camera, 0.4f, CentreY(), static_cast<float>(Width));
        const std::vector<Vector3f> vBefore = Positions(Mesh());
        m_pTool->OnMouseDown(At(fStart, CentreY()));
        m_pTool->PreRenderUpdate();
        // 36 divides by 6, so in both passes a frame follows the last drag. With a count that 6
        // does not divide, the slow pass would still have samples queued at the release.
        const int nSamples = 36;
        for (int k = 1; k <= nSamples; ++k) {
            m_pTool->OnMouseDrag(At(fStart + (fEnd - fStart) * static_cast<float>(k) / nSamples, CentreY()));
            if (k % nPerFrame == 0) {
                m_pTool->PreRenderUpdate();
            }
        }
        m_pTool->OnMouseUp(At(fEnd, CentreY()));
        EXPECT_EQ(m_pTool->GetAppliedStampCount(), nSamples + 1) << "the press, the samples after the first, the release";
        vResults.push_back(Positions(Mesh()));
        EXPECT_NE(vResults.back(), vBefore);
        // The size is restored while the tool is active, since SetSize has no effect afterwards.
        m_pTool->SetSize(0.3f);
        // The tool owns the object's display while it runs, so it is cancelled before the sphere
        // is taken out of the scene.
        m_pManager->CancelActiveTool();
        MainScene()->RemoveSceneObject(m_pSphere);
    }
    // The loop below indexes both snapshots with the same i, so unequal sizes must stop the case
    // here.
    ASSERT_EQ(vResults[0].size(), vResults[1].size());
    float fWorst = 0.0f;
    for (size_t i = 0; i < vResults[0].size(); ++i) {
        fWorst = std::max(fWorst, (vResults[0][i] - vResults[1][i]).Length());
    }
    // The bound leaves room for rounding alone. A single dropped or shifted stamp would move
    // vertices by far more.
    EXPECT_LT(fWorst, 1e-6f) << "the ridge depends on how many samples a frame took";
}

TEST_F(SurfaceBrushToolTest, MovesFarApartRaiseTheSurfaceBetweenThem)
{
    // The same straight drag on fresh dense spheres, its moves merged by the
    // window system into fewer and fewer, a frame after each: moves one, two
    // and nearly three brush radii apart, and one move of eight for the whole
    // drag. The band has no gap between the press and the release.
    for (int nMoves : {8, 4, 3, 1}) {
        SCOPED_TRACE(std::to_string(nMoves) + " moves");
        StartOnDenseSphere(0.1f);
        // With radius 0.1 on a drag of about 0.8 in x, 8 moves are one radius apart, 4 are two, 3
        // are about 2.7, and the single move spans eight.
        const float r = m_pTool->GetSize();
        const xgm::Camera& camera = *m_pViewScene->GetCamera();
        const float xStart = -0.4f, xEnd = 0.4f;
        const float fStart = test::ColumnOverEquator(camera, xStart, CentreY(), static_cast<float>(Width));
        const float fEnd = test::ColumnOverEquator(camera, xEnd, CentreY(), static_cast<float>(Width));
        const std::vector<Vector3f> vBefore = Positions(Mesh());
        m_pTool->OnMouseDown(At(fStart, CentreY()));
        m_pTool->PreRenderUpdate();
        for (int k = 1; k <= nMoves; ++k) {
            m_pTool->OnMouseDrag(At(fStart + (fEnd - fStart) * static_cast<float>(k) / nMoves, CentreY()));
            m_pTool->PreRenderUpdate();
        }
        m_pTool->OnMouseUp(At(fEnd, CentreY()));
        // The rise under 16 points of the pointer's path: the largest outward
        // move of the vertices that lay within half the radius of each.
        const std::vector<Vector3f> vAfter = Positions(Mesh());
        std::vector<float> vHeights;
        for (int i = 0; i < 16; ++i) {
            // Samples the middle of 16 equal bins, so the first lies 1/32 of the way along and
            // none falls on an end. The bins are about 0.05 wide in world x and the search below
            // reaches 0.05 to either side, so neighbouring bins overlap and a gap can't hide
            // between them.
            const float x = fStart + (fEnd - fStart) * (static_cast<float>(i) + 0.5f) / 16.0f;
            Vector3f o, d;
            camera.GetPixelRay(x, CentreY(), o, d, false);
            d.Normalize();
            const float b = o.Dot(d);
            // The nearer ray hit with the unit sphere again. The max keeps rounding from putting a
            // negative number under the root when a ray only just touches the sphere.
            const Vector3f p = o + (-b - std::sqrt(std::max(0.0f, b * b - (o.SquaredLength() - 1.0f)))) * d;
            float fRise = 0.0f;
            for (size_t v = 0; v < vBefore.size() && v < vAfter.size(); ++v) {
                // Vertices are chosen by where they lay before the stroke and measured by where
                // they went. This needs v to mean the same vertex in both snapshots, which holds
                // because refinement is off.
                if ((vBefore[v] - p).Length() <= 0.5f * r) {
                    // Starting from zero makes a bin whose vertices all moved inwards or stayed
                    // put count as no rise.
                    fRise = std::max(fRise, vAfter[v].Length() - vBefore[v].Length());
                }
            }
            vHeights.push_back(fRise);
        }
        std::vector<float> vSorted = vHeights;
        std::sort(vSorted.begin(), vSorted.end());
        // For 16 values this is index 8, the upper of the two middle ones. The median serves as
        // the yardstick so that the limit follows the brush's strength: a median rise of 0.02 asks
        // for more than 0.006 in each bin.
        const float fMedian = vSorted[vSorted.size() / 2];
        std::string sHeights;
        for (float h : vHeights) {
            sHeights += std::to_string(h) + " ";
        }
        // Without this stop, a stroke that did nothing would be reported as 16 gaps instead of its
        // real cause.
        ASSERT_GT(fMedian, 0.0f) << "the stroke raised nothing: " << sHeights;
        for (size_t k = 0; k < vHeights.size(); ++k) {
            EXPECT_GT(vHeights[k], 0.3f * fMedian) << "a gap in bin " << k << " (radius " << r << "): " << sHeights;
        }
        m_pTool->SetSize(0.3f);
        m_pManager->CancelActiveTool();
        MainScene()->RemoveSceneObject(m_pSphere);
    }
}

TEST_F(SurfaceBrushToolTest, AStrokeIsOneUndoStepThatRestoresTheMeshExactly)
{
    Start();
    const std::vector<Vector3f> vBefore = Positions(Mesh());
    Stroke(CentreX() - 10.0f, CentreY(), 2.0f, 8);
    const std::vector<Vector3f> vAfter = Positions(Mesh());
    // Both checks guard the test itself: an unchanged mesh would pass the undo comparison
    // trivially, and a single stamp would not show that several stamps share one undo step.
    ASSERT_NE(vAfter, vBefore);
    ASSERT_GT(m_pTool->GetAppliedStampCount(), 1);
    m_pManager->GetActionHistory()->Undo(false);
    // The comparison is exact, with no tolerance: undo has to bring back the stored coordinates,
    // not recompute them.
    EXPECT_EQ(Positions(Mesh()), vBefore);
    m_pManager->GetActionHistory()->Redo(false);
    EXPECT_EQ(Positions(Mesh()), vAfter);
}

// FNV-1a of the mesh's stored record.
uint64_t RecordChecksum(const xgm::VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    mesh.Store(s);
    uint64_t h = 14695981039346656037ull;
    // Reading the bytes as unsigned char keeps values above 127 from being sign-extended before
    // the xor. The product wraps modulo 2^64, which is well defined for unsigned types and part of
    // the hash.
    for (unsigned char c : s.GetBuffer()) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

TEST_F(SurfaceBrushToolTest, SeededStrokesGiveTheMeshRecordTheyAlwaysGave)
{
    // Seeded strokes of several operations, refined or not, mirrored or not,
    // on a coarse sphere and on a long thin 12-triangle box seen from above
    // (whose triangles the refinement must cut down): the stroked mesh's
    // record (positions, normals, triangles, free slots) must stay the same
    // bit for bit when the brush's inner work is reorganised. A change of the
    // operations or of the refinement rules changes these sums on purpose and
    // must say so.
    static const int kOne[3] = {1, 1, 1};
    // Triangles 1 long and 0.05 wide on the long sides.
    static const int kFewAlong[3] = {4, 10, 10};
    // These act as half extents: the box is 4 long and 0.5 wide and high, so its face towards the
    // camera lies at z = 0.25. Four segments along it give the triangles of length 1, and ten
    // across give the width of 0.05.
    static const float kLongThin[3] = {2.0f, 0.25f, 0.25f};
    struct Case
    {
        const char* pName;
        // Makes a new mesh on each call. The pointer is passed straight to a GSurface, so one
        // result must not be used for two objects.
        std::function<xgm::VFTriangleMesh*()> make;
        // A point on the surface the strokes run over, from two numbers in [-1, 1].
        std::function<Vector3f(float, float)> on;
        // The sum depends on the whole script below: the seed, the number and order of random
        // draws, the operations and the pixel positions. Adding a draw anywhere changes what
        // follows it and so this value.
        uint64_t nExpected;
    };
    const Case cases[] = {
        {"coarse sphere", [] { return test::MakeDenseSphere(10, 14); },
         [](float a, float b) {
             // With a and b in [-1, 1], x and y stay within 0.6, so z is at least sqrt(1 - 0.72),
             // about 0.53. The strokes keep to the side facing the camera and away from the
             // silhouette.
             const float x = 0.6f * a, y = 0.6f * b;
             return Vector3f(x, y, std::sqrt(std::max(0.0f, 1.0f - x * x - y * y)));
         },
         13058263809097290656ull},
        {"12-triangle box", [] { return meshtest::MakeSegmentedBox(kOne, kLongThin); },
         [](float a, float b) { return Vector3f(1.6f * a, 0.2f * b, 0.25f); }, 6567828321231907968ull},
        {"box of long thin triangles", [] { return meshtest::MakeSegmentedBox(kFewAlong, kLongThin); },
         [](float a, float b) { return Vector3f(1.6f * a, 0.2f * b, 0.25f); }, 6275842965646544876ull},
    };
    const xgm::Camera& camera = *m_pViewScene->GetCamera();
    // The pixel whose ray passes nearest the point (window y runs down).
    auto pixelOf = [&](const Vector3f& p) {
        Wm4::Vector2f s;
        camera.WorldToScreen(p, s);
        float fBest = FLT_MAX;
        Wm4::Vector2f best = s;
        // Tries the projected row as it is and flipped in two ways, then keeps the one whose ray
        // passes closest. The helper therefore works whichever way WorldToScreen counts y.
        for (float y : {s.Y(), static_cast<float>(Height) - s.Y(), static_cast<float>(Height) - 1.0f - s.Y()}) {
            Vector3f o, d;
            camera.GetPixelRay(s.X(), y, o, d, false);
            d.Normalize();
            // The distance from p to the ray's line: the part of p - o along the unit direction d
            // is removed and the rest measured. For o = (0, 0, 5), d = (0, 0, -1) and p = (0.3, 0,
            // 1), p - o is (0.3, 0, -4), the part along d is (0, 0, -4), and 0.3 remains.
            const float fMiss = ((p - o) - (p - o).Dot(d) * d).Length();
            if (fMiss < fBest) {
                fBest = fMiss;
                best = Wm4::Vector2f(s.X(), y);
            }
        }
        return best;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The first pass removes the sphere made by SetUp, later passes the previous case's mesh,
        // so the strokes meet a single object.
        MainScene()->RemoveSceneObject(m_pSphere);
        m_pSphere = std::make_shared<MeshSO>();
        m_pSphere->SetSurface(std::make_shared<xgm::GSurface>(c.make(), nullptr, true));
        MainScene()->AddSceneObject(m_pSphere, true);
        Start();
        // The generator is seeded afresh for each mesh, so the cases are independent: reordering
        // the rows or adding one leaves the other sums as they are.
        std::mt19937 rng(20261231u);
        std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
        std::uniform_int_distribution<int> pick(0, 4);
        for (int k = 0; k < 16; ++k) {
            std::shared_ptr<xgm::BrushOperationUV> pOperation;
            switch (pick(rng)) {
                case 0: pOperation = std::make_shared<xgm::DrawOpUV>(); break;
                case 1: pOperation = std::make_shared<xgm::Draw2OpUV>(); break;
                case 2: pOperation = std::make_shared<xgm::InflateOpUV>(); break;
                case 3: pOperation = std::make_shared<xgm::SmoothOpUV>(); break;
                default: pOperation = std::make_shared<xgm::SmoothInflateOpUV>(); break;
            }
            m_pTool->SetPrimaryBrush(pOperation);
            // Picks from 0 to 4: about three strokes in five are refined and, by the next line,
            // one in five is mirrored. The draws stand in separate statements, which fixes their
            // order.
            m_pTool->SetEnableRefinement(pick(rng) < 3);
            m_pTool->SetSymmetry(pick(rng) == 0);
            // Declarators are evaluated from left to right, so a is drawn before b. Folding both
            // draws into one call's arguments would leave the order open and could change the
            // sums.
            const float a = coord(rng), b = coord(rng);
            const Wm4::Vector2f from = pixelOf(c.on(a, b));
            // The stroke runs 0.3 further in a, clamped to the patch: from a = 0.9 it ends at 1.0.
            // On the sphere that is up to 0.18 in x, on the boxes up to 0.48.
            const Wm4::Vector2f to = pixelOf(c.on(std::max(-1.0f, std::min(1.0f, a + 0.3f)), b));
            // The stroke stays on the row of its first point and uses only the horizontal distance
            // to the second, split into six drags.
            Stroke(from.X(), from.Y(), (to.X() - from.X()) / 6.0f, 6);
        }
        // One stamp for each of the 16 strokes would give 16, so a larger count shows that the
        // drags stamped as well and the checksum covers real strokes.
        EXPECT_GT(m_pTool->GetAppliedStampCount(), 16);
        EXPECT_EQ(RecordChecksum(Mesh()), c.nExpected)
            << Mesh().GetVertexCount() << " vertices, " << Mesh().GetTriangleCount() << " triangles";
        m_pManager->CancelActiveTool();
    }
}

TEST_F(SurfaceBrushToolTest, ADisplacementStrokeBakesAndLeavesNoDisplacementInTheOctree)
{
    Start("Draw2DisplacedLayeredOpUV");
    const std::vector<Vector3f> vBefore = Positions(Mesh());
    MouseEvent press = At(CentreX(), CentreY());
    m_pTool->OnMouseDown(press);
    // The mode lasts from the press to the release. In between, the frame applies its stamp to a
    // displacement kept apart from the mesh, so the vertex positions must not change yet.
    EXPECT_TRUE(m_pTool->IsDisplacementMode());
    m_pTool->PreRenderUpdate();
    EXPECT_EQ(Positions(Mesh()), vBefore) << "the mesh waits for the release";
    m_pTool->OnMouseUp(At(CentreX(), CentreY()));
    EXPECT_FALSE(m_pTool->IsDisplacementMode());
    // The octree must let go of the displacement at the release. If it kept it, the offset already
    // baked into the vertices would still be attached to later queries.
    EXPECT_EQ(m_pSphere->GetSurface()->GetOctree().GetDisplacement(), nullptr);
    EXPECT_NE(Positions(Mesh()), vBefore) << "baked at the release";
    // One undo takes back the whole baked stroke, since the mesh changed in a single step.
    m_pManager->GetActionHistory()->Undo(false);
    EXPECT_EQ(Positions(Mesh()), vBefore);
}

TEST_F(SurfaceBrushToolTest, EachApplicationReleasesItsRefinementAndLogsItsTimes)
{
    Start();
    // Start switches refinement off, so it is turned on again here, before the triangle count is
    // taken.
    m_pTool->SetEnableRefinement(true);
    xgm::DebugOutputCapture capture;
    const unsigned nTriangles = Mesh().GetTriangleCount();
    Stroke(CentreX(), CentreY(), 0.0f, 0);
    EXPECT_EQ(m_pTool->GetAppliedStampCount(), 1);
    EXPECT_FALSE(m_pTool->HoldsRefinement());
    // Refinement can split as well as collapse, so the test asks for a different count and not for
    // a larger one.
    EXPECT_NE(Mesh().GetTriangleCount(), nTriangles) << "the refinement ran";
    const std::string sLog = capture.Text();
    // The click causes one application and one release, so each timing line must appear exactly
    // once. Capturing began after Start, so nothing logged earlier is counted.
    EXPECT_EQ(CountOf(sLog, "[SurfaceBrushTool::ApplySurfaceBrush] displace mesh: "), 1u);
    EXPECT_EQ(CountOf(sLog, "[SurfaceBrushTool::ApplySurfaceBrush] refine, update octree, est normals: "), 1u);
    EXPECT_EQ(CountOf(sLog, "[SurfaceBrushTool::ApplySurfaceBrush] total time: "), 1u);
    EXPECT_EQ(CountOf(sLog, "[SurfaceBrushTool::OnMouseUp] EmitBrushStrokeChanged time: "), 1u);
    EXPECT_EQ(CountOf(sLog, "[SurfaceBrushTool::OnMouseUp] Compact time: "), 1u);
}

TEST_F(SurfaceBrushToolTest, CtrlAtThePressInvertsAndShiftSwitchesToTheSecondaryBrush)
{
    Start();
    // The vertex nearest the view's centre: pushed out by Draw2, pulled in inverted.
    const float vRadius[2] = {0.0f, 0.0f};
    (void)vRadius;
    // Both strokes hit the same mesh, the inverted one on top of the raised one, so the sum is
    // measured afresh before each.
    for (bool bCtrl : {false, true}) {
        SCOPED_TRACE(bCtrl ? "ctrl" : "plain");
        double dBefore = 0.0;
        // The sphere is centred on the origin, so an outward push lengthens a vertex's position
        // vector and a pull shortens it. The sum over all vertices shows the direction without
        // having to find the ones that were touched.
        for (const Vector3f& p : Positions(Mesh())) {
            dBefore += p.Length();
        }
        Stroke(CentreX(), CentreY(), 0.0f, 0, bCtrl);
        double dAfter = 0.0;
        for (const Vector3f& p : Positions(Mesh())) {
            dAfter += p.Length();
        }
        if (bCtrl) {
            EXPECT_LT(dAfter, dBefore);
        } else {
            EXPECT_GT(dAfter, dBefore);
        }
    }

    EXPECT_FALSE(m_pTool->IsSecondaryBrushActive());
    // Shift works as a held switch: the secondary brush is active between this event and the
    // release event, and both are reported as handled.
    EXPECT_EQ(m_pTool->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::ShiftPressed))).nCode,
              InteractionResult::Handled);
    EXPECT_TRUE(m_pTool->IsSecondaryBrushActive());
    EXPECT_EQ(m_pTool->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::ShiftReleased))).nCode,
              InteractionResult::Handled);
    EXPECT_FALSE(m_pTool->IsSecondaryBrushActive());
    // During a stroke Shift is not taken.
    m_pTool->OnMouseDown(At(CentreX(), CentreY()));
    // A brush change halfway would give one stroke two operations. The tool turns the key down
    // instead, so the stroke ends with the brush it began with.
    EXPECT_EQ(m_pTool->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::ShiftPressed))).nCode,
              InteractionResult::NotHandled);
    EXPECT_FALSE(m_pTool->IsSecondaryBrushActive());
    // Finishes the stroke, so that TearDown doesn't cancel the tool in the middle of one.
    m_pTool->PreRenderUpdate();
    m_pTool->OnMouseUp(At(CentreX(), CentreY()));
}

TEST_F(SurfaceBrushToolTest, ABrushImageModulatesTheStampBlackPressesNothingWhitePressesTheFalloff)
{
    for (unsigned char nGrey : {0, 255}) {
        SCOPED_TRACE("grey " + std::to_string(nGrey));
        Start();
        auto pImage = std::make_shared<xgm::Image>(8, 8, 1);
        // A uniform grey makes the result independent of how the image is placed or turned on the
        // brush.
        std::fill(pImage->Bytes().begin(), pImage->Bytes().end(), nGrey);
        m_pShared->SetPrimaryBrushTexture(pImage);
        // The image is set on the shared settings and not on the tool, so a textured stamp here
        // proves that the tool listened.
        EXPECT_NE(std::dynamic_pointer_cast<xgm::TexturedStampUV>(m_pTool->GetActiveStamp()), nullptr)
            << "the image reached the tool through the texture signal";
        const std::vector<Vector3f> vBefore = Positions(Mesh());
        Stroke(CentreX(), CentreY(), 0.0f, 0);
        // A black image still counts as an applied stamp. It has no effect on the vertices, which
        // the next line checks separately.
        EXPECT_EQ(m_pTool->GetAppliedStampCount(), 1);
        EXPECT_EQ(Positions(Mesh()) != vBefore, nGrey != 0);
        // Cleared while the tool is still running, so that the check below sees the tool go back
        // to a plain stamp.
        m_pShared->SetPrimaryBrushTexture(nullptr);
        EXPECT_EQ(std::dynamic_pointer_cast<xgm::TexturedStampUV>(m_pTool->GetActiveStamp()), nullptr);
        m_pManager->CancelActiveTool();
    }
}

TEST_F(SurfaceBrushToolTest, DepthMovesTheBrushAlongTheRayOrIntoTheMiddleOfAThinWall)
{
    struct Case
    {
        float fDepth;
        float fRadius;
        bool bMidpoint;  // else the hit moved by depth x radius along the ray
    };
    // The sphere is 2 thick along the central ray: a wall thinner than 2r
    // whose middle lies within depth x radius is entered in its middle.
    const Case vCases[] = {{0.0f, 0.3f, false}, {0.5f, 0.3f, false}, {-0.5f, 0.3f, false}, {0.9f, 1.2f, true},
                           {0.5f, 1.2f, false}};
    Start();
    const std::shared_ptr<xgm::BrushOperation> pOperation = m_pTool->GetPrimaryBrush();
    for (const Case& c : vCases) {
        SCOPED_TRACE("depth " + std::to_string(c.fDepth) + " radius " + std::to_string(c.fRadius));
        // The depth is written straight into the shared settings record. Setting the brush again
        // on the next line makes the tool take it up before the hover.
        m_pShared->GetSettings(pOperation).fDepth = c.fDepth;
        m_pTool->SetPrimaryBrush(pOperation->Clone());
        m_pTool->SetSize(c.fRadius);
        const MouseEvent hover = At(CentreX(), CentreY(), false);
        // A hover with no button moves the brush without starting a stroke, so the sphere stays
        // unchanged from one row to the next.
        m_pTool->OnMouseMove(hover);
        std::vector<Vector3f> vHits;
        std::vector<Vector3f> vPositions;
        std::vector<const Vector3f*> vRefs;
        m_pTool->AppendBrushIndicator(vHits, vPositions, vRefs);
        const Vector3f vHit = vHits.back();
        const Vector3f vBrush = vPositions.back();
        EXPECT_NEAR(vHit.Length(), 1.0f, 0.01f) << "the raw hit lies on the sphere";
        // At the centre the wall is 2 thick and its middle lies 1 below the hit. Radius 0.3 gives
        // 2r = 0.6, which is no thin wall. Radius 1.2 gives 2.4, which is: depth 0.9 reaches 1.08
        // and snaps to the middle, depth 0.5 reaches 0.6 and moves along the ray as usual.
        if (c.bMidpoint) {
            EXPECT_NEAR(vBrush.Length(), 0.0f, 0.02f);
        } else {
            Vector3f vRay = hover.vRayDirection;
            vRay.Normalize();
            // A negative depth moves the brush back towards the camera: -0.5 x 0.3 puts it 0.15 in
            // front of the surface.
            const Vector3f vExpected = vHit + c.fDepth * c.fRadius * vRay;
            EXPECT_NEAR((vBrush - vExpected).Length(), 0.0f, 1e-4f);
        }
    }
    m_pShared->GetSettings(pOperation).fDepth = 0.0f;
}

// ---- setters -----------------------------------------------------------------------------

TEST_F(SurfaceBrushToolTest, SettersClampActOnChangesOnlyAndOnlyWhileActiveExceptRefinement)
{
    Start();
    int nBrushSignals = 0;
    int nRefineSignals = 0;
    // The connections are declared after the counters they capture by reference, so they are
    // released first and no signal can reach a counter that has gone.
    xgm::ScopedSignalConnection a(m_pTool->GetBrushChangedSignal().Connect([&] { ++nBrushSignals; }));
    xgm::ScopedSignalConnection b(m_pTool->GetRefinementChangedSignal().Connect([&] { ++nRefineSignals; }));

    struct FloatCase
    {
        const char* pName;
        void (SurfaceBrushTool::*set)(float);
        float (SurfaceBrushTool::*get)();
        float fValue;
        float fStored;
    };
    // Each row pairs a value with what the getter must give back. Most settings clamp to [0, 1],
    // so 1.7 becomes 1 and -0.2 becomes 0. The size is held between 0.00016 and 3.2 here. Values
    // inside the range come back unchanged.
    const FloatCase vFloats[] = {
        {"refine 1.7", &SurfaceBrushTool::SetRefine, &SurfaceBrushTool::GetRefine, 1.7f, 1.0f},
        {"refine -0.2", &SurfaceBrushTool::SetRefine, &SurfaceBrushTool::GetRefine, -0.2f, 0.0f},
        {"reduce 2", &SurfaceBrushTool::SetReduce, &SurfaceBrushTool::GetReduce, 2.0f, 1.0f},
        {"refineSmooth 0.3", &SurfaceBrushTool::SetRefineSmooth, &SurfaceBrushTool::GetRefineSmooth, 0.3f, 0.3f},
        {"refineAdaptive -1", &SurfaceBrushTool::SetRefineAdaptive, &SurfaceBrushTool::GetRefineAdaptive, -1.0f,
         0.0f},
        {"strength 1.5", &SurfaceBrushTool::SetStrength, &SurfaceBrushTool::GetStrength, 1.5f, 1.0f},
        {"strength -0.2", &SurfaceBrushTool::SetStrength, &SurfaceBrushTool::GetStrength, -0.2f, 0.0f},
        {"spacing 3", &SurfaceBrushTool::SetSpacing, &SurfaceBrushTool::GetSpacing, 3.0f, 1.0f},
        {"size 100", &SurfaceBrushTool::SetSize, &SurfaceBrushTool::GetSize, 100.0f, 3.2f},
        {"size 0", &SurfaceBrushTool::SetSize, &SurfaceBrushTool::GetSize, 0.0f, 0.00016f},
        {"lazyness 0.5", &SurfaceBrushTool::SetLazyness, &SurfaceBrushTool::GetLazyness, 0.5f, 0.5f},
    };
    for (const FloatCase& c : vFloats) {
        SCOPED_TRACE(c.pName);
        (m_pTool.get()->*c.set)(c.fValue);
        EXPECT_FLOAT_EQ((m_pTool.get()->*c.get)(), c.fStored);
        // The same raw value is now set a second time. For clamped rows this shows that the
        // comparison comes after the clamping: 1.7 against a stored 1.0 must still count as
        // unchanged.
        const int nBrush = nBrushSignals;
        const int nRefine = nRefineSignals;
        (m_pTool.get()->*c.set)(c.fValue);
        EXPECT_EQ(nBrushSignals, nBrush) << "an unchanged value emits nothing";
        EXPECT_EQ(nRefineSignals, nRefine);
    }

    // NaN never equals the stored value: it is stored and announced again.
    const int nRefine = nRefineSignals;
    m_pTool->SetRefine(std::numeric_limits<float>::quiet_NaN());
    m_pTool->SetRefine(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nRefineSignals, nRefine + 2);
    EXPECT_TRUE(std::isnan(m_pTool->GetRefine()));
    // Puts an ordinary number back, so NaN does not reach the refinement in the rest of the case.
    m_pTool->SetRefine(0.5f);

    // "]" then "[" gives the radius back.
    m_pTool->SetSize(0.3f);
    m_pTool->OnKeyEvent(KeyEvent(']'));
    // The key scales by 1.1, so 0.3 becomes 0.33. The opposite key has to divide by 1.1 to return
    // to 0.3, since multiplying by 0.9 would give 0.297.
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 0.33f);
    m_pTool->OnKeyEvent(KeyEvent('['));
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 0.3f);

    // Inactive: the brush and filter setters change nothing, the refinement setters still act.
    m_pTool->Deactivate();
    const float fStrength = m_pTool->GetStrength();
    const bool bHold = m_pShared->GetHoldBoundary();
    const int nBrush = nBrushSignals;
    // Picks a value well away from the current one, so that a setter which did act would be
    // noticed.
    m_pTool->SetStrength(fStrength > 0.5f ? 0.1f : 0.9f);
    m_pTool->SetSize(0.7f);
    m_pTool->SetHoldBoundary(!bHold);
    m_pTool->SetSymmetry(!m_pTool->GetSymmetry());
    EXPECT_EQ(m_pTool->GetStrength(), fStrength);
    EXPECT_FLOAT_EQ(m_pTool->GetSize(), 0.3f);
    EXPECT_EQ(m_pShared->GetHoldBoundary(), bHold);
    EXPECT_EQ(nBrushSignals, nBrush);
    // The refinement setters are the exception: they store the value with the tool inactive too.
    m_pTool->SetRefine(0.25f);
    EXPECT_FLOAT_EQ(m_pTool->GetRefine(), 0.25f);
    m_pTool->SetEnableRefinement(true);
    EXPECT_TRUE(m_pTool->GetEnableRefinement());
    // The tool is active again before TearDown cancels it through the manager.
    m_pTool->Activate();
}

TEST_F(SurfaceBrushToolTest, ASliderDragEndingWhereItBeganLeavesNoHistoryNode)
{
    Start();
    const uint32_t nHistory = m_pManager->GetActionHistory()->GetSize();
    const float fStrength = m_pTool->GetStrength();
    m_pTool->SetStrength(fStrength * 0.5f);
    m_pTool->SetStrength(fStrength);
    // The end of the interaction compares the final value with the one at its beginning, not
    // whether something changed on the way. The two checkpoints that follow cover the groups this
    // case leaves alone, which must not add a node either.
    m_pTool->OnInteractionCompleted();
    m_pTool->GetParameterSet()->NotifyPotentialStateCheckpoint("IMeshRefinement");
    m_pTool->GetParameterSet()->NotifyPotentialStateCheckpoint("IBrushFilterProp");
    EXPECT_EQ(m_pManager->GetActionHistory()->GetSize(), nHistory);
}

// ---- the symmetry plane ---------------------------------------------------------------------

TEST_F(SurfaceBrushToolTest, TheMirrorPlaneTurnsMovesAndMirrorsTheStamp)
{
    Start();
    // (-1, 0, 0) is a half turn of the reference normal (+X) about a perpendicular axis.
    m_pTool->SetMirrorPlaneNormal(Vector3f(-1, 0, 0));
    const Wm4::Matrix3f mTurn = m_pTool->ITransformable_GetRotation();
    // A rotation by angle t has trace 1 + 2 cos t, which is -1 for a half turn. A plain mirror in
    // x would have trace 1, so this also proves a true rotation. Many perpendicular axes would do,
    // so the axis itself is not checked.
    EXPECT_NEAR(mTurn(0, 0) + mTurn(1, 1) + mTurn(2, 2), -1.0f, 1e-5f) << "trace of a half turn";
    const Vector3f vTurned = mTurn * Vector3f(1, 0, 0);
    EXPECT_NEAR(vTurned.X(), -1.0f, 1e-5f);
    EXPECT_NEAR(m_pTool->GetMirrorPlaneNormal().X(), -1.0f, 1e-5f);
    m_pTool->ResetSymmetryPlane();
    EXPECT_NEAR(m_pTool->GetMirrorPlaneNormal().X(), 1.0f, 1e-6f);

    // Origin moves within sqrt(FLT_EPSILON) are ignored.
    m_pTool->ITransformable_SetOrigin(Vector3f(0.0003f, 0, 0));
    // The square root of FLT_EPSILON is about 0.000345, so a move of 0.0003 is dropped while the
    // 0.001 below is taken and stored exactly.
    EXPECT_EQ(m_pTool->ITransformable_GetOrigin(), Vector3f(0, 0, 0));
    m_pTool->ITransformable_SetOrigin(Vector3f(0.001f, 0, 0));
    EXPECT_EQ(m_pTool->ITransformable_GetOrigin(), Vector3f(0.001f, 0, 0));
    // The way back is again 0.001, above the limit, so the plane really returns to x = 0, as the
    // mirror checks below require.
    m_pTool->ITransformable_SetOrigin(Vector3f(0, 0, 0));

    // With symmetry and the plane x = 0 a stamp right of the centre has its
    // mirror at the surface point nearest (-x, y, z), frame axes reflected.
    m_pTool->SetSymmetry(true);
    m_pTool->OnMouseMove(At(CentreX() + 15.0f, CentreY() - 5.0f, false));
    // The regions are built by the frame, not by the hover itself, so reading them earlier would
    // give old ones.
    m_pTool->PreRenderUpdate();
    // Entry 0 belongs to the pointer and entry 1 to its mirror image. This is a reference into the
    // tool, so it is read completely before symmetry is switched off at the end.
    const std::vector<SurfaceBrushTool::ROI>& vROIs = m_pTool->GetROIs();
    ASSERT_EQ(vROIs.size(), 2u);
    const Vector3f p = vROIs[0].vBrushPoint;
    const Vector3f q = vROIs[1].vBrushPoint;
    // On the plane itself the point and its mirror image would coincide, and the comparisons below
    // would prove nothing.
    EXPECT_GT(std::fabs(p.X()), 0.05f) << "off the plane";
    // The mirrored point is moved to the nearest surface point, so it gets a looser tolerance than
    // the axes, which are simply reflected.
    EXPECT_NEAR(q.X(), -p.X(), 1e-3f);
    EXPECT_NEAR(q.Y(), p.Y(), 1e-3f);
    EXPECT_NEAR(q.Z(), p.Z(), 1e-3f);
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        const Vector3f a = vROIs[0].frame.GetAxis(nAxis);
        const Vector3f b = vROIs[1].frame.GetAxis(nAxis);
        // Reflecting flips the x component of all three axes, so the mirrored frame has the
        // opposite handedness to the first. Code that takes it for a pure rotation would go wrong.
        EXPECT_NEAR(b.X(), -a.X(), 1e-5f) << "axis " << nAxis;
        EXPECT_NEAR(b.Y(), a.Y(), 1e-5f) << "axis " << nAxis;
        EXPECT_NEAR(b.Z(), a.Z(), 1e-5f) << "axis " << nAxis;
    }
    EXPECT_FALSE(vROIs[1].vROIVertices.empty());
    m_pTool->SetSymmetry(false);
}

// ---- the tool UI ------------------------------------------------------------------------------

TEST_F(SurfaceBrushToolTest, TheUIKeysToggleTheOptionsAndLowerCaseSReachesTheTool)
{
    Start();
    auto pUI = std::make_shared<SurfaceBrushToolUI>();
    // This UI belongs to the case and is not the one the input handler made, so the case also
    // shuts it down.
    pUI->BindToTool(m_pTool, m_pManager);
    struct KeyCase
    {
        char c;
        const char* pParameter;
    };
    // The upper and lower case keys come in pairs, and each key press toggles, so after a pair the
    // option is back where it started.
    const KeyCase vKeys[] = {{'R', IMeshRefinement::kEnableRefinement}, {'r', IMeshRefinement::kEnableRefinement},
                             {'B', IBrushFilterProp::kHoldBoundary},    {'b', IBrushFilterProp::kHoldBoundary},
                             {'G', IBrushFilterProp::kPreserveGroups},  {'g', IBrushFilterProp::kPreserveGroups},
                             {'E', IBrushFilterProp::kRestrictToGroup}, {'e', IBrushFilterProp::kRestrictToGroup}};
    for (const KeyCase& k : vKeys) {
        SCOPED_TRACE(std::string(1, k.c));
        bool bBefore = false;
        // The call returns false for a name the parameter set does not know, so a renamed
        // parameter stops the case here and doesn't look like a toggle that failed.
        ASSERT_TRUE(m_pTool->GetParameterSet()->GetBooleanValue(k.pParameter, bBefore));
        EXPECT_EQ(pUI->OnKeyEvent(KeyEvent(k.c)).nCode, InteractionResult::Handled);
        bool bAfter = false;
        m_pTool->GetParameterSet()->GetBooleanValue(k.pParameter, bAfter);
        EXPECT_NE(bAfter, bBefore);
    }
    const bool bSymmetry = m_pTool->GetSymmetry();
    // The lower case s is passed on to the tool and comes back unhandled, while the upper case S
    // is taken by the UI and toggles symmetry.
    EXPECT_EQ(pUI->OnKeyEvent(KeyEvent('s')).nCode, InteractionResult::NotHandled) << "the tool has no use for s";
    EXPECT_EQ(m_pTool->GetSymmetry(), bSymmetry);
    EXPECT_EQ(pUI->OnKeyEvent(KeyEvent('S')).nCode, InteractionResult::Handled);
    EXPECT_NE(m_pTool->GetSymmetry(), bSymmetry);
    pUI->Shutdown();
}

// A draw operation that asks for its own stamp to weight the refinement.
class StampWeightedDrawOpUV : public xgm::Draw2OpUV
{
public:
    // The tool reads this flag to choose the refinement stamp. Everything else, the displacement
    // included, is inherited from Draw2OpUV.
    bool IsRemeshOnly() const override { return true; }
};

TEST_F(SurfaceBrushToolTest, AnOperationAskingForItsStampWeightsTheRefinementWithIt)
{
    Start();
    m_pTool->SetSize(0.2f);
    const std::shared_ptr<xgm::ScalarStampUV> pWider = m_pTool->GetRefinementStamp();
    ASSERT_NE(pWider, nullptr);
    EXPECT_NE(pWider, m_pTool->GetActiveStamp()) << "the wider falloff by default";
    // By default the refinement reaches half as far again as the brush: size 0.2 gives a shape
    // parameter of 0.3.
    EXPECT_NEAR(pWider->GetShapeParameter(), 0.2f * 1.5f, 1e-6f);
    m_pTool->SetPrimaryBrush(std::make_shared<StampWeightedDrawOpUV>());
    // Compares the pointers: it has to be the same stamp object and not an equal copy.
    EXPECT_EQ(m_pTool->GetRefinementStamp(), m_pTool->GetActiveStamp());
}

TEST_F(SurfaceBrushToolTest, PTakesTheMeshColourUnderTheBrushAndIsHandled)
{
    // Red on the right half of the sphere, blue on the left.
    xgm::VFTriangleMesh& mesh = Mesh();
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        Vector3f p;
        mesh.GetVertex(vID, p);
        // Vertices at exactly x = 0 turn blue. The samples are taken 15 pixels to either side,
        // away from the seam, where the colours would blend across a triangle.
        mesh.SetVertexColor(vID, p.X() > 0.0f ? Wm4::Vector4f(1, 0, 0, 1) : Wm4::Vector4f(0, 0, 1, 1));
    }
    Start();
    auto pUI = std::make_shared<SurfaceBrushToolUI>();
    pUI->BindToTool(m_pTool, m_pManager);
    struct Case
    {
        float dx;
        char c;
    };
    // The last row returns to red after blue, so a colour that was picked once and then stuck
    // would show up.
    const Case cases[] = {{15.0f, 'P'}, {-15.0f, 'p'}, {15.0f, 'p'}};
    for (const Case& c : cases) {
        const MouseEvent at = At(CentreX() + c.dx, CentreY(), false);
        // The key event carries no position, so the pick uses the place of this last hover.
        pUI->OnMouseMove(at);
        EXPECT_EQ(pUI->OnKeyEvent(KeyEvent(c.c)).nCode, InteractionResult::Handled);
        // Red where the ray meets the sphere at positive x, else blue.
        const float fHitX =
            at.vRayOrigin.X() + at.vRayDirection.X() * (at.vRayOrigin.Z() - 1.0f) / -at.vRayDirection.Z();
        // Only the sign of the hit's x matters, so the ray is cut with the plane z = 1 instead of
        // the sphere. The ray starts at x = 0, so the sign is the same for both, and the
        // direction's length cancels out.
        const int nChannel = fHitX > 0.0f ? 0 : 2;
        const Wm4::Vector4f vColor = m_pTool->GetBrushColor();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(vColor[k], k == nChannel ? 1.0f : 0.0f, 1e-4f) << c.dx << " channel " << k;
        }
    }
    pUI->Shutdown();
}

TEST_F(SurfaceBrushToolTest, WhileThePlaneIsEditedNoEventReachesTheToolAndTheGizmoShows)
{
    Start();
    // Takes the UI that the input handler made for the tool, since the frames drawn below work
    // with that one and a UI built here would not get the gizmo.
    auto pUI = std::dynamic_pointer_cast<SurfaceBrushToolUI>(
        MainContext()->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
    ASSERT_NE(pUI, nullptr);
    m_pShared->SetEditingSymmetryPlane(true);
    // The gizmo appears while a frame is drawn and not when the flag is set. For the same reason
    // another frame is needed further down before it is gone.
    Frame();
    ASSERT_NE(pUI->GetPlaneWidget(), nullptr) << "the tool's 3D pass shows the gizmo";
    const std::vector<Vector3f> vBefore = Positions(Mesh());
    // The events go through the UI, which is where they are held back. Calling the tool directly
    // would start a stroke.
    pUI->OnMouseDown(At(CentreX(), CentreY()));
    m_pTool->PreRenderUpdate();
    pUI->OnMouseUp(At(CentreX(), CentreY()));
    EXPECT_FALSE(m_pTool->IsStrokeActive());
    EXPECT_EQ(Positions(Mesh()), vBefore) << "no stroke while editing";
    const float fSize = m_pTool->GetSize();
    // Outside editing this key enlarges the brush, so an unchanged size shows that the key did not
    // get through.
    EXPECT_EQ(pUI->OnKeyEvent(KeyEvent(']')).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(m_pTool->GetSize(), fSize);
    // This key ends the editing: it clears the shared flag, and the next frame then removes the
    // gizmo.
    pUI->OnKeyEvent(KeyEvent('A'));
    EXPECT_FALSE(m_pShared->IsEditingSymmetryPlane());
    Frame();
    EXPECT_EQ(pUI->GetPlaneWidget(), nullptr);
}

TEST_F(SurfaceBrushToolTest, TheSculptedSphereIsDrawnByTheToolWithItsSymmetryPlane)
{
    Start();
    const test::Pixels during = Frame();
    // The object the tool owns is still on screen: the middle pixel is the
    // sphere's, not the background's.
    EXPECT_FALSE(test::Near(during.At(Width / 2, Height / 2), during.At(2, 2), 8));
    Renderer* pRenderer = m_pViewScene->GetRenderer();
    m_pTool->SetSymmetry(true);
    Frame();
    // The tool turns the renderer's flag on for its own pass and must turn it off again, or the
    // plane would also show up in whatever is drawn next.
    EXPECT_FALSE(pRenderer->m_bDrawSymmetryPlane) << "switched off again after the pass";
    EXPECT_TRUE(pRenderer->GetShowBoundaryEdges());
}

}  // namespace
}  // namespace fc
