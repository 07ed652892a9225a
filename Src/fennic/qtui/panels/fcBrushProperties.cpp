#include "qtui/panels/fcBrushProperties.h"

#include <QEvent>

#include "BrushTools/IBrush.h"
#include "qtui/UIManager.h"
#include "qtui/panels/BrushPanelForm.h"

fcBrushProperties::fcBrushProperties(QWidget* pParent)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), true)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcBrushProperties"));
    }
    BrushPanelForm::Options options;
    options.pContext = staticMetaObject.className();
    options.pBodyName = "fcBrushPropertiesMainPanel";
    options.nSliderHeight = 22;
    options.pThirdSliderName = "spacingSlider";
    options.pThirdSliderCaption = "Spacing";
    options.extraToggles = {{"alignToggle", "AlignToStroke"}};
    m_pForm = std::make_unique<BrushPanelForm>(this, options);

    const BrushPanelForm& f = *m_pForm;
    f.ConnectSharedRows(this);
    connect(f.pThirdSlider, &QSliderBar::valueChanged, this, &fcBrushProperties::spacingChanged);
    connect(AlignToggle(), &QToggleBox::toggled, this, &fcBrushProperties::alignChanged);
}

fcBrushProperties::~fcBrushProperties()
{
    m_pForm.reset();
    m_BrushConnection.Disconnect();
    m_pBrush.reset();
}

QToggleBox* fcBrushProperties::AlignToggle() const { return m_pForm->vExtraToggles[0]; }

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
    const BrushPanelForm& f = *m_pForm;
    fc::IBrush* b = m_pBrush.get();
    if (b == nullptr || !b->IsEnabled()) {
        f.DisableAll();
        return;
    }
    // Each row below may write the shown value back and so re-enter this
    // function through the brush's change signal; every step reads the brush
    // afresh.
    f.ShowStrengthAndSize(b);
    BrushPanelForm::ShowSlider(f.pThirdSlider, b->SupportsSpacing(), [b] { return b->GetSpacing(); });
    f.ShowSymmetry(b);
    BrushPanelForm::ShowToggle(f.pFlowToggle, b->SupportsFlow(), [b] { return b->GetFlow(); });
    BrushPanelForm::ShowToggle(AlignToggle(), b->SupportsAlignToStroke(), [b] { return b->GetAlignToStroke(); });
    BrushPanelForm::ShowSlider(f.pLazynessSlider, b->SupportsLazyness(), [b] { return b->GetLazyness(); });
}

void fcBrushProperties::strengthChanged(double fValue)
{
    BrushPanelForm::WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsStrength, &fc::IBrush::SetStrength, fValue);
}

void fcBrushProperties::sizeChanged(double fValue)
{
    BrushPanelForm::WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsSize, &fc::IBrush::SetSize, fValue);
}

void fcBrushProperties::spacingChanged(double fValue)
{
    BrushPanelForm::WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsSpacing, &fc::IBrush::SetSpacing, fValue);
}

void fcBrushProperties::advSettingBtnClicked() { fc::UIManager::GetInstance()->CreateSymmetryCustomPLaneToolPanel(); }

void fcBrushProperties::symmetryChanged(bool bOn)
{
    BrushPanelForm::WriteToggle(m_pBrush.get(), &fc::IBrush::SupportsSymmetry, &fc::IBrush::SetSymmetry, bOn);
}

void fcBrushProperties::flowChanged(bool bOn)
{
    BrushPanelForm::WriteToggle(m_pBrush.get(), &fc::IBrush::SupportsFlow, &fc::IBrush::SetFlow, bOn);
}

void fcBrushProperties::alignChanged(bool bOn)
{
    BrushPanelForm::WriteToggle(m_pBrush.get(), &fc::IBrush::SupportsAlignToStroke, &fc::IBrush::SetAlignToStroke, bOn);
}

void fcBrushProperties::lazynessChanged(double fValue)
{
    BrushPanelForm::WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsLazyness, &fc::IBrush::SetLazyness, fValue);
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
