/*
 * Runs the window a user watches while models go to a print service, with SetStatus as the way in
 * for news and OnCancel as the single exit. SetStatus turns a state number into text and may call
 * OnCancel itself, so a failure and a click share one abort path. OnCancel either asks the service
 * to abort, after which OnCancelAccepted or OnCancelRejected brings the answer, or closes a
 * finished dialog. The button's caption doubles as the finished flag, while m_bCancelling spans
 * the wait for the answer and m_bCompleted keeps a closed dialog from being shown again.
 */
#include "qtui/dialogs/SendProgressDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "prx/services/IMaterial.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "qtui/dialogs/PrintServiceStyle.h"
#include "sys/AnalyticsSignals.h"

namespace {

// The messages are shared with the services' own texts.
QString SendMessage(const char* pText)
{
    // Looks the text up in the "QObject" context, not this class's own, so a wording must match
    // the catalogue's source text exactly or it appears untranslated.
    return QCoreApplication::translate("QObject", pText);
}

// Gives an empty string when no service is active, so the analytics events can still be sent.
std::string SendActiveServiceName()
{
    const prx::IPrintService* pService = prx::PrintServicesMgr::Instance()->GetActiveService();
    return pService != nullptr ? pService->GetName().toStdString() : std::string();
}

}  // namespace

SendProgressDialog::SendProgressDialog(prx::IPrintService* pService) : QDialog(nullptr)
{
    // Must come first: the labels filled in below exist only once the form is built.
    BuildForm();
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    const QString sName = pService != nullptr ? pService->GetName() : QString();
    mLabelConnect->setText(tr("Connecting to ") + sName);
    mLogoLabel->setPixmap(QPixmap(LogoPath(sName)));
    if (pService != nullptr) {
        // These connections are matched by signature text at run time, so renaming a signal or
        // slot on either side still compiles but breaks the cancel round trip: OnCancelRequested
        // goes out, and one of the two abort signals comes back.
        connect(pService, SIGNAL(OnAbortRequestsSuccessful()), this, SLOT(OnCancelAccepted()));
        connect(pService, SIGNAL(OnAbortRequestsFailed(QString)), this, SLOT(OnCancelRejected(QString)));
        connect(this, SIGNAL(OnCancelRequested()), pService, SLOT(OnAbortRequests()));
    }
}

