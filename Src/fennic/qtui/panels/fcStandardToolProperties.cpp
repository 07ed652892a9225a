/*
 * Builds a property panel for one tool out of a list of parameter specs and keeps its widgets and
 * the tool in step. SetTool, AddExtraParameterGroup and AddParamWidget only gather state; Finalize
 * then creates one row per spec and shows the current values. A user edit arrives in a slot, which
 * finds the spec through the sending widget, writes the value through it and notifies the
 * parameter set when the edit is complete. Changes in the other direction come through the
 * group-changed signal, which refreshes the rows with their signals blocked.
 */
#include "qtui/panels/fcStandardToolProperties.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>

#include "Core/Tool.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QNumericLineEditWithLabel.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToggleBox.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/UIManager.h"
#include "sys/UIStyle.h"

namespace {

/// Used until the style is initialised.
constexpr int kDefaultPanelWidth = 172;

// A style width of zero or less counts as not set and gives the default.
int PanelWidth()
{
    const int nWidth = UIStyle::GetInstance()->GetPropertiesPanelWidth();
    return nWidth > 0 ? nWidth : kDefaultPanelWidth;
}

// An empty family name means the style has no usable font, so Qt's default font is used instead.
QFont SmallFont()
{
    const QFont font = UIStyle::GetInstance()->GetSmallFont();
    return font.family().isEmpty() ? QFont() : font;
}

QWidget* MakeSpacer(QWidget* pParent, const ToolParamWidget& spec)
{
    auto* pSpacer = new QWidget(pParent);
    pSpacer->setFixedHeight(spec.m_nHeight);
    return pSpacer;
}

QWidget* MakeLabelRow(QWidget* pParent, const ToolParamLabel& spec)
{
    auto* pRow = new QWidget(pParent);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(1, 1, 1, 1);
    auto* pLabel = new QLabel(spec.m_sLabel, pRow);
    pLabel->setFont(SmallFont());
    pLayout->addWidget(pLabel);
    if (!spec.m_sSecondText.isEmpty()) {
        pLayout->addStretch();
        auto* pSecond = new QLabel(spec.m_sSecondText, pRow);
        // Two points smaller; the style's small font may be sized in pixels
        // (its point size then reads -1), so the same step is taken in pixels.
        QFont font = pLabel->font();
        if (font.pointSizeF() > 0.0) {
            // A 9 point label gives 7 points; a 2 point label is held at 1, because Qt rejects
            // sizes of zero or less.
            font.setPointSizeF(std::max(1.0, font.pointSizeF() - 2.0));
        } else if (font.pixelSize() > 0) {
            // A point is 1/72 inch, so at 96 DPI two points are 2.67 pixels, rounded to 3, and a
            // 12 pixel label gives 9 pixels.
            const int nStep = std::max(1, qRound(2.0 * pRow->logicalDpiY() / 72.0));
            font.setPixelSize(std::max(1, font.pixelSize() - nStep));
        }
        pSecond->setFont(font);
        pLayout->addWidget(pSecond);
    }
    return pRow;
}

// Optional settings are passed on only when the spec carries them; otherwise the bar keeps its own
// defaults. A value type outside 0 to 3 and a precision of 0 both count as not given.
QSliderBar* MakeSliderBar(QWidget* pParent, ToolParamSliderBar& spec)
{
    auto* pBar = new QSliderBar(pParent);
    pBar->setMinimumSize(0, spec.m_nHeight);
    pBar->setLabel(spec.m_sLabel);
    pBar->setRange(spec.m_fMin, spec.m_fMax);
    if (spec.m_bHasShownRange) {
        pBar->setVisibleRange(spec.m_fShownMin, spec.m_fShownMax);
    }
    if (spec.m_nValueType >= 0 && spec.m_nValueType <= 3) {
        pBar->setValueType(spec.m_nValueType);
    }
    if (spec.m_bHasUnits) {
        pBar->setUnitsScale(spec.m_fUnitsScale);
        pBar->setUnitsText(QString::fromStdString(spec.m_sUnits));
    }
    if (spec.m_pValueMapping != nullptr) {
        pBar->setValueMapping(spec.m_pValueMapping);
    }
    if (spec.m_nPrecision != 0) {
        pBar->setPrecision(spec.m_nPrecision);
    }
    // After the mapping, so that each snap value goes through it.
    for (const std::pair<double, double>& snap : spec.m_vSnapValues) {
        pBar->addSnapValue(snap.first, snap.second);
    }
    return pBar;
}

QCustomCombobox* MakeModeSelection(QWidget* pParent, const ToolParamModeSelection& spec)
{
    auto* pBox = new QCustomCombobox(pParent);
    pBox->setFont(SmallFont());
    pBox->setFixedSize(130, 24);
    // Items go in one by one, so the order of the spec matters. Ids 2, 0, 1 end up sorted: 2 lands
    // in row 0 of the empty list, 0 pushes it down to row 1, and 1 goes between them. Ids 0 and 5
    // take rows 0 and 1, so a row number and its id can differ, which is why the id is stored in
    // the item.
    for (const std::pair<int32_t, QString>& item : spec.m_vItems) {
        // The drop-down clamps the row to the end of its list; the id goes
        // with the row it ended in, whatever the order of the ids.
        const int nRow = std::min(std::max(item.first, 0), pBox->count());
        pBox->insertItem(item.second, nRow);
        if (QListWidgetItem* pItem = pBox->item(nRow)) {
            pItem->setData(Qt::UserRole, item.first);
        }
    }
    pBox->setCurrentIndex(0);
    return pBox;
}

QNumericLineEditWithLabel* MakeTextEdit(QWidget* pParent, const ToolParamTextEdit& spec)
{
    auto* pEntry = new QNumericLineEditWithLabel(pParent);
    pEntry->setMinimumSize(0, 15);
    pEntry->setLabelText(spec.m_sLabel);
    // The limits are those of float, since textEditValueChanged narrows the edited double to
    // float.
    pEntry->setRange(-FLT_MAX, FLT_MAX);
    pEntry->setValueType(0);
    if (spec.m_bHasSuffix) {
        pEntry->setSuffixText(QString::fromStdString(spec.m_sSuffix));
    }
    if (spec.m_nPrecision != 0) {
        pEntry->setPrecision(spec.m_nPrecision);
    }
    return pEntry;
}

}  // namespace

