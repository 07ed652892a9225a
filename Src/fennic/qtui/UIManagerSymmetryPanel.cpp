// The custom symmetry plane panel: while it is up the brush settings edit the
// symmetry plane in the view; "Reset Symmetry Plane" puts it back through
// the origin, Accept keeps the plane and Cancel gives a transformable tool
// back the plane it had when the panel opened.

#include "qtui/UIManager.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ITransformable.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

// Puts up the panel for editing the symmetry plane and handles its Cancel. Opening it replaces the
// current panel, switches the brush settings to plane editing and, if the active tool is an
// ITransformable, copies its origin and rotation into members of the manager. Cancel writes that
// copy back to the active tool and then runs the Accept handler, so both buttons leave through the
// same path. The copy is made only on opening, so the panel has to be opened before Cancel can
// restore anything.
QFrame* SeparatorLine()
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pLine = new QFrame;
    pLine->setFrameShape(QFrame::HLine);
    // A panel width of 240 gives a line of 236 px; at 4 or less no width is fixed, as Qt takes no
    // negative size.
    if (pStyle->GetPropertiesPanelWidth() - 4 > 0) {
        pLine->setFixedWidth(pStyle->GetPropertiesPanelWidth() - 4);
    }
    pLine->setFixedHeight(1);
    pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    return pLine;
}

}  // namespace

void UIManager::CreateSymmetryCustomPLaneToolPanel()
{
    // Sent before ClearPanel, so directly connected listeners run while the previous panel is
    // still in place.
    emit symmetryCustomPlanePanelRequested();
    ClearPanel();
    m_ePanelMode = PanelMode::SymmetryPlane;
    QVBoxLayout* pColumn = nullptr;
    // CreatePanelShell fills in pColumn through the reference; everything below is added to that
    // layout.
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("SymmetryPlanePanel"));
    pColumn->setContentsMargins(4, 4, 4, 4);
    pColumn->setSpacing(10);
    AddPanelHeader(pColumn, tr("Set Symmetry Plane"), QStringLiteral("plane_cut.png"));
    QPushButton* pReset = CreateWideActionButton(tr("Reset Symmetry Plane"));
    pReset->setObjectName(QStringLiteral("ResetSymmetryPlaneButton"));
    connect(pReset, &QPushButton::clicked, this, &UIManager::ResetCustomSymmetryPlane);
    pColumn->addWidget(pReset, 0, Qt::AlignCenter);
    pColumn->addWidget(SeparatorLine(), 0, Qt::AlignHCenter);
    QWidget* pRow = CreateAcceptCancelRow(false);
    // The row's buttons go to this panel's own slots.
    if (auto* pAccept = pRow->findChild<QPushButton*>(QStringLiteral("AcceptButton"))) {
        // A null slot drops every clicked connection from this button to the manager. Without this
        // the row's own handler would run as well as the panel's.
        disconnect(pAccept, &QPushButton::clicked, this, nullptr);
        connect(pAccept, &QPushButton::clicked, this, &UIManager::OnSymmetryCustomPLaneAccept);
    }
    if (auto* pCancel = pRow->findChild<QPushButton*>(QStringLiteral("CancelButton"))) {
        disconnect(pCancel, &QPushButton::clicked, this, nullptr);
        connect(pCancel, &QPushButton::clicked, this, &UIManager::OnSymmetryCustomPLaneCancel);
    }
    pColumn->addWidget(pRow, 0, Qt::AlignCenter);
    pShell->adjustSize();

    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    if (pTools != nullptr && pTools->GetBrushSettingsManager() != nullptr) {
        pTools->GetBrushSettingsManager()->SetEditingSymmetryPlane(true);
    }
    // With no active tool, or one that is not transformable, the cast gives null and the saved
    // values stay as they were.
    if (auto* pTransformable = dynamic_cast<ITransformable*>(ActiveTool().get())) {
        const Wm4::Vector3f vOrigin = pTransformable->ITransformable_GetOrigin();
        const Wm4::Matrix3f mRotation = pTransformable->ITransformable_GetRotation();
        for (int i = 0; i < 3; ++i) {
            m_vSavedSymmetryOrigin[i] = vOrigin[i];
            for (int j = 0; j < 3; ++j) {
                // The matrix is stored row by row: row 1, column 2 goes to index 5. Cancel reads
                // it back in the same order.
                m_mSavedSymmetryRotation[3 * i + j] = mRotation(i, j);
            }
        }
    }
}

void UIManager::OnSymmetryCustomPLaneCancel()
{
    if (auto* pTransformable = dynamic_cast<ITransformable*>(ActiveTool().get())) {
        pTransformable->ITransformable_SetOrigin(
            Wm4::Vector3f(m_vSavedSymmetryOrigin[0], m_vSavedSymmetryOrigin[1], m_vSavedSymmetryOrigin[2]));
        const float* m = m_mSavedSymmetryRotation;
        pTransformable->ITransformable_SetRotation(
            Wm4::Matrix3f(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]));
    }
    // Comes last, so the closing steps already find the restored plane in the tool.
    OnSymmetryCustomPLaneAccept();
}

}  // namespace fc
