// The measuring tool in the shown main window, on a cylinder of radius 3 seen
// from the side: M starts it, the bar's "Type" pop-up lists the seven
// operations and choosing FitCylinder changes its icon and closes it, fifty
// clicks collect red points and draw the fitted cylinder translucent over
// the model, and the main window's Copy puts the value the label shows on
// the clipboard; Ctrl+left picks the second point of PointToPoint and
// PointCoord copies three numbers. Beside it, with the tool running: the
// keys, the presses a UI leaves alone, the stored modes, and the bar's lists,
// hover switching, fading and darkening. Under comma-decimal locales the
// copied numbers and the label still have a point.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGLWidget>
#include <QLocale>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/MeasuringTool.h"
#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EventualAssert.h"
#include "LocaleTestUtil.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "core/InputEvent.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/analysis/MeasuringToolRenderer.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/analysis/MeasuringToolUI.h"
#include "libgui/widgets/DimensionManipWidget.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/MeasuringConfigBar.h"
#include "qtui/MeasuringModeLists.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "sys/Config.h"
#include "sys/UIStyle.h"

namespace {

using Wm4::Vector3f;
using M = fc::MeasuringTool;
const float kPi = 3.14159265358979f;

// A closed cylinder of radius 3 about the Z axis, z in 0..12: 256 segments,
// 4 rings, fan caps.
void Cylinder(xgm::VFTriangleMesh& m)
{
    // Four bands of quads need five rings of vertices, so the loop below runs to r <= nRings:
    // heights 0, 3, 6, 9 and 12, giving 5 * 256 = 1280 vertices stored ring by ring.
    const int nSegments = 256, nRings = 4;
    std::vector<unsigned> ids;
    for (int r = 0; r <= nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            const float a = 2.0f * kPi * s / nSegments;
            // With 256 segments the flat faces dip at most about 0.0002 inside the true radius 3,
            // far below the 0.05 that the fit is allowed to miss by.
            ids.push_back(m.AppendVertex(Vector3f(3.0f * std::cos(a), 3.0f * std::sin(a), 12.0f * r / nRings)));
        }
    }
    // The modulo sends column 256 back to column 0, so the last quad of a band shares the first
    // column's vertices and the wall closes without a seam.
    auto id = [&](int r, int s) { return ids[r * nSegments + (s % nSegments)]; };
    for (int r = 0; r < nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            // Both triangles of a quad run counterclockwise seen from outside, so their normals
            // point away from the axis.
            m.AppendTriangle(id(r, s), id(r, s + 1), id(r + 1, s + 1));
            m.AppendTriangle(id(r, s), id(r + 1, s + 1), id(r + 1, s));
        }
    }
    const unsigned nBottom = m.AppendVertex(Vector3f(0, 0, 0)), nTop = m.AppendVertex(Vector3f(0, 0, 12));
    for (int s = 0; s < nSegments; ++s) {
        // The bottom fan takes s + 1 before s and the top fan s before s + 1, which turns the
        // caps' normals to -Z and +Z and keeps the whole surface facing outwards.
        m.AppendTriangle(nBottom, id(0, s + 1), id(0, s));
        m.AppendTriangle(nTop, id(nRings, s), id(nRings, s + 1));
    }
}

// A tool step whose undo and redo run the given code.
class SettingsStepNode : public fc::ToolHistoryNode
{
public:
    int32_t GetType() const override { return 1000; }
    std::string Describe() const override { return "[settings step]"; }
    // Tool and direction flag are ignored: undo and redo run the same code and both count, so
    // nSteps is 1 after the undo and 2 after the redo.
    void Apply(const std::shared_ptr<fc::Tool>&, bool) override
    {
        ++nSteps;
        step();
    }
    // Must be set before the node reaches the history, since Apply calls it unchecked and an empty
    // std::function throws.
    std::function<void()> step;
    int nSteps = 0;
};

