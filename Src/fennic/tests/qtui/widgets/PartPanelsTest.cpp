// The drop-part, extraction, extrusion and hole-fill panels on fake tools
// that keep the tools' rules (setters ignore equal values and emit the change
// signal): the forms, rows enabled by IsEnabled and Supports..., the write
// back of shown values (stored values outside a box's range come back
// clamped), the world-unit offset track sized from the target, completions
// after edits, and the hole filler's fill-type mapping.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EditTools/IDropTarget.h"
#include "EditTools/ExtrudeTool.h"
#include "EditTools/IDecal.h"
#include "EditTools/IDragDrop.h"
#include "EditTools/IExtrude.h"
#include "EditTools/IHoleFiller.h"
#include "WidgetTestApplication.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/ExtractTool.h"
#include "SelectionTools/IExtract.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "qtui/panels/fcDragDropProperties.h"
#include "qtui/panels/fcExtractProperties.h"
#include "qtui/panels/fcExtrudeProperties.h"
#include "qtui/panels/fcHoleFillProperties.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QDraggableDoubleSpinBox.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/QToggleBox.h"

namespace {

using fc::test::TestApplication;

using Calls = std::vector<std::string>;

/// Logs "name=value" for a stored change, "name=value same" for an ignored
/// equal value and the completions.
class CallLog
{
public:
    // Returns whether the field changed, which the fakes use to decide about their change signal.
    // With a field of 0, storing 45 as "bulge" logs "bulge=45" and returns true; storing 45 again
    // logs "bulge=45 same" and returns false.
    template <class T>
    bool Store(const char* pName, T& field, T value)
    {
        std::ostringstream text;
        // The expected strings depend on the stream's default format: six significant digits turn
        // 0.9f into "0.9", and a bool is written as 0 or 1.
        text << pName << '=' << value;
        // An exact comparison, also for floats: a value that comes back from a widget even
        // slightly altered is logged as a change.
        if (field == value) {
            m_vCalls.push_back(text.str() + " same");
            return false;
        }
        field = value;
        m_vCalls.push_back(text.str());
        return true;
    }
    void Add(const std::string& sCall) { m_vCalls.push_back(sCall); }
    // Empties the log while returning it, so each check sees just the calls made since the
    // previous Take().
    Calls Take()
    {
        Calls vCalls;
        vCalls.swap(m_vCalls);
        return vCalls;
    }

private:
    Calls m_vCalls;
};

/// The calls that changed a value (no ignored echoes, no completions).
Calls Changes(const Calls& vCalls)
{
    Calls vChanges;
    for (const std::string& s : vCalls) {
        // Matches parts of the text, so one test covers "completed", "drop completed" and "decal
        // completed".
        if (s.find(" same") == std::string::npos && s.find("completed") == std::string::npos) {
            vChanges.push_back(s);
        }
    }
    return vChanges;
}

// Searches the whole widget tree by object name and type; a widget of the right name but another
// class also counts as missing. The check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
template <class W>
W* Child(QWidget* pPanel, const char* pName)
{
    W* pWidget = pPanel->findChild<W*>(QLatin1String(pName));
    EXPECT_NE(pWidget, nullptr) << pName;
    return pWidget;
}

/// The part types of the drop tool's tests.
std::shared_ptr<fc::MeshSO> NoPart() { return nullptr; }
std::shared_ptr<fc::MeshSO> ManifoldPart() { return std::make_shared<fc::MeshSO>(); }
// Returned as a plain MeshSO pointer like the other two, so the panel can tell this part from a
// manifold one only by the object's real type.
std::shared_ptr<fc::MeshSO> NonManifoldPart() { return std::make_shared<fc::NonManifoldMeshSO>(); }

// ---- the drop-part panel ----------------------------------------------------------------

/// The drop settings half of a fake drop tool.
class FakeDragDrop : public fc::IDragDrop
{
public:
    bool IsEnabled() override { return m_bDropEnabled; }
    bool SupportsDropType() override { return true; }
    int GetDropType() override { return m_nType; }
    void SetDropType(int n) override { Set("dropType", m_nType, n); }
    bool SupportsOptimize() override { return true; }
    bool GetOptimize() override { return m_bOptimize; }
    void SetOptimize(bool b) override { Set("optimize", m_bOptimize, b); }
    bool SupportsCreateVolume() override { return true; }
    bool GetCreateVolume() override { return m_bCreateVolume; }
    // Stores through the log directly instead of through Set(), so a change here is recorded but
    // emits no change signal.
    void SetCreateVolume(bool b) override { m_Log.Store("createVolume", m_bCreateVolume, b); }
    // The one Supports... answer of this fake that a test can switch off.
    bool SupportsFlip() override { return m_bSupportsFlip; }
    bool GetFlip() override { return m_bFlip; }
    void SetFlip(bool b) override { Set("flip", m_bFlip, b); }
    bool SupportsBend() override { return true; }
    float GetBend() override { return m_fBend; }
    void SetBend(float f) override { Set("bend", m_fBend, f); }
    bool SupportsOffset() override { return true; }
    float GetOffset() override { return m_fOffset; }
    void SetOffset(float f) override { Set("offset", m_fOffset, f); }
    bool SupportsBulge() override { return true; }
    float GetBulge() override { return m_fBulge; }
    void SetBulge(float f) override { Set("bulge", m_fBulge, f); }
    bool SupportsSmoothRadius() override { return true; }
    float GetSmoothRadius() override { return m_fSmoothRadius; }
    void SetSmoothRadius(float f) override { Set("smoothRadius", m_fSmoothRadius, f); }
    bool SupportsScale() override { return true; }
    float GetScale() override { return m_fScale; }
    void SetScale(float f) override { Set("scale", m_fScale, f); }
    bool SupportsScaleFalloff() override { return true; }
    float GetScaleFalloff() override { return m_fScaleFalloff; }
    void SetScaleFalloff(float f) override { Set("scaleFalloff", m_fScaleFalloff, f); }
    bool SupportsTweakRadius() override { return true; }
    float GetTweakRadius() override { return m_fTweakRadius; }
    void SetTweakRadius(float f) override { Set("tweakRadius", m_fTweakRadius, f); }
    // Names its half, since the decal half writes its own completion into the same log.
    void OnInteractionCompleted() override { m_Log.Add("drop completed"); }

