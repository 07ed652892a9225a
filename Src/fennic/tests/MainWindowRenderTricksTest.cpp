// The development menu's "Per-Vertex AO color": the baked occlusion of a
// scene mesh ends up in its vertex colours. The debug menu's clearing of the
// debug geometry and of the undo history.

#include <gtest/gtest.h>

#include <memory>

#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/DebugGeometry.h"
#include "Core/ActionHistory.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using RenderTricksTest = fc::test::WindowTest;

// A box is convex, so no face of it hides another: nothing occludes a vertex, and full openness is
// baked as white.
TEST_F(RenderTricksTest, AConvexMeshBakesToWhiteVertexColours)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    fc::Scene& scene = *pWindow->GetMainToolsContext()->GetScene();
    auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    scene.AddSceneObject(pBox, false);
    xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    // A start colour other than white makes the check meaningful: a bake that wrote nothing would
    // leave it in place and fail the comparison below.
    const Wm4::Vector4f vGrey(0.2f, 0.3f, 0.4f, 1.0f);
    // Vertex ids can have gaps, so the loop runs over the ids below GetMaxVertexID and asks
    // IsVertex before it touches one.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            mesh.SetVertexColor(v, vGrey);
        }
    }
    pWindow->OnTestRenderTricks();
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Wm4::Vector4f vColor;
            mesh.GetVertexColor(v, vColor);
            EXPECT_EQ(vColor, Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f)) << v;
        }
    }
}

TEST_F(RenderTricksTest, ClearingTheDebugGeometryEmptiesItsFourLists)
{
    REQUIRE_DISPLAY();
    const Wm4::Vector3f v0(0, 0, 0), v1(1, 1, 1);
    // One entry of each kind goes in first, so that the lists are not empty merely because nothing
    // was added.
    lgDebugAddPointV(v0, 1, 0, 0);
    lgDebugAddLineV(v0, v1, 1, 0, 0);
    lgDebugAddSphereV(v0, 1, 1, 0, 0);
    lgDebugAddCylinder(v0, 1, v1, 1, 1, 0, 0);
    Window()->OnDebugClearGeometry();
    EXPECT_TRUE(xgm::GetDebugPoints().empty());
    EXPECT_TRUE(xgm::GetDebugLines().empty());
    EXPECT_TRUE(xgm::GetDebugSpheres().empty());
    EXPECT_TRUE(xgm::GetDebugCylinders().empty());
}

TEST_F(RenderTricksTest, AfterClearingTheHistoryUndoHasNothingToStepBackTo)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    fc::Scene& scene = *pWindow->GetMainToolsContext()->GetScene();
    scene.AddSceneObject(fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
    pWindow->GetMainToolsContext()->GetActionHistory()->PushInteractionGuard();
    // Checks the starting point: without a step to undo, the later CanUndo check would pass even
    // if the clearing did nothing.
    ASSERT_TRUE(pWindow->GetMainToolsContext()->GetActionHistory()->CanUndo());
    pWindow->OnDebugClearHistory();
    EXPECT_FALSE(pWindow->GetMainToolsContext()->GetActionHistory()->CanUndo());
    // Undo on the cleared history must do nothing; the box added above stays, so the scene still
    // holds one object.
    pWindow->Undo();
    EXPECT_EQ(scene.GetObjects().size(), 1u);
}

}  // namespace
