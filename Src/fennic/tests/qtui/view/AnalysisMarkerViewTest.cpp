// The inspector, regions and mass-properties widgets in a shown 3D view, put
// there by the inspector and stability tools' own UIs (and a recording UI for
// the regions widget) and clicked with QTest through the view.
//
// The inspector's stand-in tool fails or succeeds its repairs as told: a
// plain left click on a ball asks it to repair that defect, and a failed
// repair leaves the target's mesh exactly as it was and paints the ball dark
// grey; a right click, or a left click with Shift or Ctrl, reports the defect
// instead. Every click kind on a region's ball reports the region, and layers
// move balls inward. The mass-properties widget draws its ball but lets the
// press on it through to the next widget.

#include <gtest/gtest.h>

#include <QTest>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "AnalysisMarkerTestUtil.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"
#include "ToolUITestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/analysis/InspectorToolUI.h"
#include "libgui/toolui/analysis/StabilityToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/InspectorManipWidget.h"
#include "libgui/widgets/MassPropsWidget.h"
#include "libgui/widgets/RegionsActionWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using DefectPtr = std::shared_ptr<xgm::MeshDefect>;

// Slots the fake analysis tools take (this test starts no tool of these ids).
constexpr unsigned int kInspectorTool = 11;
constexpr unsigned int kStabilityTool = 12;
constexpr unsigned int kRegionsTool = 13;

// Hands out the one tool it was given instead of making a new one, so a test keeps direct access
// to the active tool and Start can compare pointers.
class FixedBuilder : public ToolBuilder
{
public:
    explicit FixedBuilder(std::shared_ptr<Tool> pTool) : m_pTool(std::move(pTool)) {}
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        m_pTool->SetToolManager(pManager);
        pTool = m_pTool;
    }

private:
    std::shared_ptr<Tool> m_pTool;
};

class PlainTool : public Tool
{
public:
    int GetType() const override { return static_cast<int>(kRegionsTool); }
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }
};

/// Takes every press and release.
class PressTaker : public Widget
{
public:
    InteractionResult OnMouseDown(const MouseEvent&) override
    {
        ++m_nPresses;
        // Capturing on the press directs the matching release to this widget, which lets the test
        // expect one of each.
        return CaptureSelf();
    }
    InteractionResult OnMouseUp(const MouseEvent&) override
    {
        ++m_nReleases;
        return InteractionResult(InteractionResult::Handled);
    }
    void Render(Renderer*) override {}
    bool HitTest(float, float, float& fDistance) override
    {
        fDistance = 0.0f;
        return false;
    }
    int m_nPresses = 0;
    int m_nReleases = 0;
};

/// The stability UI with a press taker after its widget.
class StabilityUIWithTaker : public StabilityToolUI
{
public:
    explicit StabilityUIWithTaker(std::shared_ptr<PressTaker> pTaker) : m_pTaker(std::move(pTaker)) {}
    // Passes on the same taker, so the counts reach the test's pointer whichever copy of the UI
    // gets bound.
    std::shared_ptr<ToolUI> Clone() override { return std::make_shared<StabilityUIWithTaker>(m_pTaker); }
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override
    {
        // The base class has to bind first: its widget then stands ahead of the taker in the set,
        // and a press gets to the taker only if the mass-properties widget lets it through.
        StabilityToolUI::BindToTool(pTool, pManager);
        s_pBound = std::static_pointer_cast<StabilityToolUI>(shared_from_this());
        GetWidgetSet()->AddWidget(m_pTaker);
    }
    // Static, since the test holds only the registered prototype and not a copy that gets bound;
    // weak, so that it doesn't keep that UI alive.
    static std::weak_ptr<StabilityToolUI> s_pBound;

private:
    std::shared_ptr<PressTaker> m_pTaker;
};
std::weak_ptr<StabilityToolUI> StabilityUIWithTaker::s_pBound;

