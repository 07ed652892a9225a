/*
 * Manages the panels standing over the 3D view and routes keys and Escape to whichever part of the
 * interface should take them. Most entry points go through Window, which resets the per-window
 * state when the main window has changed. Tool panels come from registered pairs of test and
 * builder, run in order for the active tool; ClearPanel takes the old panel down before another is
 * built, deleting widgets only later. Return and letter keys go through HandleKeyPress, while
 * Escape has its own chain in OnCancelViaEscape, which ends in OnCancel.
 */
#include "qtui/UIManager.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "prx/model/PrintExport.h"
#include "qtui/UISlotGuard.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "qtui/fcBrushConfigBar.h"
#include "qtui/fcUnitsConfigBar.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/DropPartPanelRegistration.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/IFocusedTextEntryWidget.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QToolStatusText.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AnalyticsSignals.h"
#include "sys/UIStyle.h"

namespace fc {

UIManager* UIManager::GetInstance()
{
    // Never destroyed: the main window and its actions refer to it until the
    // process ends.
    static UIManager* s_pManager = new UIManager;
    return s_pManager;
}

MainWindow* UIManager::Window()
{
    // The served window is held in a QPointer, which turns null when that window is destroyed. A
    // new window therefore counts as different even if it is allocated at the old address. Call
    // this before setting per-window state, or a later call will reset what was just set.
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow != m_pServedWindow.data()) {
        // Another window (tests make one per case): its panels, modes and
        // widgets start afresh; the old widgets went with the old window.
        m_pServedWindow = pWindow;
        m_bUIEnabled = false;
        m_ePanelMode = PanelMode::None;
        m_nCategoryPanel = 0;
        m_nPanelTop = 0;
        m_lPanelWidgets.clear();
        m_pSectionTool.reset();
        m_pToolSection = nullptr;
    }
    return pWindow;
}

std::shared_ptr<ToolManager> UIManager::CurrentToolManager()
{
    MainWindow* pWindow = Window();
    const std::shared_ptr<SceneUIContext> pContext = pWindow != nullptr ? pWindow->GetSceneUIContext() : nullptr;
    return pContext != nullptr ? pContext->GetToolManager() : nullptr;
}

std::shared_ptr<Tool> UIManager::ActiveTool()
{
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    return pTools != nullptr ? pTools->GetActiveTool() : nullptr;
}

bool UIManager::HasWindowSlot(const char* pSlot)
{
    const MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr) {
        return false;
    }
    // Qt looks slots up by full signature, so "OnSaveFile" becomes "OnSaveFile()" and only slots
    // callable without arguments are found. Commands the window lists as unbuilt count as absent
    // even when the slot exists.
    const QByteArray signature = QByteArray(pSlot) + "()";
    return pWindow->metaObject()->indexOfSlot(signature.constData()) >= 0 && !MainWindow::IsUnbuiltCommand(pSlot);
}

bool UIManager::CallWindowSlot(const char* pSlot)
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr || !HasWindowSlot(pSlot)) {
        return false;
    }
    // The direct connection runs the slot before this returns. True means that the slot was
    // called, not that its command succeeded.
    return QMetaObject::invokeMethod(pWindow, pSlot, Qt::DirectConnection);
}

void UIManager::PlaceInView(QWidget* pWidget, int nX, int nY)
{
    // A widget embedded in the view is positioned through its proxy item, in scene coordinates;
    // one that is not embedded moves within its parent.
    if (QGraphicsProxyWidget* pItem = pWidget->graphicsProxyWidget()) {
        pItem->setPos(nX, nY);
    } else {
        pWidget->move(nX, nY);
    }
}

QWidget* UIManager::AddWidgetToView(QWidget* pWidget)
{
    MainWindow* pWindow = Window();
    GraphicsViewScene3D* pScene3D = pWindow != nullptr ? pWindow->GetGraphicsViewScene() : nullptr;
    if (pScene3D == nullptr) {
        // Without a view the widget comes back as it was, not embedded. Code that positions it
        // later therefore has to allow for a missing proxy item, as PlaceInView does.
        return pWidget;
    }
    QGraphicsProxyWidget* pItem = pScene3D->addWidget(pWidget);
    pItem->setFlag(QGraphicsItem::ItemIsMovable);
    pItem->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    return pWidget;
}

