#pragma once
// The steps that every fcPropertiesBarBuilder panel shares: starting a panel
// bound to a tool and group, and appending the common kinds of rows. Each
// Add function appends the row to the panel and returns it for further
// settings (settings must be made before the panel is finished).

#include <QString>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

class fcStandardToolProperties;
class QWidget;
class ToolParamModeSelection;
class ToolParamSliderBar;
class ToolParamTextEdit;
class ToolParamToggleBox;
class ToolPropsTrueFalseFn;

namespace fc {
class Tool;
}

namespace PanelBuildSteps {

/// QSliderBar's value kinds: percent of the track, that percent minus 50,
/// decimal, integer.
constexpr int PercentValueType = 0;
constexpr int CenteredPercentValueType = 1;
constexpr int DecimalValueType = 2;
constexpr int IntegerValueType = 3;
constexpr int MillimeterUnits = 3;

/// The panel, bound to the tool and group, with its title and settings button.
fcStandardToolProperties* StartPanel(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent, const char* pGroup,
                                     const QString& sTitle, bool bFramed, bool bSettingsButton);
/// The same with the collapse button shown or not and a header icon (null:
/// none).
fcStandardToolProperties* StartPanel(const std::shared_ptr<fc::Tool>& pTool, QWidget* pParent, const char* pGroup,
                                     const QString& sTitle, bool bFramed, bool bSettingsButton, bool bCollapseButton,
                                     const char* pIcon);

/// A slider over 0..1 (percent).
std::shared_ptr<ToolParamSliderBar> AddSlider(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                                              const char* pKey, const QString& sLabel);
/// A slider over the range with the value type.
std::shared_ptr<ToolParamSliderBar> AddSlider(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                                              const char* pKey, const QString& sLabel, float fMin, float fMax,
                                              int nValueType);
std::shared_ptr<ToolParamToggleBox> AddToggle(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                                              const char* pKey, const QString& sLabel);
std::shared_ptr<ToolParamModeSelection> AddModeSelection(fcStandardToolProperties* pPanel,
                                                         const std::shared_ptr<fc::Tool>& pTool, const char* pKey,
                                                         const QString& sLabel);
/// A drop-down with its items (id, caption) in the order given.
using ModeItems = std::initializer_list<std::pair<int, QString>>;
std::shared_ptr<ToolParamModeSelection> AddModeSelection(fcStandardToolProperties* pPanel,
                                                         const std::shared_ptr<fc::Tool>& pTool, const char* pKey,
                                                         const QString& sLabel, ModeItems items);
std::shared_ptr<ToolParamTextEdit> AddTextEdit(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                                               const char* pKey, const QString& sLabel);
void AddLabel(fcStandardToolProperties* pPanel, const QString& sLabel);
void AddSpacer(fcStandardToolProperties* pPanel, int nHeight);

/// Whether the tool's integer parameter is one of the values (up to four;
/// inverted: is none of them). False while the tool has no such parameter.
std::shared_ptr<ToolPropsTrueFalseFn> WhenIntIn(const char* pKey, std::initializer_list<int> values,
                                                bool bInvert = false);

/// The unit code of the scene of the tool's manager (millimetres without one).
int GetSceneUnits(const std::shared_ptr<fc::Tool>& pTool);
/// Shows the units' abbreviation beside the slider, at scale 1.
void SetSceneUnits(ToolParamSliderBar& slider, int nUnits);

}  // namespace PanelBuildSteps
