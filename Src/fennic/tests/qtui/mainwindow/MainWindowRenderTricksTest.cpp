// The development menu's "Per-Vertex AO color": the baked occlusion of a
// scene mesh ends up in its vertex colours. The debug menu's clearing of the
// debug geometry and of the undo history; the live-mesh experiment; the
// scripted start-up test.

#include <gtest/gtest.h>

#include <memory>

#include "Core/MeshToolsContext.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/DebugGeometry.h"
#include "Core/ActionHistory.h"
#include "libgui/contexts/SceneUIContext.h"
#include "sg/LiveMeshManager.h"
#include "SceneGraph/SceneArchive.h"
#include "ManagerTestUtil.h"
#include "FennicTestUtil.h"
#include "sys/AbstractUI.h"
#include "sys/FCCompressor.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "SceneTestUtil.h"
#include "WindowTestSupport.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using RenderTricksTest = fc::test::WindowTest;

// No part of a convex box hides another, so the bake must give full white at each vertex. The
// vertices start out grey, which shows that the white comes from the command and not from a
// default.
TEST_F(RenderTricksTest, AConvexMeshBakesToWhiteVertexColours)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    fc::Scene& scene = *pWindow->GetMainToolsContext()->GetScene();
    auto pBox = fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    scene.AddSceneObject(pBox, false);
    xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    const Wm4::Vector4f vGrey(0.2f, 0.3f, 0.4f, 1.0f);
    // Vertex ids may have gaps: GetMaxVertexID() is the end of the id range, not a vertex count,
    // so each id is tested with IsVertex() before use.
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
    // One entry goes into each of the four lists first, as otherwise the checks for emptiness
    // could pass without any clearing. The lists are reached through free functions and not
    // through the window, so the entries can be added before Window() is called.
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
    // The guard closes the adding of the box into an undo step. The assertion after it makes sure
    // there is something to clear.
    pWindow->GetMainToolsContext()->GetActionHistory()->PushInteractionGuard();
    ASSERT_TRUE(pWindow->GetMainToolsContext()->GetActionHistory()->CanUndo());
    pWindow->OnDebugClearHistory();
    EXPECT_FALSE(pWindow->GetMainToolsContext()->GetActionHistory()->CanUndo());
    // Undo on an empty history must do nothing. If the step had survived, it would take the box
    // away and leave 0 objects instead of 1.
    pWindow->Undo();
    EXPECT_EQ(scene.GetObjects().size(), 1u);
}

TEST_F(RenderTricksTest, TheLiveMeshExperimentsPortFileIsInThePortFolder)
{
    REQUIRE_DISPLAY();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sPortFolder = folder.path() + QStringLiteral("/ports");
    ASSERT_TRUE(QDir().mkpath(sPortFolder));
    fc::MainWindow* pWindow = Window();
    const auto pLiveMeshes = pWindow->GetSceneUIContext()->GetLiveMeshManager();
    ASSERT_NE(pLiveMeshes, nullptr);
    // The port folder is moved into the temporary folder before the first run, so that both checks
    // look where the command would write.
    pLiveMeshes->SetPortFolder(sPortFolder.toStdString());
    const QString sPortFile = sPortFolder + QStringLiteral("/livemesh_out.bin");

    // Nothing without a selected mesh.
    pWindow->OnTestVoxelize();
    EXPECT_FALSE(QFileInfo::exists(sPortFile));

    fc::Scene& scene = *pWindow->GetSceneUIContext()->GetScene();
    // This time the flag is true, since the command works on the selected mesh. The same call that
    // wrote nothing before must now make the file.
    scene.AddSceneObject(fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), true);
    pWindow->OnTestVoxelize();
    EXPECT_TRUE(QFileInfo::exists(sPortFile));
}

