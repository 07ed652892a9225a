#include "qtui/dialogs/fcUpgradeDialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include "qtui/mainwindow/MainWindow.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/ResourceManager.h"
#include "sys/UIStyle.h"
#include "sys/UsageCaptureManager.h"
#include "sys/fcLog.h"

#ifndef FENNIC_PRODUCT_SITE
#define FENNIC_PRODUCT_SITE "https://www.fennic.example"
#endif

namespace {

// A check that gets no answer gives up after this long, so that a dead
// server cannot block every later check of the run.
const int kVersionCheckTimeoutMs = 30000;

const char* const kButtonStyle =
    "QPushButton { background-color: #afa19d; color: white; border-width: 1px; border-style: solid; border-radius: "
    "4px; border-color: #6b6864;}QPushButton:hover { background-color: #b3afab; }";

QLabel* MakeTitle(const QString& sText, QWidget* pParent)
{
    auto* pLabel = new QLabel(sText, pParent);
    QFont font;
    font.setPixelSize(14);
    font.setBold(true);
    pLabel->setFont(font);
    pLabel->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pLabel->setStyleSheet(QStringLiteral("QLabel { color : #444240; }"));
    return pLabel;
}

QPushButton* MakeButton(const QString& sText, int nWidth, QWidget* pParent)
{
    auto* pButton = new QPushButton(sText, pParent);
    pButton->setFont(UIStyle::GetInstance()->GetSmallFont());
    pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pButton->setFixedSize(nWidth, 21);
    pButton->setStyleSheet(QLatin1String(kButtonStyle));
    return pButton;
}

QHBoxLayout* MakeButtonRow(bool bAlignRight = true)
{
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(10);
    pRow->setContentsMargins(0, 0, 0, 0);
    if (bAlignRight) {
        pRow->setAlignment(Qt::AlignRight);
    }
    return pRow;
}

QFont RegularFont12()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

}  // namespace

fcUpgradeDialog* fcUpgradeDialog::GetInstance()
{
    static fcUpgradeDialog* s_pDialog = new fcUpgradeDialog;
    return s_pDialog;
}

const char* fcUpgradeDialog::GetCurrentVersion()
{
    return UsageCaptureManager::GetVersionText();
}

