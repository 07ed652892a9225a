// Return and Enter close every one-button box a user meets, pressed and
// released as a keyboard user does once the box holds the keyboard focus:
// the press goes to the box, the release to wherever the focus is once the
// box has gone (the 3D view, after a click in it). Each box, on a model
// opened from an STL file and reached the user's way: Bridge's refusal
// (Ctrl+B between opposite faces of a CAD box, the panel's Accept), Attract
// To Target's (the target beside the box), the boolean's (one cube inside
// another, its preview), Make Solid's (an offset that leaves nothing), Shader
// Needs UVs (the UV checker from the Shaders pop-up), print preparation's
// (Delete on the only object on the bed) and Hollow's (a plate thinner than
// the wall). The box closes and nothing opens after it: the key that closed
// it does nothing more.
//
// Bridge, Hollow and the boolean (a CAD cube and an open sheet through it)
// are also accepted by the key itself, typed in the 3D view, and their
// refusal is answered with the same key: the view accepts on the key's
// release, so the box opens while that release is still being handled, and
// the box's key must not accept the tool again (every accept of these shows
// its box again, so one box is one accept).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "Core/ActionHistory.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/BridgeTool.h"
#include "EditTools/HollowTool.h"
#include "EditTools/MakeSolidTool.h"
#include "EventualAssert.h"
#include "KeyboardUserWindowTest.h"
#include "MultiRegionTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "UserModelMeshes.h"
#include "libraries/LibraryManager.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/dialogs/QCustomMessageBox.h"
#include "qtui/librarylists/QShaderLibraryListView.h"
#include "sys/MainThreadQueue.h"

namespace {

using fc::MainWindow;
using Wm4::Vector3f;

// Watches, from the event loop, for the application's message box: once one
// is shown and holds the keyboard focus (five seconds at most), presses the
// key where the focus is, as a user does. The box that the press leaves open,
// and any box shown after the first, is counted and closed here, so that the
// test goes on.
class BoxKeyPresser
{
public:
    explicit BoxKeyPresser(Qt::Key key) : m_Key(key)
    {
        m_Timer.setInterval(20);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { Look(); });
        m_Timer.start();
    }

    bool Pressed() const { return m_bPressed; }
    bool FocusInBoxAtPress() const { return m_bFocusInBox; }
    const QString& Heading() const { return m_sHeading; }
    const QString& Text() const { return m_sText; }
    // Boxes shown, the first included.
    int BoxesShown() const { return m_nShown; }
    // Whether the first box stayed open after the key.
    bool StayedOpen() const { return m_bStayedOpen; }

private:
    void Look()
    {
        auto* pBox = qobject_cast<QCustomMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr || !pBox->isVisible()) {
            return;
        }
        if (pBox != m_pCurrent) {
            m_pCurrent = pBox;
            m_nTicks = 0;
            ++m_nShown;
        }
        ++m_nTicks;
        if (m_nShown > 1) {
            pBox->done(-1);
            return;
        }
        if (m_bPressed) {
            if (m_nTicks > 10) {
                m_bStayedOpen = true;
                pBox->done(-1);
            }
            return;
        }
        QWidget* pFocus = QApplication::focusWidget();
        m_bFocusInBox = pFocus != nullptr && pFocus->window() == pBox;
        if (!m_bFocusInBox && m_nTicks < 250) {
            return;
        }
        if (auto* pHeading = pBox->findChild<QLabel*>(QStringLiteral("heading"))) {
            m_sHeading = pHeading->text();
        }
        if (auto* pText = pBox->findChild<QLabel*>(QStringLiteral("text"))) {
            m_sText = pText->text();
        }
        m_bPressed = true;
        m_nTicks = 0;
        QTest::keyPress(pFocus != nullptr ? pFocus : pBox, m_Key);
    }

    Qt::Key m_Key;
    QTimer m_Timer;
    QPointer<QCustomMessageBox> m_pCurrent;
    int m_nTicks = 0;
    int m_nShown = 0;
    bool m_bPressed = false;
    bool m_bFocusInBox = false;
    bool m_bStayedOpen = false;
    QString m_sHeading;
    QString m_sText;
};