    // Emits after the field is stored, so a panel that reads the getters from the signal sees the
    // new value. An equal value emits nothing, which ends the circle of tool signal, panel
    // refresh, box change and setter call.
    template <class T>
    void Set(const char* pName, T& field, T value)
    {
        if (m_Log.Store(pName, field, value)) {
            m_DragDropChangedSignal.Emit();
        }
    }

    bool m_bDropEnabled = true;
    bool m_bSupportsFlip = true;
    // The index in the panel's type list, 0 or 1.
    int m_nType = 0;
    bool m_bOptimize = true;
    bool m_bCreateVolume = false;
    bool m_bFlip = false;
    // The boxes' starting values, so that binding echoes only.
    float m_fBend = 2.0f;
    float m_fOffset = 0.0f;
    float m_fBulge = 0.0f;
    float m_fSmoothRadius = 0.0f;
    float m_fScale = 1.0f;
    float m_fScaleFalloff = 0.5f;
    // Lies above the 0.9 at which the tweak radius box starts; a smaller value would be clamped
    // and written back on binding.
    float m_fTweakRadius = 1.0f;
    CallLog m_Log;
};

/// The decal half of a fake drop tool, logging into the drop half's log.
class FakeDecal : public fc::IDecal
{
public:
    // Keeps a reference, not a copy, so the log must outlive this object.
    explicit FakeDecal(CallLog& log) : m_DecalLog(log) {}

    bool IsEnabled() override { return m_bDecalEnabled; }
    bool SupportsSize() override { return true; }
    float GetSize() override { return m_fSize; }
    void SetSize(float f) override
    {
        // The size has a change signal of its own, separate from the one of the drop settings.
        if (m_DecalLog.Store("size", m_fSize, f)) {
            m_DecalChangedSignal.Emit();
        }
    }
    void OnInteractionCompleted() override { m_DecalLog.Add("decal completed"); }

    CallLog& m_DecalLog;
    // Separate from m_bDropEnabled, so a test can disable one half of the tool and leave the other
    // usable.
    bool m_bDecalEnabled = true;
    float m_fSize = 1.0f;
};

/// A drop tool: the drop settings, the decal's size and the object dropped on.
class FakeDropTool : public FakeDragDrop, public FakeDecal, public fc::IDropTarget
{
public:
    // Base classes are built in the order they are listed, so the drop half's m_Log exists before
    // the decal half takes its reference. Sharing one log also lets tests check the order of calls
    // across both interfaces.
    FakeDropTool() : FakeDecal(m_Log) {}

    std::shared_ptr<fc::MeshSO> GetDropTarget() override { return m_pPart; }

    // Empty until a test sets it, which stands for a tool with nothing to drop on.
    std::shared_ptr<fc::MeshSO> m_pPart;
};

TEST(DragDropPanelTest, TheFormCarriesItsNamesRangesStepsAndDecimals)
{
    TestApplication();
    fcDragDropProperties panel;
    EXPECT_EQ(panel.objectName(), QString("fcDragDropProperties"));
    EXPECT_EQ(panel.windowTitle(), QString("Form"));
    // The cast fails, so this form does not derive from the framed panel class and has to bring
    // its own header.
    EXPECT_EQ(qobject_cast<QPropertiesPanelWidget*>(&panel), nullptr);
    auto* pHeader = Child<QPropertiesHeader>(&panel, "header");
    EXPECT_EQ(pHeader->title(), QString("Drag and Drop"));
    EXPECT_EQ(pHeader->minimumSize(), QSize(168, 32));
    EXPECT_NE(Child<QWidget>(&panel, "fcDragDropPropertiesMainPanel"), nullptr);

    auto* pType = Child<QCustomCombobox>(&panel, "typeComboBox");
    // Has to stop the test on a wrong count, because the lines below dereference both items.
    ASSERT_EQ(pType->count(), 2);
    EXPECT_EQ(pType->item(0)->text(), QString("COILS"));
    EXPECT_EQ(pType->item(1)->text(), QString("RotInvCoord"));
    EXPECT_EQ(pType->size(), QSize(80, 20));
    EXPECT_EQ(Child<QLabel>(&panel, "typeLabel")->text(), QString("Type"));

    // One number box with its label: the object names to look up, the label's text, and the range,
    // step and starting value. The value column must agree with the defaults in FakeDragDrop and
    // FakeDecal, or binding a fresh fake would no longer be free of changes.
    struct BoxCase
    {
        const char* pBox;
        const char* pLabel;
        const char* pText;
        double fMin, fMax, fStep, fValue;
        bool bAccelerated;
    };
    const BoxCase cases[] = {
        {"sizeSpinBox", "sizeLabel", "Size", 0.0001, 99.99, 0.01, 1.0, false},
        {"bendSpinBox", "bendLabel", "Bend", 0.0001, 99.99, 0.01, 2.0, false},
        {"offsetSpinBox", "offsetLabel", "Offset", -100.0, 100.0, 0.01, 0.0, false},
        {"bulgeSpinBox", "bulgeLabel", "Bulge", -180.0, 180.0, 1.0, 0.0, true},
        {"smoothRadiusSpinBox", "smoothRadiusLabel", "SmoothR", 0.0, 99.99, 0.01, 0.0, false},
        {"scaleSpinBox", "scaleLabel", "DScale", 0.0001, 99.99, 0.01, 1.0, true},
        {"scaleFalloffSpinBox", "scaleFalloffLabel", "SFalloff", 0.0001, 1.0, 0.01, 0.5, false},
        {"tweakRadiusSpinBox", "tweakRadiusLabel", "TweakR", 0.9, 25.0, 0.01, 1.0, false},
    };
    for (const BoxCase& c : cases) {
        // Adds the box's name to each failure in the loop, where the line number alone would not
        // tell which row failed.
        SCOPED_TRACE(c.pBox);
        auto* pBox = Child<QDraggableDoubleSpinBox>(&panel, c.pBox);
        // Child() has recorded a missing box but lets the test run on; this stops it before the
        // pointer is used.
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->decimals(), 4);
        EXPECT_DOUBLE_EQ(pBox->minimum(), c.fMin);
        EXPECT_DOUBLE_EQ(pBox->maximum(), c.fMax);
        EXPECT_DOUBLE_EQ(pBox->singleStep(), c.fStep);
        EXPECT_DOUBLE_EQ(pBox->value(), c.fValue);
        EXPECT_EQ(pBox->isAccelerated(), c.bAccelerated);
        EXPECT_EQ(pBox->maximumWidth(), 80);
        EXPECT_EQ(pBox->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        EXPECT_EQ(pBox->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(Child<QLabel>(&panel, c.pLabel)->text(), QString(c.pText));
    }
    const char* const checks[][2] = {
        {"optimizeCheckBox", "Optimize"}, {"createVolumeCheckBox", "Create Volume"}, {"flipCheckBox", "Flip"}};
    for (const auto& c : checks) {
        EXPECT_EQ(Child<QCheckBox>(&panel, c[0])->text(), QString(c[1]));
    }
}

// One kind of target part and whether the panel then shows the "Create Volume" box.
struct PartCase
{
    const char* pName;
    // A function rather than a finished object, so each mesh is created inside its test and not
    // while the table of cases is being built.
    std::shared_ptr<fc::MeshSO> (*MakePart)();
    bool bShown;
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const PartCase& c, std::ostream* pStream) { *pStream << c.pName; }

class DragDropPartTest : public ::testing::TestWithParam<PartCase>
{
};

TEST_P(DragDropPartTest, CreateVolumeIsShownOnlyForANonManifoldPart)
{
    TestApplication();
    const PartCase& c = GetParam();
    auto pTool = std::make_shared<FakeDropTool>();
    pTool->m_pPart = c.MakePart();
    // Set in all three cases, so the test also proves that a hidden box still takes over the
    // tool's value.
    pTool->m_bCreateVolume = true;
    fcDragDropProperties panel;
    panel.SetDragDrop(pTool);
    // The box would count as invisible in a panel that was never shown, and the non-manifold case
    // would fail.
    panel.show();
    auto* pBox = Child<QCheckBox>(&panel, "createVolumeCheckBox");
    EXPECT_EQ(pBox->isVisible(), c.bShown);
    EXPECT_TRUE(pBox->isChecked());
}

// The last argument names each test after its case instead of its index; gtest needs these names
// to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Parts, DragDropPartTest,
                         ::testing::Values(PartCase{"NoPart", NoPart, false},
                                           PartCase{"Manifold", ManifoldPart, false},
                                           PartCase{"NonManifold", NonManifoldPart, true}),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return info.param.pName; });

