// Parameter-widget specs without a panel: the defaults of each kind, the
// predicates that enable rows, the mesh query's range alias and caption, and
// slider bounds that follow the scene's scale and units.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnalysisTools/MeshQueryTool.h"
#include "Core/MeshToolsContext.h"
#include "ComplexTestUtil.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "ToolPanelTestUtil.h"
#include "geometry/XForm3.h"
#include "qtui/panels/SceneScaledRange.h"
#include "qtui/panels/ToolParamAlias.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"

namespace {

using fc::test::PanelTool;

/// A tool without any parameter.
class BareTool : public fc::Tool
{
public:
    int GetAcceptAction() override { return fc::ToolActionApply; }
    int GetCancelAction() override { return fc::ToolActionClose; }
};

// Each spec is read straight after its construction, so the values are those the constructors
// leave, before any setter or tool update has run.
TEST(ToolParamSpecTest, NewSpecsHaveTheDocumentedDefaults)
{
    auto pTool = std::make_shared<PanelTool>();

    ToolParamSliderBar slider(pTool, "radius", "Radius");
    EXPECT_EQ(ToolParamWidget::SliderBar, slider.m_eType);
    EXPECT_EQ(15, slider.m_nHeight);
    EXPECT_EQ(0.0f, slider.m_fMin);
    EXPECT_EQ(1.0f, slider.m_fMax);
    EXPECT_FALSE(slider.m_bHasShownRange);
    EXPECT_EQ(0, slider.m_nValueType);
    EXPECT_FALSE(slider.m_bHasUnits);
    EXPECT_EQ(1.0f, slider.m_fUnitsScale);
    EXPECT_EQ(2, slider.m_nPrecision);
    EXPECT_EQ(nullptr, slider.m_pValueMapping);
    EXPECT_TRUE(slider.m_vSnapValues.empty());
    // The spec hands back the same tool object it was given, not a copy.
    EXPECT_EQ(pTool, slider.GetTool());
    EXPECT_EQ("radius", slider.m_sParamName);

    ToolParamTextEdit text(pTool, "level", "Level");
    EXPECT_EQ(ToolParamWidget::TextEdit, text.m_eType);
    EXPECT_FALSE(text.m_bHasSuffix);
    EXPECT_EQ(4, text.m_nPrecision);
    EXPECT_EQ(15, text.m_nHeight);

    ToolParamToggleBox toggle(pTool, "smooth", "Smooth");
    EXPECT_EQ(ToolParamWidget::ToggleBox, toggle.m_eType);
    EXPECT_FALSE(toggle.HasSymmetryButton());
    EXPECT_EQ(15, toggle.m_nHeight);

    ToolParamModeSelection mode(pTool, "mode", "Mode");
    EXPECT_EQ(ToolParamWidget::ModeSelection, mode.m_eType);
    EXPECT_TRUE(mode.m_vItems.empty());

    // A spacer belongs to no tool, so its label and parameter name are placeholders and GetTool
    // returns null; code that walks a mixed list of specs has to expect that.
    ToolParamSpacer spacer(6);
    EXPECT_EQ(ToolParamWidget::Spacer, spacer.m_eType);
    EXPECT_EQ(6, spacer.m_nHeight);
    EXPECT_EQ(QString("NoLabel"), spacer.m_sLabel);
    EXPECT_EQ("unknown", spacer.m_sParamName);
    EXPECT_EQ(nullptr, spacer.GetTool());

    ToolParamLabel label("Shape", "mm");
    EXPECT_EQ(ToolParamWidget::Label, label.m_eType);
    EXPECT_EQ(QString("Shape"), label.m_sLabel);
    EXPECT_EQ(QString("mm"), label.m_sSecondText);
    EXPECT_EQ("unknown", label.m_sParamName);
    EXPECT_EQ(15, label.m_nHeight);
}

// ---- predicates -----------------------------------------------------------------------------

struct PredicateCase
{
    const char* pName;
    // One predicate object is shared by several rows, so an answer must not depend on an earlier
    // Evaluate call.
    std::shared_ptr<ToolPropsTrueFalseFn> pFn;
    // When false, the row runs on a BareTool, and nMode and bSmooth are not used.
    bool bToolHasKeys;
    int nMode;
    bool bSmooth;
    bool bExpected;
};

TEST(ToolParamSpecTest, PredicatesAnswerFromTheToolsParameters)
{
    // The four integers are the accepted values and the last argument inverts the answer. A test
    // for fewer values repeats one of them, as here with 1.
    const auto modeIsOne = std::make_shared<SimpleIntParamTrueFalseFn>("mode", 1, 1, 1, 1, false);
    // Inversion applies to a value that was found: mode 0 gives true, but a tool with no "mode"
    // parameter gives false, not the inverse of a failed match.
    const auto modeIsNotOne = std::make_shared<SimpleIntParamTrueFalseFn>("mode", 1, 1, 1, 1, true);
    // Accepts 2 or 9, so mode 9 passes through the second slot and mode 3 matches none.
    const auto modeIsTwoOrNine = std::make_shared<SimpleIntParamTrueFalseFn>("mode", 2, 9, 9, 9, false);
    const auto smoothOn = std::make_shared<SimpleBoolParamTrueFalseFn>("smooth", true);
    // Expecting false is not the same as accepting a missing parameter: smooth set to false
    // answers true, while a tool without the key answers false.
    const auto smoothOff = std::make_shared<SimpleBoolParamTrueFalseFn>("smooth", false);
    // "level" is a float parameter: a boolean test on it has nothing to read.
    const auto levelAsBool = std::make_shared<SimpleBoolParamTrueFalseFn>("level", false);
    const PredicateCase cases[] = {
        {"inverted, mode 0", modeIsNotOne, true, 0, true, true},
        {"inverted, mode 1", modeIsNotOne, true, 1, true, false},
        {"inverted, mode 2", modeIsNotOne, true, 2, true, true},
        {"inverted, no mode", modeIsNotOne, false, 0, true, false},
        {"plain, mode 1", modeIsOne, true, 1, true, true},
        {"plain, mode 2", modeIsOne, true, 2, true, false},
        {"plain, no mode", modeIsOne, false, 1, true, false},
        {"second value", modeIsTwoOrNine, true, 9, true, true},
        {"none of the values", modeIsTwoOrNine, true, 3, true, false},
        {"bool expected on", smoothOn, true, 0, true, true},
        {"bool expected on, off", smoothOn, true, 0, false, false},
        {"bool expected off, off", smoothOff, true, 0, false, true},
        {"bool expected off, no key", smoothOff, false, 0, false, false},
        {"bool test on a float", levelAsBool, true, 0, false, false},
        {"constant true", std::make_shared<ConstantBoolParamTrueFalseFn>(true), false, 0, false, true},
        {"constant false", std::make_shared<ConstantBoolParamTrueFalseFn>(false), true, 0, true, false},
    };
    for (const PredicateCase& c : cases) {
        SCOPED_TRACE(c.pName);
        std::shared_ptr<fc::Tool> pTool;
        if (c.bToolHasKeys) {
            auto pPanelTool = std::make_shared<PanelTool>();
            // The predicates were built before this tool existed, so they have to look the value
            // up when Evaluate runs.
            pPanelTool->m_Values.nMode = c.nMode;
            pPanelTool->m_Values.bSmooth = c.bSmooth;
            pTool = pPanelTool;
        } else {
            pTool = std::make_shared<BareTool>();
        }
        EXPECT_EQ(c.bExpected, c.pFn->Evaluate(pTool));

        // A spec holding the predicate is enabled by its answer.
        ToolParamToggleBox spec(pTool, "smooth", "Smooth");
        // Without a predicate a spec is enabled whatever its tool is, even a BareTool that lacks
        // the "smooth" parameter.
        EXPECT_TRUE(spec.IsEnabled());
        spec.SetEnabledFn(c.pFn);
        // IsEnabled takes no argument, so the spec must pass its own tool to the predicate and
        // return the answer unchanged.
        EXPECT_EQ(c.bExpected, spec.IsEnabled());
    }
}

// Three conditions have to hold together: the tool is active, a surface pair is selected, and the
// mode fits, which is 1 for the fill check and 2 or 3 for the offset check.
TEST(ToolParamSpecTest, InteriorSurfaceChecksFollowTheSelectedPairsMode)
{
    struct Case
    {
        const char* pName;
        bool bActive;
        bool bPair;
        int nMode;
        bool bFill;
        bool bOffset;
    };
    const Case cases[] = {
        {"fill", true, true, 1, true, false},          {"offset 2", true, true, 2, false, true},
        {"offset 3", true, true, 3, false, true},      {"no mode", true, true, 0, false, false},
        {"unknown mode", true, true, 4, false, false}, {"no pair", true, false, 1, false, false},
        {"inactive", false, true, 1, false, false},    {"inactive offset", false, true, 2, false, false},
    };
    // The same two checks serve all rows, so they must read everything from the tool they are
    // given.
    ValidSelectionAndModeIsFillCheck fill;
    ValidSelectionAndModeIsOffsetCheck offset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // A new tool for each row keeps the mode, surface index and activation of one row out of
        // the next.
        auto pTool = std::make_shared<fc::CreateInteriorSurfaceTool>();
        pTool->SetTargetObject(fc::test::MeshObjectOf(fc::test::TwoGroupSphere()));
        pTool->Activate();
        // Surface 0 is selected before the mode is set. In the "no pair" row the index moves away
        // only afterwards, so mode 1 was set on a real pair and the false answer comes from the
        // lost selection.
        pTool->SetCurrentSurfaceIndex(0);
        pTool->SetMode(c.nMode);
        if (!c.bPair) {
            // An index past the end of the surfaces: no pair is selected.
            pTool->SetCurrentSurfaceIndex(1);
        }
        if (!c.bActive) {
            // Deactivating comes last, so the inactive rows differ from "fill" and "offset 2" in
            // nothing but the activation.
            pTool->Deactivate();
        }
        EXPECT_EQ(fill.Evaluate(pTool), c.bFill);
        EXPECT_EQ(offset.Evaluate(pTool), c.bOffset);
    }
    // Any other tool, or none, answers false.
    EXPECT_FALSE(fill.Evaluate(std::make_shared<BareTool>()));
    // A null tool is a valid argument for these checks and gives false.
    EXPECT_FALSE(offset.Evaluate(nullptr));
}

