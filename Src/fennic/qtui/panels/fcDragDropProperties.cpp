/*
 * Builds a grid of number boxes, a type list and a column of check boxes, and ties them to one
 * tool seen through two interfaces: IDragDrop for most settings and IDecal for the size. Two
 * static tables, indexed by the enums beside them, drive the creation, the captions and the
 * connections. Edits pass through the slots to the tool, and its change signals run UpdateWidgets,
 * which shows the stored values again. SetDragDrop supplies the tool after construction; until
 * then the slots find null pointers and do nothing.
 */
#include "qtui/panels/fcDragDropProperties.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>


#include "EditTools/IDropTarget.h"
#include "EditTools/IDecal.h"
#include "EditTools/IDragDrop.h"
#include "SceneGraph/MeshSO.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QDraggableDoubleSpinBox.h"
#include "sys/UIStyle.h"

namespace {

/// The number boxes in grid order (after the type row).
enum Box
{
    // These values index BoxRows, vpLabels, vpBoxes and the slot table in the constructor, so a
    // new box needs an entry at the same position in BoxRows and in that slot table. SizeBox has
    // to stay first: UpdateWidgets treats the boxes from BendBox onward as belonging to IDragDrop.
    SizeBox,
    BendBox,
    OffsetBox,
    BulgeBox,
    SmoothRadiusBox,
    ScaleBox,
    ScaleFalloffBox,
    TweakRadiusBox,
    BoxCount
};

/// A number box's row: names, caption and settings. Settings left at the
/// spin box defaults are 0..99.99, step 1, value 0.
struct BoxRow
{
    const char* pLabelName;
    const char* pLabelText;
    const char* pBoxName;
    double fMin, fMax, fStep, fValue;
    bool bAccelerated;
};

// QT_TRANSLATE_NOOP only marks a caption for the translation tools and leaves the plain text in
// the table; tr() looks it up later in RetranslateTexts. The context string must therefore match
// the class name that tr() uses.
const BoxRow BoxRows[BoxCount] = {
    {"sizeLabel", QT_TRANSLATE_NOOP("fcDragDropProperties", "Size"), "sizeSpinBox", 0.0001, 99.99, 0.01, 1.0, false},
    {"bendLabel", QT_TRANSLATE_NOOP("fcDragDropProperties", "Bend"), "bendSpinBox", 0.0001, 99.99, 0.01, 2.0, false},
    {"offsetLabel", QT_TRANSLATE_NOOP("fcDragDropProperties", "Offset"), "offsetSpinBox", -100.0, 100.0, 0.01, 0.0,
     false},
    {"bulgeLabel", QT_TRANSLATE_NOOP("fcDragDropProperties", "Bulge"), "bulgeSpinBox", -180.0, 180.0, 1.0, 0.0, true},
    {"smoothRadiusLabel", QT_TRANSLATE_NOOP("fcDragDropProperties", "SmoothR"), "smoothRadiusSpinBox", 0.0, 99.99,
     0.01, 0.0, false},
    {"scaleLabel", QT_TRANSLATE_NOOP("fcDragDropProperties", "DScale"), "scaleSpinBox", 0.0001, 99.99, 0.01, 1.0,
     true},
    {"scaleFalloffLabel", QT_TRANSLATE_NOOP("fcDragDropProperties", "SFalloff"), "scaleFalloffSpinBox", 0.0001, 1.0,
     0.01, 0.5, false},
    {"tweakRadiusLabel", QT_TRANSLATE_NOOP("fcDragDropProperties", "TweakR"), "tweakRadiusSpinBox", 0.9, 25.0, 0.01,
     1.0, false},
};

/// The check boxes in layout order.
enum Check
{
    // Indexes CheckRows and vpChecks, and also sets the order of the check boxes from top to
    // bottom.
    OptimizeCheck,
    CreateVolumeCheck,
    FlipCheck,
    CheckCount
};

struct CheckRow
{
    const char* pName;
    const char* pText;
};

const CheckRow CheckRows[CheckCount] = {
    {"optimizeCheckBox", QT_TRANSLATE_NOOP("fcDragDropProperties", "Optimize")},
    {"createVolumeCheckBox", QT_TRANSLATE_NOOP("fcDragDropProperties", "Create Volume")},
    {"flipCheckBox", QT_TRANSLATE_NOOP("fcDragDropProperties", "Flip")},
};

// Kept apart from BoxRows because the type row holds a list instead of a number box.
const char* const TypeLabelText = QT_TRANSLATE_NOOP("fcDragDropProperties", "Type");

/// Shows a stored value on a box; the box emits valueChanged (after
/// clamping) only when what it shows changes.
void ShowValue(QDraggableDoubleSpinBox* pBox, bool bSupported, float fStored)
{
    // An unsupported setting only greys the box out, and the last number stays visible. For a
    // supported one, say a bulge of 200 while the box shows 0: setValue clamps to 180,
    // valueChanged calls bulgeChanged, and the tool receives 180. Rounding to the box's four
    // decimals can write back in the same way, for example 0.12346 becomes 0.1235.
    pBox->setEnabled(bSupported);
    if (bSupported) {
        pBox->setValue(fStored);
    }
}

void ShowChecked(QCheckBox* pBox, bool bSupported, bool bStored)
{
    // A state that differs from the one shown emits toggled, so it passes through the same slot as
    // a click, including its OnInteractionCompleted call.
    pBox->setEnabled(bSupported);
    if (bSupported) {
        pBox->setChecked(bStored);
    }
}

}  // namespace

