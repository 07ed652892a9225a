/*
 * Shows the cart as a list of rows with an amount below it, and passes the order on when nothing
 * stands in the way. The constructor builds the fixed form once; Populate then refills the list
 * from ServiceCart, while OnCartUpdated only takes rows away as the cart changes. Both end in
 * ShowRowCount, which picks what is visible, and in UpdateAmountPayable, which turns the cart's
 * cost state into text and a yes or no. OnOrder relies on that same answer to choose between
 * sending and marking the notes. m_lRows lists the live rows but does not own them.
 */
#include "qtui/dialogs/ShoppingCartDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdint>
#include <string>

#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "qtui/dialogs/PrintServiceStyle.h"
#include "qtui/dialogs/ShoppingCartItem.h"
#include "qtui/widgets/FlowLayout.h"
#include "sys/AnalyticsSignals.h"
#include "sys/UIStyle.h"

namespace {

// Returned without a parent, like the captions and buttons of the next two helpers; the layout
// that takes the widget in hands it to the dialog.
QFrame* CartDialogLine(const char* pName, int nWidth)
{
    auto* pLine = new QFrame;
    pLine->setObjectName(QLatin1String(pName));
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Raised);
    pLine->setLineWidth(nWidth);
    return pLine;
}

// A column caption of the fixed height 30.
QLabel* CartDialogCaption(const QString& sText, const char* pName, int nWidth, Qt::Alignment alignment)
{
    auto* pLabel = new QLabel(sText);
    pLabel->setObjectName(QLatin1String(pName));
    pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pLabel->setMinimumSize(nWidth, 30);
    pLabel->setAlignment(alignment);
    return pLabel;
}

QPushButton* CartDialogButton(const QString& sText, const char* pName)
{
    auto* pButton = new QPushButton(sText);
    pButton->setObjectName(QLatin1String(pName));
    pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pButton->setMinimumSize(75, 30);
    pButton->setFlat(true);
    pButton->setStyleSheet(prx::PrintServiceButtonStyle());
    return pButton;
}

void SetCartDialogFont(QWidget* pWidget, int nPixels, bool bBold)
{
    // Works on a copy, so the shared small font keeps its size and weight. Sizes are in pixels,
    // not points.
    QFont font = UIStyle::GetInstance()->GetSmallFont();
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    pWidget->setFont(font);
}

// Empty when no service is active, which also makes the comparison with "3D HUBS" in
// UpdateAmountPayable false.
QString ActiveServiceName()
{
    const prx::IPrintService* pService = prx::PrintServicesMgr::Instance()->GetActiveService();
    return pService != nullptr ? pService->GetName() : QString();
}

}  // namespace

ShoppingCartDialog* ShoppingCartDialog::GetInstance()
{
    // Held by pointer so that no destructor runs at process exit, when the application object a
    // widget depends on may be gone. The first call needs that object to exist.
    static ShoppingCartDialog* s_pDialog = new ShoppingCartDialog;
    return s_pDialog;
}

ShoppingCartDialog::ShoppingCartDialog() : QDialog(nullptr)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Has to precede the font calls: they use the member labels and look up others by object name.
    BuildForm();
    setWindowTitle(tr("Fennic - Shopping Cart"));
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));

    SetCartDialogFont(mServiceProviderLabel, 18, false);
    SetCartDialogFont(mEmptyCartLabel, 18, false);
    // The name must match the one given in BuildForm. findChild returns null for an unknown name,
    // and SetCartDialogFont uses the pointer unchecked.
    SetCartDialogFont(findChild<QLabel*>(QStringLiteral("label_4")), 18, true);
    for (const char* pCaption : {"label", "label_2", "label_3", "label_5", "label_6"}) {
        SetCartDialogFont(findChild<QLabel*>(QLatin1String(pCaption)), 12, true);
    }
    SetCartDialogFont(mAmountLabel, 20, false);
    SetCartDialogFont(mInformationLabel, 11, false);
    SetCartDialogFont(mOrderPushButton, 12, false);
    SetCartDialogFont(mClosePushButton, 12, false);
    SetCartDialogFont(mBannelLabel, 24, true);
    findChild<QLabel*>(QStringLiteral("label_2"))->setContentsMargins(2, 0, 0, 0);

    // The rows go into a plain content widget of the list's own.
    auto* pContent = new QWidget;
    pContent->setContentsMargins(0, 0, 0, 0);
    // The scroll area owns the content widget from here on. Populate fetches it through widget()
    // without a null check, so it must be in place before the first call.
    mItemsListWidget->setWidget(pContent);

    // Stays connected while the dialog is hidden, so rows of models that leave the cart are
    // dropped then too.
    connect(prx::ServiceCart::Instance(), SIGNAL(OnCartUpdated()), this, SLOT(OnCartUpdated()));
}

