// The edit and analysis palettes, the edit accept panel, and the building
// blocks every panel of the UI manager is made of: the shell, the header,
// the wide button and the Accept/Cancel row.

#include "qtui/UIManager.h"

#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "base/DebugAssert.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/UIManagerTables.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/UIStyle.h"

namespace fc {

using UIManagerTables::AnalysisPaletteRows;
using UIManagerTables::EditPaletteRows;

// ---- building blocks --------------------------------------------------------------------------------

QWidget* UIManager::CreatePanelShell(QVBoxLayout*& pColumn)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pShell = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pShell->setContentsMargins(0, 0, 0, 0);
    pShell->setStyleSheet(pStyle->GetPanelWidgetStyle() + pStyle->GetSliderStyle() + pStyle->GetToggleBoxStyle() +
                          pStyle->GetCheckBoxStyle() + pStyle->GetComboBoxStyle() + pStyle->GetSpinBoxStyle());
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pShell->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    AddWidgetToView(pShell);
    m_lPanelWidgets.append(pShell);
    if (QGraphicsProxyWidget* pItem = pShell->graphicsProxyWidget()) {
        pItem->setPos(4, 2);
    } else {
        pShell->move(4, 2);
    }
    pColumn = new QVBoxLayout(pShell);
    pColumn->setAlignment(Qt::AlignTop);
    pColumn->setSpacing(4);
    pColumn->setContentsMargins(4, 4, 4, 4);
    return pShell;
}

void UIManager::AddPanelHeader(QVBoxLayout* pColumn, const QString& sTitle, const QString& sIcon)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pHeader = new QWidget;
    pHeader->setObjectName(QStringLiteral("PanelHeader"));
    pHeader->setContentsMargins(0, 0, 0, 0);
    pHeader->setFont(pStyle->GetFont());
    if (pStyle->GetPropertiesPanelWidth() - 4 > 0) {
        pHeader->setFixedWidth(pStyle->GetPropertiesPanelWidth() - 4);
    }
    pHeader->setFixedHeight(32);
    pHeader->setStyleSheet(
        QStringLiteral("QWidget { background-color: transparent; border: none; color : #6b6864;}"));
    auto* pRow = new QHBoxLayout(pHeader);
    pRow->setContentsMargins(10, 8, 0, 8);
    pRow->setSpacing(10);
    if (!sIcon.isEmpty()) {
        auto* pIcon = new QWidget;
        pIcon->setFixedSize(16, 16);
        pIcon->setStyleSheet(QStringLiteral("QWidget{ border-image: url(:/%1); background-color: none; }").arg(sIcon));
        pRow->addWidget(pIcon);
    }
    auto* pTitle = new QLabel(sTitle);
    pTitle->setFixedHeight(16);
    pTitle->setFont(pStyle->GetFont());
    pRow->addWidget(pTitle, 0, Qt::AlignVCenter);
    pColumn->addWidget(pHeader);
    m_nPanelTop += 36;
    auto* pLine = new QFrame;
    if (pStyle->GetPropertiesPanelWidth() - 4 > 0) {
        pLine->setFixedWidth(pStyle->GetPropertiesPanelWidth() - 4);
    }
    pLine->setFixedHeight(1);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    pColumn->addWidget(pLine, 0, Qt::AlignHCenter);
}

QPushButton* UIManager::CreateWideActionButton(const QString& sLabel)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pButton = new QPushButton(sLabel);
    pButton->setFont(pStyle->GetFont());
    if (pStyle->GetPropertiesPanelWidth() - 24 > 0) {
        pButton->setFixedWidth(pStyle->GetPropertiesPanelWidth() - 24);
    }
    pButton->setFixedHeight(24);
    pButton->setFlat(true);
    pButton->setStyleSheet(pStyle->GetButtonStyle());
    return pButton;
}