void UIManager::Initialize(bool bPrintMode)
{
    m_bPrintMode = bPrintMode;
    // Comes before the window test, so the builders are registered even when there is no window or
    // view yet. The rest runs only while no properties panel exists, which makes repeated calls
    // harmless to the panel already in the view.
    RegisterStandardToolPanels();
    MainWindow* pWindow = Window();
    if (pWindow == nullptr || pWindow->GetGraphicsViewScene() == nullptr || m_pToolPropertiesPanel != nullptr) {
        return;
    }
    const UIStyle* pStyle = UIStyle::GetInstance();
    // Created without a parent because a graphics scene embeds top-level widgets; AddWidgetToView
    // then puts it into the view.
    m_pToolPropertiesPanel = new QWidget;
    m_pToolPropertiesPanel->setObjectName(QStringLiteral("ToolPropertiesPanel"));
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        m_pToolPropertiesPanel->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    m_pToolPropertiesPanel->setStyleSheet(pStyle->GetTransparentWidgetStyle() + pStyle->GetSliderStyle() +
                                          pStyle->GetToggleBoxStyle() + pStyle->GetCheckBoxStyle() +
                                          pStyle->GetComboBoxStyle() + pStyle->GetSpinBoxStyle());
    AddWidgetToView(m_pToolPropertiesPanel);
    m_pToolPropertiesPanel->hide();
    CreateActionBar();
    if (!bPrintMode && m_pActionBar != nullptr) {
        m_pActionBar->show();
    }
    if (pWindow->GetGraphicsView() != nullptr) {
        // The unique connection keeps a second pass through here from making OnUpdatePosition run
        // twice for each resize.
        connect(pWindow->GetGraphicsView(), &SinglePaneGraphicsView::onResized, this, &UIManager::OnUpdatePosition,
                Qt::UniqueConnection);
    }
}

void UIManager::RegisterStandardToolPanels()
{
    // Fills in the default only if no factory has been set, so one installed earlier is kept. The
    // callbacks hold the bar through a QPointer: they may outlive the widget, and then do nothing.
    if (!m_UnitsBarFactory) {
        // The units panel's bar: the sizes, unit lists and grid size of the units tool.
        m_UnitsBarFactory = [](QWidget* pParent) {
            UIManager::UnitsBar bar;
            QPointer<UnitsConfigBar> pBar(new UnitsConfigBar(pParent));
            bar.pWidget = pBar.data();
            bar.setUnitsRow = [pBar](int nRow) {
                if (pBar != nullptr) {
                    pBar->SetUnitsRow(nRow);
                }
            };
            bar.updateFromTool = [pBar] {
                if (pBar != nullptr) {
                    pBar->OnSceneUnitsChanged();
                }
            };
            return bar;
        };
    }
    if (m_bStandardPanelsRegistered) {
        return;
    }
    // Set before the register calls, so a call back into this method from one of them returns at
    // once instead of adding the builders twice. Sections appear in the order their builders were
    // added, so reordering these calls can reorder a panel.
    m_bStandardPanelsRegistered = true;
    fcPropertiesBarBuilder::RegisterBrushPanels(*this);
    fcPropertiesBarBuilder::RegisterAnalysisAndPrintPanels(*this);
    fcPropertiesBarBuilder::RegisterSolidPanels(*this);
    fcPropertiesBarBuilder::RegisterTransformAndCreationPanels(*this);
    fcPropertiesBarBuilder::RegisterSurfaceEditPanels(*this);
    RegisterDropPartPanel(*this);
    RegisterHoleFillPanel(*this);
}