// The framed panel spends 2 pixels on each side on margins, and the unframed one is 4 pixels
// narrower, so the content is equally wide in both: 168 pixels for a panel width of 172.
fcStandardToolProperties::fcStandardToolProperties(QWidget* pParent, bool bFramed)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), bFramed), m_sTitle(QStringLiteral("header"))
{
    if (bFramed) {
        setFixedWidth(PanelWidth());
        setContentsMargins(2, 2, 2, 2);
    } else {
        setFixedWidth(PanelWidth() - 4);
    }
}

fcStandardToolProperties::~fcStandardToolProperties()
{
    // The connected lambda holds a plain pointer to this panel, so the connection must end before
    // the panel does.
    m_GroupChangedConnection.Disconnect();
    m_mapWidgetToParam.clear();
}

// Null is accepted and leaves the panel without a tool; updates, checkpoints and resets then
// return early. The widgets are not refreshed here, so new values appear with Finalize or the next
// matching group signal.
void fcStandardToolProperties::SetTool(std::shared_ptr<fc::Tool> pTool, const std::string& sGroupName)
{
    m_pTool = std::move(pTool);
    m_sGroupName = sGroupName;
    m_GroupChangedConnection.Disconnect();
    if (m_pTool != nullptr) {
        m_GroupChangedConnection = m_pTool->GetParameterSet()->m_GroupChangedSignal.Connect(
            [this](const std::string& sGroup) { OnParameterGroupChanged(sGroup); });
    }
}

// Changes in an extra group refresh the panel too, and the group is included in checkpoint
// notifications.
void fcStandardToolProperties::AddExtraParameterGroup(const std::string& sGroupName)
{
    m_vExtraGroups.push_back(sGroupName);
}

