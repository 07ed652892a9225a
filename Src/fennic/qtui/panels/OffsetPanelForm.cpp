/*
 * Builds the layout pieces that panels share and keeps a slider showing a scene-unit offset in
 * world units. MakeFrame comes first, since the row helpers place their widgets in its grid.
 * SetUpOffsetSlider gives the slider a default track, SizeOffsetTrack may replace it, and
 * ShowOffset converts a stored offset for display. All three must get the same scale; WorldScale
 * supplies one that can be divided by.
 */
#include "qtui/panels/OffsetPanelForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

#include "Core/ISelectedAreaManipulationTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/LengthUnits.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QSliderBar.h"
#include "sys/UIStyle.h"

namespace OffsetPanelForm {

QGridLayout* MakeFrame(QWidget* pPanel, const char* pBodyName, int nHeaderMinWidth, int nRightMargin,
                       QPropertiesHeader*& pHeader, QExpandableWidget*& pBody)
{
    auto* pOuter = new QVBoxLayout(pPanel);
    pOuter->setObjectName(QStringLiteral("verticalLayout"));
    pOuter->setSpacing(0);
    pOuter->setContentsMargins(0, 0, 0, 0);

    pHeader = new QPropertiesHeader(pPanel);
    pHeader->setObjectName(QStringLiteral("header"));
    pHeader->setMinimumSize(nHeaderMinWidth, 32);
    pHeader->setExpandButtonVisible(false);
    // These panels have nothing to reset to defaults.
    pHeader->setSettingsButtonVisible(false);
    pOuter->addWidget(pHeader);

    pBody = new QExpandableWidget(pPanel);
    pBody->setObjectName(QLatin1String(pBodyName));
    auto* pBodyLayout = new QVBoxLayout(pBody);
    pBodyLayout->setObjectName(QStringLiteral("verticalLayout1"));
    pBodyLayout->setSpacing(10);
    pBodyLayout->setContentsMargins(10, 8, nRightMargin, 8);
    pOuter->addWidget(pBody);

    auto* pGrid = new QGridLayout;
    pGrid->setObjectName(QStringLiteral("girdLayout1"));
    pGrid->setSpacing(10);
    pGrid->setContentsMargins(0, 0, 0, 0);
    // The grid must be in the body's layout before it is returned: only then does its
    // parentWidget() give the body, which the row helpers use as the parent of their widgets.
    pBodyLayout->addLayout(pGrid);

    QObject::connect(pHeader, &QPropertiesHeader::expandToggled, pBody, &QExpandableWidget::toggled);
    return pGrid;
}

QSliderBar* MakeSlider(QGridLayout* pGrid, int nRow, const char* pName, const QString& sLabel)
{
    auto* pBar = new QSliderBar(pGrid->parentWidget());
    pBar->setObjectName(QLatin1String(pName));
    pBar->setMinimumSize(0, 15);
    pBar->setLabel(sLabel);
    pGrid->addWidget(pBar, nRow, 0, 1, 2);
    return pBar;
}

float WorldScale(const fc::Scene* pScene)
{
    if (pScene == nullptr) {
        return 1.0f;
    }
    const float fScale = static_cast<float>(pScene->GetSceneToWorldScale());
    // Zero, negative, infinite and NaN scales all become 1. The test runs on the float that is
    // returned, not on the value before the cast.
    return std::isfinite(fScale) && fScale > 0.0f ? fScale : 1.0f;
}

QString UnitsText(const fc::Scene* pScene)
{
    return QString::fromStdString(xgm::GetUnitsAbbreviation(pScene != nullptr ? pScene->GetUnits() : 0));
}

namespace {

// Widens the accepted values to the whole float range while the track keeps its own; both callers
// do this right after setting the track.
void AcceptAnyValue(QSliderBar* pSlider) { pSlider->setVisibleRange(-FLT_MAX, FLT_MAX); }

}  // namespace

void SetUpOffsetSlider(QSliderBar* pSlider, float fWorldScale, const QString& sUnits)
{
    // The scale must not be zero. A scale of 10 gives a track of -0.1..0.1 world units.
    pSlider->setRange(-1.0f / fWorldScale, 1.0f / fWorldScale);
    AcceptAnyValue(pSlider);
    pSlider->setValueType(2);
    pSlider->setUnitsScale(1.0f);
    pSlider->setUnitsText(sUnits);
}

void SizeOffsetTrack(QSliderBar* pSlider, fc::ISelectedAreaManipulationTool& tool, float fWorldScale)
{
    const std::shared_ptr<fc::MeshSO> pTarget = tool.GetTargetSO();
    if (pTarget == nullptr) {
        return;
    }
    const Wm4::AxisAlignedBox3f box = pTarget->GetBounds(true);
    float fSquared = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Written negated so that NaN bounds are rejected as well as a box whose maximum lies
        // below its minimum.
        if (!(box.Max[i] >= box.Min[i])) {
            return;  // no vertices
        }
        const float fSide = box.Max[i] - box.Min[i];
        fSquared += fSide * fSide;
    }
    // A box of 3 x 4 x 12 has the diagonal 13, so at scale 1 the track becomes -2.6..2.6.
    const float fHalfSpan = 0.2f * std::sqrt(fSquared) * fWorldScale;
    // A box shrunk to a point gives 0 and a huge one can overflow to infinity; both keep the
    // former track.
    if (!(fHalfSpan > 0.0f) || !std::isfinite(fHalfSpan)) {
        return;
    }
    pSlider->setRange(-fHalfSpan, fHalfSpan);
    AcceptAnyValue(pSlider);
}