void UIManager::EnableUI()
{
    MainWindow* pWindow = Window();
    if (pWindow != nullptr) {
        pWindow->BuildFullMenuBar();
        // The view takes its stored settings again, the chosen shader among them.
        if (GraphicsViewScene3D* pScene = pWindow->GetGraphicsViewScene()) {
            pScene->RestoreSettings();
        }
    }
    for (QToolbarButton* pButton : GetCategoryButtons()) {
        pButton->setEnabled(true);
    }
    m_bActionBarEnabled = true;
    // Runs after the loop that enables every category button; the other way round, the loop would
    // undo whatever this call disables.
    ApplyButtonAvailability();
    // The first time: the window's library pane, the header above it, and
    // the pane put into the view (hidden until a library panel shows it).
    if (!m_bUIEnabled && pWindow != nullptr) {
        pWindow->BuildLibraryPanel();
        QWidget* pEnclosure = pWindow->GetLibraryEnclosure();
        if (pEnclosure != nullptr && pEnclosure->graphicsProxyWidget() == nullptr) {
            AddWidgetToView(pEnclosure);
        }
    }
    CreateLibraryHeader();
    ClearPanel();
    m_bUIEnabled = true;
}

// Window is called for its side effect: it drops state left from an earlier window. Without it,
// the flags set here could be reset by the next call that notices the new window. The signal goes
// out last, when the tool panel is up to date.
void UIManager::EnableMainInterface()
{
    // The launch panel went away over an empty scene: the menu bar stays the
    // empty scene's.
    Window();
    for (QToolbarButton* pButton : GetCategoryButtons()) {
        pButton->setEnabled(true);
    }
    ApplyButtonAvailability();
    m_bUIEnabled = true;
    m_bMainInterfaceEnabled = true;
    UpdateToolPanel();
    emit mainInterfaceEnabled();
}

void UIManager::DisableActionBar()
{
    m_bActionBarEnabled = false;
    for (QToolbarButton* pButton : GetCategoryButtons()) {
        pButton->setEnabled(false);
    }
}

void UIManager::ShowActionBar(bool bShow)
{
    if (m_pActionBar != nullptr) {
        m_pActionBar->setVisible(bShow);
    }
}

QList<QWidget*> UIManager::GetPanelWidgets() const
{
    QList<QWidget*> lWidgets;
    for (const QPointer<QWidget>& pWidget : m_lPanelWidgets) {
        if (pWidget != nullptr) {
            lWidgets.append(pWidget);
        }
    }
    return lWidgets;
}

namespace {

// Schedules the children of a container for deletion and removes its layout.
void EmptyContainer(QWidget* pContainer)
{
    // Deleting later leaves the child list unchanged while it is walked, and lets a child finish
    // the signal that led here. Hiding removes the children from sight until then.
    for (QObject* pChild : pContainer->children()) {
        if (pChild->isWidgetType()) {
            static_cast<QWidget*>(pChild)->hide();
        }
        pChild->deleteLater();
    }
    // Deleted at once, unlike the widgets: QWidget::setLayout refuses a new layout while the old
    // one is still installed, and RebuildToolPropertiesPanel sets one straight away.
    delete pContainer->layout();
}

}  // namespace

// Takes down whatever panel is showing. Widgets made for one visit are hidden and deleted later;
// the library enclosure, library header, parts menu, gallery and properties panel are only hidden,
// to be shown again. The properties panel loses its contents but stays in the view.
void UIManager::ClearPanel()
{
    MainWindow* pWindow = Window();
    m_nPanelTop = 0;
    // Deleted once control is back in the event loop: the panel may hold the
    // button whose click got here.
    for (const QPointer<QWidget>& pWidget : m_lPanelWidgets) {
        if (pWidget != nullptr) {
            pWidget->hide();
            pWidget->deleteLater();
        }
    }
    m_lPanelWidgets.clear();
    // The print panel is going: it hears no more from the print tool.
    if (m_pPRXPanel != nullptr) {
        // Unsubscribed before the pointer is dropped, since afterwards nothing here could reach
        // the panel to do it.
        m_pPRXPanel->unsubscribeFromToolEvents();
        m_pPRXPanel->unsubscribeToServicesEvents();
    }
    m_pPRXPanel = nullptr;
    m_pCloseButton = nullptr;
    m_pToolSection = nullptr;
    m_pSectionTool.reset();
    if (pWindow != nullptr && pWindow->GetLibraryEnclosure() != nullptr) {
        pWindow->GetLibraryEnclosure()->hide();
        if (QGraphicsProxyWidget* pItem = pWindow->GetLibraryEnclosure()->graphicsProxyWidget()) {
            pItem->setPos(0, 0);
        } else {
            pWindow->GetLibraryEnclosure()->move(0, 0);
        }
    }
    if (m_pLibraryHeader != nullptr) {
        m_pLibraryHeader->hide();
    }
    if (m_pPartsMenu != nullptr) {
        m_pPartsMenu->hide();
    }
    if (m_pToolPropertiesPanel != nullptr) {
        EmptyContainer(m_pToolPropertiesPanel);
        m_pToolPropertiesPanel->hide();
    }
    if (m_pSliceOffsetSlider != nullptr) {
        m_pSliceOffsetSlider->hide();
        m_pSliceOffsetSlider->deleteLater();
        m_pSliceOffsetSlider = nullptr;
    }
    // Kept for the next visit.
    if (m_pGalleryPanel != nullptr) {
        m_pGalleryPanel->hide();
    }
}

