/*
 * Shows one row of the object browser: a name that can be edited in place, a visibility button and
 * an optional target button. MakeParts creates these child widgets only when they are needed;
 * until then their state waits in members. Clicks are passed on to the browser, which also knows
 * the one row being renamed. Pressing or selecting a row first commits that rename, and Return or
 * a loss of focus commits it as well, all through textBoxEditFinish. The row holds its scene
 * object weakly and does not keep it alive.
 */
#include "qtui/panels/QObjectItemWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

#include "SceneGraph/SceneObject.h"
#include "qtui/panels/QObjectItemNameEdit.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

// The QWidget selector also matches the row's children, so the name label takes these colors too
// unless its own style sheet sets others.
const char* const SelectedStyle = "QWidget{background-color : #a5a19d; color: white; border: none;}";
const char* const UnselectedStyle = "QWidget{height : 18px;}";
const char* const DeselectedStyle = "QWidget{height: 18px;}";
const char* const HoverStyle = "QWidget{ background-color : #D0CCC8; color: white; border: none; }";
const char* const LeaveStyle = "QWidget{ height : 18px; }";

QFont SmallFont()
{
    // Without a style instance the application's default font is used.
    const UIStyle* pStyle = UIStyle::GetInstance();
    return pStyle != nullptr ? pStyle->GetSmallFont() : QFont();
}

}  // namespace

QObjectItemWidget::QObjectItemWidget(const QString& sName, const std::shared_ptr<SceneObject>& pObject,
                                     bool bTargetButton, QWidget* pParent)
    : QWidget(pParent), m_sName(sName), m_pObject(pObject), m_bTargetButton(bTargetButton)
{
    setObjectName(QStringLiteral("ObjectWidget"));
    setFixedHeight(Height);
    const std::shared_ptr<SceneObject> pLocked = m_pObject.lock();
    // The eye button is checked for a hidden object, so the flag is the reverse of IsVisible(). An
    // object that is already gone counts as visible.
    m_bVisibilityChecked = pLocked != nullptr && !pLocked->IsVisible();
}

