// The panel's material choice on the printer and services pages, and the
// services page's model list, cart button, cart review and price reset.

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QListWidgetItem>
#include <QProgressBar>
#include <QPushButton>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "Core/MeshToolsContext.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintersData.h"
#include "prx/services/IMaterial.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "prx/services/ShapewaysPrintService.h"
#include "qtui/dialogs/ShoppingCartDialog.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/printpanel/PRXPrinterChoice.h"
#include "qtui/printpanel/PRXPanelRecipes.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

// Worn by the total and unit price buttons from onBrackwaterStateModified until the next
// OnCartUpdated, which puts the plain style back.
const char* const kPricePrompt =
    "QPushButton { text-align: center; background-color: #fadfca; border: 1px solid grey; color : #6b6864;} "
    "QPushButton:hover { background-color: #82644b; color : #f4ede7; }";
const char* const kRepairNeeded =
    "QPushButton { background-color: pink;  border: 1px solid #6b6864; color: #6b6864; } QPushButton:hover { "
    "background-color:  #c2bdb9; color: white;}";
// A price out of date, and the services' second state that asks for new prices.
const int kPriceStates = 0x1 | 0x1000000;

// The result is null while the main window or its scene context does not exist, so callers test it
// before use.
std::shared_ptr<Scene> PrintScene()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    return pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr ? pWindow->GetSceneUIContext()->GetScene()
                                                                         : nullptr;
}

// Makes the scene's selection follow the model list. A null mesh or a missing scene leaves the
// selection as it is.
void SelectOnly(const std::shared_ptr<MeshSO>& pObject)
{
    const std::shared_ptr<Scene> pScene = PrintScene();
    if (pScene != nullptr && pObject != nullptr) {
        pScene->SelectObject(pObject, false, true);
    }
}

}  // namespace

// The three widgets must already exist, as none is tested here. Qt drops these connections when
// the page's widgets are deleted, so setPage has no need to undo them.
void QPRXPanelWidget::WireServicesSection()
{
    m_pServiceMaterialCombo->setEnabled(true);
    connect(m_pServiceMaterialCombo, &QCustomCombobox::currentIndexChanged, this,
            &QPRXPanelWidget::onSelectClickedMaterial);
    m_pServiceObjectCombo->setEnabled(true);
    connect(m_pServiceObjectCombo, &QCustomCombobox::currentIndexChanged, this,
            &QPRXPanelWidget::onSelectClickedObject);
    m_pAddRemoveCartButton->setEnabled(true);
    connect(m_pAddRemoveCartButton, &QPushButton::clicked, this, &QPRXPanelWidget::onAddRemoveCartButton);
}

void QPRXPanelWidget::WireCartRow(QPushButton* pReview)
{
    pReview->setEnabled(true);
    connect(pReview, &QPushButton::clicked, this, &QPRXPanelWidget::onReviewCart);
}

// One slot for two cases. With no service in use it applies the printer's material, read from the
// combo's current item. Otherwise it takes the row at nIndex and asks for a new price for each
// selected mesh.
void QPRXPanelWidget::onSelectClickedMaterial(int nIndex)
{
    // updateServicesPanel sets the material combo's index from code while updatePanel holds a
    // BusyScope. Without this test such a refresh would count as the user's choice and request
    // prices again.
    if (IsPanelBusy() || m_pActionHandler == nullptr) {
        return;
    }
    if (!prx::PrintServicesMgr::IsServiceInUse()) {
        if (m_pPrinterMaterialCombo == nullptr || m_pPrinterMaterialCombo->currentItem() == nullptr) {
            return;
        }
        const QString sMaterial = m_pPrinterMaterialCombo->currentItem()->text();
        if (!prx::ApplyPrinterMaterial(*m_pActionHandler, sMaterial, PrintersData::Instance()->GetActivePrinterName())) {
            updatePanel();  // the combo goes back to the selection's material
        }
        return;
    }
    prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
    prx::IPrintService* pService = pServices->GetActiveService();
    if (pService == nullptr || m_pServiceMaterialCombo == nullptr || m_pServiceMaterialCombo->item(nIndex) == nullptr) {
        return;
    }
    const QString sMaterial = m_pServiceMaterialCombo->item(nIndex)->text();
    prx::IMaterial* pMaterial = pService->GetMaterialByName(sMaterial);
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    prx::ServiceModel* pCurrent = pServices->GetCurrentModel();
    // This only warns: once the box is closed the choice still goes through and prices are
    // requested. The material is recognised by a case-sensitive part of its name, and the colours
    // are looked for on the current model's mesh, not on the whole selection.
    if ((sMaterial.contains(QLatin1String("Multicolor")) || sMaterial.contains(QLatin1String("Sandstone"))) &&
        pTool != nullptr && pCurrent != nullptr && !pTool->HasVertexColors(pCurrent->GetMeshSO())) {
        ShowModalMessageBox(tr("3D Print Services"),
                            tr("Missing Per-Vertex colors as expected by ") + pService->GetName() + tr(" service for ") +
                                sMaterial + tr(" material selection."),
                            ModalIconWarning, tr("Ok"));
    }
    const std::shared_ptr<Scene> pScene = PrintScene();
    if (pScene != nullptr) {
        for (const std::shared_ptr<SceneObject>& pObject : pScene->GetSelection()) {
            // The selection can hold scene objects that are not meshes; they have nothing to price
            // and are passed over.
            const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
            if (pMesh == nullptr) {
                continue;
            }
            // The cast serves as a test of the service's type. For this service the model already
            // listed under the mesh's name is removed before the new request; for other services
            // it stays. The match is by name, so it relies on the model and its mesh being named
            // alike.
            if (qobject_cast<prx::ShapewaysPrintService*>(pService) != nullptr) {
                if (prx::ServiceModel* pModel = pServices->FindModel(QString::fromStdWString(pMesh->GetName()))) {
                    pService->RemoveModel(pModel);
                }
            }
            pServices->RequestPriceFor(pMesh, pMaterial);
        }
    }
    prxpanel::ReCenterView();
}

