/*
 * Assembles a tool's property panel step by step. StartPanel makes the panel and binds it to a
 * tool and group; the Add functions then append rows in the order of the calls. A parameter row is
 * a shared object tied to the tool by its key, and the same object goes to the panel and back to
 * the caller. WhenIntIn makes a condition on an integer parameter, and the unit helpers find the
 * scene's unit and show it beside a slider.
 */
#include "qtui/panels/PanelBuildSteps.h"

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "mesh/core/LengthUnits.h"
#include "base/DebugAssert.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"
#include "qtui/panels/fcStandardToolProperties.h"

namespace PanelBuildSteps {

fcStandardToolProperties* StartPanel(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent, const char* pGroup,
                                     const QString& sTitle, bool bFramed, bool bSettingsButton)
{
    auto* pPanel = new fcStandardToolProperties(pParent, bFramed);
    pPanel->SetTool(pTool, pGroup);
    pPanel->SetTitle(sTitle);
    pPanel->SetShowSettingsButton(bSettingsButton);
    return pPanel;
}

fcStandardToolProperties* StartPanel(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent, const char* pGroup,
                                     const QString& sTitle, bool bFramed, bool bSettingsButton, bool bCollapseButton,
                                     const char* pIcon)
{
    // Only the collapse button and the icon are set here; a change to the shorter overload
    // therefore reaches the panels made by this one too.
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, pGroup, sTitle, bFramed, bSettingsButton);
    pPanel->SetShowExpandButton(bCollapseButton);
    // Without this test a null icon would still reach SetIcon, as a null string.
    if (pIcon != nullptr) {
        pPanel->SetIcon(QString::fromLatin1(pIcon));
    }
    return pPanel;
}

std::shared_ptr<ToolParamSliderBar> AddSlider(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                                              const char* pKey, const QString& sLabel)
{
    // With the range 0..1 and the percent kind, a parameter of 0.25 shows as 25 percent.
    return AddSlider(pPanel, pTool, pKey, sLabel, 0.0f, 1.0f, PercentValueType);
}

// The range is passed on as given, without a check that fMin lies below fMax. The returned pointer
// is the row that the panel received, so later settings through it act on that row.
std::shared_ptr<ToolParamSliderBar> AddSlider(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                                              const char* pKey, const QString& sLabel, float fMin, float fMax,
                                              int nValueType)
{
    auto pSlider = std::make_shared<ToolParamSliderBar>(pTool, pKey, sLabel);
    pSlider->SetRange(fMin, fMax);
    pSlider->SetValueType(nValueType);
    pPanel->AddParamWidget(pSlider);
    return pSlider;
}

std::shared_ptr<ToolParamToggleBox> AddToggle(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                                              const char* pKey, const QString& sLabel)
{
    auto pToggle = std::make_shared<ToolParamToggleBox>(pTool, pKey, sLabel);
    pPanel->AddParamWidget(pToggle);
    return pToggle;
}

std::shared_ptr<ToolParamModeSelection> AddModeSelection(fcStandardToolProperties* pPanel,
                                                         const std::shared_ptr<fc::Tool>& pTool, const char* pKey,
                                                         const QString& sLabel)
{
    auto pMode = std::make_shared<ToolParamModeSelection>(pTool, pKey, sLabel);
    pPanel->AddParamWidget(pMode);
    return pMode;
}

std::shared_ptr<ToolParamModeSelection> AddModeSelection(fcStandardToolProperties* pPanel,
                                                         const std::shared_ptr<fc::Tool>& pTool, const char* pKey,
                                                         const QString& sLabel, ModeItems items)
{
    // Items go into the row already in the panel: the panel makes its
    // widgets only when finished.
    auto pMode = AddModeSelection(pPanel, pTool, pKey, sLabel);
    for (const auto& item : items) {
        pMode->AddItem(item.first, item.second);
    }
    return pMode;
}

std::shared_ptr<ToolParamTextEdit> AddTextEdit(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                                               const char* pKey, const QString& sLabel)
{
    auto pEdit = std::make_shared<ToolParamTextEdit>(pTool, pKey, sLabel);
    pPanel->AddParamWidget(pEdit);
    return pEdit;
}

void AddLabel(fcStandardToolProperties* pPanel, const QString& sLabel)
{
    // The row has no tool or key and is not returned, so its text is final here.
    pPanel->AddParamWidget(std::make_shared<ToolParamLabel>(sLabel, QString()));
}

void AddSpacer(fcStandardToolProperties* pPanel, int nHeight)
{
    pPanel->AddParamWidget(std::make_shared<ToolParamSpacer>(nHeight));
}

std::shared_ptr<ToolPropsTrueFalseFn> WhenIntIn(const char* pKey, std::initializer_list<int> values, bool bInvert)
{
    // One to four values are expected. Past the assert, values after the fourth are ignored, and
    // an empty list leaves four zeros, which tests for 0.
    lgASSERT(values.size() > 0 && values.size() <= 4);
    int anValues[4] = {0, 0, 0, 0};
    int i = 0;
    for (const int nValue : values) {
        if (i < 4) {
            anValues[i++] = nValue;
        }
    }
    // The predicate tests four values; the last one fills the unused places.
    for (; i > 0 && i < 4; ++i) {
        // The list {2, 5} becomes 2, 5, 5, 5. Repeating a listed value leaves the condition
        // unchanged, while a leftover 0 would make it match a parameter of 0 too. The test i > 0
        // keeps an empty list from reading before the array.
        anValues[i] = anValues[i - 1];
    }
    return std::make_shared<SimpleIntParamTrueFalseFn>(pKey, anValues[0], anValues[1], anValues[2], anValues[3],
                                                       bInvert);
}

int GetSceneUnits(const std::shared_ptr<fc::Tool>& pTool)
{
    // Either step may give null: there may be no tool, or a tool without a manager. Both end in
    // the millimetre default.
    const std::shared_ptr<fc::ToolManager> pManager = pTool != nullptr ? pTool->GetToolManager() : nullptr;
    return pManager != nullptr ? pManager->GetSceneUnits() : MillimeterUnits;
}

void SetSceneUnits(ToolParamSliderBar& slider, int nUnits)
{
    // The unit code chooses only the text; the scale passed is 1 for every unit.
    slider.SetUnits(true, 1.0f, xgm::GetUnitsAbbreviation(nUnits));
}

}  // namespace PanelBuildSteps