// Creates the child widgets once, from the state kept in the members. The getters call it, so
// asking for any part makes all of them; later calls return at once.
void QObjectItemWidget::MakeParts()
{
    if (HasParts()) {
        return;
    }
    m_pNameEdit = new QObjectItemNameEdit(this);
    m_pNameEdit->setStyleSheet(QStringLiteral("QLineEdit{background-color : white; color : #a5a19d;}"));
    m_pNameEdit->setFont(SmallFont());
    m_pNameEdit->setFixedHeight(18);
    m_pNameEdit->hide();
    connect(m_pNameEdit, &QLineEdit::returnPressed, this, &QObjectItemWidget::textBoxEditFinish);
    // Unlike textChanged, textEdited is not emitted by setText(), so filling the editor from code
    // does not run textBoxEdited.
    connect(m_pNameEdit, &QLineEdit::textEdited, this, &QObjectItemWidget::textBoxEdited);
    connect(m_pNameEdit, &QObjectItemNameEdit::onFocusIn, this, &QObjectItemWidget::onTextBoxFocusIn);
    connect(m_pNameEdit, &QObjectItemNameEdit::onFocusOut, this, &QObjectItemWidget::onTextBoxFocusOut);

    // The buttons are made in their box: moved into it, each would take its
    // style a second time.
    auto* pButtonBox = new QWidget(this);
    m_pEyeButton = new QPushButton(pButtonBox);
    m_pEyeButton->setToolTip(tr("Hide/Show Object"));
    m_pEyeButton->setFixedSize(18, 18);
    m_pEyeButton->setCheckable(true);
    m_pEyeButton->setFlat(true);
    m_pEyeButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: transparent;  border-image: url(:/view_normal2x.png) 0 0 0 0 stretch "
        "stretch; }QPushButton:hover { border-image: url(:/view_highlight2x.png) 0 0 0 0 stretch stretch; "
        "}QPushButton:checked { border-image: url(:/hide_normal2x.png) 0 0 0 0 stretch stretch; "
        "}QPushButton:checked:hover { border-image: url(:/hide_highlight2x.png) 0 0 0 0 stretch stretch; }"));

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(2, 0, 3, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pNameEdit, 0, Qt::AlignLeft);
    m_pNameLabel = new QLabel(m_sName, this);
    m_pNameLabel->setFont(SmallFont());
    // A long name is cut at the row's buttons instead of pushing them out of
    // the browser; the whole name shows as the row's tip.
    m_pNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pNameLabel->setMinimumWidth(0);
    m_pNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pNameLabel->setToolTip(m_sName);
    pLayout->addWidget(m_pNameLabel, 1);
    auto* pButtonLayout = new QHBoxLayout(pButtonBox);
    pButtonLayout->setContentsMargins(0, 0, 0, 0);
    pButtonLayout->setSpacing(15);
    pLayout->addWidget(pButtonBox, 0, Qt::AlignRight);

    if (m_bTargetButton) {
        m_pTargetButton = new QPushButton(pButtonBox);
        m_pTargetButton->setToolTip(tr("Set as target"));
        m_pTargetButton->setFixedSize(16, 16);
        m_pTargetButton->setCheckable(true);
        m_pTargetButton->setChecked(m_bTargetChecked);
        m_pTargetButton->setFlat(true);
        connect(m_pTargetButton, &QPushButton::clicked, this, &QObjectItemWidget::onSetTargetClicked);
        m_pTargetButton->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: transparent;  border-image: url(:/attract_normal2x.png) 0 0 0 0 "
            "stretch stretch; } \tQPushButton:hover { border-image: url(:/attract_normal_hover2x.png) 0 0 0 0 "
            "stretch stretch; } \tQPushButton:checked { border-image: url(:/attract_checked2x.png) 0 0 0 0 "
            "stretch stretch; } \tQPushButton:checked:hover { border-image: url(:/attract_checked_hover2x.png) 0 "
            "0 0 0 stretch stretch; }"));
        pButtonLayout->addWidget(m_pTargetButton, 0, Qt::AlignRight);
    }
    pButtonLayout->addWidget(m_pEyeButton, 0, Qt::AlignRight);

    m_pEyeButton->setChecked(m_bVisibilityChecked);
    // The clicked signal is not emitted by setChecked(), so syncing the button from code does not
    // toggle the object through the browser.
    connect(m_pEyeButton, &QPushButton::clicked, this, &QObjectItemWidget::buttonVisibilityClicked);
    // The kind may have been set before the parts existed; its look is applied here.
    ApplyKind();
    // Made in a row already on screen, the parts are shown and placed at
    // once, before the row is painted.
    if (!isHidden()) {
        m_pNameLabel->show();
        pButtonBox->show();
    }
    pLayout->activate();
}

QLabel* QObjectItemWidget::GetNameLabel()
{
    MakeParts();
    return m_pNameLabel;
}

QObjectItemNameEdit* QObjectItemWidget::GetNameEdit()
{
    MakeParts();
    return m_pNameEdit;
}

QPushButton* QObjectItemWidget::GetEyeButton()
{
    MakeParts();
    return m_pEyeButton;
}

QPushButton* QObjectItemWidget::GetTargetButton()
{
    // The result is still null for a row made without a target button.
    MakeParts();
    return m_pTargetButton;
}

// The suffix is for display only. An object "Cube" shows as "Cube (Ref)", but m_sName stays "Cube"
// and is what the name editor starts with.
QString QObjectItemWidget::ShownName() const
{
    return m_nKind == KindStaticReference ? m_sName + tr(" (Ref)") : m_sName;
}

void QObjectItemWidget::SetObjectKind(int nKind)
{
    m_nKind = nKind;
    if (HasParts()) {
        ApplyKind();
    }
}

