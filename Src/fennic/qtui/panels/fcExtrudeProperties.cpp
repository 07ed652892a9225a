/*
 * Builds the extrusion settings panel and keeps it in step with one extrude tool in both
 * directions. User input runs from a widget signal through a slot to a setter of the tool, and the
 * tool's change signal runs back through UpdateWidgets to the widgets. These two paths form a
 * loop, which comes to rest once the shown and the stored values agree. The world scale read in
 * the constructor serves both to show the offset and to convert it back, so it has to be known
 * before a tool is bound.
 */
#include "qtui/panels/fcExtrudeProperties.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

#include "EditTools/ExtrudeTool.h"
#include "EditTools/IExtrude.h"
#include "SceneGraph/Scene.h"
#include "qtui/panels/OffsetPanelForm.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToggleBox.h"
#include "sys/UIStyle.h"

namespace {

/// Shows a stored value on a slider, unless the slider already shows it at
/// the tool's (single) precision.
void ShowValue(QSliderBar* pSlider, float fStored)
{
    // The slider works in double and the tool in float, so the slider's value is narrowed before
    // the comparison. A slider at 0.1 matches a stored 0.1f this way; compared as doubles they
    // would differ (0.1f is about 0.1000000015) and the slider would be set again for nothing.
    if (static_cast<float>(pSlider->mappedValue()) != fStored) {
        pSlider->setMappedValue(fStored);
    }
}

}  // namespace

// Plain pointers to the panel's widgets. Deleting the form frees this struct, not the widgets it
// points to.
struct fcExtrudeProperties::Form
{
    QPropertiesHeader* pHeader = nullptr;
    QExpandableWidget* pMainPanel = nullptr;
    QSliderBar* pOffsetSlider = nullptr;
    QSliderBar* pHardenSlider = nullptr;
    QSliderBar* pDensitySlider = nullptr;
    QLabel* pDirectionLabel = nullptr;
    QCustomCombobox* pDirectionCombo = nullptr;
    QLabel* pEndTypeLabel = nullptr;
    QCustomCombobox* pEndTypeCombo = nullptr;
    QToggleBox* pPreserveGroupsToggle = nullptr;
};