// Creates the widgets and their object names; several texts set here are placeholders that
// Populate and its helpers replace. The names are more than labels for debugging, since the
// constructor finds the captions by them.
void ShoppingCartDialog::BuildForm()
{
    setObjectName(QStringLiteral("ShoppingCartDialog"));
    resize(700, 480);
    // Minimum and maximum are equal, so the window stays at 700 x 480 however many rows there are,
    // also through the adjustSize calls further down.
    setMinimumSize(700, 480);
    setMaximumSize(700, 480);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    setStyleSheet(prx::PrintServicePaletteStyle());
    setWindowTitle(QStringLiteral("Shopping Cart"));

    auto* pMain = new QVBoxLayout(this);
    pMain->setObjectName(QStringLiteral("verticalLayout"));
    pMain->setContentsMargins(10, 10, 10, 10);

    // Placeholder text; ShowRowCount writes the real count.
    mBannelLabel = new QLabel(QStringLiteral("Shopping Cart (2 items)"));
    mBannelLabel->setObjectName(QStringLiteral("mBannelLabel"));
    auto* pHeader = new QHBoxLayout;
    pHeader->setObjectName(QStringLiteral("horizontalLayout"));
    pHeader->addWidget(mBannelLabel);
    pMain->addLayout(pHeader);

    auto* pProviderCaption = new QLabel(tr("Service Provider: "));
    pProviderCaption->setObjectName(QStringLiteral("label_4"));
    pProviderCaption->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    pProviderCaption->setMaximumWidth(160);
    mServiceProviderLabel = new QLabel(QStringLiteral("i.materialise"));
    mServiceProviderLabel->setObjectName(QStringLiteral("mServiceProviderLabel"));
    auto* pProvider = new QHBoxLayout;
    pProvider->setObjectName(QStringLiteral("horizontalLayout_2"));
    pProvider->addWidget(pProviderCaption);
    pProvider->addWidget(mServiceProviderLabel);
    pMain->addLayout(pProvider);

    pMain->addWidget(CartDialogLine("line_3", 1));

    auto* pCaptions = new QHBoxLayout;
    pCaptions->setObjectName(QStringLiteral("horizontalLayout_5"));
    pCaptions->addWidget(CartDialogCaption(tr("Image"), "label", 110, Qt::AlignCenter));
    QLabel* pDescription = CartDialogCaption(tr("Description"), "label_2", 260, Qt::AlignLeft | Qt::AlignVCenter);
    pDescription->setMaximumWidth(260);
    pCaptions->addWidget(pDescription);
    // Name, text and width of the three narrow columns, so that each caption gets the same
    // treatment in the loop below.
    const struct
    {
        const char* pName;
        QString sText;
        int nWidth;
    } columns[] = {{"label_3", tr("Price"), 70}, {"label_5", tr("Qty."), 60}, {"label_6", tr("Total"), 70}};
    for (const auto& column : columns) {
        QLabel* pLabel = CartDialogCaption(column.sText, column.pName, column.nWidth, Qt::AlignCenter);
        pLabel->setMaximumWidth(column.nWidth);
        pCaptions->addWidget(pLabel);
    }
    // The five captions ask for 110 + 260 + 70 + 60 + 70 = 570 pixels. This empty label has no
    // width limit and takes up what is left of the line, which keeps the captions from spreading.
    auto* pEnd = new QLabel;
    pEnd->setObjectName(QStringLiteral("label_7"));
    pCaptions->addWidget(pEnd);
    pMain->addLayout(pCaptions);

    pMain->addWidget(CartDialogLine("line", 1));

    mItemsListWidget = new QScrollArea;
    mItemsListWidget->setObjectName(QStringLiteral("mItemsListWidget"));
    mItemsListWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width is the dialog's 700 less the two side margins of 10.
    mItemsListWidget->setMinimumSize(680, 260);
    mItemsListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content widget follow the size of the visible area. Without it the widget would
    // keep its own size while Populate changes its rows.
    mItemsListWidget->setWidgetResizable(true);
    mItemsListWidget->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; } "
        "QScrollBar:vertical { background: transparent; width: 10px; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { width: 0px; height: 0px; } "
        "QScrollBar::handle:vertical { background: #afa19d; border-radius: 5px; min-height: 10px; }"));
    pMain->addWidget(mItemsListWidget);

    mEmptyCartLabel = new QLabel(tr("There are no items in the Cart. Please add models to the Cart."));
    mEmptyCartLabel->setObjectName(QStringLiteral("mEmptyCartLabel"));
    // Shares the main layout with the list; ShowRowCount shows one and hides the other, so this
    // label fills the space the list leaves.
    mEmptyCartLabel->setMinimumSize(300, 290);
    mEmptyCartLabel->setMaximumWidth(300);
    mEmptyCartLabel->setAlignment(Qt::AlignCenter);
    mEmptyCartLabel->setWordWrap(true);
    auto* pEmpty = new QHBoxLayout;
    pEmpty->setObjectName(QStringLiteral("horizontalLayout_6"));
    pEmpty->addWidget(mEmptyCartLabel);
    pMain->addLayout(pEmpty);

    pMain->addWidget(CartDialogLine("line_2", 2));

    mAmountLabel = new QLabel(QStringLiteral("Amount Payable : $300.00*"));
    mAmountLabel->setObjectName(QStringLiteral("mAmountLabel"));
    mAmountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pAmount = new QHBoxLayout;
    pAmount->setObjectName(QStringLiteral("horizontalLayout_3"));
    pAmount->setSpacing(10);
    pAmount->setContentsMargins(0, 0, 90, 0);
    pAmount->addWidget(mAmountLabel);
    pMain->addLayout(pAmount);

    mInformationLabel = new QLabel(QStringLiteral("*Shipping is not included in this price"));
    mInformationLabel->setObjectName(QStringLiteral("mInformationLabel"));
    mInformationLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    mInformationLabel->setMinimumWidth(510);
    mInformationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mInformationLabel->setWordWrap(true);
    mOrderPushButton = CartDialogButton(tr("Order"), "mOrderPushButton");
    mClosePushButton = CartDialogButton(tr("Close"), "mClosePushButton");
    // Kept as a member because Populate sets its alignment again after each refill.
    m_pButtonLayout = new QHBoxLayout;
    m_pButtonLayout->setObjectName(QStringLiteral("buttonLayout"));
    m_pButtonLayout->setSpacing(10);
    m_pButtonLayout->addWidget(mInformationLabel);
    m_pButtonLayout->addWidget(mOrderPushButton);
    m_pButtonLayout->addWidget(mClosePushButton);
    pMain->addLayout(m_pButtonLayout);

    connect(mOrderPushButton, SIGNAL(clicked()), this, SLOT(OnOrder()));
    // Close only hides the dialog; the cart and the rows stay as they are.
    connect(mClosePushButton, SIGNAL(clicked()), this, SLOT(hide()));
}

