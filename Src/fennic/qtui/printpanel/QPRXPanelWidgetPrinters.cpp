// The panel's printer and service choice: the printer flyout beside the
// panel (the online print services in a shuffled order above the enabled
// printers of the printer database, then Choose Printers), what choosing a
// printer or a service does, the printer button, the send row and the
// printer page's refresh.

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QListWidgetItem>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterSoftware.h"
#include "prx/model/PrintersData.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/fcPrinterConfigDialog2.h"
#include "qtui/dialogs/fcSettingsDialog.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/printpanel/PRXPrinterChoice.h"
#include "qtui/printpanel/PRXPanelRecipes.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/FlowLayout.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

// MarkRow picks one of these two sheets. The unselected one holds nothing but a hover rule, so a
// plain row keeps the colours of the list around it.
const char* const kSelectedRow =
    "QWidget { background-color : #a5a19d; color: white} QWidget:hover { background-color : #D0CCC8; color: white; }";
const char* const kUnselectedRow = "QWidget:hover {  background-color : #D0CCC8; color: white; }";
// The %1 near the end is the scroll handle's minimum height in pixels, filled in by
// NewListScrollArea. Any other percent sign followed by a digit added here would be taken by arg()
// as a placeholder too.
const char* const kScrollStyle =
    "QScrollArea { border : none; background-color : transparent; color:#6b6864; }QScrollBar:vertical  "
    "{background: transparent; width: 8px; }QScrollBar::add-line:vertical { width: 0px;  height: 0px; "
    "background-color: transparent; background: none;}QScrollBar::sub-line:vertical { width: 0px;  height: 0px; "
    "background-color: transparent; background: none;}QScrollBar::handle:vertical {background: #afa19d; "
    "border-radius: 4px; min-height: %1px; }";

// Builds a resource path from the service name and a suffix: a service "abc" with "_logo.png"
// gives ":/prx_abc_logo.png", with ".png" it gives ":/prx_abc.png". The name tested here has a
// resource spelled differently from the name itself, so it needs its own branch.
QString ServiceLogo(const QString& sName, const char* pSuffix)
{
    return sName == QLatin1String("3D HUBS") ? QStringLiteral(":/prx_3dHubs%1").arg(QLatin1String(pSuffix))
                                              : QStringLiteral(":/prx_%1%2").arg(sName, QLatin1String(pSuffix));
}

// setWidget hands pList to the scroll area, which deletes it with itself. The area has no parent
// yet, so the caller must put it in a layout or it is never freed.
QScrollArea* NewListScrollArea(QWidget* pList, int nHandleHeight)
{
    auto* pScroll = new QScrollArea;
    pScroll->setStyleSheet(QString::fromLatin1(kScrollStyle).arg(nHandleHeight));
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setWidgetResizable(true);
    pScroll->setWidget(pList);
    return pScroll;
}

// The width of 220 is what remains of the flyout's 240 pixel content after its 10 pixel margins on
// both sides. The line has no parent until a layout takes it.
QFrame* NewSeparator()
{
    auto* pLine = new QFrame;
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFixedSize(220, 1);
    pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    return pLine;
}

}  // namespace

// The row's own flag and its style sheet are set together here, so what a row reports and how it
// looks cannot drift apart. Call this instead of SetSelected alone.
void QPRXPanelWidget::MarkRow(QPrinterNameWidget* pRow, bool bSelected)
{
    pRow->SetSelected(bSelected);
    pRow->setStyleSheet(QString::fromLatin1(bSelected ? kSelectedRow : kUnselectedRow));
}

