// The side panel's spine: which page is shown and how a page change
// rebuilds it, the refresh, the subscriptions to the print tool and the
// print service, the focus of its entries, Done, and leaving print
// preparation.

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintersData.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/ui/PRXToolUI.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCheckBox.h"
#include "sys/AnalyticsSignals.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

// Sends the bare command name; onSendToPrinter uses the other signal because it adds parameters.
void Report(const char* pCommand) { kelGA::CommandSignal().Emit(pCommand); }

// The list belongs to the main window, not to the panel, and the pointer is null when there is no
// window.
QSceneGraphWidget* PrintObjectList()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    return pWindow != nullptr ? pWindow->GetPRXObjectBrowser() : nullptr;
}

}  // namespace

// Asked anew on each call rather than kept, so callers see the handler's present tool. They must
// expect null.
std::shared_ptr<prx::PRXTool> QPRXPanelWidget::ActiveTool() const
{
    return m_pActionHandler != nullptr ? m_pActionHandler->GetTool() : nullptr;
}

// Goes from the tool through the window's input handler to the tool's UI. It is null if a link is
// absent or if the UI found is not a PRXToolUI.
std::shared_ptr<prx::PRXToolUI> QPRXPanelWidget::ActiveToolUI() const
{
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    MainWindow* pWindow = MainWindow::GetInstance();
    if (pTool == nullptr || pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<ToolManagerInputHandler> pInput = pWindow->GetSceneUIContext()->GetToolManagerInputHandler();
    return pInput != nullptr ? std::dynamic_pointer_cast<prx::PRXToolUI>(pInput->FindActiveToolUI(pTool)) : nullptr;
}

// Without a view the result is a default QSize, which is invalid, with width and height -1.
QSize QPRXPanelWidget::ViewSize()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    return pWindow != nullptr && pWindow->GetGraphicsView() != nullptr ? pWindow->GetGraphicsView()->size() : QSize();
}