TEST(DragDropPanelTest, BindingEchoesValuesInRangeAndClampsTheOthersOnce)
{
    TestApplication();
    auto pTool = std::make_shared<FakeDropTool>();
    // Differs from the 2.0 the box starts with, so the box really has to move, and 3.5 is exact as
    // float and double, so the write back compares equal.
    pTool->m_fBend = 3.5f;
    pTool->m_nType = 1;
    fcDragDropProperties panel;
    panel.SetDragDrop(pTool);
    // Filling the boxes may call the setters, but with the values just read. Such calls are logged
    // with "same" and filtered out by Changes(), so an empty list means that binding left the tool
    // as it was.
    EXPECT_EQ(Changes(pTool->m_Log.Take()), Calls{});
    EXPECT_DOUBLE_EQ(Child<QDraggableDoubleSpinBox>(&panel, "bendSpinBox")->value(), 3.5);
    EXPECT_EQ(Child<QCustomCombobox>(&panel, "typeComboBox")->currentIndex(), 1);

    // A stored tweak radius below the box's 0.9 comes back as 0.9, once.
    auto pLow = std::make_shared<FakeDropTool>();
    pLow->m_fTweakRadius = 0.5f;
    fcDragDropProperties lowPanel;
    // The box clamps 0.5 to 0.9 and writes that to the tool, whose change signal refreshes the
    // panel again. This second pass finds 0.9 on both sides, so the log holds a single change.
    lowPanel.SetDragDrop(pLow);
    EXPECT_DOUBLE_EQ(Child<QDraggableDoubleSpinBox>(&lowPanel, "tweakRadiusSpinBox")->value(), 0.9);
    EXPECT_EQ(pLow->m_fTweakRadius, 0.9f);
    EXPECT_EQ(Changes(pLow->m_Log.Take()), Calls{"tweakRadius=0.9"});
}

// Starts each test with a panel bound to a fresh tool and an empty log.
class DragDropPanelEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        m_pTool = std::make_shared<FakeDropTool>();
        m_pPanel = std::make_unique<fcDragDropProperties>();
        m_pPanel->SetDragDrop(m_pTool);
        // Throws away whatever binding logged, so the tests can compare the complete log and not
        // only its changes.
        m_pTool->m_Log.Take();
    }

    QDraggableDoubleSpinBox* Box(const char* pName) { return Child<QDraggableDoubleSpinBox>(m_pPanel.get(), pName); }

    std::shared_ptr<FakeDropTool> m_pTool;
    // Held by pointer so that the panel can be created in SetUp(), after the application exists.
    // It is declared after m_pTool and is therefore destroyed first.
    std::unique_ptr<fcDragDropProperties> m_pPanel;
};

TEST_F(DragDropPanelEditTest, NumberBoxesWriteEachValueAndCompleteBothInterfacesOnRelease)
{
    Box("bulgeSpinBox")->setValue(45.0);
    Box("sizeSpinBox")->setValue(2.5);
    // Compared without Changes(), so a refresh that wrote a value back would show up as an extra
    // "same" entry. No completion is logged yet either, as setValue() does not emit
    // editingFinished.
    EXPECT_EQ(m_pTool->m_Log.Take(), (Calls{"bulge=45", "size=2.5"}));
    // Emitted by hand in place of the user leaving the box. Any number box completes both
    // interfaces, drop first, although the bulge belongs to the drop half alone.
    emit Box("bulgeSpinBox")->editingFinished();
    EXPECT_EQ(m_pTool->m_Log.Take(), (Calls{"drop completed", "decal completed"}));
}