TEST_F(RenderTricksTest, TheTestHarnessLoadsItsSceneTitlesTheWindowAndStartsItsTest)
{
    REQUIRE_DISPLAY();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Set before the window is made and before the libraries path is asked for. It is declared
    // after the temporary folder, so it is undone before that folder is removed.
    fc::test::ScopedEnvironment development("_HLVD_ROOT", root.path().toUtf8().constData());
    fc::MainWindow* pWindow = Window();
    const auto pContext = pWindow->GetSceneUIContext();
    fc::Scene& scene = *pContext->GetScene();

    // A scene file of two boxes.
    scene.AddSceneObject(fc::test::MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), false);
    scene.AddSceneObject(fc::test::MakeBoxObject(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1)), false);
    const QString sScene = root.path() + QStringLiteral("/harness.fnx");
    const auto pArchive = CreateSceneArchive();
    scene.Store(pArchive);
    ASSERT_TRUE(pArchive->WriteSingleFile(sScene.toStdString()));
    // With the scene emptied, two objects in a later check can only have come from the file.
    scene.Clear();

    // The units tool and the unify-patches tool (the overlap test's).
    std::shared_ptr<fc::test::FakeBuilder> builders[2];
    const unsigned int nTools[2] = {fc::ToolTypeId::Units, fc::ToolTypeId::UnifyPatches};
    for (int k = 0; k < 2; ++k) {
        // The fakes are registered under the ids of the real tools, so a tool started by the
        // harness shows up as a count in m_nBuilt and none of the real tool's work is done.
        fc::test::ToolSpec spec;
        spec.nType = static_cast<int32_t>(nTools[k]);
        builders[k] = std::make_shared<fc::test::FakeBuilder>(spec, nullptr);
        pContext->GetToolManager()->GetToolRegistry()->ReserveID(nTools[k]);
        pContext->GetToolManager()->GetToolRegistry()->RegisterBuilder(nTools[k], builders[k]);
    }
    const auto& pUnits = builders[0];
    const auto& pUnify = builders[1];

    struct Case {
        const char* pName;
        QString sText;
        bool bLoaded;
        int nUnitsStarted;
        int nUnifyStarted;  // on every object of the scene
    };
    // The first line of the harness file is the scene's path and the second, if there is one,
    // names the test. The "units test" row, for example, expects 2 objects, the title "[TESTING]",
    // one build of the units tool and none of the other.
    const Case cases[] = {
        {"missing scene", root.path() + QStringLiteral("/none.fnx\n"), false, 0, 0},
        {"no test", sScene + QStringLiteral("\n"), true, 0, 0},
        {"units test", sScene + QStringLiteral("\nTEST_UNITS_TOOL\n"), true, 1, 0},
        {"overlap test", sScene + QStringLiteral("\nTEST_OVERLAP_TOOL\n"), true, 0, 1},
    };
    const QString sHarness = xgm::AbstractUI::GetLibrariesPath(true) + QStringLiteral("test_harness.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // A tool started by the previous row may still be active, so it is cancelled before the
        // scene it works on is emptied. Counters and title are reset too, as each row is judged on
        // its own.
        pContext->GetToolManager()->CancelAllTools(false);
        scene.Clear();
        pUnits->m_nBuilt = 0;
        pUnify->m_nBuilt = 0;
        pWindow->setWindowTitle(QStringLiteral("before"));
        fc::test::WriteTextFile(sHarness, c.sText.toStdString());
        pWindow->RunTestHarness();
        EXPECT_EQ(scene.GetObjects().size(), c.bLoaded ? 2u : 0u);
        EXPECT_EQ(pWindow->windowTitle(), c.bLoaded ? QStringLiteral("[TESTING]") : QStringLiteral("before"));
        // Only the "no test" row gets here: the missing scene isn't loaded, and the other two rows
        // start a tool. Loading alone must leave no undo step and an unmodified scene.
        if (c.bLoaded && c.nUnitsStarted == 0 && c.nUnifyStarted == 0) {
            EXPECT_FALSE(pContext->GetActionHistory()->CanUndo());  // the loaded state stays
            EXPECT_FALSE(scene.IsModified());
        }
        EXPECT_EQ(pUnits->m_nBuilt, c.nUnitsStarted);
        EXPECT_EQ(pUnify->m_nBuilt, c.nUnifyStarted);
        if (c.nUnifyStarted != 0) {
            // The tool must be given the scene's whole object list, here both boxes, although the
            // test selects nothing.
            EXPECT_EQ(pUnify->m_vLastTargets, scene.GetObjects());
        }
    }
    // The last row starts a tool as well, and no further round of the loop would cancel it.
    pContext->GetToolManager()->CancelAllTools(false);
}

}  // namespace