QWidget* UIManager::CreateAcceptCancelRow(bool bExport)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pRow = new QWidget;
    pRow->setObjectName(QStringLiteral("AcceptCancelRow"));
    pRow->setFixedSize(std::max(0, pStyle->GetPropertiesPanelWidth() - 24), pStyle->GetPrimaryButtonHeight());
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setMargin(0);
    pLayout->setSpacing(10);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [pStyle](const QString& sCaption, int nWidth, int nHeight) {
        auto* pButton = new QPushButton(sCaption);
        pButton->setFont(pStyle->GetFont());
        if (nWidth != -1) {
            pButton->setFixedWidth(nWidth);
        }
        if (nHeight != -1) {
            pButton->setFixedHeight(nHeight);
        }
        pButton->setFlat(true);
        pButton->setStyleSheet(pStyle->GetButtonStyle());
        return pButton;
    };
    QPushButton* pAccept = makeButton(bExport ? pStyle->GetExportText() : pStyle->GetAcceptText(),
                                      pStyle->GetPrimaryButtonWidth(), pStyle->GetPrimaryButtonHeight());
    pAccept->setObjectName(QStringLiteral("AcceptButton"));
    connect(pAccept, &QPushButton::clicked, this, &UIManager::OnAccept);
    QPushButton* pCancel =
        makeButton(pStyle->GetCancelText(), pStyle->GetSecondaryButtonWidth(), pStyle->GetSecondaryButtonHeight());
    pCancel->setObjectName(QStringLiteral("CancelButton"));
    connect(pCancel, &QPushButton::clicked, this, &UIManager::OnCancel);
    pLayout->addWidget(pAccept);
    pLayout->addWidget(pCancel);
    pRow->setStyleSheet(pStyle->GetPanelWidgetStyle());
    return pRow;
}

// ---- the palettes ----------------------------------------------------------------------------------

bool UIManager::CanStartToolForSelection(unsigned int nToolType)
{
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    if (pTools == nullptr) {
        return false;
    }
    const bool bCan = pTools->CanActivateTool(nToolType, nullptr);
    MainWindow* pWindow = Window();
    size_t nVisible = 0;
    if (pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr) {
        const Scene::ObjectList vSelection = pWindow->GetSceneUIContext()->GetScene()->GetSelection();
        for (const std::shared_ptr<SceneObject>& pObject : vSelection) {
            if (pObject != nullptr && pObject->IsVisible()) {
                ++nVisible;
            }
        }
    }
    if (nToolType == ToolTypeId::Boolean || nToolType == ToolTypeId::Combine) {
        return bCan && nVisible > 1;
    }
    if (nToolType == ToolTypeId::Measuring) {
        return bCan && nVisible >= 1;
    }
    return bCan;
}

void UIManager::CancelRunningTools()
{
    // Top first; a tool that stays on top after its cancel ends the loop.
    for (std::shared_ptr<ToolManager> pMain = GetMainToolManager(); pMain != nullptr && pMain->HasActiveTool();
         pMain = GetMainToolManager()) {
        const std::shared_ptr<Tool> pTop = pMain->GetActiveTool();
        pMain->CancelActiveTool();
        if (pMain->GetActiveTool() == pTop) {
            break;
        }
    }
}

void UIManager::BuildPalette(int nCategory, QToolbarButton* pButton, const PaletteRow* pRows, size_t nRows)
{
    ClearPanel();
    MainWindow* pWindow = Window();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr ||
        pWindow->GetSceneUIContext()->GetScene()->GetSelection().empty()) {
        return;
    }
    m_nCategoryPanel = nCategory;
    m_nPanelMode = 0;
    CancelRunningTools();
    OnCancel();
    ClearPanel();
    if (pButton != nullptr) {
        pButton->setChecked(true);
    }
    m_nPanelMode = nCategory;

    const UIStyle* pStyle = UIStyle::GetInstance();
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(nCategory == 10 ? QStringLiteral("EditPalette") : QStringLiteral("AnalysisPalette"));
    pColumn->setContentsMargins(6, 6, 6, 6);
    pColumn->setSpacing(4);
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    for (size_t i = 0; i < nRows; ++i) {
        const PaletteRow& row = pRows[i];
        const bool bShown = row.bSelectionTest ? CanStartToolForSelection(row.nTool)
                                               : pTools != nullptr && pTools->CanActivateTool(row.nTool, nullptr);
        if (!bShown) {
            continue;
        }
        const QString sLabel = row.bTranslated ? tr(row.pLabel) : QString::fromLatin1(row.pLabel);
        auto* pRowButton = new QPushButton(sLabel);
        pRowButton->setFont(pStyle->GetSmallFont());
        if (pStyle->GetToolPaneButtonWidth() > 0) {
            pRowButton->setFixedWidth(pStyle->GetToolPaneButtonWidth());
        }
        if (pStyle->GetToolPaneButtonHeight() > 0) {
            pRowButton->setFixedHeight(pStyle->GetToolPaneButtonHeight());
        }
        pRowButton->setFlat(true);
        pRowButton->setStyleSheet(pStyle->GetFlatButtonStyle());
        pRowButton->setProperty("fcToolId", row.nTool);
        auto* pInside = new QHBoxLayout(pRowButton);
        pInside->setContentsMargins(0, 0, 0, 0);
        auto* pIcon = new QWidget;
        pIcon->setObjectName(QLatin1String(row.pIcon));
        pIcon->setFixedSize(16, 16);
        pIcon->setStyleSheet(QStringLiteral("QWidget{ border-image: url(:/%1); background-color: none; }")
                                 .arg(QLatin1String(row.pIcon)));
        pInside->addSpacing(6);
        pInside->addWidget(pIcon, 0, Qt::AlignLeft | Qt::AlignVCenter);
        connect(pRowButton, &QPushButton::clicked, this, row.slot);
        if (!HasWindowSlot(row.pWindowSlot)) {
            pRowButton->setEnabled(false);
        }
        pColumn->addWidget(pRowButton);
    }
    pShell->adjustSize();
    m_nCategoryPanel = 0;
}

