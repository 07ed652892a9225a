// The hot box in the real window: Space opens it centred on the window and a
// key release that is not an auto-repeat hides it; the brush sliders follow
// the active tool's brush interfaces (the size slider's middle is a size of
// 0.125075); mode buttons store their mode and ask for a redraw; the
// background colour; orbit, pan and zoom drags on its buttons move the camera.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include "BrushTools/IBrush.h"
#include "BrushTools/IVolBrush.h"
#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/Camera.h"
#include "WindowTestSupport.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QDraggableButton.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/view/fcHotBox.h"
#include "sys/Config.h"

namespace {

using namespace fc;

// The fakes return this value from GetType, and ActivateTool reserves, registers and activates
// under the same value. The two sides have to agree, since the manager is asked for the tool by
// this number after the builder was registered under it.
constexpr unsigned BrushToolType = 901;  // a fake brush's type, not a real tool's id

// A tool with the brush interfaces the case asks for.
struct BrushSpec
{
    bool bSurface = false, bVolume = false;
    // The fakes return these two flags unchanged from SupportsStrength and SupportsSize. An empty
    // initialiser, as in the last row of the slider table, leaves both false.
    bool bStrength = false, bSize = false;
};

// Casts to both brush interfaces succeed. Where the two declare the same virtual function, the
// single override here serves both, so a size set through IBrush is read back through IVolBrush
// from the same field.
class FakeBrushTool : public Tool, public IBrush, public IVolBrush
{
public:
    explicit FakeBrushTool(BrushSpec spec) : m_Spec(spec) {}
    int GetType() const override { return BrushToolType; }
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }

    bool SupportsStrength() override { return m_Spec.bStrength; }
    float GetStrength() override { return m_fStrength; }
    void SetStrength(float f) override { m_fStrength = f; }
    bool SupportsSize() override { return m_Spec.bSize; }
    float GetSize() override { return m_fSize; }
    void SetSize(float f) override { m_fSize = f; }
    // With one override behind two interfaces, a hot box that told both of them about the end of a
    // drag would count 2 here, while the slider test expects 1.
    void OnInteractionCompleted() override { ++m_nCompleted; }

    BrushSpec m_Spec;
    // The slider test knows these start values. It expects an enabled size slider to open at 0.2
    // and an enabled strength slider at 0.3, and a value the brush does not support to be the same
    // after the drag, so they change together with the other fakes and the test.
    float m_fStrength = 0.3f;
    float m_fSize = 0.2f;
    int m_nCompleted = 0;
};

// The tool shows the hot box only the brush interfaces it casts to.
class SurfaceBrushTool : public Tool, public IBrush
{
public:
    explicit SurfaceBrushTool(BrushSpec spec) : m_Spec(spec) {}
    int GetType() const override { return BrushToolType; }
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }
    bool SupportsStrength() override { return m_Spec.bStrength; }
    float GetStrength() override { return m_fStrength; }
    void SetStrength(float f) override { m_fStrength = f; }
    bool SupportsSize() override { return m_Spec.bSize; }
    float GetSize() override { return m_fSize; }
    void SetSize(float f) override { m_fSize = f; }
    void OnInteractionCompleted() override { ++m_nCompleted; }

    BrushSpec m_Spec;
    float m_fStrength = 0.3f;
    float m_fSize = 0.2f;
    int m_nCompleted = 0;
};

// The counterpart of the surface fake: a dynamic_cast to IBrush gives null and one to IVolBrush
// succeeds, so a hot box that looked at IBrush alone would find no brush in this tool.
class VolumeBrushTool : public Tool, public IVolBrush
{
public:
    explicit VolumeBrushTool(BrushSpec spec) : m_Spec(spec) {}
    int GetType() const override { return BrushToolType; }
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }
    bool SupportsStrength() override { return m_Spec.bStrength; }
    float GetStrength() override { return m_fStrength; }
    void SetStrength(float f) override { m_fStrength = f; }
    bool SupportsSize() override { return m_Spec.bSize; }
    float GetSize() override { return m_fSize; }
    void SetSize(float f) override { m_fSize = f; }
    void OnInteractionCompleted() override { ++m_nCompleted; }

    BrushSpec m_Spec;
    float m_fStrength = 0.3f;
    float m_fSize = 0.2f;
    int m_nCompleted = 0;
};