// m_pPrinterButton must exist when this is called. The properties button and the material combo
// are optional, and a page without them simply goes without their connections.
void QPRXPanelWidget::WirePrinterSection(QPushButton* pProperties)
{
    m_pPrinterButton->setEnabled(true);
    // pressed is sent on mouse down, so the flyout opens before the button is released.
    connect(m_pPrinterButton, &QPushButton::pressed, this, &QPRXPanelWidget::showPrinterPopup);
    if (pProperties != nullptr) {
        pProperties->setEnabled(true);
        connect(pProperties, &QPushButton::clicked, this, &QPRXPanelWidget::showPrinterParamDialog);
        // The dialog is a shared instance that is not rebuilt with the page. Wiring the same panel
        // again would add a second connection, and one closing would then refill the materials
        // twice. UniqueConnection refuses the duplicate, which works here because the target is a
        // member function and not a lambda.
        connect(fcPrinterConfigDialog2::GetInstance(), &fcPrinterConfigDialog2::OnClosed, this,
                &QPRXPanelWidget::onPrinterParamDialogClosed, Qt::UniqueConnection);
    }
    if (m_pPrinterMaterialCombo != nullptr) {
        m_pPrinterMaterialCombo->setEnabled(true);
        connect(m_pPrinterMaterialCombo, &QCustomCombobox::currentIndexChanged, this,
                &QPRXPanelWidget::onSelectClickedMaterial);
    }
}

// Expects the service to be active already, as onSelectService arranges. The tool events are
// dropped before the page is swapped and taken up again after it, so no tool event arrives while
// the page's widgets are being replaced; leaveServicesMode keeps the same order.
void QPRXPanelWidget::enterServicesMode()
{
    unsubscribeFromToolEvents();
    setPage(ServicesPage);
    subscribeToToolEvents();
    subscribeToServicesEvents();
    updatePanel();
    prxpanel::ReCenterView();
}

// Records which objects are hidden before the service pages begin to show and hide models
// themselves. It has to run before a service becomes active, since afterwards the user's choice
// can no longer be told from the pages' own.
void QPRXPanelWidget::KeepUserVisibility()
{
    m_vHiddenByUser.clear();
    // The flag tells "nothing was hidden" apart from "no record could be made": in both cases the
    // list is empty, but only the first sets it to true at the end.
    m_bUserVisibilityKept = false;
    MainWindow* pWindow = MainWindow::GetInstance();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr) {
        return;
    }
    for (const std::shared_ptr<SceneObject>& pObject : pWindow->GetSceneUIContext()->GetScene()->GetObjects()) {
        if (pObject != nullptr && !pObject->IsVisible()) {
            m_vHiddenByUser.push_back(pObject);
        }
    }
    m_bUserVisibilityKept = true;
}

// Also runs on an ordinary printer choice, through onSelectPrinter, when no service was active.
// Then the visibility and the selection are left alone, and only the subscriptions, the page and
// the view are renewed.
void QPRXPanelWidget::leaveServicesMode()
{
    unsubscribeToServicesEvents();
    MainWindow* pWindow = MainWindow::GetInstance();
    const std::shared_ptr<Scene> pScene = pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr
                                              ? pWindow->GetSceneUIContext()->GetScene()
                                              : nullptr;
    // Read once and kept, because the selection step further down still needs the answer after the
    // active service has been changed.
    const bool bLeaving = prx::PrintServicesMgr::IsServiceInUse();
    if (bLeaving) {
        // The pages showed one model at a time: what the user hid before
        // stays hidden, everything else (objects added meanwhile too) is
        // shown. Without a record of it, everything is shown.
        if (pScene != nullptr) {
            for (const std::shared_ptr<SceneObject>& pObject : pScene->GetObjects()) {
                // Say the user hid A, then entered a service and added B, and the pages left B
                // hidden. A is found in the record and stays hidden, B is not and is shown. The
                // record holds weak pointers, so it does not keep an object alive that was deleted
                // meanwhile.
                const bool bHidden =
                    m_bUserVisibilityKept &&
                    std::any_of(m_vHiddenByUser.begin(), m_vHiddenByUser.end(),
                                [&pObject](const std::weak_ptr<SceneObject>& p) { return p.lock() == pObject; });
                pObject->SetVisible(!bHidden);
            }
        }
        prx::PrintServicesMgr::Instance()->SetActiveServiceByName(QString());
    }
    // The record is good for one stay in the services. Dropping it here keeps an old one from
    // being applied to a later scene.
    m_vHiddenByUser.clear();
    m_bUserVisibilityKept = false;
    unsubscribeFromToolEvents();
    setPage(PrinterPage);
    subscribeToToolEvents();
    if (bLeaving && pScene != nullptr && pWindow != nullptr) {
        // The pages' current model may be one the user hid: it is not
        // printed, so it is no selection either.
        const Scene::ObjectList& vSelection = pScene->GetSelection();
        // One hidden object in the selection is enough to replace the whole selection with the
        // first shown object. This must follow the visibility loop above, or it would judge by the
        // pages' temporary state.
        if (std::any_of(vSelection.begin(), vSelection.end(),
                        [](const std::shared_ptr<SceneObject>& p) { return p != nullptr && !p->IsVisible(); })) {
            MainWindow::SelectFirstShownObject(*pScene);
        }
        pWindow->OnObjectShownOrHidden();
    }
    updatePanel();
    if (pWindow != nullptr && pWindow->GetPRXObjectBrowser() != nullptr) {
        // The browser's check marks are brought in line last, after the visibilities have settled.
        pWindow->GetPRXObjectBrowser()->SyncVisibilityChecks();
    }
    prxpanel::ReCenterView();
}