void ShoppingCartDialog::Populate()
{
    QWidget* pContent = mItemsListWidget->widget();
    // The old rows go once control is back in the event loop; hidden now, so
    // that their thumbnails stop turning and nothing shows through the new
    // list.
    for (QWidget* pWidget : pContent->findChildren<QWidget*>()) {
        pWidget->hide();
        pWidget->deleteLater();
    }
    // A widget accepts a new layout only when it has none. Deleting the layout leaves the row
    // widgets alone, and on the first run there is none, so the delete does nothing.
    delete pContent->layout();
    // Emptied before control returns to the event loop, where the old rows are destroyed and these
    // pointers would dangle.
    m_lRows.clear();

    auto* pFlow = new FlowLayout(-1, -1, -1);
    pFlow->setContentsMargins(0, 0, 0, 0);
    pFlow->setSpacing(0);
    pContent->setLayout(pFlow);
    // The rows are at least 680 pixels wide: one below the other.
    for (const auto& entry : prx::ServiceCart::Instance()->GetEntries()) {
        // The cart can hold an entry with quantity 0; it gets no row, in line with OnCartUpdated,
        // which drops a row at 0.
        if (entry.second == 0) {
            continue;
        }
        auto* pRow = new ShoppingCartItem(entry.first);
        // Makes the content widget the row's parent and owner, which is also how the next Populate
        // finds it. m_lRows only refers to it.
        pFlow->addWidget(pRow);
        m_lRows.append(pRow);
    }

    const bool bService = prx::PrintServicesMgr::Instance()->HasActiveService();
    mServiceProviderLabel->setText(bService ? ActiveServiceName() : tr("none"));
    ShowRowCount();
    // Only the enabled state depends on the service; whether the button is visible depends on the
    // rows and is settled in ShowRowCount.
    mOrderPushButton->setEnabled(bService);
    UpdateAmountPayable();
    layout()->setAlignment(Qt::AlignTop);
    m_pButtonLayout->setAlignment(Qt::AlignRight);
    adjustSize();
}

