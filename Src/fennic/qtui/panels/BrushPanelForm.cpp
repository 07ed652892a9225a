/*
 * Builds the widgets of a brush panel in one pass and later moves brush values into them. The
 * constructor appends row after row to the body's layout, so the order of its calls is the order
 * on screen. Afterwards the Show functions set a row's enabled state first and ask for its value
 * only if the setting is supported, while DisableAll covers the case with no usable brush. The
 * form holds bare pointers to widgets owned by the panel, so it must not be used once the panel is
 * gone.
 */
#include "qtui/panels/BrushPanelForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

#include "qtui/UIManager.h"
#include "qtui/panels/BrushSizeValueMapping.h"
#include "sys/UIStyle.h"

namespace {

QSliderBar* MakeSlider(QVBoxLayout* pLayout, const char* pName, const QString& sLabel, int nMinHeight)
{
    // The layout must already sit on a widget: pRowsLayout was made on pMainPanel, so the slider
    // becomes a child of the body and is hidden along with it.
    auto* pBar = new QSliderBar(pLayout->parentWidget());
    pBar->setObjectName(QLatin1String(pName));
    pBar->setMinimumSize(0, nMinHeight);
    pBar->setRange(0.0, 1.0);
    pBar->setLabel(sLabel);
    pLayout->addWidget(pBar);
    return pBar;
}

QToggleBox* MakeToggle(QVBoxLayout* pLayout, const char* pName, const QString& sCaption)
{
    auto* pToggle = new QToggleBox(pLayout->parentWidget());
    pToggle->setObjectName(QLatin1String(pName));
    pToggle->setMinimumSize(0, 15);
    pToggle->setText(sCaption);
    pLayout->addWidget(pToggle);
    return pToggle;
}

}  // namespace

BrushPanelForm::BrushPanelForm(QWidget* pPanel, const Options& options) : m_pContext(options.pContext)
{
    // The header ("header", minimum height 32) and the collapsible body in
    // the panel's outer layout; the rows go into the body's own layout.
    auto* pOuter = new QVBoxLayout(pPanel);
    pOuter->setObjectName(QStringLiteral("verticalLayout"));
    pOuter->setSpacing(0);
    pOuter->setContentsMargins(2, 2, 2, 2);

    pHeader = new QPropertiesHeader(pPanel);
    pHeader->setObjectName(QStringLiteral("header"));
    pHeader->setMinimumSize(0, 32);
    pOuter->addWidget(pHeader);

    pMainPanel = new QExpandableWidget(pPanel);
    pMainPanel->setObjectName(QLatin1String(options.pBodyName));
    pRowsLayout = new QVBoxLayout(pMainPanel);
    pRowsLayout->setObjectName(QStringLiteral("verticalLayout1"));
    pRowsLayout->setSpacing(4);
    pRowsLayout->setContentsMargins(10, 8, 0, 8);
    pOuter->addWidget(pMainPanel);

    const int nHeight = options.nSliderHeight;
    pStrengthSlider = MakeSlider(pRowsLayout, "strengthSlider", Translated("Strength"), nHeight);
    pSizeSlider = MakeSlider(pRowsLayout, "sizeSlider", Translated("Size"), nHeight);
    pThirdSlider =
        MakeSlider(pRowsLayout, options.pThirdSliderName, Translated(options.pThirdSliderCaption), nHeight);
    pLazynessSlider = MakeSlider(pRowsLayout, "lazynessSlider", Translated("Lazyness"), nHeight);

    // The row "horizontalLayout1" with the symmetry toggle and the flat
    // 15 x 15 custom-plane button, which starts disabled.
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("horizontalLayout1"));
    pRow->setSpacing(0);
    pRow->setContentsMargins(0, 0, 10, 0);
    // Created without a parent, the row is taken over by pRowsLayout here; its two widgets name
    // pMainPanel as their parent themselves.
    pRowsLayout->addLayout(pRow);

    // MakeToggle appends to a vertical layout, whereas this toggle shares a horizontal row with
    // the button, so it is set up separately.
    pSymmetryToggle = new QToggleBox(pMainPanel);
    pSymmetryToggle->setObjectName(QStringLiteral("symmetryToggle"));
    pSymmetryToggle->setMinimumSize(0, 15);
    pSymmetryToggle->setText(Translated("Symmetry"));
    pRow->addWidget(pSymmetryToggle);

    pSymmetryCustomPlaneBtn = new QPushButton(pMainPanel);
    pSymmetryCustomPlaneBtn->setObjectName(QStringLiteral("symmetryCustomPlaneBtn"));
    pSymmetryCustomPlaneBtn->setFixedSize(15, 15);
    pSymmetryCustomPlaneBtn->setFlat(true);
    pSymmetryCustomPlaneBtn->setIcon(QIcon(QStringLiteral(":/adv_settings_enabled2x.png")));
    pSymmetryCustomPlaneBtn->setEnabled(false);
    pRow->addWidget(pSymmetryCustomPlaneBtn);

    pFlowToggle = MakeToggle(pRowsLayout, "flowToggle", Translated("Flow"));
    for (const std::pair<const char*, const char*>& toggle : options.extraToggles) {
        // Entry i of extraToggles becomes vExtraToggles[i], so a panel can find its own toggles by
        // index.
        vExtraToggles.push_back(MakeToggle(pRowsLayout, toggle.first, Translated(toggle.second)));
    }

    // The header drives the body directly; the panel needs no code of its own for collapsing.
    QObject::connect(pHeader, &QPropertiesHeader::expandToggled, pMainPanel, &QExpandableWidget::toggled);

    pPanel->setFixedWidth(PanelWidth());
    // The size mapping resets the slider's range to 0..1.
    pSizeSlider->setValueMapping(new BrushSizeValueMapping(0.0001, 0.5));
    pHeader->setTitle(Translated("Properties"));
    pPanel->setWindowTitle(Translated("Form"));
}

