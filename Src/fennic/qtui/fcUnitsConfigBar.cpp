/*
 * Edits the scene's dimensions, unit and grid step through the active UnitsTool, which each
 * handler looks up anew. OnSceneUnitsChanged writes the scene's sizes into the fields and
 * remembers their text in m_strLast; OnAxisEdited compares with that text and falls back to it.
 * The text handlers act only after a user's edit has set m_bEdited. The three unit lists move
 * together, and s_bChangingUnits keeps their own change signals from starting another conversion.
 */
#include "qtui/fcUnitsConfigBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/TypedNumbers.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"
#include "tools/UnitsTool.h"

// Static, so it spans the unit lists of all bars, not just one bar's three.
bool UnitsConfigBar::s_bChangingUnits = false;

namespace {

const char* const kGridStyle =
    "QLineEdit { margin-right: 18px; padding-left: 3px; text-align : center; width : 48px; border-image: "
    "url(:/spinner_text_entry.png) 0; border-width: 0; height : 16px; }";

QLabel* SmallLabel(const QString& sText, QWidget* pParent)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setFont(UIStyle::GetInstance()->GetSmallFont());
    return pLabel;
}

}  // namespace

UnitsConfigBar::UnitsConfigBar(QWidget* pParent) : ToolConfigBar(nullptr, pParent, false)
{
    setObjectName(QStringLiteral("UnitsConfigBar"));
    // Closing the bar deletes it, so a pointer kept elsewhere dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    const UIStyle& style = *UIStyle::GetInstance();
    auto* pColumn = new QVBoxLayout(this);
    pColumn->setContentsMargins(10, 10, 10, 10);
    pColumn->setSpacing(10);
    pColumn->addWidget(SmallLabel(tr("Dimensions"), this));
    const QString sAxes[3] = {QStringLiteral("X:"), QStringLiteral("Y:"), QStringLiteral("Z:")};
    for (int k = 0; k < 3; ++k) {
        auto* pRow = new QHBoxLayout;
        pRow->setContentsMargins(5, 0, 0, 0);
        pRow->addWidget(SmallLabel(sAxes[k], this));
        pRow->addSpacing(k == 1 ? 6 : 5);
        QLineEdit* pEdit = new QLineEdit(this);
        pEdit->setFixedWidth(40);
        pEdit->setStyleSheet(style.GetSpinnerLineEditStyle());
        pEdit->setFont(style.GetSmallFont());
        pEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        pEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
        pRow->addWidget(pEdit);
        pRow->addSpacing(10);
        auto* pUnits = new QCustomCombobox(this);
        pUnits->setFont(style.GetSmallFont());
        pUnits->setStyleSheet(style.GetComboBoxStyle());
        pUnits->addItem(tr("cm"));
        pUnits->addItem(tr("mm"));
        pUnits->addItem(tr("in"));
        pUnits->setFixedSize(48, 18);
        pUnits->setCurrentIndex(0);
        pRow->addWidget(pUnits);
        pColumn->addLayout(pRow);
        m_pEdits[k] = pEdit;
        m_pUnits[k] = pUnits;
    }
    const std::shared_ptr<fc::UnitsTool> pTool = ActiveUnitsTool();
    if (pTool != nullptr && pTool->GetScene() != nullptr) {
        const int nUnits = pTool->GetScene()->GetUnits();
        // Units 3 and 2 select rows 1 and 2; an unknown unit shows row 0 here, whereas RowOfUnits
        // gives -1.
        SetUnitsRow(nUnits == 3 ? 1 : nUnits == 2 ? 2 : 0);
    }
    // Connected after the setup above, so filling the lists and choosing the first row do not call
    // the slots.
    connect(m_pEdits[0], &QLineEdit::editingFinished, this, &UnitsConfigBar::OnUnitsChanged_X);
    connect(m_pEdits[1], &QLineEdit::editingFinished, this, &UnitsConfigBar::OnUnitsChanged_Y);
    connect(m_pEdits[2], &QLineEdit::editingFinished, this, &UnitsConfigBar::OnUnitsChanged_Z);
    for (int k = 0; k < 3; ++k) {
        connect(m_pEdits[k], &QLineEdit::textEdited, this, &UnitsConfigBar::OnUnitsTextEdited);
        connect(m_pUnits[k], &QCustomCombobox::currentIndexChanged, this, &UnitsConfigBar::OnUnitsChange);
    }
    pColumn->addSpacing(10);
    pColumn->addWidget(SmallLabel(tr("Grid Size"), this));
    m_pGridSizeEdit = new QLineEdit(this);
    m_pGridSizeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pGridSizeEdit->setFont(style.GetSmallFont());
    m_pGridSizeEdit->setStyleSheet(QString::fromLatin1(kGridStyle));
    m_pGridSizeEdit->setFixedWidth(80);
    pColumn->addWidget(m_pGridSizeEdit);
    connect(m_pGridSizeEdit, &QLineEdit::editingFinished, this, &UnitsConfigBar::onGridSizeChanged);
    connect(m_pGridSizeEdit, &QLineEdit::textEdited, this, &UnitsConfigBar::OnUnitsTextEdited);
    pColumn->addSpacing(10);
}

