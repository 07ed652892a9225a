// The generate-face-groups tool's preview renderer with the scene renderer
// and the real tool on a cube: the preview copy is regrouped in the 3D pass
// after a parameter change and drawn in group colours whatever the mesh
// colour mode; the copy is not taken again for an edit that keeps the
// triangle count; without a grouping the target is drawn by its own renderer.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/GenerateFaceGroupsTool.h"
#include "Operators/FaceGroupGenerator.h"
#include "NamingMeshSORenderer.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "libgui/renderers/surface/GenerateFaceGroupsToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "platform/DebugOutput.h"
#include "sg/Renderer.h"
#include "sys/Config.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Log = std::vector<std::string>;

using test::NamingMeshSORenderer;

// Joins the real tool, its registered renderer and a target renderer that writes object names to
// m_Log. An empty log means that the preview took the target's place; "Cube" means that the target
// was drawn itself.
class GenerateFaceGroupsToolRendererTest : public test::RecordingGLTest
{
protected:
    GenerateFaceGroupsToolRendererTest()
    {
        m_pContext->Initialize();
        m_pScene = m_pContext->GetScene();
        m_pManager = m_pContext->GetToolManager();
        m_pManager->SetCamera(m_pCamera);
        m_pSceneRenderer = std::make_shared<SceneRenderer>(m_pContext);
        // The renderer keeps the address of m_Log and adds a name there for each object it draws.
        m_pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<NamingMeshSORenderer>(nullptr, &m_Log));
        // Pairs the tool type with its renderer, so that GetToolRenderer can find one for the tool
        // that Start activates.
        m_pSceneRenderer->RegisterToolRenderer(std::make_shared<GenerateFaceGroupsTool>(),
                                               std::make_shared<GenerateFaceGroupsToolRenderer>());
        // The id is reserved before a builder is registered under it.
        m_pManager->GetToolRegistry()->ReserveID(GenerateFaceGroupsTool::TypeID);
        m_pManager->GetToolRegistry()->RegisterBuilder(GenerateFaceGroupsTool::TypeID,
                                                        std::make_shared<GenerateFaceGroupsToolBuilder>());
        m_pCube = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        m_pScene->AddSceneObject(m_pCube, false);
        // This name is the text that shows up in the log.
        m_pScene->SetObjectName(m_pCube, L"Cube", true);
        // Config is one shared instance, and a colour mode left behind would change the drawing in
        // other tests.
        m_nSavedColorMode = Config::GetInstance()->GetMeshColorMode();
    }
    ~GenerateFaceGroupsToolRendererTest() override
    {
        // Ends every tool while the scene and renderers still exist, then puts the colour mode
        // back.
        m_pManager->DeactivateAllTools();
        Config::GetInstance()->SetMeshColorMode(m_nSavedColorMode);
    }

    /// Starts the tool on the cube; its renderer.
    std::shared_ptr<GenerateFaceGroupsToolRenderer> Start()
    {
        // Clears the selection first, so the cube is the one object the tool is started on, also
        // when Start is called repeatedly.
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pCube, false, false);
        m_pTool = std::dynamic_pointer_cast<GenerateFaceGroupsTool>(
            m_pManager->ActivateTool(GenerateFaceGroupsTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr,
                                     false));
        EXPECT_NE(m_pTool, nullptr);
        // Null if no renderer or one of another type was made, which is why each test asserts the
        // result before using it.
        return std::dynamic_pointer_cast<GenerateFaceGroupsToolRenderer>(m_pSceneRenderer->GetToolRenderer(m_pTool));
    }

    /// The object pass and the tools' 3D pass of one frame, recorded afresh.
    Log Frame()
    {
        // Log and recorder are both emptied, so the result describes this frame alone.
        m_Log.clear();
        m_Rec.Clear();
        // The frame's update step, as the view runs it before the passes.
        if (m_pTool != nullptr) {
            // Regrouping happens in this step, so it has to come before the passes; without it
            // they would find an outdated preview.
            m_pTool->PreRenderUpdate();
        }
        // The tools are drawn before the objects, so the tool's renderer can settle first whether
        // the target is still to be drawn.
        m_pSceneRenderer->RenderTools(&m_Renderer);
        m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
        return m_Log;
    }

    /// The colour each drawn triangle got, in drawing order.
    std::vector<Wm4::Vector4f> TriangleColors() const
    {
        std::vector<Wm4::Vector4f> v;
        const auto vVertices = m_Rec.VerticesOf(GL_TRIANGLES);
        // Takes the colour of the first vertex of each three, as all corners of a triangle in a
        // group share one colour. The bound k + 2 leaves out an incomplete last triple.
        for (size_t k = 0; k + 2 < vVertices.size(); k += 3) {
            const auto& c = vVertices[k].color;
            v.emplace_back(c[0], c[1], c[2], c[3]);
        }
        return v;
    }

    // Counts different groups, not triangles: a cube grouped by its sides gives 6 from 12
    // triangles.
    static std::set<unsigned> GroupsOf(const xgm::VFTriangleMesh& mesh)
    {
        std::set<unsigned> groups;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            groups.insert(mesh.GetTriangleGroup(*it));
        }
        return groups;
    }

    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<SceneRenderer> m_pSceneRenderer;
    std::shared_ptr<xgm::Camera> m_pCamera = std::make_shared<xgm::Camera>();
    Renderer m_Renderer{m_pCamera};
    // Written through the pointer given to the naming renderer, and emptied at the start of each
    // frame.
    Log m_Log;
    std::shared_ptr<MeshSO> m_pCube;
    // Stays set after the tool is cancelled, so a test can still look at the ended tool.
    std::shared_ptr<GenerateFaceGroupsTool> m_pTool;
    uint32_t m_nSavedColorMode = 0;
};