// Null specs are dropped here, which lets the later loops dereference each entry unchecked. Rows
// are created only in Finalize, so specs must be added before it.
void fcStandardToolProperties::AddParamWidget(std::shared_ptr<ToolParamWidget> pSpec)
{
    if (pSpec != nullptr) {
        m_vParamWidgets.push_back(std::move(pSpec));
    }
}

// Call this once, after the setup calls: a second call would create another header and set of
// rows, while a QWidget accepts just one layout. Rows must exist before UpdateWidgets can fill
// them.
void fcStandardToolProperties::Finalize(bool bStartCollapsed)
{
    BuildLayout(bStartCollapsed);
    UpdateWidgets();
}

void fcStandardToolProperties::BuildLayout(bool bStartCollapsed)
{
    // The constructor fixed the width, so only the height of 100 has an effect here.
    resize(180, 100);
    auto* pMainLayout = new QVBoxLayout(this);
    pMainLayout->setSpacing(0);
    pMainLayout->setObjectName(QStringLiteral("verticalLayout"));
    pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pMainLayout = pMainLayout;

    // The header is created even when it is not shown, because the collapse logic and the reset
    // signal depend on it.
    m_pHeader = new QPropertiesHeader(this);
    m_pHeader->setObjectName(QStringLiteral("header"));
    m_pHeader->setMinimumSize(0, 32);
    m_pHeader->setTitle(m_sTitle);
    m_pHeader->setSettingsButtonVisible(m_bShowSettingsButton);
    m_pHeader->setExpandButtonVisible(m_bShowExpandButton);
    m_pHeader->setIcon(m_sIconName, 22, 16);
    connect(m_pHeader, &QPropertiesHeader::resetToDefaults, this, &fcStandardToolProperties::resetToDefaults);
    if (m_bShowHeader) {
        m_pMainLayout->addWidget(m_pHeader);
    } else {
        // Outside the layout the header would otherwise be drawn over the rows at the panel's top
        // left corner.
        m_pHeader->hide();
    }

    m_pRowsWidget = new QWidget(this);
    m_pRowsWidget->setContentsMargins(0, 0, 0, 0);
    auto* pRowsLayout = new QVBoxLayout(m_pRowsWidget);
    pRowsLayout->setSpacing(4);
    pRowsLayout->setObjectName(QStringLiteral("verticalLayout1"));
    pRowsLayout->setContentsMargins(10, 8, 0, 8);
    m_pMainLayout->addWidget(m_pRowsWidget);
    // This must be connected before the toggle at the end of this method, or a panel that starts
    // collapsed would still show its rows.
    connect(m_pHeader, &QPropertiesHeader::expandToggled, m_pRowsWidget, &QWidget::setVisible);

    for (const std::shared_ptr<ToolParamWidget>& pSpec : m_vParamWidgets) {
        QWidget* pWidget = MakeRowWidget(*pSpec);
        pSpec->m_pWidget = pWidget;
        // The map is keyed by widget so that a slot can get from its sender to the spec. It shares
        // ownership of the spec, while the spec holds only a plain pointer to the widget.
        m_mapWidgetToParam[pWidget] = pSpec;
        const bool bLeftAligned =
            pSpec->m_eType == ToolParamWidget::SliderBar || pSpec->m_eType == ToolParamWidget::TextEdit;
        // The cast gives null for specs of other types, which then take one of the plain branches
        // below.
        auto* pToggle = dynamic_cast<ToolParamToggleBox*>(pSpec.get());
        if (pToggle != nullptr && pToggle->HasSymmetryButton()) {
            pWidget->setFixedSize(100, 15);
            // This layout has no parent until addLayout hands it to the rows layout; that call
            // also moves the toggle and the button under the rows widget, so they collapse with
            // the rest.
            auto* pRow = new QHBoxLayout();
            pRow->setContentsMargins(0, 0, 10, 0);
            pRow->addWidget(pWidget, 0, Qt::AlignLeft);
            auto* pButton = new QPushButton(this);
            pButton->setFlat(true);
            pButton->setFixedSize(15, 15);
            pButton->setIcon(QIcon(QStringLiteral(":/adv_settings_enabled2x.png")));
            pButton->setEnabled(false);
            pButton->setToolTip(tr("Configure symmetry plane"));
            pRow->addWidget(pButton, 0, Qt::AlignRight);
            pToggle->SetSymmetryButton(pButton);
            // The signal is pressed, not clicked, so the panel is requested on mouse down.
            connect(pButton, &QPushButton::pressed, fc::UIManager::GetInstance(),
                    &fc::UIManager::CreateSymmetryCustomPLaneToolPanel);
            pRowsLayout->addLayout(pRow);
        } else if (bLeftAligned) {
            // With an alignment given, the widget keeps its preferred width instead of stretching
            // across the row.
            pRowsLayout->addWidget(pWidget, 0, Qt::AlignLeft);
        } else {
            pRowsLayout->addWidget(pWidget);
        }
    }

    if (bStartCollapsed) {
        // This flips the header's state rather than setting it, so it relies on the header
        // starting out expanded.
        m_pHeader->toggleExpanded();
    }
    retranslateUi();
}