fcUpgradeDialog::fcUpgradeDialog() : QDialog(nullptr)
{
    m_sDocumentUrl = QStringLiteral(FENNIC_PRODUCT_SITE) +
                     (xgm::AbstractUI::IsDevelMode() ? QStringLiteral("/s/current_version_dev.xml")
                                                     : QStringLiteral("/s/current_version.xml"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);

    auto connectToWindow = [this](QPushButton* pButton, void (fc::MainWindow::*pSlot)()) {
        connect(pButton, &QPushButton::clicked, this, [this, pSlot] {
            hideDialog();
            if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
                (pWindow->*pSlot)();
            }
        });
    };
    // The rows of the no-connection and up-to-date pages.
    auto addFeedbackRow = [&](QWidget* pPage) {
        QHBoxLayout* pRow = MakeButtonRow();
        QPushButton* pFeedback = MakeButton(tr("Send Feedback"), 130, pPage);
        QPushButton* pSite = MakeButton(tr("Goto Fennic Website"), 150, pPage);
        QPushButton* pOk = MakeButton(tr("OK"), 92, pPage);
        connectToWindow(pFeedback, &fc::MainWindow::OnEmailFeedback);
        connectToWindow(pSite, &fc::MainWindow::OnOpenOnlineHelp);
        connect(pOk, &QPushButton::clicked, this, &fcUpgradeDialog::hideDialog);
        pRow->addWidget(pFeedback);
        pRow->addWidget(pSite);
        pRow->addWidget(pOk);
        static_cast<QVBoxLayout*>(pPage->layout())->addLayout(pRow);
    };

    // Checking.
    QWidget* pChecking = MakePage(20);
    pChecking->layout()->addWidget(MakeTitle(tr("Checking for updates..."), pChecking));
    auto* pBusy = new QProgressBar(pChecking);
    pBusy->setMinimumWidth(400);
    pBusy->setRange(0, 0);
    pBusy->setValue(-1);
    pChecking->layout()->addWidget(pBusy);
    m_vPages[CheckingPage] = pChecking;

    // Up to date.
    QWidget* pUpToDate = MakePage(20);
    pUpToDate->layout()->addWidget(MakeTitle(tr("You already have the latest version of Fennic installed"), pUpToDate));
    addFeedbackRow(pUpToDate);
    m_vPages[UpToDatePage] = pUpToDate;

    // Update available.
    QWidget* pAvailable = MakePage(0);
    auto* pAvailableLayout = static_cast<QVBoxLayout*>(pAvailable->layout());
    QLabel* pAvailableTitle =
        MakeTitle(tr("There are new updates to Fennic. Do you want to get these updates ?"), pAvailable);
    pAvailableTitle->setFixedHeight(30);
    pAvailableTitle->setWordWrap(true);
    pAvailableLayout->addWidget(pAvailableTitle);
    pAvailableLayout->addSpacing(13);
    m_pAutoCheckBox = new QCheckBox(tr("Check updates automatically"), pAvailable);
    m_pAutoCheckBox->setObjectName(QStringLiteral("AutoCheckBox"));
    m_pAutoCheckBox->setFixedHeight(20);
    m_pAutoCheckBox->setFont(RegularFont12());
    m_pAutoCheckBox->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pAvailableLayout->addWidget(m_pAutoCheckBox);
    pAvailableLayout->addSpacing(3);
    m_pSettingNote = new QLabel(tr("You can change this setting from About Box too"), pAvailable);
    m_pSettingNote->setFixedHeight(20);
    m_pSettingNote->setFont(RegularFont12());
    m_pSettingNote->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_pSettingNote->setStyleSheet(QStringLiteral("QLabel { color : #444240; }"));
    pAvailableLayout->addWidget(m_pSettingNote);
    pAvailableLayout->addSpacing(10);
    QHBoxLayout* pAvailableRow = MakeButtonRow();
    QPushButton* pSite = MakeButton(tr("Goto Fennic Website"), 150, pAvailable);
    QPushButton* pGetIt = MakeButton(tr("Get it now"), 115, pAvailable);
    pGetIt->setObjectName(QStringLiteral("GetItNow"));
    QPushButton* pNotNow = MakeButton(tr("Not now"), 115, pAvailable);
    connectToWindow(pSite, &fc::MainWindow::OnOpenOnlineHelp);
    connect(pGetIt, &QPushButton::clicked, this, &fcUpgradeDialog::StartInstallerDownload);
    connect(pNotNow, &QPushButton::clicked, this, &fcUpgradeDialog::hideDialog);
    connect(m_pAutoCheckBox, &QCheckBox::toggled, this, &fcUpgradeDialog::checkUpdateToggled);
    pAvailableRow->addWidget(pSite);
    pAvailableRow->addWidget(pGetIt);
    pAvailableRow->addWidget(pNotNow);
    pAvailableLayout->addLayout(pAvailableRow);
    m_vPages[UpdateAvailablePage] = pAvailable;

    // Downloading: kept for the page order; the installer goes to the browser.
    QWidget* pDownloading = MakePage(20);
    QLabel* pDownloadingTitle = MakeTitle(tr("Please wait! Downloading Fennic installer..."), pDownloading);
    pDownloadingTitle->setFixedHeight(35);
    pDownloadingTitle->setWordWrap(true);
    pDownloading->layout()->addWidget(pDownloadingTitle);
    QHBoxLayout* pDownloadRow = MakeButtonRow(false);
    QPushButton* pCancel = MakeButton(tr("Cancel"), 92, pDownloading);
    connect(pCancel, &QPushButton::clicked, this, &fcUpgradeDialog::hideDialog);
    pDownloadRow->addWidget(pCancel);
    static_cast<QVBoxLayout*>(pDownloading->layout())->addLayout(pDownloadRow);
    m_vPages[DownloadingPage] = pDownloading;

    // Download failed.
    QWidget* pFailed = MakePage(20);
    pFailed->layout()->addWidget(MakeTitle(tr("Failed to download the installer. Please try again later."), pFailed));
    QHBoxLayout* pFailedRow = MakeButtonRow();
    QPushButton* pFailedOk = MakeButton(QStringLiteral("OK"), 92, pFailed);
    connect(pFailedOk, &QPushButton::clicked, this, &fcUpgradeDialog::hideDialog);
    pFailedRow->addWidget(pFailedOk);
    static_cast<QVBoxLayout*>(pFailed->layout())->addLayout(pFailedRow);
    m_vPages[DownloadFailedPage] = pFailed;

    // No connection.
    QWidget* pNoConnection = MakePage(20);
    QLabel* pNoConnectionTitle =
        MakeTitle(tr("Cannot connect to the server. Please check your internet connection"), pNoConnection);
    pNoConnectionTitle->setFixedHeight(40);
    pNoConnectionTitle->setWordWrap(true);
    pNoConnection->layout()->addWidget(pNoConnectionTitle);
    addFeedbackRow(pNoConnection);
    m_vPages[NoConnectionPage] = pNoConnection;

    for (QWidget* pPage : m_vPages) {
        pLayout->addWidget(pPage);
        pPage->hide();
    }

    setWindowTitle(tr("Fennic Update"));
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowStaysOnTopHint |
                   Qt::WindowMinimizeButtonHint);
    setModal(false);
    setFixedSize(460, 120);
}