struct BoxCase
{
    const char* pName;
    const char* pHeading;
    // A part of the box's text.
    const char* pText;
    // Where the user met the box.
    enum Path
    {
        Bridge,
        Attract,
        Boolean,
        MakeSolid,
        ShaderNeedsUVs,
        PrintBed,
        Hollow,
        BooleanSheet
    } ePath;
    Qt::Key key;
    // How the tool is accepted where the path ends in an accept: the panel's
    // Accept button, or the same key as the box's pressed and released in
    // the 3D view.
    enum Accept
    {
        AcceptButton,
        KeyInView
    } eAccept = AcceptButton;
};

void PrintTo(const BoxCase& c, std::ostream* pOut) { *pOut << c.pName; }

class OneButtonBoxKeysWindowTest : public fc::test::KeyboardUserWindowTest,
                                   public ::testing::WithParamInterface<BoxCase>
{
protected:
    fc::Scene& Scene() { return *Window()->GetSceneUIContext()->GetScene(); }
    std::vector<std::shared_ptr<fc::MeshSO>> Objects()
    {
        std::vector<std::shared_ptr<fc::MeshSO>> v;
        for (const auto& pObject : Scene().GetObjects()) {
            v.push_back(std::dynamic_pointer_cast<fc::MeshSO>(pObject));
        }
        return v;
    }
    void Select(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
    {
        Scene().ClearSelection();
        for (const auto& pObject : vObjects) {
            Scene().SelectObject(pObject, false, false);
        }
        Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
        QApplication::processEvents();
    }
    // The file opened, the model picked by a click in the view (which takes
    // the keyboard focus) and, with several shells, split by Shift+Y.
    void OpenAndPick(const xgm::VFTriangleMesh& mesh, size_t nShells)
    {
        ASSERT_NO_FATAL_FAILURE(Open(mesh, "model.stl"));
        Scene().ClearSelection();
        ClickInView();
        ASSERT_EQ(Scene().GetSelection().size(), 1u) << "the click in the view picks the model";
        ASSERT_TRUE(FocusInView());
        if (nShells > 1) {
            TypeKeyWith(Qt::Key_Y, Qt::ShiftModifier);
        }
        ASSERT_EQ(Scene().GetObjects().size(), nShells);
        Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
    }
    void TypeKeyWith(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(KeyTarget(), key, modifiers);
        QApplication::processEvents();
    }
    std::shared_ptr<fc::FaceSelectionTool> Selection()
    {
        return std::dynamic_pointer_cast<fc::FaceSelectionTool>(Manager()->GetActiveTool());
    }
    // S, then strokes of the face selection, each its own step.
    void SelectFaces(const std::vector<std::set<unsigned>>& vStrokes)
    {
        TypeKeyWith(Qt::Key_S, Qt::NoModifier);
        ASSERT_NE(Selection(), nullptr);
        int nMode = fc::FaceSelectionTool::ReplaceSelection;
        for (const std::set<unsigned>& stroke : vStrokes) {
            Selection()->SetSelection(stroke, true, nMode);
            Window()->GetSceneUIContext()->GetActionHistory()->PushInteractionGuard();
            nMode = fc::FaceSelectionTool::AddToSelection;
        }
        Viewport()->repaint();
    }
    void ClickPaletteButton(const char* pText)
    {
        QPushButton* pButton = EditPaletteButton(QString::fromLatin1(pText));
        ASSERT_NE(pButton, nullptr) << pText;
        QTest::mouseClick(pButton, Qt::LeftButton);
    }
    void ClickButton(const QString& sTextOrName)
    {
        QAbstractButton* pButton = ShownButton(sTextOrName);
        ASSERT_NE(pButton, nullptr) << sTextOrName.toStdString();
        ASSERT_TRUE(pButton->isEnabled()) << sTextOrName.toStdString();
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The triangles whose centroid lies on the box's face at the low or high
    // end of the axis.
    static std::set<unsigned> Face(const xgm::VFTriangleMesh& mesh, int nAxis, bool bHigh)
    {
        Wm4::AxisAlignedBox3f box;
        mesh.GetBounds(box);
        const float fAt = bHigh ? box.Max[nAxis] : box.Min[nAxis];
        const float fTol = 1e-4f * (box.Max[nAxis] - box.Min[nAxis]);
        return mrtest::SelectWhere(mesh, [&](const Vector3f& c) { return std::fabs(c[nAxis] - fAt) < fTol; });
    }

    // The tool accepted as the case says: the panel's Accept button, or the
    // case's key typed in the 3D view (clicked first when a panel button
    // took the focus). The box opens while the key's release is handled.
    void Accept(const BoxCase& c)
    {
        if (c.eAccept == BoxCase::AcceptButton) {
            ClickButton(QStringLiteral("AcceptButton"));
            return;
        }
        const std::shared_ptr<fc::Tool> pTool = Manager()->GetActiveTool();
        if (!FocusInView()) {
            ClickInView();
        }
        ASSERT_TRUE(FocusInView());
        ASSERT_EQ(Manager()->GetActiveTool(), pTool) << "the click in the view keeps the tool";
        TypeKey(c.key);
    }

    // The user's way to the box, up to the click or key that shows it.
    void Reach(const BoxCase& c);
};

void OneButtonBoxKeysWindowTest::Reach(const BoxCase& c)
{
    switch (c.ePath) {
    case BoxCase::Bridge: {
        // Between two opposite faces of a coarse box the tube would lie on
        // the four faces left.
        xgm::VFTriangleMesh file;
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
        ASSERT_NO_FATAL_FAILURE(OpenAndPick(file, 1));
        const xgm::VFTriangleMesh& mesh = *Objects()[0]->GetSurface()->GetMesh();
        ASSERT_NO_FATAL_FAILURE(SelectFaces({Face(mesh, 0, false), Face(mesh, 0, true)}));
        TypeKeyWith(Qt::Key_B, Qt::ControlModifier);
        ASSERT_NE(std::dynamic_pointer_cast<fc::BridgeTool>(Manager()->GetActiveTool()), nullptr);
        Viewport()->repaint();
        ASSERT_NO_FATAL_FAILURE(Accept(c));
        break;
    }
    case BoxCase::Attract: {
        // The target 20 away beside the box: every vertex goes to its one
        // nearest face and the box folds flat.
        xgm::VFTriangleMesh file;
        usermodels::AddCoarseBox(file, Vector3f(30, -3, -3), Vector3f(46, 13, 13));
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
        ASSERT_NO_FATAL_FAILURE(OpenAndPick(file, 2));
        std::shared_ptr<fc::MeshSO> pBox = Objects()[0], pTarget = Objects()[1];
        if (usermodels::SignedVolume(*pBox->GetSurface()->GetMesh()) >
            usermodels::SignedVolume(*pTarget->GetSurface()->GetMesh())) {
            std::swap(pBox, pTarget);
        }
        Select({pTarget});
        Window()->GetAction(MainWindow::ActSetTarget)->trigger();
        QApplication::processEvents();
        Select({pBox});
        const xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
        ASSERT_NO_FATAL_FAILURE(SelectFaces({mrtest::SelectWhere(mesh, [](const Vector3f&) { return true; })}));
        Window()->GetAction(MainWindow::ActAttractToTarget)->trigger();
        QApplication::processEvents();
        const auto pTool = std::dynamic_pointer_cast<fc::AttractToTargetTool>(Manager()->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        pTool->GetParameterSet()->SetBooleanValue(fc::IAttractToTarget::kEnableRefinement, true);
        ClickButton(QStringLiteral("AcceptButton"));
        break;
    }
    case BoxCase::Boolean:
    case BoxCase::BooleanSheet: {
        // A small cube inside a large one, separated: no seam to join along;
        // the preview says so as the view draws it. Or a CAD cube and an open
        // two-triangle sheet through its middle: Accept says why it cannot
        // join them.
        xgm::VFTriangleMesh file;
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
        if (c.ePath == BoxCase::Boolean) {
            usermodels::AddCoarseBox(file, Vector3f(3, 3, 3), Vector3f(7, 7, 7));
        } else {
            usermodels::AddPatch(file, -10, -10, 5, 30, 1, false);
        }
        ASSERT_NO_FATAL_FAILURE(OpenAndPick(file, 2));
        Select(Objects());
        ASSERT_NO_FATAL_FAILURE(ClickPaletteButton("Boolean Union"));
        ASSERT_NE(std::dynamic_pointer_cast<fc::BooleanTool>(Manager()->GetActiveTool()), nullptr);
        Viewport()->repaint();
        if (c.ePath == BoxCase::BooleanSheet) {
            ASSERT_NO_FATAL_FAILURE(Accept(c));
        }
        break;
    }
    case BoxCase::MakeSolid: {
        // An accurate solid offset inwards by more than the box's half
        // width leaves nothing to add.
        xgm::VFTriangleMesh file;
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(10, 10, 10));
        ASSERT_NO_FATAL_FAILURE(OpenAndPick(file, 1));
        ASSERT_NO_FATAL_FAILURE(ClickPaletteButton("Make Solid"));
        const auto pTool = std::dynamic_pointer_cast<fc::MakeSolidTool>(Manager()->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidType, 2);
        pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kSolidResolution, 32);
        pTool->GetParameterSet()->SetIntValue(fc::MakeSolidTool::kMeshResolution, 32);
        pTool->GetParameterSet()->SetFloatValue(fc::MakeSolidTool::kOffsetDistanceWorld, -8.0f);
        ClickButton(QStringLiteral("Update"));
        ClickButton(QStringLiteral("AcceptButton"));
        break;
    }
    case BoxCase::ShaderNeedsUVs: {
        // A CAD box has no texture coordinates for the UV checker.
        xgm::VFTriangleMesh file;
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(20, 10, 4));
        ASSERT_NO_FATAL_FAILURE(OpenAndPick(file, 1));
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        QWidget* pShaders = pUI->GetShadersButton();
        ASSERT_NE(pShaders, nullptr);
        QTest::mouseClick(pShaders, Qt::LeftButton, Qt::NoModifier, pShaders->rect().center());
        fc::QShaderLibraryListView* pList = pUI->GetShaderListView();
        ASSERT_NE(pList, nullptr);
        int nRow = -1;
        FC_ASSERT_EVENTUALLY((MainThreadQueue::GetInstance()->ExecutePending(0), pList->isVisible()) &&
                                 [&] {
                                     for (int i = 0; i < pList->model()->rowCount(); ++i) {
                                         if (pList->model()->index(i, 0).data(Qt::UserRole).toString() ==
                                             QLatin1String("//UVCHECKER")) {
                                             nRow = i;
                                         }
                                     }
                                     return nRow >= 0;
                                 }(),
                             20000);
        const QModelIndex index = pList->model()->index(nRow, 0);
        pList->scrollTo(index);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier, pList->visualRect(index).center());
        break;
    }
    case BoxCase::PrintBed: {
        xgm::VFTriangleMesh file;
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(20, 20, 10));
        ASSERT_NO_FATAL_FAILURE(Open(file, "model.stl"));
        ASSERT_NO_FATAL_FAILURE(EnterPrint());
        ClickInView();
        ASSERT_TRUE(FocusInView());
        TypeKey(Qt::Key_Delete);
        break;
    }
    case BoxCase::Hollow: {
        // A 1 mm plate from a CAD export under the default 2 mm wall: no
        // inner shell.
        xgm::VFTriangleMesh file;
        usermodels::AddCoarseBox(file, Vector3f(0, 0, 0), Vector3f(20, 20, 1));
        ASSERT_NO_FATAL_FAILURE(OpenAndPick(file, 1));
        ASSERT_NO_FATAL_FAILURE(ClickPaletteButton("Hollow"));
        const auto pTool = std::dynamic_pointer_cast<fc::HollowTool>(Manager()->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        // The view draws the shell as it computes it.
        FC_ASSERT_EVENTUALLY((Viewport()->repaint(), pTool->HasNoInnerShell()), 60000);
        ASSERT_NO_FATAL_FAILURE(Accept(c));
        break;
    }
    }
}