// A pick or a click is a finished edit in itself, so the completion follows the write at once.
// Unlike with the number boxes, the decal interface is not completed.
TEST_F(DragDropPanelEditTest, TheListAndCheckBoxesWriteAndCompleteInOneStep)
{
    Child<QCustomCombobox>(m_pPanel.get(), "typeComboBox")->setCurrentIndex(1);
    EXPECT_EQ(m_pTool->m_Log.Take(), (Calls{"dropType=1", "drop completed"}));
    Child<QCheckBox>(m_pPanel.get(), "flipCheckBox")->click();
    EXPECT_EQ(m_pTool->m_Log.Take(), (Calls{"flip=1", "drop completed"}));
}

TEST_F(DragDropPanelEditTest, TheToolsChangeSignalsRefreshTheBoxes)
{
    // Changes the tool behind the panel's back; the box can follow only through the change signal.
    // -7.25 and 4 are exact as floats, so comparing them as doubles holds.
    m_pTool->SetOffset(-7.25f);
    EXPECT_DOUBLE_EQ(Box("offsetSpinBox")->value(), -7.25);
    m_pTool->SetSize(4.0f);
    EXPECT_DOUBLE_EQ(Box("sizeSpinBox")->value(), 4.0);
    // Filtered, because the refreshed boxes may send their new values back as ignored equal ones.
    EXPECT_EQ(Changes(m_pTool->m_Log.Take()), (Calls{"offset=-7.25", "size=4"}));
}

/// Which widgets are enabled, in the order of DropWidgets.
const char* const DropWidgets[] = {"typeComboBox",        "optimizeCheckBox", "createVolumeCheckBox",
                                   "flipCheckBox",        "bendSpinBox",      "offsetSpinBox",
                                   "bulgeSpinBox",        "smoothRadiusSpinBox", "scaleSpinBox",
                                   "scaleFalloffSpinBox", "tweakRadiusSpinBox", "sizeSpinBox"};