// Holds plain pointers to widgets that belong to their Qt parents, so deleting a Form frees none
// of them.
struct fcDragDropProperties::Form
{
    QPropertiesHeader* pHeader = nullptr;
    QWidget* pMainPanel = nullptr;
    QLabel* pTypeLabel = nullptr;
    QCustomCombobox* pTypeCombo = nullptr;
    QLabel* vpLabels[BoxCount] = {};
    QDraggableDoubleSpinBox* vpBoxes[BoxCount] = {};
    QCheckBox* vpChecks[CheckCount] = {};
};

// The order matters: the widgets get their initial values first, are connected next, and are given
// their captions last by RetranslateTexts, which needs every label and check box to exist.
fcDragDropProperties::fcDragDropProperties(QWidget* pParent, Qt::WindowFlags flags)
    : QWidget(pParent, flags), m_pForm(new Form)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcDragDropProperties"));
    }
    Form& f = *m_pForm;
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setObjectName(QStringLiteral("verticalLayout"));
    pOuter->setSpacing(0);
    pOuter->setContentsMargins(0, 0, 0, 0);
    f.pHeader = new QPropertiesHeader(this);
    f.pHeader->setObjectName(QStringLiteral("header"));
    f.pHeader->setMinimumSize(168, 32);
    pOuter->addWidget(f.pHeader);
    f.pMainPanel = new QWidget(this);
    f.pMainPanel->setObjectName(QStringLiteral("fcDragDropPropertiesMainPanel"));
    pOuter->addWidget(f.pMainPanel);

    auto* pBodyLayout = new QVBoxLayout(f.pMainPanel);
    pBodyLayout->setObjectName(QStringLiteral("verticalLayout1"));
    pBodyLayout->setSpacing(10);
    pBodyLayout->setContentsMargins(10, 8, 10, 8);
    auto* pGrid = new QGridLayout;
    pGrid->setObjectName(QStringLiteral("girdLayout1"));
    pGrid->setSpacing(10);
    pGrid->setContentsMargins(0, 0, 0, 0);
    // The grid is created without a parent; adding it here hands it to the body layout. The check
    // boxes are added to the same body layout later and so end up below the grid.
    pBodyLayout->addLayout(pGrid);

    const QFont smallFont = UIStyle::GetInstance()->GetSmallFont();
    f.pTypeLabel = new QLabel(f.pMainPanel);
    f.pTypeLabel->setObjectName(QStringLiteral("typeLabel"));
    f.pTypeLabel->setFont(smallFont);
    pGrid->addWidget(f.pTypeLabel, 0, 0);
    f.pTypeCombo = new QCustomCombobox(f.pMainPanel);
    f.pTypeCombo->setObjectName(QStringLiteral("typeComboBox"));
    f.pTypeCombo->setFixedSize(80, 20);
    pGrid->addWidget(f.pTypeCombo, 0, 1);

    // Grid row 0 is taken by the type list, so box i sits in row i + 1: SizeBox (0) in row 1 and
    // TweakRadiusBox (7) in row 8. The spacer after the loop takes row 9.
    for (int i = 0; i < BoxCount; ++i) {
        const BoxRow& row = BoxRows[i];
        QLabel* pLabel = new QLabel(f.pMainPanel);
        pLabel->setObjectName(QLatin1String(row.pLabelName));
        pLabel->setFont(smallFont);
        pGrid->addWidget(pLabel, i + 1, 0);
        f.vpLabels[i] = pLabel;

        auto* pBox = new QDraggableDoubleSpinBox(f.pMainPanel);
        pBox->setObjectName(QLatin1String(row.pBoxName));
        pBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        pBox->setMaximumWidth(80);
        // Must come before setRange, which rounds the limits to the current number of decimals.
        // With the default of two, a minimum of 0.0001 would become 0.
        pBox->setDecimals(4);
        pBox->setRange(row.fMin, row.fMax);
        pBox->setSingleStep(row.fStep);
        pBox->setValue(row.fValue);
        pBox->setAccelerated(row.bAccelerated);
        pGrid->addWidget(pBox, i + 1, 1);
        f.vpBoxes[i] = pBox;
    }
    f.vpBoxes[ScaleBox]->setMouseTracking(false);
    pGrid->addItem(new QSpacerItem(7, 1, QSizePolicy::Minimum, QSizePolicy::Minimum), BoxCount + 1, 1);

    for (int i = 0; i < CheckCount; ++i) {
        auto* pCheck = new QCheckBox(f.pMainPanel);
        pCheck->setObjectName(QLatin1String(CheckRows[i].pName));
        pCheck->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        pCheck->setFont(smallFont);
        pBodyLayout->addWidget(pCheck);
        f.vpChecks[i] = pCheck;
    }

    // The header only shows or hides the body; the widgets inside keep their values and go on
    // following the tool while hidden.
    connect(f.pHeader, &QPropertiesHeader::expandToggled, f.pMainPanel, &QWidget::setVisible);
    connect(f.pTypeCombo, &QCustomCombobox::currentIndexChanged, this, &fcDragDropProperties::typeChanged);
    connect(f.vpChecks[OptimizeCheck], &QCheckBox::toggled, this, &fcDragDropProperties::optimizeChanged);
    connect(f.vpChecks[CreateVolumeCheck], &QCheckBox::toggled, this, &fcDragDropProperties::createVolumeChanged);
    connect(f.vpChecks[FlipCheck], &QCheckBox::toggled, this, &fcDragDropProperties::flipChanged);
    typedef void (fcDragDropProperties::*ValueSlot)(double);
    // Must list the slots in the order of the Box enum, since the loop below pairs them by index
    // alone. Two swapped entries would still compile, because all the slots share one signature,
    // but would write one box's value into another setting.
    const ValueSlot vSlots[BoxCount] = {
        &fcDragDropProperties::sizeChanged,         &fcDragDropProperties::bendChanged,
        &fcDragDropProperties::offsetChanged,       &fcDragDropProperties::bulgeChanged,
        &fcDragDropProperties::smoothRadiusChanged, &fcDragDropProperties::scaleChanged,
        &fcDragDropProperties::scaleFalloffChanged, &fcDragDropProperties::tweakRadiusChanged};
    for (int i = 0; i < BoxCount; ++i) {
        connect(f.vpBoxes[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, vSlots[i]);
        // valueChanged can fire many times during one edit, so the value slots do not end the
        // interaction; this signal does, once the edit is finished.
        connect(f.vpBoxes[i], &QDoubleSpinBox::editingFinished, this, &fcDragDropProperties::interactionCompleted);
    }

    f.pHeader->setTitle(tr("Drag and Drop"));
    f.pHeader->setExpandButtonVisible(false);
    // Nothing of this panel resets to defaults.
    f.pHeader->setSettingsButtonVisible(false);
    // The row number is handed to SetDropType and read back from GetDropType unchanged, so the
    // order of these items is part of the contract with the tool: row 0 is COILS and row 1 is
    // RotInvCoord. The list is already connected here, but typeChanged ignores any signal because
    // no tool is bound yet.
    f.pTypeCombo->addItem(tr("COILS"));
    f.pTypeCombo->addItem(tr("RotInvCoord"));
    RetranslateTexts();
}