void ShoppingCartDialog::ShowRowCount()
{
    // Counts rows, not pieces: one model ordered five times reads "1 item".
    const int n = m_lRows.size();
    if (n == 0) {
        mBannelLabel->setText(tr("Shopping Cart ( empty )"));
    } else if (n == 1) {
        mBannelLabel->setText(tr("Shopping Cart (1 item)"));
    } else {
        mBannelLabel->setText(tr("Shopping Cart (") + QString::number(n) + tr(" items)"));
    }
    // From here the list and the empty-cart label are opposites. With no rows, the amount, the
    // notes and Order disappear and Close remains.
    mItemsListWidget->setVisible(n > 0);
    mEmptyCartLabel->setVisible(n == 0);
    mAmountLabel->setVisible(n > 0);
    mInformationLabel->setVisible(n > 0);
    mOrderPushButton->setVisible(n > 0);
}

// Only removes rows. A model added to the cart while the dialog exists gets its row at the next
// Populate.
void ShoppingCartDialog::OnCartUpdated()
{
    // The models are only keys here: a model the manager destroyed has left
    // the cart by now, and looking it up must not enter it again.
    const QMap<prx::ServiceModel*, int> mQuantities = prx::ServiceCart::Instance()->GetQuantities();
    // Runs backwards because takeAt moves later rows down. With rows 0 to 2 and the last two gone
    // from the cart, i = 2 and then i = 1 are taken out, and row 0 is still checked at its own
    // index.
    for (int i = m_lRows.size() - 1; i >= 0; --i) {
        // value() returns 0 for a missing key without inserting it, so a model that left the cart
        // and one set to 0 are treated alike.
        if (mQuantities.value(m_lRows[i]->GetModel(), 0) == 0) {
            // The row's own Remove may have brought us here: it goes once
            // its click is over, out of sight at once.
            ShoppingCartItem* pRow = m_lRows.takeAt(i);
            pRow->hide();
            pRow->deleteLater();
        }
    }
    ShowRowCount();
    // With no rows the amount and notes have just been hidden, so there is nothing to refresh.
    if (!m_lRows.isEmpty()) {
        UpdateAmountPayable();
    }
    adjustSize();
}

