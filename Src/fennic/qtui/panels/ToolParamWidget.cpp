/*
 * Carries values between a tool's parameter set and the widgets of its panel rows. Each refresh
 * casts m_pWidget to the kind of widget the row expects, reads the value through the alias or else
 * the parameter set, and shows it; SetToolValue goes the other way and works without a widget. The
 * base class declares neither method, so a caller needs the concrete row type, which m_eType
 * names. A missing tool, widget or parameter ends in no change or a false result. The setters only
 * store settings.
 */
#include "qtui/panels/ToolParamWidget.h"

#include <QListWidgetItem>
#include <QVariant>

#include "Core/Tool.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/widgets/QToggleBox.h"
#include "qtui/panels/ToolParamAlias.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"

namespace {

const char* const kNoLabel = "NoLabel";
const char* const kUnknownKey = "unknown";

/// The drop-down keeps each item's id in this role of its row.
const int kItemIDRole = Qt::UserRole;

// Gives null for a null tool, so callers test one pointer for both cases. The result is not owned
// and is meant for use within the call, while m_pTool holds the tool.
fc::ToolParameterSet* ParameterSetOf(const std::shared_ptr<fc::Tool>& pTool)
{
    return pTool != nullptr ? pTool->GetParameterSet() : nullptr;
}

}  // namespace

// ---- ToolParamWidget ------------------------------------------------------------------------

ToolParamWidget::ToolParamWidget() : m_sLabel(QString::fromLatin1(kNoLabel)), m_sParamName(kUnknownKey) {}

ToolParamWidget::ToolParamWidget(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel)
    : m_sLabel(std::move(sLabel)), m_pTool(std::move(pTool)), m_sParamName(std::move(sParamName))
{
}

ToolParamWidget::~ToolParamWidget() = default;

void ToolParamWidget::SetLabelSource(std::shared_ptr<ParamDynamicLabelSource> pSource)
{
    m_pLabelSource = std::move(pSource);
}

// The predicate is also asked when m_pTool is null, so every ToolPropsTrueFalseFn has to cope with
// a null tool itself.
bool ToolParamWidget::IsEnabled() const { return m_pEnabledFn == nullptr || m_pEnabledFn->Evaluate(m_pTool); }

void ToolParamWidget::SetEnabledFn(std::shared_ptr<ToolPropsTrueFalseFn> pFn) { m_pEnabledFn = std::move(pFn); }

// ---- ToolParamSpacer, ToolParamLabel -----------------------------------------------------------

ToolParamSpacer::ToolParamSpacer(int nHeight)
{
    m_eType = Spacer;
    m_nHeight = nHeight;
}

ToolParamLabel::ToolParamLabel(QString sLabel, QString sSecondText) : m_sSecondText(std::move(sSecondText))
{
    m_eType = Label;
    m_sLabel = std::move(sLabel);
}

// ---- ToolParamToggleBox --------------------------------------------------------------------------

ToolParamToggleBox::ToolParamToggleBox(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel)
    : ToolParamWidget(std::move(pTool), std::move(sParamName), std::move(sLabel))
{
    m_eType = ToggleBox;
}

void ToolParamToggleBox::UpdateFromTool()
{
    // The cast gives null before the panel has set a widget, after Qt has deleted it (QPointer
    // clears itself) and for a widget of another class, so one test covers all three.
    auto* pBox = qobject_cast<QToggleBox*>(m_pWidget.data());
    if (pBox == nullptr) {
        return;
    }
    // Starts from the shown state because an alias may leave bValue untouched, as
    // TransformWidgetSnapToggleAlias does for an inactive tool; the setChecked below then changes
    // nothing.
    bool bValue = pBox->isChecked();
    if (m_pAlias != nullptr) {
        m_pAlias->GetValue(m_pTool, m_sParamName, bValue);
    } else if (fc::ToolParameterSet* pSet = ParameterSetOf(m_pTool)) {
        pSet->GetBooleanValue(m_sParamName, bValue);
    }
    pBox->setChecked(bValue);
    // The panel refreshes with the box's signals blocked, so the button
    // follows the shown state here rather than through SetToolValue.
    EnableSymmetryButton(bValue);
}