QWidget* fcUpgradeDialog::MakePage(int nSpacing)
{
    auto* pPage = new QWidget(this);
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->setAlignment(Qt::AlignTop);
    pLayout->setContentsMargins(30, 30, 30, 30);
    pLayout->setSpacing(nSpacing);
    return pPage;
}

void fcUpgradeDialog::ResetForNewRun()
{
    m_bManualCheckDone = false;
}

void fcUpgradeDialog::StartVersionCheck(bool bSilent)
{
    if ((bSilent && m_bManualCheckDone) || isVisible() || m_pVersionCheckReply != nullptr) {
        return;
    }
    m_bSilent = bSilent;
    if (!bSilent) {
        m_bManualCheckDone = true;
    }
    m_sInstallerName.clear();
    m_sInstallerLink.clear();
    QNetworkRequest request{QUrl(m_sDocumentUrl)};
    request.setTransferTimeout(kVersionCheckTimeoutMs);
    m_pVersionCheckReply = ResourceManager::GetNetworkAccessManager()->get(request);
    connect(m_pVersionCheckReply, &QNetworkReply::finished, this, &fcUpgradeDialog::DoVersionCheck);
    if (!bSilent) {
        ShowCheckingPage();
    }
}

void fcUpgradeDialog::DoVersionCheck()
{
    if (m_pVersionCheckReply == nullptr || m_pVersionCheckReply->isRunning()) {
        return;
    }
    QNetworkReply* pReply = m_pVersionCheckReply;
    m_pVersionCheckReply = nullptr;
    const QByteArray body = pReply->readAll();
    pReply->deleteLater();
    if (body.isEmpty()) {
        if (!m_bSilent) {
            ShowNoConnectionPage();
        }
        return;
    }
    fcLog::Printf("[DoVersionCheck] checking for update at path %s", m_sDocumentUrl.toUtf8().constData());
    if (ReadVersionDocument(body, QString::fromLatin1(GetCurrentVersion()), m_sInstallerLink, m_sInstallerName)) {
        ShowUpdateAvailablePage();
    } else if (!m_bSilent) {
        ShowUpToDatePage();
    }
}