// ---- the mesh query's range bounds ---------------------------------------------------------------

struct RangeBoundCase
{
    int nColorMode;
    // 0 stands for the upper end of the colour range and a nonzero value for the lower one; the
    // row with 7 shows that the test is for nonzero, not for 1.
    int nSelector;
    const char* pKey;
    // Labels for modes 4 and 5 name a radius while the key names a curvature. A radius is the
    // reciprocal of a curvature, so the minimum curvature is shown as "Max Radius" and the maximum
    // as "Min Radius".
    const char* pLabel;
};

// The alias picks the real parameter from its selector and the tool's current colour mode: mode 3
// leads to the interior angles, 4 and 5 to the curvatures, and 0 to 2 to the invalid-range key
// with the label " -- ".
TEST(ToolParamSpecTest, MeshQueryRangeBoundsFollowTheColorMode)
{
    const RangeBoundCase cases[] = {
        {3, 1, fc::MeshQueryTool::kColorMinInteriorAngle, "Min Angle"},
        {3, 0, fc::MeshQueryTool::kColorMaxInteriorAngle, "Max Angle"},
        {4, 1, fc::MeshQueryTool::kColorMinCurvature, "Max Radius"},
        {4, 0, fc::MeshQueryTool::kColorMaxCurvature, "Min Radius"},
        {5, 7, fc::MeshQueryTool::kColorMinCurvature, "Max Radius"},
        {5, 0, fc::MeshQueryTool::kColorMaxCurvature, "Min Radius"},
        {0, 1, fc::MeshQueryTool::kColorInvalidRange, " -- "},
        {1, 0, fc::MeshQueryTool::kColorInvalidRange, " -- "},
        {2, 1, fc::MeshQueryTool::kColorInvalidRange, " -- "},
    };
    for (const RangeBoundCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nColorMode) + "/" + std::to_string(c.nSelector));
        auto pTool = std::make_shared<PanelTool>();
        pTool->m_Values.nColorMode = c.nColorMode;
        // Both objects are given just the selector; the tool, and with it the colour mode, comes
        // with each call.
        MeshQueryTool_MinMaxParamAlias alias(c.nSelector);
        MeshQueryTool_MinMaxParamLabelSource source(c.nSelector);

        std::string sLabel;
        // The label is asked for before Activate, so it must be right for an inactive tool as
        // well, unlike the value.
        source.GetLabel(pTool, sLabel);
        EXPECT_EQ(c.pLabel, sLabel);

        // Inactive: nothing is read or written.
        float fValue = 1234.0f;
        alias.GetValue(pTool, "unused", fValue);
        alias.SetValue(pTool, "unused", 42.0f);
        EXPECT_EQ(1234.0f, fValue);
        // The tool logs parameter writes in m_vCalls, so an empty list proves that the SetValue
        // above was dropped.
        EXPECT_TRUE(pTool->m_vCalls.empty());

        pTool->Activate();
        float fExpected = 0.0f;
        // The expected value is read by its key straight from the parameter set, which keeps it
        // independent of the alias. The key has to exist for the invalid range too, or the row
        // stops here.
        ASSERT_TRUE(pTool->GetParameterSet()->GetFloatValue(c.pKey, fExpected));
        alias.GetValue(pTool, "unused", fValue);
        EXPECT_EQ(fExpected, fValue);
        alias.SetValue(pTool, "unused", 42.0f);
        // A single entry, for example the key followed by "=42", shows one write that went to the
        // chosen key and not to the name "unused" passed in.
        EXPECT_EQ(std::vector<std::string>{std::string(c.pKey) + "=42"}, pTool->m_vCalls);
    }
}