// The context is kept as a bare pointer, not copied, so the string must live as long as the form;
// a literal does.
QString BrushPanelForm::Translated(const char* pText) const { return QCoreApplication::translate(m_pContext, pText); }

void BrushPanelForm::OpenSymmetryPlanePanel() { fc::UIManager::GetInstance()->CreateSymmetryCustomPLaneToolPanel(); }

// Being static and given the context, it needs no form, so a panel can forward events that arrive
// before its form exists.
void BrushPanelForm::RetitleOnLanguageChange(QWidget* pPanel, const char* pContext, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange) {
        pPanel->setWindowTitle(QCoreApplication::translate(pContext, "Form"));
    }
}

void BrushPanelForm::DisableAll() const
{
    // The casts give the braced list a single element type; with QSliderBar and QToggleBox
    // pointers mixed, the loop could not deduce one.
    for (QWidget* pRow : {static_cast<QWidget*>(pStrengthSlider), static_cast<QWidget*>(pSizeSlider),
                          static_cast<QWidget*>(pThirdSlider), static_cast<QWidget*>(pLazynessSlider),
                          static_cast<QWidget*>(pSymmetryToggle), static_cast<QWidget*>(pFlowToggle)}) {
        pRow->setEnabled(false);
    }
    for (QToggleBox* pToggle : vExtraToggles) {
        pToggle->setEnabled(false);
    }
    pSymmetryCustomPlaneBtn->setEnabled(false);
}

int BrushPanelForm::PanelWidth()
{
    const int nWidth = UIStyle::GetInstance()->GetPropertiesPanelWidth();
    // A width of zero or less counts as not set: 0 gives 172, while 200 stays 200.
    return nWidth > 0 ? nWidth : 172;
}

void BrushPanelForm::ShowValue(QSliderBar* pSlider, float fStored)
{
    // Narrowing comes before comparing: a mapped 0.1 becomes the same float as a stored 0.1f,
    // whereas that float widened to double is about 0.1000000015 and would look like a change
    // every time.
    if (static_cast<float>(pSlider->mappedValue()) != fStored) {
        pSlider->setMappedValue(fStored);
    }
}

void BrushPanelForm::ShowSlider(QSliderBar* pSlider, bool bSupported, const std::function<float()>& value)
{
    pSlider->setEnabled(bSupported);
    // For an unsupported setting the value function is not called, and the greyed slider goes on
    // showing its last position.
    if (bSupported) {
        ShowValue(pSlider, value());
    }
}

void BrushPanelForm::ShowToggle(QToggleBox* pToggle, bool bSupported, const std::function<bool()>& value)
{
    pToggle->setEnabled(bSupported);
    if (bSupported) {
        // Unlike ShowValue, no comparison with the shown state comes first; whether anything
        // changes is left to setChecked.
        pToggle->setChecked(value());
    }
}