// The casts rely on m_eType matching the spec's real class. Signals are connected after a widget
// is configured, so initial ranges, items and selections never reach the tool. Labels and spacers
// send nothing, and an unknown type becomes a spacer.
QWidget* fcStandardToolProperties::MakeRowWidget(ToolParamWidget& spec)
{
    switch (spec.m_eType) {
    case ToolParamWidget::Label:
        return MakeLabelRow(this, static_cast<ToolParamLabel&>(spec));
    case ToolParamWidget::ToggleBox: {
        auto* pBox = new QToggleBox(this);
        pBox->setObjectName(spec.m_sLabel);
        pBox->setMinimumSize(0, spec.m_nHeight);
        pBox->setText(spec.m_sLabel);
        connect(pBox, &QToggleBox::toggled, this, &fcStandardToolProperties::widgetToggled);
        return pBox;
    }
    case ToolParamWidget::SliderBar: {
        QSliderBar* pBar = MakeSliderBar(this, static_cast<ToolParamSliderBar&>(spec));
        pBar->setObjectName(spec.m_sLabel);
        connect(pBar, &QSliderBar::valueChanged, this, &fcStandardToolProperties::sliderWidgetValueChanged);
        // Value changes are written to the tool as they come, but the checkpoint waits until
        // editing is finished.
        connect(pBar, &QSliderBar::editingFinished, this, &fcStandardToolProperties::interactionCompleted);
        return pBar;
    }
    case ToolParamWidget::ModeSelection: {
        QCustomCombobox* pBox = MakeModeSelection(this, static_cast<ToolParamModeSelection&>(spec));
        pBox->setObjectName(spec.m_sLabel);
        connect(pBox, &QCustomCombobox::currentIndexChanged, this,
                &fcStandardToolProperties::comboWidgetSelectionChanged);
        return pBox;
    }
    case ToolParamWidget::TextEdit: {
        QNumericLineEditWithLabel* pEntry = MakeTextEdit(this, static_cast<ToolParamTextEdit&>(spec));
        pEntry->setObjectName(spec.m_sLabel);
        connect(pEntry, &QNumericLineEditWithLabel::valueEdited, this,
                &fcStandardToolProperties::textEditValueChanged);
        connect(pEntry, &QNumericLineEditWithLabel::editingFinished, this,
                &fcStandardToolProperties::interactionCompleted);
        return pEntry;
    }
    case ToolParamWidget::Spacer:
    default:
        return MakeSpacer(this, spec);
    }
}

