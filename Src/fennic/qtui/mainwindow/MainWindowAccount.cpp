// The main window's sign-in to the online account: the web sign-in dialog on
// the account service's sign-in page, the session it hands back, kept in the
// keyring and restored at start, signing out, and the member's account pages
// in the system browser.

#include "qtui/mainwindow/MainWindow.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QTOpenDialog.h"
#include "qtui/dialogs/fcLoginWebView.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/SettingsLock.h"
#include "qtui/fcUserData.h"

namespace fc {

QString MainWindow::GetLanguageCode() const
{
    const QString sLanguage = Config::GetInstance()->GetLocale().left(2);
    return sLanguage.isEmpty() ? QStringLiteral("en") : sLanguage;
}

QString MainWindow::GetSignInUrl() const
{
    return m_sApiV2Base + QStringLiteral("login?afc=") + m_sApplicationCode +
           QStringLiteral("&display=mobile&register=false&ssl=true&secure=1&locale=") + GetLanguageCode();
}

QDialog* MainWindow::GetLoginView() const
{
    return m_pLoginView.data();
}

void MainWindow::SetApiBase(const QString& sBase)
{
    m_sApiBase = sBase;
    m_sApiV2Base = m_sApiBase + QStringLiteral("/api/v2/");
}

QDialog* MainWindow::OpenLoginView(const QString& sUrl)
{
    auto* pView = new fcLoginWebView(this);
    m_pLoginView = pView;
    pView->OpenLoginPage(510, 450, sUrl);
    pView->show();
    return pView;
}

void MainWindow::OnSignIn()
{
    if (!IsOnlineOrTellUser()) {
        return;
    }
    OpenLoginView(GetSignInUrl());
}

void MainWindow::OnSignInfromOpenDialog(const QString& sUrl)
{
    if (!IsOnlineOrTellUser()) {
        return;
    }
    connect(OpenLoginView(sUrl), SIGNAL(onClose()), QTOpenDialog::GetInstance(), SLOT(showDialog()));
}

namespace {

// The menu bar of the active context, which shows the member's name and
// account entries (the print-only window keeps its own).
void RefreshAccountMenus(MainWindow& window)
{
    if (!window.IsPrintMode()) {
        window.BuildMenuBarForSituation();
    }
}

}  // namespace

void MainWindow::OnLoginSessionReceived(const QString& sSession, const QString& sSecureSession)
{
    ShowProgressDialog(tr("Gathering user information..."));
    kelGA::QMarketplaceManager* pClient = kelGA::QMarketplaceManager::GetInstance();
    // Only a pair the service itself accepts is kept: a page that planted a
    // session of its own leaves the account as it was.
    if (sSession.isEmpty() || sSecureSession.isEmpty() || !pClient->ValidateSession(sSession, sSecureSession)) {
        CloseProgressDialog();
        return;
    }
    m_sSession = sSession;
    pClient->SetSession(m_sSession);
    m_sSecureSession = sSecureSession;
    m_sUserKind = QStringLiteral("user");
    StoreLoginSession();
    if (m_sUserKind == QLatin1String("user")) {
        m_bSignedIn = true;
    }
    RefreshAccountMenus(*this);
    CloseProgressDialog();
}

void MainWindow::StoreLoginSession()
{
    kelGA::QMarketplaceManager* pClient = kelGA::QMarketplaceManager::GetInstance();
    const std::unique_ptr<QSettings> pSettings = OpenApplicationSettings();
    if (m_sSession.isEmpty()) {
        // An anonymous session for browsing; it is never kept.
        m_sSession = pClient->NewSession();
        pClient->SetSession(m_sSession);
        m_sSecureSession.clear();
        m_sUserKind = QStringLiteral("guest");
        WriteSessionPair(*pSettings);
        return;
    }
    if (m_sUserKind != QLatin1String("guest")) {
        if (m_pUserData != nullptr) {
            pClient->FetchMemberInfo(*m_pUserData);
        }
        WriteSessionPair(*pSettings);
    }
}

void MainWindow::RestoreLoginSession()
{
    if (m_sSession.isEmpty() && m_sSecureSession.isEmpty()) {
        // Nothing stored: the client's anonymous session stays.
        RefreshAccountMenus(*this);
        return;
    }
    kelGA::QMarketplaceManager* pClient = kelGA::QMarketplaceManager::GetInstance();
    if (!pClient->ValidateSession(m_sSession, m_sSecureSession)) {
        m_sSession.clear();
        m_sSecureSession.clear();
        return;
    }
    if (!m_sSession.isEmpty() && !m_sSecureSession.isEmpty()) {
        m_sUserKind = QStringLiteral("user");
        ShowProgressDialog(tr("Gathering user information..."));
        pClient->SetSession(m_sSession);
        if (m_pUserData != nullptr) {
            pClient->FetchMemberInfo(*m_pUserData);
            m_bSignedIn = !m_pUserData->GetDisplayName().isEmpty();
        }
        CloseProgressDialog();
    }
    RefreshAccountMenus(*this);
}

void MainWindow::OnSignOut()
{
    m_sSession.clear();
    m_sSecureSession.clear();
    m_sUserKind = QStringLiteral("guest");
    if (m_pUserData != nullptr) {
        m_pUserData->Reset();
    }
    StoreLoginSession();
    m_bSignedIn = false;
    RefreshAccountMenus(*this);
}

// ---- account pages ------------------------------------------------------------------------

namespace {

// The sign-in redirect of the community site's application to a site path;
// the path is one query value, so a '&', '#' or '?' in it (a member name)
// stays inside it.
QString AccountRedirectUrl(const QString& sApiBase, const QString& sSiteCode, const QString& sLanguage,
                           const QString& sPath)
{
    QUrlQuery query;
    query.setQueryItems({{QStringLiteral("afc"), sSiteCode},
                         {QStringLiteral("display"), QStringLiteral("mobile")},
                         {QStringLiteral("register"), QStringLiteral("false")},
                         {QStringLiteral("ssl"), QStringLiteral("true")},
                         {QStringLiteral("secure"), QStringLiteral("1")},
                         {QStringLiteral("locale"), sLanguage}});
    QString sUrl = sApiBase + QStringLiteral("/api/v2/login?") + query.toString(QUrl::FullyEncoded);
    // The path's slashes stay as they are; everything else outside the
    // unreserved characters is percent-encoded.
    sUrl += QStringLiteral("&relative_redirect_path=") + QString::fromLatin1(QUrl::toPercentEncoding(sPath, "/"));
    return sUrl;
}

}  // namespace

QString MainWindow::GetAccountPageUrl(const QString& sPage) const
{
    QString sName = m_pUserData != nullptr ? m_pUserData->GetDisplayName() : QString();
    sName.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString sId = m_pUserData != nullptr ? m_pUserData->GetUserId() : QString();
    return AccountRedirectUrl(m_sApiBase, m_sSiteApplicationCode, GetLanguageCode(),
                              QStringLiteral("/MyCorner/") + sName + QLatin1Char('-') + sId + QLatin1Char('/') + sPage);
}

void MainWindow::OpenAccountPage(const QString& sUrl)
{
    if (!IsOnlineOrTellUser()) {
        return;
    }
    // Without a program on the desktop to open the page the user is told so,
    // as the help links tell it.
    if (!QDesktopServices::openUrl(QUrl(sUrl, QUrl::StrictMode))) {
        ShowModalMessageBox(tr("Fennic"), tr("No program was found to open %1.").arg(sUrl.toHtmlEscaped()),
                            ModalIconWarning, tr("Ok"));
    }
}

void MainWindow::OnGoPremium()
{
    OpenAccountPage(m_sCommunitySite + QStringLiteral("/gopremium"));
}

void MainWindow::OnGoPremiumAfterLogIn()
{
    const QString sUpgrade = QStringLiteral("/Subscriptions/UpgradeAccount.cfm");
    OpenAccountPage(m_sUserKind == QLatin1String("user")
                        ? AccountRedirectUrl(m_sApiBase, m_sSiteApplicationCode, GetLanguageCode(), sUpgrade)
                        : m_sApiBase + sUpgrade);
}

void MainWindow::OnMyProjects()
{
    OpenAccountPage(GetAccountPageUrl(QStringLiteral("projects")));
}

void MainWindow::OnMore()
{
    OpenAccountPage(GetAccountPageUrl(QStringLiteral("profile")));
}

}  // namespace fc