// Each case lists the expected state of all twelve widgets, so a switch that also affects a
// neighbouring widget is noticed.
TEST(DragDropPanelTest, EnablementFollowsEachInterfaceAndItsSupports)
{
    TestApplication();
    struct Case
    {
        const char* pName;
        bool bDropEnabled, bSupportsFlip, bDecalEnabled;
        // In the order of DropWidgets and of the same length, since one index runs through both;
        // the size box comes last.
        std::vector<bool> vEnabled;
    };
    const Case cases[] = {
        {"All", true, true, true, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"NoFlip", true, false, true, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
        // The size box follows the decal interface alone.
        {"DropDisabled", false, true, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"DecalDisabled", true, true, false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // A new tool and panel for every case, so no enabled state is carried over from the row
        // before.
        auto pTool = std::make_shared<FakeDropTool>();
        pTool->m_bDropEnabled = c.bDropEnabled;
        pTool->m_bSupportsFlip = c.bSupportsFlip;
        pTool->m_bDecalEnabled = c.bDecalEnabled;
        fcDragDropProperties panel;
        panel.SetDragDrop(pTool);
        for (size_t i = 0; i < c.vEnabled.size(); ++i) {
            // Looked up as plain QWidget, since the names belong to lists, check boxes and number
            // boxes alike.
            EXPECT_EQ(Child<QWidget>(&panel, DropWidgets[i])->isEnabled(), c.vEnabled[i]) << DropWidgets[i];
        }
    }
}

TEST(DragDropPanelTest, AToolThatIsNoDecalToolLeavesTheSizeBoxDisabled)
{
    TestApplication();
    // Only the drop half, so the tool offers no IDecal for the panel to find.
    auto pTool = std::make_shared<FakeDragDrop>();
    fcDragDropProperties panel;
    panel.SetDragDrop(pTool);
    auto* pSize = Child<QDraggableDoubleSpinBox>(&panel, "sizeSpinBox");
    EXPECT_FALSE(pSize->isEnabled());
    EXPECT_TRUE(Child<QWidget>(&panel, "bendSpinBox")->isEnabled());
    pTool->m_Log.Take();
    // Calls the panel's handler directly, as the disabled box cannot be edited by a user. With no
    // decal interface there is nowhere to write the size, so nothing is logged, and the completion
    // after it reaches the drop half alone.
    panel.sizeChanged(3.0);
    emit pSize->editingFinished();
    EXPECT_EQ(pTool->m_Log.Take(), Calls{"drop completed"});
}

// ---- the extraction and extrusion panels ------------------------------------------------

/// A scene whose scene-to-world scale is fSceneToWorld, in the given units.
std::shared_ptr<fc::Scene> MakeScene(double fSceneToWorld, int nUnits)
{
    auto pScene = std::make_shared<fc::Scene>();
    pScene->SetUnits(nUnits, false);
    xgm::XForm3d transform;
    // The scene's transform leads from world to scene and so takes the inverse: a scene-to-world
    // scale of 50 is stored as 1 / 50 = 0.02.
    const double fWorldToScene = 1.0 / fSceneToWorld;
    transform.SetScale(Wm4::Vector3d(fWorldToScene, fWorldToScene, fWorldToScene));
    pScene->SetSceneTransform(transform);
    return pScene;
}

/// A mesh object whose bounding box has a diagonal of 2 (1.2 by 1.6 by 0).
std::shared_ptr<fc::MeshSO> MakeTarget()
{
    // The corners span 1.2 by 1.6, and the square root of 1.44 + 2.56 is 2. The expected slider
    // ranges are built on this diagonal, so changing a vertex changes them too.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    mesh.AppendVertex(Wm4::Vector3f(1.2f, 0.0f, 0.0f));
    mesh.AppendVertex(Wm4::Vector3f(1.2f, 1.6f, 0.0f));
    mesh.AppendTriangle(0, 1, 2);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

/// The settings shared by the extract and extrude fakes.
template <class Base>
class FakeOffsetTool : public Base
{
public:
    // Base is either a bare interface or a complete tool class, so the same settings serve both
    // the fakes with a target and those without one.
    bool IsEnabled() override { return m_bEnabled; }
    bool SupportsOffset() override { return true; }
    float GetOffset() override { return m_fOffset; }
    void SetOffset(float f) override { Set("offset", m_fOffset, f); }
    bool SupportsDirection() override { return true; }
    int GetDirection() override { return m_nDirection; }
    void SetDirection(int n) override { Set("direction", m_nDirection, n); }
    bool SupportsEndType() override { return true; }
    int GetEndType() override { return m_nEndType; }
    void SetEndType(int n) override { Set("endType", m_nEndType, n); }
    void OnInteractionCompleted() override { m_Log.Add("completed"); }

    // Logs and stores first, then lets the derived class send the signal. As in the drop fake, an
    // equal value stays silent and so ends the refresh circle.
    template <class T>
    void Set(const char* pName, T& field, T value)
    {
        if (m_Log.Store(pName, field, value)) {
            Emit();
        }
    }
    // Left to the derived fakes because the signal member has a different name in the extract and
    // extrude interfaces.
    virtual void Emit() = 0;

    bool m_bEnabled = true;
    float m_fOffset = 0.0f;
    int m_nDirection = 0;
    int m_nEndType = 0;
    CallLog m_Log;
};

/// The selected-area part of the extract and extrude tool fakes.
template <class Base>
class FakeAreaTool : public Base
{
public:
    // These three make the fake look like a tool working on a selected area; the panels take the
    // target from here to size the offset track.
    std::shared_ptr<fc::MeshSO> GetTargetSO() override { return m_pTarget; }
    void SetSelectedTriangles(const std::set<int>& s) override { m_sSelected = s; }
    std::set<int>& GetSelectedTriangles() override { return m_sSelected; }

    // Present by default with its diagonal of 2; a test resets it to try a tool without a target.
    std::shared_ptr<fc::MeshSO> m_pTarget = MakeTarget();
    std::set<int> m_sSelected;
};

template <class Base>
class FakeExtractT : public FakeOffsetTool<Base>
{
public:
    // The signal sits in a base that depends on the template argument, so the name is found only
    // through "this".
    void Emit() override { this->m_ExtractChangedSignal.Emit(); }
};

template <class Base>
class FakeExtrudeT : public FakeOffsetTool<Base>
{
public:
    // The settings that extrusion has beyond extraction; they go through the same Set() and so
    // follow the same rules for logging and signals.
    bool SupportsHarden() override { return true; }
    float GetHarden() override { return m_fHarden; }
    void SetHarden(float f) override { this->Set("harden", m_fHarden, f); }
    bool SupportsDensity() override { return true; }
    float GetDensity() override { return m_fDensity; }
    void SetDensity(float f) override { this->Set("density", m_fDensity, f); }
    bool SupportsPreserveGroups() override { return true; }
    bool GetPreserveGroups() override { return m_bPreserve; }
    void SetPreserveGroups(bool b) override { this->Set("preserveGroups", m_bPreserve, b); }
    void Emit() override { this->m_ExtrudeChangedSignal.Emit(); }

    // Must lie within the slider's range, which ends at 1, for binding to leave it unchanged.
    float m_fHarden = 0.5f;
    float m_fDensity = 0.25f;
    bool m_bPreserve = false;
};

using FakeExtractTool = FakeAreaTool<FakeExtractT<fc::ExtractTool>>;
using FakePlainExtract = FakeExtractT<fc::IExtract>;
using FakeExtrudeTool = FakeAreaTool<FakeExtrudeT<fc::ExtrudeTool>>;
using FakePlainExtrude = FakeExtrudeT<fc::IExtrude>;

/// Commits a typed entry as the user does.
void Type(QSliderBar* pBar, const char* pText)
{
    pBar->lineEdit()->setText(QString::fromUtf8(pText));
    // Setting the text does not commit it; the Return key makes the line edit finish the entry,
    // which then takes the same path as typed input.
    QTest::keyClick(pBar->lineEdit(), Qt::Key_Return);
}

// A fifth of the diagonal 2 is 0.4 in scene units, and the scale of 50 makes that 20 in world
// units, so the track runs from -20 to 20. The tool keeps its offset in scene units throughout,
// and the panel converts in both directions.
TEST(ExtractPanelTest, TheOffsetTrackSpansAFifthOfTheTargetDiagonalInWorldUnits)
{
    TestApplication();
    auto pTool = std::make_shared<FakeExtractTool>();
    fcExtractProperties panel(MakeScene(50.0, 3));
    panel.SetExtract(pTool);
    panel.show();
    // Drops the calls made by binding and showing, so the counts below belong to the edits alone.
    pTool->m_Log.Take();
    auto* pBar = Child<QSliderBar>(&panel, "offsetSlider");
    // Compared with a tolerance because the diagonal and the scale pass through float arithmetic.
    EXPECT_NEAR(pBar->minimum(), -20.0, 1e-4);
    EXPECT_NEAR(pBar->maximum(), 20.0, 1e-4);
    EXPECT_EQ(pBar->unitsLabel()->text(), QString("mm"));
    EXPECT_EQ(pBar->valueType(), 2);

    pBar->setSliderValue(5.0);
    // 5 world units divided by 50.
    EXPECT_FLOAT_EQ(pTool->m_fOffset, 0.1f);
    ASSERT_EQ(Changes(pTool->m_Log.Take()).size(), 1u);

    // A typed value beyond the track is sent; the knob stays at the end.
    Type(pBar, "30");
    // 30 / 50 = 0.6, beyond the 0.4 at the track's end: the track limits the knob but not the
    // typed value.
    EXPECT_FLOAT_EQ(pTool->m_fOffset, 0.6f);
    EXPECT_EQ(pBar->track()->value(), pBar->track()->maximum());
    // Kept in a variable because Take() empties the log and two checks need the same calls.
    const Calls vCalls = pTool->m_Log.Take();
    EXPECT_EQ(Changes(vCalls).size(), 1u);
    EXPECT_EQ(vCalls.back(), "completed");

    // The tool's change moves the slider (in world units).
    pTool->SetOffset(-0.2f);
    // -0.2 times 50. The value is read from the bar, so the tool's signal must have passed through
    // the conversion back to world units.
    EXPECT_NEAR(pBar->mappedValue(), -10.0, 1e-4);
}

// The same sizing rule on the extrusion panel, with another unit code and the negative end: -45 /
// 50 = -0.9 is sent although the knob stops at -20.
TEST(ExtrudePanelTest, TheOffsetTrackSpansAFifthOfTheTargetDiagonalInWorldUnits)
{
    TestApplication();
    auto pTool = std::make_shared<FakeExtrudeTool>();
    fcExtrudeProperties panel(MakeScene(50.0, 1));
    panel.SetExtrude(pTool);
    panel.show();
    pTool->m_Log.Take();
    auto* pBar = Child<QSliderBar>(&panel, "offsetSlider");
    EXPECT_NEAR(pBar->minimum(), -20.0, 1e-4);
    EXPECT_NEAR(pBar->maximum(), 20.0, 1e-4);
    EXPECT_EQ(pBar->unitsLabel()->text(), QString("cm"));
    pBar->setSliderValue(5.0);
    EXPECT_FLOAT_EQ(pTool->m_fOffset, 0.1f);
    Type(pBar, "-45");
    EXPECT_FLOAT_EQ(pTool->m_fOffset, -0.9f);
    EXPECT_EQ(pBar->track()->value(), pBar->track()->minimum());
}

TEST(ExtractPanelTest, WithoutTheExtractToolTheTrackKeepsItsDefaultAndUnknownUnitsShowQuestionMarks)
{
    TestApplication();
    // Implements only IExtract, so there is no target object from which a track length could be
    // taken.
    auto pExtract = std::make_shared<FakePlainExtract>();
    fcExtractProperties extract(MakeScene(50.0, 99));
    extract.SetExtract(pExtract);
    auto* pBar = Child<QSliderBar>(&extract, "offsetSlider");
    // The default of 0.02 to either side holds although the scene has a scale of 50 as well.
    EXPECT_NEAR(pBar->minimum(), -0.02, 1e-7);
    EXPECT_NEAR(pBar->maximum(), 0.02, 1e-7);
    // 99 is not a known unit code; the label then shows a placeholder instead of staying empty or
    // naming a wrong unit.
    EXPECT_EQ(pBar->unitsLabel()->text(), QString("??"));

    auto pExtrude = std::make_shared<FakePlainExtrude>();
    fcExtrudeProperties extrude(MakeScene(50.0, 2));
    extrude.SetExtrude(pExtrude);
    pBar = Child<QSliderBar>(&extrude, "offsetSlider");
    EXPECT_NEAR(pBar->maximum(), 0.02, 1e-7);
    EXPECT_EQ(pBar->unitsLabel()->text(), QString("in"));

    // A tool without a target also keeps the default track.
    auto pNoTarget = std::make_shared<FakeExtractTool>();
    // The tool class alone is not enough: with the target gone there is no bounding box to
    // measure.
    pNoTarget->m_pTarget.reset();
    fcExtractProperties noTarget(MakeScene(50.0, 3));
    noTarget.SetExtract(pNoTarget);
    EXPECT_NEAR(Child<QSliderBar>(&noTarget, "offsetSlider")->maximum(), 0.02, 1e-7);
}

// Reads the forms before any tool is bound, so the names and texts must come from the panels
// themselves.
TEST(ExtrudePanelTest, TheFormCarriesItsNamesAndTexts)
{
    TestApplication();
    fcExtrudeProperties panel(MakeScene(1.0, 3));
    EXPECT_EQ(panel.objectName(), QString("fcExtrudeProperties"));
    EXPECT_EQ(panel.windowTitle(), QString("Form"));
    EXPECT_FALSE(panel.isFramed());
    EXPECT_EQ(Child<QPropertiesHeader>(&panel, "header")->title(), QString("Extrusion"));
    EXPECT_NE(Child<QWidget>(&panel, "fcExtrudePropertiesMainPanel"), nullptr);
    EXPECT_EQ(Child<QSliderBar>(&panel, "hardenSlider")->label(), QString("Harden"));
    EXPECT_EQ(Child<QSliderBar>(&panel, "densitySlider")->valueType(), 0);
    EXPECT_EQ(Child<QToggleBox>(&panel, "preserveGroupsToggle")->text(), QString("Preserve Groups"));
    EXPECT_EQ(Child<QLabel>(&panel, "directionLabel")->text(), QString("Direction"));
    EXPECT_EQ(Child<QLabel>(&panel, "label")->text(), QString("EndType"));
    auto* pDirection = Child<QCustomCombobox>(&panel, "directionCombo");
    // Stops the test before item(4), the last of the five, could be null.
    ASSERT_EQ(pDirection->count(), 5);
    EXPECT_EQ(pDirection->item(4)->text(), QString("Z Axis"));
    EXPECT_EQ(Child<QCustomCombobox>(&panel, "endtypeCombo")->item(1)->text(), QString("Flat"));

    fcExtractProperties extract(MakeScene(1.0, 3));
    EXPECT_EQ(extract.objectName(), QString("fcExtractProperties"));
    EXPECT_EQ(Child<QPropertiesHeader>(&extract, "header")->title(), QString("Extraction"));
}

TEST(ExtrudePanelTest, ListsAndTheToggleWriteThenCompleteOnce)
{
    TestApplication();
    auto pTool = std::make_shared<FakeExtrudeTool>();
    // Set before binding, so the list has to take its selection from the tool rather than start at
    // its first entry.
    pTool->m_nDirection = 2;
    fcExtrudeProperties panel(MakeScene(1.0, 3));
    panel.SetExtrude(pTool);
    auto* pDirection = Child<QCustomCombobox>(&panel, "directionCombo");
    EXPECT_EQ(pDirection->currentIndex(), 2);
    pTool->m_Log.Take();

    pDirection->setCurrentIndex(4);
    // The whole log is compared: one write and one completion. The refresh caused by the tool's
    // own signal must therefore neither write the direction again nor complete a second time.
    EXPECT_EQ(pTool->m_Log.Take(), (Calls{"direction=4", "completed"}));
    Child<QCustomCombobox>(&panel, "endtypeCombo")->setCurrentIndex(1);
    EXPECT_EQ(pTool->m_Log.Take(), (Calls{"endType=1", "completed"}));
    Child<QToggleBox>(&panel, "preserveGroupsToggle")->setChecked(true);
    EXPECT_EQ(pTool->m_Log.Take(), (Calls{"preserveGroups=1", "completed"}));

    // A direction code outside the list leaves the selection.
    pTool->m_nDirection = 7;
    // Assigning the field emits no signal, so the refresh is requested by hand.
    panel.UpdateWidgets();
    // The list has entries 0 to 4, so 7 matches none and the earlier selection 4 remains. The
    // empty log below shows that this 4 is not written over the tool's 7.
    EXPECT_EQ(pDirection->currentIndex(), 4);
    EXPECT_EQ(pTool->m_Log.Take(), Calls{});
}

TEST(ExtrudePanelTest, AStoredValueOutsideASliderRangeIsWrittenBackClamped)
{
    TestApplication();
    auto pTool = std::make_shared<FakeExtrudeTool>();
    pTool->m_fHarden = 1.5f;
    fcExtrudeProperties panel(MakeScene(1.0, 3));
    panel.SetExtrude(pTool);
    // The slider ends at 1, so the stored 1.5 is shown and sent back as 1. The tool's signal then
    // triggers another refresh, which finds equal values, so one change is logged.
    EXPECT_EQ(Changes(pTool->m_Log.Take()), Calls{"harden=1"});
    EXPECT_EQ(pTool->m_fHarden, 1.0f);
}

TEST(ExtrudePanelTest, AnInterfaceThatIsNotEnabledDisablesEveryWidget)
{
    TestApplication();
    auto pExtrude = std::make_shared<FakeExtrudeTool>();
    pExtrude->m_bEnabled = false;
    fcExtrudeProperties extrude(MakeScene(1.0, 3));
    extrude.SetExtrude(pExtrude);
    for (const char* pName : {"offsetSlider", "hardenSlider", "densitySlider", "directionCombo", "endtypeCombo",
                              "preserveGroupsToggle"}) {
        EXPECT_FALSE(Child<QWidget>(&extrude, pName)->isEnabled()) << pName;
    }
    pExtrude->m_bEnabled = true;
    // Switching the flag sends nothing; it takes a real change to emit the signal that makes the
    // panel ask IsEnabled() again. 0.75 differs from the default 0.5, whereas an equal value would
    // leave the widgets disabled.
    pExtrude->SetHarden(0.75f);
    EXPECT_TRUE(Child<QWidget>(&extrude, "preserveGroupsToggle")->isEnabled());

    auto pExtract = std::make_shared<FakeExtractTool>();
    pExtract->m_bEnabled = false;
    fcExtractProperties extract(MakeScene(1.0, 3));
    extract.SetExtract(pExtract);
    // The extraction panel is checked on its three shared settings; harden, density and the group
    // toggle belong to extrusion.
    for (const char* pName : {"offsetSlider", "directionCombo", "endtypeCombo"}) {
        EXPECT_FALSE(Child<QWidget>(&extract, pName)->isEnabled()) << pName;
    }
}

// ---- the hole-fill panel -----------------------------------------------------------------

TEST(HoleFillerTest, FillTypesMapToTheFillModesAndBack)
{
    struct Case
    {
        int nType, nMode;
    };
    // The types are list positions and the modes are the tool's own codes. They agree for 0 and 1,
    // but type 2 stands for mode 3, so mixing them up shows only on the last entry.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 3}}) {
        EXPECT_EQ(fc::IHoleFiller::ModeOfFillType(c.nType), c.nMode) << c.nType;
        EXPECT_EQ(fc::IHoleFiller::FillTypeOfMode(c.nMode), c.nType) << c.nMode;
    }
    // Modes without a list entry fall back to type 0. Mode 2 is among them, even though 2 is a
    // valid type.
    for (int nMode : {-1, 2, 4, 17}) {
        EXPECT_EQ(fc::IHoleFiller::FillTypeOfMode(nMode), 0) << nMode;
    }
    EXPECT_EQ(fc::IHoleFiller::ModeOfFillType(5), 0);
}

/// A part maker that keeps a fill mode and the bulge in radians, as the
/// tool does.
class FakeHoleFiller : public fc::IHoleFiller
{
public:
    bool IsEnabled() override { return m_bEnabled; }
    bool SupportsFillType() override { return true; }
    // Converts on each call, since the fake stores the mode and the panel deals in list positions.
    int GetFillType() override { return FillTypeOfMode(m_nMode); }
    // Compares and logs after the conversion, so picking type 2 appears in the log as "mode=3".
    void SetFillType(int n) override { Set("mode", m_nMode, ModeOfFillType(n)); }
    bool SupportsBulge() override { return true; }
    // The panel works in degrees and the tool in radians, so a stored pi / 2 is reported as 90.
    float GetBulge() override { return m_fBulgeRadians * 180.0f / static_cast<float>(M_PI); }
    // The inverse of GetBulge(): 90 is stored and logged as about 1.5708. The default 0 converts
    // exactly in both directions, so binding causes no change.
    void SetBulge(float f) override { Set("bulgeRadians", m_fBulgeRadians, f * static_cast<float>(M_PI) / 180.0f); }
    bool SupportsScale() override { return true; }
    float GetScale() override { return m_fScale; }
    void SetScale(float f) override { Set("scale", m_fScale, f); }
    void OnInteractionCompleted() override { m_Log.Add("completed"); }

    template <class T>
    void Set(const char* pName, T& field, T value)
    {
        // Only a stored change emits, after the field holds its new value, so the panel's refresh
        // reads up-to-date settings and comes to rest.
        if (m_Log.Store(pName, field, value)) {
            m_HoleFillerChangedSignal.Emit();
        }
    }

    bool m_bEnabled = true;
    // A fill mode, not a list position; tests that assign it directly must use the mode codes 0, 1
    // and 3.
    int m_nMode = 0;
    float m_fBulgeRadians = 0.0f;
    float m_fScale = 1.0f;
    CallLog m_Log;
};

TEST(HoleFillPanelTest, MembraneSendsFillTypeTwoThenOneCompletion)
{
    TestApplication();
    auto pTool = std::make_shared<FakeHoleFiller>();
    fcHoleFillProperties panel;
    panel.SetHoleFiller(pTool);
    EXPECT_EQ(Changes(pTool->m_Log.Take()), Calls{});
    auto* pType = Child<QCustomCombobox>(&panel, "typeComboBox");
    ASSERT_EQ(pType->count(), 3);
    EXPECT_EQ(pType->item(2)->text(), QString("Membrane"));
    pType->setCurrentIndex(2);
    // List index 2 goes out as fill type 2, becomes mode 3 in the setter and is completed once.
    // The full comparison also rules out an echo from the refresh in between.
    EXPECT_EQ(pTool->m_Log.Take(), (Calls{"mode=3", "completed"}));

    // A stored mode 1 shows RotInvCoord.
    pTool->m_nMode = 1;
    panel.UpdateWidgets();
    EXPECT_EQ(pType->currentIndex(), 1);
    // Moving the list from 2 to 1 runs the same handler as a user's pick, so the panel sends type
    // 1 and completes. The mode is already 1, so the write is ignored and no further refresh
    // follows.
    EXPECT_EQ(pTool->m_Log.Take(), (Calls{"mode=1 same", "completed"}));
}

TEST(HoleFillPanelTest, TheBulgeIsEditedInDegreesWithinAHalfTurn)
{
    TestApplication();
    auto pTool = std::make_shared<FakeHoleFiller>();
    fcHoleFillProperties panel;
    panel.SetHoleFiller(pTool);
    auto* pBulge = Child<QDraggableDoubleSpinBox>(&panel, "bulgeSpinBox");
    EXPECT_DOUBLE_EQ(pBulge->minimum(), -180.0);
    EXPECT_DOUBLE_EQ(pBulge->maximum(), 180.0);
    EXPECT_EQ(pBulge->decimals(), 4);
    pBulge->setValue(90.0);
    // 90 degrees are pi / 2. The float comparison allows a few units in the last place, as the
    // conversion rounds in both multiplication and division.
    EXPECT_FLOAT_EQ(pTool->m_fBulgeRadians, static_cast<float>(M_PI / 2.0));
    pTool->m_Log.Take();
    // The box limits this to 180 before the tool hears of it, so the tool receives pi and not the
    // radians of 400 degrees.
    pBulge->setValue(400.0);
    EXPECT_DOUBLE_EQ(pBulge->value(), 180.0);
    EXPECT_FLOAT_EQ(pTool->m_fBulgeRadians, static_cast<float>(M_PI));
    emit pBulge->editingFinished();
    // Looks at the last call only, since the bulge change made just before is still in the log.
    EXPECT_EQ(pTool->m_Log.Take().back(), "completed");
}

TEST(HoleFillPanelTest, AStoredScaleAboveTheBoxIsShownAndWrittenBackAsItsEnd)
{
    TestApplication();
    auto pTool = std::make_shared<FakeHoleFiller>();
    // Assigned before binding, so the first refresh already meets a value that the box cannot
    // hold.
    pTool->m_fScale = 150.0f;
    fcHoleFillProperties panel;
    panel.SetHoleFiller(pTool);
    auto* pScale = Child<QDraggableDoubleSpinBox>(&panel, "scaleSpinBox");
    EXPECT_DOUBLE_EQ(pScale->value(), 99.99);
    // An exact comparison: the box's double 99.99, converted to float, is the very value the
    // literal gives. The log below shows that the correction is written a single time.
    EXPECT_EQ(pTool->m_fScale, 99.99f);
    EXPECT_EQ(Changes(pTool->m_Log.Take()), Calls{"scale=99.99"});
    EXPECT_DOUBLE_EQ(pScale->minimum(), 0.0001);
    EXPECT_DOUBLE_EQ(pScale->singleStep(), 0.01);
}

TEST(HoleFillPanelTest, TheFormAndAnInterfaceThatIsNotEnabled)
{
    // The form is checked before a tool is bound, so its texts do not depend on one.
    TestApplication();
    fcHoleFillProperties panel;
    EXPECT_EQ(panel.objectName(), QString("fcHoleFillProperties"));
    EXPECT_EQ(panel.windowTitle(), QString("Form"));
    EXPECT_EQ(Child<QPropertiesHeader>(&panel, "header")->title(), QString("Hole Fill"));
    EXPECT_NE(Child<QWidget>(&panel, "fcHoleFillPropertiesMainPanel"), nullptr);
    for (const auto& c : {std::make_pair("typeLabel", "Type"), std::make_pair("bulgeLabel", "Bulge"),
                          std::make_pair("scaleLabel", "Scale")}) {
        EXPECT_EQ(Child<QLabel>(&panel, c.first)->text(), QString(c.second));
    }
    auto pTool = std::make_shared<FakeHoleFiller>();
    // Set before binding, because the flag has no signal of its own and the panel reads it while
    // it refreshes.
    pTool->m_bEnabled = false;
    panel.SetHoleFiller(pTool);
    for (const char* pName : {"typeComboBox", "bulgeSpinBox", "scaleSpinBox"}) {
        EXPECT_FALSE(Child<QWidget>(&panel, pName)->isEnabled()) << pName;
    }
    // The tool's change signal refreshes the panel.
    pTool->m_bEnabled = true;
    // 2.5 differs from the stored 1.0, so the setter emits and the panel rereads both the enabled
    // flag and the scale. The flag assigned just before would have gone unnoticed by itself.
    pTool->SetScale(2.5f);
    EXPECT_TRUE(Child<QWidget>(&panel, "scaleSpinBox")->isEnabled());
    EXPECT_DOUBLE_EQ(Child<QDraggableDoubleSpinBox>(&panel, "scaleSpinBox")->value(), 2.5);
}

}  // namespace
