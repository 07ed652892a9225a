// The drawing rules of one pass of the mesh object renderer and of the
// reference mesh renderer, seen by a renderer that records the state in force
// at each mesh draw: x-ray colours, the see-through target drawn twice with
// depth test and minimum transparency, the opaque red target, restored
// values, dimmer lighting of unselected objects, and the cached-frame flag.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RecordingGLTest.h"
#include "StateRecordingRenderer.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/StaticReferenceMeshSORenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sg/Renderer.h"
#include "sg/Shader.h"
#include "sg/ShaderManager.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

using test::DrawState;
using test::StateRecordingRenderer;

std::shared_ptr<MeshSO> MakeTriangleObject()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // The order in which the three vertices are appended is up to the compiler, so their ids may
    // vary, but each id lands in its own argument and the winding stays the same.
    mesh.AppendTriangle(mesh.AppendVertex(Vector3f(0, 0, 0)), mesh.AppendVertex(Vector3f(1, 0, 0)),
                        mesh.AppendVertex(Vector3f(0, 1, 0)));
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

class MeshSORendererPassTest : public test::RecordingGLTest
{
};

// One table for the mesh object renderer and the reference mesh renderer.
// The reference renderer draws its target once, opaque red, even with
// see-through targets switched on.
TEST_F(MeshSORendererPassTest, PassRules)
{
    const Vector4f white(1, 1, 1, 1), red(1, 0, 0, 1);
    const Vector4f noColor(0, 0, 0, 0), pink(1, 0.75f, 0.75f, 1), pale(0.9f, 0.9f, 1, 1);
    enum Kind { Mesh, Reference };
    struct Case
    {
        const char* pName;
        Kind eKind;
        // The rows fill these by position. bBuffered is handed to SetBufferUpdatesEnabled and must
        // come back in each recorded draw.
        bool bVisible, bScenePass, bSelected, bTarget, bTransparentTarget, bBuffered;
        // One entry per expected draw.
        std::vector<DrawState> vExpected;
        // Rows leave these off where the defaults hold. They are positional too, so changing only
        // the last takes all three, as in the row with lighting off before: true, true, false.
        bool bShaders = true, bXRayProgram = true, bLitBefore = true;
    };
    // Spells a recorded state in one line: main colour, lighting, x-ray program on top of the
    // override stack, override switch and colour, depth test, minimum transparency. bBuffered is
    // not set here, since the loop checks it against the case itself.
    auto S = [](Vector4f c, bool bLit, bool bXRay, int nEnable, Vector4f o, int nDepth, float fMin) {
        DrawState s;
        s.mainColor = c;
        s.bExternalLighting = bLit;
        s.bXRayOnTop = bXRay;
        s.nOverrideEnable = nEnable;
        s.overrideColor = o;
        s.nDepthTest = nDepth;
        s.fMinTransparency = fMin;
        return s;
    };
    // Two rules traced: a visible, selected mesh target with see-through targets on is drawn first
    // in the pink of a selected object, then in (0.7, 0.7, 1) with depth test on and minimum
    // transparency 0.2; unselected, the first draw is pale instead. A hidden, selected object
    // without shaders falls back to the white, lit draw of a visible one, with no x-ray program on
    // the stack.
    const Case cases[] = {
        {"visible, selected", Mesh, true, true, true, false, false, true, {S(white, true, false, 0, noColor, 0, 0.35f)}},
        {"visible, unselected: own lighting", Mesh, true, true, false, false, false, true,
         {S(white, false, false, 0, noColor, 0, 0.35f)}},
        {"hidden, selected: x-ray pink", Mesh, false, true, true, false, false, true,
         {S(red, true, true, 1, pink, 0, 0.35f)}},
        {"hidden, neither: program's own colour", Mesh, false, false, false, false, false, false,
         {S(red, true, true, 0, noColor, 0, 0.35f)}},
        {"hidden, no shaders: drawn normally", Mesh, false, true, true, false, false, true,
         {S(white, true, false, 0, noColor, 0, 0.35f)}, false},
        {"see-through target: twice", Mesh, true, true, false, true, true, true,
         {S(red, false, true, 1, pale, 0, 0.35f), S(red, false, true, 1, Vector4f(0.7f, 0.7f, 1, 1), 1, 0.2f)}},
        {"see-through target, octree draw: twice", Mesh, true, true, true, true, true, false,
         {S(red, true, true, 1, pink, 0, 0.35f), S(red, true, true, 1, Vector4f(0.7f, 0.7f, 1, 1), 1, 0.2f)}},
        {"opaque target: red", Mesh, true, true, true, true, false, true, {S(red, true, false, 0, noColor, 0, 0.35f)}},

        {"reference: visible, selected", Reference, true, true, true, false, true, false,
         {S(white, true, false, 0, noColor, 0, 0.35f)}},
        {"reference: visible, unselected: own lighting", Reference, true, true, false, false, true, false,
         {S(white, false, false, 0, noColor, 0, 0.35f)}},
        {"reference: unselected, lighting off before", Reference, true, true, false, false, true, true,
         {S(white, false, false, 0, noColor, 0, 0.35f)}, true, true, false},
        {"reference: hidden, selected: x-ray pink", Reference, false, true, true, false, true, false,
         {S(red, true, true, 1, pink, 0, 0.35f)}},
        {"reference: hidden, selected, buffered", Reference, false, true, true, false, true, true,
         {S(red, true, true, 1, pink, 0, 0.35f)}},
        {"reference: hidden target", Reference, false, true, false, true, true, false,
         {S(red, false, true, 1, pale, 0, 0.35f)}},
        {"reference: hidden, neither: program's own colour", Reference, false, false, false, false, true, false,
         {S(red, true, true, 0, noColor, 0, 0.35f)}},
        {"reference: hidden, no shaders: drawn normally", Reference, false, true, true, false, true, false,
         {S(white, true, false, 0, noColor, 0, 0.35f)}, false},
        {"reference: hidden, no x-ray program: stack unchanged", Reference, false, true, true, false, true, false,
         {S(red, true, false, 0, noColor, 0, 0.35f)}, true, false},
        {"reference: visible target: opaque red, once", Reference, true, true, false, true, true, false,
         {S(red, false, false, 0, noColor, 0, 0.35f)}},
        {"reference: visible selected target, buffered", Reference, true, true, true, true, true, true,
         {S(red, true, false, 0, noColor, 0, 0.35f)}},
        {"reference: target outside the scene pass: own colour", Reference, true, false, false, true, true, false,
         {S(white, true, false, 0, noColor, 0, 0.35f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The setting lives in the shared Config and would carry over from the row before, so each
        // row sets it anew.
        Config::GetInstance()->SetRenderTargetTransparent(c.bTransparentTarget);
        std::shared_ptr<SORenderer> pObjectRenderer;
        if (c.eKind == Mesh) {
            auto pObject = MakeTriangleObject();
            pObject->SetVisible(c.bVisible);
            auto pMeshRenderer = std::make_shared<MeshSORenderer>(pObject);
            // Set before the first draw and through the concrete type; from then on the loop works
            // through the common base.
            pMeshRenderer->SetBufferUpdatesEnabled(c.bBuffered);
            pObjectRenderer = pMeshRenderer;
        } else {
            auto pObject = std::make_shared<StaticReferenceMeshSO>();
            // The temporary MeshSO dies at the end of this statement, but the surface is held by a
            // shared pointer and lives on in the reference object.
            pObject->SetSurface(MakeTriangleObject()->GetSurface());
            pObject->SetVisible(c.bVisible);
            auto pReferenceRenderer = std::make_shared<StaticReferenceMeshSORenderer>(pObject);
            pReferenceRenderer->SetBufferUpdatesEnabled(c.bBuffered);
            pObjectRenderer = pReferenceRenderer;
        }
        // A new renderer for each row starts with an empty record and untouched state; the second
        // argument says whether it has the x-ray program.
        StateRecordingRenderer renderer(std::make_shared<xgm::Camera>(), c.bXRayProgram);
        renderer.m_bShadersAvailable = c.bShaders;
        renderer.m_bExternalLighting = c.bLitBefore;
        // An override someone else pushed stays where it is.
        const auto pOther = std::make_shared<Shader>("other");
        // With an entry already on the stack, a pop too many or a pushed program left behind shows
        // up in the depth and the top entry checked at the end.
        renderer.m_vOverrideShaderStack.push_back(pOther);
        SORenderFlags flags;
        flags.bScenePass = c.bScenePass;
        flags.bSelected = c.bSelected;
        flags.bTarget = c.bTarget;
        pObjectRenderer->Render(&renderer, &flags);

        // A mismatch ends the test here, before the loop indexes m_vDraws by the expected count.
        ASSERT_EQ(renderer.m_vDraws.size(), c.vExpected.size());
        for (size_t i = 0; i < c.vExpected.size(); ++i) {
            const DrawState& got = renderer.m_vDraws[i];
            const DrawState& want = c.vExpected[i];
            EXPECT_EQ(got.bBuffered, c.bBuffered) << i;
            EXPECT_EQ(got.mainColor, want.mainColor) << i;
            EXPECT_EQ(got.bExternalLighting, want.bExternalLighting) << i;
            EXPECT_EQ(got.bXRayOnTop, want.bXRayOnTop) << i;
            EXPECT_EQ(got.nOverrideEnable, want.nOverrideEnable) << i;
            // With the override off, the row's noColor is only a filler, so the colour is compared
            // only when the override is on.
            if (want.nOverrideEnable != 0) {
                EXPECT_EQ(got.overrideColor, want.overrideColor) << i;
            }
            EXPECT_EQ(got.nDepthTest, want.nDepthTest) << i;
            EXPECT_FLOAT_EQ(got.fMinTransparency, want.fMinTransparency) << i;
        }
        // Afterwards: colour, override stack and program values as before;
        // lighting on after a scene pass of an unselected object whatever it was.
        const DrawState after = renderer.Capture();
        EXPECT_EQ(after.mainColor, white);
        // With lighting off before, in the scene pass and not selected, this is false || (true &&
        // true), so on. Outside the scene pass, or for a selected object, the earlier value must
        // come back.
        EXPECT_EQ(after.bExternalLighting, c.bLitBefore || (c.bScenePass && !c.bSelected));
        EXPECT_FALSE(after.bXRayOnTop);
        EXPECT_EQ(after.nOverrideEnable, 0);
        EXPECT_EQ(after.nDepthTest, 0);
        EXPECT_FLOAT_EQ(after.fMinTransparency, 0.35f);
        // Checked fatally first, because back() needs a stack that is not empty.
        ASSERT_EQ(renderer.OverrideStackDepth(), 1u);
        EXPECT_EQ(renderer.m_vOverrideShaderStack.back(), pOther);
        EXPECT_TRUE(pObjectRenderer->IsCachedFrameCurrent());
    }
}

TEST_F(MeshSORendererPassTest, AnUnselectedObjectTurnsExternalLightingOnAfterItsDrawEvenIfItWasOff)
{
    auto pObject = MakeTriangleObject();
    MeshSORenderer meshRenderer(pObject);
    StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
    // Starting with lighting off tells turning it on apart from restoring it: restoring would
    // leave it off.
    renderer.m_bExternalLighting = false;
    SORenderFlags flags;
    flags.bScenePass = true;
    meshRenderer.Render(&renderer, &flags);
    ASSERT_EQ(renderer.m_vDraws.size(), 1u);
    EXPECT_FALSE(renderer.m_vDraws[0].bExternalLighting);
    EXPECT_TRUE(renderer.m_bExternalLighting);
}

TEST_F(MeshSORendererPassTest, TheCachedFrameIsCurrentFromADrawUntilTheCameraSettingsOrMeshChange)
{
    auto pObject = MakeTriangleObject();
    MeshSORenderer meshRenderer(pObject);
    StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
    SORenderFlags flags;
    // Each entry is one event that must make the drawn frame stale. The lambdas hold references to
    // the locals above, which outlive this vector.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"camera", [&] { meshRenderer.OnCameraChanged(); }},
        {"settings", [&] { meshRenderer.OnSettingsChanged(); }},
        {"mesh", [&] { pObject->NotifyMeshChanged(false); }},
    };
    EXPECT_FALSE(meshRenderer.IsCachedFrameCurrent());
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        // Each round draws first, so that the event is tried on a current frame and not on one
        // left stale by the round before.
        meshRenderer.Render(&renderer, &flags);
        EXPECT_TRUE(meshRenderer.IsCachedFrameCurrent());
        change.second();
        EXPECT_FALSE(meshRenderer.IsCachedFrameCurrent());
    }
    // The edit-region draw alone does not count as a drawn frame.
    xgm::BitSet set(1);
    BufferROI region;
    region.pTriangles = &set;
    // The region points to the bit set, and the renderer is given a pointer to the region, so both
    // locals have to stay in place through the draw.
    meshRenderer.BeginEditROI(&region, nullptr);
    meshRenderer.SetBufferUpdatesEnabled(false);
    meshRenderer.Render(&renderer, &flags);
    // The last round ended with a mesh change and left the flag false, so it could be true here
    // only if this draw had set it.
    EXPECT_FALSE(meshRenderer.IsCachedFrameCurrent());
}

}  // namespace
}  // namespace fc