// Tears the old page down and builds the new one in a strict order: forget the pointers, rescue
// the object list, discard the widgets, replace the layout, create the page, wire its help
// buttons. It does not refresh the contents, so callers follow it with updatePanel.
void QPRXPanelWidget::setPage(int nPage)
{
    // Asking for the page already shown keeps its widgets, so it is no way to force a rebuild.
    if (nPage == m_nPage) {
        return;
    }
    // Slots and refreshes test these members for null, which is how they know that a widget is not
    // on the present page. Any new member that points into a page must be cleared in this function
    // too, or it would point at a deleted widget.
    m_pPrinterMaterialCombo = nullptr;
    m_pPrinterButton = nullptr;
    m_pOverhangsSupportPanel = nullptr;
    m_pUnitsCombo = nullptr;
    m_pServiceObjectCombo = nullptr;
    m_nPage = nPage;
    // The print object list outlives the page: it moves out before the
    // page's widgets go.
    if (QSceneGraphWidget* pList = PrintObjectList()) {
        // Without a parent the list would be a window of its own, so it stays hidden until a
        // printer page shows it again.
        pList->hide();
        pList->setParent(nullptr);
    }
    // The page's other widgets went with it; clear what pointed at them.
    m_pPrinterPropertiesBlock = nullptr;
    m_pServiceMaterialCombo = nullptr;
    m_pCartTotalButton = nullptr;
    m_pUnitPriceButton = nullptr;
    m_pScaleRow = m_pMoveRow = m_pRotateRow = m_pTransformToolsBg = nullptr;
    m_pSizeButton = m_pMoveButton = m_pRotateButton = nullptr;
    m_pRepairButton = m_pSupportButton = m_pAddRemoveCartButton = m_pServicesHelpButton = nullptr;
    m_pRepairProgress = m_pHollowProgress = m_pThickenProgress = m_pSupportProgress = nullptr;
    m_pHollowProgressHolder = m_pRepairToolsSection = nullptr;
    m_pStrengthButton = m_pStabilityButton = m_pSlicingButton = nullptr;
    m_pUniformScaleToggle = m_pMoveToPlatformButton = m_pFitToBuildVolumeButton = nullptr;
    m_pPreviewWallToggle = nullptr;
    m_pRotateX = m_pRotateY = m_pRotateZ = nullptr;
    m_pSendTile = m_pExportTile = m_pWideExportTile = nullptr;
    m_pHollowUnitLabel = m_pThickenUnitLabel = nullptr;
    m_pHollowToggle = m_pThickenToggle = nullptr;
    m_pHollowAmountEdit = m_pThickenAmountEdit = nullptr;
    // Direct children are enough, as their own children are deleted with them. deleteLater is
    // needed because the page change may come from a click on one of these widgets, whose code is
    // still running; hiding them covers the time until the event loop deletes them.
    for (QWidget* pChild : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        pChild->hide();
        pChild->deleteLater();
    }
    // A widget takes only one layout: the QVBoxLayout below would not be installed while the old
    // one exists. On the first call there is none, and deleting null does nothing.
    delete layout();
    m_pScrollPanel = nullptr;

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setAlignment(Qt::AlignTop);
    m_pScrollPanel = new QScrollArea;
    m_pScrollPanel->setFixedWidth(240);
    m_pScrollPanel->setFixedHeight(ViewSize().height());
    m_pScrollPanel->setObjectName(QStringLiteral("scrollpanel"));
    m_pScrollPanel->setAttribute(Qt::WA_DeleteOnClose);
    m_pScrollPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollPanel->setStyleSheet(QStringLiteral(
        "QWidget { background-color: transparent; border : none; color : #6b6864;} QScrollBar:vertical  "
        "{background-color: transparent; width: 10px; }QScrollBar::add-line:vertical { width: 0px;  height: "
        "0px;}QScrollBar::sub-line:vertical { width: 0px;  height: 0px;}QScrollBar::add-page:vertical "
        "{background-color: transparent; background: none;}QScrollBar::sub-page:vertical {background-color: "
        "transparent; background: none;}QScrollBar::handle:vertical {background: #afa19d; border-radius: 5px; "
        "min-height: 10px; }"));
    pLayout->addWidget(m_pScrollPanel, 0, Qt::AlignTop);

    QWidget* pContent = nullptr;
    switch (nPage) {
    case PrinterPage:
        pContent = createPrinterPage();
        // This row is given the panel's own layout, below the scroll area, so it is not part of
        // the scrolled content.
        createSendToPrinterRow(pLayout);
        if (QSceneGraphWidget* pList = PrintObjectList()) {
            // The list was hidden and detached above, so it has to be shown again. Its 220 pixels
            // fit the 240 wide scroll panel beside the 10 pixel scroll bar.
            pList->setFixedWidth(220);
            pList->show();
        }
        break;
    case ServicesPage:
        pContent = createServicesPage();
        createCartRow(pLayout);
        break;
    case TransformPage:
        pContent = createTransformPage();
        break;
    case RepairPage:
        pContent = createRepairPage();
        break;
    default:
        break;
    }
    // The scroll area takes ownership of the content, so the next page change deletes it together
    // with the scroll area.
    if (pContent != nullptr) {
        m_pScrollPanel->setWidget(pContent);
    }
    // Has to come after the page and its bottom row are created, because it finds the buttons by
    // searching the panel's children.
    WireHelpButtons(this);
    adjustSize();
}

// Refreshes the present page without rebuilding it. The first call finds NoPage and builds the
// printer page before filling it.
void QPRXPanelWidget::updatePanel()
{
    // Lasts until the function returns, so it covers the first page build, the refresh and the
    // resizing. Slots that test IsPanelBusy ignore the signals these set off.
    BusyScope busy;
    if (m_nPage == NoPage) {
        setPage(PrinterPage);
        initPrinterFlyout();
    }
    switch (m_nPage) {
    case PrinterPage:
        updatePrinterPanel();
        break;
    case ServicesPage:
        updateServicesPanel();
        break;
    case TransformPage:
        updateTransformPanel();
        break;
    case RepairPage:
        updateRepairPanel();
        break;
    default:
        break;
    }
    if (m_pScrollPanel != nullptr) {
        // Sizes go from the inside out: the content first, then the scroll area around it, and the
        // panel is placed only after both have settled.
        if (QWidget* pContent = m_pScrollPanel->widget()) {
            pContent->updateGeometry();
            pContent->adjustSize();
        }
        m_pScrollPanel->updateGeometry();
        m_pScrollPanel->adjustSize();
    }
    UpdatePosition(ViewSize());
}