void ToolParamToggleBox::SetToolValue(bool bValue)
{
    if (m_pAlias != nullptr) {
        m_pAlias->SetValue(m_pTool, m_sParamName, bValue);
    } else if (fc::ToolParameterSet* pSet = ParameterSetOf(m_pTool)) {
        pSet->SetBooleanValue(m_sParamName, bValue);
    }
    // Follows the requested value; nothing is read back from the tool here.
    EnableSymmetryButton(bValue);
}

void ToolParamToggleBox::EnableSymmetryButton(bool bEnable)
{
    // The flag says the row should have the button, the pointer whether one exists now; it is null
    // until SetSymmetryButton and again once Qt deletes the button.
    if (m_bHasSymmetryButton && m_pSymmetryButton != nullptr) {
        m_pSymmetryButton->setEnabled(bEnable);
    }
}

// ---- ToolParamSliderBar --------------------------------------------------------------------------

ToolParamSliderBar::ToolParamSliderBar(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel)
    : ToolParamWidget(std::move(pTool), std::move(sParamName), std::move(sLabel))
{
    m_eType = SliderBar;
}

void ToolParamSliderBar::UpdateFromTool()
{
    auto* pBar = qobject_cast<QSliderBar*>(m_pWidget.data());
    fc::ToolParameterSet* pSet = ParameterSetOf(m_pTool);
    float fValue = 0.0f;
    // fValue reaches the bar only after a successful read; otherwise the initial 0 would be shown
    // as if it were the parameter's value.
    if (pBar != nullptr && pSet != nullptr && pSet->GetFloatValue(m_sParamName, fValue)) {
        pBar->setMappedValue(fValue);
    }
}

bool ToolParamSliderBar::SetToolValue(float fValue)
{
    fc::ToolParameterSet* pSet = ParameterSetOf(m_pTool);
    return pSet != nullptr && pSet->SetFloatValue(m_sParamName, fValue);
}

void ToolParamSliderBar::SetRange(float fMin, float fMax)
{
    m_fMin = fMin;
    m_fMax = fMax;
}

void ToolParamSliderBar::SetShownRange(float fLow, float fHigh)
{
    // The flag is needed because the default limits 0 and 1 are themselves a valid range and
    // cannot mark "not set".
    m_bHasShownRange = true;
    m_fShownMin = fLow;
    m_fShownMax = fHigh;
}

void ToolParamSliderBar::SetUnits(bool bEnable, float fScale, std::string sText)
{
    // The scale and text are stored even when bEnable is false, so m_bHasUnits has to be tested
    // before they are used.
    m_bHasUnits = bEnable;
    m_fUnitsScale = fScale;
    m_sUnits = std::move(sText);
}

// ---- ToolParamModeSelection ----------------------------------------------------------------------

ToolParamModeSelection::ToolParamModeSelection(std::shared_ptr<fc::Tool> pTool, std::string sParamName,
                                               QString sLabel)
    : ToolParamWidget(std::move(pTool), std::move(sParamName), std::move(sLabel))
{
    m_eType = ModeSelection;
}

void ToolParamModeSelection::UpdateFromTool()
{
    auto* pBox = qobject_cast<QCustomCombobox*>(m_pWidget.data());
    fc::ToolParameterSet* pSet = ParameterSetOf(m_pTool);
    int nValue = 0;
    if (pBox == nullptr || pSet == nullptr || !pSet->GetIntValue(m_sParamName, nValue)) {
        return;
    }
    // The parameter holds an id, not a row. With the items (5, A) and (2, B), the value 2 selects
    // row 1, and picking row 0 writes 5 through SetToolValue.
    const int nRow = FindRowOfID(nValue);
    if (nRow >= 0) {
        pBox->setCurrentIndex(nRow);
    }
}

bool ToolParamModeSelection::SetToolValue(int nRow)
{
    fc::ToolParameterSet* pSet = ParameterSetOf(m_pTool);
    int nID = 0;
    // The order matters: nID is filled by GetIDAtRow before SetIntValue uses it, and a row without
    // an id stops the write, so the initial 0 is never stored.
    return pSet != nullptr && GetIDAtRow(nRow, nID) && pSet->SetIntValue(m_sParamName, nID);
}

