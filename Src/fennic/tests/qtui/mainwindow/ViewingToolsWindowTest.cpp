// The viewing tools in the shown main window. The convex decomposition
// started on a two-group box seen from above draws its coloured hulls over
// the box and the cells one box width to its right; Return accepts it and the
// box is as it was. A test-harness file naming "TEST_OVERLAP_TOOL" over a
// scene of two flat sheets starts unify patches on them; S steps the copies,
// Return accepts, and both objects are as they were. File > Export SVG on a
// selected sheet asks for the file through the file-dialog seam and writes
// it on Return; with nothing selected it starts nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QGLWidget>
#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "FennicTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/Camera.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/AbstractUI.h"
#include "sys/FCCompressor.h"
#include "sys/FileDialogs.h"
#include "tools/ConvexDecompTool.h"
#include "tools/ExportVectorGraphicsTool.h"
#include "tools/PatchUnifier.h"
#include "tools/UnifyPatchesTool.h"

namespace {

using Wm4::Vector3f;

// What accepting must leave exactly: positions, normals, colours and groups.
std::string MeshHash(const fc::MeshSO& object)
{
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    std::string s;
    auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Vector3f p, n;
            Wm4::Vector4f c;
            mesh.GetVertex(v, p, &n);
            mesh.GetVertexColor(v, c);
            add(&v, sizeof(v));
            add(&p, sizeof(p));
            add(&n, sizeof(n));
            add(&c, sizeof(c));
        }
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            const unsigned r[5] = {t, mesh.GetTriangle(t)[0], mesh.GetTriangle(t)[1], mesh.GetTriangle(t)[2],
                                   mesh.GetTriangleGroup(t)};
            add(r, sizeof(r));
        }
    }
    return std::to_string(std::hash<std::string>()(s));
}

// A 12-triangle box from (0, 0, 0) to (2, 2, 1): the faces on the low X, Y
// and Z sides in group 1, the others in group 2.
xgm::VFTriangleMesh* TwoGroupBox()
{
    auto* pMesh = new xgm::VFTriangleMesh();
    for (int i = 0; i < 8; ++i) {
        pMesh->AppendVertex(Vector3f((i & 1) ? 2.0f : 0.0f, (i & 2) ? 2.0f : 0.0f, (i & 4) ? 1.0f : 0.0f));
    }
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const unsigned groups[6] = {1, 2, 1, 2, 1, 2};
    for (int f = 0; f < 6; ++f) {
        pMesh->AppendTriangleInGroup(faces[f][0], faces[f][1], faces[f][2], groups[f], 0);
        pMesh->AppendTriangleInGroup(faces[f][0], faces[f][2], faces[f][3], groups[f], 0);
    }
    MeshUtils::EstimateNormals(*pMesh, 1, false);
    return pMesh;
}

// A flat sheet of 4 x 4 quads of 0.25 from (x0, 0, 0), facing +Z.
void AddSheet(xgm::VFTriangleMesh& mesh, float x0)
{
    const Vector3f n = Vector3f::UNIT_Z;
    const unsigned nFirst = mesh.GetMaxVertexID();
    for (int j = 0; j <= 4; ++j) {
        for (int i = 0; i <= 4; ++i) {
            mesh.AppendVertex(Vector3f(x0 + 0.25f * float(i), 0.25f * float(j), 0.0f), &n);
        }
    }
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const unsigned a = nFirst + unsigned(j * 5 + i), b = a + 1, c = a + 5, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
}