TEST_F(GenerateFaceGroupsToolRendererTest, ChangingTheAngleRegroupsTheCopyInTheNext3DPass)
{
    const auto pRenderer = Start();
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    // Kept by value before any grouping, to show at the end that the tool changed its copy and not
    // the cube.
    const std::set<unsigned> targetGroups = GroupsOf(*m_pCube->GetSurface()->GetMesh());

    EXPECT_EQ(Frame(), Log{});  // the preview replaces the target; the scene leaves it out
    ASSERT_TRUE(pRenderer->IsPreviewValid());
    // The two triangles of each side lie in one plane and form one group: 12 triangles, 6 groups.
    EXPECT_EQ(GroupsOf(pRenderer->GetPreviewMesh()).size(), 6u);
    EXPECT_EQ(TriangleColors().size(), 12u);
    EXPECT_TRUE(pRenderer->CanReuseLastFrame());

    m_pTool->GetParameterSet()->SetFloatValue(GenerateFaceGroupsTool::kAngleThreshold, 0.0f);
    // Setting the parameter marks the preview as out of date at once, but leaves the old groups in
    // the copy until the next frame.
    EXPECT_FALSE(pRenderer->IsPreviewValid());
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    EXPECT_EQ(GroupsOf(pRenderer->GetPreviewMesh()).size(), 6u);  // only the next pass regroups
    Frame();
    // With a threshold of 0 even the two triangles of one side are no longer joined, so each of
    // the 12 is a group by itself.
    EXPECT_EQ(GroupsOf(pRenderer->GetPreviewMesh()).size(), 12u);
    EXPECT_EQ(GroupsOf(*m_pCube->GetSurface()->GetMesh()), targetGroups) << "the target is not written";

    pRenderer->OnCameraChanged();
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
    Frame();
    EXPECT_TRUE(pRenderer->CanReuseLastFrame());
    pRenderer->OnSettingsChanged();
    EXPECT_FALSE(pRenderer->CanReuseLastFrame());
}