// Adds nothing to the inspector UI but the record of which instance was bound, which the fixture
// locks to get at the widget.
class InspectorUIWatch : public InspectorToolUI
{
public:
    std::shared_ptr<ToolUI> Clone() override { return std::make_shared<InspectorUIWatch>(); }
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override
    {
        InspectorToolUI::BindToTool(pTool, pManager);
        s_pBound = std::static_pointer_cast<InspectorToolUI>(shared_from_this());
    }
    static std::weak_ptr<InspectorToolUI> s_pBound;
};
std::weak_ptr<InspectorToolUI> InspectorUIWatch::s_pBound;

// Returns copies in id order, so a snapshot stays as it was while the mesh changes.
std::vector<Vector3f> Positions(const MeshSO& object)
{
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    std::vector<Vector3f> v;
    for (unsigned int i = 0; i < mesh.GetMaxVertexID(); ++i) {
        // Ids below the maximum may be unused, so only those that name a vertex are read.
        if (mesh.IsVertex(i)) {
            Vector3f p;
            mesh.GetVertex(i, p);
            v.push_back(p);
        }
    }
    return v;
}

class AnalysisMarkerViewTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it is tested for here
        // before the scene and view are used.
        if (IsSkipped()) {
            return;
        }
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        // Looking along -Z from z = 9 with Y up, the camera faces the box's side at z = 1, where
        // the defects and regions of the tests lie.
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 9), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        // Right presses go to the tools, not to camera navigation.
        m_pViewScene->SetNavigationMode(0);
        m_pBox = std::make_shared<MeshSO>();
        m_pBox->SetSurface(test::MakeBoxSurface(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)));
        m_pBox->GetSurface()->UpdateSpatialStructures(false, false, false);
    }

    // The builder and the UI prototype are both registered before the tool is activated, since
    // activation draws on them. A failed assertion in here leaves only this function, so callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Start(unsigned int nID, const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolUI>& pPrototype)
    {
        std::shared_ptr<ToolManager> pManager = MainContext()->GetToolManager();
        pManager->GetToolRegistry()->ReserveID(nID);
        pManager->GetToolRegistry()->RegisterBuilder(nID, std::make_shared<FixedBuilder>(pTool));
        MainContext()->GetToolManagerInputHandler()->RegisterToolUI(nID, pPrototype);
        ASSERT_EQ(pManager->ActivateTool(nID, {}, nullptr, nullptr, false), pTool);
        // The first frame lays the widgets out; their placements are read only after it.
        Frame();
    }

    QPoint PixelOf(const Vector3f& p) const
    {
        Vector2f vScreen;
        m_pViewScene->GetCamera()->WorldToScreen(p, vScreen);
        // Screen coordinates count rows from the bottom, Qt from the top. A screen y of 10.7 is
        // floored to 10 and becomes row Height - 11.
        return QPoint(static_cast<int>(std::floor(vScreen[0])), Height - 1 - static_cast<int>(std::floor(vScreen[1])));
    }
    /// The frame's colour a few pixels right of and above the pixel (clear of the ball's rings).
    static std::array<int, 3> InsideBall(const test::Pixels& frame, const QPoint& v)
    {
        // v counts rows from the top, so 4 up is y - 4, and the row is then turned back to count
        // from the bottom: v = (100, 50) reads column 104, row Height - 47.
        return frame.At(v.x() + 4, Height - 1 - (v.y() - 4));
    }

    // Presses and releases at the same pixel, and goes to the viewport because that is the part of
    // the view that receives mouse events.
    void Click(const QPoint& v, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        QTest::mouseClick(m_pView->viewport(), button, modifiers, v);
    }

    std::shared_ptr<MeshSO> m_pBox;
};