void UIManager::RebuildToolPropertiesPanel()
{
    if (m_pToolPropertiesPanel == nullptr) {
        return;
    }
    EmptyContainer(m_pToolPropertiesPanel);
    auto* pLayout = new QVBoxLayout;
    pLayout->setAlignment(Qt::AlignTop);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    // Makes the panel follow its contents' size hint, so it grows and shrinks with the tool's
    // sections.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(CreateToolPropertiesWidget(true));
    m_pToolPropertiesPanel->setLayout(pLayout);
    m_pToolPropertiesPanel->show();
    m_pToolSection = m_pToolPropertiesPanel;
    // Remembers which tool the section was built for, beside the widget that shows it. ClearPanel
    // resets both together.
    m_pSectionTool = ActiveTool();
}

void UIManager::CreatePropertiesOnlyPanel()
{
    ClearPanel();
    RebuildToolPropertiesPanel();
    if (m_pToolPropertiesPanel == nullptr) {
        return;
    }
    if (QGraphicsProxyWidget* pItem = m_pToolPropertiesPanel->graphicsProxyWidget()) {
        pItem->setPos(4, 2);
    }
}

void UIManager::UncheckCategoryButtons()
{
    for (QToolbarButton* pButton : {m_pFennicButton.data(), m_pSelectButton.data(), m_pSculptButton.data(),
                                    m_pStampButton.data(), m_pEditButton.data(), m_pAnalysisButton.data()}) {
        if (pButton != nullptr) {
            pButton->setChecked(false);
        }
    }
}

void UIManager::SetWidgetEnabledWithLabels(QWidget* pWidget, bool bEnabled)
{
    // Nothing is restyled when the state already matches. The label colours are set by hand below,
    // and only for labels placed directly in the widget's own layout; an item holding a nested
    // layout has no widget and is passed over.
    if (pWidget == nullptr || pWidget->isEnabled() == bEnabled) {
        return;
    }
    pWidget->setEnabled(bEnabled);
    QLayout* pLayout = pWidget->layout();
    if (pLayout == nullptr) {
        return;
    }
    for (int i = 0; i < pLayout->count(); ++i) {
        if (auto* pLabel = qobject_cast<QLabel*>(pLayout->itemAt(i)->widget())) {
            pLabel->setStyleSheet(bEnabled ? QStringLiteral("color : #6b6864;") : QStringLiteral("color : #b7b4b2;"));
        }
    }
}

void UIManager::CancelAllTools()
{
    // The panel mode is cleared before any tool is cancelled, so code reached by the cancelling no
    // longer sees the old mode. OnCancel runs even when no tool was active.
    m_ePanelMode = PanelMode::None;
    const std::shared_ptr<ToolManager> pCurrent = CurrentToolManager();
    if (pCurrent != nullptr && pCurrent->HasActiveTool()) {
        CancelRunningTools();
    }
    OnCancel();
}

void UIManager::AddToolPropertiesBuilder(ToolPanelTest appliesTo, ToolPanelBuilder build)
{
    // An entry missing either function is dropped here, which lets the loops over the builders
    // call both without testing them. Entries are not compared, so adding the same pair twice
    // gives its section twice.
    if (appliesTo && build) {
        m_vPanelBuilders.push_back(PanelBuilderEntry{std::move(appliesTo), std::move(build)});
    }
}