// Neither brush cast succeeds on this tool. It is the case where both sliders have to be disabled.
class PlainTool : public Tool
{
public:
    int GetType() const override { return BrushToolType; }
    int GetAcceptAction() override { return 4; }
    int GetCancelAction() override { return 4; }
};

class FakeToolBuilder : public ToolBuilder
{
public:
    explicit FakeToolBuilder(std::function<std::shared_ptr<Tool>()> make) : m_Make(std::move(make)) {}
    bool UsesAcceptCancel() override { return true; }
    // Accepts whatever selection it is given, which lets ActivateTool pass an empty one.
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        // The factory runs at activation, not when the builder is registered. It must return a
        // tool, because the result is used at once: the manager is handed to it here, since the
        // factory itself knows nothing of it.
        pTool = m_Make();
        pTool->SetToolManager(pManager);
    }

private:
    std::function<std::shared_ptr<Tool>()> m_Make;
};

class HotBoxTest : public test::WindowTest
{
protected:
    GraphicsViewScene3D* Scene() { return Window()->GetGraphicsViewScene(); }

    // The event is sent straight to the target, so neither the keyboard focus nor the window
    // system plays a part and the auto-repeat flag can be chosen. sendEvent delivers before it
    // returns and takes no ownership, which is why an event on the stack is enough.
    void SendKey(QObject* pTarget, QEvent::Type eType, int nKey, bool bAutoRepeat)
    {
        QKeyEvent event(eType, nKey, Qt::NoModifier, QString(), bAutoRepeat);
        QApplication::sendEvent(pTarget, &event);
    }

    // Sends the press without a release, so the box stays open until the case sends a key release
    // itself. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value; a caller that goes on to use the pointer asserts it first.
    fcHotBox* OpenHotBox()
    {
        SendKey(Scene(), QEvent::KeyPress, Qt::Key_Space, false);
        fcHotBox* pHotBox = Scene()->GetHotBox();
        EXPECT_NE(pHotBox, nullptr);
        EXPECT_TRUE(pHotBox != nullptr && pHotBox->isVisible());
        return pHotBox;
    }

    // Activates a tool made by make on the main context.
    void ActivateTool(std::function<std::shared_ptr<Tool>()> make)
    {
        const std::shared_ptr<ToolManager> pManager = Window()->GetMainToolsContext()->GetToolManager();
        // The slider table runs this several times on one manager, so the previous case's tool is
        // dropped before the same type is registered with a new factory.
        pManager->DeactivateAllTools();
        pManager->GetToolRegistry()->ReserveID(BrushToolType);
        pManager->GetToolRegistry()->RegisterBuilder(BrushToolType, std::make_shared<FakeToolBuilder>(make));
        ASSERT_NE(pManager->ActivateTool(BrushToolType, {}, nullptr, nullptr, false), nullptr);
    }
};

