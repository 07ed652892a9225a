// The hand-made brush panels on fake brushes that keep the brush tools'
// rules (setters clamp, ignore equal values and emit the change signal):
// the quadratic size mapping, rows enabled by Supports..., slider drags
// written value by value and completed once, the echo of shown values, the
// clamp of stored values outside a slider's range when the panel opens, the
// depth slider's whole hundredths and snap, toggles, reset and the custom
// symmetry plane button.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BrushTools/IBrush.h"
#include "BrushTools/IVolBrush.h"
#include "EventualAssert.h"
#include "WidgetTestApplication.h"
#include "qtui/UIManager.h"
#include "qtui/panels/BrushSizeValueMapping.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/fcBrushProperties.h"
#include "qtui/panels/fcVolBrushProperties.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToggleBox.h"

namespace {

using fc::test::TestApplication;

using Calls = std::vector<std::string>;

/// Logs "name=value" for a stored change and "name=value same" for an
/// ignored equal value.
class CallLog
{
public:
    // Builds the text before comparing, so a stored and an ignored value read alike apart from the
    // suffix. The stream has default formatting: a bool prints as 0 or 1 and 0.75f as "0.75", the
    // exact strings the tests expect. The return value tells the caller whether a change signal is
    // due.
    template <class T>
    bool Store(const char* pName, T& field, T value)
    {
        std::ostringstream text;
        text << pName << '=' << value;
        if (field == value) {
            m_vCalls.push_back(text.str() + " same");
            return false;
        }
        field = value;
        m_vCalls.push_back(text.str());
        return true;
    }
    void Add(const std::string& sCall) { m_vCalls.push_back(sCall); }
    // Swapping with an empty list hands the log over and clears it in one step, so each check sees
    // just the calls made since the previous Take.
    Calls Take()
    {
        Calls vCalls;
        vCalls.swap(m_vCalls);
        return vCalls;
    }
    // Counts by the start of the entry, so "depth=" matches "depth=0.12" and "depth=0.12 same"
    // alike. A count of 1 therefore also proves that no echo followed.
    int Count(const std::string& sPrefix) const
    {
        return static_cast<int>(std::count_if(m_vCalls.begin(), m_vCalls.end(), [&](const std::string& s) {
            return s.compare(0, sPrefix.size(), sPrefix) == 0;
        }));
    }

private:
    Calls m_vCalls;
};

/// The calls that changed a value (no ignored echoes, no completions).
Calls Changes(const Calls& vCalls)
{
    Calls vChanges;
    for (const std::string& s : vCalls) {
        // Entries such as "reset" or "spacing inactive" pass this filter, so an unexpected one
        // still makes a comparison with the list of changes fail.
        if (s.find(" same") == std::string::npos && s != "completed") {
            vChanges.push_back(s);
        }
    }
    return vChanges;
}

float Clamp(float f, float fLow, float fHigh) { return std::max(fLow, std::min(f, fHigh)); }

/// Size limits of an active brush tool (reference size 16).
constexpr float MinSize = 0.00016f;
// Lies well above the 0.5 at which the panel's size slider ends, so a brush can hold a size that
// the slider cannot show.
constexpr float MaxSize = 3.2f;

// What a FakeBrush answers to IsEnabled and the Supports... calls. Everything is on by default and
// a case switches off what it is about.
struct Supports
{
    bool bEnabled = true;
    bool bStrength = true, bSize = true, bSpacing = true, bSymmetry = true, bFlow = true, bAlign = true,
         bLazyness = true;
};

// Brush whose setters clamp and then go through Set, which logs and signals. The fields are public
// so that a test can plant a value directly, without a log entry, a clamp or a signal, and then
// look at what the panel makes of it.
class FakeBrush : public fc::IBrush
{
public:
    explicit FakeBrush(Supports supports = Supports()) : m_Supports(supports) {}

