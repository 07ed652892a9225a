// The interior-surface tool's UI caches and its renderer against the GL
// recorder: a group split in two regions maps to the region found last, two
// groups meeting along two loops keep the first loop only; the target drawn
// through the x-ray program in the error colour before any result, with
// "xray_min_transparency" at 0.3 only while it is drawn once a result exists;
// the current surface in the highlight colour; the border loops in the
// colours of their modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ComplexTestUtil.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/solid/CreateInteriorSurfaceToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/toolui/solid/CreateInteriorSurfaceToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "sg/MeshDrawOptions.h"

namespace fc {
namespace {

// Names a border by the IDs of the two groups that meet there, the smaller first in these tests:
// Key(1, 2), Key(2, 3).
typedef CreateInteriorSurfaceTool::SurfaceKey Key;

/// The tool, active, on a sphere painted band by band (no tool manager: the
/// surfaces are computed directly).
std::shared_ptr<CreateInteriorSurfaceTool> ActiveTool(const std::vector<unsigned>& vBands)
{
    // The target must be set before Activate, which computes the regions and borders the tests
    // read. The bands run from the top pole (z = 1) down to the bottom one: with {3, 3, 2, 2, 2,
    // 2, 1, 1} group 3 is at the top and group 1 at the bottom.
    auto pTool = std::make_shared<CreateInteriorSurfaceTool>();
    pTool->SetTargetObject(test::MeshObjectOf(test::BandedSphere(vBands)));
    pTool->Activate();
    return pTool;
}

// ---- the UI's caches ---------------------------------------------------------------------------

TEST(CreateInteriorSurfaceToolUITest, AGroupInTwoRegionsMapsToTheRegionFoundLast)
{
    // Group 1 at both poles, group 2 between.
    auto pTool = ActiveTool({1, 1, 2, 2, 2, 2, 1, 1});
    CreateInteriorSurfaceToolUI ui;
    // Binding fills the region and border caches from the tool, so the tool has to be active by
    // then.
    ui.BindToTool(pTool, nullptr);
    const auto& vRegions = ui.GetRegions();
    // The two polar caps of group 1 and the belt of group 2 between them.
    ASSERT_EQ(vRegions.size(), 3u);
    // The loop runs without a break, so a later region of group 1 replaces an earlier one.
    int nLastOfGroup1 = -1;
    for (size_t j = 0; j < vRegions.size(); ++j) {
        if (vRegions[j].nGroupID == 1) {
            nLastOfGroup1 = static_cast<int>(j);
        }
    }
    for (const auto& region : vRegions) {
        int nIndex = -1;
        // Picks by one triangle of the region. The lookup goes from the triangle to its group and
        // from there to a single region, so a triangle of either cap yields the cap found last,
        // not necessarily the one it lies in.
        const std::vector<unsigned>* pPicked = ui.PickRegion(region.vTriangles.front(), nIndex);
        ASSERT_NE(pPicked, nullptr);
        if (region.nGroupID == 1) {
            EXPECT_EQ(nIndex, nLastOfGroup1);
        }
        // Compares addresses: the picked list is the one in the cache at the returned index, not a
        // copy.
        EXPECT_EQ(pPicked, &vRegions[static_cast<size_t>(nIndex)].vTriangles);
    }
    ui.Shutdown();
}

// The belt touches both caps, so groups 1 and 2 meet along two circles with the same key. The
// cache keeps one entry per key.
TEST(CreateInteriorSurfaceToolUITest, TwoGroupsMeetingAlongTwoLoopsCacheOnlyTheFirst)
{
    auto pTool = ActiveTool({1, 1, 2, 2, 2, 2, 1, 1});
    CreateInteriorSurfaceToolUI ui;
    ui.BindToTool(pTool, nullptr);
    const auto& vBoundaries = ui.GetBoundaries();
    ASSERT_EQ(vBoundaries.size(), 1u);
    EXPECT_EQ(vBoundaries[0].pair, Key(1, 2));
    // The cached loop is the first one the first region's loops give.
    const auto& vRegions = ui.GetRegions();
    // A set, because membership is asked for many triangles below.
    const std::set<unsigned> firstRegion(vRegions[0].vTriangles.begin(), vRegions[0].vTriangles.end());
    const xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
    std::vector<unsigned> vTris;
    for (unsigned vID : vBoundaries[0].vLoop) {
        // Each vertex starts with an empty list, so triangles of the vertex before it cannot count
        // for this one.
        vTris.clear();
        mesh.GetVertexTriangles(vID, vTris, false);
        // Every vertex of the cached loop must touch at least one triangle of region 0, which
        // places the loop on that region's rim.
        EXPECT_TRUE(std::any_of(vTris.begin(), vTris.end(), [&](unsigned t) { return firstRegion.count(t) != 0; }));
    }
    ui.Shutdown();
}

// Neighbouring vertices of a border loop span an edge with group 1 on one side and group 2 on the
// other, so the first two are enough to ask for the pair.
TEST(CreateInteriorSurfaceToolUITest, TheEdgePairPutsAMissingSideSecond)
{
    auto pTool = ActiveTool({1, 1, 1, 1, 2, 2, 2, 2});
    xgm::VFTriangleMesh& mesh = *pTool->GetTargetObject()->GetSurface()->GetMesh();
    const auto& vLoops = pTool->GetInteriorSurfaceOperator()->GetBoundaries()[0].m_vLoops;
    ASSERT_FALSE(vLoops.empty());
    EXPECT_EQ(CreateInteriorSurfaceToolUI::GetEdgeGroupPair(mesh, vLoops[0][0], vLoops[0][1]), Key(1, 2));
}

/// The UI bound to an active tool in a tools context with a camera; rays are
/// cast from outside the unit sphere straight at a point on it.
class InteriorUIRig
{
public:
    // Sets up in order of dependence: the context gives the manager, the manager gets the camera,
    // the tool gets the manager and its target before it is activated, and the UI is bound last to
    // the active tool.
    explicit InteriorUIRig(const std::vector<unsigned>& vBands)
    {
        m_pContext->Initialize();
        m_pManager = m_pContext->GetToolManager();
        auto pCamera = std::make_shared<xgm::Camera>();
        pCamera->SetViewport(0, 0, 800, 600);
        m_pManager->SetCamera(pCamera);
        m_pTool = std::make_shared<CreateInteriorSurfaceTool>();
        m_pTool->SetToolManager(m_pManager);
        m_pTool->SetTargetObject(test::MeshObjectOf(test::BandedSphere(vBands)));
        m_pTool->Activate();
        m_UI.BindToTool(m_pTool, m_pManager);
    }
    // The destructor body runs before any member is destroyed, so the UI shuts down while the
    // tool, the manager and the context still exist.
    ~InteriorUIRig() { m_UI.Shutdown(); }