class InspectorViewTest : public AnalysisMarkerViewTest
{
protected:
    void SetUp() override
    {
        AnalysisMarkerViewTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The defects have to be in the tracker before Start, or the first frame would have no
        // balls to place and the count of 2 below would fail.
        m_pTracker->Recompute({m_pA, m_pB});
        m_pTool = std::make_shared<test::FakeInspectorTool>(m_pBox, m_pTracker);
        // The tool's type and the id it is registered under have to agree.
        m_pTool->m_nType = static_cast<int>(kInspectorTool);
        ASSERT_NO_FATAL_FAILURE(Start(kInspectorTool, m_pTool, std::make_shared<InspectorUIWatch>()));
        std::shared_ptr<InspectorToolUI> pUI = InspectorUIWatch::s_pBound.lock();
        ASSERT_NE(pUI, nullptr);
        m_pWidget = pUI->GetWidget();
        ASSERT_NE(m_pWidget, nullptr);
        // Connected after Start because the widget is only within reach once the UI is bound.
        m_pWidget->m_signalDefectSelected.Connect([this](DefectPtr p) { m_vSelected.push_back(p); });
        ASSERT_EQ(m_pWidget->GetPlacements().size(), 2u) << "laid out by the first frame";
    }
    // Asks for the placement at each call, so it follows the current layout. The lookup with at()
    // throws for a defect that has none.
    QPoint BallPixel(const DefectPtr& p) const { return PixelOf(m_pWidget->GetPlacements().at(p).vBall); }

    std::shared_ptr<test::FakeDefectTracker> m_pTracker = std::make_shared<test::FakeDefectTracker>();
    std::shared_ptr<test::FakeInspectorTool> m_pTool;
    DefectPtr m_pA = std::make_shared<test::FakeDefect>(1, Vector3f(0.05f, 0.05f, 1.0f));
    DefectPtr m_pB = std::make_shared<test::FakeDefect>(2, Vector3f(-0.5f, -0.1f, 1.0f));
    std::shared_ptr<InspectorManipWidget> m_pWidget;
    std::vector<DefectPtr> m_vSelected;
};

TEST_F(InspectorViewTest, APlainLeftClickRepairsAndAFailedRepairLeavesTheMeshAndGreysTheBall)
{
    const std::vector<Vector3f> vBefore = Positions(*m_pBox);
    const QPoint v = BallPixel(m_pA);
    const test::Pixels before = Frame();
    const std::array<int, 3> blue = InsideBall(before, v);
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[0], 60);

    // The fake's repair hasn't been told to succeed yet, so this first click is the failing case.
    Click(v, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(m_pTool->m_vRepairRequests, std::vector<DefectPtr>{m_pA});
    EXPECT_TRUE(m_vSelected.empty());
    EXPECT_EQ(Positions(*m_pBox), vBefore) << "a failed repair changes nothing";
    EXPECT_TRUE(m_pWidget->IsRepairFailed(m_pA));
    // A new frame is drawn here, since the changed colour shows only after repainting. Each
    // channel must lie between 39 and 63.
    const std::array<int, 3> grey = InsideBall(Frame(), v);
    for (int c : grey) {
        EXPECT_NEAR(c, 51, 12) << "dark grey";
    }

    // A repair that succeeds changes the mesh through the tool.
    m_pTool->m_bRepairSucceeds = true;
    m_pTool->m_fnRepair = [this] {
        // A z of -1.5 is outside the box's range of -1 to 1, so the positions differ whichever
        // corner vertex 0 was.
        m_pBox->GetSurface()->GetMesh()->SetVertex(0, Vector3f(-1.0f, -1.0f, -1.5f));
    };
    const QPoint w = BallPixel(m_pB);
    Click(w, Qt::LeftButton, Qt::NoModifier);
    // The list keeps growing over both clicks; exactly one new request shows that the failed
    // repair isn't tried again.
    EXPECT_EQ(m_pTool->m_vRepairRequests, (std::vector<DefectPtr>{m_pA, m_pB}));
    EXPECT_NE(Positions(*m_pBox), vBefore);
    EXPECT_FALSE(m_pWidget->IsRepairFailed(m_pB));
}

