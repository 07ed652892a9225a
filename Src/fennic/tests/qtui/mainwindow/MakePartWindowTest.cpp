// Convert to Open Part and Convert to Solid Part in the real main window: the
// action on a face selection of a ball, the hole-fill panel that edits the
// tool, Accept storing the part with its icon in the user part library, Undo
// back to the face selection, the part dragged from the library back onto the
// ball starting the drop tool, a damaged part's drop told to the user with the
// drop tool's texts, the message a region without a boundary loop gives, and
// the Fennic category's part library with its rows dropped onto the ball; a
// cap of the ball made a solid part, closed, and dropped back as a closed
// solid.

#include <gtest/gtest.h>

#include <QAction>
#include <QDataStream>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QListView>
#include <QDir>
#include <QFileInfo>
#include <QDropEvent>
#include <QGLWidget>
#include <QKeySequence>
#include <QListWidgetItem>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "DropTestKit.h"
#include "LibraryTestUtil.h"
#include "EditTools/DropSolidPartTool.h"
#include "EditTools/DropTool.h"
#include "WindowTestSupport.h"
#include "geometry/VectorUtil.h"
#include "image/Image.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "libgui/toolui/parts/MakePolygonTool.h"
#include "qtui/librarylists/QPartLibraryListView.h"
#include "qtui/librarylists/QPolygonPartLibraryListView.h"
#include "qtui/UIManager.h"
#include "qtui/panels/fcHoleFillProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QToggleBox.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/ModalBoxes.h"
#include "libgui/toolui/parts/MakePartTool.h"
#include "libgui/toolui/parts/MakeSolidPartTool.h"
#include "sys/PanelModes.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

// Records the boxes instead of showing them.
class RecordingPresenter : public fc::IModalBoxPresenter
{
public:
    RecordingPresenter() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~RecordingPresenter() override { fc::SetModalBoxPresenter(m_pPrevious); }
    int Run(const fc::ModalBoxRequest& request) override
    {
        vRequests.push_back(request);
        return 0;
    }
    std::vector<fc::ModalBoxRequest> vRequests;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

class MakePartWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    void Prepare()
    {
        MainWindow* pWindow = Window();
        fc::UIManager::GetInstance()->Initialize(false);
        pWindow->BuildFullMenuBar();
        ShowAndActivate();
        pWindow->InitializeLibraries();
        fc::UIManager::GetInstance()->RegisterStandardToolPanels();
        fc::UIManager::GetInstance()->EnableUI();
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        fc::ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(fc::FaceSelectionTool::TypeID);
        ASSERT_TRUE(registry.RegisterBuilder(fc::FaceSelectionTool::TypeID,
                                             std::make_shared<fc::test::SelectionToolBuilder>()));
        m_pBall = fc::test::MakeIcosphereObject(3, 1.0f, Vector3f::ZERO);
        m_pBall->SetFilename("ball.obj");
        m_pScene->AddSceneObject(m_pBall, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pBall, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        m_vEye = m_pManager->GetCamera()->GetEye();
        m_vEye.Normalize();
    }

    // The ball's triangles within the angle (cosine) of the direction to the eye.
    std::set<unsigned> CapFacingTheEye(float fCos) const
    {
        std::set<unsigned> cap;
        const xgm::VFTriangleMesh& mesh = *m_pBall->GetSurface()->GetMesh();
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            Vector3f p[3];
            mesh.GetTriVertices(*it, p);
            Vector3f c = (p[0] + p[1] + p[2]) / 3.0f;
            c.Normalize();
            if (c.Dot(m_vEye) > fCos) {
                cap.insert(*it);
            }
        }
        return cap;
    }

