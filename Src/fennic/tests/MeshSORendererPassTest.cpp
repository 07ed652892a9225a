// The drawing rules of one mesh object pass, seen by a renderer that records
// the state in force at each mesh draw: x-ray colours, the see-through target
// drawn twice with depth test and minimum transparency, restored values,
// dimmer lighting of unselected objects, and the cached-frame flag.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RecordingGLTest.h"
#include "StateRecordingRenderer.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/MeshSORenderer.h"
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

// Builds a fresh surface and object on each call, so visibility, edit state or notifications from
// one case cannot reach the next. The triangle is appended before SetSurface, so the object
// receives a mesh that already has something to draw.
std::shared_ptr<MeshSO> MakeTriangleObject()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // C++ leaves the order of the three AppendVertex calls open, so the index a corner gets is not
    // fixed. Each returned index still goes to its own argument slot, which keeps the winding the
    // same.
    mesh.AppendTriangle(mesh.AppendVertex(Vector3f(0, 0, 0)), mesh.AppendVertex(Vector3f(1, 0, 0)),
                        mesh.AppendVertex(Vector3f(0, 1, 0)));
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

class MeshSORendererPassTest : public test::RecordingGLTest
{
};

// Runs a table of cases, each with its own object and renderer. One Render call is compared draw
// by draw with the expected states, then Capture reads the state left behind.
TEST_F(MeshSORendererPassTest, PassRules)
{
    const Vector4f white(1, 1, 1, 1), red(1, 0, 0, 1);
    const Vector4f noColor(0, 0, 0, 0);
    struct Case
    {
        const char* pName;
        // These flags are filled by position in the table. The last one goes to
        // SetBufferUpdatesEnabled, and the target cases expect a doubled draw with it on as well
        // as off.
        bool bVisible, bScenePass, bSelected, bTarget, bTransparentTarget, bBuffered;
        // One entry per expected draw.
        std::vector<DrawState> vExpected;
    };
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
    // Across the table, lighting is off exactly when the scene pass draws an unselected object;
    // the hidden object outside the scene pass therefore stays lit. The second draw of a
    // see-through target keeps the main colour, lighting and x-ray flag of the first. It changes
    // the override to (0.7, 0.7, 1), turns the depth test on and lowers the minimum transparency
    // from 0.35 to 0.2.
    const Case cases[] = {
        {"visible, selected", true, true, true, false, false, true, {S(white, true, false, 0, noColor, 0, 0.35f)}},
        {"visible, unselected: own lighting", true, true, false, false, false, true,
         {S(white, false, false, 0, noColor, 0, 0.35f)}},
        {"hidden, selected: x-ray pink", false, true, true, false, false, true,
         {S(red, true, true, 1, Vector4f(1, 0.75f, 0.75f, 1), 0, 0.35f)}},
        {"hidden, neither: program's own colour", false, false, false, false, false, false,
         {S(red, true, true, 0, noColor, 0, 0.35f)}},
        {"see-through target: twice", true, true, false, true, true, true,
         {S(red, false, true, 1, Vector4f(0.9f, 0.9f, 1, 1), 0, 0.35f),
          S(red, false, true, 1, Vector4f(0.7f, 0.7f, 1, 1), 1, 0.2f)}},
        {"see-through target, octree draw: twice", true, true, true, true, true, false,
         {S(red, true, true, 1, Vector4f(1, 0.75f, 0.75f, 1), 0, 0.35f),
          S(red, true, true, 1, Vector4f(0.7f, 0.7f, 1, 1), 1, 0.2f)}},
        {"opaque target: red", true, true, true, true, false, true, {S(red, true, false, 0, noColor, 0, 0.35f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The configuration is shared by all cases, so each one sets the value it needs before
        // rendering instead of inheriting the previous case's.
        Config::GetInstance()->SetRenderTargetTransparent(c.bTransparentTarget);
        auto pObject = MakeTriangleObject();
        pObject->SetVisible(c.bVisible);
        MeshSORenderer meshRenderer(pObject);
        meshRenderer.SetBufferUpdatesEnabled(c.bBuffered);
        StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
        renderer.m_bExternalLighting = false;  // on afterwards whatever it was
        // Lighting is on when the pass starts, so a false in a recorded draw is the pass's own
        // doing.
        renderer.m_bExternalLighting = true;
        SORenderFlags flags;
        flags.bScenePass = c.bScenePass;
        flags.bSelected = c.bSelected;
        flags.bTarget = c.bTarget;
        meshRenderer.Render(&renderer, &flags);

        // A wrong count ends the test here, because the loop below indexes both vectors with the
        // same i.
        ASSERT_EQ(renderer.m_vDraws.size(), c.vExpected.size());
        for (size_t i = 0; i < c.vExpected.size(); ++i) {
            const DrawState& got = renderer.m_vDraws[i];
            const DrawState& want = c.vExpected[i];
            EXPECT_EQ(got.mainColor, want.mainColor) << i;
            EXPECT_EQ(got.bExternalLighting, want.bExternalLighting) << i;
            EXPECT_EQ(got.bXRayOnTop, want.bXRayOnTop) << i;
            EXPECT_EQ(got.nOverrideEnable, want.nOverrideEnable) << i;
            // The override colour has no effect while the override is off, so noColor in the table
            // is only a filler and is not compared.
            if (want.nOverrideEnable != 0) {
                EXPECT_EQ(got.overrideColor, want.overrideColor) << i;
            }
            EXPECT_EQ(got.nDepthTest, want.nDepthTest) << i;
            EXPECT_FLOAT_EQ(got.fMinTransparency, want.fMinTransparency) << i;
        }
        // Afterwards: colour, lighting, override stack and program values as before.
        const DrawState after = renderer.Capture();
        EXPECT_EQ(after.mainColor, white);
        EXPECT_TRUE(after.bExternalLighting);
        EXPECT_FALSE(after.bXRayOnTop);
        EXPECT_EQ(after.nOverrideEnable, 0);
        EXPECT_EQ(after.nDepthTest, 0);
        EXPECT_FLOAT_EQ(after.fMinTransparency, 0.35f);
        // Each override shader pushed during the pass must have been popped, also after a target
        // drawn twice.
        EXPECT_TRUE(renderer.m_vOverrideShaderStack.empty());
    }
}

// Shows that the pass sets the flag to true rather than putting back the earlier value: it starts
// false, is false at the draw and ends true. PassRules starts with true and could not tell the two
// apart.
TEST_F(MeshSORendererPassTest, AnUnselectedObjectTurnsExternalLightingOnAfterItsDrawEvenIfItWasOff)
{
    auto pObject = MakeTriangleObject();
    MeshSORenderer meshRenderer(pObject);
    StateRecordingRenderer renderer(std::make_shared<xgm::Camera>());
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
    // The functions hold references to meshRenderer and pObject and run only when called in the
    // loop. The mesh change goes through the object, so it also shows that the renderer hears the
    // object's notifications.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"camera", [&] { meshRenderer.OnCameraChanged(); }},
        {"settings", [&] { meshRenderer.OnSettingsChanged(); }},
        {"mesh", [&] { pObject->NotifyMeshChanged(false); }},
    };
    EXPECT_FALSE(meshRenderer.IsCachedFrameCurrent());
    for (const auto& change : changes) {
        SCOPED_TRACE(change.first);
        // Drawing again in each round makes the flag true first; otherwise the second and third
        // changes would find it already false and prove nothing.
        meshRenderer.Render(&renderer, &flags);
        EXPECT_TRUE(meshRenderer.IsCachedFrameCurrent());
        change.second();
        EXPECT_FALSE(meshRenderer.IsCachedFrameCurrent());
    }
    // The edit-region draw alone does not count as a drawn frame.
    xgm::BitSet set(1);
    BufferROI region;
    // The region keeps only the address of the bit set, so the set has to live until the last
    // Render. Its one bit matches the one triangle.
    region.pTriangles = &set;
    meshRenderer.BeginEditROI(&region, nullptr);
    meshRenderer.SetBufferUpdatesEnabled(false);
    meshRenderer.Render(&renderer, &flags);
    // The last change in the loop had already cleared the flag, so this shows that the edit-region
    // draw did not set it again.
    EXPECT_FALSE(meshRenderer.IsCachedFrameCurrent());
}

}  // namespace
}  // namespace fc
