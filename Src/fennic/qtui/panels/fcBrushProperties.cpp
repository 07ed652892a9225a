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

using namespace BrushPanelForm;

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
    MakeFrame(this, "fcBrushPropertiesMainPanel", f.pHeader, f.pMainPanel, f.pRowsLayout);
    f.pStrengthSlider = MakeSlider(f.pRowsLayout, "strengthSlider", tr("Strength"), 22);
    f.pSizeSlider = MakeSlider(f.pRowsLayout, "sizeSlider", tr("Size"), 22);
    f.pSpacingSlider = MakeSlider(f.pRowsLayout, "spacingSlider", tr("Spacing"), 22);
    f.pLazynessSlider = MakeSlider(f.pRowsLayout, "lazynessSlider", tr("Lazyness"), 22);
    MakeSymmetryRow(f.pRowsLayout, tr("Symmetry"), f.pSymmetryToggle, f.pSymmetryCustomPlaneBtn);
    f.pFlowToggle = MakeToggle(f.pRowsLayout, "flowToggle", tr("Flow"));
    f.pAlignToggle = MakeToggle(f.pRowsLayout, "alignToggle", tr("AlignToStroke"));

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

    setFixedWidth(PanelWidth());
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
        DisableAll({f.pStrengthSlider, f.pSizeSlider, f.pSpacingSlider, f.pLazynessSlider, f.pSymmetryToggle,
                    f.pFlowToggle, f.pAlignToggle, f.pSymmetryCustomPlaneBtn});
        return;
    }
    // Each row below may write the shown value back and so re-enter this
    // function through the brush's change signal; every step reads the brush
    // afresh.
    ShowSlider(f.pStrengthSlider, b->SupportsStrength(), [b] { return b->GetStrength(); });
    ShowSlider(f.pSizeSlider, b->SupportsSize(), [b] { return b->GetSize(); });
    ShowSlider(f.pSpacingSlider, b->SupportsSpacing(), [b] { return b->GetSpacing(); });
    ShowToggle(f.pSymmetryToggle, b->SupportsSymmetry(), [b] { return b->GetSymmetry(); });
    f.pSymmetryCustomPlaneBtn->setEnabled(b->SupportsSymmetry() && b->GetSymmetry());
    ShowToggle(f.pFlowToggle, b->SupportsFlow(), [b] { return b->GetFlow(); });
    ShowToggle(f.pAlignToggle, b->SupportsAlignToStroke(), [b] { return b->GetAlignToStroke(); });
    ShowSlider(f.pLazynessSlider, b->SupportsLazyness(), [b] { return b->GetLazyness(); });
}

void fcBrushProperties::strengthChanged(double fValue)
{
    WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsStrength, &fc::IBrush::SetStrength, fValue);
}

void fcBrushProperties::sizeChanged(double fValue)
{
    WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsSize, &fc::IBrush::SetSize, fValue);
}

void fcBrushProperties::spacingChanged(double fValue)
{
    WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsSpacing, &fc::IBrush::SetSpacing, fValue);
}

void fcBrushProperties::advSettingBtnClicked() { fc::UIManager::GetInstance()->CreateSymmetryCustomPLaneToolPanel(); }

void fcBrushProperties::symmetryChanged(bool bOn)
{
    WriteToggle(m_pBrush.get(), &fc::IBrush::SupportsSymmetry, &fc::IBrush::SetSymmetry, bOn);
}

void fcBrushProperties::flowChanged(bool bOn)
{
    WriteToggle(m_pBrush.get(), &fc::IBrush::SupportsFlow, &fc::IBrush::SetFlow, bOn);
}

void fcBrushProperties::alignChanged(bool bOn)
{
    WriteToggle(m_pBrush.get(), &fc::IBrush::SupportsAlignToStroke, &fc::IBrush::SetAlignToStroke, bOn);
}

void fcBrushProperties::lazynessChanged(double fValue)
{
    WriteSlider(m_pBrush.get(), &fc::IBrush::SupportsLazyness, &fc::IBrush::SetLazyness, fValue);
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