void UIManager::CreateEditToolPanel()
{
    size_t nRows = 0;
    const PaletteRow* pRows = EditPaletteRows(nRows);
    BuildPalette(10, m_pEditButton, pRows, nRows);
}

void UIManager::CreateAnalysisToolPanel()
{
    size_t nRows = 0;
    const PaletteRow* pRows = AnalysisPaletteRows(nRows);
    BuildPalette(9, m_pAnalysisButton, pRows, nRows);
}

void UIManager::CreateEdit_AcceptPanel()
{
    ClearPanel();
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    QWidget* pProperties = CreateToolPropertiesWidget(true);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("EditAcceptPanel"));
    pColumn->setContentsMargins(2, 2, 2, 2);
    pColumn->setSpacing(0);
    auto* pBottom = new QHBoxLayout;
    bool bShown = true;
    switch (pTool->GetType()) {
    case ToolTypeId::Mirror:
    case ToolTypeId::TransformSO: {
        const bool bMirror = pTool->GetType() == ToolTypeId::Mirror;
        AddPanelHeader(pColumn, bMirror ? tr("Mirror") : tr("Transform"),
                       bMirror ? QStringLiteral("mirror2x.png") : QStringLiteral("transform2x.png"));
        pBottom->setContentsMargins(10, 10, 10, 10);
        pBottom->addWidget(pProperties);
        break;
    }
    case ToolTypeId::SimpleCutSO:
    case ToolTypeId::AlignSO:
    case ToolTypeId::GenerateFaceGroups:
    case ToolTypeId::Unwrap: {
        auto* pBox = new QVBoxLayout;
        pBox->setContentsMargins(0, 0, 0, 0);
        pBox->addWidget(pProperties);
        pColumn->addLayout(pBox);
        pBottom->setContentsMargins(10, 10, 10, 10);
        pBottom->addWidget(CreateAcceptCancelRow(false));
        break;
    }
    case ToolTypeId::ExtractExteriorSurface:
    case ToolTypeId::SplitNonManifoldSurface: {
        auto* pBox = new QVBoxLayout;
        pBox->setContentsMargins(0, 0, 0, 0);
        pBox->addWidget(pProperties);
        pColumn->addLayout(pBox);
        break;
    }
    case ToolTypeId::Hollow:
        // The hollow tool has a panel of its own.
        lgASSERT(pTool->GetType() != ToolTypeId::Hollow);
        bShown = false;
        break;
    default:
        bShown = false;
        break;
    }
    if (!bShown) {
        delete pProperties;
    }
    pColumn->addLayout(pBottom);
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = pTool;
}