fcDragDropProperties::~fcDragDropProperties()
{
    // Clearing m_pForm makes UpdateWidgets and changeEvent return without touching widgets from
    // here on. The connections are cut next, as their callbacks capture this, and only then are
    // the references to the tool released.
    delete m_pForm;
    m_pForm = nullptr;
    m_DragDropConnection.Disconnect();
    m_DecalConnection.Disconnect();
    m_pDragDrop.reset();
    m_pDecal.reset();
}

void fcDragDropProperties::SetDragDrop(std::shared_ptr<fc::IDragDrop> pDragDrop)
{
    m_pDragDrop = std::move(pDragDrop);
    if (m_pDragDrop != nullptr) {
        m_DragDropConnection = m_pDragDrop->GetDragDropChangedSignal().Connect([this]() { UpdateWidgets(); });
    }
    // Both pointers share ownership of the same object. If the tool does not implement IDecal,
    // m_pDecal is null and the size box stays disabled.
    m_pDecal = std::dynamic_pointer_cast<fc::IDecal>(m_pDragDrop);
    if (m_pDecal != nullptr) {
        m_DecalConnection = m_pDecal->GetDecalChangedSignal().Connect([this]() { UpdateWidgets(); });
    }
    if (auto pDropTool = std::dynamic_pointer_cast<fc::IDropTarget>(m_pDragDrop)) {
        // The cast also yields null when there is no drop target at all, so the check box is
        // hidden in that case too. The target is looked at only here, when the tool is bound.
        if (std::dynamic_pointer_cast<fc::NonManifoldMeshSO>(pDropTool->GetDropTarget()) == nullptr) {
            m_pForm->vpChecks[CreateVolumeCheck]->hide();
        }
    }
    // Comes last so that the first display already has both interfaces. Any value it writes back
    // also reaches the tool with the signals connected.
    UpdateWidgets();
}