// Answers every save dialog with the path and counts the questions.
class ScriptedSavePath : public fc::IFileDialogPresenter
{
public:
    explicit ScriptedSavePath(QString sPath) : m_sPath(std::move(sPath)), m_pPrevious(fc::SetFileDialogPresenter(this))
    {
    }
    ~ScriptedSavePath() override { fc::SetFileDialogPresenter(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        ++nAsked;
        return m_sPath;
    }
    int nAsked = 0;

private:
    QString m_sPath;
    fc::IFileDialogPresenter* m_pPrevious;
};

class ViewingToolsWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }
    // Looks at the point from above and in front (so that no face is lit
    // head-on to white) and waits (bounded) until two frames in a row agree.
    std::vector<unsigned char> SteadyFrameFromAbove(const Vector3f& vTarget)
    {
        Window()->GetGraphicsViewScene()->SetCameraLookAt(vTarget + Vector3f(0, -8, 9), vTarget, Vector3f(0, 1, 0));
        std::vector<unsigned char> last = ReadViewFrame();
        for (int i = 0; i < 50; ++i) {
            QApplication::processEvents();
            std::vector<unsigned char> next = ReadViewFrame();
            if (next == last) {
                break;
            }
            last.swap(next);
        }
        return last;
    }
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        return QPoint(static_cast<int>(std::floor(vScreen[0])), static_cast<int>(std::floor(vScreen[1])));
    }
    // RGB at a pixel given with rows from the bottom, as the frame holds them.
    std::vector<int> ColourAt(const std::vector<unsigned char>& vFrame, const QPoint& pixel)
    {
        QGLWidget* pGL = Window()->GetGraphicsView()->GetGLWidget();
        const size_t n = (static_cast<size_t>(pixel.y()) * size_t(pGL->width()) + size_t(pixel.x())) * 4;
        return {vFrame[n], vFrame[n + 1], vFrame[n + 2]};
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
};