// Shared fixture: Prepare fills the members and must run first, as the helpers reach the tool
// through m_pManager and m_pContext. The helpers turn world points into clicks and pixels, and
// read back what the label and the clipboard hold.
class MeasuringWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        // The GL context is made current before the base class takes the window down, because GL
        // objects can only be released in a current context. The window or its view may be missing
        // when a test ended early.
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }
    void Prepare()
    {
        ShowForEditing(false);
        m_pContext = Window()->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        auto* pMesh = new xgm::VFTriangleMesh;
        Cylinder(*pMesh);
        m_pObject = AddSelectedMesh(pMesh);
        // The later steps pick on this object, so a failed insertion stops the preparation here.
        ASSERT_NE(m_pObject, nullptr);
        // From the side (-Y), the axis up the view.
        Window()->GetGraphicsViewScene()->SetCameraLookAt(Vector3f(0, -40, 6), Vector3f(0, 0, 6), Vector3f(0, 0, 1));
        // The pixels are dropped; the call draws the view once with the new camera before a test
        // projects points or clicks.
        ReadViewFrame();
    }
    // Goes through the window's own key handling and not the tool manager. The result is null when
    // no tool started or another kind of tool is active.
    std::shared_ptr<M> StartByKey()
    {
        QTest::keyClick(Window(), Qt::Key_M);
        QApplication::processEvents();
        return std::dynamic_pointer_cast<M>(m_pManager->GetActiveTool());
    }
    std::shared_ptr<fc::MeasuringToolUI> ActiveUI(const std::shared_ptr<M>& pTool) const
    {
        return std::dynamic_pointer_cast<fc::MeasuringToolUI>(
            m_pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
    }
    // A bar counts only while it holds a tool, so this gives null before the bar is attached and
    // after SetTool(nullptr). Tests therefore poll it after M.
    MeasuringConfigBar* Bar()
    {
        for (MeasuringConfigBar* pBar : WindowAndViewWidgetsOf<MeasuringConfigBar>()) {
            if (pBar->GetTool() != nullptr) {
                return pBar;
            }
        }
        return nullptr;
    }
    QAction* FindAction(const QString& sText)
    {
        for (QAction* pAction : Window()->findChildren<QAction*>()) {
            if (pAction->text() == sText) {
                return pAction;
            }
        }
        return nullptr;
    }
    // The camera counts y from the bottom and Qt from the top, so the row is flipped: in a view
    // 600 high, a screen y of 0.4 becomes row 599.
    QPoint PixelOf(const Vector3f& p)
    {
        Wm4::Vector2f vScreen;
        Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(p, vScreen);
        const int nHeight = Window()->GetGraphicsView()->viewport()->height();
        return QPoint(static_cast<int>(std::floor(vScreen[0])), nHeight - 1 - static_cast<int>(std::floor(vScreen[1])));
    }
    std::vector<int> ColourAt(const std::vector<unsigned char>& vFrame, const QPoint& pixel)
    {
        QGLWidget* pGL = Window()->GetGraphicsView()->GetGLWidget();
        const int nWidth = pGL->width(), nHeight = pGL->height();
        // The frame has four bytes a pixel and its bottom row first, so Qt's row is flipped back:
        // at 800 by 600, pixel (10, 599) is in stored row 0 and starts at byte 40. The pixel must
        // lie inside the view.
        const size_t n = (static_cast<size_t>(nHeight - 1 - pixel.y()) * nWidth + pixel.x()) * 4;
        return {vFrame[n], vFrame[n + 1], vFrame[n + 2]};
    }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    // The label's first number, as the last frame drew it.
    double LabelValue(const fc::MeasuringToolUI& ui)
    {
        // Drawing first brings the overlay up to date; without it the label could still belong to
        // the previous mode, points or units.
        ReadViewFrame();
        const auto& vLabels = ui.GetDimensionWidget()->GetOverlay().GetLabels();
        // Without a label the result is a number far from any expected length, so the comparison
        // fails instead of crashing on an empty list. std::stod stops at the first character it
        // cannot read and follows the C locale's decimal sign, which is why the locale test below
        // parses the label itself.
        return vLabels.empty() ? -12345.0 : std::stod(vLabels.front().text);
    }
    QString Copied()
    {
        // Cleared first so that text from an earlier copy cannot pass for a new one; an empty
        // result then means the command wrote nothing.
        QApplication::clipboard()->clear();
        QAction* pCopy = FindAction(QStringLiteral("Copy"));
        EXPECT_NE(pCopy, nullptr);
        if (pCopy != nullptr) {
            // The command is expected to be enabled even with nothing measured; it then leaves the
            // clipboard empty.
            EXPECT_TRUE(pCopy->isEnabled());
            pCopy->trigger();
        }
        return QApplication::clipboard()->text();
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(MeasuringWindowTest, MFitsACylinderToFiftyClicksAndCopiesTheLabelsValue)
{
    REQUIRE_DISPLAY();
    Prepare();
    // Taken before the tool starts, as the untinted reference for the colour comparison further
    // down.
    const std::vector<unsigned char> vPlain = ReadViewFrame();
    auto pTool = StartByKey();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::Measuring);
    auto pUI = ActiveUI(pTool);
    ASSERT_NE(pUI, nullptr);
    MeasuringConfigBar* pBar = nullptr;
    FC_ASSERT_EVENTUALLY((pBar = Bar()) != nullptr, 5000);
    ASSERT_EQ(pBar->GetTool(), pTool);

    // "Type" opens the seven operations; FitCylinder changes the icon and closes it.
    const qint64 nIconBefore = pBar->GetMeasureOpButton()->icon().cacheKey();
    QTest::mouseClick(pBar->GetMeasureOpButton(), Qt::LeftButton);
    QWidget* pPopUp = pBar->GetMeasureOpPopUp();
    FC_ASSERT_EVENTUALLY(pPopUp->isVisible(), 5000);
    MeasureOperationTypeListView* pView = pBar->GetMeasureOpView();
    ASSERT_EQ(pView->model()->rowCount(), 7);
    // The choice is played by hand: the row is made current and the view's clicked signal emitted.
    // Row and mode number agree, so row 6 is FitCylinder.
    pView->setCurrentIndex(pView->model()->index(6, 0));
    emit pView->clicked(pView->model()->index(6, 0));
    EXPECT_EQ(pTool->GetMeasureMode(), M::FitCylinder);
    EXPECT_FALSE(pPopUp->isVisible());
    // Copies of a QIcon share one cache key, so a changed key means another icon, and the equality
    // below shows that the button took the very icon of the chosen row.
    EXPECT_NE(pBar->GetMeasureOpButton()->icon().cacheKey(), nIconBefore);
    EXPECT_EQ(pBar->GetMeasureOpButton()->icon().cacheKey(),
              pView->model()->index(6, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey());

    // No measurement yet: the Copy command copies nothing.
    EXPECT_TRUE(Copied().isEmpty());

    // Fifty clicks over the front of the cylinder, at heights 1..11.
    for (int k = 0; k < 50; ++k) {
        // k % 10 runs over ten columns from -4.5 to 4.5 steps of 0.13, about 0.585 radians either
        // side of -Y, where the camera stands. All points so lie on the visible front. For k = 7
        // the offset is 0.325 and the height 2.4.
        const float a = -kPi / 2.0f + (k % 10 - 4.5f) * 0.13f;
        const Vector3f p(3.0f * std::cos(a), 3.0f * std::sin(a), 1.0f + 0.2f * k);
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PixelOf(p));
    }
    // Exactly fifty: no click may be lost, merged with a neighbour or taken for a double click.
    ASSERT_EQ(pTool->GetFitSamplePoints().size(), 50u);
    ASSERT_TRUE(pTool->HasMeasurement());
    // Clicks land on whole pixels, so the samples sit slightly off the computed points; the
    // tolerance leaves room for that and for the flat faces.
    EXPECT_NEAR(pTool->GetMeasurement(), 3.0f, 0.05f);

    const std::vector<unsigned char> vFrame = ReadViewFrame();
    auto pRenderer = std::dynamic_pointer_cast<fc::MeasuringToolRenderer>(pUI->GetToolRenderer());
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(pRenderer->GetLastPointCount(), 50u);
    // A strip around 32 segments has two vertices a step and repeats the first pair to close: 2 *
    // 33 = 66.
    EXPECT_EQ(pRenderer->GetLastCylinderStrip().size(), 2u * (32u + 1u));
    // A red point where a click landed; the cylinder's blue tint over the model.
    const Wm4::Vector3d& q = pTool->GetFitSamplePoints()[7];
    const QPoint red = PixelOf(Vector3f(float(q[0]), float(q[1]) - 0.01f, float(q[2])));
    int nRed = 0;
    // Rounding may put the drawn point a pixel beside the projected one, so a 3 by 3 block is
    // searched and one red pixel is enough.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const std::vector<int> c = ColourAt(vFrame, red + QPoint(dx, dy));
            nRed += c[0] > 200 && c[1] < 60 && c[2] < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(nRed, 0);
    // The nearest clicked points, k = 46 and 47, are at heights 10.2 and 10.4, so this pixel shows
    // the tinted surface and not a red point.
    const QPoint side = PixelOf(Vector3f(1.0f, -3.0f, 9.7f));
    const std::vector<int> before = ColourAt(vPlain, side), after = ColourAt(vFrame, side);
    // Compares how far blue exceeds the stronger of red and green, so a mere change of brightness
    // does not pass. From (150, 150, 150) to (120, 130, 160) the excess goes from 0 to 30, which
    // is more than the 10 asked for.
    EXPECT_GT(after[2] - std::max(after[0], after[1]), before[2] - std::max(before[0], before[1]) + 10)
        << before[0] << " " << before[1] << " " << before[2] << " -> " << after[0] << " " << after[1] << " "
        << after[2];

    // Copy: "%f" equal to the label's value.
    const QString sCopy = Copied();
    ASSERT_FALSE(sCopy.isEmpty());
    EXPECT_EQ(sCopy.toStdString(), QString::asprintf("%f", double(pTool->GetMeasurement())).toStdString());
    EXPECT_NEAR(sCopy.toDouble(), LabelValue(*pUI), 1e-5);

    // The radius is a length: in a scene scaled from world units the copy
    // still equals the label.
    const int nUnits = m_pScene->GetUnits();
    // Picks a unit other than the present one, whichever that is, so that the scale really
    // changes.
    m_pScene->SetUnits(nUnits == 3 ? 1 : 3, true);
    const double fScale = m_pManager->GetWorldToSceneScale();
    // With a scale near 1 the checks below would also pass if the scaling were left out.
    ASSERT_GT(std::fabs(fScale - 1.0), 0.5);
    const double fLabel = LabelValue(*pUI);
    EXPECT_NEAR(Copied().toDouble(), fLabel, 1e-5);
    // The label is the world length divided by the scale: with a scale of 10, a radius of 3 would
    // read 0.3. The tolerance is absolute for labels up to 1 and relative above.
    EXPECT_NEAR(fLabel, pTool->GetMeasurement() / fScale, 1e-4 * std::max(1.0, fLabel));
    m_pScene->SetUnits(nUnits, true);

    // PointToPoint: a left click picks the first point, Ctrl+left the second.
    pTool->SetMeasureMode(M::PointToPoint);
    // Both points lie on the model's line facing the camera, at heights 2 and 8, hence the
    // expected distance of 6.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PixelOf(Vector3f(0, -3, 2)));
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, PixelOf(Vector3f(0, -3, 8)));
    EXPECT_NEAR(pTool->GetSecondFrame().GetOrigin()[2], 8.0f, 0.1f);
    EXPECT_NEAR(pTool->GetFirstFrame().GetOrigin()[2], 2.0f, 0.1f);
    EXPECT_NEAR(pTool->GetMeasurement(), 6.0f, 0.2f);
    EXPECT_NEAR(Copied().toDouble(), LabelValue(*pUI), 1e-5);

    // PointCoord: three numbers separated by single blanks, in world units.
    pTool->SetMeasureMode(M::PointCoord);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PixelOf(Vector3f(0, -3, 5)));
    // split keeps empty parts, so a doubled, leading or trailing blank would give more than three
    // parts and fail the count.
    const QStringList parts = Copied().split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 3);
    const Vector3f p = pTool->GetPointCoordinate();
    for (int k = 0; k < 3; ++k) {
        // Compared as text, so the number of decimals is checked as well as the value.
        EXPECT_EQ(parts[k].toStdString(), QString::asprintf("%f", double(p[k])).toStdString());
    }

    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
}