size_t UIManager::CountToolPropertiesBuilders(const std::shared_ptr<Tool>& pTool) const
{
    // Counts the tests that accept the tool, not the sections made: a builder that accepts may
    // still return null, so a panel can hold fewer sections than this number.
    return static_cast<size_t>(
        std::count_if(m_vPanelBuilders.begin(), m_vPanelBuilders.end(),
                      [&pTool](const PanelBuilderEntry& entry) { return entry.appliesTo(pTool); }));
}

void UIManager::AddToolSections(QBoxLayout* pColumn, const std::shared_ptr<Tool>& pTool, QWidget* pParent)
{
    for (const PanelBuilderEntry& entry : m_vPanelBuilders) {
        if (!entry.appliesTo(pTool)) {
            continue;
        }
        // A builder may decline by returning null. Adding a panel to the column's layout also
        // makes the widget owning that layout its parent, whatever parent it was built with.
        if (QWidget* pPanel = entry.build(pTool, pParent)) {
            pColumn->addWidget(pPanel);
        }
    }
}

// Returns a section without a parent, which the caller has to place or delete, or null when there
// is no tool or no builder produced a panel. pParent is only handed to the builders.
QWidget* UIManager::CreateToolPropertiesWidget(const std::shared_ptr<Tool>& pTool, QWidget* pParent)
{
    if (pTool == nullptr) {
        return nullptr;
    }
    auto* pSection = new QWidget;
    pSection->setObjectName(QStringLiteral("toolProperties"));
    auto* pLayout = new QVBoxLayout(pSection);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    AddToolSections(pLayout, pTool, pParent);
    if (pLayout->count() == 0) {
        delete pSection;
        return nullptr;
    }
    return pSection;
}



void UIManager::SetOpenPopup(QWidget* pPanel, QAbstractButton* pToggle)
{
    // Only records the pair. ClosePopup needs both, so that the button is unchecked along with the
    // panel it opened.
    m_pOpenPopup = pPanel;
    m_pPopupToggle = pToggle;
}

void UIManager::ClosePopup()
{
    if (m_pOpenPopup != nullptr) {
        m_pOpenPopup->hide();
    }
    if (m_pPopupToggle != nullptr) {
        m_pPopupToggle->setChecked(false);
    }
    m_pOpenPopup = nullptr;
    m_pPopupToggle = nullptr;
}

// Handles the keys that act on the interface as a whole. The order matters: Escape releases are
// dropped first, then print preparation takes its keys and returns, and only then are the
// modelling keys tried. A key nobody takes is ignored, so Qt can pass it on.
void UIManager::HandleKeyPress(QKeyEvent* pEvent)
{
    MainWindow* pWindow = Window();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr) {
        pEvent->ignore();
        return;
    }
    const int nKey = pEvent->key();
    const bool bCtrl = (pEvent->modifiers() & Qt::ControlModifier) != 0;
    const bool bTyping = IFocusedTextEntryWidget::GetFocused() != nullptr;

    // The view hands its key releases on. Escape's press has been taken by
    // then: by the Cancel action (which left an entry, ended the tool or
    // went to the print panel) or by the menu or box it closed. Its release
    // is not a second Escape.
    if (nKey == Qt::Key_Escape && pEvent->type() == QEvent::KeyRelease) {
        pEvent->ignore();
        return;
    }

    // F1 over the empty scene's start-up dialog; the key goes on.
    if (nKey == Qt::Key_F1 && pWindow->GetSceneUIContext()->GetScene()->GetObjects().empty()) {
        fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance();
        if (pDialog != nullptr && pDialog->isVisible()) {
            pWindow->openKeyboardShortcutsDocument();
        }
    }

    if (pWindow->IsPrxContextCurrent()) {
        if (nKey == Qt::Key_W) {
            pWindow->OnToggleWireframe();
        } else if (nKey == Qt::Key_F1) {
            pWindow->OnToolHelp();
        }
        if (m_pPRXPanel != nullptr) {
            m_pPRXPanel->OnKey(pEvent);
        }
        return;
    }

    const std::shared_ptr<ToolManager> pTools = pWindow->GetSceneUIContext()->GetToolManager();
    // True only for a tool that works with Accept and Cancel. For other tools A and Return fall
    // through and stay available to other handlers.
    const bool bAccepts = pTools != nullptr && pTools->ActiveToolUsesAcceptCancel();
    switch (nKey) {
    case Qt::Key_A:
        // While a text entry has the focus, A is a letter to type, and with Ctrl it belongs to
        // another command; neither may accept the tool.
        if (!bCtrl && !bTyping && bAccepts) {
            OnAccept();
            pEvent->accept();
            return;
        }
        break;
    case Qt::Key_Y:
    case Qt::Key_Z:
        // Undo and redo are called from here only while a text entry has the focus. Otherwise the
        // event is ignored and passed on.
        if (bCtrl && bTyping) {
            if (nKey == Qt::Key_Y) {
                pWindow->Redo();
            } else {
                pWindow->Undo();
            }
            pEvent->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tested before the typing check, so Return ends symmetry plane editing even when a text
        // entry has the focus, and does not accept the tool as well.
        if (pTools != nullptr && pTools->GetBrushSettingsManager() != nullptr &&
            pTools->GetBrushSettingsManager()->IsEditingSymmetryPlane()) {
            OnSymmetryCustomPLaneAccept();
            return;
        }
        if (!bTyping && bAccepts) {
            OnAccept();
            pEvent->accept();
            return;
        }
        break;
    default:
        break;
    }
    pEvent->ignore();
}

