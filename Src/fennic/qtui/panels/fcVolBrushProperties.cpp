/*
 * Moves values both ways between a volume brush and a form of sliders and toggles. The constructor
 * builds and wires the form while no brush is bound yet. SetVolBrush then stores the brush and has
 * UpdateWidgets run on its changes, and the slots carry user input back to the brush. Showing a
 * value can trigger a slot, so both directions have to agree on rounding.
 */
#include "qtui/panels/fcVolBrushProperties.h"

#include "BrushTools/IVolBrush.h"
#include "qtui/panels/BrushPanelForm.h"

namespace {

/// The depth slider shows depth x 100 within this bound, whole numbers only.
constexpr double DepthTrackBound = 50.0;
// In track units, so 5 stands for a depth of 0.05.
constexpr double DepthSnapTolerance = 5.0;
/// QSliderBar's whole-number value kind.
constexpr int IntegerValueType = 3;

/// The depth slider sends its whole-number value / 100.
float DepthOf(const QSliderBar* pSlider) { return static_cast<float>(pSlider->roundedValue()) / 100.0f; }

}  // namespace

fcVolBrushProperties::fcVolBrushProperties(QWidget* pParent)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), true)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcVolBrushProperties"));
    }
    BrushPanelForm::Options options;
    options.pContext = staticMetaObject.className();
    options.pBodyName = "fcVolBrushPropertiesMainPanel";
    options.nSliderHeight = 15;
    options.pThirdSliderName = "depthSlider";
    options.pThirdSliderCaption = "Depth";
    options.extraToggles = {{"volumetricToggle", "Volumetric"}, {"snapToggle", "SymSnap"}};
    m_pForm = std::make_unique<BrushPanelForm>(this, options);

    const BrushPanelForm& f = *m_pForm;
    // The member's address is passed, not its value, because SetVolBrush fills it in only later.
    f.ConnectSharedRows(this, &m_pBrush);
    connect(f.pThirdSlider, &QSliderBar::valueChanged, this, &fcVolBrushProperties::depthChanged);
    connect(VolumetricToggle(), &QToggleBox::toggled, this, &fcVolBrushProperties::volumetricChanged);
    connect(SnapToggle(), &QToggleBox::toggled, this, &fcVolBrushProperties::snappingChanged);

    // Should one of these calls emit valueChanged, depthChanged finds no brush yet and writes
    // nothing.
    f.pThirdSlider->setRange(-DepthTrackBound, DepthTrackBound);
    f.pThirdSlider->addSnapValue(0.0, DepthSnapTolerance);
    f.pThirdSlider->setValueType(IntegerValueType);
}

fcVolBrushProperties::~fcVolBrushProperties()
{
    // Left to reverse declaration order, the brush would be released before the form that follows
    // it.
    m_pForm.reset();
    m_pBrush.reset();
}

// The indices of both accessors follow the order of options.extraToggles in the constructor.
QToggleBox* fcVolBrushProperties::VolumetricToggle() const { return m_pForm->vExtraToggles[0]; }

QToggleBox* fcVolBrushProperties::SnapToggle() const { return m_pForm->vExtraToggles[1]; }

void fcVolBrushProperties::SetVolBrush(std::shared_ptr<fc::IVolBrush> pBrush)
{
    m_pBrush = std::move(pBrush);
    m_pForm->FollowBrush(m_pBrush.get(), [this] { UpdateWidgets(); });
}

void fcVolBrushProperties::UpdateWidgets()
{
    // Null once the destructor has reset the form; a late change signal ends here.
    if (m_pForm == nullptr) {
        return;
    }
    const BrushPanelForm& f = *m_pForm;
    fc::IVolBrush* b = m_pBrush.get();
    if (b == nullptr || !b->IsEnabled()) {
        f.DisableAll();
        return;
    }
    // A shown value may be written back and re-enter this function through
    // the brush's change signal; every step reads the brush afresh.
    f.ShowStrengthAndSize(b);
    f.pThirdSlider->setEnabled(b->SupportsDepth());
    if (b->SupportsDepth()) {
        // Comparing rounded hundredths ends the re-entry. A depth of 0.123 sets the slider to
        // 12.3, which is sent back as 0.12; the next pass finds both equal and sets nothing.
        if (DepthOf(f.pThirdSlider) != b->GetDepth()) {
            f.pThirdSlider->setMappedValue(b->GetDepth() * 100.0);
        }
    }
    f.ShowSymmetry(b);
    BrushPanelForm::ShowToggle(VolumetricToggle(), b->SupportsVolumetric(), [b] { return b->GetVolumetric(); });
    BrushPanelForm::ShowToggle(SnapToggle(), b->SupportsSnapping(), [b] { return b->GetSnapping(); });
    BrushPanelForm::ShowSlider(f.pLazynessSlider, b->SupportsLazyness(), [b] { return b->GetLazyness(); });
    BrushPanelForm::ShowToggle(f.pFlowToggle, b->SupportsFlow(), [b] { return b->GetFlow(); });
}

void fcVolBrushProperties::depthChanged(double /*fValue*/)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsDepth() && m_pForm != nullptr) {
        // DepthOf is also what UpdateWidgets compares with, so a depth stored unchanged matches
        // there.
        m_pBrush->SetDepth(DepthOf(m_pForm->pThirdSlider));
    }
}

void fcVolBrushProperties::volumetricChanged(bool bOn)
{
    BrushPanelForm::WriteToggle(m_pBrush.get(), &fc::IVolBrush::SupportsVolumetric, &fc::IVolBrush::SetVolumetric, bOn);
}

void fcVolBrushProperties::snappingChanged(bool bOn)
{
    BrushPanelForm::WriteToggle(m_pBrush.get(), &fc::IVolBrush::SupportsSnapping, &fc::IVolBrush::SetSnapping, bOn);
}

void fcVolBrushProperties::changeEvent(QEvent* pEvent)
{
    QPropertiesPanelWidget::changeEvent(pEvent);
    BrushPanelForm::RetitleOnLanguageChange(this, staticMetaObject.className(), pEvent);
}
