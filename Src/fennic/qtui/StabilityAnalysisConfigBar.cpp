/*
 * Builds a column of read-only fields and fills it from the bound tool's results. SetTool is the
 * entry point: it narrows the tool to a stability tool, shows or hides the bar, and calls Fill for
 * a tool that fits. The two fields with a context menu share ShowCopyMenu, which leads to a copy
 * slot. Those slots ask the tool again instead of reading the field, so the clipboard gets the
 * number without its unit.
 */
#include "qtui/StabilityAnalysisConfigBar.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "AnalysisTools/StabilityTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/LengthUnits.h"
#include "sys/UIStyle.h"

namespace {

const int kFieldWidth = 70;
const int kFieldHeight = 18;

QLineEdit* MakeField(QWidget* pParent, const QFont& font, const QString& sStyle)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setReadOnly(true);
    pEdit->setStyleSheet(sStyle);
    pEdit->setFont(font);
    pEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return pEdit;
}


}  // namespace

StabilityAnalysisConfigBar::StabilityAnalysisConfigBar(bool bFade, void* pOwnerData)
    : ToolConfigBar(pOwnerData, nullptr, false), m_bFade(bFade)
{
    m_WindowPalette = QApplication::palette();
    setObjectName(QStringLiteral("StabilityAnalysisConfigBar"));
    const UIStyle* pStyle = UIStyle::GetInstance();
    const QFont small = pStyle->GetSmallFont();
    const QString sFieldStyle = pStyle->GetSpinnerLineEditStyle();

    auto* pColumn = new QVBoxLayout(this);
    pColumn->setContentsMargins(0, 0, 0, 0);

    // Adds one caption and field row. The field comes back through the reference to the member
    // pointer, and pSlot is the method that opens this field's menu. The lambda captures the
    // constructor's locals by reference, so it must not outlive the constructor.
    auto addRow = [&](const QString& sLabel, QLineEdit*& pEdit, void (StabilityAnalysisConfigBar::*pSlot)(const QPoint&)) {
        auto* pRow = new QHBoxLayout;
        pRow->setContentsMargins(0, 0, 10, 0);
        pRow->setSpacing(0);
        auto* pLabel = new QLabel(sLabel, this);
        pLabel->setFont(small);
        pRow->addWidget(pLabel, 0, Qt::AlignLeft);
        pEdit = MakeField(this, small, sFieldStyle);
        pEdit->setFixedSize(kFieldWidth, kFieldHeight);
        // Stays enabled although read-only: a disabled widget gets no mouse input, and so no
        // request for the context menu.
        pEdit->setEnabled(true);
        pEdit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pEdit, &QLineEdit::customContextMenuRequested, this, pSlot);
        pRow->addWidget(pEdit, 0, Qt::AlignRight);
        pColumn->addLayout(pRow);
    };
    addRow(tr("Volume:"), m_pVolumeEdit, &StabilityAnalysisConfigBar::volumeContextMenu);
    addRow(tr("Surface Area:"), m_pAreaEdit, &StabilityAnalysisConfigBar::surfAreaContextMenu);

    pColumn->addSpacing(10);
    auto* pCentreLabel = new QLabel(tr("Center of Mass:"), this);
    pCentreLabel->setFont(small);
    pColumn->addWidget(pCentreLabel, 0, Qt::AlignLeft);
    pColumn->addSpacing(5);

    auto* pCentreRow = new QHBoxLayout;
    pCentreRow->setContentsMargins(0, 0, 10, 0);
    pCentreRow->setSpacing(0);
    // Integer division gives three equal fields: a panel width of 208 makes each (208 - 28) / 3 =
    // 60 pixels wide. A remainder is left unused.
    const int nWidth = (pStyle->GetPropertiesPanelWidth() - 28) / 3;
    QLineEdit** ppCentres[3] = {&m_pCenterX, &m_pCenterY, &m_pCenterZ};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            pCentreRow->addSpacing(1);
        }
        QLineEdit* pEdit = MakeField(this, small, sFieldStyle);
        pEdit->setFixedSize(nWidth, kFieldHeight);
        pEdit->setEnabled(false);
        pCentreRow->addWidget(pEdit);
        *ppCentres[k] = pEdit;
    }
    pColumn->addLayout(pCentreRow);
    pColumn->addSpacing(5);
}

StabilityAnalysisConfigBar::~StabilityAnalysisConfigBar() = default;

QLineEdit* StabilityAnalysisConfigBar::GetCenterEdit(int nAxis) const
{
    switch (nAxis) {
    case 0:
        return m_pCenterX;
    case 1:
        return m_pCenterY;
    case 2:
        return m_pCenterZ;
    default:
        return nullptr;
    }
}

// 12.5 gives "12.5", while 1234567 needs more than six digits and gives "1.23457e+06".
QString StabilityAnalysisConfigBar::FormatNumber(double f) { return QString::number(f, 'g', 6); }

QString StabilityAnalysisConfigBar::FormatCentre(double f)
{
    // Values that would round to zero are replaced before formatting, since printf keeps the sign
    // of a small negative: -0.0004 would otherwise read "-0.000". At 0.0005 and beyond the last
    // digit is no longer zero, so the value passes unchanged.
    return QString::asprintf("%6.3f", std::fabs(f) < 0.0005 ? 0.0 : f);
}