    bool IsEnabled() override { return m_Supports.bEnabled; }
    bool SupportsStrength() override { return m_Supports.bStrength; }
    float GetStrength() override { return m_fStrength; }
    void SetStrength(float f) override { Set("strength", m_fStrength, Clamp(f, 0.0f, 1.0f)); }
    bool SupportsSize() override { return m_Supports.bSize; }
    float GetSize() override { return m_fSize; }
    void SetSize(float f) override { Set("size", m_fSize, Clamp(f, MinSize, MaxSize)); }
    bool SupportsSpacing() override { return m_Supports.bSpacing; }
    float GetSpacing() override { return m_fSpacing; }
    void SetSpacing(float f) override { Set("spacing", m_fSpacing, Clamp(f, 0.0f, 1.0f)); }
    bool SupportsSymmetry() override { return m_Supports.bSymmetry; }
    bool GetSymmetry() override { return m_bSymmetry; }
    void SetSymmetry(bool b) override { Set("symmetry", m_bSymmetry, b); }
    bool SupportsFlow() override { return m_Supports.bFlow; }
    bool GetFlow() override { return m_bFlow; }
    void SetFlow(bool b) override { Set("flow", m_bFlow, b); }
    bool SupportsAlignToStroke() override { return m_Supports.bAlign; }
    bool GetAlignToStroke() override { return m_bAlign; }
    void SetAlignToStroke(bool b) override { Set("align", m_bAlign, b); }
    bool SupportsLazyness() override { return m_Supports.bLazyness; }
    float GetLazyness() override { return m_fLazyness; }
    // Passes the value on without a clamp, unlike strength and spacing: 1.5 stays 1.5 here, so any
    // limit has to come from the panel.
    void SetLazyness(float f) override { Set("lazyness", m_fLazyness, f); }
    void OnInteractionCompleted() override { m_Log.Add("completed"); }
    // Writes the strength directly instead of through Set, so the log holds "reset" and no
    // "strength=0.5" of the brush's own. The signal is emitted without comparing values, and a
    // panel that follows it answers with "strength=0.5 same".
    void ResetToDefaults() override
    {
        m_Log.Add("reset");
        m_fStrength = 0.5f;
        m_BrushChangedSignal.Emit();
    }

    // Common path of the setters. Store assigns the field before the signal goes out, which is
    // what ends the loop with the panel: the panel's echo calls Set again while Emit is still
    // running, finds an equal value and emits nothing. Emitting first would let the echo count as
    // a change.
    template <class T>
    void Set(const char* pName, T& field, T value)
    {
        // Tested before Store, so an inactive brush neither changes nor signals, yet the attempt
        // leaves a trace in the log.
        if (!m_bActive) {
            m_Log.Add(std::string(pName) + " inactive");
            return;
        }
        if (m_Log.Store(pName, field, value)) {
            m_BrushChangedSignal.Emit();
        }
    }

