/*
 * Shows an extract tool's offset, direction and end type and writes edits back to it.
 * OffsetPanelForm creates the rows and handles units and the slider track, while this class
 * connects the signals and holds the tool. The slider works in world units and the tool in scene
 * units, so m_fWorldScale links the two in both directions. SetExtract has to follow construction,
 * because the scale it uses for the track is read there.
 */
#include "qtui/panels/fcExtractProperties.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

#include "SceneGraph/Scene.h"
#include "Core/ISelectedAreaManipulationTool.h"
#include "SelectionTools/IExtract.h"
#include "qtui/panels/OffsetPanelForm.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QSliderBar.h"

// The widgets belong to their Qt parents; this struct only points at them.
struct fcExtractProperties::Form
{
    QPropertiesHeader* pHeader = nullptr;
    QExpandableWidget* pMainPanel = nullptr;
    QSliderBar* pOffsetSlider = nullptr;
    QLabel* pDirectionLabel = nullptr;
    QCustomCombobox* pDirectionCombo = nullptr;
    QLabel* pEndTypeLabel = nullptr;
    QCustomCombobox* pEndTypeCombo = nullptr;
};

fcExtractProperties::fcExtractProperties(std::shared_ptr<fc::Scene> pScene, QWidget* pParent)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), false), m_pForm(new Form)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcExtractProperties"));
    }
    Form& f = *m_pForm;
    QGridLayout* pGrid =
        OffsetPanelForm::MakeFrame(this, "fcExtractPropertiesMainPanel", 0, 10, f.pHeader, f.pMainPanel);
    f.pOffsetSlider = OffsetPanelForm::MakeSlider(pGrid, 0, "offsetSlider", tr("Offset"));
    // The slots pass the row number straight to the tool, and UpdateWidgets selects a row by the
    // tool's number, so the order of these texts must match the tool's numbering.
    OffsetPanelForm::MakeDirectionRows(
        pGrid, 1, {tr("Normal"), tr("Constant"), tr("X Axis"), tr("Y Axis"), tr("Z Axis")}, {tr("Offset"), tr("Flat")},
        f.pDirectionLabel, f.pDirectionCombo, f.pEndTypeLabel, f.pEndTypeCombo);

    connect(f.pOffsetSlider, &QSliderBar::valueChanged, this, &fcExtractProperties::offsetChanged);
    connect(f.pDirectionCombo, &QCustomCombobox::currentIndexChanged, this, &fcExtractProperties::directionChanged);
    connect(f.pEndTypeCombo, &QCustomCombobox::currentIndexChanged, this, &fcExtractProperties::endtypeChanged);
    connect(f.pOffsetSlider, &QSliderBar::editingFinished, this, &fcExtractProperties::interactionCompleted);

    // The scene is needed only for the scale and the unit text; the panel keeps no reference to
    // it. Signals raised while the slider is set up find m_pExtract null and are ignored.
    m_fWorldScale = OffsetPanelForm::WorldScale(pScene.get());
    OffsetPanelForm::SetUpOffsetSlider(f.pOffsetSlider, m_fWorldScale, OffsetPanelForm::UnitsText(pScene.get()));
    f.pHeader->setTitle(tr("Extraction"));
    RetranslateTexts();
}

fcExtractProperties::~fcExtractProperties()
{
    // Once m_pForm is null, a late change signal or language event does nothing. The connection is
    // cut before the tool is released because its callback captures this.
    delete m_pForm;
    m_pForm = nullptr;
    m_ExtractConnection.Disconnect();
    m_pExtract.reset();
}

void fcExtractProperties::SetExtract(std::shared_ptr<fc::IExtract> pExtract)
{
    m_pExtract = std::move(pExtract);
    if (m_pExtract != nullptr) {
        m_ExtractConnection = m_pExtract->GetExtractChangedSignal().Connect([this]() { UpdateWidgets(); });
    }
    // The cast gives null both for no tool and for a tool without this interface; the slider then
    // keeps the track set up in the constructor. Sizing comes before UpdateWidgets so that the
    // first offset appears on the final track.
    if (auto* pTool = dynamic_cast<fc::ISelectedAreaManipulationTool*>(m_pExtract.get())) {
        OffsetPanelForm::SizeOffsetTrack(m_pForm->pOffsetSlider, *pTool, m_fWorldScale);
    }
    UpdateWidgets();
}

void fcExtractProperties::UpdateWidgets()
{
    if (m_pForm == nullptr) {
        return;
    }
    const Form& f = *m_pForm;
    fc::IExtract* e = m_pExtract.get();
    if (e == nullptr || !e->IsEnabled()) {
        f.pOffsetSlider->setEnabled(false);
        f.pDirectionCombo->setEnabled(false);
        f.pEndTypeCombo->setEnabled(false);
        return;
    }
    // Each step may write the shown value back and so re-enter this function
    // through the change signal; every step reads the tool afresh.
    f.pOffsetSlider->setEnabled(e->SupportsOffset());
    // The tool's offset goes in unscaled together with the scale; offsetChanged does the reverse
    // conversion.
    if (e->SupportsOffset()) {
        OffsetPanelForm::ShowOffset(f.pOffsetSlider, e->GetOffset(), m_fWorldScale);
    }
    f.pDirectionCombo->setEnabled(e->SupportsDirection());
    if (e->SupportsDirection()) {
        f.pDirectionCombo->setCurrentIndex(e->GetDirection());
    }
    f.pEndTypeCombo->setEnabled(e->SupportsEndType());
    if (e->SupportsEndType()) {
        f.pEndTypeCombo->setCurrentIndex(e->GetEndType());
    }
}

void fcExtractProperties::offsetChanged(double fValue)
{
    if (m_pExtract != nullptr && m_pExtract->SupportsOffset()) {
        // Converts the shown world length back to scene units: with a scale of 10, a slider value
        // of 25 is stored as 2.5. The division is done in double and narrowed to float only at the
        // end.
        m_pExtract->SetOffset(static_cast<float>(fValue / m_fWorldScale));
    }
}

void fcExtractProperties::endtypeChanged(int nRow)
{
    if (m_pExtract != nullptr && m_pExtract->SupportsEndType()) {
        m_pExtract->SetEndType(nRow);
        m_pExtract->OnInteractionCompleted();
    }
}

void fcExtractProperties::directionChanged(int nRow)
{
    if (m_pExtract != nullptr && m_pExtract->SupportsDirection()) {
        m_pExtract->SetDirection(nRow);
        m_pExtract->OnInteractionCompleted();
    }
}

// Ends an edit of the offset; the two lists do not come through here, as their slots end the edit
// themselves.
void fcExtractProperties::interactionCompleted()
{
    if (m_pExtract != nullptr) {
        m_pExtract->OnInteractionCompleted();
    }
}

void fcExtractProperties::RetranslateTexts()
{
    setWindowTitle(tr("Form"));
    m_pForm->pDirectionLabel->setText(tr("Direction"));
    m_pForm->pEndTypeLabel->setText(tr("EndType"));
}

void fcExtractProperties::changeEvent(QEvent* pEvent)
{
    QPropertiesPanelWidget::changeEvent(pEvent);
    // The base class has handled the event by now, so the captions are set last.
    if (pEvent->type() == QEvent::LanguageChange && m_pForm != nullptr) {
        RetranslateTexts();
    }
}