void fcDragDropProperties::UpdateWidgets()
{
    // Only null once the destructor has deleted the form.
    if (m_pForm == nullptr) {
        return;
    }
    const Form& f = *m_pForm;
    // Each Show... below may write the shown value back and so re-enter this
    // function through a change signal; every step reads the tool afresh.
    fc::IDecal* pDecal = m_pDecal.get();
    // Handled before the early return below, because the decal interface has its own enabled
    // state: the size box can stay usable while the drop settings are all disabled.
    if (pDecal != nullptr && pDecal->IsEnabled()) {
        const bool bSupported = pDecal->SupportsSize();
        ShowValue(f.vpBoxes[SizeBox], bSupported, bSupported ? pDecal->GetSize() : 0.0f);
    } else {
        f.vpBoxes[SizeBox]->setEnabled(false);
    }

    fc::IDragDrop* d = m_pDragDrop.get();
    if (d == nullptr || !d->IsEnabled()) {
        f.pTypeCombo->setEnabled(false);
        for (QCheckBox* pCheck : f.vpChecks) {
            pCheck->setEnabled(false);
        }
        // Starts at BendBox to leave the size box as the decal step above has set it.
        for (int i = BendBox; i < BoxCount; ++i) {
            f.vpBoxes[i]->setEnabled(false);
        }
        return;
    }
    f.pTypeCombo->setEnabled(d->SupportsDropType());
    // Asked again because showing one value can change the tool; GetDropType is called only for a
    // tool that supports the setting.
    if (d->SupportsDropType()) {
        f.pTypeCombo->setCurrentIndex(d->GetDropType());
    }
    // The && keeps GetOptimize from being called on a tool without that setting; the false it then
    // yields is not shown, since ShowChecked ignores the state of an unsupported setting.
    ShowChecked(f.vpChecks[OptimizeCheck], d->SupportsOptimize(), d->SupportsOptimize() && d->GetOptimize());
    ShowChecked(f.vpChecks[CreateVolumeCheck], d->SupportsCreateVolume(),
                d->SupportsCreateVolume() && d->GetCreateVolume());
    ShowChecked(f.vpChecks[FlipCheck], d->SupportsFlip(), d->SupportsFlip() && d->GetFlip());
    // The 0.0f only fills the argument when the setting is unsupported, and ShowValue never
    // displays it. A supported float is widened to double and rounded by the box: 0.1f shows as
    // 0.1, and casting that back to float gives 0.1f again, so such a value survives the round
    // trip unchanged.
    ShowValue(f.vpBoxes[BendBox], d->SupportsBend(), d->SupportsBend() ? d->GetBend() : 0.0f);
    ShowValue(f.vpBoxes[OffsetBox], d->SupportsOffset(), d->SupportsOffset() ? d->GetOffset() : 0.0f);
    ShowValue(f.vpBoxes[BulgeBox], d->SupportsBulge(), d->SupportsBulge() ? d->GetBulge() : 0.0f);
    ShowValue(f.vpBoxes[SmoothRadiusBox], d->SupportsSmoothRadius(),
              d->SupportsSmoothRadius() ? d->GetSmoothRadius() : 0.0f);
    ShowValue(f.vpBoxes[ScaleBox], d->SupportsScale(), d->SupportsScale() ? d->GetScale() : 0.0f);
    ShowValue(f.vpBoxes[ScaleFalloffBox], d->SupportsScaleFalloff(),
              d->SupportsScaleFalloff() ? d->GetScaleFalloff() : 0.0f);
    ShowValue(f.vpBoxes[TweakRadiusBox], d->SupportsTweakRadius(),
              d->SupportsTweakRadius() ? d->GetTweakRadius() : 0.0f);
}