// Refills the combo in the order of GetModels, so a row's number is also the model's index.
// onSelectClickedObject relies on that: do not sort, skip or add rows here without changing it
// too.
void QPRXPanelWidget::onServiceModelsUpdated()
{
    if (m_pServiceObjectCombo == nullptr) {
        return;
    }
    prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
    // Clearing and filling the combo can change its index. While connected, that would make
    // whichever row came up the current model and redraw the prices halfway through the refill.
    disconnect(m_pServiceObjectCombo, &QCustomCombobox::currentIndexChanged, this,
               &QPRXPanelWidget::onSelectClickedObject);
    m_pServiceObjectCombo->clear();
    const QList<prx::ServiceModel*> vModels = pServices->GetModels();
    prx::ServiceModel* pCurrent = pServices->GetCurrentModel();
    // indexOf gives -1 when there is no current model or it is no longer listed, and max turns
    // that into the first row. With three models, the last being current gives 2, and a missing
    // one gives 0.
    const int nCurrent = std::max(0, int(vModels.indexOf(pCurrent)));
    for (prx::ServiceModel* pModel : vModels) {
        m_pServiceObjectCombo->addItem(pModel->GetName());
    }
    pServices->SetCurrentModel(pCurrent);
    connect(m_pServiceObjectCombo, &QCustomCombobox::currentIndexChanged, this,
            &QPRXPanelWidget::onSelectClickedObject);
    // Comes after the reconnect, so an index change made here does reach onSelectClickedObject.
    // That is how the first row's model can become current when there was none before.
    m_pServiceObjectCombo->setCurrentIndex(nCurrent);
    if (pCurrent != nullptr) {
        SelectOnly(pCurrent->GetMeshSO());
    }
}

void QPRXPanelWidget::onSelectClickedObject(int nIndex)
{
    if (IsPanelBusy()) {
        return;
    }
    prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
    const QList<prx::ServiceModel*> vModels = pServices->GetModels();
    // An index of -1 stands for no row, and the list may have become shorter than the combo; both
    // end here before vModels is indexed.
    if (nIndex < 0 || nIndex >= vModels.size()) {
        return;
    }
    pServices->SetCurrentModel(vModels[nIndex]);
    SelectOnly(vModels[nIndex]->GetMeshSO());
    // The unit price belongs to the current model, so it is written anew after the switch. This
    // call also ends in updatePanel, which brings the material combo and the cart button's label
    // in line with the new model.
    OnCartUpdated();
    prxpanel::ReCenterView();
}

// The button's own label decides the direction: if it contains "Remove" the model is taken out,
// otherwise it is put in. A translation of "Remove from Cart" must therefore contain the
// translation of "Remove".
void QPRXPanelWidget::onAddRemoveCartButton()
{
    if (m_pServiceObjectCombo == nullptr || m_pAddRemoveCartButton == nullptr ||
        m_pServiceObjectCombo->currentItem() == nullptr) {
        return;
    }
    prx::ServiceModel* pModel =
        prx::PrintServicesMgr::Instance()->FindModel(m_pServiceObjectCombo->currentItem()->text());
    if (pModel == nullptr) {
        return;
    }
    prx::ServiceCart* pCart = prx::ServiceCart::Instance();
    if (m_pAddRemoveCartButton->text().contains(tr("Remove"))) {
        // This label is provisional. On the services page OnCartUpdated leads to
        // updateServicesPanel, which sets it again from the quantity in the cart.
        m_pAddRemoveCartButton->setText(tr("Add to Cart"));
        pCart->Remove(pModel);
    } else {
        m_pAddRemoveCartButton->setText(tr("Remove from Cart"));
        pCart->Add(pModel);
    }
    OnCartUpdated();
}