TEST_F(HotBoxTest, SpaceOpensItCentredOnTheWindowAndANonRepeatedKeyReleaseHidesIt)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    EXPECT_EQ(Scene()->GetHotBox(), nullptr);
    fcHotBox* pHotBox = OpenHotBox();
    ASSERT_NE(pHotBox, nullptr);
    EXPECT_EQ(pHotBox->size(), QSize(400, 306));
    const QPoint centre = pHotBox->geometry().center();
    const QPoint windowCentre = Window()->frameGeometry().center();
    // QRect::center works in whole pixels: a box 400 wide starting at x 0 has its right edge at
    // 399 and its centre at 199. Two pixels of slack, summed over both axes, absorb such halves.
    EXPECT_LE((centre - windowCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();

    // Held Space: auto-repeated presses and releases keep it open, wherever
    // they arrive.
    for (QObject* pTarget : {static_cast<QObject*>(Scene()), static_cast<QObject*>(pHotBox)}) {
        SendKey(pTarget, QEvent::KeyPress, Qt::Key_Space, true);
        SendKey(pTarget, QEvent::KeyRelease, Qt::Key_Space, true);
        EXPECT_TRUE(pHotBox->isVisible());
    }
    // Any key released for real hides it: in the box, or in the view.
    SendKey(pHotBox, QEvent::KeyRelease, Qt::Key_A, false);
    EXPECT_FALSE(pHotBox->isVisible());
    EXPECT_EQ(OpenHotBox(), pHotBox);  // made once, kept
    SendKey(Scene(), QEvent::KeyRelease, Qt::Key_Space, false);
    EXPECT_FALSE(pHotBox->isVisible());
}

TEST_F(HotBoxTest, BrushSlidersFollowTheActiveToolsBrushInterfaces)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        const char* pName;
        int nKind;  // 0 both interfaces, 1 surface only, 2 volume only, 3 a tool without brush
        BrushSpec spec;
        bool bSizeEnabled, bStrengthEnabled;
    };
    const Case cases[] = {
        {"surface brush with size and strength", 1, {true, false, true, true}, true, true},
        {"surface brush with a size but no strength", 1, {true, false, false, true}, true, false},
        {"volume brush with strength only", 2, {false, true, true, false}, false, true},
        {"both interfaces", 0, {true, true, true, true}, true, true},
        {"a tool that is no brush", 3, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::shared_ptr<Tool> pTool;
        // The factory keeps a second reference in pTool, which is how the case reads the tool's
        // values after the manager has taken it. It captures locals of this loop by reference, so
        // it must run within this pass, as it does inside ActivateTool.
        ActivateTool([&] {
            switch (c.nKind) {
            case 0: pTool = std::make_shared<FakeBrushTool>(c.spec); break;
            case 1: pTool = std::make_shared<SurfaceBrushTool>(c.spec); break;
            case 2: pTool = std::make_shared<VolumeBrushTool>(c.spec); break;
            default: pTool = std::make_shared<PlainTool>(); break;
            }
            return pTool;
        });
        fcHotBox* pHotBox = OpenHotBox();
        ASSERT_NE(pHotBox, nullptr);
        QSliderBar* pSize = pHotBox->GetSizeSlider();
        QSliderBar* pStrength = pHotBox->GetStrengthSlider();
        EXPECT_EQ(pSize->isEnabled(), c.bSizeEnabled);
        EXPECT_EQ(pStrength->isEnabled(), c.bStrengthEnabled);
        if (c.bSizeEnabled) {
            EXPECT_NEAR(pSize->mappedValue(), 0.2, 1e-6);  // shown through the size mapping
        }
        if (c.bStrengthEnabled) {
            EXPECT_NEAR(pStrength->mappedValue(), 0.3, 1e-6);
        }

        // The size slider's middle; then the end of the drag.
        pSize->setValue(0.5);
        // Strength position 0.75 is expected to arrive as 0.75, while the size goes through its
        // own mapping. Both sliders are set even where one is disabled; the brush value behind
        // that one must then keep its start value.
        pStrength->setValue(0.75);
        // setValue is no drag, so the signal that ends one is emitted by hand. It comes from the
        // size slider in every case, and the strength-only brush is still expected to be told
        // once.
        emit pSize->editingFinished();
        auto sizeOf = [&](float fUnchanged) {
            if (auto* pBrush = dynamic_cast<IBrush*>(pTool.get())) {
                return pBrush->GetSize();
            }
            if (auto* pVolBrush = dynamic_cast<IVolBrush*>(pTool.get())) {
                return pVolBrush->GetSize();
            }
            return fUnchanged;
        };
        auto strengthOf = [&]() {
            if (auto* pBrush = dynamic_cast<IBrush*>(pTool.get())) {
                return pBrush->GetStrength();
            }
            if (auto* pVolBrush = dynamic_cast<IVolBrush*>(pTool.get())) {
                return pVolBrush->GetStrength();
            }
            return 0.3f;
        };
        if (c.bSizeEnabled) {
            EXPECT_FLOAT_EQ(sizeOf(0.2f), 0.125075f);
        } else {
            EXPECT_FLOAT_EQ(sizeOf(0.2f), 0.2f);
        }
        EXPECT_FLOAT_EQ(strengthOf(), c.bStrengthEnabled ? 0.75f : 0.3f);
        int nCompleted = 0;
        // The counter sits in three unrelated classes, so they are tried one after the other. The
        // plain tool matches none of them and leaves the count at 0.
        if (auto* p = dynamic_cast<FakeBrushTool*>(pTool.get())) {
            nCompleted = p->m_nCompleted;
        } else if (auto* p = dynamic_cast<SurfaceBrushTool*>(pTool.get())) {
            nCompleted = p->m_nCompleted;
        } else if (auto* p = dynamic_cast<VolumeBrushTool*>(pTool.get())) {
            nCompleted = p->m_nCompleted;
        }
        EXPECT_EQ(nCompleted, c.nKind == 3 ? 0 : 1);

        SendKey(pHotBox, QEvent::KeyRelease, Qt::Key_Space, false);
    }
}

