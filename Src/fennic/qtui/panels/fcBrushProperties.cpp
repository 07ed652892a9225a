/*
 * Builds a panel of sliders and toggles on a BrushPanelForm and keeps it in step with one brush.
 * The form connects the rows that both brush panels share, while the spacing and align rows are
 * connected here. An edit runs from the widget through a slot into the brush, and the brush's
 * change signal leads back to UpdateWidgets, which shows its values again.
 */
#include "qtui/panels/fcBrushProperties.h"

#include "BrushTools/IBrush.h"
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
    // The brush is still null here, so the form gets the address of m_pBrush, not the pointer it
    // holds now.
    f.ConnectSharedRows(this, &m_pBrush);
    connect(f.pThirdSlider, &QSliderBar::valueChanged, this, &fcBrushProperties::spacingChanged);
    connect(AlignToggle(), &QToggleBox::toggled, this, &fcBrushProperties::alignChanged);
}

// Left to themselves, the members would be destroyed in reverse order of declaration, brush before
// form, hence the explicit resets.
fcBrushProperties::~fcBrushProperties()
{
    // The form goes first: it stops following the brush.
    m_pForm.reset();
    m_pBrush.reset();
}

// Index 0 is the only entry the constructor puts in extraToggles; an entry added before it would
// shift this index.
QToggleBox* fcBrushProperties::AlignToggle() const { return m_pForm->vExtraToggles[0]; }

void fcBrushProperties::SetBrush(std::shared_ptr<fc::IBrush> pBrush)
{
    // Stored before the form starts following, because the callback reads m_pBrush through
    // UpdateWidgets.
    m_pBrush = std::move(pBrush);
    m_pForm->FollowBrush(m_pBrush.get(), [this] { UpdateWidgets(); });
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

void fcBrushProperties::spacingChanged(double fValue)
{
    BrushPanelForm::WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsSpacing, &fc::IBrush::SetSpacing, fValue);
}

void fcBrushProperties::alignChanged(bool bOn)
{
    BrushPanelForm::WriteToggle(m_pBrush.get(), &fc::IBrush::SupportsAlignToStroke, &fc::IBrush::SetAlignToStroke, bOn);
}

void fcBrushProperties::changeEvent(QEvent* pEvent)
{
    QPropertiesPanelWidget::changeEvent(pEvent);
    BrushPanelForm::RetitleOnLanguageChange(this, staticMetaObject.className(), pEvent);
}