TEST_F(GenerateFaceGroupsToolRendererTest, GroupsAreDrawnInTheirPaletteColoursInEveryColourMode)
{
    // The first face takes the mesh's next free id: 0 draws white, 54 in the
    // colour of 1 (the palette has 53 entries).
    const struct
    {
        // The rows try an id of 0, an id beyond the palette, and each colour mode, since none of
        // the modes may affect the preview.
        unsigned nFirstID;
        uint32_t nColorMode;  // 0 vertex colours, 1 group colours, 2 constant
    } cases[] = {{0, 2}, {54, 2}, {54, 0}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first id " << c.nFirstID << ", colour mode " << c.nColorMode);
        Config::GetInstance()->SetMeshColorMode(c.nColorMode);
        // Set on the target before the tool starts, because the preview is a copy of this mesh and
        // goes on numbering from its next free id.
        m_pCube->GetSurface()->GetMesh()->RestoreNextGroupID(c.nFirstID);
        const auto pRenderer = Start();
        ASSERT_NE(pRenderer, nullptr);
        Frame();
        const std::vector<Wm4::Vector4f> vColors = TriangleColors();
        ASSERT_EQ(vColors.size(), 12u);
        const xgm::VFTriangleMesh& preview = pRenderer->GetPreviewMesh();
        // Relies on triangle ids 0 to 11 being drawn in that order, so that the colour at position
        // t belongs to triangle t.
        for (unsigned t = 0; t < 12; ++t) {
            EXPECT_EQ(vColors[t], MeshUtils::GetFaceGroupColor(preview.GetTriangleGroup(t))) << t;
        }
        EXPECT_EQ(preview.GetTriangleGroup(0), c.nFirstID);
        // With 53 entries, id 54 is one past a full round and lands on the colour of id 1 (54 - 53
        // = 1), while 0 stays apart as white.
        const Wm4::Vector4f vFirst = c.nFirstID == 0 ? Wm4::Vector4f(1, 1, 1, 1) : MeshUtils::GetFaceGroupColor(1);
        EXPECT_EQ(vColors[0], vFirst);
        // Ends this row's tool, so the next row starts a new one with a new copy of the mesh.
        m_pManager->CancelActiveTool();
    }
}

TEST_F(GenerateFaceGroupsToolRendererTest, AnEditKeepingTheTriangleCountDoesNotRefreshTheCopy)
{
    const auto pRenderer = Start();
    ASSERT_NE(pRenderer, nullptr);
    // The first frame takes the copy, with vertex 0 still in its old place.
    Frame();
    xgm::VFTriangleMesh& mesh = *m_pCube->GetSurface()->GetMesh();
    Vector3f vOld, vCopied;
    mesh.GetVertex(0, vOld);
    // Moves a vertex directly in the target; the triangle count, by which the tool judges whether
    // its copy is current, stays at 12.
    mesh.SetVertex(0, Vector3f(-5, -5, -5));
    // Without a changed parameter the next frame would have no reason to regroup, and the test
    // would not show that regrouping keeps the old copy.
    m_pTool->GetParameterSet()->SetIntValue(GenerateFaceGroupsTool::kMode, 1);
    Frame();
    ASSERT_TRUE(pRenderer->IsPreviewValid());
    // The old position is still in the copy even though a new grouping was just made on it.
    pRenderer->GetPreviewMesh().GetVertex(0, vCopied);
    EXPECT_EQ(vCopied, vOld);
}

TEST_F(GenerateFaceGroupsToolRendererTest, WithoutAGroupingTheTargetIsDrawnByItsRendererAndAskedAgain)
{
    const auto pRenderer = Start();
    ASSERT_NE(pRenderer, nullptr);
    // Mode 7 gives no grouping, so the preview stays invalid and the cube must remain visible
    // through its own renderer.
    m_pTool->GetParameterSet()->SetIntValue(GenerateFaceGroupsTool::kMode, 7);
    EXPECT_EQ(Frame(), Log{"Cube"});
    EXPECT_FALSE(pRenderer->IsPreviewValid());
    // A second frame gives the same result: the failure is not taken for a finished preview.
    EXPECT_EQ(Frame(), Log{"Cube"});
    // Going back to a mode that does group is enough to recover, without starting the tool again.
    m_pTool->GetParameterSet()->SetIntValue(GenerateFaceGroupsTool::kMode, 0);
    EXPECT_EQ(Frame(), Log{});
    EXPECT_TRUE(pRenderer->IsPreviewValid());
}