void UIManager::OnSymmetryCustomPLaneAccept()
{
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    if (pTools != nullptr && pTools->GetBrushSettingsManager() != nullptr) {
        pTools->GetBrushSettingsManager()->SetEditingSymmetryPlane(false);
    }
    // Runs even if there was no brush settings manager to change, so the panel always matches the
    // state after the call.
    UpdateToolPanel();
}

// Offers Escape to one candidate after another and stops at the first that takes it; OnCancel is
// the last resort. Moving a step changes what a single Escape does: with OnCancel ahead of the
// pop-up check, closing a menu would also cancel the tool.
void UIManager::OnCancelViaEscape()
{
    // A text entry being typed into takes Escape as the end of its typing.
    IFocusedTextEntryWidget* pEntry = IFocusedTextEntryWidget::GetFocused();
    if (pEntry != nullptr && pEntry->HandleEscape()) {
        return;
    }
    // In print preparation Escape is the side panel's: it leaves an entry,
    // a page or the print context itself. The overhang tool started from
    // there has a panel of its own, and Escape cancels it as its Cancel
    // does, back to print preparation.
    MainWindow* pWindow = Window();
    if (m_pPRXPanel != nullptr && pWindow != nullptr && pWindow->IsPrxContextCurrent() &&
        m_ePanelMode != PanelMode::Overhang) {
        // When the panel does not take the Escape directly, it gets the same key as an ordinary
        // press. Either way the handling ends here and no modelling tool is cancelled.
        if (!m_pPRXPanel->HandleEscape()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            m_pPRXPanel->OnKey(&escape);
        }
        return;
    }
    // An optional hook that takes the Escape by returning true; returning false lets the chain go
    // on.
    if (m_EscapeInterceptor && m_EscapeInterceptor()) {
        return;
    }
    // An open menu or pop-up takes the Escape meant for it: it closes, and
    // only an Escape with none open reaches the tool.
    if (CloseOpenPopupForEscape()) {
        return;
    }
    OnCancel();
}

// Closes at most one thing per call and tells whether it did. With a menu open over a visible
// shaders panel, the first Escape closes the menu, the second the panel, and the third finds
// nothing here and goes on to OnCancel.
bool UIManager::CloseOpenPopupForEscape()
{
    if (QWidget* pPopup = QApplication::activePopupWidget()) {
        pPopup->close();
        return true;
    }
    if (QWidget* pMenu = FindOpenMenu()) {
        pMenu->hide();
        return true;
    }
    // A tool panel's drop-down list is a plain child of the window, not a
    // pop-up: Escape closes it and leaves the tool and its selection.
    if (QCustomCombobox::HideShownList()) {
        return true;
    }
    if (m_pShadersPanel != nullptr && m_pShadersPanel->isVisible()) {
        m_pShadersPanel->hide();
        return true;
    }
    if (m_pOpenPopup != nullptr && m_pOpenPopup->isVisible()) {
        ClosePopup();
        return true;
    }
    if (BrushConfigBar* pBar = GetBrushConfigBar(); pBar != nullptr && pBar->CloseShownPopUps()) {
        return true;
    }
    return false;
}