// Copies the tool's state into the rows; without a tool the rows stay as they are.
void fcStandardToolProperties::UpdateWidgets()
{
    if (m_pTool == nullptr) {
        return;
    }
    for (const std::shared_ptr<ToolParamWidget>& pSpec : m_vParamWidgets) {
        const bool bEnabled = pSpec->IsEnabled();
        QWidget* pWidget = pSpec->m_pWidget;
        if (pWidget != nullptr && pWidget->isEnabled() != bEnabled) {
            pWidget->setEnabled(bEnabled);
        }
        // Showing a value must not write it back into the tool.
        const QSignalBlocker blocker(pWidget);
        // The blocker lasts until the end of this loop pass, so it covers whichever update runs.
        // Without it, showing a toggle or a selection would also count as a finished user edit and
        // notify a checkpoint.
        switch (pSpec->m_eType) {
        case ToolParamWidget::ToggleBox:
            static_cast<ToolParamToggleBox&>(*pSpec).UpdateFromTool();
            break;
        case ToolParamWidget::SliderBar:
            static_cast<ToolParamSliderBar&>(*pSpec).UpdateFromTool();
            break;
        case ToolParamWidget::ModeSelection:
            static_cast<ToolParamModeSelection&>(*pSpec).UpdateFromTool();
            break;
        case ToolParamWidget::TextEdit:
            static_cast<ToolParamTextEdit&>(*pSpec).UpdateFromTool();
            break;
        default:
            break;
        }
    }
}

void fcStandardToolProperties::OnParameterGroupChanged(const std::string& sGroupName)
{
    if (sGroupName == m_sGroupName ||
        std::find(m_vExtraGroups.begin(), m_vExtraGroups.end(), sGroupName) != m_vExtraGroups.end()) {
        UpdateWidgets();
    }
}

// Works only inside a slot called through a signal, since sender() is null otherwise and the
// lookup then fails. The type check is what makes the static_cast valid. The result may be null,
// and the map still owns it.
template <class Spec>
Spec* fcStandardToolProperties::SenderSpec(int nType) const
{
    const auto found = m_mapWidgetToParam.find(sender());
    if (found == m_mapWidgetToParam.end() || found->second->m_eType != nType) {
        return nullptr;
    }
    return static_cast<Spec*>(found->second.get());
}

void fcStandardToolProperties::widgetToggled(bool bEnable)
{
    if (auto* pSpec = SenderSpec<ToolParamToggleBox>(ToolParamWidget::ToggleBox)) {
        // One click is a whole edit, so the checkpoint follows at once; the value has to be
        // written first for the checkpoint to include it.
        pSpec->SetToolValue(bEnable);
        interactionCompleted();
    }
}

void fcStandardToolProperties::sliderWidgetValueChanged(double fValue)
{
    if (auto* pSpec = SenderSpec<ToolParamSliderBar>(ToolParamWidget::SliderBar)) {
        pSpec->SetToolValue(static_cast<float>(fValue));
    }
}

void fcStandardToolProperties::comboWidgetSelectionChanged(int nSelectedIndex)
{
    if (auto* pSpec = SenderSpec<ToolParamModeSelection>(ToolParamWidget::ModeSelection)) {
        pSpec->SetToolValue(nSelectedIndex);
        interactionCompleted();
    }
}

void fcStandardToolProperties::textEditValueChanged(double fValue)
{
    if (auto* pSpec = SenderSpec<ToolParamTextEdit>(ToolParamWidget::TextEdit)) {
        pSpec->SetToolValue(static_cast<float>(fValue));
    }
}

// Called by the toggle and selection slots, and connected directly to editingFinished of sliders
// and text edits. It does not use the sender, so both routes work.
void fcStandardToolProperties::interactionCompleted()
{
    if (m_pTool == nullptr) {
        return;
    }
    fc::ToolParameterSet* pSet = m_pTool->GetParameterSet();
    pSet->NotifyPotentialStateCheckpoint(m_sGroupName);
    for (const std::string& sGroup : m_vExtraGroups) {
        pSet->NotifyPotentialStateCheckpoint(sGroup);
    }
}

void fcStandardToolProperties::resetToDefaults()
{
    if (m_pTool == nullptr) {
        return;
    }
    fc::ToolParameterSet* pSet = m_pTool->GetParameterSet();
    // Only the main group is reset; the extra groups just get a checkpoint notification. The rows
    // are not refreshed here but through OnParameterGroupChanged, when the set signals a change.
    pSet->ResetToDefaults(m_sGroupName);
    for (const std::string& sGroup : m_vExtraGroups) {
        pSet->NotifyPotentialStateCheckpoint(sGroup);
    }
}

// Runs once at the end of BuildLayout and again on each language change.
void fcStandardToolProperties::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("fcStandardToolProperties", "Form"));
}

void fcStandardToolProperties::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
}