// Builds the whole flyout anew and replaces an earlier one. The rows are connected to
// onSelectService and onSelectPrinter, which do the switching and hide the flyout again.
void QPRXPanelWidget::initPrinterFlyout()
{
    if (m_pPrinterFlyout != nullptr) {
        // Deletion waits for the event loop, so for a moment the old flyout and its rows still
        // exist beside the new ones. The row lists and list pointers are therefore emptied right
        // away.
        m_pPrinterFlyout->deleteLater();
    }
    m_vPrinterRows.clear();
    m_vServiceRows.clear();
    // The old list widget belongs to the old flyout through its scroll area. With the pointer left
    // set, rebuildPrinterList would refill that dying widget instead of making a new one.
    m_pPrinterListWidget = nullptr;
    m_pServiceListWidget = nullptr;
    m_pPrinterFlyout = new QFlyoutWidget(22, nullptr);
    m_pPrinterFlyout->setObjectName(QStringLiteral("PrinterFlyout"));
    // Moving the mouse off the flyout is not meant to close it; onSelectPrinter and
    // onSelectService hide it themselves.
    m_pPrinterFlyout->m_bHideOnLeave = false;
    m_pPrinterFlyout->hide();
    QWidget* pContent = m_pPrinterFlyout->content();
    pContent->setFixedWidth(240);
    auto* pColumn = new QVBoxLayout;
    pColumn->setContentsMargins(10, 10, 10, 10);
    pColumn->setSpacing(10);
    const UIStyle* pStyle = UIStyle::GetInstance();

    m_pServiceListWidget = new QWidget;
    m_pServiceListWidget->setObjectName(QStringLiteral("serviceListWidget"));
    m_pServiceListWidget->setFont(pStyle->GetFont());
    m_pServiceListWidget->setContentsMargins(0, 0, 0, 0);
    m_pServiceListWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pServiceListWidget->setFocusPolicy(Qt::NoFocus);
    m_pServiceListWidget->setStyleSheet(QStringLiteral(
        "QWidget#serviceListWidget { border : none; background-color : transparent; color:#6b6864; }"));
    m_pServiceListWidget->setFixedWidth(220);
    auto* pServiceFlow = new FlowLayout(m_pServiceListWidget);
    pColumn->addWidget(NewListScrollArea(m_pServiceListWidget, 50), 0, Qt::AlignTop);
    // The order is settled while the flyout is built. showPrinterPopup only shows the finished
    // flyout, so the services do not change places each time it is opened.
    const QList<prx::IPrintService*> vServices =
        prx::ShownServiceOrder(prx::PrintServicesMgr::Instance()->GetServices(), prx::ServiceOrderRandom());
    for (prx::IPrintService* pService : vServices) {
        const QString sName = pService->GetName();
        auto* pRow = new QPrinterNameWidget(sName, ServiceLogo(sName, "_logo.png"), false, 220, 30);
        pRow->setFocusPolicy(Qt::NoFocus);
        pServiceFlow->addWidget(pRow);
        connect(pRow, &QPrinterNameWidget::OnSelected, this, &QPRXPanelWidget::onSelectService);
        m_vServiceRows << pRow;
    }
    pColumn->addWidget(NewSeparator(), 0, Qt::AlignCenter);
    // Must come before the next line, because it creates m_pPrinterListWidget, which was set to
    // null above. If the active printer is enabled it also runs onSelectPrinter, so that method
    // must cope with a flyout that is only half filled.
    rebuildPrinterList();
    pColumn->addWidget(NewListScrollArea(m_pPrinterListWidget, 100));
    pColumn->addWidget(NewSeparator(), 0, Qt::AlignCenter);
    auto* pChoose = new QPushButton(tr("Choose Printers"));
    pChoose->setObjectName(QStringLiteral("ChoosePrintersButton"));
    pChoose->setFont(pStyle->GetFont());
    pChoose->setFixedSize(220, 24);
    pChoose->setFlat(true);
    pChoose->setStyleSheet(pStyle->GetButtonStyle());
    pChoose->setFocusPolicy(Qt::NoFocus);
    connect(pChoose, &QPushButton::clicked, this, &QPRXPanelWidget::OnEditPrinters);
    pColumn->addWidget(pChoose);
    pContent->setLayout(pColumn);
    AddToView(m_pPrinterFlyout);
    // rebuildPrinterList fills the materials only when the active printer has a row. This call
    // covers an active printer that is switched off and so was skipped there.
    PopulateMaterialList(PrintersData::Instance()->GetActivePrinterName());
}