    Supports m_Supports;
    bool m_bActive = true;
    float m_fStrength = 0.25f;
    // The size at half track: 0.0001 + 0.4999 * 0.25 = 0.125075, so the size slider is expected at
    // 0.5.
    float m_fSize = 0.125075f;
    float m_fSpacing = 0.5f;
    bool m_bSymmetry = false;
    bool m_bFlow = true;
    bool m_bAlign = false;
    float m_fLazyness = 0.0f;
    CallLog m_Log;
};

TEST(BrushSizeValueMappingTest, SmallSizesGetMostOfTheTrack)
{
    const BrushSizeValueMapping mapping(0.0001, 0.5);
    struct Case
    {
        double fTrack, fSize;
    };
    // Half track: 0.0001 + 0.4999 * 0.25.
    for (const Case& c : {Case{0.0, 0.0001}, Case{0.5, 0.125075}, Case{1.0, 0.5}, Case{0.1, 0.005099}}) {
        EXPECT_NEAR(mapping.ToValue(c.fTrack), c.fSize, 1e-12) << c.fTrack;
        EXPECT_NEAR(mapping.ToSlider(c.fSize), c.fTrack, 1e-12) << c.fSize;
    }
    // Sizes at or below the minimum have the lowest position.
    EXPECT_EQ(mapping.ToSlider(0.00005), 0.0);
}

// Finds a widget by object name at any depth below the panel. The type must match as well; QWidget
// accepts every kind of widget. A missing name is recorded as a failure here and null is still
// returned.
template <class W>
W* Child(QWidget* pPanel, const char* pName)
{
    W* pWidget = pPanel->findChild<W*>(QLatin1String(pName));
    EXPECT_NE(pWidget, nullptr) << pName;
    return pWidget;
}

// The position in this list is the index into EnableCase::vEnabled. A name added or moved here
// needs the same change in every row of the cases.
const char* const BrushValueWidgets[] = {"strengthSlider", "sizeSlider",  "spacingSlider", "lazynessSlider",
                                         "symmetryToggle", "flowToggle", "alignToggle",   "symmetryCustomPlaneBtn"};

struct EnableCase
{
    const char* pName;
    Supports supports;
    bool bSymmetryOn;
    /// Enabled states in the order of BrushValueWidgets.
    std::vector<bool> vEnabled;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const EnableCase& c, std::ostream* pStream) { *pStream << c.pName; }

// Leaves bEnabled and bSize on, so the brush as a whole is usable and just one row has support.
Supports OnlySize()
{
    Supports s;
    s.bStrength = s.bSpacing = s.bSymmetry = s.bFlow = s.bAlign = s.bLazyness = false;
    return s;
}

// Keeps every support flag on, so rows that turn grey can do so only because of IsEnabled.
Supports Disabled()
{
    Supports s;
    s.bEnabled = false;
    return s;
}

Supports WithoutSymmetry()
{
    Supports s;
    s.bSymmetry = false;
    return s;
}

class BrushPanelEnableTest : public ::testing::TestWithParam<EnableCase>
{
};

TEST_P(BrushPanelEnableTest, EachRowFollowsItsSupport)
{
    TestApplication();
    const EnableCase& c = GetParam();
    auto pBrush = std::make_shared<FakeBrush>(c.supports);
    // Planted before SetBrush and without a signal, so the panel has to read the symmetry state
    // itself when it receives the brush.
    pBrush->m_bSymmetry = c.bSymmetryOn;
    fcBrushProperties panel;
    panel.SetBrush(pBrush);
    for (size_t i = 0; i < c.vEnabled.size(); ++i) {
        QWidget* pWidget = Child<QWidget>(&panel, BrushValueWidgets[i]);
        ASSERT_NE(pWidget, nullptr);
        EXPECT_EQ(pWidget->isEnabled(), c.vEnabled[i]) << BrushValueWidgets[i];
    }
}

// The last column is the custom plane button, which needs three things at once: an enabled brush,
// symmetry support and symmetry switched on. It is 0 in the first row because symmetry is off, and
// 0 in "SymmetryOnUnsupported" although the value is on.
INSTANTIATE_TEST_SUITE_P(
    Supports, BrushPanelEnableTest,
    ::testing::Values(EnableCase{"AllSymmetryOff", Supports(), false, {1, 1, 1, 1, 1, 1, 1, 0}},
                      EnableCase{"AllSymmetryOn", Supports(), true, {1, 1, 1, 1, 1, 1, 1, 1}},
                      EnableCase{"OnlySize", OnlySize(), true, {0, 1, 0, 0, 0, 0, 0, 0}},
                      EnableCase{"SymmetryOnUnsupported", WithoutSymmetry(), true, {1, 1, 1, 1, 0, 1, 1, 0}},
                      EnableCase{"NotEnabled", Disabled(), true, {0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<EnableCase>& info) { return info.param.pName; });

class BrushPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because Qt requires a QApplication before any widget is constructed.
        TestApplication();
        m_pBrush = std::make_shared<FakeBrush>();
        m_pPanel = std::make_unique<fcBrushProperties>();
        m_pPanel->SetBrush(m_pBrush);
        // A child reports isVisible only when its parents are shown too, which the folding test
        // depends on.
        m_pPanel->show();
        // SetBrush already causes echoes from the widgets. Dropping them here lets each test
        // compare the whole log with its own calls.
        m_pBrush->m_Log.Take();
    }

    QSliderBar* Slider(const char* pName) { return Child<QSliderBar>(m_pPanel.get(), pName); }

    // Declared before the panel and so destroyed after it: the fixture's reference keeps the brush
    // alive while the panel is torn down.
    std::shared_ptr<FakeBrush> m_pBrush;
    std::unique_ptr<fcBrushProperties> m_pPanel;
};

TEST_F(BrushPanelTest, TheFormHasItsNamesTextsAndWidth)
{
    EXPECT_EQ(m_pPanel->objectName(), QString("fcBrushProperties"));
    EXPECT_EQ(m_pPanel->windowTitle(), QString("Form"));
    EXPECT_TRUE(m_pPanel->isFramed());
    EXPECT_EQ(Child<QPropertiesHeader>(m_pPanel.get(), "header")->title(), QString("Properties"));
    EXPECT_NE(Child<QWidget>(m_pPanel.get(), "fcBrushPropertiesMainPanel"), nullptr);
    EXPECT_EQ(Slider("strengthSlider")->label(), QString("Strength"));
    EXPECT_EQ(Slider("lazynessSlider")->label(), QString("Lazyness"));
    EXPECT_EQ(Child<QToggleBox>(m_pPanel.get(), "alignToggle")->text(), QString("AlignToStroke"));
    EXPECT_EQ(Child<QPushButton>(m_pPanel.get(), "symmetryCustomPlaneBtn")->size(), QSize(15, 15));
    // The size slider shows the brush's size through the quadratic mapping.
    EXPECT_NEAR(Slider("sizeSlider")->value(), 0.5, 1e-6);
}

// One press and four moves give five different values, and the release adds nothing but the
// completion, hence six entries. The release repeats the last move's position, so it must not
// write again.
TEST_F(BrushPanelTest, ADraggedStrengthSliderWritesEachValueAndCompletesOnce)
{
    QSliderBar* pBar = Slider("strengthSlider");
    QSlider* pTrack = pBar->track();
    // A move carries NoButton as its cause and the held button in the state; a release is the
    // reverse. sendEvent delivers at once, so the log is complete when the last call returns.
    auto send = [pTrack](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPoint(x, 5), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(pTrack, &event);
    };
    // With a track of 160 the step is 20 and the events fall at x = 25, 45, 65, 85 and 105, where
    // x = 5 is the zero of the track. The first value, 20 / 160 = 0.125, differs from the initial
    // strength of 0.25, so the press already counts as a change.
    const int nStep = pBar->trackLength() / 8;
    send(QEvent::MouseButtonPress, 5 + nStep, Qt::LeftButton, Qt::LeftButton);
    for (int i = 2; i <= 5; ++i) {
        send(QEvent::MouseMove, 5 + i * nStep, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, 5 + 5 * nStep, Qt::LeftButton, Qt::NoButton);

    const Calls vCalls = m_pBrush->m_Log.Take();
    ASSERT_EQ(vCalls.size(), 6u) << ::testing::PrintToString(vCalls);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(vCalls[i].rfind("strength=", 0), 0u) << vCalls[i];
        EXPECT_EQ(vCalls[i].find("same"), std::string::npos) << vCalls[i];
    }
    EXPECT_EQ(vCalls.back(), "completed");
    // Computed from nStep and not as 5 / 8, because the integer division may have dropped a
    // remainder.
    EXPECT_NEAR(m_pBrush->m_fStrength, 5.0 * nStep / pBar->trackLength(), 1e-6);
}

TEST_F(BrushPanelTest, TheBrushMovesTheSliderAndTheEchoIsIgnoredAsEqual)
{
    // Set stores 0.75 and emits, the panel moves its slider, the slider writes 0.75 back, and
    // Store finds it equal. The second entry is made before this call returns.
    m_pBrush->SetStrength(0.75f);
    EXPECT_EQ(m_pBrush->m_Log.Take(), (Calls{"strength=0.75", "strength=0.75 same"}));
    EXPECT_DOUBLE_EQ(Slider("strengthSlider")->mappedValue(), 0.75);
    EXPECT_EQ(m_pBrush->m_fStrength, 0.75f);

    // A toggle's echo also completes the interaction.
    m_pBrush->SetFlow(false);
    EXPECT_EQ(m_pBrush->m_Log.Take(), (Calls{"flow=0", "flow=0 same", "completed"}));
    EXPECT_FALSE(Child<QToggleBox>(m_pPanel.get(), "flowToggle")->isChecked());
}

TEST_F(BrushPanelTest, AStoredValueOutsideTheSliderRangeIsClampedWhenThePanelOpens)
{
    auto pBrush = std::make_shared<FakeBrush>();
    pBrush->m_fSize = 2.0f;      // within the tool's limits, beyond the slider's 0.5
    pBrush->m_fLazyness = 1.5f;  // lazyness is not clamped by the tool
    fcBrushProperties panel;
    panel.SetBrush(pBrush);
    // The end of the track maps to 0.0001 + 0.4999 = 0.5, and the value written back must be
    // exactly that float.
    EXPECT_EQ(pBrush->m_fSize, 0.5f);
    EXPECT_EQ(pBrush->m_fLazyness, 1.0f);
    EXPECT_DOUBLE_EQ(Child<QSliderBar>(&panel, "sizeSlider")->value(), 1.0);
    // Strength, spacing and the other values in range may echo, but those entries are filtered
    // out. The two corrections must come in this order, size before lazyness.
    EXPECT_EQ(Changes(pBrush->m_Log.Take()), (Calls{"size=0.5", "lazyness=1"}));
}

TEST_F(BrushPanelTest, ValuesWithinRangeOpenWithEchoesOnly)
{
    auto pBrush = std::make_shared<FakeBrush>();
    fcBrushProperties panel;
    panel.SetBrush(pBrush);
    // Every shown change is sent back (the flow toggle's with a completion)
    // and ignored as equal.
    const Calls vCalls = pBrush->m_Log.Take();
    EXPECT_EQ(Changes(vCalls), Calls{});
    EXPECT_EQ(std::count(vCalls.begin(), vCalls.end(), "flow=1 same"), 1);
    EXPECT_EQ(std::count(vCalls.begin(), vCalls.end(), "strength=0.25 same"), 1);
    // The size went to a track position and back through the square, and must return as the very
    // same float. The slightest difference would be stored as a new size just by opening the
    // panel.
    EXPECT_EQ(pBrush->m_fSize, 0.125075f);
    EXPECT_NEAR(Child<QSliderBar>(&panel, "sizeSlider")->value(), 0.5, 1e-6);
}

TEST_F(BrushPanelTest, AToggleWritesAndCompletesInOneStepAndFreesTheCustomPlaneButton)
{
    QPushButton* pPlane = Child<QPushButton>(m_pPanel.get(), "symmetryCustomPlaneBtn");
    EXPECT_FALSE(pPlane->isEnabled());
    // Aimed at a point near the top left corner; without a position QTest would click the centre
    // of the widget.
    QTest::mouseClick(Child<QToggleBox>(m_pPanel.get(), "symmetryToggle"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, 6));
    // No "symmetry=1 same" here, unlike a change that starts at the brush: the toggle already
    // shows the new value when the signal arrives, so there is nothing to echo.
    EXPECT_EQ(m_pBrush->m_Log.Take(), (Calls{"symmetry=1", "completed"}));
    EXPECT_TRUE(pPlane->isEnabled());

    // The spy records from its construction on, so it has to exist before the click. The request
    // travels through the shared UIManager and not through the brush, whose log must stay empty.
    QSignalSpy requested(fc::UIManager::GetInstance(), &fc::UIManager::symmetryCustomPlanePanelRequested);
    QTest::mouseClick(pPlane, Qt::LeftButton);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(m_pBrush->m_Log.Take(), Calls{});
}

TEST_F(BrushPanelTest, ResetToDefaultsAsksTheBrushOnceAndFollowsIt)
{
    Child<QPropertiesHeader>(m_pPanel.get(), "header")->resetToDefaultsAction()->trigger();
    // The brush moves from 0.25 to 0.5 by itself, and the slider's echo arrives as an equal value.
    // A second "reset" or a plain "strength=0.5" would mean that the panel had acted on its own.
    EXPECT_EQ(m_pBrush->m_Log.Take(), (Calls{"reset", "strength=0.5 same"}));
    EXPECT_DOUBLE_EQ(Slider("strengthSlider")->mappedValue(), 0.5);
}

TEST_F(BrushPanelTest, TheHeaderFoldsTheBodyAway)
{
    // The hook is static and so shared by all expandable widgets. An empty function stands in
    // during the test, and nullptr takes it out again afterwards.
    QExpandableWidget::SetViewRedrawRequest([] {});
    QWidget* pBody = Child<QWidget>(m_pPanel.get(), "fcBrushPropertiesMainPanel");
    ASSERT_TRUE(pBody->isVisible());
    Child<QPropertiesHeader>(m_pPanel.get(), "header")->toggleExpanded();
    // Polled with a limit, since the body need not be hidden yet when toggleExpanded returns.
    FC_ASSERT_EVENTUALLY(!pBody->isVisible(), 2000);
    QExpandableWidget::SetViewRedrawRequest(nullptr);
    EXPECT_EQ(m_pBrush->m_Log.Take(), Calls{});
}

TEST_F(BrushPanelTest, AnInactiveBrushKeepsItsValues)
{
    m_pBrush->m_bActive = false;
    // The slider still calls SetSpacing; the refusal happens in the brush. The single entry also
    // shows that the panel does not try again.
    Slider("spacingSlider")->setSliderValue(0.9);
    EXPECT_EQ(m_pBrush->m_Log.Take(), (Calls{"spacing inactive"}));
    EXPECT_EQ(m_pBrush->m_fSpacing, 0.5f);
}

// ---- the volume brush panel ------------------------------------------------------------

class FakeVolBrush : public fc::IVolBrush
{
public:
    // Enabled state and depth support are plain fields here, so a test can change them while a
    // panel already holds the brush.
    bool IsEnabled() override { return m_bEnabled; }
    bool SupportsStrength() override { return true; }
    float GetStrength() override { return m_fStrength; }
    void SetStrength(float f) override { Set("strength", m_fStrength, Clamp(f, 0.0f, 1.0f)); }
    bool SupportsSize() override { return true; }
    float GetSize() override { return m_fSize; }
    void SetSize(float f) override { Set("size", m_fSize, Clamp(f, MinSize, MaxSize)); }
    bool SupportsDepth() override { return m_bDepth; }
    float GetDepth() override { return m_fDepth; }
    // Accepts twice the range of the depth slider, which ends at 0.5 on either side, so a stored
    // -0.8 is valid for the brush and off the track.
    void SetDepth(float f) override { Set("depth", m_fDepth, Clamp(f, -1.0f, 1.0f)); }
    bool SupportsVolumetric() override { return true; }
    bool GetVolumetric() override { return m_bVolumetric; }
    void SetVolumetric(bool b) override { Set("volumetric", m_bVolumetric, b); }
    bool SupportsSymmetry() override { return true; }
    bool GetSymmetry() override { return m_bSymmetry; }
    void SetSymmetry(bool b) override { Set("symmetry", m_bSymmetry, b); }
    bool SupportsSnapping() override { return true; }
    bool GetSnapping() override { return m_bSnapping; }
    void SetSnapping(bool b) override { Set("snapping", m_bSnapping, b); }
    bool SupportsLazyness() override { return true; }
    float GetLazyness() override { return m_fLazyness; }
    void SetLazyness(float f) override { Set("lazyness", m_fLazyness, f); }
    bool SupportsFlow() override { return true; }
    bool GetFlow() override { return m_bFlow; }
    void SetFlow(bool b) override { Set("flow", m_bFlow, b); }
    void OnInteractionCompleted() override { m_Log.Add("completed"); }
    // Changes no value and emits no signal, so nothing echoes and the log holds the request alone.
    void ResetToDefaults() override { m_Log.Add("reset"); }

