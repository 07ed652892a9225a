#include "qtui/panels/fcVolBrushProperties.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrushTools/IVolBrush.h"
#include "qtui/UIManager.h"
#include "qtui/panels/BrushPanelForm.h"
#include "qtui/panels/BrushSizeValueMapping.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToggleBox.h"

namespace {

/// The depth slider shows depth x 100 within this bound, whole numbers only.
constexpr double DepthTrackBound = 50.0;
constexpr double DepthSnapTolerance = 5.0;
/// QSliderBar's whole-number value kind.
constexpr int IntegerValueType = 3;


/// Shows a stored value on a slider, unless the slider already shows it at
/// the brush's (single) precision: the value the slider would send back is
/// then the stored one, and moving the knob to it would only echo it.
void ShowValue(QSliderBar* pSlider, float fStored)
{
    if (static_cast<float>(pSlider->mappedValue()) != fStored) {
        pSlider->setMappedValue(fStored);
    }
}

/// The depth slider sends its whole-number value / 100.
float DepthOf(const QSliderBar* pSlider) { return static_cast<float>(pSlider->roundedValue()) / 100.0f; }

}  // namespace

struct fcVolBrushProperties::Form
{
    QPropertiesHeader* pHeader = nullptr;
    QExpandableWidget* pMainPanel = nullptr;
    QVBoxLayout* pRowsLayout = nullptr;
    QSliderBar* pStrengthSlider = nullptr;
    QSliderBar* pSizeSlider = nullptr;
    QSliderBar* pDepthSlider = nullptr;
    QSliderBar* pLazynessSlider = nullptr;
    QToggleBox* pSymmetryToggle = nullptr;
    QPushButton* pSymmetryCustomPlaneBtn = nullptr;
    QToggleBox* pFlowToggle = nullptr;
    QToggleBox* pVolumetricToggle = nullptr;
    QToggleBox* pSnapToggle = nullptr;
};

fcVolBrushProperties::fcVolBrushProperties(QWidget* pParent)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), true), m_pForm(new Form)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcVolBrushProperties"));
    }
    Form& f = *m_pForm;
    BrushPanelForm::MakeFrame(this, "fcVolBrushPropertiesMainPanel", f.pHeader, f.pMainPanel, f.pRowsLayout);
    f.pStrengthSlider = BrushPanelForm::MakeSlider(f.pRowsLayout, "strengthSlider", tr("Strength"), 15);
    f.pSizeSlider = BrushPanelForm::MakeSlider(f.pRowsLayout, "sizeSlider", tr("Size"), 15);
    f.pDepthSlider = BrushPanelForm::MakeSlider(f.pRowsLayout, "depthSlider", tr("Depth"), 15);
    f.pLazynessSlider = BrushPanelForm::MakeSlider(f.pRowsLayout, "lazynessSlider", tr("Lazyness"), 15);
    BrushPanelForm::MakeSymmetryRow(f.pRowsLayout, tr("Symmetry"), f.pSymmetryToggle, f.pSymmetryCustomPlaneBtn);
    f.pFlowToggle = BrushPanelForm::MakeToggle(f.pRowsLayout, "flowToggle", tr("Flow"));
    f.pVolumetricToggle = BrushPanelForm::MakeToggle(f.pRowsLayout, "volumetricToggle", tr("Volumetric"));
    f.pSnapToggle = BrushPanelForm::MakeToggle(f.pRowsLayout, "snapToggle", tr("SymSnap"));

    connect(f.pHeader, &QPropertiesHeader::expandToggled, f.pMainPanel, &QExpandableWidget::toggled);
    connect(f.pStrengthSlider, &QSliderBar::valueChanged, this, &fcVolBrushProperties::strengthChanged);
    connect(f.pSizeSlider, &QSliderBar::valueChanged, this, &fcVolBrushProperties::sizeChanged);
    connect(f.pDepthSlider, &QSliderBar::valueChanged, this, &fcVolBrushProperties::depthChanged);
    connect(f.pLazynessSlider, &QSliderBar::valueChanged, this, &fcVolBrushProperties::lazynessChanged);
    for (QSliderBar* pSlider : {f.pStrengthSlider, f.pSizeSlider, f.pDepthSlider, f.pLazynessSlider}) {
        connect(pSlider, &QSliderBar::editingFinished, this, &fcVolBrushProperties::interactionCompleted);
    }
    connect(f.pSymmetryToggle, &QToggleBox::toggled, this, &fcVolBrushProperties::symmetryChanged);
    connect(f.pVolumetricToggle, &QToggleBox::toggled, this, &fcVolBrushProperties::volumetricChanged);
    connect(f.pSnapToggle, &QToggleBox::toggled, this, &fcVolBrushProperties::snappingChanged);
    connect(f.pFlowToggle, &QToggleBox::toggled, this, &fcVolBrushProperties::flowChanged);
    connect(f.pSymmetryCustomPlaneBtn, &QPushButton::pressed, this, &fcVolBrushProperties::advSettingBtnClicked);

    setFixedWidth(BrushPanelForm::PanelWidth());
    f.pSizeSlider->setValueMapping(new BrushSizeValueMapping(0.0001, 0.5));
    f.pDepthSlider->setRange(-DepthTrackBound, DepthTrackBound);
    f.pDepthSlider->addSnapValue(0.0, DepthSnapTolerance);
    f.pDepthSlider->setValueType(IntegerValueType);
    f.pHeader->setTitle(tr("Properties"));
    setWindowTitle(tr("Form"));

    connect(f.pHeader, &QPropertiesHeader::resetToDefaults, this, &fcVolBrushProperties::resetToDefaults);
}