TEST(ToolParamSpecTest, TextEntryWithoutToolOrParameterIsLeftAlone)
{
    // No widget, no tool: writes report false and nothing happens.
    ToolParamTextEdit orphan(nullptr, "level", "Level");
    EXPECT_FALSE(orphan.SetToolValue(3.0f));
    orphan.UpdateFromTool();

    auto pTool = std::make_shared<PanelTool>();
    ToolParamSliderBar missing(pTool, "nothing", "Nothing");
    // Here the tool exists but has no parameter of that name; the false result is how a caller
    // learns that nothing was written.
    EXPECT_FALSE(missing.SetToolValue(3.0f));
    ToolParamSliderBar present(pTool, "level", "Level");
    // No widget exists for this spec, so the write goes directly to the tool. The value 3 also
    // lies above the slider's default maximum of 1 and still arrives unclamped.
    EXPECT_TRUE(present.SetToolValue(3.0f));
    EXPECT_EQ(3.0f, pTool->m_Values.fLevel);
}

// ---- scene-scaled slider bounds --------------------------------------------------------------------

struct ScaledRangeCase
{
    // World units for one scene unit; the scene stores the inverse of it.
    double fSceneToWorld;
    int nUnits;
    float fLength;
    float fLow;
    float fHigh;
    const char* pUnits;
};