void SendProgressDialog::BuildForm()
{
    setObjectName(QStringLiteral("SendProgressDialog"));
    resize(550, 130);
    setMinimumSize(550, 120);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(prx::PrintServicePaletteStyle());
    setWindowTitle(QStringLiteral("Fennic"));

    QFont font = this->font();
    font.setPointSize(10);
    QFont boldFont = font;
    boldFont.setBold(true);

    // Widgets are made without a parent; adding their layouts to this one, which belongs to the
    // dialog, makes the dialog their owner.
    auto* pMain = new QVBoxLayout(this);
    pMain->setObjectName(QStringLiteral("mainLayout"));
    auto* pTop = new QHBoxLayout;
    pTop->setObjectName(QStringLiteral("horizontalLayout"));
    pTop->setSpacing(20);
    pTop->setContentsMargins(10, 0, 0, 0);
    mLogoLabel = new QLabel(QStringLiteral("TextLabel"));
    mLogoLabel->setObjectName(QStringLiteral("mLogoLabel"));
    mLogoLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mLogoLabel->setMinimumSize(64, 64);
    pTop->addWidget(mLogoLabel);

    auto* pInfo = new QVBoxLayout;
    pInfo->setObjectName(QStringLiteral("infoLayout"));
    pInfo->setSpacing(10);
    mLabelConnect = new QLabel(QStringLiteral("Connecting to i.materialise"));
    mLabelConnect->setObjectName(QStringLiteral("mLabelConnect"));
    mLabelConnect->setFont(boldFont);
    // Stands only until SetStatus brings a message of its own; the constructor replaces the text
    // of mLabelConnect in the same way.
    mLabelInformation = new QLabel(QStringLiteral("Please wait while we upload your model to i.materialise"));
    mLabelInformation->setObjectName(QStringLiteral("mLabelInformation"));
    mLabelInformation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mLabelInformation->setMinimumWidth(435);
    mLabelInformation->setFont(font);
    mLabelInformation->setWordWrap(true);
    pInfo->addWidget(mLabelConnect);
    pInfo->addWidget(mLabelInformation);
    pTop->addLayout(pInfo);
    pMain->addLayout(pTop);

    auto* pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("buttonLayout"));
    pButtons->setSpacing(20);
    mProgressBar = new QProgressBar;
    mProgressBar->setObjectName(QStringLiteral("mProgressBar"));
    mProgressBar->setMinimumHeight(24);
    // Equal limits of 0 put the bar in Qt's busy mode, since no state carries a percentage.
    // Checkout gives it a real range.
    mProgressBar->setRange(0, 0);
    mProgressBar->setValue(-1);
    mProgressBar->setTextVisible(false);
    mCancelOkPushButton = new QPushButton(tr("Cancel"));
    mCancelOkPushButton->setObjectName(QStringLiteral("mCancelOkPushButton"));
    mCancelOkPushButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mCancelOkPushButton->setMinimumSize(75, 24);
    mCancelOkPushButton->setFont(font);
    mCancelOkPushButton->setLayoutDirection(Qt::LeftToRight);
    mCancelOkPushButton->setFlat(true);
    mCancelOkPushButton->setStyleSheet(prx::PrintServiceButtonStyle());
    pButtons->addWidget(mProgressBar);
    pButtons->addWidget(mCancelOkPushButton);
    pMain->addLayout(pButtons);

    pInfo->setAlignment(Qt::AlignTop);
    pMain->setAlignment(Qt::AlignTop);
    pButtons->setAlignment(Qt::AlignRight);

    // One slot serves both captions; OnCancel decides from the dialog's state whether the click
    // aborts or closes.
    connect(mCancelOkPushButton, SIGNAL(clicked()), this, SLOT(OnCancel()));
}

QString SendProgressDialog::LogoPath(const QString& sServiceName)
{
    // The name goes into the path unchanged, so "i.materialise" gives ":/prx_i.materialise.png".
    // "3D HUBS" is the exception because its image is named differently.
    return sServiceName == QLatin1String("3D HUBS") ? QStringLiteral(":/prx_3dHubs.png")
                                                     : QStringLiteral(":/prx_") + sServiceName + QStringLiteral(".png");
}

bool SendProgressDialog::IsFinished() const
{
    // The caption is the state, so code that changes it must use the same tr("OK") and
    // tr("Cancel") texts, or a click takes the wrong branch in OnCancel.
    return mCancelOkPushButton->text() == tr("OK");
}

void SendProgressDialog::SetStatus(int nState, int)
{
    // What the requests of a cancelled send report as they are aborted is
    // part of the cancel (see the header).
    const bool bAbortedRequest = m_bCancelling && (nState == 1 || nState == 2);
    if (!bAbortedRequest) {
        switch (nState) {
        case 0:
            mLabelInformation->setText(SendMessage("Please wait while we send your model(s) to the 3D Printing Service."));
            break;
        case 1:
            mLabelInformation->setText(SendMessage(
                "Connection to the 3D Printing Service seems to have failed. Please try again later."));
            mProgressBar->hide();
            // Leaves the button disabled until the service answers the abort. If the button
            // already reads OK, this call closes the dialog instead.
            OnCancel();
            break;
        case 2:
            // Comes before ShowFinished because it disables the button, which ShowFinished then
            // enables again as OK. State 7 below keeps the same order.
            OnCancel();
            mLabelInformation->setText(SendMessage(
                "There was some error uploading your model(s). Please check your model(s) and try again..."));
            ShowFinished();
            break;
        case 3:
            Checkout();
            break;
        case 4:
            mLabelInformation->setText(SendMessage("Please wait while we prepare your Cart..."));
            break;
        case 7:
            OnCancel();
            mLabelInformation->setText(SendMessage("Your model(s) were successfully sent to the 3D Printing Service."));
            ShowFinished();
            break;
        // An unlisted state leaves text and button alone, but the step after the switch can still
        // show the dialog.
        default:
            break;
        }
    }
    // A dialog that has just completed stays closed: the manager deletes it.
    if (!isVisible() && !m_bCompleted) {
        show();
    }
}