// The flag keeps a second call from connecting twice. It is set even if no tool was there, so to
// attach to another tool call unsubscribeFromToolEvents first.
void QPRXPanelWidget::subscribeToToolEvents()
{
    if (m_bSubscribedToToolEvents) {
        return;
    }
    if (const std::shared_ptr<prx::PRXTool> pTool = ActiveTool()) {
        m_pSubscribedTool = pTool;
        // These are not Qt signals, so Qt does not cut them when the panel is destroyed. The
        // QPointer turns null by then, and a late signal does nothing.
        QPointer<QPRXPanelWidget> pSelf(this);
        m_BrackwaterConnection = pTool->m_sigBrackwaterStateModified.Connect([pSelf] {
            if (pSelf != nullptr) {
                pSelf->onBrackwaterStateModified();
            }
        });
        m_SelectionConnection = pTool->m_sigSelectionStateModified.Connect([pSelf] {
            if (pSelf != nullptr) {
                pSelf->onSelectionStateModified();
            }
        });
    }
    if (m_pActionHandler != nullptr) {
        m_vToolConnections << connect(m_pActionHandler.data(), &prx::PRXActionHandler::OnAnalysisInvalidated, this,
                                      &QPRXPanelWidget::OnAnalysisRemoved);
    }
    m_bSubscribedToToolEvents = true;
}

void QPRXPanelWidget::unsubscribeFromToolEvents()
{
    if (!m_bSubscribedToToolEvents) {
        return;
    }
    // Putting an empty connection in place of the old one is what ends each of the tool's two
    // subscriptions.
    m_BrackwaterConnection = xgm::ScopedSignalConnection();
    m_SelectionConnection = xgm::ScopedSignalConnection();
    m_pSubscribedTool.reset();
    for (const QMetaObject::Connection& connection : m_vToolConnections) {
        disconnect(connection);
    }
    m_vToolConnections.clear();
    m_bSubscribedToToolEvents = false;
}

// Unlike the tool's version this has no flag, so a second call without unsubscribeToServicesEvents
// between would run each slot twice per signal. The materials signal is tied to the service active
// now; after a change of service, unsubscribe and subscribe again.
void QPRXPanelWidget::subscribeToServicesEvents()
{
    prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
    m_vServiceConnections << connect(pServices, &prx::PrintServicesMgr::OnModelsUpdated, this,
                                     &QPRXPanelWidget::onServiceModelsUpdated);
    m_vServiceConnections << connect(prx::ServiceCart::Instance(), &prx::ServiceCart::OnCartUpdated, this,
                                     &QPRXPanelWidget::OnCartUpdated);
    if (prx::IPrintService* pService = pServices->GetActiveService()) {
        m_vServiceConnections << connect(pService, &prx::IPrintService::OnPrintServiceMaterialsUpdated, this,
                                         &QPRXPanelWidget::OnPrintServiceMaterialsUpdated);
    }
}

void QPRXPanelWidget::unsubscribeToServicesEvents()
{
    for (const QMetaObject::Connection& connection : m_vServiceConnections) {
        disconnect(connection);
    }
    // Emptying the list makes a repeated call harmless and keeps old handles from piling up.
    m_vServiceConnections.clear();
}

// The mark holds the panel, not the entry itself; onEscape needs to know only that some entry is
// being typed in.
void QPRXPanelWidget::onLineEditFocusIn()
{
    s_pFocusedEntry = this;
    if (m_nPage == RepairPage) {
        // A click on a toggle that only ends the typing must not flip it.
        for (QCustomCheckBox* pToggle : {m_pHollowToggle, m_pThickenToggle}) {
            if (pToggle != nullptr) {
                pToggle->DisconnectClick();
                pToggle->setEnabled(false);
            }
        }
    }
}

void QPRXPanelWidget::onLineEditFocusOut() { s_pFocusedEntry = nullptr; }

// Returns true only if an entry had the focus and was left. With false the key has done nothing
// here.
bool QPRXPanelWidget::onEscape()
{
    if (s_pFocusedEntry == nullptr) {
        return false;
    }
    s_pFocusedEntry = nullptr;
    setFocus(Qt::OtherFocusReason);
    return true;
}