    // Stores first and signals second, as the nested call from the panel's echo or correction must
    // compare against the new value.
    template <class T>
    void Set(const char* pName, T& field, T value)
    {
        if (m_Log.Store(pName, field, value)) {
            m_BrushChangedSignal.Emit();
        }
    }

    bool m_bEnabled = true;
    bool m_bDepth = true;
    float m_fStrength = 0.5f;
    float m_fSize = 0.2f;
    float m_fDepth = 0.37f;
    bool m_bVolumetric = false;
    // On from the start, so the custom plane button can be used without clicking the toggle first.
    bool m_bSymmetry = true;
    bool m_bSnapping = false;
    float m_fLazyness = 0.25f;
    bool m_bFlow = false;
    CallLog m_Log;
};

class VolBrushPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        m_pBrush = std::make_shared<FakeVolBrush>();
        m_pPanel = std::make_unique<fcVolBrushProperties>();
        m_pPanel->SetVolBrush(m_pBrush);
        // Removes what SetVolBrush caused, so that counting the "depth=" entries starts from zero.
        m_pBrush->m_Log.Take();
    }

    QSliderBar* Depth() { return Child<QSliderBar>(m_pPanel.get(), "depthSlider"); }

    std::shared_ptr<FakeVolBrush> m_pBrush;
    std::unique_ptr<fcVolBrushProperties> m_pPanel;
};