fcVolBrushProperties::~fcVolBrushProperties()
{
    delete m_pForm;
    m_pForm = nullptr;
    m_BrushConnection.Disconnect();
    m_pBrush.reset();
}

void fcVolBrushProperties::SetVolBrush(std::shared_ptr<fc::IVolBrush> pBrush)
{
    m_pBrush = std::move(pBrush);
    if (m_pBrush != nullptr) {
        m_BrushConnection = m_pBrush->GetBrushChangedSignal().Connect([this]() { UpdateWidgets(); });
    }
    UpdateWidgets();
}

void fcVolBrushProperties::UpdateWidgets()
{
    if (m_pForm == nullptr) {
        return;
    }
    const Form& f = *m_pForm;
    fc::IVolBrush* b = m_pBrush.get();
    if (b == nullptr || !b->IsEnabled()) {
        for (QWidget* pWidget : std::initializer_list<QWidget*>{
                 f.pStrengthSlider, f.pSizeSlider, f.pDepthSlider, f.pLazynessSlider, f.pSymmetryToggle,
                 f.pVolumetricToggle, f.pSnapToggle, f.pFlowToggle, f.pSymmetryCustomPlaneBtn}) {
            pWidget->setEnabled(false);
        }
        return;
    }
    // A shown value may be written back and re-enter this function through
    // the brush's change signal; every step reads the brush afresh.
    f.pStrengthSlider->setEnabled(b->SupportsStrength());
    if (b->SupportsStrength()) {
        ShowValue(f.pStrengthSlider, b->GetStrength());
    }
    f.pSizeSlider->setEnabled(b->SupportsSize());
    if (b->SupportsSize()) {
        ShowValue(f.pSizeSlider, b->GetSize());
    }
    f.pDepthSlider->setEnabled(b->SupportsDepth());
    if (b->SupportsDepth()) {
        if (DepthOf(f.pDepthSlider) != b->GetDepth()) {
            f.pDepthSlider->setMappedValue(b->GetDepth() * 100.0);
        }
    }
    f.pSymmetryToggle->setEnabled(b->SupportsSymmetry());
    if (b->SupportsSymmetry()) {
        f.pSymmetryToggle->setChecked(b->GetSymmetry());
    }
    f.pSymmetryCustomPlaneBtn->setEnabled(b->SupportsSymmetry() && b->GetSymmetry());
    f.pVolumetricToggle->setEnabled(b->SupportsVolumetric());
    if (b->SupportsVolumetric()) {
        f.pVolumetricToggle->setChecked(b->GetVolumetric());
    }
    f.pSnapToggle->setEnabled(b->SupportsSnapping());
    if (b->SupportsSnapping()) {
        f.pSnapToggle->setChecked(b->GetSnapping());
    }
    f.pLazynessSlider->setEnabled(b->SupportsLazyness());
    if (b->SupportsLazyness()) {
        ShowValue(f.pLazynessSlider, b->GetLazyness());
    }
    f.pFlowToggle->setEnabled(b->SupportsFlow());
    if (b->SupportsFlow()) {
        f.pFlowToggle->setChecked(b->GetFlow());
    }
}

void fcVolBrushProperties::strengthChanged(double fValue)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsStrength()) {
        m_pBrush->SetStrength(static_cast<float>(fValue));
    }
}

void fcVolBrushProperties::sizeChanged(double fValue)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsSize()) {
        m_pBrush->SetSize(static_cast<float>(fValue));
    }
}

void fcVolBrushProperties::depthChanged(double /*fValue*/)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsDepth() && m_pForm != nullptr) {
        m_pBrush->SetDepth(DepthOf(m_pForm->pDepthSlider));
    }
}

void fcVolBrushProperties::symmetryChanged(bool bOn)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsSymmetry()) {
        m_pBrush->SetSymmetry(bOn);
        m_pBrush->OnInteractionCompleted();
    }
}

void fcVolBrushProperties::advSettingBtnClicked()
{
    fc::UIManager::GetInstance()->CreateSymmetryCustomPLaneToolPanel();
}

void fcVolBrushProperties::volumetricChanged(bool bOn)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsVolumetric()) {
        m_pBrush->SetVolumetric(bOn);
        m_pBrush->OnInteractionCompleted();
    }
}

void fcVolBrushProperties::snappingChanged(bool bOn)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsSnapping()) {
        m_pBrush->SetSnapping(bOn);
        m_pBrush->OnInteractionCompleted();
    }
}

void fcVolBrushProperties::lazynessChanged(double fValue)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsLazyness()) {
        m_pBrush->SetLazyness(static_cast<float>(fValue));
    }
}

void fcVolBrushProperties::flowChanged(bool bOn)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsFlow()) {
        m_pBrush->SetFlow(bOn);
        m_pBrush->OnInteractionCompleted();
    }
}

void fcVolBrushProperties::interactionCompleted()
{
    if (m_pBrush != nullptr) {
        m_pBrush->OnInteractionCompleted();
    }
}

void fcVolBrushProperties::resetToDefaults()
{
    if (m_pBrush != nullptr) {
        m_pBrush->ResetToDefaults();
    }
}

void fcVolBrushProperties::changeEvent(QEvent* pEvent)
{
    QPropertiesPanelWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("Form"));
    }
}
