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

/// The depth slider sends its whole-number value / 100.
float DepthOf(const QSliderBar* pSlider) { return static_cast<float>(pSlider->roundedValue()) / 100.0f; }

}  // namespace

using namespace BrushPanelForm;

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
    MakeFrame(this, "fcVolBrushPropertiesMainPanel", f.pHeader, f.pMainPanel, f.pRowsLayout);
    f.pStrengthSlider = MakeSlider(f.pRowsLayout, "strengthSlider", tr("Strength"), 15);
    f.pSizeSlider = MakeSlider(f.pRowsLayout, "sizeSlider", tr("Size"), 15);
    f.pDepthSlider = MakeSlider(f.pRowsLayout, "depthSlider", tr("Depth"), 15);
    f.pLazynessSlider = MakeSlider(f.pRowsLayout, "lazynessSlider", tr("Lazyness"), 15);
    MakeSymmetryRow(f.pRowsLayout, tr("Symmetry"), f.pSymmetryToggle, f.pSymmetryCustomPlaneBtn);
    f.pFlowToggle = MakeToggle(f.pRowsLayout, "flowToggle", tr("Flow"));
    f.pVolumetricToggle = MakeToggle(f.pRowsLayout, "volumetricToggle", tr("Volumetric"));
    f.pSnapToggle = MakeToggle(f.pRowsLayout, "snapToggle", tr("SymSnap"));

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

    setFixedWidth(PanelWidth());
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
        DisableAll({f.pStrengthSlider, f.pSizeSlider, f.pDepthSlider, f.pLazynessSlider, f.pSymmetryToggle,
                    f.pVolumetricToggle, f.pSnapToggle, f.pFlowToggle, f.pSymmetryCustomPlaneBtn});
        return;
    }
    // A shown value may be written back and re-enter this function through
    // the brush's change signal; every step reads the brush afresh.
    ShowSlider(f.pStrengthSlider, b->SupportsStrength(), [b] { return b->GetStrength(); });
    ShowSlider(f.pSizeSlider, b->SupportsSize(), [b] { return b->GetSize(); });
    f.pDepthSlider->setEnabled(b->SupportsDepth());
    if (b->SupportsDepth()) {
        if (DepthOf(f.pDepthSlider) != b->GetDepth()) {
            f.pDepthSlider->setMappedValue(b->GetDepth() * 100.0);
        }
    }
    ShowToggle(f.pSymmetryToggle, b->SupportsSymmetry(), [b] { return b->GetSymmetry(); });
    f.pSymmetryCustomPlaneBtn->setEnabled(b->SupportsSymmetry() && b->GetSymmetry());
    ShowToggle(f.pVolumetricToggle, b->SupportsVolumetric(), [b] { return b->GetVolumetric(); });
    ShowToggle(f.pSnapToggle, b->SupportsSnapping(), [b] { return b->GetSnapping(); });
    ShowSlider(f.pLazynessSlider, b->SupportsLazyness(), [b] { return b->GetLazyness(); });
    ShowToggle(f.pFlowToggle, b->SupportsFlow(), [b] { return b->GetFlow(); });
}

void fcVolBrushProperties::strengthChanged(double fValue)
{
    WriteSlider(m_pBrush.get(), &fc::IVolBrush::SupportsStrength, &fc::IVolBrush::SetStrength, fValue);
}

void fcVolBrushProperties::sizeChanged(double fValue)
{
    WriteSlider(m_pBrush.get(), &fc::IVolBrush::SupportsSize, &fc::IVolBrush::SetSize, fValue);
}

void fcVolBrushProperties::depthChanged(double /*fValue*/)
{
    if (m_pBrush != nullptr && m_pBrush->SupportsDepth() && m_pForm != nullptr) {
        m_pBrush->SetDepth(DepthOf(m_pForm->pDepthSlider));
    }
}

void fcVolBrushProperties::symmetryChanged(bool bOn)
{
    WriteToggle(m_pBrush.get(), &fc::IVolBrush::SupportsSymmetry, &fc::IVolBrush::SetSymmetry, bOn);
}

void fcVolBrushProperties::advSettingBtnClicked()
{
    fc::UIManager::GetInstance()->CreateSymmetryCustomPLaneToolPanel();
}

void fcVolBrushProperties::volumetricChanged(bool bOn)
{
    WriteToggle(m_pBrush.get(), &fc::IVolBrush::SupportsVolumetric, &fc::IVolBrush::SetVolumetric, bOn);
}

void fcVolBrushProperties::snappingChanged(bool bOn)
{
    WriteToggle(m_pBrush.get(), &fc::IVolBrush::SupportsSnapping, &fc::IVolBrush::SetSnapping, bOn);
}

void fcVolBrushProperties::lazynessChanged(double fValue)
{
    WriteSlider(m_pBrush.get(), &fc::IVolBrush::SupportsLazyness, &fc::IVolBrush::SetLazyness, fValue);
}

void fcVolBrushProperties::flowChanged(bool bOn)
{
    WriteToggle(m_pBrush.get(), &fc::IVolBrush::SupportsFlow, &fc::IVolBrush::SetFlow, bOn);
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