// Replaces the rows but keeps the list widget, which the flyout's scroll area owns and goes on
// showing. On the first call after initPrinterFlyout the widget is created instead.
void QPRXPanelWidget::rebuildPrinterList()
{
    if (m_pPrinterListWidget != nullptr) {
        for (QWidget* pChild : m_pPrinterListWidget->findChildren<QWidget*>()) {
            // This can run from a signal, so the old rows are deleted later from the event loop
            // and not under a caller that may still be using them.
            pChild->deleteLater();
        }
        // The layout has to go at once: a QWidget accepts no second layout while it has one, so
        // the FlowLayout created below would not be installed.
        delete m_pPrinterListWidget->layout();
    } else {
        m_pPrinterListWidget = new QWidget;
        m_pPrinterListWidget->setObjectName(QStringLiteral("printerListWidget"));
        m_pPrinterListWidget->setAttribute(Qt::WA_MacShowFocusRect, false);
        m_pPrinterListWidget->setFont(UIStyle::GetInstance()->GetFont());
        m_pPrinterListWidget->setContentsMargins(0, 0, 0, 0);
        m_pPrinterListWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_pPrinterListWidget->setFocusPolicy(Qt::NoFocus);
        m_pPrinterListWidget->setStyleSheet(QStringLiteral(
            "QWidget#printerListWidget { border : none; background-color : transparent; color:#6b6864; }"));
        m_pPrinterListWidget->setFixedWidth(220);
    }
    m_vPrinterRows.clear();
    auto* pFlow = new FlowLayout(m_pPrinterListWidget);
    PrintersData* pPrinters = PrintersData::Instance();
    // These connections outlive a rebuild, so they are made once and the non-empty list marks that
    // as done. Without the test three rebuilds would leave three sets of them, and one deleted
    // printer would rebuild the list three times.
    if (m_vPrinterListConnections.isEmpty()) {
        // A deleted printer or a printer switched on or off in the
        // preferences changes the list; a printer's status changes the send
        // row.
        const auto rebuild = [this] {
            rebuildPrinterList();
            updatePanel();
        };
        m_vPrinterListConnections
            << connect(pPrinters, &PrintersData::NewPrinterAdded, this, &QPRXPanelWidget::onNewPrinterAdded)
            << connect(pPrinters, &PrintersData::PrinterDeleted, this, rebuild)
            << connect(pPrinters, &PrintersData::PrinterStatusChanged, this,
                       [this](const QString& sName) { updateSendRow(sName); })
            << connect(fcSettingsDialog::GetInstance(nullptr), &fcSettingsDialog::dialogClosed, this, rebuild);
    }
    const QString sActive = pPrinters->GetActivePrinterName();
    // The database's printers in its order, then the system's 3D printers.
    QStringList vNames;
    for (const auto& printer : pPrinters->GetPrinters()) {
        vNames << printer.second.m_sName;
    }
    // A name found in both sources is listed once, at its database position: database A, B and
    // system B, C give A, B, C. The comparison is case sensitive.
    for (const QString& sName : pPrinters->GetWindowsPrinters()) {
        if (!vNames.contains(sName)) {
            vNames << sName;
        }
    }
    for (const QString& sName : vNames) {
        // The enabled test applies to the system's printers as well as to those of the database.
        if (!pPrinters->IsPrinterEnabled(sName)) {
            continue;
        }
        auto* pRow = new QPrinterNameWidget(sName, pPrinters->GetPrinterLogo(sName), false, 220, 30);
        pRow->setFocusPolicy(Qt::NoFocus);
        pFlow->addWidget(pRow);
        connect(pRow, &QPrinterNameWidget::OnSelected, this, &QPRXPanelWidget::onSelectPrinter);
        m_vPrinterRows << pRow;
        MarkRow(pRow, sName == sActive);
        // A rebuild is more than a redraw: when the active printer has a row, it is chosen again
        // in full, which also leaves an active service. While that runs, m_vPrinterRows holds only
        // the rows made so far. An active printer that is switched off gets no row and is not
        // chosen again.
        if (sName == sActive) {
            onSelectPrinter(sName);
        }
    }
}