    void SelectFaces(const std::set<unsigned>& triangles)
    {
        auto pTool = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->ActivateTool(
            fc::FaceSelectionTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        pTool->SetSelection(triangles, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    std::vector<fc::PartLibrary::PartHandle> Parts() const
    {
        std::vector<fc::PartLibrary::PartHandle> vParts;
        if (const auto pLibrary = fc::LibraryManager::GetInstance()->GetCurrentPartLibrary()) {
            pLibrary->GetParts(vParts, false);
        }
        return vParts;
    }

    // Drops the library part at the middle of the 3D view, as the library
    // panel's drag does.
    void DropInView(const QString& sPartPath, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_8);
        stream << sPartPath;
        QMimeData data;
        data.setData(QString::fromLatin1(fc::SinglePaneGraphicsView::PartIdentifierFormat), bytes);
        QWidget* pViewport = Window()->GetGraphicsView()->viewport();
        const QPoint centre(pViewport->width() / 2, pViewport->height() / 2);
        // Qt delivers a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(pViewport, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(centre, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(pViewport, &event);
    }

    // The pixels of two frames of one size that differ clearly.
    static size_t ChangedPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        size_t nChanged = 0;
        for (size_t k = 0; k + 3 < a.size() && k + 3 < b.size(); k += 4) {
            int nDifference = 0;
            for (size_t c = 0; c < 3; ++c) {
                nDifference = std::max(nDifference, std::abs(int(a[k + c]) - int(b[k + c])));
            }
            nChanged += nDifference > 24 ? 1 : 0;
        }
        return nChanged;
    }

    std::string BallState() const { return fc::test::ObjectContentStates(*m_pScene).at(m_pBall->GetID()); }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pBall;
    Vector3f m_vEye;
};

TEST_F(MakePartWindowTest, ConvertToOpenPartStoresTheCapAndDroppingItBackStartsTheDropTool)
{
    REQUIRE_DISPLAY();
    Prepare();
    QAction* pAction = Window()->GetAction(MainWindow::ActConvertToOpenPart);
    ASSERT_NE(pAction, nullptr);
    const std::set<unsigned> cap = CapFacingTheEye(0.85f);
    SelectFaces(cap);
    EXPECT_TRUE(pAction->isEnabled());
    const std::string sBefore = BallState();

    pAction->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::MakePartTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);

    // The hole-fill panel edits the tool's fill.
    QWidget* pProperties = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    const auto vPanels = pProperties->findChildren<fcHoleFillProperties*>();
    ASSERT_EQ(vPanels.size(), 1);
    auto* pTypes = vPanels[0]->findChild<QCustomCombobox*>(QStringLiteral("typeComboBox"));
    ASSERT_NE(pTypes, nullptr);
    EXPECT_EQ(pTypes->currentIndex(), pTool->GetFillType());
    pTypes->setCurrentIndex(fc::IHoleFiller::RotInvCoord);
    EXPECT_EQ(pTool->GetFillType(), int{fc::IHoleFiller::RotInvCoord});
    pTypes->setCurrentIndex(fc::IHoleFiller::Membrane);
    EXPECT_EQ(pTool->GetFillType(), int{fc::IHoleFiller::Membrane});

    // Up shows the cap and the loops over the ball, Down hides them again.
    const std::vector<unsigned char> vPlain = ReadViewFrame();
    QTest::keyClick(Window()->GetGraphicsView()->viewport(), Qt::Key_Up);
    ASSERT_TRUE(pTool->IsShowingLoops());
    const std::vector<unsigned char> vOverlay = ReadViewFrame();
    EXPECT_GT(ChangedPixels(vPlain, vOverlay), 200u) << "the overlay is drawn";
    QTest::keyClick(Window()->GetGraphicsView()->viewport(), Qt::Key_Down);
    EXPECT_FALSE(pTool->IsShowingLoops());
    EXPECT_LT(ChangedPixels(vPlain, ReadViewFrame()), 20u) << "and gone again";