    /// A ray at the point p of the sphere (or, with bMiss, pointing away).
    static MouseEvent At(const Wm4::Vector3f& p, bool bMiss = false)
    {
        MouseEvent event;
        event.bLeft = true;
        event.bRayValid = true;
        // Normalising lets p lie a little inside the sphere, as the midpoint of an edge does; the
        // ray towards the centre still passes through it. For p = (0, 0, -1) the ray starts at (0,
        // 0, -3) and runs along (0, 0, 1), so it meets the bottom pole first. A miss starts at the
        // same place and points outwards.
        Wm4::Vector3f vDirection = p;
        vDirection.Normalize();
        event.vRayOrigin = vDirection * 3.0f;
        event.vRayDirection = bMiss ? vDirection : -vDirection;
        return event;
    }
    /// A point of the first loop of the operator's border k.
    Wm4::Vector3f OnBorder(size_t k) const
    {
        // The result is the middle of the loop's first edge. k must be a valid border index whose
        // first loop has two vertices or more; nothing is checked here.
        const auto& vLoop = m_pTool->GetInteriorSurfaceOperator()->GetBoundaries()[k].m_vLoops[0];
        Wm4::Vector3f a, b;
        const xgm::VFTriangleMesh& mesh = *m_pTool->GetTargetObject()->GetSurface()->GetMesh();
        mesh.GetVertex(vLoop[0], a);
        mesh.GetVertex(vLoop[1], b);
        return (a + b) * 0.5f;
    }
    // Press and release are separate events, so that a test can press on a border and let go
    // beside the object.
    void Click(const MouseEvent& down, const MouseEvent& up)
    {
        m_UI.OnMouseDown(down);
        m_UI.OnMouseUp(up);
    }
    void DoubleClick(const MouseEvent& event)
    {
        // A double click arrives as a complete click followed by the second press and release. The
        // first click therefore takes effect too: on a border, it is already current when the fill
        // toggles.
        Click(event, event);
        m_UI.OnMouseDoubleClick(event);
        m_UI.OnMouseDoubleClickUp(event);
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<CreateInteriorSurfaceTool> m_pTool;
    CreateInteriorSurfaceToolUI m_UI;
};

// Works on the border at index 1 with the full chain of events: miss, press without release on the
// object, hover, click and double clicks.
TEST(CreateInteriorSurfaceToolUITest, AClickOnABorderMakesItCurrentAndADoubleClickTogglesItsFill)
{
    InteriorUIRig rig({3, 3, 2, 2, 2, 2, 1, 1});
    const auto& vBoundaries = rig.m_pTool->GetInteriorSurfaceOperator()->GetBoundaries();
    ASSERT_EQ(vBoundaries.size(), 2u);
    // Copied, so the key stays as it was while the tool is changed below.
    const Key second = vBoundaries[1].m_boundaryID;

    // A miss is not handled: the camera may take it.
    EXPECT_EQ(rig.m_UI.OnMouseDown(InteriorUIRig::At(rig.OnBorder(1), true)).nCode, InteractionResult::NotHandled);
    // Pressed on the border, released off the object: nothing.
    rig.Click(InteriorUIRig::At(rig.OnBorder(1)), InteriorUIRig::At(rig.OnBorder(1), true));
    // -1 means that no border is current; the press alone must not change that.
    EXPECT_EQ(rig.m_pTool->GetCurrentSurfaceIndex(), -1);
    // Hover shows the border.
    rig.m_UI.OnMouseMove(InteriorUIRig::At(rig.OnBorder(1)));
    // GetHoveredBoundary writes an index into the UI's own cache, not the operator's list, which
    // is why it is looked up in m_UI.GetBoundaries().
    int nHovered = -1;
    EXPECT_NE(rig.m_UI.GetHoveredBoundary(nHovered), nullptr);
    EXPECT_EQ(rig.m_UI.GetBoundaries()[static_cast<size_t>(nHovered)].pair, second);

    rig.Click(InteriorUIRig::At(rig.OnBorder(1)), InteriorUIRig::At(rig.OnBorder(1)));
    // The tool's index and the operator's selected border have to move together.
    EXPECT_EQ(rig.m_pTool->GetCurrentSurfaceIndex(), 1);
    EXPECT_EQ(rig.m_pTool->GetInteriorSurfaceOperator()->GetSelectedBoundary(), second);

    rig.DoubleClick(InteriorUIRig::At(rig.OnBorder(1)));
    // The mode goes from 0 (none) to 1 (fill) and back to 0 with the next double click. From an
    // offset, mode 2, it goes to 1 as well, not to 0.
    EXPECT_EQ(rig.m_pTool->GetSurfaceMode(second), 1);
    rig.DoubleClick(InteriorUIRig::At(rig.OnBorder(1)));
    EXPECT_EQ(rig.m_pTool->GetSurfaceMode(second), 0);
    // An offset border turns into a fill.
    rig.m_pTool->SetSurfaceMode(second, 2);
    rig.DoubleClick(InteriorUIRig::At(rig.OnBorder(1)));
    EXPECT_EQ(rig.m_pTool->GetSurfaceMode(second), 1);
}

// The side of the pair on which the group stands decides the mode: the first group gets offset
// mode 2, the second mode 3. Group 1 in (1, 2) gives 2 and group 3 in (2, 3) gives 3.
TEST(CreateInteriorSurfaceToolUITest, ADoubleClickOnARegionMakesItsGroupAShellOnItsSide)
{
    InteriorUIRig rig({3, 3, 2, 2, 2, 2, 1, 1});
    const auto& vBoundaries = rig.m_pTool->GetInteriorSurfaceOperator()->GetBoundaries();
    ASSERT_EQ(vBoundaries.size(), 2u);
    ASSERT_EQ(vBoundaries[0].m_boundaryID, Key(1, 2));
    ASSERT_EQ(vBoundaries[1].m_boundaryID, Key(2, 3));
    struct Case
    {
        // fZ is the height of the pole to aim at, pair the border that belongs to the group there,
        // and nMode the mode expected after the double click.
        float fZ;
        unsigned nGroup;
        Key pair;
        int nMode;
    };
    // The bottom pole is group 1, first of (1, 2); the top pole group 3,
    // second of (2, 3).
    for (const Case& c : {Case{-1.0f, 1, Key(1, 2), 2}, Case{1.0f, 3, Key(2, 3), 3}}) {
        SCOPED_TRACE(c.nGroup);
        // Sets both borders to none, so the second case does not start with what the first one
        // left.
        rig.m_pTool->SetSurfaceModes({{Key(1, 2), 0}, {Key(2, 3), 0}});
        const MouseEvent pole = InteriorUIRig::At(Wm4::Vector3f(0.0f, 0.0f, c.fZ));
        // Moves the mouse there first, because the hovered region is read before any click.
        rig.m_UI.OnMouseMove(pole);
        int nRegion = -1;
        ASSERT_NE(rig.m_UI.GetHoveredRegion(nRegion), nullptr);
        EXPECT_EQ(rig.m_UI.GetRegions()[static_cast<size_t>(nRegion)].nGroupID, static_cast<int>(c.nGroup));
        // A single click on a region does nothing.
        rig.Click(pole, pole);
        // A click on a border selects it, while on a region only the double click acts; the mode
        // is still 0 here.
        EXPECT_EQ(rig.m_pTool->GetSurfaceMode(c.pair), 0);
        rig.DoubleClick(pole);
        EXPECT_EQ(rig.m_pTool->GetSurfaceMode(c.pair), c.nMode);
    }
}

// ---- the renderer --------------------------------------------------------------------------------

/// What the renderer had set at each mesh draw.
struct MeshDraw
{
    // Used for its address only, to tell which mesh was drawn.
    const xgm::VFTriangleMesh* pMesh;
    Wm4::Vector4f color;
    bool bXRayOnTop;
    float fMinTransparency;
    // The renderer's own switch for forcing group colours, while the next two come from the
    // options of the single draw and are false when it passes none.
    bool bGroupColors;
    bool bNoGroupColors;
    bool bNoVertexColors;
    bool bWireframe;
};

// Takes the place of the real mesh drawing: DrawMesh stores the arguments and the state at that
// moment and draws nothing. The captured x-ray values show whether the x-ray program was on for
// just this mesh.
class MeshDrawRecorder : public test::StateRecordingRenderer
{
public:
    MeshDrawRecorder() : test::StateRecordingRenderer(std::make_shared<xgm::Camera>()) {}
    void DrawMesh(const xgm::VFTriangleMesh* pMesh, const Wm4::Vector4f& color, const xgm::BitSet*, bool,
                  const MeshDrawOptions* pOptions) override
    {
        const test::DrawState s = Capture();
        m_vMeshDraws.push_back({pMesh, color, s.bXRayOnTop, s.fMinTransparency, m_bForceGroupColors,
                                pOptions != nullptr && pOptions->bNoGroupColors,
                                pOptions != nullptr && pOptions->bNoVertexColors, m_bDrawWireframe});
    }
    std::vector<MeshDraw> m_vMeshDraws;
};

class CreateInteriorSurfaceToolRendererTest : public test::RecordingGLTest
{
protected:
    // Makes a fresh renderer with a real MeshSORenderer for the target, so drawing the target ends
    // in MeshDrawRecorder::DrawMesh like any other mesh. The tool must already have its target
    // object.
    std::shared_ptr<CreateInteriorSurfaceToolRenderer> RendererFor(const std::shared_ptr<CreateInteriorSurfaceTool>& pTool)
    {
        return std::make_shared<CreateInteriorSurfaceToolRenderer>(
            pTool, std::make_shared<MeshSORenderer>(pTool->GetTargetObject()));
    }
    /// The loops' line colours in drawing order.
    std::vector<std::array<float, 4>> LoopColors() const
    {
        std::vector<std::array<float, 4>> vColors;
        for (const auto& batch : m_Rec.Batches()) {
            // Keeps only line loops, leaving out the points of the current border, and skips empty
            // batches, which have no first vertex to read a colour from.
            if (batch.eMode == GL_LINE_LOOP && !batch.vVertices.empty()) {
                vColors.push_back(batch.vVertices.front().color);
            }
        }
        return vColors;
    }