namespace {

// The edit palette, in its order: Combine and the booleans need more than
// one visible selected object; the last four labels are never translated.
const UIManager::PaletteRow s_EditRows[] = {
    {ToolTypeId::Mirror, false, QT_TRANSLATE_NOOP("fc::UIManager", "Mirror"), true, "mirror2x.png",
     &UIManager::userEditActionMirror, "OnBeginMirror"},
    {ToolTypeId::Duplicate, false, QT_TRANSLATE_NOOP("fc::UIManager", "Duplicate"), true, "duplicate2x.png",
     &UIManager::userEditActionDuplicate, "OnBeginDuplicate"},
    {ToolTypeId::TransformSO, false, QT_TRANSLATE_NOOP("fc::UIManager", "Transform"), true, "transform2x.png",
     &UIManager::userEditActionTransform, "OnBeginSOTransform"},
    {ToolTypeId::AlignSO, false, QT_TRANSLATE_NOOP("fc::UIManager", "Align"), true, "align2x.png",
     &UIManager::userEditActionAlign, "OnBeginAlignSO"},
    {ToolTypeId::CreatePivot, false, QT_TRANSLATE_NOOP("fc::UIManager", "Create Pivot"), true, "create_pivot2x.png",
     &UIManager::userEditActionCreatePivot, "OnBeginCreatePivot"},
    {ToolTypeId::SimpleCutSO, false, QT_TRANSLATE_NOOP("fc::UIManager", "Plane Cut"), true, "plane_cut2x.png",
     &UIManager::userEditActionPlaneCut, "OnBeginSOPlaneCut"},
    {ToolTypeId::Combine, true, QT_TRANSLATE_NOOP("fc::UIManager", "Combine"), true, "combine2x.png",
     &UIManager::userEditActionCombine, "OnBeginCombine"},
    {ToolTypeId::Boolean, true, QT_TRANSLATE_NOOP("fc::UIManager", "Boolean Union"), true, "boolean_union2x.png",
     &UIManager::userEditActionUnion, "OnBeginBooleanUnion"},
    {ToolTypeId::Boolean, true, QT_TRANSLATE_NOOP("fc::UIManager", "Boolean Difference"), true,
     "boolean_difference2x.png", &UIManager::userEditActionDifference, "OnBeginBooleanDifference"},
    {ToolTypeId::Boolean, true, QT_TRANSLATE_NOOP("fc::UIManager", "Boolean Intersection"), true,
     "boolean_intersection2x.png", &UIManager::userEditActionIntersection, "OnBeginBooleanIntersection"},
    {ToolTypeId::WeldCracks, false, QT_TRANSLATE_NOOP("fc::UIManager", "Close Cracks"), true, "close_cracks2x.png",
     &UIManager::userEditActionWeldCracks, "OnBeginWeldCracks"},
    {ToolTypeId::GenerateFaceGroups, false, QT_TRANSLATE_NOOP("fc::UIManager", "Generate Face Groups"), true,
     "generate_face_groups2x.png", &UIManager::userEditActionGenerateFaceGroups, "OnBeginGenerateFaceGroups"},
    {ToolTypeId::MakeSolid, false, QT_TRANSLATE_NOOP("fc::UIManager", "Make Solid"), true, "make_solid2x.png",
     &UIManager::userEditActionMakeSolid, "OnBeginMakeSolid"},
    {ToolTypeId::Hollow, false, QT_TRANSLATE_NOOP("fc::UIManager", "Hollow"), true, "hollow2x.png",
     &UIManager::userEditActionHollow, "OnBeginHollow"},
    {ToolTypeId::MakePattern, false, QT_TRANSLATE_NOOP("fc::UIManager", "Make Pattern"), true, "pattern2x.png",
     &UIManager::userEditActionMakePattern, "OnBeginMakePattern"},
    {ToolTypeId::MakeSlices, false, QT_TRANSLATE_NOOP("fc::UIManager", "Make Slices"), true, "make_slices2x.png",
     &UIManager::userActionBarMake, "OnBeginMake"},
    {ToolTypeId::SeparateShells, false, QT_TRANSLATE_NOOP("fc::UIManager", "Separate Shells"), true,
     "separate_shells.png", &UIManager::userActionBarSeparateShells, "OnBeginSeparateShells"},
    {ToolTypeId::CurveHandle, false, QT_TRANSLATE_NOOP("fc::UIManager", "Add Tube"), true, "addtube2x.png",
     &UIManager::userActionBarAddTube, "OnBeginCurveHandle"},
    {ToolTypeId::Unwrap, false, "Unwrap", false, "unwrap2x.png", &UIManager::userEditActionUnwrap, "OnBeginUnwrap"},
    {ToolTypeId::CreateInteriorSurface, false, "Generate Complex", false, "decompose2x.png",
     &UIManager::userEditActionCreateInteriorSurface, "OnBeginCreateInteriorSurface"},
    {ToolTypeId::ExtractExteriorSurface, false, "Filter Complex", false, "make_solid2x.png",
     &UIManager::userEditActionExtractExteriorSurface, "OnBeginExtractExteriorSurface"},
    {ToolTypeId::SplitNonManifoldSurface, false, "Split Complex", false, "splitcomplex2x.png",
     &UIManager::userEditActionSplitNonManifoldSurface, "OnBeginSplitNonManifoldSurface"},
};

const UIManager::PaletteRow s_AnalysisRows[] = {
    {ToolTypeId::Inspector, false, QT_TRANSLATE_NOOP("fc::UIManager", "Inspector"), true,
     "analysis_inspector_icon2x.png", &UIManager::userAnalysisActionInspector, "OnBeginInspector"},
    {ToolTypeId::Units, false, QT_TRANSLATE_NOOP("fc::UIManager", "Units/Dimensions"), true,
     "analysis_units_icon2x.png", &UIManager::userAnalysisActionUnits, "OnConfigureSceneUnits"},
    {ToolTypeId::Measuring, true, QT_TRANSLATE_NOOP("fc::UIManager", "Measure"), true, "analysis_measure_icon2x.png",
     &UIManager::userAnalysisActionMeasure, "OnBeginMeasuring"},
    {ToolTypeId::MeshQuery, true, QT_TRANSLATE_NOOP("fc::UIManager", "Mesh Query"), true,
     "analysis_meshquery_icon2x.png", &UIManager::userAnalysisActionMeshQuery, "OnBeginMeshQuery"},
    {ToolTypeId::DeviationAnalysis, false, QT_TRANSLATE_NOOP("fc::UIManager", "Deviation"), true,
     "analysis_measure_icon2x.png", &UIManager::userAnalysisActionDeviation, "OnBeginDeviationAnalysis"},
    {ToolTypeId::ClearanceAnalysis, false, QT_TRANSLATE_NOOP("fc::UIManager", "Clearance"), true,
     "analysis_measure_icon2x.png", &UIManager::userAnalysisActionClearance, "OnBeginClearanceAnalysis"},
    {ToolTypeId::ThicknessAnalysis, false, QT_TRANSLATE_NOOP("fc::UIManager", "Thickness"), true,
     "analysis_thickness_icon2x.png", &UIManager::userAnalysisActionThickness, "OnBeginThicknessAnalysis"},
    {ToolTypeId::Strength, false, QT_TRANSLATE_NOOP("fc::UIManager", "Strength"), true, "analysis_strength_icon2x.png",
     &UIManager::userAnalysisActionStrength, "OnBeginStrengthAnalysis"},
    {ToolTypeId::Stability, false, QT_TRANSLATE_NOOP("fc::UIManager", "Stability"), true,
     "analysis_stability_icon2x.png", &UIManager::userAnalysisActionStability, "OnBeginStabilityAnalysis"},
    {ToolTypeId::Orientation, false, QT_TRANSLATE_NOOP("fc::UIManager", "Orientation"), true,
     "analysis_orient_icon2x.png", &UIManager::userAnalysisActionOrientation, "OnBeginOrientationOptimization"},
    {ToolTypeId::PrintBedLayout, false, QT_TRANSLATE_NOOP("fc::UIManager", "Layout/Packing"), true,
     "analysis_packing_icon2x.png", &UIManager::userAnalysisActionPrintBedLayout, "OnBeginPrintBedLayout"},
    {ToolTypeId::Overhang, false, QT_TRANSLATE_NOOP("fc::UIManager", "Overhangs"), true,
     "analysis_overhangs_icon2x.png", &UIManager::userAnalysisActionOverhangs, "OnBeginOverhangAnalysis"},
    {ToolTypeId::SliceAnalysis, false, QT_TRANSLATE_NOOP("fc::UIManager", "Slicing"), true,
     "analysis_slicing_icon2x.png", &UIManager::userAnalysisActionSlicing, "OnBeginSliceAnalysis"},
};

}  // namespace

const UIManager::PaletteRow* UIManagerTables::EditPaletteRows(size_t& nCount)
{
    nCount = sizeof(s_EditRows) / sizeof(s_EditRows[0]);
    return s_EditRows;
}

const UIManager::PaletteRow* UIManagerTables::AnalysisPaletteRows(size_t& nCount)
{
    nCount = sizeof(s_AnalysisRows) / sizeof(s_AnalysisRows[0]);
    return s_AnalysisRows;
}

}  // namespace fc