UnitsConfigBar::~UnitsConfigBar() = default;

// Keeps nothing, since ActiveUnitsTool finds the tool whenever it is needed.
void UnitsConfigBar::SetTool(std::shared_ptr<fc::Tool>) {}

void UnitsConfigBar::SetUnitsRow(int nRow)
{
    // The old flag is restored rather than cleared: OnUnitsChange calls this with the flag already
    // set and needs it to stay set while its question is open.
    const bool bWas = s_bChangingUnits;
    s_bChangingUnits = true;
    for (QCustomCombobox* pList : m_pUnits) {
        if (pList->currentIndex() != nRow) {
            pList->setCurrentIndex(nRow);
        }
    }
    s_bChangingUnits = bWas;
}

// Row order and unit codes differ: rows 0, 1, 2 (cm, mm, in) are units 1, 3, 2. RowOfUnits is the
// inverse, and the constructor and OnUnitsChange write the same mapping inline, so a new unit must
// be added in all four places.
int UnitsConfigBar::UnitsOfRow(int nRow)
{
    switch (nRow) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
        return 2;
    default:
        return -1;
    }
}

int UnitsConfigBar::RowOfUnits(int nUnits)
{
    switch (nUnits) {
    case 1:
        return 0;
    case 3:
        return 1;
    case 2:
        return 2;
    default:
        return -1;
    }
}

// Six significant digits, then cut to five characters without rounding: 12.3456 becomes 12.34. The
// field can thus differ from the true size, and reading unchanged text back as a size would
// rescale the model slightly.
QString UnitsConfigBar::FormatSize(double fSize) { return QString::number(fSize, 'g', 6).left(5); }

QLineEdit* UnitsConfigBar::GetEdit(int nAxis) const { return nAxis >= 0 && nAxis < 3 ? m_pEdits[nAxis] : nullptr; }

QCustomCombobox* UnitsConfigBar::GetUnitsList(int nAxis) const
{
    return nAxis >= 0 && nAxis < 3 ? m_pUnits[nAxis] : nullptr;
}

// Null if the window, its scene context, the tool manager or the active tool is absent, or if that
// tool is of another class, so each handler tests the result. The returned shared pointer keeps
// the tool alive while the handler runs.
std::shared_ptr<fc::UnitsTool> UnitsConfigBar::ActiveUnitsTool()
{
    fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
    const std::shared_ptr<fc::SceneUIContext> pContext = pWindow != nullptr ? pWindow->GetSceneUIContext() : nullptr;
    const std::shared_ptr<fc::ToolManager> pManager = pContext != nullptr ? pContext->GetToolManager() : nullptr;
    return pManager != nullptr ? std::dynamic_pointer_cast<fc::UnitsTool>(pManager->GetActiveTool()) : nullptr;
}

void UnitsConfigBar::Invalidate3DView()
{
    if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        pWindow->Invalidate3DView();
    }
}

void UnitsConfigBar::OnSceneUnitsChanged()
{
    const std::shared_ptr<fc::UnitsTool> pTool = ActiveUnitsTool();
    if (pTool == nullptr || pTool->GetScene() == nullptr) {
        return;
    }
    m_pGridSizeEdit->setText(QString::asprintf("%f", pTool->GetScene()->GetGridIncrement()));
    for (int k = 0; k < 3; ++k) {
        const QString sText = FormatSize(pTool->GetWorldDimension(k));
        m_pEdits[k]->setText(sText);
        m_strLast[k] = sText;
    }
}

void UnitsConfigBar::OnUnitsTextEdited(const QString&) { m_bEdited = true; }

void UnitsConfigBar::OnUnitsChanged_X() { OnAxisEdited(0); }
void UnitsConfigBar::OnUnitsChanged_Y() { OnAxisEdited(1); }
void UnitsConfigBar::OnUnitsChanged_Z() { OnAxisEdited(2); }