    MeshDrawRecorder m_Renderer;
};

// Aborting the operator leaves the tool without a result, so the target is the only mesh drawn.
// Wireframe is on beforehand to show that it is off for this draw and on again afterwards.
TEST_F(CreateInteriorSurfaceToolRendererTest, BeforeAResultTheTargetDrawsInTheErrorColourThroughTheXRayProgram)
{
    auto pTool = ActiveTool({1, 1, 1, 1, 2, 2, 2, 2});
    pTool->GetInteriorSurfaceOperator()->Abort();  // a failed or cancelled computation
    ASSERT_EQ(pTool->GetResult(), nullptr);
    m_Renderer.m_bDrawWireframe = true;
    RendererFor(pTool)->Render(&m_Renderer);
    ASSERT_EQ(m_Renderer.m_vMeshDraws.size(), 1u);
    const MeshDraw& draw = m_Renderer.m_vMeshDraws[0];
    EXPECT_EQ(draw.pMesh, pTool->GetTargetObject()->GetSurface()->GetMesh());
    EXPECT_EQ(draw.color, m_Renderer.m_ErrorColor);
    EXPECT_TRUE(draw.bXRayOnTop);
    EXPECT_TRUE(draw.bNoGroupColors);
    EXPECT_TRUE(draw.bNoVertexColors);
    EXPECT_FALSE(draw.bWireframe);
    EXPECT_TRUE(m_Renderer.m_bDrawWireframe) << "the wireframe state comes back";
    EXPECT_EQ(m_Renderer.OverrideStackDepth(), 0u);
}

// Three draws are expected: the target first, then the two surfaces. The border at index 1 is made
// current so that one surface of each kind is seen.
TEST_F(CreateInteriorSurfaceToolRendererTest, WithAResultTheMinimumTransparencyIsPointThreeOnlyForTheTarget)
{
    auto pTool = ActiveTool({3, 3, 2, 2, 2, 2, 1, 1});
    pTool->AutoGenerate();
    pTool->SetCurrentSurfaceIndex(1);
    const auto* pSurfaces = pTool->GetResult();
    ASSERT_NE(pSurfaces, nullptr);
    ASSERT_EQ(pSurfaces->size(), 2u);
    const Key current = pTool->GetInteriorSurfaceOperator()->GetSelectedBoundary();
    // Both switches are noted before the frame, since the renderer changes them on the way and has
    // to give back these values, whatever they were.
    const bool bGroupColors = m_Renderer.m_bForceGroupColors;
    const bool bNoVertexColors = m_Renderer.m_bNoVertexColors;

    RendererFor(pTool)->Render(&m_Renderer);
    ASSERT_EQ(m_Renderer.m_vMeshDraws.size(), 3u);
    const MeshDraw& target = m_Renderer.m_vMeshDraws[0];
    EXPECT_EQ(target.pMesh, pTool->GetTargetObject()->GetSurface()->GetMesh());
    EXPECT_TRUE(target.bXRayOnTop);
    EXPECT_FLOAT_EQ(target.fMinTransparency, 0.3f);
    EXPECT_EQ(target.color, m_Renderer.m_MainColor);
    float fAfter = 0.0f;
    m_Renderer.m_pXRay->GetFloatParameter("xray_min_transparency", fAfter);
    // 0.35 is the value the program holds outside the target's draw, so a frame that left 0.3
    // behind would fail here.
    EXPECT_FLOAT_EQ(fAfter, 0.35f);

    // The surfaces in pair order: the current one in the highlight colour.
    size_t k = 1;
    // k starts at 1 because draw 0 is the target; from there on the draws follow the order of the
    // container.
    for (const auto& entry : *pSurfaces) {
        const MeshDraw& draw = m_Renderer.m_vMeshDraws[k++];
        EXPECT_EQ(draw.pMesh, entry.second.m_surface.GetMesh());
        EXPECT_FALSE(draw.bXRayOnTop);
        // Group colours would hide the highlight, so they are off for the current surface and on
        // for the others.
        if (entry.first == current) {
            EXPECT_EQ(draw.color, m_Renderer.m_SelectionColor);
            EXPECT_FALSE(draw.bGroupColors);
        } else {
            EXPECT_EQ(draw.color, m_Renderer.m_MainColor);
            EXPECT_TRUE(draw.bGroupColors);
        }
    }
    EXPECT_EQ(m_Renderer.m_bForceGroupColors, bGroupColors);
    EXPECT_EQ(m_Renderer.m_bNoVertexColors, bNoVertexColors);
    EXPECT_EQ(m_Renderer.OverrideStackDepth(), 0u);
}

// Goes through outdated, computed and outdated again. Without a valid result a pass draws one
// mesh, with one it draws three, and only PreRenderUpdate may turn the operator valid.
TEST_F(CreateInteriorSurfaceToolRendererTest, TheUpdateStepComputesTheSurfacesAndThePassesComputeNothing)
{
    auto pTool = ActiveTool({3, 3, 2, 2, 2, 2, 1, 1});
    const auto* pOperator = pTool->GetInteriorSurfaceOperator().get();
    // Asks for a fill on both borders, which needs surfaces that do not exist yet; hence the
    // operator is invalid until the update step.
    pTool->SetSurfaceModes({{Key(1, 2), 1}, {Key(2, 3), 1}});
    ASSERT_FALSE(pOperator->IsValid());
    const auto pRenderer = RendererFor(pTool);

    // A pass before the update step: the target as before a result, and
    // still nothing computed.
    pRenderer->Render(&m_Renderer);
    pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_FALSE(pOperator->IsValid());
    EXPECT_EQ(pTool->GetPreview(), nullptr);
    ASSERT_EQ(m_Renderer.m_vMeshDraws.size(), 1u);
    EXPECT_EQ(m_Renderer.m_vMeshDraws[0].color, m_Renderer.m_ErrorColor);

    pTool->PreRenderUpdate();
    ASSERT_TRUE(pOperator->IsValid());
    const auto* pSurfaces = pTool->GetPreview();
    ASSERT_NE(pSurfaces, nullptr);
    ASSERT_EQ(pSurfaces->size(), 2u);
    // Empties the log so that each count below stands for a single pass.
    m_Renderer.m_vMeshDraws.clear();
    pRenderer->Render(&m_Renderer);
    ASSERT_EQ(m_Renderer.m_vMeshDraws.size(), 3u);
    EXPECT_EQ(m_Renderer.m_vMeshDraws[0].color, m_Renderer.m_MainColor);
    size_t k = 1;
    for (const auto& entry : *pSurfaces) {
        EXPECT_EQ(m_Renderer.m_vMeshDraws[k++].pMesh, entry.second.m_surface.GetMesh());
    }

    // A change of mode puts the surfaces out of date: the next pass draws the
    // target alone and computes nothing until the next update step.
    pTool->SetSurfaceMode(Key(1, 2), 0);
    m_Renderer.m_vMeshDraws.clear();
    pRenderer->Render(&m_Renderer);
    EXPECT_FALSE(pOperator->IsValid());
    EXPECT_EQ(m_Renderer.m_vMeshDraws.size(), 1u);
    pTool->PreRenderUpdate();
    EXPECT_TRUE(pOperator->IsValid());
}

// Tries the modes 0 to 3 on the first border while the second stays at 0, so every pass also shows
// that a colour does not spill over to the other loop.
TEST_F(CreateInteriorSurfaceToolRendererTest, LoopsTakeTheColourOfTheirModeAndOffsetSecondIsGreenLikeOffsetFirst)
{
    auto pTool = ActiveTool({3, 3, 2, 2, 2, 2, 1, 1});
    const auto& vBoundaries = pTool->GetInteriorSurfaceOperator()->GetBoundaries();
    ASSERT_EQ(vBoundaries.size(), 2u);
    const std::array<float, 4> none{0.08f, 0.08f, 0.08f, 1.0f};
    const std::array<float, 4> fill{0.6f, 0.6588f, 0.9255f, 1.0f};
    const std::array<float, 4> green{0.14f, 0.9f, 0.14f, 1.0f};
    // Modes 2 and 3 share the green; only 0 and 1 have colours of their own.
    auto colorOf = [&](int nMode) { return nMode == 0 ? none : (nMode == 1 ? fill : green); };
    for (int nMode : {0, 1, 2, 3}) {
        SCOPED_TRACE(nMode);
        pTool->SetSurfaceModes({{vBoundaries[0].m_boundaryID, 0}, {vBoundaries[1].m_boundaryID, 0}});
        pTool->SetSurfaceMode(vBoundaries[0].m_boundaryID, nMode);
        ASSERT_EQ(pTool->GetSurfaceMode(vBoundaries[0].m_boundaryID), nMode);
        m_Rec.Clear();
        // Calls the loop drawing directly, so the recorder holds nothing from the mesh pass.
        RendererFor(pTool)->DrawBoundaryLoops(&m_Renderer);
        const auto vColors = LoopColors();
        // One loop per border: two circles on a sphere with three groups.
        ASSERT_EQ(vColors.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            const std::array<float, 4> expected = colorOf(pTool->GetSurfaceMode(vBoundaries[k].m_boundaryID));
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(vColors[k][i], expected[i], 1e-6) << k;
            }
        }
        // States the green outright for both offset modes, independent of the mapping in colorOf.
        if (nMode >= 2) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(vColors[0][i], green[i], 1e-6);
            }
        }
        EXPECT_EQ(m_Rec.CountBatches(GL_POINTS), 0u) << "no current border";
        EXPECT_TRUE(m_Rec.IsBalanced());
    }
}

// Making a border current adds a single batch of points on top of its loop; without one the test
// before finds no such batch.
TEST_F(CreateInteriorSurfaceToolRendererTest, TheCurrentBordersVerticesAreRedPointsOfSizeSix)
{
    auto pTool = ActiveTool({1, 1, 1, 1, 2, 2, 2, 2});
    pTool->SetCurrentSurfaceIndex(0);
    RendererFor(pTool)->DrawBoundaryLoops(&m_Renderer);
    ASSERT_EQ(m_Rec.CountBatches(GL_POINTS), 1u);
    const auto vPoints = m_Rec.VerticesOf(GL_POINTS);
    ASSERT_FALSE(vPoints.empty());
    EXPECT_NEAR(vPoints.front().color[0], 0.83f, 1e-6);
    EXPECT_NEAR(vPoints.front().color[1], 0.07f, 1e-6);
    const auto vSizes = m_Rec.CallsNamed("PointSize");
    ASSERT_FALSE(vSizes.empty());
    // The last size set is the one that holds when the overlay ends, and it must be 6.
    EXPECT_EQ(vSizes.back().vArgs.front(), 6.0);
}

}  // namespace
}  // namespace fc