TEST_P(OneButtonBoxKeysWindowTest, TheKeyClosesTheBoxAndOpensNothingAfterIt)
{
    REQUIRE_DISPLAY();
    const BoxCase& c = GetParam();
    BoxKeyPresser presser(c.key);
    ASSERT_NO_FATAL_FAILURE(Reach(c));
    // A box shown from the event loop (the preview drawn) comes after the
    // user's last step.
    FC_ASSERT_EVENTUALLY(presser.Pressed() && QApplication::activeModalWidget() == nullptr, 60000)
        << "boxes shown " << presser.BoxesShown();
    // The key lifted where the focus went back to.
    ReleaseKeyInWindow(c.key);
    QApplication::processEvents();
    MainThreadQueue::GetInstance()->ExecutePending(0);
    QApplication::processEvents();

    EXPECT_EQ(presser.Heading().toStdString(), c.pHeading);
    EXPECT_TRUE(presser.Text().contains(QString::fromLatin1(c.pText))) << presser.Text().toStdString();
    EXPECT_TRUE(presser.FocusInBoxAtPress()) << "the box holds the keyboard focus";
    EXPECT_FALSE(presser.StayedOpen()) << "the key closed the box";
    EXPECT_EQ(presser.BoxesShown(), 1) << "a box opened after the key: the tool was accepted again";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Once lifted the key is the view's again: typed anew there it accepts
    // the tool that the refusal left open, once more (the box it shows is
    // closed by the presser).
    if (c.eAccept == BoxCase::KeyInView && Manager()->HasActiveTool()) {
        ASSERT_TRUE(FocusInView());
        TypeKey(c.key);
        FC_ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr, 60000);
        EXPECT_EQ(presser.BoxesShown(), 2) << "the key typed in the view again accepts once";
    }
}