TEST_F(VolBrushPanelTest, TheDepthShowsInWholeHundredths)
{
    EXPECT_EQ(m_pPanel->objectName(), QString("fcVolBrushProperties"));
    EXPECT_EQ(Depth()->roundedValue(), 37);
    EXPECT_EQ(Depth()->valueType(), 3);
    EXPECT_EQ(Depth()->label(), QString("Depth"));
    EXPECT_EQ(Child<QToggleBox>(m_pPanel.get(), "snapToggle")->text(), QString("SymSnap"));
    EXPECT_TRUE(Child<QPushButton>(m_pPanel.get(), "symmetryCustomPlaneBtn")->isEnabled());
}

// fPosition is a slider position in hundredths, fSent the depth the brush must hold afterwards:
// 12.0 belongs to 0.12f.
struct DepthCase
{
    double fPosition;
    float fSent;
};

// Takes SetUp and the Depth helper from the plain fixture and adds only the parameter, so each
// position starts with a fresh brush at 0.37.
class VolBrushDepthTest : public VolBrushPanelTest, public ::testing::WithParamInterface<DepthCase>
{
};

TEST_P(VolBrushDepthTest, APositionSendsItsRoundedValueOverAHundred)
{
    const DepthCase& c = GetParam();
    Depth()->setSliderValue(c.fPosition);
    // An exact comparison: the panel has to arrive at the same float as the literal, for instance
    // 12 / 100 as 0.12f. A result of -0.0 would still equal 0.0f.
    EXPECT_EQ(m_pBrush->m_fDepth, c.fSent) << c.fPosition;
    // No case sends 0.37, so the one entry is a real change, and the signal that follows must not
    // make the slider write a second time.
    EXPECT_EQ(m_pBrush->m_Log.Count("depth="), 1);
}