TEST_F(InspectorViewTest, RightAndModifiedLeftClicksReportTheDefectWithoutRepairing)
{
    struct Case
    {
        const char* pName;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"right", Qt::RightButton, Qt::NoModifier},
                          {"shift left", Qt::LeftButton, Qt::ShiftModifier},
                          {"ctrl left", Qt::LeftButton, Qt::ControlModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        m_vSelected.clear();
        Click(BallPixel(m_pB), c.button, c.modifiers);
        EXPECT_EQ(m_vSelected, std::vector<DefectPtr>{m_pB});
    }
    EXPECT_TRUE(m_pTool->m_vRepairRequests.empty());
}

TEST_F(InspectorViewTest, APressOnOneBallAndAReleaseOnAnotherDoNothing)
{
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // Press and release are sent separately, because mouseClick would do both at one pixel.
        // Each button is tried, as the left one would repair and the right one would report.
        QTest::mousePress(m_pView->viewport(), button, Qt::NoModifier, BallPixel(m_pA));
        QTest::mouseRelease(m_pView->viewport(), button, Qt::NoModifier, BallPixel(m_pB));
    }
    EXPECT_TRUE(m_pTool->m_vRepairRequests.empty());
    EXPECT_TRUE(m_vSelected.empty());
}

class RegionsViewTest : public AnalysisMarkerViewTest
{
protected:
    void SetUp() override
    {
        AnalysisMarkerViewTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        auto pShared = std::make_shared<test::RecordingUI::Shared>();
        pShared->pLog = &m_vLog;
        pShared->answers = test::Answers{{{"Down", test::UseBase}}};
        // The widget is made while the UI is being bound, where its widget set is at hand.
        // m_pWidget is therefore null until Start has run, which the assertion after it checks.
        pShared->onBind = [this](test::RecordingUI& ui) {
            m_pWidget = std::make_shared<RegionsActionWidget>();
            m_pWidget->SetCamera(m_pViewScene->GetCamera());
            m_pWidget->SetSource(m_pBox->GetSurface(), m_pSource);
            ui.GetWidgetSet()->AddWidget(m_pWidget);
        };
        // The regions must be known before Start draws the first frame, or BallPixel would find no
        // placement for them.
        m_pSource->Change({m_pOnS, m_pInner});
        ASSERT_NO_FATAL_FAILURE(
            Start(kRegionsTool, std::make_shared<PlainTool>(), std::make_shared<test::RecordingUI>(pShared)));
        ASSERT_NE(m_pWidget, nullptr);
        m_pWidget->m_signalRegionSelected.Connect([this](std::shared_ptr<IRegionOfInterest> p) {
            m_vSelected.push_back(p);
        });
    }
    QPoint BallPixel(const std::shared_ptr<IRegionOfInterest>& p) const
    {
        return PixelOf(m_pWidget->GetPlacements().at(p).vBall);
    }

    test::CallLog m_vLog;
    std::shared_ptr<test::FakeRegionsSource> m_pSource = std::make_shared<test::FakeRegionsSource>();
    // The two regions differ in their second argument, 0 here and 1 for m_pInner: the layer, which
    // decides how far in the ball is put.
    std::shared_ptr<test::FakeRegion> m_pOnS = std::make_shared<test::FakeRegion>(
        Vector3f(0.3f, 0.1f, 1.0f), 0, xgm::GeometrySet::Color(0.43f, 0.43f, 0.78f, 1));
    std::shared_ptr<test::FakeRegion> m_pInner = std::make_shared<test::FakeRegion>(
        Vector3f(-0.4f, -0.2f, 1.0f), 1, xgm::GeometrySet::Color(0.43f, 0.43f, 0.78f, 1));
    std::shared_ptr<RegionsActionWidget> m_pWidget;
    std::vector<std::shared_ptr<IRegionOfInterest>> m_vSelected;
};

