// The side panel's material combos (the printer's enabled materials, the
// print service's materials by group) and its price texts (the cart's
// total, the current model's unit price).

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QIcon>
#include <QImage>
#include <QListWidgetItem>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "prx/model/PrintersData.h"
#include "prx/services/IMaterial.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "qtui/printpanel/PRXPriceTexts.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

// A material's swatch: a rounded square of its colour.
QIcon Swatch(const QColor& colour)
{
    // A new QImage holds undefined pixels, so it is filled with transparent first; otherwise the
    // corners outside the rounded square would show them. The 30 by 30 square in the 32 by 32
    // image leaves room for the outline at the right and bottom.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(Qt::transparent));
    {
        // The inner block ends the painter before the image is converted; a QPainter must be
        // finished with its device before the picture is used elsewhere.
        QPainter painter(&image);
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        painter.drawRoundedRect(QRectF(0, 0, 30, 30), 5, 5, Qt::AbsoluteSize);
    }
    return QIcon(QPixmap::fromImage(image));
}

const char* const kPlainPriceStyle =
    "QPushButton { text-align: center; background-color: transparent; border: 1px solid #6b6864; color : #6b6864;}";

}  // namespace

// The string is ignored: the list is built for the active printer, whatever name is passed.
void QPRXPanelWidget::PopulateMaterialList(const QString&)
{
    PopulateMaterialCombo();
}

// Rebuilds the list from PrintersData and then looks for the active material. Does nothing while
// the printer page, which owns the combo, is not built.
void QPRXPanelWidget::PopulateMaterialCombo()
{
    if (m_pPrinterMaterialCombo == nullptr) {
        return;
    }
    m_pPrinterMaterialCombo->clear();
    PrintersData* pData = PrintersData::Instance();
    const QString sPrinter = pData->GetActivePrinterName();
    for (const QString& sMaterial : pData->GetMaterials(sPrinter)) {
        // Disabled materials get no row, so a row number is not an index into GetMaterials. That
        // is why the active material is found by its text below.
        if (pData->IsMaterialEnabled(sPrinter, sMaterial)) {
            m_pPrinterMaterialCombo->addListItem(
                new QListWidgetItem(Swatch(pData->GetMaterialColor(sPrinter, sMaterial)), sMaterial));
        }
    }
    const QString sActive = pData->GetActiveMaterial();
    // The active material may not be enabled for this printer and then has no row; the first row
    // is chosen instead.
    if (!pData->IsMaterialEnabled(sPrinter, sActive)) {
        m_pPrinterMaterialCombo->setCurrentIndex(0);
        return;
    }
    for (int i = 0; i < m_pPrinterMaterialCombo->count(); ++i) {
        if (m_pPrinterMaterialCombo->item(i)->text() == sActive) {
            m_pPrinterMaterialCombo->setCurrentIndex(i);
            return;
        }
    }
}

// The argument is ignored and the active service is read instead. exitAdvanceTools also calls this
// directly, because a newly built services page starts with an empty combo.
void QPRXPanelWidget::OnPrintServiceMaterialsUpdated(QString)
{
    prx::IPrintService* pService = prx::PrintServicesMgr::Instance()->GetActiveService();
    if (m_pServiceMaterialCombo == nullptr || pService == nullptr) {
        return;
    }
    m_pServiceMaterialCombo->clear();
    const QMap<QString, QList<prx::IMaterial*>> mGroups = pService->GetMaterials();
    // The service may not have its materials yet. The combo then shows a placeholder until the
    // service's update signal brings control back here.
    if (mGroups.isEmpty()) {
        m_pServiceMaterialCombo->setText(tr("updating materials.."));
        return;
    }
    QFont headerFont = UIStyle::GetInstance()->GetSmallFont();
    headerFont.setBold(true);
    // QMap goes through its keys in sorted order, so the groups do too. Groups "Metal" with two
    // materials and "Plastic" with one give rows 0 to 4, with headers at 0 and 3.
    for (auto it = mGroups.constBegin(); it != mGroups.constEnd(); ++it) {
        auto* pHeader = new QListWidgetItem(it.key());
        pHeader->setFont(headerFont);
        // Without flags the header is neither enabled nor selectable, so it cannot be picked as a
        // material.
        pHeader->setFlags(Qt::NoItemFlags);
        m_pServiceMaterialCombo->addListItem(pHeader);
        for (prx::IMaterial* pMaterial : it.value()) {
            if (pMaterial != nullptr) {
                m_pServiceMaterialCombo->addListItem(new QListWidgetItem(Swatch(pMaterial->m_color), pMaterial->GetName()));
            }
        }
    }
}

// Writes both price texts and takes away the look that onBrackwaterStateModified left on the
// buttons. It runs on the cart's signal and is also called directly after a change of model, cart
// or page.
void QPRXPanelWidget::OnCartUpdated()
{
    prx::ServiceCart* pCart = prx::ServiceCart::Instance();
    prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
    if (m_pCartTotalButton != nullptr) {
        double fTotal = 0.0;
        const uint32_t nFlags = static_cast<uint32_t>(pCart->GetTotal(fTotal));
        m_pCartTotalButton->setStyleSheet(QString::fromLatin1(kPlainPriceStyle));
        m_pCartTotalButton->setEnabled(false);
        const QString sText = prxpanel::CartTotalText(pCart->IsEmpty(), nFlags, fTotal);
        // A null string means that there is nothing new to say, and the old text stays. This is
        // isNull, not isEmpty: an empty but non-null string would clear the button.
        if (!sText.isNull()) {
            m_pCartTotalButton->setText(sText);
        }
    }
    if (m_pUnitPriceButton != nullptr) {
        // Icon, style and enabled state are reset first, so a warning shown for the previous model
        // does not stay on the next one.
        m_pUnitPriceButton->setIcon(QIcon());
        m_pUnitPriceButton->setStyleSheet(QString::fromLatin1(kPlainPriceStyle));
        m_pUnitPriceButton->setEnabled(false);
        const prx::ServiceModel* pModel = pServices->GetCurrentModel();
        const prx::IPrintService* pService = pServices->GetActiveService();
        if (pModel != nullptr) {
            const prxpanel::UnitPriceText price = prxpanel::MakeUnitPriceText(
                static_cast<uint32_t>(pModel->GetCostError()), pModel->m_dPrice,
                pService != nullptr ? pService->GetName() : QString());
            // With a null text the button keeps its words but stays plain and disabled from the
            // reset above.
            if (!price.sText.isNull()) {
                m_pUnitPriceButton->setText(price.sText);
                m_pUnitPriceButton->setEnabled(price.bEnabled);
                // The warning look replaces the plain style set above, dropping the border and
                // adding the icon.
                if (price.bWarning) {
                    m_pUnitPriceButton->setStyleSheet(QStringLiteral(
                        "QPushButton { text-align: center; background-color: transparent; border: 0px solid grey; "
                        "color : #6b6864;}}"));
                    m_pUnitPriceButton->setIcon(QIcon(QStringLiteral(":/warning2x.png")));
                }
            }
        } else {
            m_pUnitPriceButton->setText(tr("..price not available.."));
        }
    }
    // Needed last: the cart button's label depends on the cart, and new texts can change the size
    // that the panel is fitted to.
    updatePanel();
}

}  // namespace fc