void ShowOffset(QSliderBar* pSlider, float fSceneOffset, float fWorldScale)
{
    // The comparison is made in scene units and in float. If the slider holds the double 0.1 and
    // the tool stored 0.1f, the two match at scale 1 and the slider keeps 0.1 instead of taking on
    // the float's rounding error.
    if (static_cast<float>(pSlider->mappedValue() / fWorldScale) != fSceneOffset) {
        pSlider->setMappedValue(static_cast<double>(fSceneOffset) * fWorldScale);
    }
}

namespace {

QLabel* MakeLabel(QGridLayout* pGrid, int nRow, const char* pName)
{
    auto* pLabel = new QLabel(pGrid->parentWidget());
    pLabel->setObjectName(QLatin1String(pName));
    pLabel->setMargin(2);
    pLabel->setFont(UIStyle::GetInstance()->GetSmallFont());
    pGrid->addWidget(pLabel, nRow, 0);
    return pLabel;
}

QCustomCombobox* MakeList(QGridLayout* pGrid, int nRow, const char* pName, const QStringList& vItems)
{
    auto* pCombo = new QCustomCombobox(pGrid->parentWidget());
    pCombo->setObjectName(QLatin1String(pName));
    pCombo->setFixedSize(80, 18);
    pCombo->setFont(UIStyle::GetInstance()->GetSmallFont());
    for (const QString& sItem : vItems) {
        pCombo->addItem(sItem);
    }
    pGrid->addWidget(pCombo, nRow, 1);
    return pCombo;
}

}  // namespace

// The four pointer references are outputs and are overwritten unread. Both rows must be free in
// the grid: labels go to column 0, lists to column 1.
void MakeDirectionRows(QGridLayout* pGrid, int nRow, const QStringList& vDirections, const QStringList& vEndTypes,
                       QLabel*& pDirectionLabel, QCustomCombobox*& pDirectionCombo, QLabel*& pEndTypeLabel,
                       QCustomCombobox*& pEndTypeCombo)
{
    pDirectionLabel = MakeLabel(pGrid, nRow, "directionLabel");
    pDirectionCombo = MakeList(pGrid, nRow, "directionCombo", vDirections);
    pEndTypeLabel = MakeLabel(pGrid, nRow + 1, "label");
    pEndTypeCombo = MakeList(pGrid, nRow + 1, "endtypeCombo", vEndTypes);
}

}  // namespace OffsetPanelForm
