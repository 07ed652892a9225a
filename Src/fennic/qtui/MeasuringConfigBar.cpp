/*
 * Shows a bar with two buttons whose pop-up lists pick a measuring tool's measure mode and
 * direction. SetTool binds the bar to one tool, shows or hides it and subscribes to the tool's
 * signals. Changes in the tool flow through OnToolChanged into the lists and button icons, and
 * picks in a list flow back through the two selection handlers. The pop-ups are built on first use
 * and then kept, so code that touches them has to allow for their not existing yet.
 */
#include "qtui/MeasuringConfigBar.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "AnalysisTools/MeasuringTool.h"
#include "qtui/MeasuringModeLists.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "sys/UIStyle.h"

namespace {

const int kArrowOffset = 19;
const char* const kListStyle =
    "QListView { background-color : transparent; border : none; } QListView::item { background-color: "
    "transparent; }QListView::item:hover { image: url(:/brush_hover.png); image-position:top; }";

// The context string has to match the one in the translation files; without a match Qt returns the
// source text unchanged.
QString BarText(const char* pText) { return QCoreApplication::translate("MeasuringConfigBar", pText); }

// Puts the widget into the 3D view's graphics scene, over the panels.
void EmbedInView(QWidget* pWidget)
{
    // Peeking avoids creating a main window just for a pop-up. Without a window or scene the
    // widget simply stays a top-level one.
    fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
    fc::GraphicsViewScene3D* pScene = pWindow != nullptr ? pWindow->GetGraphicsViewScene() : nullptr;
    // A widget that already has a proxy is embedded, and must not be added a second time.
    if (pScene == nullptr || pWidget->graphicsProxyWidget() != nullptr) {
        return;
    }
    QGraphicsProxyWidget* pItem = pScene->addWidget(pWidget);
    pItem->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    pItem->setZValue(2);
}

QIcon CurrentDecoration(const QAbstractItemView* pView)
{
    // With no view or no current item the result is a null icon, which clears the icon of the
    // button it is set on.
    if (pView == nullptr || !pView->currentIndex().isValid()) {
        return QIcon();
    }
    return pView->currentIndex().data(Qt::DecorationRole).value<QIcon>();
}

}  // namespace

MeasuringConfigBar::MeasuringConfigBar(bool bFadeInOut, void* pOwnerData)
    : ToolConfigBar(pOwnerData, nullptr, false), m_bFadeInOut(bFadeInOut)
{
    setObjectName(QStringLiteral("MeasuringConfigBar"));
    const UIStyle* pStyle = UIStyle::GetInstance();
    // Read before the buttons are made, because AddButton derives their height and icon size from
    // m_nIconHeight.
    m_nIconWidth = pStyle->GetConfigBarIconWidth();
    m_nIconHeight = pStyle->GetConfigBarIconHeight();

    // Installed on the bar here, since AddButton appends to layout() and needs it to exist.
    auto* pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(0);
    pColumn->setMargin(0);
    pColumn->setAlignment(Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_pMeasureOpButton = AddButton(BarText("Type"), &MeasuringConfigBar::showMeasureOpPopUp);
    m_pDirectionButton = AddButton(BarText("Direction"), &MeasuringConfigBar::showDirectionTypePopUp);

    // darker(150) divides the brightness by 1.5, so the grey of 240 becomes 160.
    m_WindowPalette.setColor(QPalette::Window, QColor(240, 240, 240).darker(150));
    m_PrimaryButtonPalette.setColor(QPalette::Button, QColor(255, 0, 0));
    setWindowOpacity(1.0);
    setPalette(m_WindowPalette);
    m_pMeasureOpButton->setPalette(m_PrimaryButtonPalette);

    // Forces the pending layout now, so that sizeHint() already counts both buttons when the bar
    // is resized.
    layout()->activate();
    resize(sizeHint());
    setWindowOpacity(m_bFadeInOut ? 0.0 : 1.0);
    // Showing once makes Qt polish and lay out the bar; it then stays hidden until SetTool brings
    // it up. With fading on, the opacity is already 0 at this point.
    show();
    hide();
    m_bMinimized = false;
    m_fMinimize = 0.0f;
}

MeasuringConfigBar::~MeasuringConfigBar()
{
    // No tool notification may reach a bar that is gone.
    Disconnect();
    // The pop-ups are made without a parent, so the bar has to delete them; a null one, never
    // opened, is harmless to delete. Doing it in the body also destroys the direction view before
    // its model, which is a child of the bar and goes later.
    delete m_pMeasureOpPopUp.data();
    delete m_pDirectionTypePopUp.data();
}

fc::QToolPaneMenuButton* MeasuringConfigBar::AddButton(const QString& sText, void (MeasuringConfigBar::*slot)())
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pButton = new fc::QToolPaneMenuButton(sText, this);
    pButton->setFlat(true);
    pButton->setStyleSheet(pStyle->GetConfigBarButtonStyle());
    pButton->setFixedWidth(pStyle->GetConfigBarButtonWidth());
    // Half the icon height plus a margin of 6: a height of 60 gives 30-pixel icons in a 36-pixel
    // button.
    pButton->setFixedHeight(m_nIconHeight / 2 + 6);
    pButton->setIconSize(QSize(m_nIconHeight / 2, m_nIconHeight / 2));
    pButton->setFont(pStyle->GetSmallFont());
    pButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    pButton->AddMenuArrow();
    layout()->addWidget(pButton);
    // Reacts to the press rather than the click, so the pop-up opens before the mouse button is
    // released.
    connect(pButton, &QPushButton::pressed, this, slot);
    // Both buttons share this slot, which tells them apart by sender().
    connect(pButton, &fc::QToolPaneMenuButton::onEnter, this, &MeasuringConfigBar::OnEnterBrushOptionsButton);
    return pButton;
}

