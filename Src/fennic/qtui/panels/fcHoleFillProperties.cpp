/*
 * Builds the hole-filling settings panel and ties its list and two number boxes to one hole
 * filler. A widget signal reaches a slot that writes to the filler, and the filler's change signal
 * calls UpdateWidgets, which shows the stored values again. The constructor makes a complete but
 * unbound panel; SetHoleFiller then attaches the filler and fills in the values. Until that
 * happens the slots drop whatever the widgets report.
 */
#include "qtui/panels/fcHoleFillProperties.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

#include "EditTools/IHoleFiller.h"
#include "qtui/panels/BrushPanelForm.h"
#include "qtui/panels/OffsetPanelForm.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QDraggableDoubleSpinBox.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "sys/UIStyle.h"

namespace {

// Makes a caption for column 0 of a row and leaves its text empty; RetranslateTexts fills it in.
// The grid must already sit on a widget, which becomes the label's parent and so its owner.
QLabel* MakeLabel(QGridLayout* pGrid, int nRow, const char* pName)
{
    auto* pLabel = new QLabel(pGrid->parentWidget());
    pLabel->setObjectName(QLatin1String(pName));
    pLabel->setFont(UIStyle::GetInstance()->GetSmallFont());
    pGrid->addWidget(pLabel, nRow, 0);
    return pLabel;
}

QDraggableDoubleSpinBox* MakeBox(QGridLayout* pGrid, int nRow, const char* pName)
{
    auto* pBox = new QDraggableDoubleSpinBox(pGrid->parentWidget());
    pBox->setObjectName(QLatin1String(pName));
    pBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    pBox->setDecimals(4);
    pBox->setAccelerated(true);
    pGrid->addWidget(pBox, nRow, 1);
    return pBox;
}

}  // namespace

// Pointers for finding the widgets again; their Qt parents own them, so the destructor deletes
// just this struct.
struct fcHoleFillProperties::Form
{
    QPropertiesHeader* pHeader = nullptr;
    QExpandableWidget* pMainPanel = nullptr;
    QLabel* pTypeLabel = nullptr;
    QCustomCombobox* pTypeCombo = nullptr;
    QLabel* pBulgeLabel = nullptr;
    QDraggableDoubleSpinBox* pBulgeBox = nullptr;
    QLabel* pScaleLabel = nullptr;
    QDraggableDoubleSpinBox* pScaleBox = nullptr;
};

fcHoleFillProperties::fcHoleFillProperties(QWidget* pParent)
    : QPropertiesPanelWidget(pParent, Qt::WindowFlags(), false), m_pForm(new Form)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcHoleFillProperties"));
    }
    Form& f = *m_pForm;
    QGridLayout* pGrid =
        OffsetPanelForm::MakeFrame(this, "fcHoleFillPropertiesMainPanel", 168, 20, f.pHeader, f.pMainPanel);
    f.pTypeLabel = MakeLabel(pGrid, 0, "typeLabel");
    f.pTypeCombo = new QCustomCombobox(f.pMainPanel);
    f.pTypeCombo->setObjectName(QStringLiteral("typeComboBox"));
    f.pTypeCombo->setFixedSize(80, 18);
    pGrid->addWidget(f.pTypeCombo, 0, 1);
    f.pBulgeLabel = MakeLabel(pGrid, 1, "bulgeLabel");
    f.pBulgeBox = MakeBox(pGrid, 1, "bulgeSpinBox");
    // Needed for inward as well as outward bulges, since the default range of a QDoubleSpinBox
    // starts at 0 and would refuse negative angles.
    f.pBulgeBox->setRange(-180.0, 180.0);
    f.pBulgeBox->setFrame(true);
    f.pBulgeBox->setMaximumWidth(80);
    f.pScaleLabel = MakeLabel(pGrid, 2, "scaleLabel");
    f.pScaleBox = MakeBox(pGrid, 2, "scaleSpinBox");
    // Keeps the scale above zero: 0.0001 is the smallest positive number that four decimals can
    // show. No upper limit is set here, so the box class's own default applies.
    f.pScaleBox->setMinimum(0.0001);
    f.pScaleBox->setSingleStep(0.01);
    f.pScaleBox->setValue(1.0);
    f.pScaleBox->setMouseTracking(false);
    f.pScaleBox->setMinimumWidth(80);

    // QOverload picks the signal that carries a number, because in Qt 5 valueChanged also exists
    // with a text argument. The starting scale of 1.0 was set before this connection and therefore
    // reaches no slot.
    connect(f.pScaleBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &fcHoleFillProperties::scaleChanged);
    connect(f.pBulgeBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &fcHoleFillProperties::bulgeChanged);
    connect(f.pTypeCombo, &QCustomCombobox::currentIndexChanged, this, &fcHoleFillProperties::fillTypeChanged);
    connect(f.pScaleBox, &QDoubleSpinBox::editingFinished, this, &fcHoleFillProperties::interactionCompleted);
    connect(f.pBulgeBox, &QDoubleSpinBox::editingFinished, this, &fcHoleFillProperties::interactionCompleted);

    // The style's inner panel width (the panel width minus 4).
    setFixedWidth(BrushPanelForm::PanelWidth() - 4);
    f.pHeader->setTitle(tr("Hole Fill"));
    f.pTypeCombo->setStyleSheet(UIStyle::GetInstance()->GetComboBoxStyle());
    // The row number is the fill type given to the filler: COILS is 0, RotInvCoord 1 and Membrane
    // 2. Adding the first row may already report a changed row, which fillTypeChanged ignores
    // because no filler is bound yet.
    f.pTypeCombo->addItem(tr("COILS"));
    f.pTypeCombo->addItem(tr("RotInvCoord"));
    f.pTypeCombo->addItem(tr("Membrane"));
    f.pTypeCombo->setFont(UIStyle::GetInstance()->GetSmallFont());
    RetranslateTexts();
}

