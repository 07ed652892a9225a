#pragma once
// Parameter-widget specs: how one row of a tool's property panel shows one
// parameter of the tool's fc::ToolParameterSet.
//
// A builder describes a panel as an ordered list of specs, each naming a
// parameter by key, the kind of widget that shows it with its settings, and
// the function objects that decide whether the row is enabled
// (ToolPropsTrueFalseFn), convert the value on its way between tool and widget
// (the aliases) and give a changing caption (ParamDynamicLabelSource).
// fcStandardToolProperties makes the widgets, sets m_pWidget once, and then
// refreshes each row with UpdateFromTool and writes user changes with
// SetToolValue. Settings changed after the widget exists do not reach it. A
// row never owns its widget (the panel's Qt parent does). UI thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qtui/widgets/QSliderBar.h"

namespace fc {
class Tool;
}

class ParamDynamicLabelSource;
class SimpleBooleanParamAlias;
class SimpleFloatParamAlias;
class ToolPropsTrueFalseFn;

class ToolParamWidget
{
public:
    enum Type : int32_t
    {
        Spacer = 0,
        Label = 1,
        ToggleBox = 2,
        SliderBar = 3,
        ModeSelection = 4,
        TextEdit = 5
    };

    /// Label "NoLabel", key "unknown", height 15, no tool.
    ToolParamWidget();
    ToolParamWidget(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel);
    virtual ~ToolParamWidget();

    ToolParamWidget(const ToolParamWidget&) = delete;
    ToolParamWidget& operator=(const ToolParamWidget&) = delete;

    virtual void SetLabelSource(std::shared_ptr<ParamDynamicLabelSource> pSource);
    /// True without a predicate, else the predicate's answer for the tool.
    virtual bool IsEnabled() const;
    virtual void SetEnabledFn(std::shared_ptr<ToolPropsTrueFalseFn> pFn);

    std::shared_ptr<fc::Tool> GetTool() const { return m_pTool; }

    // The panel reads and writes these directly.
    Type m_eType = Spacer;
    QString m_sLabel;
    std::shared_ptr<ParamDynamicLabelSource> m_pLabelSource;
    int32_t m_nHeight = 15;
    QPointer<QWidget> m_pWidget;
    std::shared_ptr<fc::Tool> m_pTool;
    std::string m_sParamName;
    std::shared_ptr<ToolPropsTrueFalseFn> m_pEnabledFn;
};

/// An empty row of fixed height.
class ToolParamSpacer : public ToolParamWidget
{
public:
    explicit ToolParamSpacer(int nHeight);
};

/// A caption, with an optional second text at the right of the row.
class ToolParamLabel : public ToolParamWidget
{
public:
    ToolParamLabel(QString sLabel, QString sSecondText);

    QString m_sSecondText;
};

/// A check box of a boolean parameter, or of an alias; optionally with the
/// button that configures the symmetry plane, enabled exactly while checked.
class ToolParamToggleBox : public ToolParamWidget
{
public:
    ToolParamToggleBox(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel);

    /// Shows the value of the alias, else of the boolean parameter; nothing
    /// changes when neither has one.
    virtual void UpdateFromTool();
    /// Writes through the alias, else the boolean parameter.
    virtual void SetToolValue(bool bValue);
    virtual bool HasSymmetryButton() const { return m_bHasSymmetryButton; }
    virtual void SetHasSymmetryButton(bool bHas) { m_bHasSymmetryButton = bHas; }
    virtual void SetSymmetryButton(QWidget* pButton) { m_pSymmetryButton = pButton; }

    void SetAlias(std::shared_ptr<SimpleBooleanParamAlias> pAlias) { m_pAlias = std::move(pAlias); }

    bool m_bHasSymmetryButton = false;
    QPointer<QWidget> m_pSymmetryButton;
    std::shared_ptr<SimpleBooleanParamAlias> m_pAlias;

private:
    void EnableSymmetryButton(bool bEnable);
};

/// A slider bar of a float (or integer) parameter.
class ToolParamSliderBar : public ToolParamWidget
{
public:
    ToolParamSliderBar(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel);

    virtual void UpdateFromTool();
    virtual bool SetToolValue(float fValue);

    void SetRange(float fMin, float fMax);
    /// Wider limits for typed and set values; the track keeps the range.
    void SetShownRange(float fLow, float fHigh);
    void SetValueType(int nType) { m_nValueType = nType; }
    void SetUnits(bool bEnable, float fScale, std::string sText);
    void SetPrecision(int nPrecision) { m_nPrecision = nPrecision; }
    /// The slider bar made from this row takes ownership of the mapping.
    void SetValueMapping(QSliderBar::ValueMapping* pMapping) { m_pValueMapping = pMapping; }

    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
    bool m_bHasShownRange = false;
    float m_fShownMin = 0.0f;
    float m_fShownMax = 1.0f;
    int32_t m_nValueType = 0;
    bool m_bHasUnits = false;
    float m_fUnitsScale = 1.0f;
    int32_t m_nPrecision = 2;
    std::string m_sUnits;
    QSliderBar::ValueMapping* m_pValueMapping = nullptr;
    /// Snap points (value, tolerance) in the order added; builders append.
    std::vector<std::pair<double, double>> m_vSnapValues;
};

/// A drop-down of an integer parameter: each item is an id and its caption.
/// Ids need not be consecutive nor increasing; the drop-down keeps each item's
/// id with its row, so a row always writes and shows its own item.
class ToolParamModeSelection : public ToolParamWidget
{
public:
    ToolParamModeSelection(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel);

    /// Selects the row of the item whose id is the parameter's value; the
    /// selection stays when no item has it.
    virtual void UpdateFromTool();
    /// Writes the id of the item at the drop-down's row.
    virtual bool SetToolValue(int nRow);

    void AddItem(int nID, QString sText) { m_vItems.emplace_back(nID, std::move(sText)); }

    /// The drop-down row showing the first item with the id; -1 when none does.
    int FindRowOfID(int nID) const;
    /// The id of the item at the drop-down row; false when there is none.
    bool GetIDAtRow(int nRow, int& nID) const;

    std::vector<std::pair<int32_t, QString>> m_vItems;
};

/// A numeric entry of a float parameter, or of an alias, with an optional
/// suffix and a caption that may follow a label source.
class ToolParamTextEdit : public ToolParamWidget
{
public:
    ToolParamTextEdit(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel);

    virtual void UpdateFromTool();
    virtual bool SetToolValue(float fValue);

    void SetSuffix(bool bEnable, std::string sSuffix);
    void SetPrecision(int nPrecision) { m_nPrecision = nPrecision; }
    void SetAlias(std::shared_ptr<SimpleFloatParamAlias> pAlias) { m_pAlias = std::move(pAlias); }

    bool m_bHasSuffix = false;
    std::string m_sSuffix;
    int32_t m_nPrecision = 4;
    std::shared_ptr<SimpleFloatParamAlias> m_pAlias;
};