TEST_F(ViewingToolsWindowTest, ConvexDecompositionDrawsHullsAndCellsAndAcceptLeavesTheBox)
{
    REQUIRE_DISPLAY();
    ShowForEditing(false);
    const auto pContext = Window()->GetSceneUIContext();
    ASSERT_NE(pContext, nullptr);
    const Vector3f vLookAt(2.0f, 1.0f, 0.5f);
    const std::vector<unsigned char> vEmpty = SteadyFrameFromAbove(vLookAt);
    const std::shared_ptr<fc::MeshSO> pBox = AddSelectedMesh(TwoGroupBox());
    const std::string sBefore = MeshHash(*pBox);
    const std::vector<unsigned char> vPlain = SteadyFrameFromAbove(vLookAt);

    Window()->OnBeginConvexDecomposition();
    const auto pTool = std::dynamic_pointer_cast<fc::ConvexDecompTool>(pContext->GetToolManager()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const std::vector<unsigned char> vDrawn = SteadyFrameFromAbove(vLookAt);

    // Over the box, between its centre and its corners: the hulls' colours
    // (no grey) instead of the plain box.
    int nChangedOverBox = 0;
    for (float x : {0.5f, 1.0f, 1.5f}) {
        for (float y : {0.5f, 1.0f, 1.5f}) {
            const QPoint pixel = PixelOf(Vector3f(x, y, 1.0f));
            const std::vector<int> c = ColourAt(vDrawn, pixel);
            const int nSpread = std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
            nChangedOverBox += c != ColourAt(vPlain, pixel) && nSpread > 20 ? 1 : 0;
        }
    }
    const std::vector<int> vMiddle = ColourAt(vDrawn, PixelOf(Vector3f(1.0f, 1.0f, 1.0f)));
    EXPECT_GT(nChangedOverBox, 4) << "the middle of the box shows " << vMiddle[0] << " " << vMiddle[1] << " "
                                  << vMiddle[2];
    // One box width (2) to the right, where the scene was empty: the cells.
    int nCellPixels = 0;
    for (float x : {2.6f, 3.0f, 3.4f}) {
        for (float y : {0.6f, 1.0f, 1.4f}) {
            const QPoint pixel = PixelOf(Vector3f(x + 0.2f, y, 0.5f));
            EXPECT_EQ(ColourAt(vPlain, pixel), ColourAt(vEmpty, pixel));
            nCellPixels += ColourAt(vDrawn, pixel) != ColourAt(vEmpty, pixel) ? 1 : 0;
        }
    }
    EXPECT_GT(nCellPixels, 0);

    QTest::keyClick(Viewport(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(pContext->GetToolManager()->GetActiveTool(), nullptr);
    EXPECT_EQ(MeshHash(*pBox), sBefore);
}

TEST_F(ViewingToolsWindowTest, TheOverlapHarnessStartsUnifyPatchesAndAcceptLeavesTheSheets)
{
    REQUIRE_DISPLAY();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    fc::test::ScopedEnvironment development("_HLVD_ROOT", root.path().toUtf8().constData());
    ShowForEditing(false);
    const auto pContext = Window()->GetSceneUIContext();
    fc::Scene& scene = *pContext->GetScene();

    // The scene: one object of two flat sheets 0.05 apart, and a single sheet.
    auto pTwo = std::make_shared<xgm::GSurface>();
    AddSheet(*pTwo->GetMesh(), 0.0f);
    AddSheet(*pTwo->GetMesh(), 1.05f);
    auto pOne = std::make_shared<xgm::GSurface>();
    AddSheet(*pOne->GetMesh(), 4.0f);
    for (const auto& pSurface : {pTwo, pOne}) {
        auto pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(pSurface);
        scene.AddSceneObject(pObject, false);
    }
    const QString sScene = root.path() + QStringLiteral("/sheets.fnx");
    const auto pArchive = CreateSceneArchive();
    scene.Store(pArchive);
    ASSERT_TRUE(pArchive->WriteSingleFile(sScene.toStdString()));
    scene.Clear();
    const QString sHarness = xgm::AbstractUI::GetLibrariesPath(true) + QStringLiteral("test_harness.txt");
    fc::test::WriteTextFile(sHarness, (sScene + QStringLiteral("\nTEST_OVERLAP_TOOL\n")).toStdString());

    Window()->RunTestHarness();
    ASSERT_EQ(scene.GetObjects().size(), 2u);
    std::vector<std::string> vBefore;
    for (const auto& pObject : scene.GetObjects()) {
        vBefore.push_back(MeshHash(*std::dynamic_pointer_cast<fc::MeshSO>(pObject)));
    }
    const auto pTool = std::dynamic_pointer_cast<fc::UnifyPatchesTool>(pContext->GetToolManager()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetUnifier().GetPatches().size(), 3u);
    const xgm::VFTriangleMesh& copy = *pTool->GetUnifier().GetPatches()[0].pSurface->GetMesh();
    Vector3f vEdge;
    copy.GetVertex(pTool->GetUnifier().GetPatches()[0].vertexMap.GetNew(4), vEdge);

    SteadyFrameFromAbove(Vector3f(2.0f, 0.5f, 0.0f));
    QTest::keyClick(Viewport(), Qt::Key_S);
    QApplication::processEvents();
    ASSERT_EQ(pContext->GetToolManager()->GetActiveTool(), pTool);
    Vector3f vMoved;
    copy.GetVertex(pTool->GetUnifier().GetPatches()[0].vertexMap.GetNew(4), vMoved);
    EXPECT_NE(vMoved, vEdge);

    QTest::keyClick(Viewport(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(pContext->GetToolManager()->GetActiveTool(), nullptr);
    ASSERT_EQ(scene.GetObjects().size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(MeshHash(*std::dynamic_pointer_cast<fc::MeshSO>(scene.GetObjects()[k])), vBefore[k]) << k;
    }
}

TEST_F(ViewingToolsWindowTest, FileExportSVGWritesTheSelectedSheetAndNothingWithoutOne)
{
    REQUIRE_DISPLAY();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ShowForEditing(false);
    const auto pContext = Window()->GetSceneUIContext();
    QAction* pExport = nullptr;
    for (QAction* pAction : Window()->findChildren<QAction*>()) {
        if (pAction->text() == QStringLiteral("Export SVG")) {
            pExport = pAction;
        }
    }
    ASSERT_NE(pExport, nullptr);
    ASSERT_TRUE(pExport->isEnabled());
    const QString sPath = folder.path() + QStringLiteral("/sheet.svg");
    ScriptedSavePath dialog(sPath);

    // Nothing selected: the manager refuses the tool and nothing happens.
    pExport->trigger();
    EXPECT_EQ(pContext->GetToolManager()->GetActiveTool(), nullptr);

    auto* pMesh = new xgm::VFTriangleMesh();
    AddSheet(*pMesh, 0.0f);
    AddSelectedMesh(pMesh);
    pExport->trigger();
    const auto pTool =
        std::dynamic_pointer_cast<fc::ExportVectorGraphicsTool>(pContext->GetToolManager()->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // "Polygons" in the panel's boundary list.
    ASSERT_TRUE(pTool->GetParameterSet()->SetIntValue(fc::ExportVectorGraphicsTool::kBoundaryMode, 1));
    QTest::keyClick(Viewport(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dialog.nAsked, 1);
    EXPECT_EQ(pContext->GetToolManager()->GetActiveTool(), nullptr);

    QFile file(sPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int nPolygons = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("polygon")) {
            ++nPolygons;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(nPolygons, 1);
}

}  // namespace
