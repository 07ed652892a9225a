// The on-surface gizmo and the dimension widget in a shown 3D view, placed in
// a tool UI's widget set and driven by QTest through the view.
//
// The gizmo sits on the top face (z = 0) of a box and drives a stand-in of
// the decal tool that records each finished drag in the manager's history:
// a move press over the face moves the item under the cursor and undo puts
// its frame back exactly; a press on the sphere where it hangs over nothing
// is not taken; a rotate drag adds the change of the cursor's angle about the
// item, unwrapped, so that a full turn of the cursor leaves the stored
// rotation where it started; a scale drag adds the distance the cursor moved
// along the tangent diagonal; the handles keep their pixel sizes when the
// camera moves away.
//
// The dimension widget's readout is read back from the frame: black text in
// the box at (W - w - 10, H / 2), grey text 44 pixels below and above, the
// three point coordinates, and nothing of it outside those boxes.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolStateChange.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/IDecal.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"
#include "ToolUITestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/DecalManipWidget.h"
#include "libgui/widgets/DimensionManipWidget.h"
#include "libgui/widgets/IDimensionSource.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

constexpr unsigned int kPlacementTool = ToolTypeId::DragDrop;
const float kPi = 3.14159265358979f;

/// The item's placement before and after one drag.
struct Placement
{
    xgm::Frame3f frame;
    float fRotation = 0.0f;
    float fScale = 1.0f;

    bool operator==(const Placement& o) const
    {
        return frame.GetOrigin() == o.frame.GetOrigin() && frame.GetRotation() == o.frame.GetRotation() &&
               fRotation == o.fRotation && fScale == o.fScale;
    }
};

/// The decal tool as its gizmo sees it; each drag that changed the item is one undo step.
class FakePlacementTool : public Tool, public IDecal
{
public:
    int GetType() const override { return static_cast<int>(kPlacementTool); }
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }

    xgm::Frame3f GetFrame() override { return m_Now.frame; }
    void SetFrame(const xgm::Frame3f& frame) override
    {
        ++m_nSetFrame;
        if (frame.GetOrigin() != m_Now.frame.GetOrigin()) {
            m_Now.frame = frame;
        }
    }
    float GetRotation() override { return m_Now.fRotation; }
    void SetRotation(float f) override { m_Now.fRotation = f; }
    float GetScale() override { return m_Now.fScale; }
    void SetScale(float f) override { m_Now.fScale = std::max(f, 0.0001f); }
    void EndEdit() override;

    void Restore(const Placement& placement) { m_Now = m_Committed = placement; }

    Placement m_Now;
    Placement m_Committed;
    int m_nSetFrame = 0;
    int m_nEndEdit = 0;
};

class PlacementChange : public ToolStateChange
{
public:
    PlacementChange(const Placement& before, const Placement& after) : m_Before(before), m_After(after) {}
    bool Apply(const std::shared_ptr<Tool>& pTool) override { return Set(pTool, m_After); }
    bool Revert(const std::shared_ptr<Tool>& pTool) override { return Set(pTool, m_Before); }
    std::string Describe() const override { return "placement"; }

private:
    static bool Set(const std::shared_ptr<Tool>& pTool, const Placement& placement)
    {
        auto pPlacement = std::dynamic_pointer_cast<FakePlacementTool>(pTool);
        if (pPlacement == nullptr) {
            return false;
        }
        pPlacement->Restore(placement);
        return true;
    }

    Placement m_Before;
    Placement m_After;
};

void FakePlacementTool::EndEdit()
{
    ++m_nEndEdit;
    if (m_Now == m_Committed) {
        return;
    }
    PushToolStateChange(std::make_shared<PlacementChange>(m_Committed, m_Now), true);
    m_Committed = m_Now;
}

class FakePlacementBuilder : public ToolBuilder
{
public:
    explicit FakePlacementBuilder(std::shared_ptr<FakePlacementTool> pTool) : m_pTool(std::move(pTool)) {}
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        m_pTool->SetToolManager(pManager);
        pTool = m_pTool;
    }

private:
    std::shared_ptr<FakePlacementTool> m_pTool;
};