bool fcUpgradeDialog::ReadVersionDocument(const QByteArray& body, const QString& sCurrent, QString& sInstallerLink,
                                          QString& sInstallerName)
{
    sInstallerLink.clear();
    sInstallerName.clear();
    bool bUpdateFound = false;
    QXmlStreamReader reader(body);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringRef name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("application")) {
            if (attributes.value(QLatin1String("name")) != QLatin1String("fennic")) {
                break;
            }
        } else if (name == QLatin1String("version")) {
            if (attributes.hasAttribute(QLatin1String("build_number"))) {
                bUpdateFound =
                    IsNewerVersion(attributes.value(QLatin1String("build_number")).toString(), sCurrent);
            }
        } else if (name == QLatin1String("file")) {
            const bool bHasOs = attributes.hasAttribute(QLatin1String("os"));
            const QStringRef os = attributes.value(QLatin1String("os"));
            if (bHasOs && (os != QLatin1String("Windows") ||
                           attributes.value(QLatin1String("platform")) != QLatin1String("x64"))) {
                continue;
            }
            if (!bUpdateFound && attributes.hasAttribute(QLatin1String("build_number"))) {
                bUpdateFound =
                    IsNewerVersion(attributes.value(QLatin1String("build_number")).toString(), sCurrent);
            }
            if (attributes.hasAttribute(QLatin1String("link"))) {
                sInstallerLink = attributes.value(QLatin1String("link")).toString();
                sInstallerName = attributes.value(QLatin1String("name")).toString();
                break;
            }
        }
    }
    return bUpdateFound;
}

bool fcUpgradeDialog::IsNewerVersion(const QString& sCandidate, const QString& sCurrent)
{
    const QStringList vCandidate = sCandidate.split(QLatin1Char('.'));
    const QStringList vCurrent = sCurrent.split(QLatin1Char('.'));
    if (vCandidate.size() != 3 || vCurrent.size() != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // A part that is no number counts as 0.
        const long long nCandidate = vCandidate[i].toLongLong();
        const long long nCurrent = vCurrent[i].toLongLong();
        if (nCandidate != nCurrent) {
            return nCandidate > nCurrent;
        }
    }
    return false;
}

fcUpgradeDialog::Page fcUpgradeDialog::GetShownPage() const
{
    if (!isVisible()) {
        return NoPage;
    }
    for (int i = 0; i < 6; ++i) {
        if (!m_vPages[i]->isHidden()) {
            return static_cast<Page>(i);
        }
    }
    return NoPage;
}

void fcUpgradeDialog::HideAllPages()
{
    for (QWidget* pPage : m_vPages) {
        pPage->hide();
    }
}

void fcUpgradeDialog::ShowPage(Page ePage)
{
    HideAllPages();
    m_vPages[ePage]->show();
    setFixedSize(460, ePage == UpdateAvailablePage ? 170 : 120);
    show();
}

void fcUpgradeDialog::ShowCheckingPage() { ShowPage(CheckingPage); }
void fcUpgradeDialog::ShowNoConnectionPage() { ShowPage(NoConnectionPage); }
void fcUpgradeDialog::ShowUpToDatePage() { ShowPage(UpToDatePage); }
void fcUpgradeDialog::ShowDownloadFailedPage() { ShowPage(DownloadFailedPage); }

void fcUpgradeDialog::ShowUpdateAvailablePage()
{
    m_bUpdatingCheckBox = true;
    m_pAutoCheckBox->setChecked(Config::GetInstance()->GetCheckUpdatesAutomatically());
    m_bUpdatingCheckBox = false;
    ShowPage(UpdateAvailablePage);
}

void fcUpgradeDialog::setVisible(bool bVisible)
{
    QDialog::setVisible(bVisible);
    if (bVisible) {
        raise();
        activateWindow();
    }
}

void fcUpgradeDialog::hideDialog()
{
    hide();
}

void fcUpgradeDialog::StartInstallerDownload()
{
    kelGA::CommandSignal().Emit("Fennic.AppDownloadUpdate");
    openDownloadLink();
    hideDialog();
}

void fcUpgradeDialog::openDownloadLink()
{
    // Only a web address goes to the browser: the document comes from the
    // network and must not make the desktop open a local file or program.
    const QUrl link(m_sInstallerLink);
    if (link.isValid() && link.scheme() == QLatin1String("https")) {
        QDesktopServices::openUrl(link);
    }
}

void fcUpgradeDialog::checkUpdateToggled(bool bOn)
{
    if (m_bUpdatingCheckBox) {
        return;
    }
    kelGA::CommandWithParamsSignal().Emit("Fennic.AppEnableUpdateCheck", {{"Enabled", bOn ? 1 : 0}});
    Config::GetInstance()->SetCheckUpdatesAutomatically(bOn);
}

// The macros end with this file, which may share a unity batch.
#undef FENNIC_PRODUCT_SITE