void SendProgressDialog::Checkout()
{
    mLabelInformation->setText(SendMessage(
        "Your Models were successfully sent to the 3D Printing Service. To complete your order please proceed to "
        "Checkout on the Service Site."));
    // Ends the busy mode, so that 100 is drawn as a full bar.
    mProgressBar->setRange(0, 100);
    mProgressBar->setValue(100);
    mCancelOkPushButton->setText(tr("OK"));
    mCancelOkPushButton->setEnabled(true);

    prx::ServiceCart* pCart = prx::ServiceCart::Instance();
    double dTotal = 0.0;
    pCart->GetTotal(dTotal);
    // Only models the manager still lists: any other key may be gone.
    const QList<prx::ServiceModel*> lModels = prx::PrintServicesMgr::Instance()->GetModels();
    QList<QPair<prx::ServiceModel*, int>> lEntries;
    for (const auto& entry : pCart->GetEntries()) {
        if (lModels.contains(entry.first)) {
            lEntries.append(entry);
        }
    }
    // "count" is the number of cart entries, not of pieces: two models ordered 3 and 1 times give
    // 2.
    kelGA::CMD_PARAMS params = {{"service", SendActiveServiceName()},
                                {"total_cost", dTotal},
                                {"count", static_cast<int>(lEntries.size())}};
    for (const auto& entry : lEntries) {
        const prx::ServiceModel* pModel = entry.first;
        const QString sMaterial = pModel->m_pMaterial != nullptr ? pModel->m_pMaterial->GetName() : QString();
        // Packs one entry into a single value under the model's name. A price of 12.5 and a
        // quantity of 2 appear as unit_price 12.5 and quantity 2; six significant digits turn
        // 1234.567 into 1234.57. A model without material leaves that field empty.
        const QString sItem = QStringLiteral("<material:") + sMaterial + QStringLiteral("><unit_price:") +
                              QString::number(pModel->m_dPrice, 'g', 6) + QStringLiteral("><quantity:") +
                              QString::number(entry.second) + QStringLiteral(">");
        params.emplace_back(pModel->GetName().toStdString(), sItem.toStdString());
    }
    kelGA::CommandWithParamsSignal().Emit("Fennic.PRX.Services.Checkout", params);
}

void SendProgressDialog::OnCancel()
{
    if (m_bCancelling) {
        // Re-entered from the abort itself.
        return;
    }
    if (IsFinished()) {
        hide();
        // Set before the signal, so that whoever handles it, and the show step in SetStatus,
        // already finds the dialog completed.
        m_bCompleted = true;
        emit OnCompleted();
        return;
    }
    // True only for a click. When SetStatus calls in after a failure, nothing is recorded as a
    // cancelled order and the failure's own message stays.
    if (sender() == mCancelOkPushButton) {
        kelGA::CommandWithParamsSignal().Emit("Fennic.PRX.Services.Order.Cancel", {{"service", SendActiveServiceName()}});
        mLabelInformation->setText(SendMessage("Your order was cancelled."));
    }
    mCancelOkPushButton->setEnabled(false);
    // Set before the emit because a directly connected service may answer inside it. Set
    // afterwards, it would overwrite the false from OnCancelAccepted, and later clicks would
    // return at the guard above.
    m_bCancelling = true;
    emit OnCancelRequested();
}

void SendProgressDialog::OnCancelAccepted()
{
    m_bCancelling = false;
    ShowFinished();
}

void SendProgressDialog::OnCancelRejected(QString)
{
    // Failures reported from here on count as the send's own again. The reason passed in is not
    // shown.
    m_bCancelling = false;
    mCancelOkPushButton->setText(tr("Cancel"));
    mCancelOkPushButton->setEnabled(true);
}

// Touches neither the message nor m_bCancelling, so callers set the text themselves and the flag
// waits for the service's answer.
void SendProgressDialog::ShowFinished()
{
    mProgressBar->hide();
    mCancelOkPushButton->setText(tr("OK"));
    mCancelOkPushButton->setEnabled(true);
}