// The signals are connected before the ranges and styles are set. A change signal sent during that
// setup does no harm, because the slots ignore input while no tool is bound.
fcExtrudeProperties::fcExtrudeProperties(std::shared_ptr<fc::Scene> pScene, QWidget* pParent)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), false), m_pForm(new Form)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcExtrudeProperties"));
    }
    Form& f = *m_pForm;
    // MakeFrame also fills f.pHeader and f.pMainPanel, so it must run before the toggle is
    // parented to the main panel and before the title is set.
    QGridLayout* pGrid =
        OffsetPanelForm::MakeFrame(this, "fcExtrudePropertiesMainPanel", 0, 10, f.pHeader, f.pMainPanel);
    f.pOffsetSlider = OffsetPanelForm::MakeSlider(pGrid, 0, "offsetSlider", tr("Offset"));
    f.pHardenSlider = OffsetPanelForm::MakeSlider(pGrid, 1, "hardenSlider", tr("Harden"));
    f.pDensitySlider = OffsetPanelForm::MakeSlider(pGrid, 2, "densitySlider", tr("Density"));
    f.pDensitySlider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The order of these texts matters: a list's row number goes to the tool unchanged, so "X
    // Axis" is direction 2 and "Flat" is end type 1. The two lists take grid rows 3 and 4, which
    // is why the toggle below goes to row 5.
    OffsetPanelForm::MakeDirectionRows(
        pGrid, 3, {tr("Normal"), tr("Constant"), tr("X Axis"), tr("Y Axis"), tr("Z Axis")}, {tr("Offset"), tr("Flat")},
        f.pDirectionLabel, f.pDirectionCombo, f.pEndTypeLabel, f.pEndTypeCombo);
    f.pPreserveGroupsToggle = new QToggleBox(f.pMainPanel);
    f.pPreserveGroupsToggle->setObjectName(QStringLiteral("preserveGroupsToggle"));
    f.pPreserveGroupsToggle->setMinimumSize(0, 15);
    f.pPreserveGroupsToggle->setText(tr("Preserve Groups"));
    pGrid->addWidget(f.pPreserveGroupsToggle, 5, 0, 1, 2);

    connect(f.pOffsetSlider, &QSliderBar::valueChanged, this, &fcExtrudeProperties::offsetChanged);
    connect(f.pHardenSlider, &QSliderBar::valueChanged, this, &fcExtrudeProperties::hardenChanged);
    connect(f.pDensitySlider, &QSliderBar::valueChanged, this, &fcExtrudeProperties::densityChanged);
    connect(f.pDirectionCombo, &QCustomCombobox::currentIndexChanged, this, &fcExtrudeProperties::directionChanged);
    connect(f.pEndTypeCombo, &QCustomCombobox::currentIndexChanged, this, &fcExtrudeProperties::endtypeChanged);
    connect(f.pPreserveGroupsToggle, &QToggleBox::toggled, this, &fcExtrudeProperties::preserveGroupsChanged);
    for (QSliderBar* pSlider : {f.pOffsetSlider, f.pHardenSlider, f.pDensitySlider}) {
        connect(pSlider, &QSliderBar::editingFinished, this, &fcExtrudeProperties::interactionCompleted);
    }

    // Read before the offset slider is set up, which needs it, and kept for the conversions in
    // UpdateWidgets and offsetChanged.
    m_fWorldScale = OffsetPanelForm::WorldScale(pScene.get());
    OffsetPanelForm::SetUpOffsetSlider(f.pOffsetSlider, m_fWorldScale, OffsetPanelForm::UnitsText(pScene.get()));
    f.pHardenSlider->setRange(0.0, 1.0);
    f.pDensitySlider->setRange(0.0, 1.0);
    const QString sComboStyle = UIStyle::GetInstance()->GetComboBoxStyle();
    f.pDirectionCombo->setStyleSheet(sComboStyle);
    f.pEndTypeCombo->setStyleSheet(sComboStyle);
    f.pHeader->setTitle(tr("Extrusion"));
    RetranslateTexts();
}

// The form pointer is cleared first, so an UpdateWidgets or changeEvent call during the teardown
// finds null and does nothing. The connection is cut before the reference to the tool is dropped,
// since its callback holds a bare pointer to this panel.
fcExtrudeProperties::~fcExtrudeProperties()
{
    delete m_pForm;
    m_pForm = nullptr;
    m_ExtrudeConnection.Disconnect();
    m_pExtrude.reset();
}

// Sizes the offset track before the first UpdateWidgets, so the first offset is shown on the final
// track. A null tool is accepted and leaves the inputs disabled.
void fcExtrudeProperties::SetExtrude(std::shared_ptr<fc::IExtrude> pExtrude)
{
    m_pExtrude = std::move(pExtrude);
    if (m_pExtrude != nullptr) {
        m_ExtrudeConnection = m_pExtrude->GetExtrudeChangedSignal().Connect([this]() { UpdateWidgets(); });
    }
    // The extrude tool, or any settings face that also edits a selected area.
    if (auto* pTool = dynamic_cast<fc::ISelectedAreaManipulationTool*>(m_pExtrude.get())) {
        OffsetPanelForm::SizeOffsetTrack(m_pForm->pOffsetSlider, *pTool, m_fWorldScale);
    }
    UpdateWidgets();
}