TEST_F(GenerateFaceGroupsToolRendererTest, TheUpdateStepGroupsTheCopyAndThePassesComputeNothing)
{
    const auto pRenderer = Start();
    ASSERT_NE(pRenderer, nullptr);
    const xgm::FaceGroupGenerator& generator = *m_pTool->GetGenerator();
    // Unlike Frame, this leaves out the update step and adds the overlay and on-top passes, so any
    // grouping seen after it would have been done by drawing.
    auto Passes = [&] {
        m_Log.clear();
        m_pSceneRenderer->RenderTools(&m_Renderer);
        m_pSceneRenderer->RenderSceneObjects(&m_Renderer);
        pRenderer->RenderOverlay(&m_Renderer);
        pRenderer->RenderOnTop(&m_Renderer);
        return m_Log;
    };
    EXPECT_EQ(Passes(), Log{"Cube"}) << "before the update step the target is drawn as it is";
    EXPECT_FALSE(generator.IsValid()) << "the passes group nothing";
    EXPECT_FALSE(m_pTool->IsPreviewValid());

    m_pTool->PreRenderUpdate();
    EXPECT_TRUE(generator.IsValid());
    ASSERT_TRUE(m_pTool->IsPreviewValid());
    EXPECT_EQ(GroupsOf(m_pTool->GetPreviewMesh()).size(), 6u);
    // Now that the copy is grouped, the same passes leave the cube out.
    EXPECT_EQ(Passes(), Log{});

    m_pTool->GetParameterSet()->SetFloatValue(GenerateFaceGroupsTool::kAngleThreshold, 0.0f);
    // An outdated preview is not drawn: until the next update step the target is shown again.
    EXPECT_EQ(Passes(), Log{"Cube"});
    EXPECT_FALSE(generator.IsValid()) << "a changed parameter is grouped only in the next update step";
    m_pTool->PreRenderUpdate();
    EXPECT_EQ(GroupsOf(m_pTool->GetPreviewMesh()).size(), 12u);

    // The ended tool, which the history may keep, holds no copy of the mesh.
    m_pManager->CancelActiveTool();
    // The test's own pointer keeps the tool alive after it was cancelled, so an empty mesh here
    // means that the tool itself let go of its copy.
    EXPECT_EQ(m_pTool->GetPreviewMesh().GetTriangleCount(), 0u);
    EXPECT_FALSE(m_pTool->IsPreviewValid());
}

TEST_F(GenerateFaceGroupsToolRendererTest, OtherToolsAndTargetsWithoutAMeshRendererGetNone)
{
    xgm::DebugOutputCapture capture;
    GenerateFaceGroupsToolRenderer prototype;
    // The scene renderer is valid, so the refusal comes from the tool's type, and the message
    // names pTool.
    EXPECT_EQ(prototype.CreateForTool(std::make_shared<BooleanTool>(), m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("pTool"), std::string::npos);

    auto pTool = std::make_shared<GenerateFaceGroupsTool>();
    // This box is never added to the scene, so the scene renderer has no renderer for it and
    // creation fails although the tool's type is right.
    pTool->SetTarget(test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_EQ(prototype.CreateForTool(pTool, m_pSceneRenderer), nullptr);
    EXPECT_NE(capture.Text().find("pSORen"), std::string::npos);
    // The tool was made by hand and never activated, so it is shut down here and not through the
    // manager.
    pTool->Shutdown();
}

}  // namespace
}  // namespace fc