TEST_F(HotBoxTest, ModeButtonsStoreTheirModeAndAskForARedraw)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    Config* pConfig = Config::GetInstance();
    // The configuration outlives the test's window: what the buttons change
    // is put back, so that later views in this program draw as before.
    struct Restore
    {
        // Filled by aggregate initialisation, so the members must keep the order of the
        // initialiser list. The values are read before the modes are set to 0 below, which would
        // otherwise become the values put back.
        Config* pConfig;
        uint32_t nNormalMode, nColorMode;
        bool bSnap;
        QColor background;
        // A failed ASSERT returns from the test early, and the destructor still runs then.
        // Restoring at the end of the test body would be skipped in that case.
        ~Restore()
        {
            pConfig->SetMeshNormalMode(nNormalMode);
            pConfig->SetMeshColorMode(nColorMode);
            pConfig->SetEnableSnapRotate(bSnap);
            pConfig->SetBackgroundColor(background);
        }
    } restore{pConfig, pConfig->GetMeshNormalMode(), pConfig->GetMeshColorMode(), pConfig->GetEnableSnapRotate(),
              pConfig->GetBackgroundColor()};
    pConfig->SetMeshNormalMode(0);
    pConfig->SetMeshColorMode(0);
    fcHotBox* pHotBox = OpenHotBox();
    ASSERT_NE(pHotBox, nullptr);
    EXPECT_TRUE(pHotBox->findChild<QPushButton*>(QStringLiteral("smoothNormals"))->isChecked());
    EXPECT_TRUE(pHotBox->findChild<QPushButton*>(QStringLiteral("vertexColors"))->isChecked());
    QSignalSpy repaints(pHotBox, &fcHotBox::onRequestRepaint);
    struct Case
    {
        const char* pButton;
        uint32_t nNormalMode, nColorMode;
        bool bNormals, bColors;
    };
    // The rows build on each other and cannot be reordered: a click changes one mode and the other
    // column is what earlier rows left. The groupColors row, for example, expects normal mode 2
    // from the groupNormals click before it.
    const Case cases[] = {
        {"faceNormals", 1, 0, true, false},
        {"faceNormals", 1, 0, true, false},  // the button that is on already: again
        {"groupNormals", 2, 0, true, false},
        {"groupColors", 2, 1, false, true},
        {"smoothNormals", 0, 1, true, false},
        {"vertexColors", 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pButton);
        auto* pButton = pHotBox->findChild<QPushButton*>(QLatin1String(c.pButton));
        ASSERT_NE(pButton, nullptr);
        repaints.clear();
        // The view draws a frame, so that no redraw is pending before the click.
        Window()->GetGraphicsView()->viewport()->repaint();
        // Without this guard a flag left over from before the click would let a button that asked
        // for nothing pass the check below.
        ASSERT_FALSE(Scene()->IsCacheResetPending());
        QTest::mouseClick(pButton, Qt::LeftButton);
        EXPECT_TRUE(Scene()->IsCacheResetPending());  // the view redraws everything
        EXPECT_TRUE(pButton->isChecked());
        EXPECT_EQ(pConfig->GetMeshNormalMode(), c.nNormalMode);
        EXPECT_EQ(pConfig->GetMeshColorMode(), c.nColorMode);
        ASSERT_EQ(repaints.size(), 1);
        EXPECT_EQ(repaints[0][0].toBool(), c.bNormals);
        EXPECT_EQ(repaints[0][1].toBool(), c.bColors);
    }

    // A mode no button stands for leaves the buttons as they were.
    SendKey(pHotBox, QEvent::KeyRelease, Qt::Key_Space, false);
    // The box was hidden first so that opening it again reads the mode anew. The last normal mode
    // was 0, so smoothNormals is the button expected to stay on.
    pConfig->SetMeshNormalMode(7);
    OpenHotBox();
    EXPECT_TRUE(pHotBox->findChild<QPushButton*>(QStringLiteral("smoothNormals"))->isChecked());
    pConfig->SetMeshNormalMode(0);

    // The snap and free-orbit buttons are the settings.
    auto* pSnap = pHotBox->findChild<QPushButton*>(QStringLiteral("snapCameraCheck"));
    const bool bSnap = pConfig->GetEnableSnapRotate();
    QTest::mouseClick(pSnap, Qt::LeftButton);
    EXPECT_EQ(pConfig->GetEnableSnapRotate(), !bSnap);

    // The background colour: a cancelled choice changes nothing.
    const QColor before = pConfig->GetBackgroundColor();
    // The chooser gets the colour by reference and its result says whether the user accepted, so
    // false has to leave both the setting and the view alone.
    pHotBox->SetColorChooser([](QColor&) { return false; });
    repaints.clear();
    QTest::mouseClick(pHotBox->findChild<QPushButton*>(QStringLiteral("bgColorButton")), Qt::LeftButton);
    EXPECT_EQ(pConfig->GetBackgroundColor(), before);
    EXPECT_EQ(repaints.size(), 0);
    pHotBox->SetColorChooser([](QColor& color) {
        color = QColor(10, 20, 30);
        return true;
    });
    QTest::mouseClick(pHotBox->findChild<QPushButton*>(QStringLiteral("bgColorButton")), Qt::LeftButton);
    EXPECT_EQ(pConfig->GetBackgroundColor(), QColor(10, 20, 30));
    ASSERT_EQ(repaints.size(), 1);
    EXPECT_FALSE(repaints[0][0].toBool());
    EXPECT_FALSE(repaints[0][1].toBool());
}