// A setting the tool does not support is disabled and keeps the value it last showed; its getter
// is not called.
void fcExtrudeProperties::UpdateWidgets()
{
    if (m_pForm == nullptr) {
        return;
    }
    const Form& f = *m_pForm;
    fc::IExtrude* e = m_pExtrude.get();
    // Without an enabled tool the inputs are greyed out but their values stay as they are, so
    // nothing is written back to the tool.
    if (e == nullptr || !e->IsEnabled()) {
        for (QWidget* pWidget : std::initializer_list<QWidget*>{f.pOffsetSlider, f.pHardenSlider, f.pDensitySlider,
                                                                f.pDirectionCombo, f.pEndTypeCombo,
                                                                f.pPreserveGroupsToggle}) {
            pWidget->setEnabled(false);
        }
        return;
    }
    // Each step may write the shown value back and so re-enter this function
    // through the change signal; every step reads the tool afresh.
    f.pOffsetSlider->setEnabled(e->SupportsOffset());
    if (e->SupportsOffset()) {
        OffsetPanelForm::ShowOffset(f.pOffsetSlider, e->GetOffset(), m_fWorldScale);
    }
    f.pHardenSlider->setEnabled(e->SupportsHarden());
    if (e->SupportsHarden()) {
        ShowValue(f.pHardenSlider, e->GetHarden());
    }
    f.pDensitySlider->setEnabled(e->SupportsDensity());
    if (e->SupportsDensity()) {
        ShowValue(f.pDensitySlider, e->GetDensity());
    }
    f.pDirectionCombo->setEnabled(e->SupportsDirection());
    if (e->SupportsDirection()) {
        // A changed row can come back through directionChanged, which then also ends an edit on
        // the tool; the end-type list and the toggle work the same way.
        f.pDirectionCombo->setCurrentIndex(e->GetDirection());
    }
    f.pEndTypeCombo->setEnabled(e->SupportsEndType());
    if (e->SupportsEndType()) {
        f.pEndTypeCombo->setCurrentIndex(e->GetEndType());
    }
    f.pPreserveGroupsToggle->setEnabled(e->SupportsPreserveGroups());
    if (e->SupportsPreserveGroups()) {
        f.pPreserveGroupsToggle->setChecked(e->GetPreserveGroups());
    }
}

// Turns the shown world length back into the tool's scene length, the reverse of what ShowOffset
// is given. With a world scale of 2, a slider value of 5 is stored as 2.5. The scale must not be
// zero.
void fcExtrudeProperties::offsetChanged(double fValue)
{
    if (m_pExtrude != nullptr && m_pExtrude->SupportsOffset()) {
        m_pExtrude->SetOffset(static_cast<float>(fValue / m_fWorldScale));
    }
}

void fcExtrudeProperties::hardenChanged(double fValue)
{
    if (m_pExtrude != nullptr && m_pExtrude->SupportsHarden()) {
        m_pExtrude->SetHarden(static_cast<float>(fValue));
    }
}

void fcExtrudeProperties::densityChanged(double fValue)
{
    if (m_pExtrude != nullptr && m_pExtrude->SupportsDensity()) {
        m_pExtrude->SetDensity(static_cast<float>(fValue));
    }
}

// Picking a row is a whole edit in itself, so the edit is ended right after the write. The sliders
// instead wait for editingFinished, which keeps one drag from becoming many edits.
void fcExtrudeProperties::endtypeChanged(int nRow)
{
    if (m_pExtrude != nullptr && m_pExtrude->SupportsEndType()) {
        m_pExtrude->SetEndType(nRow);
        m_pExtrude->OnInteractionCompleted();
    }
}

void fcExtrudeProperties::directionChanged(int nRow)
{
    if (m_pExtrude != nullptr && m_pExtrude->SupportsDirection()) {
        m_pExtrude->SetDirection(nRow);
        m_pExtrude->OnInteractionCompleted();
    }
}

void fcExtrudeProperties::preserveGroupsChanged(bool bOn)
{
    if (m_pExtrude != nullptr && m_pExtrude->SupportsPreserveGroups()) {
        m_pExtrude->SetPreserveGroups(bOn);
        m_pExtrude->OnInteractionCompleted();
    }
}

// Shared by the three sliders. The value was already written by the slider's own slot, so this
// just closes the edit.
void fcExtrudeProperties::interactionCompleted()
{
    if (m_pExtrude != nullptr) {
        m_pExtrude->OnInteractionCompleted();
    }
}

// Called at the end of the constructor and again on a language change. It needs a live form, which
// changeEvent checks first.
void fcExtrudeProperties::RetranslateTexts()
{
    setWindowTitle(tr("Form"));
    m_pForm->pDirectionLabel->setText(tr("Direction"));
    m_pForm->pEndTypeLabel->setText(tr("EndType"));
}

void fcExtrudeProperties::changeEvent(QEvent* pEvent)
{
    QPropertiesPanelWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange && m_pForm != nullptr) {
        RetranslateTexts();
    }
}