// Ends the special modes first, namely analyses, transform widget and wall preview, and then
// returns to the main page: services if one is in use, otherwise the printer.
void QPRXPanelWidget::exitAdvanceTools()
{
    if (m_pActionHandler != nullptr) {
        m_pActionHandler->InvalidateAnalyses();
    }
    if (const std::shared_ptr<prx::PRXToolUI> pUI = ActiveToolUI(); pUI != nullptr && pUI->IsTransformShown()) {
        Report("Fennic.PRX.TransformEnded");
        pUI->HideTransformWidget();
    }
    // The tool offers a toggle, so the state is tested first; an unconditional call would turn the
    // preview on when it was off.
    if (const std::shared_ptr<prx::PRXTool> pTool = ActiveTool(); pTool != nullptr && pTool->IsPreviewWallThickness()) {
        pTool->TogglePreviewWallThickness();
    }
    if (prx::PrintServicesMgr::IsServiceInUse()) {
        prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
        prx::IPrintService* pService = pServices->GetActiveService();
        // The page must be built before the next two calls, since they write into its price
        // buttons and material combo and skip widgets that do not exist.
        setPage(ServicesPage);
        OnCartUpdated();
        OnPrintServiceMaterialsUpdated(pService->GetName());
        emit pServices->refreshPrices();
    } else {
        setPage(PrinterPage);
    }
    updatePanel();
}

void QPRXPanelWidget::onLaunchRepairTools()
{
    // Only builds the page; the repair states are filled in by the updatePanel call that follows.
    setPage(RepairPage);
    updatePanel();
}

// The panel stops listening before the handler leaves print preparation, so signals sent on the
// way out do not reach a panel that is closing down. A true result means that it has left.
void QPRXPanelWidget::onBackToFennic()
{
    Report("Fennic.PRX.Modify(Back to FC)");
    unsubscribeFromToolEvents();
    unsubscribeToServicesEvents();
    if (m_pActionHandler == nullptr) {
        return;
    }
    if (m_pActionHandler->onBackToFennic()) {
        if (prx::PrintServicesMgr::IsServiceInUse()) {
            prx::PrintServicesMgr::Instance()->SetActiveServiceByName(QString());
        }
        return;
    }
    // The handler returned false, so print preparation goes on and the panel must listen again.
    // The service's signals are taken up only if a service is still in use.
    subscribeToToolEvents();
    if (prx::PrintServicesMgr::IsServiceInUse()) {
        subscribeToServicesEvents();
    }
}

void QPRXPanelWidget::onSendToPrinter()
{
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    if (pTool == nullptr || m_pActionHandler == nullptr) {
        return;
    }
    // Any state other than 1 stops the sending with a message, before the command is reported or
    // the handler called.
    if (pTool->GetSelectionRepairState() != 1) {
        ShowModalMessageBox(tr("Model has defects!"),
                            tr("Cannot send defective model to print service. Please correct all the defects using "
                               "repair."),
                            ModalIconWarning, tr("Ok"));
        return;
    }
    MainWindow* pWindow = MainWindow::GetInstance();
    double fObjects = 0.0;
    if (pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr) {
        // Counts all objects in the scene, not just the selected ones. The count stays 0 when
        // there is no window or scene context.
        fObjects = static_cast<double>(pWindow->GetSceneUIContext()->GetScene()->GetObjects().size());
    }
    const std::string sPrinter = PrintersData::Instance()->GetActivePrinterName().toLocal8Bit().toStdString();
    kelGA::CommandWithParamsSignal().Emit("Fennic.PRX.SendToPrinter",
                                          kelGA::CMD_PARAMS{{"total_objects", fObjects}, {"printer_name", sPrinter}});
    m_pActionHandler->onSendToPrinter();
}

void QPRXPanelWidget::onSeparateShells()
{
    Report("Fennic.PRX.SeparateShells");
    if (m_pActionHandler == nullptr) {
        return;
    }
    {
        // The busy mark covers only the change of selection. It ends with this block, so the panel
        // is no longer marked busy by it when the separation below changes the scene.
        BusyScope busy;
        m_pActionHandler->SelectSingleObjectForSupports();
    }
    m_pActionHandler->onSeparateShells();
}

}  // namespace fc