    // Accept: one new part in the user library, with a 128-pixel icon.
    const size_t nParts = Parts().size();
    Window()->OnAccept();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);
    const auto pLibrary = fc::LibraryManager::GetInstance()->GetCurrentPartLibrary();
    ASSERT_NE(pLibrary, nullptr);
    EXPECT_NE(pLibrary->GetLibraryType(), 0) << "parts go to the user library";
    const auto vParts = Parts();
    ASSERT_EQ(vParts.size(), nParts + 1);
    const fc::PartLibrary::PartHandle hPart = vParts.front();
    const std::shared_ptr<xgm::Image> pIcon = (*hPart)->m_Part.m_pIcon;
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(std::max(pIcon->Width(), pIcon->Height()), 128u);
    EXPECT_EQ((*hPart)->m_Part.Mesh().GetTriangleCount(), cap.size());
    EXPECT_EQ(BallState(), sBefore) << "the ball is not touched";

    // One undo goes back to the face selection from before the tool (the
    // finished tool is not re-entered), redo to the face selection after it;
    // the stored part stays one.
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(BallState(), sBefore);
    EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::FaceSelectionTool::TypeID}) << "not the finished tool";
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::FaceSelectionTool::TypeID});
    EXPECT_EQ(Parts().size(), nParts + 1) << "the stored part stays one";

    // Dragged back onto the ball, the part starts the drop tool there.
    DropInView((*hPart)->m_sPath);
    const auto pDrop = std::dynamic_pointer_cast<fc::DropTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pDrop, nullptr);
    EXPECT_EQ(pDrop->GetTargetSO(), m_pBall);
    EXPECT_EQ(pDrop->GetPartDefinition().Mesh().GetTriangleCount(), cap.size());
    EXPECT_GT(pDrop->GetDecal()->GetFrame().GetOrigin().Dot(m_vEye), 0.9f) << "the decal sits where it was dropped";
    const float fStored = xgm::BoxMaxDimension((*hPart)->m_Part.Mesh().GetBounds());
    EXPECT_NEAR(xgm::BoxMaxDimension(pDrop->GetPartDefinition().Mesh().GetBounds()), 0.5f, 1e-3f)
        << "fitted to a quarter of the ball";
    m_pManager->CancelAllTools(true);

    // With Shift held the part keeps its stored size.
    DropInView((*hPart)->m_sPath, Qt::ShiftModifier);
    const auto pKept = std::dynamic_pointer_cast<fc::DropTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pKept, nullptr);
    EXPECT_NEAR(xgm::BoxMaxDimension(pKept->GetPartDefinition().Mesh().GetBounds()), fStored, 1e-5f);
    m_pManager->CancelAllTools(true);
}