QSize MeasuringConfigBar::sizeHint() const { return QWidget::sizeHint(); }

// This and the next two handlers call QWidget directly, so any mouse handling in ToolConfigBar is
// bypassed for this bar.
void MeasuringConfigBar::mousePressEvent(QMouseEvent* pEvent) { QWidget::mousePressEvent(pEvent); }

void MeasuringConfigBar::mouseReleaseEvent(QMouseEvent* pEvent) { QWidget::mouseReleaseEvent(pEvent); }

void MeasuringConfigBar::mouseMoveEvent(QMouseEvent* pEvent) { QWidget::mouseMoveEvent(pEvent); }



void MeasuringConfigBar::HidePopUps()
{
    // Reads the stored pointers instead of the getters, which would build a pop-up only to hide
    // it.
    for (QWidget* pPopUp :
         {static_cast<QWidget*>(m_pDirectionTypePopUp.data()), static_cast<QWidget*>(m_pMeasureOpPopUp.data())}) {
        if (pPopUp != nullptr) {
            pPopUp->hide();
        }
    }
}

void MeasuringConfigBar::onFadeOutFinished()
{
    // With fading on, open pop-ups stay up until the bar has faded out, then go together with it.
    HidePopUps();
    hide();
}

void MeasuringConfigBar::onMouseExitedTransientPopUp(QWidget* pWidget)
{
    if (pWidget != nullptr) {
        pWidget->hide();
    }
}

// ---- binding ------------------------------------------------------------------------------

void MeasuringConfigBar::Disconnect()
{
    // Both handlers capture the bar, so the two connections are always dropped together.
    m_ChangeConnection.Disconnect();
    m_ActivationConnection.Disconnect();
}