namespace {

// A print-preparation file command's event, with the scene's object count.
void ReportFileCommand(MainWindow* pWindow, const char* pEvent)
{
    // Stays 0 when there is no window or scene context, so the event is still sent.
    double fObjects = 0.0;
    if (pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr) {
        fObjects = static_cast<double>(pWindow->GetSceneUIContext()->GetScene()->GetObjects().size());
    }
    kelGA::CommandWithParamsSignal().Emit(pEvent, kelGA::CMD_PARAMS{{"objects", fObjects}});
}

}  // namespace

void UIManager::printerFileSaveScene()
{
    MainWindow* pWindow = Window();
    ReportFileCommand(pWindow, "Fennic.PRX.File.SaveScene");
    if (m_pPRXPanel != nullptr) {
        m_pPRXPanel->SaveScene();
    } else if (pWindow != nullptr) {
        pWindow->OnSaveFile();
    }
}

void UIManager::printerFileSaveSceneAs()
{
    MainWindow* pWindow = Window();
    ReportFileCommand(pWindow, "Fennic.PRX.File.SaveSceneAs");
    if (pWindow != nullptr && pWindow->GetSaveSceneItem() != nullptr) {
        pWindow->GetSaveSceneItem()->setEnabled(true);
    }
    if (m_pPRXPanel != nullptr) {
        m_pPRXPanel->SaveSceneAs();
    } else if (pWindow != nullptr) {
        pWindow->OnSaveAsFile();
    }
}

// The side panel's export of the print objects reports itself; without the
// panel the export writes the modelling scene's mesh objects.
void UIManager::printerFileSave()
{
    if (m_pPRXPanel != nullptr) {
        m_pPRXPanel->Save();
        return;
    }
    MainWindow* pWindow = Window();
    ReportFileCommand(pWindow, "Fennic.PRX.File.Export");
    if (pWindow == nullptr || pWindow->GetSceneUIContextCollection() == nullptr) {
        return;
    }
    // The meshes come from the context named "Fennic", which need not be the current one, while
    // the millimetre scale is taken from the current context's tool manager.
    const std::shared_ptr<SceneUIContext> pMain = pWindow->GetSceneUIContextCollection()->GetContext("Fennic");
    const std::shared_ptr<SceneUIContext> pCurrent = pWindow->GetSceneUIContext();
    if (pMain == nullptr || pMain->GetScene() == nullptr || pCurrent == nullptr) {
        return;
    }
    prx::ExportSceneMeshes(pWindow, *pMain->GetScene(), prx::GetMillimetreScale(pCurrent->GetToolManager().get()));
}

}  // namespace fc

namespace fc {

bool UIManager::IsOverPanel(int nX, int nY) const
{
    if (m_pWheelPanel == nullptr || !m_pWheelPanel->isVisible()) {
        return false;
    }
    // A panel floating over the view stands in the view's scene.
    if (const QGraphicsProxyWidget* pItem = m_pWheelPanel->graphicsProxyWidget()) {
        // The test uses scene coordinates for an embedded panel and the parent's coordinates for a
        // plain one, so nX and nY must be given in the matching system.
        return pItem->sceneBoundingRect().contains(QPointF(nX, nY));
    }
    return m_pWheelPanel->geometry().contains(nX, nY);
}

// ---- tool help windows ------------------------------------------------------------

namespace {

QWidget* FindTopLevel(WId nId)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        // internalWinId only reads the handle; winId would create a native window for each widget
        // that has none yet, just by searching.
        if (pWidget->internalWinId() == nId) {
            return pWidget;
        }
    }
    return nullptr;
}

}  // namespace

QWidget* UIManager::FindHelpWindow(const QString& sTitle) const
{
    const auto it = m_mHelpWindows.find(sTitle);
    // Windows are remembered by id because they delete themselves on closing. A closed one is no
    // longer among the top-level widgets, so its leftover entry gives null instead of a dangling
    // pointer.
    return it != m_mHelpWindows.end() ? FindTopLevel(it->second) : nullptr;
}