// Uses the name label unchecked, so the parts must exist; SetObjectKind tests for them and
// MakeParts calls this after making them.
void QObjectItemWidget::ApplyKind()
{
    switch (m_nKind) {
    case KindStaticReference: {
        QFont font = m_pNameLabel->font();
        font.setItalic(true);
        m_pNameLabel->setFont(font);
        m_pNameLabel->setText(ShownName());
        m_pNameLabel->setToolTip(m_pNameLabel->text());
        if (m_pTargetButton != nullptr) {
            m_pTargetButton->hide();
        }
        break;
    }
    case KindLiveMesh:
    case KindPivot:
        // The button is hidden rather than deleted, so SetTargetChecked can still use the pointer.
        if (m_pTargetButton != nullptr) {
            m_pTargetButton->hide();
        }
        break;
    case KindNonManifold:
        m_pNameLabel->setStyleSheet(QStringLiteral("QLabel{ color : #333333; }"));
        break;
    default:
        break;
    }
}

// Changes only the look and the flag; the browser is not told, unlike in SetSelected. The test of
// the flag avoids setting the same style sheet again, which would restyle the row and its
// children.
void QObjectItemWidget::MarkSelected()
{
    if (!m_bSelected) {
        setStyleSheet(QLatin1String(SelectedStyle));
        m_bSelected = true;
    }
}

void QObjectItemWidget::MarkUnselected()
{
    if (m_bSelected) {
        setStyleSheet(QLatin1String(UnselectedStyle));
        m_bSelected = false;
    }
}

// Selecting adds the row to the browser's selection even if it is already marked. Deselecting
// changes only the row, so the browser's own record is left to the caller.
void QObjectItemWidget::SetSelected(bool bOn)
{
    CommitPendingRename();
    if (bOn) {
        MarkSelected();
        if (m_pBrowser != nullptr) {
            m_pBrowser->AddSelectedRow(this);
        }
    } else if (m_bSelected) {
        setStyleSheet(QLatin1String(DeselectedStyle));
        m_bSelected = false;
    }
}

void QObjectItemWidget::SetName(const QString& sName)
{
    m_sName = sName;
    if (HasParts()) {
        m_pNameLabel->setText(ShownName());
        m_pNameLabel->setToolTip(m_pNameLabel->text());
    }
}

void QObjectItemWidget::SetTargetChecked(bool bChecked)
{
    // Kept even when there is no button yet, since MakeParts reads it when it makes one.
    m_bTargetChecked = bChecked;
    if (m_pTargetButton != nullptr) {
        m_pTargetButton->setChecked(bChecked);
    }
}

void QObjectItemWidget::SetVisibilityChecked(bool bChecked)
{
    m_bVisibilityChecked = bChecked;
    if (m_pEyeButton != nullptr) {
        m_pEyeButton->setChecked(bChecked);
    }
}

bool QObjectItemWidget::IsVisibilityChecked() const
{
    // Once the button exists, its state is the one that counts: a user's click flips the button
    // without updating m_bVisibilityChecked.
    return m_pEyeButton != nullptr ? m_pEyeButton->isChecked() : m_bVisibilityChecked;
}

void QObjectItemWidget::ToggleVisibilityButton() { SetVisibilityChecked(!IsVisibilityChecked()); }

void QObjectItemWidget::CommitPendingRename()
{
    // The row being renamed is often another one than this, so the commit goes to the row that the
    // browser names.
    if (m_pBrowser != nullptr && m_pBrowser->GetRenamingRow() != nullptr) {
        m_pBrowser->GetRenamingRow()->textBoxEditFinish();
    }
}

void QObjectItemWidget::BeginRename()
{
    // Renaming needs a browser, and one whose close button is visible; otherwise a double click
    // does nothing.
    if (m_pBrowser == nullptr || !m_pBrowser->IsCloseButtonVisible()) {
        return;
    }
    MakeParts();
    m_pNameEdit->setText(m_sName);
    m_pNameEdit->show();
    m_pNameEdit->setReadOnly(false);
    // The editor is shown first because a hidden widget cannot take the focus at once. Taking the
    // focus may end an edit in another row, which commits only while the browser still names that
    // row; SetRenamingRow(this) must therefore come after this call.
    m_pNameEdit->setFocus(Qt::MouseFocusReason);
    m_pNameLabel->hide();
    m_pBrowser->SetRenamingRow(this);
}