void QPRXPanelWidget::showPrinterPopup()
{
    if (m_pPrinterFlyout == nullptr || m_pPrinterButton == nullptr) {
        return;
    }
    const QPoint corner = ViewPosition(m_pPrinterButton);
    // Places the flyout to the right of the button and slightly above its top: a button at (100,
    // 300) puts it at (330, 290).
    m_pPrinterFlyout->move(corner.x() + 230, corner.y() - 10);
    m_pPrinterFlyout->show();
    m_pPrinterFlyout->setFocus(Qt::PopupFocusReason);
}

// Called for a click on a row and by rebuildPrinterList for the active printer. leaveServicesMode
// must come first, because updatePrinterButton decides between a service and a printer logo by
// asking whether a service is in use.
void QPRXPanelWidget::onSelectPrinter(QString sName)
{
    leaveServicesMode();
    updatePrinterButton(sName);
    // While the panel is busy the action handler is not told of the choice, but the button, the
    // materials and the send row still follow it.
    if (!IsPanelBusy() && m_pActionHandler != nullptr) {
        m_pActionHandler->onSelectPrinter(sName);
    }
    PopulateMaterialList(sName);
    if (m_pPrinterFlyout != nullptr) {
        m_pPrinterFlyout->hide();
    }
    updateSendRow(sName);
    updatePanel();
    // Done after updatePanel so that this caption and style are the ones that stay. A selection
    // that has supports is offered "Recalculate Supports" for the newly chosen printer.
    if (m_pSupportProgress != nullptr && m_pSupportButton != nullptr) {
        m_pSupportProgress->setValue(0);
        m_pSupportButton->setStyleSheet(prxpanel::ActionButtonStyle());
        m_pSupportButton->setText(SupportsCaption());
    }
}

// Existing supports win over the printer type. Without them, an extrusion printer gets "Add
// Supports" and other printers get "Preview Supports".
QString QPRXPanelWidget::SupportsCaption() const
{
    if (m_pActionHandler != nullptr && m_pActionHandler->SelectionHasSupports()) {
        return tr("Recalculate Supports");
    }
    return prx::IsActivePrinterExtrusion() ? tr("Add Supports") : tr("Preview Supports");
}