TEST_F(MeasuringWindowTest, KeysPressesAndStoredModes)
{
    REQUIRE_DISPLAY();
    Prepare();
    auto pTool = StartByKey();
    ASSERT_NE(pTool, nullptr);
    auto pUI = ActiveUI(pTool);
    ASSERT_NE(pUI, nullptr);
    using K = fc::KeyEvent;
    // One row sets the three modes, sends one key and gives the three modes expected after it, so
    // a key that moves the wrong mode is caught too.
    struct KeyCase
    {
        const char* pName;
        int nMeasure, nDirection, nSnap;
        fc::KeyEvent key;
        int nMeasureAfter, nDirectionAfter, nSnapAfter;
    };
    // The arrows stop at the ends of their lists, while q goes round: snap 3 becomes 0. Upper and
    // lower case act alike.
    const KeyCase keys[] = {
        {"Up at FitCylinder", M::FitCylinder, 0, 0, K(int(K::UpArrow)), M::FitCylinder, 0, 0},
        {"Down at MinInterior", M::MinInterior, 0, 0, K(int(K::DownArrow)), M::MinInterior, 0, 0},
        {"Up steps the measure mode", M::MinInterior, 0, 0, K(int(K::UpArrow)), M::MinExterior, 0, 0},
        {"Down steps it back", M::PointCoord, 0, 0, K(int(K::DownArrow)), M::PointToPoint, 0, 0},
        {"Right at AxisZ", 0, M::AxisZ, 0, K(int(K::RightArrow)), 0, M::AxisZ, 0},
        {"Left at Normal", 0, M::Normal, 0, K(int(K::LeftArrow)), 0, M::Normal, 0},
        {"Right steps the direction", 0, M::AxisX, 0, K(int(K::RightArrow)), 0, M::AxisY, 0},
        {"q wraps snap 3 to 0", 0, 0, 3, K('q'), 0, 0, 0},
        {"Q steps the snap mode", 0, 0, 1, K('Q'), 0, 0, 2},
        {"another letter", 2, 1, 1, K('x'), 2, 1, 1},
        {"Delete", 2, 1, 1, K(int(K::Delete)), 2, 1, 1},
    };
    for (const KeyCase& c : keys) {
        SCOPED_TRACE(c.pName);
        pTool->SetMeasureMode(c.nMeasure);
        pTool->SetDirectionMode(c.nDirection);
        pTool->SetSnapMode(c.nSnap);
        // Handled is expected in all rows, also for x and Delete, which change no mode: the
        // running tool's UI keeps such keys to itself.
        EXPECT_EQ(pUI->OnKeyEvent(c.key).nCode, fc::InteractionResult::Handled);
        EXPECT_EQ(pTool->GetMeasureMode(), c.nMeasureAfter);
        EXPECT_EQ(pTool->GetDirectionMode(), c.nDirectionAfter);
        EXPECT_EQ(pTool->GetSnapMode(), c.nSnapAfter);
    }
    // The bar follows the keys.
    MeasuringConfigBar* pBar = nullptr;
    FC_ASSERT_EVENTUALLY((pBar = Bar()) != nullptr, 5000);
    pTool->SetMeasureMode(M::MinInterior);
    pUI->OnKeyEvent(K(int(K::UpArrow)));
    // The mode went from 0 to 1 through the key alone, with no call to the bar, so its row can
    // only have moved by following the tool.
    EXPECT_EQ(pBar->GetMeasureOpView()->currentIndex().row(), 1);

    // bHandled is the answer expected three times: the press is taken, a drag has begun, and the
    // release is taken.
    struct PressCase
    {
        const char* pName;
        int nMode;
        bool bLeft, bRight, bCtrl, bShift;
        bool bHandled;
    };
    const PressCase presses[] = {
        {"right outside PointToPoint", M::MinInterior, false, true, false, false, false},
        {"Ctrl+left outside PointToPoint", M::FitCylinder, true, false, true, false, false},
        {"Shift+left outside PointToPoint", M::PointCoord, true, false, false, true, false},
        {"right in PointToPoint", M::PointToPoint, false, true, false, false, true},
        {"plain left", M::MinInterior, true, false, false, false, true},
        {"no button", M::PointToPoint, false, false, false, false, false},
    };
    for (const PressCase& c : presses) {
        SCOPED_TRACE(c.pName);
        pTool->SetMeasureMode(c.nMode);
        fc::MouseEvent press(100.0f, 100.0f);
        press.bLeft = c.bLeft;
        press.bRight = c.bRight;
        press.bCtrl = c.bCtrl;
        press.bShift = c.bShift;
        EXPECT_EQ(pUI->OnMouseDown(press).nCode != fc::InteractionResult::NotHandled, c.bHandled);
        EXPECT_EQ(pUI->IsDragging(), c.bHandled);
        // The release is sent in every row, also after a refused press, so that no drag is carried
        // into the next row.
        EXPECT_EQ(pUI->OnMouseUp(press).nCode == fc::InteractionResult::Handled, c.bHandled);
    }

    // Stored modes: 205 with 4, 2, 1 come back as PointToPoint, AxisY, snap 1.
    ::Config* pConfig = ::Config::GetInstance();
    pConfig->SetToolSettingInt("MEASURING_TOOL", "SettingsVersion", 205);
    pConfig->SetToolSettingInt("MEASURING_TOOL", fc::MeasuringToolUI::kMeasureMode, 4);
    pConfig->SetToolSettingInt("MEASURING_TOOL", fc::MeasuringToolUI::kDirectionMode, 2);
    pConfig->SetToolSettingInt("MEASURING_TOOL", fc::MeasuringTool::kSnapMode, 1);
    // The modes are zeroed first; otherwise a restore that did nothing could pass with values left
    // by the last key case.
    pTool->SetMeasureMode(0);
    pTool->SetDirectionMode(0);
    pTool->SetSnapMode(0);
    pUI->RestoreSettings();
    EXPECT_EQ(pTool->GetMeasureMode(), M::PointToPoint);
    EXPECT_EQ(pTool->GetDirectionMode(), M::AxisY);
    EXPECT_EQ(pTool->GetSnapMode(), 1);
    // Another version is left alone.
    pConfig->SetToolSettingInt("MEASURING_TOOL", "SettingsVersion", 204);
    // The stored measure mode is still 4 here, so staying at 0 shows that a version other than 205
    // stops the read.
    pTool->SetMeasureMode(0);
    pUI->RestoreSettings();
    EXPECT_EQ(pTool->GetMeasureMode(), 0);

    // Inside an undo step the UI reads and writes no settings. The undo takes
    // back the measuring session (its steps since the guard before M) and so
    // ends the transient tool, whose UI shuts down inside the undo too; the
    // redo brings the tool back and runs the step again.
    pConfig->SetToolSettingInt("MEASURING_TOOL", "SettingsVersion", 205);
    // The stored mode 5 and the tool's MaxExterior differ on purpose: a read inside the undo would
    // change the tool, and a write would replace the 5.
    pConfig->SetToolSettingInt("MEASURING_TOOL", fc::MeasuringToolUI::kMeasureMode, 5);
    pTool->SetMeasureMode(M::MaxExterior);
    auto pNode = std::make_shared<SettingsStepNode>();
    // The lambda holds the local pointers by reference. They keep the first tool and its UI alive
    // after the undo has ended the tool, so the redo can still call them.
    pNode->step = [&] {
        pUI->RestoreSettings();
        EXPECT_EQ(pTool->GetMeasureMode(), M::MaxExterior);
        pUI->Shutdown();
    };
    // Emitting the node on the tool's history signal is how it becomes a step of the running
    // session.
    pTool->m_HistorySignal.Emit(pNode);
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    // Closes the group of steps, so that the single Undo below takes back everything since the
    // guard before M.
    pHistory->PushInteractionGuard();
    pHistory->Undo(false);
    EXPECT_EQ(pNode->nSteps, 1);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    pHistory->Redo(false);
    EXPECT_EQ(pNode->nSteps, 2);
    EXPECT_NE(m_pManager->GetActiveTool(), nullptr);
    m_pManager->CancelActiveTool();
    // Starts at -1, a value no mode has, so a read that fills nothing is not mistaken for a stored
    // one.
    int n = -1;
    EXPECT_TRUE(pConfig->GetToolSettingInt("MEASURING_TOOL", fc::MeasuringToolUI::kMeasureMode, n));
    EXPECT_EQ(n, 5);

    // Ending the tool writes the modes: M again restores the stored ones,
    // cancelling writes those set since.
    pTool = StartByKey();
    ASSERT_NE(pTool, nullptr);
    // PointCoord is mode 5, the value left in the configuration above.
    EXPECT_EQ(pTool->GetMeasureMode(), M::PointCoord);
    pTool->SetMeasureMode(M::MaxExterior);
    pTool->SetDirectionMode(M::AxisX);
    pTool->SetSnapMode(2);
    m_pManager->CancelActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    // The version has to be stored along with the modes, since RestoreSettings passes over modes
    // stored under another version.
    EXPECT_TRUE(pConfig->GetToolSettingInt("MEASURING_TOOL", "SettingsVersion", n));
    EXPECT_EQ(n, 205);
    EXPECT_TRUE(pConfig->GetToolSettingInt("MEASURING_TOOL", fc::MeasuringToolUI::kMeasureMode, n));
    EXPECT_EQ(n, M::MaxExterior);
    EXPECT_TRUE(pConfig->GetToolSettingInt("MEASURING_TOOL", fc::MeasuringToolUI::kDirectionMode, n));
    EXPECT_EQ(n, M::AxisX);
    EXPECT_TRUE(pConfig->GetToolSettingInt("MEASURING_TOOL", fc::MeasuringTool::kSnapMode, n));
    EXPECT_EQ(n, 2);
}