// Runs both for a choice by the user and when UpdateWidgets moves the list to another row. The
// support check keeps a setting the tool lacks from being written, as in the other slots.
void fcDragDropProperties::typeChanged(int nRow)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsDropType()) {
        m_pDragDrop->SetDropType(nRow);
        m_pDragDrop->OnInteractionCompleted();
    }
}

void fcDragDropProperties::optimizeChanged(bool bOn)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsOptimize()) {
        m_pDragDrop->SetOptimize(bOn);
        m_pDragDrop->OnInteractionCompleted();
    }
}

void fcDragDropProperties::createVolumeChanged(bool bOn)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsCreateVolume()) {
        m_pDragDrop->SetCreateVolume(bOn);
        m_pDragDrop->OnInteractionCompleted();
    }
}

void fcDragDropProperties::flipChanged(bool bOn)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsFlip()) {
        m_pDragDrop->SetFlip(bOn);
        m_pDragDrop->OnInteractionCompleted();
    }
}

// The one slot that writes to IDecal; all the other value slots write to IDragDrop.
void fcDragDropProperties::sizeChanged(double fValue)
{
    if (m_pDecal != nullptr && m_pDecal->SupportsSize()) {
        m_pDecal->SetSize(static_cast<float>(fValue));
    }
}

void fcDragDropProperties::bendChanged(double fValue)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsBend()) {
        m_pDragDrop->SetBend(static_cast<float>(fValue));
    }
}

void fcDragDropProperties::offsetChanged(double fValue)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsOffset()) {
        m_pDragDrop->SetOffset(static_cast<float>(fValue));
    }
}

void fcDragDropProperties::bulgeChanged(double fValue)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsBulge()) {
        m_pDragDrop->SetBulge(static_cast<float>(fValue));
    }
}

void fcDragDropProperties::smoothRadiusChanged(double fValue)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsSmoothRadius()) {
        m_pDragDrop->SetSmoothRadius(static_cast<float>(fValue));
    }
}

void fcDragDropProperties::scaleChanged(double fValue)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsScale()) {
        m_pDragDrop->SetScale(static_cast<float>(fValue));
    }
}

void fcDragDropProperties::scaleFalloffChanged(double fValue)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsScaleFalloff()) {
        m_pDragDrop->SetScaleFalloff(static_cast<float>(fValue));
    }
}

void fcDragDropProperties::tweakRadiusChanged(double fValue)
{
    if (m_pDragDrop != nullptr && m_pDragDrop->SupportsTweakRadius()) {
        m_pDragDrop->SetTweakRadius(static_cast<float>(fValue));
    }
}

// Shared by all the number boxes and unaware of which one was edited, so it ends the edit on both
// interfaces: after a change of size the drop interface is notified too, and first.
void fcDragDropProperties::interactionCompleted()
{
    if (m_pDragDrop != nullptr) {
        m_pDragDrop->OnInteractionCompleted();
    }
    if (m_pDecal != nullptr) {
        m_pDecal->OnInteractionCompleted();
    }
}

void fcDragDropProperties::RetranslateTexts()
{
    setWindowTitle(tr("Form"));
    Form& f = *m_pForm;
    // tr() translates the untranslated source text from the tables each time, so this can run
    // again after any change of language.
    f.pTypeLabel->setText(tr(TypeLabelText));
    for (int i = 0; i < BoxCount; ++i) {
        f.vpLabels[i]->setText(tr(BoxRows[i].pLabelText));
    }
    for (int i = 0; i < CheckCount; ++i) {
        f.vpChecks[i]->setText(tr(CheckRows[i].pText));
    }
}

void fcDragDropProperties::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    // The null test covers an event that arrives after the destructor has deleted the form.
    if (pEvent->type() == QEvent::LanguageChange && m_pForm != nullptr) {
        RetranslateTexts();
    }
}