// The Fennic category button shows the part library over the view, below its
// header; a part just made is in the list, the parts menu button names the
// folder that received it, and the list's own drag data dropped on the ball
// starts the drop tool.
TEST_F(MakePartWindowTest, TheFennicButtonShowsThePartLibraryAndItsRowsDropOntoTheBall)
{
    REQUIRE_DISPLAY();
    Prepare();
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    MainWindow* pWindow = Window();
    QWidget* pEnclosure = pWindow->GetLibraryEnclosure();
    ASSERT_NE(pEnclosure, nullptr) << "the enabled interface builds the library pane";
    ASSERT_NE(pEnclosure->graphicsProxyWidget(), nullptr) << "and puts it into the view";
    EXPECT_FALSE(pEnclosure->isVisible());

    SelectFaces(CapFacingTheEye(0.85f));
    Window()->GetAction(MainWindow::ActConvertToOpenPart)->trigger();
    ASSERT_NE(std::dynamic_pointer_cast<fc::MakePartTool>(m_pManager->GetActiveTool()), nullptr);
    Window()->OnAccept();
    const std::shared_ptr<fc::PartLibrary> pLibrary = fc::LibraryManager::GetInstance()->GetCurrentPartLibrary();
    ASSERT_NE(pLibrary, nullptr);
    const std::vector<fc::PartLibrary::PartHandle> vParts = Parts();
    ASSERT_FALSE(vParts.empty());
    const QString sPartPath = (*vParts.front())->m_sPath;
    ASSERT_NE(pUI->GetPartsMenuButton(), nullptr);
    EXPECT_EQ(pLibrary->GetCurrentFolder(), QStringLiteral("My Parts"));
    EXPECT_TRUE(QFileInfo(sPartPath).absolutePath().endsWith(QStringLiteral("/user/My Parts"))) << sPartPath.toStdString();
    EXPECT_EQ(pUI->GetPartsMenuButton()->text(), QStringLiteral("My Parts"))
        << "the button names the folder that got the part";

    // The Fennic button: any tool is cancelled, the pane shows under the header.
    SelectFaces(CapFacingTheEye(0.9f));
    ASSERT_TRUE(m_pManager->HasActiveTool());
    QTest::mouseClick(pUI->GetFennicButton(), Qt::LeftButton);
    EXPECT_FALSE(m_pManager->HasActiveTool()) << "the running tool is cancelled";
    EXPECT_EQ(pUI->GetPanelMode(), static_cast<int>(fc::PanelMode::PartLibrary));
    EXPECT_TRUE(pUI->GetFennicButton()->isChecked());
    ASSERT_TRUE(pEnclosure->isVisible());
    QWidget* pHeader = pUI->GetLibraryHeader();
    ASSERT_NE(pHeader, nullptr);
    EXPECT_TRUE(pHeader->isVisible());
    const int nViewHeight = pWindow->GetGraphicsView()->viewport()->height();
    const int nTop = pHeader->sizeHint().height() + 2;
    EXPECT_EQ(pEnclosure->graphicsProxyWidget()->pos().toPoint(), QPoint(0, nTop));
    EXPECT_EQ(pEnclosure->height(), nViewHeight - nTop);

    // The part is a row of the list; its drag data dropped on the ball starts
    // the drop tool with the part.
    QListView* pList = pWindow->GetLibraryListView();
    ASSERT_NE(pList, nullptr);
    QModelIndex partRow;
    EXPECT_TRUE(fc::test::PumpUntil([&] {
        for (int r = 0; r < pList->model()->rowCount(); ++r) {
            const QModelIndex index = pList->model()->index(r, 0);
            std::unique_ptr<QMimeData> pData(pList->model()->mimeData({index}));
            if (pData != nullptr && pData->hasFormat(fc::SinglePaneGraphicsView::PartIdentifierFormat)) {
                QDataStream stream(pData->data(fc::SinglePaneGraphicsView::PartIdentifierFormat));
                stream.setVersion(QDataStream::Qt_4_8);
                QString sPath;
                stream >> sPath;
                if (sPath == sPartPath) {
                    partRow = index;
                    return true;
                }
            }
        }
        return false;
    })) << "the new part is listed";
    ASSERT_TRUE(partRow.isValid());
    std::unique_ptr<QMimeData> pData(pList->model()->mimeData({partRow}));
    QWidget* pViewport = pWindow->GetGraphicsView()->viewport();
    const QPoint centre(pViewport->width() / 2, pViewport->height() / 2);
    QDragEnterEvent enter(centre, Qt::CopyAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, pData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &drop);
    const auto pDrop = std::dynamic_pointer_cast<fc::DropTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pDrop, nullptr);
    EXPECT_EQ(pDrop->GetTargetSO(), m_pBall);
    EXPECT_NE(pUI->GetPanelMode(), static_cast<int>(fc::PanelMode::PartLibrary))
        << "the drop tool's panel replaces the library";

    // Enter pastes the part into the ball; the status line follows.
    const size_t nTrianglesBefore = m_pBall->GetSurface()->GetMesh()->GetTriangleCount();
    QTest::keyClick(pViewport, Qt::Key_Return);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    const xgm::VFTriangleMesh& pasted = *m_pBall->GetSurface()->GetMesh();
    EXPECT_NE(pasted.GetTriangleCount(), nTrianglesBefore);
    ASSERT_NE(pWindow->GetModelStatusText(), nullptr);
    EXPECT_TRUE(pWindow->GetModelStatusText()->GetText().contains(
        QStringLiteral("triangles: %1").arg(pasted.GetTriangleCount())))
        << pWindow->GetModelStatusText()->GetText().toStdString();
}