class FixedDimensionSource : public IDimensionSource
{
public:
    xgm::Frame3f GetFrame() override { return m_Frame; }
    void SetFrame(const xgm::Frame3f&) override {}
    int GetDimensionType() override { return m_nType; }
    double GetDimension() override { return 1.5; }
    void SetDimension(double) override {}
    bool HasExtraValues() override { return m_bExtras; }
    double GetExtraValueA() override { return 0.25; }
    double GetExtraValueB() override { return 2.75; }
    bool IsVisible() override { return m_bVisible; }

    // Behind the camera, so that the guide draws nothing in the view.
    xgm::Frame3f m_Frame{Vector3f(6.0f, 7.0f, 20.0f)};
    int m_nType = LengthAlongX;
    bool m_bExtras = true;
    bool m_bVisible = true;
};

class PlacementWidgetViewTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 4), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    }

    // A tool whose UI puts the widget made by makeWidget in its widget set.
    void StartTool(const std::function<std::shared_ptr<Widget>()>& makeWidget)
    {
        std::shared_ptr<SceneUIContext> pContext = MainContext();
        std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
        pManager->GetToolRegistry()->ReserveID(kPlacementTool);
        pManager->GetToolRegistry()->RegisterBuilder(kPlacementTool, std::make_shared<FakePlacementBuilder>(m_pTool));
        auto pShared = std::make_shared<test::RecordingUI::Shared>();
        pShared->pLog = &m_vLog;
        pShared->answers = test::Answers{{{"Down", test::UseBase}, {"Key", test::UseBase}}};
        pShared->onBind = [makeWidget](test::RecordingUI& ui) { ui.GetWidgetSet()->AddWidget(makeWidget()); };
        pContext->GetToolManagerInputHandler()->RegisterToolUI(kPlacementTool,
                                                               std::make_shared<test::RecordingUI>(pShared));
        ASSERT_EQ(pManager->ActivateTool(kPlacementTool, {}, nullptr, nullptr, false), m_pTool);
        Frame();
    }

    void StartGizmo(const Vector3f& vItem)
    {
        auto pSurface = test::MakeBoxSurface(Vector3f(-1.0f, -1.0f, -0.5f), Vector3f(1.0f, 1.0f, 0.0f));
        pSurface->UpdateSpatialStructures(false, false, false);
        m_pTarget = std::make_shared<MeshSO>();
        m_pTarget->SetSurface(pSurface);
        Placement placement;
        placement.frame = xgm::Frame3f(vItem);
        m_pTool->Restore(placement);
        ASSERT_NO_FATAL_FAILURE(StartTool([this] {
            m_pGizmo = std::make_shared<DecalManipWidget>();
            m_pGizmo->SetCamera(m_pViewScene->GetCamera());
            m_pGizmo->SetTarget(m_pTarget, m_pTool);
            return m_pGizmo;
        }));
        ASSERT_NE(m_pGizmo, nullptr);
    }

    // The viewport pixel (rows from the top) of a world point.
    QPoint PixelOf(const Vector3f& p) const
    {
        Vector2f vScreen;
        m_pViewScene->GetCamera()->WorldToScreen(p, vScreen);
        return QPoint(static_cast<int>(std::floor(vScreen[0])), Height - 1 - static_cast<int>(std::floor(vScreen[1])));
    }

    // The item's tangent-plane angle of the point a pixel's ray meets.
    float AngleAt(const QPoint& v) const
    {
        Vector3f o, d;
        m_pViewScene->GetCamera()->GetPixelRay(static_cast<float>(v.x()), static_cast<float>(v.y()), o, d, false);
        const xgm::Frame3f F = m_pTool->m_Now.frame;
        Vector3f hit;
        EXPECT_TRUE(F.RayPlaneIntersection(o, d, hit, nullptr, 2));
        return std::atan2((hit - F.GetOrigin()).Dot(F.GetAxisY()), (hit - F.GetOrigin()).Dot(F.GetAxisX()));
    }

    void Press(const QPoint& v) { QTest::mousePress(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, v); }
    void MoveTo(const QPoint& v)
    {
        QWidget* pViewport = m_pView->viewport();
        QMouseEvent move(QEvent::MouseMove, v, pViewport->mapToGlobal(v), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
    }
    void Release(const QPoint& v) { QTest::mouseRelease(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, v); }

    test::CallLog m_vLog;
    std::shared_ptr<FakePlacementTool> m_pTool = std::make_shared<FakePlacementTool>();
    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<DecalManipWidget> m_pGizmo;
};