TEST_F(RegionsViewTest, EveryClickKindOnABallReportsItsRegionAndLayersMoveBallsInward)
{
    const float r = 10.0f * m_pWidget->GetPixelSize();
    // With a pixel size of zero the two expected distances below would be equal, and the layer
    // check would show nothing.
    ASSERT_GT(r, 0.0f);
    // Distance from the centre of the box to a corner: sqrt(1 + 1 + 1), about 1.732. The ball of
    // layer 0 sits at that distance and the one of layer 1 lies 2r nearer; with r = 0.05 that
    // would be 1.632.
    const float R = std::sqrt(3.0f);
    EXPECT_NEAR(m_pWidget->GetPlacements().at(m_pOnS).vBall.Length(), R, 1e-4f);
    EXPECT_NEAR(m_pWidget->GetPlacements().at(m_pInner).vBall.Length(), R - 2.0f * r, 1e-4f);

    const std::pair<Qt::MouseButton, Qt::KeyboardModifiers> kinds[] = {{Qt::LeftButton, Qt::NoModifier},
                                                                       {Qt::RightButton, Qt::NoModifier},
                                                                       {Qt::LeftButton, Qt::ShiftModifier},
                                                                       {Qt::LeftButton, Qt::ControlModifier}};
    for (const auto& kind : kinds) {
        for (const auto& pRegion : {std::shared_ptr<IRegionOfInterest>(m_pOnS),
                                    std::shared_ptr<IRegionOfInterest>(m_pInner)}) {
            SCOPED_TRACE(testing::Message() << "button " << kind.first << ", modifiers " << kind.second);
            m_vSelected.clear();
            Click(BallPixel(pRegion), kind.first, kind.second);
            EXPECT_EQ(m_vSelected, std::vector<std::shared_ptr<IRegionOfInterest>>{pRegion});
        }
    }
    // Across two balls: nothing.
    m_vSelected.clear();
    QTest::mousePress(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, BallPixel(m_pOnS));
    QTest::mouseRelease(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, BallPixel(m_pInner));
    EXPECT_TRUE(m_vSelected.empty());
    // A plain left click is among the kinds above, so this shows that it asks for no repair here,
    // unlike in the inspector.
    EXPECT_EQ(m_pSource->m_nRepairCalls, 0);
}

TEST_F(AnalysisMarkerViewTest, TheMassPropertiesBallIsDrawnButPressesAndReleasesPassThroughIt)
{
    auto pTool = std::make_shared<test::FakeStabilityTool>();
    pTool->m_nType = static_cast<int>(kStabilityTool);
    pTool->SetTarget(m_pBox);
    // The base plane is the bottom of the box, y = -1, with its normal up and its second axis
    // along -Z. The centre (0, 0.2, 1.5) less the origin is (0, 1.2, 1.5), which makes (0, -1.5)
    // in the plane; the support square ends at -1, so the centre is outside.
    pTool->SetBase(xgm::Frame3f(Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)));
    pTool->SetSupport({Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)});
    pTool->SetCentre(Wm4::Vector3d(0.0, 0.2, 1.5));
    auto pTaker = std::make_shared<PressTaker>();
    ASSERT_NO_FATAL_FAILURE(Start(kStabilityTool, pTool, std::make_shared<StabilityUIWithTaker>(pTaker)));
    std::shared_ptr<StabilityToolUI> pUI = StabilityUIWithTaker::s_pBound.lock();
    ASSERT_NE(pUI, nullptr);
    ASSERT_NE(pUI->GetWidget(), nullptr);
    EXPECT_EQ(pUI->GetWidget()->GetStability(), MassPropsWidget::Outside) << "beyond the +Z edge";

    // Same point as the centre set above. At z = 1.5 it lies in front of the box as the camera
    // sees it, so the box doesn't cover the ball.
    const QPoint v = PixelOf(Vector3f(0.0f, 0.2f, 1.5f));
    const std::array<int, 3> red = InsideBall(Frame(), v);
    EXPECT_GT(red[0], 180);
    EXPECT_LT(red[1], 90);
    Click(v, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(pTaker->m_nPresses, 1) << "the press went on to the next widget";
    EXPECT_EQ(pTaker->m_nReleases, 1);
}

}  // namespace
}  // namespace fc
