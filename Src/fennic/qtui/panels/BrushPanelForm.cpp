#include "qtui/panels/BrushPanelForm.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QSliderBar.h"
#include "qtui/widgets/QToggleBox.h"
#include "sys/UIStyle.h"

namespace BrushPanelForm {

void MakeFrame(QWidget* pPanel, const char* pBodyName, QPropertiesHeader*& pHeader, QExpandableWidget*& pBody,
               QVBoxLayout*& pRowsLayout)
{
    auto* pOuter = new QVBoxLayout(pPanel);
    pOuter->setObjectName(QStringLiteral("verticalLayout"));
    pOuter->setSpacing(0);
    pOuter->setContentsMargins(2, 2, 2, 2);

    pHeader = new QPropertiesHeader(pPanel);
    pHeader->setObjectName(QStringLiteral("header"));
    pHeader->setMinimumSize(0, 32);
    pOuter->addWidget(pHeader);

    pBody = new QExpandableWidget(pPanel);
    pBody->setObjectName(QLatin1String(pBodyName));
    pRowsLayout = new QVBoxLayout(pBody);
    pRowsLayout->setObjectName(QStringLiteral("verticalLayout1"));
    pRowsLayout->setSpacing(4);
    pRowsLayout->setContentsMargins(10, 8, 0, 8);
    pOuter->addWidget(pBody);
}

QSliderBar* MakeSlider(QVBoxLayout* pLayout, const char* pName, const QString& sLabel, int nMinHeight)
{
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

void MakeSymmetryRow(QVBoxLayout* pLayout, const QString& sCaption, QToggleBox*& pToggle, QPushButton*& pButton)
{
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("horizontalLayout1"));
    pRow->setSpacing(0);
    pRow->setContentsMargins(0, 0, 10, 0);
    pLayout->addLayout(pRow);

    pToggle = new QToggleBox(pLayout->parentWidget());
    pToggle->setObjectName(QStringLiteral("symmetryToggle"));
    pToggle->setMinimumSize(0, 15);
    pToggle->setText(sCaption);
    pRow->addWidget(pToggle);

    pButton = new QPushButton(pLayout->parentWidget());
    pButton->setObjectName(QStringLiteral("symmetryCustomPlaneBtn"));
    pButton->setFixedSize(15, 15);
    pButton->setFlat(true);
    pButton->setIcon(QIcon(QStringLiteral(":/adv_settings_enabled2x.png")));
    pButton->setEnabled(false);
    pRow->addWidget(pButton);
}

int PanelWidth()
{
    const int nWidth = UIStyle::GetInstance()->GetPropertiesPanelWidth();
    return nWidth > 0 ? nWidth : 172;
}

void ShowValue(QSliderBar* pSlider, float fStored)
{
    if (static_cast<float>(pSlider->mappedValue()) != fStored) {
        pSlider->setMappedValue(fStored);
    }
}

void ShowSlider(QSliderBar* pSlider, bool bSupported, const std::function<float()>& value)
{
    pSlider->setEnabled(bSupported);
    if (bSupported) {
        ShowValue(pSlider, value());
    }
}

void ShowToggle(QToggleBox* pToggle, bool bSupported, const std::function<bool()>& value)
{
    pToggle->setEnabled(bSupported);
    if (bSupported) {
        pToggle->setChecked(value());
    }
}

void DisableAll(std::initializer_list<QWidget*> rows)
{
    for (QWidget* pRow : rows) {
        pRow->setEnabled(false);
    }
}

}  // namespace BrushPanelForm
