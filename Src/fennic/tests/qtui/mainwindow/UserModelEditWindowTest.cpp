// The tools that edit a face selection, on models opened from STL files as a
// user brings them (a 12-triangle CAD box, a latitude-longitude sphere with
// its thin triangles at the poles): Offset started by Ctrl+D, its Distance
// slider dragged while the preview follows, accepted as a sheet standing off
// the face by the distance set; Erase & Fill started by F in each fill type,
// accepted without a flipped or dark triangle on the rim; Extract started by
// Shift+D, its piece listed in the object browser; Extrude started by D on
// one of two CAD boxes that meet at a corner, which moves off without
// turning a triangle over or dragging the other box along. Each is undone
// back to the mesh as it was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGLWidget>
#include <QKeySequence>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/ExtrudeEditTool.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/ReplaceTool.h"
#include "FileCommandTestUtil.h"
#include "MeasuresTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "UserModelMeshes.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/surface/FaceSelectionEditToolRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "qtui/UIManager.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToggleBox.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

class UserModelEditWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    static fc::UIManager* UI() { return fc::UIManager::GetInstance(); }

    // The window as start-up builds it, with the file opened as the user
    // opens it and its object alone selected; the browser shown.
    void Open(const QString& sPath)
    {
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        ShowAndActivate();
        pWindow->BuildFullMenuBar();
        UI()->RegisterStandardToolPanels();
        UI()->EnableUI();
        ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pBoxes = std::make_shared<fc::test::RecordingErrorBoxes>();
        m_pContext->GetToolManagerInputHandler()->SetErrorBoxes(m_pBoxes);
        ASSERT_EQ(m_pScene->GetObjects().size(), 1u);
        m_pObject = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().front());
        ASSERT_NE(m_pObject, nullptr);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        pWindow->ShowObjectBrowser();
        QApplication::processEvents();
    }

    // A 12-triangle box from 0 to 10 written as CAD programs export it.
    QString CoarseBoxFile()
    {
        const float vMin[3] = {0, 0, 0}, vMax[3] = {10, 10, 10};
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/coarse_box.stl");
        fc::test::WriteBoxSTL(sPath, vMin, vMax);
        return sPath;
    }

    // A latitude-longitude sphere of radius 10 (fans of thin triangles at its
    // poles) as a binary STL.
    QString SphereFile(int nStacks, int nSlices)
    {
        xgm::VFTriangleMesh mesh;
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 10.0f;
        sphere.m_nStacks = nStacks;
        sphere.m_nSlices = nSlices;
        sphere.Generate(mesh);
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/sphere.stl");
        fc::test::WriteMeshSTL(sPath, mesh);
        return sPath;
    }

    // A torus with surface detail (major radius 20, tube 6, bumps 0.6), as
    // a scan gives it, as a binary STL.
    QString BumpyTorusFile(int nAround, int nTube)
    {
        xgm::VFTriangleMesh mesh;
        const double dPi = std::acos(-1.0);
        auto point = [&](int i, int j) {
            const double u = 2 * dPi * (i % nAround) / nAround, v = 2 * dPi * (j % nTube) / nTube;
            const double r = 6.0 + 0.6 * std::sin(9 * u) * std::sin(7 * v);
            return Vector3f(static_cast<float>((20.0 + r * std::cos(v)) * std::cos(u)),
                            static_cast<float>((20.0 + r * std::cos(v)) * std::sin(u)),
                            static_cast<float>(r * std::sin(v)));
        };
        std::vector<unsigned> ids;
        for (int i = 0; i < nAround; ++i) {
            for (int j = 0; j < nTube; ++j) {
                ids.push_back(mesh.AppendVertex(point(i, j)));
            }
        }
        auto id = [&](int i, int j) { return ids[(i % nAround) * nTube + (j % nTube)]; };
        for (int i = 0; i < nAround; ++i) {
            for (int j = 0; j < nTube; ++j) {
                mesh.AppendTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
                mesh.AppendTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
            }
        }
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/bumpy_torus.stl");
        fc::test::WriteMeshSTL(sPath, mesh);
        return sPath;
    }

    // A latitude-longitude sphere of radius 10 with a scanner's ripples and
    // noise, as a binary STL.
    QString BumpySphereFile(unsigned nLat, unsigned nLon)
    {
        xgm::VFTriangleMesh mesh;
        usermodels::AddBumpySphere(mesh, nLat, nLon);
        const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/bumpy_sphere.stl");
        fc::test::WriteMeshSTL(sPath, mesh);
        return sPath;
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }
    std::string MeshState() const { return fc::test::ObjectContentStates(*m_pScene).at(m_pObject->GetID()); }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    void Draw() { Viewport()->repaint(); }

    // S, then the triangles given selected as one step.
    void SelectFaces(const std::set<unsigned>& triangles)
    {
        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        pSelection->SetSelection(triangles, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // The triangles whose normal is within a few degrees of n.
    std::set<unsigned> FacingTriangles(const Vector3f& n) const
    {
        std::set<unsigned> triangles;
        for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
            if (Mesh().GetTriNormal(*it).Dot(n) > 0.99f) {
                triangles.insert(*it);
            }
        }
        return triangles;
    }

    // The triangles whose centroid lies within the angle (cosine) of the
    // direction d seen from the object's centre.
    std::set<unsigned> CapAround(const Vector3f& d, float fCos) const
    {
        const Vector3f c = Centre();
        std::set<unsigned> cap;
        for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
            Vector3f p[3];
            Mesh().GetTriVertices(*it, p);
            Vector3f v = (p[0] + p[1] + p[2]) / 3.0f - c;
            v.Normalize();
            if (v.Dot(d) > fCos) {
                cap.insert(*it);
            }
        }
        return cap;
    }

    Vector3f Centre() const
    {
        Wm4::AxisAlignedBox3f box;
        Mesh().GetBounds(box);
        return Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                        0.5f * (box.Min[2] + box.Max[2]));
    }

    // The shown panel's slider with the caption.
    static QSliderBar* PanelSlider(const QString& sCaption)
    {
        QWidget* pSection = UI()->GetToolPropertiesWidget();
        if (pSection == nullptr) {
            return nullptr;
        }
        for (QSliderBar* pBar : pSection->findChildren<QSliderBar*>()) {
            if (pBar->objectName() == sCaption) {
                return pBar;
            }
        }
        return nullptr;
    }

    // The tool panel's switch of that text, or null.
    static QToggleBox* PanelToggle(const QString& sText)
    {
        QWidget* pSection = UI()->GetToolPropertiesWidget();
        if (pSection == nullptr) {
            return nullptr;
        }
        for (QToggleBox* pBox : pSection->findChildren<QToggleBox*>()) {
            if (pBox->text() == sText) {
                return pBox;
            }
        }
        return nullptr;
    }

    // The current panels' enabled, shown button with the object name.
    static QPushButton* PanelButton(const char* pObjectName)
    {
        for (QWidget* pPanel : UI()->GetPanelWidgets()) {
            for (QPushButton* pButton : pPanel->findChildren<QPushButton*>()) {
                if (pButton->objectName() == QLatin1String(pObjectName) && pButton->isVisible() &&
                    pButton->isEnabled()) {
                    return pButton;
                }
            }
        }
        return nullptr;
    }

    // The panel's Accept button clicked, or Enter in the view for a panel
    // without one.
    void ClickAccept()
    {
        if (QPushButton* pAccept = PanelButton("AcceptButton")) {
            QTest::mouseClick(pAccept, Qt::LeftButton);
        } else {
            QTest::keyClick(Viewport(), Qt::Key_Return);
        }
        QApplication::processEvents();
        Draw();
    }

    std::vector<QString> BrowserNames() const
    {
        std::vector<QString> vNames;
        const fc::QSceneGraphWidget* pBrowser = m_pWindow->GetObjectBrowser();
        for (int i = 0; i < pBrowser->GetRowCount(); ++i) {
            vNames.push_back(pBrowser->GetRow(i)->GetName());
        }
        return vNames;
    }

    std::shared_ptr<fc::FaceSelectionEditToolRenderer> EditRenderer(const std::shared_ptr<fc::Tool>& pTool) const
    {
        return std::dynamic_pointer_cast<fc::FaceSelectionEditToolRenderer>(
            m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    }

    // One Ctrl+Z: the accepted edit with the face selection that came back
    // after it is one step, which brings the mesh back.
    void UndoTheEdit(const std::string& sBefore)
    {
        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        EXPECT_EQ(MeshState(), sBefore) << "the edit is one step";
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
    std::shared_ptr<fc::test::RecordingErrorBoxes> m_pBoxes;
};

// The greatest distance from the plane (point o, normal n) of the vertices of
// the meshes.
float HighestAbove(const std::vector<const xgm::VFTriangleMesh*>& vMeshes, const Vector3f& o, const Vector3f& n)
{
    float fHighest = -1e30f;
    for (const xgm::VFTriangleMesh* pMesh : vMeshes) {
        for (auto it = pMesh->VerticesBegin(); it != pMesh->VerticesEnd(); ++it) {
            fHighest = std::max(fHighest, (pMesh->GetVertexRef(*it) - o).Dot(n));
        }
    }
    return fHighest;
}

TEST_F(UserModelEditWindowTest, OffsetPreviewsWhileItsSliderMovesAndTheSheetStandsOffByTheDistanceSet)
{
    REQUIRE_DISPLAY();
    Open(CoarseBoxFile());
    ASSERT_EQ(Mesh().GetTriangleCount(), 12u);
    // One face of the box: its two triangles.
    const Vector3f n = Mesh().GetTriNormal(*Mesh().TrianglesBegin());
    const std::set<unsigned> face = FacingTriangles(n);
    ASSERT_EQ(face.size(), 2u);
    const Vector3f o = Mesh().GetVertexRef(Mesh().GetTriangle(*face.begin())[0]);
    double dFaceArea = 0.0;
    for (unsigned tID : face) {
        Vector3f p[3];
        Mesh().GetTriVertices(tID, p);
        dFaceArea += 0.5 * (p[1] - p[0]).Cross(p[2] - p[0]).Length();
    }
    SelectFaces(face);
    const std::string sBefore = MeshState();

    QTest::keyClick(Window(), Qt::Key_D, Qt::ControlModifier);
    const auto pTool = std::dynamic_pointer_cast<fc::OffsetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const auto pRenderer = EditRenderer(pTool);
    ASSERT_NE(pRenderer, nullptr);
    QSliderBar* pDistance = PanelSlider(QStringLiteral("Distance"));
    ASSERT_NE(pDistance, nullptr);
    Draw();

    // The Distance slider dragged to the right in four moves: after each the
    // drawn preview stands off by the distance the tool now has.
    QSlider* pTrack = pDistance->track();
    auto send = [pTrack](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPoint(x, 5), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pTrack, &event);
    };
    const int nMiddle = 5 + pDistance->trackLength() / 2;
    const int nStep = std::max(2, pDistance->trackLength() / 40);
    send(QEvent::MouseButtonPress, nMiddle + nStep, Qt::LeftButton, Qt::LeftButton);
    std::vector<float> vShown;
    for (int i = 2; i <= 5; ++i) {
        send(QEvent::MouseMove, nMiddle + i * nStep, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        Draw();
        const float fOffset = pTool->GetOffset();
        ASSERT_GT(fOffset, 0.0f);
        ASSERT_FALSE(pRenderer->GetPreview().empty()) << "move " << i;
        std::vector<const xgm::VFTriangleMesh*> vMeshes;
        for (const auto& entry : pRenderer->GetPreview()) {
            vMeshes.insert(vMeshes.end(), entry.vMeshes.begin(), entry.vMeshes.end());
        }
        const float fDrawn = HighestAbove(vMeshes, o, n);
        EXPECT_NEAR(fDrawn, fOffset, 0.01f * fOffset) << "move " << i;
        vShown.push_back(fDrawn);
    }
    // The release lands further on than the last move that was seen (a busy
    // program merges moves): the distance is where the button was let go.
    const float fLastMoved = pTool->GetOffset();
    send(QEvent::MouseButtonRelease, nMiddle + 7 * nStep, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    Draw();
    EXPECT_GT(pTool->GetOffset(), fLastMoved) << "the value where the knob was let go";
    EXPECT_LT(vShown.front(), vShown.back()) << "the preview followed the slider";
    EXPECT_NEAR(pDistance->mappedValue(), pTool->GetOffsetWorld(), 1e-3);

    // Accept: a sheet over the face at the distance set, the box untouched.
    const float fOffset = pTool->GetOffset();
    ClickAccept();
    const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    const std::set<unsigned> sheet = pSelection->GetSelectedTriangles();
    ASSERT_FALSE(sheet.empty());
    double dArea = 0.0;
    for (unsigned tID : sheet) {
        ASSERT_TRUE(Mesh().IsTriangle(tID));
        Vector3f p[3];
        Mesh().GetTriVertices(tID, p);
        for (const Vector3f& q : p) {
            EXPECT_NEAR((q - o).Dot(n), fOffset, 1e-3f * std::max(1.0f, fOffset));
        }
        EXPECT_GT(Mesh().GetTriNormal(tID).Dot(n), 0.99f) << "the sheet faces out as the face does";
        dArea += 0.5 * (p[1] - p[0]).Cross(p[2] - p[0]).Length();
    }
    EXPECT_NEAR(dArea, dFaceArea, 0.01 * dFaceArea) << "the sheet covers the face";
    UndoTheEdit(sBefore);
}

// Erase & Fill on a patch of a model opened from a file, in each fill type
// (Q steps through them): the rim of the fill joins its neighbours with the
// same winding, no fill triangle faces into the model, and the vertex normals
// on the rim agree with every triangle around them (no dark shading). The
// patches are painted as a round brush paints them (a staircase border with
// single triangles poking into it) on a scan-like bumpy sphere, a corner's
// staircase of a 12-triangle box, a cap and the plain upper half of a
// latitude-longitude sphere, and a 50k-triangle bumpy torus as a scan gives
// it.
enum FillModelKind
{
    FillSphereCap,
    FillBumpyTorus,
    FillCoarseBox,
    FillBumpySphere,
    FillHemisphere
};

struct FillModel
{
    const char* pName;
    FillModelKind eKind;
};

void PrintTo(const FillModel& model, std::ostream* pOut) { *pOut << model.pName; }

class EraseAndFillWindowTest : public UserModelEditWindowTest, public ::testing::WithParamInterface<FillModel>
{
};

TEST_P(EraseAndFillWindowTest, LeavesNoFlippedOrDarkTriangleOnTheRim)
{
    REQUIRE_DISPLAY();
    const FillModelKind eKind = GetParam().eKind;
    // The least cosines between a rim triangle and its neighbour, and between
    // a rim vertex's normal and a triangle at it: a smooth surface stays
    // smooth; where the fill meets a box's faces or a half sphere's cut at a
    // crease, it stays above them.
    float fRimCos = 0.5f, fNormalCos = 0.5f;
    switch (eKind) {
    case FillBumpyTorus: Open(BumpyTorusFile(250, 100)); break;
    case FillCoarseBox: Open(CoarseBoxFile()); fRimCos = -0.75f; fNormalCos = -0.5f; break;
    case FillBumpySphere: Open(BumpySphereFile(80, 160)); break;
    case FillHemisphere: Open(SphereFile(24, 48)); fRimCos = -0.75f; fNormalCos = -0.5f; break;
    default: Open(SphereFile(24, 48)); break;
    }
    const Vector3f c = Centre();
    Wm4::AxisAlignedBox3f bounds;
    Mesh().GetBounds(bounds);
    // The point behind the patch that its outside faces away from: on the
    // torus the tube's centre line under the patch.
    std::set<unsigned> cap;
    Vector3f vTubeCentre = c;
    if (eKind == FillBumpyTorus) {
        // A brush of 3 at the file's size (outer radius 26), whatever units
        // it was opened in.
        const Vector3f vFar(bounds.Max[0], c.Y(), c.Z());
        vTubeCentre = c + (vFar - c) * (20.0f / 26.0f);
        const float fScale = (vFar - c).Length() / 26.0f;
        const std::vector<unsigned> vPainted = usermodels::PaintedDisc(Mesh(), vFar, 3.0f * fScale);
        cap.insert(vPainted.begin(), vPainted.end());
    } else if (eKind == FillBumpySphere) {
        // The file's radius, whatever units and axes it was opened in.
        const float fRadius = 0.5f * (bounds.Max[0] - bounds.Min[0]);
        const std::vector<unsigned> vPainted =
            usermodels::PaintedDisc(Mesh(), c + fRadius * Vector3f(0.6f, 0.0f, 0.8f), 0.3f * fRadius);
        cap.insert(vPainted.begin(), vPainted.end());
    } else if (eKind == FillCoarseBox) {
        // Two faces and one triangle of a third beside them, as a brush
        // dragged over the corner leaves them.
        const Vector3f vSize(bounds.Max[0] - bounds.Min[0], bounds.Max[1] - bounds.Min[1],
                             bounds.Max[2] - bounds.Min[2]);
        for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
            Vector3f p[3];
            Mesh().GetTriVertices(*it, p);
            const Vector3f m = (p[0] + p[1] + p[2]) / 3.0f;
            if (m.Z() > bounds.Max[2] - 1e-3f * vSize.Z() || m.X() > bounds.Max[0] - 1e-3f * vSize.X() ||
                (m.Y() > bounds.Max[1] - 1e-3f * vSize.Y() && m.Z() > c.Z())) {
                cap.insert(*it);
            }
        }
        // Faces out as seen from a point off the box's diagonals.
        vTubeCentre = Vector3f(bounds.Min[0], bounds.Min[1], bounds.Min[2]) +
                      Vector3f(0.1f * vSize.X(), 0.2f * vSize.Y(), 0.3f * vSize.Z());
    } else if (eKind == FillHemisphere) {
        cap = CapAround(Vector3f(0.0f, 0.0f, 1.0f), 0.0f);
        vTubeCentre = c - Vector3f(0.0f, 0.0f, 5.0f);
    } else {
        cap = CapAround(Vector3f(0.6f, 0.0f, 0.8f), 0.8f);
    }
    ASSERT_GT(cap.size(), eKind == FillCoarseBox ? 4u : 30u);
    SelectFaces(cap);
    const std::string sBefore = MeshState();

    for (int nType : {2, 0, 1}) {
        SCOPED_TRACE(nType);
        QTest::keyClick(Window(), Qt::Key_F);
        const auto pTool = std::dynamic_pointer_cast<fc::ReplaceTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        while (pTool->GetReplaceType() != nType) {
            QTest::keyClick(Viewport(), Qt::Key_Q);
        }
        // Its panel shows the fill type.
        QWidget* pProperties = UI()->GetToolPropertiesWidget();
        ASSERT_NE(pProperties, nullptr);
        auto* pTypes = pProperties->findChild<QCustomCombobox*>(QStringLiteral("Type"));
        ASSERT_NE(pTypes, nullptr) << "the Erase & Fill panel is shown";
        EXPECT_EQ(pTypes->currentIndex(), nType);
        Draw();
        ClickAccept();
        const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        const std::set<unsigned> fill = pSelection->GetSelectedTriangles();
        ASSERT_FALSE(fill.empty());

        const xgm::VFTriangleMesh& mesh = Mesh();
        size_t nRim = 0;
        std::set<unsigned> rimVertices;
        for (unsigned tID : fill) {
            ASSERT_TRUE(mesh.IsTriangle(tID));
            Vector3f p[3];
            mesh.GetTriVertices(tID, p);
            const Vector3f vOut = (p[0] + p[1] + p[2]) / 3.0f - vTubeCentre;
            EXPECT_GT(mesh.GetTriNormal(tID).Dot(vOut), 0.0f) << "fill triangle " << tID << " faces in";
            const unsigned* t = mesh.GetTriangle(tID);
            for (int k = 0; k < 3; ++k) {
                const unsigned a = t[k], b = t[(k + 1) % 3];
                const unsigned eID = mesh.FindEdge(a, b);
                ASSERT_NE(eID, xgm::IMesh::InvalidID);
                std::vector<unsigned> et;
                mesh.GetEdgeTriangles(eID, et);
                ASSERT_EQ(et.size(), 2u) << "a manifold edge";
                const unsigned tOther = et[0] == tID ? et[1] : et[0];
                ASSERT_NE(tOther, xgm::IMesh::InvalidID) << "the fill leaves no open edge";
                if (fill.count(tOther) != 0) {
                    continue;
                }
                ++nRim;
                rimVertices.insert(a);
                rimVertices.insert(b);
                // The neighbour runs the edge the other way round and faces
                // the same side.
                const unsigned* o = mesh.GetTriangle(tOther);
                bool bOpposite = false;
                for (int j = 0; j < 3; ++j) {
                    bOpposite = bOpposite || (o[j] == b && o[(j + 1) % 3] == a);
                }
                EXPECT_TRUE(bOpposite) << "rim edge " << a << "-" << b << " is wound against its neighbour";
                EXPECT_GT(mesh.GetTriNormal(tID).Dot(mesh.GetTriNormal(tOther)), fRimCos)
                    << "rim triangle " << tID << " folds over its neighbour " << tOther;
            }
        }
        EXPECT_GT(nRim, eKind == FillCoarseBox ? 4u : 8u);
        for (unsigned vID : rimVertices) {
            Vector3f p, vNormal;
            mesh.GetVertex(vID, p, &vNormal);
            std::vector<unsigned> vTriangles;
            mesh.GetVertexTriangles(vID, vTriangles, false);
            for (unsigned tID : vTriangles) {
                EXPECT_GT(vNormal.Dot(mesh.GetTriNormal(tID)), fNormalCos)
                    << "the normal of rim vertex " << vID << " turns from triangle " << tID;
            }
        }
        UndoTheEdit(sBefore);
        // The cap selected again for the next type.
        m_pManager->CancelAllTools(true);
        SelectFaces(cap);
    }
}

INSTANTIATE_TEST_SUITE_P(UserModels, EraseAndFillWindowTest,
                         ::testing::Values(FillModel{"sphere", FillSphereCap},
                                           FillModel{"bumpy_torus", FillBumpyTorus},
                                           FillModel{"coarse_box", FillCoarseBox},
                                           FillModel{"bumpy_sphere", FillBumpySphere},
                                           FillModel{"hemisphere", FillHemisphere}),
                         [](const ::testing::TestParamInfo<FillModel>& info) { return std::string(info.param.pName); });

// Erase & Fill of every triangle of the 50k-triangle torus leaves no opening
// to fill: Accept tells the user why and keeps the tool open, the mesh as it
// was; Escape then closes it, still changing nothing.
TEST_F(UserModelEditWindowTest, EraseAndFillThatCannotFillSaysWhyAndStaysOpen)
{
    REQUIRE_DISPLAY();
    Open(BumpyTorusFile(250, 100));
    std::set<unsigned> all;
    for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
        all.insert(*it);
    }
    ASSERT_EQ(all.size(), 50000u);
    SelectFaces(all);
    const std::string sBefore = MeshState();
    QTest::keyClick(Window(), Qt::Key_F);
    ASSERT_NE(std::dynamic_pointer_cast<fc::ReplaceTool>(m_pManager->GetActiveTool()), nullptr);
    Draw();
    ClickAccept();
    EXPECT_NE(std::dynamic_pointer_cast<fc::ReplaceTool>(m_pManager->GetActiveTool()), nullptr)
        << "the tool stays open";
    ASSERT_EQ(m_pBoxes->vShown.size(), 1u);
    EXPECT_NE(m_pBoxes->vShown[0].find("no opening to fill"), std::string::npos) << m_pBoxes->vShown[0];
    EXPECT_EQ(MeshState(), sBefore);
    QTest::keyClick(Viewport(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(std::dynamic_pointer_cast<fc::ReplaceTool>(m_pManager->GetActiveTool()), nullptr);
    EXPECT_EQ(MeshState(), sBefore);
}

// Fit Primitive (P) of one triangle of the coarse box, a kind that the
// triangle's corners cannot give chosen from the panel's Primitive list (as
// a new object or added to the box): no sphere fits a triangle, its points
// lie in one plane (the fit used to make a sphere of radius about 1e15
// there); its convex hull encloses no volume (the hull used to add nothing,
// or an empty object); nor does its sweep (the same). Accept says why in the
// tool's box, writes nothing, adds no object and keeps the tool open;
// "Sphere from plane" chosen next is accepted, and one Ctrl+Z gives the box
// back.
struct FlatFitRow
{
    int nRow;
    const char* pKind;
    const char* pReason;  // a phrase of the box's text
    bool bNewObjects;
};

void PrintTo(const FlatFitRow& row, std::ostream* pOut)
{
    *pOut << row.pKind << (row.bNewObjects ? " as a new object" : "");
}

class FlatFitWindowTest : public UserModelEditWindowTest, public ::testing::WithParamInterface<FlatFitRow>
{
};

TEST_P(FlatFitWindowTest, OfOneFlatTriangleSaysWhyAndWritesNothing)
{
    REQUIRE_DISPLAY();
    const FlatFitRow& row = GetParam();
    Open(CoarseBoxFile());
    ASSERT_EQ(Mesh().GetTriangleCount(), 12u);
    const std::set<unsigned> top = FacingTriangles(Vector3f(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(top.size(), 2u);
    SelectFaces({*top.begin()});
    const std::string sBefore = MeshState();
    const size_t nObjects = m_pScene->GetObjects().size();

    QTest::keyClick(Window(), Qt::Key_P);
    const auto pTool = std::dynamic_pointer_cast<fc::FitPrimitiveTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr) << "P starts Fit Primitive";
    QWidget* pPanel = UI()->GetToolPropertiesWidget();
    ASSERT_NE(pPanel, nullptr);
    auto* pType = pPanel->findChild<QCustomCombobox*>(QStringLiteral("Primitive"));
    ASSERT_NE(pType, nullptr) << "the Fit Primitive panel is shown";
    // The kind chosen as a user chooses it: the list opened by its arrow, the
    // row clicked. A list that the pending close of the one before takes
    // away again (it closes a moment after losing the focus) is opened again.
    auto choose = [&](int nRow, const char* pText) {
        ASSERT_LT(nRow, pType->count());
        ASSERT_EQ(pType->item(nRow)->text(), QString::fromLatin1(pText));
        QListWidget* pList = pType->list();
        auto pick = [&] {
            if (!pList->isVisible()) {
                QTest::mousePress(pType->arrowButton(), Qt::LeftButton);
                QTest::mouseRelease(pType->arrowButton(), Qt::LeftButton);
            }
            if (pList->isVisible() && pTool->GetPrimitiveType() != nRow) {
                QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  pList->visualItemRect(pList->item(nRow)).center());
            }
            return pTool->GetPrimitiveType();
        };
        QTRY_COMPARE_WITH_TIMEOUT(pick(), nRow, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!pList->isVisible(), 5000);
        Draw();
    };
    if (row.bNewObjects) {
        QToggleBox* pNew = PanelToggle(QStringLiteral("Create New Objects"));
        ASSERT_NE(pNew, nullptr);
        ASSERT_FALSE(pNew->isChecked());
        QTest::mouseClick(pNew, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        ASSERT_TRUE(pNew->isChecked());
    }
    ASSERT_NO_FATAL_FAILURE(choose(row.nRow, row.pKind));

    ClickAccept();
    Wm4::AxisAlignedBox3f bounds;
    Mesh().GetBounds(bounds);
    const float fSize =
        std::max({bounds.Max[0] - bounds.Min[0], bounds.Max[1] - bounds.Min[1], bounds.Max[2] - bounds.Min[2]});
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "the tool stays open";
    ASSERT_EQ(m_pBoxes->vShown.size(), 1u)
        << "Accept says why; the box now has " << Mesh().GetTriangleCount() << " triangles over " << fSize
        << ", the scene " << m_pScene->GetObjects().size() << " objects";
    EXPECT_NE(m_pBoxes->vShown[0].find(row.pReason), std::string::npos) << m_pBoxes->vShown[0];
    EXPECT_EQ(MeshState(), sBefore) << "nothing written";
    EXPECT_EQ(Mesh().GetTriangleCount(), 12u);
    EXPECT_EQ(m_pScene->GetObjects().size(), nObjects) << "no object added";

    ASSERT_NO_FATAL_FAILURE(choose(3, "Sphere from plane"));
    ClickAccept();
    EXPECT_EQ(m_pBoxes->vShown.size(), 1u) << m_pBoxes->vShown.back();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool) << "accepted";
    if (row.bNewObjects) {
        ASSERT_EQ(m_pScene->GetObjects().size(), nObjects + 1) << "the sphere is an object of its own";
    } else {
        EXPECT_GT(Mesh().GetTriangleCount(), 12u) << "the sphere's shell is added";
    }
    UndoTheEdit(sBefore);
    EXPECT_EQ(m_pScene->GetObjects().size(), nObjects);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FlatFitWindowTest,
                         ::testing::Values(FlatFitRow{4, "Sphere best-fit", "one plane", false},
                                           FlatFitRow{6, "Linear Sweep", "one line", false},
                                           FlatFitRow{7, "Convex Hull", "one plane", false},
                                           FlatFitRow{6, "Linear Sweep", "one line", true},
                                           FlatFitRow{7, "Convex Hull", "one plane", true}),
                         [](const ::testing::TestParamInfo<FlatFitRow>& info) {
                             return std::string(info.param.nRow == 4 ? "BestFitSphere"
                                                : info.param.nRow == 6 ? "LinearSweep"
                                                                       : "ConvexHull") +
                                    (info.param.bNewObjects ? "AsANewObject" : "");
                         });

// Reduce (Shift+R) of faces of a closed model with the panel's "Preserve
// Boundaries" switched off: the reduced faces still meet the rest vertex for
// vertex, so the model stays closed, no vertex is pinched and the triangles
// around the selection keep their places; one Ctrl+Z gives the model back.
struct ReduceModel
{
    const char* pName;
    bool bBox;  // else a latitude-longitude sphere
};

void PrintTo(const ReduceModel& model, std::ostream* pOut) { *pOut << model.pName; }

class ReduceWithoutPreservedBoundariesWindowTest : public UserModelEditWindowTest,
                                                   public ::testing::WithParamInterface<ReduceModel>
{
protected:
    // Each triangle as its rounded corners, from the smallest one on, winding kept.
    static std::vector<long> Corners(const xgm::VFTriangleMesh& mesh, unsigned tID)
    {
        Vector3f p[3];
        mesh.GetTriVertices(tID, p);
        int k = 0;
        for (int j = 1; j < 3; ++j) {
            if (std::make_tuple(p[j].X(), p[j].Y(), p[j].Z()) < std::make_tuple(p[k].X(), p[k].Y(), p[k].Z())) {
                k = j;
            }
        }
        std::vector<long> key;
        for (int j = 0; j < 3; ++j) {
            for (int c = 0; c < 3; ++c) {
                key.push_back(std::lround(p[(k + j) % 3][c] * 1e4f));
            }
        }
        return key;
    }
};

TEST_P(ReduceWithoutPreservedBoundariesWindowTest, KeepsTheModelClosedAndTheRestInPlace)
{
    REQUIRE_DISPLAY();
    const bool bBox = GetParam().bBox;
    Open(bBox ? CoarseBoxFile() : SphereFile(24, 32));
    // The box's top and one side (its 12 triangles leave nothing inside the
    // two faces to take away); the sphere's upper cap.
    std::set<unsigned> faces = bBox ? FacingTriangles(Vector3f(0, 0, 1)) : CapAround(Vector3f(0, 0, 1), 0.5f);
    if (bBox) {
        const std::set<unsigned> side = FacingTriangles(Vector3f(1, 0, 0));
        faces.insert(side.begin(), side.end());
    }
    ASSERT_FALSE(faces.empty());
    ASSERT_LT(faces.size(), Mesh().GetTriangleCount());
    ASSERT_EQ(usermodels::OpenEdgesAndPinchedVertices(Mesh()), std::make_pair(0, 0));
    std::multiset<std::vector<long>> outside;
    for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
        if (faces.count(*it) == 0) {
            outside.insert(Corners(Mesh(), *it));
        }
    }
    const unsigned nBefore = Mesh().GetTriangleCount();
    SelectFaces(faces);
    const std::string sBefore = MeshState();

    QTest::keyClick(Window(), Qt::Key_R, Qt::ShiftModifier);
    const auto pTool = std::dynamic_pointer_cast<fc::ReduceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    QToggleBox* pPreserve = PanelToggle(QStringLiteral("Preserve Boundaries"));
    ASSERT_NE(pPreserve, nullptr);
    ASSERT_TRUE(pPreserve->isChecked());
    QTest::mouseClick(pPreserve, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    ASSERT_FALSE(pTool->GetPreserveBoundary());
    QSliderBar* pPercentage = PanelSlider(QStringLiteral("Percentage"));
    ASSERT_NE(pPercentage, nullptr);
    pPercentage->setSliderValue(0.9);
    pPercentage->editingFinished();
    ASSERT_FLOAT_EQ(pTool->GetPercentage(), 0.9f);

    ClickAccept();
    ASSERT_NE(m_pManager->GetActiveTool(), pTool);
    if (!bBox) {
        EXPECT_LT(Mesh().GetTriangleCount(), nBefore);
    }
    EXPECT_EQ(usermodels::OpenEdgesAndPinchedVertices(Mesh()), std::make_pair(0, 0))
        << "(open edges, pinched vertices)";
    std::multiset<std::vector<long>> after;
    for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
        after.insert(Corners(Mesh(), *it));
    }
    size_t nMoved = 0;
    for (const auto& tri : outside) {
        nMoved += after.count(tri) == 0 ? 1 : 0;
    }
    EXPECT_EQ(nMoved, 0u) << "of " << outside.size() << " triangles around the selection";

    UndoTheEdit(sBefore);
}

INSTANTIATE_TEST_SUITE_P(UserModels, ReduceWithoutPreservedBoundariesWindowTest,
                         ::testing::Values(ReduceModel{"coarse_box", true}, ReduceModel{"sphere", false}),
                         [](const ::testing::TestParamInfo<ReduceModel>& info) {
                             return std::string(info.param.pName);
                         });

// Extract on one face of the coarse box: Accept lists the piece in the object
// browser as an object of its own, which holds the extracted sheet, and the
// box keeps its twelve triangles; one Ctrl+Z takes the piece away again.
TEST_F(UserModelEditWindowTest, ExtractedPieceIsAnObjectInTheBrowser)
{
    REQUIRE_DISPLAY();
    Open(CoarseBoxFile());
    const std::vector<QString> vNamesBefore = BrowserNames();
    ASSERT_EQ(vNamesBefore.size(), 1u);
    const Vector3f n = Mesh().GetTriNormal(*Mesh().TrianglesBegin());
    const std::set<unsigned> face = FacingTriangles(n);
    ASSERT_EQ(face.size(), 2u);
    SelectFaces(face);
    const std::string sBefore = MeshState();
    const auto boxCorners = fc::test::TriangleCorners(Mesh());

    QTest::keyClick(Window(), Qt::Key_D, Qt::ShiftModifier);
    const auto pTool = std::dynamic_pointer_cast<fc::ExtractEditTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const float fOffset = pTool->GetOffset();
    ASSERT_GT(fOffset, 0.0f);
    // Its panel shows the offset.
    QWidget* pProperties = UI()->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    auto* pSlider = pProperties->findChild<QSliderBar*>(QStringLiteral("offsetSlider"));
    ASSERT_NE(pSlider, nullptr) << "the Extraction panel is shown";
    Draw();
    ClickAccept();
    QApplication::processEvents();

    ASSERT_EQ(m_pScene->GetObjects().size(), 2u) << "the piece is an object";
    const auto pPiece = std::dynamic_pointer_cast<fc::MeshSO>(m_pScene->GetObjects().back());
    ASSERT_NE(pPiece, nullptr);
    ASSERT_NE(pPiece, m_pObject);
    const std::vector<QString> vNames = BrowserNames();
    ASSERT_EQ(vNames.size(), 2u);
    EXPECT_EQ(vNames[0], vNamesBefore[0]);
    EXPECT_EQ(vNames[1].toStdWString(), pPiece->GetName());
    EXPECT_EQ(Mesh().GetTriangleCount(), 12u) << "the box keeps its faces";
    EXPECT_EQ(fc::test::TriangleCorners(Mesh()), boxCorners) << "where they were";
    const xgm::VFTriangleMesh& piece = *pPiece->GetSurface()->GetMesh();
    EXPECT_GE(piece.GetTriangleCount(), 2u);
    const Vector3f o = Mesh().GetVertexRef(Mesh().GetTriangle(*face.begin())[0]);
    EXPECT_NEAR(HighestAbove({&piece}, o, n), fOffset, 1e-3f * std::max(1.0f, fOffset));

    // Undo takes the piece away, in the steps of the accept.
    while (m_pScene->GetObjects().size() > 1 && m_pContext->GetActionHistory()->CanUndo()) {
        QTest::keySequence(Window(), QKeySequence::Undo);
    }
    Draw();
    EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
    EXPECT_EQ(MeshState(), sBefore);
    EXPECT_EQ(BrowserNames(), vNamesBefore);
}

// Two 12-triangle boxes of a CAD export that meet at one corner, in one file
// (the reader welds the corner into one vertex of both shells, as the
// fuzzer's combined object had it): S, one box painted whole, D, Accept. The
// box moves off by the offset along +z (a closed box has no mean normal),
// every edge of the model stays on two triangles running along it opposite
// ways, the other box keeps its faces where they were, the volume is the two
// boxes', and the moved box is the selection; one Ctrl+Z gives the model
// back.
TEST_F(UserModelEditWindowTest, DExtrudesABoxMeetingAnotherAtACornerWithoutTurningATriangleOver)
{
    REQUIRE_DISPLAY();
    const QString sPath = fc::test::NewTestFolder() + QStringLiteral("/corner_boxes.stl");
    fc::test::WriteBoxesSTL(sPath, {{0, 0, 0, 10, 10, 10}, {10, 10, 10, 20, 20, 20}});
    Open(sPath);
    ASSERT_EQ(Mesh().GetTriangleCount(), 24u);
    ASSERT_EQ(Mesh().GetVertexCount(), 15u) << "the corner is one vertex";
    ASSERT_EQ(measuretest::EdgesNotWoundOneWay(Mesh()), 0);
    std::vector<std::vector<unsigned>> vShells;
    {
        xgm::VFTriangleMesh copy(Mesh());
        MeshUtils::GetConnectedComponents(copy, vShells);
    }
    ASSERT_EQ(vShells.size(), 2u);
    ASSERT_EQ(vShells[0].size(), 12u);
    const std::set<unsigned> painted(vShells[0].begin(), vShells[0].end());
    // A copy of the model with only the set's triangles, or without them.
    auto Part = [this](const std::set<unsigned>& sTris, bool bKeep) {
        xgm::VFTriangleMesh part(Mesh());
        for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
            if ((sTris.count(*it) != 0) != bKeep) {
                part.RemoveTriangle(*it);
            }
        }
        return part;
    };
    auto CornersOutside = [&Part](const std::set<unsigned>& sTris) {
        return fc::test::TriangleCorners(Part(sTris, false));
    };
    auto Bounds = [&Part](const std::set<unsigned>& sTris) {
        Wm4::AxisAlignedBox3f box;
        Part(sTris, true).GetBounds(box);
        return box;
    };
    const auto other = CornersOutside(painted);
    const Wm4::AxisAlignedBox3f box = Bounds(painted);
    const double dVolume = fc::test::SignedVolume(Mesh());
    const float fSide = box.Max[0] - box.Min[0];
    ASSERT_GT(fSide, 0.0f);
    EXPECT_NEAR(dVolume, 2.0 * fSide * fSide * fSide, 1e-4 * dVolume);
    SelectFaces(painted);
    const std::string sBefore = MeshState();

    QTest::keyClick(Window(), Qt::Key_D);
    const auto pTool = std::dynamic_pointer_cast<fc::ExtrudeEditTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const float fOffset = pTool->GetOffset();
    ASSERT_GT(fOffset, 0.0f);
    Draw();
    ClickAccept();

    EXPECT_TRUE(m_pBoxes->vShown.empty());
    EXPECT_EQ(measuretest::EdgesNotWoundOneWay(Mesh()), 0) << "every edge on two triangles running along it opposite ways";
    EXPECT_EQ(Mesh().GetTriangleCount(), 24u);
    EXPECT_NEAR(fc::test::SignedVolume(Mesh()), dVolume, 1e-4 * dVolume);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    const std::set<unsigned> cap = pSelection->GetSelectedTriangles();
    ASSERT_EQ(cap.size(), 12u);
    EXPECT_EQ(CornersOutside(cap), other) << "the other box keeps its faces where they were";
    const Wm4::AxisAlignedBox3f moved = Bounds(cap);
    for (int k = 0; k < 3; ++k) {
        const float fShift = k == 2 ? fOffset : 0.0f;
        EXPECT_NEAR(moved.Min[k], box.Min[k] + fShift, 1e-4f * fSide) << k;
        EXPECT_NEAR(moved.Max[k], box.Max[k] + fShift, 1e-4f * fSide) << k;
    }

    UndoTheEdit(sBefore);
    EXPECT_EQ(measuretest::EdgesNotWoundOneWay(Mesh()), 0);
}

}  // namespace