TEST_F(PlacementWidgetViewTest, MoveDragPlacesTheItemUnderTheCursorAndUndoRestoresItsFrameExactly)
{
    ASSERT_NO_FATAL_FAILURE(StartGizmo(Vector3f(-0.1f, 0.05f, 0.0f)));
    const Placement before = m_pTool->m_Now;
    const QPoint vCentre = PixelOf(before.frame.GetOrigin());
    Press(vCentre);
    EXPECT_EQ(m_pGizmo->GetActiveHandle(), DecalManipWidget::MoveHandle);
    const QPoint vTo = PixelOf(Vector3f(0.4f, 0.3f, 0.0f));
    ASSERT_GT((vTo - vCentre).manhattanLength(), 10) << "a move of some pixels";
    MoveTo(vTo);
    Release(vTo);
    EXPECT_EQ(m_pGizmo->GetActiveHandle(), DecalManipWidget::NoHandle);
    EXPECT_EQ(m_pTool->m_nEndEdit, 1);

    // The item now lies where the ray through the release pixel meets the face.
    Vector3f o, d;
    m_pViewScene->GetCamera()->GetPixelRay(static_cast<float>(vTo.x()), static_cast<float>(vTo.y()), o, d, false);
    const Vector3f vExpected = o + d * (-o[2] / d[2]);
    const Placement moved = m_pTool->m_Now;
    EXPECT_NEAR((moved.frame.GetOrigin() - vExpected).Length(), 0.0f, 1e-4f);
    SceneHitInfo surface;
    ASSERT_TRUE(m_pTarget->FindRayIntersection(Wm4::Ray3f(o, d), surface));
    EXPECT_EQ(moved.frame.GetZAxis(), surface.HitFrame.GetZAxis()) << "the surface's own frame there";

    std::shared_ptr<ActionHistory> pHistory = MainContext()->GetToolManager()->GetActionHistory();
    ASSERT_TRUE(pHistory->CanUndo());
    pHistory->Undo(false);
    EXPECT_TRUE(m_pTool->m_Now == before) << "undo restores the frame exactly";
    pHistory->Redo(false);
    EXPECT_TRUE(m_pTool->m_Now == moved);
}

TEST_F(PlacementWidgetViewTest, APressOnTheSphereWhereItHangsOverNothingIsNotTaken)
{
    // On the face's right edge: the sphere's right half hangs beyond the box.
    ASSERT_NO_FATAL_FAILURE(StartGizmo(Vector3f(1.0f, 0.0f, 0.0f)));
    const float s = m_pGizmo->GetPixelSize();
    ASSERT_GT(s, 0.0f);
    const QPoint vOff = PixelOf(Vector3f(1.0f + 6.0f * s, 0.0f, 0.0f));
    Press(vOff);
    EXPECT_EQ(m_pGizmo->GetActiveHandle(), DecalManipWidget::NoHandle);
    Release(vOff);
    EXPECT_EQ(m_pTool->m_nSetFrame, 0);
    EXPECT_EQ(m_pTool->m_nEndEdit, 0);

    const QPoint vOn = PixelOf(Vector3f(1.0f - 6.0f * s, 0.0f, 0.0f));
    Press(vOn);
    EXPECT_EQ(m_pGizmo->GetActiveHandle(), DecalManipWidget::MoveHandle);
    Release(vOn);
    EXPECT_EQ(m_pTool->m_nEndEdit, 1);
}