int ToolParamModeSelection::FindRowOfID(int nID) const
{
    if (auto* pBox = qobject_cast<QCustomCombobox*>(m_pWidget.data())) {
        for (int nRow = 0; nRow < pBox->count(); ++nRow) {
            const QListWidgetItem* pItem = pBox->item(nRow);
            if (pItem != nullptr && pItem->data(kItemIDRole) == QVariant(nID)) {
                return nRow;
            }
        }
        // Does not fall back to m_vItems: once the drop-down exists its own rows decide, and an
        // index into the list need not be one of them.
        return -1;
    }
    // Without a drop-down the position in m_vItems stands for the row. With duplicate ids the
    // first one wins, as in the loop above.
    for (size_t k = 0; k < m_vItems.size(); ++k) {
        if (m_vItems[k].first == nID) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

bool ToolParamModeSelection::GetIDAtRow(int nRow, int& nID) const
{
    if (auto* pBox = qobject_cast<QCustomCombobox*>(m_pWidget.data())) {
        const QListWidgetItem* pItem = pBox->item(nRow);
        // toInt on an invalid QVariant returns 0, which could be a real id, so a row that carries
        // no id is refused before the conversion.
        if (pItem == nullptr || !pItem->data(kItemIDRole).isValid()) {
            return false;
        }
        nID = pItem->data(kItemIDRole).toInt();
        return true;
    }
    // Indexing the vector is unchecked, so the row is tested here, negative values first, before
    // the cast to size_t. On false, nID keeps the caller's value.
    if (nRow < 0 || nRow >= static_cast<int>(m_vItems.size())) {
        return false;
    }
    nID = m_vItems[static_cast<size_t>(nRow)].first;
    return true;
}

// ---- ToolParamTextEdit ---------------------------------------------------------------------------

ToolParamTextEdit::ToolParamTextEdit(std::shared_ptr<fc::Tool> pTool, std::string sParamName, QString sLabel)
    : ToolParamWidget(std::move(pTool), std::move(sParamName), std::move(sLabel))
{
    m_eType = TextEdit;
}

void ToolParamTextEdit::UpdateFromTool()
{
    auto* pEntry = qobject_cast<QNumericLineEditWithLabel*>(m_pWidget.data());
    if (pEntry == nullptr) {
        return;
    }
    float fValue = static_cast<float>(pEntry->value());
    // An alias returns no success flag, so bRead stays true for it; if it wrote nothing, the entry
    // gets its own value back. Only a failed read from the parameter set skips the update.
    bool bRead = true;
    if (m_pAlias != nullptr) {
        m_pAlias->GetValue(m_pTool, m_sParamName, fValue);
    } else if (fc::ToolParameterSet* pSet = ParameterSetOf(m_pTool)) {
        bRead = pSet->GetFloatValue(m_sParamName, fValue);
    }
    if (bRead) {
        pEntry->updateValue(fValue);
    }
    if (m_pLabelSource != nullptr) {
        std::string sText;
        m_pLabelSource->GetLabel(m_pTool, sText);
        const QString sLabel = QString::fromStdString(sText);
        // The caption is asked for at each refresh, but the widget is touched only when the text
        // differs from the last one kept in m_sLabel.
        if (sLabel != m_sLabel) {
            m_sLabel = sLabel;
            pEntry->setLabelText(m_sLabel);
        }
    }
}

bool ToolParamTextEdit::SetToolValue(float fValue)
{
    if (m_pAlias != nullptr) {
        m_pAlias->SetValue(m_pTool, m_sParamName, fValue);
        // True means the value was handed to the alias, not that the tool changed: the alias's
        // SetValue reports nothing.
        return true;
    }
    fc::ToolParameterSet* pSet = ParameterSetOf(m_pTool);
    return pSet != nullptr && pSet->SetFloatValue(m_sParamName, fValue);
}

void ToolParamTextEdit::SetSuffix(bool bEnable, std::string sSuffix)
{
    m_bHasSuffix = bEnable;
    m_sSuffix = std::move(sSuffix);
}