void QPRXPanelWidget::onReviewCart()
{
    prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
    double dTotal = 0.0;
    // GetTotal returns state bits and writes the sum to dTotal, which is not used here. A result
    // of 0x1000000 shares a bit with kPriceStates and asks for new prices; a result of 0x2 does
    // not.
    if ((prx::ServiceCart::Instance()->GetTotal(dTotal) & kPriceStates) != 0) {
        pServices->refreshPrices();
    }
    prx::IPrintService* pService = pServices->GetActiveService();
    // The dialog opens only for an initialised service that has materials. The price request above
    // has gone out by then even if the dialog stays closed.
    if (pService == nullptr || pService->GetMaterialList().isEmpty() || !pService->IsInitialized()) {
        return;
    }
    ShoppingCartDialog* pDialog = ShoppingCartDialog::GetInstance();
    // Filled before the visibility test, so a dialog that is already open gets the new contents as
    // well.
    pDialog->Populate();
    if (!pDialog->isVisible()) {
        pDialog->open();
    }
}

// Runs on the tool's signal, through subscribeToToolEvents. With a service in use it treats the
// prices as out of date: the buttons ask for an update and the selected objects' prices are reset.
void QPRXPanelWidget::onBrackwaterStateModified()
{
    if (prx::PrintServicesMgr::IsServiceInUse()) {
        prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
        // Only the buttons depend on the page. The prices below are reset on other pages too, so
        // they are not stale when the user returns to the services page.
        if (m_nPage == ServicesPage && m_pCartTotalButton != nullptr && m_pUnitPriceButton != nullptr) {
            for (QPushButton* pButton : {m_pCartTotalButton, m_pUnitPriceButton}) {
                pButton->setStyleSheet(QString::fromLatin1(kPricePrompt));
                pButton->setText(tr("..click to update price.."));
                // OnCartUpdated leaves the total button disabled, so it has to be enabled here
                // before it can take the click its text asks for.
                pButton->setEnabled(true);
            }
            m_pUnitPriceButton->setIcon(QIcon());
        }
        if (const std::shared_ptr<prx::PRXTool> pTool = ActiveTool()) {
            for (const std::shared_ptr<MeshSO>& pObject : pTool->GetSelectedObjects()) {
                pServices->ResetPrice(pObject);
            }
        }
    }
    updatePanel();
}

// Called from updatePanel. Without a tool or an active service it returns early and leaves the
// page as it was.
void QPRXPanelWidget::updateServicesPanel()
{
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
    prx::IPrintService* pService = pServices->GetActiveService();
    if (pTool == nullptr || pService == nullptr) {
        return;
    }
    if (m_pRepairButton != nullptr && m_pRepairProgress != nullptr) {
        // State 1 is the one value taken as repaired; onSendToPrinter uses the same test before it
        // sends.
        if (pTool->GetSelectionRepairState() == 1) {
            ShowRowDone(m_pRepairButton, m_pRepairProgress, tr("      Model Repaired"));
        } else {
            ShowRowToDo(m_pRepairButton, m_pRepairProgress, tr("Repair Model"), QString::fromLatin1(kRepairNeeded));
        }
    }
    updatePrinterButton(pService->GetName());
    prx::ServiceModel* pCurrent = pServices->GetCurrentModel();
    // The combo moves only if the active service still offers the current model's material.
    // Otherwise it keeps its row.
    if (pCurrent != nullptr && pCurrent->m_pMaterial != nullptr && m_pServiceMaterialCombo != nullptr) {
        const QString sMaterial = pCurrent->m_pMaterial->GetName();
        for (prx::IMaterial* pMaterial : pService->GetMaterialList()) {
            if (pMaterial->GetName() != sMaterial) {
                continue;
            }
            // The row is searched by text because group headers take up rows as well, so a
            // material's place in the service's list is not its row.
            for (int i = 0; i < m_pServiceMaterialCombo->count(); ++i) {
                if (m_pServiceMaterialCombo->item(i)->text() == sMaterial) {
                    m_pServiceMaterialCombo->setCurrentIndex(i);
                }
            }
            break;
        }
    }
    if (m_pServiceObjectCombo != nullptr && m_pServiceObjectCombo->currentItem() != nullptr &&
        m_pAddRemoveCartButton != nullptr) {
        prx::ServiceModel* pModel = pServices->FindModel(m_pServiceObjectCombo->currentItem()->text());
        // A model that is not found counts as not in the cart, so the button then offers to add.
        const bool bInCart = pModel != nullptr && prx::ServiceCart::Instance()->GetQuantity(pModel) > 0;
        m_pAddRemoveCartButton->setText(bInCart ? tr("Remove from Cart") : tr("Add to Cart"));
    }
    // With a service active no printer row may stay marked, so these are all cleared before the
    // matching service row is marked.
    for (QPrinterNameWidget* pRow : m_vPrinterRows) {
        MarkRow(pRow, false);
    }
    for (QPrinterNameWidget* pRow : m_vServiceRows) {
        MarkRow(pRow, pRow->GetName().compare(pService->GetName(), Qt::CaseInsensitive) == 0);
    }
}

}  // namespace fc
