// The development menu's "Per-Vertex AO color": the baked occlusion of a
// scene mesh ends up in its vertex colours.

#include <gtest/gtest.h>

#include <memory>

#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using RenderTricksTest = fc::test::WindowTest;

TEST_F(RenderTricksTest, AConvexMeshBakesToWhiteVertexColours)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    fc::Scene& scene = *pWindow->GetMainToolsContext()->GetScene();
    auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    scene.AddSceneObject(pBox, false);
    xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    const Wm4::Vector4f vGrey(0.2f, 0.3f, 0.4f, 1.0f);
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

}  // namespace