TEST_F(MakePartWindowTest, ADamagedPartsDropIsToldWithTheDropToolsTexts)
{
    REQUIRE_DISPLAY();
    Prepare();
    auto pLibrary = fc::LibraryManager::GetInstance()->GetPartLibraries().back();
    ASSERT_NE(pLibrary, nullptr);
    fc::LibraryManager::GetInstance()->SetCurrentPartLibrary(pLibrary);
    xgm::MeshPart part = fc::test::MakeDiscPart();
    for (Wm4::Vector2f& uv : part.m_Boundary.m_vUVs) {
        uv += Wm4::Vector2f(1.0f, 0.0f);
    }
    const fc::PartLibrary::PartHandle hPart = pLibrary->AddPart(part, "damaged.obj");
    ASSERT_TRUE(pLibrary->IsValidPart(hPart));
    const size_t nDecals = m_pScene->GetDecals().size();

    RecordingPresenter presenter;
    DropInView((*hPart)->m_sPath);
    ASSERT_EQ(presenter.vRequests.size(), 1u);
    EXPECT_EQ(presenter.vRequests[0].sHeading.toStdString(), "Invalid Part");
    EXPECT_NE(presenter.vRequests[0].sText.indexOf("does not contain the origin"), -1);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(m_pScene->GetDecals().size(), nDecals) << "no decal is left behind";
}

TEST_F(MakePartWindowTest, ARegionWithoutABoundaryLoopIsRefusedWithTheMessage)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::string sText =
        "Make Part failed to initialize. Most likely your selection does not have any suitable boundary loops.";
    // The whole ball has no rim.
    SelectFaces(CapFacingTheEye(-2.0f));
    RecordingPresenter presenter;
    Window()->GetAction(MainWindow::ActConvertToOpenPart)->trigger();
    ASSERT_EQ(presenter.vRequests.size(), 1u);
    EXPECT_EQ(presenter.vRequests[0].sHeading.toStdString(), "Fennic");
    EXPECT_EQ(presenter.vRequests[0].vCaptions, QStringList{QStringLiteral("Ok")});
    EXPECT_EQ(presenter.vRequests[0].sText.toStdString(), sText);
    EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::FaceSelectionTool::TypeID});
}


// Convert to Solid Part on a cap of the ball (a patch with a rim, as a user
// selects a knob or a feature): the stored part is closed, the cap with its
// rim filled; dropped back onto the ball and accepted it adds a closed solid
// beside the ball, and one Ctrl+Z takes it away again.
TEST_F(MakePartWindowTest, ASolidPartOfACapIsClosedAndDropsAsAClosedSolid)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::set<unsigned> cap = CapFacingTheEye(0.7f);
    ASSERT_GT(cap.size(), 20u);
    SelectFaces(cap);
    Window()->GetAction(MainWindow::ActConvertToSolidPart)->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::MakeSolidPartTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr) << "the cap can be closed";
    const size_t nParts = Parts().size();
    Window()->OnAccept();
    const auto vParts = Parts();
    ASSERT_EQ(vParts.size(), nParts + 1);
    const xgm::VFTriangleMesh& stored = (*vParts.front())->m_Part.Mesh();
    EXPECT_GT(stored.GetTriangleCount(), cap.size()) << "the rim is filled";
    EXPECT_EQ(stored.CountOpenEdges(), 0u) << "the stored part is closed";

    // Dropped back onto the ball: the solid drop tool with that closed part.
    m_pManager->CancelAllTools(true);
    const std::string sBefore = BallState();
    const unsigned nBallTriangles = m_pBall->GetSurface()->GetMesh()->GetTriangleCount();
    DropInView((*vParts.front())->m_sPath);
    const auto pDrop = std::dynamic_pointer_cast<fc::DropSolidPartTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pDrop, nullptr);
    EXPECT_EQ(pDrop->GetPartDefinition().Mesh().CountOpenEdges(), 0u);
    EXPECT_EQ(pDrop->GetOperationType(), 0) << "appended to the ball";
    QTest::keyClick(Window()->GetGraphicsView()->viewport(), Qt::Key_Return);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    const xgm::VFTriangleMesh& mesh = *m_pBall->GetSurface()->GetMesh();
    EXPECT_EQ(mesh.GetTriangleCount(), nBallTriangles + stored.GetTriangleCount()) << "the solid is added";
    EXPECT_EQ(mesh.CountOpenEdges(), 0u) << "as a closed shell beside the closed ball";

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(BallState(), sBefore);
}