void UnitsConfigBar::OnAxisEdited(int nAxis)
{
    const std::shared_ptr<fc::UnitsTool> pTool = ActiveUnitsTool();
    // editingFinished can also come when the focus leaves an untouched field; m_bEdited filters
    // that out.
    if (pTool == nullptr || !m_bEdited) {
        return;
    }
    bool bNumber = false;
    float fSize = static_cast<float>(fc::ReadTypedDouble(m_pEdits[nAxis]->text(), &bNumber));
    // Text that is no number, or a value that is not finite as a float, goes on as 0. SetDimension
    // decides what to do with it, and its false brings the old text back.
    if (!bNumber || !std::isfinite(fSize)) {
        fSize = 0.0f;
    }
    // A size the field already shows (as typed back unchanged) scales nothing.
    const bool bSame = m_pEdits[nAxis]->text() == m_strLast[nAxis];
    if (!bSame && !pTool->SetDimension(fSize, nAxis)) {
        m_pEdits[nAxis]->setText(m_strLast[nAxis]);
    }
    // The edit is one user interaction: one undo step.
    pTool->OnSceneSizeCheckpoint();
    // Cleared before clearFocus, which can emit editingFinished again; the nested call then
    // returns at the m_bEdited test instead of applying the size twice.
    m_bEdited = false;
    // The field lets the focus go once its size is taken, so that the next
    // Ctrl+Z reaches the window and takes the size back, instead of only
    // turning the field's text back while the model keeps the new size.
    if (m_pEdits[nAxis]->hasFocus()) {
        m_pEdits[nAxis]->clearFocus();
    }
}

// Worked case: the scene is in cm (unit 1, row 0) and one list is switched to in (row 2). The
// others still show 0, so the work goes on: all lists move to row 2 and the box opens. A negative
// answer returns them to row 0; otherwise SetUnits gets 2, with true as its second argument for
// answer 1 alone.
void UnitsConfigBar::OnUnitsChange(int nIndex)
{
    if (s_bChangingUnits) {
        return;
    }
    bool bAllSame = true;
    for (QCustomCombobox* pList : m_pUnits) {
        bAllSame = bAllSame && pList->currentIndex() == nIndex;
    }
    const std::shared_ptr<fc::UnitsTool> pTool = ActiveUnitsTool();
    const std::shared_ptr<fc::Scene> pScene = pTool != nullptr ? pTool->GetScene() : nullptr;
    const int nOldUnits = pScene != nullptr ? pScene->GetUnits() : -1;
    const int nOldRow = nOldUnits == 3 ? 1 : nOldUnits == 2 ? 2 : nOldUnits == 1 ? 0 : -1;
    // The list that changed already shows the index: the others tell whether
    // anything changed.
    if (bAllSame && (nOldRow < 0 || nOldRow == nIndex)) {
        return;
    }
    // Held until the last line, through the open box. A return added in between would leave the
    // flag set, and the unit lists of every bar would stop responding.
    s_bChangingUnits = true;
    SetUnitsRow(nIndex);
    const int nAnswer = ::ShowUnitConversionChoiceBox(
        tr("Units/Dimensions"), tr("Would you like to keep (X, Y, Z) the same or convert to new unit?"), 2);
    const int nUnits = UnitsOfRow(nIndex);
    if (nAnswer < 0 || nUnits < 0) {
        // Closed without a choice: the unit stays, and so do the lists.
        if (nOldRow >= 0) {
            SetUnitsRow(nOldRow);
        }
    } else if (pScene != nullptr) {
        pScene->SetUnits(nUnits, nAnswer == 1);
        pScene->UpdateGridIncrement(2.0f);
    }
    Invalidate3DView();
    s_bChangingUnits = false;
}

void UnitsConfigBar::onGridSizeChanged()
{
    const std::shared_ptr<fc::UnitsTool> pTool = ActiveUnitsTool();
    if (pTool == nullptr || !m_bEdited || pTool->GetScene() == nullptr) {
        return;
    }
    bool bNumber = false;
    const double fValue = fc::ReadTypedDouble(m_pGridSizeEdit->text(), &bNumber);
    // Zero, negative and unreadable input is refused, and the field shows the scene's present step
    // again, for example 2.5 as 2.500000.
    if (bNumber && std::isfinite(fValue) && fValue > 0.0) {
        pTool->GetScene()->SetGridIncrement(fValue);
    } else {
        m_pGridSizeEdit->setText(QString::asprintf("%f", pTool->GetScene()->GetGridIncrement()));
    }
    m_bEdited = false;
    Invalidate3DView();
}