void UIManager::LaunchToolTipWindow()
{
    UISlotGuard guard;
    // If the guard does not get its lock, the click is dropped before anything is reported or
    // opened.
    if (!guard.OwnsLock()) {
        return;
    }
    kelGA::CommandSignal().Emit("Fennic.Tooltip.PanelClicked");
    MainWindow* pWindow = Window();
    QToolStatusText* pStatus = pWindow != nullptr ? pWindow->GetToolStatusText() : nullptr;
    if (pStatus == nullptr) {
        return;
    }
    QString sHTML = pStatus->GetHelpText();
    const QString sTitle = pStatus->GetTitle();
    if (sTitle == QLatin1String("ToolTitle")) {
        return;
    }
    if (!sTitle.isEmpty() && m_mHelpWindows.count(sTitle) != 0) {
        if (QWidget* pOpen = FindHelpWindow(sTitle)) {
            // One window is kept per title, so a second click brings back the open one. A window
            // minimised from the maximised state carries both flags and returns maximised; one
            // that is not minimised is only raised.
            const Qt::WindowStates state = pOpen->windowState();
            if (state == Qt::WindowMinimized) {
                pOpen->showNormal();
            } else if (state == (Qt::WindowMinimized | Qt::WindowMaximized)) {
                pOpen->showMaximized();
            } else {
                pOpen->raise();
            }
            return;
        }
        // The title is known but its window has been closed: the stale entry goes and a new window
        // is built below.
        m_mHelpWindows.erase(sTitle);
    }
    if (sHTML.isEmpty() || sTitle.isEmpty()) {
        return;
    }
    sHTML.replace(QLatin1String("font-size:medium"), QLatin1String("font-size:big"));
    sHTML.replace(QLatin1String("font-size:10px;"), QLatin1String("font-size:12px;"));

    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pContent = new QWidget;
    pContent->setAttribute(Qt::WA_DeleteOnClose);
    pContent->setStyleSheet(pStyle->GetTransparentWidgetStyle());
    auto* pLayout = new QVBoxLayout(pContent);
    pLayout->setAlignment(Qt::AlignTop);
    pLayout->setContentsMargins(15, 20, 20, 20);
    pLayout->setSpacing(20);
    auto* pTitle = new QLabel(sTitle);
    QFont titleFont = pStyle->GetFont();
    titleFont.setPixelSize(18);
    titleFont.setWeight(75);
    pTitle->setFont(titleFont);
    pLayout->addWidget(pTitle);
    auto* pText = new QLabel;
    pText->setTextFormat(Qt::RichText);
    pText->setText(sHTML);
    pText->setWordWrap(true);
    pText->setFont(pStyle->GetSmallFont());
    // Lets the word-wrapped label become narrower than its text would ask for, so it wraps to the
    // scroll area's width.
    pText->setMinimumWidth(1);
    pLayout->addWidget(pText);

    auto* pHelpWindow = new QScrollArea;
    pHelpWindow->setStyleSheet(
        pStyle->GetPanelWidgetStyle() +
        QStringLiteral("QScrollBar:vertical  {background: transparent; width: 10px; }"
                       "QScrollBar::add-line:vertical { width: 0px;  height: 0px;}"
                       "QScrollBar::sub-line:vertical { width: 0px;  height: 0px;}"
                       "QScrollBar::handle:vertical {background: #afa19d; border-radius: 5px; min-height: 10px; }"));
    pHelpWindow->setWindowIcon(QApplication::windowIcon());
    pHelpWindow->setWindowTitle(tr("Fennic Help - ") + sTitle);
    pHelpWindow->setAttribute(Qt::WA_DeleteOnClose);
    // The scroll area takes ownership of the content, so closing the help window deletes both.
    pHelpWindow->setWidget(pContent);
    pHelpWindow->setWidgetResizable(true);

    const QSize content = pContent->sizeHint();
    pHelpWindow->move(pWindow->x() + pWindow->width() / 2 - content.width() / 2,
                      pWindow->y() + pWindow->height() / 2 - content.height() / 2);
    // The height follows the content up to 600 pixels: a hint of 250 gives 250, while 900 gives
    // 600 and the rest is reached by scrolling.
    pHelpWindow->resize(506, std::min(content.height(), 600));
    pHelpWindow->show();
    m_mHelpWindows[sTitle] = pHelpWindow->winId();
}

}  // namespace fc