TEST_F(MakePartWindowTest, ConvertToSolidPartShowsItsPanelAndStoresTheSolid)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectFaces(CapFacingTheEye(-2.0f));
    Window()->GetAction(MainWindow::ActConvertToSolidPart)->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::MakeSolidPartTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->GetFixedSize());
    EXPECT_EQ(pTool->GetOperationPreference(), 0);

    // Its panel: "Maintain Dimensions" on, "No Preference"; a choice there
    // sets the tool's preference.
    QWidget* pProperties = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    const auto vToggles = pProperties->findChildren<QToggleBox*>();
    ASSERT_EQ(vToggles.size(), 1);
    EXPECT_EQ(vToggles[0]->text().toStdString(), "Maintain Dimensions");
    EXPECT_TRUE(vToggles[0]->isChecked());
    const auto vModes = pProperties->findChildren<QCustomCombobox*>();
    ASSERT_EQ(vModes.size(), 1);
    EXPECT_EQ(vModes[0]->currentIndex(), 0);
    ASSERT_NE(vModes[0]->item(0), nullptr);
    EXPECT_EQ(vModes[0]->item(0)->text().toStdString(), "No Preference");
    vModes[0]->setCurrentIndex(4);
    EXPECT_EQ(pTool->GetOperationPreference(), 4);
    // The choice is one undo step.
    QTest::keySequence(Window(), QKeySequence::Undo);
    ASSERT_EQ(m_pManager->GetActiveTool(), pTool);
    EXPECT_EQ(pTool->GetOperationPreference(), 0);
    EXPECT_EQ(vModes[0]->currentIndex(), 0);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(pTool->GetOperationPreference(), 4);
    vModes[0]->setCurrentIndex(0);
    EXPECT_EQ(pTool->GetOperationPreference(), 0);
    const size_t nParts = Parts().size();
    Window()->OnAccept();
    const auto vParts = Parts();
    ASSERT_EQ(vParts.size(), nParts + 1);
    EXPECT_EQ((*vParts.front())->m_Part.m_nPartType, 1u);
    EXPECT_EQ((*vParts.front())->m_Part.m_nUnits, 3);
    EXPECT_TRUE((*vParts.front())->m_Part.m_bFixedSizeHint);
}

// Convert to Stamp from the face selection's "Convert To..." menu: the
// stamp is made from a part, so the library panel shows the part list, not
// the stamps; a region the tool refuses leaves panel and library as they were.
TEST_F(MakePartWindowTest, ConvertToStampShowsThePartListAndARefusalLeavesThePanel)
{
    REQUIRE_DISPLAY();
    Prepare();
    MainWindow* pWindow = Window();
    pWindow->BuildLibraryPanel();
    QAction* pStamp = pWindow->GetAction(MainWindow::ActConvertToStamp);
    ASSERT_NE(pStamp, nullptr);

    // The whole ball: no boundary loop.
    pWindow->ShowLibraryList(2);
    const auto pLibrary = fc::LibraryManager::GetInstance()->GetCurrentPartLibrary();
    SelectFaces(CapFacingTheEye(-2.0f));
    {
        RecordingPresenter presenter;
        pStamp->trigger();
        ASSERT_EQ(presenter.vRequests.size(), 1u);
        EXPECT_TRUE(presenter.vRequests[0].sText.startsWith(QStringLiteral("Make Stamp failed to initialize.")));
    }
    EXPECT_NE(qobject_cast<fc::QPolygonPartLibraryListView*>(pWindow->GetLibraryListView()), nullptr);
    EXPECT_EQ(fc::LibraryManager::GetInstance()->GetCurrentPartLibrary(), pLibrary);
    m_pManager->CancelAllTools(true);

    // A cap with one rim.
    SelectFaces(CapFacingTheEye(0.8f));
    pStamp->trigger();
    EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::MakePolygonTool::TypeID});
    EXPECT_NE(qobject_cast<fc::QPartLibraryListView*>(pWindow->GetLibraryListView()), nullptr);
}

}  // namespace