TEST_F(MeasuringWindowTest, BarListsHoverFadeAndDarkening)
{
    REQUIRE_DISPLAY();
    Prepare();

    // The lists on their own.
    MeasureOperationTypeListModel ops(nullptr);
    // The models are declared before the views, so they are destroyed after them and no view
    // outlives its model.
    DirectionTypeListModel dirs(nullptr);
    MeasureOperationTypeListView opView;
    opView.setModel(&ops);
    opView.InitializeMeasureOperations();
    DirectionTypeListView dirView;
    dirView.setModel(&dirs);
    dirView.InitializeDirectionTypes();
    EXPECT_EQ(ops.rowCount(), 7);
    EXPECT_EQ(dirs.rowCount(), 4);
    // The list is flat: a row used as a parent has no children.
    EXPECT_EQ(ops.rowCount(ops.index(0, 0)), 0);
    EXPECT_EQ(opView.currentIndex().row(), 0);
    EXPECT_EQ(dirView.currentIndex().row(), 0);
    struct RowCase
    {
        const QAbstractItemModel* pModel;
        int nRow;
        bool bValid;
    };
    // Covers the last valid row and the first one past it in each list, 6 and 7 for the
    // operations, 3 and 4 for the directions. Past the end there are no flags and no data.
    const RowCase rows[] = {{&ops, 0, true}, {&ops, 6, true}, {&ops, 7, false}, {&dirs, 3, true}, {&dirs, 4, false}};
    for (const RowCase& c : rows) {
        const QModelIndex index = c.pModel->index(c.nRow, 0);
        EXPECT_EQ(c.pModel->flags(index), c.bValid ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::NoItemFlags)
            << c.nRow;
        EXPECT_EQ(c.pModel->data(index, Qt::DecorationRole).isValid(), c.bValid);
        EXPECT_EQ(c.pModel->data(index, Qt::UserRole + 1).isValid(), c.bValid);
        // Rows show an icon only; text and tooltip stay empty even for valid rows.
        EXPECT_FALSE(c.pModel->data(index, Qt::DisplayRole).isValid());
        EXPECT_FALSE(c.pModel->data(index, Qt::ToolTipRole).isValid());
    }
    EXPECT_FALSE(ops.data(ops.index(0, 0), Qt::DecorationRole).value<QIcon>().pixmap(64, 64, QIcon::Selected).isNull());
    EXPECT_FALSE(ops.FindIndexForMode(7).isValid());
    // An invalid index has row -1, which must not be taken for the first row.
    EXPECT_EQ(ops.FindIndexForMode(7).row(), -1);
    EXPECT_EQ(ops.FindIndexForMode(6).row(), 6);
    EXPECT_FALSE(dirs.FindIndexForMode(4).isValid());
    std::vector<int> vChosen;
    // Choices are collected in a vector, so a signal sent twice for one click would show as size
    // 2.
    opView.m_MeasureOpSelectedSignal.connect([&vChosen](int n) { vChosen.push_back(n); });
    opView.resize(328, 153);
    opView.show();
    // The view has to be shown and laid out before visualRect can give the place of row 4.
    QApplication::processEvents();
    const QRect r4 = opView.visualRect(ops.index(4, 0));
    ASSERT_TRUE(r4.isValid());
    QTest::mouseClick(opView.viewport(), Qt::LeftButton, Qt::NoModifier, r4.center());
    ASSERT_EQ(vChosen.size(), 1u);
    EXPECT_EQ(vChosen[0], M::PointToPoint);
    // Neither model lets its rows be removed, so the row numbers keep matching the modes.
    EXPECT_FALSE(ops.removeRows(0, 1));
    EXPECT_FALSE(dirs.removeRows(0, 4));
    EXPECT_EQ(ops.rowCount(), 7);
    EXPECT_EQ(dirs.rowCount(), 4);
    opView.hide();

    // The bar of the running tool.
    auto pTool = StartByKey();
    ASSERT_NE(pTool, nullptr);
    MeasuringConfigBar* pBar = nullptr;
    FC_ASSERT_EVENTUALLY((pBar = Bar()) != nullptr, 5000);
    pTool->SetMeasureMode(M::PointCoord);
    pTool->SetDirectionMode(M::AxisZ);
    // Setting the same tool again makes the bar read both modes afresh, giving rows 5 and 3.
    pBar->SetTool(pTool);
    EXPECT_EQ(pBar->GetMeasureOpView()->currentIndex().row(), 5);
    EXPECT_EQ(pBar->GetDirectionTypeView()->currentIndex().row(), 3);
    EXPECT_EQ(pBar->GetMeasureOpButton()->icon().cacheKey(),
              pBar->GetMeasureOpView()->currentIndex().data(Qt::DecorationRole).value<QIcon>().cacheKey());
    EXPECT_EQ(pBar->GetDirectionButton()->icon().cacheKey(),
              pBar->GetDirectionTypeView()->currentIndex().data(Qt::DecorationRole).value<QIcon>().cacheKey());

    // Hover: from Type's open pop-up to Direction's, at the panel's edge 6 above the button.
    QWidget* pOps = pBar->GetMeasureOpPopUp();
    QWidget* pDirs = pBar->GetDirectionTypePopUp();
    pBar->ShowPopUpForButton(pBar->GetMeasureOpButton());
    ASSERT_TRUE(pOps->isVisible());
    // The signal is emitted directly in place of moving a real pointer onto the button.
    emit pBar->GetDirectionButton()->onEnter();
    EXPECT_FALSE(pOps->isVisible());
    EXPECT_TRUE(pDirs->isVisible());
    // x is the panel's inner width plus 8 and y the button's top minus 6, in screen coordinates:
    // with a width of 300 and a button at 400 the pop-up is at (308, 394).
    EXPECT_EQ(pDirs->pos(), QPoint(UIStyle::GetInstance()->GetPropertiesPanelInnerWidth() + 8,
                                   pBar->GetDirectionButton()->mapToGlobal(QPoint(0, 0)).y() - 6));
    // Entering the same button again must not toggle its pop-up shut.
    emit pBar->GetDirectionButton()->onEnter();
    EXPECT_TRUE(pDirs->isVisible());
    EXPECT_EQ(pBar->FindVisiblePopUp(), pDirs);
    // A widget that is not one of the bar's pop-up buttons, here the bar itself, gives null.
    EXPECT_EQ(pBar->ShowPopUpForButton(pBar), nullptr);

    // Darkening: 0.5 by factor 125, not minimised; 1 minimised.
    pBar->setMinimizeWidget(0.5f);
    // darker(125) divides the brightness by 1.25, so the grey of 160 becomes 128 at the halfway
    // value.
    EXPECT_EQ(pBar->palette().color(QPalette::Window), QColor(160, 160, 160).darker(125));
    EXPECT_FALSE(pBar->IsMinimized());
    EXPECT_FLOAT_EQ(pBar->property("minimizeWidget").toFloat(), 0.5f);
    pBar->setMinimizeWidget(1.0f);
    EXPECT_TRUE(pBar->IsMinimized());
    pBar->setMinimizeWidget(0.0f);

    // No tool: the bar fades out over 150 ms, then it and its pop-ups hide.
    pBar->SetTool(nullptr);
    // The animation is looked up by its object name, so renaming it in the bar breaks this test.
    auto* pFade = pBar->findChild<QPropertyAnimation*>(QStringLiteral("MeasuringConfigBarFade"));
    ASSERT_NE(pFade, nullptr);
    EXPECT_EQ(pFade->duration(), 150);
    EXPECT_EQ(pFade->endValue().toDouble(), 0.0);
    // The bar stays visible while it fades, so its hiding is waited for; the pop-ups are checked
    // only after that.
    FC_ASSERT_EVENTUALLY(!pBar->isVisible(), 5000);
    EXPECT_FALSE(pDirs->isVisible());
    EXPECT_FALSE(pOps->isVisible());
    // A choice without a tool is ignored and leaves the pop-up open.
    pBar->ShowPopUpForButton(pBar->GetMeasureOpButton());
    // The slot is called directly with row 2. The tool must keep the PointCoord set earlier,
    // although the test still holds it and it is still running.
    pBar->GetMeasureOpView()->itemChanged(pBar->GetMeasureOpView()->model()->index(2, 0));
    EXPECT_TRUE(pOps->isVisible());
    EXPECT_EQ(pTool->GetMeasureMode(), M::PointCoord);
    // The bar let go of the tool, but the manager did not, so it still has to be ended here.
    m_pManager->CancelActiveTool();
}

