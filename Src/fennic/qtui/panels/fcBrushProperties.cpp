#include "qtui/panels/fcBrushProperties.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrushTools/IBrush.h"
#include "qtui/UIManager.h"
#include "qtui/panels/BrushPanelForm.h"
#include "qtui/panels/BrushSizeValueMapping.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToggleBox.h"

namespace {

/// Shows a stored value on a slider, unless the slider already shows it at
/// the brush's (single) precision: the value the slider would send back is
/// then the stored one, and moving the knob to it would only echo it.
void ShowValue(QSliderBar* pSlider, float fStored)
{
    if (static_cast<float>(pSlider->mappedValue()) != fStored) {
        pSlider->setMappedValue(fStored);
    }
}

}  // namespace

struct fcBrushProperties::Form
{
    QPropertiesHeader* pHeader = nullptr;
    QExpandableWidget* pMainPanel = nullptr;
    QVBoxLayout* pRowsLayout = nullptr;
    QSliderBar* pStrengthSlider = nullptr;
    QSliderBar* pSizeSlider = nullptr;
    QSliderBar* pSpacingSlider = nullptr;
    QSliderBar* pLazynessSlider = nullptr;
    QToggleBox* pSymmetryToggle = nullptr;
    QPushButton* pSymmetryCustomPlaneBtn = nullptr;
    QToggleBox* pFlowToggle = nullptr;
    QToggleBox* pAlignToggle = nullptr;
};

fcBrushProperties::fcBrushProperties(QWidget* pParent)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), true), m_pForm(new Form)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcBrushProperties"));
    }
    Form& f = *m_pForm;
    BrushPanelForm::MakeFrame(this, "fcBrushPropertiesMainPanel", f.pHeader, f.pMainPanel, f.pRowsLayout);
    f.pStrengthSlider = BrushPanelForm::MakeSlider(f.pRowsLayout, "strengthSlider", tr("Strength"), 22);
    f.pSizeSlider = BrushPanelForm::MakeSlider(f.pRowsLayout, "sizeSlider", tr("Size"), 22);
    f.pSpacingSlider = BrushPanelForm::MakeSlider(f.pRowsLayout, "spacingSlider", tr("Spacing"), 22);
    f.pLazynessSlider = BrushPanelForm::MakeSlider(f.pRowsLayout, "lazynessSlider", tr("Lazyness"), 22);
    BrushPanelForm::MakeSymmetryRow(f.pRowsLayout, tr("Symmetry"), f.pSymmetryToggle, f.pSymmetryCustomPlaneBtn);
    f.pFlowToggle = BrushPanelForm::MakeToggle(f.pRowsLayout, "flowToggle", tr("Flow"));
    f.pAlignToggle = BrushPanelForm::MakeToggle(f.pRowsLayout, "alignToggle", tr("AlignToStroke"));

    connect(f.pHeader, &QPropertiesHeader::expandToggled, f.pMainPanel, &QExpandableWidget::toggled);
    connect(f.pStrengthSlider, &QSliderBar::valueChanged, this, &fcBrushProperties::strengthChanged);
    connect(f.pSizeSlider, &QSliderBar::valueChanged, this, &fcBrushProperties::sizeChanged);
    connect(f.pSpacingSlider, &QSliderBar::valueChanged, this, &fcBrushProperties::spacingChanged);
    connect(f.pLazynessSlider, &QSliderBar::valueChanged, this, &fcBrushProperties::lazynessChanged);
    for (QSliderBar* pSlider : {f.pStrengthSlider, f.pSizeSlider, f.pSpacingSlider, f.pLazynessSlider}) {
        connect(pSlider, &QSliderBar::editingFinished, this, &fcBrushProperties::interactionCompleted);
    }
    connect(f.pSymmetryToggle, &QToggleBox::toggled, this, &fcBrushProperties::symmetryChanged);
    connect(f.pFlowToggle, &QToggleBox::toggled, this, &fcBrushProperties::flowChanged);
    connect(f.pAlignToggle, &QToggleBox::toggled, this, &fcBrushProperties::alignChanged);
    connect(f.pSymmetryCustomPlaneBtn, &QPushButton::pressed, this, &fcBrushProperties::advSettingBtnClicked);

    setFixedWidth(BrushPanelForm::PanelWidth());
    // The size mapping resets the slider's range to 0..1.
    f.pSizeSlider->setValueMapping(new BrushSizeValueMapping(0.0001, 0.5));
    f.pHeader->setTitle(tr("Properties"));
    setWindowTitle(tr("Form"));

    connect(f.pHeader, &QPropertiesHeader::resetToDefaults, this, &fcBrushProperties::resetToDefaults);
}