// The upper bound is the length times the scale, rounded to a whole number, and the lower bound is
// a hundredth of that: 25.4 gives 25 and 0.25, 0.6 gives 1 and 0.01, and a length of 10 at scale 2
// gives 20 and 0.2.
TEST(ToolParamSpecTest, SceneScaledRangeFollowsTheScenesScaleAndUnits)
{
    const ScaledRangeCase cases[] = {
        {1.0, 3, 1.0f, 0.01f, 1.0f, "mm"},
        {25.4, 2, 1.0f, 0.25f, 25.0f, "in"},
        {0.1, 1, 1.0f, 0.1f * 0.01f, 0.1f, "cm"},
        // Small factors: the Part's rounding would give 0 for both bounds;
        // they keep two significant digits instead.
        {0.4, 3, 1.0f, 0.004f, 0.4f, "mm"},
        {0.01, 3, 2.5f, 0.00025f, 0.025f, "mm"},
        {0.6, 3, 1.0f, 0.01f, 1.0f, "mm"},
        {2.0, 99, 10.0f, 0.2f, 20.0f, "??"},
    };
    for (const ScaledRangeCase& c : cases) {
        SCOPED_TRACE(c.fSceneToWorld);
        auto pContext = std::make_shared<fc::MeshToolsContext>();
        pContext->Initialize();
        std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
        pScene->SetUnits(c.nUnits, false);
        xgm::XForm3d transform;
        // The scene transform maps world to scene, so the factor is inverted first: 25.4 becomes a
        // scale of about 0.03937.
        const double fWorldToScene = 1.0 / c.fSceneToWorld;
        transform.SetScale(Wm4::Vector3d(fWorldToScene, fWorldToScene, fWorldToScene));
        pScene->SetSceneTransform(transform);
        auto pTool = std::make_shared<PanelTool>();
        // The tool reaches the scene through its manager; without this line the call would fall
        // back to millimetres at scale 1, as in the last check of this test.
        pTool->SetToolManager(pContext->GetToolManager());

        std::string sUnits;
        // Starting at -1 makes an output that was never written fail the checks below.
        float fLow = -1.0f;
        float fHigh = -1.0f;
        ComputeSceneScaledRange(pTool, sUnits, fLow, fHigh, c.fLength);
        EXPECT_EQ(c.pUnits, sUnits);
        // The scale passes through a reciprocal and a change from double to float, so the
        // comparison allows for a few units in the last place.
        EXPECT_FLOAT_EQ(c.fLow, fLow);
        EXPECT_FLOAT_EQ(c.fHigh, fHigh);
        // Whatever the scale, a slider needs a positive lower bound and a range that is not empty;
        // bounds rounded to 0 would break both.
        EXPECT_GT(fLow, 0.0f);
        EXPECT_LT(fLow, fHigh);
    }

    // A tool without a manager: millimetres at scale 1.
    std::string sUnits;
    float fLow = 0.0f;
    float fHigh = 0.0f;
    ComputeSceneScaledRange(std::make_shared<PanelTool>(), sUnits, fLow, fHigh, 1.0f);
    EXPECT_EQ("mm", sUnits);
    EXPECT_FLOAT_EQ(0.01f, fLow);
    EXPECT_FLOAT_EQ(1.0f, fHigh);
}

}  // namespace