// Halves round away from zero: 12.5 gives 13 and -12.5 gives -13. The snap to zero looks at the
// position before rounding, as 4.99 would round to 5 but sends 0, while 5.0 itself is kept.
// Positions beyond the track stop at its ends, so 80 sends 0.5.
INSTANTIATE_TEST_SUITE_P(
    Positions, VolBrushDepthTest,
    ::testing::Values(DepthCase{12.0, 0.12f}, DepthCase{12.4, 0.12f}, DepthCase{12.5, 0.13f},
                      DepthCase{-12.5, -0.13f}, DepthCase{4.99, 0.0f}, DepthCase{-4.99, 0.0f},
                      DepthCase{5.0, 0.05f}, DepthCase{-5.0, -0.05f}, DepthCase{80.0, 0.5f},
                      DepthCase{-80.0, -0.5f}));

TEST_F(VolBrushPanelTest, StoredDepthsInTheSnapBandOrBeyondTheTrackAreWrittenBack)
{
    // Here the echo is a correction. The brush stores 0.03 and signals, the panel finds position 3
    // inside the snap band and writes 0 back, all before the outer call returns. The nested change
    // signals once more and then settles, as 0 stays 0.
    m_pBrush->SetDepth(0.03f);
    EXPECT_EQ(m_pBrush->m_fDepth, 0.0f);
    EXPECT_EQ(Depth()->roundedValue(), 0);
    // Passes the brush's own clamp at -1 and is then cut to the track's end at -50, which goes
    // back as -0.5.
    m_pBrush->SetDepth(-0.8f);
    EXPECT_EQ(m_pBrush->m_fDepth, -0.5f);
    EXPECT_EQ(Depth()->roundedValue(), -50);
}