void MeasuringConfigBar::SetTool(std::shared_ptr<fc::Tool> pTool)
{
    // A bar follows one tool at a time.
    Disconnect();
    // The cast gives null for a null tool and for any tool of another type, so either one unbinds
    // the bar and hides it.
    m_pTool = std::dynamic_pointer_cast<fc::MeasuringTool>(pTool);
    if (m_bFadeInOut) {
        // A fade still running is dropped: two at once would fight over the
        // opacity, and a fade-out's end would hide the bar just shown.
        for (QPropertyAnimation* pRunning : findChildren<QPropertyAnimation*>(QStringLiteral("MeasuringConfigBarFade"),
                                                                               Qt::FindDirectChildrenOnly)) {
            // Cut off before stopping, so that no finished signal from the old fade can reach
            // onFadeOutFinished.
            disconnect(pRunning, nullptr, this, nullptr);
            pRunning->stop();
            // Stopping only schedules the deletion asked for by DeleteWhenStopped. Deleting at
            // once takes the animation out of the bar's children immediately, and Qt discards the
            // scheduled deletion.
            delete pRunning;
        }
        auto* pAnimation = new QPropertyAnimation(this, "windowOpacity", this);
        // The search above finds running fades by this name, so the two strings must stay equal.
        pAnimation->setObjectName(QStringLiteral("MeasuringConfigBarFade"));
        pAnimation->setDuration(FadeMilliseconds);
        if (m_pTool != nullptr) {
            // Made transparent before show(), otherwise the bar could flash at full opacity before
            // the first animation step.
            setWindowOpacity(0.0);
            pAnimation->setStartValue(0.0);
            pAnimation->setEndValue(1.0);
            show();
        } else {
            pAnimation->setStartValue(1.0);
            pAnimation->setEndValue(0.0);
            // Only a fade-out is connected: the bar must stay visible while it fades and is hidden
            // at the end.
            connect(pAnimation, &QPropertyAnimation::finished, this, &MeasuringConfigBar::onFadeOutFinished);
        }
        pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (m_pTool != nullptr) {
        show();
    } else {
        HidePopUps();
        hide();
    }
    if (m_pTool == nullptr) {
        return;
    }
    // The signals report later changes only, so the tool's present state is taken over once by
    // hand.
    OnToolChanged();
    m_ChangeConnection = m_pTool->m_ChangeSignal.Connect([this] { OnToolChanged(); });
    m_ActivationConnection =
        m_pTool->m_ActivationChangedSignal.Connect([this](std::shared_ptr<fc::Tool>) { OnToolActivationChanged(); });
}

void MeasuringConfigBar::OnToolChanged()
{
    if (m_pTool == nullptr) {
        return;
    }
    // Skipped until the pop-up has been built; the direction list below is treated the same way.
    if (m_pMeasureOpView != nullptr && m_pMeasureOpModel != nullptr) {
        const QModelIndex index = m_pMeasureOpModel->FindIndexForMode(m_pTool->GetMeasureMode());
        // A mode the list does not contain leaves the previous selection, and therefore the
        // previous icon, in place.
        if (index.isValid()) {
            m_pMeasureOpView->setCurrentIndex(index);
        }
        m_pMeasureOpButton->setIcon(CurrentDecoration(m_pMeasureOpView));
    }
    if (m_pDirectionTypeView != nullptr && m_pDirectionTypeModel != nullptr) {
        const QModelIndex index = m_pDirectionTypeModel->FindIndexForMode(m_pTool->GetMeasureDirectionMode());
        if (index.isValid()) {
            m_pDirectionTypeView->setCurrentIndex(index);
        }
        m_pDirectionButton->setIcon(CurrentDecoration(m_pDirectionTypeView));
    }
}

void MeasuringConfigBar::OnToolActivationChanged()
{
    // Only deactivation matters here; a signal that arrives while the tool is active changes
    // nothing.
    if (m_pTool == nullptr || m_pTool->IsActive()) {
        return;
    }
    // Lets go of the tool without hiding the bar, which is left to SetTool. Picks made afterwards
    // return early in the selection handlers.
    Disconnect();
    m_pTool.reset();
}

void MeasuringConfigBar::OnMeasureOpSelected(int nMode)
{
    if (m_pTool == nullptr) {
        return;
    }
    m_pTool->SetMeasureMode(nMode);
    // The icon comes from the view's current item rather than from nMode, so the picked item has
    // to be current by the time this runs.
    m_pMeasureOpButton->setIcon(CurrentDecoration(m_pMeasureOpView));
    if (m_pMeasureOpPopUp != nullptr) {
        m_pMeasureOpPopUp->hide();
    }
}

void MeasuringConfigBar::OnDirectionTypeSelected(int nMode)
{
    if (m_pTool == nullptr) {
        return;
    }
    m_pTool->SetMeasureDirectionMode(nMode);
    m_pDirectionButton->setIcon(CurrentDecoration(m_pDirectionTypeView));
    if (m_pDirectionTypePopUp != nullptr) {
        m_pDirectionTypePopUp->hide();
    }
}

// ---- pop-ups ------------------------------------------------------------------------------

QListView* MeasuringConfigBar::ConfigureList(QListView* pView, const QSize& size)
{
    pView->setStyleSheet(QString::fromLatin1(kListStyle));
    pView->setViewMode(QListView::IconMode);
    pView->setFixedSize(size);
    // The width is used for both sides, so list icons are square whatever the configured icon
    // height.
    pView->setIconSize(QSize(m_nIconWidth, m_nIconWidth));
    pView->setFlow(QListView::LeftToRight);
    pView->setWrapping(true);
    // Must follow setViewMode: icon mode turns on free movement and dragging, which would let the
    // user pull the entries about.
    pView->setDragEnabled(false);
    pView->setAcceptDrops(false);
    pView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pView->setFocusPolicy(Qt::NoFocus);
    pView->setSelectionBehavior(QAbstractItemView::SelectItems);
    pView->setSelectionMode(QAbstractItemView::SingleSelection);
    return pView;
}

QWidget* MeasuringConfigBar::GetMeasureOpPopUp()
{
    // Built once and reused, so the selection survives closing the pop-up.
    if (m_pMeasureOpPopUp != nullptr) {
        return m_pMeasureOpPopUp;
    }
    auto* pPopUp = new fc::QFlyoutWidget(kArrowOffset, nullptr, Qt::WindowFlags());
    pPopUp->setObjectName(QStringLiteral("MeasureOpPopUp"));
    // The pop-up does not close when the mouse leaves it; a pick, entering the other button or
    // hiding the bar closes it.
    pPopUp->m_bHideOnLeave = false;
    pPopUp->content()->setFixedSize(320, 160);
    pPopUp->hide();
    m_pMeasureOpPopUp = pPopUp;
    // A child of the pop-up, so the model is deleted along with it.
    m_pMeasureOpModel = new MeasureOperationTypeListModel(pPopUp);
    m_pMeasureOpView = new MeasureOperationTypeListView(nullptr);
    m_pMeasureOpView->setModel(m_pMeasureOpModel);
    ConfigureList(m_pMeasureOpView, QSize(328, 153));
    m_pMeasureOpView->m_MeasureOpSelectedSignal.connect([this](int nMode) { OnMeasureOpSelected(nMode); });
    m_pMeasureOpView->InitializeMeasureOperations();
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(0);
    pRow->setContentsMargins(12, 12, 12, 12);
    pRow->addWidget(m_pMeasureOpView);
    // Setting the layout makes the content widget the parent of the view, which was created
    // without one, so the pop-up now owns it.
    pPopUp->content()->setLayout(pRow);
    EmbedInView(pPopUp);
    // Only a starting position: ShowPopUpAt moves the pop-up level with its button each time it is
    // shown.
    pPopUp->move(UIStyle::GetInstance()->GetPropertiesPanelInnerWidth() + 8, 2);
    return pPopUp;
}

QWidget* MeasuringConfigBar::GetDirectionTypePopUp()
{
    // Follows the same steps as the measure pop-up, apart from the sizes and the owner of the
    // model.
    if (m_pDirectionTypePopUp != nullptr) {
        return m_pDirectionTypePopUp;
    }
    auto* pPopUp = new fc::QFlyoutWidget(kArrowOffset, nullptr, Qt::WindowFlags());
    pPopUp->setObjectName(QStringLiteral("DirectionTypePopUp"));
    pPopUp->m_bHideOnLeave = false;
    pPopUp->content()->setFixedSize(320, 88);
    pPopUp->hide();
    m_pDirectionTypePopUp = pPopUp;
    // Owned by the bar: the list's model outlives none of its views.
    m_pDirectionTypeModel = new DirectionTypeListModel(this);
    m_pDirectionTypeView = new DirectionTypeListView(nullptr);
    m_pDirectionTypeView->setModel(m_pDirectionTypeModel);
    ConfigureList(m_pDirectionTypeView, QSize(308, 83));
    m_pDirectionTypeView->m_DirectionTypeSelectedSignal.connect([this](int nMode) { OnDirectionTypeSelected(nMode); });
    m_pDirectionTypeView->InitializeDirectionTypes();
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(0);
    pRow->setContentsMargins(12, 12, 12, 12);
    pRow->addWidget(m_pDirectionTypeView);
    pPopUp->content()->setLayout(pRow);
    EmbedInView(pPopUp);
    pPopUp->move(UIStyle::GetInstance()->GetPropertiesPanelInnerWidth() + 8, 2);
    return pPopUp;
}

void MeasuringConfigBar::ShowPopUpAt(QWidget* pPopUp, QWidget* pButton)
{
    // The pop-up starts 8 to the right of the panel width and 6 above the button's top: a width of
    // 300 and a button at 200 give (308, 194).
    const int y = pButton->mapToGlobal(QPoint(0, 0)).y();
    pPopUp->move(UIStyle::GetInstance()->GetPropertiesPanelInnerWidth() + 8, y - 6);
    pPopUp->show();
    pPopUp->setFocus();
}

void MeasuringConfigBar::showMeasureOpPopUp() { ShowPopUpAt(GetMeasureOpPopUp(), m_pMeasureOpButton); }

void MeasuringConfigBar::showDirectionTypePopUp() { ShowPopUpAt(GetDirectionTypePopUp(), m_pDirectionButton); }

QWidget* MeasuringConfigBar::FindVisiblePopUp() const
{
    // A pop-up not built yet counts as hidden. When both are visible, the direction pop-up is the
    // one reported.
    if (m_pDirectionTypePopUp != nullptr && m_pDirectionTypePopUp->isVisible()) {
        return m_pDirectionTypePopUp;
    }
    if (m_pMeasureOpPopUp != nullptr && m_pMeasureOpPopUp->isVisible()) {
        return m_pMeasureOpPopUp;
    }
    return nullptr;
}

QWidget* MeasuringConfigBar::PopUpOfButton(QWidget* pButton) const
{
    // Never builds anything, so the answer is also null for a known button whose pop-up has not
    // been opened yet.
    if (pButton != nullptr && pButton == m_pDirectionButton) {
        return m_pDirectionTypePopUp;
    }
    if (pButton != nullptr && pButton == m_pMeasureOpButton) {
        return m_pMeasureOpPopUp;
    }
    return nullptr;
}

QWidget* MeasuringConfigBar::ShowPopUpForButton(QWidget* pButton)
{
    if (pButton != nullptr && pButton == m_pDirectionButton) {
        showDirectionTypePopUp();
        // Read only after the call above, which creates the pop-up if this is its first use.
        return m_pDirectionTypePopUp;
    }
    if (pButton != nullptr && pButton == m_pMeasureOpButton) {
        showMeasureOpPopUp();
        return m_pMeasureOpPopUp;
    }
    return nullptr;
}

void MeasuringConfigBar::OnEnterBrushOptionsButton()
{
    // Null when the slot is called directly instead of through a button's signal; there is then no
    // button to act for.
    auto* pButton = qobject_cast<QWidget*>(sender());
    if (pButton == nullptr) {
        return;
    }
    // Entering a button opens its pop-up or switches to it, and re-entering the button of the open
    // one changes nothing. With Type open and Direction never opened, PopUpOfButton gives null,
    // which differs from the visible pop-up, so Type is hidden and Direction is built and shown.
    QWidget* pVisible = FindVisiblePopUp();
    if (pVisible == nullptr) {
        ShowPopUpForButton(pButton);
    } else if (pVisible != PopUpOfButton(pButton)) {
        pVisible->hide();
        ShowPopUpForButton(pButton);
    }
}