TEST_F(PlacementWidgetViewTest, RotateDragAddsTheUnwrappedAngleSoAFullTurnComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StartGizmo(Vector3f(0.0f, 0.0f, 0.0f)));
    m_pTool->m_Now.fRotation = m_pTool->m_Committed.fRotation = 0.5f;
    const QPoint vCentre = PixelOf(Vector3f(0, 0, 0));
    auto onCircle = [&](float a) {
        return vCentre + QPoint(static_cast<int>(std::lround(20.0f * std::cos(a))),
                                -static_cast<int>(std::lround(20.0f * std::sin(a))));
    };
    Press(onCircle(0.0f));
    ASSERT_EQ(m_pGizmo->GetActiveHandle(), DecalManipWidget::RotateHandle);
    MoveTo(onCircle(kPi / 2.0f));
    EXPECT_NEAR(m_pTool->m_Now.fRotation, 0.5f + AngleAt(onCircle(kPi / 2.0f)) - AngleAt(onCircle(0.0f)), 1e-4f);
    EXPECT_NEAR(m_pTool->m_Now.fRotation, 0.5f + kPi / 2.0f, 0.08f) << "a quarter turn of the cursor";

    float fLargestStep = 0.0f;
    for (int i = 5; i <= 16; ++i) {
        const float fBefore = m_pTool->m_Now.fRotation;
        MoveTo(onCircle(2.0f * kPi * static_cast<float>(i) / 16.0f));
        fLargestStep = std::max(fLargestStep, std::fabs(m_pTool->m_Now.fRotation - fBefore));
    }
    Release(onCircle(0.0f));
    EXPECT_NEAR(m_pTool->m_Now.fRotation, 0.5f, 1e-4f) << "one full cursor turn: back where it started";
    EXPECT_GT(fLargestStep, 1.5f * kPi) << "the step across -X is not wrapped";
    EXPECT_EQ(m_pTool->m_nSetFrame, 0);
    EXPECT_EQ(m_pTool->m_nEndEdit, 1);
}

TEST_F(PlacementWidgetViewTest, ScaleDragAddsTheDistanceAlongTheDiagonal)
{
    ASSERT_NO_FATAL_FAILURE(StartGizmo(Vector3f(0.0f, 0.0f, 0.0f)));
    const float s = m_pGizmo->GetPixelSize();
    const QPoint vFin = PixelOf(Vector3f(26.0f * s, 26.0f * s, 0.0f));
    Press(vFin);
    ASSERT_EQ(m_pGizmo->GetActiveHandle(), DecalManipWidget::ScaleHandle);
    const QPoint vTo = vFin + QPoint(10, -10);
    MoveTo(vTo);
    Release(vTo);
    const float fExpected = m_pViewScene->GetCamera()->PixelsToWorldLength(Vector3f(0, 0, 0), 10.0f, true) *
                            std::sqrt(2.0f);
    EXPECT_NEAR(m_pTool->m_Now.fScale, 1.0f + fExpected, 0.02f * fExpected);
    EXPECT_EQ(m_pTool->m_nEndEdit, 1);
}

TEST_F(PlacementWidgetViewTest, HandlesKeepTheirPixelSizesWhenTheCameraMovesAway)
{
    ASSERT_NO_FATAL_FAILURE(StartGizmo(Vector3f(0.0f, 0.0f, 0.0f)));
    for (const float fDistance : {4.0f, 10.0f, 30.0f}) {
        SCOPED_TRACE(fDistance);
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, fDistance), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        Frame();
        const xgm::GeometrySet& set = m_pGizmo->GetGeometry();
        Vector2f c;
        m_pViewScene->GetCamera()->WorldToScreen(Vector3f(0, 0, 0), c);
        auto pixels = [&](const Vector3f& p) {
            Vector2f v;
            m_pViewScene->GetCamera()->WorldToScreen(p, v);
            return (v - c).Length();
        };
        const auto& loops = set.GetLineLoops();
        ASSERT_GE(loops.size(), 4u);
        EXPECT_NEAR(pixels(set.GetLoopVertices()[static_cast<size_t>(loops[2].nFirst)]), 10.0f, 0.1f);
        EXPECT_NEAR(pixels(set.GetLoopVertices()[static_cast<size_t>(loops[3].nFirst)]), 30.0f, 0.1f);
        const auto& strip = set.GetStrips().back();
        EXPECT_NEAR(pixels(set.GetStripPairs()[static_cast<size_t>(strip.nFirst + 2)].b), 45.0f, 0.1f);
    }
}

class DimensionReadoutViewTest : public PlacementWidgetViewTest
{
protected:
    // The view's own size.
    static constexpr int W = Width;
    static constexpr int H = Height;

    /// A pixel box in window coordinates (y up), ends excluded.
    struct Box
    {
        int x0, y0, x1, y1;
        bool Contains(int x, int y, int m) const { return x >= x0 - m && x < x1 + m && y >= y0 - m && y < y1 + m; }
    };