TEST_F(VolBrushPanelTest, ResetAndTheCustomPlaneButtonGoWhereTheyBelong)
{
    Child<QPropertiesHeader>(m_pPanel.get(), "header")->resetToDefaultsAction()->trigger();
    EXPECT_EQ(m_pBrush->m_Log.Take(), (Calls{"reset"}));
    QSignalSpy requested(fc::UIManager::GetInstance(), &fc::UIManager::symmetryCustomPlanePanelRequested);
    // This fixture does not show its panel in SetUp, so the test does it before clicking the
    // button.
    m_pPanel->show();
    QTest::mouseClick(Child<QPushButton>(m_pPanel.get(), "symmetryCustomPlaneBtn"), Qt::LeftButton);
    EXPECT_EQ(requested.count(), 1);
}

TEST_F(VolBrushPanelTest, TogglesWriteAndCompleteAndTheRowsFollowSupport)
{
    QTest::mouseClick(Child<QToggleBox>(m_pPanel.get(), "volumetricToggle"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, 6));
    EXPECT_EQ(m_pBrush->m_Log.Take(), (Calls{"volumetric=1", "completed"}));

    auto pBrush = std::make_shared<FakeVolBrush>();
    pBrush->m_bDepth = false;
    fcVolBrushProperties panel;
    panel.SetVolBrush(pBrush);
    // Only the depth row loses its support. The lazyness slider is checked beside it to show that
    // the rest of the panel stays usable.
    EXPECT_FALSE(Child<QSliderBar>(&panel, "depthSlider")->isEnabled());
    EXPECT_TRUE(Child<QSliderBar>(&panel, "lazynessSlider")->isEnabled());

    // A direct write to the field emits no signal, so the panel learns of it only through the
    // explicit UpdateWidgets call that follows.
    pBrush->m_bEnabled = false;
    panel.UpdateWidgets();
    // Includes the custom plane button although symmetry is still on: a brush that is not enabled
    // overrides both the support and the value of every row.
    for (const char* pName : {"strengthSlider", "sizeSlider", "depthSlider", "lazynessSlider", "symmetryToggle",
                              "flowToggle", "volumetricToggle", "snapToggle", "symmetryCustomPlaneBtn"}) {
        EXPECT_FALSE(Child<QWidget>(&panel, pName)->isEnabled()) << pName;
    }
}

}  // namespace