// The copy is for other programs and the label stands beside the panels'
// numbers: both have a point under every locale the program may run under.
class MeasuringCopyUnderLocale : public MeasuringWindowTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        MeasuringWindowTest::SetUp();
        // The locale is set after the base SetUp. If it is missing, the skip leaves out the test
        // body, but TearDown still runs.
        if (!m_Locale.Set(GetParam(), false)) {
            GTEST_SKIP() << "the " << GetParam() << " locale is not installed (scripts/setup.sh makes it)";
        }
    }
    void TearDown() override
    {
        // The locale goes back first, so that the window's teardown and the tests after this one
        // run under the former one.
        m_Locale.Restore();
        MeasuringWindowTest::TearDown();
    }

    fc::test::ScopedTestLocale m_Locale;
};

TEST_P(MeasuringCopyUnderLocale, TheCopiedNumbersAndTheLabelHaveAPoint)
{
    REQUIRE_DISPLAY();
    Prepare();
    auto pTool = StartByKey();
    ASSERT_NE(pTool, nullptr);
    auto pUI = ActiveUI(pTool);
    ASSERT_NE(pUI, nullptr);

    pTool->SetMeasureMode(M::PointToPoint);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PixelOf(Vector3f(0, -3, 2)));
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, PixelOf(Vector3f(0, -3, 8)));
    ASSERT_TRUE(pTool->HasMeasurement());
    const QString sCopy = Copied();
    // Under de_DE a locale-bound format would write 6,000000, which this and the parse below both
    // reject.
    EXPECT_FALSE(sCopy.contains(QLatin1Char(','))) << sCopy.toStdString();
    bool bNumber = false;
    EXPECT_NEAR(QLocale::c().toDouble(sCopy, &bNumber), pTool->GetMeasurement(), 1e-5) << sCopy.toStdString();
    EXPECT_TRUE(bNumber) << sCopy.toStdString();
    ReadViewFrame();
    const auto& vLabels = pUI->GetDimensionWidget()->GetOverlay().GetLabels();
    ASSERT_FALSE(vLabels.empty());
    const QString sLabel = QString::fromStdString(vLabels.front().text);
    // The whole label is parsed with a fixed point, unlike in LabelValue, so a comma or anything
    // after the number makes bNumber false.
    EXPECT_NEAR(QLocale::c().toDouble(sLabel, &bNumber), QLocale::c().toDouble(sCopy), 1e-5) << sLabel.toStdString();
    EXPECT_TRUE(bNumber) << "the label " << sLabel.toStdString();

    pTool->SetMeasureMode(M::PointCoord);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, PixelOf(Vector3f(0, -3, 5)));
    const QStringList parts = Copied().split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 3);
    const Vector3f p = pTool->GetPointCoordinate();
    for (int k = 0; k < 3; ++k) {
        // Decimal commas would still leave three parts, so each part is parsed on its own.
        EXPECT_NEAR(QLocale::c().toDouble(parts[k], &bNumber), p[k], 1e-5) << parts[k].toStdString();
        EXPECT_TRUE(bNumber) << parts[k].toStdString();
    }
    m_pManager->CancelActiveTool();
}

// The first three locales write a decimal comma; C.UTF-8 has a point and serves as the control.
INSTANTIATE_TEST_SUITE_P(Locales, MeasuringCopyUnderLocale,
                         ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "C.UTF-8"));

}  // namespace