    void SetUp() override
    {
        PlacementWidgetViewTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(StartTool([this] {
            m_pWidget = std::make_shared<DimensionManipWidget>();
            m_pWidget->SetCamera(m_pViewScene->GetCamera());
            m_pWidget->SetSnapStep(1.0f);
            m_pWidget->SetSnappingEnabled(true);
            m_pWidget->SetSource(m_pSource);
            return m_pWidget;
        }));
        int x = 0, y = 0, nWidth = 0, nHeight = 0;
        m_pViewScene->GetCamera()->GetViewport(x, y, nWidth, nHeight);
        ASSERT_EQ(nWidth, W);
        ASSERT_EQ(nHeight, H);
    }

    // The frames with the source hidden and shown.
    void DrawBoth()
    {
        m_pSource->m_bVisible = false;
        m_Hidden = Frame();
        m_pSource->m_bVisible = true;
        m_Shown = Frame();
    }

    // The box of a text of width w standing at height y (its baseline), within the view.
    static Box TextBox(float w, int y)
    {
        return Box{std::max(0, static_cast<int>(W - w - 10.0f)), y, W - 10 + 1, std::min(H, y + 24)};
    }

    // Changed pixels inside the box near the colour; and changed pixels outside every box (margin m).
    int ChangedNear(const Box& box, const std::array<int, 3>& c, int nTolerance) const
    {
        int n = 0;
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                n += m_Shown.At(x, y) != m_Hidden.At(x, y) && test::Near(m_Shown.At(x, y), c, nTolerance) ? 1 : 0;
            }
        }
        return n;
    }
    int ChangedOutside(const std::vector<Box>& vBoxes, int m) const
    {
        int n = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                bool bInside = false;
                for (const Box& box : vBoxes) {
                    bInside = bInside || box.Contains(x, y, m);
                }
                n += !bInside && m_Shown.At(x, y) != m_Hidden.At(x, y) ? 1 : 0;
            }
        }
        return n;
    }

    std::shared_ptr<FixedDimensionSource> m_pSource = std::make_shared<FixedDimensionSource>();
    std::shared_ptr<DimensionManipWidget> m_pWidget;
    test::Pixels m_Hidden, m_Shown;
};

TEST_F(DimensionReadoutViewTest, ValueAndExtrasAreDrawnInTheirBoxes)
{
    DrawBoth();
    const float w = xgm::GeometrySet::MeasureText("2.75000", 24.0f);
    const Box value = TextBox(w, H / 2), below = TextBox(w, H / 2 - 44), above = TextBox(w, H / 2 + 44);
    const std::array<int, 3> kBlack{0, 0, 0}, kGrey{178, 178, 178};
    EXPECT_GT(ChangedNear(value, kBlack, 40), 20) << "the value, in black";
    EXPECT_GT(ChangedNear(below, kGrey, 20), 20) << "extra A, 44 below";
    EXPECT_GT(ChangedNear(above, kGrey, 20), 20) << "extra B, 44 above";
    EXPECT_EQ(ChangedNear(value, kGrey, 20), 0) << "the value is not grey";
    EXPECT_EQ(ChangedNear(below, kBlack, 40), 0) << "the extras are not black";
    // Nothing else changed (a few pixels of margin for the text's background).
    EXPECT_EQ(ChangedOutside({value, below, above}, 6), 0);
}

TEST_F(DimensionReadoutViewTest, PointReadoutShowsTheThreeCoordinates)
{
    // Wider than this view: its right end stands 10 pixels from the edge.
    m_pSource->m_nType = IDimensionSource::Point;
    DrawBoth();
    const float w = xgm::GeometrySet::MeasureText("6.00000 7.00000 20.00000", 24.0f);
    const Box value = TextBox(w, H / 2);
    EXPECT_GT(ChangedNear(value, {0, 0, 0}, 40), 20);
    EXPECT_GT(ChangedNear(Box{W - 24, H / 2, W - 10, H / 2 + 24}, {0, 0, 0}, 40), 0) << "the last digit";
    EXPECT_EQ(ChangedOutside({value}, 6), 0) << "no extras, no guide in view";
}

}  // namespace
}  // namespace fc