const BoxCase kCases[] = {
    {"BridgeReturn", "Cannot Accept", "would lie on the model's own surface", BoxCase::Bridge, Qt::Key_Return},
    {"BridgeEnter", "Cannot Accept", "would lie on the model's own surface", BoxCase::Bridge, Qt::Key_Enter},
    {"AttractReturn", "Cannot Accept", "fold onto itself", BoxCase::Attract, Qt::Key_Return},
    {"AttractEnter", "Cannot Accept", "fold onto itself", BoxCase::Attract, Qt::Key_Enter},
    {"BooleanReturn", "Boolean", "no seam", BoxCase::Boolean, Qt::Key_Return},
    {"BooleanEnter", "Boolean", "no seam", BoxCase::Boolean, Qt::Key_Enter},
    {"MakeSolidReturn", "Error", "unknown fatal error", BoxCase::MakeSolid, Qt::Key_Return},
    {"MakeSolidEnter", "Error", "unknown fatal error", BoxCase::MakeSolid, Qt::Key_Enter},
    {"ShaderNeedsUVsReturn", "Shader Needs UVs", "UV checker", BoxCase::ShaderNeedsUVs, Qt::Key_Return},
    {"ShaderNeedsUVsEnter", "Shader Needs UVs", "UV checker", BoxCase::ShaderNeedsUVs, Qt::Key_Enter},
    {"PrintBedReturn", "3D Print", "Can not keep the Printer Bed empty.", BoxCase::PrintBed, Qt::Key_Return},
    {"PrintBedEnter", "3D Print", "Can not keep the Printer Bed empty.", BoxCase::PrintBed, Qt::Key_Enter},
    {"HollowReturn", "Nothing to Hollow", "No inner shell", BoxCase::Hollow, Qt::Key_Return},
    {"HollowEnter", "Nothing to Hollow", "No inner shell", BoxCase::Hollow, Qt::Key_Enter},
    // Accepted by the key in the 3D view, the box answered with the same key.
    {"BridgeAcceptedByReturn", "Cannot Accept", "would lie on the model's own surface", BoxCase::Bridge,
     Qt::Key_Return, BoxCase::KeyInView},
    {"BridgeAcceptedByEnter", "Cannot Accept", "would lie on the model's own surface", BoxCase::Bridge,
     Qt::Key_Enter, BoxCase::KeyInView},
    {"HollowAcceptedByReturn", "Nothing to Hollow", "No inner shell", BoxCase::Hollow, Qt::Key_Return,
     BoxCase::KeyInView},
    {"HollowAcceptedByEnter", "Nothing to Hollow", "No inner shell", BoxCase::Hollow, Qt::Key_Enter,
     BoxCase::KeyInView},
    {"BooleanAcceptedByReturn", "Boolean", "left open along the seam", BoxCase::BooleanSheet, Qt::Key_Return,
     BoxCase::KeyInView},
    {"BooleanAcceptedByEnter", "Boolean", "left open along the seam", BoxCase::BooleanSheet, Qt::Key_Enter,
     BoxCase::KeyInView},
};

INSTANTIATE_TEST_SUITE_P(Boxes, OneButtonBoxKeysWindowTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.pName); });

}  // namespace