// Works from the cart's current state on every call, so the return value can decide an order as
// well as refresh the text.
bool ShoppingCartDialog::UpdateAmountPayable()
{
    // Takes back the error style that OnOrder may have set, so each refresh starts with normal
    // notes.
    mInformationLabel->setStyleSheet(prx::PrintServiceLabelStyle(false));
    QString sNotes;
    double dTotal = 0.0;
    // The state is a set of bits that can apply together; unsigned makes the tests below plain bit
    // tests.
    const uint32_t nState = static_cast<uint32_t>(prx::ServiceCart::Instance()->GetTotal(dTotal));
    if (nState != 0) {
        // In this order; the last rule that applies sets the amount.
        if ((nState & prx::ServiceModel::ePriceRequested) != 0) {
            mAmountLabel->setText(tr("Amount Payable : updating..."));
        }
        if ((nState & prx::ServiceModel::ePriceUnavailable) != 0) {
            mAmountLabel->setText(tr("Amount Payable : not available^"));
            sNotes += tr("\n(^) Price is not available for some model(s) from 3D Printing service.");
        }
        if ((nState & prx::ServiceModel::eModelNeedsRepair) != 0) {
            mAmountLabel->setText(tr("Amount Payable : not available"));
            sNotes += tr("\n(^) Please repair the model before sending to 3D Printing service.");
        }
        if ((nState & prx::ServiceModel::eModelTooBig) != 0) {
            mAmountLabel->setText(tr("Amount Payable : not available"));
            sNotes += tr("\n(#) Model too big for build volume.");
        }
        if ((nState & prx::ServiceModel::eModelTooSmall) != 0) {
            mAmountLabel->setText(tr("Amount Payable : not available"));
            sNotes += tr("\n(!) Model too small for build volume.");
        }
    } else {
        // Two decimals with a point in any locale: 12.5 becomes "12.50", shown as "Amount Payable
        // : $12.50*". The star refers to the note set below. For "3D HUBS" the amount is worded as
        // approximate.
        const QString sTotal = QString::number(dTotal, 'f', 2);
        mAmountLabel->setText(ActiveServiceName() == QLatin1String("3D HUBS")
                                  ? tr("Amount Payable Approx. : $") + sTotal + QStringLiteral("*")
                                  : tr("Amount Payable : $") + sTotal + QStringLiteral("*"));
        sNotes = tr("(*) Shipping, discounts and offers are not included in the price.");
    }
    mInformationLabel->setText(sNotes);
    return nState == 0;
}

void ShoppingCartDialog::OnOrder()
{
    prx::PrintServicesMgr* pManager = prx::PrintServicesMgr::Instance();
    // Checked again although the button is disabled without a service, because only Populate
    // updates that state and the active service may have changed since.
    if (!pManager->HasActiveService()) {
        return;
    }
    // Computed anew, so the decision rests on the cart as it is now and not on the text last
    // shown.
    const bool bSendable = UpdateAmountPayable();
    const std::string sService = ActiveServiceName().toStdString();
    if (bSendable) {
        // Hiding ends the panel's modal run before the send starts.
        hide();
        kelGA::CommandWithParamsSignal().Emit("Fennic.PRX.Services.Order", {{"service", sService}, {"errors", false}});
        pManager->SendModelsToService();
    } else {
        kelGA::CommandWithParamsSignal().Emit("Fennic.PRX.Services.Order", {{"service", sService}, {"errors", true}});
        // Has to follow UpdateAmountPayable, which resets this style. The notes it wrote stay, now
        // marked as the reason the order did not go out.
        mInformationLabel->setStyleSheet(prx::PrintServiceLabelStyle(true));
    }
}

void ShoppingCartDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
}

void ShoppingCartDialog::hideEvent(QHideEvent* pEvent)
{
    QDialog::hideEvent(pEvent);
}