// Switches to a service in a fixed order: connection and proxy tests, supports removed, visibility
// recorded, service made active, page changed. Each failed test returns before anything of the
// current mode has been touched.
void QPRXPanelWidget::onSelectService(QString sName)
{
    UIManager* pUI = UIManager::GetInstance();
    // This test comes before the flyout is hidden, so without a connection the flyout stays open
    // and another row can be chosen. A refused proxy, tested further down, closes it.
    if (!kelGA::QMarketplaceManager::GetInstance()->IsNetworkAvailable()) {
        pUI->UpdateToolTipWidget(tr("Please check your internet connection. Printing service cannot be activated if "
                                    "there is no internet connection."),
                                 false, true);
        updatePanel();
        return;
    }
    if (m_pPrinterFlyout != nullptr) {
        m_pPrinterFlyout->hide();
    }
    if (!kelGA::QMarketplaceManager::GetInstance()->IsProxyAuthorized()) {
        if (MainWindow* pWindow = MainWindow::GetInstance()) {
            pWindow->ShowProxyNotification();
        }
        updatePanel();
        return;
    }
    if (m_pActionHandler != nullptr && m_pActionHandler->SelectionHasSupports()) {
        m_pActionHandler->ClearSupports(false);
    }
    // enterServicesMode subscribes again. Dropping the subscription first keeps a change from one
    // service straight to another from leaving the panel subscribed twice.
    unsubscribeToServicesEvents();
    if (!prx::PrintServicesMgr::IsServiceInUse()) {
        // From one service to another the record made before the first stays.
        KeepUserVisibility();
    }
    prx::PrintServicesMgr::Instance()->SetActiveServiceByName(sName);
    enterServicesMode();
    // The two update handlers are called directly, so the new page is filled at once and need not
    // wait for its first event.
    onServiceModelsUpdated();
    OnPrintServiceMaterialsUpdated(sName);
    pUI->UpdateToolTipWidget(tr("All the objects are already added to Cart. Click Remove from Cart to remove a "
                                "model from the Shopping Cart."),
                             false, false);
    updatePanel();
    if (m_pServicesHelpButton != nullptr) {
        m_pServicesHelpButton->click();
    }
}

// A printer that is switched off has no row, so adding it changes nothing here. If it is switched
// on later in the preferences, the rebuild on dialogClosed picks it up.
void QPRXPanelWidget::onNewPrinterAdded(QString sName)
{
    if (PrintersData::Instance()->IsPrinterEnabled(sName)) {
        rebuildPrinterList();
    }
}

// sName is a service name while a service is in use and a printer name otherwise; the icon is
// looked up accordingly. Callers that change the mode must do so before calling this.
void QPRXPanelWidget::updatePrinterButton(const QString& sName)
{
    if (m_pPrinterButton == nullptr) {
        return;
    }
    QString sIcon;
    QString sText = sName;
    QSize iconSize(20, 20);
    if (prx::PrintServicesMgr::IsServiceInUse()) {
        sIcon = ServiceLogo(sName, ".png");
    } else {
        sIcon = PrintersData::Instance()->GetPrinterLogo(sName);
        // This logo is a wide one and gets 80 by 20 pixels instead of 20 by 20, so the name has
        // less room. On a button 300 pixels wide the text is cut to 180, with dots at its end.
        if (sIcon.contains(QLatin1String("stratasys"), Qt::CaseInsensitive)) {
            sText = QFontMetrics(m_pPrinterButton->font())
                        .elidedText(sName, Qt::ElideRight, m_pPrinterButton->width() - 120);
            iconSize = QSize(80, 20);
        }
    }
    m_pPrinterButton->setText(sText);
    m_pPrinterButton->setIconSize(iconSize);
    m_pPrinterButton->setIcon(QIcon(sIcon));
}