fcBrushProperties::~fcBrushProperties()
{
    delete m_pForm;
    m_pForm = nullptr;
    m_BrushConnection.Disconnect();
    m_pBrush.reset();
}

void fcBrushProperties::SetBrush(std::shared_ptr<fc::IBrush> pBrush)
{
    m_pBrush = std::move(pBrush);
    if (m_pBrush != nullptr) {
        m_BrushConnection = m_pBrush->GetBrushChangedSignal().Connect([this]() { UpdateWidgets(); });
    }
    UpdateWidgets();
}

void fcBrushProperties::UpdateWidgets()
{
    if (m_pForm == nullptr) {
        return;
    }
    const Form& f = *m_pForm;
    fc::IBrush* b = m_pBrush.get();
    if (b == nullptr || !b->IsEnabled()) {
        for (QWidget* pWidget : std::initializer_list<QWidget*>{
                 f.pStrengthSlider, f.pSizeSlider, f.pSpacingSlider, f.pLazynessSlider, f.pSymmetryToggle,
                 f.pFlowToggle, f.pAlignToggle, f.pSymmetryCustomPlaneBtn}) {
            pWidget->setEnabled(false);
        }
        return;
    }
    // Each Set... below may write the shown value back and so re-enter this
    // function through the brush's change signal; every step reads the brush
    // afresh.
    f.pStrengthSlider->setEnabled(b->SupportsStrength());
    if (b->SupportsStrength()) {
        ShowValue(f.pStrengthSlider, b->GetStrength());
    }
    f.pSizeSlider->setEnabled(b->SupportsSize());
    if (b->SupportsSize()) {
        ShowValue(f.pSizeSlider, b->GetSize());
    }
    f.pSpacingSlider->setEnabled(b->SupportsSpacing());
    if (b->SupportsSpacing()) {
        ShowValue(f.pSpacingSlider, b->GetSpacing());
    }
    f.pSymmetryToggle->setEnabled(b->SupportsSymmetry());
    if (b->SupportsSymmetry()) {
        f.pSymmetryToggle->setChecked(b->GetSymmetry());
    }
    f.pSymmetryCustomPlaneBtn->setEnabled(b->SupportsSymmetry() && b->GetSymmetry());
    f.pFlowToggle->setEnabled(b->SupportsFlow());
    if (b->SupportsFlow()) {
        f.pFlowToggle->setChecked(b->GetFlow());
    }
    f.pAlignToggle->setEnabled(b->SupportsAlignToStroke());
    if (b->SupportsAlignToStroke()) {
        f.pAlignToggle->setChecked(b->GetAlignToStroke());
    }
    f.pLazynessSlider->setEnabled(b->SupportsLazyness());
    if (b->SupportsLazyness()) {
        ShowValue(f.pLazynessSlider, b->GetLazyness());
    }
}

void fcBrushProperties::strengthChanged(double fValue)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsStrength()) {
        m_pBrush->SetStrength(static_cast<float>(fValue));
    }
}

void fcBrushProperties::sizeChanged(double fValue)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsSize()) {
        m_pBrush->SetSize(static_cast<float>(fValue));
    }
}

void fcBrushProperties::spacingChanged(double fValue)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsSpacing()) {
        m_pBrush->SetSpacing(static_cast<float>(fValue));
    }
}

void fcBrushProperties::advSettingBtnClicked() { fc::UIManager::GetInstance()->CreateSymmetryCustomPLaneToolPanel(); }

void fcBrushProperties::symmetryChanged(bool bOn)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsSymmetry()) {
        m_pBrush->SetSymmetry(bOn);
        m_pBrush->OnInteractionCompleted();
    }
}

void fcBrushProperties::flowChanged(bool bOn)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsFlow()) {
        m_pBrush->SetFlow(bOn);
        m_pBrush->OnInteractionCompleted();
    }
}

void fcBrushProperties::alignChanged(bool bOn)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsAlignToStroke()) {
        m_pBrush->SetAlignToStroke(bOn);
        m_pBrush->OnInteractionCompleted();
    }
}

void fcBrushProperties::lazynessChanged(double fValue)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsLazyness()) {
        m_pBrush->SetLazyness(static_cast<float>(fValue));
    }
}

void fcBrushProperties::interactionCompleted()
{
    if (m_pBrush != nullptr) {
        m_pBrush->OnInteractionCompleted();
    }
}

void fcBrushProperties::resetToDefaults()
{
    if (m_pBrush != nullptr) {
        m_pBrush->ResetToDefaults();
    }
}

void fcBrushProperties::changeEvent(QEvent* pEvent)
{
    QPropertiesPanelWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Form"));
    }
}