// Clears the form pointer first, so a late UpdateWidgets or changeEvent call returns early, then
// cuts the connection before releasing the filler.
fcHoleFillProperties::~fcHoleFillProperties()
{
    delete m_pForm;
    m_pForm = nullptr;
    m_HoleFillerConnection.Disconnect();
    m_pHoleFiller.reset();
}

// The callback captures this panel as a bare pointer, so the connection must not outlive the
// panel; the destructor cuts it.
void fcHoleFillProperties::SetHoleFiller(std::shared_ptr<fc::IHoleFiller> pHoleFiller)
{
    m_pHoleFiller = std::move(pHoleFiller);
    if (m_pHoleFiller != nullptr) {
        m_HoleFillerConnection = m_pHoleFiller->GetHoleFillerChangedSignal().Connect([this]() { UpdateWidgets(); });
    }
    UpdateWidgets();
}

// Disables what the filler does not support and leaves its last shown value in place. With no
// filler, or a disabled one, the three inputs are disabled and nothing is read.
void fcHoleFillProperties::UpdateWidgets()
{
    if (m_pForm == nullptr) {
        return;
    }
    const Form& f = *m_pForm;
    fc::IHoleFiller* h = m_pHoleFiller.get();
    if (h == nullptr || !h->IsEnabled()) {
        f.pScaleBox->setEnabled(false);
        f.pBulgeBox->setEnabled(false);
        f.pTypeCombo->setEnabled(false);
        return;
    }
    // Each step may write the shown value back and so re-enter this function
    // through the change signal; every step reads the tool afresh.
    f.pScaleBox->setEnabled(h->SupportsScale());
    if (h->SupportsScale()) {
        // The box rounds to four decimals, so a stored 1.23456 is shown as 1.2346 and that value
        // is written back. The update this causes finds 1.2346 already shown, and the loop ends.
        f.pScaleBox->setValue(h->GetScale());
    }
    f.pBulgeBox->setEnabled(h->SupportsBulge());
    if (h->SupportsBulge()) {
        f.pBulgeBox->setValue(h->GetBulge());
    }
    f.pTypeCombo->setEnabled(h->SupportsFillType());
    if (h->SupportsFillType()) {
        f.pTypeCombo->setCurrentIndex(h->GetFillType());
    }
}

// Writes the value without ending the edit, as this runs for every change while the user drags or
// types.
void fcHoleFillProperties::scaleChanged(double fValue)
{
    if (m_pHoleFiller != nullptr && m_pHoleFiller->SupportsScale()) {
        m_pHoleFiller->SetScale(static_cast<float>(fValue));
    }
}

void fcHoleFillProperties::bulgeChanged(double fValue)
{
    if (m_pHoleFiller != nullptr && m_pHoleFiller->SupportsBulge()) {
        m_pHoleFiller->SetBulge(static_cast<float>(fValue));
    }
}

// The list has no editingFinished connection, so the edit is ended here, together with the write.
void fcHoleFillProperties::fillTypeChanged(int nRow)
{
    if (m_pHoleFiller != nullptr && m_pHoleFiller->SupportsFillType()) {
        m_pHoleFiller->SetFillType(nRow);
        m_pHoleFiller->OnInteractionCompleted();
    }
}

void fcHoleFillProperties::interactionCompleted()
{
    if (m_pHoleFiller != nullptr) {
        m_pHoleFiller->OnInteractionCompleted();
    }
}

void fcHoleFillProperties::RetranslateTexts()
{
    setWindowTitle(tr("Form"));
    m_pForm->pTypeLabel->setText(tr("Type"));
    m_pForm->pBulgeLabel->setText(tr("Bulge"));
    m_pForm->pScaleLabel->setText(tr("Scale"));
}

// The form pointer is tested because the destructor clears it while the widget still exists.
void fcHoleFillProperties::changeEvent(QEvent* pEvent)
{
    QPropertiesPanelWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange && m_pForm != nullptr) {
        RetranslateTexts();
    }
}