void Drag(QWidget* pButton, const std::vector<QPoint>& vPath)
{
    auto send = [&](QEvent::Type eType, QPoint local, Qt::MouseButtons buttons, Qt::MouseButton button) {
        // Follows Qt's convention for the two button arguments: a move has no causing button but
        // lists the left one as held, and a release names the left one but lists none as held. The
        // path must not be empty, as its first and last points place the press and the release.
        QMouseEvent event(eType, local, pButton->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pButton, &event);
    };
    send(QEvent::MouseButtonPress, vPath.front(), Qt::LeftButton, Qt::LeftButton);
    for (size_t i = 1; i < vPath.size(); ++i) {
        send(QEvent::MouseMove, vPath[i], Qt::LeftButton, Qt::NoButton);
    }
    send(QEvent::MouseButtonRelease, vPath.back(), Qt::NoButton, Qt::LeftButton);
}

TEST_F(HotBoxTest, OrbitPanAndZoomDragsMoveTheCamera)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    fcHotBox* pHotBox = OpenHotBox();
    ASSERT_NE(pHotBox, nullptr);
    const std::shared_ptr<xgm::Camera> pCamera = Scene()->GetCamera();
    struct Case
    {
        const char* pName;
        QDraggableButton* pButton;
        bool bTargetMoves;
        bool bDistanceChanges;
    };
    // The two flags tell the gestures apart. Orbit turns the eye about a fixed target at the same
    // distance, pan shifts eye and target together, and zoom changes the distance while the target
    // stays.
    const Case cases[] = {
        {"orbit", pHotBox->GetOrbitButton(), false, false},
        {"pan", pHotBox->GetPanButton(), true, false},
        {"zoom", pHotBox->GetZoomButton(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Copied again for each case, because the camera is not reset and a drag starts from where
        // the one before it left the view.
        const Wm4::Vector3f vEye = pCamera->GetEye();
        const Wm4::Vector3f vTarget = pCamera->GetTarget();
        QSignalSpy clicks(c.pButton, &QPushButton::clicked);
        QSignalSpy ends(c.pButton, &QDraggableButton::dragEnded);
        Drag(c.pButton, {QPoint(20, 20), QPoint(30, 25), QPoint(45, 35), QPoint(60, 40)});
        EXPECT_EQ(ends.size(), 1);
        // A plain QPushButton emits clicked when it is pressed and then released inside, so the
        // draggable button has to hold that signal back once the pointer has travelled.
        EXPECT_EQ(clicks.size(), 0);  // a drag is no click
        EXPECT_GT((pCamera->GetEye() - vEye).Length(), 1e-4f);
        EXPECT_EQ((pCamera->GetTarget() - vTarget).Length() > 1e-4f, c.bTargetMoves);
        const float fDistanceChange =
            std::fabs((pCamera->GetEye() - pCamera->GetTarget()).Length() - (vEye - vTarget).Length());
        EXPECT_EQ(fDistanceChange > 1e-4f, c.bDistanceChanges) << fDistanceChange;
    }
    // The fit button is clicked, not dragged.
    QSignalSpy fitClicks(pHotBox->GetFitViewButton(), &QPushButton::clicked);
    QTest::mouseClick(pHotBox->GetFitViewButton(), Qt::LeftButton);
    EXPECT_EQ(fitClicks.size(), 1);
}

}  // namespace