void StabilityAnalysisConfigBar::SetTool(std::shared_ptr<fc::Tool> pTool)
{
    // A tool of another kind casts to null and is treated below like no tool at all, so callers
    // may pass whatever tool is active.
    m_pTool = std::dynamic_pointer_cast<fc::StabilityTool>(pTool);
    if (m_bFade) {
        auto* pAnimation = new QPropertyAnimation(this, "windowOpacity", this);
        pAnimation->setDuration(FadeMilliseconds);
        if (m_pTool != nullptr) {
            // Set before show, so the bar does not appear at full opacity before the animation's
            // first step.
            setWindowOpacity(0.0);
            pAnimation->setStartValue(0.0);
            pAnimation->setEndValue(1.0);
            show();
        } else {
            pAnimation->setStartValue(1.0);
            pAnimation->setEndValue(0.0);
            // Connected for the fade-out only: the bar has to stay visible while the animation
            // runs, so hiding waits for its end.
            connect(pAnimation, &QPropertyAnimation::finished, this, &StabilityAnalysisConfigBar::onFadeOutFinished);
        }
        pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setVisible(m_pTool != nullptr);
    }
    if (m_pTool != nullptr) {
        Fill();
    }
}

// Needs a bound tool, which SetTool checks before the call. The units come from the scene of the
// tool's object; without an object or a scene the unit code stays 0.
void StabilityAnalysisConfigBar::Fill()
{
    int nUnits = 0;
    const std::shared_ptr<fc::MeshSO> pObject = m_pTool->GetSceneObject();
    if (pObject != nullptr) {
        if (const auto pScene = std::dynamic_pointer_cast<fc::Scene>(pObject->GetScene())) {
            nUnits = pScene->GetUnits();
        }
    }
    const QString sUnits = QString::fromStdString(xgm::GetUnitsAbbreviation(nUnits));
    const QString sVolume = FormatNumber(m_pTool->GetVolume()) + QStringLiteral(" ") + sUnits + QChar(0x00B3);
    m_pVolumeEdit->setText(sVolume);
    // The tooltip repeats the whole text because the field has a fixed width and can cut off a
    // long number with its unit.
    m_pVolumeEdit->setToolTip(sVolume);
    const QString sArea = FormatNumber(m_pTool->GetSurfaceArea()) + QStringLiteral(" ") + sUnits + QChar(0x00B2);
    m_pAreaEdit->setText(sArea);
    m_pAreaEdit->setToolTip(sArea);
    const Wm4::Vector3d c = m_pTool->GetCenterOfMass();
    m_pCenterX->setText(FormatCentre(c.X()));
    m_pCenterY->setText(FormatCentre(c.Y()));
    m_pCenterZ->setText(FormatCentre(c.Z()));
}



void StabilityAnalysisConfigBar::onFadeOutFinished() { hide(); }

void StabilityAnalysisConfigBar::onMouseExitedTransientPopUp(QWidget* pWidget)
{
    if (pWidget != nullptr) {
        pWidget->hide();
    }
}

// Opens a one-entry menu at p, given in the field's own coordinates, and runs pCopy if the entry
// is chosen. The menu has no parent, so the delete-on-close attribute is what disposes of it; do
// not use pMenu after exec returns.
void StabilityAnalysisConfigBar::ShowCopyMenu(QLineEdit* pField, const QPoint& p,
                                              void (StabilityAnalysisConfigBar::*pCopy)())
{
    auto* pMenu = new QMenu;
    pMenu->setAttribute(Qt::WA_ShowWithoutActivating);
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    pMenu->setStyleSheet(UIStyle::GetInstance()->GetMenuStyle());
    QFont font = UIStyle::GetInstance()->GetFont();
    font.setPixelSize(12);
    pMenu->setFont(font);
    QAction* pAction = pMenu->addAction(tr("Copy to Clipboard"));
    connect(pAction, &QAction::triggered, this, pCopy);
    // The bar lies in the view's own widgets: the field's global position is
    // already the screen position.
    pMenu->exec(pField->mapToGlobal(p));
}

void StabilityAnalysisConfigBar::volumeContextMenu(const QPoint& p)
{
    ShowCopyMenu(m_pVolumeEdit, p, &StabilityAnalysisConfigBar::copyVolumeToClipboard);
}

void StabilityAnalysisConfigBar::surfAreaContextMenu(const QPoint& p)
{
    ShowCopyMenu(m_pAreaEdit, p, &StabilityAnalysisConfigBar::copySurfAreaToClipboard);
}

// Formats the tool's current volume anew: a field showing "12.5 mm³" puts "12.5" on the clipboard.
// With no tool bound the clipboard keeps what it held.
void StabilityAnalysisConfigBar::copyVolumeToClipboard()
{
    if (m_pTool != nullptr) {
        QApplication::clipboard()->setText(FormatNumber(m_pTool->GetVolume()));
    }
}

void StabilityAnalysisConfigBar::copySurfAreaToClipboard()
{
    if (m_pTool != nullptr) {
        QApplication::clipboard()->setText(FormatNumber(m_pTool->GetSurfaceArea()));
    }
}