void QObjectItemWidget::PressRow(Qt::KeyboardModifiers modifiers)
{
    // The rename is committed before the browser acts on the press, so it works with the final
    // name.
    CommitPendingRename();
    if (m_pBrowser != nullptr) {
        m_pBrowser->PressRow(this, modifiers);
    }
}

void QObjectItemWidget::buttonVisibilityClicked(bool)
{
    if (m_pBrowser != nullptr) {
        m_pBrowser->ToggleObjectVisibility(this);
    }
}

void QObjectItemWidget::textBoxEdited(const QString& sText)
{
    if (!sText.isEmpty()) {
        m_pNameLabel->setText(sText);
    }
}

void QObjectItemWidget::textBoxEditFinish()
{
    // Only a row being edited commits (a focus-out after the commit is a
    // no-op); a row whose parts were never made has no edit.
    if (!HasParts() || (m_pBrowser != nullptr && m_pBrowser->GetRenamingRow() != this)) {
        return;
    }
    if (m_pBrowser != nullptr) {
        // Cleared before the rest because hiding the focused editor sends a focus-out, which calls
        // this method again. That nested call finds no renaming row and returns at the top, so the
        // browser gets one rename per edit.
        m_pBrowser->SetRenamingRow(nullptr);
    }
    const QString sText = m_pNameEdit->text();
    if (sText.isEmpty()) {
        m_pNameEdit->setText(m_sName);
    } else {
        SetName(sText);
        if (m_pBrowser != nullptr) {
            m_pBrowser->RenameObject(this, sText);
        }
    }
    m_pNameLabel->show();
    m_pNameEdit->hide();
    m_pNameEdit->setReadOnly(true);
}

void QObjectItemWidget::onTextBoxFocusIn() { IFocusedTextEntryWidget::SetFocused(m_pNameEdit); }

void QObjectItemWidget::onTextBoxFocusOut()
{
    // Another text entry may have registered itself already; only this row's own entry is cleared.
    if (IFocusedTextEntryWidget::GetFocused() == m_pNameEdit) {
        IFocusedTextEntryWidget::SetFocused(nullptr);
    }
    textBoxEditFinish();
}

void QObjectItemWidget::onSetTargetClicked(bool bChecked)
{
    // The press comes first because SetTargetFromRow gets only the checked state, not the row.
    // Keys held during the click are ignored, so it counts as a plain press.
    PressRow(Qt::NoModifier);
    if (m_pBrowser != nullptr) {
        m_pBrowser->SetTargetFromRow(bChecked);
    }
}

// The base handler is not called, so the event stays accepted and does not go on to the parent
// widget.
void QObjectItemWidget::mousePressEvent(QMouseEvent* pEvent) { PressRow(pEvent->modifiers()); }

// Qt delivers the first click of a double click as a normal press, so PressRow has already run
// when the rename begins.
void QObjectItemWidget::mouseDoubleClickEvent(QMouseEvent*) { BeginRename(); }

void QObjectItemWidget::ShowHover()
{
    if (!m_bSelected) {
        setStyleSheet(QLatin1String(HoverStyle));
    }
}

// No new enter event comes when a row loses its selection under the pointer; a move event brings
// the hover look back.
void QObjectItemWidget::mouseMoveEvent(QMouseEvent*) { ShowHover(); }

void QObjectItemWidget::enterEvent(QEvent*) { ShowHover(); }

void QObjectItemWidget::leaveEvent(QEvent*)
{
    // A selected row keeps its look when the pointer leaves.
    if (!m_bSelected) {
        setStyleSheet(QLatin1String(LeaveStyle));
    }
}

// A QWidget subclass does not draw its style sheet background by itself. Drawing PE_Widget through
// the style does it; without this the selection and hover backgrounds would not appear.
void QObjectItemWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace fc