// Shows one of two layouts: export and send side by side, or a single wide export tile when there
// is nothing to send to. All three tiles must exist, so a page without them is skipped.
void QPRXPanelWidget::updateSendRow(const QString& sName)
{
    if (m_pSendTile == nullptr || m_pExportTile == nullptr || m_pWideExportTile == nullptr) {
        return;
    }
    prx::PrinterSoftwareInfo software;
    const QString sActive = PrintersData::Instance()->GetActivePrinterName();
    // Software that is known but switched off counts as none. Direct printing alone is still
    // enough for the send tile.
    const bool bSoftware = prx::FindPrinterSoftware(sActive, software) && software.m_bEnabled;
    const bool bDirect = prx::PRXActionHandler::CanPrintDirectly();
    if (!bSoftware && !bDirect) {
        m_pExportTile->hide();
        m_pSendTile->hide();
        m_pWideExportTile->show();
        return;
    }
    m_pExportTile->show();
    m_pSendTile->show();
    m_pWideExportTile->hide();
    if (auto* pSend = m_pSendTile->findChild<QPushButton*>(QStringLiteral("SendTile"))) {
        pSend->setText(prx::SendToCaption(prx::SendTarget(bDirect, sName, bSoftware ? software.m_sApplication : QString())));
    }
}

void QPRXPanelWidget::updatePrinterPanel()
{
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    if (m_pRepairButton != nullptr && m_pRepairProgress != nullptr) {
        // Only state 1 counts as repaired; any other value puts the row back to its offer to
        // repair.
        if (pTool->GetSelectionRepairState() == 1) {
            ShowRowDone(m_pRepairButton, m_pRepairProgress, tr("      Model Repaired"));
        } else {
            ShowRowToDo(m_pRepairButton, m_pRepairProgress, tr("Repair Selected"), prxpanel::ActionButtonStyle());
        }
    }
    if (m_pSupportButton != nullptr && m_pSupportProgress != nullptr) {
        if (pTool->SelectionHasSupports()) {
            ShowRowDone(m_pSupportButton, m_pSupportProgress, tr("      Valid Supports"));
        } else {
            ShowRowToDo(m_pSupportButton, m_pSupportProgress,
                        prx::IsActivePrinterExtrusion() ? tr("Add Supports") : tr("Preview Supports"),
                        prxpanel::ActionButtonStyle());
        }
    }
    const QString sActive = PrintersData::Instance()->GetActivePrinterName();
    for (QPrinterNameWidget* pRow : m_vPrinterRows) {
        MarkRow(pRow, pRow->GetName().compare(sActive, Qt::CaseInsensitive) == 0);
    }
    // The printer page is shown here, so no service row may keep a mark from an earlier choice.
    for (QPrinterNameWidget* pRow : m_vServiceRows) {
        MarkRow(pRow, false);
    }
    updatePrinterButton(sActive);
    if (m_pPrinterMaterialCombo == nullptr) {
        return;
    }
    if (m_pPrinterMaterialCombo->count() == 0) {
        PopulateMaterialList(sActive);
    }
    // The material comes from the tool's selection, not from the combo's last choice. Names are
    // compared without regard to case and the first match wins; when none matches, the combo shows
    // the prompt instead of a wrong material.
    const QString sMaterial = QString::fromStdString(pTool->GetSelectionMaterial());
    for (int i = 0; i < m_pPrinterMaterialCombo->count(); ++i) {
        if (m_pPrinterMaterialCombo->item(i)->text().compare(sMaterial, Qt::CaseInsensitive) == 0) {
            m_pPrinterMaterialCombo->setCurrentIndex(i);
            return;
        }
    }
    m_pPrinterMaterialCombo->setText(tr("Select a material..."));
}

void QPRXPanelWidget::showPrinterParamDialog()
{
    if (m_pPrinterButton != nullptr) {
        fcPrinterConfigDialog2::GetInstance()->showMoreInformation(m_pPrinterButton->text());
    }
}

// Reached only if WirePrinterSection was given a properties button, since the connection is made
// there.
void QPRXPanelWidget::onPrinterParamDialogClosed() { PopulateMaterialCombo(); }

}  // namespace fc
